// Which cells a piece covers, which waypoints stand on them, and which track carries the piece.
#include <algorithm>

#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/SplineGroup.h"
#include "track/PieceUtils.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace {

bool Contains(const std::vector<WaypointPtr>& list, const WaypointPtr& w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

// The parent of free pieces, or the scene root when the level has none.
engine::Transform* PiecesGroup(const Piece& p) {
    LevelRegistries* designer = p.levelDesigner.Get();
    engine::Object* group = designer != nullptr ? designer->PiecesGroup() : nullptr;
    return group != nullptr ? &group->GetTransform() : nullptr;
}

}  // namespace

// Also the key for GetCornerPositions, whose switch matches only exact multiples of 90; any other
// angle falls to its default and is treated as unturned.
int PieceMover::QuarterTurn() const {
    // Turning groups leave small errors in the angle; the nearest whole degree names the turn.
    float angle = GetTransform().EulerAngles().z;
    int rounded = static_cast<int>(std::nearbyint(angle));
    // Adding 360 before the modulo lifts negative angles into range and folds a full turn back to
    // zero: -90 becomes 270, and 359.8 rounds to 360 and ends as 0.
    return (rounded + 360) % 360;
}

// Width and height in cells as the board sees them: a piece of size 1 by 3 turned by 90 reports 3
// by 1. Without a Piece it counts as a single cell.
glm::vec2 PieceMover::GetRotatedSize() const {
    const Piece* p = piece.Get();
    if (p == nullptr) return glm::vec2(1.0f);
    int q = QuarterTurn();
    if (q == 90 || q == 270) return {std::trunc(p->size.y), std::trunc(p->size.x)};
    return p->size;
}

// Returns the centres of the corner cells in the order lower left, lower right, upper left, upper
// right; corner 0 is the one other code reads as the piece's place. It is more than a getter: it
// also moves the pivot onto the lower left cell, which GetOccupiedPositions depends on. For a
// piece of one cell the four positions coincide.
std::vector<glm::vec3> PieceMover::GetCornerPositions() {
    glm::vec2 rotated = GetRotatedSize();
    float w = rotated.x - 1.0f;
    float h = rotated.y - 1.0f;
    glm::vec3 at = GetTransform().Position();
    float x = at.x, y = at.y;
    // The origin cell is the lowest-left one, wherever the turn has carried the piece's own
    // first cell.
    switch (QuarterTurn()) {
        case 270:
            y -= h;
            break;
        // A piece of size 2 by 3 at (5, 4) turned by 180 has w = 1 and h = 2, so its lower left
        // cell is (4, 2).
        case 180:
            x -= w;
            y -= h;
            break;
        case 90:
            x -= w;
            break;
        default:
            break;
    }

    if (Piece* p = piece.Get()) {
        if (engine::Object* pivot = p->pivot.Get()) {
            engine::Transform& self = GetTransform();
            engine::Transform& pivotTransform = pivot->GetTransform();
            // The piece leaves the pivot before the pivot is moved and straightened, because a
            // child would be carried along. Once the pivot stands on the lower left cell the piece
            // goes back under it.
            self.SetParent(nullptr, true);
            pivotTransform.SetPosition({x, y, 0.0f});
            pivotTransform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            self.SetParent(&pivotTransform, true);
        }
    }
    return {{x, y, 0.0f}, {x + w, y, 0.0f}, {x, y + h, 0.0f}, {x + w, y + h, 0.0f}};
}

// Lists cells column by column from the pivot, so the lower left cell comes first.
// GetCornerPositions must have placed the pivot for the current position and turn, otherwise the
// cells are counted from an old origin. Without a pivot they are counted from the world origin.
std::vector<glm::vec3> PieceMover::GetOccupiedPositions() const {
    glm::vec2 rotated = GetRotatedSize();
    int w = static_cast<int>(rotated.x);
    int h = static_cast<int>(rotated.y);
    glm::vec3 origin(0.0f);
    if (const Piece* p = piece.Get()) {
        if (const engine::Object* pivot = p->pivot.Get()) origin = pivot->GetTransform().Position();
    }
    std::vector<glm::vec3> cells;
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            cells.push_back(origin + glm::vec3(static_cast<float>(i), static_cast<float>(j), 0.0f));
        }
    }
    return cells;
}

