#pragma once
// Components that draw: a sprite or a mesh, on a sorting layer at a sorting order.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/render/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"

namespace engine {

class Renderer : public Component {
  public:
    std::string sortingLayerName = SortingLayers::kDefault;
    int sortingOrder = 0;
    // Shared: recolouring it recolours every renderer that holds it. Null draws plain white.
    std::shared_ptr<Material> material;

    // Fills in the mesh, placement and colour to draw; false when there is nothing to draw.
    // `pixelsPerUnit` is how many pixels a world unit spans on screen at the most, for shapes
    // whose curves are built as fine as their size on screen needs; 0, not known, builds them
    // at their finest.
    virtual bool CollectDraw(DrawItem& item, float pixelsPerUnit) const = 0;
    bool CollectDraw(DrawItem& item) const { return CollectDraw(item, 0.0f); }

  protected:
    void CollectCommon(DrawItem& item) const;
    Color MaterialColor() const { return material ? material->color : Color(1.0f); }
};

enum class SpriteDrawMode {
    Simple,  // the sprite at its own size, scaled by the transform
    Sliced,  // the sprite built at `size`, corners and outlines kept at their width
};

class SpriteRenderer : public Renderer {
  public:
    std::shared_ptr<const Sprite> sprite;
    Color color{1.0f};
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    glm::vec2 size{1.0f};  // drawn size in sliced mode, in local units
    bool flipX = false;
    bool flipY = false;

    using Renderer::CollectDraw;
    bool CollectDraw(DrawItem& item, float pixelsPerUnit) const override;
};

// Draws the mesh of the MeshFilter on the same object.
class MeshRenderer : public Renderer {
  public:
    using Renderer::CollectDraw;
    bool CollectDraw(DrawItem& item, float pixelsPerUnit) const override;
};

}  // namespace engine
