/*
 * Builds colour and alpha tweens from a slot, a function that returns a reference to the live
 * colour, so reads and writes go straight to the owner's field. The sprite and graphic versions
 * hold a raw pointer and set the owner as target, because a tween whose target is gone is killed
 * before its setter runs. The material versions hold a shared pointer instead, and use the
 * material's address as the tag to kill them by.
 */
#include "engine/tween/ColorTweens.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace engine::Tweens {
namespace {

// Tweens the colour that `slot` points at; a fade reads and writes the alpha channel only.
Tween ColorOf(std::function<engine::Color&()> slot, const engine::Color& end, float duration) {
    return Color([slot] { return slot(); }, [slot](const glm::vec4& c) { slot() = c; }, end,
                 duration);
}

Tween AlphaOf(std::function<engine::Color&()> slot, float alpha, float duration) {
    // Writing w alone lets a colour change made elsewhere during the fade keep its red, green and
    // blue.
    return To<float>([slot] { return slot().w; }, [slot](const float& a) { slot().w = a; }, alpha,
                     duration);
}

}  // namespace

Tween ColorTo(SpriteRenderer& renderer, const engine::Color& end, float duration) {
    SpriteRenderer* r = &renderer;
    return ColorOf([r]() -> engine::Color& { return r->color; }, end, duration).SetTarget(renderer);
}

Tween Fade(SpriteRenderer& renderer, float alpha, float duration) {
    SpriteRenderer* r = &renderer;
    return AlphaOf([r]() -> engine::Color& { return r->color; }, alpha, duration)
        .SetTarget(renderer);
}

Tween ColorTo(const std::shared_ptr<Material>& material, const engine::Color& end, float duration) {
    // A null material gives an empty Tween, on which chained setters do nothing.
    if (!material) return Tween();
    std::shared_ptr<Material> m = material;
    return ColorOf([m]() -> engine::Color& { return m->color; }, end, duration)
        .SetTag(material.get());
}

Tween Fade(const std::shared_ptr<Material>& material, float alpha, float duration) {
    if (!material) return Tween();
    std::shared_ptr<Material> m = material;
    return AlphaOf([m]() -> engine::Color& { return m->color; }, alpha, duration)
        .SetTag(material.get());
}

Tween ColorTo(Graphic& graphic, const engine::Color& end, float duration) {
    Graphic* g = &graphic;
    return ColorOf([g]() -> engine::Color& { return g->color; }, end, duration).SetTarget(graphic);
}

Tween Fade(Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return AlphaOf([g]() -> engine::Color& { return g->color; }, alpha, duration)
        .SetTarget(graphic);
}

}  // namespace engine::Tweens
