// Bead chains on the mover: finding a chain's head and members for a swipe or at level start,
// the locator walk, and the geometry tests the move routine uses for chains.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/log/Log.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"
#include "pieces/PieceFactoryWithPivot.h"
#include "pieces/PieceMover.h"
#include "shared/DestroyUtils.h"
#include "track/DirectionUtils.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace {

constexpr glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

// The mover's own controller is asked first, then that of its piece. With neither, the answer is
// false and chain searches follow the rules of play.
bool AtLevelStart(const PieceMover& mover) {
    const BoardController* gm = mover.gameManager.Get();
    if (gm == nullptr && mover.piece) gm = mover.piece->gameManager.Get();
    return gm != nullptr && gm->CurrentBoardState() == BoardState::initialize;
}

// Returns null as soon as a link from waypoint to piece to mover is missing, so callers need just
// one check.
PieceMover* MoverAt(const WaypointPtr& wp) {
    if (wp && wp->piece && wp->piece->pieceMover) return wp->piece->pieceMover.Get();
    return nullptr;
}

// A bead that a level-start search may take: one no chain holds yet. A bead belongs to one
// chain; beads that touch along two tracks would otherwise make two chains sharing it.
bool BelongsToNoChain(const Piece* p) {
    return p != nullptr && p->pieceType == PieceType::bead &&
           (p->currentChain == nullptr || p->currentChain->empty());
}

bool HoldsBeadOfNoChain(const WaypointPtr& wp) {
    return wp != nullptr && BelongsToNoChain(wp->piece.Get());
}

void DestroyLocators(LevelRegistries* designer) {
    if (designer != nullptr && !designer->Locators().empty()) {
        DestroyUtils::DestroyAll(designer->Locators());
    }
}

// A copy of the head's piece and mover, listed for the clean-up as soon as it is made.
PieceFactoryWithPivot::Result MakeLocator(const engine::Prefab& templ, PieceMover* headMover,
                                          LevelRegistries* designer) {
    PieceFactoryWithPivot::Result made = PieceFactoryWithPivot::InstantiateLikeWithPivot(
        headMover, templ, glm::vec3(0.0f), kNoRotation);
    if (made.gameObject && designer != nullptr) {
        designer->Locators().push_back(made.gameObject);
    }
    return made;
}

// One step of the locator's walk: the waypoint under the locator it leaves from, the waypoint
// it steps to and the bead found there.
struct BeadAhead {
    WaypointPtr from;
    WaypointPtr next;
    engine::Ref<Piece> bead;
};

// The first waypoint under the locator (at) from which it has a step whose end holds a bead the
// walker may take: one of the walker's chain, or at level start one of no chain.
std::optional<BeadAhead> FindBeadAhead(WaypointMaster& master, const PieceMover& walker,
                                       PieceMover& locator, glm::vec3 at, bool beadStartUp) {
    // Several tracks may have a waypoint at this spot, and the way on may exist from only one of
    // them, so each is tried in turn.
    for (const WaypointPtr& wp : master.GetNearbyWaypointsFromPosition(at, 0.02f)) {
        WaypointPtr candidate =
            locator.WaypointMovementCheck(wp, 0, locator.currentMoveDirection, false, true);
        if (candidate == nullptr) continue;
        // The bead may be recorded on another track's waypoint at the same place, so the
        // neighbours of the candidate are searched too. The step still ends on the candidate
        // itself, which keeps the walk on the track it was following.
        for (const WaypointPtr& c :
             master.GetNearbyWaypointsFromPosition(candidate->position, 0.1f)) {
            if (c->occupied && (walker.IsPieceInBeadChain(c) ||
                                (beadStartUp && BelongsToNoChain(c->piece.Get())))) {
                return BeadAhead{wp, candidate, c->piece};
            }
        }
    }
    return std::nullopt;
}

