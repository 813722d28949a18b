#include "driver/Solver.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_set>

#include "driver/BoardSnapshot.h"
#include "engine/core/Runtime.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"

namespace torvy::drive {
namespace {

using nlohmann::json;

const char* Compass(int d) {
    switch (d) {
        case 0:
            return "N";
        case 2:
            return "E";
        case 4:
            return "S";
        default:
            return "W";
    }
}

struct Node {
    int parent = -1;
    SolverMove move;
    int depth = 0;
    BoardSnapshot snapshot;
};

// The moves a player could make on the board as it stands.
std::vector<SolverMove> MovesOf(engine::Runtime& rt) {
    std::vector<SolverMove> moves;
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr) return moves;
    auto swipes = [&moves](int target) {
        for (int d : {0, 2, 4, 6}) moves.push_back({SolverMove::Kind::swipe, target, d});
    };
    swipes(-1);
    for (size_t i = 0; i < ld->_currentPieces.size(); ++i) {
        Piece* p = ld->_currentPieces[i].Get();
        if (p == nullptr || !p->GetObject().ActiveInHierarchy()) continue;
        // A locked piece and an empty slot only jiggle.
        if (p->isLocked || (p->pieceType == PieceType::slot && p->slotEmpty)) continue;
        swipes(static_cast<int>(i));
    }
    for (size_t g = 0; g < ld->_currentRotationPivots.size(); ++g) {
        RotatableSplineGroup* group = ld->_currentRotationPivots[g].Get();
        if (group == nullptr || (group->isBolted && !group->isUnlocked)) continue;
        for (int degrees : {90, -90, 180}) {
            moves.push_back({SolverMove::Kind::turn, static_cast<int>(g), degrees});
        }
    }
    for (size_t g = 0; g < ld->_currentSlideablePivots.size(); ++g) {
        SlidingSplineGroup* group = ld->_currentSlideablePivots[g].Get();
        if (group == nullptr) continue;
        auto axis = [group](const glm::vec3& v) { return group->isHorizontal ? v.x : v.y; };
        float now = axis(group->GetTransform().Position());
        int lo =
            static_cast<int>(std::lround(std::min(axis(group->pointA), axis(group->pointB)) - now));
        int hi =
            static_cast<int>(std::lround(std::max(axis(group->pointA), axis(group->pointB)) - now));
        for (int units = lo; units <= hi; ++units) {
            if (units != 0) moves.push_back({SolverMove::Kind::slide, static_cast<int>(g), units});
        }
    }
    return moves;
}

// A win steps on to the next level (or home, from the bonus world) before the board settles.
bool Won(engine::Runtime& rt, int world, int level) {
    GameManager* gm = rt.FindObjectOfType<GameManager>(true);
    return gm == nullptr || gm->win || gm->currentWorldInt != world || gm->currentLevelInt != level;
}

}  // namespace

json SolverMove::Command() const {
    switch (kind) {
        case Kind::swipe:
            return {{"cmd", "swipe"},
                    {"piece", target < 0 ? json("ring") : json(target)},
                    {"dir", Compass(value)}};
        case Kind::turn:
            return {{"cmd", "turn"}, {"group", target}, {"degrees", value}};
        case Kind::slide:
            return {{"cmd", "slide"}, {"group", target}, {"units", value}};
    }
    return json::object();
}

Solver::Solver(DriverOptions options, Pace pace, int workers)
    : options_(std::move(options)), dragSteps_(pace.dragSteps), workers_(std::max(workers, 1)) {
    options_.fps = pace.framesPerSecond;
}

