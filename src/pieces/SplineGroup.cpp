/*
 * Decides whether a track group may move and readies the board for the move. HeldBackBy compares
 * what the group carries in registeredPieces with what the waypoint master records as occupied,
 * and hands chains to HangsTogetherOnMine, which walks from bead to bead. Both judge by waypoints
 * as they stand, without moving anything. TakeBoard and StopShakes bring nudges and shakes to
 * rest, and UpdateBeadLinkSplines redraws the links of carried beads. References to pieces, links
 * and groups may have gone empty, so loops test each before use.
 */
#include "pieces/SplineGroup.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/BeadLinkSpline.h"
#include "track/PieceUtils.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

void SplineGroup::UpdateBeadLinkSplines() {
    for (const engine::Ref<Piece>& piece : registeredPieces) {
        if (!piece || piece->pieceType != PieceType::bead) continue;
        for (const engine::Ref<BeadLinkSpline>& link : piece->beadLinkSpline) {
            if (link) link->UpdateSpline();
        }
    }
}

bool SplineGroup::Carries(const Piece* p) const {
    return std::any_of(registeredPieces.begin(), registeredPieces.end(),
                       [p](const engine::Ref<Piece>& r) { return r.Get() == p; });
}

// Returns the first obstacle found. Carried pieces are examined before the group's tracks are
// searched for foreign ones, so a carried piece is reported first when both kinds hold the group.
// Without a waypoint master nothing can be judged and the group counts as free.
Piece* SplineGroup::HeldBackBy() const {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return nullptr;
    auto mine = [master, this](const WaypointPtr& w) {
        const SplineObject* so = master->GetSplineByID(w->parentSplineID);
        return so != nullptr && so->currentSplineGroup.Get() == this;
    };
    // Whether a waypoint, or one standing with it at a junction, lies on this group's tracks, and
    // whether one lies off them: the waypoints of a junction are one place, taken and freed
    // together.
    auto onMine = [&](const WaypointPtr& w) {
        // The waypoint is also tested by itself, so the answer does not depend on whether the
        // nearby list includes it. At a junction of one waypoint on this group and one on a static
        // track, onMine and offMine are both true: a carried piece standing there does not hold
        // the group, nor does a foreign one.
        const std::vector<WaypointPtr> here = master->GetNearbyWaypoints(w, w->junctionThreshold);
        return mine(w) || std::any_of(here.begin(), here.end(), mine);
    };
    auto offMine = [&](const WaypointPtr& w) {
        const std::vector<WaypointPtr> here = master->GetNearbyWaypoints(w, w->junctionThreshold);
        return !mine(w) || std::any_of(here.begin(), here.end(),
                                       [&](const WaypointPtr& o) { return !mine(o); });
    };
    for (const engine::Ref<Piece>& ref : registeredPieces) {
        Piece* p = ref.Get();
        const PieceMover* mover = p != nullptr ? p->pieceMover.Get() : nullptr;
        if (mover == nullptr) continue;
        for (const WaypointPtr& w : mover->occupiedWaypoints) {
            if (w && !onMine(w)) return p;
        }
        // A piece without a chain, or alone in one, has no neighbour to be torn from.
        if (!p->currentChain || p->currentChain->size() < 2) continue;
        // One member left out of registeredPieces is enough to hold the group, and that member is
        // returned rather than the carried bead, so the caller gets the piece that would stay
        // behind.
        for (const engine::Ref<Piece>& member : *p->currentChain) {
            if (member && !Carries(member.Get())) return member.Get();
        }
        if (!HangsTogetherOnMine(*p->currentChain)) return p;
    }
    // Now the other way round: walk the cells of the group's own tracks and look for occupants it
    // does not carry. A cell that also touches a track outside the group is passed over, as its
    // piece still has a track there after the move.
    for (const engine::Ref<SplineObject>& ref : splines) {
        const SplineObject* track = ref.Get();
        if (track == nullptr) continue;
        for (const WaypointPtr& w : master->GetWaypointsForSpline(track->splineIndex)) {
            Piece* p = w->occupied ? w->piece.Get() : nullptr;
            if (p != nullptr && !Carries(p) && !offMine(w)) return p;
        }
    }
    return nullptr;
}

