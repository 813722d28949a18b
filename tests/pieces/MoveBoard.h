/*
 * Builds a working board in code, so that movement can be tested without loading a level. The
 * constructor wires the registry, sound pool, designer and controller together; Track and Curve
 * then register splines and lay waypoints, and MakePiece puts initialised pieces on them. Lay the
 * tracks before placing pieces that should stand on them, then start a move with Swipe and advance
 * it with StepUntilPlay. Everything lives in one runtime, whose clock and played sounds the tests
 * read directly.
 */
#pragma once
// A small board for movement tests: a waypoint registry, tracks laid from knots at one-unit
// spacing, pieces on pivots with their movers, the controller's sound pool and a level designer.
#include <memory>
#include <string>
#include <vector>

#include "PieceMoverTestAccess.h"
#include "audio/SFXPool.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/log/Log.h"
#include "engine/text/Text.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceFactoryWithPivot.h"
#include "pieces/PieceMover.h"
#include "track/BeadLinkSpline.h"
#include "track/CurveSpacingLibrary.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

class MoveBoard {
  public:
    MoveBoard() {
        // Real time is under the test's control, so limits measured in it do not depend on how
        // fast the machine runs.
        rt.GetClock().manualRealtime = true;
        master = &rt.CreateObject("Waypoints").AddComponent<WaypointMaster>();
        {
            engine::Runtime::BuildBatch batch(rt);
            pool = &rt.CreateObject("SFX").AddComponent<SFXPool>();
        }
        designer = &rt.CreateObject("Level Designer").AddComponent<LevelDesigner>();
        designer->_piecesGroup = &rt.CreateObject("Pieces");
        designer->_beadLinksGroup = &rt.CreateObject("Bead Links");
        designer->_boardStateText = &rt.CreateObject("Board State").AddComponent<engine::Text>();
        // The controller is kept inactive: its start-up would load a level of its own.
        engine::Object& gmObject = rt.CreateObject("Game Manager");
        gmObject.SetActive(false);
        gm = &gmObject.AddComponent<GameManager>();
        // The inactive controller gets its links by hand, and play is set as the state because
        // StepUntilPlay waits for it.
        gm->sfxPool = pool;
        gm->levelDesigner = designer;
        gm->currentBoardState = BoardState::play;
        // The designer and the controller refer to each other, so this link can only be made once
        // both exist.
        designer->gameManager = gm;
    }

    // A straight or bent track through the points, laid with waypoints one unit apart.
    SplineObject& Track(const std::vector<glm::vec3>& points, bool closed = false) {
        engine::Object& o = rt.CreateObject("Spline");
        auto& container = o.AddComponent<engine::SplineContainer>();
        auto& track = o.AddComponent<SplineObject>();
        track.splineContainer = &container;
        // Ids count up from 0 in the order of creation, shared with Curve, so the first track laid
        // is the one that At(0, index) reads.
        track.splineIndex = nextTrackId++;
        for (const glm::vec3& p : points) {
            // Only the position is set; the knot keeps its default tangents and rotation.
            engine::BezierKnot k;
            k.position = p;
            container.GetSpline().Add(k);
        }
        if (closed) container.GetSpline().SetClosed(true);
        // Registration comes before the waypoints are laid, and the length below is read back from
        // the registry under the same index.
        master->RegisterSpline(&track);
        auto& layer = o.AddComponent<SplineWaypointManager>();
        layer.splineObject = &track;
        layer.waypointSpacing = 1.0f;
        layer.UpdateWaypoints();
        // The length counts the gaps between waypoints: a track from x = 0 to 4 has five of them
        // and a length of 4.
        track.splineLength =
            static_cast<float>(master->GetWaypointsForSpline(track.splineIndex).size()) - 1.0f;
        return track;
    }

