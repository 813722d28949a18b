#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiKit.h"

namespace engine {
namespace application_wiring_test {
namespace {

class ApplicationWiring : public ::testing::TestWithParam<PlatformBackend> {
  protected:
    void TearDown() override { Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }
};

// A program run away from a player's screen routes pointers, stays silent, lays the UI out for
// its own screen size and hands the UI to the renderer.
TEST_P(ApplicationWiring, AppliesPointerRoutingSilenceAndUiDrawing) {
    ApplicationOptions options;
    options.backend = GetParam();
    options.frames = 3;
    options.width = 200;
    options.height = 120;
    Application app(options);
    if (!app.Start()) GTEST_SKIP() << "this back end cannot start here";
    Runtime& rt = app.GetRuntime();
    EXPECT_NE(rt.FindService<PointerEvents>(), nullptr);
    EXPECT_EQ(std::string(rt.Service<AudioSystem>().Backend().Name()), "null");

    Object& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    Image& bar = uikit::MakeImage(rt, canvas, "Bar", {100, 20});
    bar.color = Color(0, 1, 0, 1);
    ASSERT_EQ(app.Run(), 0);

    EXPECT_EQ(rt.Service<UiSystem>().ScreenSize(), glm::vec2(200, 120));
    const DrawFrame& frame = rt.Service<RenderSystem>().LastFrame();
    ASSERT_EQ(frame.overlay.size(), 1u);
    EXPECT_EQ(frame.overlay[0].color, Color(0, 1, 0, 1));
    // The bar's centre sits at the screen's centre, in pixels.
    glm::vec4 centre = frame.overlay[0].model * glm::vec4(0.5f, 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 60.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(AwayFromAPlayer, ApplicationWiring,
                         ::testing::Values(PlatformBackend::Headless, PlatformBackend::Offscreen),
                         [](const auto& info) {
                             return info.param == PlatformBackend::Headless ? "Headless"
                                                                            : "Offscreen";
                         });

}  // namespace
}  // namespace application_wiring_test
}  // namespace engine
