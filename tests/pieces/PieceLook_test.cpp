/*
 * Sets up pieces from the game's templates in a bare runtime and checks how they look: sizes,
 * colours, sprites, sorting orders and animation clips. The fixture owns the runtime and a shared
 * controller and designer, and its Make helper turns a type, a shape and a size into a finished
 * piece. The theme is a flag on the controller, so tests switch it before they make the pieces
 * meant to show it. Tests that depend on animation or on a component's start step the runtime
 * before they look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/SplineGroup.h"
#include "scenes/PieceTemplates.h"
#include "track/SplineObject.h"

namespace piece_look_test {
namespace {

using engine::Color;
using engine::SpriteRenderer;

constexpr float kEps = 1e-4f;
// Differs from the palette, the theme colours and the grey of a locked bead, so a fill that
// matches it can only have come from the value handed to SetUpPiece.
const Color kInside{0.2f, 0.6f, 0.4f, 1.0f};
const std::vector<Color> kPalette = {
    {0.8f, 0.7f, 0.9f, 1.0f}, {1.0f, 0.5f, 0.5f, 1.0f}, {0.3f, 0.8f, 0.7f, 1.0f}};

void ExpectVec(glm::vec3 got, glm::vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}
// Both sides get z = 0, so the third comparison cannot fail and the shared 3D version does the
// work.
void ExpectVec(glm::vec2 got, glm::vec2 want, const std::string& what) {
    ExpectVec(glm::vec3(got, 0.0f), glm::vec3(want, 0.0f), what);
}
void ExpectColor(Color got, Color want, const std::string& what) {
    // Channel 3 is alpha, so the see-through shadows are checked for opacity as well as hue.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], kEps) << what << " channel " << i;
}

// A piece built from the game's template, handed a controller and designer as level building
// does. The controller's object stays inactive so that only its fields take part.
class PieceLookTest : public ::testing::Test {
  protected:
    PieceLookTest() {
        engine::Object& holder = rt.CreateObject("Controller");
        // Switched off before the components are added, so neither of them is ever added to an
        // active object.
        holder.SetActive(false);
        gm = &holder.AddComponent<GameManager>();
        ld = &holder.AddComponent<LevelDesigner>();
        gm->darkPurple = {0.2f, 0.1f, 0.3f, 1.0f};
        gm->whitePurple = {0.9f, 0.9f, 1.0f, 1.0f};
        gm->darkestPurple = {0.1f, 0.05f, 0.15f, 1.0f};
        gm->brightPurple = {0.6f, 0.4f, 0.9f, 1.0f};
        // The order is deliberately not 0, 1, 2. The first entry points at palette index 2, so a
        // lookup that skipped this table would give a different colour from LevelColor().
        gm->levelColorsInts = {2, 0, 1};
        auto colorSets = std::make_shared<std::vector<ColorSet>>(1);
        (*colorSets)[0].colorList = kPalette;
        ld->colorSets = colorSets;
        ld->gameManager = gm;
        // Two separate materials let the bolt test tell by comparison which one a track is
        // wearing.
        ld->_splineMaterial = engine::Material::Create("Static");
        ld->_movingSplineMaterial = engine::Material::Create("Moving");
    }

    // Palette index 2 is what the first entry of levelColorsInts selects.
    Color LevelColor() const { return kPalette[2]; }

    // Returns a piece that has been through SetUpPiece but not yet through a runtime step. Its
    // default position is off the origin, so a mix-up of local and world coordinates shows. Pieces
    // from earlier calls stay in the runtime beside the new one.
    Piece& Make(PieceType type, PieceShape shape, glm::vec2 size = {1, 1}, bool locked = false,
                glm::vec3 at = {3, 2, 0}) {
        engine::Object* object =
            engine::Instantiate(PieceTemplates::Piece(), at, glm::quat(1, 0, 0, 0));
        engine::Object& pivot = rt.CreateObject("Pivot Piece");
        object->GetTransform().SetParent(&pivot.GetTransform(), true);
        Piece& piece = *object->GetComponent<Piece>();
        piece.levelDesigner = ld;
        piece.gameManager = gm;
        piece.pivot = &pivot;
        piece.pieceType = type;
        piece.pieceShape = shape;
        // Only the size, fill and lock are passed as arguments. The type, the shape and the two
        // controllers reach the set-up through the fields above, so they have to be assigned
        // first.
        piece.SetUpPiece(size, kInside, locked);
        return piece;
    }

    // A bolted turning group carrying one drawn track, with the slot registered on it.
    SplineObject& BoltedGroupUnder(Piece& slot) {
        engine::Object& groupObject = rt.CreateObject("Rotation Pivot 0");
        auto& group = groupObject.AddComponent<SplineGroup>();
        // The group itself is rotatable, while the track below is marked bolted.
        group.splineGroupType = SplineGroupType::rotatable;
        engine::Object& trackObject = rt.CreateObject("Spline");
        trackObject.GetTransform().SetParent(&groupObject.GetTransform());
        auto& track = trackObject.AddComponent<SplineObject>();
        trackObject.AddComponent<engine::MeshFilter>();
        // The track starts with the static material, so the change to the moving one on opening
        // can be seen.
        trackObject.AddComponent<engine::MeshRenderer>().material = ld->_splineMaterial;
        track.splineGroupType = SplineGroupType::bolted;
        engine::Object& cap = rt.CreateObject("Aglet");
        cap.GetTransform().SetParent(&trackObject.GetTransform());
        track.agletsList.emplace_back(&cap.AddComponent<SpriteRenderer>());
        group.splines.emplace_back(&track);
        group.registeredPieces.emplace_back(&slot);
        // The link runs both ways: the group lists the slot, and the slot points to its group.
        // Tests get the group back through this field, since only the track is returned.
        slot.currentSplineGroup = &group;
        return track;
    }

    // A part that is absent counts as not shown, so the tables need no separate case for it.
    static bool Shown(const engine::Ref<engine::Object>& o) { return o && o->ActiveSelf(); }
    static bool Shown(const engine::Ref<SpriteRenderer>& r) {
        return r && r->GetObject().ActiveSelf();
    }
    // The reference must be set, as it is followed without a check.
    static SpriteRenderer* SpriteOf(const engine::Ref<engine::Object>& o) {
        return o->GetComponent<SpriteRenderer>();
    }

    // Must exist before the constructor body runs, since that creates objects in it. The two
    // pointers below refer to components living on one of those objects.
    engine::Runtime rt;
    GameManager* gm = nullptr;
    LevelDesigner* ld = nullptr;
};

TEST_F(PieceLookTest, SetUpSizesTheBodyColliderPivotsAndCornerCircles) {
    struct Case {
        glm::vec2 size;
        glm::vec2 colliderOffset, outerSize, innerSize;
        glm::vec3 body, centre;
        std::vector<glm::vec2> circles;
    };
    // The 3x2 figures grow from the single cell by a fixed amount per extra column and row, here 2
    // and 1. Outer is 2 + 2 x 2.25 = 6.5 by 2 + 2.25 = 4.25, inner is 2 + 2 x 2.66 = 7.32 by 4.66,
    // the collider offset is 2 x 0.525 = 1.05 by 0.525, and the centre is 2 x 0.555 = 1.11 by
    // 0.555. The body sits midway between the corner cells, at (1, 0.5).
    const Case cases[] = {
        // Every part of a single cell sits on the cell; its four circles coincide.
        {{1, 1}, {0, 0}, {2, 2}, {2, 2}, {0, 0, 0}, {0, 0, 0}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {{3, 2},
         {1.05f, 0.525f},
         {6.5f, 4.25f},
         {7.32f, 4.66f},
         {1, 0.5f, 0},
         {1.11f, 0.555f, 0},
         {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        const std::string at = "size " + std::to_string(c.size.x) + "x" + std::to_string(c.size.y);
        Piece& p = Make(PieceType::normal, PieceShape::square, c.size);
        // The piece stands away from the origin, so the world positions checked below are this
        // point plus the local figures from the table.
        const glm::vec3 origin = p.GetTransform().Position();

        auto* collider = p.GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(collider, nullptr) << at;
        ExpectVec(collider->size, c.size, at + " collider size");
        ExpectVec(collider->offset, c.colliderOffset, at + " collider offset");
        EXPECT_TRUE(collider->Enabled()) << at;
        ExpectVec(p.size, c.size, at + " size");

        ExpectVec(p.outer->size, c.outerSize, at + " outer size");
        ExpectVec(p.inner->size, c.innerSize, at + " inner size");
        ExpectVec(p.thickness->size, c.outerSize, at + " thickness size");
        ExpectVec(p.shadow->size, c.outerSize, at + " shadow size");
        ExpectVec(p.outer->GetTransform().LocalPosition(), c.body, at + " outer");
        ExpectVec(p.inner->GetTransform().LocalPosition(), c.body + glm::vec3(0, 0, -0.4f),
                  at + " inner");
        ExpectVec(p.thickness->GetTransform().LocalPosition(), c.body + glm::vec3(0.05f, -0.05f, 0),
                  at + " thickness");
        ExpectVec(p.shadow->GetTransform().LocalPosition(), c.body + glm::vec3(0.1f, -0.1f, 0),
                  at + " shadow");

        ExpectVec(p.centerPivot->GetTransform().LocalPosition(), c.centre, at + " centre pivot");
        // Checked in world space, unlike the centre pivot above, although both are expected at the
        // same spot.
        ExpectVec(p.spinPivot->GetTransform().Position(), origin + c.centre, at + " spin pivot");
        EXPECT_EQ(p.rotationOffset->GetTransform().Parent(), &p.spinPivot->GetTransform()) << at;

        ASSERT_EQ(p.circlesList.size(), c.circles.size()) << at;
        // Compared by index, so the order counts as well: for 3x2 the circles run up the left
        // column and then up the right one.
        for (size_t i = 0; i < c.circles.size(); ++i) {
            engine::Transform& t = p.circlesList[i]->GetTransform();
            EXPECT_EQ(t.Parent(), &p.rotationOffset->GetTransform()) << at;
            // The offset kept its world placement when it moved under the spin pivot.
            ExpectVec(t.Position(), origin + glm::vec3(c.circles[i], -0.5f),
                      at + " circle " + std::to_string(i));
            ExpectColor(p.circlesList[i]->color, gm->darkPurple, at + " circle colour");
        }
        EXPECT_EQ(p.inner->sortingOrder, 3) << at << ": a free piece keeps the template bands";
    }
}

TEST_F(PieceLookTest, EachKindGetsItsMarksLockAndCircles) {
    struct Case {
        const char* name;
        PieceType type;
        PieceShape shape;
        // What is passed to SetUpPiece, as opposed to isLocked, which is the state expected
        // afterwards. The slots pass false and still end up locked.
        bool locked;
        // Four for pieces that are open from the start and none for locked ones. The octagons have
        // none either, although they are not locked.
        size_t circles;
        bool isLocked;
        // True for the pentagon, triangle and half-circle slots; the square, circle, hexagon and
        // octagon rows expect no mark.
        bool markShown;
        bool xShown;
        bool greyFill;
    };
    const Case cases[] = {
        {"normal square", PieceType::normal, PieceShape::square, false, 4, false, false, false,
         false},
        {"mini pentagon", PieceType::mini, PieceShape::pentagon, false, 4, false, false, false,
         false},
        {"square slot", PieceType::slot, PieceShape::square, false, 0, true, false, false, false},
        {"circle slot", PieceType::slot, PieceShape::circle, false, 0, true, false, false, false},
        {"hexagon slot", PieceType::slot, PieceShape::hexagon, false, 0, true, false, false, false},
        {"pentagon slot", PieceType::slot, PieceShape::pentagon, false, 0, true, true, false,
         false},
        {"triangle slot", PieceType::slot, PieceShape::triangle, false, 0, true, true, false,
         false},
        {"halfcircle slot", PieceType::slot, PieceShape::halfcircle, false, 0, true, true, false,
         false},
        {"free bead", PieceType::bead, PieceShape::circle, false, 4, false, false, false, false},
        {"locked bead", PieceType::bead, PieceShape::circle, true, 0, true, false, true, true},
        {"bolt", PieceType::normal, PieceShape::octogon, false, 0, false, false, false, false},
        {"mini octagon", PieceType::mini, PieceShape::octogon, false, 0, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        Piece& p = Make(c.type, c.shape, {1, 1}, c.locked);
        EXPECT_EQ(p.circlesList.size(), c.circles) << c.name;
        EXPECT_EQ(p.isLocked, c.isLocked) << c.name;
        EXPECT_EQ(Shown(p.shape), c.markShown) << c.name;
        EXPECT_EQ(Shown(p.beadX), c.xShown) << c.name;
        // The inside colour is kept for the day a locked bead opens.
        ExpectColor(p.inner->color, c.greyFill ? Color(0.8f, 0.8f, 0.8f, 1.0f) : kInside, c.name);
        if (c.markShown) ExpectColor(p.shape->color, LevelColor(), c.name);
        // Compares two conditions, so it checks both ways: a bead must have no chain after set-up,
        // and every other kind must have one.
        EXPECT_EQ(p.currentChain == nullptr, c.type == PieceType::bead) << c.name;
        // Takes both the type and the shape: a mini octagon has no circles either, but it is not a
        // bolt.
        EXPECT_EQ(p.isOctogonBolt, c.type == PieceType::normal && c.shape == PieceShape::octogon)
            << c.name;
    }
}

TEST_F(PieceLookTest, SlotsShowTheMarkOfTheirMini) {
    struct Case {
        PieceShape shape;
        // Pointers to members let one table name the sprite fields, which are then read from
        // whichever piece the case has made.
        SpritePtr Piece::*slotInner;
        SpritePtr Piece::*mark;
    };
    // The mark is not picked alike for each shape: the pentagon shows its outer sprite, the
    // triangle and the half circle their inner ones.
    const Case cases[] = {
        {PieceShape::pentagon, &Piece::pentagonSlotInner, &Piece::pentagonShapeOuter},
        {PieceShape::triangle, &Piece::triangleSlotInner, &Piece::triangleShapeInner},
        {PieceShape::halfcircle, &Piece::halfCircleSlotInner, &Piece::halfCircleShapeInner},
    };
    for (const Case& c : cases) {
        Piece& p = Make(PieceType::slot, c.shape);
        // Without this, an unset sprite on both sides would compare equal and the case would pass
        // for nothing.
        ASSERT_TRUE(p.*c.slotInner);
        EXPECT_EQ(p.inner->sprite, p.*c.slotInner) << static_cast<int>(c.shape);
        EXPECT_EQ(p.shape->sprite, p.*c.mark) << static_cast<int>(c.shape);
    }
}

TEST_F(PieceLookTest, OctagonsDrawWholeAtTheirOwnScales) {
    Piece& bolt = Make(PieceType::normal, PieceShape::octogon);
    EXPECT_EQ(bolt.outer->sprite, bolt.octogonShapeOuter);
    EXPECT_EQ(bolt.inner->sprite, bolt.octogonShapeInner);
    EXPECT_EQ(bolt.outer->drawMode, engine::SpriteDrawMode::Simple);
    EXPECT_NEAR(bolt.outer->GetTransform().LocalScale().x, 0.5f, kEps);
    EXPECT_NEAR(bolt.inner->GetTransform().LocalScale().x, 0.46f, kEps);
    // The bolt's lowest part, at 7, lies above the socket's highest checked part, at 2, so a bolt
    // is drawn over the socket it sits on.
    EXPECT_EQ(bolt.thickness->sortingOrder, 7);
    EXPECT_EQ(bolt.outer->sortingOrder, 8);
    EXPECT_EQ(bolt.inner->sortingOrder, 9);
    EXPECT_TRUE(bolt.GetComponent<engine::BoxCollider2D>()->Enabled());

    Piece& socket = Make(PieceType::slot, PieceShape::octogon);
    EXPECT_FALSE(socket.GetComponent<engine::BoxCollider2D>()->Enabled())
        << "the bolt on it takes the touches";
    EXPECT_FALSE(Shown(socket.thickness));
    EXPECT_FALSE(Shown(socket.shadow));
    EXPECT_TRUE(Shown(socket.octogonCenter));
    EXPECT_EQ(socket.outer->sprite, socket.octogonShapeFilled);
    EXPECT_EQ(socket.outer->drawMode, engine::SpriteDrawMode::Simple);
    EXPECT_NEAR(socket.outer->GetTransform().LocalScale().y, 0.55f, kEps);
    EXPECT_NEAR(socket.inner->GetTransform().LocalScale().y, 0.46f, kEps);
    EXPECT_EQ(socket.outer->sortingOrder, 1);
    EXPECT_EQ(socket.inner->sortingOrder, 2);
    // A socket is filled with the level colour, not with the kInside that Make passes.
    ExpectColor(socket.inner->color, LevelColor(), "socket fill");
    EXPECT_FALSE(socket.isOctogonBolt);
}

TEST_F(PieceLookTest, HalfCircleMiniTakesItsOwnBoxAndScales) {
    Piece& p = Make(PieceType::mini, PieceShape::halfcircle);
    // The edge, the body and the shadow are the same outline drawn three times, so they share one
    // sprite, one box and one scale. The inner part keeps that box but has its own sprite and the
    // smaller scale of 0.29.
    for (SpriteRenderer* r : {p.thickness.Get(), p.outer.Get(), p.shadow.Get()}) {
        EXPECT_EQ(r->sprite, p.halfCircleShapeOuter) << r->GetObject().name;
        ExpectVec(r->size, glm::vec2(2.75f, 2.0f), r->GetObject().name);
        EXPECT_NEAR(r->GetTransform().LocalScale().x, 0.38f, kEps) << r->GetObject().name;
    }
    EXPECT_EQ(p.inner->sprite, p.halfCircleShapeInner);
    ExpectVec(p.inner->size, glm::vec2(2.75f, 2.0f), "inner");
    EXPECT_NEAR(p.inner->GetTransform().LocalScale().x, 0.29f, kEps);
}

TEST_F(PieceLookTest, ThemesColourTheRimsEdgesAndMarks) {
    // Light: the template's colours stay, save the fill.
    Piece& light = Make(PieceType::slot, PieceShape::pentagon);
    // A second light piece, used to check the edge and the shadow on an ordinary square as well as
    // the rim on a slot.
    Piece& reference = Make(PieceType::normal, PieceShape::square);
    ExpectColor(light.outer->color, PieceTemplates::Colors::kRim, "light rim");
    ExpectColor(reference.thickness->color, PieceTemplates::Colors::kRimEdge, "light edge");
    ExpectColor(reference.shadow->color, PieceTemplates::Colors::kRimShadow, "light shadow");

    // Colours are chosen during set-up, so the flag has to change before the next Make call.
    gm->darkMode = true;
    Piece& dark = Make(PieceType::slot, PieceShape::pentagon);
    ExpectColor(dark.outer->color, gm->darkestPurple, "dark rim");
    ExpectColor(dark.thickness->color, gm->darkestPurple, "dark edge");
    // The shadow uses the same purple as the rim but at a quarter of full opacity.
    ExpectColor(dark.shadow->color, engine::WithAlpha(gm->darkestPurple, 0.25f), "dark shadow");
    // In the light theme this mark takes the level colour; in the dark one it is a fixed purple.
    ExpectColor(dark.shape->color, gm->darkPurple, "dark mark");
    ExpectColor(dark.inner->color, kInside, "dark fill");

    Piece& socket = Make(PieceType::slot, PieceShape::octogon);
    // A socket's rim turns pale in the dark theme, whereas the pentagon slot's rim above turns to
    // the darkest purple.
    ExpectColor(socket.outer->color, gm->whitePurple, "dark socket rim");
    ExpectColor(socket.inner->color, gm->darkPurple, "dark socket fill");
    ExpectColor(SpriteOf(socket.octogonCenter)->color, gm->whitePurple, "dark socket centre");

    Piece& bead = Make(PieceType::bead, PieceShape::circle);
    ExpectColor(bead.circlesList.front()->color, gm->darkestPurple, "dark circle");
}

TEST_F(PieceLookTest, SortingBandsReachEveryPart) {
    struct Case {
        int a, b, c;
    };
    // Free, sliding group, turning group 1, a bolt on a group.
    const Case bands[] = {{1, 2, 3}, {4, 5, 6}, {10, 11, 12}, {13, 14, 15}};
    // The socket has no circles and the 2x1 piece has four, so between them they cover the parts
    // with and without dots.
    Piece& slot = Make(PieceType::slot, PieceShape::octogon);
    Piece& piece = Make(PieceType::normal, PieceShape::square, {2, 1});
    for (const Case& band : bands) {
        for (Piece* p : {&slot, &piece}) {
            // The same two pieces go through the bands in turn, so each call must overwrite what
            // the one before it set. The first number goes to the edge and shadow, the second to
            // the rim, mark and outline, and the third to the fill, centre and circles.
            p->MoveSortingOrder(band.a, band.b, band.c);
            const std::string at = p->GetObject().name + " band " + std::to_string(band.a);
            EXPECT_EQ(p->thickness->sortingOrder, band.a) << at;
            EXPECT_EQ(p->shadow->sortingOrder, band.a) << at;
            EXPECT_EQ(p->outer->sortingOrder, band.b) << at;
            EXPECT_EQ(p->shape->sortingOrder, band.b) << at;
            EXPECT_EQ(SpriteOf(p->octogonOutline)->sortingOrder, band.b) << at;
            EXPECT_EQ(p->inner->sortingOrder, band.c) << at;
            EXPECT_EQ(SpriteOf(p->octogonCenter)->sortingOrder, band.c) << at;
            for (const auto& dot : p->circlesList) EXPECT_EQ(dot->sortingOrder, band.c) << at;
        }
    }
    // Shows that the loop over the circles did run for this piece; with an empty list it would
    // have passed unnoticed.
    EXPECT_EQ(piece.circlesList.size(), 4u);

    // The ring's rim lies above its fill.
    engine::Object* ringObject =
        engine::Instantiate(PieceTemplates::Ring(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    auto* ring = ringObject->GetComponent<RingPiece>();
    for (const Case& band : {Case{1, 2, 3}, Case{4, 5, 6}}) {
        // The last two numbers go the other way round than on a piece: with 4, 5, 6 the ring's
        // inner gets 5 and its outer gets 6.
        ring->MoveRingSortingOrder(band.a, band.b, band.c);
        EXPECT_EQ(ring->thickness->sortingOrder, band.a);
        EXPECT_EQ(ring->shadow->sortingOrder, band.a);
        EXPECT_EQ(ring->inner->sortingOrder, band.b);
        EXPECT_EQ(ring->outer->sortingOrder, band.c);
    }
}

TEST_F(PieceLookTest, MissingPartsAreSkipped) {
    Piece& p = Make(PieceType::normal, PieceShape::square);
    // Destroyed at once rather than at the end of a frame, so the parts are already gone when the
    // sorting call below reaches for them.
    engine::DestroyImmediate(&p.inner->GetObject());
    engine::DestroyImmediate(&p.shape->GetObject());
    engine::DestroyImmediate(p.octogonCenter.Get());
    engine::DestroyImmediate(p.octogonOutline.Get());
    p.MoveSortingOrder(4, 5, 6);
    EXPECT_EQ(p.outer->sortingOrder, 5);

    engine::Object* bare =
        engine::Instantiate(PieceTemplates::Piece(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    // Not built through Make, because the parts have to disappear between instantiating the
    // template and calling SetUpPiece.
    Piece& q = *bare->GetComponent<Piece>();
    q.gameManager = gm;
    q.levelDesigner = ld;
    engine::DestroyImmediate(&q.thickness->GetObject());
    engine::DestroyImmediate(&q.outer->GetObject());
    q.SetUpPiece({2, 2}, kInside, false);
    // For a 2x2 piece the shadow would normally be 2 + 2.25 = 4.25 wide. It is 2 here, because
    // without the edge its size is not set.
    ExpectVec(q.shadow->size, glm::vec2(2.0f), "the shadow goes with the edge");
    // The inner size follows the usual sum of 2 + 2.66 = 4.66, so the missing rim does not stop
    // the rest of the set-up.
    ExpectVec(q.inner->size, glm::vec2(4.66f), "inner still set");
}

TEST_F(PieceLookTest, RingSetUpOnlyRecoloursForTheDarkTheme) {
    for (bool dark : {false, true}) {
        // Changed before the ring is set up, because that is when the theme is applied.
        gm->darkMode = dark;
        engine::Object* object =
            engine::Instantiate(PieceTemplates::Ring(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        auto* ring = object->GetComponent<RingPiece>();
        ring->gameManager = gm;
        ring->size = {1, 1};
        ring->SetUpPiece({1, 1}, Color(0, 0, 0, 1), false);
        // The ring is a RingPiece, and its set-up leaves it without the box collider and corner
        // circles that an ordinary piece gets.
        EXPECT_EQ(object->GetComponent<engine::BoxCollider2D>(), nullptr);
        EXPECT_TRUE(ring->circlesList.empty());
        ExpectColor(ring->outer->color, dark ? gm->darkestPurple : PieceTemplates::Colors::kRim,
                    dark ? "dark ring" : "light ring");
        ExpectColor(
            ring->shadow->color,
            dark ? engine::WithAlpha(gm->darkestPurple, 0.25f) : PieceTemplates::Colors::kRimShadow,
            "ring shadow");
    }
}

TEST_F(PieceLookTest, StartFindsTheScenesDesigner) {
    Piece& p = Make(PieceType::normal, PieceShape::square);
    engine::Object& designerObject = rt.CreateObject("Level Designer");
    auto& designer = designerObject.AddComponent<LevelDesigner>();
    // Make pointed the piece at the fixture's designer, whose object is inactive. The step lets
    // the piece start, and it must then hold the active designer instead.
    rt.Step();
    EXPECT_EQ(p.levelDesigner.Get(), &designer);
}

TEST_F(PieceLookTest, FilledSlotBecomesANormalPieceWithCoupledCircles) {
    // The kind of group decides how high the new circles are drawn: 3 with no group motion, 6 on a
    // turning group.
    for (SplineGroupType groupType : {SplineGroupType::none, SplineGroupType::rotatable}) {
        Piece& slot = Make(PieceType::slot, PieceShape::pentagon);
        engine::Object& groupObject = rt.CreateObject("Group");
        auto& group = groupObject.AddComponent<SplineGroup>();
        group.splineGroupType = groupType;
        // Assigned before the unlock, because the circles get their sorting order from the group
        // while they are being made.
        slot.currentSplineGroup = &group;
        slot.UnlockShapePiece();

        EXPECT_FALSE(slot.slotEmpty);
        EXPECT_FALSE(slot.isLocked);
        EXPECT_EQ(slot.pieceType, PieceType::normal);
        EXPECT_EQ(slot.inner->sprite, slot.normalInner);
        // The slot had no circles while it was empty, so these four come from the unlock.
        ASSERT_EQ(slot.circlesList.size(), 4u);
        for (const auto& dot : slot.circlesList) {
            // Layer 10 is what sets coupled circles apart; the bead test below checks that its
            // circles are not on it.
            EXPECT_EQ(dot->GetObject().layer, 10);
            EXPECT_EQ(dot->sortingOrder, groupType == SplineGroupType::none ? 3 : 6);
        }
        // The clip is read after a step, so that the animator has had a frame to take it up.
        rt.Step();
        EXPECT_EQ(slot.animator->PlayingClip(), "JiggleAndRot");
    }
}

TEST_F(PieceLookTest, BoltOpensAndClosesItsGroupInEitherTheme) {
    for (bool dark : {false, true}) {
        // Set before the socket is made, so the set-up as well as the opening and closing run
        // under the same theme.
        gm->darkMode = dark;
        const std::string theme = dark ? "dark" : "light";
        Piece& socket = Make(PieceType::slot, PieceShape::octogon);
        SplineObject& track = BoltedGroupUnder(socket);
        SplineGroup& group = *socket.currentSplineGroup;
        auto* tube = track.GetObject().GetComponent<engine::MeshRenderer>();
        engine::Transform& halo = socket.octogonOutline->GetTransform();

        socket.UnlockBoltedPivot();
        // An open group takes the level colour in the dark theme and the controller's bright
        // purple in the light one.
        const Color open = dark ? LevelColor() : gm->brightPurple;
        EXPECT_TRUE(group.isUnlocked) << theme;
        ExpectColor(socket.outer->color, open, theme + " open rim");
        ExpectColor(SpriteOf(socket.octogonCenter)->color, open, theme + " open centre");
        EXPECT_EQ(tube->material, ld->_movingSplineMaterial) << theme;
        ExpectColor(track.agletsList.front()->color, open, theme + " open end cap");
        // Read before any step: the halo has to start from nothing for the pop that follows.
        EXPECT_NEAR(halo.LocalScale().x, 0.0f, kEps) << theme;

        // The halo pops past its size (out-back) and settles on it after half a second.
        float largest = 0.0f;
        // Thirty frames at 1/60 s make up the half second of the animation.
        for (int frame = 0; frame < 30; ++frame) {
            rt.Step();
            // Only the first frame is checked, since the clip may have finished by the end of the
            // loop.
            if (frame == 0) {
                EXPECT_EQ(socket.animator->PlayingClip(), "Punch") << theme;
            }
            largest = std::max(largest, halo.LocalScale().x);
        }
        // The resting scale is 0.38, so a peak above 0.39 proves the overshoot and is not just
        // rounding.
        EXPECT_GT(largest, 0.39f) << theme;
        EXPECT_NEAR(halo.LocalScale().x, 0.38f, kEps) << theme;

        socket.LockBoltedPivot();
        // In the light theme the rim goes back to the socket's own darkPurple field, while the
        // centre and the end cap take the controller's colour of the same name.
        const Color closedRim = dark ? gm->whitePurple : socket.darkPurple;
        const Color closed = dark ? gm->whitePurple : gm->darkPurple;
        EXPECT_FALSE(group.isUnlocked) << theme;
        ExpectColor(socket.outer->color, closedRim, theme + " closed rim");
        ExpectColor(SpriteOf(socket.octogonCenter)->color, closed, theme + " closed centre");
        EXPECT_EQ(tube->material, ld->_splineMaterial) << theme;
        ExpectColor(track.agletsList.front()->color, closed, theme + " closed end cap");
        rt.Step();
        EXPECT_EQ(socket.animator->PlayingClip(), "RotBack") << theme;
        EXPECT_NEAR(halo.LocalScale().x, 0.38f, kEps) << theme << ": the halo stays";
    }
}

TEST_F(PieceLookTest, UnlockedBeadShowsItsColourAndFourCentredCircles) {
    // Locked from the start, so the bead has a grey fill, a visible X and no circles before the
    // unlock.
    Piece& bead = Make(PieceType::bead, PieceShape::circle, {1, 1}, true);
    ASSERT_TRUE(Shown(bead.beadX));
    bead.UnlockBead();
    EXPECT_FALSE(bead.isLocked);
    EXPECT_FALSE(Shown(bead.beadX));
    ExpectColor(bead.inner->color, kInside, "unlocked fill");
    ASSERT_EQ(bead.circlesList.size(), 4u);
    for (const auto& dot : bead.circlesList) {
        EXPECT_EQ(dot->GetTransform().Parent(), &bead.rotationOffset->GetTransform());
        // A single cell has its corners in one place, so the four circles share the same local
        // position, half a unit in front.
        ExpectVec(dot->GetTransform().LocalPosition(), {0, 0, -0.5f}, "circle");
        EXPECT_NE(dot->GetObject().layer, 10) << "not coupled";
    }
}

TEST_F(PieceLookTest, EdgeAndShadowKeepPointingDownRightWhileTurning) {
    // Placed at the origin, where the pivot also stands, so that turning the pivot turns the piece
    // on the spot.
    Piece& p = Make(PieceType::normal, PieceShape::square, {1, 1}, false, {0, 0, 0});
    // A quarter turn of the pivot swings the edge up and to the right of the body.
    p.pivot->GetTransform().SetRotation(engine::EulerToQuat({0, 0, 90}));
    // Works from the body's current world position and adds the offset unrotated, which is the
    // direction that has to hold however the piece is turned.
    auto target = [&](float dx, float dy) {
        return p.outer->GetTransform().Position() + glm::vec3(dx, dy, 0);
    };
    rt.Step();
    // Read after the step, so any movement made during that frame is already part of the starting
    // point.
    const glm::vec3 before = p.thickness->GetTransform().Position();
    p.UpdateDepthOffset();
    // One frame at 60 Hz covers a third of the way (1/60 s at 20 per second).
    ExpectVec(p.thickness->GetTransform().Position(),
              glm::mix(before, target(0.05f, -0.05f), 1.0f / 3.0f), "edge after one frame");
    // Each call leaves two thirds of the remaining distance, so forty more leave about a
    // ten-millionth of it, far below kEps.
    for (int i = 0; i < 40; ++i) p.UpdateDepthOffset();
    ExpectVec(p.thickness->GetTransform().Position(), target(0.05f, -0.05f), "edge settled");
    ExpectVec(p.shadow->GetTransform().Position(), target(0.1f, -0.1f), "shadow settled");
}

}  // namespace
}  // namespace piece_look_test
