/*
 * Tests the synthesiser against two kinds of input: the game's own content/sounds.json, rendered
 * once and shared through GameSounds(), and small inline JSON recipes passed to RenderSoundBank.
 * The checks look up clips by name, turn their 16-bit samples into floats with FromPcm16 and
 * measure loudness, length, loop seams or pitch. The inline recipes also cover error reporting and
 * repeatable output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/Synth.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

const SoundBank& GameSounds() {
    // The bank is loaded on the first call and reused by later ones, so the tests that read it pay
    // for one load per process. It is const because they all see the same object.
    static const SoundBank bank =
        LoadSoundBank(std::string(TORVY_SOURCE_DIR) + "/content/sounds.json");
    return bank;
}

// The largest absolute sample, where 1 is about full scale. A clip with no samples gives 0, which
// the loudness check then reports as too quiet.
float Peak(const AudioClip& c) {
    float p = 0.0f;
    for (int16_t s : *c.Samples()) p = std::max(p, std::abs(FromPcm16(s)));
    return p;
}

std::vector<float> Floats(const AudioClip& c) {
    std::vector<float> out;
    for (int16_t s : *c.Samples()) out.push_back(FromPcm16(s));
    return out;
}

TEST(Synth, TheGameHasEveryClipItNames) {
    std::vector<std::string> names = {"ac_tap",          "ac_locked",
                                      "ac_stuck",        "ac_sliding",
                                      "ac_land",         "ac_bumped_mini",
                                      "ac_bumped_small", "ac_bumped_med",
                                      "ac_bumped_lrg",   "ac_coupled",
                                      "ac_beadsLink",    "ac_unlockRotator",
                                      "ac_lockRotator",  "rotator_tick",
                                      "rotator_locked",  "ac_collide",
                                      "ac_win",          "ac_spinningticks",
                                      "ac_Click",        "ui_hover",
                                      "ui_exit",         "music"};
    for (int i = 0; i < 18; ++i) names.push_back("drawOnSounds_" + std::to_string(i));
    for (int i = 0; i < 4; ++i) names.push_back("rotator_quarterNotes_" + std::to_string(i));
    for (int i = 0; i < 8; ++i) names.push_back("slider_quarterNotes_" + std::to_string(i));
    for (int i = 0; i < 8; ++i) names.push_back("quarterNotes_" + std::to_string(i));
    for (const std::string& n : names) {
        AudioClipPtr c = GameSounds().Find(n);
        ASSERT_TRUE(c) << n;
        EXPECT_GT(c->Length(), 0.005f) << n;
        float peak = Peak(*c);
        EXPECT_GT(peak, 0.2f) << n << " is too quiet";
        // A peak of 0.71 is about 3 dB below full scale, which leaves room for clips that overlap.
        EXPECT_LE(peak, 0.71f) << n << " leaves no headroom";
    }
}

TEST(Synth, EffectsAreShortAndLoopsAreLong) {
    for (const AudioClipPtr& c : GameSounds().Clips()) {
        // These clips are exempt from the two-second limit. Two of them get a minimum length below
        // instead; ac_spinningticks has no length check in this test.
        if (c->Name() == "ac_sliding" || c->Name() == "music" || c->Name() == "ac_spinningticks") {
            continue;
        }
        EXPECT_LT(c->Length(), 2.0f) << c->Name();
    }
    EXPECT_GE(GameSounds().Find("ac_sliding")->Length(), 3.0f);
    EXPECT_GE(GameSounds().Find("music")->Length(), 8.0f);
}

TEST(Synth, LoopsJoinWithoutAClick) {
    for (const char* name : {"ac_sliding", "music"}) {
        SCOPED_TRACE(name);
        const std::vector<float> s = Floats(*GameSounds().Find(name));
        // The step across the seam is no bigger than the steps the sound takes anyway.
        std::vector<float> steps;
        // The clip needs at least two samples, or there is no step to index below.
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99.9th percentile is used instead of the maximum so that a few rare jumps cannot
        // excuse a bad seam. With 100000 sorted steps the index is 99900, which leaves the 99
        // largest above the limit.
        float typicalMax = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(s.front() - s.back()), typicalMax);
    }
}

TEST(Synth, PitchedRecipeSoundsAtItsNote) {
    nlohmann::json doc = nlohmann::json::parse(R"({"sampleRate": 48000, "sounds": [
        {"name": "a4", "peak": 0.5, "layers": [{"wave": "sine", "note": 69, "attack": 0.01,
          "decay": 0, "sustain": 1, "hold": 0.5, "release": 0.01}]}]})");
    AudioClipPtr c = RenderSoundBank(doc, "inline").Find("a4");
    ASSERT_TRUE(c);
    // The envelope parts add up to the length: 0.01 attack + 0 decay + 0.5 hold + 0.01 release =
    // 0.52 seconds.
    EXPECT_NEAR(c->Length(), 0.52f, 1e-3f);
    EXPECT_NEAR(Peak(*c), 0.5f, 0.5f / 32767.0f);
    int crossings = 0;
    const std::vector<float> s = Floats(*c);
    // A sine rises through zero once per cycle, so counting rises counts cycles. Note 69 is 440
    // Hz, and 440 * 0.52 = 228.8, so 227 to 230 rises pass.
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
    EXPECT_NEAR(crossings, 440 * 0.52, 2);
}

TEST(Synth, BadRecipeIsReportedAndTheOthersStillLoad) {
    nlohmann::json doc = nlohmann::json::parse(R"({"sounds": [
        {"name": "ok", "layers": [{"wave": "sine", "freq": 300}]},
        {"name": "broken", "layers": [{"wave": "sqare", "freq": 300}]},
        {"name": "empty", "layers": []}]})");
    // The capture has to exist before the render, because that is when the errors are logged.
    LogCapture log;
    SoundBank bank = RenderSoundBank(doc, "sounds.json");
    EXPECT_TRUE(bank.Find("ok"));
    EXPECT_FALSE(bank.Find("broken"));
    // The message carries the source label given to RenderSoundBank, the zero-based position in
    // the document, the sound's name and the field at fault.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds.json: sounds[1] (broken) layers[0].wave"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds[2] (empty) layers"));
    // An exact count shows that the good recipe logs no error and that neither bad one is reported
    // twice.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// Noise has to come out the same on each render. The two banks get different source labels, so the
// label must not influence the samples either; the vectors are compared by content, not by
// pointer.
TEST(Synth, SameRecipeRendersTheSameSamples) {
    nlohmann::json doc = nlohmann::json::parse(R"({"sounds": [
        {"name": "hiss", "layers": [{"wave": "noise", "filter": {"type": "lowpass", "cutoff": 800}}]}]})");
    EXPECT_EQ(*RenderSoundBank(doc, "a").Find("hiss")->Samples(),
              *RenderSoundBank(doc, "b").Find("hiss")->Samples());
}

}  // namespace
}  // namespace engine
