/*
 * Runs the game without a window and answers JSON commands: Handle parses a line, Execute looks
 * its name up in the table of handlers that the constructor fills, and the handler returns an
 * object with "ok" and its results or an "error". The handlers that play feed input to the running
 * game and then step frames of a fixed length, so game time moves only as frames are stepped.
 * "open" or "level" has to come before the commands that need a running game. The content folder,
 * the data folder and the screen are shared by the whole process, so the constructor notes what
 * they were and the destructor puts them back.
 */
#include "driver/Driver.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "driver/DriverControls.h"
#include "driver/DriverMenu.h"
#include "driver/DriverWinRoad.h"
#include "driver/SafeInput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/HeadlessDisplay.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "engine/store/StoreText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "frontend/SceneFader.h"
#include "frontend/StartUpManager.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "game/ReviewManagerTorvy.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "scenes/BootScene.h"
#include "scenes/Content.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"
#include "shared/SaveKeys.h"
#include "track/ContentLoader.h"
#include "track/Enums.h"
#include "track/WaypointMaster.h"

namespace torvy::drive {
namespace {

using nlohmann::json;

// The payload has to be an object, since a string key cannot be set on an array. "ok" is written
// last and so wins over a payload key of that name: {"frames": 3} becomes {"frames": 3, "ok":
// true}.
json Ok(json answer = json::object()) {
    answer["ok"] = true;
    return answer;
}

// Used where the command was well formed but the game could not carry it out. Wrong arguments are
// thrown as ArgumentError instead, and Execute turns those into this same shape.
json Fail(const std::string& error) {
    return json{{"ok", false}, {"error", error}};
}

// Bad arguments surface as this, and become one clear answer.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

json Vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// Takes only JSON whole numbers: 3 passes, while 3.0, "3" and a missing key throw. The range check
// ahead of the cast means the int returned equals the number sent.
int IntArg(const json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number_integer()) {
        throw ArgumentError(std::string("\"") + name + "\" wants a whole number");
    }
    // A number beyond int must not wrap (2^32 would read as 0).
    std::optional<long long> value = WholeInRange(*it, INT_MIN, INT_MAX);
    if (!value) {
        throw ArgumentError(std::string("\"") + name + "\" " + it->dump() +
                            " is beyond the whole numbers the game counts with");
    }
    return static_cast<int>(*value);
}

// Steps and waits longer than this are refused: no scenario needs more, and a typo must not
// hold the driver for hours.
constexpr int kMaxSeconds = 600;

// No screen is larger on either side; a typo must not ask for a screen of billions of pixels.
constexpr int kMaxScreenSide = 16384;

// These words go out in the "board_state" answers, so renaming one changes what scripts read. A
// value outside the listed cases falls out of the switch and reads as "unknown".
const char* BoardStateName(BoardState state) {
    switch (state) {
        case BoardState::initialize:
            return "initialize";
        case BoardState::play:
            return "play";
        case BoardState::pause:
            return "pause";
        case BoardState::dragging:
            return "dragging";
        case BoardState::win:
            return "win";
    }
    return "unknown";
}

// What the store file holds, read as the stores read it (a damaged file is empty), so that a
// hostile file in a stores folder can neither hang nor crash the answer.
json ReadStoreFile(const std::filesystem::path& path) {
    // The reason in "why" is dropped: a file that could not be read and one that does not parse
    // both answer as an empty object. Parse runs only after a successful read, because the test
    // stops at its first true half.
    std::string text;
    std::string why;
    engine::FlatObjectReader reader;
    if (engine::ReadStoreText(path, text, why) != engine::ReadResult::Read || !reader.Parse(text)) {
        return json::object();
    }
    return reader.Take();
}

// "darkmode" is the older name of the game's "dark", kept for the scripts that use it.
const std::map<std::string, std::string>& ButtonAliases() {
    static const std::map<std::string, std::string> aliases = {{"darkmode", "dark"}};
    return aliases;
}

// Takes the text only if the number fills it to the end: "12" passes, "12px" stops at the p and
// fails, and empty text fails because strtol moved nowhere. "out" is written even on failure, so
// look at the result before using it.
bool ParseInt(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

// The defaults in this text are written out by hand, so a change to a default in the options has
// to be made here too.
std::string DriverUsage(const std::string& program) {
    return "usage: " + program +
           " [--content DIR] [--stores DIR] [--seed N] [--fps N] [--screen WxH]\n"
           "  --content DIR   the content folder (default: the repo's content/)\n"
           "  --stores DIR    the save folder (default: a fresh temporary one, removed at exit)\n"
           "  --seed N        the random seed (default 1)\n"
           "  --fps N         frames per second of game time (default 60)\n"
           "  --screen WxH    the screen's size in pixels (default 1080x2340)\n"
           "  --help          show this text and exit\n"
           "Reads one JSON command a line on standard input and answers each with one line.\n";
}

// Returns nothing on success and a message for the first problem; options read before that problem
// are already stored in "o". --help ends the parse at once, so arguments after it are not checked.
std::optional<std::string> ParseOptions(int argc, char** argv, DriverOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return std::nullopt;
        }
        // Tested before the value is looked for, so that an unknown word at the end of the line is
        // called unknown rather than short of a value. A new option has to be added both here and
        // to the chain below.
        if (a != "--content" && a != "--stores" && a != "--seed" && a != "--fps" &&
            a != "--screen") {
            return "unknown option " + a;
        }
        // The next argument is taken as the value whatever it looks like: "--stores --seed" names
        // a folder called "--seed".
        if (i + 1 >= argc) return "option " + a + " needs a value";
        const char* v = argv[++i];
        long n = 0;
        if (a == "--content") {
            o.contentDir = v;
        } else if (a == "--stores") {
            o.storesDir = v;
        } else if (a == "--seed") {
            if (!ParseInt(v, n) || n < 0) return "--seed wants a whole number >= 0";
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--fps") {
            // StepFrames divides by this number, so 0 must not get through. The upper end also
            // keeps the frame limits worked out from it small enough for an int.
            if (!ParseInt(v, n) || n < 1 || n > 1000) return "--fps wants a whole number 1..1000";
            o.fps = static_cast<int>(n);
        } else if (a == "--screen") {
            std::string s = v;
            auto x = s.find('x');
            long w = 0, h = 0;
            // The text is cut at its first x: "1080x2340" gives 1080 and 2340, while "10x20x30"
            // leaves "20x30" for the height, which ParseInt refuses.
            if (x == std::string::npos || !ParseInt(s.substr(0, x).c_str(), w) ||
                !ParseInt(s.substr(x + 1).c_str(), h) || w < 1 || h < 1) {
                return "--screen wants WxH, such as 1080x2340";
            }
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
        } else {
            return "unknown option " + a;
        }
    }
    return std::nullopt;
}

