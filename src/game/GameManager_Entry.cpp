// The level entry animation: pieces, goal and ring pop in, the track shadow fades in.
#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "audio/SFXPool.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/NamedTween.h"
#include "engine/tween/Tween.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"
#include "track/TrackShadow.h"
#include "track/WorldShadowOffset.h"

namespace {

// Plays the entrance of a level as routines that wait between steps: the pieces pop up one by one
// with notes, then goal, ring and bead links follow. Other routines here spawn the tutorial dot
// and fade a material, and AddTrackShadows builds the shadow objects drawn with m_trackSpline. The
// routines reach the scene through levelDesigner and its lists. Since objects can go away during a
// wait, references are looked up or tested again after it.
constexpr int kMaxNoteDraws = 64;
// A track's shadow lies where a piece's shadow lies from its piece at full size.
constexpr glm::vec3 kTrackShadowOffset{0.09f, -0.09f, 0.0f};

// Scales all three axes to the same target s from whatever scale the object has now. The delay
// entry is added only when it is above zero.
void PopTo(engine::Object& object, float s, float time, float delay = 0.0f) {
    engine::TweenArgs args{
        {"x", s}, {"y", s}, {"z", s}, {"time", time}, {"easetype", "easeinoutquad"}};
    if (delay > 0.0f) args.insert_or_assign("delay", engine::TweenArg(delay));
    engine::NamedTweens::ScaleTo(object, args);
}

}  // namespace

engine::Routine GameManager::AnimatePieces() {
    co_await engine::WaitForSeconds{0.5f};
    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr) co_return;
    for (const engine::Ref<SlidingSplineGroup>& g : ld->_currentSlideablePivots) {
        if (g) g->FadeInBox();
    }
    int counter = 0;
    // The loop suspends after each piece, so it walks a copy that stays valid if the designer's
    // list changes meanwhile.
    std::vector<engine::Ref<Piece>> pieces = ld->_currentPieces;
    for (const engine::Ref<Piece>& ref : pieces) {
        Piece* piece = ref.Get();
        if (piece == nullptr) continue;
        PopTo(piece->GetObject(), piece->pieceType == PieceType::mini ? miniPieceSize : pieceSize,
              0.25f);
        // Every second piece sounds, starting with the first: five pieces give three notes, 0.2
        // seconds apart. Missing pieces neither count nor take up time.
        if (counter % 2 == 0) PlayPieceNote(0.0f);
        ++counter;
        co_await engine::WaitForSeconds{0.1f};
    }
    // The designer may have been destroyed during the waits, so the earlier pointer is not reused.
    ld = levelDesigner.Get();
    if (ld == nullptr) co_return;
    for (const engine::Ref<RotatableSplineGroup>& g : ld->_currentRotationPivots) {
        if (g) g->PopInBullsEye();
    }
    if (engine::Object* goal = ld->_currentGoal.Get()) PopTo(*goal, goalSize, 0.2f);
    // The ring starts 0.1 seconds after the goal, and the note below has the same delay so that it
    // sounds with the ring.
    if (engine::Object* ring = ld->_currentRing.Get()) PopTo(*ring, pieceSize, 0.2f, 0.1f);
    PlayPieceNote(0.1f);
    // The links the board rebuild made wait at zero length: they grow with the pieces.
    for (const engine::Ref<BeadLinkSpline>& link : ld->beadLinksList) {
        CustomSplineExtrude* tube = link ? link->customSplineExtrude.Get() : nullptr;
        if (tube == nullptr) continue;
        engine::Ref<CustomSplineExtrude> held(tube);
        // The tween outlives this routine, so it holds a reference and tests it at each step. It
        // grows the end of the range from its present value to 1, while the start is set to 0.
        engine::Tweens::Float(tube->Range().y, 1.0f, 0.15f, [held](float v) {
            if (held) held->SetRange({0.0f, v});
        }).SetTarget(*tube);
    }
}

