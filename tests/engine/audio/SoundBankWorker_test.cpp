#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TempDir.h"
#include "engine/audio/SoundBankWorker.h"
#include "engine/log/Log.h"

namespace engine {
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
    ASSERT_EQ(taken.Clips().size(), 2u);
    for (size_t i = 0; i < direct.Clips().size(); ++i) {
        EXPECT_EQ(taken.Clips()[i]->Name(), direct.Clips()[i]->Name());
        EXPECT_EQ(*taken.Clips()[i]->Samples(), *direct.Clips()[i]->Samples());
    }
}

// The worker's complaints are written when the bank is taken, on the thread that takes it, so
// the log (and its captures) never sees two threads at once.
TEST_F(SoundBankWorkerTest, WhatTheWorkerLogsArrivesWithTheBank) {
    LogCapture log;
    SoundBankWorker::Begin(path);
    while (!SoundBankWorker::Ready(path)) std::this_thread::yield();
    EXPECT_FALSE(log.Contains("broken")) << "written before the bank was taken";
    SoundBank taken = SoundBankWorker::Take(path);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken"));
    EXPECT_NE(taken.Find("tone"), nullptr);
}

TEST_F(SoundBankWorkerTest, DrainWaitsForTheWorkerAndDropsItsBank) {
    SoundBankWorker::Begin(path);
    SoundBankWorker::Drain();
    EXPECT_FALSE(SoundBankWorker::Ready(path)) << "the drained bank is gone";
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

}  // namespace
}  // namespace engine
