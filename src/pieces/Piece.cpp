/*
 * Builds a piece's look and body from its size, type and shape, and repaints it when a lock opens
 * or closes. SetUpPiece lays down collider, sprites, corner dots and pivots, then hands over to
 * the step for the piece's type, which overwrites parts of that general layout. The later unlock
 * and lock calls lean on what set-up stored: the size, the inner colour and the list of dots.
 * Colours come from the controller's theme and the designer's palettes, while a bolted pivot also
 * repaints the tracks of the group it sits on.
 */
#include "pieces/Piece.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SplineGroup.h"
#include "track/PieceUtils.h"
#include "track/SplineObject.h"

namespace {

// Layers of the object: pieces resting on a group.
constexpr int kLayerOnGroup = 10;
// Stands in for a locked bead's own colour, which waits in innerColor until UnlockBead.
const engine::Color kLockedBeadGrey{0.8f, 0.8f, 0.8f, 1.0f};

// This helper and the ones after it accept a reference that is not set: they give null or do
// nothing, so the set-up steps can name a part without asking first whether this piece has it.
engine::SpriteRenderer* SpriteOf(const engine::Ref<engine::Object>& object) {
    return object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
}

void SetActive(const engine::Ref<engine::Object>& object, bool active) {
    if (object) object->SetActive(active);
}

void SetActive(const engine::Ref<engine::SpriteRenderer>& renderer, bool active) {
    if (renderer) renderer->GetObject().SetActive(active);
}

// A sprite drawn whole at its own size, scaled evenly.
void DrawSimple(const engine::Ref<engine::SpriteRenderer>& renderer, const SpritePtr& sprite,
                float scale) {
    if (!renderer) return;
    renderer->sprite = sprite;
    renderer->drawMode = engine::SpriteDrawMode::Simple;
    renderer->GetTransform().SetLocalScale(glm::vec3(scale));
}

void SetSprite(const engine::Ref<engine::SpriteRenderer>& renderer, const SpritePtr& sprite) {
    if (renderer) renderer->sprite = sprite;
}

void SetColor(const engine::Ref<engine::SpriteRenderer>& renderer, engine::Color color) {
    if (renderer) renderer->color = color;
}

void SetOrder(const engine::Ref<engine::SpriteRenderer>& renderer, int order) {
    if (renderer) renderer->sortingOrder = order;
}

}  // namespace

void Piece::Start() {
    // A piece made outside a scene with a designer keeps the one it was handed.
    if (auto* designer = engine::FindObjectOfType<LevelRegistries>()) levelDesigner = designer;
}

// Takes the first entry of the shuffled order as an index into the first palette: an order of 3,
// 0, 1 gives colour 3 of that palette. With no controller, palette or order it warns and gives
// white; an index outside the palette gives white without a warning.
engine::Color Piece::LevelColor() const {
    const std::vector<ColorSet>* palettes =
        levelDesigner ? levelDesigner->ColorSets().get() : nullptr;
    if (!gameManager || palettes == nullptr || palettes->empty() ||
        gameManager->LevelColorOrder().empty()) {
        engine::Log::Warning("{0}: no level colour to read", GetObject().name);
        return engine::Color(1.0f);
    }
    const std::vector<engine::Color>& colors = palettes->front().colorList;
    int index = gameManager->LevelColorOrder().front();
    if (index < 0 || index >= static_cast<int>(colors.size())) return engine::Color(1.0f);
    return colors[static_cast<size_t>(index)];
}

// Compares with a small tolerance because the size is a float pair: 1.000001 by 1 still counts,
// 1.5 by 1 does not.
bool Piece::IsOneByOne() const {
    return std::abs(size.x - 1.0f) <= 1e-5f && std::abs(size.y - 1.0f) <= 1e-5f;
}

// A piece with no controller counts as light, so a true answer also proves that gameManager is
// set.
bool Piece::DarkTheme() const {
    return gameManager && gameManager->Theme().darkMode;
}

