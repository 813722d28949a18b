// The game screen when the content leaves nothing to play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KeepScreen.h"
#include "TempDir.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "scenes/Content.h"
#include "scenes/ContentRefusal.h"
#include "scenes/GameScene.h"

namespace content_refusal_test {
namespace {

namespace fs = std::filesystem;

// Each test runs on its own copy of the shipped content, with the stores redirected into the same
// temporary folder, so overwriting a content file cannot touch the source tree. OpenGameOn can
// replace worlds.json, then puts the copy in force, loads the game scene and hands back the
// refusal text, with null standing for no refusal. One test feeds it broken worlds, one leaves the
// copy intact, and one calls ContentRefusal::Show directly without a scene. TearDown undoes both
// redirections.
class ContentRefusalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and keeps the test body from running, so the copy below
        // is not made relative to an empty path.
        ASSERT_TRUE(sandbox_.Made());
        dir_ = sandbox_.Path();
        fs::copy(TORVY_SOURCE_DIR "/content", dir_ / "content", fs::copy_options::recursive);
        previousStores_ = engine::DataFolder();
        engine::SetDataFolder(dir_ / "stores");
    }
    void TearDown() override {
        // The content folder and the data folder are set through static calls and outlive the
        // fixture, so without this the next test would still point into this one's folder.
        SceneContent::UseFolder(TORVY_CONTENT_DIR);
        engine::SetDataFolder(previousStores_);
    }

    // The text of the refusal panel after a few frames of the game scene, or null without one.
    engine::Text* OpenGameOn(const std::string& worldsFile) {
        // The temporary stream truncates the file and closes at the end of the statement, so the
        // new text is on disk before the folder is put in force.
        if (!worldsFile.empty()) std::ofstream(dir_ / "content" / "worlds.json") << worldsFile;
        SceneContent::UseFolder((dir_ / "content").string());
        engine::Screen::ReportSize(1080, 2340);
        auto& scenes = rt_.Service<engine::SceneManager>();
        GameScene::Register(scenes);
        scenes.LoadSceneImmediate(GameScene::kName);
        rt_.Step(5, 1.0f / 60.0f);
        engine::Object* messages = rt_.FindObject("Messages");
        return messages ? messages->GetComponent<engine::Text>() : nullptr;
    }

    engine::Runtime rt_;
    KeepScreen keepScreen_;
    TempDir sandbox_{"torvy-refusal"};
    fs::path dir_;
    fs::path previousStores_;
};

TEST_F(ContentRefusalTest, NoWorldToPlay_ShowsTheFirstMessagesAndTheLogAboveEverything) {
    // The only level has a string for ringLoc and the bonus world is left out, so two separate
    // faults must both be reported, not just the first.
    engine::Text* text = OpenGameOn(R"({"worlds": [{"levels": [{"ringLoc": "here"}]}]})");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->GetObject().ActiveInHierarchy());
    EXPECT_NE(text->text.find("worlds[0].levels[0].ringLoc: must be a list, not a string"),
              std::string::npos)
        << text->text;
    EXPECT_NE(text->text.find("bonusWorld: missing"), std::string::npos) << text->text;
    std::string logPath = (dir_ / "stores" / ContentRefusal::kLogFileName).string();
    EXPECT_NE(text->text.find(logPath), std::string::npos) << text->text;
    EXPECT_TRUE(fs::exists(logPath));

    // Drawn, and in front of every other canvas of the scene (the new-level overlay covers the
    // board until a level begins, which never happens here).
    text->ForceMeshUpdate();
    size_t vertices = 0;
    for (const engine::TextMeshInfo& mesh : text->GetTextInfo().meshInfo) {
        vertices += mesh.vertices.size();
    }
    EXPECT_GT(vertices, 100u);
    engine::Canvas* refusal =
        rt_.FindObject(ContentRefusal::kObjectName)->GetComponent<engine::Canvas>();
    for (engine::Canvas* canvas : rt_.FindObjectsOfType<engine::Canvas>()) {
        if (canvas != refusal) {
            // Strictly less, since a canvas on an equal order would not be certain to lie behind.
            EXPECT_LT(canvas->sortingOrder, refusal->sortingOrder);
        }
    }
}

TEST_F(ContentRefusalTest, ManyMessages_ShowsAFewAndCountsTheRest) {
    std::vector<std::string> errors;
    // Of messages 0 to 9 the first four are shown, so "message 3" is in, "message 4" is out and 10
    // - 4 = 6 are counted.
    for (int i = 0; i < 10; ++i) errors.push_back("message " + std::to_string(i));
    std::string shown = ContentRefusal::Show(errors);
    EXPECT_NE(shown.find("message 3"), std::string::npos);
    EXPECT_EQ(shown.find("message 4"), std::string::npos);
    EXPECT_NE(shown.find("and 6 more"), std::string::npos);
}

TEST_F(ContentRefusalTest, PlayableContent_ShowsNoRefusal) {
    EXPECT_EQ(OpenGameOn(""), nullptr);
    EXPECT_EQ(rt_.FindObject(ContentRefusal::kObjectName), nullptr);
}

}  // namespace
}  // namespace content_refusal_test
