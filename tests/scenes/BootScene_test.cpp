// The launch as a player sees it: the window shows the boot screen's colour before the renderer
// is built or anything is read, the logo follows, and fonts and content load after the logo is
// up.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KeepScreen.h"
#include "ProgramRun.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "scenes/BootScene.h"
#include "scenes/Scenes.h"

namespace boot_scene_test {
namespace {

// How many pixels of the image are the colour, to the nearest of 255 levels.
int PixelsOf(const engine::PixelImage& image, engine::Color color) {
    auto level = [](float c) { return static_cast<int>(std::lround(c * 255.0f)); };
    const int want[3] = {level(color.x), level(color.y), level(color.z)};
    int count = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::abs(image.rgba[i + c] - want[c]) <= 1;
        count += same ? 1 : 0;
    }
    return count;
}

class BootStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousData_ = engine::DataFolder();
        data_ = previousData_ / "boot-start";
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
        engine::SetDataFolder(data_);
    }
    void TearDown() override {
        engine::Application::SetFirstFrameColor(std::nullopt);
        engine::SetDataFolder(previousData_);
    }

  private:
    KeepScreen keepScreen_;
    std::filesystem::path previousData_;
    std::filesystem::path data_;
};

// Before a single frame of the boot scene runs, the window already shows its background; the
// first frame then draws the logo over the same colour.
TEST_F(BootStartTest, WindowShowsTheBootColourBeforeTheFirstFrameDrawsTheLogo) {
    engine::ApplicationOptions options;
    options.backend = engine::PlatformBackend::Offscreen;
    options.frames = 1;
    options.width = 108;
    options.height = 234;
    engine::Application::SetFirstFrameColor(BootScene::BackgroundColor());
    engine::Application app(options);
    if (!app.Start()) GTEST_SKIP() << "no offscreen GL here";
    engine::Runtime& rt = app.GetRuntime();
    auto& renderer = rt.Service<engine::RenderSystem>();
    ASSERT_NE(renderer.Backend(), nullptr);

    engine::PixelImage shown;
    ASSERT_TRUE(renderer.Backend()->ReadPixels(shown));
    ASSERT_EQ(shown.width, 108);
    ASSERT_EQ(shown.height, 234);
    EXPECT_EQ(renderer.RasterisedFrames(), 0u);
    EXPECT_EQ(PixelsOf(shown, BootScene::BackgroundColor()), 108 * 234)
        << "every pixel of the first frame is the boot screen's background";

    auto& scenes = rt.Service<engine::SceneManager>();
    Scenes::RegisterAll(scenes);
    scenes.LoadSceneImmediate(BootScene::kName);
    ASSERT_EQ(app.Run(), 0);

    engine::PixelImage logo;
    ASSERT_TRUE(renderer.Backend()->ReadPixels(logo));
    EXPECT_EQ(renderer.RasterisedFrames(), 1u);
    int background = PixelsOf(logo, BootScene::BackgroundColor());
    // The scene's own background is the colour shown before it, so nothing flashes between the
    // two; the logo covers part of it.
    EXPECT_GT(background, 108 * 234 / 2);
    EXPECT_LT(background, 108 * 234);
}

// The shipped program's start-up phases: the window is mapped and shows its first frame before
// the renderer compiles its shaders, the logo's frame comes next, and the fonts and the content
// load only once the logo is up, all within the boot scene's first second.
TEST(BootStartProgramTest, FirstFrameComesBeforeShadersFontsAndContent) {
    const std::string program = TORVY_BINARY_DIR "/torvy";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "torvy is not built";
    std::filesystem::path data = engine::DataFolder() / "boot-start-program";
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::create_directories(data);
    // 61 frames at the boot scene's frame rate: one second, before its logo starts to fade.
    std::string shot = (data / "boot.png").string();
    ProgramRun run =
        RunProgram("env -u DISPLAY XDG_DATA_HOME=" + data.string() + " " + program +
                   " --offscreen --frames 61 --size 90x160 --stats --screenshot " + shot);
    std::filesystem::remove_all(data, ec);
    if (run.status != 0 && run.output.find("OpenGL") != std::string::npos) {
        GTEST_SKIP() << "no offscreen GL here: " << run.output;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    // The screenshot is written once the frames are over: what comes before it loaded while the
    // boot scene ran.
    const std::vector<std::string> order = {
        "stats: window at",           "stats: context at",  "stats: window mapped at",
        "stats: first frame at",      "stats: renderer at", "stats: first drawn frame at",
        "stats: font DejaVu Sans at", "stats: content at",  "Wrote 90x160 screenshot"};
    size_t previous = 0;
    for (const std::string& line : order) {
        size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << " missing:\n" << run.output;
        EXPECT_GT(at, previous) << line << " out of order:\n" << run.output;
        previous = at;
    }
}

}  // namespace
}  // namespace boot_scene_test
