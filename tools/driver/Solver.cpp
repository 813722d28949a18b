#include "driver/Solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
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

Solver::Solver(DriverOptions options, int framesPerSecond) : options_(std::move(options)) {
    options_.fps = framesPerSecond;
}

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
    // True once the runtime stands on a board no snapshot can be put onto (a win, a failed move).
    bool spoilt = false;
    auto reach = [&](int n) -> bool {
        const Node& node = nodes[static_cast<size_t>(n)];
        if (!spoilt && snapshotter.Restore(*driver.GetRuntime(), node.snapshot)) return true;
        ++result.replays;
        if (!driver.Execute(open).value("ok", false)) return false;
        for (const SolverMove& m : pathTo(n)) {
            if (!driver.Execute(m.Command()).value("ok", false)) return false;
            RestBoard(*driver.GetRuntime(), frame);
        }
        spoilt = false;
        return true;
    };

    std::vector<int> frontier = {0};
    for (int depth = 0; depth < maxDepth && !frontier.empty(); ++depth) {
        result.depth = depth;
        // Boards of one structure together, so that few of them need a replay.
        std::stable_sort(frontier.begin(), frontier.end(), [&nodes](int a, int b) {
            return nodes[static_cast<size_t>(a)].snapshot.structure <
                   nodes[static_cast<size_t>(b)].snapshot.structure;
        });
        std::vector<int> next;
        for (int n : frontier) {
            if (!reach(n)) {
                result.error = "a replay from the level start failed";
                return finish();
            }
            std::vector<SolverMove> moves = MovesOf(*driver.GetRuntime());
            for (size_t k = 0; k < moves.size(); ++k) {
                if (k > 0 && !reach(n)) {
                    result.error = "a replay from the level start failed";
                    return finish();
                }
                json answer = driver.Execute(moves[k].Command());
                engine::Runtime& rt = *driver.GetRuntime();
                RestBoard(rt, frame);
                if (!answer.value("ok", false)) {
                    spoilt = true;
                    continue;
                }
                if (Won(rt, world, level)) {
                    result.solved = true;
                    result.moves = pathTo(n);
                    result.moves.push_back(moves[k]);
                    result.states = nodes.size();
                    return finish();
                }
                if (!seen.insert(BoardKey(rt)).second) continue;
                if (nodes.size() >= maxStates) {
                    result.ranOut = true;
                    result.states = nodes.size();
                    return finish();
                }
                // Boards at the depth bound are tried for a win only.
                if (depth + 1 >= maxDepth) continue;
                nodes.push_back({n, moves[k], depth + 1, snapshotter.Capture(rt)});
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
