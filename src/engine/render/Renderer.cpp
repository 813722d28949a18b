/*
 * Turns sprite and mesh components into draw items: each CollectDraw picks the mesh, lets
 * CollectCommon fill in placement and sorting, sets the colour and stamps the item, or returns
 * false with nothing to draw.
 */
#include "engine/render/Renderer.h"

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

bool SpriteRenderer::CollectDraw(DrawItem& item) const {
    if (!sprite) return false;
    item.mesh = drawMode == SpriteDrawMode::Sliced ? sprite->MeshAt(size) : sprite->NativeMesh();
    CollectCommon(item);
    if (flipX || flipY) {
        // Scaling on the right mirrors in local space, about the sprite's own origin, before the
        // transform places it.
        item.model =
            glm::scale(item.model, glm::vec3(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f, 1.0f));
    }
    item.color = color * MaterialColor();
    item.Stamp();
    return true;
}

bool MeshRenderer::CollectDraw(DrawItem& item) const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->mesh || filter->mesh->indices.empty()) return false;
    item.mesh = filter->mesh;
    CollectCommon(item);
    item.color = MaterialColor();
    item.Stamp();
    return true;
}

}  // namespace engine
