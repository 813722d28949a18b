#pragma once
// A small board for the piece tests: a runtime, the waypoint registry, tracks laid from knots (or
// from waypoint positions where a shape is easier to give directly), pieces on pivots with their
// movers, and a controller that owns a sound pool and a level designer.
//
// The board is made for one of two kinds of test, and says so in its options: rules checked on
// pieces stood by hand (`kHandPlaced`), or moves played out frame by frame on pieces placed as a
// level places them (`kPlayedMoves`).
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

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
#include "pieces/SplineGroup.h"
#include "track/BeadLinkSpline.h"
#include "track/CurveSpacingLibrary.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

namespace pieceboard {

using Knots = std::vector<engine::BezierKnot>;

inline Knots Line(glm::vec3 from, glm::vec3 to) {
    engine::BezierKnot a, b;
    a.position = from;
    b.position = to;
    return {a, b};
}

// The knots moved by an offset, as a level places a template.
inline Knots Moved(Knots knots, glm::vec3 by) {
    for (engine::BezierKnot& k : knots) k.position += by;
    return knots;
}

}  // namespace pieceboard

struct PieceBoardOptions {
    // An active controller runs its own start-up on the first frame; an inactive one never does,
    // so it cannot load a level of its own under the test's pieces.
    bool controllerActive;
    // Real time held still by hand, so a loop guard's time budget trips only when a test moves
    // the clock; otherwise it runs with the wall clock.
    bool realtimeByHand;
};

// Rules checked on pieces stood by hand, frames stepped with the controller awake.
inline constexpr PieceBoardOptions kHandPlaced{.controllerActive = true, .realtimeByHand = false};
// Moves played out frame by frame on pieces placed from their template.
inline constexpr PieceBoardOptions kPlayedMoves{.controllerActive = false, .realtimeByHand = true};

class PieceBoard {
  public:
    using Knots = pieceboard::Knots;

    explicit PieceBoard(PieceBoardOptions options)
        : master(rt.CreateObject("Waypoints").AddComponent<WaypointMaster>()) {
        rt.GetClock().manualRealtime = options.realtimeByHand;
        {
            engine::Runtime::BuildBatch batch(rt);
            pool = &rt.CreateObject("SFX").AddComponent<SFXPool>();
        }
        designer = &rt.CreateObject("Level Designer").AddComponent<LevelDesigner>();
        piecesGroup = &rt.CreateObject("Pieces");
        designer->_piecesGroup = piecesGroup;
        designer->_beadLinksGroup = &rt.CreateObject("Bead Links");
        designer->_boardStateText = &rt.CreateObject("Board State").AddComponent<engine::Text>();
        engine::Object& gmObject = rt.CreateObject("Game Manager");
        gmObject.SetActive(options.controllerActive);
        gm = &gmObject.AddComponent<GameManager>();
        gm->sfxPool = pool;
        gm->levelDesigner = designer;
        gm->currentBoardState = BoardState::play;
        designer->gameManager = gm;
    }

    // --- Tracks

    // A track laid from knots at the spacing its shape takes, registered under its id.
    SplineObject& Track(const Knots& knots, SplineType type, int turn, int id,
                        engine::Transform* parent = nullptr,
                        SplineGroupType group = SplineGroupType::none) {
        return Lay("Spline " + std::to_string(id), knots, type, turn, id, parent, group, false);
    }

    // A straight or bent track through the points, laid with waypoints one unit apart under the
    // next free id.
    SplineObject& Track(const std::vector<glm::vec3>& points, bool closed = false) {
        Knots knots;
        for (const glm::vec3& p : points) knots.push_back(pieceboard::Line(p, p).front());
        return Lay("Spline", knots, SplineType::Straight, 0, nextTrackId, nullptr,
                   SplineGroupType::none, closed);
    }

    // A track of a given shape laid from its template's knots, moved to `at`, under the next
    // free id.
    SplineObject& Curve(const Knots& knots, SplineType type, int turn, glm::vec3 at) {
        return Lay("Curve", pieceboard::Moved(knots, at), type, turn, nextTrackId, nullptr,
                   SplineGroupType::none, false);
    }

