#include "track/TrackShadow.h"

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
        if (glm::cross(b - a, c - a).z < 0.0f) {
            mesh.indices.insert(mesh.indices.end(), from.indices.begin() + static_cast<long>(i),
                                from.indices.begin() + static_cast<long>(i) + 3);
        }
    }
    mesh.bounds = from.bounds;
    mesh.MarkChanged();
    seenVersion_ = from.version;
    seen_ = true;
}
