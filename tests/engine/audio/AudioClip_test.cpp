#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace audio_clip_test {
namespace {

const nlohmann::json kRecipes = nlohmann::json::parse(R"({"sampleRate": 8000, "sounds": [
    {"name": "blip", "layers": [{"wave": "sine", "freq": 500, "attack": 0.01, "decay": 0.2,
                                 "release": 0.05}]},
    {"name": "bed", "length": 0.5, "loop": "crossfade",
     "layers": [{"wave": "noise", "sustain": 1, "hold": 0.6}]},
    {"name": "loud", "peak": 1.5, "layers": [{"wave": "sine", "freq": 300, "decay": 0.1}]}]})");

TEST(Pcm16, ClipsAtFullScaleAndMapsTheEndsSymmetrically) {
    struct Case {
        float in;
        int16_t out;
    };
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 32767},
        {-1.0f, -32767},
        {1.0001f, 32767},
        {-1.0001f, -32767},
        {7.5f, 32767},
        {-7.5f, -32767},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {0.5f, 16384},
        {-0.5f, -16384},
        {1.0f / 32767.0f, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ToPcm16(c.in), c.out) << c.in;
    // A clip made from floats holds them as 16 bits, clipped the same way.
    AudioClip clip("c", 8000, std::vector<float>{0.25f, 1.2f, -3.0f});
    EXPECT_EQ(*clip.Samples(), (Pcm16{8192, 32767, -32767}));
}

TEST(Pcm16, ARecipeLouderThanFullScaleClipsInsteadOfWrapping) {
    AudioClipPtr loud = RenderSoundBank(kRecipes, "inline").Find("loud");
    ASSERT_TRUE(loud);
    const Pcm16& s = *loud->Samples();
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 32767);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), -32767);
    // A wrapped sample would flip sign at the crest; clipping keeps the crest at full scale.
    size_t crest = static_cast<size_t>(std::max_element(s.begin(), s.end()) - s.begin());
    EXPECT_GT(s[crest + 1], 0);
    EXPECT_GT(std::count(s.begin(), s.end(), int16_t{32767}), 5);
}

TEST(AudioClipSamples, AClipReadForLaterKnowsItsLengthAndRendersTheSameSamplesOnRequest) {
    SoundBank now = RenderSoundBank(kRecipes, "inline");
    uint64_t rendersBefore = AudioClip::RenderCount();
    SoundBank later = ReadSoundBank(kRecipes, "inline", SoundSamples::Later);
    ASSERT_EQ(later.Clips().size(), now.Clips().size());
    EXPECT_EQ(AudioClip::RenderCount(), rendersBefore) << "reading a bank rendered a sample";
    for (size_t i = 0; i < now.Clips().size(); ++i) {
        const AudioClip& ready = *now.Clips()[i];
        const AudioClip& lazy = *later.Clips()[i];
        SCOPED_TRACE(lazy.Name());
        EXPECT_FALSE(lazy.HasSamples());
        EXPECT_EQ(lazy.SampleCount(), ready.SampleCount());
        EXPECT_FLOAT_EQ(lazy.Length(), ready.Length());
        EXPECT_EQ(*lazy.Samples(), *ready.Samples());
        EXPECT_TRUE(lazy.HasSamples());
        EXPECT_EQ(static_cast<int>(lazy.Samples()->size()), lazy.SampleCount());
        // Let go, then asked for again: rendered afresh, the same.
        lazy.ReleaseSamples();
        EXPECT_FALSE(lazy.HasSamples());
        EXPECT_EQ(*lazy.Samples(), *ready.Samples());
    }
    EXPECT_NEAR(later.Find("bed")->Length(), 0.5f, 1e-3f);
    // A clip made from samples cannot render them again, so it keeps them.
    AudioClip made("made", 8000, Pcm16(10, 5));
    made.ReleaseSamples();
    EXPECT_TRUE(made.HasSamples());
    EXPECT_EQ(*made.Samples(), Pcm16(10, 5));
}

// What the headless game and the driver rely on: plays are recorded and keep time on the silent
// back end without one sample being rendered.
TEST(AudioClipSamples, TheNullBackEndRecordsAndTimesPlaysWithoutRenderingASample) {
    SoundBank bank = ReadSoundBank(kRecipes, "inline", SoundSamples::Later);
    AudioClipPtr blip = bank.Find("blip");
    AudioClipPtr bed = bank.Find("bed");
    uint64_t rendersBefore = AudioClip::RenderCount();
    Runtime rt;
    AudioSource& source = rt.CreateObject("speaker").AddComponent<AudioSource>();
    ASSERT_STREQ(rt.Service<AudioSystem>().Backend().Name(), "null");
    source.clip = bed;
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(blip, 0.5f);
    // The blip lasts 0.26 s: 15 frames at 60 a second, then it has ended.
    rt.Step(15);
    EXPECT_EQ(rt.Service<AudioSystem>().Backend().VoiceCount(), 2u);
    rt.Step(2);
    EXPECT_EQ(rt.Service<AudioSystem>().Backend().VoiceCount(), 1u) << "the looped bed plays on";
    rt.Step(60);
    EXPECT_TRUE(source.IsPlaying());
    const auto& played = rt.Service<AudioSystem>().Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "bed");
    EXPECT_EQ(played[1].clip, "blip");
    EXPECT_FLOAT_EQ(played[1].volume, 0.5f);
    EXPECT_EQ(AudioClip::RenderCount(), rendersBefore);
    EXPECT_FALSE(blip->HasSamples());
    EXPECT_FALSE(bed->HasSamples());
}

}  // namespace
}  // namespace audio_clip_test
}  // namespace engine
