// What a player reads, read off the drawn frames: every label and icon of the game screen and
// of the menu, and the goal on the board, stand at least 3:1 from what they are drawn on, in both
// themes and on every level colour the game can show. Figures are printed for the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DrawnScenario.h"
#include "PixelContrast.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PanelGroup.h"
#include "frontend/LevelToggle.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"

namespace readable_pixels_test {
namespace {

using nlohmann::json;
using pixels::Box;

constexpr double kFloor = 3.0;

struct Mark {
    std::string name;
    Box box;
};

struct Size {
    int width, height;
};

class ReadablePixels : public DrawnScenario, public ::testing::WithParamInterface<Size> {
  protected:
    ReadablePixels() : DrawnScenario(GetParam().width, GetParam().height) {}
    engine::PixelImage image;

    void Press(const std::string& button) { Do({{"cmd", "press"}, {"button", button}}); }
    // Settles, then lets a panel's fade run out (a fade of a twentieth of a second).
    void Settle() {
        Do({{"cmd", "settle"}});
        Step(10);
    }
    // Draws a frame and reads it back. Only this frame is drawn: the frames between shots run
    // headless, which keeps the test quick at a phone's full size.
    void Shoot(const std::string& name = "") {
        Rt().Service<engine::RenderSystem>().SetBackend(window);
        Step(1);
        Rt().Service<engine::RenderSystem>().SetBackend(nullptr);
        ASSERT_TRUE(window->ReadPixels(image));
        if (!name.empty()) engine::WritePng(image, TORVY_BINARY_DIR "/" + name + ".png");
    }
    engine::Runtime& Rt() { return *driver.GetRuntime(); }
    // Opens a scene or a level, with a window to draw its shots in; false without GL.
    bool OpenDrawn(const json& open) {
        Do(open);
        std::string error;
        if (!window) window = OpenOffscreenWindow(width_, height_, error);
        if (!window) return false;
        Rt().Service<engine::UiRenderBridge>();
        return true;
    }

    Box BoxOf(const engine::RectTransform& rect) const {
        auto c = rect.WorldCorners();
        glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
        glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
        // Screen y grows upward; the image's rows run down.
        return {static_cast<int>(std::floor(lo.x)),
                image.height - static_cast<int>(std::ceil(hi.y)), static_cast<int>(std::ceil(hi.x)),
                image.height - static_cast<int>(std::floor(lo.y))};
    }
    Box BoxAroundWorld(glm::vec2 centre, float radius) const {
        glm::vec3 a = engine::Camera::Main()->WorldToScreenPoint({centre - radius, 0.0f});
        glm::vec3 b = engine::Camera::Main()->WorldToScreenPoint({centre + radius, 0.0f});
        return {static_cast<int>(a.x), image.height - static_cast<int>(b.y), static_cast<int>(b.x),
                image.height - static_cast<int>(a.y)};
    }
    struct GoalShot {
        static constexpr int kDirections = 72;
        engine::PixelImage with;
        // The contrast against the board that a fifth of the goal's own pixels reach.
        double contrast = 1.0;
        // In how many directions from the goal's centre some pixel of the goal stands 3:1 from
        // the board.
        int directions = 0;
    };
    // Draws the board, then the same frame with the goal alone taken off it: the pixels that
    // change are the goal's, whatever lies beside or under it (a track, a piece's shadow).
    GoalShot ShootGoal(const Box& around, glm::vec2 centre = glm::vec2(0.0f)) {
        GoalShot shot;
        engine::Object* goal = Rt().FindObjectOfType<LevelDesigner>()->_currentGoal.Get();
        if (goal == nullptr) {
            ADD_FAILURE() << "no goal";
            return shot;
        }
        Shoot();
        shot.with = image;
        goal->SetActive(false);
        Shoot();
        goal->SetActive(true);
        Box b = pixels::Clipped(image, around);
        glm::ivec3 board = pixels::Backdrop(image, b);
        glm::vec3 c = engine::Camera::Main()->WorldToScreenPoint({centre, 0.0f});
        std::vector<double> contrasts;
        std::vector<bool> seen(GoalShot::kDirections, false);
        for (int y = b.y0; y < b.y1; ++y) {
            for (int x = b.x0; x < b.x1; ++x) {
                glm::ivec3 drawn = pixels::At(shot.with, x, y);
                if (glm::all(glm::lessThanEqual(glm::abs(drawn - pixels::At(image, x, y)),
                                                glm::ivec3(4))))
                    continue;
                double contrast = pixels::Contrast(drawn, board);
                contrasts.push_back(contrast);
                if (contrast < kFloor) continue;
                float a = std::atan2(static_cast<float>(image.height - y) - c.y,
                                     static_cast<float>(x) - c.x);
                int d =
                    static_cast<int>(std::floor((a / 6.2831853f + 0.5f) * GoalShot::kDirections));
                seen[static_cast<size_t>(std::clamp(d, 0, GoalShot::kDirections - 1))] = true;
            }
        }
        if (!contrasts.empty()) {
            size_t at = contrasts.size() / 5;
            std::nth_element(contrasts.begin(), contrasts.begin() + static_cast<std::ptrdiff_t>(at),
                             contrasts.end(), std::greater<>());
            shot.contrast = contrasts[at];
        }
        shot.directions = static_cast<int>(std::count(seen.begin(), seen.end(), true));
        return shot;
    }

