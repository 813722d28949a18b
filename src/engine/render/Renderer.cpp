/*
 * Fills a DrawItem from a component's transform, sorting layer, material and mesh. Both
 * CollectDraw overrides return false before touching the item when there is nothing to draw, and
 * call Stamp last, after the other fields are set.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Renderer::CollectCommon(DrawItem& item) const {
    item.model = GetTransform().LocalToWorldMatrix();
    item.sortingLayer = SortingLayers::ValueOf(sortingLayerName);
    item.sortingOrder = sortingOrder;
    item.objectLayer = GetObject().layer;
    item.texture.reset();
    item.clip = false;
}

bool SpriteRenderer::CollectDraw(DrawItem& item, float pixelsPerUnit) const {
    if (!sprite) return false;
    CollectCommon(item);
    if (drawMode == SpriteDrawMode::Sliced) {
        item.mesh = sprite->MeshAt(size);
    } else if (pixelsPerUnit > 0.0f) {
        // Across on screen: the native size as the transform scales it, on its longer side.
        glm::vec2 scale(glm::length(glm::vec3(item.model[0])),
                        glm::length(glm::vec3(item.model[1])));
        // A 2 x 1 unit sprite scaled by 3 at 72 pixels per unit is 432 x 216 across, so it asks
        // for a mesh fit for 432.
        glm::vec2 across = sprite->Size() * scale * pixelsPerUnit;
        item.mesh = sprite->MeshAcross(std::max(across.x, across.y));
    } else {
        item.mesh = sprite->NativeMesh();
    }
    if (flipX || flipY) {
        // Scaling on the right mirrors the mesh about its own origin, before the transform places
        // it.
        item.model =
            glm::scale(item.model, glm::vec3(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f, 1.0f));
    }
    item.color = color * MaterialColor();
    item.Stamp();
    return true;
}

bool MeshRenderer::CollectDraw(DrawItem& item, float) const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->mesh || filter->mesh->indices.empty()) return false;
    item.mesh = filter->mesh;
    CollectCommon(item);
    item.color = MaterialColor();
    item.Stamp();
    return true;
}

}  // namespace engine
