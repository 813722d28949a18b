/*
 * Keeps a single live handler across scenes and routes the quit action to the active scene's
 * BackTarget. Awake must run first, as it decides which instance is live and finds the action that
 * OnEnable and OnDisable then subscribe to and release as a pair.
 */
#include "frontend/InputHandler.h"

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "frontend/BackTarget.h"

engine::Ref<InputHandler>& InputHandler::InstanceRef() {
    static engine::Ref<InputHandler> instance;
    return instance;
}

InputHandler* InputHandler::Instance() {
    return InstanceRef().Get();
}

void InputHandler::Awake() {
    InputHandler* live = Instance();
    if (live != nullptr && live != this) {
        // Makes OnEnable and OnDisable return early, so a duplicate neither listens to the action
        // nor disables it.
        duplicate_ = true;
        engine::Destroy(&GetObject());
        return;
    }
    InstanceRef() = engine::Ref<InputHandler>(this);
    engine::DontDestroyOnLoad(&GetObject());
    engine::InputAction* quit = inputActions ? inputActions->FindAction("UI/Quit") : nullptr;
    // The aliasing constructor points at the action but shares ownership of the asset, so the
    // action cannot outlive the asset that holds it.
    quitAction =
        quit != nullptr ? std::shared_ptr<engine::InputAction>(inputActions, quit) : nullptr;
    if (quitAction == nullptr) {
        engine::Log::Error(
            "InputHandler: the input actions hold no action \"UI/Quit\"; the back "
            "input does nothing");
    }
}

void InputHandler::OnEnable() {
    if (duplicate_ || quitAction == nullptr) return;
    quitAction->Enable();
    // The listener captures a Ref, not a bare this, and looks the handler up at each call.
    engine::Ref<InputHandler> self(this);
    listener_ = quitAction->performed.AddListener([self](const engine::InputActionContext& ctx) {
        if (InputHandler* h = self.Get()) h->OnQuit(ctx);
    });
}

void InputHandler::OnDisable() {
    if (duplicate_ || quitAction == nullptr) return;
    quitAction->performed.RemoveListener(listener_);
    listener_ = 0;
    quitAction->Disable();
}

void InputHandler::OnDestroy() {
    // A duplicate on its way out must not clear the reference to the live handler.
    if (Instance() == this) InstanceRef().Reset();
}

void InputHandler::OnQuit(const engine::InputActionContext&) {
    // Only the game and the menu scenes give the back input a meaning; a scene under any other
    // name ignores it, whatever it holds.
    const std::string& scene = engine::SceneManager::Get().ActiveSceneName();
    if (scene != "Game" && scene != "Menu") return;
    if (BackTarget* target = engine::FindObjectOfType<BackTarget>()) target->OnBack();
}
