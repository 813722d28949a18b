/*
 * Works out which pixels a draw item can touch, tells whether two items are equal, and sorts items
 * into painting order. ScreenRect projects the item's bounds through NdcExtent, pads the result
 * and cuts it to the frame and the item's clip. Where the projection gives no usable answer it
 * returns the whole permitted area, so it errs towards too large rather than too small.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace engine {
namespace {

// How far past its mesh an item can colour pixels: the antialiasing fringe is pushed one pixel
// out, and a pixel is touched when its centre is covered.
constexpr float kReachPixels = 3.0f;

}  // namespace

// The smallest rectangle around both, gaps included: {0, 0, 10, 10} with {20, 5, 10, 10} gives {0,
// 0, 30, 15}. An empty side is skipped, or its position would stretch the result.
ClipRect ClipRect::United(const ClipRect& other) const {
    if (other.Empty()) return *this;
    if (Empty()) return other;
    int x0 = std::min(x, other.x);
    int y0 = std::min(y, other.y);
    int x1 = std::max(x + width, other.x + other.width);
    int y1 = std::max(y + height, other.y + other.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

ClipRect ClipRect::Intersected(const ClipRect& other) const {
    int x0 = std::max(x, other.x);
    int y0 = std::max(y, other.y);
    int x1 = std::min(x + width, other.x + other.width);
    int y1 = std::min(y + height, other.y + other.height);
    // Rectangles that merely share an edge do not overlap, and no negative size gets out.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool NdcExtent(const Bounds& box, const glm::mat4& mvp, glm::vec2& lo, glm::vec2& hi) {
    lo = glm::vec2(std::numeric_limits<float>::max());
    hi = glm::vec2(std::numeric_limits<float>::lowest());
    // The bits of c choose min or max on each axis: c = 5 takes max x, min y, max z.
    for (int c = 0; c < 8; ++c) {
        glm::vec4 corner((c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                         (c & 4) ? box.max.z : box.min.z, 1.0f);
        glm::vec4 clip = mvp * corner;
        // A corner level with or behind the eye has no meaningful divide by w. Written negated so
        // that a NaN fails too. After false, lo and hi are partial and must not be used.
        if (!(clip.w > 0.0f)) return false;
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    return true;
}

ClipRect ScreenRect(const DrawItem& item, const glm::mat4& viewProjection, int width, int height) {
    const ClipRect frame{0, 0, width, height};
    if (!item.meshDraws) return {};
    const ClipRect whole = item.clip ? frame.Intersected(item.clipRect) : frame;
    glm::vec2 lo;
    glm::vec2 hi;
    if (!NdcExtent(item.meshBounds, viewProjection * item.model, lo, hi)) return whole;
    // Positions that are not numbers: no telling where they land.
    if (!(lo.x <= hi.x) || !(lo.y <= hi.y)) return whole;
    const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
    // Maps -1..1 to pixels, then pads: at width 540, x = 0 lands on 270, and the low edge becomes
    // 267.
    glm::vec2 pixelLo = (lo + 1.0f) * 0.5f * size - kReachPixels;
    glm::vec2 pixelHi = (hi + 1.0f) * 0.5f * size + kReachPixels;
    // Far outside the frame (or not a number) is clamped before it is made whole.
    pixelLo = glm::clamp(pixelLo, glm::vec2(-1.0f), size + 1.0f);
    pixelHi = glm::clamp(pixelHi, glm::vec2(-1.0f), size + 1.0f);
    // Low edges round down and high edges up, so partly covered pixels stay inside.
    int x0 = static_cast<int>(std::floor(pixelLo.x));
    int y0 = static_cast<int>(std::floor(pixelLo.y));
    int x1 = static_cast<int>(std::ceil(pixelHi.x));
    int y1 = static_cast<int>(std::ceil(pixelHi.y));
    // An item wholly right of a 540 wide frame has both edges clamped to 541, which leaves nothing
    // here.
    ClipRect rect = ClipRect{x0, y0, x1 - x0, y1 - y0}.Intersected(frame);
    return item.clip ? rect.Intersected(item.clipRect) : rect;
}

bool DrawItem::operator==(const DrawItem& other) const {
    return mesh == other.mesh && meshVersion == other.meshVersion && model == other.model &&
           color == other.color && texture == other.texture &&
           textureVersion == other.textureVersion && sortingLayer == other.sortingLayer &&
           sortingOrder == other.sortingOrder && objectLayer == other.objectLayer &&
           clip == other.clip && (!clip || clipRect == other.clipRect);
}

// Sorts indices and leaves the keys in place. Within a layer and order, greater depth comes first
// and is painted over by lesser depth; full ties keep their order in keys, thanks to the stable
// sort. Keys (layer, order, depth) of (0, 0, 5), (0, 0, 9), (0, -1, 1) give 2, 1, 0.
void SortDrawOrder(const std::vector<SortKey>& keys, std::vector<uint32_t>& order) {
    order.resize(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
        const SortKey& ka = keys[a];
        const SortKey& kb = keys[b];
        if (ka.sortingLayer != kb.sortingLayer) return ka.sortingLayer < kb.sortingLayer;
        if (ka.sortingOrder != kb.sortingOrder) return ka.sortingOrder < kb.sortingOrder;
        return ka.depth > kb.depth;
    });
}

}  // namespace engine
