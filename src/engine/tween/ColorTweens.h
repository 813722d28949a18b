#pragma once
// Colour and fade shorthands over the generic colour tween, for what the game recolours most:
// sprite renderers, shared materials and UI graphics. Each carries its target (the material's
// tweens carry the material's address and keep it alive while they run).
//
//   engine::Tweens::Fade(box, 1.0f, 0.75f);                  // a sprite's alpha
//   engine::Tweens::ColorTo(trackMaterial, levelColor, 0.5f); // every renderer using it
#include <memory>

#include "engine/render/Color.h"
#include "engine/tween/Tween.h"

namespace engine {

class Graphic;
class Material;
class SpriteRenderer;

namespace Tweens {

Tween ColorTo(SpriteRenderer& renderer, const engine::Color& end, float duration);
// The alpha alone; the other channels stay as they are while it runs.
Tween Fade(SpriteRenderer& renderer, float alpha, float duration);
Tween ColorTo(const std::shared_ptr<Material>& material, const engine::Color& end, float duration);
Tween Fade(const std::shared_ptr<Material>& material, float alpha, float duration);
Tween ColorTo(Graphic& graphic, const engine::Color& end, float duration);
Tween Fade(Graphic& graphic, float alpha, float duration);

}  // namespace Tweens

}  // namespace engine
