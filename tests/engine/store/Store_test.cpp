/*
 * Runs two key-value stores, Preferences and SaveStore, against real files in a temporary folder.
 * The tests check what reaches the disk and when, what a read gives for missing, mistyped or
 * damaged values, and which files remain afterwards. Both stores are static and keep their values
 * in memory, so a test that wants to see the disk calls Reopen, which sets the data folder again
 * and drops that memory. Preferences writes when its Save is called, while SaveStore writes on
 * each Save of a value. A LogCapture is created before the first read that may log, because
 * reading is what finds damage.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "TempDir.h"
#include "engine/log/Log.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "engine/store/StoreFile.h"

namespace engine {
namespace store_test {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty data folder inside a sandbox of its own, so anything written beside
// the data folder shows up too.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // sandbox.
        ASSERT_TRUE(made_.Made());
        sandbox_ = made_.Path();
        // The folder is only named here, not created: WriteFile creates it for tests that plant
        // files, and otherwise the first save does.
        folder_ = sandbox_ / "data";
        SetDataFolder(folder_);
    }
    void TearDown() override {
        // Both settings are process-wide, so they are put back here even when a test stopped early
        // on a failed assertion.
        SetStoreWriteFailsBeforeRenameForTesting(false);
        SetDataFolder({});
    }

    // Forgets what the stores hold in memory: the next use reads the files again.
    void Reopen() { SetDataFolder(folder_); }

    // Plants a file byte for byte: binary mode and the string's own length keep embedded zero
    // bytes. The temporary stream closes at the end of the statement, so the content is on disk on
    // return. Values a store has already read stay in memory until Reopen.
    void WriteFile(const std::string& name, const std::string& content) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / name, std::ios::binary) << content;
    }

    // Walks the tree recursively and returns relative names, folders included: a sandbox with one
    // saved store gives "data" and "data/save.json". The iterator throws if the folder does not
    // exist.
    std::set<std::string> FilesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            names.insert(fs::relative(entry.path(), folder).string());
        }
        return names;
    }

    TempDir made_{"torvy-store"};
    fs::path sandbox_;
    fs::path folder_;
};

TEST_F(StoreTest, Preferences_SavedValuesSurviveReopening) {
    Preferences::SetInt("Current World", 99);
    Preferences::SetInt("Current Level", -7);
    Preferences::SetInt("levels_completed", INT_MAX);
    // This number is far beyond the range of int, so it is kept as text.
    Preferences::SetString("review_last_prompt_utc_ticks", "638448048000000000");
    Preferences::SetString("empty", "");
    ASSERT_TRUE(Preferences::Save());
    Reopen();

    EXPECT_EQ(Preferences::GetInt("Current World"), 99);
    EXPECT_EQ(Preferences::GetInt("Current Level"), -7);
    EXPECT_EQ(Preferences::GetInt("levels_completed"), INT_MAX);
    EXPECT_EQ(Preferences::GetString("review_last_prompt_utc_ticks"), "638448048000000000");
    EXPECT_TRUE(Preferences::HasKey("empty"));
    EXPECT_EQ(Preferences::GetString("empty", "default"), "");
    EXPECT_FALSE(Preferences::HasKey("never written"));
    EXPECT_EQ(Preferences::GetInt("never written"), 0);
    EXPECT_EQ(Preferences::GetInt("never written", 5), 5);
}

TEST_F(StoreTest, Preferences_ChangesReachTheFileOnlyOnSave) {
    Preferences::SetInt("kept", 1);
    Preferences::SetInt("deleted", 2);
    Preferences::Save();

    Preferences::SetInt("kept", 10);
    Preferences::DeleteKey("deleted");
    // Reopening without a save drops the pending changes: "kept" goes back from 10 to 1 and
    // "deleted" exists again.
    Reopen();
    EXPECT_EQ(Preferences::GetInt("kept"), 1);
    EXPECT_TRUE(Preferences::HasKey("deleted"));

    Preferences::DeleteKey("deleted");
    Preferences::Save();
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("deleted"));
    EXPECT_TRUE(Preferences::HasKey("kept"));

    Preferences::DeleteAll();
    Preferences::Save();
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("kept"));
}

TEST_F(StoreTest, Preferences_ReadingTheOtherTypeGivesTheDefault) {
    Preferences::SetString("text", "12");
    Preferences::SetInt("number", 12);
    // Neither store value is converted: the text "12" does not read as the number 12, nor the
    // number as text.
    EXPECT_EQ(Preferences::GetInt("text", -1), -1);
    EXPECT_EQ(Preferences::GetString("number", "none"), "none");

    // A set replaces the value whatever type it had.
    Preferences::SetInt("text", 3);
    EXPECT_EQ(Preferences::GetInt("text"), 3);
    EXPECT_EQ(Preferences::GetString("text", "none"), "none");
}

TEST_F(StoreTest, SaveStore_ValuesAreOnDiskAfterEverySave) {
    EXPECT_TRUE(SaveStore::Save("FirstTimeStartUpComplete", true));
    EXPECT_TRUE(SaveStore::Save("DarkMode", false));
    EXPECT_TRUE(SaveStore::Save("HighestLevelPassed", -1));
    EXPECT_TRUE(SaveStore::Save("CurrentLevel", 502));
    EXPECT_TRUE(SaveStore::Save("lowest", INT_MIN));
    // No flush comes before this, so each Save above must have written its value before it
    // returned.
    Reopen();

    EXPECT_TRUE(SaveStore::Exists("FirstTimeStartUpComplete"));
    EXPECT_TRUE(SaveStore::Load<bool>("FirstTimeStartUpComplete"));
    EXPECT_TRUE(SaveStore::Exists("DarkMode"));
    // The default is the opposite of the saved value, so a false result can only come from the
    // file.
    EXPECT_FALSE(SaveStore::Load<bool>("DarkMode", true));
    EXPECT_EQ(SaveStore::Load<int>("HighestLevelPassed"), -1);
    EXPECT_EQ(SaveStore::Load<int>("CurrentLevel"), 502);
    EXPECT_EQ(SaveStore::Load<int>("lowest"), INT_MIN);
    EXPECT_FALSE(SaveStore::Exists("Sound"));
    EXPECT_TRUE(SaveStore::Load<bool>("Sound", true));
    EXPECT_EQ(SaveStore::Load<int>("Language", 0), 0);
}

TEST_F(StoreTest, SaveStore_LoadingTheOtherTypeWarnsAndGivesTheDefault) {
    SaveStore::Save("Sound", true);
    SaveStore::Save("ScreenRes", 2);
    LogCapture log;
    EXPECT_EQ(SaveStore::Load<int>("Sound", 7), 7);
    EXPECT_FALSE(SaveStore::Load<bool>("ScreenRes", false));
    // One warning for each mistyped load, unlike a missing key, which just gives its default.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(StoreTest, SaveStore_IntegerBeyondIntRangeInFileGivesTheDefault) {
    // The first number is 2^32, which would become 0 if cut to 32 bits; the second is one below
    // INT_MIN and would wrap to INT_MAX. Defaults of 1 and 2 tell a refusal from either.
    WriteFile("save.json", R"({"big": 4294967296, "small": -2147483649, "ok": 5})");
    LogCapture log;
    EXPECT_EQ(SaveStore::Load<int>("big", 1), 1);
    EXPECT_EQ(SaveStore::Load<int>("small", 2), 2);
    EXPECT_EQ(SaveStore::Load<int>("ok", 3), 5);
    // A number out of range affects its own key and does not count as damage to the file.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// A write that dies between the temp file and the rename must leave the last good file.
TEST_F(StoreTest, WriteStoppedBeforeRename_KeepsOldFileAndMemoryValues) {
    SaveStore::Save("HighestLevelPassed", 5);
    Preferences::SetInt("Current World", 1);
    Preferences::Save();

    SetStoreWriteFailsBeforeRenameForTesting(true);
    LogCapture log;
    // The result reports the failed write, yet the new value stays in memory: the load below gives
    // 6 while the file still holds 5.
    EXPECT_FALSE(SaveStore::Save("HighestLevelPassed", 6));
    Preferences::SetInt("Current World", 2);
    EXPECT_FALSE(Preferences::Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(SaveStore::Load<int>("HighestLevelPassed"), 6);
    EXPECT_EQ(Preferences::GetInt("Current World"), 2);
    // The exact listing also shows that a failed write leaves no temporary file behind.
    EXPECT_EQ(FilesIn(folder_), (std::set<std::string>{"preferences.json", "save.json"}));

    SetStoreWriteFailsBeforeRenameForTesting(false);
    // Dropping the memory values shows what the disk kept: 5 and 1, not 6 and 2.
    Reopen();
    EXPECT_EQ(SaveStore::Load<int>("HighestLevelPassed"), 5);
    EXPECT_EQ(Preferences::GetInt("Current World"), 1);
}

TEST_F(StoreTest, FailedPreferencesSave_IsRetriedByTheNextSave) {
    SetStoreWriteFailsBeforeRenameForTesting(true);
    Preferences::SetInt("Current Level", 4);
    EXPECT_FALSE(Preferences::Save());

    SetStoreWriteFailsBeforeRenameForTesting(false);
    // No value is set between the two saves, so the failed one must have left its change marked as
    // unsaved; otherwise this call would have nothing to write.
    EXPECT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_EQ(Preferences::GetInt("Current Level"), 4);
}

TEST_F(StoreTest, UnwritableFolder_LogsAndKeepsMemoryValues) {
    // A plain file where the data folder's parent should be: the folder cannot be made.
    std::ofstream(sandbox_ / "blocker") << "x";
    SetDataFolder(sandbox_ / "blocker" / "data");
    LogCapture log;
    EXPECT_FALSE(SaveStore::Save("Music", false));
    Preferences::SetString("key", "value");
    EXPECT_FALSE(Preferences::Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // The default is true, so false shows that the value is served from memory although no file
    // could be made.
    EXPECT_FALSE(SaveStore::Load<bool>("Music", true));
    EXPECT_EQ(Preferences::GetString("key"), "value");
}

// One damaged file content. The name becomes part of the gtest test name, so it must be unique and
// use only letters, digits and underscores. The content is a std::string so that it can hold zero
// bytes.
struct DamagedCase {
    const char* name;
    std::string content;
};

// Adds the parameter to the existing fixture, so each case starts with an empty sandbox as well.
class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, IsLoggedOnceAndReadsAsEmpty) {
    // Nothing has read the stores since SetUp, so the planted files are found without a Reopen.
    WriteFile("preferences.json", GetParam().content);
    WriteFile("save.json", GetParam().content);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Preferences::HasKey("Current World"));
        EXPECT_EQ(Preferences::GetInt("Current World", 8), 8);
        EXPECT_FALSE(SaveStore::Exists("CurrentLevel"));
        EXPECT_TRUE(SaveStore::Load<bool>("Sound", true));
    }
    // Twelve reads give two errors, one for each file: the first read of a store logs the damage
    // and later ones use the empty result in memory.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "preferences.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "save.json"));

    // The next save replaces the damaged file with a good one.
    EXPECT_TRUE(SaveStore::Save("CurrentLevel", 3));
    Preferences::SetInt("Current World", 2);
    EXPECT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_EQ(SaveStore::Load<int>("CurrentLevel"), 3);
    EXPECT_EQ(Preferences::GetInt("Current World"), 2);
    // Still two after the reopen, so the rewritten files read back without an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// A value nested this deep once crashed every start in the recursive writer, for ever, since
// the file was never replaced.
std::string Nested(const std::string& open, const std::string& close, int depth) {
    // Nested("[", "]", 2) gives {"CurrentLevel": [[1]]}. The text grows with depth: 20000 pairs of
    // brackets make about 40 KB and 100000 about 200 KB, so the cases below can test depth and
    // size apart.
    std::string text = R"({"CurrentLevel": )";
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text + "}";
}

std::string ManyKeys(int count) {
    std::string text = "{";
    // The comma goes before each key but the first, so ManyKeys(2) gives {"k0": 1,"k1": 1} with
    // none trailing.
    for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 1";
    return text + "}";
}

// The binary case passes its length because a plain literal would end at its leading zero byte. In
// the case nested once, only the array is unusable; its "Sound" is true like the default the test
// passes, so the shared expectations hold whether or not that key is kept.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedFileTest,
    ::testing::Values(DamagedCase{"Truncated", R"({"CurrentLevel": 1)"}, DamagedCase{"Empty", ""},
                      DamagedCase{"NotAnObject", "[1, 2, 3]"},
                      DamagedCase{"BareText", "\"CurrentLevel\""},
                      DamagedCase{"Binary", std::string("\x00\xff\xfe{", 4)},
                      DamagedCase{"ArraysNestedVeryDeep", Nested("[", "]", 20000)},
                      DamagedCase{"ObjectsNestedVeryDeep", Nested("{\"a\":", "}", 6000)},
                      DamagedCase{"NestedBeyondTheSizeBound", Nested("[", "]", 100000)},
                      DamagedCase{"NestedOnce", R"({"CurrentLevel": [1], "Sound": true})"},
                      DamagedCase{"TopLevelArrayVeryDeep", std::string(200000, '[')},
                      DamagedCase{"TooManyKeys", ManyKeys(5000)},
                      DamagedCase{"TooLarge",
                                  R"({"Language": ")" + std::string(100000, 'x') + R"("})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stores at paths that are no regular file: a pipe with no writer once hung the start, a link to
// an endless device ate memory.
TEST_F(StoreTest, StorePathsThatAreNoRegularFile_AreRefusedAtOnceAndReadAsEmpty) {
    fs::create_directories(folder_);
    // An ordinary open of a pipe for reading blocks until a writer appears, so the store has to
    // find out the file type without waiting on it.
    ASSERT_EQ(mkfifo((folder_ / "save.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder_ / "preferences.json");
    LogCapture log;
    EXPECT_FALSE(SaveStore::Exists("CurrentLevel"));
    EXPECT_EQ(Preferences::GetInt("Current World", 8), 8);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a regular file"));

    // Saving puts a good file in their place.
    EXPECT_TRUE(SaveStore::Save("CurrentLevel", 3));
    Preferences::SetInt("Current World", 2);
    EXPECT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_EQ(SaveStore::Load<int>("CurrentLevel"), 3);
    EXPECT_EQ(Preferences::GetInt("Current World"), 2);
    // symlink_status does not follow links, so this proves that the link itself was replaced, not
    // that something was written through it to the device.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / "preferences.json")));
}

// Regression test: one nested value ("Sound": [true]) in an otherwise good store dropped the whole
// store, 20 levels of progress with it.
TEST_F(StoreTest, NestedValues_SkipTheirKeysAloneAndEveryOtherKeyIsKept) {
    // The two literals join into one object with a nested value between plain ones and another
    // further on, so keys on both sides of the damage are checked.
    const std::string text = R"({"HighestLevelPassed": 20, "Sound": [true], "CurrentLevel": 304,)"
                             R"( "Music": {"on": [[true]]}, "DarkMode": true})";
    WriteFile("save.json", text);
    WriteFile("preferences.json", R"({"Current World": 3, "x": [1, [2]], "Current Level": 4})");
    LogCapture log;
    EXPECT_EQ(SaveStore::Load<int>("HighestLevelPassed"), 20);
    EXPECT_EQ(SaveStore::Load<int>("CurrentLevel"), 304);
    EXPECT_TRUE(SaveStore::Load<bool>("DarkMode", false));
    EXPECT_FALSE(SaveStore::Exists("Sound"));
    EXPECT_FALSE(SaveStore::Exists("Music"));
    EXPECT_EQ(Preferences::GetInt("Current World"), 3);
    EXPECT_EQ(Preferences::GetInt("Current Level"), 4);
    EXPECT_FALSE(Preferences::HasKey("x"));
    // One error for each store, however many keys it skips.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // The names come in file order, not sorted, and the wording changes between one key and
    // several.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Sound\", \"Music\"; those keys are skipped"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"x\"; that key is skipped"));

    // What is saved next keeps the good keys.
    EXPECT_TRUE(SaveStore::Save("Sound", false));
    Reopen();
    EXPECT_EQ(SaveStore::Load<int>("HighestLevelPassed"), 20);
    EXPECT_FALSE(SaveStore::Load<bool>("Sound", true));
}

// The copies of damaged stores the folder holds, by their bytes.
std::vector<std::string> DamagedCopies(const fs::path& folder, const std::string& store) {
    // Returns the full bytes of each file whose name starts with the store name and ".damaged-".
    // Directory order is unspecified, so a caller that expects several copies could not rely on
    // their order.
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // rfind with position 0 matches only at the start of the name, which makes it a prefix
        // test; "save.json" itself is passed over.
        if (entry.path().filename().string().rfind(store + ".damaged-", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        copies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return copies;
}

// Regression test: a damaged save.json was replaced with first-start defaults and no copy kept.
TEST_F(StoreTest, DamagedFile_IsKeptBesideTheStoreBeforeItIsRewritten) {
    // Three kinds of damage: text cut off in the middle of a key, one nested value in an otherwise
    // valid object, and a file that is too large.
    const std::string damaged[] = {
        R"({"HighestLevelPassed": 20, "CurrentLev)",
        R"({"HighestLevelPassed": 20, "Sound": [true]})",
        R"({"Language": ")" + std::string(100000, 'x') + R"("})",
    };
    for (const std::string& text : damaged) {
        // Removes the files and copies of the previous round, so the counts below belong to this
        // text alone.
        fs::remove_all(folder_);
        WriteFile("save.json", text);
        WriteFile("preferences.json", text);
        // The stores still hold the values of the previous round in memory and would not look at
        // the new files without this.
        Reopen();
        LogCapture log;
        EXPECT_FALSE(SaveStore::Exists("CurrentLevel"));
        EXPECT_TRUE(DamagedCopies(folder_, "save.json").empty()) << "only a write copies";
        EXPECT_TRUE(SaveStore::Save("CurrentLevel", 7));
        Preferences::SetInt("Current World", 1);
        EXPECT_TRUE(Preferences::Save());
        // Comparing whole contents shows that the copy has the original bytes, not a rewritten
        // form of what could be read, and that there is exactly one.
        EXPECT_EQ(DamagedCopies(folder_, "save.json"), std::vector<std::string>{text});
        EXPECT_EQ(DamagedCopies(folder_, "preferences.json"), std::vector<std::string>{text});
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "is kept as"));
        // One copy for one damage: the stores are sound again.
        EXPECT_TRUE(SaveStore::Save("CurrentLevel", 8));
        // Reading again makes the next save start from the rewritten file. As that one is sound,
        // the save must not add a second copy.
        Reopen();
        EXPECT_EQ(SaveStore::Load<int>("CurrentLevel"), 8);
        EXPECT_TRUE(SaveStore::Save("CurrentLevel", 9));
        EXPECT_EQ(DamagedCopies(folder_, "save.json").size(), 1u);
    }
}

// Good stores, and names that are no file at all, leave no copy behind.
TEST_F(StoreTest, GoodStoresAndStoresThatAreNoFile_LeaveNoCopy) {
    WriteFile("save.json", R"({"CurrentLevel": 5, "Sound": "yes"})");
    // A pipe has no content to keep, so replacing it must not produce a copy either.
    ASSERT_EQ(mkfifo((folder_ / "preferences.json").c_str(), 0600), 0);
    EXPECT_TRUE(SaveStore::Save("CurrentLevel", 6));
    Preferences::SetInt("Current World", 2);
    EXPECT_TRUE(Preferences::Save());
    // The whole folder is listed, so a copy or temporary file under whatever name would fail the
    // comparison.
    EXPECT_EQ(FilesIn(folder_), (std::set<std::string>{"preferences.json", "save.json"}));
}

// Plain values of any type are not damage: each key gives its default on its own, and the rest of
// the store is kept.
TEST_F(StoreTest, FlatFileWithValuesOfOtherTypes_KeepsItsGoodKeys) {
    WriteFile("save.json", R"({"CurrentLevel": 203, "Sound": "yes", "Music": null, "x": 1.5})");
    LogCapture log;
    EXPECT_EQ(SaveStore::Load<int>("CurrentLevel"), 203);
    // The text "yes" is not taken as a bool, so the result is the default.
    EXPECT_TRUE(SaveStore::Load<bool>("Sound", true));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Interrupted saves leave their temporary files; 150 kills once left 463 MB of them.
TEST_F(StoreTest, StaleTemporaryFilesOfTheStores_AreRemovedWhenTheStoresAreRead) {
    WriteFile("save.json", R"({"CurrentLevel": 5})");
    // A leftover is recognised by a store's name, ".tmp-" and exactly six letters or digits.
    const char* stale[] = {"save.json.tmp-a1B2c3", "preferences.json.tmp-ZZZZZZ"};
    // Near misses that must stay: suffixes of three and seven characters, a file of another name,
    // a suffix with a dot in it, and files without the pattern.
    const char* kept[] = {"save.json.tmp-abc", "save.json.tmp-abcdefg",
                          "other.tmp-abcdef",  "save.json.tmp-ab.def",
                          "notes.txt",         "save.json.bak"};
    for (const char* name : stale) WriteFile(name, "{\"half\": ");
    for (const char* name : kept) WriteFile(name, "x");
    // "folder" and "linked" have six letters and so fit the pattern; these two must stay because
    // they are a directory and a symbolic link, not regular files.
    fs::create_directories(folder_ / "save.json.tmp-folder");
    fs::create_symlink(sandbox_ / "outside", folder_ / "save.json.tmp-linked");
    std::ofstream(sandbox_ / "outside") << "x";
    Reopen();

    // The leftovers go when the stores are read, so one value is loaded from each store before the
    // files are checked.
    EXPECT_EQ(SaveStore::Load<int>("CurrentLevel"), 5);
    EXPECT_EQ(Preferences::GetInt("Current World", 1), 1);
    for (const char* name : stale) EXPECT_FALSE(fs::exists(folder_ / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
    EXPECT_TRUE(fs::is_directory(folder_ / "save.json.tmp-folder"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "save.json.tmp-linked"));
    // The target of the link must survive too, so the removal may not reach through it.
    EXPECT_TRUE(fs::exists(sandbox_ / "outside"));
}

TEST_F(StoreTest, StoreFileThatIsAFolder_IsLoggedOnceAndReadsAsEmpty) {
    fs::create_directories(folder_ / "save.json");
    LogCapture log;
    EXPECT_FALSE(SaveStore::Exists("CurrentLevel"));
    EXPECT_EQ(SaveStore::Load<int>("CurrentLevel", 9), 9);
    // Two reads, one error: a failed read is remembered just like a successful one.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(StoreTest, KeysNeverShapePaths) {
    const char* keys[] = {
        "../escaped", "../../escaped", "a/b/c",     ".",        "..", "/absolute", "back\\slash",
        "",           "Current World", "name.json", "save.json"};
    // Each key gets its own number, "../escaped" 1 and "../../escaped" 2, so two keys that ended
    // up as one would show as a wrong value below.
    int value = 0;
    for (const char* key : keys) {
        ++value;
        Preferences::SetInt(key, value);
        SaveStore::Save(key, value);
    }
    Preferences::Save();

    // The sandbox is listed rather than the data folder, so a file that "../escaped" had created
    // beside "data" would appear here.
    EXPECT_EQ(FilesIn(sandbox_),
              (std::set<std::string>{"data", "data/preferences.json", "data/save.json"}));
    Reopen();
    value = 0;
    for (const char* key : keys) {
        ++value;
        EXPECT_EQ(Preferences::GetInt(key), value) << key;
        EXPECT_EQ(SaveStore::Load<int>(key), value) << key;
    }
}

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    // Remembers the current value, then sets the new one; a null value removes the variable
    // instead.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* previous = std::getenv(name);
        // Copied at once, because the pointer from getenv may become invalid when the environment
        // changes.
        if (previous) previous_ = previous;
        had_ = previous != nullptr;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts the old value back, or removes the variable if there was none, also when a failed
    // assertion leaves the scope early.
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, previous_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::string previous_;
    // Tells a variable that was unset from one that was set to an empty value, which previous_
    // alone cannot.
    bool had_ = false;
};

// Regression test: an empty XDG_DATA_HOME put the stores in /torvy/Torvy/.
TEST_F(StoreTest, PerUserFolder_EmptyOrRelativeXdgDataHomeCountsAsUnset) {
    // The cast gives all three entries the type const char*; a bare nullptr has a type of its own
    // and the list would not compile.
    for (const char* xdg : {"", "relative/data", static_cast<const char*>(nullptr)}) {
        ScopedEnv home("HOME", sandbox_.c_str());
        ScopedEnv data("XDG_DATA_HOME", xdg);
        // An empty path selects the per-user folder. It is set after the variables, so that the
        // folder is worked out from them.
        SetDataFolder({});
        fs::path folder = DataFolder();
        ASSERT_FALSE(folder.empty()) << (xdg ? xdg : "unset");
        // equivalent compares the actual folders, so another spelling of the same path passes. It
        // needs existing paths, so DataFolder must already have created the folder.
        EXPECT_TRUE(fs::equivalent(folder, sandbox_ / ".local" / "share" / "torvy" / "Torvy"))
            << folder;
        EXPECT_TRUE(SaveStore::Save("Language", 1));
        EXPECT_TRUE(fs::exists(sandbox_ / ".local" / "share" / "torvy" / "Torvy" / "save.json"));
        // The mask leaves out the set-id and sticky bits; what remains must be full access for the
        // owner and none for group and others.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        // The next round has to create the folder from nothing again.
        fs::remove_all(sandbox_ / ".local");
    }
    // Had the relative value been used, it would have been resolved against the working directory
    // and left a folder there.
    EXPECT_FALSE(fs::exists("relative"));
    SetDataFolder(folder_);
}

TEST_F(StoreTest, PerUserFolder_FollowsXdgDataHome) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer; previous is only compared with null
    // after that.
    std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", sandbox_.c_str(), 1);
    SetDataFolder({});

    fs::path folder = DataFolder();
    SaveStore::Save("Language", 1);
    // Here the variable holds an absolute path, so the folder lies directly below it, without the
    // ".local/share" part used when it is unset.
    EXPECT_TRUE(fs::equivalent(folder, sandbox_ / "torvy" / "Torvy"));
    EXPECT_TRUE(fs::exists(sandbox_ / "torvy" / "Torvy" / "save.json"));

    if (previous) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace store_test
}  // namespace engine
