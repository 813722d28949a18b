#include "pieces/SplineGroup.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/BeadLinkSpline.h"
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

Piece* SplineGroup::HeldBackBy() const {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return nullptr;
    auto mine = [master, this](const WaypointPtr& w) {
        const SplineObject* so = master->GetSplineByID(w->parentSplineID);
        return so != nullptr && so->currentSplineGroup.Get() == this;
    };
    // Whether a waypoint or one at that very point lies on this group's tracks, and whether one
    // lies off them.
    auto onMine = [&](const WaypointPtr& w) {
        const std::vector<WaypointPtr> here = master->GetNearbyWaypoints(w, 0.01f);
        return mine(w) || std::any_of(here.begin(), here.end(), mine);
    };
    auto offMine = [&](const WaypointPtr& w) {
        const std::vector<WaypointPtr> here = master->GetNearbyWaypoints(w, 0.01f);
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
        if (!p->currentChain) continue;
        for (const engine::Ref<Piece>& member : *p->currentChain) {
            if (member && !Carries(member.Get())) return member.Get();
        }
    }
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

void SplineGroup::StopShakes(LevelDesigner& ld) {
    for (const engine::Ref<RotatableSplineGroup>& g : ld._currentRotationPivots) {
        if (g && g->animator) g->animator->StopAtRest();
    }
    for (const engine::Ref<SlidingSplineGroup>& g : ld._currentSlideablePivots) {
        if (g && g->animator) g->animator->StopAtRest();
    }
}

void SplineGroup::TakeBoard(GameManager& gm) {
    gm.currentBoardState = BoardState::dragging;
    LevelDesigner* ld = gm.levelDesigner.Get();
    if (ld == nullptr) return;
    auto finish = [](Piece* p) {
        if (PieceMover* m = p != nullptr ? p->pieceMover.Get() : nullptr) m->FinishNudge();
    };
    for (const engine::Ref<Piece>& p : ld->_currentPieces) finish(p.Get());
    engine::Object* ring = ld->_currentRing.Get();
    if (ring != nullptr && ring->GetTransform().ChildCount() > 0) {
        finish(ring->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>());
    }
}
