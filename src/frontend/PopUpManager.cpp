#include "frontend/PopUpManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace {

constexpr float kSlideSeconds = 0.25f;
constexpr float kSlideDistance = 1500.0f;

float EaseOutQuad(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}

// A local-position tween: the start is read at the first update, the last update lands exactly
// on the target.
engine::Routine SlideLocal(engine::Ref<engine::Object> target, glm::vec3 to, float duration) {
    co_await engine::NextFrame{};
    if (!target) co_return;
    glm::vec3 from = target->GetTransform().LocalPosition();
    double elapsed = 0.0;
    for (;;) {
        elapsed += engine::Time::DeltaTime();
        float k = std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f);
        if (elapsed + 1e-6 >= duration) k = 1.0f;
        target->GetTransform().SetLocalPosition(k >= 1.0f ? to
                                                          : from + (to - from) * EaseOutQuad(k));
        if (k >= 1.0f) co_return;
        co_await engine::NextFrame{};
        if (!target) co_return;
    }
}

// One slide at a time: a close during the slide-in takes over from it.
void Slide(PopUp& popUp, glm::vec3 to) {
    popUp.StopAllRoutines();
    popUp.StartRoutine(
        SlideLocal(engine::Ref<engine::Object>(&popUp.GetObject()), to, kSlideSeconds));
}

}  // namespace

PopUp* PopUpManager::GeneratePopUp(const std::string& message, const std::string& yes,
                                   const std::string& no) {
    engine::Runtime& rt = engine::Runtime::Current();
    engine::Object* copy = rt.Instantiate(popUp, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    PopUp* newPopUp = copy ? copy->GetComponent<PopUp>() : nullptr;
    if (newPopUp == nullptr) {
        engine::Log::Error("PopUpManager: the pop-up template has no PopUp");
        if (copy) rt.DestroyImmediate(copy);
        return nullptr;
    }
    if (LanguageManager* lm = languageManager.Get()) {
        lm->SetLanguage({newPopUp->message, newPopUp->yes, newPopUp->no});
    }
    if (engine::Text* t = newPopUp->yes.Get()) t->text = yes;
    if (engine::Text* t = newPopUp->no.Get()) t->text = no;
    if (engine::Text* t = newPopUp->message.Get()) t->text = message;
    if (engine::RectTransform* holder = t_popUp.Get()) {
        copy->GetTransform().SetParent(&holder->GetTransform(), true);
    }
    copy->GetTransform().SetLocalPosition({0.0f, kSlideDistance, 0.0f});
    copy->GetTransform().SetLocalScale(glm::vec3(1.0f));
    Slide(*newPopUp, glm::vec3(0.0f));

    // A pop-up answers once: the first answer makes both buttons non-interactable before the
    // caller's own listeners (added after this one) act, so a second click during the slide-out
    // reaches nobody.
    engine::Ref<PopUp> self(newPopUp);
    auto answerOnce = [self] {
        if (self) StopAnswering(*self);
    };
    if (engine::Button* b = newPopUp->yesButton.Get()) b->onClick.AddListener(answerOnce);
    if (engine::Button* b = newPopUp->noButton.Get()) b->onClick.AddListener(answerOnce);
    return newPopUp;
}

void PopUpManager::ClosePopUp(engine::Object* newPopUp) {
    PopUp* closing =
        newPopUp != nullptr && !newPopUp->IsDestroyed() ? newPopUp->GetComponent<PopUp>() : nullptr;
    if (closing != nullptr) StopAnswering(*closing);
    // The dark overlay stands behind every pop-up still asking: it goes with the last of them.
    if (CanvasFadeUtility* overlay = overlayCanvasFade.Get(); overlay != nullptr && !AnyAsking()) {
        overlay->TurnOffCanvas(0.05f, 0.1f);
    }
    if (closing == nullptr) return;
    Slide(*closing, {0.0f, -kSlideDistance, 0.0f});
    engine::Runtime::Current().Destroy(newPopUp, 0.3f);
}

void PopUpManager::StopAnswering(PopUp& popUp) {
    if (engine::Button* b = popUp.yesButton.Get()) b->interactable = false;
    if (engine::Button* b = popUp.noButton.Get()) b->interactable = false;
}

bool PopUpManager::AnyAsking() const {
    engine::RectTransform* holder = t_popUp.Get();
    if (holder == nullptr) return false;
    for (engine::Transform* child : holder->GetTransform().Children()) {
        engine::Object& o = child->GetObject();
        PopUp* p = o.IsDestroyed() ? nullptr : o.GetComponent<PopUp>();
        if (p == nullptr) continue;
        const engine::Button* yes = p->yesButton.Get();
        const engine::Button* no = p->noButton.Get();
        if ((yes != nullptr && yes->interactable) || (no != nullptr && no->interactable)) {
            return true;
        }
    }
    return false;
}