// The islocked flag matters for beads only; a slot locks itself whatever is passed. Each run adds
// new dots to circlesList without clearing the old ones, so a second run on the same piece would
// double them.
void Piece::SetUpPiece(glm::vec2 dimensions, engine::Color insideColor, bool islocked) {
    const bool octogon = pieceShape == PieceShape::octogon;
    const bool lockedBead = pieceType == PieceType::bead && islocked;
    const bool bolt = pieceType == PieceType::normal && octogon;

    // Every type starts with an empty chain of its own, but SetUpBead drops it again, so a bead
    // leaves set-up with none.
    currentChain = std::make_shared<std::vector<engine::Ref<Piece>>>();
    AddBodyCollider(dimensions);
    size = dimensions;
    SizeSprites(dimensions, insideColor, islocked);
    if (DarkTheme()) DarkenEdges();
    // Slots and locked beads go without dots for now; UnlockShapePiece and UnlockBead add them on
    // opening. An octogon gets none here.
    if (pieceType != PieceType::slot && !lockedBead && !octogon) {
        CreateCornerCirlces(dimensions, false);
    }
    CentrePivots(dimensions);

    if (bolt) {
        isOctogonBolt = true;
        MoveSortingOrder(7, 8, 9);
    }
    // The type steps must follow SizeSprites, since they replace its results: SetUpMini the half
    // circle's sizes, SetUpSlot the octogon's inner colour. Run earlier, they would be
    // overwritten.
    if (pieceType == PieceType::slot) SetUpSlot();
    if (pieceType == PieceType::mini) SetUpMini();
    if (pieceType == PieceType::bead) SetUpBead(islocked);
    if (bolt) SetUpBolt();
}

void Piece::AddBodyCollider(glm::vec2 dimensions) {
    auto& collider = GetObject().AddComponent<engine::BoxCollider2D>();
    collider.size = dimensions;
    // 0.525, not 0.5: the collider leans a little further out than the body.
    collider.offset = 0.525f * (dimensions - 1.0f);
    if (pieceShape == PieceShape::octogon && pieceType == PieceType::slot) {
        collider.SetEnabled(false);
    }
}

// The piece's origin is the centre of its first cell, so W and H, the cells beyond that one, shift
// the body to its middle. A 2 by 1 piece has W = 1 and H = 0: outer is 4.25 by 2, inner 4.66 by 2,
// and both centre on x = 0.5.
void Piece::SizeSprites(glm::vec2 dimensions, engine::Color insideColor, bool islocked) {
    const float w = dimensions.x;
    const float h = dimensions.y;
    const float W = w - 1.0f;
    const float H = h - 1.0f;
    const glm::vec2 outerSize(2.0f * w + 0.25f * W, 2.0f * h + 0.25f * H);
    const glm::vec3 bodyCentre(0.5f * W, 0.5f * H, 0.0f);
    if (outer) {
        outer->size = outerSize;
        outer->GetTransform().SetLocalPosition(bodyCentre);
    }
    if (inner) {
        inner->size = glm::vec2(2.0f * w + 0.66f * W, 2.0f * h + 0.66f * H);
        inner->GetTransform().SetLocalPosition(bodyCentre + glm::vec3(0.0f, 0.0f, -0.4f));
        // Kept even when the bead is drawn grey, because UnlockBead paints inner with it later.
        innerColor = insideColor;
        bool greyed = pieceType == PieceType::bead && islocked;
        inner->color = greyed ? kLockedBeadGrey : insideColor;
    }
    if (thickness) {
        thickness->size = outerSize;
        thickness->GetTransform().SetLocalPosition(bodyCentre + glm::vec3(0.05f, -0.05f, 0.0f));
        // The shadow is sized and placed only on a piece that also has a thickness sprite.
        if (shadow) {
            shadow->size = outerSize;
            shadow->GetTransform().SetLocalPosition(bodyCentre + glm::vec3(0.1f, -0.1f, 0.0f));
        }
    }
}

// Reads the theme without a check of its own, so call it only after DarkTheme() has said yes.
void Piece::DarkenEdges() {
    SetColor(outer, gameManager->Theme().darkestPurple);
    SetColor(thickness, gameManager->Theme().darkestPurple);
    SetColor(shadow, engine::WithAlpha(gameManager->Theme().darkestPurple, 0.25f));
}

