#pragma once
// A small board for the piece rules: a runtime, the waypoint registry, tracks laid from knots
// (or from waypoint positions where a shape is easier to give directly), and pieces placed by
// hand under their pivots, with a controller that owns a sound pool.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "PieceMoverTestAccess.h"
#include "audio/SFXPool.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/SplineGroup.h"
#include "track/CurveSpacingLibrary.h"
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

inline engine::AudioClipPtr Clip(const char* name) {
    return std::make_shared<engine::AudioClip>(name, 8000, std::vector<float>(80, 0.25f));
}

class Board {
  public:
    Board() : master(rt.CreateObject("Waypoints").AddComponent<WaypointMaster>()) {
        engine::Object& gmObject = rt.CreateObject("GameManager");
        gm = &gmObject.AddComponent<GameManager>();
        gm->sfxPool = &rt.CreateObject("SFX").AddComponent<SFXPool>();
        gm->currentBoardState = BoardState::play;
        piecesGroup = &rt.CreateObject("Pieces");
        designer = &rt.CreateObject("LevelDesigner").AddComponent<LevelDesigner>();
        designer->_piecesGroup = piecesGroup;
        gm->levelDesigner = designer;
    }

    // A track laid from knots at the family's spacing, registered under its id.
    SplineObject& Track(const Knots& knots, SplineType type, int turn, int id,
                        engine::Transform* parent = nullptr,
                        SplineGroupType group = SplineGroupType::none) {
        engine::Object& o = rt.CreateObject("Spline " + std::to_string(id));
        if (parent != nullptr) o.GetTransform().SetParent(parent, false);
        auto& container = o.AddComponent<engine::SplineContainer>();
        auto& track = o.AddComponent<SplineObject>();
        track.splineContainer = &container;
        track.splineIndex = id;
        track.splineType = type;
        track.turnDirection = turn;
        track.splineGroupType = group;
        for (const engine::BezierKnot& k : knots) container.GetSpline().Add(k);
        auto& layer = o.AddComponent<SplineWaypointManager>();
        layer.splineObject = &track;
        layer.waypointSpacing = type == SplineType::Straight
                                    ? 1.0f
                                    : CurveSpacingLibrary::GetSpacing(type, track.curveSize);
        master.RegisterSpline(&track);
        layer.UpdateWaypoints();
        track.splineLength = static_cast<float>(master.GetWaypointsForSpline(id).size()) - 1.0f;
        tracks.push_back(&track);
        return track;
    }

    // A track given by its waypoints, for shapes no template lays.
    SplineObject& Stops(const std::vector<glm::vec3>& positions, SplineType type, int turn,
                        int id) {
        engine::Object& o = rt.CreateObject("Stops " + std::to_string(id));
        auto& track = o.AddComponent<SplineObject>();
        track.splineIndex = id;
        track.splineType = type;
        track.turnDirection = turn;
        std::vector<WaypointPtr> chain = MakeWaypointChain(positions, id);
        for (size_t k = 0; k < chain.size(); ++k) {
            chain[k]->SetNeighbors(k > 0 ? chain[k - 1] : nullptr,
                                   k + 1 < chain.size() ? chain[k + 1] : nullptr);
        }
        master.RegisterSpline(&track);
        master.RegisterWaypoints(chain);
        track.splineLength = static_cast<float>(chain.size()) - 1.0f;
        tracks.push_back(&track);
        return track;
    }

    // Junctions are found once every track is down, as the board rebuild does.
    void Link() {
        for (SplineObject* t : tracks) master.DetectJunctions(t);
    }

    SplineGroup& Group(SplineGroupType type, int pivotIndex = 0) {
        auto& g = rt.CreateObject("Group").AddComponent<SplineGroup>();
        g.splineGroupType = type;
        g.pivotIndex = pivotIndex;
        return g;
    }

    // A piece of the given size whose own origin cell stands at `at`, turned by `angle`
    // degrees with its pivot, as a turning group leaves it.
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
        p.size = size;
        p.pieceType = type;
        p.pieceShape = shape;
        p.isOctogonBolt = type == PieceType::normal && shape == PieceShape::octogon;
        p.pivot = &pivot;
        p.pieceMover = &m;
        p.animator = &a;
        p.gameManager = gm;
        p.levelDesigner = designer;
        if (type == PieceType::bead) p.currentChain = nullptr;
        m.piece = &p;
        m.gameManager = gm;
        m.ac_tap = Clip("tap");
        m.ac_locked = Clip("locked");
        m.ac_stuck = Clip("stuck");
        return p;
    }

    // The registry's waypoint of a track nearest a point.
    WaypointPtr At(int id, glm::vec3 pos) const {
        WaypointPtr best;
        for (const WaypointPtr& w : master.GetWaypointsForSpline(id)) {
            if (!best || glm::distance(w->position, pos) < glm::distance(best->position, pos)) {
                best = w;
            }
        }
        return best;
    }

    // Stands a piece on waypoints, marking them taken, as a placed piece does.
    void Occupy(Piece& p, std::vector<WaypointPtr> cells) {
        PieceMover& m = *p.pieceMover;
        m.occupiedWaypoints = cells;
        m.cornerWaypoints = {cells.front()};
        for (const WaypointPtr& w : cells) master.SetWaypointOccupied(w, true, &p);
    }

    std::vector<std::string> PlayedClips() {
        std::vector<std::string> names;
        for (const engine::PlayedSound& s : rt.Service<engine::AudioSystem>().TakePlayed()) {
            names.push_back(s.clip);
        }
        return names;
    }

    engine::Runtime rt;
    WaypointMaster& master;
    GameManager* gm = nullptr;
    LevelDesigner* designer = nullptr;
    engine::Object* piecesGroup = nullptr;
    std::vector<SplineObject*> tracks;
};

}  // namespace pieceboard
