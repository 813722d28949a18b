/*
 * Sets up a small level scene in memory that tests fill, build and then step. Tests write worlds
 * and, if they need their own, colour sets through references into shared records, then call
 * Build, which creates the controller and the level builder, points them at each other and hands
 * the builder those same records. A later change through the references is therefore seen by the
 * builder too. The helper functions make one-track levels and single pieces with most fields left
 * at their defaults.
 */
#pragma once
// A bare game scene for level-flow tests: registry, controller and level builder wired as the
// scene wires them, with plain templates and hand-made worlds.
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/text/Text.h"
#include "engine/ui/Selectable.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "scenes/GameSceneTemplates.h"
#include "scenes/GroupTemplates.h"
#include "scenes/PieceTemplates.h"
#include "track/WaypointMaster.h"

// A piece that remembers the colour it was set up with.
class RecordingPiece : public Piece {
  public:
    // Starts below zero, a value the palette made in Build doesn't contain, so a piece that was
    // never set up can be told from one that was.
    engine::Color setUpColor{-1.0f};
    // Stores the three arguments and doesn't call the base set-up, so a test sees exactly what the
    // caller passed.
    void SetUpPiece(glm::vec2 dimensions, engine::Color insideColor, bool islocked) override {
        size = dimensions;
        setUpColor = insideColor;
        isLocked = islocked;
    }
};

inline Level::SplineInfo Straight(glm::vec3 from, glm::vec3 to,
                                  SplineFunction function = SplineFunction::both) {
    Level::SplineInfo info;
    engine::BezierKnot a, b;
    a.position = from;
    b.position = to;
    info.knots = {a, b};
    info.splineFunction = function;
    return info;
}

inline Level::APiece PieceAt(glm::vec3 loc, PieceShape shape, glm::vec2 size = {1, 1},
                             PieceType type = PieceType::normal) {
    Level::APiece p;
    p.loc = loc;
    p.pieceShape = shape;
    p.size = size;
    p.pieceType = type;
    return p;
}

// The goal's x and y match the end of the track, at (3, 0); its depth of -1 sets it off from the
// track.
inline Level OneTrackLevel(const std::string& name = "L") {
    Level level;
    level.levelName = name;
    level.splineInfoList = {Straight({0, 0, 0}, {3, 0, 0})};
    level.goalLoc = {3, 0, -1};
    return level;
}

class GameSceneFixture {
  public:
    // Declared first and so destroyed after the other members, which include raw pointers into the
    // scene it runs.
    engine::Runtime rt;
    // The records, held as the scene's content holds them; the tests read and change them
    // through the references.
    std::shared_ptr<std::vector<World>> heldWorlds = std::make_shared<std::vector<World>>();
    std::shared_ptr<World> heldBonus = std::make_shared<World>();
    std::shared_ptr<std::vector<ColorSet>> heldColorSets =
        std::make_shared<std::vector<ColorSet>>();
    // Bound once to the vector behind the pointer. Assign to the vector's contents, not to
    // heldWorlds: a new pointer there would leave this reference on the old records.
    std::vector<World>& worlds = *heldWorlds;
    World& bonus = *heldBonus;
    std::vector<ColorSet>& colorSets = *heldColorSets;
    // This and the pointers below are null until Build runs.
    GameManager* gm = nullptr;
    LevelDesigner* ld = nullptr;
    engine::Text* gameNum = nullptr;
    engine::Button* next = nullptr;
    engine::Button* previous = nullptr;

    // A handle on a record of the worlds above, as the designer and controller hold one.
    template <typename T>
    std::shared_ptr<const T> Held(const T& record) const {
        // Shares ownership of the whole worlds vector while pointing at one record inside it. That
        // keeps the vector alive but not the record in place: clearing or growing the list leaves
        // the handle dangling.
        return std::shared_ptr<const T>(heldWorlds, &record);
    }

    // Worlds of the given level counts, every level one straight.
    void SetWorlds(const std::vector<int>& counts) {
        // Replaces all earlier worlds, so handles taken from Held before this call no longer hold.
        // Counts of {1, 0} give one world with a single level and one with none.
        worlds.clear();
        for (int n : counts) {
            World w;
            for (int i = 0; i < n; ++i) w.levels.push_back(OneTrackLevel());
            worlds.push_back(w);
        }
    }

    void Build() {
        // Fills in a palette only when the test gave none, so own colour sets must be in place
        // before Build. The eight entries differ in red alone, from 0.0 to 0.7.
        if (colorSets.empty()) {
            ColorSet set;
            for (int i = 0; i < 8; ++i) set.colorList.emplace_back(0.1f * i, 0.5f, 0.5f, 1.0f);
            colorSets.push_back(set);
        }
        // Lives until the end of Build, so all the wiring below is done inside one batch.
        engine::Runtime::BuildBatch batch(rt);
        rt.CreateObject("WaypointMaster").AddComponent<WaypointMaster>();
        gm = &rt.CreateObject("GameManager").AddComponent<GameManager>();
        ld = &rt.CreateObject("LevelDesigner").AddComponent<LevelDesigner>();
        ld->gameManager = gm;
        ld->worlds = heldWorlds;
        ld->bonusWorld = heldBonus;
        ld->colorSets = heldColorSets;
        // Each piece the builder makes is a RecordingPiece, which is what lets tests cast to that
        // type and read the colour. The mover is linked by hand here.
        ld->_piece = {"Piece", []() -> engine::Object& {
                          engine::Object& o = engine::CreateObject("Piece");
                          auto& p = o.AddComponent<RecordingPiece>();
                          p.pieceMover = &o.AddComponent<PieceMover>();
                          return o;
                      }};
        ld->_ring = PieceTemplates::Ring();
        ld->_goal = PieceTemplates::Goal();
        ld->_splineAglet = GameSceneTemplates::Aglet();
        ld->_RotationPivot = GroupTemplates::RotationPivot();
        ld->_SlidingPivot = GroupTemplates::SlidingPivot();
        ld->_splinesGroup = &rt.CreateObject("Splines");
        ld->_piecesGroup = &rt.CreateObject("Pieces");
        ld->_rotationPivotsGroup = &rt.CreateObject("Rotation Pivots");
        ld->_slidingPivotsGroup = &rt.CreateObject("Sliding Pivots");
        ld->_rotationCircleGroup = &rt.CreateObject("Rotation Circles");
        ld->_beadLinksGroup = &rt.CreateObject("Bead Links");
        ld->_splineMaterial = engine::Material::Create("static");
        ld->_movingSplineMaterial = engine::Material::Create("moving");
        gm->levelDesigner = ld;
        // One entry only; tests that need more colours overwrite or resize this list after Build.
        gm->levelColorsInts = {0};
        gameNum = &rt.CreateObject("Num").AddComponent<engine::Text>();
        gm->gameNum = gameNum;
        engine::Object& n = rt.CreateObject("Next");
        next = &n.AddComponent<engine::Button>();
        engine::Object& p = rt.CreateObject("Previous");
        previous = &p.AddComponent<engine::Button>();
        gm->incrementForward = &n;
        gm->incrementBack = &p;
        gm->incrementForwardButton = next;
        gm->incrementBackwardButton = previous;
    }

    // Seconds of frames at 60 per second.
    void RunFor(float seconds) { rt.Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
};
