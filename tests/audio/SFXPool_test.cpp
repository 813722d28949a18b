/*
 * Drives a pool of audio sources through a runtime and checks, from the play log of the audio
 * system and from the sources themselves, which source each sound lands on and when. The fixture
 * owns the runtime, a mixer and a pointer to the pool under test, which is null until a test
 * builds one. Time moves only when a test steps the runtime, so plays made without a step between
 * them fall in the same frame and delays can be counted in frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/SFXPool.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace sfx_pool_test {
namespace {

// The samples are a constant 0.25 at 8000 a second, so only the length matters: 2 seconds gives
// 16000 samples.
engine::AudioClipPtr Clip(const char* name, float seconds) {
    return std::make_shared<engine::AudioClip>(
        name, 8000, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.25f));
}

class SFXPoolTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    std::shared_ptr<engine::AudioMixer> mixer = std::make_shared<engine::AudioMixer>();
    SFXPool* pool = nullptr;

    SFXPool& MakePool(int size) {
        // The size and the bus are set after the component is added, yet the pool must wake with
        // both. The batch holds the waking back until it goes out of scope on return.
        engine::Runtime::BuildBatch batch(rt);
        pool = &rt.CreateObject("SFX").AddComponent<SFXPool>();
        pool->poolSize = size;
        pool->masterVolume = mixer->Master();
        return *pool;
    }
    engine::AudioSource& Source(int i) { return *pool->pool.at(static_cast<size_t>(i)); }
    std::vector<engine::PlayedSound> Played() {
        return rt.Service<engine::AudioSystem>().TakePlayed();
    }
};

TEST_F(SFXPoolTest, WakesWithNamedChildSourcesOnTheBus) {
    MakePool(10);
    ASSERT_EQ(pool->pool.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        engine::AudioSource& s = Source(i);
        EXPECT_EQ(s.GetObject().name, "SFX Source " + std::to_string(i));
        EXPECT_EQ(s.GetTransform().Parent(), &pool->GetTransform());
        EXPECT_EQ(s.outputAudioMixerGroup, mixer->Master());
        EXPECT_FALSE(s.playOnAwake);
    }
}

TEST_F(SFXPoolTest, PlaysOnTheFirstIdleSourceAndReusesSourceZeroWhenAllAreBusy) {
    MakePool(10);
    // Nothing steps the runtime here, so the ten clips stay busy and fill sources 0 to 9 in turn.
    for (int i = 0; i < 10; ++i) pool->Play(Clip("long", 2.0f), 0.5f, 1.0f);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Source(i).IsPlaying()) << i;
    pool->Play(Clip("eleventh", 0.2f), 0.3f, 1.2f);
    // The eleventh lands on source 0 and re-tunes what already plays there.
    EXPECT_FLOAT_EQ(Source(0).Volume(), 0.3f);
    EXPECT_FLOAT_EQ(Source(0).Pitch(), 1.2f);
    EXPECT_FLOAT_EQ(Source(1).Volume(), 0.5f);
    auto played = Played();
    ASSERT_EQ(played.size(), 11u);
    EXPECT_EQ(played.back().source, "SFX Source 0");
    // Once source 3 is free again it is the one chosen.
    Source(3).Stop();
    EXPECT_EQ(pool->GetAvailableSource(), &Source(3));
}

TEST_F(SFXPoolTest, DelayedPlay) {
    struct Case {
        const char* name;
        float delay;
        int framesUntilHeard;  // 0: in the frame of the call
    };
    // At 60 frames a second a delay of 0.1 s is six frames: silence is checked before each of the
    // six steps, and the sound must be there after the last. A negative delay counts as none and
    // is recorded as 0.
    const Case cases[] = {{"no delay", 0.0f, 0}, {"negative", -1.0f, 0}, {"a tenth", 0.1f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Runtime local;
        SFXPool* made = nullptr;
        {
            engine::Runtime::BuildBatch batch(local);
            made = &local.CreateObject("SFX").AddComponent<SFXPool>();
            made->poolSize = 2;
        }
        SFXPool& p = *made;
        auto& audio = local.Service<engine::AudioSystem>();
        p.Play(Clip("win", 0.5f), 1.0f, 1.0f, c.delay);
        for (int f = 0; f < c.framesUntilHeard; ++f) {
            EXPECT_TRUE(audio.Played().empty()) << "frame " << f;
            local.Step(1);
        }
        ASSERT_EQ(audio.Played().size(), 1u);
        EXPECT_FLOAT_EQ(audio.Played()[0].delay, std::max(c.delay, 0.0f));
    }
}

TEST_F(SFXPoolTest, DelayedPlayTakesTheSourceIdleWhenTheWaitEnds) {
    MakePool(2);
    // At the call for the delayed clip source 0 is busy and source 1 idle, so a source picked then
    // would be source 1. By the sixth frame they have swapped, which is how the test tells a
    // choice made at the end of the wait from one made at the call.
    pool->Play(Clip("first", 0.05f));  // source 0, ends after three frames
    pool->Play(Clip("later", 0.2f), 1, 1, 0.1f);
    pool->Play(Clip("second", 1.0f));  // source 1, still busy at 0.1 s
    rt.Step(6);
    auto played = Played();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[2].clip, "later");
    EXPECT_EQ(played[2].source, "SFX Source 0");
}

TEST_F(SFXPoolTest, DelayedPlayDiesWithThePool) {
    MakePool(2);
    pool->Play(Clip("never", 0.2f), 1, 1, 0.1f);
    rt.Step(2);
    // Two of the six frames of waiting have passed. Switching the object off must drop the wait
    // for good, so switching it on again and stepping well past the due time still plays nothing.
    pool->GetObject().SetActive(false);
    pool->GetObject().SetActive(true);
    rt.Step(10);
    EXPECT_TRUE(Played().empty());
}

TEST_F(SFXPoolTest, MissingClipPlaysNothing) {
    MakePool(2);
    engine::LogCapture log;
    // Both paths are tried, the immediate and the delayed one, and neither may log anything.
    pool->Play(nullptr, 1, 1, 0.0f);
    pool->Play(nullptr, 1, 1, 0.1f);
    rt.Step(10);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(log.Lines().empty());
}

// Regression: a pool of size 0 had no settled behaviour; now it warns once when it wakes and
// every play is silent.
TEST_F(SFXPoolTest, EmptyPoolWarnsOnceAndStaysSilent) {
    // The capture has to exist before the pool, since the warning comes while the pool wakes.
    engine::LogCapture log;
    MakePool(0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    pool->Play(Clip("tap", 0.1f));
    pool->Play(Clip("tap", 0.1f), 1, 1, 0.05f);
    rt.Step(10);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(pool->GetAvailableSource(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace sfx_pool_test
