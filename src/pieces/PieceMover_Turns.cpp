// The choice of the next waypoint: what a track's shape allows after the curve the piece last
// took, how a junction hands the piece over to another track, and what an occupied waypoint
// means for the piece that wants it.
//
// The searches write the mover's fields as they go (momentum, bumped piece, coupling, turn
// state), and callers rely on those writes even when a search finds nothing, so the order of
// the attempts is part of the rules.
#include <algorithm>

#include "pieces/BoardController.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "track/DirectionUtils.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace {

int Mod8(int d) {
    return d % 8;
}

int Axis(int d) {
    int a = (Mod8(d) + 8) % 8;
    return a >= 4 ? a - 4 : a;
}

bool IsOdd(int d) {
    return d % 2 != 0;
}

// The neighbour lies in the asked direction or 45 degrees to either side of it.
bool Default(int cur, int testDir) {
    return testDir == cur || testDir == Mod8(cur + 1) || testDir == Mod8(cur + 7);
}

int Heading(const glm::vec3& from, const glm::vec3& to) {
    return DirectionUtils::GetDirectionIndex(DirectionUtils::GetDirectionAngle(to - from));
}

bool IsOctogonSlot(const Piece* p) {
    return p != nullptr && p->pieceType == PieceType::slot && p->pieceShape == PieceShape::octogon;
}

}  // namespace

const std::map<std::tuple<float, int, int>, int>& PieceMover::TurnRules() {
    // From one right angle into another the way out is fixed, keyed by (turn of the curve just
    // left, asked direction, turn of the next curve).
    static const std::map<std::tuple<float, int, int>, int> rules{
        {{0.0f, 1, 2}, 3}, {{0.0f, 1, 4}, 1}, {{0.0f, 5, 4}, 5}, {{0.0f, 5, 6}, 3},
        {{2.0f, 3, 4}, 5}, {{2.0f, 3, 6}, 3}, {{2.0f, 7, 0}, 5}, {{2.0f, 7, 6}, 7},
        {{4.0f, 1, 0}, 1}, {{4.0f, 1, 2}, 7}, {{4.0f, 5, 0}, 5}, {{4.0f, 5, 6}, 7},
        {{6.0f, 3, 2}, 3}, {{6.0f, 3, 4}, 1}, {{6.0f, 7, 0}, 1}, {{6.0f, 7, 2}, 7},
    };
    return rules;
}

bool PieceMover::IsValidWaypoint(const WaypointPtr& testWP, int testDir, int currentDirection,
                                 const SplineObject* /*so*/, bool /*beadCheck*/) {
    if (!testWP) return false;
    const SplineObject* track = WaypointMaster::TrackOf(testWP);
    SplineType t = track != nullptr ? track->splineType : SplineType::Straight;
    int td = track != nullptr ? track->turnDirection : 0;
    const int cur = currentDirection;
    const float p = previousPointTurnDirection;
    const int pi = static_cast<int>(p);
    const SplineType pst = previousSplineType;

    // Through a U-turn only along the axis it turns on, and then also sideways.
    auto ruleU = [&]() {
        if (Axis(td) != Axis(pi)) return false;
        if (testDir == Mod8(cur + 2) || testDir == Mod8(cur + 6)) return true;
        return Default(cur, testDir);
    };

    if (p == -1.0f) {
        if (t == SplineType::UTurn) return previousMoveDirection == static_cast<float>(td);
        if (t == SplineType::RightAngle) {
            static const std::pair<int, int> refused[] = {{0, 2}, {0, 4}, {2, 4}, {2, 6},
                                                          {4, 0}, {4, 6}, {6, 0}, {6, 2}};
            for (const auto& [turn, asked] : refused) {
                if (td == turn && cur == asked) return false;
            }
        }
        return Default(cur, testDir);
    }

    if (pst == SplineType::UTurn && !firstMove) {
        switch (t) {
            case SplineType::Straight:
            case SplineType::RightAngle:
                // Out of a U-turn the piece leaves against the way the U-turn bulges.
                if (p == 0.0f) return testDir == 4;
                if (p == 2.0f) return testDir == 6;
                if (p == 4.0f) return testDir == 0;
                if (p == 6.0f) return testDir == 2;
                return Default(cur, testDir);
            case SplineType::UTurn:
                return ruleU();
            case SplineType::DoubleUTurn:
                return Default(cur, testDir);
        }
        return Default(cur, testDir);
    }

    if (t == SplineType::UTurn) return ruleU();
    if (t == SplineType::Straight && pst == SplineType::RightAngle) {
        struct Exit {
            float p;
            int cur;
            int dir;
        };
        static const Exit exits[] = {{0, 5, 4}, {0, 1, 2}, {2, 3, 4}, {2, 7, 6},
                                     {4, 5, 6}, {4, 1, 0}, {6, 3, 2}, {6, 7, 0}};
        for (const Exit& e : exits) {
            if (e.p == p && e.cur == cur) return testDir == e.dir;
        }
        return Default(cur, testDir);
    }
    if (t == SplineType::RightAngle && pst == SplineType::RightAngle) {
        const auto& rules = TurnRules();
        auto it = rules.find({p, cur, td});
        if (it != rules.end()) return testDir == it->second;
        return Default(cur, testDir);
    }
    return Default(cur, testDir);
}

