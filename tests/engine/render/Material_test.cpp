/*
 * Checks how a material's colour reaches the drawn item, reading the result from the DrawItem that
 * CollectDraw fills, with no frame built or rendered. Renderers hold materials by shared pointer,
 * so editing one affects all its users, while copying or swapping separates them.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace material_test {
namespace {

class MaterialTest : public ::testing::Test {
  protected:
    MeshRenderer& AddTube(const std::shared_ptr<Material>& material) {
        Object& o = rt.CreateObject("Tube");
        auto& filter = o.AddComponent<MeshFilter>();
        shapes::Build(*filter.mesh, ShapeSpec{}, {1, 1});
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.material = material;
        return mr;
    }
    static Color Drawn(const Renderer& r) {
        DrawItem item;
        EXPECT_TRUE(r.CollectDraw(item));
        return item.color;
    }

    Runtime rt;
};

TEST_F(MaterialTest, ColourSetOnASharedMaterialRecoloursEveryUser) {
    auto shared = Material::Create("Track", Color(1, 1, 1, 1));
    MeshRenderer& a = AddTube(shared);
    MeshRenderer& b = AddTube(shared);
    // Written through one renderer's pointer, yet both hold the same Material, so b changes too.
    a.material->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(Drawn(a), Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(Drawn(b), Color(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST_F(MaterialTest, CopyIsIndependentBothWays) {
    auto original = Material::Create("Track", Color(1, 0, 0, 1));
    MeshRenderer& a = AddTube(original);
    MeshRenderer& b = AddTube(original->Copy());
    EXPECT_EQ(b.material->name, "Track");
    EXPECT_EQ(Drawn(b), Color(1, 0, 0, 1));
    b.material->color = Color(0, 1, 0, 1);
    EXPECT_EQ(Drawn(a), Color(1, 0, 0, 1));
    // The copy is already green; turning the original blue now shows that no link remains in the
    // other direction.
    original->color = Color(0, 0, 1, 1);
    EXPECT_EQ(Drawn(b), Color(0, 1, 0, 1));
}

TEST_F(MaterialTest, SwappingARenderersMaterialLeavesTheOthers) {
    auto still = Material::Create("Still", Color(0.5f));
    auto moving = Material::Create("Moving", Color(1.0f));
    MeshRenderer& a = AddTube(still);
    MeshRenderer& b = AddTube(still);
    // Assigning the pointer only redirects b; the material that a still uses is not touched.
    b.material = moving;
    EXPECT_EQ(Drawn(a), Color(0.5f));
    EXPECT_EQ(Drawn(b), Color(1.0f));
}

TEST_F(MaterialTest, SpriteColourMultipliesItsMaterial) {
    Object& o = rt.CreateObject("Sprite");
    auto& sr = o.AddComponent<SpriteRenderer>();
    sr.sprite = SpriteLibrary::Get("circle");
    sr.color = Color(0.5f, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(Drawn(sr), sr.color);
    sr.material = Material::Create("Tint", Color(0.5f, 0.5f, 1.0f, 1.0f));
    // Multiplied per channel, alpha included: 0.5 * 0.5 = 0.25 for red and 0.5 * 1 = 0.5 for
    // alpha. These values are exact in a float, so plain equality works.
    EXPECT_EQ(Drawn(sr), Color(0.25f, 0.5f, 1.0f, 0.5f));
}

TEST_F(MaterialTest, MeshRendererWithoutAMeshDrawsNothing) {
    Object& o = rt.CreateObject("Empty");
    auto& mr = o.AddComponent<MeshRenderer>();
    DrawItem item;
    EXPECT_FALSE(mr.CollectDraw(item));
    // A new filter already has a mesh, which AddTube fills without creating one. Until it is
    // filled there is still nothing to draw.
    o.AddComponent<MeshFilter>();
    EXPECT_FALSE(mr.CollectDraw(item));
}

}  // namespace
}  // namespace material_test
}  // namespace engine
