#include "driver/Solver.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "driver/BoardSnapshot.h"
#include "driver/WorkerProcess.h"
#include "engine/core/Runtime.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/SplineObject.h"
#include "track/Waypoint.h"
#include "track/WaypointMaster.h"

namespace torvy::drive {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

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

// A compass direction as a screen vector, y up.
std::pair<int, int> Unit(int d) {
    switch (d) {
        case 0:
            return {0, 1};
        case 2:
            return {1, 0};
        case 4:
            return {0, -1};
        default:
            return {-1, 0};
    }
}

// A board told apart from others by two independent 64-bit hashes of its key: boards are kept by
// the hundred thousand, and a key may run to kilobytes on a large board.
struct BoardId {
    uint64_t a = 0, b = 0;
    bool operator==(const BoardId& o) const { return a == o.a && b == o.b; }
};
struct BoardIdHash {
    size_t operator()(const BoardId& id) const { return static_cast<size_t>(id.a ^ (id.b << 1)); }
};

BoardId IdOf(const std::string& key) {
    uint64_t fnv = 14695981039346656037ull;
    for (unsigned char c : key) {
        fnv ^= c;
        fnv *= 1099511628211ull;
    }
    return {fnv, static_cast<uint64_t>(std::hash<std::string>{}(key))};
}

// A move from one board to one of the next depth; invisible where it changed nothing a player
// sees, only what the movers remember (a refused swipe that read a curve's turn).
struct Edge {
    int to = 0;
    bool visible = true;
};

struct Node {
    int parent = -1;
    SolverMove move;
    int depth = 0;
    BoardId id;
    BoardId places;  // the board without the movers' memory, as a player sees it
    // Empty (structure -1) for a board that is never searched from.
    BoardSnapshot snapshot;
    // Once searched from: the distinct boards its moves make that a player sees change, those
    // that lead nearer the start left out; whether one of its moves wins; and the boards of the
    // next depth among all it makes.
    int options = 0;
    bool wins = false;
    std::vector<Edge> forward;
};

// A move to try, and whether it is worth trying only where the same swipe without its secondary
// direction moved nothing.
struct Candidate {
    SolverMove move;
    bool onlyIfPrimaryStill = false;
};

// Whether a swipe with a secondary direction can move the piece otherwise than the same swipe
// without it, or than a swipe in the secondary direction alone. The secondary is read only where
// the primary finds no way, and then the secondary's way is sought as a swipe in it would seek
// it, but for what the primary's search left behind (the turn state of a U-turn's end) and for
// the order of the tries: the swipe in the secondary alone first takes cardinal steps only, which
// can pass over a curve's diagonal step where tracks meet. A bead's chain search reads the
// secondary even where the primary finds a way.
bool SecondaryMayDiffer(Piece& p) {
    if (p.pieceType == PieceType::bead) return true;
    const PieceMover* m = p.GetComponent<PieceMover>();
    if (m == nullptr || m->cornerWaypoints.empty() || !m->cornerWaypoints[0]) return true;
    const Waypoint& origin = *m->cornerWaypoints[0];
    WaypointMaster* master = WaypointMaster::Instance();
    auto curved = [master](const Waypoint& w) {
        const SplineObject* track = master ? master->GetSplineByID(w.parentSplineID) : nullptr;
        return track == nullptr || track->splineType != SplineType::Straight;
    };
    auto uTurn = [master](const Waypoint& w) {
        const SplineObject* track = master ? master->GetSplineByID(w.parentSplineID) : nullptr;
        return track == nullptr || track->splineType == SplineType::UTurn;
    };
    if (!origin.isJunction) return uTurn(origin);
    // Where tracks meet: alike unless one of them is a curve.
    if (curved(origin)) return true;
    for (const WaypointLink& link : origin.overlappingWaypoints) {
        WaypointPtr other = link.Get();
        if (other == nullptr || curved(*other)) return true;
    }
    return false;
}

// The moves a player could make on the board as it stands.
std::vector<Candidate> MovesOf(engine::Runtime& rt, bool skipDiagonals) {
    std::vector<Candidate> moves;
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr) return moves;
    // Every swipe a drag can give: each compass direction alone, then with each direction a
    // quarter turn from it as the secondary, so that a board a plain swipe makes is found by it.
    auto swipes = [&moves, skipDiagonals](int target, Piece* p) {
        for (int d : {0, 2, 4, 6})
            moves.push_back({{SolverMove::Kind::swipe, target, d, -1}, false});
        if (skipDiagonals && p != nullptr && !SecondaryMayDiffer(*p)) return;
        const bool bead = p != nullptr && p->pieceType == PieceType::bead;
        for (int d : {0, 2, 4, 6}) {
            for (int side : {2, 6}) {
                moves.push_back(
                    {{SolverMove::Kind::swipe, target, d, (d + side) % 8}, skipDiagonals && !bead});
            }
        }
    };
    for (size_t i = 0; i < ld->_currentPieces.size(); ++i) {
        Piece* p = ld->_currentPieces[i].Get();
        if (p == nullptr || !p->GetObject().ActiveInHierarchy()) continue;
        // A locked piece and an empty slot only jiggle.
        if (p->isLocked || (p->pieceType == PieceType::slot && p->slotEmpty)) continue;
        swipes(static_cast<int>(i), p);
    }
    for (size_t g = 0; g < ld->_currentRotationPivots.size(); ++g) {
        RotatableSplineGroup* group = ld->_currentRotationPivots[g].Get();
        if (group == nullptr || (group->isBolted && !group->isUnlocked)) continue;
        for (int degrees : {90, -90, 180}) {
            moves.push_back({{SolverMove::Kind::turn, static_cast<int>(g), degrees, -1}, false});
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
            if (units != 0) {
                moves.push_back({{SolverMove::Kind::slide, static_cast<int>(g), units, -1}, false});
            }
        }
    }
    // The ring last: only its moves win, and a win leaves the level, so that the board's next
    // move is reached again from the level start.
    swipes(-1, RingOf(*ld));
    return moves;
}