// The bead found is aimed back along the walk: from within a curve along the curve's turn,
// elsewhere against the step, whose direction the locator keeps for its next step.
void AimLocatorAndBead(WaypointMaster& master, PieceMover& locator, const BeadAhead& ahead) {
    const WaypointPtr& wp = ahead.from;
    PieceMover* beadMover = ahead.bead->pieceMover.Get();
    SplineObject* track = master.GetSplineByID(wp->parentSplineID);
    std::vector<WaypointPtr> trackWaypoints = master.GetWaypointsForSpline(wp->parentSplineID);
    // The first and last waypoints of a track count as outside its curve, as does a track with no
    // waypoints; there the direction comes from the two positions instead of from the turn.
    const bool atEnd =
        trackWaypoints.empty() || trackWaypoints.front() == wp || trackWaypoints.back() == wp;
    if (track != nullptr && track->splineType != SplineType::Straight && !atEnd) {
        if (beadMover != nullptr) {
            // The locator's own direction is left alone here, so it goes on through the curve with
            // the heading it already had.
            beadMover->currentMoveDirection = track->turnDirection;
            beadMover->previousMoveDirection = static_cast<float>(track->turnDirection);
        }
    } else {
        const int d = DirectionUtils::DirectionBetween(wp->position, ahead.next->position);
        locator.currentMoveDirection = d;
        if (beadMover != nullptr) {
            beadMover->currentMoveDirection = DirectionUtils::Opposite(d);
            beadMover->previousMoveDirection = static_cast<float>(DirectionUtils::Opposite(d));
        }
    }
}

}  // namespace

// Directions are numbered 0 to 7 around the circle, with 0 up, 2 right, 4 down and 6 left, so
// adding 4 is a half turn: 6 becomes 10 and wraps to 2. The input has to be a real direction, not
// the -1 that CardinalPairFromPositions gives for no movement.
PieceMover::SwipeDirections PieceMover::ReverseSwipeDirections(SwipeDirections swipe) {
    SwipeDirections r;
    r.primary = (swipe.primary + 4) % 8;
    if (swipe.secondary) r.secondary = (*swipe.secondary + 4) % 8;
    return r;
}

bool PieceMover::IsPieceOnNewChain(const WaypointPtr& wp) const {
    return wp && wp->piece && wp->piece->pieceType == PieceType::bead;
}

// Membership is read from the piece's currentChain, not from the mover's beadChain, which is only
// gathered for a move. Comparing with IsHeldByOwnChain shows the difference: that one asks both
// lists.
bool PieceMover::IsPieceInBeadChain(const WaypointPtr& wp) const {
    if (!IsPieceOnNewChain(wp) || !piece || !piece->currentChain) return false;
    const PieceList& chain = *piece->currentChain;
    return std::find(chain.begin(), chain.end(), wp->piece) != chain.end();
}

bool PieceMover::IsHeldByOwnChain(const WaypointPtr& wp) const {
    // The mover's own piece is left out, so a waypoint it occupies itself does not block it.
    if (!IsPieceOnNewChain(wp) || !wp->occupied || wp->piece == piece) return false;
    if (IsPieceInBeadChain(wp)) return true;
    return std::find(beadChain->begin(), beadChain->end(), wp->piece) != beadChain->end();
}

// Steps from testPoint along the swipe while the next waypoint holds a fitting bead, and returns
// the last one reached, or testPoint itself when the first step fails. The isPerpendicular
// parameter hides the member of the same name: the caller's value chooses between probing by
// position and following tracks.
WaypointPtr PieceMover::FindHeadOfChain(WaypointPtr testPoint, SwipeDirections swipe,
                                        bool isPerpendicular) {
    // Beads can close a loop; a waypoint passed twice ends the search at level start as well
    // as in play.
    std::unordered_set<const Waypoint*> visited;
    LoopGuard headGuard(0.25f, 200000);
    while (headGuard.Tick()) {
        WaypointPtr next = isPerpendicular
                               ? WaypointPerpendicularCheck(testPoint, swipe)
                               : WayPointMovementTwoDirectionsTest(testPoint, swipe, true, false);
        if (next == nullptr || !next->occupied) break;
        // At level start chains do not exist yet, so beads without one qualify; in play only
        // members of this piece's chain do.
        const bool bead = AtLevelStart(*this) ? HoldsBeadOfNoChain(next) : IsPieceInBeadChain(next);
        if (!bead) break;
        testPoint = next;
        // The test comes after testPoint has advanced, and the starting waypoint is not recorded
        // beforehand. On a loop A, B, C begun at A, the search records B, C and A, then meets B
        // again and returns B as the head.
        if (!visited.insert(next.get()).second) {
            engine::Log::Error(
                "FindHeadOfChain: cycle detected (revisiting a waypoint) \u2014 breaking.");
            break;
        }
    }
    return testPoint;
}

