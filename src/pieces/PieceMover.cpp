// Press, drag and release on a piece: a drag beyond half a unit reads as one swipe.
#include "pieces/PieceMover.h"

#include <cmath>

#include "audio/SFXPool.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"

namespace {

// The screen point (pixels, with the depth from the camera in z) on the board, through the
// scene's main camera; without one the pixels are taken as they are.
glm::vec3 ScreenToWorld(const glm::vec3& screen) {
    if (const engine::Camera* cam = engine::Camera::Main()) return cam->ScreenToWorldPoint(screen);
    return {screen.x, screen.y, 0.0f};
}

}  // namespace

void PieceMover::PlaySound(const engine::AudioClipPtr& clip) const {
    BoardController* gm = gameManager.Get();
    if (gm == nullptr) return;
    if (SFXPool* pool = gm->SoundPool()) pool->Play(clip, 1.0f, 1.0f, 0.0f);
}

LevelRegistries* PieceMover::Designer() const {
    if (piece && piece->levelDesigner) return piece->levelDesigner.Get();
    if (gameManager) return gameManager->Registries();
    return nullptr;
}

bool PieceMover::InPlay() const {
    const BoardController* gm = gameManager.Get();
    return gm != nullptr && gm->CurrentBoardState() == BoardState::play;
}

glm::vec3 PieceMover::GetTouchPosition(const engine::PointerEventData& data) const {
    // Each finger is measured by its own event: with two fingers down, the first finger's
    // position says nothing about the second finger's swipe.
    return ScreenToWorld({data.position, camDistance});
}

void PieceMover::OnPointerDown(engine::PointerEventData& data) {
    beginSwipePosition = GetTouchPosition(data);
    if (InPlay()) PlaySound(ac_tap);
}

void PieceMover::OnDrag(engine::PointerEventData& data) {
    if (!InPlay()) return;
    Piece* p = piece.Get();
    if (isRing) {
        if (auto* ring = dynamic_cast<RingPiece*>(p)) {
            if (engine::Object* dot = ring->tutorialDot.Get()) engine::Destroy(dot);
        }
    }

    glm::vec3 at = GetTouchPosition(data);
    if (!(glm::distance(at, beginSwipePosition) > dragDistance) || isDragging) return;
    isDragging = true;
    if (p == nullptr) return;

    if ((p->pieceType == PieceType::slot && p->slotEmpty) || p->isLocked) {
        JigglePieces(true);
        return;
    }
    if ((p->size.x > 1.0f || p->size.y > 1.0f) && cornerWaypoints.size() < 2) {
        JigglePieces(false);
        return;
    }

    // The direction is read in pixels, from where the press began on the screen.
    glm::vec2 drag = data.position - data.pressPosition;
    float length = glm::length(drag);
    glm::vec3 dragVector = length > 0.0f ? glm::vec3(drag / length, 0.0f) : glm::vec3(0.0f);
    SwipeDirections directions = GetDragDirection(dragVector);
    if (p->pieceMover) StartRoutine(MoveInDirection(directions));
}

void PieceMover::OnPointerUp(engine::PointerEventData&) {
    isDragging = false;
}

PieceMover::SwipeDirections PieceMover::GetDragDirection(glm::vec3 dragVector) {
    float ax = std::abs(dragVector.x);
    float ay = std::abs(dragVector.y);
    SwipeDirections out;
    if (ax > ay) {
        out.primary = dragVector.x > 0.0f ? 2 : 6;
        if (ay / ax > 0.6f) out.secondary = dragVector.y > 0.0f ? 0 : 4;
    } else {
        out.primary = dragVector.y > 0.0f ? 0 : 4;
        // A zero drag has no side to lean to.
        if (ay > 0.0f && ax / ay > 0.6f) out.secondary = dragVector.x > 0.0f ? 2 : 6;
    }
    return out;
}

void PieceMover::JigglePieces(bool isLocked) {
    Piece* p = piece.Get();
    if (p != nullptr) {
        if (engine::Animator* a = p->animator.Get()) a->SetTrigger("Jiggle");
    }
    PlaySound(isLocked ? ac_locked : ac_stuck);
    if (p == nullptr || !p->currentChain || p->currentChain->size() < 2) return;
    for (const engine::Ref<Piece>& member : *p->currentChain) {
        Piece* mp = member.Get();
        if (mp == nullptr) continue;
        if (engine::Animator* a = mp->animator.Get()) a->SetTrigger("Jiggle");
    }
}