// A win is told by the controller's flag while the celebration runs, and by the level the game
// has stepped on to (or home, from the bonus world) after it.
bool Won(engine::Runtime& rt, int world, int level) {
    GameManager* gm = rt.FindObjectOfType<GameManager>(true);
    return gm == nullptr || gm->win || gm->currentWorldInt != world || gm->currentLevelInt != level;
}

// Whether a swipe's move has ended: the board back in play with nothing moving, or the level won.
// A jiggle, a wobble or a landing's nudge may still run; they move only the look of a piece.
bool MoveEnded(engine::Runtime& rt, const std::vector<engine::Ref<PieceMover>>& movers) {
    GameManager* gm = rt.FindObjectOfType<GameManager>(true);
    if (gm == nullptr || gm->win) return true;
    if (gm->currentBoardState != BoardState::play || gm->LevelBeingReplaced()) return false;
    for (const engine::Ref<PieceMover>& m : movers) {
        if (m && m->isMoving && m->GetObject().ActiveInHierarchy()) return false;
    }
    return true;
}

// A swipe as the driver's swipe plays it (a press at the piece's middle, a drag of 1.5 units in
// `dragSteps` steps, a release), each step a frame, then frames until the move has ended. It
// stops at a win, where the driver would wait out the whole celebration and the next level's
// entry: a search only needs to know the level was won.
nlohmann::json PlaySwipe(Driver& driver, const SolverMove& m, int dragSteps, float frame) {
    engine::Runtime* rt = driver.GetRuntime();
    LevelDesigner* ld = rt != nullptr ? rt->FindObjectOfType<LevelDesigner>(true) : nullptr;
    if (ld == nullptr) return {{"ok", false}, {"error", "the scene has no board"}};
    Piece* p = m.target < 0 ? RingOf(*ld)
               : static_cast<size_t>(m.target) < ld->_currentPieces.size()
                   ? ld->_currentPieces[static_cast<size_t>(m.target)].Get()
                   : nullptr;
    if (p == nullptr) return {{"ok", false}, {"error", "the swiped piece is gone"}};
    const glm::vec3 centre =
        p->GetTransform().TransformPoint({0.5f * (p->size.x - 1.0f), 0.5f * (p->size.y - 1.0f), 0});
    auto [px, py] = Unit(m.value);
    glm::vec2 dir(px, py);
    if (m.secondary >= 0) {
        auto [sx, sy] = Unit(m.secondary);
        dir = 5.0f * dir + 4.0f * glm::vec2(sx, sy);
    }
    const glm::vec2 start(centre.x, centre.y);
    const glm::vec2 end = start + glm::normalize(dir) * 1.5f;
    auto pointer = [&driver](const char* phase, glm::vec2 at) {
        return driver.Execute(
            {{"cmd", "pointer"}, {"phase", phase}, {"x", at.x}, {"y", at.y}, {"space", "world"}});
    };
    bool ok = pointer("down", start).value("ok", false);
    for (int i = 1; ok && i <= dragSteps; ++i) {
        ok = pointer("drag", start + (end - start) * (static_cast<float>(i) / dragSteps))
                 .value("ok", false);
    }
    ok = ok && pointer("up", end).value("ok", false);
    if (!ok) return {{"ok", false}, {"error", "a pointer event of the swipe was refused"}};
    // Held by handles: a move may destroy objects (a chain search's stand-in, a level left).
    std::vector<engine::Ref<PieceMover>> movers;
    for (PieceMover* m : rt->FindObjectsOfType<PieceMover>(true)) movers.emplace_back(m);
    const int limit = static_cast<int>(std::ceil(30.0f / frame));
    for (int frames = 0; !MoveEnded(*rt, movers); ++frames) {
        if (frames >= limit) return {{"ok", false}, {"error", "the move did not end within 30 s"}};
        rt->Step(1, frame);
    }
    return {{"ok", true}};
}

}  // namespace

