// The thank-you card's scale and its letters' burst, drift, spin and fade, read from the text's
// mesh as it would be drawn.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/UiKit.h"
#include "frontend/EndCardTextAnim.h"
#include "frontend/TMPRadialBurst.h"

namespace end_card_text_anim_test {
namespace {

// A text with both components under test on one object: card drives the object's scale and,
// through burst, sets the letters flying. Letter checks compare the current mesh with original,
// the copy taken when the text was last set through Say.
class EndCard : public ::testing::Test {
  protected:
    EndCard() {
        // Angles, distances and staggers are drawn at random; the fixed seed makes them
        // repeatable.
        engine::Random::Seed(7);
        canvas = &uikit::MakeCanvas(rt);
        rect = &uikit::MakeRect(rt, canvas->GetObject(), "Thanks", {600, 120});
        text = &rect->GetObject().AddComponent<engine::Text>();
        text->font = engine::Font::Find("DejaVu Sans");
        text->fontSize = 40;
        text->wrapping = false;
        text->alignH = engine::TextAlignH::Center;
        text->color = engine::Color(0.2f, 0.1f, 0.4f, 0.0f);
        Say("Thanks");
        burst = &rect->GetObject().AddComponent<TMPRadialBurst>();
        card = &rect->GetObject().AddComponent<EndCardTextAnim>();
        card->burst = burst;
        rt.Step();
    }
    // Lays the text out at once and copies the mesh before a burst edits it. A test that changes
    // this text has to come through here, since Quad looks up letters of the current layout in
    // that copy.
    void Say(const std::string& s) {
        text->text = s;
        text->ForceMeshUpdate();
        original = text->GetTextInfo().meshInfo;
    }
    // Steps of one millisecond let checks fall between 60 Hz frames. lround keeps a product just
    // under a whole number from losing a step.
    void Seconds(float s) { rt.Step(static_cast<int>(std::lround(s * 1000.0f)), 0.001f); }
    // The four corners of a character as the mesh holds them now, and before any edit.
    std::vector<glm::vec3> Quad(int i, bool edited = true) {
        // A letter is four vertices in a row in the mesh of its material. The corners are returned
        // as copies, so later steps do not change them.
        auto& info = text->GetTextInfo();
        const auto& ci = info.characterInfo[static_cast<size_t>(i)];
        const auto& mesh = edited ? info.meshInfo : original;
        const auto& v = mesh[static_cast<size_t>(ci.materialIndex)].vertices;
        return {v.begin() + ci.vertexIndex, v.begin() + ci.vertexIndex + 4};
    }
    int Alpha(int i) {
        auto& info = text->GetTextInfo();
        const auto& ci = info.characterInfo[static_cast<size_t>(i)];
        return info.meshInfo[static_cast<size_t>(ci.materialIndex)]
            .colors32[static_cast<size_t>(ci.vertexIndex)]
            .w;
    }
    // How far a character's centre has moved; its spin turns it about that centre.
    glm::vec3 Shift(int i) {
        auto now = Quad(i), before = Quad(i, false);
        // Corners 0 and 2 lie opposite each other, so half their sum is the centre.
        return (now[0] + now[2] - before[0] - before[2]) * 0.5f;
    }
    float Scale() { return rect->GetTransform().LocalScale().x; }

