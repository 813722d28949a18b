// The driver's game plays through the silent back end: every sound a player would hear is
// recorded, and not one sample is synthesised for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "scenarios/DriverScenario.h"
#include "scenes/Content.h"

namespace silent_sound_test {
namespace {

using nlohmann::json;

class SilentSound : public DriverScenario {};

TEST_F(SilentSound, ALevelPlayedHeadlessRecordsItsSoundsWithoutRenderingAny) {
    uint64_t rendersBefore = engine::AudioClip::RenderCount();
    Do({{"cmd", "open"}, {"world", 0}, {"level", 0}});
    std::vector<std::string> clips;
    const json opened = Do({{"cmd", "sounds"}});
    for (const json& s : opened["sounds"]) clips.push_back(s["clip"].get<std::string>());
    // The level draws its tracks on with their sounds.
    EXPECT_TRUE(std::any_of(clips.begin(), clips.end(), [](const std::string& c) {
        return c.rfind("drawOnSounds_", 0) == 0;
    })) << ::testing::PrintToString(clips);
    // A player's swipe on the ring: it moves and lands with a sound.
    json state = State();
    ASSERT_FALSE(state["pieces"].empty());
    for (const char* dir : {"E", "N", "W", "S"}) {
        Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", dir}});
        Do({{"cmd", "settle"}});
    }
    const json moved = Do({{"cmd", "sounds"}})["sounds"];
    EXPECT_FALSE(moved.empty()) << "four swipes made no sound";
    EXPECT_EQ(engine::AudioClip::RenderCount(), rendersBefore);
    const engine::SoundBank& bank = SceneContent::Get().sounds;
    ASSERT_FALSE(bank.Clips().empty());
    for (const engine::AudioClipPtr& clip : bank.Clips()) {
        EXPECT_GT(clip->Length(), 0.0f) << clip->Name();
        EXPECT_FALSE(clip->HasSamples()) << clip->Name() << " was synthesised for no one";
    }
}

}  // namespace
}  // namespace silent_sound_test
