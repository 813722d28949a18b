/*
 * Decides when the game has come to rest, by stepping frames until nothing is under way that a
 * player would wait for. A SettleWatch keeps references to the objects that can be busy and names
 * the first activity it finds; an empty name means rest. Once nothing moves, a pop-up awaiting an
 * answer counts as rest, and otherwise the board's own state decides. Settle repeats this check
 * before each frame and gives up at a frame limit.
 */
#include "driver/DriverSettle.h"

#include <glm/glm.hpp>

#include "driver/Driver.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Selectable.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/PopUp.h"
#include "frontend/SceneFader.h"
#include "frontend/StartUpManager.h"
#include "game/GameManager.h"
#include "game/ReviewManagerTorvy.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"

namespace torvy::drive {
namespace {

template <typename T>
bool Active(const engine::Ref<T>& ref) {
    // The reference is tested first, because the lists are kept between frames and an object may
    // have gone since.
    return ref && ref->GetObject().ActiveInHierarchy();
}

template <typename T>
void Keep(engine::Runtime& rt, std::vector<engine::Ref<T>>& refs) {
    refs.clear();
    for (T* found : rt.FindObjectsOfType<T>(true)) refs.emplace_back(found);
}

const char* BoardStateText(BoardState state) {
    switch (state) {
        case BoardState::initialize:
            return "the board initialising";
        case BoardState::play:
            return "the board in play";
        case BoardState::pause:
            return "the board paused";
        case BoardState::dragging:
            return "a group held by the finger";
        case BoardState::win:
            return "the board won";
    }
    return "the board";
}

}  // namespace

bool PopUpAnswers(const PopUp& popUp) {
    if (popUp.IsDestroyed()) return false;
    const engine::Button* yes = popUp.yesButton.Get();
    const engine::Button* no = popUp.noButton.Get();
    // One button that can be pressed is enough, so a pop-up with a single answer counts too.
    return (yes != nullptr && yes->interactable) || (no != nullptr && no->interactable);
}

bool PopUpWaits(const PopUp& popUp) {
    // A pop-up rests at its parent's origin: at a local y of 0.4 it waits for the player, at 12 it
    // is still on its way.
    return PopUpAnswers(popUp) && popUp.GetObject().ActiveInHierarchy() &&
           glm::length(popUp.GetTransform().LocalPosition()) < 0.5f;
}

void SettleWatch::Refresh(engine::Runtime& rt) {
    // Searching the scene for every type is costly, so the lists are kept while the object count
    // stands still. Without a GameManager, as in the menu, they are rebuilt at each call.
    if (game_ && objectCount_ == rt.ObjectCount()) return;
    objectCount_ = rt.ObjectCount();
    game_ = rt.FindObjectOfType<GameManager>();
    Keep(rt, startUps_);
    Keep(rt, movers_);
    Keep(rt, animators_);
    Keep(rt, discs_);
    Keep(rt, sliders_);
    Keep(rt, reviews_);
    Keep(rt, panels_);
    Keep(rt, popUps_);
}

// The order of the checks settles which reason is reported when several things run: a pop-up
// sliding in during the celebration is reported as "the celebration".
const char* SettleWatch::Running() {
    SceneFader* fader = SceneFader::Instance();
    if (fader != nullptr &&
        (fader->CurrentPhase() != SceneFader::Phase::Idle || fader->IsTransitioning())) {
        return "a scene fade";
    }
    for (const auto& s : startUps_) {
        if (Active(s)) return "the boot sequence";
    }
    if (GameManager* gm = game_.Get(); gm != nullptr && gm->GetObject().ActiveInHierarchy()) {
        if (gm->LevelBeginRoutine().IsRunning() || gm->LevelChangePending()) {
            return "a level change";
        }
        if (gm->Celebrating()) return "the celebration";
    }
    for (const auto& r : reviews_) {
        if (Active(r) && r->RunningReviews() > 0) return "a store review";
    }
    for (const auto& m : movers_) {
        if (Active(m) && m->isMoving) return "a move";
    }
    for (const auto& a : animators_) {
        if (a && a->IsActiveAndEnabled() && a->IsPlaying()) return "a wobble or shake";
    }
    for (const auto& g : discs_) {
        if (Active(g) && g->IsRotating()) return "a turning group";
    }
    for (const auto& g : sliders_) {
        if (Active(g) && g->IsSliding()) return "a sliding group";
    }
    for (const auto& p : panels_) {
        if (Active(p) && p->Fading()) return "a panel fade";
    }
    for (const auto& p : popUps_) {
        // Covers both a pop-up that is away from its resting place and one whose buttons cannot be
        // pressed yet.
        if (Active(p) && !PopUpWaits(*p)) return "a pop-up on its way";
    }
    return nullptr;
}

std::string SettleWatch::WaitingFor(engine::Runtime& rt) {
    Refresh(rt);
    if (const char* running = Running()) return running;
    GameManager* gm = game_.Get();
    // A scene without a board (the menu) has come to rest once nothing runs.
    if (gm == nullptr || !gm->GetObject().ActiveInHierarchy()) return {};
    // Checked before the win and the board state, since nothing goes on until the player answers,
    // even with the board paused or won.
    for (const auto& p : popUps_) {
        if (Active(p) && PopUpWaits(*p)) return {};
    }
    // A play-test's win leads nowhere: once celebrated, the board waits for the author.
    if (gm->win && gm->holdLevel) return {};
    // The win road leads on through waits of its own to the next level, home or the end card.
    if (gm->win) return "the win";
    if (gm->currentBoardState != BoardState::play) return BoardStateText(gm->currentBoardState);
    return {};
}

bool Driver::Settle(float maxSeconds, int& frames, std::string* waitingFor) {
    // The limit is in frames of game time, rounded down: 2.5 seconds at 60 frames a second allow
    // 150 steps.
    const int limit = static_cast<int>(maxSeconds * static_cast<float>(options_.fps));
    frames = 0;
    SettleWatch watch;
    for (;;) {
        // Checking before stepping means a scene already at rest costs no frames, and the outcome
        // of the last allowed step is still looked at.
        std::string what = watch.WaitingFor(Runtime());
        if (what.empty()) return true;
        if (frames >= limit) {
            if (waitingFor != nullptr) *waitingFor = what;
            return false;
        }
        StepFrames(1);
        ++frames;
    }
}

}  // namespace torvy::drive
