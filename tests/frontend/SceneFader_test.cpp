// The scene fader, built as the boot scene builds it, changing between two small scenes on a
// fixed 60 Hz step; pointer presses check what the overlay lets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "frontend/SceneFader.h"
#include "scenes/BootScene.h"

namespace scene_fader_test {
namespace {

// The tests with a fader pass this to each step, so seconds turn into frames: 0.35 s is 21 frames
// and 0.5 s is 30.
constexpr float kStep = 1.0f / 60.0f;

// Hears presses that get past the overlay.
class BoardPress : public engine::Component, public engine::PointerDownHandler {
  public:
    void OnPointerDown(engine::PointerEventData&) override { ++presses; }
    int presses = 0;
};

float Smooth(float k) {
    return 3.0f * k * k - 2.0f * k * k * k;
}

// Registers two scenes as build functions, loads "A" with the fader in it and records the name of
// each scene loaded after that. Each test starts one frame later with the overlay at rest.
class SceneFaderTest : public ::testing::Test {
  protected:
    SceneFaderTest() {
        rt.Service<engine::PointerEvents>();
        rt.Service<engine::UiSystem>().SetScreenSize({1080.0f, 2340.0f});
        // Each scene brings a board that fills the screen and points boardPress at it, so presses
        // are counted on the board built last.
        auto board = [this](const char* name) {
            engine::Object& o = engine::CreateObject(name);
            o.AddComponent<engine::BoxCollider2D>().size = {5000.0f, 5000.0f};
            boardPress = &o.AddComponent<BoardPress>();
        };
        // "A" holds the fader, as the boot scene does; "B" is a later scene.
        scenes.Register("A", [board] {
            BootScene::BuildSceneFader();
            board("Board A");
        });
        scenes.Register("B", [board] { board("Board B"); });
        scenes.sceneLoaded.AddListener([this](const std::string& n) { loaded.push_back(n); });
        scenes.LoadSceneImmediate("A");
        // Drops the load of "A" made by the fixture, so tests can compare the list with just the
        // loads they caused.
        loaded.clear();
        rt.Step(1, kStep);
        fader = SceneFader::Instance();
    }

    // Presses the middle of the screen within one frame; true when the board heard it.
    bool PressReachesBoard() {
        // Both counts are read through boardPress, so a press should not be tried in a frame where
        // a load may replace the board: the two numbers would then belong to different boards.
        int before = boardPress->presses;
        auto& input = rt.Service<engine::InputSystem>();
        input.FeedPointerDown({540.0f, 1170.0f});
        input.FeedPointerUp({540.0f, 1170.0f});
        rt.Step(1, kStep);
        return boardPress->presses > before;
    }
    // Steps until the fader rests, at most the given frames; the frames it took.
    int StepUntilIdle(int limit = 600) {
        int frames = 0;
        // The limit, ten seconds by default, keeps a fader that gets stuck from hanging the test;
        // the caller then sees the limit as the frame count.
        while (fader->CurrentPhase() != SceneFader::Phase::Idle && frames < limit) {
            rt.Step(1, kStep);
            ++frames;
        }
        return frames;
    }

