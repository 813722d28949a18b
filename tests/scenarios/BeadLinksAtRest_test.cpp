// Bead links as a player sees them once the board has settled: a bead swiped into a chain lands
// with an overshoot, and the chain it hits is nudged; the links made by the join must end on the
// beads where they come to rest, not where the landing threw them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "game/LevelDesigner.h"
#include "scenarios/BeadLevels.h"
#include "scenarios/BoardInvariants.h"
#include "scenarios/DriverScenario.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"

namespace bead_links_at_rest_test {
namespace {

using nlohmann::json;

using bead_levels::Bead;
using bead_levels::Track;

// A row of beads on one straight track, the ring and its goal on a track of their own.
json Row(const std::vector<glm::vec2>& beads, glm::vec2 from, glm::vec2 to) {
    json pieces = json::array();
    for (glm::vec2 b : beads) pieces.push_back(Bead(b));
    return {{"levelName", "Links at rest"},
            {"ringLoc", {0, 4, 0}},
            {"goalLoc", {2, 4, -1}},
            {"splineInfoList", json::array({Track(from, to), Track({0, 4}, {2, 4})})},
            {"piecesList", pieces}};
}

// Where a link's mesh lies, measured on the mesh itself: its ends along the line between its
// beads and its middle.
struct LinkExtent {
    glm::vec3 from{0.0f}, to{0.0f};  // the beads' centres, moved to the link's depth
    float lowest = 0.0f, highest = 0.0f;
    glm::vec3 middle{0.0f};
    size_t points = 0;
};

LinkExtent Measure(const BeadLinkSpline& link) {
    LinkExtent e;
    const float depth = link.isInner ? link.innerOffset : link.outerOffset;
    e.from = link.beadA->GetTransform().Position() + glm::vec3(0, 0, depth);
    e.to = link.beadB->GetTransform().Position() + glm::vec3(0, 0, depth);
    const auto* filter = link.GetObject().GetComponent<engine::MeshFilter>();
    if (filter == nullptr || filter->mesh == nullptr) return e;
    const glm::mat4 toWorld = link.GetTransform().LocalToWorldMatrix();
    const glm::vec3 axis = glm::normalize(e.to - e.from);
    e.lowest = INFINITY;
    e.highest = -INFINITY;
    for (const glm::vec3& local : filter->mesh->positions) {
        const glm::vec3 p(toWorld * glm::vec4(local, 1.0f));
        const float along = glm::dot(p - e.from, axis);
        e.lowest = std::min(e.lowest, along);
        e.highest = std::max(e.highest, along);
        e.middle += p;
    }
    e.points = filter->mesh->positions.size();
    if (e.points > 0) e.middle /= static_cast<float>(e.points);
    return e;
}

class BeadLinksAtRest : public DriverScenario {
  protected:
    LevelDesigner& Designer() {
        LevelDesigner* ld = driver.GetRuntime()->FindObjectOfType<LevelDesigner>();
        EXPECT_NE(ld, nullptr);
        return *ld;
    }

    std::vector<const BeadLinkSpline*> Links() {
        std::vector<const BeadLinkSpline*> out;
        for (const auto& ref : Designer().beadLinksList) {
            if (ref) out.push_back(ref.Get());
        }
        return out;
    }

    std::vector<uint64_t> MeshVersions() {
        std::vector<uint64_t> out;
        for (const BeadLinkSpline* link : Links()) {
            const auto* filter = link->GetObject().GetComponent<engine::MeshFilter>();
            out.push_back(filter != nullptr && filter->mesh ? filter->mesh->version : 0);
        }
        return out;
    }

    // Every link's mesh spans exactly the segment between its beads' centres as they stand.
    void ExpectLinksOnTheirBeads(const std::string& when) {
        for (const BeadLinkSpline* link : Links()) {
            const LinkExtent e = Measure(*link);
            SCOPED_TRACE(when + (link->isInner ? ": inner link from " : ": outer link from ") +
                         board_invariants::At(e.from) + " to " + board_invariants::At(e.to));
            ASSERT_GT(e.points, 0u);
            const float length = glm::length(e.to - e.from);
            EXPECT_NEAR(e.lowest, 0.0f, 0.02f) << "the link's end at its first bead";
            EXPECT_NEAR(e.highest, length, 0.02f) << "the link's end at its second bead";
            const glm::vec3 mid = 0.5f * (e.from + e.to);
            EXPECT_NEAR(e.middle.x, mid.x, 0.01f);
            EXPECT_NEAR(e.middle.y, mid.y, 0.01f);
        }
    }
};

// Regression: the links a join makes were laid while the moving bead stood in its overshoot and
// the hit bead was about to be nudged, and stayed there once both came back to rest.
TEST_F(BeadLinksAtRest, LinksAJoinMakesEndOnTheBeadsWhereTheyComeToRest) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> beads;
        glm::vec2 from, to;
        int swiped;
        const char* dir;
        size_t links;
    };
    const std::vector<Case> cases = {
        // A lone bead runs west into a chain of two and is the third bead of the chain.
        {"a bead into a chain", {{0, 0}, {1, 0}, {4, 0}}, {0, 0}, {4, 0}, 2, "W", 4},
        // Two lone beads on a column: the upper one comes down onto the lower one.
        {"a bead into a bead", {{0, 0}, {0, 3}}, {0, 0}, {0, 3}, 1, "S", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Do({{"cmd", "level"}, {"level", Row(c.beads, c.from, c.to)}});
        ExpectLinksOnTheirBeads("at the start");
        Do({{"cmd", "swipe"}, {"piece", c.swiped}, {"dir", c.dir}});
        ASSERT_EQ(board_invariants::SettledFault(driver), "");
        Do({{"cmd", "step"}, {"frames", 30}});
        ASSERT_EQ(Links().size(), c.links) << "the beads joined";
        ExpectLinksOnTheirBeads("after the join");
    }
}

// The links follow their beads without being rebuilt every frame: once the board rests, their
// meshes stay as they are; a bead that moves again takes its links along.
TEST_F(BeadLinksAtRest, LinksAtRestAreNotRebuiltAndFollowTheNextMove) {
    Do({{"cmd", "level"}, {"level", Row({{0, 0}, {1, 0}, {4, 0}}, {0, 0}, {6, 0})}});
    Do({{"cmd", "swipe"}, {"piece", 2}, {"dir", "W"}});
    ASSERT_EQ(board_invariants::SettledFault(driver), "");
    Do({{"cmd", "step"}, {"frames", 30}});
    const std::vector<uint64_t> settled = MeshVersions();
    ASSERT_EQ(settled.size(), 4u);
    Do({{"cmd", "step"}, {"frames", 120}});
    EXPECT_EQ(MeshVersions(), settled) << "links at rest were rebuilt";

    // The whole chain runs east to the track's end; every link comes along.
    Do({{"cmd", "swipe"}, {"piece", 0}, {"dir", "E"}});
    ASSERT_EQ(board_invariants::SettledFault(driver), "");
    Do({{"cmd", "step"}, {"frames", 30}});
    EXPECT_NEAR(Designer()._currentPieces.at(0)->GetTransform().Position().x, 4.0f, 1e-3f);
    ExpectLinksOnTheirBeads("after the chain moved");
    const std::vector<uint64_t> moved = MeshVersions();
    Do({{"cmd", "step"}, {"frames", 60}});
    EXPECT_EQ(MeshVersions(), moved) << "links at rest were rebuilt";
}

}  // namespace
}  // namespace bead_links_at_rest_test
