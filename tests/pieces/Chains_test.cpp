#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pieces/PieceBoard.h"

namespace chains_test {
namespace {

using engine::LogLevel;
using PieceList = std::vector<engine::Ref<Piece>>;

class ChainsTest : public ::testing::Test, public PieceBoard {
  public:
    ChainsTest() : PieceBoard(kPlayedMoves) {}

  protected:
    // What the board rebuild does for every bead outside a chain at level start.
    void BuildStartupChains(const std::vector<Piece*>& beads) {
        gm->currentBoardState = BoardState::initialize;
        for (Piece* bead : beads) {
            if (bead->currentChain) continue;
            PieceMover& m = *bead->pieceMover;
            for (int d : {0, 2, 4, 6, 8}) {
                WaypointPtr head = m.CreateBeadChainFromSwipe(m.cornerWaypoints[0],
                                                              {d, std::nullopt}, d, false, true);
                Piece& headPiece = *head->piece;
                if (headPiece.pieceMover->beadChain->empty()) continue;
                headPiece.CreateNewChain(*headPiece.pieceMover->beadChain, true);
                break;
            }
        }
        for (Piece* bead : beads) bead->pieceMover->ResetPieces();
        gm->currentBoardState = BoardState::play;
    }

    size_t LiveLinks(bool inner) const {
        return std::count_if(designer->beadLinksList.begin(), designer->beadLinksList.end(),
                             [&](const engine::Ref<BeadLinkSpline>& l) {
                                 return l && !l->GetObject().IsDestroyed() && l->isInner == inner;
                             });
    }
};

TEST(ChainGeometryTest, CardinalPairs) {
    struct Case {
        glm::vec2 b;
        int primary;
        std::optional<int> secondary;
    };
    const Case cases[] = {
        {{1, 0.1f}, 2, std::nullopt},   {{1, 0.5f}, 0, 2}, {{0.0005f, 0}, -1, std::nullopt},
        {{-0.1f, -1}, 4, std::nullopt}, {{-1, 1}, 0, 6},   {{-3, 0.2f}, 6, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y);
        PieceMover::SwipeDirections d =
            PieceMover::CardinalPairFromPositions({0, 0}, c.b, 0.001f, 0.2f);
        EXPECT_EQ(d.primary, c.primary);
        EXPECT_EQ(d.secondary, c.secondary);
    }
}

TEST(ChainGeometryTest, ParallelEqualSteps) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> steps;
        bool parallel;
    };
    const Case cases[] = {{"all east", {{1, 0}, {1, 0}, {1, 0}}, true},
                          {"one turns", {{1, 0}, {0.7071f, 0.7071f}}, false},
                          {"one longer", {{1, 0}, {1.01f, 0}}, false},
                          {"a standstill", {{1, 0}, {0, 0}}, false},
                          {"nothing moves", {{0, 0}}, false},
                          {"opposite", {{1, 0}, {-1, 0}}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PieceMover::AllParallelEqualStep(c.steps), c.parallel) << c.name;
    }
    EXPECT_TRUE(PieceMover::IsStrictCardinal({0, 0}, {0, 1}));
    EXPECT_FALSE(PieceMover::IsStrictCardinal({0, 0}, {1, 1}));
    EXPECT_FALSE(PieceMover::IsStrictCardinal({0, 0}, {0.01f, 0.02f}));
    PieceMover::SwipeDirections r = PieceMover::ReverseSwipeDirections({-1, 8});
    EXPECT_EQ(r.primary, 3);
    EXPECT_EQ(r.secondary, 4);
}

TEST_F(ChainsTest, CurvedChainCheckLooksAtNeighbouringPairs) {
    Track({{0, 0, 0}, {3, 0, 0}});
    Track({{2, 1, 0}, {2, 2, 0}});
    Piece& a = PlacePiece({0, 0}, {1, 1}, PieceType::bead);
    Piece& b = PlacePiece({1, 0}, {1, 1}, PieceType::bead);
    Piece& c = PlacePiece({2, 0}, {1, 1}, PieceType::bead);
    Piece& d = PlacePiece({2, 1}, {1, 1}, PieceType::bead);
    EXPECT_FALSE(PieceMover::CurvedChainCheck({&a, &b, &c}));
    EXPECT_TRUE(PieceMover::CurvedChainCheck({&a, &b, &d}));
    EXPECT_FALSE(PieceMover::CurvedChainCheck({&a}));
}