namespace {

// A board one move led to, as a search of part of a frontier found it.
struct Found {
    int node = 0;  // the node the move was made from
    SolverMove move;
    bool won = false;
    std::string key;
    CapturedBoard board;  // for a board not won, when it may be searched on
};

struct Expansion {
    std::vector<Found> found;  // in the order a search one node after another meets them
    size_t replays = 0;
    std::string error;
};

// Files hold what a search in another process found; every part is written as it lies in memory,
// which both processes share.
template <typename T>
void WritePod(std::FILE* f, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::fwrite(&v, sizeof v, 1, f);
}
template <typename T>
bool ReadPod(std::FILE* f, T& v) {
    return std::fread(&v, sizeof v, 1, f) == 1;
}
template <typename T>
void WriteVector(std::FILE* f, const std::vector<T>& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    WritePod(f, v.size());
    if (!v.empty()) std::fwrite(v.data(), sizeof(T), v.size(), f);
}
template <typename T>
bool ReadVector(std::FILE* f, std::vector<T>& v) {
    size_t n = 0;
    // No board holds more than a million of anything: a larger count is a torn file.
    if (!ReadPod(f, n) || n > (1u << 20)) return false;
    v.resize(n);
    return n == 0 || std::fread(v.data(), sizeof(T), n, f) == n;
}
void WriteText(std::FILE* f, const std::string& s) {
    WriteVector(f, std::vector<char>(s.begin(), s.end()));
}
bool ReadText(std::FILE* f, std::string& s) {
    std::vector<char> chars;
    if (!ReadVector(f, chars)) return false;
    s.assign(chars.begin(), chars.end());
    return true;
}

// Ends every expansion written whole: a worker that dies mid-write leaves a file without it.
constexpr uint32_t kWhole = 0x5e4c4b57;

void WriteExpansion(std::FILE* f, const Expansion& e) {
    WriteText(f, e.error);
    WritePod(f, e.replays);
    WritePod(f, e.found.size());
    for (const Found& x : e.found) {
        WritePod(f, x.node);
        WritePod(f, x.move.kind);
        WritePod(f, x.move.target);
        WritePod(f, x.move.value);
        WritePod(f, x.won);
        WriteText(f, x.key);
        WriteText(f, x.board.structure);
        WriteVector(f, x.board.objects);
        WriteVector(f, x.board.movers);
        WriteVector(f, x.board.sliders);
    }
    WritePod(f, kWhole);
}

bool ReadExpansion(std::FILE* f, Expansion& e) {
    size_t count = 0;
    if (!ReadText(f, e.error) || !ReadPod(f, e.replays) || !ReadPod(f, count)) return false;
    e.found.resize(std::min<size_t>(count, 1u << 20));
    for (Found& x : e.found) {
        if (!ReadPod(f, x.node) || !ReadPod(f, x.move.kind) || !ReadPod(f, x.move.target) ||
            !ReadPod(f, x.move.value) || !ReadPod(f, x.won) || !ReadText(f, x.key) ||
            !ReadText(f, x.board.structure) || !ReadVector(f, x.board.objects) ||
            !ReadVector(f, x.board.movers) || !ReadVector(f, x.board.sliders)) {
            return false;
        }
    }
    uint32_t whole = 0;
    return e.found.size() == count && ReadPod(f, whole) && whole == kWhole;
}

// Searches a frontier in up to `wanted` processes side by side, each a copy of this one. The
// frontier is cut into runs, taken by whichever worker is free next, so that a run of boards
// needing replays holds up no one; a worker searches each run board for board as this process
// would and writes what it found to the run's own file. The parts come back in frontier order.
template <typename Expand>
std::vector<Expansion> ExpandSideBySide(size_t wanted, const std::vector<int>& frontier,
                                        bool deeper, Expand& expand) {
    const int* begin = frontier.data();
    const int* end = begin + frontier.size();
    // A process is worth its start only with a few boards to search in each run.
    constexpr size_t kNodesPerRun = 4;
    constexpr size_t kRunsPerWorker = 4;
    const size_t workers = std::min(wanted, frontier.size() / (kNodesPerRun * kRunsPerWorker));
    if (workers < 2) return {expand(begin, end, deeper)};
    const size_t runs = workers * kRunsPerWorker;
    auto run = [&](size_t r) {
        return std::pair(begin + frontier.size() * r / runs,
                         begin + frontier.size() * (r + 1) / runs);
    };

    // The next run to take, in memory the workers share.
    void* shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return {expand(begin, end, deeper)};
    auto* next = new (shared) std::atomic<size_t>(0);
    std::vector<std::FILE*> files(runs, nullptr);
    for (std::FILE*& f : files) f = std::tmpfile();
    std::fflush(nullptr);
    std::vector<pid_t> pids;
    for (size_t w = 0; w < workers; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            for (size_t r = next->fetch_add(1); r < runs; r = next->fetch_add(1)) {
                if (files[r] == nullptr) continue;
                auto [first, last] = run(r);
                WriteExpansion(files[r], expand(first, last, deeper));
                std::fflush(files[r]);
            }
            _exit(0);
        }
        if (pid > 0) pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::vector<Expansion> parts(runs);
    for (size_t r = 0; r < runs; ++r) {
        bool read = files[r] != nullptr;
        if (read) {
            std::rewind(files[r]);
            read = ReadExpansion(files[r], parts[r]);
            std::fclose(files[r]);
        }
        // A run no worker finished (none could start, or one died) is searched here.
        if (!read) {
            auto [first, last] = run(r);
            parts[r] = expand(first, last, deeper);
        }
    }
    munmap(shared, sizeof(std::atomic<size_t>));
    return parts;
}

}  // namespace

