/*
 * Builds small scenes in a fresh engine::Runtime and checks what the piece debugging and joint
 * components report about them. The first test registers a scene, loads it and reads the
 * debugger's listing back through a log capture. The second moves a ring between a junction and a
 * goal, with a runtime step after each move so that the contacts are processed before the joint
 * and the log are checked.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/scene/SceneManager.h"
#include "pieces/Piece.h"
#include "pieces/PieceDebugger.h"
#include "pieces/PieceJoint.h"
#include "scenes/AuthoringTemplates.h"
#include "track/SplineJunction.h"

namespace piece_diagnostics_test {
namespace {

TEST(PieceDebugger, ListsEveryPieceWithItsPathAndScene) {
    engine::Runtime rt;
    auto& scenes = rt.Service<engine::SceneManager>();
    scenes.Register("Game", [] {
        engine::Object& level = engine::CreateObject("Level");
        engine::Object& pivot = engine::CreateObject("Pivot Piece");
        pivot.GetTransform().SetParent(&level.GetTransform(), false);
        engine::Object& piece = engine::CreateObject("Piece 0");
        piece.GetTransform().SetParent(&pivot.GetTransform(), false);
        piece.AddComponent<Piece>();
        engine::Object& hidden = engine::CreateObject("Piece 1");
        hidden.AddComponent<Piece>();
        // This piece is switched off and has no parent, so the count of 2 covers inactive pieces
        // and its expected path is just its own name.
        hidden.SetActive(false);
        engine::CreateObject("Debugger").AddComponent<PieceDebugger>();
    });
    scenes.LoadSceneImmediate("Game");
    engine::LogCapture log;
    engine::FindObjectsOfType<PieceDebugger>(true).front()->DebugAllPiecesInScene();
    EXPECT_TRUE(log.Contains("==== ALL PIECES IN SCENE (2) ===="));
    engine::Object* piece = nullptr;
    // The objects were created inside the scene callback, so the piece has to be found again by
    // name to get its serial.
    for (Piece* p : engine::FindObjectsOfType<Piece>(true)) {
        if (p->GetObject().name == "Piece 0") piece = &p->GetObject();
    }
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(log.Contains(fmt::format(
        "[SCENE PIECE] Piece 0 | ID: {0} | Path: Level/Pivot Piece/Piece 0 | Scene: Game",
        piece->Serial())));
    // Inactive pieces are listed too.
    EXPECT_TRUE(log.Contains("Path: Piece 1 | Scene: Game"));
    EXPECT_EQ(PieceDebugger::GetHierarchyPath(piece->GetTransform()), "Level/Pivot Piece/Piece 0");
}

TEST(PieceJoint, RemembersTheJunctionItTouchesAndTracesTheRingOnTheGoal) {
    engine::Runtime rt;
    engine::Object& ring = rt.CreateObject("Ring");
    ring.tag = "Ring";
    ring.AddComponent<engine::CircleCollider2D>().radius = 0.2f;
    auto& joint = ring.AddComponent<PieceJoint>();
    engine::Object* junction =
        engine::Instantiate(AuthoringTemplates::Junction(), {5, 0, 0}, {1, 0, 0, 0});
    engine::Object& goal = rt.CreateObject("Goal");
    goal.tag = "Goal";
    goal.AddComponent<engine::CircleCollider2D>().isTrigger = true;
    // The ring starts at the origin, five units from both the junction and the goal, so the first
    // step must leave the joint empty.
    goal.GetTransform().SetPosition({-5, 0, 0});
    rt.Step();
    EXPECT_FALSE(joint.splineJunction);

    ring.GetTransform().SetPosition({5, 0, 0});
    rt.Step();
    EXPECT_EQ(joint.splineJunction.Get(), junction->GetComponent<SplineJunction>());

    // Opened after the junction contact, so the count of 1 belongs to the move onto the goal
    // alone.
    engine::LogCapture log;
    ring.GetTransform().SetPosition({-5, 0, 0});
    rt.Step();
    EXPECT_FALSE(joint.splineJunction);
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 1);

    // A piece that is not the ring writes nothing on the goal.
    ring.GetTransform().SetPosition({0, 0, 0});
    // This step away from the goal ends the old contact, so the next move counts as a new touch.
    rt.Step();
    ring.tag = "Untagged";
    log.Clear();
    ring.GetTransform().SetPosition({-5, 0, 0});
    rt.Step();
    EXPECT_EQ(log.Lines().size(), 0u);
}

}  // namespace
}  // namespace piece_diagnostics_test
