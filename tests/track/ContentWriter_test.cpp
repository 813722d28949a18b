/*
 * Saves level records into a temporary copy of the shipped content folder and checks what ends up
 * on disk. A typical test loads the worlds, changes a copy of one level, saves it by folder, world
 * index and level index, then reads the file again as raw text or through the loader. Because the
 * fixture makes a new folder for each test, the shipped files are only read and no test sees
 * another's edits. Refused saves must leave the file byte for byte as it was, and saves from
 * several threads must all survive. The last test sends the levels through the scene's authoring
 * calls before writing them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "engine/log/Log.h"
#include "game/GameSceneFixture.h"
#include "track/ContentLoader.h"
#include "track/ContentWriter.h"

namespace content_writer_test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings untranslated, so comparing two results compares the files' bytes.
// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the shipped worlds and palettes in a folder of its own.
class ContentWriterTest : public ::testing::Test {
  protected:
    // Must stay above folder: members are initialised in declaration order, and folder is taken
    // from made.Path().
    TempDir made{"torvy-writer"};
    fs::path folder = made.Path();
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(made.Made());
        for (const char* f : {"worlds.json", "palettes.json"}) {
            fs::copy_file(fs::path(TORVY_CONTENT_DIR) / f, folder / f);
        }
    }
    std::string Worlds() { return ReadAll(folder / "worlds.json"); }
    // Reads the disk on each call, so a Load() after a save shows what was written and not the
    // record held in memory.
    WorldContent Load() { return ContentLoader::LoadWorlds((folder / "worlds.json").string(), 8); }
};

TEST_F(ContentWriterTest, SavingEveryLoadedLevelUnchanged_GivesBackTheSameFile) {
    // Taken before the first save, since every save below may rewrite the file.
    const std::string original = Worlds();
    WorldContent loaded = Load();
    ASSERT_TRUE(loaded.errors.empty());
    for (size_t w = 0; w < loaded.worlds.size(); ++w) {
        for (size_t l = 0; l < loaded.worlds[w].levels.size(); ++l) {
            ASSERT_TRUE(ContentWriter::SaveLevel(folder.string(), static_cast<int>(w),
                                                 static_cast<int>(l), loaded.worlds[w].levels[l]));
        }
    }
    // The bonus world is not in the worlds list; its level is saved under world number 99. Other
    // numbers past the list are refused, as 57 is in a later test.
    ASSERT_TRUE(ContentWriter::SaveLevel(folder.string(), 99, 0, loaded.bonusWorld.levels[0]));
    // Comparing parsed values first tells a changed value from a mere change of layout, which only
    // the byte comparison after it catches. EXPECT_TRUE keeps a failure from printing both whole
    // files.
    EXPECT_TRUE(nlohmann::json::parse(Worlds()) == nlohmann::json::parse(original));
    EXPECT_TRUE(Worlds() == original);
}

TEST_F(ContentWriterTest, AnEditedLevelReplacesOnlyItsOwnPlace) {
    WorldContent loaded = Load();
    // A copy, so the loaded record stays as it was.
    Level edited = loaded.worlds[0].levels[1];
    edited.piecesList.push_back(PieceAt({2.05f, 1, -0.08f}, PieceShape::hexagon, {1, 2}));
    edited.ringLoc = {1, 0, 0};
    ASSERT_TRUE(ContentWriter::SaveLevel(folder.string(), 0, 1, edited));
    WorldContent again = Load();
    ASSERT_TRUE(again.errors.empty());
    const Level& back = again.worlds[0].levels[1];
    // Fatal on a mismatch, because the back() calls below need a list with the new piece at its
    // end.
    ASSERT_EQ(back.piecesList.size(), edited.piecesList.size());
    // Exact comparison on purpose: the written text has to read back as the very same float.
    EXPECT_EQ(back.piecesList.back().loc, glm::vec3(2.05f, 1, -0.08f));
    EXPECT_EQ(back.piecesList.back().size, glm::vec2(1, 2));
    EXPECT_EQ(back.ringLoc, glm::vec3(1, 0, 0));
    // Every other level reads as before.
    nlohmann::json before =
        nlohmann::json::parse(ReadAll(fs::path(TORVY_CONTENT_DIR) / "worlds.json"));
    nlohmann::json after = nlohmann::json::parse(Worlds());
    // Puts the shipped record back in the one edited place, so a single comparison covers
    // everything else: any difference left lies outside worlds[0].levels[1].
    after["worlds"][0]["levels"][1] = before["worlds"][0]["levels"][1];
    EXPECT_TRUE(after == before);
    // A new value is written in its shortest form.
    EXPECT_NE(Worlds().find("2.05,"), std::string::npos);
}

TEST_F(ContentWriterTest, ALevelTheLoaderRefuses_IsNotSavedAndTheFileStays) {
    const std::string original = Worlds();
    Level base = Load().worlds[0].levels[0];
    Level tooManyKinds = base;
    // The twelve squares share one spot and differ only in size, from {1, 1} to {1, 12}, so each
    // counts as a kind of its own.
    for (int i = 1; i <= 12; ++i) {
        tooManyKinds.piecesList.push_back(
            PieceAt({0, 0, 0}, PieceShape::square, {1, static_cast<float>(i)}));
    }
    Level oneKnot = base;
    // Keeps the first knot only; a curve segment needs two.
    oneKnot.splineInfoList[0].knots.resize(1);
    struct Case {
        const char* name;
        int world, level;
        const Level* record;
    };
    // The first two rows pair a valid place with a bad record, the others a good record with a bad
    // place. Level 6 is the first index past the end, as world 0 has levels 0 to 5.
    const Case cases[] = {{"too many kinds", 0, 0, &tooManyKinds},
                          {"a track of one knot", 0, 0, &oneKnot},
                          {"no such world", 57, 0, &base},
                          {"no such level", 0, 6, &base},
                          {"negative level", 0, -1, &base}};
    for (const Case& c : cases) {
        // A new capture for each row, so an error logged by an earlier row cannot satisfy this
        // one.
        engine::LogCapture log;
        EXPECT_FALSE(ContentWriter::SaveLevel(folder.string(), c.world, c.level, *c.record))
            << c.name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot save the level")) << c.name;
        EXPECT_EQ(Worlds(), original) << c.name;
        EXPECT_FALSE(fs::exists(folder / "worlds.json.tmp")) << c.name;
    }
}

TEST_F(ContentWriterTest, TheFileIsNamedByTheFolderNeverByTheLevel) {
    WorldContent loaded = Load();
    Level named = loaded.worlds[0].levels[0];
    // Used as a path, this name would lead out of the folder.
    named.levelName = "../../escape/worlds";
    ASSERT_TRUE(ContentWriter::SaveLevel(folder.string(), 0, 0, named));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    // The full list is compared, so a leftover temporary file fails the test too.
    EXPECT_EQ(files, (std::vector<std::string>{"palettes.json", "worlds.json"}));
    EXPECT_EQ(Load().worlds[0].levels[0].levelName, "../../escape/worlds");
}

// Regression test: a symlinked worlds.json was replaced by a plain file (its target, where the
// content is read from, left as it was) while the save reported success.
TEST_F(ContentWriterTest, AWorldsFileThatIsALink_IsRefusedWithTheReasonAndLeftAlone) {
    const std::string original = Worlds();
    const fs::path target = folder / "elsewhere.json";
    fs::rename(folder / "worlds.json", target);
    // Loading still works through the link, so the save below gets a valid record and can only be
    // refused for the link itself.
    fs::create_symlink(target, folder / "worlds.json");
    Level edited = Load().worlds[0].levels[0];
    edited.levelName = "Edited";
    engine::LogCapture log;
    std::string why;
    EXPECT_FALSE(ContentWriter::SaveLevel(folder.string(), 0, 0, edited, &why));
    EXPECT_NE(why.find("worlds.json is a link (to " + target.string() + ")"), std::string::npos)
        << why;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, why));
    EXPECT_TRUE(fs::is_symlink(folder / "worlds.json"));
    EXPECT_EQ(ReadAll(target), original);
}

// Regression test: the save wrote through a link planted at its fixed temporary name and then
// put that link in place of worlds.json. Its temporary file is made fresh under a name of its
// own; what is planted beside it stays untouched.
TEST_F(ContentWriterTest, LinksPlantedAtTemporaryNames_AreNeverWrittenThrough) {
    const fs::path victim = folder / "victim.txt";
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the links are made.
    std::ofstream(victim) << "keep me";
    for (const char* name :
         {"worlds.json.tmp", "worlds.json.tmp-AAAAAA", "worlds.json.tmp-zz9zz9"}) {
        fs::create_symlink(victim, folder / name);
    }
    Level edited = Load().worlds[0].levels[0];
    edited.levelName = "Edited";
    ASSERT_TRUE(ContentWriter::SaveLevel(folder.string(), 0, 0, edited));
    EXPECT_EQ(ReadAll(victim), "keep me");
    // symlink_status does not follow links; plain status would report a regular file even if
    // worlds.json had become a link to one.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "worlds.json")));
    EXPECT_EQ(Load().worlds[0].levels[0].levelName, "Edited");
    // palettes.json was copied the same way and is never saved, so it stands for the permissions
    // from before the save.
    EXPECT_EQ(fs::status(folder / "worlds.json").permissions() & fs::perms::all,
              fs::status(folder / "palettes.json").permissions() & fs::perms::all)
        << "the file keeps the permissions it had";
}

// Regression test: two saves on one content folder at once lost one that was reported saved.
// One save at a time holds the folder; every one reported saved is in the file.
TEST_F(ContentWriterTest, SavesAtOnce_EachHoldTheFolderInTurnAndNoneIsLost) {
    WorldContent loaded = Load();
    constexpr int kSaves = 8;
    std::vector<std::thread> savers;
    std::atomic<int> ready{0};
    std::atomic<int> saved{0};
    for (int i = 0; i < kSaves; ++i) {
        // i is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        savers.emplace_back([&, i] {
            // Each thread keeps its own log lines: the log is the main thread's.
            std::vector<engine::LogLine> lines;
            engine::LogDeferral defer(lines);
            // Each thread gets a place of its own, so no save may rightly overwrite another: i = 7
            // gives world 1, level 1.
            int world = i / 6;
            int level = i % 6;
            Level edited =
                loaded.worlds[static_cast<size_t>(world)].levels[static_cast<size_t>(level)];
            edited.levelName = "Saved by " + std::to_string(i);
            // Each thread waits here until all eight have arrived, so that the saves start close
            // together and really compete.
            ++ready;
            while (ready.load() < kSaves) std::this_thread::yield();
            if (ContentWriter::SaveLevel(folder.string(), world, level, edited)) ++saved;
        });
    }
    for (std::thread& t : savers) t.join();
    EXPECT_EQ(saved.load(), kSaves);
    WorldContent after = Load();
    // A save that read the file before another finished and wrote it afterwards would bring back
    // the old name in that other place.
    for (int i = 0; i < kSaves; ++i) {
        EXPECT_EQ(
            after.worlds[static_cast<size_t>(i / 6)].levels[static_cast<size_t>(i % 6)].levelName,
            "Saved by " + std::to_string(i));
    }
}

// Every shipped level, built in the scene and saved back by the authoring tools, reads again as
// the same level.
class ShippedLevelRoundTrip : public ContentWriterTest, public GameSceneFixture {};

TEST_F(ShippedLevelRoundTrip, LoadSaveLoad_KeepsEveryShippedLevel) {
    const std::string original = Worlds();
    WorldContent content = Load();
    // The scene's worlds and palettes are set before Build(), which sets up the scene from them.
    worlds = content.worlds;
    colorSets = {ContentLoader::LoadPalettes((folder / "palettes.json").string()).colorSets};
    Build();
    ld->BeginAuthoring();
    gm->levelColorsInts.resize(colorSets[0].colorList.size());
    for (size_t w = 0; w < worlds.size(); ++w) {
        for (size_t l = 0; l < worlds[w].levels.size(); ++l) {
            // Removes what the previous level left in the editor, so it cannot be saved into this
            // one.
            ld->ClearEditor();
            Level* edited = ld->EditableLevel(static_cast<int>(w), static_cast<int>(l));
            ASSERT_NE(edited, nullptr);
            // This shared_ptr form points at one world but shares ownership of the whole list, so
            // nothing is copied and the list stays alive while the world is in use.
            ld->currentWorld = std::shared_ptr<const World>(ld->worlds, &(*ld->worlds)[w]);
            ld->currentLevel = std::shared_ptr<const Level>(ld->editedWorlds, edited);
            ld->LoadLevelButton();
            // Comes before the write: it saves the built scene back to the edited record, which
            // the writer then puts on disk.
            ASSERT_TRUE(ld->SaveLevel());
            ASSERT_TRUE(ContentWriter::SaveLevel(folder.string(), static_cast<int>(w),
                                                 static_cast<int>(l), *edited));
        }
    }
    EXPECT_TRUE(Worlds() == original);
}

}  // namespace
}  // namespace content_writer_test
