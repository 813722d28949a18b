#pragma once
// The pieces the menu scene is built from: panels' contents, the themed widgets as the scene
// wires them, the level-button and pop-up templates. Data-like code, as an editor would author.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "scenes/UiParts.h"
#include "track/ColorSet.h"
#include "track/Language.h"
#include "track/Level.h"

// Forward declarations are enough because the header uses these types by reference only; code that
// calls into them needs their full headers.
class LanguageManager;
class MenuManager;
class TextManager;

namespace MenuSceneParts {

// Shared with the content they come from; every widget given one keeps that content alive.
struct Palettes {
    std::shared_ptr<const ColorSet> ui;
    std::shared_ptr<const ColorSet> accent;
    engine::Color Ui(int index) const;
    engine::Color Accent(int index) const;
};

struct Fonts {
    std::shared_ptr<engine::Font> torvy;
};

// Copying this struct adds an owner of the mixer group and does not duplicate the group.
struct Sounds {
    std::shared_ptr<engine::AudioMixerGroup> bus;
    engine::AudioClipPtr hover;
    engine::AudioClipPtr exit;
};

using UiParts::AddImage;
using UiParts::Child;
// A rectangle filling its parent.
engine::RectTransform& Stretch(engine::Object& o, glm::vec2 inset = {0.0f, 0.0f},
                               glm::vec2 offset = {0.0f, 0.0f});
// Four vectors of the same type follow one another, so the compiler cannot catch swapped
// arguments; keep to anchor, pivot, position, size.
engine::RectTransform& Rect(engine::Object& o, glm::vec2 anchor, glm::vec2 pivot,
                            glm::vec2 position, glm::vec2 size);

// The reference members tie a builder to its managers for life: it can be copied, but not assigned
// to.
class Builder {
  public:
    Builder(MenuManager& menu, LanguageManager& lm, TextManager& texts, const Palettes& pal,
            const Fonts& fonts, const Sounds& sounds)
        : menu_(menu), lm_(lm), texts_(texts), pal_(pal), fonts_(fonts), sounds_(sounds) {}

    void BuildLogo(engine::Object& panel);
    void BuildMainButtons(engine::Object& panel, const Language* first);
    void BuildLevelGrid(engine::Object& panel, const std::vector<World>& worlds);
    void BuildSettings(engine::Object& panel, const Language* first);
    void BuildCredits(engine::Object& panel);
    void ExitButtonOn(engine::Object& panel, const char* name, std::function<void()> onClick);
    engine::Prefab PopUpTemplate();

    engine::Ref<engine::Object> horizontalLogo;
    engine::Ref<engine::Object> verticalLogo;

  private:
    // A label in the game's font that the language manager re-fonts; auto-sized to its box so
    // that every language's string fits.
    engine::Text& Label(engine::Object& o, const std::string& text, float maxSize,
                        engine::TextAlignH align = engine::TextAlignH::Center,
                        bool wrapping = false);
    // The label field is a non-const reference, so the caller must pass a real Ref variable; a
    // temporary will not bind.
    engine::Object& PieceButtonAt(engine::Object& parent, const char* name, glm::vec2 position,
                                  glm::vec2 size, int accent, const std::string& text,
                                  engine::Ref<engine::Text>& labelField,
                                  std::function<void()> onClick);
    void ToggleRow(engine::Object& parent, const char* name, float y, const std::string& text,
                   engine::Ref<engine::Text>& labelField, bool isSound);
    void TabRow(engine::Object& parent, const char* name, float y,
                const std::vector<std::string>& options, bool isDisplay);
    engine::Object& UiButtonAt(engine::Object& parent, const char* name, glm::vec2 position,
                               glm::vec2 size, const std::string& text,
                               engine::Ref<engine::Text>& labelField,
                               std::function<void()> onClick);

    MenuManager& menu_;
    LanguageManager& lm_;
    TextManager& texts_;
    // Held by value, so later changes to the caller's struct do not reach the builder, though
    // changes inside the colour sets it points at do.
    Palettes pal_;
    Fonts fonts_;
    Sounds sounds_;
};

}  // namespace MenuSceneParts