// The previous values are read in the initialiser list, before the body points the data and
// content folders elsewhere. Read any later, they would be the driver's own, and the destructor
// would restore nothing.
Driver::Driver(DriverOptions options)
    : options_(std::move(options)),
      previousContentFolder_(SceneContent::Folder()),
      previousDataFolder_(engine::DataFolder()),
      previousScreenWidth_(engine::Screen::Width()),
      previousScreenHeight_(engine::Screen::Height()),
      previousFullScreen_(engine::Screen::FullScreen()),
      previousScreenDriver_(engine::Screen::Driver()) {
    logCapture_ = std::make_unique<engine::LogCapture>();
    if (options_.storesDir.empty()) {
        std::string dir = (std::filesystem::temp_directory_path() / "torvy-drive-XXXXXX").string();
        // mkdtemp writes the unique name over the six X's in place, hence the writable string. The
        // owner flag is set only once the folder has been made, and it is what lets the destructor
        // delete the folder.
        if (mkdtemp(dir.data()) != nullptr) {
            storesDir_ = dir;
            ownStoresDir_ = true;
        }
    } else {
        // A folder named by the caller is not marked as owned, so its saves are still there after
        // the driver ends. The error_code form keeps a failed create from throwing out of the
        // constructor.
        storesDir_ = options_.storesDir;
        std::error_code ec;
        std::filesystem::create_directories(storesDir_, ec);
    }
    engine::SetDataFolder(storesDir_);
    if (!options_.contentDir.empty()) SceneContent::UseFolder(options_.contentDir);

    // Only raises a flag, so that this command is still answered like the others.
    Register("quit", [this](const json&) {
        quit_ = true;
        return Ok();
    });
    Register("open", [this](const json& a) {
        // Content read once serves every later open, unless "level" put its own in.
        if (contentAltered_ ||
            (!options_.contentDir.empty() && options_.contentDir != SceneContent::Folder())) {
            // With no content folder in the options, the current folder is read again. That is
            // enough to drop a level that "level" put in its place.
            SceneContent::UseFolder(options_.contentDir.empty() ? SceneContent::Folder()
                                                                : options_.contentDir);
            contentAltered_ = false;
        }
        // "scene" is looked at first, so when it is present "world" and "level" are ignored.
        if (auto scene = a.find("scene"); scene != a.end()) {
            if (!scene->is_string()) throw ArgumentError("\"scene\" wants a scene name");
            return OpenScene(scene->get<std::string>());
        }
        return OpenGame(IntArg(a, "world"), IntArg(a, "level"));
    });
    // Plays one level given by the caller. The level is wrapped in a small worlds document so that
    // ContentLoader parses it as it would a full one, then it replaces the content and opens as
    // world 0, level 0. "file" is used first when it is a string; otherwise "level" must be an
    // object.
    Register("level", [this](const json& a) {
        json level;
        if (auto file = a.find("file"); file != a.end() && file->is_string()) {
            std::string error;
            std::optional<std::string> text = ReadLevelFile(file->get<std::string>(), error);
            if (!text) throw ArgumentError(error);
            // With exceptions turned off, a parse error comes back as a discarded value, which
            // gets its own message on the next line.
            level = json::parse(*text, nullptr, false);
            if (level.is_discarded()) throw ArgumentError("the level file is not JSON");
            if (!NestsAtMost(level, kMaxLevelDepth)) {
                throw ArgumentError("the level file nests deeper than any level does");
            }
        } else if (auto inline_ = a.find("level"); inline_ != a.end() && inline_->is_object()) {
            // Checked before the copy: copying and writing out JSON recurse.
            if (!NestsAtMost(*inline_, kMaxLevelDepth)) {
                throw ArgumentError("the level nests deeper than any level does");
            }
            level = *inline_;
        } else {
            throw ArgumentError("\"level\" wants \"file\" (a path) or \"level\" (an object)");
        }
        // The folder is read afresh before the level is parsed, so the palettes counted below are
        // the folder's own and nothing is left of a level put in by an earlier command.
        SceneContent::UseFolder(options_.contentDir.empty() ? SceneContent::Folder()
                                                            : options_.contentDir);
        SceneContent& content = SceneContent::Get();
        // Counts the colours of the first set only. The test for an empty list comes first because
        // element 0 of an empty vector must not be touched.
        int paletteSize =
            content.records.palettes.colorSets.empty()
                ? 0
                : static_cast<int>(content.records.palettes.colorSets[0].colorList.size());
        json document = {{"worlds", json::array({{{"levels", json::array({level})}}})},
                         {"bonusWorld", {{"levels", json::array({level})}}}};
        WorldContent parsed = ContentLoader::ParseWorlds(document.dump(), "level", paletteSize);
        // Returns before UseSingleLevel, so a level that fails to parse is not put into the
        // content. Only the first of the parser's errors is reported.
        if (!parsed.errors.empty() || parsed.worlds.empty() || parsed.worlds[0].levels.empty()) {
            return Fail(parsed.errors.empty() ? "the level did not load" : parsed.errors.front());
        }
        SceneContent::UseSingleLevel(parsed.worlds[0].levels[0]);
        // Tells the next "open" to read the folder again; without it, "open" would go on serving
        // this single level.
        contentAltered_ = true;
        return OpenGame(0, 0);
    });
    Register("step", [this](const json& a) {
        int frames = IntArg(a, "frames");
        if (frames < 0) throw ArgumentError("\"frames\" must not be negative");
        // The limit is in game time, so it grows with the frame rate: 600 s at 60 frames a second
        // is 36000 frames. At 1000, the highest rate the command line takes, it is 600000, well
        // within an int.
        if (frames > kMaxSeconds * options_.fps) {
            throw ArgumentError("\"frames\" may be at most " +
                                std::to_string(kMaxSeconds * options_.fps) + " (" +
                                std::to_string(kMaxSeconds) + " s)");
        }
        StepFrames(frames);
        return Ok({{"frames", frames}});
    });
    Register("settle", [this](const json& a) {
        float maxSeconds = 30.0f;
        if (auto it = a.find("max_seconds"); it != a.end()) {
            // Written as "not greater than 0" so that a NaN, which fails every comparison, is
            // refused along with zero and negatives.
            if (!it->is_number() || !(it->get<double>() > 0.0) || it->get<double>() > kMaxSeconds) {
                throw ArgumentError("\"max_seconds\" wants a positive number up to " +
                                    std::to_string(kMaxSeconds));
            }
            maxSeconds = it->get<float>();
        }
        int frames = 0;
        std::string waitingFor;
        bool settled = Settle(maxSeconds, frames, &waitingFor);
        json answer = State();
        if (!settled) {
            return Fail("the board did not settle within max_seconds: still " + waitingFor);
        }
        return Ok({{"frames", frames}, {"board_state", answer["board_state"]}});
    });
    Register("resize", [this](const json& a) {
        int width = IntArg(a, "width");
        int height = IntArg(a, "height");
        if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
            throw ArgumentError("\"width\" and \"height\" want 1.." +
                                std::to_string(kMaxScreenSide) + " pixels");
        }
        // Called for its check alone: with no game open it throws here, before an event is posted
        // that no frame would deliver.
        Runtime();
        // The event a window sends when its size changed, delivered before the next frame.
        engine::EventPump::PostSizeChanged(width, height);
        // StepFrames pumps the posted events before it steps, so one frame is enough for the game
        // to have met the new size when the answer goes out.
        StepFrames(1);
        return Ok({{"frames", 1}});
    });
    Register("state", [this](const json&) { return Ok(State()); });
    Register("waypoints", [this](const json&) { return Ok(Waypoints()); });
    Register("sounds", [this](const json&) {
        json list = json::array();
        for (const engine::PlayedSound& s : Runtime().Service<engine::AudioSystem>().TakePlayed()) {
            list.push_back(
                {{"clip", s.clip}, {"volume", s.volume}, {"pitch", s.pitch}, {"delay", s.delay}});
        }
        return Ok({{"sounds", list}});
    });
    Register("log", [this](const json&) {
        json lines = json::array();
        for (const engine::LogLine& line : logCapture_->Take()) {
            lines.push_back({{"level", engine::LogLevelName(line.level)}, {"text", line.text}});
        }
        return Ok({{"lines", lines}});
    });
    // The preferences are saved first so that the file read back holds the values set since the
    // last save. Nothing does the same for save.json here: "save" shows that file as it stands on
    // disk.
    Register("store", [this](const json&) {
        engine::Preferences::Save();
        return Ok({{"save", ReadStoreFile(storesDir_ / "save.json")},
                   {"prefs", ReadStoreFile(storesDir_ / "preferences.json")}});
    });
    Register("press", [this](const json& a) {
        auto it = a.find("button");
        if (it == a.end() || !it->is_string()) throw ArgumentError("\"button\" wants a name");
        return Press(it->get<std::string>());
    });
    // Registered although it cannot work here, so that a script gets the reason instead of
    // "unknown command".
    Register("screenshot", [](const json&) {
        return Fail("screenshots need GL; the driver runs headless (use torvy --screenshot)");
    });
    Register("key", [this](const json& a) {
        auto it = a.find("key");
        if (it == a.end() || !it->is_string()) throw ArgumentError("\"key\" wants a key's name");
        return Key(it->get<std::string>());
    });
    Register("swipe", [this](const json& a) { return Swipe(a); });
    Register("pointer", [this](const json& a) { return Pointer(a); });
    Register("turn", [this](const json& a) { return Turn(a); });
    Register("slide", [this](const json& a) { return Slide(a); });
    InstallDriverReviewBackend(true);
    // SetReviewScript reports a bad script as std::invalid_argument, which Execute does not catch.
    // Rethrown as ArgumentError, it becomes a failed answer instead of leaving the command loop.
    Register("review", [](const json& a) {
        try {
            SetReviewScript(a);
        } catch (const std::invalid_argument& e) {
            throw ArgumentError(e.what());
        }
        return Ok();
    });
}

