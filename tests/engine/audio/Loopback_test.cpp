/*
 * Plays clips through OpenAL's loopback device and measures the mix that comes back, so pitch,
 * volume, bus level and timing are checked on real output samples. Each test steps the runtime to
 * make the device render, then calls TakeCapture for what was rendered since the last take.
 * Captures that hold a start or a change of level are thrown away, so that the next one holds only
 * steady sound. Where no loopback device exists, the tests are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace loopback_test {
namespace {

constexpr int kRate = 48000;

AudioClipPtr Sine(float hz, float amplitude, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        // The phase is computed in double, because float would lose precision as i grows and blur
        // the frequency.
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kRate));
    }
    return std::make_shared<AudioClip>("sine", kRate, std::move(s));
}

// Frequency from the median spacing of upward zero crossings, which start and stop transients
// cannot shift.
float MeasuredHz(const std::vector<float>& s) {
    std::vector<double> crossings;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            // Places the crossing between two samples by linear interpolation: -0.1 followed by
            // 0.3 lies a quarter of the way, at i - 1 + 0.25. Whole sample positions would be too
            // coarse for the 2 Hz tolerance.
            crossings.push_back(i - 1 + s[i - 1] / (s[i - 1] - s[i]));
        }
    }
    // Fewer than three crossings give at most one gap, too little for a median; 0 then fails the
    // callers' frequency checks.
    if (crossings.size() < 3) return 0.0f;
    std::vector<double> gaps;
    for (size_t i = 1; i < crossings.size(); ++i) gaps.push_back(crossings[i] - crossings[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    // Samples per second over samples per cycle: a gap of 120 at 48000 is 400 Hz.
    return static_cast<float>(kRate / gaps[gaps.size() / 2]);
}

float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

class LoopbackTest : public ::testing::Test {
  protected:
    Runtime rt;
    LoopbackAudioBackend* loop = nullptr;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
    AudioSource* source = nullptr;

    void SetUp() override {
        auto backend = LoopbackAudioBackend::Create(kRate);
        // A skip in SetUp also keeps the test body from running, so loop and source are not used
        // while null.
        if (!backend) GTEST_SKIP() << "OpenAL has no loopback device here";
        // Taken before the move, which leaves backend null. AudioSystem owns the object from then
        // on, and loop only borrows it.
        loop = backend.get();
        rt.Service<AudioSystem>().UseBackend(std::move(backend));
        mixer->ExposeVolume("MasterVolume", mixer->Master());
        source = &rt.CreateObject("sfx").AddComponent<AudioSource>();
        source->outputAudioMixerGroup = mixer->Master();
    }
};

TEST_F(LoopbackTest, PlayedClipReachesTheMixAtItsPitchAndVolume) {
    struct Case {
        float pitch;
        float volume;
    };
    // The second case, for example, must measure 400 * 1.5 = 600 Hz and peak at 0.9 * 0.5 = 0.45.
    for (Case c : {Case{1.0f, 1.0f}, Case{1.5f, 0.5f}, Case{0.8f, 0.25f}}) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " volume " << c.volume);
        source->SetPitch(c.pitch);
        source->SetVolume(c.volume);
        source->PlayOneShot(Sine(400.0f, 0.9f, 1.0f));
        rt.Step(3);
        // Drops the first three frames, which hold the start of the sound and whatever the
        // previous case left behind.
        loop->TakeCapture();
        rt.Step(6);  // 0.1 s well inside the sound
        std::vector<float> mix = loop->TakeCapture();
        ASSERT_GT(mix.size(), 4000u);
        EXPECT_NEAR(MeasuredHz(mix), 400.0f * c.pitch, 2.0f);
        EXPECT_NEAR(Peak(mix), 0.9f * c.volume, 0.02f);
        source->Stop();
        rt.Step(1);
    }
}

// The steps add up to 20 frames, a third of a second, so the 2 s sound is still running at the
// last measurement. What is measured is therefore a change to a live voice and not a new one.
TEST_F(LoopbackTest, BusAtOffLevelSilencesAndVolumeChangeReachesRunningSounds) {
    source->PlayOneShot(Sine(300.0f, 0.8f, 2.0f));
    rt.Step(3);
    mixer->SetFloat("MasterVolume", -80.0f);
    rt.Step(2);
    // Discards the frames in which the level was still changing.
    loop->TakeCapture();
    rt.Step(6);
    EXPECT_LT(Peak(loop->TakeCapture()), 1e-3f);
    mixer->SetFloat("MasterVolume", 0.0f);
    // The pool's reuse of a busy source: its new volume applies to what already sounds.
    source->SetVolume(0.5f);
    rt.Step(3);
    loop->TakeCapture();
    rt.Step(6);
    EXPECT_NEAR(Peak(loop->TakeCapture()), 0.4f, 0.02f);
}

TEST_F(LoopbackTest, SoundEndsOnTime) {
    source->PlayOneShot(Sine(500.0f, 0.5f, 0.25f));
    // The clip lasts 15 frames; one frame of slack is allowed on each side.
    rt.Step(14);
    EXPECT_TRUE(source->IsPlaying());
    rt.Step(2);
    EXPECT_FALSE(source->IsPlaying());
    std::vector<float> mix = loop->TakeCapture();
    // Sixteen frames are 12800 samples and the clip fills 12000, so the last 400 lie wholly after
    // its end and must be silent.
    EXPECT_LT(Peak(std::vector<float>(mix.end() - 400, mix.end())), 1e-4f);
}

// The device path plays a clip read for later exactly as one rendered up front: its samples are
// rendered on first play, copied into the library's buffer, and ours let go; later plays reuse
// the buffer.
TEST_F(LoopbackTest, AClipRenderedOnFirstPlaySoundsAsTheOneRenderedAheadAndIsHeldOnce) {
    // The note reaches full level after 0.01 s and holds it until 0.41 s, so a 12-frame capture of
    // 0.2 s contains the peak and many steady cycles.
    const nlohmann::json doc = nlohmann::json::parse(R"({"sampleRate": 48000, "sounds": [
        {"name": "note", "peak": 0.6, "layers": [{"wave": "triangle", "freq": 350,
          "attack": 0.01, "decay": 0, "sustain": 1, "hold": 0.4, "release": 0.05}]}]})");
    // Returns the first 12 frames of a play, then stops it and runs 30 silent frames whose capture
    // is dropped. Every call thus begins from silence with an empty capture, which lets two
    // results be compared sample by sample.
    auto capture = [&](const AudioClipPtr& clip) {
        source->PlayOneShot(clip);
        rt.Step(12);
        std::vector<float> mix = loop->TakeCapture();
        source->Stop();
        rt.Step(30);
        loop->TakeCapture();
        return mix;
    };
    loop->TakeCapture();
    AudioClipPtr ahead = RenderSoundBank(doc, "inline").Find("note");
    AudioClipPtr later = ReadSoundBank(doc, "inline", SoundSamples::Later).Find("note");
    ASSERT_TRUE(ahead && later);
    std::vector<float> fromAhead = capture(ahead);
    // Reading for later must not have rendered yet, or the play below would not exercise rendering
    // on first use.
    ASSERT_FALSE(later->HasSamples());
    std::vector<float> fromLater = capture(later);
    // Stops the test on a mismatch, since the loop below indexes both captures with one counter.
    ASSERT_EQ(fromLater.size(), fromAhead.size());
    float worst = 0.0f;
    for (size_t i = 0; i < fromAhead.size(); ++i) {
        worst = std::max(worst, std::abs(fromLater[i] - fromAhead[i]));
    }
    EXPECT_LT(worst, 1e-5f);
    EXPECT_NEAR(Peak(fromLater), 0.6f, 0.02f);
    EXPECT_NEAR(MeasuredHz(fromLater), 350.0f, 2.0f);
    // Uploaded: the library holds the samples, we do not.
    EXPECT_FALSE(later->HasSamples());
    EXPECT_FALSE(ahead->HasSamples());
    // Read after both first plays, so that any render caused by the replay would show as a
    // difference.
    uint64_t renders = AudioClip::RenderCount();
    EXPECT_NEAR(Peak(capture(later)), 0.6f, 0.02f) << "a second play reuses the buffer";
    EXPECT_EQ(AudioClip::RenderCount(), renders);
}

}  // namespace
}  // namespace loopback_test
}  // namespace engine