// Rebuilds both waypoint lists from where the piece stands, marks the covered waypoints as
// occupied and reparents the piece. The corners must come first, since reading them sets the pivot
// from which the covered cells are counted. Clearing the lists does not clear occupied marks set
// earlier, so a caller that moved the piece has to account for those itself.
void PieceMover::InitializePiece() {
    occupiedWaypoints.clear();
    cornerWaypoints.clear();
    for (const glm::vec3& corner : GetCornerPositions()) {
        WaypointPtr w = PieceUtils::FindNearestWaypoint(corner);
        // Corners sharing a waypoint are stored once: a piece of one cell keeps one entry and a 1
        // by 3 piece two. A corner with no waypoint is skipped, so an index in this list need not
        // match the index of the corner position.
        if (w && !Contains(cornerWaypoints, w)) cornerWaypoints.push_back(w);
    }
    WaypointMaster* master = WaypointMaster::Instance();
    for (const glm::vec3& cell : GetOccupiedPositions()) {
        WaypointPtr w = PieceUtils::FindNearestWaypoint(cell);
        if (!w || Contains(occupiedWaypoints, w)) continue;
        occupiedWaypoints.push_back(w);
        if (master != nullptr) master->SetWaypointOccupied(w, true, piece.Get());
    }
    ParentPiece();
}

// The first covered waypoint, normally that of the lower left cell, speaks for the piece, unless a
// waypoint of a grouped track lies at the same spot.
void PieceMover::ParentPiece() {
    if (occupiedWaypoints.empty()) return;
    const WaypointPtr& first = occupiedWaypoints.front();
    WaypointPtr deciding = first;
    // Where a grouped track crosses a static one the piece rides the group.
    if (WaypointMaster* master = WaypointMaster::Instance()) {
        for (const WaypointPtr& w : master->GetNearbyWaypoints(first, 0.01f)) {
            const SplineObject* so = master->GetSplineByID(w->parentSplineID);
            if (so != nullptr && so->splineGroupType != SplineGroupType::none) {
                deciding = w;
                break;
            }
        }
    }
    CanPieceBeParented(deciding);
}

// Despite the yes-or-no name it returns a track id, or -1. It starts with the tracks of the first
// cell and strikes out those missing from each later cell: cells on tracks {1, 4}, {4} and {4, 7}
// leave 4. If several survive, the first in the first cell's order wins.
int PieceMover::IsPieceFullyOnSpline() const {
    std::vector<WaypointPtr> cells;
    for (const WaypointPtr& w : occupiedWaypoints) {
        if (w && !Contains(cells, w)) cells.push_back(w);
    }
    if (cells.empty()) return -1;
    std::vector<int> shared = GetSplineIndicesAt(cells.front());
    for (size_t k = 1; k < cells.size(); ++k) {
        std::vector<int> here = GetSplineIndicesAt(cells[k]);
        std::erase_if(shared, [&here](int id) {
            return std::find(here.begin(), here.end(), id) == here.end();
        });
        if (shared.empty()) return -1;
    }
    return shared.front();
}

int PieceMover::GroupTrackUnderAllCells() const {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr || occupiedWaypoints.empty()) return -1;
    // The groups whose tracks pass through a cell, each with the first such track found there.
    auto groupsAt = [master](const WaypointPtr& w) {
        std::vector<std::pair<const SplineGroup*, int>> found;
        for (int id : GetSplineIndicesAt(w)) {
            const SplineObject* so = master->GetSplineByID(id);
            if (so == nullptr || so->splineGroupType == SplineGroupType::none) continue;
            const SplineGroup* g = so->currentSplineGroup.Get();
            if (g == nullptr) continue;
            // One entry per group is enough, since the cells are compared by group and the id only
            // serves to reach a track of that group later.
            if (std::none_of(found.begin(), found.end(),
                             [g](const auto& e) { return e.first == g; }))
                found.emplace_back(g, id);
        }
        return found;
    };
    std::vector<std::pair<const SplineGroup*, int>> shared;
    bool first = true;
    for (const WaypointPtr& w : occupiedWaypoints) {
        if (!w) continue;
        std::vector<std::pair<const SplineGroup*, int>> here = groupsAt(w);
        // A flag is needed because an empty shared list is also a real result: if the first cell
        // lies on no group, the list must stay empty and not be refilled from the next cell.
        if (first) {
            shared = here;
            first = false;
            continue;
        }
        // Only the groups are compared, so the id kept is the one from the first cell. With cell A
        // on track 3 and cell B on track 5 of the same group, the result is 3.
        std::erase_if(shared, [&here](const auto& e) {
            return std::none_of(here.begin(), here.end(),
                                [&e](const auto& h) { return h.first == e.first; });
        });
    }
    return shared.empty() ? -1 : shared.front().second;
}