SolveResult Solver::Solve(int world, int level, size_t maxStates, int maxDepth) {
    auto started = std::chrono::steady_clock::now();
    SolveResult result;
    auto finish = [&] {
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return result;
    };
    Driver driver(options_);
    const json open = {{"cmd", "open"}, {"world", world}, {"level", level}};
    json opened = driver.Execute(open);
    if (!opened.value("ok", false)) {
        result.error = opened.value("error", std::string("the level did not open"));
        return finish();
    }
    const float frame = 1.0f / static_cast<float>(options_.fps);
    RestBoard(*driver.GetRuntime(), frame);
    BoardSnapshotter snapshotter;
    std::vector<Node> nodes;
    std::unordered_set<std::string> seen;
    nodes.push_back({-1, {}, 0, snapshotter.Capture(*driver.GetRuntime())});
    seen.insert(BoardKey(*driver.GetRuntime()));

    auto pathTo = [&nodes](int n) {
        std::vector<SolverMove> path;
        for (; nodes[static_cast<size_t>(n)].parent >= 0;
             n = nodes[static_cast<size_t>(n)].parent) {
            path.push_back(nodes[static_cast<size_t>(n)].move);
        }
        std::reverse(path.begin(), path.end());
        return path;
    };
    auto play = [&](const SolverMove& m) {
        json command = m.Command();
        if (m.kind == SolverMove::Kind::swipe) command["steps"] = dragSteps_;
        return driver.Execute(command);
    };
    // True once the runtime stands on a board no snapshot can be put onto (a win, a failed move).
    bool spoilt = false;
    size_t replays = 0;
    auto reach = [&](int n) -> bool {
        const Node& node = nodes[static_cast<size_t>(n)];
        if (!spoilt && snapshotter.Restore(*driver.GetRuntime(), node.snapshot)) return true;
        // From the level start, only as far as the first board of the node's structure (its slots
        // filled, its bolts home, its chains grown): from there the snapshot goes back on.
        ++replays;
        if (!driver.Execute(open).value("ok", false)) return false;
        RestBoard(*driver.GetRuntime(), frame);
        spoilt = false;
        for (const SolverMove& m : pathTo(n)) {
            if (snapshotter.Restore(*driver.GetRuntime(), node.snapshot)) return true;
            if (!play(m).value("ok", false)) return false;
            RestBoard(*driver.GetRuntime(), frame);
        }
        return true;
    };
    // Every move from each of the given nodes. A board already in `seen`, or met earlier in this
    // part, is left out: whoever gathers the parts keeps the first of each in frontier order.
    auto expand = [&](const int* first, const int* last, bool deeper) {
        Expansion e;
        std::unordered_set<std::string> metHere;
        replays = 0;
        for (const int* it = first; it != last; ++it) {
            const int n = *it;
            if (!reach(n)) {
                e.error = "a replay from the level start failed";
                break;
            }
            std::vector<SolverMove> moves = MovesOf(*driver.GetRuntime());
            bool won = false;
            for (size_t k = 0; k < moves.size() && !won; ++k) {
                if (k > 0 && !reach(n)) {
                    e.error = "a replay from the level start failed";
                    break;
                }
                json answer = play(moves[k]);
                engine::Runtime& rt = *driver.GetRuntime();
                RestBoard(rt, frame);
                if (!answer.value("ok", false)) {
                    spoilt = true;
                    continue;
                }
                Found f{n, moves[k], Won(rt, world, level), {}, {}};
                won = f.won;
                if (!won) {
                    f.key = BoardKey(rt);
                    if (seen.count(f.key) || !metHere.insert(f.key).second) continue;
                    if (deeper) f.board = snapshotter.CaptureBoard(rt);
                }
                e.found.push_back(std::move(f));
            }
            // Nothing after a win in frontier order is ever read.
            if (won || !e.error.empty()) break;
        }
        e.replays = replays;
        return e;
    };

    std::vector<int> frontier = {0};
    for (int depth = 0; depth < maxDepth && !frontier.empty(); ++depth) {
        result.depth = depth;
        // Boards of one structure together, so that few of them need a replay.
        std::stable_sort(frontier.begin(), frontier.end(), [&nodes](int a, int b) {
            return nodes[static_cast<size_t>(a)].snapshot.structure <
                   nodes[static_cast<size_t>(b)].snapshot.structure;
        });
        // Boards at the depth bound are tried for a win only.
        const bool deeper = depth + 1 < maxDepth;
        std::vector<Expansion> parts =
            ExpandSideBySide(static_cast<size_t>(workers_), frontier, deeper, expand);
        if (parts.size() > 1) ++result.spreadDepths;
        std::vector<int> next;
        for (Expansion& part : parts) {
            result.replays += part.replays;
            if (!part.error.empty()) {
                result.error = part.error;
                result.states = nodes.size();
                return finish();
            }
            for (Found& f : part.found) {
                if (f.won) {
                    result.solved = true;
                    result.moves = pathTo(f.node);
                    result.moves.push_back(f.move);
                    result.states = nodes.size();
                    return finish();
                }
                if (!seen.insert(f.key).second) continue;
                if (nodes.size() >= maxStates) {
                    result.ranOut = true;
                    result.states = nodes.size();
                    return finish();
                }
                if (!deeper) continue;
                nodes.push_back({f.node, f.move, depth + 1, snapshotter.File(f.board)});
                next.push_back(static_cast<int>(nodes.size()) - 1);
            }
        }
        frontier = std::move(next);
        result.depth = depth + 1;
    }
    result.states = nodes.size();
    return finish();
}

RecordedSolution ReadRecordedSolution(const std::string& path) {
    RecordedSolution out;
    std::ifstream in(path);
    if (!in) {
        out.error = "cannot read " + path;
        return out;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        json command = json::parse(line, nullptr, false);
        if (command.is_discarded() || !command.is_object()) {
            out.error = path + " line " + std::to_string(number) + " is not a JSON object";
            return out;
        }
        out.commands.push_back(command);
    }
    return out;
}

}  // namespace torvy::drive
