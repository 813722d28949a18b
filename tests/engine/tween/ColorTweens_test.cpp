/*
 * Runs the same colour tween checks on a sprite, a material and an image. Subjects wraps each of
 * them in callbacks for reading its colour, starting its tweens and destroying its owner, so the
 * test bodies need no knowledge of the type. Time moves only through Step, at 60 frames a second,
 * which makes a fade of 0.5 s last 30 frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/ColorTweens.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace color_tweens_test {
namespace {

// One colour holder under each shorthand: where its colour lives, and the tweens on it.
struct Subject {
    const char* name;
    std::function<Color&()> color;
    std::function<Tween(const Color&, float)> colorTo;
    // Takes the alpha to reach, then the seconds to get there.
    std::function<Tween(float, float)> fade;
    std::function<void()> destroyOwner;  // null: nothing to destroy
};

class ColorTweens : public ::testing::Test {
  protected:
    ColorTweens() {
        Object& s = rt.CreateObject("Sprite");
        sprite = &s.AddComponent<SpriteRenderer>();
        Object& i = rt.CreateObject("Image");
        image = &i.AddComponent<Image>();
        material = Material::Create("Track");
    }
    // The callbacks capture the fixture and look up its members when called, so the list must not
    // outlive the test. After destroyOwner has run, color and the tween callbacks of that subject
    // must not be called again.
    std::vector<Subject> Subjects() {
        return {
            {"sprite", [this]() -> Color& { return sprite->color; },
             [this](const Color& c, float d) { return Tweens::ColorTo(*sprite, c, d); },
             [this](float a, float d) { return Tweens::Fade(*sprite, a, d); },
             [this] { rt.DestroyImmediate(&sprite->GetObject()); }},
            {"material", [this]() -> Color& { return material->color; },
             [this](const Color& c, float d) { return Tweens::ColorTo(material, c, d); },
             [this](float a, float d) { return Tweens::Fade(material, a, d); }, nullptr},
            {"image", [this]() -> Color& { return image->color; },
             [this](const Color& c, float d) { return Tweens::ColorTo(*image, c, d); },
             [this](float a, float d) { return Tweens::Fade(*image, a, d); },
             [this] { rt.DestroyImmediate(&image->GetObject()); }},
        };
    }
    Runtime rt;
    SpriteRenderer* sprite;
    Image* image;
    std::shared_ptr<Material> material;
};

TEST_F(ColorTweens, ColourGoesAllTheWayAndFadeTouchesAlphaAlone) {
    for (const Subject& s : Subjects()) {
        SCOPED_TRACE(s.name);
        s.color() = Color(0.2f, 0.4f, 0.6f, 1.0f);
        s.fade(0.0f, 0.5f).SetEase(Ease::Linear);
        rt.Step(15);
        // Half way: only the alpha moved.
        EXPECT_EQ(glm::vec3(s.color()), glm::vec3(0.2f, 0.4f, 0.6f));
        EXPECT_NEAR(s.color().w, 0.5f, 1e-4f);
        // Something else recolouring mid-fade keeps its channels.
        s.color() = Color(1, 0, 0, s.color().w);
        // The second 15 frames finish the fade. Red stays at 1 because the fade writes alpha alone
        // and does not restore the colour it started from.
        rt.Step(15);
        EXPECT_EQ(s.color(), Color(1, 0, 0, 0));

        // No ease is set, so only the end is checked: 0.25 s is 15 frames.
        s.colorTo(Color(0, 1, 0, 1), 0.25f);
        rt.Step(15);
        EXPECT_EQ(s.color(), Color(0, 1, 0, 1));
    }
}

TEST_F(ColorTweens, TweensEndSilentlyWithTheirOwnerAndDieByItsTag) {
    for (const Subject& s : Subjects()) {
        SCOPED_TRACE(s.name);
        s.color() = Color(1.0f);
        bool completed = false;
        Tween t = s.fade(0.0f, 0.5f).OnComplete([&] { completed = true; });
        rt.Step(5);
        ASSERT_TRUE(t.IsActive());
        if (s.destroyOwner) {
            s.destroyOwner();
        } else {
            // A material has no owning object to destroy, so its tween is ended through the tag
            // that the handle reports.
            Tweens::Kill(t.Target());
        }
        // Only 25 of the fade's 30 frames were left, so 40 more would have completed a tween that
        // was still running.
        rt.Step(40);
        EXPECT_FALSE(t.IsActive());
        EXPECT_FALSE(completed);
    }
    // The material lives on with the alpha where the kill left it.
    EXPECT_GT(material->color.w, 0.0f);
    // Five frames had lowered the alpha from 1, and the kill neither finished the fade nor put the
    // old value back.
    EXPECT_LT(material->color.w, 1.0f);
}

}  // namespace
}  // namespace color_tweens_test
}  // namespace engine