    // Whether the object is drawn at all: active, and no panel above it faded out.
    static bool Shown(engine::Object& o) {
        if (!o.ActiveInHierarchy()) return false;
        for (engine::Transform* t = &o.GetTransform(); t != nullptr; t = t->Parent()) {
            auto* group = t->GetObject().GetComponent<engine::PanelGroup>();
            if (group != nullptr && group->alpha < 0.5f) return false;
        }
        return true;
    }
    // Whether the box lies wholly on screen and inside every mask above the object (a scrolled
    // grid or credits cut their rows off at the view's edge).
    bool Whole(engine::Object& o, const Box& box) const {
        if (box.x0 < 0 || box.y0 < 0 || box.x1 > image.width || box.y1 > image.height) return false;
        for (engine::Transform* t = o.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
            engine::Object& up = t->GetObject();
            auto* rect = up.GetComponent<engine::RectTransform>();
            if (up.GetComponent<engine::RectMask>() == nullptr || rect == nullptr) continue;
            Box view = BoxOf(*rect);
            if (box.x0 < view.x0 || box.y0 < view.y0 || box.x1 > view.x1 || box.y1 > view.y1)
                return false;
        }
        return true;
    }

    // Every label (a text with something to say) and every icon on screen under `root`, or under
    // every canvas. A level button's number is read against the button's fill, an exit button's
    // cross against its disc.
    std::vector<Mark> Marks(engine::Object* root = nullptr) {
        std::vector<Mark> out;
        std::vector<engine::Object*> roots;
        if (root != nullptr) {
            roots.push_back(root);
        } else {
            for (engine::Canvas* c : Rt().Service<engine::UiSystem>().Canvases())
                roots.push_back(&c->GetObject());
        }
        std::function<void(engine::Object&, const std::string&)> walk =
            [&](engine::Object& o, const std::string& path) {
                std::string here = path.empty() ? o.name : path + "/" + o.name;
                engine::Object* boxed = nullptr;
                if (auto* text = o.GetComponent<engine::Text>();
                    text != nullptr && !text->text.empty() && text->color.w > 0.5f) {
                    boxed = &o;
                    engine::Transform* up = o.GetTransform().Parent();
                    if (auto* toggle = up ? up->GetObject().GetComponent<LevelToggle>() : nullptr)
                        if (toggle->inner) boxed = &toggle->inner->GetObject();
                } else if (auto* img = o.GetComponent<engine::Image>();
                           img != nullptr && img->color.w > 0.5f &&
                           (o.name == "Icon" || o.name == "Cross")) {
                    boxed = o.name == "Cross" ? &o.GetTransform().Parent()->GetObject() : &o;
                }
                if (boxed != nullptr && Shown(o)) {
                    if (auto* rect = boxed->GetComponent<engine::RectTransform>()) {
                        Box box = BoxOf(*rect);
                        if (!box.Empty() && Whole(o, box)) out.push_back({here, box});
                    }
                }
                for (engine::Transform* child : o.GetTransform().Children())
                    walk(child->GetObject(), here);
            };
        for (engine::Object* r : roots) walk(*r, "");
        return out;
    }

