#pragma once
// The typed wrapper of the game's input-action description: the maps "Player" and "UI", their
// actions, and the five control schemes. Nothing in the game makes one; the back action reads
// its own asset.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/InputActions.h"

class TorvyControls {
  public:
    // An implementer has to define all nine operations, since each is pure virtual. They share one
    // signature, which lets a table row point at any of them.
    struct IPlayerActions {
        virtual ~IPlayerActions() = default;
        virtual void OnMove(const engine::InputActionContext& context) = 0;
        virtual void OnLook(const engine::InputActionContext& context) = 0;
        virtual void OnAttack(const engine::InputActionContext& context) = 0;
        virtual void OnInteract(const engine::InputActionContext& context) = 0;
        virtual void OnCrouch(const engine::InputActionContext& context) = 0;
        virtual void OnJump(const engine::InputActionContext& context) = 0;
        virtual void OnPrevious(const engine::InputActionContext& context) = 0;
        virtual void OnNext(const engine::InputActionContext& context) = 0;
        virtual void OnSprint(const engine::InputActionContext& context) = 0;
    };
    // Unrelated to the player interface by type, so a UI receiver cannot be registered on the
    // player view by mistake. One object may implement both, but must then be added through each
    // view separately.
    struct IUIActions {
        virtual ~IUIActions() = default;
        virtual void OnNavigate(const engine::InputActionContext& context) = 0;
        virtual void OnSubmit(const engine::InputActionContext& context) = 0;
        virtual void OnCancel(const engine::InputActionContext& context) = 0;
        virtual void OnPoint(const engine::InputActionContext& context) = 0;
        virtual void OnClick(const engine::InputActionContext& context) = 0;
        virtual void OnRightClick(const engine::InputActionContext& context) = 0;
        virtual void OnMiddleClick(const engine::InputActionContext& context) = 0;
        virtual void OnScrollWheel(const engine::InputActionContext& context) = 0;
        virtual void OnTrackedDevicePosition(const engine::InputActionContext& context) = 0;
        virtual void OnTrackedDeviceOrientation(const engine::InputActionContext& context) = 0;
    };

    // What the views of both maps share. A view holds only its wrapper; which map, which list of
    // receivers and which operation answers each action come from the map's table. Receivers are
    // observed, not owned: one must be removed before it goes.
    template <typename Receiver>
    class MapView {
      public:
        // May be null, which is why the members below test the result before using it.
        engine::InputActionMap* Get() const;
        // Lets a view be passed wherever a map pointer is expected. The conversion can yield null,
        // so the callee needs the same check as a direct call to Get().
        operator engine::InputActionMap*() const { return Get(); }
        // Does nothing when there is no map. It affects this one map, whereas Enable() on the
        // wrapper addresses the whole asset.
        void Enable() const {
            if (Get() != nullptr) Get()->Enable();
        }
        void Disable() const {
            if (Get() != nullptr) Get()->Disable();
        }
        // The null test comes first and short-circuits, so a missing map counts as disabled.
        bool enabled() const { return Get() != nullptr && Get()->Enabled(); }
        void AddCallbacks(Receiver* instance) const;
        void RemoveCallbacks(Receiver* instance) const;
        void SetCallbacks(Receiver* instance) const;
        void UnregisterCallbacks(Receiver* instance) const;

      protected:
        // Taking a reference rules out a null wrapper, while storing a pointer keeps views
        // assignable.
        explicit MapView(TorvyControls& wrapper) : m_Wrapper(&wrapper) {}
        // The wrapper that made the view, which outlives it: a view is taken, used and dropped.
        TorvyControls* m_Wrapper;
    };

