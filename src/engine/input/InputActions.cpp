/*
 * Builds input actions from a JSON asset and runs them as controls go down and up. Load reads the
 * file and hands its text to FromJson, which reads maps, their actions, their bindings and then
 * the control schemes; a fault below it is thrown as an AssetError, logged there, and answered
 * with an empty asset. Enabling an action registers it with the InputSystem; from then on
 * OnControl and Tick turn control changes and passing time into the started, performed and
 * canceled events. Maps own their actions and point back to their asset, whose binding mask and
 * device list decide which bindings count. Names, paths and ids are compared through
 * InputSystem::PathsEqual, with ids stripped of braces first.
 */
#include "engine/input/InputActions.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/store/SafeFile.h"

namespace engine {
namespace {

// A fault in the asset: the field it concerns and why it is refused.
struct AssetError : std::runtime_error {
    AssetError(std::string f, const std::string& why)
        : std::runtime_error(why), field(std::move(f)) {}
    // A path from the root of the document, such as "maps[0].actions[2].name", or a word in
    // parentheses when the fault concerns the whole text.
    std::string field;
};

// Returns a reference into the document, so the result must not outlive it. An explicit null fails
// as a wrong type, not as missing.
const nlohmann::json& Member(const nlohmann::json& object, const char* key, const std::string& at,
                             nlohmann::json::value_t type, const char* typeName) {
    auto it = object.find(key);
    std::string field = at.empty() ? key : at + "." + key;
    if (it == object.end()) throw AssetError(field, "missing");
    if (it->type() != type) throw AssetError(field, std::string("must be ") + typeName);
    return *it;
}

// Absent, null and "" all come back as an empty string, so callers cannot tell them apart and
// treat empty as "not given".
std::string OptionalString(const nlohmann::json& object, const char* key, const std::string& at) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string()) throw AssetError(at + "." + key, "must be a string");
    return it->get<std::string>();
}

// Unlike OptionalString, an explicit null is refused here; just an absent key counts as false.
bool OptionalBool(const nlohmann::json& object, const char* key, const std::string& at) {
    auto it = object.find(key);
    if (it == object.end()) return false;
    if (!it->is_boolean()) throw AssetError(at + "." + key, "must be true or false");
    return it->get<bool>();
}

// Follows the rules of OptionalBool, except that an absent key gives the fallback.
bool OptionalFlag(const nlohmann::json& object, const char* key, const std::string& at,
                  bool fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) throw AssetError(at + "." + key, "must be true or false");
    return it->get<bool>();
}

// An empty string passes, so callers that need some text test for it themselves.
std::string RequiredString(const nlohmann::json& object, const char* key, const std::string& at) {
    return Member(object, key, at, nlohmann::json::value_t::string, "a string").get<std::string>();
}

// The field name of entry i of a list: "maps[2]".
std::string Indexed(const std::string& list, size_t i) {
    return list + "[" + std::to_string(i) + "]";
}

// Syntax errors are rethrown as AssetError because that is the one type FromJson catches; a raw
// parse_error would escape to the caller of the loader.
nlohmann::json ParseDocument(std::string_view text) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw AssetError("(document)", std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) throw AssetError("(document)", "must be an object");
    return doc;
}

// A binding's own fields; whether its action and its place in a composite hold is the map's to
// say.
InputBinding ReadBinding(const nlohmann::json& jb, const std::string& at) {
    if (!jb.is_object()) throw AssetError(at, "must be an object");
    InputBinding binding;
    binding.path = RequiredString(jb, "path", at);
    binding.action = OptionalString(jb, "action", at);
    binding.groups = OptionalString(jb, "groups", at);
    binding.name = OptionalString(jb, "name", at);
    binding.id = OptionalString(jb, "id", at);
    binding.interactions = OptionalString(jb, "interactions", at);
    binding.processors = OptionalString(jb, "processors", at);
    binding.isComposite = OptionalBool(jb, "isComposite", at);
    binding.isPartOfComposite = OptionalBool(jb, "isPartOfComposite", at);
    // Tested for composites too, and last, so a field of the wrong type is reported before an
    // empty path.
    if (binding.path.empty()) throw AssetError(at + ".path", "is empty");
    return binding;
}

