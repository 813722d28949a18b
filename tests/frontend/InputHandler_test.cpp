// The back input outside the menu and the game: a scene that holds a whole menu, but under
// another name, answers no back input; an asset without the action leaves the handler idle.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/scene/SceneManager.h"
#include "frontend/InputHandler.h"
#include "frontend/MenuManager.h"
#include "frontend/PopUp.h"
#include "scenes/MenuScene.h"

namespace input_handler_test {
namespace {

int OpenPopUps(engine::Runtime& rt) {
    int n = 0;
    for (PopUp* p : rt.FindObjectsOfType<PopUp>(true)) n += !p->GetObject().IsDestroyed();
    return n;
}

TEST(BackInput, InAnotherSceneTheBackKeyDoesNothing) {
    engine::Runtime rt;
    auto& scenes = rt.Service<engine::SceneManager>();
    scenes.Register("Boot", [] { MenuScene::Build(); });
    MenuScene::Register(scenes);
    scenes.LoadSceneImmediate("Boot");
    rt.Step(2);
    ASSERT_NE(InputHandler::Instance(), nullptr);
    auto& input = rt.Service<engine::InputSystem>();
    input.FeedControl("<Keyboard>/escape", true);
    rt.Step();
    input.FeedControl("<Keyboard>/escape", false);
    rt.Step(20);
    EXPECT_EQ(OpenPopUps(rt), 0);
    EXPECT_EQ(scenes.ActiveSceneName(), "Boot");

    // The same scene under the menu's name asks to quit.
    scenes.LoadSceneImmediate("Menu");
    rt.Step(2);
    input.FeedControl("<Keyboard>/escape", true);
    rt.Step();
    input.FeedControl("<Keyboard>/escape", false);
    rt.Step(20);
    EXPECT_EQ(OpenPopUps(rt), 1);
}

TEST(BackInput, AnAssetWithoutTheQuitActionIsReportedAndTheHandlerIdles) {
    engine::Runtime rt;
    engine::LogCapture log;
    engine::Object& o = rt.CreateObject("InputHandler");
    {
        engine::Runtime::BuildBatch batch(rt);
        o.AddComponent<InputHandler>().inputActions = engine::InputActionAsset::FromJson(
            R"({"name": "A", "maps": [{"name": "UI", "actions": [{"name": "Back"}]}]})", "test");
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "UI/Quit"));
    EXPECT_EQ(InputHandler::Instance()->quitAction, nullptr);
    rt.Service<engine::InputSystem>().FeedControl("<Keyboard>/escape", true);
    rt.Step();
}

}  // namespace
}  // namespace input_handler_test
