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

}  // namespace
}  // namespace engine
