#include "engine/curve/TubeExtrude.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Guards memory against absurd settings; a board track needs a few hundred.
constexpr int kMaxSegments = 100000;

struct Range {
    float start = 0.0f;
    float end = 0.0f;
    float Span() const { return end - start; }
};

Range ClampedRange(const glm::vec2& range) {
    float a = std::clamp(std::min(range.x, range.y), 0.0f, 1.0f);
    float b = std::clamp(std::max(range.x, range.y), 0.0f, 1.0f);
    return {a, b};
}

// Scratch kept between calls so that a rebuild does not allocate.
struct Frames {
    std::vector<glm::vec3> position;
    std::vector<glm::vec3> tangent;
    std::vector<glm::vec3> normal;
    std::vector<float> distance;     // arc length from the curve's start
    std::vector<glm::vec2> corners;  // cosine and sine of each corner's angle
    std::vector<uint32_t> outline;   // each section's outline corners, left then right
};

glm::vec3 AnyPerpendicular(const glm::vec3& tangent) {
    // Board curves lie in the XY plane, so the plane's normal is the natural first choice: it
    // stays perpendicular all along and the sections keep one orientation.
    glm::vec3 reference = std::abs(tangent.z) < 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::normalize(reference - glm::dot(reference, tangent) * tangent);
}

// Keeps, of the evenly spaced sections, the ends and those a tube of this radius needs to keep
// its outline within the tolerance. Over a stretch whose tangent turns by at most theta from
// its start, an arc of length L strays L * theta / 8 from its chord at the middle, and the
// outline, `radius` further out, strays radius * (1 - cos(theta / 2)) more; a stretch grows
// section by section while the two together stay within the tolerance.
void ThinSections(Frames& f, float radius, float tolerance) {
    size_t count = f.position.size();
    if (count <= 2) return;
    size_t kept = 0;
    size_t start = 0;
    float turn = 0.0f;
    for (size_t i = 1; i < count; ++i) {
        float dot = std::clamp(glm::dot(f.tangent[start], f.tangent[i]), -1.0f, 1.0f);
        float nextTurn = std::max(turn, std::acos(dot));
        float nextLength = f.distance[i] - f.distance[start];
        float stray = nextLength * nextTurn / 8.0f + radius * (1.0f - std::cos(nextTurn / 2.0f));
        // A stretch turns an eighth of a turn at most, so the frames still follow the bend.
        if (i > start + 1 && (stray > tolerance || nextTurn > glm::half_pi<float>() * 0.5f)) {
            // The section before this one ends the stretch and starts the next.
            start = i - 1;
            ++kept;
            f.position[kept] = f.position[start];
            f.tangent[kept] = f.tangent[start];
            f.distance[kept] = f.distance[start];
            nextTurn = std::acos(std::clamp(glm::dot(f.tangent[start], f.tangent[i]), -1.0f, 1.0f));
        }
        turn = nextTurn;
    }
    ++kept;
    f.position[kept] = f.position[count - 1];
    f.tangent[kept] = f.tangent[count - 1];
    f.distance[kept] = f.distance[count - 1];
    f.position.resize(kept + 1);
    f.tangent.resize(kept + 1);
    f.distance.resize(kept + 1);
}

// Rotation-minimising frames by double reflection: each section's normal is the previous one
// reflected across the bisector plane of the step and then across that of the tangents, which
// follows the curve without the flips of the Frenet frame at inflections.
void PropagateNormals(Frames& f) {
    size_t count = f.position.size();
    f.normal.resize(count);
    f.normal[0] = AnyPerpendicular(f.tangent[0]);
    for (size_t i = 0; i + 1 < count; ++i) {
        glm::vec3 r = f.normal[i];
        glm::vec3 t = f.tangent[i];
        glm::vec3 v1 = f.position[i + 1] - f.position[i];
        float c1 = glm::dot(v1, v1);
        if (c1 > 1e-14f) {
            r -= (2.0f / c1) * glm::dot(v1, r) * v1;
            t -= (2.0f / c1) * glm::dot(v1, t) * v1;
        }
        glm::vec3 v2 = f.tangent[i + 1] - t;
        float c2 = glm::dot(v2, v2);
        if (c2 > 1e-14f) r -= (2.0f / c2) * glm::dot(v2, r) * v2;
        // Keep it exactly perpendicular, so rounding does not creep in over many sections.
        glm::vec3 next = f.tangent[i + 1];
        r -= glm::dot(r, next) * next;
        float len = glm::length(r);
        f.normal[i + 1] = len > 1e-6f ? r / len : AnyPerpendicular(next);
    }
}

