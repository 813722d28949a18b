#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "authoring/AuthoringPanel.h"
#include "driver/Driver.h"
#include "driver/ShippedLevels.h"
#include "engine/core/Runtime.h"
#include "engine/ui/ImGuiLayer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "track/ContentLoader.h"
#include "track/SplineObject.h"

namespace authoring_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using torvy::drive::Driver;

// The authoring panel over the game, driven as an author drives it: clicks on its buttons and
// drags on the board, on a copy of the shipped content of the test's own.
class PanelScenario : public ::testing::Test {
  protected:
    TempDir dir{"torvy-authoring"};
    fs::path content;
    void SetUp() override {
        ASSERT_TRUE(dir.Made());
        content = dir / "content";
        fs::copy(TORVY_CONTENT_DIR, content, fs::copy_options::recursive);
    }
    std::string WorldsText() const {
        std::ifstream in(content / "worlds.json", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static torvy::drive::DriverOptions Options(const fs::path& folder) {
        torvy::drive::DriverOptions o;
        o.contentDir = folder.string();
        return o;
    }
    static void Ok(Driver& d, const json& command) {
        json answer = d.Handle(command.dump());
        ASSERT_TRUE(answer["ok"].get<bool>()) << command.dump() << " -> " << answer.dump();
    }
    // Clicks a panel button as a mouse would: press and release over its centre.
    static void Click(Driver& d, AuthoringPanel& panel, const std::string& label) {
        auto at = panel.ControlCentre(label);
        ASSERT_TRUE(at) << label;
        Ok(d, {{"cmd", "pointer"}, {"phase", "down"}, {"x", at->x}, {"y", at->y}});
        Ok(d, {{"cmd", "step"}, {"frames", 2}});
        Ok(d, {{"cmd", "pointer"}, {"phase", "up"}, {"x", at->x}, {"y", at->y}});
        Ok(d, {{"cmd", "step"}, {"frames", 2}});
    }
    // Drags on the board from one world point to another.
    static void DragOnBoard(Driver& d, glm::vec2 from, glm::vec2 to) {
        Ok(d, {{"cmd", "pointer"},
               {"phase", "down"},
               {"x", from.x},
               {"y", from.y},
               {"space", "world"}});
        for (int i = 1; i <= 4; ++i) {
            glm::vec2 at = from + (to - from) * (static_cast<float>(i) / 4.0f);
            Ok(d, {{"cmd", "pointer"},
                   {"phase", "drag"},
                   {"x", at.x},
                   {"y", at.y},
                   {"space", "world"}});
        }
        Ok(d, {{"cmd", "pointer"}, {"phase", "up"}, {"x", to.x}, {"y", to.y}, {"space", "world"}});
    }
    static AuthoringPanel& OpenPanel(Driver& d, const fs::path& folder) {
        engine::Runtime& rt = *d.GetRuntime();
        auto& panel = rt.CreateObject("Authoring Panel").AddComponent<AuthoringPanel>();
        panel.contentFolder = folder.string();
        d.Handle(R"({"cmd": "step", "frames": 2})");
        return panel;
    }
};

// A copy of the shipped content whose first level is empty but for the ring at (0, 0) and the
// goal at (2, 0).
class AuthoringScenario : public PanelScenario {
  protected:
    void SetUp() override {
        PanelScenario::SetUp();
        std::ifstream in(content / "worlds.json");
        json worlds = json::parse(in);
        in.close();
        worlds["worlds"][0]["levels"][0] = {
            {"levelName", "Blank"}, {"ringLoc", {0, 0, 0}}, {"goalLoc", {2, 0, -1}}};
        std::ofstream(content / "worlds.json") << worlds.dump(1);
    }
};

TEST_F(AuthoringScenario, BuildSaveReloadAndSolveALevelMadeWithThePanel) {
    {
        Driver editor(Options(content));
        Ok(editor, {{"cmd", "open"}, {"world", 0}, {"level", 0}});
        AuthoringPanel& panel = OpenPanel(editor, content);
        LevelDesigner* ld = editor.GetRuntime()->FindObjectOfType<LevelDesigner>();
        ASSERT_NE(ld, nullptr);
        ASSERT_TRUE(ld->_currentSplineObjects.empty());

        Click(editor, panel, "Straight");
        Click(editor, panel, "Straight");
        ASSERT_EQ(ld->_currentSplineObjects.size(), 2u);
        // The first straight is grabbed on its middle and dropped one unit and a bit east: it
        // snaps to the whole unit.
        DragOnBoard(editor, {0.6f, 0.0f}, {1.9f, 0.1f});
        EXPECT_EQ(ld->_currentSplineObjects[0]->GetTransform().Position(), glm::vec3(1, 0, 0));
        EXPECT_EQ(ld->_currentSplineObjects[1]->GetTransform().Position(), glm::vec3(0, 0, 0));
        // The press on the board was no swipe: the ring stayed.
        EXPECT_EQ(ld->_currentRing->GetTransform().Position(), glm::vec3(0, 0, 0));

        Click(editor, panel, "Save to file");
        EXPECT_EQ(panel.status, "Saved world 0 level 0");
    }
    WorldContent saved = ContentLoader::LoadWorlds((content / "worlds.json").string(), 8);
    ASSERT_TRUE(saved.errors.empty());
    const Level& level = saved.worlds[0].levels[0];
    ASSERT_EQ(level.splineInfoList.size(), 2u);
    EXPECT_EQ(level.splineInfoList[0].knots[0].position, glm::vec3(1, 0, 0));
    EXPECT_EQ(level.splineInfoList[0].knots[1].position, glm::vec3(2, 0, 0));
    EXPECT_EQ(level.goalLoc, glm::vec3(2, 0, -1));

    Driver player(Options(content));
    Ok(player, {{"cmd", "open"}, {"world", 0}, {"level", 0}});
    Ok(player, {{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    json state = player.Handle(R"({"cmd": "state"})");
    // The win road has run: the game stepped on to the next level and kept the progress.
    EXPECT_EQ(state["level"], 1) << state.dump();
    json store = player.Handle(R"({"cmd": "store"})");
    EXPECT_EQ(store["save"]["HighestLevelPassed"], 0) << store.dump();
}

TEST_F(AuthoringScenario, PlayTestPlaysTheEditedLevelAndEditingComesBackAsItWas) {
    Driver d(Options(content));
    Ok(d, {{"cmd", "open"}, {"world", 2}, {"level", 0}});
    AuthoringPanel& panel = OpenPanel(d, content);
    LevelDesigner* ld = d.GetRuntime()->FindObjectOfType<LevelDesigner>();
    GameManager* gm = d.GetRuntime()->FindObjectOfType<GameManager>();
    // Where the ring and the pieces stand on the board (depth aside).
    auto ring = [&] {
        json state = d.Handle(R"({"cmd": "state"})");
        json places = json::array();
        auto flat = [](const json& pos) { return json::array({pos[0], pos[1]}); };
        places.push_back(flat(state["ring"]["pos"]));
        for (const json& p : state["pieces"]) places.push_back(flat(p["pos"]));
        return places;
    };
    // While editing a swipe on the ring does not move it: the press selects it instead.
    const json ringAt = ring();
    DragOnBoard(d, {0.0f, 0.0f}, {0.0f, 0.3f});
    Ok(d, {{"cmd", "step"}, {"frames", 60}});
    EXPECT_EQ(ring(), ringAt);

    Click(d, panel, "Play-test");
    ASSERT_TRUE(panel.playTesting);
    EXPECT_EQ(gm->currentBoardState, BoardState::play);
    Ok(d, {{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    EXPECT_NE(ring(), ringAt);
    // What moved in play is saved where it stands.
    ASSERT_TRUE(ld->SaveLevel());
    {
        json places = ring();
        const Level& saved = *ld->currentLevel;
        EXPECT_EQ(json::array({saved.ringLoc.x, saved.ringLoc.y}), places[0]);
        ASSERT_EQ(saved.piecesList.size() + 1, places.size());
        for (size_t i = 0; i < saved.piecesList.size(); ++i) {
            EXPECT_EQ(json::array({saved.piecesList[i].loc.x, saved.piecesList[i].loc.y}),
                      places[i + 1]);
        }
    }

    Click(d, panel, "Back to editing");
    EXPECT_FALSE(panel.playTesting);
    EXPECT_EQ(ring(), ringAt);
    EXPECT_EQ(gm->currentBoardState, BoardState::pause);
    ASSERT_NE(ld->currentLevel, nullptr);
    EXPECT_EQ(ld->_currentPieces.size(), ld->currentLevel->piecesList.size());
}

// Replays a shipped level's recorded solution through the driver.
void PlayRecordedSolution(Driver& d, const std::string& file) {
    std::ifstream in(fs::path(TORVY_CONTENT_DIR) / "solutions" / (file + ".jsonl"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json answer = d.Handle(line);
        ASSERT_TRUE(answer["ok"].get<bool>()) << line << " -> " << answer.dump();
    }
}

// Regression test: play-test, win, "Back to editing", "Save to file" wrote the edited level
// over the next one (0-1 became a copy of 0-0), and the win stored the player's progress. A
// play-test keeps the edited level's place whatever is pressed meanwhile, and its win only
// shows.
TEST_F(PanelScenario, PlayTestWin_KeepsTheEditedLevelsPlaceAndStoresNoProgress) {
    const std::string original = WorldsText();
    Driver d(Options(content));
    Ok(d, {{"cmd", "open"}, {"world", 0}, {"level", 0}});
    AuthoringPanel& panel = OpenPanel(d, content);
    GameManager* gm = d.GetRuntime()->FindObjectOfType<GameManager>();
    const json storeBefore = d.Handle(R"({"cmd": "store"})")["save"];

    Click(d, panel, "Play-test");
    ASSERT_TRUE(panel.playTesting);
    // The step buttons move nothing while the level is play-tested.
    Ok(d, {{"cmd", "press"}, {"button", "next"}});
    Ok(d, {{"cmd", "step"}, {"frames", 90}});
    EXPECT_EQ(d.Handle(R"({"cmd": "state"})")["level"], 0);
    PlayRecordedSolution(d, "0-0");
    ASSERT_TRUE(gm->win);
    // During the celebration and long after it, the place and the progress stay.
    for (int frames : {1, 20, 60, 240}) {
        Ok(d, {{"cmd", "step"}, {"frames", frames}});
        json state = d.Handle(R"({"cmd": "state"})");
        EXPECT_EQ(state["world"], 0) << frames;
        EXPECT_EQ(state["level"], 0) << frames;
        EXPECT_FALSE(gm->LevelChangePending()) << frames;
        EXPECT_EQ(d.Handle(R"({"cmd": "store"})")["save"]["HighestLevelPassed"],
                  storeBefore["HighestLevelPassed"])
            << frames;
    }
    Ok(d, {{"cmd", "press"}, {"button", "next"}});

    Click(d, panel, "Back to editing");
    EXPECT_FALSE(panel.playTesting);
    EXPECT_EQ(gm->currentWorldInt, 0);
    EXPECT_EQ(gm->currentLevelInt, 0);
    Ok(d, {{"cmd", "step"}, {"frames", 90}});
    EXPECT_EQ(d.Handle(R"({"cmd": "state"})")["level"], 0) << "a press after the win moved nothing";
    Click(d, panel, "Save to file");
    EXPECT_EQ(panel.status, "Saved world 0 level 0");
    EXPECT_TRUE(WorldsText() == original) << "0-0 saved as it was, 0-1 untouched";
    EXPECT_EQ(d.Handle(R"({"cmd": "store"})")["save"]["HighestLevelPassed"],
              storeBefore["HighestLevelPassed"]);

    // The same level played outside a play-test is won as always: progress, then the next level.
    Ok(d, {{"cmd", "open"}, {"world", 0}, {"level", 0}});
    PlayRecordedSolution(d, "0-0");
    Ok(d, {{"cmd", "settle"}});
    EXPECT_EQ(d.Handle(R"({"cmd": "state"})")["level"], 1);
    EXPECT_EQ(d.Handle(R"({"cmd": "store"})")["save"]["HighestLevelPassed"], 0);
}

// Regression test: a save refused for having no tracks said "see the log" and logged nothing.
// Each refusal says why, on the panel and in the log; a save that can go through still does.
TEST_F(PanelScenario, RefusedSaves_SayWhyOnThePanelAndInTheLog) {
    Driver d(Options(content));
    Ok(d, {{"cmd", "open"}, {"world", 0}, {"level", 0}});
    AuthoringPanel& panel = OpenPanel(d, content);
    auto lastError = [&] {
        std::string text;
        const json answer = d.Handle(R"({"cmd": "log"})");
        for (const json& line : answer["lines"]) {
            if (line["level"] == "error") text = line["text"].get<std::string>();
        }
        return text;
    };
    lastError();

    Click(d, panel, "Clear tracks");
    Click(d, panel, "Save to file");
    EXPECT_EQ(panel.status, "Not saved: the level has no tracks");
    EXPECT_NE(lastError().find("the level has no tracks"), std::string::npos);

    Click(d, panel, "Load level");
    Click(d, panel, "Clear ring");
    Click(d, panel, "Save to file");
    EXPECT_EQ(panel.status, "Not saved: the level has no ring");
    EXPECT_NE(lastError().find("the level has no ring"), std::string::npos);

    // The content folder's worlds.json as a link: refused, and the link and its target stay.
    const std::string original = WorldsText();
    fs::rename(content / "worlds.json", dir / "linked.json");
    fs::create_symlink(dir / "linked.json", content / "worlds.json");
    Click(d, panel, "Load level");
    Click(d, panel, "Save to file");
    EXPECT_EQ(panel.status.rfind("Not saved: worlds.json is a link (to ", 0), 0) << panel.status;
    EXPECT_NE(lastError().find("worlds.json is a link"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(content / "worlds.json"));
    fs::remove(content / "worlds.json");
    fs::rename(dir / "linked.json", content / "worlds.json");

    Click(d, panel, "Save to file");
    EXPECT_EQ(panel.status, "Saved world 0 level 0");
    EXPECT_TRUE(WorldsText() == original);
}

// Regression test: an unedited save rewrote every piece's depth (30 of 36 levels changed, z
// -0.08 to -0.12: the level start's depth offset was saved). Saving a shipped level as the
// game opens it, and again after "Load level", leaves worlds.json byte for byte as it was.
class ShippedLevelSave : public PanelScenario,
                         public ::testing::WithParamInterface<torvy::drive::ShippedLevel> {};

TEST_P(ShippedLevelSave, SaveAsOpenedAndAfterLoad_LeavesTheFileByteForByte) {
    const std::string original = WorldsText();
    const torvy::drive::ShippedLevel& level = GetParam();
    Driver d(Options(content));
    Ok(d, {{"cmd", "open"}, {"world", level.world}, {"level", level.level}});
    AuthoringPanel& panel = OpenPanel(d, content);
    const std::string saved =
        "Saved world " + std::to_string(level.world) + " level " + std::to_string(level.level);
    Click(d, panel, "Save to file");
    EXPECT_EQ(panel.status, saved);
    EXPECT_TRUE(WorldsText() == original) << "saved as the level opened";
    Click(d, panel, "Load level");
    Click(d, panel, "Save to file");
    EXPECT_EQ(panel.status, saved);
    EXPECT_TRUE(WorldsText() == original) << "saved after Load level";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelSave,
                         ::testing::ValuesIn(torvy::drive::ListShippedLevels(TORVY_CONTENT_DIR)),
                         [](const auto& info) {
                             std::string name = info.param.File();
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace authoring_test