    // A track given by its waypoints, for shapes no template lays.
    SplineObject& Stops(const std::vector<glm::vec3>& positions, SplineType type, int turn,
                        int id) {
        engine::Object& o = rt.CreateObject("Stops " + std::to_string(id));
        SplineObject& track = Describe(o, type, turn, id, SplineGroupType::none);
        std::vector<WaypointPtr> chain = MakeWaypointChain(positions, id);
        for (size_t k = 0; k < chain.size(); ++k) {
            chain[k]->SetNeighbors(k > 0 ? chain[k - 1] : nullptr,
                                   k + 1 < chain.size() ? chain[k + 1] : nullptr);
        }
        master.RegisterSpline(&track);
        master.RegisterWaypoints(chain);
        track.splineLength = static_cast<float>(chain.size()) - 1.0f;
        return track;
    }

    // Junctions are found once every track is down, as the board rebuild does, track by track in
    // the registry's order.
    void Link() {
        for (auto& [id, track] : master.splineLookup) master.DetectJunctions(track.Get());
    }

    SplineGroup& Group(SplineGroupType type, int pivotIndex = 0) {
        auto& g = rt.CreateObject("Group").AddComponent<SplineGroup>();
        g.splineGroupType = type;
        g.pivotIndex = pivotIndex;
        return g;
    }

    // --- Pieces

    // A piece of the given size whose own origin cell stands at `at`, turned by `angle` degrees
    // with its pivot, as a turning group leaves it. It stands on no waypoint until `Occupy`.
    template <typename P = Piece>
    P& MakePiece(glm::vec3 at, glm::vec2 size = {1, 1}, PieceType type = PieceType::normal,
                 PieceShape shape = PieceShape::square, float angle = 0.0f) {
        engine::Object& pivot = rt.CreateObject("Pivot Piece");
        pivot.GetTransform().SetParent(&piecesGroup->GetTransform(), false);
        pivot.GetTransform().SetPosition(at);
        pivot.GetTransform().SetEulerAngles({0, 0, angle});
        engine::Object& o = rt.CreateObject("Piece");
        o.GetTransform().SetParent(&pivot.GetTransform(), false);
        engine::Object& body = rt.CreateObject("Body");
        body.GetTransform().SetParent(&o.GetTransform(), false);
        auto& p = o.AddComponent<P>();
        auto& m = o.AddComponent<PieceMover>();
        auto& a = o.AddComponent<engine::Animator>();
        for (engine::AnimationClip& c : engine::FeedbackClips()) a.AddClip(c);
        p.pivot = &pivot;
        p.pieceMover = &m;
        p.animator = &a;
        m.piece = &p;
        Describe(p, size, type, shape);
        m.ac_tap = Clip("tap");
        m.ac_locked = Clip("locked");
        m.ac_stuck = Clip("stuck");
        return p;
    }

    // A piece made from its template with its cell at `cell`, turned by `turn` degrees, fitted
    // with every sound of a move and stood on the board's waypoints as a level places it.
    Piece& PlacePiece(glm::vec2 cell, glm::vec2 size = {1, 1}, PieceType type = PieceType::normal,
                      PieceShape shape = PieceShape::square, bool ring = false, float turn = 0.0f) {
        engine::Object* pivot =
            engine::Instantiate(PieceTemplate(ring), {cell, 0.0f}, glm::quat(1, 0, 0, 0));
        Piece& p = *pivot->GetComponentInChildren<Piece>(true);
        PieceMover& m = *p.pieceMover;
        Describe(p, size, type, shape);
        p.beadConnector = LinkTemplate();
        if (type == PieceType::slot) p.isLocked = true;
        m.isRing = ring;
        m.locatorPieceGameObject = PieceTemplate();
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
        m.InitializePiece();
        return p;
    }

