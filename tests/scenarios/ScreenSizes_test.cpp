// The screen changing size under the game, through the driver's resize (the platform event a
// window sends) and through the settings' Apply: every canvas, the logo and the board's camera
// follow the new size, and every control stays on screen and answers a press.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DriverScenario.h"
#include "ScreenControls.h"
#include "engine/core/Runtime.h"
#include "frontend/AdaptiveCanvasScaler.h"

namespace screen_sizes_test {
namespace {

using nlohmann::json;

struct Size {
    int width;
    int height;
};

// A phone upright and on its side, a tablet, a square window, desktop windows of both shapes.
const Size kSizes[] = {{800, 600}, {1000, 1000}, {768, 1024}, {2340, 1080},
                       {540, 960}, {1280, 720},  {600, 800},  {1080, 2340}};

std::string Named(Size s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

class ScreenSizes : public DriverScenario {
  protected:
    void Press(const std::string& button) { Do({{"cmd", "press"}, {"button", button}}); }
    void Resize(Size s) { Do({{"cmd", "resize"}, {"width", s.width}, {"height", s.height}}); }
    void Settle() { Do({{"cmd", "settle"}}); }
    engine::Runtime& Rt() { return *driver.GetRuntime(); }
    void ExpectReachable(const std::string& where) {
        ExpectEveryControlOnScreenAndReachable(Rt(), where);
    }
};

TEST_F(ScreenSizes, Menu_EveryPanelFitsEachSizeTheScreenTakes) {
    Do({{"cmd", "open"}, {"scene", "menu"}});
    json bars = State()["bars"];
    ASSERT_FALSE(bars.empty());
    for (Size size : kSizes) {
        std::string at = Named(size);
        Resize(size);
        json state = State();
        EXPECT_EQ(state["screen"], json::array({size.width, size.height})) << at;
        ExpectReachable(at + " main");
        // Each panel through its own button, as a player opens it.
        Press("settings");
        Step(10);
        ASSERT_EQ(State()["panel"], "settings") << at;
        ExpectReachable(at + " settings");
        Press("exit_settings");
        Step(10);
        Press("levels");
        Step(10);
        ASSERT_EQ(State()["panel"], "levels") << at;
        ExpectReachable(at + " levels");
        // The row bars still join the buttons they joined, where those now stand.
        json now = State()["bars"];
        ASSERT_EQ(now.size(), bars.size()) << at;
        for (size_t i = 0; i < bars.size(); ++i) {
            for (const char* key : {"kind", "from", "to", "color"}) {
                EXPECT_EQ(now[i][key], bars[i][key]) << at << " " << now[i].dump();
            }
            EXPECT_NEAR(now[i]["length"].get<float>(), bars[i]["length"].get<float>(), 0.01f);
        }
        Press("exit_levels");
        Step(10);
        Press("credits");
        Step(10);
        ASSERT_EQ(State()["panel"], "credits") << at;
        ExpectReachable(at + " credits");
        Press("exit_credits");
        Step(10);
        Press("quit");
        Step(20);
        ASSERT_TRUE(State()["popup"].is_array()) << at;
        ExpectReachable(at + " quit pop-up");
        Press("popup:no");
        Step(20);
        EXPECT_EQ(State()["popup"], nullptr) << at;
        EXPECT_EQ(State()["panel"], "main") << at;
        // The logo the screen's shape calls for, and only that one, on screen.
        bool wide = size.width >= 1.125 * size.height;
        auto* adaptive = Rt().FindObjectOfType<AdaptiveCanvasScaler>();
        ASSERT_NE(adaptive, nullptr);
        engine::Object* horizontal = adaptive->horizontalLogo.Get();
        engine::Object* vertical = adaptive->verticalLogo.Get();
        ASSERT_TRUE(horizontal != nullptr && vertical != nullptr);
        EXPECT_EQ(horizontal->ActiveInHierarchy(), wide) << at;
        EXPECT_EQ(vertical->ActiveInHierarchy(), !wide) << at;
        engine::Object* shown = wide ? horizontal : vertical;
        engine::UiRect logo = ScreenRectOf(*shown->GetComponent<engine::RectTransform>());
        EXPECT_TRUE(logo.min.x >= 0.0f && logo.min.y >= 0.0f && logo.Max().x <= size.width &&
                    logo.Max().y <= size.height)
            << at;
    }
}

// A level with its recorded solution: plain swipes, a turning group, a sliding group.
struct BoardCase {
    int world;
    int level;
};
const BoardCase kBoards[] = {{0, 0}, {4, 0}, {5, 0}};
const Size kBoardSizes[] = {{800, 600}, {1000, 1000}, {2340, 1080}, {540, 960}};

std::vector<json> Solution(BoardCase b) {
    std::ifstream in(std::string(TORVY_SOURCE_DIR "/content/solutions/") + std::to_string(b.world) +
                     "-" + std::to_string(b.level) + ".jsonl");
    std::vector<json> moves;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) moves.push_back(json::parse(line));
    }
    return moves;
}

// Where the camera shows a world point, in pixels from the bottom left.
glm::vec2 OnScreen(const json& camera, Size screen, glm::vec2 world) {
    float size = camera["size"].get<float>();
    float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    glm::vec2 centre(camera["pos"][0].get<float>(), camera["pos"][1].get<float>());
    glm::vec2 half(size * aspect, size);
    glm::vec2 n = (world - centre) / half;
    return {(n.x + 1.0f) * 0.5f * screen.width, (n.y + 1.0f) * 0.5f * screen.height};
}

// One driver at a time: each owns the data folder while it lives.
class BoardSizes : public ::testing::Test {
  protected:
    std::unique_ptr<torvy::drive::Driver> driver;

