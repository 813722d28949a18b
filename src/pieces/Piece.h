#pragma once
// The component of every board piece, beside its PieceMover; the ring is the subclass RingPiece.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "track/Enums.h"
#include "track/PieceHandle.h"

namespace engine {
class Animator;
class Material;
class SpriteRenderer;
class Sprite;
}  // namespace engine
class PieceMover;
class SplineGroup;
class BoardController;
class LevelRegistries;
class BeadLinkSpline;

using SpritePtr = std::shared_ptr<const engine::Sprite>;

class Piece : public Occupant {
  public:
    int myMask = 0;
    glm::vec2 size{1.0f};
    engine::Ref<engine::Animator> animator;
    engine::Ref<PieceMover> pieceMover;
    engine::Ref<engine::SpriteRenderer> outer, inner, thickness, shadow, shape;
    PieceType pieceType = PieceType::normal;
    PieceShape pieceShape = PieceShape::square;

    SpritePtr normalInner, pentagonSlotInner, pentagonShapeInner, pentagonShapeOuter,
        hexagonShapeOuter, hexagonShapeInner, octogonShapeOuter, octogonShapeInner,
        octogonShapeFilled, triangleSlotInner, triangleShapeInner, triangleShapeOuter,
        halfCircleSlotInner, halfCircleShapeInner, halfCircleShapeOuter, circleShape;

    engine::Ref<engine::Object> beadX;
    bool slotEmpty = true;
    // Transforms of the template, held through their objects: the parent of the corner circles,
    // the centre of the body (bead links end here) and the point the win push turns.
    engine::Ref<engine::Object> rotationOffset, centerPivot, spinPivot;
    engine::Ref<SplineGroup> currentSplineGroup;
    // Template of one corner circle.
    engine::Prefab circle;
    std::vector<engine::Ref<engine::SpriteRenderer>> circlesList;
    engine::Ref<engine::Object> pivot;
    engine::Ref<BoardController> gameManager;
    engine::Ref<LevelRegistries> levelDesigner;
    glm::vec3 startingPoint{0.0f};
    bool isOctogonBolt = false;
    engine::Ref<engine::Object> octogonOutline;
    engine::Ref<engine::Object> octogonCenter;
    engine::Color darkPurple{0.0f};
    engine::Color brightPurple{0.0f};
    engine::Ref<Piece> octogonSlotPiece;
    bool isLocked = false;
    // The bead chain the piece belongs to; none (null) for a bead outside any chain.
    std::shared_ptr<std::vector<engine::Ref<Piece>>> currentChain =
        std::make_shared<std::vector<engine::Ref<Piece>>>();
    // Template of one bead link.
    engine::Prefab beadConnector;
    std::vector<engine::Ref<BeadLinkSpline>> beadLinkSpline;
    bool isMovePerpendicular = false;

    // What the waypoint registry asks of the piece on a waypoint.
    PieceType OccupantType() const override { return pieceType; }
    PieceShape OccupantShape() const override { return pieceShape; }

    // One cell: a size of 1 by 1, within float noise. The turn and cell rules treat such a piece
    // apart from larger ones.
    bool IsOneByOne() const;

    virtual void SetUpPiece(glm::vec2 dimensions, engine::Color insideColor, bool islocked);
    void CreateCornerCirlces(glm::vec2 dimensions, bool coupled);
    void CreateCircle(float posX, float posY, bool coupled);
    void MoveSortingOrder(int a, int b, int c);
    void MoveRingSortingOrder(int a, int b, int c);
    void UpdateDepthOffset();
    void UnlockShapePiece();
    void UnlockBoltedPivot();
    void LockBoltedPivot();
    void UnlockBead();

    void RegisterPieceOnSplineGroup();
    void DeRegisterPieceFromSpline();

    // --- Bead chains
    void HandleBeadCollision(Piece* a, Piece* b, bool isStartup);
    void CreateNewChain(const std::vector<engine::Ref<Piece>>& beadsList, bool isStartup);
    void CreateBeadConnection(const std::vector<engine::Ref<Piece>>& newChain, engine::Color col,
                              float radius, bool isInner, bool isStartup);

  protected:
    void Start() override;
    // The palette entry that colours the current level.
    engine::Color LevelColor() const;
    bool DarkTheme() const;
    // The outline, edge and shadow in the dark theme: a piece's set-up and the ring's.
    void DarkenEdges();
    engine::Color innerColor{0.0f};

  private:
    friend class PieceFactoryWithPivot;

    // Steps of SetUpPiece, in the order it takes them.
    void AddBodyCollider(glm::vec2 dimensions);
    // The outline, fill, edge and shadow sized to the cells and placed on the body's centre; the
    // fill takes the inside colour, or a locked bead's grey.
    void SizeSprites(glm::vec2 dimensions, engine::Color insideColor, bool islocked);
    // The centre pivot onto the body's centre, the spin pivot with it, the body left in place.
    void CentrePivots(glm::vec2 dimensions);
    void SetUpSlot();
    void SetUpMini();
    void SetUpBead(bool islocked);
    void SetUpBolt();

    // The inner and the outer link between neighbours of a chain, made or joined.
    void LinkInnerAndOuter(const std::vector<engine::Ref<Piece>>& chain, engine::Color outer,
                           bool isStartup);
    // A step of HandleBeadCollision, on the bead that was hit: the links of beads the locator's
    // walk passed by.
    void LinkBeadsBesideWalk(const std::vector<engine::Ref<Piece>>& walked, engine::Color outer,
                             bool isStartup);

    // The tube material and end-cap colour of every track of the piece's group.
    void PaintGroupTracks(const std::shared_ptr<engine::Material>& material,
                          engine::Color capColor);

    glm::vec3 worldOffsetThickness{0.05f, -0.05f, 0.0f};
    glm::vec3 worldOffsetShadow{0.1f, -0.1f, 0.0f};
    float interpolationSpeed = 20.0f;
};

class RingPiece : public Piece {
  public:
    engine::Ref<engine::Object> tutorialDot;
    void SetUpPiece(glm::vec2 dimensions, engine::Color col, bool islocked) override;
};