// Picks a random clip other than the one played last, by drawing again on a repeat. With eight
// clips a draw repeats one time in eight, so a second draw is seldom needed.
void GameManager::PlayPieceNote(float delay) {
    int count = static_cast<int>(quarterNotes.size());
    if (count < 1) return;
    // With one clip no draw can differ from the last note: stop drawing after a bounded number.
    int i = engine::Random::Range(0, count);
    int draws = 1;
    while (i == previousNote && draws < kMaxNoteDraws) {
        i = engine::Random::Range(0, count);
        ++draws;
    }
    if (i == previousNote) {
        engine::Log::Error(
            "No entry note other than the last in {0} draws of {1} clips: playing {2}", draws,
            count, i);
    }
    // Remembered even when no pool is there to play the note, so the next pick still avoids it.
    previousNote = i;
    if (SFXPool* pool = sfxPool.Get()) {
        pool->Play(quarterNotes[static_cast<size_t>(i)], 0.2f, 1.0f, delay);
    }
}

engine::Routine GameManager::SpawnTutorialDot() {
    co_await engine::WaitForSeconds{1.0f};
    if (!tutorialDot) co_return;
    // Kept in a member as well as handed to the ring, so both the controller and the ring piece
    // can reach the same dot.
    currentTutorialDot =
        engine::Instantiate(tutorialDot, glm::vec3(0.0f, 0.0f, -1.0f), glm::quat(1, 0, 0, 0));
    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr) co_return;
    if (engine::Object* pivot = ld->_currentRing.Get();
        pivot != nullptr && pivot->GetTransform().ChildCount() > 0) {
        if (auto* ring = pivot->GetTransform().GetChild(0)->GetObject().GetComponent<RingPiece>()) {
            ring->tutorialDot = currentTutorialDot;
        }
    }
}

// Fades the alpha from that of the start colour to toAlpha while red, green and blue stay put. The
// material is passed by value, so this routine keeps it alive across its waits. Until the delay is
// over the material keeps its former colour.
engine::Routine GameManager::FadeInMaterial(std::shared_ptr<engine::Material> material,
                                            engine::Color from, float toAlpha, float duration,
                                            float delay) {
    co_await engine::WaitForSeconds{delay};
    if (!material) co_return;
    material->color = from;
    engine::Color end(from.x, from.y, from.z, toAlpha);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        // Progress is the share of the duration that has passed: 0.1 of 0.5 seconds gives 0.2, so
        // a fade from alpha 0 to 0.5 stands at 0.1.
        float k = std::clamp(elapsed / duration, 0.0f, 1.0f);
        material->color = from + (end - from) * k;
        elapsed += engine::Runtime::Current().GetClock().deltaTime;
        co_await engine::NextFrame{};
    }
    // The loop ends without having drawn the full value, so the end colour is set exactly here. A
    // duration of zero skips the loop and lands here at once.
    material->color = end;
}

void GameManager::AddTrackShadows() {
    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr || !m_trackSpline) return;
    for (const engine::Ref<SplineObject>& ref : ld->_drawableSplines) {
        SplineObject* track = ref.Get();
        CustomSplineExtrude* tube = track != nullptr ? track->_customSplineExtrude.Get() : nullptr;
        if (tube == nullptr) continue;
        auto* filter = tube->GetComponent<engine::MeshFilter>();
        auto* renderer = tube->GetComponent<engine::MeshRenderer>();
        if (filter == nullptr || renderer == nullptr) continue;
        // The shadow follows the tube's own mesh, so it grows with the track as it is drawn on,
        // and goes with the track when the level is cleared.
        engine::Object& shadow = engine::CreateObject("Track Shadow");
        // Passing false keeps the local transform, so the shadow takes on the tube's own position,
        // rotation and scale.
        shadow.GetTransform().SetParent(&tube->GetTransform(), false);
        shadow.GetTransform().SetLocalPosition(kTrackShadowOffset);
        shadow.AddComponent<engine::MeshFilter>();
        auto& follow = shadow.AddComponent<TrackShadow>();
        // The source mesh must be set before Refresh is called below.
        follow.source = filter->mesh;
        shadow.AddComponent<WorldShadowOffset>().offset = kTrackShadowOffset;
        follow.Refresh();
        auto& shade = shadow.AddComponent<engine::MeshRenderer>();
        // All shadows share this one material, so a single fade of m_trackSpline shows them
        // together.
        shade.material = m_trackSpline;
        shade.sortingLayerName = renderer->sortingLayerName;
        // One step below the tube in the same sorting layer, so the shadow is drawn behind its
        // track.
        shade.sortingOrder = renderer->sortingOrder - 1;
    }
}
