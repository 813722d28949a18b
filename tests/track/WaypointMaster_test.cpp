/*
 * Exercises the waypoint registry through its proximity queries, junction detection, occupying and
 * freeing, removal and single instance. Most tests lay tracks with the fixture's helper, which
 * registers a spline and then its linked chain of waypoints. Junctions are not marked by
 * registering: detection has to be run for a track before its waypoints count as one. Tests fetch
 * waypoints back by track id and position in that track, and compare them as objects, not by
 * place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "pieces/Piece.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace waypoint_master_test {
namespace {

using engine::LogLevel;

class WaypointMasterTest : public ::testing::Test {
  protected:
    WaypointMasterTest() : master(rt.CreateObject("Waypoints").AddComponent<WaypointMaster>()) {}

    // A registered track with waypoints at the given points.
    SplineObject& Track(int id, const std::vector<glm::vec3>& points) {
        SplineObject& track = rt.CreateObject("Spline").AddComponent<SplineObject>();
        // The id has to be set before registering, since RegisterSpline is given only the track
        // and GetSplineByID must find it under this number.
        track.splineIndex = id;
        master.RegisterSpline(&track);
        std::vector<WaypointPtr> chain = MakeWaypointChain(points, id);
        for (size_t k = 0; k < chain.size(); ++k) {
            // The ends of the chain get a null neighbour. With three points, the middle waypoint
            // links to 0 and 2, and waypoint 0 has no previous one.
            chain[k]->SetNeighbors(k > 0 ? chain[k - 1] : nullptr,
                                   k + 1 < chain.size() ? chain[k + 1] : nullptr);
        }
        // Laying a second track with an id already in use adds to that id's waypoints instead of
        // replacing them.
        master.RegisterWaypoints(chain);
        return track;
    }

    Piece& MakePiece(PieceType type, PieceShape shape) {
        Piece& p = rt.CreateObject("Piece").AddComponent<Piece>();
        p.pieceType = type;
        p.pieceShape = shape;
        return p;
    }

    // The index counts within one track, in registration order, and not over the whole registry.
    // An index past the end throws, which fails the test.
    WaypointPtr At(int id, int index) const { return master.GetWaypointsForSpline(id).at(index); }

    // Two crossing tracks meeting at (1, 0) and (1, 0.05), detected on both sides.
    void Crossing() {
        Track(0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        Track(1, {{1, 0.05f, 0}, {1, 1, 0}});
        // Detection marks only the track it is given, so both calls are needed before waypoint 1
        // of track 0 and waypoint 0 of track 1, 0.05 apart, know each other.
        master.DetectJunctions(master.GetSplineByID(0));
        master.DetectJunctions(master.GetSplineByID(1));
    }

    // Must stay declared before master: members are initialised in declaration order, and the
    // constructor creates the registry through rt.
    engine::Runtime rt;
    WaypointMaster& master;
};

TEST_F(WaypointMasterTest, NearQueriesAreStrictAndClosenessInclusive) {
    // 0.25 and 0.5 are exact in binary, so the distance equals the threshold exactly.
    Track(0, {{0, 0, 0}, {0.25f, 0, 0}, {0, 0.5f, 0}});
    const glm::vec3 origin(0, 0, 0);
    struct Case {
        float threshold;
        size_t nearCount;
    };
    // The waypoint at the origin, at distance 0, is in each count. Threshold 0.25 leaves out the
    // one at exactly 0.25, a slightly larger threshold takes it in, 0.5 still leaves out the one
    // at 0.5, and 0.6 finds all three.
    for (Case c : {Case{0.25f, 1}, Case{0.2500001f, 2}, Case{0.5f, 2}, Case{0.6f, 3}}) {
        EXPECT_EQ(master.GetNearbyWaypointsFromPosition(origin, c.threshold).size(), c.nearCount)
            << "threshold " << c.threshold;
    }
    EXPECT_TRUE(WaypointMaster::AreWaypointsClose(origin, {0.25f, 0, 0}, 0.25f));
    EXPECT_FALSE(WaypointMaster::AreWaypointsClose(origin, {0.25f, 0, 0}, 0.2499f));
    // Distances are three-dimensional.
    EXPECT_FALSE(WaypointMaster::AreWaypointsClose(origin, {0, 0, 0.3f}, 0.25f));
}

TEST_F(WaypointMasterTest, NearbyWaypointsLeaveOutTheObjectButNotATwinAtItsPlace) {
    Track(0, {{1, 1, 0}, {3, 3, 0}});
    Track(1, {{1, 1, 0}});
    WaypointPtr w = At(0, 0);
    // The other track's waypoint lies at distance 0 and is still returned, so the query leaves out
    // w by identity and not by position.
    std::vector<WaypointPtr> near = master.GetNearbyWaypoints(w, 0.1f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], At(1, 0));
    EXPECT_EQ(std::count(near.begin(), near.end(), w), 0);
}

TEST_F(WaypointMasterTest, JunctionNeedsADistanceStrictlyBelowTheThreshold) {
    struct Case {
        float gap;
        bool junction;
    };
    // Gaps along z, where 0.1f itself is the float nearest 0.1.
    for (Case c : {Case{0.1f, false}, Case{0.0999f, true}, Case{0.0f, true}, Case{0.2f, false}}) {
        // Without this, waypoints of earlier rounds would pile up under ids 0 and 1, and At(0, 0)
        // would keep returning the one from the first round.
        master.ClearAllWaypoints();
        Track(0, {{5, 5, 0}, {6, 5, 0}});
        Track(1, {{5, 5, c.gap}, {5, 6, 0}});
        master.DetectJunctions(master.GetSplineByID(0));
        master.DetectJunctions(master.GetSplineByID(1));
        WaypointPtr a = At(0, 0);
        WaypointPtr b = At(1, 0);
        EXPECT_EQ(a->isJunction, c.junction) << "gap " << c.gap;
        EXPECT_EQ(b->isJunction, c.junction) << "gap " << c.gap;
        if (c.junction) {
            ASSERT_EQ(a->overlappingWaypoints.size(), 1u);
            ASSERT_EQ(b->overlappingWaypoints.size(), 1u);
            EXPECT_TRUE(a->overlappingWaypoints[0] == b);
            EXPECT_TRUE(b->overlappingWaypoints[0] == a);
        }
        // The second waypoint of track 0 is a whole unit from its nearest neighbour, so it stays
        // plain whatever the gap.
        EXPECT_FALSE(At(0, 1)->isJunction);
    }
}

TEST_F(WaypointMasterTest, DetectionMarksOnlyTheTrackPassedIn) {
    Track(0, {{0, 0, 0}, {1, 0, 0}});
    Track(1, {{1, 0, 0}, {1, 1, 0}});
    master.DetectJunctions(master.GetSplineByID(0));
    EXPECT_TRUE(At(0, 1)->isJunction);
    EXPECT_FALSE(At(1, 0)->isJunction);
    // Detecting again gives the same overlap list, not a doubled one.
    master.DetectJunctions(master.GetSplineByID(0));
    EXPECT_EQ(At(0, 1)->overlappingWaypoints.size(), 1u);
}

TEST_F(WaypointMasterTest, WaypointsOfOneTrackCloseTogetherAreJunctionsToo) {
    // A loop closing on itself.
    Track(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0.05f, 0}});
    // The first and last waypoints are 0.05 apart, while the second is about a unit from its
    // nearest neighbour. That it stays plain also shows that a waypoint does not count as its own
    // partner.
    master.DetectJunctions(master.GetSplineByID(0));
    EXPECT_TRUE(At(0, 0)->isJunction);
    EXPECT_TRUE(At(0, 3)->isJunction);
    EXPECT_FALSE(At(0, 1)->isJunction);
}

TEST_F(WaypointMasterTest, StackedJunctionWaypointsAreTakenAndFreedTogether) {
    Crossing();
    Piece& piece = MakePiece(PieceType::normal, PieceShape::square);
    // Only one of the two stacked waypoints is named here; the other is reached through the
    // overlap that detection recorded. The rest of both tracks must stay free.
    master.SetWaypointOccupied(At(0, 1), true, &piece);
    for (const WaypointPtr& w : {At(0, 1), At(1, 0)}) {
        EXPECT_TRUE(w->occupied);
        EXPECT_EQ(w->piece.Get(), &piece);
    }
    EXPECT_FALSE(At(0, 0)->occupied);
    EXPECT_FALSE(At(1, 1)->occupied);

    // Freed from the other track's side.
    master.SetWaypointOccupied(At(1, 0), false, nullptr);
    for (const WaypointPtr& w : {At(0, 1), At(1, 0)}) {
        EXPECT_FALSE(w->occupied);
        EXPECT_EQ(w->piece.Get(), nullptr);
    }
}

TEST_F(WaypointMasterTest, AWaypointOffAJunctionTakesOnlyItself) {
    Track(0, {{0, 0, 0}, {1, 0, 0}});
    // Near, but the partner is no junction: its flag is what counts.
    Track(1, {{0, 0.05f, 0}});
    Piece& piece = MakePiece(PieceType::normal, PieceShape::circle);
    // Detection is never run in this test, so neither waypoint is flagged as a junction although
    // they lie only 0.05 apart.
    master.SetWaypointOccupied(At(0, 0), true, &piece);
    EXPECT_TRUE(At(0, 0)->occupied);
    EXPECT_FALSE(At(1, 0)->occupied);
}

TEST_F(WaypointMasterTest, OctogonSlotKeepsItsWaypointWhilePartnersFollowTheRequest) {
    Crossing();
    Piece& slot = MakePiece(PieceType::slot, PieceShape::octogon);
    Piece& bolt = MakePiece(PieceType::normal, PieceShape::octogon);
    master.SetWaypointOccupied(At(1, 0), true, &slot);
    // The steps below rely on the slot holding both stacked waypoints, so the test stops here if
    // occupying one did not reach the other.
    ASSERT_EQ(At(0, 1)->piece.Get(), &slot);

    // Occupying the slot's waypoint changes nothing on it...
    WaypointPtr held = At(0, 1);
    master.SetWaypointOccupied(held, true, &bolt);
    EXPECT_EQ(held->piece.Get(), &slot);
    EXPECT_EQ(At(1, 0)->piece.Get(), &slot);

    // ...and freeing a partner frees neither while the slot holds both.
    master.SetWaypointOccupied(At(1, 0), false, nullptr);
    EXPECT_TRUE(held->occupied);
    EXPECT_EQ(held->piece.Get(), &slot);
}

TEST_F(WaypointMasterTest, FreeingAJunctionSparesOnlyThePartnerHeldByAnOctogonSlot) {
    Track(0, {{0, 0, 0}, {1, 0, 0}});
    Track(1, {{1, 0.02f, 0}, {1, 1, 0}});
    Track(2, {{1, -0.02f, 0}, {1, -1, 0}});
    // The three waypoints near (1, 0) are at most 0.04 apart, so after all three calls each has
    // the other two as partners.
    for (int id : {0, 1, 2}) master.DetectJunctions(master.GetSplineByID(id));
    Piece& slot = MakePiece(PieceType::slot, PieceShape::octogon);
    Piece& other = MakePiece(PieceType::slot, PieceShape::pentagon);
    master.SetWaypointOccupied(At(0, 1), true, &other);
    // Written directly, because SetWaypointOccupied would reach the partners as well, and the test
    // needs one junction held by two different pieces. Both fields are set to match what occupying
    // leaves behind.
    At(2, 0)->piece = &slot;
    At(2, 0)->occupied = true;

    master.SetWaypointOccupied(At(0, 1), false, nullptr);
    EXPECT_FALSE(At(0, 1)->occupied);
    EXPECT_FALSE(At(1, 0)->occupied);  // a pentagon slot is no exception
    EXPECT_TRUE(At(2, 0)->occupied);
    EXPECT_EQ(At(2, 0)->piece.Get(), &slot);
}

TEST_F(WaypointMasterTest, UnregisteredWaypointsAreLeftAlone) {
    Track(0, {{0, 0, 0}, {1, 0, 0}});
    WaypointPtr stale = At(0, 0);
    master.ClearAllWaypoints();
    Piece& piece = MakePiece(PieceType::normal, PieceShape::square);
    // The shared pointer keeps the waypoint alive after the clear, but the registry no longer
    // lists it, so all three setters must ignore it.
    master.SetWaypointOccupied(stale, true, &piece);
    master.SetWayPointGoal(stale);
    master.SetWayPointJunction(stale);
    EXPECT_FALSE(stale->occupied);
    EXPECT_FALSE(stale->isGoal);
    EXPECT_FALSE(stale->isJunction);
    // A copy at the same place is another object.
    auto twin = std::make_shared<Waypoint>(glm::vec3(0, 0, 0), 0, 0);
    Track(0, {{0, 0, 0}});
    master.SetWayPointGoal(twin);
    EXPECT_FALSE(At(0, 0)->isGoal);
    master.SetWayPointGoal(At(0, 0));
    EXPECT_TRUE(At(0, 0)->isGoal);
}

TEST_F(WaypointMasterTest, AWaypointKeptAfterAClearStillReachesItsNeighbours) {
    Track(0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    WaypointPtr kept = At(0, 1);
    // From here the test itself holds only the middle waypoint, so both neighbours have to stay
    // reachable through its links.
    master.ClearAllWaypoints();
    EXPECT_TRUE(master.GetAllWaypoints().empty());
    ASSERT_TRUE(kept->nextWaypoint);
    ASSERT_TRUE(kept->previousWaypoint);
    EXPECT_EQ(kept->nextWaypoint.Get()->position, glm::vec3(2, 0, 0));
    EXPECT_EQ(kept->previousWaypoint.Get()->index, 0);
}

TEST_F(WaypointMasterTest, WaypointsAreSelectedByTrackInRegistrationOrder) {
    Track(3, {{0, 0, 0}, {1, 0, 0}});
    Track(4, {{0, 5, 0}});
    Track(3, {{2, 0, 0}});
    std::vector<WaypointPtr> three = master.GetWaypointsForSpline(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2]->position, glm::vec3(2, 0, 0));
    EXPECT_TRUE(master.GetWaypointsForSpline(9).empty());

    master.RemoveWaypointsFromSpline(3);
    ASSERT_EQ(master.GetAllWaypoints().size(), 1u);
    EXPECT_EQ(master.GetAllWaypoints()[0]->parentSplineID, 4);
    // Removing an id that has no waypoints changes nothing.
    master.RemoveWaypointsFromSpline(9);
    EXPECT_EQ(master.GetAllWaypoints().size(), 1u);

    // Queries hand out copies.
    master.GetAllWaypoints().clear();
    EXPECT_EQ(master.allWaypoints.size(), 1u);
}

TEST_F(WaypointMasterTest, TrackIndexOutlivesWaypointClearsAndKeepsTheLaterOfTwoIds) {
    SplineObject& first = Track(2, {{0, 0, 0}});
    EXPECT_EQ(master.GetSplineByID(2), &first);
    SplineObject& second = Track(2, {{1, 0, 0}});
    EXPECT_EQ(master.GetSplineByID(2), &second);

    // The track index is kept apart from the waypoint list: clearing the waypoints leaves it
    // alone, and only RemoveSpline drops an entry.
    master.ClearAllWaypoints();
    EXPECT_EQ(master.GetSplineByID(2), &second);
    master.RemoveSpline(2);
    master.RemoveSpline(7);
    EXPECT_EQ(master.GetSplineByID(2), nullptr);
    EXPECT_EQ(master.GetSplineByID(7), nullptr);
}

TEST_F(WaypointMasterTest, ASecondRegistryWarnsAndRemovesItself) {
    engine::LogCapture log;
    engine::Object& extra = rt.CreateObject("More waypoints");
    extra.AddComponent<WaypointMaster>();
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Duplicate WaypointMaster found — destroying this one."));
    EXPECT_EQ(WaypointMaster::Instance(), &master);
    // The duplicate is gone after the next step, so it is watched through a Ref, which then tests
    // false, and not through the plain reference.
    engine::Ref<engine::Object> extraRef(&extra);
    rt.Step();
    EXPECT_FALSE(extraRef);
    EXPECT_EQ(WaypointMaster::Instance(), &master);
}

TEST(WaypointMasterInstance, FoundInTheSceneWhenNoneIsRecordedAndLogsWhenAbsent) {
    {
        // This runtime lives in its own scope so that it is gone before the next one is made. Each
        // failed lookup logs again, hence two errors for two calls.
        engine::Runtime rt;
        engine::LogCapture log;
        EXPECT_EQ(WaypointMaster::Instance(), nullptr);
        EXPECT_EQ(WaypointMaster::Instance(), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_TRUE(log.Contains(
            "❌ WaypointMaster not found! Make sure it's in the scene before accessing Instance."));
    }
    engine::Runtime rt;
    WaypointMaster* made = nullptr;
    {
        // Asked for while the scene is still being built, before the registry's creation ran.
        engine::Runtime::BuildBatch batch(rt);
        made = &rt.CreateObject("Waypoints").AddComponent<WaypointMaster>();
        EXPECT_EQ(WaypointMaster::Instance(), made);
    }
    // The batch has closed by now and the registry's creation has run. It must not take itself for
    // a duplicate because of the earlier lookup.
    EXPECT_FALSE(made->IsDestroyed());
    EXPECT_EQ(WaypointMaster::Instance(), made);
    // Once the recorded one is gone, a later one takes its place.
    rt.DestroyImmediate(&made->GetObject());
    WaypointMaster& next = rt.CreateObject("Waypoints").AddComponent<WaypointMaster>();
    EXPECT_EQ(WaypointMaster::Instance(), &next);
}

}  // namespace
}  // namespace waypoint_master_test
