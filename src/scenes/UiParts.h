#pragma once
// The small building calls every scene builder makes, as an editor would: a child object, its
// rectangle, an image, a colour written as 0xRRGGBB.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace UiParts {

// Opaque.
engine::Color Hex(unsigned rgb);
// A new object under parent, keeping its local placement; a root object without one.
engine::Object& Child(const char* name, engine::Object* parent);
// The object's rectangle, added when it has none.
engine::RectTransform& Rect(engine::Object& o, glm::vec2 anchorMin, glm::vec2 anchorMax,
                            glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
engine::Image& AddImage(engine::Object& o, const std::string& sprite, engine::Color color);
// A sprite renderer on the object, drawn in `color` at an order of a sorting layer.
engine::SpriteRenderer& AddSprite(engine::Object& o, std::shared_ptr<const engine::Sprite> sprite,
                                  engine::Color color, const char* sortingLayer, int order);
// The scene's main camera: orthographic, ten units in front of the board, clearing to
// `background`.
engine::Camera& MainCamera(engine::Color background);

}  // namespace UiParts
