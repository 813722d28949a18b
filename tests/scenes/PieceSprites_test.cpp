/*
 * Probes sprite meshes with points instead of comparing vertices, so a shape may be triangulated
 * in another way and still pass. Cross and Covers turn a mesh into an inside or outside answer,
 * and the tests read from it the hole, body and rounded corner of the slots and the filled middle
 * of the plain shapes. The last test records the calls to a builder of its own, to pin down when a
 * sprite builds a mesh and when it hands out one it already has.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Sprite.h"
#include "scenes/PieceSprites.h"

namespace piece_sprites_test {
namespace {

// The sign tells on which side of a the vector b lies: positive when b is counter-clockwise from
// a, zero when they are parallel.
float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Inside some solid triangle of the mesh (the antialiasing fringe, which fades out, aside).
bool Covers(const engine::Mesh& mesh, glm::vec2 p) {
    // Written as i + 2 < size because the size is unsigned: size - 2 would wrap round on an empty
    // mesh.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        glm::vec2 v[3];
        bool fringe = false;
        for (int k = 0; k < 3; ++k) {
            uint32_t idx = mesh.indices[i + k];
            v[k] = glm::vec2(mesh.positions[idx]);
            // One vertex with a positive fringe z marks the whole triangle as fringe. A mesh
            // without fringe data counts as solid throughout.
            fringe = fringe || (!mesh.fringe.empty() && mesh.fringe[idx].z > 0.0f);
        }
        if (fringe) continue;
        float d0 = Cross(v[1] - v[0], p - v[0]);
        float d1 = Cross(v[2] - v[1], p - v[1]);
        float d2 = Cross(v[0] - v[2], p - v[2]);
        bool neg = d0 < 0 || d1 < 0 || d2 < 0;
        bool pos = d0 > 0 || d1 > 0 || d2 > 0;
        // Only mixed signs put p outside, so triangles of either winding work, and a point exactly
        // on an edge counts as covered.
        if (!(neg && pos)) return true;
    }
    return false;
}

TEST(PieceSpritesTest, SlotBodiesHaveAHoleOfTheirShapeAtAnySize) {
    struct Case {
        std::string_view name;
        glm::vec2 size;
        glm::vec2 inHole;
    };
    // The last case widens the body to 4.5 by 2 and probes the same pentagon point, so the hole
    // must survive a body that is not square.
    const Case cases[] = {
        {PieceSprites::kSlotPentagon, {2, 2}, {0, 0.45f}},
        {PieceSprites::kSlotTriangle, {2, 2}, {0, -0.3f}},
        {PieceSprites::kSlotHalfCircle, {2, 2}, {0.5f, -0.1f}},
        {PieceSprites::kSlotPentagon, {4.5f, 2}, {0, 0.45f}},
    };
    for (const Case& c : cases) {
        const std::string at = std::string(c.name) + " at " + std::to_string(c.size.x);
        auto sprite = PieceSprites::Get(c.name);
        ASSERT_TRUE(sprite) << at;
        auto mesh = sprite->MeshAt(c.size);
        EXPECT_FALSE(Covers(*mesh, {0, 0})) << at << ": the hole's middle is open";
        EXPECT_FALSE(Covers(*mesh, c.inHole)) << at;
        // At 4.5 by 2 half is (2.25, 1), so the probes are (2.05, 0), (0, 0.9) and (1.95, 0.7)
        // inside, and (2.23, 0.98) outside. A square corner would cover that last one.
        glm::vec2 half = c.size * 0.5f;
        EXPECT_TRUE(Covers(*mesh, {half.x - 0.2f, 0})) << at << ": the body round the hole";
        EXPECT_TRUE(Covers(*mesh, {0, half.y - 0.1f})) << at;
        EXPECT_TRUE(Covers(*mesh, half - glm::vec2(0.3f))) << at << ": inside the corner";
        EXPECT_FALSE(Covers(*mesh, half - glm::vec2(0.02f))) << at << ": the corner is rounded";
        EXPECT_NEAR(mesh->bounds.Size().x, c.size.x, 0.01f) << at;
    }
}

TEST(PieceSpritesTest, ShapesFitTheirBoxUndistorted) {
    for (std::string_view name : {PieceSprites::kPentagon, PieceSprites::kTriangle,
                                  PieceSprites::kHalfCircle, PieceSprites::kOctagon}) {
        auto sprite = PieceSprites::Get(name);
        ASSERT_TRUE(sprite) << name;
        glm::vec3 native = sprite->NativeMesh()->bounds.Size();
        glm::vec3 wide = sprite->MeshAt({4, 2})->bounds.Size();
        EXPECT_LE(std::max(native.x, native.y), 2.0f + 1e-3f) << name;
        EXPECT_NEAR(native.x / native.y, wide.x / wide.y, 1e-3f) << name << " keeps its aspect";
        // The height fills the box unless the width runs out first: a native 2 by 1 shape scales
        // to 4 * 1 / 2 = 2, while a flatter one would end below 2.
        EXPECT_NEAR(wide.y, std::min(2.0f, 4.0f * native.y / native.x), 1e-3f) << name;
        EXPECT_TRUE(Covers(*sprite->NativeMesh(), {0, 0})) << name;
    }
}

TEST(SpriteBuilderTest, BuildsAtNativeSizeAndAtEachAskedSize) {
    // The builder holds this by reference and may run on a later MeshAt, so it has to outlive the
    // sprite's use.
    std::vector<glm::vec2> asked;
    auto sprite = engine::Sprite::Create(
        "test_builder",
        [&asked](engine::Mesh& mesh, glm::vec2 size) {
            asked.push_back(size);
            engine::shapes::FillConvex(mesh, engine::shapes::EllipseContour(size, 16));
        },
        glm::vec2(2.0f));
    // Create has already run the builder once, for the native size, before any mesh is asked for.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(sprite->Size(), glm::vec2(2.0f));
    EXPECT_NEAR(sprite->NativeMesh()->bounds.Size().x, 2.0f, 1e-4f);
    auto wide = sprite->MeshAt({3, 1});
    EXPECT_NEAR(wide->bounds.Size().x, 3.0f, 1e-4f);
    EXPECT_EQ(sprite->MeshAt({3, 1}), wide) << "built once a size";
    // One call for the native size and one for 3 by 1; the repeated request added none.
    EXPECT_EQ(asked.size(), 2u);
    // Compares the pointers: asking for the native size gives the very same mesh, not an equal
    // copy.
    EXPECT_EQ(sprite->MeshAt({2, 2}), sprite->NativeMesh());
}

}  // namespace
}  // namespace piece_sprites_test
