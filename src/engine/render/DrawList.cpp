/*
 * Decides when two draw items would draw the same, and sorts items by index so that the items
 * themselves stay where they are.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <numeric>

namespace engine {

bool DrawItem::operator==(const DrawItem& other) const {
    // Meshes and textures compare by pointer and stamped version, so an edit in place shows only
    // after its version changes and the item is stamped again.
    return mesh == other.mesh && meshVersion == other.meshVersion && model == other.model &&
           color == other.color && texture == other.texture &&
           textureVersion == other.textureVersion && sortingLayer == other.sortingLayer &&
           sortingOrder == other.sortingOrder && objectLayer == other.objectLayer &&
           clip == other.clip && (!clip || clipRect == other.clipRect);
}

void SortDrawOrder(const std::vector<SortKey>& keys, std::vector<uint32_t>& order) {
    order.resize(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    // Keys (layer 0, depth 5), (layer 0, depth 9) and (layer -1, depth 1), of equal sorting order,
    // give the order 2, 1, 0.
    std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
        const SortKey& ka = keys[a];
        const SortKey& kb = keys[b];
        if (ka.sortingLayer != kb.sortingLayer) return ka.sortingLayer < kb.sortingLayer;
        if (ka.sortingOrder != kb.sortingOrder) return ka.sortingOrder < kb.sortingOrder;
        return ka.depth > kb.depth;
    });
}

}  // namespace engine
