/*
 * Runs a real Dear ImGui panel through the engine's frame loop and checks both directions: what it
 * draws must reach the frame's overlay, and pointer input fed to the engine must reach its button
 * and be kept from the world beneath. The fixture adds the panel once and steps, so tests start
 * with the window already shown. The drop-down field is tested alone, without a runtime.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/DropdownField.h"
#include "engine/ui/ImGuiLayer.h"

namespace imgui_layer_test {
namespace {

using namespace engine;

// A window at the top left of the screen with one button.
class ImGuiLayerTest : public ::testing::Test {
  protected:
    Runtime rt;
    int clicks = 0;
    float height = 0.0f;
    void SetUp() override {
        Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        height = static_cast<float>(Screen::Height());
        // Called again for the frames that follow and captures this, so clicks adds up over the
        // whole test.
        rt.Service<ImGuiLayer>().AddPanel([this] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::SetNextWindowSize(ImVec2(200, 100));
            ImGui::Begin("Tools");
            ImGui::SetCursorPos(ImVec2(20, 40));
            if (ImGui::Button("Press me", ImVec2(100, 30))) ++clicks;
            ImGui::End();
        });
        rt.Step(2);
    }
    // The button's centre in engine screen pixels (y up).
    glm::vec2 Button() const { return {10 + 20 + 50, height - (10 + 40 + 15)}; }
};

TEST_F(ImGuiLayerTest, DrawsOverTheGameAsClippedItemsOnItsFontAtlas) {
    const DrawFrame& frame = rt.Service<RenderSystem>().LastFrame();
    ASSERT_FALSE(frame.overlay.empty());
    for (const DrawItem& item : frame.overlay) {
        ASSERT_TRUE(item.mesh);
        EXPECT_FALSE(item.mesh->indices.empty());
        EXPECT_EQ(item.mesh->colors.size(), item.mesh->positions.size());
        ASSERT_TRUE(item.texture);
        EXPECT_TRUE(item.clip);
        // Every vertex lies inside the window, in y-up pixels.
        for (const glm::vec3& p : item.mesh->positions) {
            // The window spans 10..210 across and 10..110 down, with one pixel of slack on each
            // side.
            EXPECT_GE(p.x, 9.0f);
            EXPECT_LE(p.x, 211.0f);
            EXPECT_GE(p.y, height - 111.0f);
            EXPECT_LE(p.y, height - 9.0f);
        }
    }
    // An idle panel draws the very same frame again: nothing to rasterise.
    uint64_t skipped = rt.Service<RenderSystem>().SkippedFrames();
    rt.Step(3);
    EXPECT_GT(rt.Service<RenderSystem>().SkippedFrames(), skipped);
}

TEST_F(ImGuiLayerTest, APressAndReleaseFedInOneFrameStillClick) {
    // Both are fed before a frame runs. Handing over only the final state would show the button up
    // throughout and lose the click.
    Input::FeedPointerDown(Button());
    Input::FeedPointerUp(Button());
    rt.Step(4);
    EXPECT_EQ(clicks, 1);
    // A release away from the button is no click.
    Input::FeedPointerDown(Button());
    // Released at x 380, well past the window's right edge at 210.
    Input::FeedPointerUp(Button() + glm::vec2(300, 0));
    rt.Step(4);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImGuiLayerTest, TheWindowTakesThePointsItCoversFromTheWorld) {
    auto& events = rt.Service<PointerEvents>();
    // Makes one world unit one screen pixel, so the same point can be asked of both the window and
    // the world.
    events.screenToWorld = [](glm::vec2 screen) { return screen; };
    Object& under = rt.CreateObject("Under");
    auto& box = under.AddComponent<BoxCollider2D>();
    // Big enough to lie under both points tested; otherwise an empty result under the window would
    // prove nothing.
    box.size = {4000, 4000};
    rt.Step();
    auto& layer = rt.Service<ImGuiLayer>();
    EXPECT_TRUE(layer.Covers(Button()));
    EXPECT_TRUE(events.RaycastAll(Button()).empty());
    glm::vec2 outside(400, height - 400);
    EXPECT_FALSE(layer.Covers(outside));
    ASSERT_EQ(events.RaycastAll(outside).size(), 1u);
}

TEST(DropdownField, TellsItsCallbacksOnlyOfAChange) {
    DropdownField field;
    field.choices = {"a", "b"};
    EXPECT_FALSE(field.HasChoice());
    int told = 0;
    field.RegisterValueChangedCallback([&] { ++told; });
    // Only this call both changes the index and notifies: the second repeats it and the third is
    // silent.
    field.SetIndex(1);
    field.SetIndex(1);
    field.SetIndexWithoutNotify(0);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(field.HasChoice());
    field.ClearChoices();
    EXPECT_FALSE(field.HasChoice());
    EXPECT_EQ(field.index(), DropdownField::kNone);
}

}  // namespace
}  // namespace imgui_layer_test
