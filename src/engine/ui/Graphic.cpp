/*
 * Hit-tests a graphic against its RectTransform and turns an Image into one draw item of four
 * vertices; without a rectangle there is no hit and no item.
 */
#include "engine/ui/Graphic.h"

namespace engine {

bool Graphic::HitTest(glm::vec2 world) const {
    const RectTransform* rect = Rect();
    return rect != nullptr && rect->ContainsWorldPoint(world);
}

void Image::AppendDrawItems(const UiDrawContext& ctx, std::vector<UiDrawItem>& out) {
    RectTransform* rect = Rect();
    if (rect == nullptr) return;
    auto corners = rect->WorldCorners();
    UiDrawItem item;
    item.sprite = sprite;
    if (type == Type::Sliced && !sprite.empty()) {
        item.sliced = true;
        // Screen pixels per canvas unit, from the rectangle's own placement.
        float canvasToScreen = glm::length(glm::vec3(GetTransform().LocalToWorldMatrix()[0]));
        // With a multiplier of 2 on a canvas scaled by 1.5 this gives 100 * 2 * 1.5 = 300 pixels
        // to a sprite unit.
        item.unitPixels = kPixelsPerUnit * pixelsPerUnitMultiplier * canvasToScreen;
    }
    item.clipped = ctx.clipped;
    item.clip = ctx.clip;
    glm::u8vec4 c = ToBytes(WithAlpha(color, color.w * ctx.alpha));
    // Paired by position with WorldCorners: bottom left, top left, top right, bottom right.
    const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    item.vertices.reserve(4);
    for (size_t i = 0; i < 4; ++i) item.vertices.push_back({corners[i], uvs[i], c});
    out.push_back(std::move(item));
}

}  // namespace engine