json SolverMove::Command() const {
    switch (kind) {
        case Kind::swipe: {
            json piece = target < 0 ? json("ring") : json(target);
            if (secondary < 0) return {{"cmd", "swipe"}, {"piece", piece}, {"dir", Compass(value)}};
            // Five parts primary to four secondary: the secondary's share is well past the 0.6
            // a drag needs for one, and the primary stays the longer side.
            auto [px, py] = Unit(value);
            auto [sx, sy] = Unit(secondary);
            return {
                {"cmd", "swipe"}, {"piece", piece}, {"dir", {5 * px + 4 * sx, 5 * py + 4 * sy}}};
        }
        case Kind::turn:
            return {{"cmd", "turn"}, {"group", target}, {"degrees", value}};
        case Kind::slide:
            return {{"cmd", "slide"}, {"group", target}, {"units", value}};
    }
    return json::object();
}

Solver::Solver(DriverOptions options, Pace pace, int workers)
    : Solver(std::move(options), pace, workers, Shortcuts{}) {}

Solver::Solver(DriverOptions options, Pace pace, int workers, Shortcuts shortcuts)
    : options_(std::move(options)),
      dragSteps_(pace.dragSteps),
      workers_(std::max(workers, 1)),
      shortcuts_(shortcuts) {
    options_.fps = pace.framesPerSecond;
}

namespace {

// What one move from a searched board made, as a search of part of a frontier found it. Boards
// that lead nearer the start, and boards the same board's moves made before, are left out.
struct Found {
    enum class Kind : uint8_t { win, sameDepth, deeper };
    int node = 0;  // the node the move was made from
    SolverMove move;
    Kind kind = Kind::deeper;
    BoardId id;
    BoardId places;       // the board without the movers' memory
    bool visible = true;  // whether a player sees the board change
    // A board of the next depth carries its board the first time a part meets it, when it may be
    // searched on: as a snapshot of the searching process's snapshotter where its structure was
    // known when the workers began, else whole.
    enum class Carry : uint8_t { nothing, snapshot, board };
    Carry carry = Carry::nothing;
    BoardSnapshot snapshot;
    CapturedBoard board;

