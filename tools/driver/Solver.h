#pragma once
// A breadth-first search for the shortest solution of a level, over the real game played through
// the driver's pointer input. Each state is a settled board; each move a swipe of a piece (each of
// the twelve a drag can give: a compass direction alone, or with a secondary direction a quarter
// turn to either side), a turn of a turning group by +-90 or 180 degrees, or a slide of a sliding
// group by whole cells. A state's board is put back from its snapshot before each move tried from
// it; where the snapshot cannot be put back (the runtime has filled a slot, sent a bolt home or
// grown a chain since), the state's moves are replayed from the level start.
//
// Once a depth holds a win, the whole of that depth is still searched, so that the result can say
// how much a player must work out to find a shortest solution (`SolveGrade`).
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/Driver.h"

namespace torvy::drive {

struct SolverMove {
    enum class Kind { swipe, turn, slide };
    Kind kind = Kind::swipe;
    int target = 0;      // a piece's index (-1 the ring) or a group's index
    int value = 0;       // a compass direction 0, 2, 4, 6; degrees; or cells
    int secondary = -1;  // a swipe's secondary compass direction, or -1 for none
    nlohmann::json Command() const;
};

// How much a player must work out to find a shortest solution, from every board within the
// shortest solution's length. A move counts when it changes the board a player sees and does not
// lead back nearer the start (by the search's count of moves), or when a shortest solution goes
// on from it; it leads nowhere when no shortest solution goes on from the board it makes.
struct SolveGrade {
    bool graded = false;  // every board within the shortest length was searched
    // The boards within the shortest length that a player can tell apart (the search also tells
    // boards apart by what the movers remember).
    size_t boards = 0;
    double solutions = 0;  // distinct shortest solutions, told apart by the boards they pass
    int forcedSteps = 0;   // steps at which every board of a shortest solution offers one move
    double deadEnds = 0;   // the share of the moves from those boards that lead nowhere
    // -log2 of the chance that a player who picks every move at random among those that count
    // plays a shortest solution: forced steps add nothing, dead ends add, many solutions take
    // away.
    double odds = 0;
    // The mean of the odds and of log2 of the boards (the search a methodical player faces): a long
    // forced chain grades low, however long; a small board whose wrong moves come straight back
    // grades below a wide one with as many.
    double grade = 0;
};

struct SolveResult {
    bool solved = false;
    bool ranOut = false;    // the bound on states stopped the search
    bool timedOut = false;  // the time limit stopped the search
    std::string error;      // the level would not open, or a move failed to settle
    std::vector<SolverMove> moves;
    // Distinct settled boards found; once solved and graded, every board within the shortest
    // solution's length.
    size_t states = 0;
    int depth = 0;         // every board within this many moves was searched
    size_t replays = 0;    // states reached again by replaying from the level start
    int spreadDepths = 0;  // depths searched in several processes side by side
    double seconds = 0.0;
    SolveGrade grade;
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

    // The search's shortcuts, each of which a test compares against the plain search.
    struct Shortcuts {
        // A swipe with a secondary direction is tried only where its primary direction alone
        // moved nothing, or on a bead: elsewhere the secondary is never read once the primary
        // has found a way.
        bool skipDiagonalsThatCannotDiffer = true;
        // Before every move the movement memory the board key leaves out is scrambled, so that a
        // search that finds the same boards shows that memory never changes a move.
        bool scrambleMemoryLeftOutOfTheKey = false;
    };

    // With more than one worker, a wide frontier is searched in that many processes side by side;
    // the search finds the same boards in the same order as with one.
    explicit Solver(DriverOptions options, Pace pace = kSearchPace, int workers = 1);
    Solver(DriverOptions options, Pace pace, int workers, Shortcuts shortcuts);
    struct Limits {
        // The search stops at this many boards; its memory grows with the boards it keeps, so
        // this bounds it too.
        size_t maxStates = 200000;
        // Once every board within this many moves has been tried (a solution longer than that is
        // not looked for).
        int maxDepth = 1 << 20;
        // After this many seconds of searching; 0 for no limit.
        double maxSeconds = 0.0;
        // Whether to search the rest of the depth that holds the first win, for the grade; without
        // it the search stops at the first win.
        bool grade = true;
    };
    // world 99 is the bonus world.
    SolveResult Solve(int world, int level, const Limits& limits);
    SolveResult Solve(int world, int level, size_t maxStates, int maxDepth = 1 << 20,
                      double maxSeconds = 0.0) {
        return Solve(world, level, Limits{maxStates, maxDepth, maxSeconds, true});
    }

  private:
    DriverOptions options_;
    int dragSteps_ = 4;
    int workers_ = 1;
    Shortcuts shortcuts_;
};

// The moves of a recorded solution (driver command lines), or an error text.
struct RecordedSolution {
    std::vector<nlohmann::json> commands;
    std::string error;
};
RecordedSolution ReadRecordedSolution(const std::string& path);

}  // namespace torvy::drive