// The order matters. The runtime goes first, while the folders, the content and the display it ran
// with are still in place; the process-wide settings are put back only after that.
Driver::~Driver() {
    runtime_.reset();
    // Events its display posted and never delivered go with it, and so does the display.
    engine::EventPump::DiscardPosted();
    display_.reset();
    engine::Screen::SetDriver(previousScreenDriver_);
    InstallDriverReviewBackend(false);
    // Saved while the data folder is still the driver's. After the next line the same call would
    // write this run's preferences into the previous folder.
    engine::Preferences::Save();
    engine::SetDataFolder(previousDataFolder_);
    // Deletes only a folder that the constructor made itself; one passed with --stores is left
    // alone. A failed delete is ignored, as a destructor must not throw.
    if (ownStoresDir_) {
        std::error_code ec;
        std::filesystem::remove_all(storesDir_, ec);
    }
    // Both tests are needed: the folder can be the previous one while the content is still a
    // single level from "level". When neither holds, the content is kept and the cost of reading
    // it again is saved.
    if (SceneContent::Folder() != previousContentFolder_ || SceneContent::HoldsSingleLevel()) {
        SceneContent::UseFolder(previousContentFolder_);
    }
    engine::Screen::ReportSize(previousScreenWidth_, previousScreenHeight_);
    engine::Screen::ReportFullScreen(previousFullScreen_);
}

