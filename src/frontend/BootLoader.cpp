/*
 * Spreads start-up loading over frames through a chain of early returns in Update, where each
 * stage must be passed before the next is reached and the last one sets the flag that turns later
 * calls into no-ops.
 */
#include "frontend/BootLoader.h"

#include <iterator>

#include "engine/audio/SoundBankWorker.h"
#include "engine/core/Time.h"
#include "engine/text/Font.h"

namespace {

// The faces the language manager sets the game's text in.
const char* const kFontFamilies[] = {"DejaVu Sans", "Noto Sans CJK TC", "Noto Sans CJK SC",
                                     "Noto Sans CJK KR", "Noto Sans CJK JP"};

}  // namespace

void BootLoader::Update() {
    if (contentLoaded_) return;
    if (++frames_ <= kQuietFrames) return;
    // A negative value means unset, so the deadline counts from the first loading frame and
    // includes the frames spent on fonts.
    if (startedAt_ < 0.0) startedAt_ = engine::Time::UnscaledTime();
    if (nextFont_ < std::size(kFontFamilies)) {
        engine::Font::Find(kFontFamilies[nextFont_++]);
        return;
    }
    bool soundsReady = engine::SoundBankWorker::Ready(soundRecipes);
    if (!soundsReady && engine::Time::UnscaledTime() - startedAt_ < kContentDeadlineSeconds) {
        return;
    }
    if (readContent) readContent();
    contentLoaded_ = true;
}