// A flood fill over the beads' waypoints: start at the first bead, keep adding neighbours, and see
// whether the whole chain was reached. The order of beads in the chain does not matter.
bool SplineGroup::HangsTogetherOnMine(const std::vector<engine::Ref<Piece>>& chain) const {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return true;
    auto corner = [](const engine::Ref<Piece>& b) -> WaypointPtr {
        const PieceMover* m = b ? b->pieceMover.Get() : nullptr;
        return m != nullptr && !m->cornerWaypoints.empty() ? m->cornerWaypoints.front() : nullptr;
    };
    // Neighbours along one of this group's tracks, through a junction too.
    auto alongMine = [&](const WaypointPtr& a, const WaypointPtr& b) {
        // All waypoints at a's place are tried, because the link that leads to b may belong to
        // another spline meeting there. Only links of this group's splines count, and a linked
        // waypoint matches b by distance, not identity, so b may also stand on a different spline
        // of the junction.
        std::vector<WaypointPtr> at = master->GetNearbyWaypoints(a, a->junctionThreshold);
        at.push_back(a);
        for (const WaypointPtr& w : at) {
            const SplineObject* so = master->GetSplineByID(w->parentSplineID);
            if (so == nullptr || so->currentSplineGroup.Get() != this) continue;
            for (const WaypointLink& link : {w->previousWaypoint, w->nextWaypoint}) {
                WaypointPtr n = link.Get();
                if (n && glm::distance(n->position, b->position) < b->junctionThreshold)
                    return true;
            }
        }
        return false;
    };
    std::vector<WaypointPtr> beads;
    for (const engine::Ref<Piece>& b : chain) {
        // Beads without a mover or a corner waypoint are left out of the count, so they cannot
        // make the chain look broken.
        if (WaypointPtr w = corner(b)) beads.push_back(w);
    }
    if (beads.size() < 2) return true;
    std::vector<WaypointPtr> reached = {beads.front()};
    // The list grows while it is walked, hence the index: push_back may reallocate and would
    // invalidate iterators. With beads A, B, C in a row, A adds B, B adds C, and 3 of 3 are
    // reached; if C neighbours neither, the loop ends at 2 and the answer is false.
    for (size_t k = 0; k < reached.size(); ++k) {
        for (const WaypointPtr& w : beads) {
            if (std::find(reached.begin(), reached.end(), w) != reached.end()) continue;
            // The track test runs from both ends, as each run follows only the links at its first
            // argument and uses the threshold of its second.
            if (PieceUtils::OneCellApart(reached[k], w) || alongMine(reached[k], w) ||
                alongMine(w, reached[k])) {
                reached.push_back(w);
            }
        }
    }
    return reached.size() == beads.size();
}

void SplineGroup::StopShakes(LevelRegistries& ld) {
    for (const engine::Ref<RotatableSplineGroup>& g : ld.CurrentRotationPivots()) {
        if (g && g->animator) g->animator->StopAtRest();
    }
    for (const engine::Ref<SlidingSplineGroup>& g : ld.CurrentSlideablePivots()) {
        if (g && g->animator) g->animator->StopAtRest();
    }
}

void SplineGroup::TakeBoard(BoardController& gm) {
    // The state changes before the registries are looked up, so the board counts as dragging even
    // when there are none and no nudge can be finished.
    gm.SetBoardState(BoardState::dragging);
    LevelRegistries* ld = gm.Registries();
    if (ld == nullptr) return;
    auto finish = [](Piece* p) {
        if (PieceMover* m = p != nullptr ? p->pieceMover.Get() : nullptr) m->FinishNudge();
    };
    for (const engine::Ref<Piece>& p : ld->CurrentPieces()) finish(p.Get());
    engine::Object* ring = ld->CurrentRing();
    // The piece under the ring is reached through the ring's first child; finish accepts null, so
    // a child without a Piece is harmless.
    if (ring != nullptr && ring->GetTransform().ChildCount() > 0) {
        finish(ring->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>());
    }
}