// The pivots land at 0.555 of the extra cells: a 3 by 1 piece gets x = 1.11, a one-by-one piece
// stays at 0.
void Piece::CentrePivots(glm::vec2 dimensions) {
    const glm::vec2 centre = 0.555f * (dimensions - 1.0f);
    // The body hangs under spinPivot: the pivots move onto its centre and it stays where it is
    // drawn, so the win push throws and spins it about that centre.
    std::vector<std::pair<engine::Transform*, glm::vec3>> hung;
    // World positions have to be noted before either pivot moves, since moving a parent carries
    // its children along.
    if (spinPivot) {
        for (engine::Transform* t : spinPivot->GetTransform().Children()) {
            hung.emplace_back(t, t->Position());
        }
    }
    if (centerPivot) centerPivot->GetTransform().SetLocalPosition({centre, 0.0f});
    if (spinPivot && centerPivot) {
        spinPivot->GetTransform().SetPosition(centerPivot->GetTransform().Position());
    }
    for (auto& [t, at] : hung) t->SetPosition(at);
    if (spinPivot && centerPivot) {
        // The corner dots hang under rotationOffset, so joining it to spinPivot makes them turn
        // with the body.
        if (rotationOffset) {
            rotationOffset->GetTransform().SetParent(&spinPivot->GetTransform(), true);
        }
    }
}

// Simple drawing makes the sizes from SizeSprites irrelevant; the scale alone decides. Inner uses
// the same circle at 0.35 against 0.42, which leaves a rim of outer in view.
void Piece::SetUpBead(bool islocked) {
    isLocked = islocked;
    if (islocked) SetActive(beadX, true);
    currentChain = nullptr;
    DrawSimple(thickness, circleShape, 0.42f);
    DrawSimple(outer, circleShape, 0.42f);
    DrawSimple(shadow, circleShape, 0.42f);
    DrawSimple(inner, circleShape, 0.35f);
}

void Piece::SetUpBolt() {
    DrawSimple(thickness, octogonShapeOuter, 0.5f);
    DrawSimple(outer, octogonShapeOuter, 0.5f);
    DrawSimple(shadow, octogonShapeOuter, 0.5f);
    DrawSimple(inner, octogonShapeInner, 0.46f);
}

void Piece::SetUpSlot() {
    isLocked = true;
    const bool dark = DarkTheme();
    // Paints the mark in the level colour; in the dark theme the last line of SetUpSlot paints
    // over it, so that line has to stay after the switch.
    auto markWith = [&](const SpritePtr& slotInner, const SpritePtr& mark) {
        SetSprite(inner, slotInner);
        SetActive(shape, true);
        SetSprite(shape, mark);
        SetColor(shape, LevelColor());
    };
    switch (pieceShape) {
        case PieceShape::pentagon:
            markWith(pentagonSlotInner, pentagonShapeOuter);
            break;
        case PieceShape::triangle:
            markWith(triangleSlotInner, triangleShapeInner);
            break;
        case PieceShape::halfcircle:
            markWith(halfCircleSlotInner, halfCircleShapeInner);
            break;
        case PieceShape::octogon:
            SetActive(thickness, false);
            SetActive(shadow, false);
            DrawSimple(outer, octogonShapeFilled, 0.55f);
            // Orders 1 and 2 keep the slot below its bolt, whose sprites SetUpPiece puts at 7 to
            // 9.
            SetOrder(outer, 1);
            DrawSimple(inner, octogonShapeFilled, 0.46f);
            SetColor(inner, LevelColor());
            SetOrder(inner, 2);
            if (dark && gameManager) {
                SetColor(inner, gameManager->Theme().darkPurple);
                SetColor(outer, gameManager->Theme().whitePurple);
                if (auto* centre = SpriteOf(octogonCenter)) {
                    centre->color = gameManager->Theme().whitePurple;
                }
            }
            SetActive(octogonCenter, true);
            break;
        case PieceShape::square:
        case PieceShape::circle:
        case PieceShape::hexagon:
            break;
    }
    if (dark && gameManager) SetColor(shape, gameManager->Theme().darkPurple);
}

void Piece::SetUpMini() {
    auto body = [&](const SpritePtr& rim, const SpritePtr& fill) {
        SetSprite(thickness, rim);
        SetSprite(outer, rim);
        SetSprite(shadow, rim);
        SetSprite(inner, fill);
    };
    switch (pieceShape) {
        case PieceShape::halfcircle: {
            body(halfCircleShapeOuter, halfCircleShapeInner);
            // The half circle needs its own proportions: 2.75 by 2 at scale 0.38 comes to about
            // 1.05 by 0.76, and inner at 0.29 to about 0.80 by 0.58. The other minis keep the
            // sizes from SizeSprites.
            const glm::vec2 half(2.75f, 2.0f);
            for (const auto* r : {&thickness, &outer, &shadow, &inner}) {
                if (*r) (*r)->size = half;
            }
            for (const auto* r : {&thickness, &outer, &shadow}) {
                if (*r) (*r)->GetTransform().SetLocalScale(glm::vec3(0.38f));
            }
            if (inner) inner->GetTransform().SetLocalScale(glm::vec3(0.29f));
            break;
        }
        case PieceShape::triangle:
            body(triangleShapeOuter, triangleShapeInner);
            break;
        case PieceShape::pentagon:
            body(pentagonShapeOuter, pentagonShapeInner);
            break;
        default:
            break;
    }
}