// A closed ring's frames come back turned by some angle about the tangent (zero for a planar
// curve); spreading the opposite turn evenly along the ring makes the last section meet the
// first.
void CloseNormals(Frames& f) {
    size_t last = f.position.size() - 1;
    glm::vec3 end = f.normal[last];
    glm::vec3 start = f.normal[0];
    float angle = std::atan2(glm::dot(glm::cross(end, start), f.tangent[0]), glm::dot(end, start));
    if (std::abs(angle) < 1e-6f) return;
    for (size_t i = 1; i <= last; ++i) {
        float a = angle * static_cast<float>(i) / static_cast<float>(last);
        glm::vec3 n = f.normal[i];
        f.normal[i] = n * std::cos(a) + glm::cross(f.tangent[i], n) * std::sin(a);
    }
}

// A cap: a centre and a copy of the rim's corners, all with the cap's flat normal.
void WriteCap(Mesh& mesh, uint32_t base, const glm::vec3& centre, const glm::vec3& normal,
              uint32_t rimStart, const std::vector<glm::vec2>& corners, bool facingForward,
              uint32_t* index) {
    auto sides = static_cast<uint32_t>(corners.size());
    mesh.positions[base] = centre;
    mesh.normals[base] = normal;
    mesh.uvs[base] = glm::vec2(0.5f);
    for (uint32_t k = 0; k < sides; ++k) {
        mesh.positions[base + 1 + k] = mesh.positions[rimStart + k];
        mesh.normals[base + 1 + k] = normal;
        mesh.uvs[base + 1 + k] = glm::vec2(0.5f) + 0.5f * corners[k];
    }
    for (uint32_t k = 0; k < sides; ++k) {
        uint32_t a = base + 1 + k;
        uint32_t b = base + 1 + (k + 1 == sides ? 0 : k + 1);
        // The rim runs counter-clockwise about the tangent, so the end cap takes it as it comes
        // and the start cap reversed.
        *index++ = base;
        *index++ = facingForward ? a : b;
        *index++ = facingForward ? b : a;
    }
}

// The outward direction in the XY plane on one side of a section (+1 left of the tangent, -1
// right), or zero where the tube runs along z and shows no side.
glm::vec2 SideDirection(const glm::vec3& tangent, float side) {
    glm::vec2 left(-tangent.y, tangent.x);
    float len = glm::length(left);
    return len > 1e-4f ? left / len * side : glm::vec2(0.0f);
}

