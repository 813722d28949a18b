#pragma once
// A turning group: a disc of tracks the player turns by quarter turns. A press takes the board
// to dragging, the disc follows the finger, and the release settles it on the first clear
// quarter turn from where it started; a bolted group refuses presses until its bolt opens it.
//
// While it turns, the waypoints of its tracks keep the places of the last board rebuild; the
// clearance test predicts its pieces' new places from them, and the end of the settle rebuilds
// the board. The disc plays a note for every quarter it passes, at most one a frame.
#include <array>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Color.h"
#include "engine/routine/Routine.h"
#include "pieces/SplineGroup.h"
#include "track/Waypoint.h"

namespace engine {
class AudioSource;
class CircleCollider2D;
class Material;
class SpriteRenderer;
}  // namespace engine
class BoardController;

class RotatableSplineGroup : public SplineGroup,
                             public engine::PointerDownHandler,
                             public engine::DragHandler,
                             public engine::PointerUpHandler {
  public:
    // --- Template references
    engine::Ref<engine::Object> animOffset;
    engine::Ref<engine::CircleCollider2D> circleCollider2D;
    engine::Ref<engine::Object> bullsEye;
    engine::Ref<engine::SpriteRenderer> sr_inner, sr_outer, sr_center;
    std::shared_ptr<engine::Material> _splineMaterial;
    std::string sortingLayer = "Splines";
    int sortingOrder = 1;

    // --- Set by level building
    bool isBolted = false;
    // The size its level record gave; set-up replaces `size` by the disc's own, and a saved level
    // must give back what it was built from.
    glm::vec2 recordSize{0.0f};
    engine::Ref<BoardController> gameManager;

    // --- Notes (template values)
    engine::Ref<engine::AudioSource> audioSource;
    std::array<engine::AudioClipPtr, 4> quarterNotes{};
    float volume = 1.0f;
    float pitchJitter = 0.015f;
    engine::AudioClipPtr tick;
    engine::AudioClipPtr locked;
    float degreesPerTick = 90.0f;
    float emitInterval = 0.015f;

    void SetUpRotationGroup(engine::Color bgColor, BoardController* _gm);

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    static std::vector<float> GetRelativeDeltaSnapOrder(float startAngle, float currentAngle,
                                                        const std::vector<float>& snapAngles);
    // `targetAngle` is a turn relative to the angle at the press.
    bool IsRotationClear(float targetAngle);
    bool ClearSpace(const std::vector<std::pair<WaypointPtr, glm::vec3>>& movedWaypoints);
    // `targetAngle` is absolute.
    engine::Routine SmoothSnapToNearestRotation(float targetAngle);

    void Play(int quarter);
    void PlayLandQuarter(int quarter) { Play(quarter); }

    // The theme repaint of the disc (and the entry's pop-in of its centre mark).
    void ReColor(bool darkMode, engine::Color levelColor, engine::Color colorD,
                 engine::Color darkPurple);
    void PopInBullsEye();

    // Angle helpers, in degrees.
    static float Wrap(float x);
    // The shortest turn from a to b, in (-180, 180].
    static float Turn(float a, float b);
    // The quarter (0 to 3) an angle stands nearest, halves to even.
    static int Quarter(float a);

    // The group's angle about z, 0 to below 360.
    float Angle() const;
    bool IsRotating() const { return isRotating; }

  protected:
    void Start() override;
    void Update() override;

  private:
    bool LockedBolted() const { return isBolted && !isUnlocked; }
    // Drags and the release count only from the finger that pressed, while the board is held.
    bool Holds(const engine::PointerEventData& data) const;
    float PointerAngle(const engine::PointerEventData& data) const;
    void SetAngle(float degrees);
    // Adds the turning since the last count and queues a tick for every quarter it completes.
    void CountTicks();

    bool isRotating = false;
    // The finger whose press the group took, until its release: a second finger on the disc
    // neither turns it nor releases it, nor drags it while it settles.
    std::optional<int64_t> heldBy_;
    float startAngle = 0.0f;
    float initialAngleOffset = 0.0f;

    float _prevAngle = 0.0f;
    float _accumulated = 0.0f;
    int _currentQuarter = 0;
    std::queue<int> _tickQueue;
    double _nextEmitTime = 0.0;
    bool notePause = false;
    float pauseNoteTimer = 0.0f;
};
