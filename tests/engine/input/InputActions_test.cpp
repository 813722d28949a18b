/*
 * Feeds hand-built SDL events through FeedSdlEvent into a Runtime's InputSystem and checks what a
 * following Step makes of them: callbacks of the quit action, the pointer's position and the touch
 * list. The order feed, Step, expect matters, because the action's callback waits for the step.
 * The asset tests need no Runtime: they load action definitions from JSON text or from the content
 * file and check lookups, the loaded state and the logged error.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/input/SdlInput.h"
#include "engine/log/Log.h"

namespace input_actions_test {
namespace {

// The tests read the game's own content file, so renaming UI/Quit there, or dropping its Escape,
// back key or gamepad B binding, breaks them.
const std::string kActionsFile = std::string(TORVY_SOURCE_DIR) + "/content/input_actions.json";

// The braces zero the whole event, so scancode, modifiers and window id stay 0 and the tests rest
// on the keycode and the repeat count.
SDL_Event Key(SDL_Keycode key, bool down, int repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
}

SDL_Event Pad(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

// GoogleTest builds a new fixture for each test, so the count starts at 0 and one test's Disable
// is not carried on through this fixture's members.
class QuitAction : public ::testing::Test {
  protected:
    QuitAction() {
        asset = engine::InputActionAsset::Load(kActionsFile);
        quit = asset->FindAction("UI/Quit");
        // A fatal assertion cannot be used in a constructor, so a missing action leaves quit null
        // here and the tests open with ASSERT_NE before they touch it.
        if (quit != nullptr) {
            quit->performed.AddListener([this](const engine::InputActionContext&) { ++performed; });
            quit->Enable();
        }
    }
    void Feed(const SDL_Event& e) { engine::FeedSdlEvent(input, e, {800, 600}); }

    engine::Runtime rt;
    // Bound to a service of rt, so rt has to stay declared above it: members are initialised in
    // declaration order.
    engine::InputSystem& input = rt.Service<engine::InputSystem>();
    std::shared_ptr<engine::InputActionAsset> asset;
    engine::InputAction* quit = nullptr;
    int performed = 0;
};

TEST_F(QuitAction, FiresOnEscapeBackKeyAndGamepadEast) {
    ASSERT_NE(quit, nullptr);
    struct Case {
        const char* name;
        SDL_Event down, up;
    } cases[] = {
        {"escape", Key(SDLK_ESCAPE, true), Key(SDLK_ESCAPE, false)},
        {"back key", Key(SDLK_AC_BACK, true), Key(SDLK_AC_BACK, false)},
        {"gamepad east", Pad(SDL_CONTROLLER_BUTTON_B, true), Pad(SDL_CONTROLLER_BUTTON_B, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three cases share one fixture, so the count restarts for each.
        performed = 0;
        Feed(c.down);
        EXPECT_EQ(performed, 0) << "input waits for the frame";
        rt.Step();
        EXPECT_EQ(performed, 1);
        // Key repeat and holding do not fire again.
        if (c.down.type == SDL_KEYDOWN) Feed(Key(c.down.key.keysym.sym, true, 1));
        rt.Step();
        // Letting go must not fire either, and stepping the release leaves the control up before
        // the next case begins.
        Feed(c.up);
        rt.Step();
        EXPECT_EQ(performed, 1);
    }
}

TEST_F(QuitAction, UnboundOrDisabled_DoesNotFire) {
    ASSERT_NE(quit, nullptr);
    Feed(Key(SDLK_q, true));
    Feed(Pad(SDL_CONTROLLER_BUTTON_A, true));
    rt.Step();
    EXPECT_EQ(performed, 0);
    quit->Disable();
    // This press falls while the action is disabled. Its release is stepped before Enable, so the
    // final count of 1 can come only from the fresh press after it.
    Feed(Key(SDLK_ESCAPE, true));
    rt.Step();
    EXPECT_EQ(performed, 0);
    Feed(Key(SDLK_ESCAPE, false));
    rt.Step();
    quit->Enable();
    Feed(Key(SDLK_ESCAPE, true));
    rt.Step();
    EXPECT_EQ(performed, 1);
}

TEST(SdlInput, MouseAndFingersBecomePixelsWithYUp) {
    engine::Runtime rt;
    auto& input = rt.Service<engine::InputSystem>();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 0;
    engine::FeedSdlEvent(input, e, {800, 600});
    rt.Step();
    // The mouse row is flipped as a pixel index: 600 - 1 - 0 = 599 for the top row.
    EXPECT_EQ(input.Pointer().position, glm::vec2(10, 599));
    EXPECT_TRUE(input.Pointer().wasPressedThisFrame);

    // Mouse events that SDL makes from a touch are dropped: the finger speaks for itself.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(engine::FeedSdlEvent(input, e, {800, 600}));
    e.button.which = 0;
    // The event is reused with which back at 0, so the real release goes through and the mouse
    // button is up before the finger lands.
    engine::FeedSdlEvent(input, e, {800, 600});

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.25f;
    engine::FeedSdlEvent(input, f, {800, 600});
    rt.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.TouchId(0), 7);
    // Finger coordinates are fractions of the window: 0.25 * 800 = 200 and (1 - 0.25) * 600 = 450,
    // without the mouse's minus one.
    EXPECT_EQ(input.TouchPosition(0), glm::vec2(200, 450));
    EXPECT_EQ(input.Pointer().position, glm::vec2(200, 450));
}

TEST(InputActionAsset, MalformedFile_IsRejectedWithFileFieldAndReason) {
    struct Case {
        const char* json;
        const char* field;
        const char* reason;
    } cases[] = {
        {"{\"maps\": [", "(document)", "not valid JSON"},
        {"[]", "(document)", "must be an object"},
        {"{}", "maps", "missing"},
        {"{\"maps\": {}}", "maps", "must be an array"},
        {"{\"maps\": [{\"actions\": []}]}", "maps[0].name", "missing"},
        {"{\"maps\": [{\"name\": \"UI\"}]}", "maps[0].actions", "missing"},
        {"{\"maps\": [{\"name\": \"UI\", \"actions\": [{\"name\": \"Quit\", \"type\": "
         "\"Toggle\"}]}]}",
         "maps[0].actions[0].type", "must be \"Button\""},
        {"{\"maps\": [{\"name\": \"UI\", \"actions\": [{\"name\": \"Quit\"}, {\"name\": "
         "\"quit\"}]}]}",
         "maps[0].actions[1].name", "repeats the action"},
        {"{\"maps\": [{\"name\": \"UI\", \"actions\": [{\"name\": \"Quit\"}],"
         " \"bindings\": [{\"path\": \"<Keyboard>/escape\", \"action\": \"Qiut\"}]}]}",
         "maps[0].bindings[0].action", "names no action of the map \"UI\""},
        {"{\"maps\": [{\"name\": \"UI\", \"actions\": [{\"name\": \"Quit\"}],"
         " \"bindings\": [{\"path\": 5, \"action\": \"Quit\"}]}]}",
         "maps[0].bindings[0].path", "must be a string"},
        {"{\"maps\": [{\"name\": \"UI\", \"actions\": [{\"name\": \"Move\"}],"
         " \"bindings\": [{\"path\": \"<Keyboard>/w\", \"action\": \"Move\","
         " \"isPartOfComposite\": true}]}]}",
         "maps[0].bindings[0]", "is a part of a composite but follows none"},
        {"{\"maps\": [], \"controlSchemes\": {}}", "controlSchemes", "must be an array"},
        {"{\"maps\": [], \"controlSchemes\": [{\"name\": \"Touch\"}, {\"name\": \"touch\"}]}",
         "controlSchemes[1].name", "repeats the scheme"},
        {"{\"maps\": [], \"controlSchemes\": [{\"name\": \"Touch\", \"devices\": [{}]}]}",
         "controlSchemes[0].devices[0].devicePath", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Made inside the loop and ahead of FromJson, so the one error counted below belongs to
        // this case.
        engine::LogCapture log;
        auto asset = engine::InputActionAsset::FromJson(c.json, "input_actions.json");
        // A rejected file still yields an asset that can be asked; failure shows in Loaded() and
        // in lookups that return null.
        EXPECT_FALSE(asset->Loaded());
        // The game carries on without the action.
        EXPECT_EQ(asset->FindAction("UI/Quit"), nullptr);
        // Has to be an ASSERT: front() on an empty list of lines would be undefined.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
        const std::string& line = log.Lines().front().text;
        EXPECT_NE(line.find("input_actions.json"), std::string::npos) << line;
        // The colon pins the end of the path: without it, "field maps" would also match a
        // complaint about maps[0].name.
        EXPECT_NE(line.find(std::string("field ") + c.field + ":"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

TEST(InputActionAsset, ContentFile_HoldsQuitAndFindsByPathOrName) {
    engine::LogCapture log;
    auto asset = engine::InputActionAsset::Load(kActionsFile);
    EXPECT_TRUE(asset->Loaded());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    engine::InputAction* quit = asset->FindAction("UI/Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->Path(), "UI/Quit");
    EXPECT_EQ(asset->FindAction("Quit"), quit);
    // A path with the wrong map finds nothing; it does not fall back to the bare name, which alone
    // would match.
    EXPECT_EQ(asset->FindAction("Player/Quit"), nullptr);
    EXPECT_TRUE(quit->HasBinding("<keyboard>/Escape"));
    // Loaded after the error count was read, so whatever this logs cannot upset the zero above.
    auto missing = engine::InputActionAsset::Load(kActionsFile + ".missing");
    EXPECT_FALSE(missing->Loaded());
}

}  // namespace
}  // namespace input_actions_test
