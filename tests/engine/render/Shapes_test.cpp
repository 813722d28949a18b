#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "engine/render/Shapes.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace shapes_test {
namespace {

// The triangles of a mesh that are solid (no vertex fading in the fringe).
std::vector<std::array<uint32_t, 3>> SolidTriangles(const Mesh& m) {
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        std::array<uint32_t, 3> t{m.indices[i], m.indices[i + 1], m.indices[i + 2]};
        bool solid = true;
        for (uint32_t v : t) solid = solid && m.fringe[v].z == 0.0f;
        if (solid) out.push_back(t);
    }
    return out;
}

float SignedArea(const Mesh& m, const std::array<uint32_t, 3>& t) {
    glm::vec2 a(m.positions[t[0]]), b(m.positions[t[1]]), c(m.positions[t[2]]);
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// How many closed loops the boundary of the solid part forms; -1 when it is not made of loops.
int BoundaryLoops(const Mesh& m) {
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const auto& t : SolidTriangles(m)) {
        for (int k = 0; k < 3; ++k) {
            uint32_t a = t[k], b = t[(k + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::map<uint32_t, std::vector<uint32_t>> next;
    for (const auto& [e, count] : edges) {
        if (count != 1) continue;
        next[e.first].push_back(e.second);
        next[e.second].push_back(e.first);
    }
    for (const auto& [v, n] : next) {
        if (n.size() != 2) return -1;
    }
    std::set<uint32_t> seen;
    int loops = 0;
    for (const auto& [start, n] : next) {
        if (seen.contains(start)) continue;
        ++loops;
        uint32_t prev = start, at = start;
        do {
            seen.insert(at);
            uint32_t to = next[at][0] == prev ? next[at][1] : next[at][0];
            prev = at;
            at = to;
        } while (at != start);
    }
    return loops;
}

float SolidArea(const Mesh& m) {
    float area = 0;
    for (const auto& t : SolidTriangles(m)) area += std::abs(SignedArea(m, t));
    return area;
}

struct ShapeCase {
    const char* sprite;
    size_t contourPoints;  // points on each edge loop
    int loops;             // 1 for a filled shape, 2 for an outline
    glm::vec2 size;
    float area;  // of the solid part, at the native size
    float areaTolerance;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.sprite;
}

class SpriteShapeTest : public ::testing::TestWithParam<ShapeCase> {};

constexpr float kPi = glm::pi<float>();

// Area of a regular n-gon of circumradius r.
float PolygonArea(int n, float r) {
    return 0.5f * n * r * r * std::sin(2 * kPi / n);
}
float Sqrt3() {
    return std::sqrt(3.0f);
}

TEST_P(SpriteShapeTest, TessellatesAClosedShapeInsideItsBox) {
    const ShapeCase& c = GetParam();
    auto sprite = SpriteLibrary::Get(c.sprite);
    ASSERT_TRUE(sprite) << c.sprite;
    const Mesh& m = *sprite->NativeMesh();
    EXPECT_NEAR(sprite->Size().x, c.size.x, 1e-5f);
    EXPECT_NEAR(sprite->Size().y, c.size.y, 1e-5f);

    // Filled: centre + rim + fringe; outline: outer and inner rims, each with a fringe.
    size_t expectedVertices = c.loops == 1 ? 2 * c.contourPoints + 1 : 4 * c.contourPoints;
    EXPECT_EQ(m.positions.size(), expectedVertices);
    ASSERT_EQ(m.fringe.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    EXPECT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());

    EXPECT_EQ(BoundaryLoops(m), c.loops);
    for (const auto& t : SolidTriangles(m)) EXPECT_GT(SignedArea(m, t), 0.0f) << "winding";
    EXPECT_NEAR(SolidArea(m), c.area, c.areaTolerance);

    // The shape's bounds are its box; fringe vertices point outward or into the hole.
    EXPECT_NEAR(m.bounds.min.x, -c.size.x / 2, 1e-5f);
    EXPECT_NEAR(m.bounds.max.x, c.size.x / 2, 1e-5f);
    EXPECT_NEAR(m.bounds.min.y, -c.size.y / 2, 1e-5f);
    EXPECT_NEAR(m.bounds.max.y, c.size.y / 2, 1e-5f);
    for (size_t i = 0; i < m.fringe.size(); ++i) {
        if (m.fringe[i].z == 0.0f) continue;
        EXPECT_NEAR(glm::length(glm::vec2(m.fringe[i])), 1.0f, 1e-4f);
    }
    for (const glm::vec2& uv : m.uvs) {
        EXPECT_TRUE(uv.x >= -1e-5f && uv.x <= 1 + 1e-5f && uv.y >= -1e-5f && uv.y <= 1 + 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Library, SpriteShapeTest,
    ::testing::Values(
        ShapeCase{"square", 4, 1, {1, 1}, 1.0f, 1e-5f},
        // Regular and one unit wide: side 1; width 2 r sin 72; flat-topped, 2 r; 2 r cos 22.5.
        ShapeCase{"triangle", 3, 1, {1, Sqrt3() / 2}, PolygonArea(3, 1 / Sqrt3()), 1e-5f},
        ShapeCase{"pentagon",
                  5,
                  1,
                  {1, (1 + std::cos(kPi / 5)) / (2 * std::sin(2 * kPi / 5))},
                  PolygonArea(5, 0.5f / std::sin(2 * kPi / 5)),
                  1e-5f},
        ShapeCase{"hexagon", 6, 1, {1, Sqrt3() / 2}, PolygonArea(6, 0.5f), 1e-5f},
        ShapeCase{"octagon", 8, 1, {1, 1}, PolygonArea(8, 0.5f / std::cos(kPi / 8)), 1e-5f},
        ShapeCase{"circle", shapes::kEllipseSegments, 1, {1, 1}, kPi * 0.25f, 2e-3f},
        ShapeCase{
            "halfcircle", shapes::kHalfEllipseSegments + 1, 1, {1, 0.5f}, kPi * 0.125f, 2e-3f},
        ShapeCase{"ring", shapes::kEllipseSegments, 2, {1, 1}, kPi*(0.25f - 0.09f), 2e-3f},
        ShapeCase{
            "circle_outline", shapes::kEllipseSegments, 2, {1, 1}, kPi*(0.25f - 0.16f), 2e-3f},
        ShapeCase{"square_outline", 4, 2, {1, 1}, 1.0f - 0.64f, 1e-5f},
        ShapeCase{"roundedRect",
                  4 * (shapes::kCornerSegments + 1),
                  1,
                  {1, 1},
                  1.0f - (4 - kPi) * 0.0625f,
                  1e-3f},
        // Outer half disc of radius 0.5 less the part of a disc of 0.4 above its lowered base.
        ShapeCase{"halfcircle_outline",
                  shapes::kHalfEllipseSegments + 1,
                  2,
                  {1, 0.5f},
                  kPi * 0.125f - (0.16f * std::acos(0.25f) - 0.1f * std::sqrt(0.15f)),
                  5e-3f}),
    [](const auto& info) { return std::string(info.param.sprite); });

TEST(SpriteShapes, SlicedSizeKeepsCornerRadiusAndStroke) {
    auto sprite = SpriteLibrary::Get("roundedRect_outline");
    ASSERT_TRUE(sprite);
    auto wide = sprite->MeshAt({4.0f, 2.0f});
    EXPECT_NEAR(wide->bounds.Size().x, 4.0f, 1e-5f);
    EXPECT_NEAR(wide->bounds.Size().y, 2.0f, 1e-5f);
    // A stroke of 0.1 on a 4 x 2 box with corners of 0.25 keeps its width, not its proportion.
    float outer = 8.0f - (4 - kPi) * 0.0625f;
    float innerRadius = 0.15f;
    float inner = 3.8f * 1.8f - (4 - kPi) * innerRadius * innerRadius;
    EXPECT_NEAR(SolidArea(*wide), outer - inner, 5e-3f);
    EXPECT_EQ(sprite->MeshAt({4.0f, 2.0f}), wide) << "sizes that repeat reuse the mesh";
    EXPECT_EQ(sprite->MeshAt(sprite->Size()), sprite->NativeMesh());
}

TEST(SpriteShapes, CornerRadiusIsClampedToHalfTheShortSide) {
    Mesh m;
    ShapeSpec shapeSpec;
    shapeSpec.cornerRadius = 5.0f;
    shapes::Build(m, shapeSpec, {2.0f, 1.0f});
    EXPECT_NEAR(m.bounds.Size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(m.bounds.Size().y, 1.0f, 1e-5f);
    // A stadium: a 1 x 1 square between two half discs of radius 0.5.
    EXPECT_NEAR(SolidArea(m), 1.0f + kPi * 0.25f, 3e-3f);
    EXPECT_EQ(BoundaryLoops(m), 1);
}

TEST(SpriteShapes, RebuildingBumpsTheVersion) {
    Mesh m;
    shapes::Build(m, ShapeSpec{}, {1, 1});
    uint64_t v = m.version;
    shapes::Build(m, ShapeSpec{}, {2, 1});
    EXPECT_GT(m.version, v);
}

TEST(SpriteLibraryTest, UnknownNamesAreNullAndAddedSpritesAreFound) {
    EXPECT_EQ(SpriteLibrary::Get("no such sprite"), nullptr);
    ShapeSpec thick;
    thick.kind = ShapeKind::Polygon;
    thick.sides = 5;
    thick.outline = 0.3f;
    SpriteLibrary::Add(Sprite::Create("pentagonThick_test", thick, {2, 2}));
    auto found = SpriteLibrary::Get("pentagonThick_test");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Size(), glm::vec2(2, 2));
    EXPECT_EQ(BoundaryLoops(*found->NativeMesh()), 2);
}

// The parts of pictograms: concave outlines are filled whole, once, facing the camera.
TEST(SpriteShapes, FillPolygonFillsConcaveOutlinesOfEitherWindingOnce) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> contour;
        float area;
    };
    std::vector<glm::vec2> star;
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + kPi * static_cast<float>(i) / 5.0f;
        star.push_back(glm::vec2(std::cos(a), std::sin(a)) * (i % 2 == 0 ? 1.0f : 0.4f));
    }
    // Ten triangles from the centre, each with two sides of 1 and 0.4 at 36 degrees.
    float starArea = 10 * 0.5f * 1.0f * 0.4f * std::sin(kPi / 5.0f);
    std::vector<glm::vec2> clockwiseL{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    const Case cases[] = {
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0f},
        {"L wound clockwise", clockwiseL, 3.0f},
        {"notched house",
         {{-3, 0}, {-1, 0}, {-1, 2}, {1, 2}, {1, 0}, {3, 0}, {3, 4}, {0, 6}, {-3, 4}},
         24.0f + 6.0f - 4.0f},
        {"star", star, starArea},
        // Three quarters of a band between radii 1 and 2.
        {"arc band", shapes::ArcBandContour({0, 0}, 1.0f, 2.0f, 0.0f, 1.5f * kPi, 96),
         0.75f * kPi * 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        shapes::FillPolygon(m, c.contour);
        ASSERT_EQ(m.fringe.size(), m.positions.size());
        EXPECT_EQ(BoundaryLoops(m), 1);
        for (const auto& t : SolidTriangles(m)) EXPECT_GT(SignedArea(m, t), 0.0f) << "winding";
        EXPECT_NEAR(SolidArea(m), c.area, c.area * 2e-3f);
    }
}

TEST(SpriteShapes, ClipContourKeepsThePartOnOneSideOfTheLine) {
    std::vector<glm::vec2> square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The cut along x + y = 1 leaves the corner triangle (1, 0), (1, 1), (0, 1) on the far side.
    glm::vec2 normal = glm::normalize(glm::vec2(1, 1));
    Mesh far;
    shapes::FillPolygon(far, shapes::ClipContour(square, normal, 1.0f / std::sqrt(2.0f)));
    EXPECT_NEAR(SolidArea(far), 0.5f, 1e-4f);
    Mesh near;
    shapes::FillPolygon(near, shapes::ClipContour(square, -normal, -1.0f / std::sqrt(2.0f)));
    EXPECT_NEAR(SolidArea(near), 3.5f, 1e-4f);
    EXPECT_TRUE(shapes::ClipContour(square, normal, 2.0f).empty()) << "wholly cut away";
}

}  // namespace
}  // namespace shapes_test
}  // namespace engine