    void Launch(Size display) {
        torvy::drive::DriverOptions o;
        o.contentDir = TORVY_SOURCE_DIR "/content";
        o.screenWidth = display.width;
        o.screenHeight = display.height;
        driver.reset();
        driver = std::make_unique<torvy::drive::Driver>(o);
    }
    json Do(const json& command) {
        json answer = driver->Execute(command);
        EXPECT_TRUE(answer["ok"].get<bool>()) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    void Open(BoardCase b) { Do({{"cmd", "open"}, {"world", b.world}, {"level", b.level}}); }
    json Camera() { return Do({{"cmd", "state"}})["camera"]; }
    void Resize(Size s) { Do({{"cmd", "resize"}, {"width", s.width}, {"height", s.height}}); }
    json CameraOfALaunchAt(Size size, BoardCase b) {
        Launch(size);
        Open(b);
        return Camera();
    }
    void ExpectCamera(const json& camera, const json& expected) {
        EXPECT_NEAR(camera["size"].get<float>(), expected["size"].get<float>(), 1e-4f);
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_NEAR(camera["pos"][axis].get<float>(), expected["pos"][axis].get<float>(),
                        1e-4f);
        }
    }
};

TEST_F(BoardSizes, FitsEachSizeAsALaunchAtThatSizeWould_AndPlaysToTheWin) {
    for (BoardCase b : kBoards) {
        for (Size size : kBoardSizes) {
            std::string at =
                std::to_string(b.world) + "-" + std::to_string(b.level) + " at " + Named(size);
            SCOPED_TRACE(at);
            json expected = CameraOfALaunchAt(size, b);
            Launch({1080, 2340});
            Open(b);
            Resize(size);
            Do({{"cmd", "settle"}});
            json camera = Camera();
            ExpectCamera(camera, expected);
            // The whole board in view.
            json waypoints = Do({{"cmd", "waypoints"}})["waypoints"];
            ASSERT_FALSE(waypoints.empty());
            for (const json& w : waypoints) {
                glm::vec2 p = OnScreen(camera, size, {w["pos"][0], w["pos"][1]});
                EXPECT_TRUE(p.x > 0.0f && p.y > 0.0f && p.x < size.width && p.y < size.height)
                    << w.dump() << " shows at " << p.x << ", " << p.y;
            }
            ExpectEveryControlOnScreenAndReachable(*driver->GetRuntime(), at);
            // A move, then the reset button: the board is back as it began.
            json start = Do({{"cmd", "state"}});
            std::vector<json> moves = Solution(b);
            Do(moves.front());
            auto board = [](const json& state) {
                return state["pieces"].dump() + state["ring"].dump() + state["groups"].dump();
            };
            EXPECT_NE(board(Do({{"cmd", "state"}})), board(start)) << "the first move moved";
            Do({{"cmd", "press"}, {"button", "reset"}});
            Do({{"cmd", "settle"}});
            EXPECT_EQ(board(Do({{"cmd", "state"}})), board(start)) << "reset";
            // Every move of the solution lands as it does at the launch size: the level is won.
            for (const json& move : moves) Do(move);
            EXPECT_EQ(Do({{"cmd", "store"}})["save"]["HighestLevelPassed"], b.world * 6 + b.level);
        }
    }
}

// The last move of 4-0 made by hand, the screen resized some frames after the release: during
// the move, the landing, the win's celebration and its camera punch. Once the punch is over the
// camera fits the won board to the new screen, and the next level opens fitted to it too.
TEST_F(BoardSizes, ResizedAtEachMomentOfTheWinningMove_TheCameraEndsFittedToTheNewScreen) {
    const Size size{2340, 1080};
    json wonBoard = CameraOfALaunchAt(size, {4, 0});
    json nextBoard = CameraOfALaunchAt(size, {4, 1});
    for (int after = 0; after <= 48; after += 3) {
        SCOPED_TRACE("resized " + std::to_string(after) + " frames after the release");
        Launch({1080, 2340});
        Open({4, 0});
        std::vector<json> moves = Solution({4, 0});
        ASSERT_EQ(moves.size(), 2u);
        ASSERT_EQ(moves[1]["piece"], "ring");
        ASSERT_EQ(moves[1]["dir"], "E");
        Do(moves[0]);
        json ring = Do({{"cmd", "state"}})["ring"]["pos"];
        float x = ring[0].get<float>();
        float y = ring[1].get<float>();
        auto pointer = [&](const char* phase, float px) {
            Do({{"cmd", "pointer"}, {"phase", phase}, {"x", px}, {"y", y}, {"space", "world"}});
        };
        pointer("down", x);
        for (int i = 1; i <= 4; ++i) pointer("drag", x + 0.4f * static_cast<float>(i));
        pointer("up", x + 1.6f);
        Do({{"cmd", "step"}, {"frames", after}});
        Resize(size);
        // Past the punch (a quarter of a second from the landing), before the next level.
        Do({{"cmd", "step"}, {"frames", 75 - after}});
        json state = Do({{"cmd", "state"}});
        EXPECT_TRUE(state["win"].get<bool>());
        ExpectCamera(state["camera"], wonBoard);
        Do({{"cmd", "settle"}});
        state = Do({{"cmd", "state"}});
        EXPECT_EQ(state["world"], 4);
        EXPECT_EQ(state["level"], 1);
        ExpectCamera(state["camera"], nextBoard);
    }
}

}  // namespace
}  // namespace screen_sizes_test
