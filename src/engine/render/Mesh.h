#pragma once
// Plain triangle mesh data, shared by reference between the code that fills it and the renderers
// that draw it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"

namespace engine {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

struct Mesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;  // triangles
    // Optional per-vertex colour, multiplied with the renderer's colour (text tints letters).
    std::vector<glm::vec4> colors;
    // Optional antialiasing fringe, one per vertex: xy is the outward direction in mesh space
    // and z how far (0..1) the vertex is pushed out by the renderer's fringe width in screen
    // pixels, fading to transparent as it goes. Keeps shape edges soft at any zoom.
    std::vector<glm::vec3> fringe;
    Bounds bounds;
    // Bumped on every change, so renderers know when to upload again.
    uint64_t version = 0;

    void Clear() {
        positions.clear();
        normals.clear();
        uvs.clear();
        indices.clear();
        colors.clear();
        fringe.clear();
        bounds = {};
        ++version;
    }
    void RecalculateBounds();
    void MarkChanged() { ++version; }
    // The box around the positions as they are at this version, whether or not `bounds` was
    // recalculated after they changed: what is drawn lies inside it.
    const Bounds& VertexBounds() const;

  private:
    mutable Bounds vertexBounds_;
    mutable uint64_t vertexBoundsVersion_ = ~uint64_t{0};
    mutable size_t vertexBoundsCount_ = 0;
};

// Holds the mesh an object draws.
class MeshFilter : public Component {
  public:
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
};

}  // namespace engine