TEST_F(ChainsTest, TwoBeadsAtLevelStartMakeOneChainWithOneLinkOfEachKind) {
    Track({{0, 0, 0}, {4, 0, 0}});
    Piece& a = PlacePiece({1, 0}, {1, 1}, PieceType::bead);
    Piece& b = PlacePiece({2, 0}, {1, 1}, PieceType::bead);
    BuildStartupChains({&a, &b});
    ASSERT_TRUE(a.currentChain);
    EXPECT_EQ(a.currentChain, b.currentChain);
    EXPECT_EQ(a.currentChain->size(), 2u);
    EXPECT_EQ(designer->beadChains.size(), 1u);
    EXPECT_EQ(LiveLinks(true), 1u);
    EXPECT_EQ(LiveLinks(false), 1u);
    // Start-up links wait at zero length for the entry animation.
    for (const auto& link : designer->beadLinksList) {
        EXPECT_EQ(link->customSplineExtrude->Range(), glm::vec2(0, 0));
    }
    rt.Step();
    EXPECT_TRUE(designer->locatorsList.empty());
    EXPECT_EQ(rt.FindObjectsOfType<PieceMover>().size(), 2u) << "locators are gone";
}

TEST_F(ChainsTest, JoiningTwoChainsOfTwoGivesFourBeadsAndThreeLinksOfEachKind) {
    Track({{0, 0, 0}, {7, 0, 0}});
    Piece& a1 = PlacePiece({0, 0}, {1, 1}, PieceType::bead);
    Piece& a2 = PlacePiece({1, 0}, {1, 1}, PieceType::bead);
    Piece& b1 = PlacePiece({5, 0}, {1, 1}, PieceType::bead);
    Piece& b2 = PlacePiece({6, 0}, {1, 1}, PieceType::bead);
    BuildStartupChains({&a1, &a2, &b1, &b2});
    ASSERT_EQ(designer->beadChains.size(), 2u);
    ASSERT_NE(a1.currentChain, b1.currentChain);

    Swipe(a1, 2);
    ASSERT_EQ(gm->currentBoardState, BoardState::pause);
    StepUntilPlay();
    rt.Step(20);
    ASSERT_TRUE(a1.currentChain);
    EXPECT_EQ(a1.currentChain->size(), 4u);
    for (Piece* p : {&a2, &b1, &b2}) EXPECT_EQ(p->currentChain, a1.currentChain);
    EXPECT_EQ(designer->beadChains.size(), 1u);
    EXPECT_EQ(designer->beadLinksList.size(), 6u);
    EXPECT_EQ(LiveLinks(true), 3u);
    EXPECT_EQ(LiveLinks(false), 3u);
    // Only the new links remain in the scene.
    EXPECT_EQ(rt.FindObjectsOfType<BeadLinkSpline>().size(), 6u);
    std::vector<std::string> sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "beadsLink"), sounds.end());
    // The joined links grow to full length, and their tubes with them.
    for (const auto& link : designer->beadLinksList) {
        EXPECT_FLOAT_EQ(link->customSplineExtrude->Range().y, 1.0f);
        const auto& tube = link->GetObject().GetComponent<engine::MeshFilter>()->mesh;
        ASSERT_NE(tube, nullptr);
        EXPECT_FALSE(tube->indices.empty()) << "a link with an empty mesh";
        // A link spans its two beads, as they stood while the landing still nudged them.
        EXPECT_NEAR(tube->bounds.Size().x, 1.0f, 0.2f) << "a link spans its two beads";
    }
    // The moving chain kept its spacing: the leading bead stopped against the other chain.
    EXPECT_NEAR(PivotAt(a2).x, 4.0f, 1e-5f);
    EXPECT_NEAR(PivotAt(a1).x, 3.0f, 1e-5f);
}

TEST_F(ChainsTest, LoneBeadRunningIntoALoneBeadMakesANewChain) {
    Track({{0, 0, 0}, {5, 0, 0}});
    Piece& a = PlacePiece({0, 0}, {1, 1}, PieceType::bead);
    Piece& b = PlacePiece({4, 0}, {1, 1}, PieceType::bead);
    Swipe(a, 2);
    StepUntilPlay();
    ASSERT_TRUE(a.currentChain);
    EXPECT_EQ(a.currentChain, b.currentChain);
    ASSERT_EQ(designer->beadChains.size(), 1u);
    EXPECT_EQ(*designer->beadChains[0], (PieceList{&a, &b}));
    EXPECT_EQ(LiveLinks(true), 1u);
    EXPECT_EQ(LiveLinks(false), 1u);
}

TEST_F(ChainsTest, ChainWhoseFollowerIsBlockedJigglesOnTheFirstStep) {
    // Two chained beads lying across two tracks: the follower's track ends under it.
    Track({{0, 0, 0}, {4, 0, 0}});
    Track({{-1, 1, 0}, {0, 1, 0}});
    Piece& a = PlacePiece({0, 0}, {1, 1}, PieceType::bead);
    Piece& b = PlacePiece({0, 1}, {1, 1}, PieceType::bead);
    auto chain = std::make_shared<PieceList>(PieceList{&a, &b});
    a.currentChain = chain;
    b.currentChain = chain;
    designer->beadChains.push_back(chain);
    Swipe(a, 2);
    StepUntilPlay();
    std::vector<std::string> sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stuck"), sounds.end());
    EXPECT_NEAR(PivotAt(a).x, 0.0f, 1e-5f);
    EXPECT_NEAR(PivotAt(b).x, 0.0f, 1e-5f);
}