// The one gate to the running game: it throws instead of returning null, so callers need no check
// of their own. Some methods call it and drop the result just to refuse work before a game is
// open.
engine::Runtime& Driver::Runtime() {
    if (!runtime_) throw ArgumentError("no level is open: send \"open\" or \"level\" first");
    return *runtime_;
}

// Each frame lasts exactly 1/fps seconds of game time, however long it takes to compute: at 60
// frames a second, 30 frames are half a second. That keeps the game's timing independent of the
// machine's speed. With 0 frames nothing runs, and no events are pumped.
void Driver::StepFrames(int frames) {
    engine::Runtime& rt = Runtime();
    float dt = 1.0f / static_cast<float>(options_.fps);
    for (int i = 0; i < frames; ++i) {
        // Platform events (a resize, the window's answer to a request) reach the game before
        // the frame that follows them, as in the game's own loop.
        engine::EventPump::Pump(rt);
        rt.Step(1, dt);
    }
}

// The level is handed over through the two preferences, so they are set before the game scene
// loads. The method then steps frames until the board can be played and answers with how many that
// took.
json Driver::OpenGame(int world, int level) {
    engine::Preferences::SetInt(SaveKeys::kCurrentWorldPref, world);
    engine::Preferences::SetInt(SaveKeys::kCurrentLevelPref, level);
    StartUpManager::PrepareSaveStore();
    NewRuntime();
    BootScene::BuildSceneFader();
    runtime_->Service<engine::SceneManager>().LoadSceneImmediate(GameScene::kName);
    int frames = 0;
    // Counted in frames, not real time: 30 s at 60 frames a second is 1800 frames.
    int limit = 30 * options_.fps;
    GameManager* gm = runtime_->FindObjectOfType<GameManager>();
    while (frames < limit) {
        StepFrames(1);
        ++frames;
        // Looked up again after each frame instead of being kept, so that no pointer from an
        // earlier frame is used if the scene's objects were replaced.
        gm = runtime_->FindObjectOfType<GameManager>();
        if (gm != nullptr && gm->currentBoardState == BoardState::play) break;
    }
    // The loop ends both on success and at the limit, so the state is tested once more. A level
    // that reaches play on the very last frame still counts as opened.
    if (gm == nullptr || gm->currentBoardState != BoardState::play) {
        return Fail("the level did not reach play within 30 s");
    }
    return Ok({{"frames", frames}});
}