// A ring ignores all three arguments and gets no collider, dots or pivots here. It looks up the
// designer itself, so the reference does not have to wait for Start.
void RingPiece::SetUpPiece(glm::vec2, engine::Color, bool) {
    if (auto* designer = engine::FindObjectOfType<LevelRegistries>()) levelDesigner = designer;
    if (DarkTheme()) DarkenEdges();
}

// Places a dot on each corner cell: a 3 by 2 piece gets (0,0), (0,1), (2,0) and (2,1). On a
// one-by-one piece all four share (0,0). With coupled set, the dots go on the layer of pieces
// resting on a group.
void Piece::CreateCornerCirlces(glm::vec2 dimensions, bool coupled) {
    const float right = dimensions.x - 1.0f;
    const float top = dimensions.y - 1.0f;
    CreateCircle(0.0f, 0.0f, coupled);
    CreateCircle(0.0f, top, coupled);
    CreateCircle(right, 0.0f, coupled);
    CreateCircle(right, top, coupled);
}

void Piece::CreateCircle(float posX, float posY, bool coupled) {
    engine::Object* dot =
        engine::Instantiate(circle, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (dot == nullptr) return;
    if (rotationOffset) dot->GetTransform().SetParent(&rotationOffset->GetTransform());
    // Set after the parent, so the coordinates count from rotationOffset. The depth of -0.5 lies
    // just past inner's -0.4.
    dot->GetTransform().SetLocalPosition({posX, posY, -0.5f});
    if (coupled) PieceUtils::SetLayerRecursively(dot->GetTransform(), kLayerOnGroup);
    auto* renderer = dot->GetComponentInChildren<engine::SpriteRenderer>(true);
    if (renderer == nullptr) return;
    if (gameManager)
        renderer->color =
            DarkTheme() ? gameManager->Theme().darkestPurple : gameManager->Theme().darkPurple;
    // Only listed dots are reached by later order changes; a dot without a sprite renderer has
    // already left above.
    circlesList.emplace_back(renderer);
}

// Callers pass the orders from back to front: a for edge and shadow, b for the rim and marks, c
// for the fill and dots. Dots made after this call do not inherit c.
void Piece::MoveSortingOrder(int a, int b, int c) {
    SetOrder(thickness, a);
    SetOrder(shadow, a);
    SetOrder(outer, b);
    if (auto* centre = SpriteOf(octogonCenter)) centre->sortingOrder = c;
    if (auto* outline = SpriteOf(octogonOutline)) outline->sortingOrder = b;
    SetOrder(inner, c);
    SetOrder(shape, b);
    for (const engine::Ref<engine::SpriteRenderer>& dot : circlesList) SetOrder(dot, c);
}

// Unlike the order for other pieces, outer takes the last value here and inner the middle one.
void Piece::MoveRingSortingOrder(int a, int b, int c) {
    SetOrder(thickness, a);
    SetOrder(shadow, a);
    SetOrder(inner, b);
    SetOrder(outer, c);
}

// Keeps edge and shadow at fixed world offsets from the body, so they fall the same way however
// the piece is turned. It moves by frame time, so it takes repeated calls to catch up.
void Piece::UpdateDepthOffset() {
    if (!outer || !thickness || !shadow) return;
    engine::Transform& edge = thickness->GetTransform();
    engine::Transform& shade = shadow->GetTransform();
    const glm::vec3 body = outer->GetTransform().Position();
    const glm::vec3 edgeTarget = body + worldOffsetThickness;
    const glm::vec3 shadeTarget = body + worldOffsetShadow;
    glm::vec3 gap = edge.Position() - edgeTarget;
    // The edge's gap decides for the shadow too. The limit is a squared length, so within 0.01
    // units both snap into place.
    if (glm::dot(gap, gap) > 0.0001f) {
        // The clamp prevents overshoot: 0.02 s at speed 10 closes a fifth of the gap, while 0.1 s
        // at speed 20 would give 2 and is cut to 1, landing exactly on the target.
        float k = std::clamp(engine::Time::DeltaTime() * interpolationSpeed, 0.0f, 1.0f);
        edge.SetPosition(glm::mix(edge.Position(), edgeTarget, k));
        shade.SetPosition(glm::mix(shade.Position(), shadeTarget, k));
    } else {
        edge.SetPosition(edgeTarget);
        shade.SetPosition(shadeTarget);
    }
}

// Turns a filled slot into a normal piece. The dots use the size SetUpPiece stored, and as a slot
// had none before, the list holds just the new ones.
void Piece::UnlockShapePiece() {
    slotEmpty = false;
    pieceType = PieceType::normal;
    SetSprite(inner, normalInner);
    CreateCornerCirlces(size, true);
    if (currentSplineGroup && currentSplineGroup->splineGroupType != SplineGroupType::none) {
        for (const engine::Ref<engine::SpriteRenderer>& dot : circlesList) SetOrder(dot, 6);
    }
    if (animator) animator->SetTrigger("JiggleAndRot");
    isLocked = false;
}

// All tubes of the group share the one material passed in, so a later change to that material
// shows on every one of them.
void Piece::PaintGroupTracks(const std::shared_ptr<engine::Material>& material,
                             engine::Color capColor) {
    if (!currentSplineGroup) return;
    for (const engine::Ref<SplineObject>& track : currentSplineGroup->splines) {
        if (!track) continue;
        if (auto* tube = track->GetObject().GetComponent<engine::MeshRenderer>()) {
            tube->material = material;
        }
        for (const engine::Ref<engine::SpriteRenderer>& cap : track->agletsList) {
            if (cap) cap->color = capColor;
        }
    }
}

namespace {

// A bolted turning group takes presses only while its bolt stands in its slot.
void SetTurningCollider(SplineGroup& group, bool enabled) {
    // Any other kind of group is left alone.
    auto* turning = dynamic_cast<RotatableSplineGroup*>(&group);
    if (turning == nullptr) return;
    if (engine::CircleCollider2D* circle = turning->circleCollider2D.Get()) {
        circle->SetEnabled(enabled);
    }
}

}  // namespace

// Off any group it only warns and changes nothing, neither colours nor animation.
void Piece::UnlockBoltedPivot() {
    SplineGroup* group = currentSplineGroup.Get();
    if (group == nullptr) {
        engine::Log::Warning("{0}: an octogon slot opened off any group", GetObject().name);
        return;
    }
    const bool dark = DarkTheme();
    const engine::Color open = dark ? LevelColor() : gameManager->Theme().brightPurple;
    group->isUnlocked = true;
    SetTurningCollider(*group, true);
    SetColor(outer, open);
    if (animator) animator->SetTrigger("Punch");
    if (levelDesigner) PaintGroupTracks(levelDesigner->MovingSplineMaterial(), open);
    if (octogonOutline) {
        engine::Transform& halo = octogonOutline->GetTransform();
        // Starting from zero makes the halo grow afresh on each unlock; the ease carries it a
        // little past 0.38 before it settles.
        halo.SetLocalScale(glm::vec3(0.0f));
        engine::Tweens::LocalScale(halo, glm::vec3(0.38f), 0.5f)
            .SetEase(engine::Ease::OutBack)
            .SetTarget(halo);
    }
    if (auto* centre = SpriteOf(octogonCenter)) centre->color = open;
}

// Undoes the unlock on the group: the flag, the press collider and the track paint all go back,
// with the resting material in place of the moving one.
void Piece::LockBoltedPivot() {
    SplineGroup* group = currentSplineGroup.Get();
    if (group == nullptr) {
        engine::Log::Warning("{0}: an octogon slot closed off any group", GetObject().name);
        return;
    }
    const bool dark = DarkTheme();
    group->isUnlocked = false;
    SetColor(outer, dark ? gameManager->Theme().whitePurple : darkPurple);
    SetTurningCollider(*group, false);
    const engine::Color closed =
        dark ? gameManager->Theme().whitePurple : gameManager->Theme().darkPurple;
    if (levelDesigner) PaintGroupTracks(levelDesigner->SplineMaterial(), closed);
    if (auto* centre = SpriteOf(octogonCenter)) centre->color = closed;
    if (animator) animator->SetTrigger("RotBack");
}

void Piece::UnlockBead() {
    SetColor(inner, innerColor);
    isLocked = false;
    SetActive(beadX, false);
    // Set-up skipped the dots for a locked bead, so they are made here, for a single cell.
    CreateCornerCirlces(glm::vec2(1.0f), false);
}
