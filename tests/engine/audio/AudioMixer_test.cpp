/*
 * Checks that a volume set by name reaches the mixer group it was exposed for, that gains combine
 * down the group tree, and that decibels convert to linear gain.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"

namespace engine {
namespace audio_mixer_test {
namespace {

TEST(AudioMixer, ExposedParametersReachTheirBus) {
    AudioMixer mixer;
    auto sfx = mixer.AddGroup("SFX");
    mixer.ExposeVolume("MasterVolume", mixer.Master());
    mixer.ExposeVolume("SFXVolume", sfx);
    EXPECT_TRUE(mixer.SetFloat("SFXVolume", -6.0f));
    // Starts away from -6, so the check below passes only if GetFloat wrote to it.
    float db = 1.0f;
    ASSERT_TRUE(mixer.GetFloat("SFXVolume", db));
    EXPECT_EQ(db, -6.0f);
    EXPECT_EQ(sfx->VolumeDb(), -6.0f);
    // Gains multiply down the tree.
    mixer.SetFloat("MasterVolume", -6.0f);
    // Decibels add where gains multiply: -6 on the master and -6 on the group make -12 dB, a gain
    // of about 0.251.
    EXPECT_NEAR(sfx->Gain(), DbToLinear(-12.0f), 1e-6f);
}

TEST(AudioMixer, ParameterThatIsNotExposedFailsAndChangesNothing) {
    AudioMixer mixer;
    auto music = mixer.AddGroup("Music");  // a bus, but not exposed
    float db = 42.0f;
    EXPECT_FALSE(mixer.GetFloat("Music", db));
    EXPECT_EQ(db, 42.0f);
    EXPECT_FALSE(mixer.SetFloat("Music", -80.0f));
    EXPECT_EQ(music->VolumeDb(), 0.0f);
    EXPECT_FALSE(mixer.HasParameter("MasterVolume"));
}

TEST(AudioMixer, DecibelsToGain) {
    EXPECT_FLOAT_EQ(DbToLinear(0.0f), 1.0f);
    EXPECT_NEAR(DbToLinear(-20.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(DbToLinear(-6.0206f), 0.5f, 1e-4f);
    // The plain formula would give 0.0001 here, so the exact zero needs a cutoff.
    EXPECT_EQ(DbToLinear(-80.0f), 0.0f) << "the off level is silence";
}

}  // namespace
}  // namespace audio_mixer_test
}  // namespace engine
