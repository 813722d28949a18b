// The controller's win: the celebration, the rate-us pop-up and the end of the game.
#include <glm/glm.hpp>

#include "audio/SFXPool.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/text/Text.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Selectable.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/EndCardTextAnim.h"
#include "frontend/LanguageManager.h"
#include "frontend/OrthoZoomPunchCurve.h"
#include "frontend/PopUp.h"
#include "frontend/PopUpManager.h"
#include "frontend/TMPRadialBurst.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "game/ReviewManagerTorvy.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"

namespace {

// Runs what follows a win: the celebration that clears the board, the rate-us pop-up and the
// closing card after the last level. Celebrate flings the pieces off, spins the turning groups and
// brings up the overlay in a newly chosen colour. The pop-up and the card lead on through
// IncrementLevel or, on one answer, through the review manager. The routines hold references, not
// bare pointers, across their waits. PunchPiecesAddedtoSplineGroups stands apart and animates
// pieces that have newly joined a group.
bool IsOctagonSlot(const Piece& p) {
    return p.pieceType == PieceType::slot && p.pieceShape == PieceShape::octogon;
}

void SetInteractable(const engine::Ref<engine::PanelGroup>& group, bool interactable) {
    if (engine::PanelGroup* g = group.Get()) g->interactable = interactable;
}

}  // namespace

// Runs in three beats: the win sound, the camera punch 0.1 seconds later, and the pieces flying
// off after another 0.3. Celebrating() reports true from the start until the overlay has been
// turned on.
engine::Routine GameManager::Celebrate(engine::Ref<PieceMover> ring_pm) {
    celebrating_ = true;
    if (SFXPool* pool = sfxPool.Get()) pool->Play(ac_win, 1.0f, 1.0f, 0.1f);
    co_await engine::WaitForSeconds{0.1f};

    if (auto* punch = GetObject().GetComponent<OrthoZoomPunchCurve>()) punch->PlayPunch();
    LevelDesigner* ld = levelDesigner.Get();
    bool anyTurningGroup = false;
    if (ld != nullptr) {
        for (const engine::Ref<RotatableSplineGroup>& g : ld->_currentRotationPivots) {
            // Empty references do not count, so the ticking sound plays only when a live group is
            // there to spin.
            anyTurningGroup = anyTurningGroup || static_cast<bool>(g);
        }
    }
    if (anyTurningGroup) {
        if (SFXPool* pool = sfxPool.Get()) pool->Play(ac_spinningticks, 1.0f, 1.0f, 0.15f);
    }
    co_await engine::WaitForSeconds{0.3f};

    // The ring leaves first, without delay. Its reference is resolved only now because the piece
    // may have gone during the waits.
    if (PieceMover* ring = ring_pm.Get()) ring->AnimatedPush(0.0f);
    ld = levelDesigner.Get();
    if (ld != nullptr) {
        // a is the next free sorting order and b the number of pieces sent off. Orders 0 to 2
        // belong to the bolts, so flying pieces begin at 4.
        int a = 4;
        int b = 0;
        engine::Transform* piecesParent =
            ld->_piecesGroup ? &ld->_piecesGroup->GetTransform() : nullptr;
        for (const engine::Ref<Piece>& ref : ld->_currentPieces) {
            Piece* p = ref.Get();
            if (p == nullptr) continue;
            // The octagon bolt stays on the board, under every piece that flies off over it.
            if (IsOctagonSlot(*p)) {
                p->MoveSortingOrder(0, 1, 2);
                continue;
            }
            // Each piece takes three orders of its own, so neighbours do not interleave: the first
            // gets 4, 5 and 6, the second 7, 8 and 9.
            p->MoveSortingOrder(a, a + 1, a + 2);
            // Out of any group first, so the groups' spin below does not carry it along.
            if (engine::Object* pivot = p->pivot.Get(); pivot != nullptr && piecesParent) {
                // Passing true keeps the world position, so the piece does not jump when its
                // parent changes.
                pivot->GetTransform().SetParent(piecesParent, true);
            }
            if (PieceMover* mover = p->pieceMover.Get()) {
                // Pieces leave 0.01 seconds apart: the first at once, the fourth after 0.03. Bolts
                // were skipped above and do not use up a place.
                mover->AnimatedPush(static_cast<float>(b) * 0.01f);
            }
            a += 3;
            b += 1;
        }

        int c = 0;
        for (const engine::Ref<RotatableSplineGroup>& ref : ld->_currentRotationPivots) {
            RotatableSplineGroup* group = ref.Get();
            if (group == nullptr) continue;
            // 600 degrees is one full turn and 240 more. LongWay is needed for that, as the
            // shortest way would drop the full turn.
            engine::Tweens::Rotate(group->GetTransform(), glm::vec3(0.0f, 0.0f, 600.0f), 1.5f,
                                   engine::RotateMode::LongWay)
                .SetDelay(static_cast<float>(c) * 0.01f);
            ++c;
        }
    }
    // The overlay that fades in now takes the next level's colour.
    ChangeColorSet();
    if (CanvasFadeUtility* overlay = overlayNewLevelFadeUtility.Get()) {
        overlay->TurnOnCanvas(1.0f, 0.0f);
    }
    celebrating_ = false;
}