    // A light view of the "Player" map on its wrapper.
    class PlayerActions : public MapView<IPlayerActions> {
      public:
        explicit PlayerActions(TorvyControls& wrapper) : MapView(wrapper) {}
        // Reads the wrapper's field on each call instead of keeping a copy, so a view made before
        // Dispose() gives null afterwards rather than a stale action. Being nested in the wrapper
        // is what grants access to its private fields.
        engine::InputAction* Move() const { return m_Wrapper->m_Player_Move; }
        engine::InputAction* Look() const { return m_Wrapper->m_Player_Look; }
        engine::InputAction* Attack() const { return m_Wrapper->m_Player_Attack; }
        engine::InputAction* Interact() const { return m_Wrapper->m_Player_Interact; }
        engine::InputAction* Crouch() const { return m_Wrapper->m_Player_Crouch; }
        engine::InputAction* Jump() const { return m_Wrapper->m_Player_Jump; }
        engine::InputAction* Previous() const { return m_Wrapper->m_Player_Previous; }
        engine::InputAction* Next() const { return m_Wrapper->m_Player_Next; }
        engine::InputAction* Sprint() const { return m_Wrapper->m_Player_Sprint; }
    };

    // A light view of the "UI" map on its wrapper.
    class UIActions : public MapView<IUIActions> {
      public:
        explicit UIActions(TorvyControls& wrapper) : MapView(wrapper) {}
        engine::InputAction* Navigate() const { return m_Wrapper->m_UI_Navigate; }
        engine::InputAction* Submit() const { return m_Wrapper->m_UI_Submit; }
        engine::InputAction* Cancel() const { return m_Wrapper->m_UI_Cancel; }
        engine::InputAction* Point() const { return m_Wrapper->m_UI_Point; }
        engine::InputAction* Click() const { return m_Wrapper->m_UI_Click; }
        engine::InputAction* RightClick() const { return m_Wrapper->m_UI_RightClick; }
        engine::InputAction* MiddleClick() const { return m_Wrapper->m_UI_MiddleClick; }
        engine::InputAction* ScrollWheel() const { return m_Wrapper->m_UI_ScrollWheel; }
        engine::InputAction* TrackedDevicePosition() const {
            return m_Wrapper->m_UI_TrackedDevicePosition;
        }
        engine::InputAction* TrackedDeviceOrientation() const {
            return m_Wrapper->m_UI_TrackedDeviceOrientation;
        }
    };

    // Parses the description; an action it lacks is logged and reads as null. After Dispose the
    // wrapper holds an empty asset and every action reads as null.
    TorvyControls();
    ~TorvyControls();
    // A copy would duplicate the cached pointers and receiver lists over one shared asset, and
    // existing views would still refer to the original. Deleting the copy operations also leaves
    // the class without a move, so a wrapper keeps its address for life.
    TorvyControls(const TorvyControls&) = delete;
    TorvyControls& operator=(const TorvyControls&) = delete;

    // The description as the program holds it.
    static std::string_view Description();

    // Copy the returned pointer to keep the asset alive beyond the wrapper; holding just the
    // reference does not.
    const std::shared_ptr<engine::InputActionAsset>& asset() const { return asset_; }
    void Dispose();

    // This and the forwarders below dereference asset_ unchecked, so it must never be null, even
    // after Dispose().
    const std::optional<engine::InputBinding>& bindingMask() const { return asset_->bindingMask; }
    // Passing std::nullopt clears the mask.
    void SetBindingMask(std::optional<engine::InputBinding> mask) {
        asset_->bindingMask = std::move(mask);
    }
    // An absent list and a present but empty one are different values, and callers should not
    // treat them alike.
    const std::optional<std::vector<std::string>>& devices() const { return asset_->devices; }
    void SetDevices(std::optional<std::vector<std::string>> list) {
        asset_->devices = std::move(list);
    }
    const std::vector<engine::InputControlScheme>& controlSchemes() const {
        return asset_->ControlSchemes();
    }
    std::vector<engine::InputBinding> bindings() const { return asset_->Bindings(); }
    bool Contains(const engine::InputAction* action) const { return asset_->Contains(action); }
    std::vector<engine::InputAction*> Actions() const { return asset_->Actions(); }
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    engine::InputAction* FindAction(std::string_view actionNameOrId,
                                    bool throwIfNotFound = false) const {
        return asset_->FindAction(actionNameOrId, throwIfNotFound);
    }
    // Gives two results: the returned int and the action written through the reference. Inside the
    // body the parameter hides the member function bindingMask().
    int FindBinding(const engine::InputBinding& bindingMask, engine::InputAction*& action) const {
        return asset_->FindBinding(bindingMask, action);
    }

    // Returned by value and costs one pointer, so chained use such as controls.Player().Jump() is
    // fine. Not const, because the view needs a mutable wrapper.
    PlayerActions Player() { return PlayerActions(*this); }
    UIActions UI() { return UIActions(*this); }

