#pragma once
// What a player can press on the screen as it stands: every interactable control of the
// interface with the rectangle it covers (screen pixels, origin bottom left), and the check that
// each one lies on the screen, clear of the others, and is what a press at its centre reaches.
// Controls inside a scroll view are reached by scrolling: the view itself must be on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

struct ScreenControl {
    std::string name;
    engine::UiRect rect;
    engine::Object* object = nullptr;
    bool scrollView = false;
};

inline engine::UiRect ScreenRectOf(const engine::RectTransform& rect) {
    auto c = rect.WorldCorners();
    glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return {lo, hi - lo};
}

namespace screen_controls_detail {

// Walks in drawing order: a panel drawn over the whole screen (a raycast target as large as the
// screen) hides every control drawn before it.
inline void Collect(engine::Object& o, const std::string& path, glm::vec2 screen,
                    std::vector<ScreenControl>& out) {
    if (!o.ActiveInHierarchy()) return;
    std::string name = path.empty() ? o.name : path + "/" + o.name;
    auto* rect = o.GetComponent<engine::RectTransform>();
    bool visible =
        engine::PanelGroup::EffectiveAlpha(o) > 0.01f && engine::PanelGroup::AllowsRaycasts(o);
    if (rect != nullptr && visible) {
        engine::UiRect r = ScreenRectOf(*rect);
        bool covers = r.min.x <= 1.0f && r.min.y <= 1.0f && r.Max().x >= screen.x - 1.0f &&
                      r.Max().y >= screen.y - 1.0f;
        for (engine::Graphic* g : o.GetComponents<engine::Graphic>()) {
            if (covers && g->Enabled() && g->raycastTarget) {
                out.clear();
                break;
            }
        }
    }
    if (rect != nullptr && visible && o.GetComponent<engine::RectMask>() != nullptr) {
        out.push_back({name, ScreenRectOf(*rect), &o, true});
        return;
    }
    for (engine::Selectable* s : o.GetComponents<engine::Selectable>()) {
        if (rect != nullptr && visible && s->IsInteractable()) {
            out.push_back({name, ScreenRectOf(*rect), &o, false});
            break;
        }
    }
    for (engine::Transform* child : o.GetTransform().Children()) {
        Collect(child->GetObject(), name, screen, out);
    }
}

inline bool IsWithin(const engine::Object* o, const engine::Object* root) {
    for (const engine::Transform* t = &o->GetTransform(); t != nullptr; t = t->Parent()) {
        if (&t->GetObject() == root) return true;
    }
    return false;
}

}  // namespace screen_controls_detail

inline std::vector<ScreenControl> VisibleControls(engine::Runtime& rt) {
    std::vector<ScreenControl> out;
    glm::vec2 screen(static_cast<float>(engine::Screen::Width()),
                     static_cast<float>(engine::Screen::Height()));
    rt.Service<engine::UiSystem>().UpdateLayout();
    for (engine::Canvas* c : rt.Service<engine::UiSystem>().Canvases()) {
        screen_controls_detail::Collect(c->GetObject(), "", screen, out);
    }
    return out;
}

// Every control on the screen, clear of the others, and hit by a press at its centre. A control
// as large as the screen is a backdrop (the overlay behind pop-ups): others stand on it.
inline void ExpectEveryControlOnScreenAndReachable(engine::Runtime& rt, const std::string& where) {
    SCOPED_TRACE(where);
    glm::vec2 screen(static_cast<float>(engine::Screen::Width()),
                     static_cast<float>(engine::Screen::Height()));
    std::vector<ScreenControl> controls = VisibleControls(rt);
    ASSERT_FALSE(controls.empty());
    auto backdrop = [&](const ScreenControl& c) {
        return c.rect.size.x >= screen.x - 1.0f && c.rect.size.y >= screen.y - 1.0f;
    };
    constexpr float kSlack = 1.0f;
    for (const ScreenControl& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.rect.min.x, -kSlack);
        EXPECT_GE(c.rect.min.y, -kSlack);
        EXPECT_LE(c.rect.Max().x, screen.x + kSlack);
        EXPECT_LE(c.rect.Max().y, screen.y + kSlack);
        EXPECT_GT(c.rect.size.x, 0.0f);
        EXPECT_GT(c.rect.size.y, 0.0f);
        if (c.scrollView || backdrop(c)) continue;
        engine::Object* hit = rt.Service<engine::UiSystem>().RaycastTop(c.rect.Center());
        EXPECT_TRUE(hit != nullptr && screen_controls_detail::IsWithin(hit, c.object))
            << "a press at its centre reaches " << (hit ? hit->name : "nothing");
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const ScreenControl& a = controls[i];
            const ScreenControl& b = controls[j];
            if (backdrop(a) || backdrop(b)) continue;
            if (screen_controls_detail::IsWithin(a.object, b.object) ||
                screen_controls_detail::IsWithin(b.object, a.object)) {
                continue;
            }
            glm::vec2 lo = glm::max(a.rect.min, b.rect.min);
            glm::vec2 hi = glm::min(a.rect.Max(), b.rect.Max());
            glm::vec2 overlap = glm::max(hi - lo, glm::vec2(0.0f));
            EXPECT_LE(overlap.x * overlap.y, kSlack) << a.name << " overlaps " << b.name;
        }
    }
}