glm::vec2 PieceMover::CacluateNextAndPrevDirections(const WaypointPtr& wp) const {
    glm::vec2 out(-1.0f);
    if (!wp) return out;
    if (WaypointPtr next = wp->nextWaypoint.Get()) {
        out.x = static_cast<float>(Heading(wp->position, next->position));
    }
    if (WaypointPtr prev = wp->previousWaypoint.Get()) {
        out.y = static_cast<float>(Heading(wp->position, prev->position));
    }
    return out;
}

WaypointPtr PieceMover::FindNextWaypoint(const WaypointPtr& wp, int currentDirection,
                                         bool cardinalsOnly, bool /*beadCheck*/) {
    if (!wp) return nullptr;
    Piece* p = piece.Get();
    SplineObject* so = WaypointMaster::TrackOf(wp);
    WaypointPtr next = wp->nextWaypoint.Get();
    WaypointPtr prev = wp->previousWaypoint.Get();
    glm::vec2 dirs = CacluateNextAndPrevDirections(wp);
    const int dN = static_cast<int>(dirs.x);
    const int dP = static_cast<int>(dirs.y);

    if (cardinalsOnly && (IsOdd(currentDirection) || (IsOdd(dN) && IsOdd(dP)))) return nullptr;

    if (firstMove && so != nullptr && so->splineType == SplineType::UTurn) {
        WaypointMaster* master = WaypointMaster::Instance();
        std::vector<WaypointPtr> own = master != nullptr
                                           ? master->GetWaypointsForSpline(so->splineIndex)
                                           : std::vector<WaypointPtr>{};
        if (!own.empty() && (own.front() == wp || own.back() == wp)) {
            if (Axis(so->turnDirection) != Axis(currentDirection)) return nullptr;
            // Starting from an end of a U-turn counts as having come through it.
            previousPointTurnDirection = static_cast<float>(so->turnDirection);
            previousSplineType = SplineType::UTurn;
        }
    }

    WaypointPtr target;
    int d = -1;
    if (IsValidWaypoint(next, dN, currentDirection, so, false)) {
        target = next;
        d = dN;
    } else if (IsValidWaypoint(prev, dP, currentDirection, so, false)) {
        target = prev;
        d = dP;
    } else {
        return nullptr;
    }

    bool oneByOne = p == nullptr || p->IsOneByOne();
    if (!oneByOne) d = currentMoveDirection;
    momentumDirection = d;

    if (target->occupied && !IsWaypointOwnedByPiece(target)) {
        if (isWayPointAnEmptySlot(target)) {
            coupled = true;
            return target;
        }
        Piece* occupant = target->piece.Get();
        bumpedPiece = IsOctogonSlot(occupant) ? occupant->octogonSlotPiece
                                              : engine::Ref<Piece>(target->piece);
        return nullptr;
    }

    // A piece of more than one cell never leaves a waypoint with a diagonal neighbour, so it
    // never enters a curve.
    bool diagonalNeighbour = (next && IsOdd(dN)) || (prev && IsOdd(dP));
    bool larger = p != nullptr && (p->size.x > 1.0f || p->size.y > 1.0f);
    if (larger && diagonalNeighbour) return nullptr;

    if (p != nullptr && p->pieceType == PieceType::bead && p->currentChain) {
        if (p->isMovePerpendicular) {
            if (diagonalNeighbour) return nullptr;
        } else if (isMoving && beadChain) {
            // A follower only steps into the cell its predecessor held.
            auto it = std::find_if(beadChain->begin(), beadChain->end(),
                                   [p](const engine::Ref<Piece>& r) { return r.Get() == p; });
            if (it != beadChain->end() && it != beadChain->begin()) {
                const Piece* ahead = std::prev(it)->Get();
                const PieceMover* aheadMover = ahead != nullptr ? ahead->pieceMover.Get() : nullptr;
                if (aheadMover == nullptr || aheadMover->cornerWaypoints.empty() ||
                    !aheadMover->cornerWaypoints.front() ||
                    !WaypointMaster::AreWaypointsClose(
                        target->position, aheadMover->cornerWaypoints.front()->position, 0.05f)) {
                    return nullptr;
                }
            }
        }
    }
    return target;
}

