// The celebration of a win, played through the driver on a one-level content set at 1000 frames
// a second, so that the 0.01 s between two pushes or two spins falls ten frames apart: the
// pieces' drawing bands and push delays, the turning groups' spin, the sounds and the camera
// punch, and the end card that follows the last level.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "scenarios/DriverScenario.h"

namespace celebration_test {
namespace {

using nlohmann::json;

constexpr int kFps = 1000;

json Track(int x0, int y0, int x1, int y1) {
    return {{"knots", {{{"position", {x0, y0, 0}}}, {{"position", {x1, y1, 0}}}}}};
}

json PieceAt(int x, int y, const char* type, const char* shape) {
    return {{"loc", {x, y, -0.08}}, {"size", {1, 1}}, {"pieceType", type}, {"pieceShape", shape}};
}

// The ring one swipe east of its goal; a row of pieces on a track above it, the octagon slot
// second in the list.
json RowLevel() {
    return {{"levelName", "Row"},
            {"ringLoc", {0, 0, 0}},
            {"goalLoc", {2, 0, -1}},
            {"splineInfoList", {Track(0, 0, 2, 0), Track(0, 2, 5, 2)}},
            {"piecesList",
             {PieceAt(1, 2, "normal", "square"), PieceAt(2, 2, "slot", "octogon"),
              PieceAt(3, 2, "normal", "circle"), PieceAt(4, 2, "normal", "triangle"),
              PieceAt(5, 2, "normal", "hexagon")}}};
}

class Celebration : public DriverScenario {
  protected:
    Celebration() : DriverScenario(Options()) {}
    static torvy::drive::DriverOptions Options() {
        torvy::drive::DriverOptions o = DriverScenario::Options();
        o.fps = kFps;
        return o;
    }
    void Frames(int n) {
        if (n > 0) Do({{"cmd", "step"}, {"frames", n}});
    }
    engine::Runtime& Rt() { return *driver.GetRuntime(); }
    LevelDesigner& Designer() { return *Rt().FindObjectOfType<LevelDesigner>(); }