InputDeviceRequirement ReadDeviceRequirement(const nlohmann::json& jd, const std::string& at) {
    if (!jd.is_object()) throw AssetError(at, "must be an object");
    // A braced list reads its fields in order, so the first fault is the one reported.
    return {.devicePath = RequiredString(jd, "devicePath", at),
            .isOptional = OptionalBool(jd, "isOptional", at),
            .isOR = OptionalBool(jd, "isOR", at)};
}

// A scheme whose name the asset already holds is refused before its devices are read.
InputControlScheme ReadControlScheme(const nlohmann::json& js, const std::string& at,
                                     const InputActionAsset& asset) {
    if (!js.is_object()) throw AssetError(at, "must be an object");
    InputControlScheme scheme;
    scheme.name = RequiredString(js, "name", at);
    if (scheme.name.empty()) throw AssetError(at + ".name", "is empty");
    // The asset holds just the schemes read so far, so of two with the same name the second is the
    // one refused.
    if (asset.FindControlSchemeIndex(scheme.name) >= 0) {
        throw AssetError(at + ".name", "repeats the scheme \"" + scheme.name + "\"");
    }
    scheme.bindingGroup = OptionalString(js, "bindingGroup", at);
    // Falls back to the name, so the group is never empty: a scheme "Touch" without a group
    // selects the bindings in group "Touch".
    if (scheme.bindingGroup.empty()) scheme.bindingGroup = scheme.name;
    auto devices = js.find("devices");
    if (devices == js.end()) return scheme;
    if (!devices->is_array()) throw AssetError(at + ".devices", "must be an array");
    for (size_t d = 0; d < devices->size(); ++d) {
        scheme.devices.push_back(ReadDeviceRequirement((*devices)[d], Indexed(at + ".devices", d)));
    }
    return scheme;
}

// Ids compare without the braces some writers put around GUIDs, and without case.
std::string_view BareId(std::string_view id) {
    // The size test comes first because front() and back() are undefined on an empty view.
    if (id.size() >= 2 && id.front() == '{' && id.back() == '}') return id.substr(1, id.size() - 2);
    return id;
}

// An empty id equals nothing, not even another empty one; otherwise an empty query would find the
// first entry that has no id. "{}" counts as empty as well.
bool IdsEqual(std::string_view a, std::string_view b) {
    a = BareId(a);
    b = BareId(b);
    return !a.empty() && InputSystem::PathsEqual(a, b);
}

// The hold time of a "Hold" entry in an interactions list ("Press,Hold(duration=0.8)").
std::optional<double> HoldIn(std::string_view interactions) {
    // In the unit of the times passed to OnControl, which adds the hold to the time of the press.
    // Used when Hold is listed without a readable duration.
    constexpr double kDefaultHold = 0.4;
    size_t i = 0;
    while (i < interactions.size()) {
        size_t end = i;
        int depth = 0;
        // Commas inside parentheses do not end an entry, so "Hold(duration=0.8,x=1),Press" splits
        // into two entries and not three.
        while (end < interactions.size() && (depth > 0 || interactions[end] != ',')) {
            if (interactions[end] == '(') ++depth;
            if (interactions[end] == ')') --depth;
            ++end;
        }
        std::string_view entry = interactions.substr(i, end - i);
        size_t open = entry.find('(');
        std::string_view name = entry.substr(0, open);
        if (InputSystem::PathsEqual(name, "Hold")) {
            if (open == std::string_view::npos) return kDefaultHold;
            std::string params(entry.substr(open + 1));
            size_t key = params.find("duration=");
            if (key == std::string::npos) return kDefaultHold;
            try {
                // 9 is the length of "duration=". For "Hold(duration=0.8)" params is "0.8)" after
                // that prefix, and stod stops at the parenthesis, giving 0.8.
                return std::stod(params.substr(key + 9));
            } catch (const std::exception&) {
                // stod throws on text that is no number or is out of range; uncaught, that would
                // break out of OnControl in the middle of handling a press.
                return kDefaultHold;
            }
        }
        i = end + 1;
    }
    // No value means no Hold entry at all, which lets OnControl perform the action at once.
    return std::nullopt;
}

// A name wins over an id: every entry is tried by its name before any by its id.
template <typename Owned>
auto FindByNameOrId(const std::vector<Owned>& list, std::string_view nameOrId)
    -> decltype(list.front().get()) {
    // With the query "A1", a second entry named "A1" is returned ahead of a first entry whose id
    // is "A1". The list keeps ownership of the result.
    for (const auto& entry : list) {
        if (InputSystem::PathsEqual(entry->Name(), nameOrId)) return entry.get();
    }
    for (const auto& entry : list) {
        if (IdsEqual(entry->Id(), nameOrId)) return entry.get();
    }
    return nullptr;
}

}  // namespace