WaypointPtr PieceMover::CheckJunction(const WaypointPtr& junctionWP, int direction, int idx,
                                      bool cardinalsOnly, bool beadCheck) {
    WaypointMaster* master = WaypointMaster::Instance();
    if (!junctionWP || master == nullptr) return nullptr;
    std::vector<WaypointPtr> candidates;
    for (const WaypointPtr& w : master->GetAllWaypoints()) {
        if (!w->isJunction || w == junctionWP) continue;
        if (glm::distance(w->position, junctionWP->position) < w->junctionThreshold) {
            candidates.push_back(w);
        }
    }
    for (const WaypointPtr& c : candidates) {
        WaypointPtr t = FindNextWaypoint(c, direction, cardinalsOnly, beadCheck);
        if (!t) continue;
        if (idx == 0 && isMoving) currentMoveDirection = Heading(junctionWP->position, t->position);
        if (idx != -1 && (!beadCheck || isMoving || isHeadOfChain) && idx >= 0 &&
            static_cast<size_t>(idx) < cornerWaypoints.size()) {
            // The corner now stands on the track it leaves by.
            cornerWaypoints[static_cast<size_t>(idx)] = c;
        }
        return t;
    }
    return nullptr;
}

WaypointPtr PieceMover::WaypointMovementCheck(const WaypointPtr& wp, int indx, int direction,
                                              bool cardinalsOnly, bool beadCheck) {
    if (WaypointPtr t = FindNextWaypoint(wp, direction, cardinalsOnly, beadCheck)) return t;
    if (wp && wp->isJunction) return CheckJunction(wp, direction, indx, cardinalsOnly, beadCheck);
    return nullptr;
}

