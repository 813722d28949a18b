// The celebration push of one piece on a live board: its drift away from the middle of the
// screen, its body's throw and spin, a piece at the very middle, a push restarted, and a piece
// without its pivots.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "scenarios/UnsettledSwipe.h"

namespace animated_push_test {
namespace {

using nlohmann::json;

// The second piece is one cell unless `wide`, then two cells from (2, 2).
json TwoPieceLevel(bool wide = false) {
    auto track = [](int x0, int y0, int x1, int y1) {
        return json{{"knots", {{{"position", {x0, y0, 0}}}, {{"position", {x1, y1, 0}}}}}};
    };
    auto piece = [](int x, int y, const char* shape, int w) {
        return json{{"loc", {x, y, -0.08}}, {"size", {w, 1}}, {"pieceShape", shape}};
    };
    return {
        {"levelName", "Two"},
        {"ringLoc", {0, 0, 0}},
        {"goalLoc", {2, 0, -1}},
        {"splineInfoList", {track(0, 0, 2, 0), track(0, 2, 3, 2)}},
        {"piecesList",
         {piece(1, 2, "square", 1), wide ? piece(2, 2, "square", 2) : piece(3, 2, "circle", 1)}}};
}

class AnimatedPushTest : public ::testing::Test {
  protected:
    AnimatedPushTest() {
        json answer = driver.Execute({{"cmd", "level"}, {"level", TwoPieceLevel()}});
        EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    }
    engine::Runtime& Rt() { return *driver.GetRuntime(); }
    Piece& PieceAt(int i) {
        return *Rt().FindObjectOfType<LevelDesigner>()->_currentPieces[static_cast<size_t>(i)];
    }
    void Seconds(float s) {
        driver.Execute({{"cmd", "step"}, {"frames", static_cast<int>(std::lround(s * 60.0f))}});
    }
    glm::vec3 ScreenMiddle(const glm::vec3& at) {
        engine::Camera* cam = engine::Camera::Main();
        float depth = cam->WorldToScreenPoint(at).z;
        return cam->ScreenToWorldPoint({0.5f * static_cast<float>(engine::Screen::Width()),
                                        0.5f * static_cast<float>(engine::Screen::Height()),
                                        depth});
    }
    torvy::drive::Driver driver{torvy::drive::DriverOptions{}};
};

TEST_F(AnimatedPushTest, Defaults_DriftAwayFromTheMiddleThrowTheBodyAndSpinIt) {
    Piece& p = PieceAt(1);
    engine::Transform& t = p.GetTransform();
    glm::vec3 start = t.Position();
    glm::vec3 away = start - ScreenMiddle(start);
    away.z = 0.0f;
    away = glm::normalize(away);
    glm::vec3 body = p.centerPivot->GetTransform().LocalPosition();
    float spin = p.spinPivot->GetTransform().LocalEulerAngles().z;

    p.pieceMover->AnimatedPush(0.0f);
    Seconds(0.25f);
    float thrown = glm::length(p.centerPivot->GetTransform().LocalPosition() - body);
    EXPECT_GE(thrown, 0.75f - 1e-4f);
    EXPECT_LE(thrown, 2.25f + 1e-4f);
    Seconds(2.0f);
    glm::vec3 drift = t.Position() - start;
    EXPECT_NEAR(glm::length(drift), 1.2f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(drift), away), 1.0f, 1e-4f);
    float turned =
        std::abs(std::remainder(p.spinPivot->GetTransform().LocalEulerAngles().z - spin, 360.0f));
    EXPECT_GE(turned, 60.0f - 0.01f);
    EXPECT_LE(turned, 180.0f + 0.01f);
}

// What the player sees is the body's sprites: they must ride the throw and the spin, and the
// set-up must leave them where the piece's cells are.
TEST_F(AnimatedPushTest, BodySprites_AreThrownAndSpunAboutTheBodysCentre) {
    json answer = driver.Execute({{"cmd", "level"}, {"level", TwoPieceLevel(true)}});
    ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    Piece& p = PieceAt(1);
    engine::Transform& root = p.GetTransform();
    engine::Transform& outer = p.outer->GetTransform();
    // Two cells wide: the body's middle lies half a cell right of the piece's origin.
    EXPECT_NEAR(glm::distance(outer.Position(), root.TransformPoint({0.5f, 0.0f, 0.0f})), 0.0f,
                1e-4f);
    EXPECT_NEAR(glm::distance(p.shadow->GetTransform().Position(),
                              root.TransformPoint({0.6f, -0.1f, 0.0f})),
                0.0f, 1e-4f);
    glm::vec3 rest = outer.Position() - root.Position();
    float restAngle = outer.EulerAngles().z;

    p.pieceMover->AnimatedPush(0.0f);
    Seconds(2.3f);
    // The spin turns the sprite about the pivot 0.055 right of its middle, so the sprite's own
    // way out may differ from the throw by that much.
    float thrown = glm::distance(outer.Position() - root.Position(), rest);
    EXPECT_GE(thrown, 0.75f - 0.06f);
    EXPECT_LE(thrown, 2.25f + 0.06f);
    float turned = std::abs(std::remainder(outer.EulerAngles().z - restAngle, 360.0f));
    EXPECT_GE(turned, 60.0f - 0.01f);
    EXPECT_LE(turned, 180.0f + 0.01f);
    // The whole body went along: the fill stays inside its rim.
    glm::vec3 fill = p.inner->GetTransform().Position();
    EXPECT_NEAR(glm::distance(glm::vec2(fill), glm::vec2(outer.Position())), 0.0f, 1e-4f);
}

TEST_F(AnimatedPushTest, PieceAtTheMiddle_DriftsSomeWayEachTime) {
    Piece& p = PieceAt(0);
    engine::Transform& t = p.GetTransform();
    glm::vec3 middle = ScreenMiddle(t.Position());
    middle.z = t.Position().z;
    glm::vec3 directions[2];
    for (glm::vec3& d : directions) {
        t.SetPosition(middle);
        p.pieceMover->AnimatedPush(0.0f);
        Seconds(2.1f);
        d = t.Position() - middle;
        EXPECT_NEAR(glm::length(d), 1.2f, 1e-4f);
    }
    EXPECT_LT(glm::dot(glm::normalize(directions[0]), glm::normalize(directions[1])), 0.9999f);
}

TEST_F(AnimatedPushTest, PushDuringAPush_StartsAgainFromWhereThePieceStands) {
    Piece& p = PieceAt(1);
    engine::Transform& t = p.GetTransform();
    glm::vec3 start = t.Position();
    p.pieceMover->AnimatedPush(0.0f);
    Seconds(1.0f);
    glm::vec3 halfway = t.Position();
    EXPECT_NEAR(glm::length(halfway - start), 0.6f, 1e-3f);
    p.pieceMover->AnimatedPush(0.5f);
    Seconds(0.45f);
    EXPECT_EQ(t.Position(), halfway) << "the first drift stopped; the second waits its delay";
    Seconds(2.2f);
    EXPECT_NEAR(glm::length(t.Position() - halfway), 1.2f, 1e-3f);
}

TEST_F(AnimatedPushTest, PieceWithoutItsPivots_WarnsAndStaysThroughTheCelebration) {
    engine::LogCapture log;
    Piece& bare = PieceAt(0);
    bare.centerPivot = {};
    glm::vec3 start = bare.GetTransform().Position();
    glm::vec3 other = PieceAt(1).GetTransform().Position();
    // The one level is the last: the win road runs on through the end card.
    ASSERT_TRUE(unsettled::Swipe(driver, "ring", "E")["win"].get<bool>());
    Seconds(2.9f);
    std::string name = bare.pieceMover->GetObject().name;
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, name + ": Assign centerPivot and spinPivot."))
        << name;
    EXPECT_EQ(bare.GetTransform().Position(), start);
    EXPECT_GT(glm::length(PieceAt(1).GetTransform().Position() - other), 1.0f)
        << "the celebration goes on with the others";
}

}  // namespace
}  // namespace animated_push_test