// --- InputBinding

std::vector<std::string> InputBinding::GroupList() const {
    std::vector<std::string> out;
    size_t start = 0;
    // After the last piece start is size + 1, which ends the loop. ";Gamepad;Touch" gives
    // "Gamepad" and "Touch": the empty piece before the first separator is dropped, and an empty
    // string gives an empty list.
    while (start <= groups.size()) {
        size_t end = groups.find(';', start);
        if (end == std::string::npos) end = groups.size();
        if (end > start) out.push_back(groups.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// This is the binding under test and the argument is the filter. Empty fields of the mask are not
// compared, so an entirely empty mask matches every binding; the fields that are set must all
// agree.
bool InputBinding::Matches(const InputBinding& mask) const {
    if (!mask.path.empty() && !InputSystem::PathsEqual(mask.path, path)) return false;
    if (!mask.action.empty() && !InputSystem::PathsEqual(mask.action, action)) return false;
    if (!mask.name.empty() && !InputSystem::PathsEqual(mask.name, name)) return false;
    if (!mask.id.empty() && !IdsEqual(mask.id, id)) return false;
    if (!mask.groups.empty()) {
        std::vector<std::string> mine = GroupList();
        // One shared group is enough: the mask "Gamepad;Touch" accepts a binding in
        // "Keyboard;Touch". A binding without groups fails any mask that sets them.
        bool any = false;
        for (const std::string& g : mask.GroupList()) {
            for (const std::string& m : mine) any = any || InputSystem::PathsEqual(g, m);
        }
        if (!any) return false;
    }
    return true;
}

// Leaves the other fields empty, so Matches looks at groups alone. The argument may list several,
// separated by ';'.
InputBinding InputBinding::MaskByGroup(std::string group) {
    InputBinding mask;
    mask.groups = std::move(group);
    return mask;
}

// --- InputAction

InputAction::InputAction(std::string name, std::string type, const InputActionMap* map)
    : name_(std::move(name)), type_(std::move(type)), map_(map) {}

InputAction::~InputAction() = default;

// The same "map/action" form that InputActionAsset::FindAction takes apart; an action without a
// map gives its bare name.
std::string InputAction::Path() const {
    return map_ ? map_->Name() + "/" + name_ : name_;
}

// Applies the asset's two filters, mask and device list, each of which is skipped when not set. An
// action that belongs to no asset is not filtered.
bool InputAction::Allowed(const InputBinding& binding) const {
    const InputActionAsset* asset = map_ ? map_->Asset() : nullptr;
    if (asset == nullptr) return true;
    if (asset->bindingMask && !binding.Matches(*asset->bindingMask)) return false;
    if (asset->devices) {
        // A path that begins with a wildcard fits any device, so it passes whatever the list
        // holds, even when the list is empty.
        if (!binding.path.empty() && binding.path.front() == '*') return true;
        size_t close = binding.path.find('>');
        if (binding.path.empty() || binding.path.front() != '<' || close == std::string::npos) {
            return false;
        }
        // The brackets stay in the comparison: "<Gamepad>/buttonEast" has close = 8 and yields the
        // nine characters "<Gamepad>", so entries of the device list must be written with brackets
        // too.
        std::string_view device(binding.path.data(), close + 1);
        return std::any_of(
            asset->devices->begin(), asset->devices->end(),
            [&](const std::string& d) { return InputSystem::PathsEqual(d, device); });
    }
    return true;
}

// A composite's own entry is skipped, while its parts count as ordinary bindings. When several
// bindings share the path, one allowed binding is enough.
bool InputAction::HasBinding(std::string_view controlPath) const {
    return std::any_of(bindings_.begin(), bindings_.end(), [&](const InputBinding& b) {
        return !b.isComposite && InputSystem::PathsEqual(b.path, controlPath) && Allowed(b);
    });
}

std::optional<double> InputAction::HoldDuration(std::string_view controlPath) const {
    for (const InputBinding& b : bindings_) {
        if (b.isComposite || !InputSystem::PathsEqual(b.path, controlPath)) continue;
        // A binding's own list replaces the action's instead of adding to it: with "Press" on the
        // binding and "Hold" on the action there is no hold. The first binding with this path
        // decides.
        if (!b.interactions.empty()) return HoldIn(b.interactions);
        break;
    }
    return HoldIn(interactions_);
}

void InputAction::Enable() {
    // Returning early keeps a second call from registering the action again. The registration
    // below uses shared_from_this, so the action must already be owned by a shared_ptr, as
    // ReadAction makes it.
    if (enabled_) return;
    enabled_ = true;
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->Service<InputSystem>().RegisterAction(shared_from_this());
}

void InputAction::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    // Forgetting the held controls and the pending hold lets the next Enable start from idle. No
    // canceled event is raised, and a release that arrives for a forgotten press is ignored by
    // OnControl.
    held_.clear();
    holding_ = false;
    if (Runtime* rt = Runtime::CurrentOrNull()) {
        if (auto* input = rt->FindService<InputSystem>()) input->UnregisterAction(this);
    }
}

void InputAction::OnControl(std::string_view controlPath, bool pressed, double time) {
    InputActionContext ctx{this, InputActionContext::Phase::Started, std::string(controlPath)};
    auto held = std::find_if(held_.begin(), held_.end(), [&](const std::string& h) {
        return InputSystem::PathsEqual(h, controlPath);
    });
    // Only real changes go on: a press of a control already held, or a release of one that is not,
    // ends here. Past this line, held is a valid iterator whenever pressed is false.
    if (pressed == (held != held_.end())) return;
    if (type_ == "PassThrough") {
        // Every change of every control goes straight through.
        if (pressed) {
            held_.emplace_back(controlPath);
        } else {
            held_.erase(held);
        }
        ctx.phase = InputActionContext::Phase::Performed;
        // Performed fires for releases as well as presses; this type never raises started or
        // canceled and takes no notice of holds.
        performed.Invoke(ctx);
        return;
    }
    if (pressed) {
        // The action starts with the first control down and ends with the last one up. With two
        // bound controls: A down raises started and performed, B down nothing, A up nothing, B up
        // canceled.
        bool wasIdle = held_.empty();
        held_.emplace_back(controlPath);
        if (!wasIdle) return;
        started.Invoke(ctx);
        // With a hold, performed is left to Tick: pressed at 10.0 with a hold of 0.4, it is due at
        // 10.4. The path is stored because Tick is not told which control began the hold.
        if (std::optional<double> hold = HoldDuration(controlPath)) {
            holding_ = true;
            holdPerformed_ = false;
            holdControl_ = std::string(controlPath);
            holdDue_ = time + *hold;
            return;
        }
        ctx.phase = InputActionContext::Phase::Performed;
        performed.Invoke(ctx);
    } else {
        held_.erase(held);
        if (!held_.empty()) return;
        // Stops a hold that has not come due, so Tick will not perform it. Canceled is raised
        // either way, after a completed press as well as after one let go too early.
        holding_ = false;
        ctx.phase = InputActionContext::Phase::Canceled;
        canceled.Invoke(ctx);
    }
}

void InputAction::Tick(double time) {
    // The time must come from the same clock as OnControl's. The small margin absorbs rounding in
    // summed frame times: due at 10.4, a tick at 10.3999995 already counts.
    if (!holding_ || holdPerformed_ || time < holdDue_ - 1e-6) return;
    // Set before the listeners run, so each hold performs once however long the control stays
    // down.
    holdPerformed_ = true;
    performed.Invoke({this, InputActionContext::Phase::Performed, holdControl_});
}

// --- InputActionMap

InputAction* InputActionMap::FindAction(std::string_view nameOrId) const {
    return FindByNameOrId(actions_, nameOrId);
}

void InputActionMap::Enable() {
    for (const auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (const auto& a : actions_) a->Disable();
}

bool InputActionMap::Enabled() const {
    // The empty test is needed because all_of is true for an empty list; a map without actions
    // reports not enabled, as does one with a single disabled action.
    return !actions_.empty() && std::all_of(actions_.begin(), actions_.end(),
                                            [](const auto& a) { return a->Enabled(); });
}

// --- InputActionAsset

std::shared_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text,
                                                             std::string_view sourceName) {
    // All or nothing: the asset is handed out only once everything has been read. Any AssetError
    // drops the partial one, and the caller gets a new empty asset, never null, on which loaded_
    // has not been set.
    try {
        const nlohmann::json doc = ParseDocument(text);
        auto building = std::make_shared<InputActionAsset>();
        building->name_ = OptionalString(doc, "name", "");
        const auto& maps = Member(doc, "maps", "", nlohmann::json::value_t::array, "an array");
        for (size_t m = 0; m < maps.size(); ++m) {
            // A map joins the list after it is read in full, which is how ReadMap finds repeats
            // among the earlier ones.
            building->maps_.push_back(building->ReadMap(maps[m], Indexed("maps", m)));
        }
        building->ReadControlSchemes(doc);
        building->loaded_ = true;
        return building;
    } catch (const AssetError& e) {
        Log::Error("Input actions \"{0}\" rejected: field {1}: {2}", sourceName, e.field, e.what());
    }
    return std::make_shared<InputActionAsset>();
}

std::unique_ptr<InputActionMap> InputActionAsset::ReadMap(const nlohmann::json& jm,
                                                          const std::string& at) const {
    if (!jm.is_object()) throw AssetError(at, "must be an object");
    const std::string name = RequiredString(jm, "name", at);
    if (name.empty()) throw AssetError(at + ".name", "is empty");
    // The lookup goes by name or id, so a name equal to the id of an earlier map is refused as
    // well.
    if (FindActionMap(name)) throw AssetError(at + ".name", "repeats the map \"" + name + "\"");
    auto map = std::make_unique<InputActionMap>(name);
    map->id_ = OptionalString(jm, "id", at);
    // A plain back pointer, followed by Allowed and Contains; the asset must therefore stay at
    // this address while its maps are in use.
    map->asset_ = this;
    const auto& actions = Member(jm, "actions", at, nlohmann::json::value_t::array, "an array");
    for (size_t a = 0; a < actions.size(); ++a) {
        // Actions are read before bindings because AddBinding looks up each binding's action in
        // the map. The map is already on the heap, so the address each action keeps stays good
        // when the unique_ptr is moved.
        map->actions_.push_back(ReadAction(actions[a], Indexed(at + ".actions", a), *map));
    }
    auto bindings = jm.find("bindings");
    if (bindings != jm.end()) {
        if (!bindings->is_array()) throw AssetError(at + ".bindings", "must be an array");
        for (size_t b = 0; b < bindings->size(); ++b) {
            const std::string bat = Indexed(at + ".bindings", b);
            AddBinding(ReadBinding((*bindings)[b], bat), bat, *map);
        }
    }
    return map;
}

std::shared_ptr<InputAction> InputActionAsset::ReadAction(const nlohmann::json& ja,
                                                          const std::string& at,
                                                          const InputActionMap& map) {
    if (!ja.is_object()) throw AssetError(at, "must be an object");
    const std::string name = RequiredString(ja, "name", at);
    if (name.empty()) throw AssetError(at + ".name", "is empty");
    // InputActionAsset::FindAction splits its argument at the first '/', so a bare name containing
    // one would be taken for a map and an action.
    if (name.find('/') != std::string::npos) throw AssetError(at + ".name", "must not contain '/'");
    if (map.FindAction(name)) {
        throw AssetError(at + ".name", "repeats the action \"" + name + "\"");
    }
    std::string type = OptionalString(ja, "type", at);
    if (type.empty()) type = "Button";
    // The spelling must match exactly, case included, as OnControl compares the type with
    // "PassThrough" in the same way.
    if (type != "Button" && type != "Value" && type != "PassThrough") {
        throw AssetError(at + ".type",
                         "must be \"Button\", \"Value\" or \"PassThrough\", not \"" + type + "\"");
    }
    auto action = std::make_shared<InputAction>(name, type, &map);
    action->id_ = OptionalString(ja, "id", at);
    action->expectedControlType_ = OptionalString(ja, "expectedControlType", at);
    action->interactions_ = OptionalString(ja, "interactions", at);
    action->processors_ = OptionalString(ja, "processors", at);
    action->initialStateCheck_ = OptionalFlag(ja, "initialStateCheck", at, false);
    return action;
}

// Each binding is stored twice, as separate copies: with its action, for matching controls, and
// with the map, in document order. A change to one copy does not show in the other.
void InputActionAsset::AddBinding(InputBinding binding, const std::string& at,
                                  InputActionMap& map) {
    InputAction* target = map.FindAction(binding.action);
    if (target == nullptr) {
        throw AssetError(at + ".action", "names no action of the map \"" + map.Name() + "\": \"" +
                                             binding.action + "\"");
    }
    // Parts must directly follow their composite or another part of it. Composite, part, part is
    // accepted; composite, plain binding, part is refused, since the last binding in the map is
    // then neither.
    if (binding.isPartOfComposite &&
        (map.bindings_.empty() ||
         (!map.bindings_.back().isComposite && !map.bindings_.back().isPartOfComposite))) {
        throw AssetError(at, "is a part of a composite but follows none");
    }
    // The copy has to come before the move; in the other order the action would receive a
    // moved-from binding.
    target->bindings_.push_back(binding);
    map.bindings_.push_back(std::move(binding));
}

void InputActionAsset::ReadControlSchemes(const nlohmann::json& doc) {
    auto schemes = doc.find("controlSchemes");
    if (schemes == doc.end()) return;
    if (!schemes->is_array()) throw AssetError("controlSchemes", "must be an array");
    for (size_t c = 0; c < schemes->size(); ++c) {
        // Each scheme is appended before the next is read, so ReadControlScheme can see its name
        // when checking for repeats.
        controlSchemes_.push_back(
            ReadControlScheme((*schemes)[c], Indexed("controlSchemes", c), *this));
    }
}

std::shared_ptr<InputActionAsset> InputActionAsset::Load(const std::string& path) {
    std::string text;
    std::string why;
    // A file that cannot be read ends like a faulty one, with a logged error and an empty asset,
    // so callers need no null check.
    if (ReadRegularFile(path, kMaxContentFileBytes, text, why) != ReadResult::Read) {
        Log::Error("Input actions \"{0}\" rejected: field (file): cannot be read{1}", path,
                   why.empty() ? "" : " (" + why + ")");
        return std::make_shared<InputActionAsset>();
    }
    return FromJson(text, path);
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const {
    return FindByNameOrId(maps_, nameOrId);
}

InputAction* InputActionAsset::FindAction(std::string_view pathNameOrId, bool mustExist) const {
    InputAction* found = nullptr;
    size_t slash = pathNameOrId.find('/');
    if (slash != std::string_view::npos) {
        // Each half may be a name or an id, as in "Player/Jump". If the map is unknown or lacks
        // the action, the other maps are not searched.
        InputActionMap* map = FindActionMap(pathNameOrId.substr(0, slash));
        found = map ? map->FindAction(pathNameOrId.substr(slash + 1)) : nullptr;
    } else {
        for (const auto& m : maps_) {
            // Maps are tried in order, and each tries names and then ids, so an id match in an
            // earlier map wins over a name match in a later one.
            if ((found = m->FindAction(pathNameOrId)) != nullptr) break;
        }
    }
    // mustExist adds a log entry and nothing more; the result is still null, and callers have to
    // test it.
    if (found == nullptr && mustExist) {
        Log::Error("Cannot find action \"{0}\" in \"{1}\"", pathNameOrId, name_);
    }
    return found;
}

// The pointers are borrowed from the maps and must not be kept beyond them.
std::vector<InputAction*> InputActionAsset::Actions() const {
    std::vector<InputAction*> out;
    for (const auto& m : maps_) {
        for (const auto& a : m->Actions()) out.push_back(a.get());
    }
    return out;
}

// Follows the action's back pointers instead of searching, so the action must still be alive.
bool InputActionAsset::Contains(const InputAction* action) const {
    return action != nullptr && action->Map() != nullptr && action->Map()->Asset() == this;
}

// Returns copies in map order; editing them changes nothing in the asset. Positions here differ
// from the index FindBinding returns.
std::vector<InputBinding> InputActionAsset::Bindings() const {
    std::vector<InputBinding> out;
    for (const auto& m : maps_) out.insert(out.end(), m->Bindings().begin(), m->Bindings().end());
    return out;
}

// The index counts within the found action's own Bindings(), so it is of use only together with
// action. The search goes map by map and action by action and stops at the first match; without
// one, action is null and the result is -1.
int InputActionAsset::FindBinding(const InputBinding& mask, InputAction*& action) const {
    action = nullptr;
    for (const auto& m : maps_) {
        for (const auto& a : m->Actions()) {
            const auto& bindings = a->Bindings();
            for (size_t i = 0; i < bindings.size(); ++i) {
                if (!bindings[i].Matches(mask)) continue;
                action = a.get();
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < controlSchemes_.size(); ++i) {
        if (InputSystem::PathsEqual(controlSchemes_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

void InputActionAsset::Enable() {
    for (const auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (const auto& m : maps_) m->Disable();
}

}  // namespace engine
