/*
 * Runs AudioFader in a stepped runtime and reads the mixer level back between frames. The fixture
 * exposes the master volume under the name the fader writes to, so a fade shows up as decibels,
 * and click sounds are counted from what the audio system reports as played. A timed request does
 * its first step inside the call, so after n further steps a fade is n + 1 frames in.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "frontend/AudioFader.h"

namespace audio_fader_test {
namespace {

class AudioFaderTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    std::shared_ptr<engine::AudioMixer> mixer = std::make_shared<engine::AudioMixer>();
    AudioFader* fader = nullptr;

    void SetUp() override {
        mixer->ExposeVolume("MasterVolume", mixer->Master());
        engine::Object& o = rt.CreateObject("Menu");
        fader = &o.AddComponent<AudioFader>();
        fader->audioMixer = mixer;
        fader->audioSource = &o.AddComponent<engine::AudioSource>();
        fader->ac_Click =
            std::make_shared<engine::AudioClip>("ac_Click", 8000, std::vector<float>(400, 0.2f));
        rt.Step(1);
    }
    float Db() {
        float db = 0.0f;
        mixer->GetFloat("MasterVolume", db);
        return db;
    }
    // TakePlayed hands over what was played since the last call, so a click counted for one row
    // does not reappear in the next.
    int Clicks() {
        int n = 0;
        for (auto& p : rt.Service<engine::AudioSystem>().TakePlayed()) n += p.clip == "ac_Click";
        return n;
    }
};

TEST_F(AudioFaderTest, FadesAlongSmoothstepAndClicksOnlyWhenSwitchedOnByHand) {
    struct Case {
        bool enabled;
        bool clicked;
        float fromDb;
        float toDb;
        int clicks;
    };
    const Case cases[] = {
        {true, true, -80, 0, 1}, {true, false, -80, 0, 0}, {false, true, 0, -80, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.enabled << c.clicked);
        mixer->SetFloat("MasterVolume", c.fromDb);
        fader->FadeSoundEnabled(c.enabled, c.clicked, 0.3f);
        EXPECT_EQ(Clicks(), c.clicks);
        // The first step runs in the call, one frame time in.
        for (int frame = 1; frame <= 18; ++frame) {
            // 0.3 s at 60 frames a second is 18 frames. At frame 9, k = 0.5 and s = 0.25 * 2 =
            // 0.5, so a fade from -80 to 0 stands at -40 dB.
            float k = frame / 18.0f;
            float s = k * k * (3 - 2 * k);
            EXPECT_NEAR(Db(), c.fromDb + (c.toDb - c.fromDb) * s, 1e-3f) << "frame " << frame;
            rt.Step(1);
        }
        EXPECT_EQ(Db(), c.toDb);
        EXPECT_FALSE(fader->IsFading());
    }
}

TEST_F(AudioFaderTest, InterruptedFadeRestartsFromWhereItStood) {
    mixer->SetFloat("MasterVolume", 0.0f);
    fader->FadeSoundEnabled(false, false, 0.3f);
    // k = 6 / 18 gives s = 7 / 27, so the level is near -20.7 dB.
    rt.Step(5);  // six steps in: 0.1 s
    float reached = Db();
    EXPECT_LT(reached, -10.0f);
    fader->FadeSoundEnabled(true, false, 0.3f);
    float first = Db();
    EXPECT_GT(first, reached) << "no jump back to -80 dB";
    // Seventeen of the new fade's eighteen steps are done, with about 0.2 dB still to go.
    rt.Step(16);
    EXPECT_LT(Db(), 0.0f) << "a full 0.3 s from the new start";
    rt.Step(1);
    EXPECT_EQ(Db(), 0.0f);
}

TEST_F(AudioFaderTest, ZeroDurationSetsTheLevelInTheCall) {
    mixer->SetFloat("MasterVolume", -30.0f);
    // No step follows, so the level has to be in place when the call returns.
    fader->FadeSoundEnabled(false, true, 0.0f);
    EXPECT_EQ(Db(), AudioFader::DB_OFF);
    fader->FadeSoundEnabled(true, false, 0.0f);
    EXPECT_EQ(Db(), AudioFader::DB_ON);
}

TEST_F(AudioFaderTest, ParameterNotExposedLogsOncePerRequestAndKeepsTheLevel) {
    fader->volumeParam = "MusicVolume";
    mixer->SetFloat("MasterVolume", -12.0f);
    engine::LogCapture log;
    fader->FadeSoundEnabled(true, false, 0.3f);
    // Thirty steps outlast the 0.3 s fade, so an error logged on each frame would push the count
    // past 2.
    rt.Step(30);
    fader->FadeSoundEnabled(false, false, 0.3f);
    rt.Step(30);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "AudioMixer parameter 'MusicVolume' not found. Did you expose it?"));
    EXPECT_EQ(Db(), -12.0f);
}

}  // namespace
}  // namespace audio_fader_test