    // A track of a given shape laid from its template's knots, moved to `at`, with waypoints at
    // the spacing its shape takes.
    SplineObject& Curve(const std::vector<engine::BezierKnot>& knots, SplineType type, int turn,
                        glm::vec3 at) {
        engine::Object& o = rt.CreateObject("Curve");
        auto& container = o.AddComponent<engine::SplineContainer>();
        auto& track = o.AddComponent<SplineObject>();
        track.splineContainer = &container;
        track.splineIndex = nextTrackId++;
        track.splineType = type;
        track.turnDirection = turn;
        // Each knot is taken by value, so the shift leaves the caller's template untouched, and
        // tangents and rotation come along unchanged.
        for (engine::BezierKnot k : knots) {
            k.position += at;
            container.GetSpline().Add(k);
        }
        master->RegisterSpline(&track);
        auto& layer = o.AddComponent<SplineWaypointManager>();
        layer.splineObject = &track;
        // The spacing depends on the shape and on the track's curveSize, which is still at its
        // default here. It need not be one unit, so the length below is a number of gaps and not a
        // distance.
        layer.waypointSpacing = CurveSpacingLibrary::GetSpacing(type, track.curveSize);
        layer.UpdateWaypoints();
        track.splineLength =
            static_cast<float>(master->GetWaypointsForSpline(track.splineIndex).size()) - 1.0f;
        return track;
    }

    // Works on the tracks registered at the time of the call, so call it after the last one is
    // laid.
    void DetectJunctions() {
        for (auto& [id, track] : master->splineLookup) master->DetectJunctions(track.Get());
    }

    // Returns a recipe that builds a new pivot with the piece as its child each time it is run, so
    // moving the pivot carries the piece along. The recipe captures this board and must not be
    // used after the board is gone.
    engine::Prefab PieceTemplate(bool ring = false) {
        return {"Pivot Piece", [this, ring]() -> engine::Object& {
                    engine::Object& pivot = rt.CreateObject("Pivot Piece");
                    engine::Object& body = rt.CreateObject(ring ? "Ring" : "Piece");
                    body.GetTransform().SetParent(&pivot.GetTransform(), false);
                    auto& animator = body.AddComponent<engine::Animator>();
                    for (engine::AnimationClip& c : engine::FeedbackClips()) animator.AddClip(c);
                    // The rest of the setup works through the base reference, so rings and plain
                    // pieces are wired alike.
                    Piece& p = ring ? body.AddComponent<RingPiece>() : body.AddComponent<Piece>();
                    p.animator = &animator;
                    engine::Object& centre = rt.CreateObject("Center Pivot");
                    centre.GetTransform().SetParent(&body.GetTransform(), false);
                    p.centerPivot = &centre;
                    PieceMover& m = body.AddComponent<PieceMover>();
                    p.pieceMover = &m;
                    p.pivot = &pivot;
                    m.piece = &p;
                    return pivot;
                }};
    }

    // The link starts with two default knots, one for each end, both at the same place until
    // something moves them. It captures the board just as PieceTemplate does.
    engine::Prefab LinkTemplate() {
        return {"Bead Link", [this]() -> engine::Object& {
                    engine::Object& o = rt.CreateObject("Bead Link");
                    auto& container = o.AddComponent<engine::SplineContainer>();
                    container.GetSpline().Add(engine::BezierKnot{});
                    container.GetSpline().Add(engine::BezierKnot{});
                    auto& tube = o.AddComponent<CustomSplineExtrude>();
                    tube.m_Container = &container;
                    auto& link = o.AddComponent<BeadLinkSpline>();
                    link.splineContainer = &container;
                    link.customSplineExtrude = &tube;
                    return o;
                }};
    }