TEST(ChainBreak, OnlyTheFirstStepOfABrokenChainJiggles) {
    // Two chained beads across two tracks, moving east; the upper track ends under the
    // follower's path after `room` steps.
    struct Case {
        int room;
        bool jiggles;
    };
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(c.room);
        PieceBoard b{kPlayedMoves};
        b.Track({{0, 0, 0}, {4, 0, 0}});
        b.Track({{-1, 1, 0}, {float(c.room), 1, 0}});
        Piece& lead = b.PlacePiece({0, 0}, {1, 1}, PieceType::bead);
        Piece& follower = b.PlacePiece({0, 1}, {1, 1}, PieceType::bead);
        auto chain = std::make_shared<PieceList>(PieceList{&lead, &follower});
        lead.currentChain = follower.currentChain = chain;
        b.designer->beadChains.push_back(chain);
        b.Swipe(lead, 2);
        // The move starts either way: the break is found by the move, not by the swipe.
        ASSERT_EQ(b.gm->currentBoardState, BoardState::pause);
        while (lead.pieceMover->isMoving) b.rt.Step();
        const std::vector<std::string> sounds = b.Sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "stuck"), c.jiggles ? 1 : 0);
        // A plain stop: the chain lands where the last whole step left it.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "land"), 1);
        b.StepUntilPlay();
        EXPECT_NEAR(b.PivotAt(lead).x, float(c.room), 1e-5f);
        EXPECT_NEAR(b.PivotAt(follower).x, float(c.room), 1e-5f);
    }
}

// A straight that ends at the foot of a north U-turn, with chained beads at the foot (on the
// straight's waypoint), the apex and the other foot. Entered from its foot with the U-turn's own
// turn as the previous move, as a join's diagonal scan leaves the hit bead, the U-turn admits
// every neighbour: the search climbs to the far foot, finds no next stop there and turns back
// to the apex it has already passed.
class UTurnBeadsTest : public ChainsTest {
  protected:
    UTurnBeadsTest() {
        Track({{-2, 0, 0}, {0, 0, 0}});
        Curve(CurveSpacingLibrary::NorthUturn(), SplineType::UTurn, 0, {0, 0, 0});
        Link();
        foot = At(1, 0);
        apex = At(1, 1);
        far = At(1, 2);
        b = &PlacePiece({0, 0}, {1, 1}, PieceType::bead);
        u1 = &PlacePiece({apex->position.x, apex->position.y}, {1, 1}, PieceType::bead);
        u2 = &PlacePiece({far->position.x, far->position.y}, {1, 1}, PieceType::bead);
        chain = std::make_shared<PieceList>(PieceList{b, u1, u2});
        for (Piece* p : {b, u1, u2}) p->currentChain = chain;
        designer->beadChains.push_back(chain);
    }
    WaypointPtr foot, apex, far;
    Piece *b = nullptr, *u1 = nullptr, *u2 = nullptr;
    std::shared_ptr<PieceList> chain;
};

// Regression: at level start the head search had no visited set, so a search that turned back
// kept going until its guard tripped.
TEST_F(UTurnBeadsTest, HeadSearchThatTurnsBackStopsAtTheFirstRevisit) {
    ASSERT_EQ(master.GetWaypointsForSpline(1).size(), 3u);
    ASSERT_EQ(b->pieceMover->cornerWaypoints.at(0), At(0, 2)) << "the foot bead stands on the "
                                                                 "straight";
    struct Case {
        const char* name;
        BoardState state;
        float previousMove;
        bool cycle;
    };
    const Case cases[] = {
        {"level start", BoardState::initialize, 0, true},
        {"in play", BoardState::pause, 0, true},
        // Without the U-turn's turn behind it the search keeps to the asked direction and
        // cannot come back.
        {"no previous move", BoardState::initialize, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        gm->currentBoardState = c.state;
        // At level start the beads belong to no chain yet: the search is what makes one.
        for (Piece* p : {b, u1, u2}) {
            p->currentChain = c.state == BoardState::initialize ? nullptr : chain;
        }
        PieceMover& m = *b->pieceMover;
        m.previousMoveDirection = c.previousMove;
        WaypointPtr head = m.FindHeadOfChain(foot, {5, std::nullopt}, false);
        EXPECT_EQ(head, c.cycle ? apex : foot);
        EXPECT_FALSE(log.Contains("LoopGuard tripped"));
        EXPECT_EQ(log.Contains(LogLevel::Error,
                               "FindHeadOfChain: cycle detected (revisiting a waypoint) "
                               "\u2014 breaking."),
                  c.cycle);
    }
}

TEST_F(UTurnBeadsTest, DiagonalJoinAtTheFootSurvivesTheTurningSearch) {
    // A lone bead south-west of the foot runs into the chain.
    Track({{-1, -1, 0}, {-1, -3, 0}});
    Piece& a = PlacePiece({-1, -1}, {1, 1}, PieceType::bead);
    engine::LogCapture log;
    b->HandleBeadCollision(&a, b, false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "FindHeadOfChain: cycle detected"));
    EXPECT_FALSE(log.Contains("LoopGuard tripped"));
    ASSERT_EQ(a.currentChain, chain);
    EXPECT_EQ(*chain, (PieceList{b, u1, u2, &a}));
    EXPECT_EQ(designer->beadChains.size(), 1u);
    // The scan leaves the hit bead without a previous move.
    EXPECT_FLOAT_EQ(b->pieceMover->previousMoveDirection, -1.0f);
    rt.Step();
    EXPECT_TRUE(designer->locatorsList.empty());
}

