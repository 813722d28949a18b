#pragma once
// A breadth-first search for the shortest solution of a level, over the real game played through
// the driver's pointer input. Each state is a settled board; each move a swipe of a piece in one
// of the four compass directions, a turn of a turning group by +-90 or 180 degrees, or a slide of
// a sliding group by whole cells. A state's board is put back from its snapshot before each move
// tried from it; where the snapshot cannot be put back (the runtime has filled a slot, sent a
// bolt home or grown a chain since), the state's moves are replayed from the level start.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/Driver.h"

namespace torvy::drive {

struct SolverMove {
    enum class Kind { swipe, turn, slide };
    Kind kind = Kind::swipe;
    int target = 0;  // a piece's index (-1 the ring) or a group's index
    int value = 0;   // a compass direction 0, 2, 4, 6; degrees; or cells
    nlohmann::json Command() const;
};

struct SolveResult {
    bool solved = false;
    bool ranOut = false;  // the bound on states stopped the search
    std::string error;    // the level would not open, or a move failed to settle
    std::vector<SolverMove> moves;
    size_t states = 0;     // distinct settled boards found
    int depth = 0;         // every board within this many moves was searched
    size_t replays = 0;    // states reached again by replaying from the level start
    int spreadDepths = 0;  // depths searched in several processes side by side
    double seconds = 0.0;
};

class Solver {
  public:
    // How the search plays: frames a second, and the drag steps of a swipe's finger.
    struct Pace {
        int framesPerSecond;
        int dragSteps;
    };
    // A player's: sixty frames a second, a finger dragged over four frames.
    static constexpr Pace kPlayerPace{60, 4};
    // The search's: six times fewer frames a move, and a swipe of one drag, so that a refused
    // swipe takes three frames. The game's smoothed step, which moves pieces along their
    // tracks, is capped at a tenth of a second, and a step from one waypoint to the next still
    // takes a frame of its own; a swipe's direction is read from where the press began.
    static constexpr Pace kSearchPace{10, 1};
    // With more than one worker, a wide frontier is searched in that many processes side by side;
    // the search finds the same boards in the same order as with one.
    explicit Solver(DriverOptions options, Pace pace = kSearchPace, int workers = 1);
    // world 99 is the bonus world. The search stops at maxStates boards, or once every board
    // within maxDepth moves has been tried (a solution longer than that is not looked for).
    SolveResult Solve(int world, int level, size_t maxStates, int maxDepth = 1 << 20);

  private:
    DriverOptions options_;
    int dragSteps_ = 4;
    int workers_ = 1;
};

// The moves of a recorded solution (driver command lines), or an error text.
struct RecordedSolution {
    std::vector<nlohmann::json> commands;
    std::string error;
};
RecordedSolution ReadRecordedSolution(const std::string& path);

}  // namespace torvy::drive