    static Found Of(int node, const SolverMove& move, Kind kind, BoardId id = {},
                    BoardId places = {}, bool visible = true) {
        Found f;
        f.node = node;
        f.move = move;
        f.kind = kind;
        f.id = id;
        f.places = places;
        f.visible = visible;
        return f;
    }
};

struct Expansion {
    std::vector<Found> found;  // in the order a search one node after another meets them
    size_t replays = 0;
    bool timedOut = false;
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
// A sparse list of (index, state) pairs travels as its indices, then its states, so that each
// half is one plain block.
template <typename T>
void WritePairs(std::FILE* f, const std::vector<std::pair<int32_t, T>>& pairs) {
    std::vector<int32_t> indices;
    std::vector<T> states;
    for (const auto& [i, state] : pairs) {
        indices.push_back(i);
        states.push_back(state);
    }
    WriteVector(f, indices);
    WriteVector(f, states);
}
template <typename T>
bool ReadPairs(std::FILE* f, std::vector<std::pair<int32_t, T>>& pairs) {
    std::vector<int32_t> indices;
    std::vector<T> states;
    if (!ReadVector(f, indices) || !ReadVector(f, states) || indices.size() != states.size()) {
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i) pairs.emplace_back(indices[i], states[i]);
    return true;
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
constexpr uint32_t kWhole = 0x5e4c4b58;

void WriteExpansion(std::FILE* f, const Expansion& e) {
    WriteText(f, e.error);
    WritePod(f, e.replays);
    WritePod(f, e.timedOut);
    WritePod(f, e.found.size());
    for (const Found& x : e.found) {
        WritePod(f, x.node);
        WritePod(f, x.move.kind);
        WritePod(f, x.move.target);
        WritePod(f, x.move.value);
        WritePod(f, x.move.secondary);
        WritePod(f, x.kind);
        WritePod(f, x.id);
        WritePod(f, x.places);
        WritePod(f, x.visible);
        WritePod(f, x.carry);
        if (x.carry == Found::Carry::snapshot) {
            WritePod(f, x.snapshot.structure);
            WritePairs(f, x.snapshot.changed);
            WritePairs(f, x.snapshot.changedMovers);
            WriteVector(f, x.snapshot.sliders);
        } else if (x.carry == Found::Carry::board) {
            WriteText(f, x.board.structure);
            WriteVector(f, x.board.objects);
            WriteVector(f, x.board.movers);
            WriteVector(f, x.board.sliders);
        }
    }
    WritePod(f, kWhole);
}

bool ReadExpansion(std::FILE* f, Expansion& e) {
    size_t count = 0;
    if (!ReadText(f, e.error) || !ReadPod(f, e.replays) || !ReadPod(f, e.timedOut) ||
        !ReadPod(f, count) || count > (1u << 24)) {
        return false;
    }
    e.found.resize(count);
    for (Found& x : e.found) {
        if (!ReadPod(f, x.node) || !ReadPod(f, x.move.kind) || !ReadPod(f, x.move.target) ||
            !ReadPod(f, x.move.value) || !ReadPod(f, x.move.secondary) || !ReadPod(f, x.kind) ||
            !ReadPod(f, x.id) || !ReadPod(f, x.places) || !ReadPod(f, x.visible) ||
            !ReadPod(f, x.carry)) {
            return false;
        }
        if (x.carry == Found::Carry::snapshot) {
            if (!ReadPod(f, x.snapshot.structure) || !ReadPairs(f, x.snapshot.changed) ||
                !ReadPairs(f, x.snapshot.changedMovers) || !ReadVector(f, x.snapshot.sliders)) {
                return false;
            }
        } else if (x.carry == Found::Carry::board &&
                   (!ReadText(f, x.board.structure) || !ReadVector(f, x.board.objects) ||
                    !ReadVector(f, x.board.movers) || !ReadVector(f, x.board.sliders))) {
            return false;
        }
    }
    uint32_t whole = 0;
    return ReadPod(f, whole) && whole == kWhole;
}

// Searches the nodes of a run, in a worker or in this process.
using ExpandRun = std::function<Expansion(const int* first, const int* last, bool inWorker)>;
// Takes the parts of a depth in frontier order; false to stop taking them.
using TakePart = std::function<bool(Expansion&&)>;

// Searches a frontier in up to `wanted` processes side by side, each a copy of this one. The
// frontier is cut into runs, taken by whichever worker is free next, so that a run of boards
// needing replays holds up no one; a worker searches each run board for board as this process
// would and writes what it found to the run's own file. The parts are handed to `take` one at a
// time in frontier order, so that only one is held in memory at once. Returns whether the search
// was spread over workers (none may start where no process can be made).
bool ExpandSideBySide(size_t wanted, const std::vector<int>& frontier, const ExpandRun& expand,
                      const TakePart& take) {
    const int* begin = frontier.data();
    const int* end = begin + frontier.size();
    // A process is worth its start only with a few boards to search in each run.
    constexpr size_t kNodesPerRun = 4;
    constexpr size_t kRunsPerWorker = 4;
    const size_t workers = std::min(wanted, frontier.size() / (kNodesPerRun * kRunsPerWorker));
    if (workers < 2) {
        take(expand(begin, end, false));
        return false;
    }
    const size_t runs = workers * kRunsPerWorker;
    auto run = [&](size_t r) {
        return std::pair(begin + frontier.size() * r / runs,
                         begin + frontier.size() * (r + 1) / runs);
    };

    // The next run to take, in memory the workers share.
    void* shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        take(expand(begin, end, false));
        return false;
    }
    auto* next = new (shared) std::atomic<size_t>(0);
    std::vector<std::FILE*> files(runs, nullptr);
    for (std::FILE*& f : files) f = std::tmpfile();
    size_t started = 0;
    {
        Workers children;
        for (size_t w = 0; w < workers; ++w) {
            const pid_t pid = children.Start([&] {
                for (size_t r = next->fetch_add(1); r < runs; r = next->fetch_add(1)) {
                    if (files[r] == nullptr) continue;
                    auto [first, last] = run(r);
                    WriteExpansion(files[r], expand(first, last, true));
                    if (std::fflush(files[r]) != 0) return 1;
                }
                return 0;
            });
            if (pid > 0) ++started;
        }
    }
    bool taking = true;
    for (size_t r = 0; r < runs; ++r) {
        Expansion part;
        bool read = files[r] != nullptr;
        if (read && taking) {
            std::rewind(files[r]);
            read = ReadExpansion(files[r], part);
        }
        if (files[r] != nullptr) std::fclose(files[r]);
        if (!taking) continue;
        // A run no worker finished (none could start, or one died) is searched here.
        if (!read) {
            auto [first, last] = run(r);
            part = expand(first, last, false);
        }
        taking = take(std::move(part));
    }
    munmap(shared, sizeof(std::atomic<size_t>));
    return started > 0;
}

// The grade of a search that searched every board within the shortest solution's `length`. A
// move that changes only what the movers remember counts as a move only where a shortest solution
// goes on from it, as a trick a player must find.
SolveGrade GradeOf(const std::vector<Node>& nodes, int length) {
    SolveGrade grade;
    const size_t n = nodes.size();
    std::vector<double> solutions(n, 0.0), chance(n, 0.0);
    std::vector<int> options(n, 0), good(n, 0);
    std::vector<bool> onRoute(n, false);
    // Nodes stand in the order of their depth: every board's next boards come after it.
    for (size_t i = n; i-- > 0;) {
        const Node& node = nodes[i];
        if (node.depth >= length) continue;
        double count = node.wins ? 1.0 : 0.0, sum = count;
        options[i] = node.options;
        good[i] = node.wins ? 1 : 0;
        for (const Edge& e : node.forward) {
            const size_t c = static_cast<size_t>(e.to);
            if (!onRoute[c]) continue;
            count += solutions[c];
            sum += chance[c];
            ++good[i];
            if (!e.visible) ++options[i];
        }
        if (options[i] == 0) continue;
        solutions[i] = count;
        chance[i] = sum / options[i];
        onRoute[i] = count > 0.0;
    }
    std::vector<bool> forced(static_cast<size_t>(length), true);
    double moves = 0.0, dead = 0.0;
    std::unordered_set<BoardId, BoardIdHash> boards;
    for (size_t i = 0; i < n; ++i) {
        boards.insert(nodes[i].places);
        if (!onRoute[i]) continue;
        moves += options[i];
        dead += options[i] - good[i];
        if (options[i] != 1) forced[static_cast<size_t>(nodes[i].depth)] = false;
    }
    grade.graded = n > 0 && onRoute[0];
    grade.boards = boards.size();
    grade.solutions = n > 0 ? solutions[0] : 0.0;
    grade.forcedSteps = static_cast<int>(std::count(forced.begin(), forced.end(), true));
    grade.deadEnds = moves > 0.0 ? dead / moves : 0.0;
    grade.odds = n > 0 && chance[0] > 0.0 ? -std::log2(chance[0]) : 0.0;
    grade.grade =
        (grade.odds + std::log2(static_cast<double>(std::max<size_t>(grade.boards, 1)))) / 2.0;
    return grade;
}

}  // namespace

SolveResult Solver::Solve(int world, int level, const Limits& limits) {
    const size_t maxStates = limits.maxStates;
    const int maxDepth = limits.maxDepth;
    const double maxSeconds = limits.maxSeconds;
    const auto started = Clock::now();
    const bool limited = maxSeconds > 0.0;
    const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(limited ? maxSeconds : 0.0));
    auto late = [&] { return limited && Clock::now() >= deadline; };
    SolveResult result;
    auto finish = [&] {
        result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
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
    std::unordered_map<BoardId, int, BoardIdHash> seen;
    {
        Node start;
        start.id = IdOf(BoardKey(*driver.GetRuntime()));
        start.places = IdOf(BoardKey(*driver.GetRuntime(), false));
        start.snapshot = snapshotter.Capture(*driver.GetRuntime());
        seen.emplace(start.id, 0);
        nodes.push_back(std::move(start));
    }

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
        if (m.kind == SolverMove::Kind::swipe) return PlaySwipe(driver, m, dragSteps_, frame);
        return driver.Execute(m.Command());
    };
    // True once the runtime stands on a board no snapshot can be put onto (a win, a failed move).
    bool spoilt = false;
    size_t replays = 0;
    unsigned scrambles = 0;
    auto reach = [&](int n) -> bool {
        const Node& node = nodes[static_cast<size_t>(n)];
        auto scrambled = [&] {
            if (shortcuts_.scrambleMemoryLeftOutOfTheKey) {
                ScrambleMemoryLeftOutOfKey(*driver.GetRuntime(), ++scrambles);
            }
            return true;
        };
        if (!spoilt && snapshotter.Restore(*driver.GetRuntime(), node.snapshot)) return scrambled();
        // From the level start, only as far as the first board of the node's structure (its slots
        // filled, its bolts home, its chains grown): from there the snapshot goes back on.
        ++replays;
        if (!driver.Execute(open).value("ok", false)) return false;
        RestBoard(*driver.GetRuntime(), frame);
        spoilt = false;
        for (const SolverMove& m : pathTo(n)) {
            if (snapshotter.Restore(*driver.GetRuntime(), node.snapshot)) return scrambled();
            if (!play(m).value("ok", false)) return false;
            RestBoard(*driver.GetRuntime(), frame);
        }
        return scrambled();
    };