// Looks one unit away in the primary direction by position alone, whether or not a track joins the
// two places. This serves chains moved sideways, whose beads stand next to each other across the
// movement. The secondary direction is not read.
WaypointPtr PieceMover::WaypointPerpendicularCheck(const WaypointPtr& testPoint,
                                                   SwipeDirections swipe) const {
    WaypointMaster* master = WaypointMaster::Instance();
    if (testPoint == nullptr || master == nullptr) return nullptr;
    glm::vec3 probe = testPoint->position;
    switch (swipe.primary) {
        case 0:
            probe += glm::vec3(0, 1, 0);
            break;
        case 2:
            probe += glm::vec3(1, 0, 0);
            break;
        case 4:
            probe += glm::vec3(0, -1, 0);
            break;
        case 6:
            probe += glm::vec3(-1, 0, 0);
            break;
        default:
            break;
    }
    for (const WaypointPtr& wp : master->GetNearbyWaypointsFromPosition(probe, 0.05f)) {
        if (IsPieceInBeadChain(wp)) return wp;
    }
    return nullptr;
}

// Finds the head by walking with the swipe, then gathers the other beads by walking against it
// from the head. The list is built on the head's mover and then shared with the members, and the
// head's waypoint is returned.
WaypointPtr PieceMover::CreateBeadChainFromSwipe(const WaypointPtr& testPoint,
                                                 SwipeDirections swipe, int, bool isPerpendicular,
                                                 bool beadStartUp) {
    WaypointPtr headWP = FindHeadOfChain(testPoint, swipe, isPerpendicular);
    PieceMover* head = MoverAt(headWP);
    if (head == nullptr) head = this;
    // This empties the shared vector itself, so movers still holding it from an earlier move see
    // it emptied as well.
    head->beadChain->clear();
    const SwipeDirections r = ReverseSwipeDirections(swipe);
    currentMoveDirection = r.primary;
    const bool levelStart = AtLevelStart(*this);

    if (isPerpendicular) {
        WaypointPtr cur = headWP;
        for (int step = 0; step < 100; ++step) {
            WaypointPtr w = WaypointPerpendicularCheck(cur, r);
            if (w == nullptr || !w->occupied) break;
            if (levelStart ? !HoldsBeadOfNoChain(w) : !IsPieceInBeadChain(w)) break;
            if (PieceMover* m = MoverAt(w)) m->currentMoveDirection = momentumDirection;
            head->beadChain->push_back(w->piece);
            cur = w;
        }
        // The walk collected only the beads behind, so the head is put in front afterwards. Here a
        // head without followers still gives a list of one.
        head->beadChain->insert(head->beadChain->begin(), head->piece);
        for (const engine::Ref<Piece>& b : *head->beadChain) {
            if (b && b->pieceMover) b->pieceMover->beadChain = head->beadChain;
        }
        return headWP;
    }

    std::optional<PieceList> behind = CreateLocator(headWP, r, beadStartUp);
    // With nobody behind, the list stays empty instead of holding just the head, so an empty
    // beadChain also stands for a bead that moves alone.
    if (behind && !behind->empty()) {
        // The momentum is that of the swiped piece, which need not be the head.
        head->currentMoveDirection = momentumDirection;
        head->beadChain->push_back(head->piece);
        head->beadChain->insert(head->beadChain->end(), behind->begin(), behind->end());
    }
    // Members share one vector, not copies, so a change made through one mover is seen by the
    // others.
    for (const engine::Ref<Piece>& b : *head->beadChain) {
        if (b && b->pieceMover) b->pieceMover->beadChain = head->beadChain;
    }
    // CreateLocator returns early without cleaning up when it finds no first step, so a locator it
    // made may still be listed at this point.
    DestroyLocators(Designer());
    return headWP;
}

