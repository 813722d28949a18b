// Move execution: the move routine, its step animation, the re-marking after a step, the
// per-move reset and the hand-off of a win to the controller.
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Text.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/SplineGroup.h"
#include "shared/SaveKeys.h"
#include "track/BeadLinkSpline.h"
#include "track/DirectionUtils.h"
#include "track/PieceUtils.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace {

void SetBoardStateText(LevelRegistries* designer, const char* text) {
    if (engine::Text* label = designer != nullptr ? designer->BoardStateText() : nullptr) {
        label->text = text;
    }
}

bool OnGoal(const WaypointPtr& wp) {
    if (wp == nullptr) return false;
    if (wp->isGoal) return true;
    // The goal marks one waypoint of the point it stands on; a ring resting on another track's
    // waypoint at the same point is on the goal too.
    for (const WaypointLink& link : wp->overlappingWaypoints) {
        WaypointPtr other = link.Get();
        if (other != nullptr && other->isGoal) return true;
    }
    return false;
}

}  // namespace

// Records, for each piece with a mover, the waypoint under its first corner, by address, and the
// values that describe its heading and last turn. It is taken after SettleStep, so it tells where
// the pieces stand now, not where the step began.
std::vector<PieceMover::MoveState> PieceMover::StateOf(const std::vector<MovingPieceInfo>& step) {
    std::vector<MoveState> state;
    for (const MovingPieceInfo& entry : step) {
        const PieceMover* m = entry.piece ? entry.piece->pieceMover.Get() : nullptr;
        if (m == nullptr) continue;
        const Waypoint* at = m->cornerWaypoints.empty() ? nullptr : m->cornerWaypoints[0].get();
        state.emplace_back(reinterpret_cast<std::uintptr_t>(at), m->currentMoveDirection,
                           m->previousMoveDirection, m->previousPointTurnDirection,
                           static_cast<int>(m->previousSplineType));
    }
    return state;
}

engine::Routine PieceMover::MoveAlongSpline(SwipeDirections) {
    WaypointMaster* master = WaypointMaster::Instance();
    BeginMove();

    // A piece alone on a closed loop never meets a block. Nothing but the moving pieces changes
    // during a move and each step follows from where they stand and how they head, so a move
    // that comes back to a state it had goes round for ever; one that does not ends, however
    // long it runs (out along a track, round a loop and back).
    std::set<std::vector<MoveState>> visited;
    size_t steps = 0;

    while (true) {
        // Cleared on each pass, so that what is left after the loop is the piece that stopped the
        // last step, if one did.
        bumpedPiece = nullptr;
        if (cornerWaypoints.empty()) break;
        nextWaypoint =
            WaypointMovementCheck(cornerWaypoints[0], 0, currentMoveDirection, false, false);
        if (nextWaypoint == nullptr) break;
        if (!CornersCanStep() || !LeadingEdgeIsClear(master)) {
            // SettleStep clears firstMove, so the jiggle is for a swipe that is blocked before its
            // first step.
            if (firstMove) JigglePieces(false);
            break;
        }
        // Both run: the aim of a curved chain still turns its followers when a follower of the
        // straight step found no way.
        const bool gathered = GatherChainStep();
        const bool aimed = AimCurvedChain(master);
        if (!gathered || !aimed) {
            if (firstMove) JigglePieces(false);
            break;
        }

        co_await IteratePiecesAlongSpline(&movingPiecesInfoList);
        if (SettleStep(master)) break;

        ++steps;
        // The insert fails when the state is already known. On a closed loop of 8 waypoints, steps
        // 1 to 8 give new states and step 9 repeats that of step 1, so the piece stops one
        // waypoint past its start.
        if (!visited.insert(StateOf(movingPiecesInfoList)).second) {
            engine::Log::Warning(
                "A move of {0} ran {1} steps without meeting a block; it stops where it is.",
                GetObject().name, steps);
            bumpedPiece = nullptr;
            break;
        }
    }

    // Land and BumpPiece still read bumpedPiece and isPerpendicular, which ResetPieces clears, so
    // the reset waits for the landing. This mover's isMoving falls at once in EndMove, that of the
    // followers only in ResetPieces. The win comes last, when the landing is over.
    EndMove();
    co_await Land();
    ResetPieces();
    co_await HandOffWin();
}

