/*
 * Lays links between pairs of bead objects in an engine runtime and compares what a link produces:
 * the knots of its spline and the tube mesh extruded along them. The fixture owns the runtime, and
 * its helpers hand back references to objects and components, so a test moves a bead, calls
 * UpdateSpline or steps frames, and reads the result from the same link. Whether a rebuild
 * happened is judged by version counters, not by comparing geometry. The last two tests turn to
 * the material a link draws with and to the group that refreshes links through its registered
 * pieces.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "pieces/Piece.h"
#include "pieces/SplineGroup.h"
#include "scenes/PieceTemplates.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"

namespace bead_link_spline_test {
namespace {

// Meant for knot positions; the measurements taken from the tube mesh use wider tolerances of
// their own.
constexpr float kEps = 1e-5f;

// The three checks are non-fatal and separate, so one wrong vector reports every component that is
// off, labelled with what.
void ExpectVec(glm::vec3 got, glm::vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

// googletest builds a new fixture for each test, so objects and version counters never carry over
// from one test to the next.
class BeadLinkSplineTest : public ::testing::Test {
  protected:
    engine::Object& Bead(glm::vec3 at) {
        engine::Object& o = rt.CreateObject("Center Pivot");
        o.GetTransform().SetPosition(at);
        return o;
    }
    // Wires a link up but does not lay it: the spline has no knots until UpdateSpline is called,
    // and the test of a link never laid counts on that.
    BeadLinkSpline& Link(engine::Object& a, engine::Object& b, bool inner) {
        engine::Object* o =
            engine::Instantiate(PieceTemplates::BeadLink(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        auto& link = *o->GetComponent<BeadLinkSpline>();
        link.beadA = &a;
        link.beadB = &b;
        link.isInner = inner;
        // The full range lets the length of the tube be compared with the distance between the
        // beads.
        link.customSplineExtrude->SetRange({0.0f, 1.0f});
        return link;
    }
    // Looks the mesh up anew on each call. Tests that compare before and after keep the version
    // number, not this reference, since a reference would show the later state.
    const engine::Mesh& TubeOf(const BeadLinkSpline& link) const {
        return *link.GetObject().GetComponent<engine::MeshFilter>()->mesh;
    }

    engine::Runtime rt;
};

TEST_F(BeadLinkSplineTest, LinkIsTheStraightSegmentAtItsKindsDepth) {
    struct Case {
        bool inner;
        float z;
    };
    engine::Object& a = Bead({0, 0, 0});
    engine::Object& b = Bead({1, 0, 0});
    for (const Case& c : {Case{true, -0.3f}, Case{false, -0.15f}}) {
        const std::string kind = c.inner ? "inner" : "outer";
        BeadLinkSpline& link = Link(a, b, c.inner);
        link.UpdateSpline();
        const engine::Spline& curve = link.splineContainer->GetSpline();
        // Fatal, because the lines below read knots 0 and 1.
        ASSERT_EQ(curve.Count(), 2) << kind;
        ExpectVec(curve.Knot(0).position, {0, 0, c.z}, kind + " start");
        ExpectVec(curve.Knot(1).position, {1, 0, c.z}, kind + " end");
        // The midpoint alone would not prove a straight line, as a symmetric S-curve passes
        // through it too; the zero tangent below closes that gap.
        ExpectVec(curve.EvaluatePosition(0.5f), {0.5f, 0, c.z}, kind + " straight");
        ExpectVec(curve.Knot(0).tangentOut, glm::vec3(0.0f), kind + " tangent");

        const engine::Mesh& tube = TubeOf(link);
        ASSERT_FALSE(tube.indices.empty()) << kind;
        EXPECT_NEAR(tube.bounds.Center().z, c.z, 1e-3f) << kind << ": the tube lies on the segment";
        EXPECT_NEAR(tube.bounds.Size().x, 1.0f, 1e-3f) << kind;
        // The tube's height is its diameter, twice the radius. The tolerance is wide because a
        // round section made of finitely many vertices need not reach the full radius along y.
        EXPECT_NEAR(tube.bounds.Size().y, 2.0f * link.customSplineExtrude->Radius(), 0.02f) << kind;
    }
}

TEST_F(BeadLinkSplineTest, LinkFollowsItsBeadsAndStopsWhenOneIsGone) {
    engine::Object& a = Bead({0, 0, 0});
    engine::Object& b = Bead({1, 0, 0});
    BeadLinkSpline& link = Link(a, b, true);
    link.UpdateSpline();
    b.GetTransform().SetPosition({1, 2, 0});
    link.UpdateSpline();
    ExpectVec(link.splineContainer->GetSpline().Knot(1).position, {1, 2, -0.3f}, "followed");

    const uint64_t version = link.splineContainer->GetSpline().Version();
    const uint64_t meshVersion = TubeOf(link).version;
    // The surviving bead moves as well, so a link that went on following the one bead it has left
    // would show up as a changed version.
    a.GetTransform().SetPosition({5, 5, 0});
    engine::DestroyImmediate(&b);
    link.UpdateSpline();
    EXPECT_EQ(link.splineContainer->GetSpline().Version(), version) << "no bead, no change";
    EXPECT_EQ(TubeOf(link).version, meshVersion);
}

// A bead moved by something that does not tell its links (the landing nudge is a plain move
// tween) takes its laid links along at the end of the frame, once; a link at rest, and one never
// laid, is left alone.
TEST_F(BeadLinkSplineTest, LaidLinkFollowsABeadMovedBehindItsBackOncePerMove) {
    engine::Object& a = Bead({0, 0, 0});
    engine::Object& b = Bead({1, 0, 0});
    BeadLinkSpline& laid = Link(a, b, false);
    laid.UpdateSpline();
    BeadLinkSpline& unlaid = Link(a, b, true);
    // Lets the newly laid link settle before the version that counts as rest is read.
    rt.Step(2);
    const uint64_t atRest = TubeOf(laid).version;
    rt.Step(30);
    EXPECT_EQ(TubeOf(laid).version, atRest) << "a link at rest was rebuilt";

    b.GetTransform().SetPosition({1.15f, 0, 0});
    rt.Step(1);
    ExpectVec(laid.splineContainer->GetSpline().Knot(1).position, {1.15f, 0, -0.15f}, "followed");
    EXPECT_NEAR(TubeOf(laid).bounds.Size().x, 1.15f, 1e-3f) << "the tube was laid again";
    // Exactly one more: a single move costs one rebuild, and the ten further frames below must add
    // none.
    EXPECT_EQ(TubeOf(laid).version, atRest + 1);
    rt.Step(10);
    EXPECT_EQ(TubeOf(laid).version, atRest + 1) << "rebuilt again with nothing moved";
    EXPECT_EQ(unlaid.splineContainer->GetSpline().Count(), 0) << "a link never laid follows no one";

    engine::DestroyImmediate(&b);
    rt.Step(1);
    EXPECT_EQ(TubeOf(laid).version, atRest + 1) << "a link with a bead gone stays as it was";
}

TEST_F(BeadLinkSplineTest, LinksFromOneTemplateKeepTheirOwnColours) {
    engine::Object& a = Bead({0, 0, 0});
    engine::Object& b = Bead({1, 0, 0});
    BeadLinkSpline& first = Link(a, b, true);
    BeadLinkSpline& second = Link(a, b, false);
    const engine::Color red{1, 0, 0, 1};
    const engine::Color blue{0, 0, 1, 1};
    first.SetUpSplineConnector(red);
    second.SetUpSplineConnector(blue);
    // Fatal, because the colour checks below dereference this material.
    ASSERT_NE(first.meshRenderer->material, nullptr);
    EXPECT_NE(first.meshRenderer->material, second.meshRenderer->material);
    EXPECT_NE(first.meshRenderer->material, first.splineMat) << "the template stays untouched";
    EXPECT_EQ(first.meshRenderer->material->color, red);
    EXPECT_EQ(second.meshRenderer->material->color, blue);
    EXPECT_EQ(first.splineMat->color, PieceTemplates::Colors::kLinkMaterial);
}

TEST_F(BeadLinkSplineTest, GroupRefreshesTheLinksOfItsBeadsOnly) {
    engine::Object& groupObject = rt.CreateObject("Group");
    auto& group = groupObject.AddComponent<SplineGroup>();
    engine::Object& ends = Bead({0, 0, 0});
    engine::Object& moving = Bead({1, 0, 0});
    BeadLinkSpline& beadLink = Link(ends, moving, false);
    BeadLinkSpline& otherLink = Link(ends, moving, false);
    beadLink.UpdateSpline();
    otherLink.UpdateSpline();

    for (PieceType type : {PieceType::bead, PieceType::normal}) {
        Piece& p = rt.CreateObject("Piece").AddComponent<Piece>();
        p.pieceType = type;
        // Both links hang between the same two beads, so only the type of the piece that holds
        // them can explain why one is refreshed and the other is not.
        p.beadLinkSpline.emplace_back(type == PieceType::bead ? &beadLink : &otherLink);
        group.registeredPieces.emplace_back(&p);
    }
    // A piece gone since it registered is passed over.
    Piece& gone = rt.CreateObject("Gone").AddComponent<Piece>();
    group.registeredPieces.emplace_back(&gone);
    engine::DestroyImmediate(&gone.GetObject());

    moving.GetTransform().SetPosition({3, 1, 0});
    group.UpdateBeadLinkSplines();
    ExpectVec(beadLink.splineContainer->GetSpline().Knot(1).position, {3, 1, -0.15f}, "bead");
    // The link held by the normal piece still ends at x = 1, where the bead stood before it moved
    // to (3, 1).
    ExpectVec(otherLink.splineContainer->GetSpline().Knot(1).position, {1, 0, -0.15f}, "other");
}

}  // namespace
}  // namespace bead_link_spline_test
