#include "engine/render/Mesh.h"

#include <glm/common.hpp>

namespace engine {

namespace {

Bounds BoundsOf(const std::vector<glm::vec3>& positions) {
    Bounds b;
    if (positions.empty()) return b;
    b.min = b.max = positions.front();
    for (const glm::vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

}  // namespace

void Mesh::RecalculateBounds() {
    bounds = BoundsOf(positions);
}

const Bounds& Mesh::VertexBounds() const {
    // The count catches positions added by code that forgot to mark the change.
    if (vertexBoundsVersion_ != version || vertexBoundsCount_ != positions.size()) {
        vertexBounds_ = BoundsOf(positions);
        vertexBoundsVersion_ = version;
        vertexBoundsCount_ = positions.size();
    }
    return vertexBounds_;
}

}  // namespace engine