    // Not const, like the other scheme accessors, because the lookup takes its cached index by
    // mutable reference.
    const engine::InputControlScheme& KeyboardMouseScheme();
    const engine::InputControlScheme& GamepadScheme();
    const engine::InputControlScheme& TouchScheme();
    const engine::InputControlScheme& JoystickScheme();
    const engine::InputControlScheme& XRScheme();

  private:
    // One map of the description: its name, its fields on the wrapper, and its actions in the
    // order of the description, each with the field it fills and the receiver's operation for it.
    template <typename Receiver>
    struct MapTable {
        // The three members of a row must belong to the same action. The compiler cannot catch a
        // mix-up: every action field has the same type, as does every operation of one receiver,
        // so pairing "Jump" with m_Player_Crouch would still build.
        struct Action {
            const char* name;
            // A pointer to member names a field without naming an object, so one constant table
            // can serve any wrapper instance.
            engine::InputAction* TorvyControls::*field;
            void (Receiver::*operation)(const engine::InputActionContext&);
        };
        const char* name;
        engine::InputActionMap* TorvyControls::*map;
        // Its type depends on Receiver, so a table for IPlayerActions cannot be given the UI list.
        std::vector<Receiver*> TorvyControls::*receivers;
        std::vector<Action> actions;
    };
    // The receiver type alone selects the table, so each map needs its own interface. The result
    // is a reference, so the table must outlive the call.
    template <typename Receiver>
    static const MapTable<Receiver>& TableOf();
    template <typename Receiver>
    void FindMap(const MapTable<Receiver>& table);
    template <typename Receiver>
    void ForgetMap(const MapTable<Receiver>& table);

    // Being const, it cannot fill a field itself; it hands back the action for the caller to
    // store.
    engine::InputAction* Required(engine::InputActionMap* map, const char* name) const;
    const engine::InputControlScheme& Scheme(int& index, const char* name);

    // Shared rather than exclusive, so the asset may outlive the wrapper if a caller has copied
    // asset().
    std::shared_ptr<engine::InputActionAsset> asset_;
    // The maps and actions below lie in asset_, which the wrapper owns: they live as long as it
    // and Dispose clears them when it replaces the asset. The receivers are observed (see MapView).
    // Player
    engine::InputActionMap* m_Player = nullptr;
    // Holds plain pointers, so destroying the list leaves the receivers themselves untouched.
    std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;
    engine::InputAction* m_Player_Move = nullptr;
    engine::InputAction* m_Player_Look = nullptr;
    engine::InputAction* m_Player_Attack = nullptr;
    engine::InputAction* m_Player_Interact = nullptr;
    engine::InputAction* m_Player_Crouch = nullptr;
    engine::InputAction* m_Player_Jump = nullptr;
    engine::InputAction* m_Player_Previous = nullptr;
    engine::InputAction* m_Player_Next = nullptr;
    engine::InputAction* m_Player_Sprint = nullptr;
    // UI
    engine::InputActionMap* m_UI = nullptr;
    std::vector<IUIActions*> m_UIActionsCallbackInterfaces;
    engine::InputAction* m_UI_Navigate = nullptr;
    engine::InputAction* m_UI_Submit = nullptr;
    engine::InputAction* m_UI_Cancel = nullptr;
    engine::InputAction* m_UI_Point = nullptr;
    engine::InputAction* m_UI_Click = nullptr;
    engine::InputAction* m_UI_RightClick = nullptr;
    engine::InputAction* m_UI_MiddleClick = nullptr;
    engine::InputAction* m_UI_ScrollWheel = nullptr;
    engine::InputAction* m_UI_TrackedDevicePosition = nullptr;
    engine::InputAction* m_UI_TrackedDeviceOrientation = nullptr;
    // Control schemes, looked up on first use.
    int m_KeyboardMouseSchemeIndex = -1;
    // Starts at -1 because 0 is a valid position, that of the first scheme.
    int m_GamepadSchemeIndex = -1;
    int m_TouchSchemeIndex = -1;
    int m_JoystickSchemeIndex = -1;
    int m_XRSchemeIndex = -1;
};