    // Swipes the ring east by hand and steps to the frame the win is set; the celebration
    // starts in that frame.
    void WinByHand() {
        for (auto [phase, x] :
             {std::pair{"down", 0.0}, {"drag", 0.4}, {"drag", 1.0}, {"up", 1.0}}) {
            Do({{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", 0}, {"space", "world"}});
        }
        for (int i = 0; i < 2 * kFps && !State()["win"].get<bool>(); ++i) Frames(1);
        ASSERT_TRUE(State()["win"].get<bool>());
        Do({{"cmd", "sounds"}});
    }

    // Fixture turning groups on the board, each a bare group object under the level's group
    // parent, as level building registers them.
    std::vector<engine::Ref<RotatableSplineGroup>> AddTurningGroups(int n) {
        std::vector<engine::Ref<RotatableSplineGroup>> groups;
        LevelDesigner& ld = Designer();
        for (int i = 0; i < n; ++i) {
            engine::Object& o = Rt().CreateObject("Rotation Pivot " + std::to_string(i));
            o.GetTransform().SetParent(&ld._rotationPivotsGroup->GetTransform(), false);
            o.GetTransform().SetPosition({2.0f + 3.0f * static_cast<float>(i), 5.0f, 0.0f});
            auto& group = o.AddComponent<RotatableSplineGroup>();
            group.splineGroupType = SplineGroupType::rotatable;
            ld._currentRotationPivots.emplace_back(&group);
            groups.emplace_back(&group);
        }
        return groups;
    }
};

// The lowest and highest sorting order among the piece's drawn sprites.
std::pair<int, int> Band(Piece& p) {
    int lo = 1 << 30, hi = -(1 << 30);
    for (auto* r : p.GetObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
        lo = std::min(lo, r->sortingOrder);
        hi = std::max(hi, r->sortingOrder);
    }
    return {lo, hi};
}

glm::vec3 Pos(const json& piece) {
    return {piece["pos"][0].get<float>(), piece["pos"][1].get<float>(),
            piece["pos"][2].get<float>()};
}

TEST_F(Celebration, OctagonSlotStaysUnderneath_OthersDrawInBandsAndLeaveAHundredthApart) {
    Do({{"cmd", "level"}, {"level", RowLevel()}});
    json before = State()["pieces"];
    ASSERT_EQ(before.size(), 5u);
    WinByHand();

    // Index in the list, push order (-1: stays), drawing band (the slot shows only the upper
    // two of its band).
    struct Expect {
        int index, order;
        std::pair<int, int> band;
    };
    const Expect expects[] = {
        {0, 0, {4, 6}}, {1, -1, {0, 2}}, {2, 1, {7, 9}}, {3, 2, {10, 12}}, {4, 3, {13, 15}}};

    // The pushes begin 0.4 s in; piece k of the push order 10 k frames after the first.
    Frames(400 - 3);
    auto moved = [&](int index) {
        return glm::length(Pos(State()["pieces"][index]) - Pos(before[index])) > 1e-4f;
    };
    for (const Expect& e : expects) EXPECT_FALSE(moved(e.index)) << "piece " << e.index;
    for (int k = 0; k < 4; ++k) {
        Frames(k == 0 ? 6 : 10);  // 3 frames past its start, 7 before the next one's
        for (const Expect& e : expects) {
            if (e.order < 0) continue;
            EXPECT_EQ(moved(e.index), e.order <= k) << "piece " << e.index << " at push " << k;
        }
    }

    LevelDesigner& ld = Designer();
    for (const Expect& e : expects) {
        Piece* p = ld._currentPieces[static_cast<size_t>(e.index)].Get();
        ASSERT_NE(p, nullptr);
        auto [lo, hi] = Band(*p);
        EXPECT_GE(lo, e.band.first) << "piece " << e.index;
        EXPECT_EQ(hi, e.band.second) << "piece " << e.index;
        if (e.order >= 0) {
            EXPECT_EQ(lo, e.band.first) << "piece " << e.index;
        }
    }

    // After the drift: 1.2 units away from the middle of the screen; the slot where it stood.
    Frames(2500);
    json after = State()["pieces"];
    EXPECT_LT(glm::length(Pos(after[1]) - Pos(before[1])), 1e-4f);
    for (int index : {0, 2, 3, 4}) {
        glm::vec3 d = Pos(after[index]) - Pos(before[index]);
        EXPECT_NEAR(glm::length(d), 1.2f, 1e-3f) << "piece " << index;
        EXPECT_NEAR(d.z, 0.0f, 1e-5f);
    }
}

TEST_F(Celebration, WithoutTurningGroups_NoSpinningTicksButWinSoundAndPunch) {
    Do({{"cmd", "level"}, {"level", RowLevel()}});
    float size = State()["camera"]["size"].get<float>();
    WinByHand();
    Frames(100 + 30);  // 0.03 s into the punch: the view contracts
    json state = State();
    EXPECT_TRUE(state["punching"].get<bool>());
    EXPECT_LT(state["camera"]["size"].get<float>(), size);
    Frames(400);
    state = State();
    EXPECT_FALSE(state["punching"].get<bool>());
    EXPECT_FLOAT_EQ(state["camera"]["size"].get<float>(), size);

    std::vector<std::string> clips;
    json played = Do({{"cmd", "sounds"}})["sounds"];
    for (const json& s : played) {
        clips.push_back(s["clip"]);
        if (s["clip"] == "ac_win") {
            EXPECT_FLOAT_EQ(s["delay"].get<float>(), 0.1f);
        }
    }
    EXPECT_EQ(std::count(clips.begin(), clips.end(), "ac_win"), 1);
    EXPECT_EQ(std::count(clips.begin(), clips.end(), "ac_spinningticks"), 0);
}

TEST_F(Celebration, TwoTurningGroups_SpinTheLongWayToSixHundredAHundredthApart) {
    Do({{"cmd", "level"}, {"level", RowLevel()}});
    auto groups = AddTurningGroups(2);
    WinByHand();
    auto angle = [&](int i) {
        return groups[static_cast<size_t>(i)]->GetTransform().EulerAngles().z;
    };

    Frames(400 + 5);
    bool ticks = false;
    json played = Do({{"cmd", "sounds"}})["sounds"];
    for (const json& s : played) {
        if (s["clip"] == "ac_spinningticks") {
            ticks = true;
            EXPECT_FLOAT_EQ(s["delay"].get<float>(), 0.15f);
        }
    }
    EXPECT_TRUE(ticks);
    EXPECT_GT(angle(0), 0.0f) << "the first group starts with the pushes";
    EXPECT_NEAR(angle(1), 0.0f, 1e-4f) << "the second starts 0.01 s later";
    // Halfway, with the default out-quad ease, a long-way spin to 600 has come 450 degrees: 90
    // on the dial, where the short way to 240 would stand at 270.
    Frames(750 - 5);
    EXPECT_NEAR(angle(0), 90.0f, 2.0f);
    Frames(10);
    EXPECT_NEAR(angle(1), 90.0f, 2.0f);
    Frames(760);
    for (int i : {0, 1}) EXPECT_NEAR(angle(i), 240.0f, 1e-2f) << "group " << i;
}

TEST_F(Celebration, LastLevel_ShowsTheCardThenWrapsToTheFirstLevelSixAndAHalfSecondsOn) {
    Do({{"cmd", "level"}, {"level", RowLevel()}});
    WinByHand();
    GameManager* gm = Rt().FindObjectOfType<GameManager>();
    int now = 0;
    // Steps to ms milliseconds after the win (one frame a millisecond).
    auto at = [&](int ms) {
        Frames(ms - now);
        now = ms;
        return State()["end_card"];
    };

    // The celebration ends at 0.4 s; the card's routine runs from there.
    EXPECT_EQ(at(1895)["phase"], "hidden");
    EXPECT_NEAR(at(2150)["alpha"].get<float>(), 0.5f, 0.02f) << "fading in";
    json card = at(3950);
    EXPECT_EQ(card["phase"], "shown");
    EXPECT_NEAR(card["alpha"].get<float>(), 1.0f, 1e-6f);
    EXPECT_EQ(at(4100)["phase"], "flying") << "the letters burst at the thrust";
    card = at(4800);
    EXPECT_EQ(card["phase"], "drifting");
    EXPECT_NEAR(card["scale"].get<float>(), 1.15f, 1e-3f);
    EXPECT_NEAR(at(5450)["alpha"].get<float>(), 0.0f, 1e-6f) << "faded out";
    EXPECT_EQ(at(5950)["phase"], "hidden") << "stopped with the step to the first level";

    // The step at 5.9 s loads the first level 1 s later: 6.5 s after the celebration.
    at(6890);
    EXPECT_FALSE(gm->LevelBeginRoutine().IsRunning());
    at(6910);
    EXPECT_TRUE(gm->LevelBeginRoutine().IsRunning());
    json state = State();
    EXPECT_EQ(state["world"], 0);
    EXPECT_EQ(state["level"], 0);
}

TEST_F(Celebration, PunchPiecesAddedToGroups_PunchesOnlyTheNewcomersOnce) {
    Do({{"cmd", "level"}, {"level", RowLevel()}});
    auto groups = AddTurningGroups(1);
    LevelDesigner& ld = Designer();
    auto piece = [&](int i) { return ld._currentPieces[static_cast<size_t>(i)]; };
    auto clip = [&](int i) { return piece(i)->animator->PlayingClip(); };
    GameManager* gm = Rt().FindObjectOfType<GameManager>();

    groups[0]->registeredPieces = {piece(0), piece(2)};
    gm->PunchPiecesAddedtoSplineGroups();
    Frames(1);
    EXPECT_EQ(clip(0), "Punch");
    EXPECT_EQ(clip(2), "Punch");
    EXPECT_NE(clip(3), "Punch");
    Frames(2000);

    groups[0]->registeredPieces = {piece(0), piece(2), piece(3)};
    gm->PunchPiecesAddedtoSplineGroups();
    Frames(1);
    EXPECT_NE(clip(0), "Punch") << "already there last time";
    EXPECT_EQ(clip(3), "Punch");
    EXPECT_EQ(groups[0]->previousRegisteredPieces.size(), 3u);
}

}  // namespace
}  // namespace celebration_test