// Gives one of two shapes. In a menu it returns early with the menu's fields and none of the
// board's; otherwise it describes the board, with "none", false or 0 standing in when there is no
// GameManager.
json Driver::State() {
    engine::Runtime& rt = Runtime();
    if (menu::InMenu(rt)) {
        json state = menu::State(rt);
        AddSceneState(state);
        state["screen"] = json::array({engine::Screen::Width(), engine::Screen::Height()});
        state["controls"] = Controls(rt);
        return state;
    }
    GameManager* gm = rt.FindObjectOfType<GameManager>();
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>();
    json state;
    AddSceneState(state);
    state["board_state"] = gm ? BoardStateName(gm->currentBoardState) : "none";
    state["win"] = gm ? gm->win : false;
    state["world"] = gm ? gm->currentWorldInt : 0;
    state["level"] = gm ? gm->currentLevelInt : 0;
    json pieces = json::array();
    if (ld != nullptr) {
        int index = 0;
        // A piece that is gone is left out but still counted, so "index" stays the piece's place
        // in _currentPieces, the number that "swipe" takes. With piece 1 gone, a board of three
        // lists 0 and 2.
        for (const engine::Ref<Piece>& ref : ld->_currentPieces) {
            Piece* p = ref.Get();
            if (p == nullptr) {
                ++index;
                continue;
            }
            engine::Object* pivot = p->pivot.Get();
            // "pos" is the piece's own origin, which for a piece larger than one cell is not the
            // middle of its body. Swipe works that middle out for itself.
            pieces.push_back({{"index", index},
                              {"type", EnumName(p->pieceType)},
                              {"shape", EnumName(p->pieceShape)},
                              {"size", json::array({p->size.x, p->size.y})},
                              {"pos", Vec(p->GetTransform().Position())},
                              {"active", pivot != nullptr && pivot->ActiveInHierarchy()},
                              {"locked", p->isLocked},
                              {"slot_empty", p->slotEmpty},
                              {"chain", p->currentChain ? p->currentChain->size() : 0}});
            ++index;
        }
    }
    state["pieces"] = pieces;
    // Set to null up front so that both keys are in the board's answer even when the level has no
    // ring or goal.
    state["ring"] = nullptr;
    state["goal"] = nullptr;
    if (ld != nullptr) {
        // The position is that of the ring's first child, the same point that Swipe presses for
        // "ring". A ring without children is reported as null.
        if (engine::Object* ring = ld->_currentRing.Get();
            ring != nullptr && ring->GetTransform().ChildCount() > 0) {
            state["ring"] = {{"pos", Vec(ring->GetTransform().GetChild(0)->Position())}};
        }
        if (engine::Object* goal = ld->_currentGoal.Get()) {
            // Stays null when no waypoint is marked as the goal; if several are, the first one
            // found is given.
            json wp = nullptr;
            if (WaypointMaster* master = WaypointMaster::Instance()) {
                for (const WaypointPtr& w : master->GetAllWaypoints()) {
                    if (w->isGoal) {
                        wp = {{"track", w->parentSplineID}, {"index", w->index}};
                        break;
                    }
                }
            }
            state["goal"] = {{"pos", Vec(goal->GetTransform().Position())}, {"waypoint", wp}};
        }
    }
    state["groups"] = Groups();
    // Unlike "ring" and "goal", this key is left out altogether when there is no main camera.
    if (engine::Camera* cam = engine::Camera::Main()) {
        state["camera"] = {{"pos", Vec(cam->GetTransform().Position())},
                           {"size", cam->orthographicSize}};
    }
    state["screen"] = json::array({engine::Screen::Width(), engine::Screen::Height()});
    // Merges the win road's fields into the top level of the answer. A key already set above would
    // be overwritten by one of the same name.
    state.update(WinRoadState(rt));
    state["menu_bar"] = MenuBar(rt);
    state["controls"] = Controls(rt);
    return state;
}