    engine::Prefab PieceTemplate(bool ring = false) {
        return {"Pivot Piece", [this, ring]() -> engine::Object& {
                    engine::Object& pivot = rt.CreateObject("Pivot Piece");
                    engine::Object& body = rt.CreateObject(ring ? "Ring" : "Piece");
                    body.GetTransform().SetParent(&pivot.GetTransform(), false);
                    auto& animator = body.AddComponent<engine::Animator>();
                    for (engine::AnimationClip& c : engine::FeedbackClips()) animator.AddClip(c);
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

    // Stands a piece on waypoints, marking them taken, as a placed piece does.
    void Occupy(Piece& p, std::vector<WaypointPtr> cells) {
        PieceMover& m = *p.pieceMover;
        m.occupiedWaypoints = cells;
        m.cornerWaypoints = {cells.front()};
        for (const WaypointPtr& w : cells) master.SetWaypointOccupied(w, true, &p);
    }

    // --- Playing and looking

    void Swipe(Piece& p, int primary, std::optional<int> secondary = std::nullopt) {
        p.pieceMover->StartRoutine(p.pieceMover->MoveInDirection({primary, secondary}));
    }

    // Frames until the board is back in play (or the limit), returning how many ran.
    int StepUntilPlay(int limit = 600) {
        int n = 0;
        while (n < limit && gm->currentBoardState != BoardState::play) {
            rt.Step();
            ++n;
        }
        return n;
    }

    // The clips played since the last call, in order.
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        for (const engine::PlayedSound& s : rt.Service<engine::AudioSystem>().TakePlayed()) {
            names.push_back(s.clip);
        }
        return names;
    }

    glm::vec3 PivotAt(const Piece& p) const { return p.pivot->GetTransform().Position(); }

    // The waypoint of a track at an index.
    WaypointPtr At(int track, int index) const {
        return master.GetWaypointsForSpline(track).at(static_cast<size_t>(index));
    }

    // The waypoint of a track nearest a point.
    WaypointPtr At(int track, glm::vec3 pos) const {
        WaypointPtr best;
        for (const WaypointPtr& w : master.GetWaypointsForSpline(track)) {
            if (!best || glm::distance(w->position, pos) < glm::distance(best->position, pos)) {
                best = w;
            }
        }
        return best;
    }

    static engine::AudioClipPtr Clip(const char* name) {
        return std::make_shared<engine::AudioClip>(name, 8000, std::vector<float>(80, 0.1f));
    }

    engine::Runtime rt;
    WaypointMaster& master;
    SFXPool* pool = nullptr;
    LevelDesigner* designer = nullptr;
    GameManager* gm = nullptr;
    engine::Object* piecesGroup = nullptr;
    int nextTrackId = 0;

  private:
    SplineObject& Describe(engine::Object& o, SplineType type, int turn, int id,
                           SplineGroupType group) {
        auto& track = o.AddComponent<SplineObject>();
        track.splineIndex = id;
        track.splineType = type;
        track.turnDirection = turn;
        track.splineGroupType = group;
        nextTrackId = std::max(nextTrackId, id + 1);
        return track;
    }

    SplineObject& Lay(const std::string& name, const Knots& knots, SplineType type, int turn,
                      int id, engine::Transform* parent, SplineGroupType group, bool closed) {
        engine::Object& o = rt.CreateObject(name);
        if (parent != nullptr) o.GetTransform().SetParent(parent, false);
        auto& container = o.AddComponent<engine::SplineContainer>();
        SplineObject& track = Describe(o, type, turn, id, group);
        track.splineContainer = &container;
        for (const engine::BezierKnot& k : knots) container.GetSpline().Add(k);
        if (closed) container.GetSpline().SetClosed(true);
        master.RegisterSpline(&track);
        auto& layer = o.AddComponent<SplineWaypointManager>();
        layer.splineObject = &track;
        layer.waypointSpacing = CurveSpacingLibrary::GetSpacing(type, track.curveSize);
        layer.UpdateWaypoints();
        track.splineLength = static_cast<float>(master.GetWaypointsForSpline(id).size()) - 1.0f;
        return track;
    }

    void Describe(Piece& p, glm::vec2 size, PieceType type, PieceShape shape) {
        p.size = size;
        p.pieceType = type;
        p.pieceShape = shape;
        p.isOctogonBolt = type == PieceType::normal && shape == PieceShape::octogon;
        if (type == PieceType::bead) p.currentChain = nullptr;
        p.gameManager = gm;
        p.levelDesigner = designer;
        p.pieceMover->gameManager = gm;
    }
};