// A fringe fading out from the outline the tube shows to a camera looking along +z, along both
// sides. Each section's outline point on a side is the corner that reaches furthest out that
// way, so the fringe starts exactly where the walls end. The ends get none: a track's end meets
// another track, a junction or a piece, and a fringe across it would show as a seam where two
// see-through shadows meet.
void AppendFringe(Mesh& mesh, Frames& f, uint32_t first, uint32_t sides, size_t rings, bool ring) {
    auto outer = static_cast<uint32_t>(mesh.positions.size());
    size_t added = rings * 2;
    mesh.positions.resize(outer + added);
    mesh.normals.resize(outer + added);
    mesh.uvs.resize(outer + added);
    mesh.fringe.resize(outer + added, glm::vec3(0.0f));
    std::vector<uint32_t>& base = f.outline;
    base.resize(added);
    for (size_t i = 0; i < rings; ++i) {
        for (size_t s = 0; s < 2; ++s) {
            glm::vec2 dir = SideDirection(f.tangent[i], s == 0 ? 1.0f : -1.0f);
            auto section = first + static_cast<uint32_t>(i) * sides;
            uint32_t best = section;
            for (uint32_t k = 1; k < sides; ++k) {
                const glm::vec3& out = mesh.normals[section + k];
                const glm::vec3& held = mesh.normals[best];
                if (glm::dot(glm::vec2(out), dir) > glm::dot(glm::vec2(held), dir) + 1e-6f) {
                    best = section + k;
                }
            }
            uint32_t v = outer + static_cast<uint32_t>(i * 2 + s);
            mesh.positions[v] = mesh.positions[best];
            mesh.normals[v] = mesh.normals[best];
            mesh.uvs[v] = mesh.uvs[best];
            mesh.fringe[v] = glm::vec3(dir, 1.0f);
            base[i * 2 + s] = best;
        }
    }
    auto quad = [&mesh](uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) {
        mesh.indices.insert(mesh.indices.end(), {a0, a1, b1, a0, b1, b0});
    };
    size_t strips = ring ? rings : rings - 1;
    mesh.indices.reserve(mesh.indices.size() + strips * 12);
    for (size_t i = 0; i < strips; ++i) {
        size_t j = i + 1 == rings ? 0 : i + 1;
        for (size_t s = 0; s < 2; ++s) {
            quad(base[i * 2 + s], base[j * 2 + s], outer + static_cast<uint32_t>(i * 2 + s),
                 outer + static_cast<uint32_t>(j * 2 + s));
        }
    }
}

// Lays sections 0..segments evenly along the range, each with its point, its unit tangent and
// its arc length from the curve's start.
void SampleSections(Frames& f, const Spline& spline, Range range, int segments) {
    const float length = spline.Length();
    const size_t count = static_cast<size_t>(segments) + 1;
    f.position.resize(count);
    f.tangent.resize(count);
    f.distance.resize(count);
    for (size_t i = 0; i < count; ++i) {
        float t = range.start + range.Span() * static_cast<float>(i) / static_cast<float>(segments);
        spline.Evaluate(t, &f.position[i], &f.tangent[i]);
        f.distance[i] = t * length;
    }
    // A section without a tangent borrows the direction of its step.
    for (size_t i = 0; i < count; ++i) {
        if (glm::dot(f.tangent[i], f.tangent[i]) > 0.25f) continue;
        glm::vec3 step =
            i + 1 < count ? f.position[i + 1] - f.position[i] : f.position[i] - f.position[i - 1];
        float len = glm::length(step);
        f.tangent[i] = len > 0.0f ? step / len : glm::vec3(1, 0, 0);
    }
}

// The corners of a section, evenly round the circle.
void PlaceCorners(Frames& f, int sides) {
    f.corners.resize(static_cast<size_t>(sides));
    for (int k = 0; k < sides; ++k) {
        float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(sides);
        f.corners[static_cast<size_t>(k)] = {std::cos(a), std::sin(a)};
    }
}

// The wall vertices from `first` on: each ring's corners, pushed out by the radius along its
// frame.
void WriteRings(Mesh& mesh, const Frames& f, uint32_t first, float radius, size_t rings) {
    const auto side = static_cast<uint32_t>(f.corners.size());
    uint32_t v = first;
    for (size_t i = 0; i < rings; ++i) {
        glm::vec3 n = f.normal[i];
        glm::vec3 b = glm::cross(f.tangent[i], n);
        for (uint32_t k = 0; k < side; ++k, ++v) {
            const glm::vec2& corner = f.corners[k];
            glm::vec3 out = n * corner.x + b * corner.y;
            mesh.positions[v] = f.position[i] + radius * out;
            mesh.normals[v] = out;
            mesh.uvs[v] = {static_cast<float>(k) / static_cast<float>(side), f.distance[i]};
        }
    }
}

// Two triangles for each side of every segment, the last ring joined to the first on a ring;
// returns where the indices after them go.
uint32_t* WriteWallIndices(uint32_t* index, uint32_t first, uint32_t side, size_t rings,
                           size_t segments) {
    for (size_t i = 0; i < segments; ++i) {
        uint32_t a = first + static_cast<uint32_t>(i) * side;
        uint32_t b = first + static_cast<uint32_t>(i + 1 == rings ? 0 : i + 1) * side;
        for (uint32_t k = 0; k < side; ++k) {
            uint32_t k1 = k + 1 == side ? 0 : k + 1;
            // Counter-clockwise seen from outside the tube.
            index[0] = a + k;
            index[1] = a + k1;
            index[2] = b + k;
            index[3] = a + k1;
            index[4] = b + k1;
            index[5] = b + k;
            index += 6;
        }
    }
    return index;
}

