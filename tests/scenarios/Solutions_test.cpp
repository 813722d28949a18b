// Every shipped level is won by its recorded solution, replayed through the driver as a player
// would swipe it, with the board sound after every move; a shipped level without a recording
// fails here.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/UnsettledSwipe.h"

namespace solutions_test {
namespace {

using nlohmann::json;

const std::filesystem::path kContent = TORVY_SOURCE_DIR "/content";

struct ShippedLevel {
    int world;  // 99 for the bonus world
    int level;
    std::string name;
    // The recording's name under content/solutions, without ".jsonl".
    std::string File() const {
        return world == 99 ? "B-0" : std::to_string(world) + "-" + std::to_string(level);
    }
    // What a win stores as the highest level passed.
    int Progress() const { return world * 6 + level; }
};

void PrintTo(const ShippedLevel& level, std::ostream* os) {
    *os << level.File() << " \"" << level.name << "\"";
}

std::vector<ShippedLevel> ShippedLevels() {
    std::ifstream in(kContent / "worlds.json");
    json doc = json::parse(in, nullptr, false);
    std::vector<ShippedLevel> levels;
    if (doc.is_discarded()) return levels;
    int w = 0;
    for (const json& world : doc.value("worlds", json::array())) {
        int l = 0;
        for (const json& level : world.value("levels", json::array())) {
            levels.push_back({w, l++, level.value("levelName", "")});
        }
        ++w;
    }
    if (doc.contains("bonusWorld")) levels.push_back({99, 0, "bonus"});
    return levels;
}

class RecordedSolution : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(RecordedSolution, WinsItsLevel) {
    const ShippedLevel& shipped = GetParam();
    std::ifstream in(kContent / "solutions" / (shipped.File() + ".jsonl"));
    ASSERT_TRUE(in) << "level \"" << shipped.name << "\" ships without " << shipped.File()
                    << ".jsonl";

    torvy::drive::DriverOptions options;
    options.contentDir = kContent.string();
    torvy::drive::Driver driver(options);
    json opened =
        driver.Execute({{"cmd", "open"}, {"world", shipped.world}, {"level", shipped.level}});
    ASSERT_TRUE(opened["ok"].get<bool>()) << opened.dump();

    std::string line;
    int swipes = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        json command = json::parse(line, nullptr, false);
        ASSERT_FALSE(command.is_discarded()) << line;
        const std::string cmd = command.value("cmd", "");
        ASSERT_TRUE(cmd == "swipe" || cmd == "turn" || cmd == "slide")
            << "a solution holds only moves: " << line;
        json answer = driver.Execute(command);
        ASSERT_TRUE(answer["ok"].get<bool>()) << line << " -> " << answer.dump();
        EXPECT_EQ(board_invariants::SettledFault(driver), "") << "after " << line;
        ++swipes;
    }
    EXPECT_GT(swipes, 0);
    json store = driver.Execute({{"cmd", "store"}});
    EXPECT_EQ(store["save"]["HighestLevelPassed"], shipped.Progress())
        << "the recording of \"" << shipped.name << "\" does not win it";
}

INSTANTIATE_TEST_SUITE_P(Shipped, RecordedSolution, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) {
                             std::string name = info.param.File();
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return "Level_" + name;
                         });

TEST(RecordedSolutions, NameOnlyShippedLevels) {
    std::set<std::string> shipped;
    for (const ShippedLevel& level : ShippedLevels()) shipped.insert(level.File());
    ASSERT_FALSE(shipped.empty()) << "content/worlds.json did not read";
    for (const auto& entry : std::filesystem::directory_iterator(kContent / "solutions")) {
        EXPECT_EQ(entry.path().extension(), ".jsonl") << entry.path();
        EXPECT_TRUE(shipped.count(entry.path().stem().string()))
            << entry.path().filename() << " records a level that does not ship";
    }
}

// The whole campaign in one sitting: every shipped level's recording in order, each level
// reached by the win before it, until the last win shows the thank-you card and the game wraps
// to the first level. The rate-us pop-up belongs to the win of linear index 30, which a
// campaign of fewer levels never reaches; then it never opens.
TEST(RecordedSolutions, WholeCampaignInOrder_EndsAtTheFirstLevelAfterOneCardAndAtMostOnePopUp) {
    torvy::drive::DriverOptions options;
    options.contentDir = kContent.string();
    torvy::drive::Driver driver(options);
    auto run = [&driver](const json& command) {
        json answer = driver.Execute(command);
        EXPECT_TRUE(answer["ok"].get<bool>()) << command.dump() << " -> " << answer.dump();
        return answer;
    };
    std::vector<ShippedLevel> campaign;
    for (const ShippedLevel& level : ShippedLevels()) {
        if (level.world != 99) campaign.push_back(level);
    }
    ASSERT_FALSE(campaign.empty());

    int cards = 0, popUps = 0;
    bool cardFlying = false, popUpOpen = false;
    // Steps frame by frame and counts the card's bursts and the pop-up's openings.
    auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            run({{"cmd", "step"}, {"frames", 1}});
            json state = run({{"cmd", "state"}});
            bool flying = state["end_card"]["phase"] == "flying";
            bool open = !state["popup"].is_null();
            cards += flying && !cardFlying;
            popUps += open && !popUpOpen;
            cardFlying = flying;
            popUpOpen = open;
            if (open) run({{"cmd", "press"}, {"button", "popup:later"}});
        }
    };

    run({{"cmd", "open"}, {"world", campaign.front().world}, {"level", campaign.front().level}});
    for (const ShippedLevel& shipped : campaign) {
        SCOPED_TRACE(shipped.File());
        json state = run({{"cmd", "state"}});
        ASSERT_EQ(state["world"], shipped.world);
        ASSERT_EQ(state["level"], shipped.level);
        ASSERT_EQ(state["board_state"], "play");
        std::ifstream in(kContent / "solutions" / (shipped.File() + ".jsonl"));
        std::vector<json> moves;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) moves.push_back(json::parse(line));
        }
        ASSERT_FALSE(moves.empty());
        for (size_t i = 0; i + 1 < moves.size(); ++i) run(moves[i]);
        // The winning swipe by hand: the driver's swipe would settle through the win road,
        // card and pop-up included, before the watch below could see them.
        const json& last = moves.back();
        ASSERT_EQ(last["cmd"], "swipe");
        ASSERT_TRUE(unsettled::Swipe(driver, last["piece"], last["dir"])["win"].get<bool>());
        // The rest of the win road: the celebration, the pop-up's wait, or the card and the wrap
        // after the last.
        watch(&shipped == &campaign.back() ? 8 * 60 : 2 * 60);
        EXPECT_EQ(run({{"cmd", "store"}})["save"]["HighestLevelPassed"], shipped.Progress())
            << "not won";
        run({{"cmd", "settle"}});
    }
    json state = run({{"cmd", "state"}});
    EXPECT_EQ(state["world"], 0);
    EXPECT_EQ(state["level"], 0);
    EXPECT_EQ(state["board_state"], "play");
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(popUps, campaign.size() > 30 ? 1 : 0);
}

}  // namespace
}  // namespace solutions_test
