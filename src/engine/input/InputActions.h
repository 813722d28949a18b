#pragma once
// Input actions described in a JSON asset: maps of actions, each bound to controls by path.
//
//   { "name": "Controls",
//     "maps": [ { "name": "UI",
//                 "actions":  [ { "name": "Quit", "type": "Button" } ],
//                 "bindings": [ { "path": "<Keyboard>/escape", "action": "Quit" } ] } ] }
//
// Only button behaviour is live: a bound control going down starts and performs its action,
// the last bound control going up cancels it. Other fields of the format are accepted and kept
// out of the way.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Event.h"

namespace engine {

class InputAction;
class InputActionMap;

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
    bool isComposite = false;
    bool isPartOfComposite = false;
};

class InputAction : public std::enable_shared_from_this<InputAction> {
  public:
    InputAction(std::string name, std::string type, const InputActionMap* map);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Type() const { return type_; }
    const InputActionMap* Map() const { return map_; }
    std::string Path() const;  // "Map/Action"
    const std::vector<InputBinding>& Bindings() const { return bindings_; }
    bool HasBinding(std::string_view controlPath) const;

    // Enabling joins the current runtime's input service.
    void Enable();
    void Disable();
    bool Enabled() const { return enabled_; }

    Event<const InputActionContext&> started;
    Event<const InputActionContext&> performed;
    Event<const InputActionContext&> canceled;

    // Called by the input service for a bound control.
    void OnControl(std::string_view controlPath, bool pressed);

  private:
    friend class InputActionAsset;
    std::string name_;
    std::string type_;
    const InputActionMap* map_;
    std::vector<InputBinding> bindings_;
    std::vector<std::string> held_;
    bool enabled_ = false;
};

class InputActionMap {
  public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    const std::vector<std::shared_ptr<InputAction>>& Actions() const { return actions_; }
    InputAction* FindAction(std::string_view name) const;
    void Enable();
    void Disable();
    bool Enabled() const;

  private:
    friend class InputActionAsset;
    std::string name_;
    std::vector<std::shared_ptr<InputAction>> actions_;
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
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action", or a bare action name (first map that has it).
    InputAction* FindAction(std::string_view pathOrName) const;
    void Enable();
    void Disable();

  private:
    std::string name_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace engine
