#include "engine/input/InputActions.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// A fault in the asset: the field it concerns and why it is refused.
struct AssetError : std::runtime_error {
    AssetError(std::string f, const std::string& why)
        : std::runtime_error(why), field(std::move(f)) {}
    std::string field;
};

const nlohmann::json& Member(const nlohmann::json& object, const char* key, const std::string& at,
                             nlohmann::json::value_t type, const char* typeName) {
    auto it = object.find(key);
    std::string field = at.empty() ? key : at + "." + key;
    if (it == object.end()) throw AssetError(field, "missing");
    if (it->type() != type) throw AssetError(field, std::string("must be ") + typeName);
    return *it;
}

std::string OptionalString(const nlohmann::json& object, const char* key, const std::string& at) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string()) throw AssetError(at + "." + key, "must be a string");
    return it->get<std::string>();
}

bool OptionalBool(const nlohmann::json& object, const char* key, const std::string& at) {
    auto it = object.find(key);
    if (it == object.end()) return false;
    if (!it->is_boolean()) throw AssetError(at + "." + key, "must be true or false");
    return it->get<bool>();
}

}  // namespace

// --- InputAction

InputAction::InputAction(std::string name, std::string type, const InputActionMap* map)
    : name_(std::move(name)), type_(std::move(type)), map_(map) {}

InputAction::~InputAction() = default;

std::string InputAction::Path() const {
    return map_ ? map_->Name() + "/" + name_ : name_;
}

bool InputAction::HasBinding(std::string_view controlPath) const {
    return std::any_of(bindings_.begin(), bindings_.end(), [&](const InputBinding& b) {
        return !b.isComposite && InputSystem::PathsEqual(b.path, controlPath);
    });
}

void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->Service<InputSystem>().RegisterAction(shared_from_this());
}

void InputAction::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    held_.clear();
    if (Runtime* rt = Runtime::CurrentOrNull()) {
        if (auto* input = rt->FindService<InputSystem>()) input->UnregisterAction(this);
    }
}

void InputAction::OnControl(std::string_view controlPath, bool pressed) {
    InputActionContext ctx{this, InputActionContext::Phase::Started, std::string(controlPath)};
    auto held = std::find_if(held_.begin(), held_.end(), [&](const std::string& h) {
        return InputSystem::PathsEqual(h, controlPath);
    });
    if (pressed) {
        if (held != held_.end()) return;
        bool wasIdle = held_.empty();
        held_.emplace_back(controlPath);
        if (!wasIdle) return;
        started.Invoke(ctx);
        ctx.phase = InputActionContext::Phase::Performed;
        performed.Invoke(ctx);
    } else {
        if (held == held_.end()) return;
        held_.erase(held);
        if (!held_.empty()) return;
        ctx.phase = InputActionContext::Phase::Canceled;
        canceled.Invoke(ctx);
    }
}

// --- InputActionMap

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (const auto& a : actions_) {
        if (InputSystem::PathsEqual(a->Name(), name)) return a.get();
    }
    return nullptr;
}

