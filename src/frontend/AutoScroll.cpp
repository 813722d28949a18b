#include "frontend/AutoScroll.h"

namespace {

engine::Transform* Content(const engine::Ref<engine::ScrollRect>& scrollRect) {
    engine::ScrollRect* view = scrollRect.Get();
    if (view == nullptr) return nullptr;
    engine::RectTransform* content = view->content.Get();
    return content ? &content->GetTransform() : nullptr;
}

}  // namespace

void AutoScroll::TurnOnAutoScroll() {
    autoScroll = true;
    if (engine::Transform* content = Content(scrollRect)) {
        content->SetLocalPosition({content->LocalPosition().x, 0.0f, 0.0f});
    }
}

void AutoScroll::Update() {
    if (!autoScroll) return;
    // The step is per frame, as the credits were timed at the menu's steady 60 frames a second.
    if (engine::Transform* content = Content(scrollRect)) {
        glm::vec3 p = content->LocalPosition();
        content->SetLocalPosition({p.x, p.y + speed, 0.0f});
    }
}
