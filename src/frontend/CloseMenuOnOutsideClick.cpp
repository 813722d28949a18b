/*
 * Hides an open menu and brings its button back when a press lands outside it, checked every
 * frame.
 */
#include "frontend/CloseMenuOnOutsideClick.h"

#include "engine/input/Input.h"

void CloseMenuOnOutsideClick::Update() {
    engine::Object* root = menuRoot.Get();
    if (root == nullptr || !root->ActiveInHierarchy()) return;
    const engine::PointerState& pointer = engine::Input::Pointer();
    if (!pointer.present || !pointer.wasPressedThisFrame) return;
    engine::Canvas* canvas = menuRaycaster.Get();
    if (canvas == nullptr) return;
    for (engine::Object* hit : canvas->Raycast(pointer.position)) {
        // A hit may be a deep child of the menu, so its ancestors are searched for the root.
        for (engine::Transform* t = &hit->GetTransform(); t != nullptr; t = t->Parent()) {
            if (&t->GetObject() == root) return;
        }
    }
    // Also reached when the press hit nothing on the canvas.
    root->SetActive(false);
    if (engine::Object* button = menuButton.Get()) button->SetActive(true);
}