    // Must stay above scenes, whose initialiser asks this runtime for its scene manager; members
    // are initialised in the order they are declared.
    engine::Runtime rt;
    engine::SceneManager& scenes = rt.Service<engine::SceneManager>();
    std::vector<std::string> loaded;
    BoardPress* boardPress = nullptr;
    SceneFader* fader = nullptr;
};

TEST(SceneFaderAlone, WithoutAnInstance_LogsTheErrorAndNeitherLoadsNorFades) {
    // A runtime of its own instead of the fixture's, because the fixture always builds a fader.
    engine::Runtime rt;
    auto& scenes = rt.Service<engine::SceneManager>();
    scenes.Register("A", [] {});
    scenes.Register("B", [] { engine::CreateObject("B thing"); });
    scenes.LoadSceneImmediate("A");
    engine::LogCapture log;
    SceneFader::FadeToScene("B");
    SceneFader::Fade(1.0f, 0.0f);
    // Two seconds, well beyond the 0.35 s a fade-out takes, so a load that had been started by
    // mistake would have shown itself.
    rt.Step(120, kStep);
    EXPECT_EQ(scenes.ActiveSceneName(), "A");
    // One error from FadeToScene and one from Fade.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    ASSERT_FALSE(log.Lines().empty());
    // rfind with position 0 asks whether the line starts with the text, so whatever follows it may
    // change freely.
    EXPECT_EQ(log.Lines()[0].text.rfind("[SceneFader] No Instance in scene.", 0), 0u);
}

TEST_F(SceneFaderTest, Creation_StartsClearAboveEveryCanvasAndLetsInputThrough) {
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->_canvas->sortingOrder, 32767);
    EXPECT_EQ(fader->_group->alpha, 0.0f);
    // Transparency is held twice, in the group's alpha and in the image's colour, and both must
    // start at 0.
    EXPECT_EQ(fader->_image->color, engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(PressReachesBoard());
}

TEST_F(SceneFaderTest, DefaultTransition_FollowsTheCurveBlocksInputAndComesBackClear) {
    SceneFader::FadeToScene("B");
    EXPECT_TRUE(fader->IsTransitioning());
    // The first step runs in the call, on the last frame's time; then one step a frame.
    for (int n = 0; n < 15; ++n) {
        // Frame 0 has already moved one step: k is 1/21, or 0.048, and the alpha about 0.0066. The
        // last pass has k at 15/21.
        float k = static_cast<float>(n + 1) * kStep / 0.35f;
        EXPECT_NEAR(fader->_group->alpha, Smooth(k), 1e-4f) << "frame " << n;
        EXPECT_NEAR(fader->_image->color.w, Smooth(k), 1e-4f) << "frame " << n;
        rt.Step(1, kStep);
    }
    EXPECT_FALSE(PressReachesBoard()) << "the fade-out lets presses through";
    // Covered after 0.35 s (21 steps, one more for rounding); only then does the load start.
    int frames = 16;
    // The count begins at 16 for the 15 frames of the loop above and the one used by the press.
    // The bound of 30 ends the loop if the phase never changes.
    while (fader->CurrentPhase() == SceneFader::Phase::FadingOut && frames < 30) {
        EXPECT_EQ(scenes.ActiveSceneName(), "A");
        rt.Step(1, kStep);
        ++frames;
    }
    EXPECT_LE(frames, 23);
    EXPECT_EQ(fader->_group->alpha, 1.0f);
    // The overlay is fully opaque from here until the new scene has been loaded, so the change
    // itself is not seen.
    while (fader->CurrentPhase() == SceneFader::Phase::WaitingForScene && frames < 60) {
        rt.Step(1, kStep);
        ++frames;
    }
    ASSERT_EQ(loaded, std::vector<std::string>{"B"});
    // The covered screen holds half a second, swallowing presses.
    ASSERT_EQ(fader->CurrentPhase(), SceneFader::Phase::Holding);
    EXPECT_FALSE(PressReachesBoard()) << "the hold lets presses through";
    int hold = 1;
    // The press above used the hold's first frame, which is why the count starts at 1. Half a
    // second is 30 frames, with one either way for rounding.
    while (fader->CurrentPhase() == SceneFader::Phase::Holding && hold < 60) {
        EXPECT_EQ(fader->_group->alpha, 1.0f);
        rt.Step(1, kStep);
        ++hold;
    }
    EXPECT_NEAR(hold, 30, 1);
    EXPECT_EQ(fader->CurrentPhase(), SceneFader::Phase::FadingIn);
    EXPECT_LT(fader->_group->alpha, 1.0f);
    // Input is let through as soon as the fade-in begins, while the overlay is still partly
    // visible, and not only when it ends.
    EXPECT_TRUE(PressReachesBoard()) << "the fade-in still blocks presses";
    EXPECT_LE(StepUntilIdle(), 16);
    EXPECT_EQ(fader->_group->alpha, 0.0f);
    EXPECT_FALSE(fader->_group->blocksRaycasts);
    EXPECT_FALSE(fader->_group->interactable);
    EXPECT_FALSE(fader->IsTransitioning());
    EXPECT_FALSE(fader->Running());
}

TEST_F(SceneFaderTest, ZeroFadeOut_CoversAtOnceAndAColourChangesOnlyRedGreenBlue) {
    // The colour's own alpha of 0.1 must be ignored: the image's alpha belongs to the fade, so it
    // reads 1 when covered and 0 at the end while red, green and blue stay as asked.
    SceneFader::FadeToScene("B", 0.0f, 0.0f, nullptr, engine::Color(1.0f, 0.5f, 0.25f, 0.1f));
    EXPECT_EQ(fader->_group->alpha, 1.0f);
    EXPECT_EQ(fader->_image->color, engine::Color(1.0f, 0.5f, 0.25f, 1.0f));
    StepUntilIdle();
    EXPECT_EQ(scenes.ActiveSceneName(), "B");
    EXPECT_EQ(fader->_image->color, engine::Color(1.0f, 0.5f, 0.25f, 0.0f));
}

TEST_F(SceneFaderTest, SecondRequest_RestartsFromTheCurrentAlphaAndLoadsOnlyTheNewScene) {
    scenes.Register("C", [] {});
    SceneFader::FadeToScene("B");
    // With the step made in the call this is 11 of 21, so the alpha stands near 0.54, clearly
    // between the two ends.
    rt.Step(10, kStep);
    float midway = fader->_group->alpha;
    ASSERT_GT(midway, 0.2f);
    ASSERT_LT(midway, 0.8f);
    // The negative times stand for the defaults: the check below works with the same 0.35 s as the
    // default transition.
    SceneFader::FadeToScene("C", -1.0f, -1.0f, nullptr, engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    float restartK = kStep / 0.35f;
    // The curve now spans what is left from the current alpha to 1. From 0.54 the first step adds
    // 0.46 * 0.0066, so the overlay does not jump back to clear.
    EXPECT_NEAR(fader->_group->alpha, midway + (1.0f - midway) * Smooth(restartK), 1e-4f);
    EXPECT_EQ(glm::vec3(fader->_image->color), glm::vec3(1.0f, 0.0f, 0.0f));
    // The whole fade-out runs again from there.
    rt.Step(15, kStep);
    // The first request would be finished by now, 26 steps after it began; the second has made 16
    // of its 21, so the overlay is not yet opaque.
    EXPECT_LT(fader->_group->alpha, 1.0f);
    while (fader->CurrentPhase() != SceneFader::Phase::Idle) {
        EXPECT_TRUE(fader->IsTransitioning());
        rt.Step(1, kStep);
    }
    EXPECT_FALSE(fader->IsTransitioning());
    EXPECT_EQ(loaded, std::vector<std::string>{"C"});
}

TEST_F(SceneFaderTest, ProgressBar_FollowsTheLoadAndDarkensOnlyOnceItStandsAtNineTenths) {
    engine::Slider& slider = engine::CreateObject("Bar").AddComponent<engine::Slider>();
    fader->loadingSlider = &slider;
    // Two frames of loading: 0.45, then 0.9.
    scenes.loadFrames = 2;
    SceneFader::FadeToScene("B", -1.0f, -1.0f, nullptr, std::nullopt, true);
    EXPECT_EQ(slider.Value(), 0.0f);
    rt.Step(1, kStep);
    rt.Step(1, kStep);
    // The bar shows progress as a share of 0.9: a load at 0.45 gives 0.5, and one at 0.9 gives a
    // full bar.
    EXPECT_NEAR(slider.Value(), 0.5f, 1e-5f);
    EXPECT_EQ(fader->_group->alpha, 0.0f);
    EXPECT_TRUE(PressReachesBoard()) << "presses pass while the next scene loads";
    EXPECT_EQ(slider.Value(), 1.0f);
    // The frame of the press also brings the load to 0.9, fills the bar and starts the darkening;
    // the press itself still got through.
    EXPECT_GT(fader->_group->alpha, 0.0f);
    // The held scene activates only once the screen is covered.
    while (fader->_group->alpha < 1.0f) {
        EXPECT_EQ(scenes.ActiveSceneName(), "A");
        rt.Step(1, kStep);
    }
    StepUntilIdle();
    EXPECT_EQ(loaded, std::vector<std::string>{"B"});
    EXPECT_EQ(fader->_group->alpha, 0.0f);
}

TEST_F(SceneFaderTest, OtherLoadWhileVisible_FadesInWithoutBlockingOrRecolouring) {
    // A plain fade straight to opaque, with a colour that can be recognised later. It leaves the
    // overlay visible, which is the state a load made past the fader has to deal with.
    SceneFader::Fade(1.0f, 0.0f, nullptr, true, engine::Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(fader->_group->alpha, 1.0f);
    EXPECT_FALSE(fader->IsTransitioning()) << "a plain fade is no transition";
    // This goes to the scene manager directly; the fader has to notice the load by itself and
    // clear the screen.
    scenes.LoadScene("B");
    rt.Step(1, kStep);
    ASSERT_EQ(loaded, std::vector<std::string>{"B"});
    EXPECT_FALSE(fader->_group->blocksRaycasts);
    EXPECT_EQ(fader->CurrentPhase(), SceneFader::Phase::Fading);
    rt.Step(7, kStep);
    // The fade-in makes its first step in the frame of the load, so seven more make eight of 15: k
    // is 0.533 and the alpha about 0.45.
    EXPECT_NEAR(fader->_group->alpha, 1.0f - Smooth(8.0f * kStep / 0.25f), 1e-4f);
    EXPECT_EQ(glm::vec3(fader->_image->color), glm::vec3(0.0f, 0.0f, 1.0f));
    // Seven of the 15 steps are left, with one more allowed for rounding.
    EXPECT_LE(StepUntilIdle(), 8);
    EXPECT_EQ(fader->_group->alpha, 0.0f);
    // A load with the overlay clear starts nothing.
    engine::RoutineHandle before = fader->Running();
    scenes.LoadScene("A");
    rt.Step(1, kStep);
    EXPECT_EQ(fader->CurrentPhase(), SceneFader::Phase::Idle);
    // An unchanged handle shows that no new routine was started, which the phase alone would not
    // reveal if one had begun and ended within the frame.
    EXPECT_EQ(fader->Running(), before);
}

// Regression: a scene that cannot be loaded left the screen covered for good.
TEST_F(SceneFaderTest, UnknownScene_IsReportedAndTheScreenComesBack) {
    engine::LogCapture log;
    // With a progress bar the load comes before the darkening and without one after it, so a
    // failed load has to be handled in both orders. The fader is reused, so the second round also
    // shows that the first left it at rest.
    for (bool progressBar : {false, true}) {
        SceneFader::FadeToScene("Nowhere", -1.0f, -1.0f, nullptr, std::nullopt, progressBar);
        // A fader that stayed covered would run into the limit of 600 frames and fail here.
        EXPECT_LT(StepUntilIdle(), 120) << progressBar;
        EXPECT_EQ(scenes.ActiveSceneName(), "A");
        EXPECT_EQ(fader->_group->alpha, 0.0f);
        EXPECT_FALSE(fader->IsTransitioning());
        EXPECT_TRUE(PressReachesBoard()) << progressBar;
    }
    // One error for each round of the loop.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("\"Nowhere\" couldn't be loaded"));
}

TEST_F(SceneFaderTest, LaterScenesFader_DestroysItselfAndTheFirstLivesOn) {
    // The reference goes empty if the fader is destroyed, so the test can tell survival from a
    // pointer that merely still holds an address.
    engine::Ref<SceneFader> first(fader);
    SceneFader::FadeToScene("B", 0.0f, 0.0f);
    StepUntilIdle();
    ASSERT_EQ(scenes.ActiveSceneName(), "B");
    EXPECT_TRUE(first) << "the fader went with the scene it stood in";
    // Scene "A" brings a fader of its own again.
    SceneFader::FadeToScene("A", 0.0f, 0.0f);
    StepUntilIdle();
    ASSERT_EQ(scenes.ActiveSceneName(), "A");
    EXPECT_TRUE(first);
    EXPECT_EQ(SceneFader::Instance(), first.Get());
    // The second fader has to be gone, not just passed over as the instance, or each return to "A"
    // would leave another overlay behind.
    EXPECT_EQ(rt.FindObjectsOfType<SceneFader>(true).size(), 1u);
}

}  // namespace
}  // namespace scene_fader_test