void AppendTube(Mesh& mesh, const Spline& spline, const TubeSettings& settings, Frames& f) {
    Range range = ClampedRange(settings.range);
    if (!(spline.Length() > 0.0f) || !(range.Span() > 0.0f)) return;
    int sides = std::max(settings.sides, 3);
    float radius = std::max(settings.radius, 0.0f);
    bool ring = spline.Closed() && range.Span() >= 1.0f - 1e-6f;

    SampleSections(f, spline, range, TubeSegmentCount(spline, settings));
    if (settings.tolerance > 0.0f) ThinSections(f, radius, settings.tolerance);
    PropagateNormals(f);
    if (ring) CloseNormals(f);
    PlaceCorners(f, sides);

    // A ring's last section coincides with its first and only closes the frames.
    const size_t segments = f.position.size() - 1;
    const size_t rings = ring ? segments : segments + 1;
    bool caps = settings.capped && !spline.Closed();
    auto side = static_cast<uint32_t>(sides);
    auto first = static_cast<uint32_t>(mesh.positions.size());
    size_t vertices = rings * side + (caps ? 2 * (side + 1) : 0);
    size_t firstIndex = mesh.indices.size();
    size_t indices = segments * side * 6 + (caps ? 6 * side : 0);
    // Sized once and written in place: growing element by element costs more than the geometry.
    mesh.positions.resize(first + vertices);
    mesh.normals.resize(first + vertices);
    mesh.uvs.resize(first + vertices);
    mesh.indices.resize(firstIndex + indices);

    WriteRings(mesh, f, first, radius, rings);
    uint32_t* index =
        WriteWallIndices(mesh.indices.data() + firstIndex, first, side, rings, segments);
    if (caps) {
        const uint32_t v = first + static_cast<uint32_t>(rings) * side;
        WriteCap(mesh, v, f.position.front(), -f.tangent.front(), first, f.corners, false, index);
        WriteCap(mesh, v + side + 1, f.position.back(), f.tangent.back(),
                 first + static_cast<uint32_t>(rings - 1) * side, f.corners, true,
                 index + 3 * side);
    }
    if (settings.fringe) {
        // The walls and caps just written carry none.
        mesh.fringe.resize(first + vertices, glm::vec3(0.0f));
        AppendFringe(mesh, f, first, side, rings, ring);
    }
}

}  // namespace

int TubeSegmentCount(const Spline& spline, const TubeSettings& settings) {
    Range range = ClampedRange(settings.range);
    float perUnit = std::max(settings.segmentsPerUnit, 0.0001f);
    // The small allowance keeps a length of exactly 3 at 4 per unit at 12, not 13.
    double wanted = std::ceil(static_cast<double>(spline.Length()) * range.Span() * perUnit - 1e-3);
    return static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(kMaxSegments)));
}

namespace {

// Empties the mesh but keeps its buffers' capacity for the next rebuild.
void BeginTube(Mesh& mesh) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.indices.clear();
    mesh.fringe.clear();
}

void EndTube(Mesh& mesh) {
    mesh.RecalculateBounds();
    mesh.MarkChanged();
}

thread_local Frames gFrames;

}  // namespace

void ExtrudeTube(Mesh& mesh, const std::vector<Spline>& splines, const TubeSettings& settings) {
    BeginTube(mesh);
    for (const Spline& spline : splines) AppendTube(mesh, spline, settings, gFrames);
    EndTube(mesh);
}

void ExtrudeTube(Mesh& mesh, const Spline& spline, const TubeSettings& settings) {
    BeginTube(mesh);
    AppendTube(mesh, spline, settings, gFrames);
    EndTube(mesh);
}

}  // namespace engine
