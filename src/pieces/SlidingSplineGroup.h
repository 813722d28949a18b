#pragma once
// A sliding group: a box of tracks the player pushes along one axis by whole cells. A press
// finds how far the box may go before one of its pieces would run into a foreign piece; the
// drag follows the finger within those limits, shakes the blocker when pushed against it and
// plays a note for every whole cell crossed; the release glides to the nearest cell, or back
// to where the box rested when that cell is taken, and then rebuilds the board.
//
// Each slider answers only the drag it accepted itself: with two fingers on two sliders the
// second is refused at its drag start (the board is no longer in play) and stays where it is.
#include <array>
#include <memory>
#include <queue>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Color.h"
#include "engine/routine/Routine.h"
#include "pieces/SplineGroup.h"
#include "track/Level.h"

namespace engine {
class Camera;
class Sprite;
class SpriteRenderer;
}  // namespace engine
class BoardController;

class SlidingSplineGroup : public SplineGroup,
                           public engine::PointerDownHandler,
                           public engine::BeginDragHandler,
                           public engine::DragHandler,
                           public engine::EndDragHandler {
  public:
    bool isHorizontal = true;
    int slideDistanceNegative = 0;
    int slideDistancePositive = 0;
    glm::vec3 pointA{0.0f}, pointB{0.0f};
    std::shared_ptr<const engine::Sprite> spriteRect;
    engine::Ref<BoardController> gameManager;

    // --- Template values
    engine::AudioClipPtr ac_collide;
    std::array<engine::AudioClipPtr, 8> quarterNotes{};
    float snapSpeed = 10.0f;
    float emitInterval = 0.015f;
    engine::Ref<engine::SpriteRenderer> sr_box, sr_thickness;
    std::shared_ptr<const engine::Sprite> decal;

    engine::Object* SetUpSlidingGroup(engine::Color col, const Level::AMoveable& mSlideable,
                                      std::shared_ptr<const engine::Sprite> _decal,
                                      BoardController* _gm);
    static engine::Color AdjustColor(engine::Color col, float sat, float val);

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    static int AllowedSteps(Piece* p, glm::vec3 axis, int maxSteps, int stepSign, float radius,
                            const std::vector<engine::Ref<Piece>>& registered,
                            Piece*& blockingPiece);
    int ConsumeTicks(float previousPos, float currentPos, int& direction);
    engine::Routine LerpToPosition();
    bool IsSpaceClear(glm::vec3 movementDelta);
    void Play(int quarter);
    int LastStepIndex() const { return lastStepIndex_; }

    // The theme repaint of the box, the level begin's hiding of it and the entry's fade-in.
    void ReColor(bool darkMode, engine::Color levelColor, engine::Color darkPurple);
    void HideBox();
    void FadeInBox();

    // The drag limits the last press found, and whether this slider's own drag or glide runs.
    glm::vec3 CurrentPointA() const { return currentPointA; }
    glm::vec3 CurrentPointB() const { return currentPointB; }
    bool IsSliding() const { return isSliding; }

  protected:
    void Start() override;
    void Update() override;

  private:
    // The solver's snapshots save and restore where a settled group rests.
    friend struct BoardStateAccess;
    float AxisOf(const glm::vec3& v) const { return isHorizontal ? v.x : v.y; }
    void SetAxis(glm::vec3& v, float value) const { (isHorizontal ? v.x : v.y) = value; }
    glm::vec3 Axis() const { return isHorizontal ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0); }
    glm::vec3 PointerWorld(const engine::PointerEventData& data) const;
    // The position on the axis at `axisValue`, the other planar coordinate that of the limits.
    glm::vec3 OnTrack(float axisValue) const;
    // The drag limits: how far the box may go each way before one of its pieces would run into
    // a foreign piece, and the piece that stops it at each end.
    void FindLimits();
    bool Holds(const engine::PointerEventData& data) const;

    engine::Ref<engine::Camera> cam;
    glm::vec3 dragOffset{0.0f};
    glm::vec3 currentPointA{0.0f}, currentPointB{0.0f};
    engine::Ref<Piece> pointAPiece, pointBPiece;
    glm::vec3 startingPosition{0.0f};
    glm::vec3 targetPosition{0.0f};
    float prevPos = 0.0f;
    std::queue<int> _tickQueue;
    double _nextEmitTime = 0.0;
    int prevNote = 0;
    int lastStepIndex_ = 0;
    bool notePause = false;
    float pauseNoteTimer = 0.0f;
    bool collidePause = false;
    float collideTimer = 0.0f;
    // From this slider's accepted drag start to the end of its glide; the glide alone.
    bool isSliding = false;
    bool gliding = false;
    // The finger whose drag the slider took; a second finger's drag moves nothing.
    int64_t draggedBy_ = 0;
};
