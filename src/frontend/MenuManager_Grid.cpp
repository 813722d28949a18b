// The level grid of the menu: one button per level in play order, locked beyond one past the
// highest level passed, with bars along each row like tracks joining its buttons.
#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "frontend/BooleanToggle.h"
#include "frontend/LevelToggle.h"
#include "frontend/MenuManager.h"
#include "frontend/SceneFader.h"
#include "frontend/UiPalette.h"
#include "shared/SaveKeys.h"

namespace {

constexpr int kColumns = 7;
constexpr float kBarHeight = 20.0f;

LevelToggle* ToggleOf(const engine::Ref<engine::Object>& object) {
    engine::Object* o = object.Get();
    return o ? o->GetComponent<LevelToggle>() : nullptr;
}

}  // namespace

int MenuManager::HighestLevelPassed() {
    // The boot sequence writes the key at the first start; should it be missing all the same,
    // the menu takes it as nothing passed and writes that, so the grid's locks and its bars are
    // drawn from one and the same value.
    if (!engine::SaveStore::Exists(SaveKeys::kHighestLevelPassed)) {
        engine::Log::Warning("No \"HighestLevelPassed\" saved; taking -1 (nothing passed)");
        engine::SaveStore::Save(SaveKeys::kHighestLevelPassed, -1);
    }
    return SaveKeys::HighestLevelPassed();
}

std::vector<MenuManager::LevelRef> MenuManager::LevelRefs() const {
    std::vector<LevelRef> refs;
    if (worlds == nullptr) return refs;
    for (size_t w = 0; w < worlds->size(); ++w) {
        for (size_t l = 0; l < (*worlds)[w].levels.size(); ++l) {
            refs.push_back({static_cast<int>(w), static_cast<int>(l)});
        }
    }
    return refs;
}

void MenuManager::ApplyLocks(int unlockedUpTo) {
    int c = 1;
    for (size_t i = 0; i < levelToggles.size(); ++i) {
        LevelToggle* t = ToggleOf(levelToggles[i]);
        if (t != nullptr) {
            engine::Button* button = t->button.Get();
            engine::Image* inner = t->inner.Get();
            if (static_cast<int>(i) > unlockedUpTo) {
                t->locked = true;
                if (inner) UiPalette::Paint(uiColors, 3, inner->color);
                if (button) button->interactable = false;
            } else {
                t->locked = false;
                if (inner) UiPalette::Paint(colorSet, c, inner->color);
                if (button) button->interactable = true;
            }
        }
        // The accents run along the flat order, locked buttons included.
        c = c == 4 ? 1 : c + 1;
    }
}

void MenuManager::PlaceToggles() {
    engine::RectTransform* grid = levelGrid.Get();
    if (grid == nullptr) {
        engine::Log::Error("MenuManager: no level grid to place the level buttons in");
        return;
    }
    engine::Transform& gridT = grid->GetTransform();
    for (int i = gridT.ChildCount() - 1; i >= 0; --i) {
        engine::DestroyImmediate(&gridT.GetChild(i)->GetObject());
    }
    levelToggles.clear();

    std::vector<LevelRef> refs = LevelRefs();
    int u = HighestLevelPassed() + 1;
    for (size_t i = 0; i < refs.size(); ++i) {
        engine::Object* copy = engine::Instantiate(levelToggle, &gridT, false);
        if (copy == nullptr) break;
        levelToggles.emplace_back(copy);
        LevelToggle* t = copy->GetComponent<LevelToggle>();
        if (t == nullptr) continue;
        // The player reads the levels by their place in the whole game, from 1.
        if (auto* number = copy->GetComponentInChildren<engine::Text>()) {
            number->text = std::to_string(i + 1);
        }
        t->worldNum = refs[i].worldNum;
        t->levelNum = refs[i].levelNum;
        if (engine::Button* button = t->button.Get()) {
            engine::Ref<MenuManager> self(this);
            LevelRef level = refs[i];
            button->onClick.AddListener([self, level] {
                if (MenuManager* menu = self.Get()) menu->LevelAction(level);
            });
        }
        if (i % 10 == 9) {
            for (const auto* image : {&t->inner, &t->outer, &t->thickness}) {
                if (engine::Image* img = image->Get()) img->sprite = t->square;
            }
        }
    }
    ApplyLocks(u);
    for (const auto& o : levelToggles) {
        if (LevelToggle* t = ToggleOf(o)) t->ToggleDarkMode(false);
    }
    // The bars are laid from where the buttons stand on screen, so the whole canvas is placed
    // for the screen first, not only the grid.
    if (auto* canvas = grid->GetObject().GetComponentInParent<engine::Canvas>()) {
        canvas->UpdateLayout();
    } else {
        engine::ForceRebuildLayoutImmediate(*grid);
    }
    BuildFakeSplines();
}