// Lists the waypoints in the master's own order, or an empty list when there is no master. The
// bare Runtime() call makes the command fail clearly when no game is open.
json Driver::Waypoints() {
    Runtime();
    json list = json::array();
    if (WaypointMaster* master = WaypointMaster::Instance()) {
        for (const WaypointPtr& w : master->GetAllWaypoints()) {
            json piece = nullptr;
            if (Piece* p = w->piece.Get()) piece = p->GetObject().name;
            list.push_back({{"track", w->parentSplineID},
                            {"index", w->index},
                            {"pos", Vec(w->position)},
                            {"junction", w->isJunction},
                            {"occupied", w->occupied},
                            {"goal", w->isGoal},
                            {"piece", piece}});
        }
    }
    return {{"waypoints", list}};
}

// Finds the control by name and hands it to Click. In a menu only the menu's names count; on the
// board a "popup:" name is tried first, then the game's buttons by alias or name. A misspelt menu
// or game button throws with the list of known names, while a known one that is absent gets a
// failed answer.
json Driver::Press(const std::string& button) {
    engine::Runtime& rt = Runtime();
    if (menu::InMenu(rt)) {
        std::string error;
        engine::Object* control = menu::FindControl(rt, button, error);
        // "unknown" is a marker and not a message: it means that the name itself is wrong, so the
        // known names are listed. Other errors are passed on as they are.
        if (control == nullptr && error == "unknown") {
            std::string known;
            for (const std::string& n : menu::ControlNames())
                known += (known.empty() ? "" : ", ") + n;
            throw ArgumentError("no menu control \"" + button + "\"; the controls are " + known);
        }
        if (control == nullptr) return Fail(error);
        return Click(*control, button);
    }
    // Searching backwards from position 0 can match only at the start, so this is a plain prefix
    // test.
    if (button.rfind("popup:", 0) == 0) {
        std::string error;
        engine::Object* answer = PopUpButton(rt, button, error);
        if (answer == nullptr) return Fail(error);
        return Click(*answer, button);
    }
    auto alias = ButtonAliases().find(button);
    auto name = GameButtons().find(alias != ButtonAliases().end() ? alias->second : button);
    if (name == GameButtons().end()) {
        std::string known;
        for (const auto& [key, value] : GameButtons()) known += (known.empty() ? "" : ", ") + key;
        throw ArgumentError("no button \"" + button + "\"; the buttons are " + known);
    }
    engine::Object* object = rt.FindObject(name->second);
    if (object == nullptr) return Fail("the button \"" + button + "\" is not on the screen");
    return Click(*object, button);
}

// Presses a screen point inside the control instead of calling the control directly, so the input
// goes the way a player's would. The answer says that the press was made, not that the game
// reacted to it.
json Driver::Click(engine::Object& target, const std::string& button) {
    engine::Runtime& rt = Runtime();
    engine::Object* object = &target;
    if (!object->ActiveInHierarchy()) {
        return Fail("the button \"" + button + "\" is not on the screen");
    }
    // Lays the canvas out before the corners are read; otherwise they could still be those from
    // before a change, and the press would land in the wrong place.
    rt.Service<engine::UiSystem>().UpdateLayout();
    auto* rect = object->GetComponent<engine::RectTransform>();
    if (rect == nullptr) return Fail("the button \"" + button + "\" has no rectangle");
    auto corners = rect->WorldCorners();
    float height = PressHeight(rt, button);
    // Corners 0 and 2 lie opposite each other. The point is half way across and the given share of
    // the way up: for corners (100, 200) and (300, 260) with a height of 0.5, it is (200, 230).
    glm::vec2 centre = corners[0] + (corners[2] - corners[0]) * glm::vec2(0.5f, height);
    engine::InputSystem& input = rt.Service<engine::InputSystem>();
    rt.Service<engine::PointerEvents>();
    // The down and the up get a frame each, so the game sees the button held before it is let go.
    input.FeedPointerDown(centre);
    StepFrames(1);
    input.FeedPointerUp(centre);
    StepFrames(1);
    return Ok();
}

// Drops the depth and keeps the pixel position, in the form that the Feed calls take. It throws
// when the scene has no main camera, so callers get no made-up point.
glm::vec2 Driver::ToScreen(const glm::vec3& world) {
    Runtime();
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) throw ArgumentError("the scene has no main camera");
    glm::vec3 screen = cam->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