void PieceMover::BeginMove() {
    isMoving = true;
    StartSlideSound();
    if (LevelRegistries* ld = Designer()) SplineGroup::StopShakes(*ld);
    // A piece swiped while still nudged by a bump leaves from its rest.
    FinishNudge();
    for (const engine::Ref<Piece>& b : *beadChain) {
        if (b && b->pieceMover) {
            b->pieceMover->isMoving = true;
            b->pieceMover->FinishNudge();
        }
    }
}

bool PieceMover::CornersCanStep() {
    // The head of a chain never steps onto a bead of its own chain; that is a block.
    if (IsHeldByOwnChain(nextWaypoint)) return false;
    // Corner 0 has already been tested by MoveAlongSpline, which got nextWaypoint from it. One
    // further corner without a way blocks the whole piece.
    for (size_t i = 1; i < cornerWaypoints.size(); ++i) {
        if (WaypointMovementCheck(cornerWaypoints[i], static_cast<int>(i), currentMoveDirection,
                                  false, false) == nullptr) {
            return false;
        }
    }
    return true;
}

bool PieceMover::LeadingEdgeIsClear(WaypointMaster* master) {
    if (master == nullptr) return true;
    // The corners lead the move; the cells of the leading edge between them are probed
    // here, one unit ahead of the piece as it now lies (its quarter turn included).
    const glm::vec3 origin = cornerWaypoints[0]->position;
    const glm::vec2 rotated = GetRotatedSize();
    const int w = static_cast<int>(rotated.x);
    const int h = static_cast<int>(rotated.y);
    std::vector<glm::vec3> probes;
    // The offsets count from corner 0 as the lower left cell. Moving up with w = 4 and h = 1
    // probes (1, 1) and (2, 1); the cells at 0 and 3 are left to the corners. An edge up to 2 long
    // has nothing between its corners, and a diagonal direction adds no probes.
    switch (currentMoveDirection) {
        case 0:
            for (int i = 1; i <= w - 2; ++i) probes.push_back(origin + glm::vec3(i, h, 0));
            break;
        case 4:
            for (int i = 1; i <= w - 2; ++i) probes.push_back(origin + glm::vec3(i, -1, 0));
            break;
        case 2:
            for (int j = 1; j <= h - 2; ++j) probes.push_back(origin + glm::vec3(w, j, 0));
            break;
        case 6:
            for (int j = 1; j <= h - 2; ++j) probes.push_back(origin + glm::vec3(-1, j, 0));
            break;
        default:
            break;
    }
    for (const glm::vec3& point : probes) {
        const std::vector<WaypointPtr> near = master->GetNearbyWaypointsFromPosition(point, 0.012f);
        // A cell with no track under it would leave the piece resting on nothing: a block, as
        // an edge of the board is, but with no one to bump.
        if (near.empty()) return false;
        for (const WaypointPtr& wp : near) {
            if (wp->occupied && !IsWaypointOwnedByPiece(wp)) {
                bumpedPiece = wp->piece;
                return false;
            }
        }
    }
    return true;
}

// The order of the entries matters, because AimCurvedChain takes the entry before a follower as
// its predecessor. Each follower looks for its way in its own direction, which in a bend differs
// from the head's. One follower without a way fails the step for all, and the list then keeps the
// entries made up to that point.
bool PieceMover::GatherChainStep() {
    movingPiecesInfoList.clear();
    movingPiecesInfoList.emplace_back(piece, cornerWaypoints[0], nextWaypoint,
                                      WaypointMaster::TrackOf(nextWaypoint), nullptr, 0.0f, 0.0f);
    if (!piece || piece->pieceType != PieceType::bead || beadChain->size() < 2) return true;
    for (size_t k = 1; k < beadChain->size(); ++k) {
        Piece* f = (*beadChain)[k].Get();
        if (f == nullptr || f == piece.Get()) continue;
        PieceMover* fm = f->pieceMover.Get();
        WaypointPtr tf;
        if (fm != nullptr && !fm->cornerWaypoints.empty()) {
            tf = fm->WaypointMovementCheck(fm->cornerWaypoints[0], 0, fm->currentMoveDirection,
                                           f->isMovePerpendicular, false);
        }
        if (tf == nullptr) return false;
        movingPiecesInfoList.emplace_back(f, fm->cornerWaypoints[0], tf,
                                          WaypointMaster::TrackOf(tf), nullptr, 0.0f, 0.0f);
    }
    return true;
}

