// Move start and finish: preparing a swipe's move (and a bead's chain), starting or refusing
// it, and returning the board to play when it is over.
#include "audio/SFXPool.h"
#include "engine/text/Text.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"

namespace {

void SetBoardState(PieceMover& mover, BoardState state, const char* text) {
    BoardController* gm = mover.gameManager.Get();
    if (gm == nullptr) return;
    gm->SetBoardState(state);
    LevelRegistries* designer = gm->Registries();
    if (designer == nullptr && mover.piece) designer = mover.piece->levelDesigner.Get();
    if (engine::Text* label = designer != nullptr ? designer->BoardStateText() : nullptr) {
        label->text = text;
    }
}

}  // namespace

engine::Routine PieceMover::MoveInDirection(SwipeDirections swipe) {
    if (isMoving) co_return;
    // A piece on no waypoint has nowhere to go from; the swipe is ignored.
    if (cornerWaypoints.empty() || !piece) co_return;
    firstMove = true;
    currentMoveDirection = swipe.primary;
    previousMoveDirection = static_cast<float>(swipe.primary);

    WaypointPtr testPoint = cornerWaypoints[0];
    SetUTurnWaypointsAtStart(*piece, testPoint);

    PieceMover* mover = this;
    WaypointPtr next;
    if (piece->pieceType != PieceType::bead) {
        next = WayPointMovementTwoDirectionsTest(testPoint, swipe, false, false);
    } else {
        WaypointPtr headWP =
            CreateBeadChainFromSwipe(testPoint, swipe, swipe.primary, false, false);
        auto moverAt = [this](const WaypointPtr& wp) -> PieceMover* {
            if (wp && wp->piece && wp->piece->pieceMover) return wp->piece->pieceMover.Get();
            return this;
        };
        if (moverAt(headWP)->beadChain->empty()) {
            // Nothing behind along the track: the chain may lie across the swipe.
            headWP = CreateBeadChainFromSwipe(testPoint, {(swipe.primary + 2) % 8, std::nullopt},
                                              swipe.primary, true, false);
            isPerpendicular = true;
        }
        PieceMover& head = *moverAt(headWP);
        head.currentMoveDirection = swipe.primary;
        head.isHeadOfChain = true;
        head.firstMove = true;
        next = head.WayPointMovementTwoDirectionsTest(headWP, swipe, true, false);
        // A head whose way leads into its own chain is blocked: the chain jiggles.
        if (head.IsHeldByOwnChain(next)) next = nullptr;
        if (swipe.secondary && head.currentMoveDirection == *swipe.secondary) {
            isPerpendicular = !isPerpendicular;
        }
        if (isPerpendicular) {
            for (const engine::Ref<Piece>& b : *head.beadChain) {
                if (!b || !b->pieceMover) continue;
                b->pieceMover->currentMoveDirection = head.currentMoveDirection;
                b->pieceMover->previousMoveDirection =
                    static_cast<float>(head.currentMoveDirection);
            }
        }
        for (const engine::Ref<Piece>& b : *head.beadChain) {
            if (!b || !b->pieceMover || b->pieceMover->cornerWaypoints.empty()) continue;
            SetUTurnWaypointsAtStart(*b, b->pieceMover->cornerWaypoints[0]);
        }
        const PieceList complete = *head.beadChain;
        const bool curved = CurvedChainCheck(complete);
        if (isPerpendicular && !curved) {
            if (head.piece) head.piece->isMovePerpendicular = true;
            for (const engine::Ref<Piece>& b : *head.beadChain) {
                if (b) b->isMovePerpendicular = true;
            }
        }
        for (const engine::Ref<Piece>& b : complete) {
            if (b && b->pieceMover) b->pieceMover->firstMove = true;
        }
        // A swipe that would take only part of a chain does not move it.
        if (head.piece && head.piece->currentChain &&
            head.piece->currentChain->size() != complete.size()) {
            next = nullptr;
        }
        mover = &head;
    }
    mover->MoveForward(next, swipe);
}

void PieceMover::MoveForward(const WaypointPtr& next, SwipeDirections swipe) {
    if (next == nullptr) {
        if (bumpedPiece) BumpPiece();
        JigglePieces(false);
        ResetPieces();
        return;
    }
    SetBoardState(*this, BoardState::pause, "Pause");
    if (piece && piece->isOctogonBolt && piece->octogonSlotPiece) {
        // The bolt leaves its slot: the bolted group locks again before anything moves.
        PlaySound(ac_lockRotator, 1.0f, 1.0f);
        Piece* slot = piece->octogonSlotPiece.Get();
        slot->LockBoltedPivot();
        slot->octogonSlotPiece = nullptr;
        piece->octogonSlotPiece = nullptr;
    }
    StartRoutine(MovePiece(swipe));
}

engine::Routine PieceMover::MovePiece(SwipeDirections swipe) {
    co_await MoveAlongSpline(swipe);
    // A won board stays paused for the win road, and one being replaced for its level begin.
    if (gameManager && !gameManager->Won() && !gameManager->LevelBeingReplaced()) {
        SetBoardState(*this, BoardState::play, "Play");
    }
    if (coupled && piece && piece->pieceShape != PieceShape::octogon) {
        // The mini disappears into its slot, which now stands as a normal piece in its place.
        if (engine::Transform* pivot = GetTransform().Parent()) pivot->GetObject().SetActive(false);
    } else {
        coupled = false;
    }
}