    // Each mark's contrast against its backdrop, at least the floor; returns the lowest.
    double ExpectReadable(const std::vector<Mark>& marks, const std::string& where) {
        double lowest = 99.0;
        for (const Mark& m : marks) {
            double c = pixels::MarkContrast(image, m.box, pixels::Backdrop(image, m.box));
            lowest = std::min(lowest, c);
            std::printf("contrast %s %dx%d %-58s %5.2f\n", where.c_str(), image.width, image.height,
                        m.name.c_str(), c);
            EXPECT_GE(c, kFloor) << where << ": " << m.name;
        }
        return lowest;
    }
};

// The level colours a theme can put on the board: the light theme never shows the palette's
// last colour, the dark one never its second.
std::vector<int> LevelColours(bool dark, int count) {
    std::vector<int> out;
    for (int c = 0; c < count; ++c) {
        if (dark ? c != 1 : c != count - 1) out.push_back(c);
    }
    return out;
}

TEST_P(ReadablePixels, GameScreen_GoalLabelsAndIconsStandOutOnEveryLevelColour) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        engine::SaveStore::Save("DarkMode", dark);
        if (!OpenDrawn({{"cmd", "open"}, {"world", 0}, {"level", 0}}))
            GTEST_SKIP() << "no offscreen GL here";
        GameManager& gm = *Rt().FindObjectOfType<GameManager>();
        int colours = static_cast<int>(gm.levelDesigner->colorSets->front().colorList.size());
        const char* theme = dark ? "dark" : "light";
        // The bar's icons are read once the bar is open, on every colour again.
        for (bool barOpen : {false, true}) {
            if (barOpen) Press("menu");
            for (int colour : LevelColours(dark, colours)) {
                std::string where = std::string(theme) + " colour " + std::to_string(colour);
                SCOPED_TRACE(where);
                // The reset rebuilds the level in the order's first colour.
                std::vector<int> order{colour};
                for (int c = 0; c < colours; ++c)
                    if (c != colour) order.push_back(c);
                gm.levelColorsInts = order;
                Press("reset");
                Settle();
                Shoot();
                ExpectReadable(Marks(), where);
                if (barOpen) continue;

                // The goal, bare on the board.
                json state = Do({{"cmd", "state"}});
                glm::vec2 goal(state["goal"]["pos"][0].get<float>(),
                               state["goal"]["pos"][1].get<float>());
                Box around = BoxAroundWorld(goal, 0.7f);
                GoalShot bare = ShootGoal(around, goal);
                std::printf("contrast %s %dx%d goal bare %5.2f\n", where.c_str(), image.width,
                            image.height, bare.contrast);
                EXPECT_GE(bare.contrast, kFloor) << "the goal on the board";

                // A piece resting on the goal: the goal still shows all round it.
                Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "E"}});
                Step(30);
                GoalShot covered = ShootGoal(around, goal);
                if (colour == 0) {
                    engine::WritePng(covered.with, TORVY_BINARY_DIR "/readable_goal_under_piece_" +
                                                       std::string(theme) + ".png");
                }
                std::printf("contrast %s %dx%d goal under a piece: shows in %d of %d directions\n",
                            where.c_str(), image.width, image.height, covered.directions,
                            GoalShot::kDirections);
                EXPECT_GE(covered.directions, GoalShot::kDirections * 2 / 3)
                    << "the goal round a resting piece";
            }
        }
        // The number a level step shows on its overlay, in the colour the step draws.
        for (int step = 0; step < 3; ++step) {
            Press("next");
            Step(20);
            Shoot();
            engine::Object* overlay = Rt().FindObject("Level Step Overlay");
            ASSERT_NE(overlay, nullptr);
            std::vector<Mark> marks = Marks(overlay);
            EXPECT_EQ(marks.size(), 1u) << "the stepped-to number";
            ExpectReadable(marks, std::string(theme) + " step " + std::to_string(step));
            Settle();
        }
    }
}

TEST_P(ReadablePixels, Menu_EveryPanelsLabelsAndIconsStandOutInBothThemes) {
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        SCOPED_TRACE(theme);
        engine::SaveStore::Save("DarkMode", dark);
        // Some levels open, most still locked.
        engine::SaveStore::Save("HighestLevelPassed", 9);
        if (!OpenDrawn({{"cmd", "open"}, {"scene", "menu"}}))
            GTEST_SKIP() << "no offscreen GL here";
        Settle();
        Shoot(std::string("readable_menu_main_") + theme);
        ExpectReadable(Marks(Rt().FindObject("Main Panel")), std::string(theme) + " main");
        // Each panel covers the main one: what is read is the panel on top.
        struct Panel {
            const char* open;
            const char* close;
            const char* object;
        };
        for (Panel p : {Panel{"levels", "exit_levels", "Levels Panel"},
                        Panel{"settings", "exit_settings", "Settings Panel"},
                        Panel{"credits", "exit_credits", "Credits Panel"}}) {
            Press(p.open);
            Settle();
            Shoot(std::string("readable_menu_") + p.open + "_" + theme);
            engine::Object* panel = Rt().FindObject(p.object);
            ASSERT_NE(panel, nullptr) << p.object;
            ExpectReadable(Marks(panel), std::string(theme) + " " + p.open);
            Press(p.close);
            Settle();
        }
        Press("quit");
        Settle();
        Shoot(std::string("readable_menu_popup_") + theme);
        engine::Object* popUp = Rt().FindObject("PopUp");
        ASSERT_NE(popUp, nullptr);
        ExpectReadable(Marks(popUp), std::string(theme) + " pop-up");
        Press("popup:no");
        Settle();
    }
}

// A phone's small screen and a tall one at full size.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadablePixels, ::testing::Values(Size{540, 960}, Size{1080, 2340}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace readable_pixels_test