// Plays one whole move: presses the middle of a piece or of the ring, drags in a straight line,
// lets go and waits for the board to settle. The arguments are all read before the first input is
// fed, so a bad one leaves the board untouched and no finger down.
json Driver::Swipe(const json& a) {
    engine::Runtime& rt = Runtime();
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>();
    if (ld == nullptr) return Fail("the scene has no board");

    glm::vec3 centre(0.0f);
    auto which = a.find("piece");
    if (which != a.end() && which->is_string() && which->get<std::string>() == "ring") {
        engine::Object* ring = ld->_currentRing.Get();
        if (ring == nullptr || ring->GetTransform().ChildCount() == 0) {
            return Fail("the level has no ring");
        }
        centre = ring->GetTransform().GetChild(0)->Position();
    } else {
        int index = IntArg(a, "piece");
        // Both ends are tested while the index is still signed; cast to size_t first, -1 would
        // turn into a huge number.
        if (index < 0 || index >= static_cast<int>(ld->_currentPieces.size())) {
            throw ArgumentError("\"piece\" " + std::to_string(index) + " is not in the level (" +
                                std::to_string(ld->_currentPieces.size()) + " pieces)");
        }
        Piece* p = ld->_currentPieces[static_cast<size_t>(index)].Get();
        if (p == nullptr) return Fail("piece " + std::to_string(index) + " is gone");
        // The body spans the cells up and right of the origin cell.
        glm::vec3 local(0.5f * (p->size.x - 1.0f), 0.5f * (p->size.y - 1.0f), 0.0f);
        // A piece of size 2 by 1 gives the local point (0.5, 0), the middle of its two cells, and
        // a 1 by 1 piece gives its origin. TransformPoint then applies the piece's own rotation
        // and scale.
        centre = p->GetTransform().TransformPoint(local);
    }

    glm::vec2 screenDir(0.0f);
    auto dir = a.find("dir");
    if (dir == a.end()) throw ArgumentError("\"dir\" wants a compass name or [dx, dy]");
    if (dir->is_string()) {
        // Directions are as seen on the screen, with y pointing up, so N is (0, 1).
        static const std::map<std::string, glm::vec2> compass = {
            {"N", {0, 1}},  {"NE", {1, 1}},   {"E", {1, 0}},  {"SE", {1, -1}},
            {"S", {0, -1}}, {"SW", {-1, -1}}, {"W", {-1, 0}}, {"NW", {-1, 1}}};
        auto it = compass.find(dir->get<std::string>());
        if (it == compass.end()) {
            throw ArgumentError("\"dir\" " + dir->get<std::string>() +
                                " is none of N, NE, E, SE, S, SW, W, NW");
        }
        screenDir = it->second;
    } else if (dir->is_array() && dir->size() == 2 && (*dir)[0].is_number() &&
               (*dir)[1].is_number()) {
        screenDir = {(*dir)[0].get<float>(), (*dir)[1].get<float>()};
    } else {
        throw ArgumentError("\"dir\" wants a compass name or [dx, dy]");
    }
    // Refused because normalising a vector of length 0 divides by zero. After normalising, a
    // diagonal such as (1, 1) is about (0.71, 0.71), so "distance" means the same length in all
    // directions.
    if (glm::length(screenDir) <= 0.0f) throw ArgumentError("\"dir\" must not be [0, 0]");
    screenDir = glm::normalize(screenDir);

    float distance = 1.5f;
    if (auto it = a.find("distance"); it != a.end()) {
        if (!it->is_number() || !(it->get<double>() > 0.0) ||
            it->get<double>() > ContentLoader::kBoardLimit) {
            throw ArgumentError("\"distance\" wants a positive number of world units, up to " +
                                std::to_string(static_cast<int>(ContentLoader::kBoardLimit)));
        }
        distance = it->get<float>();
    }

    // The finger's path in frames; a search takes the shortest, a press and one drag.
    int dragSteps = 4;
    if (a.contains("steps")) {
        dragSteps = IntArg(a, "steps");
        if (dragSteps < 1 || dragSteps > 60) throw ArgumentError("\"steps\" wants 1..60");
    }

    glm::vec2 start = ToScreen(centre);
    // Measures the scale by projecting a point one world unit to the right. If that is 80 pixels
    // away, the default distance of 1.5 makes a drag of 120 pixels, or 30 a frame over 4 steps.
    float pixelsPerUnit = glm::length(ToScreen(centre + glm::vec3(1, 0, 0)) - start);
    glm::vec2 end = start + screenDir * distance * pixelsPerUnit;

    engine::InputSystem& input = rt.Service<engine::InputSystem>();
    rt.Service<engine::PointerEvents>();
    int frames = 0;
    input.FeedPointerDown(start);
    StepFrames(1);
    ++frames;
    for (int i = 1; i <= dragSteps; ++i) {
        // Counting from 1 makes the first move leave the start and the last one land on the end,
        // where the finger is lifted. The cast keeps i / dragSteps from being a whole-number
        // division, which would give 0 until the last step.
        input.FeedPointerMove(start + (end - start) * (static_cast<float>(i) / dragSteps));
        StepFrames(1);
        ++frames;
    }
    input.FeedPointerUp(end);
    StepFrames(1);
    ++frames;
    // Settle counts its own frames. A default swipe costs 1 for the press, 4 for the drag and 1
    // for the release, plus whatever the board takes to come to rest.
    int settleFrames = 0;
    if (!Settle(30.0f, settleFrames)) return Fail("the board did not settle within 30 s");
    return Ok({{"frames", frames + settleFrames}});
}