    engine::Runtime rt;
    engine::Canvas* canvas;
    engine::RectTransform* rect;
    engine::Text* text;
    TMPRadialBurst* burst;
    EndCardTextAnim* card;
    std::vector<engine::TextMeshInfo> original;
};

TEST_F(EndCard, Play_SquashesHoldsAndThrustsBurstingTheLettersAtTheThrust) {
    card->Play();
    // Timeline of one play: squashed to 0.85 at 0.08 s, still held at 0.12 s, letters flying by
    // 0.14 s, grown to 1.15 by 0.34 s.
    Seconds(0.08f);
    EXPECT_NEAR(Scale(), 0.85f, 1e-3f);
    Seconds(0.04f);
    EXPECT_NEAR(Scale(), 0.85f, 1e-3f);
    EXPECT_FALSE(burst->Playing()) << "the letters wait for the thrust";
    Seconds(0.02f);
    EXPECT_TRUE(burst->Playing());
    Seconds(0.2f);
    EXPECT_NEAR(Scale(), 1.15f, 1e-4f);
}

// Regression: a second play read the scale the first had left and grew the card by 1.15 again.
TEST_F(EndCard, SecondPlay_BuildsOnTheCardsOwnSize) {
    // Reading the base anew would show in the second round, with a squash to 0.85 * 1.15 = 0.9775
    // and an end at 1.3225.
    for (int play = 0; play < 3; ++play) {
        SCOPED_TRACE(play);
        card->Play();
        Seconds(0.08f);
        EXPECT_NEAR(Scale(), 0.85f, 1e-3f);
        Seconds(0.5f);
        EXPECT_NEAR(Scale(), 1.15f, 1e-4f);
    }
    // A card set up at another size keeps that size as its base.
    rect->GetTransform().SetLocalScale(glm::vec3(2.0f));
    auto& other = rect->GetObject().AddComponent<EndCardTextAnim>();
    rt.Step();
    other.Play();
    Seconds(0.5f);
    other.Play();
    Seconds(0.5f);
    EXPECT_NEAR(Scale(), 2.3f, 1e-3f);
}

TEST_F(EndCard, FadeAll_PrimedShowsTransparentAtOnceOpaqueAfterHalfASecond_PlayKeepsIt) {
    burst->FadeAll(0.0f, 1.0f, 0.5f, true);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Alpha(i), 0);
    Seconds(0.25f);
    EXPECT_NEAR(Alpha(0), 127, 2);
    Seconds(0.26f);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Alpha(i), 255) << i;
    // The text's own colour still has alpha 0, so a burst that took its colours from there would
    // hide the letters again.
    burst->Play();
    Seconds(0.1f);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Alpha(i), 255) << "the alpha of the fade stays";
}

TEST_F(EndCard, OneCharacter_FliesAlongZeroDegreesWithinTheJitter) {
    // For a single letter i / (n - 1) would be 0 / 0; its direction is 0 degrees, along positive
    // x.
    Say("A");
    for (int run = 0; run < 20; ++run) {
        burst->Play();
        Seconds(0.7f);
        glm::vec3 d = Shift(0);
        float degrees = glm::degrees(std::atan2(d.y, d.x));
        EXPECT_LE(std::abs(degrees), 20.0f + 1e-3f);
        EXPECT_GE(glm::length(d), 20.0f * 0.99f);
    }
}

TEST_F(EndCard, Letters_FlyOutAroundTheCircleThenDriftUntilStopped) {
    // Without stagger the letters start together, so by 0.6 s the burst is over and the drift has
    // begun.
    burst->staggerChance = 0.0f;
    burst->rotateChars = false;
    burst->Play();
    for (const engine::Tween& t : burst->BurstTweens()) EXPECT_EQ(t.Delay(), 0.0f);
    Seconds(0.6f);
    EXPECT_TRUE(burst->Drifting());
    // Each letter left along its own place round the circle: its angle follows i / (n - 1).
    for (int i = 0; i < 6; ++i) {
        glm::vec3 d = Shift(i);
        // Six letters give 0, 72, 144, 216, 288 and 360 degrees, so the first and last share a
        // direction. atan2 answers within -180 to 180: letter 3 may read -144 where 216 is
        // expected, and remainder folds that difference of -360 to 0.
        float expected = 360.0f * static_cast<float>(i) / 5.0f;
        float diff = std::remainder(glm::degrees(std::atan2(d.y, d.x)) - expected, 360.0f);
        EXPECT_LE(std::abs(diff), 20.0f + 1e-3f) << i;
        float length = glm::length(d);
        EXPECT_GE(length, 20.0f - 1e-3f);
        EXPECT_LE(length, 120.0f + 1e-3f);
    }
    glm::vec3 before = Shift(2);
    Seconds(1.0f);
    float drifted = glm::length(Shift(2) - before);
    EXPECT_GE(drifted, 10.0f - 0.1f);
    EXPECT_LE(drifted, 30.0f + 0.1f);

    burst->Stop();
    glm::vec3 stopped = Shift(2);
    Seconds(0.5f);
    EXPECT_EQ(Shift(2), stopped) << "a stopped letter stays where it was drawn last";
}

