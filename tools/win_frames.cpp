// Plays one win offscreen through the driver and writes frames of its road: the camera punch,
// the pieces pushed off the board, the thank-you card after the last level, and the rate-us
// pop-up.
//   win_frames OUTDIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "driver/Driver.h"
#include "driver/ToolArgs.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiRenderBridge.h"
#include "game/GameManager.h"
#include "shared/GameProduct.h"

namespace {

using nlohmann::json;

constexpr int kWidth = 540;
constexpr int kHeight = 1170;

// A straight spline from two knots on the z = 0 plane; Track(0, 2, 5, 2) runs five units along y =
// 2.
json Track(int x0, int y0, int x1, int y1) {
    return {{"knots", {{{"position", {x0, y0, 0}}}, {{"position", {x1, y1, 0}}}}}};
}

// Each piece is one unit square, so pieces placed at whole x positions one apart stand edge to
// edge along their track.
json PieceAt(int x, int y, const char* type, const char* shape) {
    return {{"loc", {x, y, -0.08}}, {"size", {1, 1}}, {"pieceType", type}, {"pieceShape", shape}};
}

}  // namespace

const char kUsage[] =
    "usage: win_frames [OUTDIR]\n"
    "  OUTDIR   the folder the pictures go to (default: the current one)\n"
    "  --help   show this text and exit\n";

int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    using namespace torvy::tools;
    std::string dir = ".";
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (IsHelp(a)) return Help(kUsage);
        if (IsOption(a)) return Refuse("win_frames", "unknown option " + a, kUsage);
        if (named) return Refuse("win_frames", "one folder at a time (" + a + ")", kUsage);
        dir = a;
        named = true;
    }
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined counts as no folder instead of
    // throwing. The folder is never created here.
    if (!std::filesystem::is_directory(dir, ec)) {
        return Refuse("win_frames", "no folder " + dir + " to write to", kUsage);
    }
    std::string error;
    std::shared_ptr<engine::Window> window = engine::Window::OpenOffscreen(kWidth, kHeight, error);
    if (!window) {
        std::fprintf(stderr, "win_frames: no offscreen GL: %s\n", error.c_str());
        return 1;
    }
    torvy::drive::DriverOptions options;
    options.contentDir = TORVY_CONTENT_DIR;
    options.screenWidth = kWidth;
    options.screenHeight = kHeight;
    torvy::drive::Driver driver(options);
    // The ring starts at x = 0 on the lower track with the goal at x = 2 on the same track. The
    // five pieces fill x = 1 to 5 of the upper one, the slot at x = 2 straight above the goal.
    json level = {{"levelName", "Row"},
                  {"ringLoc", {0, 0, 0}},
                  {"goalLoc", {2, 0, -1}},
                  {"splineInfoList", {Track(0, 0, 2, 0), Track(0, 2, 5, 2)}},
                  {"piecesList",
                   {PieceAt(1, 2, "normal", "square"), PieceAt(2, 2, "slot", "octogon"),
                    PieceAt(3, 2, "normal", "circle"), PieceAt(4, 2, "normal", "triangle"),
                    PieceAt(5, 2, "normal", "hexagon")}}};
    json opened = driver.Execute({{"cmd", "level"}, {"level", level}});
    if (!opened["ok"].get<bool>()) {
        std::fprintf(stderr, "win_frames: %s\n", opened.dump().c_str());
        return 1;
    }
    // Taken only after the level has opened, because the driver may make its runtime anew then,
    // and the window must be attached to the one that draws.
    engine::Runtime& rt = *driver.GetRuntime();
    rt.Service<engine::RenderSystem>().SetBackend(window);
    rt.Service<engine::UiRenderBridge>();

    // Saves the frame last drawn without stepping the game itself. A picture that cannot be
    // written is reported and skipped, and the run goes on.
    auto shoot = [&](const std::string& name) {
        engine::PixelImage image;
        std::string path = dir + "/" + name + ".png";
        json state = driver.Execute({{"cmd", "state"}});
        if (!window->ReadPixels(image) || !engine::WritePng(image, path)) {
            std::fprintf(stderr, "win_frames: could not write %s\n", path.c_str());
            return;
        }
        std::printf("%s camera %.3f card %s\n", path.c_str(), state["camera"]["size"].get<float>(),
                    state["end_card"].dump().c_str());
    };
    auto step = [&](int frames) { driver.Execute({{"cmd", "step"}, {"frames", frames}}); };

    step(5);
    shoot("0_board");
    // Presses on the ring at the origin, drags it along its track and lets go at x = 1. The first
    // entry spells out std::pair because the list's element type is deduced from it alone.
    for (auto [phase, x] : {std::pair{"down", 0.0}, {"drag", 0.4}, {"drag", 1.0}, {"up", 1.0}}) {
        driver.Execute(
            {{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", 0}, {"space", "world"}});
    }
    // Stops at the first state that reports the win, so the frame counts below start there; the
    // bound of 120 frames keeps a missing win from looping forever.
    for (int i = 0; i < 120 && !driver.Execute({{"cmd", "state"}})["win"].get<bool>(); ++i) step(1);
    // Frames after the win, at 60 a second.
    const std::pair<int, const char*> shots[] = {
        {8, "1_punch_in"},   {10, "2_punch_out"},    {30, "3_push"},       {45, "4_push"},
        {80, "5_push"},      {130, "6_overlay"},     {150, "7_card_in"},   {238, "8_card_burst"},
        {250, "9_card_fly"}, {290, "10_card_drift"}, {320, "11_card_fade"}};
    // Frames stepped since the win. The table holds totals, so each pass steps the difference (8,
    // then 10 - 8 = 2, then 20), which needs its entries in ascending order.
    int now = 0;
    for (auto [at, name] : shots) {
        step(at - now);
        now = at;
        shoot(name);
    }
    // The rate-us pop-up as the win of linear index 30 opens it, over the next level.
    step(9 * 60 - now);
    // Opened by a direct call, so no run of levels has to be played to reach it.
    if (GameManager* gm = rt.FindObjectOfType<GameManager>()) gm->ReviewPopUp();
    step(30);
    shoot("12_rate_us");
    // Detaches the window while the driver, and the runtime it handed out, are still alive.
    rt.Service<engine::RenderSystem>().SetBackend(nullptr);
    return 0;
}