// Chooses the track and applies it at once, returning nothing. A registration with the group
// follows the parenting, and for a chain the choice is then made again for its members together.
void PieceMover::CanPieceBeParented(const WaypointPtr& wp) {
    Piece* p = piece.Get();
    if (p == nullptr || !wp) return;
    // A piece larger than one cell rides a group whenever all its cells lie on the group's
    // tracks, even on two of them (a tall piece on a slider of two rows), as a piece of one cell
    // rides the grouped track where a static one crosses it.
    int id = wp->parentSplineID;
    if (!p->IsOneByOne()) {
        id = GroupTrackUnderAllCells();
        if (id == -1) id = IsPieceFullyOnSpline();
    }
    // No track carries the whole piece, so it goes back among the free pieces and gives up its
    // registration.
    if (id == -1) {
        if (engine::Object* pivot = p->pivot.Get()) {
            pivot->GetTransform().SetParent(PiecesGroup(*p), true);
        }
        p->DeRegisterPieceFromSpline();
        return;
    }
    ParentToSpline(id);

    // A missing chain and an empty one differ here: with no chain only a bead registers, with an
    // empty chain a piece of any type does. A piece that is not a bead but has a filled chain is
    // parented without being registered.
    const auto& chain = p->currentChain;
    bool bead = p->pieceType == PieceType::bead;
    if (!chain) {
        if (bead) p->RegisterPieceOnSplineGroup();
        return;
    }
    if (chain->empty()) {
        p->RegisterPieceOnSplineGroup();
        return;
    }
    if (!bead) return;
    if (chain->size() == 1) {
        p->RegisterPieceOnSplineGroup();
        return;
    }

    // A chain moves as one: it rides the chosen track only when every bead stands on it.
    WaypointMaster* master = WaypointMaster::Instance();
    // Tracks that cross have separate waypoints at the same place, so a bead whose own corner
    // waypoint belongs to another track still counts when a waypoint of the wanted track lies
    // within 0.1 of it.
    auto standsOn = [master, id](const Piece& b) {
        const PieceMover* m = b.pieceMover.Get();
        if (m == nullptr || m->cornerWaypoints.empty() || !m->cornerWaypoints.front()) return false;
        const WaypointPtr& corner = m->cornerWaypoints.front();
        if (corner->parentSplineID == id) return true;
        if (master == nullptr) return false;
        for (const WaypointPtr& w : master->GetNearbyWaypoints(corner, 0.1f)) {
            if (w->parentSplineID == id) return true;
        }
        return false;
    };
    bool all = std::all_of(chain->begin(), chain->end(),
                           [&](const engine::Ref<Piece>& b) { return b && standsOn(*b); });
    int chosen = id;
    // When a bead is off the track, or a member is gone, the chain falls back to the track of the
    // first waypoint found at this spot, which may be the same one again.
    if (!all && master != nullptr) {
        std::vector<WaypointPtr> other = master->GetNearbyWaypoints(wp, 0.01f);
        if (!other.empty()) chosen = other.front()->parentSplineID;
    }
    // The list may change under registration; walk a copy.
    std::vector<engine::Ref<Piece>> members = *chain;
    for (const engine::Ref<Piece>& b : members) {
        Piece* bp = b.Get();
        if (bp == nullptr) continue;
        if (PieceMover* m = bp->pieceMover.Get()) m->ParentToSpline(chosen);
        bp->RegisterPieceOnSplineGroup();
    }
}

// Moves the pivot, and the piece with it as its child. Only a track in a group becomes the parent,
// so that the piece follows when the group moves; a static track or an unknown id puts the piece
// among the free pieces.
void PieceMover::ParentToSpline(int splineIndex) {
    Piece* p = piece.Get();
    if (p == nullptr) return;
    engine::Object* pivot = p->pivot.Get();
    if (pivot == nullptr) return;
    WaypointMaster* master = WaypointMaster::Instance();
    SplineObject* so = master != nullptr ? master->GetSplineByID(splineIndex) : nullptr;
    engine::Transform* parent = so != nullptr && so->splineGroupType != SplineGroupType::none
                                    ? &so->GetTransform()
                                    : PiecesGroup(*p);
    pivot->GetTransform().SetParent(parent, true);
}
