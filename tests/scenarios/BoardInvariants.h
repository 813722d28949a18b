#pragma once
// What must hold of a board at rest, whatever was played on it: the check every scenario runs
// after each settle. An empty text means the board is sound; otherwise the text says what broke,
// with enough of the board to see it.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "driver/Driver.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace board_invariants {

// Closer than this two waypoints are one junction, so two bodies this close share a waypoint.
constexpr float kSamePoint = 0.1f;
// A bumped body may still be nudged this far off its waypoint.
constexpr float kNudge = 0.15f;

inline std::string At(glm::vec3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

inline bool Finite(glm::vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct Body {
    std::string name;
    Piece* piece = nullptr;
    std::string object;  // the name the waypoints know it by
    std::vector<glm::vec3> cells;
    bool shown = true;  // a mini that dropped into its slot hides inside it
};

// The cells a piece covers: up and right of its own first cell, turned with the piece by any
// turning group it rode.
inline std::vector<glm::vec3> CellsOf(const Piece& p) {
    const engine::Transform& t = p.GetTransform();
    const glm::vec3 origin = t.Position();
    const glm::quat turn = t.Rotation();
    std::vector<glm::vec3> cells;
    for (int i = 0; i < static_cast<int>(std::lround(p.size.x)); ++i) {
        for (int j = 0; j < static_cast<int>(std::lround(p.size.y)); ++j) {
            cells.push_back(origin + turn * glm::vec3(i, j, 0));
        }
    }
    return cells;
}

// The ring's piece, on the first child of the level's ring object.
inline Piece* RingOf(LevelDesigner& ld) {
    engine::Object* ring = ld._currentRing.Get();
    if (ring == nullptr || ring->GetTransform().ChildCount() == 0) return nullptr;
    return ring->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>();
}

// The pieces and the ring as they stand, each with the cells it covers; hidden minis come last
// and only the occupancy check looks at them.
inline std::vector<Body> Bodies(LevelDesigner& ld, std::string& fault) {
    std::vector<Body> bodies;
    for (size_t index = 0; index < ld._currentPieces.size(); ++index) {
        Piece* p = ld._currentPieces[index].Get();
        if (p == nullptr) continue;
        const std::string name = "piece " + std::to_string(index);
        if (!Finite(p->GetTransform().Position())) {
            fault = name + " stands nowhere";
            return {};
        }
        const engine::Object* pivot = p->pivot.Get();
        const bool shown = pivot != nullptr && pivot->ActiveInHierarchy();
        bodies.push_back({name, p, p->GetObject().name, CellsOf(*p), shown});
    }
    if (Piece* ring = RingOf(ld)) {
        if (!Finite(ring->GetTransform().Position())) {
            fault = "the ring stands nowhere";
            return {};
        }
        bodies.push_back({"the ring", ring, "Ring", {ring->GetTransform().Position()}, true});
    }
    std::stable_partition(bodies.begin(), bodies.end(), [](const Body& b) { return b.shown; });
    return bodies;
}

inline std::string PiecesText(LevelDesigner& ld) {
    std::string out;
    for (size_t index = 0; index < ld._currentPieces.size(); ++index) {
        const Piece* p = ld._currentPieces[index].Get();
        if (p == nullptr) continue;
        out += " " + std::to_string(index) + ":" + std::string(EnumName(p->pieceType)) +
               At(p->GetTransform().Position());
    }
    if (const Piece* ring = RingOf(ld)) out += " ring" + At(ring->GetTransform().Position());
    return out;
}

inline std::string CellsFault(const std::vector<Body>& bodies, WaypointMaster& master) {
    const std::vector<WaypointPtr> all = master.GetAllWaypoints();
    for (const Body& body : bodies) {
        if (!body.shown) continue;
        const Piece* partner = body.piece->octogonSlotPiece.Get();
        for (glm::vec3 cell : body.cells) {
            const bool held = std::any_of(all.begin(), all.end(), [&](const WaypointPtr& w) {
                const Piece* on = w->piece.Get();
                if (on == nullptr ||
                    glm::distance(glm::vec2(w->position), glm::vec2(cell)) >= kNudge)
                    return false;
                return on->GetObject().name == body.object || on == partner;
            });
            if (!held) return body.name + " holds no waypoint at " + At(cell);
        }
    }
    for (size_t a = 0; a < bodies.size(); ++a) {
        for (size_t b = a + 1; b < bodies.size(); ++b) {
            if (!bodies[a].shown || !bodies[b].shown) continue;
            // A bolt stands in the octogon slot it fills.
            const Piece* pa = bodies[a].piece;
            const Piece* pb = bodies[b].piece;
            if (pa->octogonSlotPiece.Get() == pb) continue;
            for (glm::vec3 ca : bodies[a].cells) {
                for (glm::vec3 cb : bodies[b].cells) {
                    if (glm::distance(glm::vec2(ca), glm::vec2(cb)) < kSamePoint) {
                        return bodies[a].name + " and " + bodies[b].name + " share a waypoint at " +
                               At(ca);
                    }
                }
            }
        }
    }
    // No waypoint is held for a piece that is elsewhere: its occupant covers it (a mini hidden
    // in its slot still covers the slot's cell).
    for (const WaypointPtr& w : all) {
        if (!w->occupied) continue;
        const Piece* on = w->piece.Get();
        auto body = std::find_if(bodies.begin(), bodies.end(),
                                 [on](const Body& b) { return b.piece == on; });
        if (body == bodies.end()) continue;
        const bool covers = std::any_of(body->cells.begin(), body->cells.end(), [&](glm::vec3 c) {
            return glm::distance(glm::vec2(c), glm::vec2(w->position)) < kNudge;
        });
        if (!covers) return "the waypoint at " + At(w->position) + " is held for " + body->name;
    }
    return "";
}

// The group whose tracks carry a piece: the one above its pivot.
inline SplineGroup* GroupAbove(const Piece& p) {
    engine::Object* pivot = p.pivot.Get();
    engine::Transform* parent = pivot != nullptr ? pivot->GetTransform().Parent() : nullptr;
    return parent != nullptr ? parent->GetObject().GetComponentInParent<SplineGroup>() : nullptr;
}

// The groups whose tracks pass through a waypoint: its own and those of the waypoints at that
// very point, as the pieces' own parenting sees a junction.
inline std::set<const SplineGroup*> GroupsAt(const WaypointPtr& at,
                                             const std::vector<WaypointPtr>& all,
                                             WaypointMaster& master, float reach = 0.01f) {
    std::set<const SplineGroup*> groups;
    for (const WaypointPtr& w : all) {
        if (glm::distance(w->position, at->position) >= reach) continue;
        const SplineObject* track = master.GetSplineByID(w->parentSplineID);
        if (track != nullptr && track->currentSplineGroup) {
            groups.insert(track->currentSplineGroup.Get());
        }
    }
    return groups;
}

// Groups at rest stand on the grid, and carry exactly the pieces registered on them: every
// piece whose cells all lie on a group's tracks, and no other.
inline std::string GroupsFault(LevelDesigner& ld, const std::vector<Body>& bodies,
                               WaypointMaster& master) {
    std::vector<const SplineGroup*> groups;
    for (const engine::Ref<RotatableSplineGroup>& ref : ld._currentRotationPivots) {
        const RotatableSplineGroup* g = ref.Get();
        if (g == nullptr) continue;
        groups.push_back(g);
        const float angle = g->Angle();
        const float off = std::fabs(angle - 90.0f * std::round(angle / 90.0f));
        if (off > 0.01f || g->IsRotating()) {
            return "a turning group rests at " + std::to_string(angle) + " degrees";
        }
    }
    for (const engine::Ref<SlidingSplineGroup>& ref : ld._currentSlideablePivots) {
        const SlidingSplineGroup* g = ref.Get();
        if (g == nullptr) continue;
        groups.push_back(g);
        const glm::vec3 at = g->GetTransform().Position();
        const float axis = g->isHorizontal ? at.x : at.y;
        const float lo = std::min(g->isHorizontal ? g->pointA.x : g->pointA.y,
                                  g->isHorizontal ? g->pointB.x : g->pointB.y);
        const float hi = std::max(g->isHorizontal ? g->pointA.x : g->pointA.y,
                                  g->isHorizontal ? g->pointB.x : g->pointB.y);
        if (std::fabs(axis - std::round(axis)) > 1e-3f || axis < lo - 1e-3f || axis > hi + 1e-3f ||
            g->IsSliding()) {
            return "a sliding group rests at " + At(at);
        }
    }
    const std::vector<WaypointPtr> all = master.GetAllWaypoints();
    for (const Body& body : bodies) {
        if (!body.shown) continue;
        const Piece& p = *body.piece;
        const SplineGroup* above = GroupAbove(p);
        int listed = 0;
        for (const SplineGroup* g : groups) {
            const auto n =
                std::count_if(g->registeredPieces.begin(), g->registeredPieces.end(),
                              [&p](const engine::Ref<Piece>& r) { return r.Get() == &p; });
            if (n > 1) return body.name + " is registered twice on one group";
            if (n == 1 && g != above) return body.name + " is registered on a group it is not on";
            listed += static_cast<int>(n);
        }
        if (above != nullptr && (listed != 1 || p.currentSplineGroup.Get() != above)) {
            return body.name + " rides a group it is not registered on";
        }
        // A chain rides one track as a whole, so a chained bead may stand off its group.
        const bool chained = p.currentChain && p.currentChain->size() > 1;
        // The cells as the piece holds them (that they are where it stands is checked above).
        const PieceMover* mover = p.pieceMover.Get();
        if (mover == nullptr || mover->occupiedWaypoints.empty()) continue;
        // The groups under every cell, within `reach` of each.
        auto groupsUnderAll = [&](float reach) {
            std::set<const SplineGroup*> under =
                GroupsAt(mover->occupiedWaypoints.front(), all, master, reach);
            for (const WaypointPtr& cell : mover->occupiedWaypoints) {
                std::set<const SplineGroup*> here = GroupsAt(cell, all, master, reach);
                std::erase_if(under, [&here](const SplineGroup* g) { return here.count(g) == 0; });
            }
            return under;
        };
        const std::set<const SplineGroup*> under = groupsUnderAll(0.01f);
        // A rider's cell may be a junction a hair off the grid (a piece resting at a curve's
        // end), which the track model makes one place with all within its reach: the group's
        // track there holds it.
        if (above != nullptr && !chained && under.count(above) == 0 &&
            groupsUnderAll(mover->occupiedWaypoints.front()->junctionThreshold).count(above) == 0) {
            return body.name + " rides a group that does not hold its cells";
        }
        if (above == nullptr && !chained && !under.empty()) {
            return body.name + " lies on a group's tracks but does not ride it";
        }
    }
    return "";
}

// Whether two waypoints are neighbours along a track, directly or through a junction, where the
// waypoints of two tracks stand at one point.
inline bool NeighboursAlongTrack(const WaypointPtr& a, const WaypointPtr& b) {
    auto samePoint = [](const WaypointPtr& x, const WaypointPtr& y) {
        return x != nullptr && y != nullptr && glm::distance(x->position, y->position) < kSamePoint;
    };
    auto stepsOf = [](const WaypointPtr& w) {
        std::vector<WaypointPtr> out = {w->previousWaypoint.Get(), w->nextWaypoint.Get()};
        for (const WaypointLink& o : w->overlappingWaypoints) {
            if (WaypointPtr other = o.Get()) {
                out.push_back(other->previousWaypoint.Get());
                out.push_back(other->nextWaypoint.Get());
            }
        }
        return out;
    };
    for (const WaypointPtr& s : stepsOf(a)) {
        if (samePoint(s, b)) return true;
    }
    return false;
}

// Whether two beads' waypoints hang together as a chain's do: neighbours along a track, or one
// unit apart across the tracks, as a chain moved sideways onto parallel tracks lies and as the
// sideways chain search finds it.
inline bool ChainNeighbours(const WaypointPtr& a, const WaypointPtr& b) {
    if (NeighboursAlongTrack(a, b)) return true;
    const glm::vec2 d = glm::abs(glm::vec2(b->position - a->position));
    return (d.x < 0.05f && std::fabs(d.y - 1.0f) < 0.05f) ||
           (d.y < 0.05f && std::fabs(d.x - 1.0f) < 0.05f);
}

inline std::string ChainsFault(LevelDesigner& ld) {
    std::map<const Piece*, int> chainsOf;
    for (size_t c = 0; c < ld.beadChains.size(); ++c) {
        const auto& chain = ld.beadChains[c];
        if (!chain) continue;
        std::set<const Piece*> seen;
        for (const engine::Ref<Piece>& ref : *chain) {
            const Piece* bead = ref.Get();
            if (bead == nullptr) continue;
            if (!seen.insert(bead).second) {
                return "chain " + std::to_string(c) + " lists a bead twice";
            }
            if (++chainsOf[bead] > 1) {
                return "the bead at " + At(bead->GetTransform().Position()) + " is in two chains";
            }
            if (bead->currentChain != chain) {
                return "the bead at " + At(bead->GetTransform().Position()) +
                       " does not hold the chain that lists it";
            }
        }
        // The beads of a chain hang together: every bead reaches every other through
        // neighbours.
        std::vector<const Piece*> beads(seen.begin(), seen.end());
        auto corner = [](const Piece* p) -> WaypointPtr {
            if (!p->pieceMover || p->pieceMover->cornerWaypoints.empty()) return nullptr;
            return p->pieceMover->cornerWaypoints[0];
        };
        for (const Piece* p : beads) {
            if (corner(p) == nullptr) {
                return "the chained bead at " + At(p->GetTransform().Position()) +
                       " stands on no waypoint";
            }
        }
        if (beads.size() < 2) continue;
        std::vector<const Piece*> reached = {beads.front()};
        for (size_t k = 0; k < reached.size(); ++k) {
            for (const Piece* p : beads) {
                if (std::find(reached.begin(), reached.end(), p) == reached.end() &&
                    ChainNeighbours(corner(reached[k]), corner(p))) {
                    reached.push_back(p);
                }
            }
        }
        if (reached.size() != beads.size()) {
            std::string where;
            for (const Piece* p : beads) where += " " + At(p->GetTransform().Position());
            return "chain " + std::to_string(c) + " falls apart:" + where;
        }
    }
    // Every chain a piece holds is one the level knows (a piece outside chains holds an empty
    // list or none).
    for (const engine::Ref<Piece>& ref : ld._currentPieces) {
        const Piece* p = ref.Get();
        if (p != nullptr && p->currentChain && !p->currentChain->empty() &&
            chainsOf.count(p) == 0) {
            return "the bead at " + At(p->GetTransform().Position()) +
                   " holds a chain the level does not list";
        }
    }
    return "";
}

inline std::string LinksFault(LevelDesigner& ld) {
    std::map<const std::vector<engine::Ref<Piece>>*, int> linksOf;
    for (const engine::Ref<BeadLinkSpline>& ref : ld.beadLinksList) {
        BeadLinkSpline* link = ref.Get();
        if (link == nullptr || link->GetObject().IsDestroyed()) {
            return "the level lists a link that is gone";
        }
        engine::Object* a = link->beadA.Get();
        engine::Object* b = link->beadB.Get();
        if (a == nullptr || b == nullptr) return "a link misses a bead";
        const engine::MeshFilter* filter = link->GetObject().GetComponent<engine::MeshFilter>();
        if (filter == nullptr || filter->mesh == nullptr || filter->mesh->positions.empty() ||
            filter->mesh->indices.empty()) {
            return "the link between " + At(a->GetTransform().Position()) + " and " +
                   At(b->GetTransform().Position()) + " has an empty mesh";
        }
        for (const glm::vec3& v : filter->mesh->positions) {
            if (!Finite(v)) return "a link's mesh holds a point that is no number";
        }
        const Piece* pa = a->GetComponentInParent<Piece>();
        const Piece* pb = b->GetComponentInParent<Piece>();
        if (pa == nullptr || pb == nullptr || !pa->currentChain ||
            pa->currentChain != pb->currentChain) {
            return "a link joins beads of two chains";
        }
        ++linksOf[pa->currentChain.get()];
    }
    // An inner and an outer link for each pair of neighbours, and none left over.
    for (const auto& chain : ld.beadChains) {
        if (!chain) continue;
        const int want = 2 * (static_cast<int>(chain->size()) - 1);
        if (linksOf[chain.get()] != want) {
            return "a chain of " + std::to_string(chain->size()) + " beads has " +
                   std::to_string(linksOf[chain.get()]) + " links";
        }
    }
    return "";
}

// The board's invariants on a runtime whose game scene is at rest.
inline std::string BoardFault(engine::Runtime& rt) {
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>();
    WaypointMaster* master = WaypointMaster::Instance();
    if (ld == nullptr || master == nullptr) return "the scene has no board";
    std::string fault;
    const std::vector<Body> bodies = Bodies(*ld, fault);
    if (fault.empty()) fault = CellsFault(bodies, *master);
    // The celebration of a win spins the groups and pushes the pieces about.
    const GameManager* gm = rt.FindObjectOfType<GameManager>();
    if (fault.empty() && (gm == nullptr || !gm->win)) fault = GroupsFault(*ld, bodies, *master);
    if (fault.empty()) fault = ChainsFault(*ld);
    if (fault.empty()) fault = LinksFault(*ld);
    return fault.empty() ? "" : fault + "; pieces:" + PiecesText(*ld);
}

inline bool GroupShakes(engine::Runtime& rt) {
    for (const SplineGroup* g : rt.FindObjectsOfType<SplineGroup>()) {
        if (g->animator && g->animator->IsPlaying()) return true;
    }
    return false;
}

// Settles the driver's game and checks it: the board back in play (or won), no move that ran
// into its loop guard, and the board's invariants. A won board settles on the next level, on
// the rate-us question over the won board (whose pieces have flown off: nothing to check) or
// home in the menu; the last level's win runs through the end card first. The lines that moved
// time on are added to `replay` when one is given.
inline std::string SettledFault(torvy::drive::Driver& driver, std::string* replay = nullptr) {
    using nlohmann::json;
    const json settle = {{"cmd", "settle"}, {"max_seconds", 20}};
    json settled = driver.Execute(settle);
    if (replay != nullptr) *replay += settle.dump() + "\n";
    if (!settled["ok"].get<bool>()) return "settle: " + settled.dump();
    // A locked group's refusal shakes its tracks and pieces for a moment: the board is at rest
    // once it has ended.
    int shaken = 0;
    for (; shaken < 60 && GroupShakes(*driver.GetRuntime()); ++shaken) {
        driver.Execute({{"cmd", "step"}, {"frames", 1}});
    }
    if (replay != nullptr && shaken > 0) {
        *replay += json({{"cmd", "step"}, {"frames", shaken}}).dump() + "\n";
    }
    json state = driver.Execute({{"cmd", "state"}});
    const bool game = state["scene"] == "Game";
    const bool won = game && state["win"].get<bool>();
    if (game && state["board_state"] != "play" && !won) {
        return "the board rests in " + state["board_state"].dump();
    }
    json log = driver.Execute({{"cmd", "log"}});
    for (const json& line : log["lines"]) {
        if (line["text"].get<std::string>().find("LoopGuard tripped") != std::string::npos) {
            return "log: " + line.dump();
        }
    }
    if (!game || won) return "";
    engine::Runtime* rt = driver.GetRuntime();
    return rt == nullptr ? "no game runs" : BoardFault(*rt);
}

}  // namespace board_invariants