// Makes a temporary copy of the head's mover and walks it from bead to bead in the given
// direction, which the caller has already reversed. Using a copy leaves the head's own heading and
// turn state untouched while the next-waypoint code runs. An empty list means a first step exists
// but no bead was found there; nullopt means the walk could not start.
std::optional<PieceMover::PieceList> PieceMover::CreateLocator(const WaypointPtr& headWaypoint,
                                                               SwipeDirections swipe,
                                                               bool beadStartUp) {
    WaypointMaster* master = WaypointMaster::Instance();
    LevelRegistries* designer = Designer();
    PieceFactoryWithPivot::Result made =
        MakeLocator(locatorPieceGameObject, MoverAt(headWaypoint), designer);
    PieceMover* g = made.pieceMover.Get();
    if (g == nullptr || master == nullptr || headWaypoint == nullptr) return std::nullopt;
    g->currentMoveDirection = swipe.primary;
    g->isHeadOfChain = false;
    g->isMoving = false;
    g->firstMove = true;

    if (g->WayPointMovementTwoDirectionsTest(headWaypoint, swipe, false, true) == nullptr) {
        return std::nullopt;
    }
    engine::Transform& locator = *made.transform();
    locator.SetPosition(headWaypoint->position);

    PieceList result;
    const Piece* headPiece = headWaypoint->piece.Get();
    // At most 100 beads are gathered behind the head; a longer chain is cut off there without a
    // message.
    for (int step = 0; step < 100; ++step) {
        const std::optional<BeadAhead> ahead =
            FindBeadAhead(*master, *this, *g, locator.Position(), beadStartUp);
        if (!ahead) break;
        // Beads can close a loop: the walk ends when it comes round to a bead it holds.
        if (ahead->bead.Get() == headPiece ||
            std::find(result.begin(), result.end(), ahead->bead) != result.end()) {
            break;
        }
        result.push_back(ahead->bead);
        AimLocatorAndBead(*master, *g, *ahead);

        locator.SetPosition(ahead->next->position);
        // This has to follow AimLocatorAndBead, which may just have changed the direction.
        // Together with the turn state taken next, it is what the choice of the following step
        // works from.
        g->previousMoveDirection = static_cast<float>(g->currentMoveDirection);
        g->TakeTurnOf(master->GetSplineByID(ahead->next->parentSplineID));
        g->ParentPiece();
        g->firstMove = false;
    }
    // The locator and its mover must not be used after this. The result refers only to the real
    // beads, so it outlives the clean-up.
    DestroyLocators(designer);
    return result;
}

// True when the points differ along exactly one axis. With epsilon 0.05, (0, 0) to (0, 1) passes,
// (0, 0) to (0.3, 1) fails, and so do two points in the same place.
bool PieceMover::IsStrictCardinal(glm::vec2 a, glm::vec2 b, float epsilon) {
    const float dx = std::fabs(b.x - a.x);
    const float dy = std::fabs(b.y - a.y);
    return (dx < epsilon && dy > epsilon) || (dy < epsilon && dx > epsilon);
}

// Tests neighbours only, so a square corner does not count as a curve: beads at (0, 0), (0, 1) and
// (1, 1) give false, while a last bead at (0.6, 1.8) gives true. Two beads in one place also give
// true, and pairs without a mover or corner waypoint are skipped.
bool PieceMover::CurvedChainCheck(const PieceList& chain) {
    for (size_t k = 1; k < chain.size(); ++k) {
        const Piece* a = chain[k - 1].Get();
        const Piece* b = chain[k].Get();
        if (a == nullptr || b == nullptr || !a->pieceMover || !b->pieceMover ||
            a->pieceMover->cornerWaypoints.empty() || b->pieceMover->cornerWaypoints.empty()) {
            continue;
        }
        const glm::vec3 pa = a->pieceMover->cornerWaypoints[0]->position;
        const glm::vec3 pb = b->pieceMover->cornerWaypoints[0]->position;
        if (!IsStrictCardinal({pa.x, pa.y}, {pb.x, pb.y}, 0.05f)) return true;
    }
    return false;
}