    // Places a piece ready to move: the template is instantiated on the cell, the fields are
    // filled in, and only then is the mover initialised.
    Piece& MakePiece(glm::vec2 cell, glm::vec2 size = {1, 1}, PieceType type = PieceType::normal,
                     PieceShape shape = PieceShape::square, bool ring = false, float turn = 0.0f) {
        engine::Object* pivot =
            engine::Instantiate(PieceTemplate(ring), {cell, 0.0f}, glm::quat(1, 0, 0, 0));
        // The template's root is the pivot and the piece sits on its child, so it has to be looked
        // up below the root.
        Piece& p = *pivot->GetComponentInChildren<Piece>(true);
        PieceMover& m = *p.pieceMover;
        p.size = size;
        p.pieceType = type;
        p.pieceShape = shape;
        p.gameManager = gm;
        p.levelDesigner = designer;
        p.beadConnector = LinkTemplate();
        // Only a normal octagon counts as a bolt; an octagon slot has the same shape but is what
        // the bolt goes into.
        p.isOctogonBolt = type == PieceType::normal && shape == PieceShape::octogon;
        if (type == PieceType::bead) p.currentChain = nullptr;
        // Slots start out locked, unlike the other types, which keep the default.
        if (type == PieceType::slot) p.isLocked = true;
        m.gameManager = gm;
        m.isRing = ring;
        // The locator is built from the plain template, even when the piece itself is a ring.
        m.locatorPieceGameObject = PieceTemplate();
        // Each clip is named after its field, which lets a test recognise a sound by name alone.
        m.ac_land = Clip("land");
        m.ac_stuck = Clip("stuck");
        m.ac_locked = Clip("locked");
        m.ac_bumped_mini = Clip("bumped_mini");
        m.ac_bumped_small = Clip("bumped_small");
        m.ac_bumped_med = Clip("bumped_med");
        m.ac_bumped_lrg = Clip("bumped_lrg");
        m.ac_coupled = Clip("coupled");
        m.ac_beadsLink = Clip("beadsLink");
        m.ac_unlockRotator = Clip("unlockRotator");
        m.ac_lockRotator = Clip("lockRotator");
        p.GetTransform().SetEulerAngles({0, 0, turn});
        // Initialisation comes last because the type, size, turn and links set above must be in
        // place before the mover reads them.
        m.InitializePiece();
        return p;
    }

    // Only starts the move; the caller has to step the frames. Without a secondary direction the
    // mover is given the primary one alone.
    void Swipe(Piece& p, int primary, std::optional<int> secondary = std::nullopt) {
        p.pieceMover->StartRoutine(p.pieceMover->MoveInDirection({primary, secondary}));
    }

    // Frames until the board is back in play (or the limit), returning how many ran.
    int StepUntilPlay(int limit = 600) {
        // Returns 0 without stepping if the board is already in play. A result equal to the limit
        // can mean that the wait ran out, so check the state when that matters.
        int n = 0;
        while (n < limit && gm->currentBoardState != BoardState::play) {
            rt.Step();
            ++n;
        }
        return n;
    }

    // Returns clip names in the order they were played and empties the list, so a second call
    // straight after it returns nothing.
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        for (const engine::PlayedSound& s : rt.Service<engine::AudioSystem>().TakePlayed()) {
            names.push_back(s.clip);
        }
        return names;
    }

    glm::vec3 PivotAt(const Piece& p) const { return p.pivot->GetTransform().Position(); }
    // An index past the last waypoint throws instead of reading beyond the list. A negative one
    // does too, since the cast turns it into a huge number.
    WaypointPtr At(int track, int index) const {
        return master->GetWaypointsForSpline(track).at(static_cast<size_t>(index));
    }

    // Builds a new clip on each call, so two clips of the same name are separate objects; compare
    // names, not pointers.
    static engine::AudioClipPtr Clip(const char* name) {
        return std::make_shared<engine::AudioClip>(name, 8000, std::vector<float>(80, 0.1f));
    }

    // Holds the objects that the raw pointers below refer to, so none of those may be used after
    // the board is destroyed.
    engine::Runtime rt;
    WaypointMaster* master = nullptr;
    SFXPool* pool = nullptr;
    LevelDesigner* designer = nullptr;
    GameManager* gm = nullptr;
    int nextTrackId = 0;
};
