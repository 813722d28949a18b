#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TempDir.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBankWorker.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace engine {
namespace sound_bank_worker_test {
namespace {

class SoundBankWorkerTest : public ::testing::Test {
  protected:
    TempDir folder{"torvy-sound-bank-worker"};
    std::string path;

    void SetUp() override {
        ASSERT_TRUE(folder.Made());
        path = (folder / "sounds.json").string();
        std::ofstream(path) << R"({"sampleRate": 22050, "sounds": [
            {"name": "tone", "layers": [{"wave": "sine", "freq": 440, "attack": 0.01,
                                         "decay": 0.1, "release": 0.1}]},
            {"name": "broken", "layers": [{"wave": "sqare", "freq": 300}]},
            {"name": "noise", "length": 0.25, "layers": [{"wave": "noise", "release": 0.2}]}]})";
    }
};

TEST_F(SoundBankWorkerTest, TheBankRenderedOnTheWorkerEqualsTheOneLoadedInPlace) {
    SoundBank direct = LoadSoundBank(path);
    SoundBankWorker::Begin(path);
    SoundBank taken = SoundBankWorker::Take(path);
    ASSERT_EQ(taken.Clips().size(), direct.Clips().size());
    // Two of the three recipes: the broken one is left out and the others still load.
    ASSERT_EQ(taken.Clips().size(), 2u);
    for (size_t i = 0; i < direct.Clips().size(); ++i) {
        EXPECT_EQ(taken.Clips()[i]->Name(), direct.Clips()[i]->Name());
        EXPECT_EQ(*taken.Clips()[i]->Samples(), *direct.Clips()[i]->Samples());
    }
}

// The worker's complaints are written when the bank is taken, on the thread that takes it, so
// the log (and its captures) never sees two threads at once.
TEST_F(SoundBankWorkerTest, WhatTheWorkerLogsArrivesWithTheBank) {
    // Opened before the worker starts, so a line written too early would be caught.
    LogCapture log;
    SoundBankWorker::Begin(path);
    while (!SoundBankWorker::Ready(path)) std::this_thread::yield();
    // Ready has turned true, so the worker is done and anything it wrote by itself would already
    // be here.
    EXPECT_FALSE(log.Contains("broken")) << "written before the bank was taken";
    SoundBank taken = SoundBankWorker::Take(path);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken"));
    EXPECT_NE(taken.Find("tone"), nullptr);
}

TEST_F(SoundBankWorkerTest, DrainWaitsForTheWorkerAndDropsItsBank) {
    SoundBankWorker::Begin(path);
    SoundBankWorker::Drain();
    EXPECT_FALSE(SoundBankWorker::Ready(path)) << "the drained bank is gone";
    // With no bank waiting, Take falls back to loading the file and still finds both sounds.
    EXPECT_EQ(SoundBankWorker::Take(path).Clips().size(), 2u);
}

TEST_F(SoundBankWorkerTest, WithoutAWorkerOrOnASecondTakeTheBankLoadsInPlace) {
    SoundBankWorker::Begin(path);
    EXPECT_EQ(SoundBankWorker::Take(path).Clips().size(), 2u);
    // The first bank is gone with the first take: this one reads the file as it is now.
    std::ofstream(path)
        << R"({"sounds": [{"name": "only", "layers": [{"wave": "sine", "freq": 200}]}]})";
    EXPECT_FALSE(SoundBankWorker::Ready(path));
    SoundBank again = SoundBankWorker::Take(path);
    // One clip rather than two shows that the changed file was read, not a kept copy of the first
    // bank.
    ASSERT_EQ(again.Clips().size(), 1u);
    EXPECT_EQ(again.Clips()[0]->Name(), "only");
}