bool PieceMover::AimCurvedChain(WaypointMaster* master) {
    // A chain lying along a curve starts with its followers aimed at their predecessors'
    // cells rather than in the head's direction.
    if (!(firstMove && CurvedChainCheck(PieceList(*beadChain)) && !isPerpendicular &&
          AllParallelNow(movingPiecesInfoList))) {
        return true;
    }
    for (size_t k = 1; k < movingPiecesInfoList.size(); ++k) {
        MovingPieceInfo& entry = movingPiecesInfoList[k];
        Piece* f = entry.piece.Get();
        if (f == nullptr || f == piece.Get() || !f->pieceMover) continue;
        PieceMover& fm = *f->pieceMover;
        const glm::vec3 a = entry.origin->position;
        const glm::vec3 b = movingPiecesInfoList[k - 1].origin->position;
        SwipeDirections pair = CardinalPairFromPositions({a.x, a.y}, {b.x, b.y}, 0.001f, 0.2f);
        int dir = pair.primary;
        // On a diagonal the follower takes the part it is not already heading in: from (0, 0) to
        // (1, 0.3) the pair is 0 and 2, so a bead heading up (0) is turned right (2), and one
        // heading elsewhere gets 0.
        if (pair.secondary && fm.currentMoveDirection == dir) dir = *pair.secondary;
        WaypointPtr tf;
        if (!fm.cornerWaypoints.empty()) {
            tf = fm.WaypointMovementCheck(fm.cornerWaypoints[0], 0, dir, f->isMovePerpendicular,
                                          false);
        }
        if (tf == nullptr) return false;
        if (master != nullptr) {
            // The origin moves to the waypoint at the same place on the target's track, because
            // IteratePiecesAlongSpline compares the t of origin and target, which has to be
            // measured along one spline.
            for (const WaypointPtr& w : master->GetNearbyWaypoints(entry.origin, 0.001f)) {
                if (w->parentSplineID == tf->parentSplineID) entry.origin = w;
            }
        }
        fm.currentMoveDirection = dir;
        entry.target = tf;
        entry.splineObj = WaypointMaster::TrackOf(tf);
    }
    return true;
}

bool PieceMover::SettleStep(WaypointMaster* master) {
    // The slot a mini drops into: read before the mini's cells are marked over it.
    Piece* filledSlot = coupled && nextWaypoint ? nextWaypoint->piece.Get() : nullptr;
    if (coupled) CouplePieces(nextWaypoint);
    // The old cells of all the moving pieces are released by now, so a follower can take the
    // head's former cell without a later release emptying it.
    for (MovingPieceInfo& entry : movingPiecesInfoList) {
        if (entry.piece && entry.piece->pieceMover) {
            entry.piece->pieceMover->HandleWaypoints(entry.target, entry.splineObj.Get());
        }
    }
    if (coupled) {
        // A mini hides inside its slot: the slot, now a normal piece, holds the cells, so
        // a later bump names the piece that can be seen.
        if (master != nullptr && filledSlot != nullptr &&
            piece->pieceShape != PieceShape::octogon) {
            // Released before the slot is marked, as both lists can name the same waypoint and the
            // later call decides.
            for (const WaypointPtr& w : occupiedWaypoints) {
                master->SetWaypointOccupied(w, false, nullptr);
            }
            std::vector<WaypointPtr> slotCells;
            if (filledSlot->pieceMover) slotCells = filledSlot->pieceMover->occupiedWaypoints;
            if (slotCells.empty()) slotCells.push_back(nextWaypoint);
            for (const WaypointPtr& w : slotCells) {
                master->SetWaypointOccupied(w, true, filledSlot);
            }
        }
        return true;
    }
    for (MovingPieceInfo& entry : movingPiecesInfoList) {
        if (entry.piece && entry.piece->pieceMover) entry.piece->pieceMover->firstMove = false;
    }
    return false;
}

