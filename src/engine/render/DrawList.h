#pragma once
// One frame's drawing as plain data: what each camera draws, in order, and the screen-space
// overlay after it. Frames compare equal when drawing them would give the same pixels, which is
// how an unchanged frame is skipped.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

struct ClipRect {
    int x = 0;  // pixels from the bottom left
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ClipRect&) const = default;

    bool Empty() const { return width <= 0 || height <= 0; }
    // The smallest rectangle holding both (an empty one adds nothing).
    ClipRect United(const ClipRect& other) const;
    ClipRect Intersected(const ClipRect& other) const;
    bool Overlaps(const ClipRect& other) const { return !Intersected(other).Empty(); }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(width) * height; }
};

struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    uint64_t meshVersion = 0;
    glm::mat4 model{1.0f};  // mesh to world (world items) or to screen pixels (overlay items)
    Color color{1.0f};
    // Coverage texture (alpha times texel); none draws solid.
    std::shared_ptr<const Texture> texture;
    uint64_t textureVersion = 0;
    int sortingLayer = 0;  // the layer's place in the sorting-layer order
    int sortingOrder = 0;
    int objectLayer = 0;  // matched against a camera's culling mask
    bool clip = false;    // overlay items only: draw inside clipRect alone
    ClipRect clipRect;

    // The box around the mesh's positions when stamped: a mesh refilled in place (a tube, a
    // bead link) no longer tells where the frame before drew it.
    Bounds meshBounds;
    bool meshDraws = false;  // the mesh had triangles when stamped

    // Takes the mesh and texture versions, and the mesh's extent, as they stand now.
    void Stamp() {
        meshVersion = mesh ? mesh->version : 0;
        meshDraws = mesh && !mesh->indices.empty();
        meshBounds = meshDraws ? mesh->VertexBounds() : Bounds{};
        textureVersion = texture ? texture->version : 0;
    }
    bool operator==(const DrawItem& other) const;
};

struct SortKey {
    int sortingLayer = 0;
    int sortingOrder = 0;
    float depth = 0.0f;  // distance from the camera along its view
};

// The box's corners under the matrix, in normalised device coordinates: the lowest and highest
// of each axis. False when a corner lies behind a perspective camera, where the box may reach
// anywhere.
bool NdcExtent(const Bounds& box, const glm::mat4& mvp, glm::vec2& lo, glm::vec2& hi);

// The pixels of a width x height frame that the item, its mesh as stamped, can touch when drawn
// under this matrix (the pass's view-projection for world items, the screen's for overlay items),
// its antialiasing fringe and an overlay item's clip included; empty when it touches none. An item
// that reaches behind a perspective camera may touch any pixel.
ClipRect ScreenRect(const DrawItem& item, const glm::mat4& viewProjection, int width, int height);

// Drawing order: sorting layer, then sorting order, then farther first; ties keep list order.
void SortDrawOrder(const std::vector<SortKey>& keys, std::vector<uint32_t>& order);

struct CameraPass {
    glm::mat4 viewProjection{1.0f};
    bool clear = true;
    Color background{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<uint32_t> order;  // indices into DrawFrame::items
    bool operator==(const CameraPass&) const = default;
};

struct DrawFrame {
    int width = 0;
    int height = 0;
    std::vector<DrawItem> items;  // world items, in collection order
    std::vector<CameraPass> cameras;
    std::vector<DrawItem> overlay;  // screen pixels, bottom-left origin, drawn in list order
    // Adjacent items that draw alike go to the GL in one call; off, one call an item.
    bool joinDraws = true;

    void Clear() {
        items.clear();
        cameras.clear();
        overlay.clear();
    }
    bool operator==(const DrawFrame&) const = default;
};

}  // namespace engine
