#include "track/TrackShadow.h"

namespace {

// The antialiasing fringe along a tube's outline lies flat in the mesh (the renderer pushes it
// out in pixels), so it has no facing of its own; the shadow's outline needs it all the same.
bool OnFringe(const engine::Mesh& mesh, size_t triangle) {
    for (size_t k = 0; k < 3; ++k) {
        uint32_t v = mesh.indices[triangle + k];
        if (v < mesh.fringe.size() && mesh.fringe[v].z > 0.0f) return true;
    }
    return false;
}

}  // namespace

void TrackShadow::LateUpdate() {
    if (source && (!seen_ || source->version != seenVersion_)) Refresh();
}

void TrackShadow::Refresh() {
    auto* filter = GetComponent<engine::MeshFilter>();
    if (filter == nullptr || !filter->mesh || !source) return;
    engine::Mesh& mesh = *filter->mesh;
    const engine::Mesh& from = *source;
    mesh.positions = from.positions;
    mesh.normals = from.normals;
    mesh.uvs = from.uvs;
    mesh.colors = from.colors;
    mesh.fringe = from.fringe;
    mesh.indices.clear();
    for (size_t i = 0; i + 2 < from.indices.size(); i += 3) {
        const glm::vec3& a = from.positions[from.indices[i]];
        const glm::vec3& b = from.positions[from.indices[i + 1]];
        const glm::vec3& c = from.positions[from.indices[i + 2]];
        // The camera looks along +z: a face turned towards it has its normal along -z. Faces seen
        // edge-on (the end caps) add nothing to the outline.
        if (glm::cross(b - a, c - a).z < 0.0f || OnFringe(from, i)) {
            mesh.indices.insert(mesh.indices.end(), from.indices.begin() + static_cast<long>(i),
                                from.indices.begin() + static_cast<long>(i) + 3);
        }
    }
    mesh.bounds = from.bounds;
    mesh.MarkChanged();
    seenVersion_ = from.version;
    seen_ = true;
}
