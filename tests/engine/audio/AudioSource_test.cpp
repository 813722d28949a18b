/*
 * Drives an AudioSource through a Runtime and checks which sounds are alive after a given number
 * of frames. Time moves only through rt.Step, at 60 frames a second, so a clip's length turns into
 * an exact frame count. Results are read from the source itself, from the voice count of the back
 * end, and from the record of played sounds that AudioSystem keeps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace audio_source_test {
namespace {

// A 440 Hz sine of seconds * rate samples: 0.5 s at 8000 gives 4000. The low default rate keeps
// the clips small, since these tests look at timing and not at sound.
AudioClipPtr Tone(const char* name, float seconds, int rate = 8000) {
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(6.2831853f * 440.0f * i / rate);
    return std::make_shared<AudioClip>(name, rate, std::move(s));
}

// On the silent back end, which keeps time as a device would.
class AudioSourceTest : public ::testing::Test {
  protected:
    Runtime rt;
    AudioSource& source = rt.CreateObject("speaker").AddComponent<AudioSource>();
};

// Each clip lasts 30 frames. The first runs from frame 0 to 30 and the second from 10 to 40, so
// frame 35 finds one alive and frame 45 none.
TEST_F(AudioSourceTest, OneShotsLayerAndCountAsPlaying) {
    source.PlayOneShot(Tone("a", 0.5f));
    rt.Step(10);
    source.PlayOneShot(Tone("b", 0.5f));
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(rt.Service<AudioSystem>().Backend().VoiceCount(), 2u);
    rt.Step(25);  // the first has ended, the second plays on
    EXPECT_TRUE(source.IsPlaying());
    rt.Step(10);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PitchSetsHowLongAClipSounds) {
    struct Case {
        float pitch;
        int framesPlaying;  // of a 0.5 s clip at 60 frames a second
    };
    // Frames are 30 / pitch: 30, 15 and 60. Each case stops one frame short, then takes the last
    // one, which pins the end to a single frame. It also leaves the source idle for the next case.
    for (Case c : {Case{1.0f, 29}, Case{2.0f, 14}, Case{0.5f, 59}}) {
        SCOPED_TRACE(c.pitch);
        source.SetPitch(c.pitch);
        source.PlayOneShot(Tone("t", 0.5f));
        rt.Step(c.framesPlaying);
        EXPECT_TRUE(source.IsPlaying());
        rt.Step(1);
        EXPECT_FALSE(source.IsPlaying());
    }
}

// Regression test: setting the pitch back after a jittered note re-pitched the note itself.
TEST_F(AudioSourceTest, OneShotKeepsItsPitchWhileTheSourceClipFollowsTheSource) {
    source.clip = Tone("own", 0.5f);
    source.Play();
    // No frame passes between the two SetPitch calls, so the source's own clip spends no time at
    // pitch 2 and still needs its full 30 frames.
    source.SetPitch(2.0f);
    source.PlayOneShot(Tone("note", 0.5f));
    source.SetPitch(1.0f);
    // The note at pitch 2 ends after 15 frames; the source's clip at pitch 1 plays on.
    rt.Step(14);
    EXPECT_EQ(rt.Service<AudioSystem>().Backend().VoiceCount(), 2u);
    rt.Step(1);
    EXPECT_EQ(rt.Service<AudioSystem>().Backend().VoiceCount(), 1u);
    rt.Step(14);
    EXPECT_TRUE(source.IsPlaying());
    rt.Step(1);
    EXPECT_FALSE(source.IsPlaying());
}

// Fifteen frames are 0.25 s, which takes the time from 1.5 to 1.75. The 5 s one-shot would still
// be sounding at Stop, so IsPlaying turns false only if Stop ends one-shots as well as the clip,
// and it also rewinds the time to zero.
TEST_F(AudioSourceTest, PlayStartsFromThePlaybackTimeAndStopEndsAll) {
    source.clip = Tone("loop", 2.0f);
    source.SetTime(1.5f);
    EXPECT_FLOAT_EQ(source.Time(), 1.5f);
    source.Play();
    source.PlayOneShot(Tone("extra", 5.0f));
    rt.Step(15);
    EXPECT_NEAR(source.Time(), 1.75f, 1e-3f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopingClipPlaysOn) {
    source.clip = Tone("loop", 0.25f);
    source.SetLoop(true);
    source.Play();
    // Four times the clip's 15 frames, so it must have wrapped around.
    rt.Step(60);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, MissingClipIsSilence) {
    source.PlayOneShot(nullptr);
    // No clip was assigned, so Play has nothing to start and, like the null one-shot, leaves no
    // entry in the record.
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(rt.Service<AudioSystem>().Played().empty());
}

TEST_F(AudioSourceTest, RecordNamesClipVolumePitchAndDelay) {
    source.SetVolume(0.8f);
    source.SetPitch(1.05f);
    // The recorded volume is the source's times the one-shot's, 0.8 * 0.5 = 0.4. The record is
    // written by the call itself, as no frame is stepped before it is read.
    source.PlayOneShot(Tone("ac_land", 0.1f), 0.5f, 0.1f);
    auto played = rt.Service<AudioSystem>().TakePlayed();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, "ac_land");
    EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(played[0].pitch, 1.05f);
    EXPECT_FLOAT_EQ(played[0].delay, 0.1f);
    EXPECT_EQ(played[0].source, "speaker");
    // TakePlayed hands the entries over and empties the record.
    EXPECT_TRUE(rt.Service<AudioSystem>().Played().empty());
}

TEST_F(AudioSourceTest, DisablingTheObjectStopsItsSounds) {
    source.PlayOneShot(Tone("a", 1.0f));
    source.GetObject().SetActive(false);
    // The voices end within SetActive, with no frame stepped in between.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(rt.Service<AudioSystem>().Backend().VoiceCount(), 0u);
}

}  // namespace
}  // namespace audio_source_test
}  // namespace engine
