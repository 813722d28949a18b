/*
 * Groups consecutive draw items into runs and turns a joined run into one list of vertices and
 * indices. Add() stores pointers to the items and Place() reads the meshes through them later, so
 * the items must stay alive and in place until their runs are drawn.
 */
#include "engine/render/DrawBatcher.h"

#include <algorithm>

namespace engine {

void DrawBatcher::Clear() {
    runs_.clear();
    items_.clear();
    open_ = false;
}

bool DrawBatcher::Joinable(const DrawItem& item) {
    if (!item.mesh) return false;
    const Mesh& m = *item.mesh;
    const size_t n = m.positions.size();
    if (m.indices.empty() || n > kMaxJoinedVertices) return false;
    // Placing a vertex keeps w at 1 only under an affine matrix.
    const glm::mat4& model = item.model;
    if (model[0][3] != 0.0f || model[1][3] != 0.0f || model[2][3] != 0.0f || model[3][3] != 1.0f) {
        return false;
    }
    // A fringe direction carries only x and y; placed, it must not gain a z.
    bool fringed = std::any_of(m.fringe.begin(), m.fringe.end(),
                               [](const glm::vec3& f) { return f.z > 0.0f; });
    if (fringed && (model[0][2] != 0.0f || model[1][2] != 0.0f)) return false;
    // A mesh whose indices run past its vertices draws nothing on its own; so it stays.
    return std::all_of(m.indices.begin(), m.indices.end(), [n](uint32_t i) { return i < n; });
}

bool DrawBatcher::SameState(const DrawItem& a, const DrawItem& b) {
    // The rectangle counts only while clipping is on, so a leftover one does not split a run.
    return a.texture == b.texture && a.clip == b.clip && (!a.clip || a.clipRect == b.clipRect);
}

void DrawBatcher::Add(const DrawItem& item) {
    const uint32_t at = static_cast<uint32_t>(items_.size());
    items_.push_back(&item);
    if (!enabled || !Joinable(item)) {
        // A run of one also closes the run before it: joining across it would change the painting
        // order. Two small items, a big one and a small one give the runs {true, 0, 2}, {false, 2,
        // 1} and {true, 3, 1}.
        runs_.push_back({false, at, 1});
        open_ = false;
    } else if (open_ && SameState(*items_[runs_.back().first], item)) {
        ++runs_.back().count;
    } else {
        runs_.push_back({true, at, 1});
        open_ = true;
    }
}

void DrawBatcher::Place(std::span<const DrawItem* const> items, std::vector<float>& vertices,
                        std::vector<uint32_t>& indices) {
    vertices.clear();
    indices.clear();
    for (const DrawItem* item : items) {
        const Mesh& m = *item->mesh;
        // Indices count from their own mesh's first vertex; after a mesh of 4 vertices, 0, 1, 2
        // become 4, 5, 6.
        const uint32_t base = static_cast<uint32_t>(vertices.size() / kFloatsPerVertex);
        const size_t n = m.positions.size();
        const glm::mat4& model = item->model;
        const glm::vec4& tint = item->color;
        const size_t at = vertices.size();
        vertices.resize(at + n * kFloatsPerVertex);
        // Taken after the resize, which may move the storage.
        float* v = vertices.data() + at;
        for (size_t i = 0; i < n; ++i, v += kFloatsPerVertex) {
            glm::vec3 p = glm::vec3(model * glm::vec4(m.positions[i], 1.0f));
            glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
            glm::vec4 c = tint * (i < m.colors.size() ? m.colors[i] : glm::vec4(1.0f));
            glm::vec3 f = i < m.fringe.size() ? m.fringe[i] : glm::vec3(0.0f);
            if (f.z > 0.0f) {
                // With w at 0 the translation drops out and only rotation and scale turn the
                // direction.
                glm::vec3 dir = glm::vec3(model * glm::vec4(f.x, f.y, 0.0f, 0.0f));
                f = glm::vec3(dir.x, dir.y, f.z);
            }
            const float values[kFloatsPerVertex] = {p.x, p.y, p.z, uv.x, uv.y, c.x,
                                                    c.y, c.z, c.w, f.x,  f.y,  f.z};
            std::copy(values, values + kFloatsPerVertex, v);
        }
        for (uint32_t i : m.indices) indices.push_back(base + i);
    }
}

}  // namespace engine