// Regression test: a recipe whose length was 1e6 threw on the worker, and the exception left its
// thread and aborted the game at start. The worker hands back every sound it could make and
// one line for each it refused.
TEST_F(SoundBankWorkerTest, HostileRecipes_AreRefusedOnTheWorkerAndNothingItThrowsLeavesIt) {
    std::ofstream(path) << R"({"sounds": [
        {"name": "tone", "layers": [{"wave": "sine", "freq": 440}]},
        {"name": "long", "length": 1e6, "layers": [{"wave": "sine", "freq": 440}]},
        {"name": "endless", "length": 1e300, "layers": [{"wave": "noise"}]},
        {"name": "ticks", "repeat": {"count": 3e6}, "layers": [{"wave": "sine"}]}]})";
    LogCapture log;
    SoundBankWorker::Begin(path, SoundSamples::Now);
    SoundBank taken;
    EXPECT_NO_THROW(taken = SoundBankWorker::Take(path));
    ASSERT_EQ(taken.Clips().size(), 1u);
    EXPECT_GT(taken.Clips()[0]->Samples()->size(), 0u);
    for (const char* name : {"(long) length", "(endless) length", "(ticks) repeat.count"}) {
        EXPECT_TRUE(log.Contains(LogLevel::Error, name)) << name;
    }
}

// The program may end by exit() from anywhere while the worker still renders: the worker is
// waited for before the statics it uses are torn down, and the program ends as it asked.
TEST_F(SoundBankWorkerTest, ExitWhileTheWorkerRenders_WaitsForItAndEndsCleanly) {
    std::ofstream(path) << R"({"sounds": [{"name": "bed", "length": 60, "layers": [
        {"wave": "saw", "freq": 110, "hold": 59, "harmonics": [[2, 0.5], [3, 0.25]],
         "filter": {"type": "lowpass", "cutoff": 300, "cutoffEnd": 3000}}]}]})";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SoundBankWorker::Begin(path, SoundSamples::Now);
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

// A run whose output device never opened keeps the clips' lengths and lets their samples go,
// those of a bank taken before it knew and of one taken after; a clip played after all (here
// through the loopback device) sounds as the one that kept its samples.
TEST_F(SoundBankWorkerTest, WithNoDeviceToPlayThemTheRenderedSamplesAreLetGo) {
    SoundBank kept = LoadSoundBank(path);
    SoundBankWorker::Begin(path);
    SoundBank before = SoundBankWorker::Take(path);
    SoundBankWorker::Begin(path);
    SoundBankWorker::SetSamplesWanted(false);
    SoundBank after = SoundBankWorker::Take(path);
    SoundBankWorker::SetSamplesWanted(true);
    for (const SoundBank* bank : {&before, &after}) {
        ASSERT_EQ(bank->Clips().size(), 2u);
        for (size_t i = 0; i < bank->Clips().size(); ++i) {
            const AudioClip& clip = *bank->Clips()[i];
            EXPECT_FALSE(clip.HasSamples()) << clip.Name();
            EXPECT_EQ(clip.SampleCount(), kept.Clips()[i]->SampleCount()) << clip.Name();
        }
    }

    Runtime rt;
    auto backend = LoopbackAudioBackend::Create(48000);
    if (!backend) GTEST_SKIP() << "OpenAL has no loopback device here";
    LoopbackAudioBackend* loop = backend.get();
    rt.Service<AudioSystem>().UseBackend(std::move(backend));
    auto mixer = std::make_shared<AudioMixer>();
    auto& source = rt.CreateObject("sfx").AddComponent<AudioSource>();
    source.outputAudioMixerGroup = mixer->Master();
    auto mix = [&](const AudioClipPtr& clip) {
        loop->TakeCapture();
        source.PlayOneShot(clip);
        rt.Step(20);
        return loop->TakeCapture();
    };
    std::vector<float> fromKept = mix(kept.Find("tone"));
    std::vector<float> fromDropped = mix(before.Find("tone"));
    ASSERT_EQ(fromDropped.size(), fromKept.size());
    float loudest = 0.0f;
    float worst = 0.0f;
    for (size_t i = 0; i < fromKept.size(); ++i) {
        loudest = std::max(loudest, std::abs(fromKept[i]));
        worst = std::max(worst, std::abs(fromDropped[i] - fromKept[i]));
    }
    EXPECT_GT(loudest, 0.1f) << "the tone did not sound";
    EXPECT_LT(worst, 1e-5f);
}

}  // namespace
}  // namespace sound_bank_worker_test
}  // namespace engine
