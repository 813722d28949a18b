/*
 * Builds small UI trees for tests and plays clicks on them. The builders stack: a button is made
 * from an image, an image from a rectangle, and a rectangle hangs under a parent object, normally
 * one below a canvas. MakeCanvas therefore comes first, since it also sets the screen size that
 * the layout works from. The returned references point at components on objects created in the
 * runtime passed in.
 */
#pragma once
// Small builders for UI hierarchies in tests.
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace uikit {

inline engine::Canvas& MakeCanvas(engine::Runtime& rt, glm::vec2 screen = {800, 600},
                                  int sortingOrder = 0) {
    // The size is set on the UI system as a whole, so a second canvas made with another size
    // changes it for the first one too.
    rt.Service<engine::UiSystem>().SetScreenSize(screen);
    engine::Object& o = rt.CreateObject("Canvas");
    o.AddComponent<engine::RectTransform>();
    auto& canvas = o.AddComponent<engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    // Lays out at once, so a caller can use the canvas without stepping the runtime first.
    rt.Service<engine::UiSystem>().UpdateLayout();
    return canvas;
}

// A rectangle of the given size centred at an anchored position from the parent's centre.
inline engine::RectTransform& MakeRect(engine::Runtime& rt, engine::Object& parent,
                                       const std::string& name, glm::vec2 size,
                                       glm::vec2 anchored = {0, 0}) {
    engine::Object& o = rt.CreateObject(name);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(anchored);
    return rect;
}

inline engine::Image& MakeImage(engine::Runtime& rt, engine::Object& parent,
                                const std::string& name, glm::vec2 size,
                                glm::vec2 anchored = {0, 0}) {
    auto& rect = MakeRect(rt, parent, name, size, anchored);
    return rect.GetObject().AddComponent<engine::Image>();
}

inline engine::Button& MakeButton(engine::Runtime& rt, engine::Object& parent,
                                  const std::string& name, glm::vec2 size,
                                  glm::vec2 anchored = {0, 0}) {
    auto& image = MakeImage(rt, parent, name, size, anchored);
    auto& button = image.GetObject().AddComponent<engine::Button>();
    // The button's target graphic is the image on its own object.
    button.targetGraphic = engine::Ref<engine::Graphic>(&image);
    return button;
}

// A press and release at one screen point, one frame each.
inline void Click(engine::Runtime& rt, glm::vec2 p) {
    auto& input = rt.Service<engine::InputSystem>();
    input.FeedPointerDown(p);
    // The step between the two feeds puts press and release in separate frames, so a click moves
    // the runtime on by two steps.
    rt.Step();
    input.FeedPointerUp(p);
    rt.Step();
}

}  // namespace uikit