PieceMover::SwipeDirections PieceMover::CardinalPairFromPositions(glm::vec2 a, glm::vec2 b,
                                                                  float eps, float minDiagRatio) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    std::optional<int> v, h;
    if (dy > eps)
        v = 0;
    else if (dy < -eps)
        v = 4;
    if (dx > eps)
        h = 2;
    else if (dx < -eps)
        h = 6;
    SwipeDirections out;
    if (!v && !h) {
        // Neither axis moved by more than eps. Callers have to check for -1 before using the
        // result as a direction.
        out.primary = -1;
        return out;
    }
    const float ax = std::fabs(dx);
    const float ay = std::fabs(dy);
    // The smaller offset must be at least a fifth of the larger one, by default, to count as a
    // diagonal. An offset of (1, 0.5) has ratio 0.5 and gives primary 0 with secondary 2; (1, 0.1)
    // has ratio 0.1 and gives just 2. A diagonal puts the vertical direction first even when the
    // horizontal offset is larger.
    if (v && h && std::min(ax, ay) / std::max(ax, ay) >= minDiagRatio) {
        out.primary = *v;
        out.secondary = *h;
        return out;
    }
    out.primary = (ay >= ax && v) ? *v : (h ? *h : *v);
    return out;
}

bool PieceMover::IsSameDirEqualStep(glm::vec2 v, glm::vec2 w, float dirCos, float relMagEps,
                                    float minStep) {
    const float minSq = minStep * minStep;
    // Steps that are almost zero have no direction, and rejecting them also keeps the division
    // below from dividing by zero.
    if (glm::dot(v, v) < minSq || glm::dot(w, w) < minSq) return false;
    const float lv = glm::length(v);
    const float lw = glm::length(w);
    if (glm::dot(v, w) / (lv * lw) < dirCos) return false;
    // The tolerance grows with the length of v but does not shrink below that of a unit step: at
    // 0.001, a step of 3 may differ by 0.003 and a step of 0.5 still by 0.001.
    return std::fabs(lv - lw) <= std::max(lv, 1.0f) * relMagEps;
}

// The first step long enough to have a direction becomes the reference, and the rest are measured
// against it. Short steps are passed over only in that choice; the second loop rejects them, so
// one bead standing still makes the result false. An empty list is false too.
bool PieceMover::AllParallelEqualStep(const std::vector<glm::vec2>& steps, float dirCos,
                                      float relMagEps, float minStep) {
    const glm::vec2* reference = nullptr;
    for (const glm::vec2& s : steps) {
        if (glm::dot(s, s) >= minStep * minStep) {
            reference = &s;
            break;
        }
    }
    if (reference == nullptr) return false;
    for (const glm::vec2& s : steps) {
        if (!IsSameDirEqualStep(*reference, s, dirCos, relMagEps, minStep)) return false;
    }
    return true;
}

// Compares the straight lines between origin and target waypoints, not where the bodies are at
// this moment of the animation. Entries missing either end are left out, and if none remain the
// answer is false. Two beads both stepping (0, 1) pass; if one steps (1, 0) instead, the dot
// product is 0 and the test fails.
bool PieceMover::AllParallelNow(const std::vector<MovingPieceInfo>& items) {
    std::vector<glm::vec2> steps;
    steps.reserve(items.size());
    for (const MovingPieceInfo& item : items) {
        if (item.origin == nullptr || item.target == nullptr) continue;
        const glm::vec3 d = item.target->position - item.origin->position;
        steps.emplace_back(d.x, d.y);
    }
    return AllParallelEqualStep(steps, 0.999f, 0.001f, 0.00001f);
}