    int depth = 0;
    // Every move from each of the given nodes, for boards of `depth`. A board searched before,
    // nearer the start, is left out; so is a board one node's moves made before. A board of the
    // next depth carries its board the first time this part meets it, while `deeper`, and until
    // this part has found a win (the depth is then the last).
    bool deeper = true;
    size_t budget = 0;  // the new boards a part may meet before the bound on states is reached
    // The structures a worker's snapshotter shares with this process's when the workers begin.
    int sharedStructures = 0;
    auto expand = [&](const int* first, const int* last, bool inWorker) {
        Expansion e;
        std::unordered_set<BoardId, BoardIdHash> metHere;
        bool capture = deeper;
        replays = 0;
        for (const int* it = first; it != last && e.error.empty() && !e.timedOut; ++it) {
            const int n = *it;
            if (!reach(n)) {
                e.error = "a replay from the level start failed";
                break;
            }
            std::vector<Candidate> moves =
                MovesOf(*driver.GetRuntime(), shortcuts_.skipDiagonalsThatCannotDiffer);
            std::unordered_set<BoardId, BoardIdHash> fromHere = {nodes[static_cast<size_t>(n)].id};
            const std::string still = BoardKey(*driver.GetRuntime(), false);
            // The swipes without a secondary direction that moved something, by target and
            // direction.
            std::set<std::pair<int, int>> moved;
            bool won = false;
            for (size_t k = 0; k < moves.size(); ++k) {
                const SolverMove& move = moves[k].move;
                if (moves[k].onlyIfPrimaryStill && moved.count({move.target, move.value})) continue;
                if (k > 0 && !reach(n)) {
                    e.error = "a replay from the level start failed";
                    break;
                }
                json answer = play(move);
                engine::Runtime& rt = *driver.GetRuntime();
                RestBoard(rt, frame);
                if (late()) {
                    e.timedOut = true;
                    break;
                }
                if (!answer.value("ok", false)) {
                    spoilt = true;
                    continue;
                }
                const bool winning = Won(rt, world, level);
                const std::string places = winning ? std::string() : BoardKey(rt, false);
                const bool visible = winning || places != still;
                if (move.kind == SolverMove::Kind::swipe && move.secondary < 0 && visible) {
                    moved.insert({move.target, move.value});
                }
                if (winning) {
                    spoilt = true;
                    if (!won) e.found.push_back(Found::Of(n, move, Found::Kind::win));
                    // Nothing after a win in frontier order is read, unless for the grade.
                    if (!limits.grade) {
                        e.replays = replays;
                        return e;
                    }
                    won = true;
                    capture = false;
                    continue;
                }
                const BoardId id = IdOf(BoardKey(rt));
                if (!fromHere.insert(id).second) continue;
                // A board of this depth is a move that leads nowhere, one nearer the start a move
                // back. A board of the next depth is known already only to a part searched here
                // once others have been gathered.
                if (auto known = seen.find(id); known != seen.end()) {
                    const int at = nodes[static_cast<size_t>(known->second)].depth;
                    if (at >= depth) {
                        e.found.push_back(Found::Of(
                            n, move, at == depth ? Found::Kind::sameDepth : Found::Kind::deeper, id,
                            IdOf(places), visible));
                    }
                    continue;
                }
                Found f = Found::Of(n, move, Found::Kind::deeper, id, IdOf(places), visible);
                if (metHere.insert(id).second) {
                    if (capture) {
                        // A worker's snapshotter numbers the structures it meets anew; those it
                        // shares with this process keep their numbers.
                        CapturedBoard board = snapshotter.CaptureBoard(rt);
                        f.snapshot = snapshotter.File(board);
                        f.carry = Found::Carry::snapshot;
                        if (inWorker && f.snapshot.structure >= sharedStructures) {
                            f.board = std::move(board);
                            f.snapshot = {};
                            f.carry = Found::Carry::board;
                        }
                    }
                    // Past the bound: whoever gathers the parts stops at it.
                    if (metHere.size() > budget) {
                        e.found.push_back(std::move(f));
                        e.replays = replays;
                        return e;
                    }
                }
                e.found.push_back(std::move(f));
            }
        }
        e.replays = replays;
        return e;
    };

