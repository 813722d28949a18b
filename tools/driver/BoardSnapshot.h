#pragma once
// A settled board saved and put back, so that a search can try many moves from one board without
// building the level again. A snapshot holds what a settled board keeps between moves: where every
// piece, ring and group stands (each object's parent, local place, turn and scale, and whether it
// is active), what each mover remembers of its last move, and where a sliding group last came to
// rest. What a restore cannot take back (a slot filled, a bolt home, a chain grown, objects made
// or destroyed) is summed up in `structure`: a snapshot goes back only onto a runtime with the same
// structure, and a caller replays the moves from the level start otherwise.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "track/Enums.h"

class LevelDesigner;
class Piece;

namespace engine {
class Object;
class Runtime;
class Transform;
}  // namespace engine

namespace torvy::drive {

struct BoardSnapshot {
    struct ObjectState {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        // An index into the tracked objects, kNoParent, or kOutside for a parent the board does
        // not own (which a restore leaves alone).
        int32_t parent = -1;
        int32_t sibling = 0;
        bool active = true;
    };
    static constexpr int32_t kNoParent = -1;
    static constexpr int32_t kOutside = -2;

    struct MoverState {
        int currentMoveDirection = 0;
        float previousMoveDirection = -1.0f;
        float previousPointTurnDirection = -1.0f;
        SplineType previousSplineType = SplineType::Straight;
        int momentumDirection = 0;
        bool firstMove = false;
        bool coupled = false;
        bool isPerpendicular = false;
        bool isHeadOfChain = false;
        bool isMovePerpendicular = false;
    };

    struct SliderState {
        glm::vec3 startingPosition{0.0f};
        glm::vec3 targetPosition{0.0f};
        int lastStepIndex = 0;
    };

    // The snapshotter's number for the structure; boards of one structure share most of their
    // objects' states and movers' memories, so a snapshot keeps only those that differ from the
    // structure's first board.
    int structure = -1;
    std::vector<std::pair<int32_t, ObjectState>> changed;
    // By the level's pieces in list order, then the ring.
    std::vector<std::pair<int32_t, MoverState>> changedMovers;
    std::vector<SliderState> sliders;
};

// A settled board as captured, before the snapshotter files it under its structure: what a search
// run in another process sends back, since structure numbers belong to one snapshotter.
struct CapturedBoard {
    std::string structure;
    std::vector<BoardSnapshot::ObjectState> objects;
    std::vector<BoardSnapshot::MoverState> movers;
    std::vector<BoardSnapshot::SliderState> sliders;
};

// Saves and restores the board of one runtime at a time; it keeps the list of the board's objects
// between calls and finds it again when the runtime or its objects change.
class BoardSnapshotter {
  public:
    // The board of a runtime whose board has settled.
    BoardSnapshot Capture(engine::Runtime& rt) { return File(CaptureBoard(rt)); }
    CapturedBoard CaptureBoard(engine::Runtime& rt);
    // A captured board as a snapshot of this snapshotter's, its structure numbered anew if unseen.
    BoardSnapshot File(const CapturedBoard& board);
    // How many structures this snapshotter has numbered; they keep their numbers.
    int Structures() const { return static_cast<int>(structures_.size()); }
    // What a restore cannot put back, for the runtime as it stands.
    std::string Structure(engine::Runtime& rt);
    // Puts a snapshot back and rebuilds the board as a group move does; false, with nothing
    // changed, when the runtime's structure is not the snapshot's.
    bool Restore(engine::Runtime& rt, const BoardSnapshot& snapshot);

  private:
    const std::vector<engine::Ref<engine::Object>>& Tracked(engine::Runtime& rt);
    std::vector<BoardSnapshot::ObjectState> CaptureObjects(engine::Runtime& rt);
    // Whether the board stands as the snapshot has it, every object and every mover's memory.
    bool Matches(engine::Runtime& rt, const std::vector<BoardSnapshot::ObjectState>& objects,
                 const std::vector<BoardSnapshot::MoverState>& movers, const BoardSnapshot& snap,
                 const std::vector<Piece*>& pieces);
    static void LoadMemory(const std::vector<Piece*>& pieces,
                           const std::vector<BoardSnapshot::MoverState>& movers);

    std::map<std::string, int> structureIds_;
    std::vector<std::string> structures_;
    struct Baseline {
        std::vector<BoardSnapshot::ObjectState> objects;
        std::vector<BoardSnapshot::MoverState> movers;
    };
    std::vector<Baseline> baselines_;  // by structure: its first board

    const engine::Runtime* runtime_ = nullptr;
    size_t objectCount_ = 0;
    std::vector<engine::Ref<engine::Object>> tracked_;
    std::unordered_map<const engine::Transform*, int32_t> trackedIndex_;  // a transform's place
};

// Ends the board's feedback animations (jiggles, punches) at rest, which a settled board may still
// be playing: they move only the look of a piece or group, never where it stands.
void StillBoard(engine::Runtime& rt);
// Brings a board the driver has settled fully to rest: steps frames until the landing nudges and
// other tweens have ended (at most two seconds), then stills the animations. A snapshot taken
// mid-nudge would keep a bumped piece a few hundredths off its waypoint.
void RestBoard(engine::Runtime& rt, float frameSeconds);

// The level's ring piece, or null where the level has none.
Piece* RingOf(const LevelDesigner& ld);

// A canonical description of a settled board: equal for boards that play alike. Pieces are told
// by their place in the level's list, so that a move found on one board names the same piece on
// another. Without the movers' memory, only where everything stands.
std::string BoardKey(engine::Runtime& rt, bool withMemory = true);

// Overwrites the movement memory that BoardKey leaves out with other values (salt picks which),
// as a test of the key: where that memory never changes a move, a search that scrambles it before
// every move finds the same boards.
void ScrambleMemoryLeftOutOfKey(engine::Runtime& rt, unsigned salt);

}  // namespace torvy::drive
