#include "scenes/PieceTemplates.h"

#include <string>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "scenes/PieceSprites.h"
#include "scenes/UiParts.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/Goal.h"

namespace PieceTemplates {
namespace {

using engine::Object;
using engine::SpriteRenderer;

// The sprites of a body are two units a cell; drawn at these scales the rim is 0.9 of a cell
// wide and the fill leaves it a rim of 0.07.
constexpr float kRimScale = 0.45f;
constexpr float kFillScale = 0.38f;

// Children share their parent's object layer, as a free piece's parts all lie on 6.
Object& Child(Object& parent, const char* name, glm::vec3 at = glm::vec3(0.0f)) {
    Object& o = engine::CreateObject(name);
    o.layer = parent.layer;
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    o.GetTransform().SetLocalPosition(at);
    return o;
}

SpriteRenderer& Sprite(Object& parent, const char* name, std::string_view sprite,
                       engine::Color color, int order, glm::vec3 at, float scale,
                       engine::SpriteDrawMode mode = engine::SpriteDrawMode::Sliced,
                       const char* layer = kSortingLayer) {
    Object& o = Child(parent, name, at);
    o.GetTransform().SetLocalScale(glm::vec3(scale));
    auto& sr = UiParts::AddSprite(o, PieceSprites::Get(sprite), color, layer, order);
    sr.drawMode = mode;
    sr.size = glm::vec2(2.0f);
    return sr;
}

void AddFeedbackAnimator(Object& root, Object& moving) {
    auto& animator = root.AddComponent<engine::Animator>();
    animator.offset = &moving;
    for (engine::AnimationClip& clip : engine::FeedbackClips()) animator.AddClip(std::move(clip));
}

// The three pivots of a piece: the body's centre, the point the win push turns and the parent
// of the corner circles. The body hangs under the spin pivot under the centre pivot, so the
// push's throw and spin carry it; returns the spin pivot, the body's parent.
Object& AddPivots(Object& root, ::Piece& piece) {
    Object& center = Child(root, "Center Pivot");
    Object& spin = Child(center, "Spin Pivot");
    piece.centerPivot = &center;
    piece.spinPivot = &spin;
    piece.rotationOffset = &Child(root, "Rotation Offset");
    return spin;
}

void AssignSpriteSet(::Piece& piece) {
    using namespace PieceSprites;
    piece.normalInner = Get(kBody);
    piece.pentagonSlotInner = Get(kSlotPentagon);
    piece.pentagonShapeInner = Get(kPentagon);
    piece.pentagonShapeOuter = Get(kPentagon);
    piece.hexagonShapeOuter = Get(kHexagon);
    piece.hexagonShapeInner = Get(kHexagon);
    piece.octogonShapeOuter = Get(kOctagon);
    piece.octogonShapeInner = Get(kOctagonInner);
    piece.octogonShapeFilled = Get(kOctagonSocket);
    piece.triangleSlotInner = Get(kSlotTriangle);
    piece.triangleShapeInner = Get(kTriangle);
    piece.triangleShapeOuter = Get(kTriangle);
    piece.halfCircleSlotInner = Get(kSlotHalfCircle);
    piece.halfCircleShapeInner = Get(kHalfCircle);
    piece.halfCircleShapeOuter = Get(kHalfCircle);
    piece.circleShape = Get(kDisc);
}

PieceMover& AddMover(Object& root, ::Piece& piece, const PieceTemplates::SoundSource& sounds) {
    auto& mover = root.AddComponent<PieceMover>();
    mover.piece = &piece;
    piece.pieceMover = &mover;
    auto& slide = root.AddComponent<engine::AudioSource>();
    slide.playOnAwake = false;
    slide.SetLoop(true);
    mover.audioSource_Sliding = &slide;
    if (sounds) {
        // Each clip is the one the content names after its field.
        using Clip = engine::AudioClipPtr PieceMover::*;
        static const std::pair<Clip, const char*> kClips[] = {
            {&PieceMover::ac_tap, "ac_tap"},
            {&PieceMover::ac_locked, "ac_locked"},
            {&PieceMover::ac_stuck, "ac_stuck"},
            {&PieceMover::ac_sliding, "ac_sliding"},
            {&PieceMover::ac_land, "ac_land"},
            {&PieceMover::ac_bumped_mini, "ac_bumped_mini"},
            {&PieceMover::ac_bumped_small, "ac_bumped_small"},
            {&PieceMover::ac_bumped_med, "ac_bumped_med"},
            {&PieceMover::ac_bumped_lrg, "ac_bumped_lrg"},
            {&PieceMover::ac_coupled, "ac_coupled"},
            {&PieceMover::ac_beadsLink, "ac_beadsLink"},
            {&PieceMover::ac_unlockRotator, "ac_unlockRotator"},
            {&PieceMover::ac_lockRotator, "ac_lockRotator"}};
        for (const auto& [field, name] : kClips) mover.*field = sounds(name);
        slide.clip = mover.ac_sliding;
    }
    return mover;
}

Object& BuildPiece(const PieceTemplates::SoundSource& sounds) {
    Object& root = engine::CreateObject("Piece");
    root.layer = 6;
    auto& piece = root.AddComponent<::Piece>();
    Object& body = Child(AddPivots(root, piece), "Body");
    AddFeedbackAnimator(root, body);
    piece.animator = root.GetComponent<engine::Animator>();

    // Shadow before edge: on the same order and depth the later one lies on top.
    piece.shadow = &Sprite(body, "Shadow", PieceSprites::kBody, Colors::kRimShadow, 1,
                           {0.1f, -0.1f, 0.0f}, kRimScale);
    piece.thickness = &Sprite(body, "Thickness", PieceSprites::kBody, Colors::kRimEdge, 1,
                              {0.05f, -0.05f, 0.0f}, kRimScale);
    piece.outer =
        &Sprite(body, "Outer", PieceSprites::kBody, Colors::kRim, 2, glm::vec3(0.0f), kRimScale);
    piece.inner = &Sprite(body, "Inner", PieceSprites::kBody, engine::Color(1.0f), 3,
                          {0.0f, 0.0f, -0.4f}, kFillScale);
    // A slot's mark shows through the hole of its fill, above the rim on the same order.
    SpriteRenderer& mark = Sprite(body, "Shape", PieceSprites::kPentagon, engine::Color(1.0f), 2,
                                  {0.0f, 0.0f, -0.2f}, 0.27f);
    mark.GetObject().SetActive(false);
    piece.shape = &mark;

    // The X keeps above every band a bead can be drawn in.
    SpriteRenderer& x = Sprite(body, "Bead X", PieceSprites::kXMark, Colors::kXMark, 40,
                               {0.0f, 0.0f, -0.6f}, 0.17f, engine::SpriteDrawMode::Simple);
    x.GetObject().SetActive(false);
    piece.beadX = &x.GetObject();

    SpriteRenderer& halo =
        Sprite(body, "Octogon Outline", PieceSprites::kOctagonHalo, Colors::kHalo, 2,
               glm::vec3(0.0f), 0.0f, engine::SpriteDrawMode::Simple);
    piece.octogonOutline = &halo.GetObject();
    SpriteRenderer& centre =
        Sprite(body, "Octogon Center", PieceSprites::kOctagonDot, Theme::kDarkPurple, 3,
               {0.0f, 0.0f, -0.5f}, 1.0f, engine::SpriteDrawMode::Simple);
    centre.GetObject().SetActive(false);
    piece.octogonCenter = &centre.GetObject();

    AssignSpriteSet(piece);
    piece.circle = CornerCircle();
    piece.beadConnector = BeadLink();
    piece.darkPurple = Colors::kRim;
    piece.brightPurple = Colors::kBright;
    piece.myMask = 1 << 6;
    PieceMover& mover = AddMover(root, piece, sounds);
    mover.locatorPieceGameObject = Locator();
    return root;
}

Object& BuildRing(const PieceTemplates::SoundSource& sounds) {
    Object& root = engine::CreateObject("Ring");
    root.layer = 6;
    auto& ring = root.AddComponent<RingPiece>();
    Object& body = Child(AddPivots(root, ring), "Body");
    AddFeedbackAnimator(root, body);
    ring.animator = root.GetComponent<engine::Animator>();
    const auto simple = engine::SpriteDrawMode::Simple;
    ring.shadow = &Sprite(body, "Shadow", PieceSprites::kRingSolid, Colors::kRimShadow, 1,
                          {0.1f, -0.1f, 0.0f}, kRimScale, simple, kRingSortingLayer);
    ring.thickness = &Sprite(body, "Thickness", PieceSprites::kRingSolid, Colors::kRingEdge, 1,
                             {0.05f, -0.05f, 0.0f}, kRimScale, simple, kRingSortingLayer);
    ring.inner = &Sprite(body, "Inner", PieceSprites::kRingBand, Colors::kRingBand, 2,
                         {0.0f, 0.0f, -0.2f}, kRimScale, simple, kRingSortingLayer);
    ring.outer = &Sprite(body, "Outer", PieceSprites::kRingOutline, Colors::kRim, 3,
                         {0.0f, 0.0f, -0.4f}, kRimScale, simple, kRingSortingLayer);
    // The ring is pressed and dragged like any piece; its set-up adds no collider of its own.
    root.AddComponent<engine::CircleCollider2D>().radius = 0.45f;
    AssignSpriteSet(ring);
    ring.circle = CornerCircle();
    ring.beadConnector = BeadLink();
    ring.darkPurple = Colors::kRim;
    ring.brightPurple = Colors::kBright;
    PieceMover& mover = AddMover(root, ring, sounds);
    mover.isRing = true;
    mover.locatorPieceGameObject = Locator();
    return root;
}

Object& BuildCornerCircle() {
    Object& root = engine::CreateObject("Corner Circle");
    root.layer = 6;
    root.GetTransform().SetLocalScale(glm::vec3(0.075f));
    auto& sr = root.AddComponent<SpriteRenderer>();
    sr.sprite = PieceSprites::Get(PieceSprites::kDisc);
    sr.color = Theme::kDarkPurple;
    sr.sortingLayerName = kSortingLayer;
    sr.sortingOrder = 3;
    return root;
}

Object& BuildBeadLink() {
    Object& root = engine::CreateObject("Bead Link");
    auto& holder = root.AddComponent<engine::SplineContainer>();
    root.AddComponent<engine::MeshFilter>();
    auto& renderer = root.AddComponent<engine::MeshRenderer>();
    renderer.sortingLayerName = kSortingLayer;
    // Under every band of the beads' own sprites.
    renderer.sortingOrder = 0;
    auto& tube = root.AddComponent<CustomSplineExtrude>();
    tube.m_Container = &holder;
    tube.m_Sides = 12;
    tube.m_SegmentsPerUnit = 4.0f;
    tube.m_Capped = true;
    tube.m_Radius = 0.15f;
    tube.m_Range = glm::vec2(0.0f, 0.0f);
    auto& link = root.AddComponent<BeadLinkSpline>();
    link.splineContainer = &holder;
    link.customSplineExtrude = &tube;
    link.splineMat = engine::Material::Create("Bead Link", Colors::kLinkMaterial);
    link.meshRenderer = &renderer;
    renderer.material = link.splineMat;
    link.meshInner = std::make_shared<engine::Mesh>();
    link.meshOuter = std::make_shared<engine::Mesh>();
    return root;
}

Object& BuildGoal() {
    Object& root = engine::CreateObject("Goal");
    auto& goal = root.AddComponent<::Goal>();
    const auto simple = engine::SpriteDrawMode::Simple;
    // Drawn under the pieces, so the ring settles into it. Two units a side at the goal's own
    // scale of a third: a socket a cell wide, a little wider than the ring.
    constexpr float kSocket = 1.5f;
    goal.shadow = &Sprite(root, "Shadow", PieceSprites::kGoal, Colors::kShadow, -2,
                          {0.3f, -0.3f, 0.0f}, kSocket, simple, kGoalSortingLayer);
    goal.thickness = &Sprite(root, "Thickness", PieceSprites::kGoal, Colors::kOutline, -2,
                             {0.15f, -0.15f, 0.0f}, kSocket, simple, kGoalSortingLayer);
    // Brighter than the pieces' rims, so the place the ring is going stands out.
    goal.outer = &Sprite(root, "Outer", PieceSprites::kGoal, Colors::kBright, -1, glm::vec3(0.0f),
                         kSocket, simple, kGoalSortingLayer);
    // The socket's bright band is close to some level colours; the rim around it and the dot
    // within are in the light theme's ink (the dark theme paints them light), so the goal stands
    // out from every board. The rim's inner edge meets the socket's outer edge, and its outer
    // edge lies beyond the corners of a one-cell piece resting on the goal.
    goal.outline =
        &Sprite(root, "Outline", PieceSprites::kGoalOutline, Theme::kDarkPurple, 0, glm::vec3(0.0f),
                kSocket / PieceSprites::kGoalOutlineInner, simple, kGoalSortingLayer);
    return root;
}

// The clone the bead-chain walk sends ahead: a pivot with the piece and mover on its child.
Object& BuildLocator() {
    Object& pivot = engine::CreateObject("Locator Pivot");
    Object& body = Child(pivot, "Locator");
    auto& piece = body.AddComponent<::Piece>();
    auto& mover = body.AddComponent<PieceMover>();
    mover.piece = &piece;
    piece.pieceMover = &mover;
    piece.pivot = &pivot;
    return pivot;
}

}  // namespace

engine::Prefab Piece(SoundSource sounds) {
    return {"Piece", [sounds]() -> Object& { return BuildPiece(sounds); }};
}
engine::Prefab Ring(SoundSource sounds) {
    return {"Ring", [sounds]() -> Object& { return BuildRing(sounds); }};
}
engine::Prefab CornerCircle() {
    return {"Corner Circle", BuildCornerCircle};
}
engine::Prefab BeadLink() {
    return {"Bead Link", BuildBeadLink};
}
engine::Prefab Goal() {
    return {"Goal", BuildGoal};
}
engine::Prefab Locator() {
    return {"Locator", BuildLocator};
}

}  // namespace PieceTemplates
