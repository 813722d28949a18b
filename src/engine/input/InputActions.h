#pragma once
// Input actions described in a JSON asset: maps of actions, each bound to controls by path, and
// the control schemes that group bindings by device.
//
//   { "name": "Controls",
//     "maps": [ { "name": "UI", "id": "…",
//                 "actions":  [ { "name": "Quit", "type": "Button", "id": "…" } ],
//                 "bindings": [ { "path": "<Keyboard>/escape", "action": "Quit",
//                                 "groups": "Keyboard&Mouse" } ] } ],
//     "controlSchemes": [ { "name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse",
//                           "devices": [ { "devicePath": "<Keyboard>", "isOptional": false,
//                                          "isOR": false } ] } ] }
//
// Controls are buttons (pressed or not). A "Button" or "Value" action starts and performs when
// its first bound control goes down and cancels when the last one goes up; a "PassThrough"
// action performs on every change of any bound control. A "Hold" interaction (on the action or
// its binding) starts at the press, performs once the control has been held its duration
// (default 0.4 s, or "Hold(duration=…)") and cancels at the release. A composite binding only
// names its parts, which follow it and carry the control paths. A binding mask or a device list
// on the asset leaves only the bindings they allow live.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/input/Event.h"

namespace engine {

class InputAction;
class InputActionMap;
class InputActionAsset;

struct InputActionContext {
    enum class Phase { Started, Performed, Canceled };
    InputAction* action = nullptr;
    Phase phase = Phase::Performed;
    std::string controlPath;
};

struct InputBinding {
    std::string path;
    std::string action;
    std::string groups;
    std::string name;
    std::string id;
    std::string interactions;
    std::string processors;
    bool isComposite = false;
    bool isPartOfComposite = false;

    // The binding groups, without empty entries (";Gamepad" is the group "Gamepad").
    std::vector<std::string> GroupList() const;
    // A mask: its empty fields match anything; its groups match when the binding is in any one.
    bool Matches(const InputBinding& mask) const;
    static InputBinding MaskByGroup(std::string group);
};

struct InputDeviceRequirement {
    std::string devicePath;
    bool isOptional = false;
    bool isOR = false;
};

struct InputControlScheme {
    std::string name;
    std::string bindingGroup;
    std::vector<InputDeviceRequirement> devices;
};

class InputAction : public std::enable_shared_from_this<InputAction> {
  public:
    InputAction(std::string name, std::string type, const InputActionMap* map);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Type() const { return type_; }
    const std::string& Id() const { return id_; }
    const std::string& ExpectedControlType() const { return expectedControlType_; }
    const std::string& Interactions() const { return interactions_; }
    const std::string& Processors() const { return processors_; }
    bool InitialStateCheck() const { return initialStateCheck_; }
    const InputActionMap* Map() const { return map_; }
    std::string Path() const;  // "Map/Action"
    const std::vector<InputBinding>& Bindings() const { return bindings_; }
    // A live control binding of this path: not a composite, allowed by the asset's mask and
    // device list.
    bool HasBinding(std::string_view controlPath) const;

    // Enabling joins the current runtime's input service.
    void Enable();
    void Disable();
    bool Enabled() const { return enabled_; }

    Event<const InputActionContext&> started;
    Event<const InputActionContext&> performed;
    Event<const InputActionContext&> canceled;

    // Called by the input service for a bound control.
    void OnControl(std::string_view controlPath, bool pressed, double time = 0.0);
    // Called by the input service once a frame, for interactions that wait.
    void Tick(double time);

  private:
    friend class InputActionAsset;
    // The hold duration of the interaction that applies to this control, or none.
    std::optional<double> HoldDuration(std::string_view controlPath) const;
    bool Allowed(const InputBinding& binding) const;

    std::string name_;
    std::string type_;
    std::string id_;
    std::string expectedControlType_;
    std::string interactions_;
    std::string processors_;
    bool initialStateCheck_ = false;
    const InputActionMap* map_;
    std::vector<InputBinding> bindings_;
    std::vector<std::string> held_;
    bool enabled_ = false;
    // A hold in progress: the control, when it is due, whether it performed.
    std::string holdControl_;
    double holdDue_ = 0.0;
    bool holding_ = false;
    bool holdPerformed_ = false;
};

class InputActionMap {
  public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    const std::string& Id() const { return id_; }
    const InputActionAsset* Asset() const { return asset_; }
    const std::vector<std::shared_ptr<InputAction>>& Actions() const { return actions_; }
    // Every binding of the map in the order of the description.
    const std::vector<InputBinding>& Bindings() const { return bindings_; }
    // By name or by id.
    InputAction* FindAction(std::string_view nameOrId) const;
    void Enable();
    void Disable();
    bool Enabled() const;

  private:
    friend class InputActionAsset;
    std::string name_;
    std::string id_;
    const InputActionAsset* asset_ = nullptr;
    std::vector<std::shared_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
};

class InputActionAsset {
  public:
    // Parses an asset; on any fault logs one error naming the source, the field and the reason
    // and returns an empty asset (so lookups fail and the game runs without those actions).
    static std::shared_ptr<InputActionAsset> FromJson(std::string_view text,
                                                      std::string_view sourceName);
    static std::shared_ptr<InputActionAsset> Load(const std::string& path);

    const std::string& Name() const { return name_; }
    bool Loaded() const { return loaded_; }
    const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return maps_; }
    InputActionMap* FindActionMap(std::string_view nameOrId) const;
    // "Map/Action", a bare action name (first map that has it) or an action's id. A miss gives
    // null, and with mustExist also logs an error.
    InputAction* FindAction(std::string_view pathNameOrId, bool mustExist = false) const;
    // Every action, maps in order.
    std::vector<InputAction*> Actions() const;
    bool Contains(const InputAction* action) const;
    // Every binding, maps in order.
    std::vector<InputBinding> Bindings() const;
    // The first binding that the mask matches: its index among its action's bindings, with the
    // action; -1 and null when none does.
    int FindBinding(const InputBinding& mask, InputAction*& action) const;

    const std::vector<InputControlScheme>& ControlSchemes() const { return controlSchemes_; }
    // -1 when there is no scheme of that name.
    int FindControlSchemeIndex(std::string_view name) const;

    // Only bindings the mask matches are live; none: all are.
    std::optional<InputBinding> bindingMask;
    // Only bindings of these devices ("<Keyboard>") are live; none: any device.
    std::optional<std::vector<std::string>> devices;

    void Enable();
    void Disable();

  private:
    // The steps of FromJson, each over its part of the document; a fault throws, naming the
    // field, and FromJson turns it into the one logged error.
    std::unique_ptr<InputActionMap> ReadMap(const nlohmann::json& map, const std::string& at) const;
    static std::shared_ptr<InputAction> ReadAction(const nlohmann::json& action,
                                                   const std::string& at,
                                                   const InputActionMap& map);
    // Joins a binding to its action and to the map's list, in the order of the description.
    static void AddBinding(InputBinding binding, const std::string& at, InputActionMap& map);
    void ReadControlSchemes(const nlohmann::json& doc);

    std::string name_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> controlSchemes_;
};

}  // namespace engine
