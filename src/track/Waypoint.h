#pragma once
// One stop of a track that carries waypoints.
//
// Waypoints are shared: the registry holds the current ones, pieces and movers may keep older
// ones across a board rebuild, and those must stay readable. The waypoints of one laid track are
// made as one block that lives while any of them is held, so links between neighbours of a
// track never dangle; links are weak, so waypoints holding each other never leak.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "track/PieceHandle.h"

class Waypoint;

using WaypointPtr = std::shared_ptr<Waypoint>;

// A link to another waypoint; reads null once nobody holds the target any more.
class WaypointLink {
  public:
    WaypointLink() = default;
    WaypointLink(std::nullptr_t) {}
    WaypointLink(const WaypointPtr& target) : target_(target) {}

    WaypointPtr Get() const { return target_.lock(); }
    explicit operator bool() const { return !target_.expired(); }
    bool operator==(const WaypointPtr& other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return target_.expired(); }

  private:
    std::weak_ptr<Waypoint> target_;
};

class Waypoint {
  public:
    Waypoint(const glm::vec3& pos, int id, int idx);

    glm::vec3 position{0.0f};
    bool occupied = false;
    // Place along its track, 0 at the first knot.
    int index = 0;
    bool isJunction = false;
    int parentSplineID = 0;
    // Closer than this to another waypoint, the two are one junction point.
    float junctionThreshold = 0.1f;
    bool isGoal = false;
    PieceHandle piece;
    WaypointLink previousWaypoint;
    WaypointLink nextWaypoint;
    // Indexed by Direction value: the headings toward the two neighbours.
    std::vector<bool> validDirections;
    std::vector<WaypointLink> overlappingWaypoints;

    void SetNeighbors(const WaypointPtr& prev, const WaypointPtr& next);
    void UpdateDirectionFlags();
};

// Makes the waypoints of one track as one block (see above), each with its track id and index.
std::vector<WaypointPtr> MakeWaypointChain(const std::vector<glm::vec3>& positions, int id);