TEST_F(ChainsTest, HeadSearchStoppedByItsBudgetLogsThePlainGuardError) {
    Track({{0, 0, 0}, {3, 0, 0}});
    Piece& a = PlacePiece({0, 0}, {1, 1}, PieceType::bead);
    Piece& b = PlacePiece({1, 0}, {1, 1}, PieceType::bead);
    auto chain = std::make_shared<PieceList>(PieceList{&a, &b});
    a.currentChain = b.currentChain = chain;
    // A clock that reads no number meets no deadline, so the budget is spent at the first tick.
    rt.GetClock().manualRealtimeSeconds = std::nan("");
    engine::LogCapture log;
    WaypointPtr head = a.pieceMover->FindHeadOfChain(At(0, 0), {2, std::nullopt}, false);
    EXPECT_EQ(head, At(0, 0));
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(log.Lines()[0].text.rfind("LoopGuard tripped: iters=1, time=", 0), 0u)
        << log.Lines()[0].text;
}

TEST_F(ChainsTest, JoinWithNoStepBehindTheHeadStillLinksThePair) {
    // The hit bead sits at a dead end, so the locator finds no first step back from it.
    Track({{0, 0, 0}, {1, 0, 0}});
    Piece& a = PlacePiece({0, 0}, {1, 1}, PieceType::bead);
    Piece& b = PlacePiece({1, 0}, {1, 1}, PieceType::bead);
    b.HandleBeadCollision(&a, &b, false);
    ASSERT_TRUE(a.currentChain);
    EXPECT_EQ(a.currentChain, b.currentChain);
    EXPECT_EQ(designer->beadChains.size(), 1u);
}

TEST_F(ChainsTest, LocatorCopyCarriesTheSourceConfigurationButKeepsItsOwnLinks) {
    Track({{0, 0, 0}, {3, 0, 0}});
    Piece& src = PlacePiece({1, 0}, {1, 1}, PieceType::bead);
    src.pieceMover->currentMoveDirection = 6;
    src.GetObject().tag = "Bead";
    PieceFactoryWithPivot::Result made = PieceFactoryWithPivot::InstantiateLikeWithPivot(
        src.pieceMover.Get(), PieceTemplate(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(made.pieceMover, nullptr);
    ASSERT_NE(made.piece, nullptr);
    EXPECT_TRUE(made.gameObject->ActiveSelf());
    EXPECT_EQ(made.pieceMover->piece.Get(), made.piece);
    EXPECT_EQ(made.piece->pieceMover.Get(), made.pieceMover);
    EXPECT_NE(made.piece->pivot.Get(), src.pivot.Get());
    EXPECT_EQ(made.piece->pieceType, PieceType::bead);
    EXPECT_EQ(made.pieceMover->currentMoveDirection, 6);
    EXPECT_EQ(made.pieceMover->cornerWaypoints, src.pieceMover->cornerWaypoints);
    // Shallow: the chain list is the same object.
    EXPECT_EQ(made.pieceMover->beadChain, src.pieceMover->beadChain);
    EXPECT_EQ(made.piece->GetObject().tag, "Bead");

    engine::LogCapture log;
    EXPECT_EQ(
        PieceFactoryWithPivot::InstantiateLikeWithPivot(nullptr, PieceTemplate(), {}, {1, 0, 0, 0})
            .gameObject,
        nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "InstantiateLikeWithPivot: sourcePM is null"));
}

}  // namespace
}  // namespace chains_test