    std::vector<int> frontier = {0};
    for (depth = 0; depth < maxDepth && !frontier.empty(); ++depth) {
        result.depth = depth;
        if (late()) {
            result.timedOut = true;
            break;
        }
        // Boards of one structure together, so that few of them need a replay.
        std::stable_sort(frontier.begin(), frontier.end(), [&nodes](int a, int b) {
            return nodes[static_cast<size_t>(a)].snapshot.structure <
                   nodes[static_cast<size_t>(b)].snapshot.structure;
        });
        // Boards at the depth bound are tried for a win only.
        deeper = depth + 1 < maxDepth;
        budget = maxStates > nodes.size() ? maxStates - nodes.size() : 0;
        std::vector<int> next;
        bool stopped = false;
        auto take = [&](Expansion&& part) {
            result.replays += part.replays;
            for (Found& f : part.found) {
                const size_t from = static_cast<size_t>(f.node);
                if (f.kind == Found::Kind::win) {
                    ++nodes[from].options;
                    nodes[from].wins = true;
                    if (!result.solved) {
                        result.solved = true;
                        result.moves = pathTo(f.node);
                        result.moves.push_back(f.move);
                    }
                    if (!limits.grade) {
                        stopped = true;
                        return false;
                    }
                    continue;
                }
                if (f.kind == Found::Kind::sameDepth) {
                    if (f.visible) ++nodes[from].options;
                    continue;
                }
                auto [it, added] = seen.try_emplace(f.id, static_cast<int>(nodes.size()));
                if (added) {
                    if (nodes.size() >= maxStates) {
                        seen.erase(it);
                        result.ranOut = true;
                        stopped = true;
                        return false;
                    }
                    Node child;
                    child.parent = f.node;
                    child.move = f.move;
                    child.depth = depth + 1;
                    child.id = f.id;
                    child.places = f.places;
                    if (f.carry != Found::Carry::nothing) {
                        child.snapshot = f.carry == Found::Carry::snapshot
                                             ? std::move(f.snapshot)
                                             : snapshotter.File(f.board);
                        next.push_back(static_cast<int>(nodes.size()));
                    }
                    nodes.push_back(std::move(child));
                }
                if (f.visible) ++nodes[from].options;
                nodes[from].forward.push_back({it->second, f.visible});
            }
            if (!part.error.empty() || part.timedOut) {
                result.error = part.error;
                result.timedOut = part.timedOut;
                stopped = true;
                return false;
            }
            return true;
        };
        sharedStructures = snapshotter.Structures();
        if (ExpandSideBySide(static_cast<size_t>(workers_), frontier, expand, take)) {
            ++result.spreadDepths;
        }
        if (stopped) break;
        result.depth = depth + 1;
        if (result.solved) {
            result.grade = GradeOf(nodes, depth + 1);
            break;
        }
        frontier = std::move(next);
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