void PieceMover::EndMove() {
    // The values -1 and Straight stand for no earlier step, so that the next move does not start
    // with the last turn of this one.
    previousPointTurnDirection = -1.0f;
    previousMoveDirection = -1.0f;
    previousSplineType = SplineType::Straight;
    isMoving = false;
    isHeadOfChain = false;
    StopSlideSound();
}

engine::Routine PieceMover::Land() {
    // A mini that dropped into its slot makes no landing of its own.
    if (coupled) co_return;
    engine::Object* pivotObject = piece ? piece->pivot.Get() : nullptr;
    const bool bumped = static_cast<bool>(bumpedPiece);
    if (pivotObject != nullptr) {
        // The push is larger after a bump. The tween is not awaited: it takes 0.1 seconds, and the
        // shortest wait below is 0.125.
        Overshoot(pivotObject->GetTransform().Position(), *pivotObject, bumped ? 0.15f : 0.07f);
    }
    if (bumped) {
        BumpPiece();
        co_await engine::WaitForSeconds{0.2f};
        co_await engine::WaitForSeconds{0.125f};
    } else {
        PlaySound(ac_land, 1.0f, engine::Random::Range(0.92f, 1.07f));
        co_await engine::WaitForSeconds{0.125f};
    }
}

engine::Routine PieceMover::HandOffWin() {
    if (!isRing || cornerWaypoints.empty() || !OnGoal(cornerWaypoints[0])) co_return;

    BoardController* gm = gameManager.Get();
    if (gm == nullptr) {
        engine::Log::Error("The ring reached the goal with no game controller to report to.");
        co_return;
    }
    // A reset or a step pressed while the winning move ran already replaces this level; the
    // win would celebrate, save and step from a board that is going.
    if (gm->LevelBeingReplaced()) {
        engine::Log::Info("The ring reached the goal as the level was being replaced: no win.");
        co_return;
    }
    LevelRegistries* designer = Designer();
    gm->SetWon(true);
    gm->SetBoardState(BoardState::pause);
    SetBoardStateText(designer, "Pause");
    co_await StartRoutine(gm->Celebrate(engine::Ref<PieceMover>(this)));
    gm = gameManager.Get();
    // A play-test's win is only seen: the level being edited keeps its place and the progress.
    if (gm == nullptr || gm->HoldsLevel()) co_return;
    designer = Designer();
    gm->SaveProgress();

    bool asked = false;
    if (engine::SaveStore::Exists(SaveKeys::kReviewAsked)) {
        asked = engine::SaveStore::LoadBool(SaveKeys::kReviewAsked, false);
    } else {
        engine::SaveStore::Save(SaveKeys::kReviewAsked, false);
    }

    if (designer != nullptr && gm->CurrentWorld() != nullptr &&
        gm->CurrentWorld() == designer->BonusWorld()) {
        co_await engine::WaitForSeconds{1.5f};
        gm->HomeButton();
        co_return;
    }
    const int linearIndex = gm->CalculateLinearIndex();
    if (linearIndex + 1 >= gm->CalculateLevelTotal()) {
        StartRoutine(gm->EndGameScreen());
        co_return;
    }
    if (linearIndex == 30 && !asked) {
        co_await engine::WaitForSeconds{1.0f};
        gm = gameManager.Get();
        if (gm == nullptr) co_return;
        gm->ReviewPopUp();
        engine::SaveStore::Save(SaveKeys::kReviewAsked, true);
        co_return;
    }
    gm->IncrementLevel(1, 0.0f, false);
}

