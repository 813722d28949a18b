#pragma once
// The game's back behaviour on one input action, "UI/Quit": home to the menu from the game
// scene, the quit confirmation in the menu, nothing elsewhere. One handler lives for the whole
// run; one brought by a later scene destroys itself.
#include <memory>

#include "engine/core/Object.h"
#include "engine/input/InputActions.h"

class InputHandler : public engine::Component {
  public:
    static InputHandler* Instance();

    std::shared_ptr<engine::InputActionAsset> inputActions;
    // "UI/Quit" of inputActions, sharing the asset it lies in; null when the asset has none.
    std::shared_ptr<engine::InputAction> quitAction;

    void OnQuit(const engine::InputActionContext& ctx);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    static engine::Ref<InputHandler>& InstanceRef();
    bool duplicate_ = false;
    engine::Event<const engine::InputActionContext&>::ListenerId listener_ = 0;
};