// Locks the main interface and asks for a rating. Each way out has to unlock it again: the two
// failure paths do so directly and both answers do so through close. If the pop-up cannot be made,
// the game moves on to the next level as if the player had declined.
void GameManager::ReviewPopUp() {
    SetInteractable(ui_Canvas, false);
    PopUpManager* manager = popUpManager.Get();
    LanguageManager* lm = languageManager.Get();
    // The language index is checked against the list before it is used, so a negative or too large
    // value ends in the error path and not in a bad access.
    if (manager == nullptr || lm == nullptr || lm->languages == nullptr ||
        lm->currentLanguage < 0 || lm->currentLanguage >= static_cast<int>(lm->languages->size())) {
        engine::Log::Error("The rate-us pop-up has no pop-up manager or language to show");
        SetInteractable(ui_Canvas, true);
        IncrementLevel(1, 0.0f, false);
        return;
    }
    const Language& l = (*lm->languages)[static_cast<size_t>(lm->currentLanguage)];
    PopUp* popUp = manager->GeneratePopUp(l.rate_us, l.rate, l.later);
    if (popUp == nullptr) {
        SetInteractable(ui_Canvas, true);
        IncrementLevel(1, 0.0f, false);
        return;
    }
    popUp->GetTransform().SetLocalScale(glm::vec3(0.9f));
    reviewPopUp_ = popUp;

    engine::Ref<PopUp> self(popUp);
    // Shared by both answers and copied into each listener, so it stays valid after this method
    // returns. It holds the pop-up by reference and does nothing if that is already gone.
    auto close = [this, self] {
        PopUp* p = self.Get();
        if (p == nullptr) return;
        // The slide-in may still run; the slide-out takes over from where it stands.
        p->StopAllRoutines();
        engine::Tweens::LocalMove(p->GetTransform(), glm::vec3(0.0f, -1500.0f, 0.0f), 0.25f);
        // Destroyed after 0.3 seconds, just past the 0.25 of the slide-out, so the movement can
        // finish. The member is cleared at once, so OpenReviewPopUp reports none while the panel
        // is still sliding.
        engine::Destroy(&p->GetObject(), 0.3f);
        reviewPopUp_ = {};
        SetInteractable(ui_Canvas, true);
    };
    if (engine::Button* yes = popUp->yesButton.Get()) {
        yes->onClick.AddListener([this, close] {
            if (ReviewManagerTorvy* review = reviewManagerTorvy.Get()) {
                review->RequestReview();
            } else {
                IncrementLevelForward();
            }
            close();
        });
    }
    if (engine::Button* no = popUp->noButton.Get()) {
        no->onClick.AddListener([this, close] {
            IncrementLevel(1, 0.0f, false);
            close();
        });
    }
}

PopUp* GameManager::OpenReviewPopUp() const {
    return reviewPopUp_.Get();
}

// Shows the thank-you text, then moves on. The fade-in starts at 1.5 seconds, the card animation
// at 3.5, the fade-out at 4.5, and the level change at 5.5. Without the text or its animation the
// waits still run and the level still changes.
engine::Routine GameManager::EndGameScreen() {
    engine::Text* text = thankYou.Get();
    EndCardTextAnim* e =
        text != nullptr ? text->GetObject().GetComponent<EndCardTextAnim>() : nullptr;
    engine::Ref<EndCardTextAnim> card(e);
    // Looks the burst up afresh at each use, since the card may vanish during a wait. Capturing
    // card by reference works because both live in this routine's frame.
    auto letters = [&card]() -> TMPRadialBurst* { return card ? card->burst.Get() : nullptr; };

    co_await engine::WaitForSeconds{1.5f};
    if (TMPRadialBurst* b = letters()) b->FadeAll(0.0f, 1.0f, 0.5f, true, engine::Ease::Linear);
    co_await engine::WaitForSeconds{2.0f};
    if (card) card->Play();
    co_await engine::WaitForSeconds{1.0f};
    if (TMPRadialBurst* b = letters()) b->FadeAll(1.0f, 0.0f, 0.5f, false, engine::Ease::Linear);
    co_await engine::WaitForSeconds{1.0f};
    IncrementLevel(1, 0.0f, false);
    if (card) card->Stop();
    if (TMPRadialBurst* b = letters()) b->Stop();
}

void GameManager::PunchPiecesAddedtoSplineGroups() {
    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr) return;
    // Compares a group's pieces with the list kept from the last call and punches the newcomers
    // only. With A and B before and B and C now, only C is punched; A leaving has no effect.
    auto punchNew = [](SplineGroup& group) {
        for (const engine::Ref<Piece>& ref : group.registeredPieces) {
            Piece* p = ref.Get();
            if (p == nullptr) continue;
            bool wasThere = false;
            for (const engine::Ref<Piece>& old : group.previousRegisteredPieces) {
                wasThere = wasThere || old.Get() == p;
            }
            if (!wasThere && p->animator) p->animator->SetTrigger("Punch");
        }
        // Taken after the comparison, so a second call with unchanged groups punches nothing.
        group.previousRegisteredPieces = group.registeredPieces;
    };
    for (const engine::Ref<RotatableSplineGroup>& g : ld->_currentRotationPivots) {
        if (RotatableSplineGroup* group = g.Get()) punchNew(*group);
    }
    for (const engine::Ref<SlidingSplineGroup>& g : ld->_currentSlideablePivots) {
        if (SlidingSplineGroup* group = g.Get()) punchNew(*group);
    }
}

engine::Routine GameManager::CompleteLevel() {
    co_await engine::NextFrame{};
}
