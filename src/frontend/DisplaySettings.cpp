/*
 * Keeps the player's window choice in the save store and builds the list of sizes to pick from.
 * Save and Saved share the same bounds, 1 to kMaxSide a side, so a choice that was written is
 * accepted when read back. SizesToOffer and Label touch no stored state and work only on their
 * arguments.
 */
#include "frontend/DisplaySettings.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/store/SaveStore.h"
#include "shared/SaveKeys.h"

namespace DisplaySettings {

std::optional<Choice> Saved() {
    // Both sides must be present; a missing full-screen flag alone just counts as windowed.
    if (!engine::SaveStore::Exists(SaveKeys::kScreenWidth) ||
        !engine::SaveStore::Exists(SaveKeys::kScreenHeight)) {
        return std::nullopt;
    }
    Choice c;
    c.fullScreen = engine::SaveStore::LoadBool(SaveKeys::kFullScreen, false);
    c.width = engine::SaveStore::LoadInt(SaveKeys::kScreenWidth, 0);
    c.height = engine::SaveStore::LoadInt(SaveKeys::kScreenHeight, 0);
    if (c.width < 1 || c.height < 1 || c.width > kMaxSide || c.height > kMaxSide) {
        engine::Log::Warning(
            "The kept window size {0}x{1} is unusable; the window opens as started", c.width,
            c.height);
        return std::nullopt;
    }
    return c;
}

void Save(const Choice& choice) {
    engine::SaveStore::Save(SaveKeys::kFullScreen, choice.fullScreen);
    engine::SaveStore::Save(SaveKeys::kScreenWidth, std::clamp(choice.width, 1, kMaxSide));
    engine::SaveStore::Save(SaveKeys::kScreenHeight, std::clamp(choice.height, 1, kMaxSide));
}

std::vector<engine::Resolution> SizesToOffer(engine::Resolution current,
                                             const std::vector<engine::Resolution>& modes) {
    std::vector<engine::Resolution> out;
    auto add = [&out](engine::Resolution r) {
        if (r.width < 1 || r.height < 1) return;
        if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    };
    add(current);
    int maxWidth = 0;
    int maxHeight = 0;
    for (const engine::Resolution& m : modes) {
        add(m);
        maxWidth = std::max(maxWidth, m.width);
        maxHeight = std::max(maxHeight, m.height);
    }
    // A second pass, since the limits are known only after all modes are seen. With modes
    // 1920x1080 and 1024x768, 768x1024 fits within 1920x1080 and is added, while 1080x1920 is too
    // tall.
    for (const engine::Resolution& m : modes) {
        engine::Resolution turned{m.height, m.width};
        if (turned.width <= maxWidth && turned.height <= maxHeight) add(turned);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const engine::Resolution& a, const engine::Resolution& b) {
                         // Widened before multiplying so that large sides cannot overflow an int.
                         // Equal areas put the wider first: 1024x768 comes before 768x1024.
                         long long areaA = static_cast<long long>(a.width) * a.height;
                         long long areaB = static_cast<long long>(b.width) * b.height;
                         if (areaA != areaB) return areaA > areaB;
                         return a.width > b.width;
                     });
    return out;
}

std::string Label(engine::Resolution size) {
    return std::to_string(size.width) + " \xC3\x97 " + std::to_string(size.height);
}

}  // namespace DisplaySettings
