// The typed input-action wrapper: its maps, actions, bindings and schemes as the description
// holds them, and callback receivers fed through real key events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/log/Log.h"
#include "frontend/TorvyControls.h"

namespace torvy_controls_test {
namespace {

using Phase = engine::InputActionContext::Phase;

// What one action should look like. The rows stand in the map's own order, because the test
// matches them with the actions by index.
struct ActionRow {
    const char* name;
    const char* type;
    const char* expectedControlType;
    const char* interactions;
    // Does not follow from the type: Point and Click are pass-through actions with the check on,
    // while Navigate is pass-through with it off.
    bool initialStateCheck;
};

TEST(TorvyControls, FindsEveryActionOfBothMapsInOrderWithItsSettings) {
    // Starts listening before the wrapper is built, so an error logged while it loads its
    // description is counted too.
    engine::LogCapture log;
    TorvyControls controls;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    ASSERT_TRUE(controls.asset()->Loaded());
    EXPECT_EQ(controls.asset()->Name(), "TorvyControls");
    const std::vector<ActionRow> player = {{"Move", "Value", "Vector2", "", true},
                                           {"Look", "Value", "Vector2", "", true},
                                           {"Attack", "Button", "Button", "", false},
                                           {"Interact", "Button", "Button", "Hold", false},
                                           {"Crouch", "Button", "Button", "", false},
                                           {"Jump", "Button", "Button", "", false},
                                           {"Previous", "Button", "Button", "", false},
                                           {"Next", "Button", "Button", "", false},
                                           {"Sprint", "Button", "", "", false}};
    const std::vector<ActionRow> ui = {
        {"Navigate", "PassThrough", "Vector2", "", false},
        {"Submit", "Button", "Button", "", false},
        {"Cancel", "Button", "Button", "", false},
        {"Point", "PassThrough", "Vector2", "", true},
        {"Click", "PassThrough", "Button", "", true},
        {"RightClick", "PassThrough", "Button", "", false},
        {"MiddleClick", "PassThrough", "Button", "", false},
        {"ScrollWheel", "PassThrough", "Vector2", "", false},
        {"TrackedDevicePosition", "PassThrough", "Vector3", "", false},
        {"TrackedDeviceOrientation", "PassThrough", "Quaternion", "", false}};
    auto p = controls.Player();
    auto u = controls.UI();
    // Must list the accessors in the same order and number as the rows above, since both are read
    // with one index. A new action needs a row and an entry here.
    const std::vector<engine::InputAction*> playerFields = {p.Move(),     p.Look(),   p.Attack(),
                                                            p.Interact(), p.Crouch(), p.Jump(),
                                                            p.Previous(), p.Next(),   p.Sprint()};
    const std::vector<engine::InputAction*> uiFields = {u.Navigate(),
                                                        u.Submit(),
                                                        u.Cancel(),
                                                        u.Point(),
                                                        u.Click(),
                                                        u.RightClick(),
                                                        u.MiddleClick(),
                                                        u.ScrollWheel(),
                                                        u.TrackedDevicePosition(),
                                                        u.TrackedDeviceOrientation()};
    // Bundles a map with its expected rows and its typed accessors, so that one loop can check
    // both maps. The pointers refer to the vectors above, which outlive the loop.
    struct MapCase {
        engine::InputActionMap* map;
        const char* name;
        const std::vector<ActionRow>* rows;
        const std::vector<engine::InputAction*>* fields;
    };
    for (const MapCase& m : {MapCase{p.Get(), "Player", &player, &playerFields},
                             MapCase{u.Get(), "UI", &ui, &uiFields}}) {
        ASSERT_NE(m.map, nullptr) << m.name;
        EXPECT_EQ(m.map->Name(), m.name);
        // The loop below indexes the actions by row number, so a difference in size has to end the
        // test here instead of reading past the end.
        ASSERT_EQ(m.map->Actions().size(), m.rows->size()) << m.name;
        for (size_t i = 0; i < m.rows->size(); ++i) {
            const ActionRow& row = (*m.rows)[i];
            const engine::InputAction& a = *m.map->Actions()[i];
            std::string path = std::string(m.name) + "/" + row.name;
            EXPECT_EQ(a.Name(), row.name) << path;
            EXPECT_EQ(a.Type(), row.type) << path;
            EXPECT_EQ(a.ExpectedControlType(), row.expectedControlType) << path;
            EXPECT_EQ(a.Interactions(), row.interactions) << path;
            EXPECT_EQ(a.Processors(), "") << path;
            EXPECT_EQ(a.InitialStateCheck(), row.initialStateCheck) << path;
            // Compares addresses, not names: the typed accessor and the lookups below must all
            // give the very object that the map holds.
            EXPECT_EQ((*m.fields)[i], &a) << path;
            EXPECT_EQ(controls.FindAction(path), &a) << path;
            // A bare name is enough because the two maps have no action name in common. If both
            // held one, this lookup could not return each map's own action.
            EXPECT_EQ(controls.FindAction(row.name), &a) << path;
            EXPECT_EQ(controls.FindAction(a.Id()), &a) << path;
            // The id is accepted with or without braces around it.
            EXPECT_EQ(controls.FindAction("{" + a.Id() + "}"), &a) << path;
            EXPECT_TRUE(controls.Contains(&a)) << path;
        }
    }
    EXPECT_EQ(controls.Actions().size(), 19u);
    // Without the second argument a failed lookup is silent, and the error count is still 0 on the
    // next line. Passing true also returns null but logs one error.
    EXPECT_EQ(controls.FindAction("UI/Quit"), nullptr) << "the description has no quit action";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(controls.FindAction("Fly", true), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    // A second wrapper has its own action objects. Its Jump has the same name and path, yet it
    // does not belong to the first.
    TorvyControls other;
    EXPECT_FALSE(controls.Contains(other.Player().Jump()));
}

// One binding as the test reads it: path, groups, and "C" for a composite, "P" for a part.
struct B {
    const char* action;
    const char* path;
    const char* groups;
    // Kind and name stay empty for a plain binding, so its row needs three strings. A composite
    // carries its own name, such as WASD, and a part carries the direction it drives, such as up.
    const char* kind = "";
    const char* name = "";
};

// Compares a map's bindings with the expected rows one by one, order included. The size check
// leaves this helper early, which keeps the loop from running past the shorter list. It does not
// end the calling test.
void ExpectBindings(const engine::InputActionMap& map, const std::vector<B>& expected) {
    const auto& bindings = map.Bindings();
    ASSERT_EQ(bindings.size(), expected.size()) << map.Name();
    for (size_t i = 0; i < expected.size(); ++i) {
        const engine::InputBinding& b = bindings[i];
        const B& e = expected[i];
        std::string at = map.Name() + " binding " + std::to_string(i);
        EXPECT_EQ(b.action, e.action) << at;
        EXPECT_EQ(b.path, e.path) << at;
        EXPECT_EQ(b.groups, e.groups) << at;
        // Wrapped in a string because comparing two char pointers would compare addresses instead
        // of letters.
        EXPECT_EQ(b.isComposite, std::string(e.kind) == "C") << at;
        EXPECT_EQ(b.isPartOfComposite, std::string(e.kind) == "P") << at;
        EXPECT_EQ(b.name, e.name) << at;
        // Bindings carry no interaction of their own. The Hold on Interact belongs to the action
        // and is checked in the test above.
        EXPECT_EQ(b.interactions, "") << at;
        EXPECT_FALSE(b.id.empty()) << at;
    }
}

TEST(TorvyControls, BindingsStandInTheDescriptionsOrderWithTheirGroups) {
    TorvyControls controls;
    // The description writes some groups with a leading semicolon and some without. Groups are
    // compared as exact text, so both spellings are needed and are not interchangeable.
    const char* km = ";Keyboard&Mouse";
    const char* KM = "Keyboard&Mouse";
    // The order is that of the bindings, not of the actions: Next and Sprint come before Jump
    // here, although Jump is the earlier action.
    ExpectBindings(*controls.Player().Get(),
                   {{"Move", "<Gamepad>/leftStick", ";Gamepad"},
                    {"Move", "Dpad", "", "C", "WASD"},
                    {"Move", "<Keyboard>/w", km, "P", "up"},
                    {"Move", "<Keyboard>/upArrow", km, "P", "up"},
                    {"Move", "<Keyboard>/s", km, "P", "down"},
                    {"Move", "<Keyboard>/downArrow", km, "P", "down"},
                    {"Move", "<Keyboard>/a", km, "P", "left"},
                    {"Move", "<Keyboard>/leftArrow", km, "P", "left"},
                    {"Move", "<Keyboard>/d", km, "P", "right"},
                    {"Move", "<Keyboard>/rightArrow", km, "P", "right"},
                    {"Move", "<XRController>/{Primary2DAxis}", "XR"},
                    {"Move", "<Joystick>/stick", "Joystick"},
                    {"Look", "<Gamepad>/rightStick", ";Gamepad"},
                    {"Look", "<Pointer>/delta", ";Keyboard&Mouse;Touch"},
                    {"Look", "<Joystick>/{Hatswitch}", "Joystick"},
                    {"Attack", "<Gamepad>/buttonWest", ";Gamepad"},
                    {"Attack", "<Mouse>/leftButton", km},
                    {"Attack", "<Touchscreen>/primaryTouch/tap", ";Touch"},
                    {"Attack", "<Joystick>/trigger", "Joystick"},
                    {"Attack", "<XRController>/{PrimaryAction}", "XR"},
                    {"Attack", "<Keyboard>/enter", KM},
                    {"Next", "<Keyboard>/2", KM},
                    {"Next", "<Gamepad>/dpad/right", "Gamepad"},
                    {"Sprint", "<Keyboard>/leftShift", KM},
                    {"Sprint", "<Gamepad>/leftStickPress", "Gamepad"},
                    {"Sprint", "<XRController>/trigger", "XR"},
                    {"Jump", "<Keyboard>/space", KM},
                    {"Jump", "<Gamepad>/buttonSouth", "Gamepad"},
                    {"Jump", "<XRController>/secondaryButton", "XR"},
                    {"Previous", "<Keyboard>/1", KM},
                    {"Previous", "<Gamepad>/dpad/left", "Gamepad"},
                    {"Interact", "<Keyboard>/e", KM},
                    {"Interact", "<Gamepad>/buttonNorth", "Gamepad"},
                    {"Crouch", "<Gamepad>/buttonEast", "Gamepad"},
                    {"Crouch", "<Keyboard>/c", KM}});
    // Submit and Cancel are bound by usage on any device, so a single binding belongs to all five
    // schemes.
    const char* all = "Keyboard&Mouse;Gamepad;Touch;Joystick;XR";
    ExpectBindings(*controls.UI().Get(),
                   {{"Navigate", "2DVector", "", "C", "Gamepad"},
                    {"Navigate", "<Gamepad>/leftStick/up", ";Gamepad", "P", "up"},
                    {"Navigate", "<Gamepad>/rightStick/up", ";Gamepad", "P", "up"},
                    {"Navigate", "<Gamepad>/leftStick/down", ";Gamepad", "P", "down"},
                    {"Navigate", "<Gamepad>/rightStick/down", ";Gamepad", "P", "down"},
                    {"Navigate", "<Gamepad>/leftStick/left", ";Gamepad", "P", "left"},
                    {"Navigate", "<Gamepad>/rightStick/left", ";Gamepad", "P", "left"},
                    {"Navigate", "<Gamepad>/leftStick/right", ";Gamepad", "P", "right"},
                    {"Navigate", "<Gamepad>/rightStick/right", ";Gamepad", "P", "right"},
                    {"Navigate", "<Gamepad>/dpad", ";Gamepad"},
                    {"Navigate", "2DVector", "", "C", "Joystick"},
                    {"Navigate", "<Joystick>/stick/up", "Joystick", "P", "up"},
                    {"Navigate", "<Joystick>/stick/down", "Joystick", "P", "down"},
                    {"Navigate", "<Joystick>/stick/left", "Joystick", "P", "left"},
                    {"Navigate", "<Joystick>/stick/right", "Joystick", "P", "right"},
                    {"Navigate", "2DVector", "", "C", "Keyboard"},
                    {"Navigate", "<Keyboard>/w", KM, "P", "up"},
                    {"Navigate", "<Keyboard>/upArrow", KM, "P", "up"},
                    {"Navigate", "<Keyboard>/s", KM, "P", "down"},
                    {"Navigate", "<Keyboard>/downArrow", KM, "P", "down"},
                    {"Navigate", "<Keyboard>/a", KM, "P", "left"},
                    {"Navigate", "<Keyboard>/leftArrow", KM, "P", "left"},
                    {"Navigate", "<Keyboard>/d", KM, "P", "right"},
                    {"Navigate", "<Keyboard>/rightArrow", KM, "P", "right"},
                    {"Submit", "*/{Submit}", all},
                    {"Cancel", "*/{Cancel}", all},
                    {"Point", "<Mouse>/position", KM},
                    {"Point", "<Pen>/position", KM},
                    {"Point", "<Touchscreen>/touch*/position", "Touch"},
                    {"Click", "<Mouse>/leftButton", km},
                    {"Click", "<Pen>/tip", km},
                    {"Click", "<Touchscreen>/touch*/press", "Touch"},
                    {"Click", "<XRController>/trigger", "XR"},
                    {"ScrollWheel", "<Mouse>/scroll", km},
                    {"RightClick", "<Mouse>/rightButton", KM},
                    {"MiddleClick", "<Mouse>/middleButton", KM},
                    {"TrackedDevicePosition", "<XRController>/devicePosition", "XR"},
                    {"TrackedDeviceOrientation", "<XRController>/deviceRotation", "XR"}});
    // The wrapper's own list joins both maps: 35 player bindings and 38 for the UI.
    EXPECT_EQ(controls.bindings().size(), 35u + 38u);
    // Each action keeps its own bindings in the same order: Move's composite and its parts.
    const auto& move = controls.Player().Move()->Bindings();
    // One stick, the composite at index 1, its eight parts at 2 to 9, then the XR and joystick
    // bindings make 12. The last part, the right arrow, is therefore at index 9.
    ASSERT_EQ(move.size(), 12u);
    EXPECT_TRUE(move[1].isComposite);
    EXPECT_EQ(move[9].path, "<Keyboard>/rightArrow");
}

TEST(TorvyControls, Schemes_AreFoundByNameAndBindingsByMask) {
    TorvyControls controls;
    struct SchemeCase {
        // Held by reference, because the test checks that the accessor returns the very element of
        // the scheme list and not an equal copy.
        const engine::InputControlScheme& scheme;
        const char* name;
        std::vector<std::string> devices;
    };
    const SchemeCase cases[] = {
        {controls.KeyboardMouseScheme(), "Keyboard&Mouse", {"<Keyboard>", "<Mouse>"}},
        {controls.GamepadScheme(), "Gamepad", {"<Gamepad>"}},
        {controls.TouchScheme(), "Touch", {"<Touchscreen>"}},
        {controls.JoystickScheme(), "Joystick", {"<Joystick>"}},
        {controls.XRScheme(), "XR", {"<XRController>"}},
    };
    // The loop runs over five entries of both lists, so the count has to be right before it
    // starts.
    ASSERT_EQ(controls.controlSchemes().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const SchemeCase& c = cases[i];
        EXPECT_EQ(&c.scheme, &controls.controlSchemes()[i]) << c.name;
        EXPECT_EQ(c.scheme.name, c.name);
        // The group equals the name, so a scheme's bindingGroup can be used as a binding mask, as
        // the mask test further down does.
        EXPECT_EQ(c.scheme.bindingGroup, c.name);
        ASSERT_EQ(c.scheme.devices.size(), c.devices.size()) << c.name;
        for (size_t d = 0; d < c.devices.size(); ++d) {
            EXPECT_EQ(c.scheme.devices[d].devicePath, c.devices[d]) << c.name;
            EXPECT_FALSE(c.scheme.devices[d].isOptional) << c.name;
            EXPECT_FALSE(c.scheme.devices[d].isOR) << c.name;
        }
    }
    // The first binding of the touch group is Look's pointer delta, second among Look's.
    engine::InputAction* action = nullptr;
    // The result is an index among the found action's own bindings. In the whole map this binding
    // is at index 13, after Move's twelve and Look's right stick. The action itself comes back
    // through the second argument.
    EXPECT_EQ(controls.FindBinding(engine::InputBinding::MaskByGroup("Touch"), action), 1);
    EXPECT_EQ(action, controls.Player().Look());
    engine::InputBinding byPath;
    byPath.path = "<Keyboard>/c";
    // Crouch has the gamepad button first and this key second, hence 1. A mask with just a path
    // matches on the path alone.
    EXPECT_EQ(controls.FindBinding(byPath, action), 1);
    EXPECT_EQ(action, controls.Player().Crouch());
    byPath.path = "<Keyboard>/q";
    // No player or UI binding uses this key. The action still holds Crouch from the search before,
    // so the null below shows that a failed search clears it.
    EXPECT_EQ(controls.FindBinding(byPath, action), -1);
    EXPECT_EQ(action, nullptr);
}

// Records every callback it hears as "Action:phase".
class Recorder : public TorvyControls::IPlayerActions, public TorvyControls::IUIActions {
  public:
    using Context = const engine::InputActionContext&;
    // Kept in order of arrival over all actions, so a test can compare whole sequences. Tests
    // clear it between steps or count on what is already there.
    std::vector<std::string> heard;
    void Hear(const char* name, Context c) {
        // Anything that is neither started nor performed is written as canceled.
        const char* phase = c.phase == Phase::Started     ? "started"
                            : c.phase == Phase::Performed ? "performed"
                                                          : "canceled";
        heard.push_back(std::string(name) + ":" + phase);
    }
    void OnMove(Context c) override { Hear("Move", c); }
    void OnLook(Context c) override { Hear("Look", c); }
    void OnAttack(Context c) override { Hear("Attack", c); }
    void OnInteract(Context c) override { Hear("Interact", c); }
    void OnCrouch(Context c) override { Hear("Crouch", c); }
    void OnJump(Context c) override { Hear("Jump", c); }
    void OnPrevious(Context c) override { Hear("Previous", c); }
    void OnNext(Context c) override { Hear("Next", c); }
    void OnSprint(Context c) override { Hear("Sprint", c); }
    // The UI callbacks are in the same class as the player ones, so one recorder type can be added
    // to either map.
    void OnNavigate(Context c) override { Hear("Navigate", c); }
    void OnSubmit(Context c) override { Hear("Submit", c); }
    void OnCancel(Context c) override { Hear("Cancel", c); }
    void OnPoint(Context c) override { Hear("Point", c); }
    void OnClick(Context c) override { Hear("Click", c); }
    void OnRightClick(Context c) override { Hear("RightClick", c); }
    void OnMiddleClick(Context c) override { Hear("MiddleClick", c); }
    void OnScrollWheel(Context c) override { Hear("ScrollWheel", c); }
    void OnTrackedDevicePosition(Context c) override { Hear("TrackedDevicePosition", c); }
    void OnTrackedDeviceOrientation(Context c) override { Hear("TrackedDeviceOrientation", c); }
};

class Callbacks : public ::testing::Test {
  protected:
    // Enables both maps at once, so the tests start with the player and the UI actions live.
    Callbacks() { controls.Enable(); }
    // One key pressed and released through the platform's key events, a frame each.
    void Tap(SDL_Keycode key, int heldFrames = 1) {
        // The key goes down, stays down for heldFrames frames, and one more frame runs after the
        // release. That last frame lets the release be heard before the test looks.
        Feed(key, true);
        rt.Step(heldFrames);
        Feed(key, false);
        rt.Step();
    }
    void Feed(SDL_Keycode key, bool down) {
        // Zeroes the whole event first, because just the type and the key code are set below.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        engine::FeedSdlEvent(rt.Service<engine::InputSystem>(), e, {800, 600});
    }

    // Declared before the controls, so the runtime exists when they are built and enabled, and is
    // destroyed after them.
    engine::Runtime rt;
    TorvyControls controls;
    Recorder a, b;
};

using Heard = std::vector<std::string>;

TEST_F(Callbacks, AddedReceiversHearEachPhaseOnceAndCompositePartsDriveTheirAction) {
    // Adding the same receiver twice must not double its callbacks, and a null one is ignored.
    // Three taps therefore give nine entries and not eighteen.
    controls.Player().AddCallbacks(&a);
    controls.Player().AddCallbacks(&a);
    controls.Player().AddCallbacks(nullptr);
    Tap(SDLK_SPACE);
    Tap(SDLK_w);
    Tap(SDLK_RETURN);
    // The "w" key is bound as the up part of Move's composite, yet the callback names Move itself.
    // Return arrives as Attack through its enter binding.
    EXPECT_EQ(a.heard, (Heard{"Jump:started", "Jump:performed", "Jump:canceled", "Move:started",
                              "Move:performed", "Move:canceled", "Attack:started",
                              "Attack:performed", "Attack:canceled"}));
    // The UI map's receivers are its own: "w" moves there too, as a pass-through.
    controls.UI().AddCallbacks(&b);
    Tap(SDLK_w);
    // A pass-through action reports performed on each change and has no started or canceled. The
    // press gives one and the release the other.
    EXPECT_EQ(b.heard, (Heard{"Navigate:performed", "Navigate:performed"}));
}

TEST_F(Callbacks, RemoveSetAndUnregister_TakeReceiversOff) {
    // The accessor is kept in a variable and used throughout. Changes made through it act on the
    // map inside controls, as the taps show.
    auto player = controls.Player();
    player.AddCallbacks(&a);
    player.AddCallbacks(&b);
    player.RemoveCallbacks(&a);
    Tap(SDLK_c);
    EXPECT_TRUE(a.heard.empty());
    // Taking one receiver off leaves the other attached, and it still hears all three phases.
    EXPECT_EQ(b.heard, (Heard{"Crouch:started", "Crouch:performed", "Crouch:canceled"}));
    // Set leaves only the new receiver.
    b.heard.clear();
    // At this point b is attached and a is not. Set swaps them in one call.
    player.SetCallbacks(&a);
    Tap(SDLK_1);
    EXPECT_TRUE(b.heard.empty());
    EXPECT_EQ(a.heard, (Heard{"Previous:started", "Previous:performed", "Previous:canceled"}));
    // Unregistering keeps the receiver in the list, so adding it again changes nothing.
    a.heard.clear();
    player.UnregisterCallbacks(&a);
    // Add skips a receiver that is still in the list, and Unregister took off its handlers without
    // removing it from there. It stays deaf until it is removed and added again.
    player.AddCallbacks(&a);
    Tap(SDLK_2);
    EXPECT_TRUE(a.heard.empty());
    // Removing it lets it be added afresh.
    player.RemoveCallbacks(&a);
    player.AddCallbacks(&a);
    Tap(SDLK_2);
    EXPECT_EQ(a.heard, (Heard{"Next:started", "Next:performed", "Next:canceled"}));
}

// The hold needs 0.4 s. A shorter press starts the action and cancels it without performing, and a
// long enough one performs while the key is still down.
TEST_F(Callbacks, Interact_PerformsOnlyOnceHeldForItsHoldTime) {
    controls.Player().AddCallbacks(&a);
    // Twelve frames are half the hold time, so the release cancels the action before it can
    // perform.
    Tap(SDLK_e, 12);  // 0.2 s
    EXPECT_EQ(a.heard, (Heard{"Interact:started", "Interact:canceled"}));
    a.heard.clear();
    Feed(SDLK_e, true);
    rt.Step(24);  // 0.4 s from the press frame on
    EXPECT_EQ(a.heard, (Heard{"Interact:started"}));
    // The press is seen in the first of the 24 frames, so 23 steps, about 0.383 s, have passed
    // since. This frame makes it 24 steps, or 0.4 s, and the action performs.
    rt.Step();
    EXPECT_EQ(a.heard, (Heard{"Interact:started", "Interact:performed"}));
    Feed(SDLK_e, false);
    rt.Step();
    // Letting go after the hold has performed still sends canceled, so a receiver can't take
    // canceled to mean that the hold failed.
    EXPECT_EQ(a.heard, (Heard{"Interact:started", "Interact:performed", "Interact:canceled"}));
}

TEST_F(Callbacks, BindingMaskAndDevices_LeaveOnlyTheirBindingsLive) {
    controls.Player().AddCallbacks(&a);
    // Narrows the live bindings to one group. Jump also has a gamepad binding in that group, but
    // the space bar is outside it.
    controls.SetBindingMask(engine::InputBinding::MaskByGroup("Gamepad"));
    Tap(SDLK_SPACE);
    EXPECT_TRUE(a.heard.empty()) << "a keyboard binding stayed live under a gamepad mask";
    // The keyboard scheme's group: the space bar is in it.
    controls.SetBindingMask(
        engine::InputBinding::MaskByGroup(controls.KeyboardMouseScheme().bindingGroup));
    Tap(SDLK_SPACE);
    // Started, performed and canceled. The list was still empty from the masked tap, so the count
    // belongs to this tap alone.
    EXPECT_EQ(a.heard.size(), 3u);
    // Lifts the mask before the devices are limited, so that the silence in the next part can come
    // from the device list alone.
    controls.SetBindingMask(std::nullopt);
    // Devices are named by the same paths as in the schemes. Passing no value, as below, lifts the
    // limit again.
    controls.SetDevices(std::vector<std::string>{"<Gamepad>"});
    a.heard.clear();
    Tap(SDLK_SPACE);
    EXPECT_TRUE(a.heard.empty()) << "a keyboard binding stayed live with only a gamepad";
    controls.SetDevices(std::nullopt);
    Tap(SDLK_SPACE);
    EXPECT_EQ(a.heard.size(), 3u);
}

TEST_F(Callbacks, DisposedOrDisabled_HearsNothing) {
    controls.Player().AddCallbacks(&a);
    // Turns off the player map alone, through its accessor. The receiver stays added but hears
    // nothing.
    controls.Player().Disable();
    EXPECT_FALSE(controls.Player().enabled());
    Tap(SDLK_SPACE);
    EXPECT_TRUE(a.heard.empty());
    controls.Dispose();
    // After disposal the typed accessors return null, so code that may run later has to check
    // before using an action.
    EXPECT_EQ(controls.Player().Jump(), nullptr);
    // Enabling a disposed wrapper must neither fail nor bring the old bindings back, so the tap
    // that follows stays unheard.
    controls.Enable();
    Tap(SDLK_SPACE);
    EXPECT_TRUE(a.heard.empty());
}

}  // namespace
}  // namespace torvy_controls_test
