/*
 * Helpers that create scene objects and fill in the components a scene builder asks for. They
 * return references to what they made, so a caller can chain them: make a child, give it a
 * rectangle, then add an image and adjust it further.
 */
#include "scenes/UiParts.h"

#include <utility>

namespace UiParts {

engine::Color Hex(unsigned rgb) {
    // Takes one byte per channel and scales it to 0..1: 0xff8000 gives 1.0, 0.502 and 0.0. Bits
    // above the lowest 24 are ignored.
    return engine::Color(static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                         static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                         static_cast<float>(rgb & 0xff) / 255.0f, 1.0f);
}

engine::Object& Child(const char* name, engine::Object* parent) {
    engine::Object& o = engine::CreateObject(name);
    if (parent != nullptr) o.GetTransform().SetParent(&parent->GetTransform(), false);
    return o;
}

engine::RectTransform& Rect(engine::Object& o, glm::vec2 anchorMin, glm::vec2 anchorMax,
                            glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    // Reuses an existing rectangle, so calling this again on the same object lays it out anew
    // instead of adding a second one.
    auto* rect = o.GetComponent<engine::RectTransform>();
    if (rect == nullptr) rect = &o.AddComponent<engine::RectTransform>();
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return *rect;
}

engine::Image& AddImage(engine::Object& o, const std::string& sprite, engine::Color color) {
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = color;
    return image;
}

engine::SpriteRenderer& AddSprite(engine::Object& o, std::shared_ptr<const engine::Sprite> sprite,
                                  engine::Color color, const char* sortingLayer, int order) {
    auto& sr = o.AddComponent<engine::SpriteRenderer>();
    sr.sprite = std::move(sprite);
    sr.color = color;
    sr.sortingLayerName = sortingLayer;
    sr.sortingOrder = order;
    return sr;
}

engine::Camera& MainCamera(engine::Color background) {
    engine::Object& camObject = engine::CreateObject("Main Camera");
    camObject.tag = "MainCamera";
    // With an orthographic view this distance affects depth, not how large things appear.
    camObject.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = camObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.backgroundColor = background;
    return camera;
}

}  // namespace UiParts