void InputActionMap::Enable() {
    for (const auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (const auto& a : actions_) a->Disable();
}

bool InputActionMap::Enabled() const {
    return !actions_.empty() && std::all_of(actions_.begin(), actions_.end(),
                                            [](const auto& a) { return a->Enabled(); });
}

// --- InputActionAsset

std::shared_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text,
                                                             std::string_view sourceName) {
    auto asset = std::make_shared<InputActionAsset>();
    using vt = nlohmann::json::value_t;
    try {
        nlohmann::json doc;
        try {
            doc = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            throw AssetError("(document)", std::string("not valid JSON: ") + e.what());
        }
        if (!doc.is_object()) throw AssetError("(document)", "must be an object");
        auto building = std::make_shared<InputActionAsset>();
        building->name_ = OptionalString(doc, "name", "");
        const auto& maps = Member(doc, "maps", "", vt::array, "an array");
        for (size_t m = 0; m < maps.size(); ++m) {
            std::string at = "maps[" + std::to_string(m) + "]";
            if (!maps[m].is_object()) throw AssetError(at, "must be an object");
            const auto& mapName = Member(maps[m], "name", at, vt::string, "a string");
            if (mapName.get<std::string>().empty()) throw AssetError(at + ".name", "is empty");
            if (building->FindActionMap(mapName.get<std::string>())) {
                throw AssetError(at + ".name",
                                 "repeats the map \"" + mapName.get<std::string>() + "\"");
            }
            auto map = std::make_unique<InputActionMap>(mapName.get<std::string>());
            const auto& actions = Member(maps[m], "actions", at, vt::array, "an array");
            for (size_t a = 0; a < actions.size(); ++a) {
                std::string aat = at + ".actions[" + std::to_string(a) + "]";
                if (!actions[a].is_object()) throw AssetError(aat, "must be an object");
                std::string name =
                    Member(actions[a], "name", aat, vt::string, "a string").get<std::string>();
                if (name.empty()) throw AssetError(aat + ".name", "is empty");
                if (name.find('/') != std::string::npos) {
                    throw AssetError(aat + ".name", "must not contain '/'");
                }
                if (map->FindAction(name)) {
                    throw AssetError(aat + ".name", "repeats the action \"" + name + "\"");
                }
                std::string type = OptionalString(actions[a], "type", aat);
                if (type.empty()) type = "Button";
                if (type != "Button" && type != "Value" && type != "PassThrough") {
                    throw AssetError(
                        aat + ".type",
                        "must be \"Button\", \"Value\" or \"PassThrough\", not \"" + type + "\"");
                }
                map->actions_.push_back(std::make_shared<InputAction>(name, type, map.get()));
            }
            auto bindingsIt = maps[m].find("bindings");
            if (bindingsIt != maps[m].end()) {
                if (!bindingsIt->is_array()) throw AssetError(at + ".bindings", "must be an array");
                for (size_t b = 0; b < bindingsIt->size(); ++b) {
                    const auto& jb = (*bindingsIt)[b];
                    std::string bat = at + ".bindings[" + std::to_string(b) + "]";
                    if (!jb.is_object()) throw AssetError(bat, "must be an object");
                    InputBinding binding;
                    binding.path =
                        Member(jb, "path", bat, vt::string, "a string").get<std::string>();
                    binding.action = OptionalString(jb, "action", bat);
                    binding.groups = OptionalString(jb, "groups", bat);
                    binding.name = OptionalString(jb, "name", bat);
                    binding.isComposite = OptionalBool(jb, "isComposite", bat);
                    binding.isPartOfComposite = OptionalBool(jb, "isPartOfComposite", bat);
                    if (binding.path.empty()) throw AssetError(bat + ".path", "is empty");
                    InputAction* target = map->FindAction(binding.action);
                    if (target == nullptr) {
                        throw AssetError(bat + ".action", "names no action of the map \"" +
                                                              map->Name() + "\": \"" +
                                                              binding.action + "\"");
                    }
                    target->bindings_.push_back(std::move(binding));
                }
            }
            building->maps_.push_back(std::move(map));
        }
        building->loaded_ = true;
        return building;
    } catch (const AssetError& e) {
        Log::Error("Input actions \"{0}\" rejected: field {1}: {2}", sourceName, e.field, e.what());
    }
    return asset;
}

std::shared_ptr<InputActionAsset> InputActionAsset::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Input actions \"{0}\" rejected: field (file): cannot be read", path);
        return std::make_shared<InputActionAsset>();
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return FromJson(ss.str(), path);
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    for (const auto& m : maps_) {
        if (InputSystem::PathsEqual(m->Name(), name)) return m.get();
    }
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view pathOrName) const {
    size_t slash = pathOrName.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* map = FindActionMap(pathOrName.substr(0, slash));
        return map ? map->FindAction(pathOrName.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_) {
        if (InputAction* a = m->FindAction(pathOrName)) return a;
    }
    return nullptr;
}

void InputActionAsset::Enable() {
    for (const auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (const auto& m : maps_) m->Disable();
}

}  // namespace engine