WaypointPtr PieceMover::WayPointMovementTwoDirectionsTest(const WaypointPtr& testPoint,
                                                          const SwipeDirections& swipeDirections,
                                                          bool beadCheck, bool foundBeadHead) {
    const int primary = swipeDirections.primary;
    if (WaypointPtr t = WaypointMovementCheck(testPoint, 0, primary, true, beadCheck)) return t;
    // A second look over the junction, with whatever turn state the first try recorded.
    if (testPoint && testPoint->isJunction) {
        if (WaypointPtr t = CheckJunction(testPoint, primary, 0, true, beadCheck)) return t;
    }
    if (WaypointPtr t = WaypointMovementCheck(testPoint, 0, primary, false, beadCheck)) return t;
    if (!swipeDirections.secondary || foundBeadHead) return nullptr;
    const int secondary = *swipeDirections.secondary;
    currentMoveDirection = secondary;
    previousMoveDirection = static_cast<float>(secondary);
    return WaypointMovementCheck(testPoint, 0, secondary, false, beadCheck);
}

bool PieceMover::IsWaypointOwnedByPiece(const WaypointPtr& waypoint) const {
    if (!waypoint) return false;
    if (std::find(occupiedWaypoints.begin(), occupiedWaypoints.end(), waypoint) !=
        occupiedWaypoints.end()) {
        return true;
    }
    // The same point on another track is the same cell.
    for (const WaypointPtr& own : occupiedWaypoints) {
        if (!own) continue;
        for (const WaypointLink& link : own->overlappingWaypoints) {
            if (link == waypoint) return true;
        }
    }
    const Piece* occupant = waypoint->piece.Get();
    bool bead = waypoint->occupied && occupant != nullptr && occupant->pieceType == PieceType::bead;
    const Piece* p = piece.Get();
    const BoardController* gm = p != nullptr ? p->gameManager.Get() : nullptr;
    // While chains are built at level start every bead may be walked through.
    if (gm != nullptr && gm->CurrentBoardState() == BoardState::initialize) return bead;
    if (!bead || p == nullptr || !p->currentChain) return false;
    return std::any_of(p->currentChain->begin(), p->currentChain->end(),
                       [occupant](const engine::Ref<Piece>& r) { return r.Get() == occupant; });
}

bool PieceMover::isWayPointAnEmptySlot(const WaypointPtr& targetWaypoint) const {
    const Piece* p = piece.Get();
    const Piece* occupant = targetWaypoint ? targetWaypoint->piece.Get() : nullptr;
    if (p == nullptr || occupant == nullptr) return false;
    // One bolt to a slot: a slot that holds a bolt blocks the next one.
    if (p->isOctogonBolt && IsOctogonSlot(occupant)) return occupant->octogonSlotPiece.IsNull();
    return p->pieceType == PieceType::mini && occupant->pieceType == PieceType::slot &&
           occupant->pieceShape == p->pieceShape && occupant->slotEmpty;
}

void PieceMover::SetUTurnWaypointsAtStart(Piece& p, const WaypointPtr& wp) {
    if (!p.IsOneByOne() || !wp || wp->isJunction) return;
    PieceMover* mover = p.pieceMover.Get();
    const SplineObject* so = WaypointMaster::TrackOf(wp);
    if (mover == nullptr || so == nullptr) return;
    if (so->splineType != SplineType::RightAngle && so->splineType != SplineType::UTurn) return;
    mover->previousSplineType = so->splineType;
    mover->previousPointTurnDirection = static_cast<float>(so->turnDirection);
}

float PieceMover::FindTValue(const WaypointPtr& wp) {
    const SplineObject* so = WaypointMaster::TrackOf(wp);
    if (so == nullptr) return 0.0f;
    // A track of one waypoint has no steps to divide by: its only stop is its start.
    if (so->splineLength == 0.0f) return 0.0f;
    return static_cast<float>(wp->index) / so->splineLength;
}

std::vector<int> PieceMover::GetSplineIndicesAt(const WaypointPtr& wp) {
    std::vector<int> ids;
    if (!wp) return ids;
    ids.push_back(wp->parentSplineID);
    for (const WaypointLink& link : wp->overlappingWaypoints) {
        if (WaypointPtr w = link.Get()) ids.push_back(w->parentSplineID);
    }
    return ids;
}
