// Landing feedback: the slide loop, the overshoot and return, the bump of the piece that
// stopped a move, and the coupling of a mini or a bolt into its slot.
#include <cmath>

#include "audio/SFXPool.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/tween/NamedTween.h"
#include "pieces/BoardController.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"

namespace {

// Directions run clockwise in eighths from 0, up, so 2 is right and 4 is down; other values give
// no offset. Diagonals are not normalised: direction 1 with a push of 0.1 moves 0.1 on both axes,
// about 0.14 in all.
glm::vec2 OvershootOffset(int momentumDirection) {
    switch (momentumDirection) {
        case 0:
            return {0, 1};
        case 1:
            return {1, 1};
        case 2:
            return {1, 0};
        case 3:
            return {1, -1};
        case 4:
            return {0, -1};
        case 5:
            return {-1, -1};
        case 6:
            return {-1, 0};
        case 7:
            return {-1, 1};
        default:
            return {0, 0};
    }
}

bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-5f;
}

}  // namespace

void PieceMover::PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) const {
    if (SFXPool* pool = gameManager ? gameManager->SoundPool() : nullptr) {
        pool->Play(clip, volume, pitch);
    }
}

void PieceMover::StartSlideSound() {
    // A fade-out left running by StopSlideSound would keep pulling the volume down and then stop
    // the source under the new slide.
    slideFade.Kill();
    engine::AudioSource* source = audioSource_Sliding.Get();
    if (source == nullptr) return;
    source->SetPitch(engine::Random::Range(pitchRange.x, pitchRange.y));
    const float target = slideVolume * engine::Random::Range(volumeRange.x, volumeRange.y);
    source->SetVolume(0.0f);
    source->SetTime(engine::Random::Range(0.0f, randomStartMax));
    if (!source->IsPlaying()) source->Play();
    slideFade = engine::Tweens::Volume(*source, target, fadeInTime);
}

void PieceMover::StopSlideSound() {
    slideFade.Kill();
    engine::AudioSource* source = audioSource_Sliding.Get();
    if (source == nullptr) return;
    // The callback runs when the fade ends, so it holds a Ref and tests it again instead of
    // keeping the raw pointer.
    engine::Ref<engine::AudioSource> held(source);
    slideFade = engine::Tweens::Volume(*source, 0.0f, 0.2f).OnComplete([held] {
        if (held) held->Stop();
    });
}

engine::Tween PieceMover::Overshoot(glm::vec3 finalPosition, engine::Object& go,
                                    float pushDistance) {
    // The direction is this mover's own even when go belongs to a bumped piece, which is therefore
    // pushed along this mover's momentum.
    const glm::vec2 offset = OvershootOffset(momentumDirection) * pushDistance;
    // The push out is an instant jump; only the return is animated.
    go.GetTransform().SetPosition(finalPosition + glm::vec3(offset, 0.0f));
    return ReturnToFinalPosition(finalPosition, go);
}

engine::Tween PieceMover::ReturnToFinalPosition(glm::vec3 finalPosition, engine::Object& go) {
    return engine::NamedTweens::MoveTo(
        go, {{"position", finalPosition}, {"time", 0.1f}, {"easetype", "easeOutQuad"}});
}

void PieceMover::FinishNudge() {
    // With no nudge running, nudgeRest may be an old position, and writing it would throw the
    // piece back there.
    if (!nudge.IsActive()) return;
    nudge.Kill();
    GetTransform().SetPosition(nudgeRest);
}

void PieceMover::BumpPiece() {
    Piece* b = bumpedPiece.Get();
    if (b == nullptr) return;
    const bool beadIntoBead = piece && b->pieceType == PieceType::bead &&
                              piece->pieceType == PieceType::bead &&
                              (!isPerpendicular || beadChain->size() <= 1);
    if (beadIntoBead) {
        b->UnlockBead();
        PlaySound(ac_beadsLink, 1.0f, 1.0f);
        PlaySound(ac_bumped_small, 1.0f, 1.0f);
        b->HandleBeadCollision(piece.Get(), b, false);
    } else if (!coupled) {
        const glm::vec2 s = b->size;
        // Sizes are tested in order, so a 1x3 piece gets the large clip but a 2x3 the medium one;
        // unmatched sizes keep the small clip.
        engine::AudioClipPtr clip = ac_bumped_small;
        if (Near(s.x, 1.0f) && Near(s.y, 1.0f)) {
            clip = b->pieceType == PieceType::mini ? ac_bumped_mini : ac_bumped_small;
        } else if (Near(s.x, 2.0f) || Near(s.y, 2.0f)) {
            clip = ac_bumped_med;
        } else if (Near(s.x, 3.0f) || Near(s.y, 3.0f)) {
            clip = ac_bumped_lrg;
        }
        // Two layers: a slightly detuned one under the plain one.
        PlaySound(clip, 0.8f, engine::Random::Range(0.95f, 1.05f));
        PlaySound(clip, 1.0f, 1.0f);
    }
    // A piece bumped again before its nudge returned is nudged from where it rests.
    PieceMover* bm = b->pieceMover.Get();
    if (bm != nullptr) bm->FinishNudge();
    // Read only after FinishNudge: a position taken in mid-nudge would be stored as the rest, and
    // the piece would drift with repeated bumps.
    const glm::vec3 rest = b->GetTransform().Position();
    engine::Tween tween = Overshoot(rest, b->GetObject(), 0.1f);
    // FinishNudge moves the mover's own transform, so the nudge is recorded only when mover and
    // piece share one object.
    if (bm != nullptr && &bm->GetObject() == &b->GetObject()) {
        bm->nudge = tween;
        bm->nudgeRest = rest;
    }
}

void PieceMover::CouplePieces(const WaypointPtr& targetWaypoint) {
    // SettleStep calls this before it re-marks the cells, while the waypoint still names the slot.
    Piece* slot = targetWaypoint ? targetWaypoint->piece.Get() : nullptr;
    if (slot == nullptr || !piece) return;
    if (slot->pieceShape == PieceShape::octogon) {
        // The link goes both ways; MoveForward follows it to lock the slot again when the bolt
        // leaves, then clears both ends.
        piece->octogonSlotPiece = slot;
        slot->octogonSlotPiece = piece;
        PlaySound(ac_unlockRotator, 1.0f, 1.0f);
        slot->UnlockBoltedPivot();
    } else {
        PlaySound(ac_coupled, 1.0f, 1.0f);
        slot->UnlockShapePiece();
    }
}