engine::Routine PieceMover::IteratePiecesAlongSpline(std::vector<MovingPieceInfo>* movingPieces) {
    WaypointMaster* master = WaypointMaster::Instance();
    currentTs.clear();
    for (MovingPieceInfo& entry : *movingPieces) {
        currentTs.push_back(FindTValue(entry.origin));
        entry.targetT = FindTValue(entry.target);
        entry.targetSplineObj = WaypointMaster::TrackOf(entry.target);
        entry.splineLength = 0.0f;
        if (entry.targetSplineObj && entry.targetSplineObj->splineContainer) {
            entry.splineLength = entry.targetSplineObj->splineContainer->GetSpline().Length();
        }
        if (entry.piece && entry.piece->pieceMover) {
            entry.piece->pieceMover->currentMoveDirection =
                DirectionUtils::DirectionBetween(entry.origin->position, entry.target->position);
        }
    }
    allArrived = false;
    guard = LoopGuard(0.25f, 200000);
    LevelRegistries* designer = Designer();

    while (!allArrived && guard.Tick()) {
        allArrived = true;
        const bool several = movingPieces->size() > 1;
        for (size_t k = 0; k < movingPieces->size(); ++k) {
            MovingPieceInfo& entry = (*movingPieces)[k];
            float& t = currentTs[k];
            if (std::fabs(entry.targetT - t) <= 0.001f) continue;
            allArrived = false;
            float speed = worldSpeed;
            if (entry.targetSplineObj &&
                entry.targetSplineObj->splineType == SplineType::RightAngle && several) {
                speed *= 1.5f;
            }
            const float delta = speed / entry.splineLength * engine::Time::SmoothDeltaTime();
            if (std::fabs(entry.targetT - t) <= delta) {
                t = entry.targetT;
            } else {
                t += entry.targetT > t ? delta : -delta;
            }
            engine::Object* pivotObject = entry.piece ? entry.piece->pivot.Get() : nullptr;
            if (pivotObject != nullptr && entry.targetSplineObj &&
                entry.targetSplineObj->splineContainer) {
                pivotObject->GetTransform().SetPosition(
                    entry.targetSplineObj->splineContainer->EvaluatePosition(t));
            }
        }
        if (designer != nullptr) {
            for (const engine::Ref<BeadLinkSpline>& link : designer->BeadLinks()) {
                if (link) link->UpdateSpline();
            }
        }
        co_await engine::NextFrame{};
    }

    for (MovingPieceInfo& entry : *movingPieces) {
        if (!entry.piece) continue;
        if (engine::Object* pivotObject = entry.piece->pivot.Get()) {
            pivotObject->GetTransform().SetPosition(entry.target->position);
        }
        if (master != nullptr && entry.piece->pieceMover) {
            for (const WaypointPtr& w : entry.piece->pieceMover->occupiedWaypoints) {
                master->SetWaypointOccupied(w, false, nullptr);
            }
        }
    }
}

void PieceMover::HandleWaypoints(const WaypointPtr&, SplineObject* currentSO) {
    cornerWaypoints = PieceUtils::FindNearestWaypoints(GetCornerPositions(), occupiedThreshold);
    occupiedWaypoints = PieceUtils::FindNearestWaypoints(GetOccupiedPositions(), occupiedThreshold);
    if (WaypointMaster* master = WaypointMaster::Instance()) {
        for (const WaypointPtr& w : occupiedWaypoints)
            master->SetWaypointOccupied(w, true, piece.Get());
    }
    previousMoveDirection = static_cast<float>(currentMoveDirection);
    TakeTurnOf(currentSO);
    ParentPiece();
}

void PieceMover::TakeTurnOf(const SplineObject* track) {
    if (track != nullptr &&
        (track->splineType == SplineType::RightAngle || track->splineType == SplineType::UTurn)) {
        previousPointTurnDirection = static_cast<float>(track->turnDirection);
        previousSplineType = track->splineType;
    } else {
        previousPointTurnDirection = -1.0f;
        previousSplineType = SplineType::Straight;
    }
}

void PieceMover::ResetPieces() {
    if (piece) piece->isMovePerpendicular = false;
    bumpedPiece = nullptr;
    isPerpendicular = false;
    isHeadOfChain = false;
    firstMove = false;
    previousMoveDirection = -1.0f;
    // The list can be empty for a piece that moved alone, which is why this mover's own marks are
    // cleared above and not left to the loop. The chain itself stays filled.
    for (const engine::Ref<Piece>& b : *beadChain) {
        if (!b || !b->pieceMover) continue;
        PieceMover& m = *b->pieceMover;
        m.bumpedPiece = nullptr;
        m.isMoving = false;
        b->isMovePerpendicular = false;
        m.isHeadOfChain = false;
        m.isPerpendicular = false;
        m.previousMoveDirection = -1.0f;
        m.firstMove = false;
    }
}