// Feeds a single event and steps one frame, without waiting for the board to settle. The caller
// can thus hold a finger down across commands or mix the events of several fingers.
json Driver::Pointer(const json& a) {
    engine::Runtime& rt = Runtime();
    auto phase = a.find("phase");
    if (phase == a.end() || !phase->is_string()) {
        throw ArgumentError("\"phase\" wants \"down\", \"drag\" or \"up\"");
    }
    std::string name = phase->get<std::string>();
    if (name != "down" && name != "drag" && name != "up") {
        throw ArgumentError("\"phase\" " + name + " is none of down, drag, up");
    }
    // Both must be checked before a["x"] and a["y"] below: on a const object, [] with a missing
    // key is undefined behaviour and not an error.
    for (const char* axis : {"x", "y"}) {
        auto it = a.find(axis);
        if (it == a.end() || !it->is_number()) {
            throw ArgumentError(std::string("\"") + axis + "\" wants a number");
        }
    }
    glm::vec2 at(a["x"].get<float>(), a["y"].get<float>());
    // A "space" that is not a string makes value() throw a JSON type error, which Execute answers
    // as a bad argument.
    std::string space = a.value("space", std::string("screen"));
    if (space == "world") {
        at = ToScreen(glm::vec3(at, 0.0f));
    } else if (space != "screen") {
        throw ArgumentError("\"space\" " + space + " is neither world nor screen");
    }
    // A finger other than the mouse pointer, for presses of two fingers at once.
    int64_t finger = engine::kMousePointerId;
    if (auto it = a.find("finger"); it != a.end()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 0) {
            throw ArgumentError("\"finger\" wants a whole number from 0");
        }
        finger = it->get<int64_t>();
    }
    engine::InputSystem& input = rt.Service<engine::InputSystem>();
    rt.Service<engine::PointerEvents>();
    if (name == "down") {
        input.FeedPointerDown(at, finger);
    } else if (name == "drag") {
        input.FeedPointerMove(at, finger);
    } else {
        input.FeedPointerUp(at, finger);
    }
    // The event is applied in the input phase of the next frame.
    StepFrames(1);
    // Gives back the point in pixels, so a caller who sent world units can see where the finger
    // went.
    return Ok({{"frames", 1}, {"screen", json::array({at.x, at.y})}});
}

// Taps one of a fixed set of keys, translating its short name into the control path that the input
// system is fed.
json Driver::Key(const std::string& key) {
    engine::Runtime& rt = Runtime();
    static const std::map<std::string, std::string> paths = {
        {"Escape", "<Keyboard>/escape"},
        {"Back", "<Keyboard>/back"},
        {"GamepadEast", "<Gamepad>/buttonEast"},
        {"Enter", "<Keyboard>/enter"},
        {"Space", "<Keyboard>/space"}};
    auto it = paths.find(key);
    if (it == paths.end()) {
        std::string known;
        for (const auto& [name, path] : paths) known += (known.empty() ? "" : ", ") + name;
        throw ArgumentError("no key \"" + key + "\"; the keys are " + known);
    }
    engine::InputSystem& input = rt.Service<engine::InputSystem>();
    // Down for one frame and up for the next, so the game has a frame in which the key is held and
    // one in which it is released.
    input.FeedControl(it->second, true);
    StepFrames(1);
    input.FeedControl(it->second, false);
    StepFrames(1);
    return Ok({{"frames", 2}});
}

// Registering a name a second time replaces its earlier handler.
void Driver::Register(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

void Driver::RegisterNotYet(const std::string& name) {
    Register(name, [](const json&) { return Fail("not available yet"); });
}

// Parses without exceptions, so a line that is not JSON, an empty one included, gets an answer
// like the rest. JSON that is not an object is refused in Execute with the same words.
json Driver::Handle(const std::string& line) {
    json command = json::parse(line, nullptr, false);
    if (command.is_discarded()) return Fail("malformed line: not a JSON object");
    return Execute(command);
}

json Driver::Execute(const json& command) {
    if (!command.is_object()) return Fail("malformed line: not a JSON object");
    auto cmd = command.find("cmd");
    if (cmd == command.end() || !cmd->is_string()) {
        return Fail("missing \"cmd\": every line names its command as a string");
    }
    auto handler = handlers_.find(cmd->get<std::string>());
    if (handler == handlers_.end())
        return Fail("unknown command \"" + cmd->get<std::string>() + "\"");
    try {
        // The handler gets the whole command, "cmd" included. ArgumentError and JSON errors become
        // failed answers, while other exceptions pass through to the caller. What a handler did
        // before it threw is not undone.
        return handler->second(command);
    } catch (const ArgumentError& e) {
        return Fail(e.what());
    } catch (const json::exception& e) {
        return Fail(std::string("bad argument: ") + e.what());
    }
}

}  // namespace torvy::drive
