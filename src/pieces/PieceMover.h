#pragma once
// Turns a swipe on a piece into movement along the tracks: the mover beside every Piece.
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Runtime.h"
#include "engine/core/Ref.h"
#include "engine/input/PointerEvents.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "track/Enums.h"
#include "track/Waypoint.h"

namespace engine {
class AudioSource;
}
class GameManager;
class Piece;

class PieceMover : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::DragHandler,
                   public engine::PointerUpHandler {
  public:
    struct SwipeDirections {
        int primary = 0;
        std::optional<int> secondary;
    };

    engine::Ref<GameManager> gameManager;
    engine::Ref<Piece> piece;
    engine::Ref<engine::AudioSource> audioSource_Sliding;
    engine::AudioClipPtr ac_tap, ac_locked, ac_stuck, ac_sliding, ac_land, ac_bumped_mini,
        ac_bumped_small, ac_bumped_med, ac_bumped_lrg, ac_coupled, ac_beadsLink, ac_unlockRotator,
        ac_lockRotator;

    std::vector<WaypointPtr> occupiedWaypoints;
    std::vector<WaypointPtr> cornerWaypoints;
    bool isMoving = false;
    bool firstMove = false;
    bool isDragging = false;
    bool coupled = false;
    bool isRing = false;
    int currentMoveDirection = 0;
    float previousMoveDirection = -1.0f;
    float previousPointTurnDirection = -1.0f;
    // Template of the locator clone used by the bead-chain walk.
    engine::Prefab locatorPieceGameObject;
    // The chain members collected for a move, the head first; shared by the chain's members.
    std::shared_ptr<std::vector<engine::Ref<Piece>>> beadChain =
        std::make_shared<std::vector<engine::Ref<Piece>>>();
    bool isHeadOfChain = false;

    // --- Press, drag and release
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    glm::vec3 GetTouchPosition(const engine::PointerEventData& data) const;
    static SwipeDirections GetDragDirection(glm::vec3 dragVector);
    void JigglePieces(bool isLocked);

    // --- Cells, occupancy and parenting
    void InitializePiece();
    glm::vec2 GetRotatedSize() const;
    std::vector<glm::vec3> GetCornerPositions();
    std::vector<glm::vec3> GetOccupiedPositions() const;
    void ParentPiece();
    void CanPieceBeParented(const WaypointPtr& wp);
    int IsPieceFullyOnSpline() const;
    void ParentToSpline(int splineIndex);

    // --- Next-waypoint choice
    WaypointPtr WayPointMovementTwoDirectionsTest(const WaypointPtr& testPoint,
                                                  const SwipeDirections& swipeDirections,
                                                  bool beadCheck, bool foundBeadHead);
    WaypointPtr WaypointMovementCheck(const WaypointPtr& wp, int indx, int direction,
                                      bool cardinalsOnly, bool beadCheck);
    WaypointPtr CheckJunction(const WaypointPtr& junctionWP, int direction, int idx,
                              bool cardinalsOnly, bool beadCheck);
    WaypointPtr FindNextWaypoint(const WaypointPtr& wp, int currentDirection, bool cardinalsOnly,
                                 bool beadCheck);
    bool IsValidWaypoint(const WaypointPtr& testWP, int testDir, int currentDirection,
                         const class SplineObject* so, bool beadCheck);
    glm::vec2 CacluateNextAndPrevDirections(const WaypointPtr& wp) const;
    bool IsWaypointOwnedByPiece(const WaypointPtr& waypoint) const;
    bool isWayPointAnEmptySlot(const WaypointPtr& targetWaypoint) const;
    static void SetUTurnWaypointsAtStart(Piece& p, const WaypointPtr& wp);
    static float FindTValue(const WaypointPtr& wp);
    static std::vector<int> GetSplineIndicesAt(const WaypointPtr& wp);
    // The only way out of one right angle into another, by (previous turn, asked direction,
    // turn of the next track).
    static const std::map<std::tuple<float, int, int>, int>& TurnRules();

    // --- Moves (start, execution, landing) and bead chains: declared where they are built.
    engine::Routine MoveInDirection(SwipeDirections swipeDirections);

  private:
    // Reads and seeds the per-move state from outside a move.
    friend struct PieceMoverProbe;

    // The piece's turn in whole degrees, 0, 90, 180 or 270 on the board.
    int QuarterTurn() const;
    void PlaySound(const engine::AudioClipPtr& clip) const;
    bool InPlay() const;

    engine::Tween slideFade;
    engine::Ref<Piece> bumpedPiece;
    float worldSpeed = 8.0f;
    int momentumDirection = 0;
    glm::vec3 beginSwipePosition{0.0f};
    float camDistance = 10.0f;
    float dragDistance = 0.5f;
    float occupiedThreshold = 0.1f;
    SplineType previousSplineType = SplineType::Straight;
    bool isPerpendicular = false;

    // Win push tunables.
    float minBurstUnits = 0.75f, maxBurstUnits = 2.25f;
    float burstDuration = 0.25f;
    engine::AnimationCurve burstEaseCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float driftDuration = 2.0f;
    float driftSpeedUnitsPerSecond = 0.6f;
    engine::Ease driftMoveEase = engine::Ease::Linear;
    float burstRotateMinDeg = 60.0f, burstRotateMaxDeg = 180.0f;
    engine::Ease burstRotateEase = engine::Ease::OutExpo;
    float driftRotateDegPerSecond = 120.0f;
    engine::Ease driftRotateEase = engine::Ease::Linear;

    // Slide loop tunables.
    float slideVolume = 0.2f;
    float fadeInTime = 0.05f;
    glm::vec2 pitchRange{0.96f, 1.04f};
    glm::vec2 volumeRange{0.95f, 1.0f};
    float randomStartMax = 1.8f;
};
