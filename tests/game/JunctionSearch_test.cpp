/*
 * Checks that the fast search for meeting tracks gives exactly the hits of the exhaustive one, in
 * the same order. The first two tests feed hand-made sample lists straight to the search, while
 * the last loads each shipped level into a built scene and compares the markers the two searches
 * place. Each comparison also checks that there was something to find, since two empty results
 * would agree as well.
 */
#include <gtest/gtest.h>

#include "game/GameSceneFixture.h"
#include "game/JunctionSearch.h"
#include "scenes/AuthoringTemplates.h"
#include "track/ContentLoader.h"
#include "track/SplineJunction.h"

namespace junction_search_test {
namespace {

std::vector<glm::vec3> Line(glm::vec3 from, glm::vec3 to) {
    std::vector<glm::vec3> out;
    // The parameter runs from 0 to one step short of 1, so the start is sampled and the end point
    // isn't.
    for (int a = 0; a < JunctionSearch::kIncrement; ++a) {
        float t = static_cast<float>(a) / static_cast<float>(JunctionSearch::kIncrement);
        out.push_back(from + (to - from) * t);
    }
    return out;
}

TEST(JunctionSearch, FastFindsTheSameHitsInTheSameOrder) {
    struct Case {
        const char* name;
        JunctionSearch::Samples tracks;
        bool meets;
    };
    // The offsets of 0.003 and 0.0041 lie on either side of the meeting distance. The depth case
    // crosses in x and y but stays 0.01 apart in z, and the last case puts empty tracks before and
    // after a filled one.
    const Case cases[] = {
        {"crossing", {Line({0, 0, 0}, {6, 0, 0}), Line({3, -3, 0}, {3, 3, 0})}, true},
        // End to start: the second track's first sample meets the first's last ones.
        {"touching", {Line({3, 0, 0}, {0, 0, 0}), Line({0, 0, 0}, {0, 3, 0})}, true},
        {"overlapping", {Line({0, 0, 0}, {2, 0, 0}), Line({1, 0.003f, 0}, {3, 0.003f, 0})}, true},
        {"just apart", {Line({0, 0, 0}, {2, 0, 0}), Line({0, 0.0041f, 0}, {2, 0.0041f, 0})}, false},
        {"far apart", {Line({0, 0, 0}, {2, 0, 0}), Line({10, 10, 0}, {12, 10, 0})}, false},
        {"three through one point",
         {Line({-1, 0, 0}, {1, 0, 0}), Line({0, -1, 0}, {0, 1, 0}), Line({-1, -1, 0}, {1, 1, 0})},
         true},
        {"depth apart", {Line({0, 0, 0}, {2, 0, 0}), Line({1, -1, 0.01f}, {1, 1, 0.01f})}, false},
        {"no samples", {{}, Line({0, 0, 0}, {1, 0, 0}), {}}, false},
    };
    for (const Case& c : cases) {
        auto exhaustive = JunctionSearch::Exhaustive(c.tracks);
        // Checks the reference search against the known answer first, so the equality below can't
        // pass with both searches wrongly empty.
        EXPECT_EQ(!exhaustive.empty(), c.meets) << c.name;
        EXPECT_EQ(JunctionSearch::Fast(c.tracks), exhaustive) << c.name;
    }
}

TEST(JunctionSearch, EachSampleOfAGivesOneHitNamingTheFirstLaterTrackItMeets) {
    JunctionSearch::Samples tracks = {Line({-1, 0, 0}, {1, 0, 0}), Line({0, -1, 0}, {0, 1, 0}),
                                      Line({-1, -1, 0}, {1, 1, 0})};
    // A plain scan over one track's samples, independent of how the search orders its work.
    auto meets = [&](const glm::vec3& p, int track) {
        for (const glm::vec3& q : tracks[static_cast<size_t>(track)]) {
            if (JunctionSearch::Meets(p, q)) return true;
        }
        return false;
    };
    auto hits = JunctionSearch::Fast(tracks);
    ASSERT_FALSE(hits.empty());
    size_t fromTrack0 = 0;
    for (const auto& hit : hits) {
        // A pair is reported from its lower track only, so no meeting turns up twice with the
        // tracks swapped.
        EXPECT_LT(hit.trackA, hit.trackB);
        EXPECT_TRUE(meets(hit.position, hit.trackB));
        // Track 0 meets both others at the origin: where it meets track 1, track 1 is named.
        if (hit.trackA == 0) {
            ++fromTrack0;
            // A sample at (x, 0) is |x| from track 1 but only about 0.71|x| from the diagonal, so
            // just off the origin track 2 can be met alone.
            EXPECT_EQ(hit.trackB, meets(hit.position, 1) ? 1 : 2);
        }
    }
    // One hit per sample of track 0 that meets anything.
    size_t expected = 0;
    // A sample that meets both other tracks still adds one, since the search stops at the first
    // later track.
    for (const glm::vec3& p : tracks[0]) expected += (meets(p, 1) || meets(p, 2)) ? 1 : 0;
    EXPECT_EQ(fromTrack0, expected);
}

class ShippedLevelJunctions : public ::testing::Test, public GameSceneFixture {};

TEST_F(ShippedLevelJunctions, BothSearchesPlaceTheSameMarkersOnEveryShippedLevel) {
    Content content = ContentLoader::LoadContent(TORVY_CONTENT_DIR);
    ASSERT_TRUE(content.Errors().empty());
    worlds = content.worlds.worlds;
    // Appending the bonus world lets the single loop below cover it as well.
    if (content.worlds.hasBonusWorld) worlds.push_back(content.worlds.bonusWorld);
    colorSets = content.palettes.colorSets;
    // Runs after worlds and palettes are filled; with colour sets present, no default palette is
    // added.
    Build();
    ld->_junction = AuthoringTemplates::Junction();
    ld->_junctionsGroup = &rt.CreateObject("Junctions");
    // Build leaves one entry here. Resizing gives one per palette colour, and the added ones are
    // 0.
    gm->levelColorsInts.resize(colorSets[0].colorList.size());
    int withMarkers = 0;
    for (const World& world : worlds) {
        for (const Level& level : world.levels) {
            ld->ClearEditor();
            ld->currentLevel = Held(level);
            ld->LoadLevel();
            ld->CreateJunctionButton(true);
            // Copied, because the next search replaces the builder's list. The markers themselves
            // stay in the scene, so these handles can still be read.
            auto exhaustive = ld->_currentJunctions;
            ld->CreateJunctionButton(false);
            auto fast = ld->_currentJunctions;
            // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
            ASSERT_EQ(fast.size(), exhaustive.size()) << level.levelName;
            for (size_t i = 0; i < fast.size(); ++i) {
                EXPECT_EQ(fast[i]->GetTransform().Position(),
                          exhaustive[i]->GetTransform().Position());
                ASSERT_EQ(fast[i]->splinesList.size(), 2u);
                EXPECT_EQ(fast[i]->splinesList[0].Get(), exhaustive[i]->splinesList[0].Get());
                EXPECT_EQ(fast[i]->splinesList[1].Get(), exhaustive[i]->splinesList[1].Get());
            }
            // Counts levels that have markers, not the markers.
            withMarkers += fast.empty() ? 0 : 1;
            ld->ClearJunctionsButton();
        }
    }
    // The shipped levels join tracks: the comparison saw markers, not just empty lists.
    EXPECT_GT(withMarkers, 0);
}

}  // namespace
}  // namespace junction_search_test