TEST_F(EndCard, StaggeredLetters_StartZeroOneOrTwoFramesLate) {
    burst->staggerChance = 1.0f;
    // Delays are read straight after Play, before a step. Ten runs of six letters give up to 60 of
    // them, enough for 0, 1 and 2 frames to turn up; empty tween handles are left out.
    std::vector<float> delays;
    for (int run = 0; run < 10; ++run) {
        burst->Play();
        for (const engine::Tween& t : burst->BurstTweens()) {
            if (t) delays.push_back(t.Delay());
        }
    }
    bool seen[3] = {false, false, false};
    for (float d : delays) {
        int k = static_cast<int>(std::lround(d * 60.0f));
        ASSERT_TRUE(k >= 0 && k <= 2) << d;
        EXPECT_NEAR(d, static_cast<float>(k) / 60.0f, 1e-6f);
        seen[k] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(EndCard, OnlySpaces_NothingFliesAndTheDriftStartsAtOnce) {
    // With no visible letter there is no burst to wait for, so drifting begins within the Play
    // call itself.
    Say("   ");
    burst->Play();
    EXPECT_TRUE(burst->Drifting());
    Seconds(0.5f);
    auto& info = text->GetTextInfo();
    for (size_t m = 0; m < info.meshInfo.size(); ++m) {
        EXPECT_EQ(info.meshInfo[m].vertices, original[m].vertices);
    }
}

TEST_F(EndCard, Spin_BelowATenThousandthOfADegreeLeavesTheQuadUnturned) {
    // With burst and drift set to zero, spin is the only motion left that can move a corner.
    burst->minBurstUnits = burst->maxBurstUnits = 0.0f;
    burst->driftSpeedMin = burst->driftSpeedMax = 0.0f;
    burst->staggerChance = 0.0f;
    struct Case {
        float degreesPerSecond;
        bool turned;
    };
    for (Case c : {Case{0.0001f, false}, Case{2.0f, true}}) {
        SCOPED_TRACE(c.degreesPerSecond);
        burst->rotateDegPerSecMin = burst->rotateDegPerSecMax = c.degreesPerSecond;
        burst->Play();
        rt.Step(1, 0.5f);  // one frame of half a second: 0.00005 or 1 degree
        std::vector<glm::vec3> now = Quad(1), before = Quad(1, false);
        bool same = true;
        // The tolerance is fine enough to notice the small turn: 0.00005 degree would move a
        // corner 10 units from the centre by about 0.0000087.
        for (int k = 0; k < 4; ++k) same = same && glm::length(now[k] - before[k]) < 1e-6f;
        EXPECT_EQ(!same, c.turned);
    }
}

TEST_F(EndCard, FadeAfterStop_StillChangesTheAlpha) {
    burst->Play();
    Seconds(0.3f);
    burst->FadeAll(1.0f, 0.0f, 0.5f, false);
    burst->Stop();
    Seconds(0.55f);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Alpha(i), 0) << i;
}

// Regression: a burst kept the layout of a text destroyed mid-flight and wrote into it each frame.
TEST_F(EndCard, TextDestroyedMidBurst_TheBurstGoesOnWithoutIt) {
    auto& other = uikit::MakeRect(rt, canvas->GetObject(), "Other", {600, 120});
    auto& words = other.GetObject().AddComponent<engine::Text>();
    words.font = engine::Font::Find("DejaVu Sans");
    words.text = "Gone";
    // The burst lives on an object of its own, so it outlives the text it points to.
    engine::Object& holder = rt.CreateObject("Burst Holder");
    auto& lone = holder.AddComponent<TMPRadialBurst>();
    lone.tmp = &words;
    lone.Play();
    Seconds(0.1f);
    // The text goes while its letters are in flight. words and other refer to destroyed components
    // from here on and must not be used.
    rt.DestroyImmediate(&other.GetObject());
    Seconds(1.0f);
    lone.FadeAll(1.0f, 0.0f, 0.2f, false);
    Seconds(0.3f);
    EXPECT_TRUE(lone.Playing());
    EXPECT_EQ(lone.CharOffsets().size(), 4u);
}

}  // namespace
}  // namespace end_card_text_anim_test
