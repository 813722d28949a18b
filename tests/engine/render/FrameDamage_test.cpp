// What a frame drawn in part redraws: the rectangle around every item that changed, where it
// was drawn and where it is drawn now, and the whole frame when the view itself changed.
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderSystem.h"
#include "engine/render/Shapes.h"

namespace engine {
namespace frame_damage_test {
namespace {

constexpr int kSize = 200;

// A frame of one camera seeing 10 units across 200 pixels, with these unit squares.
struct Board {
    std::vector<std::shared_ptr<Mesh>> meshes;
    DrawFrame frame;

    Board() {
        frame.width = frame.height = kSize;
        CameraPass& pass = frame.cameras.emplace_back();
        pass.viewProjection = glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, -10.0f, 10.0f);
    }
    DrawItem& Add(glm::vec2 at) {
        auto mesh = std::make_shared<Mesh>();
        shapes::Build(*mesh, ShapeSpec{}, glm::vec2(1.0f));
        meshes.push_back(mesh);
        DrawItem& item = frame.items.emplace_back();
        item.mesh = mesh;
        item.model = glm::translate(glm::mat4(1.0f), glm::vec3(at, 0.0f));
        item.Stamp();
        frame.cameras[0].order.push_back(uint32_t(frame.items.size() - 1));
        return item;
    }
    // Pixels from the bottom left of a world point.
    static glm::ivec2 Pixel(glm::vec2 world) { return glm::ivec2((world + 5.0f) * 20.0f); }
};

bool Holds(const ClipRect& r, glm::ivec2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

TEST(FrameDamage, CoversWhereAChangedItemWasAndIsAndNoMore) {
    Board before;
    before.Add({-3, -3});
    before.Add({3, 3});
    Board after = before;
    after.frame.items[0].model = glm::translate(glm::mat4(1.0f), glm::vec3(-2, -3, 0));
    ClipRect damage;
    ASSERT_TRUE(RenderSystem::FindDamage(before.frame, after.frame, damage));
    EXPECT_TRUE(Holds(damage, Board::Pixel({-3.45f, -3.45f}))) << "where it was";
    EXPECT_TRUE(Holds(damage, Board::Pixel({-1.55f, -2.55f}))) << "where it is";
    EXPECT_FALSE(Holds(damage, Board::Pixel({3, 3}))) << "the item that stayed";
    EXPECT_LT(damage.Area(), 40 * 40);

    // Equal frames leave nothing to draw; another view draws everything.
    ASSERT_TRUE(RenderSystem::FindDamage(before.frame, before.frame, damage));
    EXPECT_TRUE(damage.Empty());
    after.frame.cameras[0].viewProjection = glm::ortho(-6.0f, 4.0f, -5.0f, 5.0f, -10.0f, 10.0f);
    EXPECT_FALSE(RenderSystem::FindDamage(before.frame, after.frame, damage));
}

// Regression: a mesh refilled in place (a tube, a bead link) was measured as it is now for the
// frame before as well, so the pixels where it had been drawn were left as they were.
TEST(FrameDamage, MeshRefilledInPlaceCoversWhereItWasDrawn) {
    Board before;
    before.Add({-3, -3});
    Board after = before;
    Mesh& mesh = *after.meshes[0];
    for (glm::vec3& p : mesh.positions) p += glm::vec3(4, 0, 0);
    mesh.MarkChanged();
    after.frame.items[0].Stamp();
    ClipRect damage;
    ASSERT_TRUE(RenderSystem::FindDamage(before.frame, after.frame, damage));
    EXPECT_TRUE(Holds(damage, Board::Pixel({-3.45f, -3.45f}))) << "where it was";
    EXPECT_TRUE(Holds(damage, Board::Pixel({1.45f, -2.55f}))) << "where it is";
}

}  // namespace
}  // namespace frame_damage_test
}  // namespace engine
