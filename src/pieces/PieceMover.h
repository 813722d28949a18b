#pragma once
// Turns a swipe on a piece into movement along the tracks: the mover beside every Piece.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/input/PointerEvents.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "pieces/LoopGuard.h"
#include "pieces/MovingPieceInfo.h"
#include "track/Enums.h"
#include "track/Waypoint.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine
class BoardController;
class LevelRegistries;
class Piece;
class SplineObject;
class WaypointMaster;

class PieceMover : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::DragHandler,
                   public engine::PointerUpHandler {
  public:
    struct SwipeDirections {
        int primary = 0;
        std::optional<int> secondary;
    };

    engine::Ref<BoardController> gameManager;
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
    // A track of the group that holds every covered cell, or -1 when no group holds them all.
    int GroupTrackUnderAllCells() const;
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

    // --- Move start and finish
    engine::Routine MoveInDirection(SwipeDirections swipeDirections);
    void MoveForward(const WaypointPtr& nextWaypoint, SwipeDirections swipeDirections);
    engine::Routine MovePiece(SwipeDirections swipeDirections);

    // --- Move execution
    engine::Routine MoveAlongSpline(SwipeDirections swipeDirections);
    // Animates one step of every entry; the entries get their travelled track filled in.
    engine::Routine IteratePiecesAlongSpline(std::vector<MovingPieceInfo>* movingPieces);
    void HandleWaypoints(const WaypointPtr& nextWaypoint, SplineObject* currentSO);
    void ResetPieces();

    // --- Landing feedback
    void StartSlideSound();
    void StopSlideSound();
    engine::Tween Overshoot(glm::vec3 finalPosition, engine::Object& go, float pushDistance);
    engine::Tween ReturnToFinalPosition(glm::vec3 finalPosition, engine::Object& go);
    void BumpPiece();
    // Puts the body back where a bump's nudge returns it, ending the nudge. The nudge holds the
    // body's world position, so a move of its pivot or a new nudge under way would strand the
    // body off its waypoint.
    void FinishNudge();
    void CouplePieces(const WaypointPtr& targetWaypoint);

    // --- Bead chains
    using PieceList = std::vector<engine::Ref<Piece>>;
    WaypointPtr CreateBeadChainFromSwipe(const WaypointPtr& testPoint,
                                         SwipeDirections swipeDirections,
                                         int originalSwipeDirection, bool isPerpendicular,
                                         bool beadStartUp);
    WaypointPtr FindHeadOfChain(WaypointPtr testPoint, SwipeDirections swipeDirections,
                                bool isPerpendicular);
    // The beads behind the head in walk order, the head left out; none when the locator finds
    // no first step from the head.
    std::optional<PieceList> CreateLocator(const WaypointPtr& headWaypoint,
                                           SwipeDirections swipeDirections, bool beadStartUp);
    WaypointPtr WaypointPerpendicularCheck(const WaypointPtr& testPoint,
                                           SwipeDirections swipeDirections) const;
    static SwipeDirections ReverseSwipeDirections(SwipeDirections swipe);
    bool IsPieceOnNewChain(const WaypointPtr& wp) const;
    bool IsPieceInBeadChain(const WaypointPtr& wp) const;
    static bool CurvedChainCheck(const PieceList& beadChainComplete);
    static bool IsStrictCardinal(glm::vec2 a, glm::vec2 b, float epsilon = 0.05f);
    static SwipeDirections CardinalPairFromPositions(glm::vec2 a, glm::vec2 b, float eps = 0.001f,
                                                     float minDiagRatio = 0.2f);
    static bool IsSameDirEqualStep(glm::vec2 v, glm::vec2 w, float dirCos = 0.999f,
                                   float relMagEps = 0.001f, float minStep = 0.00001f);
    static bool AllParallelEqualStep(const std::vector<glm::vec2>& steps, float dirCos = 0.999f,
                                     float relMagEps = 0.001f, float minStep = 0.00001f);
    static bool AllParallelNow(const std::vector<MovingPieceInfo>& items);

    // --- Celebration push
    // Drifts the piece away from the middle of cam's screen (the main camera's when none is
    // given) while its body is thrown outward and spins, all after delay seconds.
    void AnimatedPush(float delay, engine::Ref<engine::Camera> cam = {});

  private:
    // What decides the next step of one moving piece: where its corner 0 stands, its heading
    // and its turn state.
    using MoveState = std::tuple<std::uintptr_t, int, float, float, int>;
    static std::vector<MoveState> StateOf(const std::vector<MovingPieceInfo>& step);

    // Whether another bead of this piece's chain stands on the waypoint: a chain's head never
    // steps there, since the bead it would meet moves only after it.
    bool IsHeldByOwnChain(const WaypointPtr& wp) const;

    // The steps of MoveAlongSpline, in the order a move takes them.
    void BeginMove();
    // Whether every corner but the first (already asked for nextWaypoint) has a way on.
    bool CornersCanStep();
    // Probes the cells of the leading edge between the corners; a piece there is the bumped one.
    bool LeadingEdgeIsClear(WaypointMaster* master);
    // The step of the piece and of each follower of its chain; false when a follower has no way.
    bool GatherChainStep();
    bool AimCurvedChain(WaypointMaster* master);
    // Marks the cells the step reached; true when the step ends the move (a mini coupled).
    bool SettleStep(WaypointMaster* master);
    void EndMove();
    engine::Routine Land();
    // A ring come to rest on the goal: the celebration, the save and the way to what follows.
    engine::Routine HandOffWin();

    // The turn state a step onto the track leaves, for the next-waypoint choice: a right
    // angle's or a U-turn's turn, else none, as after a straight. Moves and the locator's walk
    // take it the same way.
    void TakeTurnOf(const SplineObject* track);

    // The piece's turn in whole degrees, 0, 90, 180 or 270 on the board.
    int QuarterTurn() const;
    // The level builder of the piece, else of the controller. Both name the scene's one
    // designer wherever both are set, so the order only matters when one is missing.
    LevelRegistries* Designer() const;
    void PlaySound(const engine::AudioClipPtr& clip) const;
    bool InPlay() const;

    friend class PieceFactoryWithPivot;
    friend struct PieceMoverTestAccess;
    // The solver's snapshots save and restore a settled mover whole.
    friend struct BoardStateAccess;

    // Plays a clip through the controller's sound pool, when there is one.
    void PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) const;

    // State of the move routine between frames, and of its step animation.
    WaypointPtr nextWaypoint;
    std::vector<MovingPieceInfo> movingPiecesInfoList;
    std::vector<float> currentTs;
    bool allArrived = false;
    LoopGuard guard;

    engine::Tween slideFade;
    // The nudge a bump gave this piece's body, and where it returns it.
    engine::Tween nudge;
    glm::vec3 nudgeRest{0.0f};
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