void MenuManager::LevelAction(LevelRef level) {
    engine::Preferences::SetInt(SaveKeys::kCurrentWorldPref, level.worldNum);
    engine::Preferences::SetInt(SaveKeys::kCurrentLevelPref, level.levelNum);
    engine::Preferences::Save();
    SceneFader::FadeToScene("Game", -1.0f, -1.0f, nullptr, FadeColor());
}

void MenuManager::ResetToggles() {
    ApplyLocks(HighestLevelPassed() + 1);
    if (!engine::SaveStore::Exists(SaveKeys::kDarkMode))
        engine::SaveStore::Save(SaveKeys::kDarkMode, false);
    bool d = engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false);
    if (BooleanToggle* t = bt_DarkMode.Get()) t->SetUpToggle(d);
    for (const auto& o : levelToggles) {
        if (LevelToggle* t = ToggleOf(o)) t->ToggleDarkMode(d);
    }
    BuildFakeSplines();
    for (const auto& bar : unlockedSplines) UiPalette::PaintRef(uiColors, d ? 2 : 1, bar);
    for (const auto& bar : lockedSplines) UiPalette::PaintRef(uiColors, d ? 2 : 5, bar);
}

void MenuManager::BuildFakeSplines() {
    int n = static_cast<int>(levelToggles.size());
    if (n == 0) return;
    // Below -1 would point before the first button; nothing passed is as low as it goes.
    int u = std::max(HighestLevelPassed() + 1, 0);
    int U = u / kColumns;
    int R = n / kColumns;
    engine::Color unlocked(1.0f), locked(1.0f);
    UiPalette::Paint(uiColors, 1, unlocked);
    UiPalette::Paint(uiColors, 5, locked);

    auto at = [this](int index) {
        engine::Object* o = levelToggles[static_cast<size_t>(index)].Get();
        return o ? o->GetTransform().Position() : glm::vec3(0.0f);
    };
    auto bar = [&](int a, int b, bool isUnlocked) {
        engine::Image* image = CreateFakeSpline(at(a), at(b), isUnlocked ? unlocked : locked);
        if (image == nullptr) return;
        (isUnlocked ? unlockedSplines : lockedSplines).emplace_back(image);
    };

    for (int r = 0; r < R; ++r) {
        if (r == U) continue;
        bar(kColumns * r, kColumns * r + kColumns - 1, r < U);
    }
    if (U < R) {
        bar(kColumns * U, u, true);
        bar(u, kColumns * U + kColumns - 1, false);
    }
    if (n % kColumns != 0) {
        int first = kColumns * R;
        if (U == R) {
            int m = std::min(u, n - 1);
            bar(first, m, true);
            bar(m, n - 1, false);
        } else {
            bar(first, n - 1, R < U);
        }
    }
}

engine::Image* MenuManager::CreateFakeSpline(const glm::vec3& pointA, const glm::vec3& pointB,
                                             engine::Color color) {
    engine::Object* group = _splinesGroup.Get();
    if (group == nullptr) {
        engine::Log::Error("MenuManager: no group to hold the row bars");
        return nullptr;
    }
    engine::Object& o = engine::CreateObject("Spline");
    o.GetTransform().SetParent(&group->GetTransform(), false);
    auto& image = o.AddComponent<engine::Image>();
    image.color = color;
    image.raycastTarget = false;
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    rect.SetPivot({0.0f, 0.5f});
    o.GetTransform().SetPosition(pointA);
    // The length is measured where the bar lives: on a scaled canvas a world (screen pixel)
    // distance would make bars longer or shorter than the row they join.
    glm::vec3 a = group->GetTransform().InverseTransformPoint(pointA);
    glm::vec3 b = group->GetTransform().InverseTransformPoint(pointB);
    rect.SetSizeDelta({glm::length(glm::vec2(b - a)), kBarHeight});
    return &image;
}
