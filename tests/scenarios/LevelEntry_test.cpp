// How a level comes into view: the pieces' pop-in sizes and notes, and the first level's hint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "scenarios/DriverScenario.h"

namespace level_entry_test {
namespace {

using nlohmann::json;

class LevelEntryScenario : public DriverScenario {
  protected:
    engine::Runtime& Rt() { return *driver.GetRuntime(); }
    // The hint's moving dot, or null when no hint is on the board.
    engine::SpriteRenderer* HintDot() {
        engine::Object* hint = Rt().FindObject("Tutorial Dot");
        if (hint == nullptr || hint->IsDestroyed() || hint->GetTransform().ChildCount() == 0) {
            return nullptr;
        }
        return hint->GetTransform().GetChild(0)->GetObject().GetComponent<engine::SpriteRenderer>();
    }
    // The entry notes played since the last call, in order.
    std::vector<json> Notes() {
        std::vector<json> notes;
        json sounds = Do({{"cmd", "sounds"}});
        for (const json& s : sounds["sounds"]) {
            if (s["clip"].get<std::string>().rfind("quarterNotes_", 0) == 0) notes.push_back(s);
        }
        return notes;
    }
};

TEST_F(LevelEntryScenario, PiecesRingAndGoal_PopInToTheirSizes) {
    Do({{"cmd", "open"}, {"world", 2}, {"level", 0}});
    Do({{"cmd", "settle"}});
    LevelDesigner* ld = Rt().FindObjectOfType<LevelDesigner>();
    ASSERT_EQ(ld->_currentPieces.size(), 2u);
    for (const engine::Ref<Piece>& piece : ld->_currentPieces) {
        float want = piece->pieceType == PieceType::mini ? 0.67f : 0.9f;
        EXPECT_NEAR(piece->GetTransform().LocalScale().x, want, 1e-4f) << piece->GetObject().name;
    }
    EXPECT_NEAR(ld->_currentRing->GetTransform().LocalScale().x, 0.9f, 1e-4f);
    EXPECT_NEAR(ld->_currentGoal->GetTransform().LocalScale().x, 0.33f, 1e-4f);
}

TEST_F(LevelEntryScenario, FivePieces_SoundWithTheOddOnesAndTheRingAndNoNoteTwiceInARow) {
    json level = {
        {"levelName", "Five"},
        {"ringLoc", {0, 0, 0}},
        {"goalLoc", {6, 0, -1}},
        {"splineInfoList", {{{"knots", {{{"position", {0, 0, 0}}}, {{"position", {6, 0, 0}}}}}}}},
        {"piecesList", json::array()}};
    for (int x = 1; x <= 5; ++x) {
        level["piecesList"].push_back({{"loc", {x, 0, -0.08}},
                                       {"size", {1, 1}},
                                       {"pieceType", "normal"},
                                       {"pieceShape", "square"},
                                       {"isLocked", false}});
    }
    Do({{"cmd", "level"}, {"level", level}});
    std::vector<std::string> clips;
    for (int begin = 0; begin < 4; ++begin) {
        if (begin > 0) Do({{"cmd", "press"}, {"button", "reset"}});
        Do({{"cmd", "settle"}});
        Step(60);
        std::vector<json> notes = Notes();
        // With pieces 1, 3 and 5, then one a tenth later as the ring grows.
        ASSERT_EQ(notes.size(), 4u) << "level begin " << begin;
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_NEAR(notes[i]["delay"].get<float>(), i == 3 ? 0.1f : 0.0f, 1e-5f);
            EXPECT_NEAR(notes[i]["volume"].get<float>(), 0.2f, 1e-5f);
            clips.push_back(notes[i]["clip"]);
        }
    }
    EXPECT_NE(clips.front(), "quarterNotes_0");
    for (size_t i = 1; i < clips.size(); ++i) EXPECT_NE(clips[i], clips[i - 1]) << i;
}

// Regression: the hint was a still white disc over the ring, which told a player nothing.
TEST_F(LevelEntryScenario, FirstLevelHint_ShowsTheFirstSwipeAgainAndAgainUntilTheRingIsDragged) {
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    json ring = Do({{"cmd", "state"}})["ring"]["pos"];
    ASSERT_NE(HintDot(), nullptr);
    // Three seconds of frames: the dot leaves the ring eastwards, fading as it goes, and starts
    // again from the ring.
    int showings = 0;
    float lastX = -1.0f, farthest = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {
        Step(1);
        engine::SpriteRenderer* dot = HintDot();
        ASSERT_NE(dot, nullptr) << frame;
        glm::vec3 at = dot->GetTransform().Position();
        float x = at.x - ring[0].get<float>();
        EXPECT_NEAR(at.y, ring[1].get<float>(), 1e-4f) << frame;
        EXPECT_GE(x, -1e-4f) << frame;
        if (x + 1e-4f < lastX) ++showings;
        if (x > farthest) farthest = x;
        // Farther from the ring, fainter.
        if (x > 1.0f) {
            EXPECT_LT(dot->color.w, 0.5f) << frame;
        } else if (x < 0.2f && dot->color.w > 0.0f) {
            EXPECT_GT(dot->color.w, 0.7f) << frame;
        }
        lastX = x;
    }
    EXPECT_GE(showings, 2);
    EXPECT_GT(farthest, 1.0f);
    Do({{"cmd", "swipe"}, {"piece", "ring"}, {"dir", "E"}});
    EXPECT_EQ(HintDot(), nullptr);

    Do({{"cmd", "open"}, {"world", 0}, {"level", 1}});
    Step(120);
    EXPECT_EQ(HintDot(), nullptr);
}

}  // namespace
}  // namespace level_entry_test
