#pragma once
// Sprites are vector shapes, not images: a sprite names a shape and its native size, and builds
// its mesh at whatever size a renderer asks for (cached, since sizes repeat).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/Shapes.h"

namespace engine {

class Sprite {
  public:
    // Fills a cleared mesh with a shape of the given size, for shapes that one ShapeSpec cannot
    // say (several parts, holes, rounded polygons); the shapes:: helpers build the parts.
    using Builder = std::function<void(Mesh& mesh, glm::vec2 size)>;

    Sprite(std::string spriteName, ShapeSpec shapeSpec, glm::vec2 nativeSize = glm::vec2(1.0f));
    Sprite(std::string spriteName, Builder builder, glm::vec2 nativeSize);

    static std::shared_ptr<const Sprite> Create(std::string name, ShapeSpec shapeSpec,
                                                glm::vec2 nativeSize = glm::vec2(1.0f)) {
        return std::make_shared<const Sprite>(std::move(name), shapeSpec, nativeSize);
    }
    static std::shared_ptr<const Sprite> Create(std::string name, Builder builder,
                                                glm::vec2 nativeSize) {
        return std::make_shared<const Sprite>(std::move(name), std::move(builder), nativeSize);
    }

    const std::string& Name() const { return name_; }
    const ShapeSpec& Shape() const { return spec_; }
    // The size drawn in simple mode, in world units.
    glm::vec2 Size() const { return size_; }

    const std::shared_ptr<const Mesh>& NativeMesh() const { return native_; }
    // The native mesh with its curves as fine as a drawing of it this many pixels across (on its
    // longer side) needs: fewer segments for a small disc than for a large one. Shapes without
    // curves of their own (polygons, builders', curves of a set resolution) are the native mesh.
    std::shared_ptr<const Mesh> MeshAcross(float pixels) const;
    // The shape built at another size: rounded corners and outlines keep their width, which is
    // what a sliced draw asks of it.
    std::shared_ptr<const Mesh> MeshAt(glm::vec2 size) const;

  private:
    static constexpr size_t kCacheLimit = 32;

    std::shared_ptr<const Mesh> Build(glm::vec2 size) const;
    std::shared_ptr<const Mesh> Build(glm::vec2 size, const ShapeSpec& shapeSpec) const;

    std::string name_;
    ShapeSpec spec_;
    Builder builder_;
    glm::vec2 size_;
    std::shared_ptr<const Mesh> native_;
    // Most recently used last.
    mutable std::vector<std::pair<glm::vec2, std::shared_ptr<const Mesh>>> cache_;
    // The native mesh by its curves' segments, built when first asked for.
    mutable std::vector<std::pair<int, std::shared_ptr<const Mesh>>> bySegments_;
};

// The sprites scenes can look up by name. The built-in shapes, one unit wide:
//   "square", "circle", "roundedRect" (corner radius 0.25): 1 x 1;
//   "triangle", "pentagon", "hexagon", "octagon": regular, as tall as that makes them (the
//   hexagon and octagon with flat tops);
//   "halfcircle": 1 x 0.5, flat side down;
//   each also as "<name>_outline" (stroke 0.1), and "ring" (a circle outline, stroke 0.2).
namespace SpriteLibrary {

std::shared_ptr<const Sprite> Get(std::string_view name);  // null, logged once, when unknown
bool Contains(std::string_view name);
// Adds or replaces a sprite under its own name.
void Add(std::shared_ptr<const Sprite> sprite);
std::vector<std::string> Names();

}  // namespace SpriteLibrary

}  // namespace engine
