/*
 * Turns a disc of tracks under the player's finger and settles it on a quarter turn that no
 * foreign piece blocks. A press records the starting angle and the finger, drags set the angle
 * relative to that press, and the release tests candidate turns in order of nearness before a
 * routine eases the disc home. isRotating stays set from the press to the end of that routine,
 * while heldBy_ is cleared at the release, so the settling disc accepts neither drags nor a new
 * press. Sound runs beside this: CountTicks turns angle changes into queued quarters, and Update
 * plays them one at a time.
 */
#include "pieces/RotatableSplineGroup.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "audio/SFXPool.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/curve/Spline.h"
#include "engine/log/Log.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/NamedTween.h"
#include "pieces/BoardController.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "track/SplineShapeCreator.h"
#include "track/WaypointMaster.h"

namespace {

constexpr float kSnapSeconds = 0.3f;
constexpr float kLandingNoteLock = 1.5f;
// A foreign piece this near where a turn would put a piece holds that cell: waypoints this near
// are one junction, taken and freed together (the end of a curve falls a hair off its grid point).
constexpr float kOverlapRadius = 0.1f;
// In degrees, subtracted from degreesPerTick in CountTicks.
constexpr float kTickSlack = 0.01f;

glm::quat AboutZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

}  // namespace

// Brings an angle into one turn: -30 gives -30 + 360 = 330. A tiny negative input can round up to
// 360 itself, so callers must accept both ends of the range; Turn and Quarter do.
float RotatableSplineGroup::Wrap(float x) {
    float w = x - 360.0f * std::floor(x / 360.0f);
    return std::clamp(w, 0.0f, 360.0f);
}

// From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20. An
// exact half turn comes out as +180.
float RotatableSplineGroup::Turn(float a, float b) {
    float d = Wrap(b - a);
    return d > 180.0f ? d - 360.0f : d;
}

int RotatableSplineGroup::Quarter(float a) {
    int q = static_cast<int>(std::nearbyint(Wrap(a) / 90.0f));
    // An angle near 360 rounds to 4, which the remainder folds back to quarter 0.
    return ((q % 4) + 4) % 4;
}

float RotatableSplineGroup::Angle() const {
    return GetTransform().EulerAngles().z;
}

void RotatableSplineGroup::SetAngle(float degrees) {
    GetTransform().SetRotation(AboutZ(degrees));
}

// isBolted must be set before this runs, because it decides whether the disc's collider starts
// enabled. Without a board controller the colours fall back to bgColor. The centre mark starts at
// zero scale and stays hidden until PopInBullsEye.
void RotatableSplineGroup::SetUpRotationGroup(engine::Color bgColor, BoardController* _gm) {
    gameManager = _gm;
    if (engine::CircleCollider2D* circle = circleCollider2D.Get()) {
        circle->radius = 1.0f;
        circle->isTrigger = true;
    }
    size = glm::vec2(1.9f, 1.9f);
    if (isBolted) {
        // The bolt's slot opens the group, and closes it again when the bolt leaves.
        if (engine::CircleCollider2D* circle = circleCollider2D.Get()) circle->SetEnabled(false);
    }
    const bool dark = _gm != nullptr && _gm->Theme().darkMode;
    const engine::Color rims = dark || _gm == nullptr ? bgColor : _gm->Theme().brightPurple;
    ReColor(dark, bgColor, rims, _gm != nullptr ? _gm->Theme().darkPurple : bgColor);
    if (engine::Object* mark = bullsEye.Get()) mark->GetTransform().SetLocalScale(glm::vec3(0.0f));

    engine::Object& circleObject = engine::CreateObject("Rotatable Circle");
    circleObject.GetTransform().SetPosition(GetTransform().Position() + glm::vec3(0, 0, 0.5f));
    // The ring hangs from the group's parent, not from the group, so turning the group does not
    // turn it.
    circleObject.GetTransform().SetParent(GetTransform().Parent(), true);
    auto& container = circleObject.AddComponent<engine::SplineContainer>();
    // The radius comes from the size set above: 1.9 / 3, about 0.63.
    SplineShapeCreator::CreatePerfectBezierCircle(&container, size.x / 3.0f);
    SplineShapeCreator::ExtrudeSpline(&container, _splineMaterial, 0.2f, sortingLayer,
                                      sortingOrder);
    if (_splineMaterial) _splineMaterial->color = engine::Color(0.0f);
}

void RotatableSplineGroup::ReColor(bool darkMode, engine::Color levelColor, engine::Color colorD,
                                   engine::Color darkPurple) {
    if (sr_outer) sr_outer->color = colorD;
    if (sr_inner) sr_inner->color = darkMode ? darkPurple : levelColor;
    if (sr_center) sr_center->color = colorD;
}

void RotatableSplineGroup::PopInBullsEye() {
    if (isBolted) return;
    if (engine::Object* mark = bullsEye.Get()) {
        engine::NamedTweens::ScaleTo(*mark, {{"x", 1.0f},
                                             {"y", 1.0f},
                                             {"z", 1.0f},
                                             {"time", 0.25f},
                                             {"easetype", "easeinoutquad"}});
    }
}

void RotatableSplineGroup::Start() {
    if (BoardController* found = engine::FindObjectOfType<BoardController>()) gameManager = found;
    // CountTicks measures from this angle and reads the same local angle, so the two must not mix
    // local and world readings.
    _prevAngle = GetTransform().LocalEulerAngles().z;
    _currentQuarter = Quarter(_prevAngle);
    _nextEmitTime = engine::Time::GameTime();
}

// Angle of the pointer around the disc's centre, from -180 to 180. The arc cosine gives only 0 to
// 180, so the sign comes from the side of the centre the pointer is on. The jump at 180 does no
// harm to a drag: pressed at 170 and now at -170, the difference is -340, which is the same
// rotation as +20.
float RotatableSplineGroup::PointerAngle(const engine::PointerEventData& data) const {
    glm::vec3 world(data.position, 0.0f);
    if (const engine::Camera* cam = engine::Camera::Main()) {
        world = cam->ScreenToWorldPoint({data.position, 10.0f});
    }
    glm::vec2 v = glm::vec2(world) - glm::vec2(GetTransform().Position());
    float len2 = glm::dot(v, v);
    // At the very centre there is no direction, and the division below would be by zero.
    if (len2 < 1e-30f) return 0.0f;
    float a = std::acos(std::clamp(v.x / std::sqrt(len2), -1.0f, 1.0f)) * 57.29578f;
    return v.y < 0.0f ? -a : a;
}

void RotatableSplineGroup::OnPointerDown(engine::PointerEventData& data) {
    BoardController* gm = gameManager.Get();
    if (gm == nullptr || gm->CurrentBoardState() != BoardState::play || isRotating) return;
    // A locked group answers with a shake and a sound but leaves the board in play, since it
    // returns before TakeBoard.
    if (LockedBolted()) {
        if (engine::Animator* a = animator.Get()) a->SetTrigger("JIggle_Rot");
        if (SFXPool* pool = gm->SoundPool()) pool->Play(locked, 1.0f, 1.0f, 0.0f);
        return;
    }
    TakeBoard(*gm);
    heldBy_ = data.pointerId;
    std::erase_if(registeredPieces, [](const engine::Ref<Piece>& p) { return p.IsNull(); });
    isRotating = true;
    startAngle = Angle();
    // Holds back the landing note for kLandingNoteLock seconds from the press, as the press plays
    // a note of its own just below. Ticks from the queue are not held back.
    notePause = true;
    pauseNoteTimer = 0.0f;
    Play(Quarter(startAngle));
    initialAngleOffset = PointerAngle(data);
    for (const engine::Ref<Piece>& p : registeredPieces) {
        if (p && p->pivot) p->startingPoint = p->pivot->GetTransform().Position();
    }
}

bool RotatableSplineGroup::Holds(const engine::PointerEventData& data) const {
    const BoardController* gm = gameManager.Get();
    return gm != nullptr && gm->CurrentBoardState() == BoardState::dragging && isRotating &&
           !LockedBolted() && heldBy_ == data.pointerId;
}

void RotatableSplineGroup::OnDrag(engine::PointerEventData& data) {
    if (!Holds(data)) return;
    // Only the change since the press is added, so the disc does not jump to the finger when it is
    // grabbed off-axis.
    SetAngle(startAngle + (PointerAngle(data) - initialAngleOffset));
    UpdateBeadLinkSplines();
}

void RotatableSplineGroup::OnPointerUp(engine::PointerEventData& data) {
    if (!Holds(data)) return;
    // From here Holds fails, so late drags cannot fight the settling routine.
    heldBy_.reset();
    float c = Angle();
    // The zero turn puts every piece back where it stood, so it is clear unless two pieces
    // already share a waypoint; should even that be blocked, the group still goes back to its
    // start and hands the board back, rather than leaving it dragging for good.
    float target = startAngle;
    for (float d : GetRelativeDeltaSnapOrder(startAngle, c, {0.0f, 90.0f, 180.0f, 270.0f})) {
        if (IsRotationClear(d)) {
            // The candidate is a turn from the start, the target an absolute angle: start 0 with a
            // turn of -90 gives 270.
            target = std::fmod(d + startAngle + 360.0f, 360.0f);
            break;
        }
    }
    StartRoutine(SmoothSnapToNearestRotation(target));
}

// Orders the four possible turns by how near they come to where the player left the disc. Pressed
// at 90 and released at 170, the nearest snap angle is 180, a turn of +90, so the order is 90, 0,
// 180, -90. The stable sort keeps the listed order on ties, which is why 0 comes before 180 here.
std::vector<float> RotatableSplineGroup::GetRelativeDeltaSnapOrder(
    float startAngle, float currentAngle, const std::vector<float>& snapAngles) {
    float s = std::fmod(std::fmod(startAngle, 360.0f) + 360.0f, 360.0f);
    float c = std::fmod(std::fmod(currentAngle, 360.0f) + 360.0f, 360.0f);
    float nearest = snapAngles.empty() ? 0.0f : snapAngles.front();
    float best = 1e30f;
    for (float entry : snapAngles) {
        float d = std::abs(Turn(c, entry));
        if (d < best) {
            best = d;
            nearest = entry;
        }
    }
    float actual = Turn(s, nearest);
    std::vector<float> order = {0.0f, 90.0f, -90.0f, 180.0f};
    std::stable_sort(order.begin(), order.end(), [actual](float a, float b) {
        return std::abs(a - actual) < std::abs(b - actual);
    });
    return order;
}

bool RotatableSplineGroup::IsRotationClear(float targetAngle) {
    // A piece that holds the group back forbids a real turn, but not the zero turn, which moves
    // nothing.
    if (Quarter(targetAngle) != 0) {
        if (const Piece* held = HeldBackBy()) {
            engine::Log::Warning(" Collision: {0} cannot turn without {1}", GetObject().name,
                                 held->GetObject().name);
            return false;
        }
    }
    glm::quat q = AboutZ(targetAngle);
    glm::vec3 centre = GetTransform().Position();
    std::vector<std::pair<WaypointPtr, glm::vec3>> moved;
    for (const engine::Ref<Piece>& ref : registeredPieces) {
        Piece* p = ref.Get();
        PieceMover* mover = p != nullptr ? p->pieceMover.Get() : nullptr;
        if (mover == nullptr) continue;
        for (const WaypointPtr& w : mover->occupiedWaypoints) {
            // Predicts where the turn takes each waypoint: one lying at (1, 0) from the centre
            // lands at (0, 1) after +90. The waypoint is kept beside its new place because
            // ClearSpace still needs its occupancy and piece.
            if (w) moved.emplace_back(w, centre + q * (w->position - centre));
        }
    }
    return ClearSpace(moved);
}

// False as soon as one occupied waypoint would land on a junction taken by a piece the group does
// not carry. Carried pieces are skipped because they turn along and leave their old places.
// Without a waypoint master there is nothing to test against, and the turn counts as clear.
bool RotatableSplineGroup::ClearSpace(
    const std::vector<std::pair<WaypointPtr, glm::vec3>>& movedWaypoints) {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return true;
    for (const auto& [w, p] : movedWaypoints) {
        if (!w->occupied) continue;
        for (const WaypointPtr& other : master->GetNearbyWaypointsFromPosition(p, kOverlapRadius)) {
            if (!other->occupied) continue;
            Piece* blocker = other->piece.Get();
            if (Carries(blocker)) continue;
            Piece* mine = w->piece.Get();
            engine::Log::Warning(
                " Collision: {0} would overlap {1} at {2}",
                mine != nullptr ? mine->GetObject().name : std::string("none"),
                blocker != nullptr ? blocker->GetObject().name : std::string("none"),
                fmt::format("({0:.2f}, {1:.2f}, {2:.2f})", other->position.x, other->position.y,
                            other->position.z));
            return false;
        }
    }
    return true;
}

engine::Routine RotatableSplineGroup::SmoothSnapToNearestRotation(float targetAngle) {
    float from = Angle();
    float elapsed = 0.0f;
    // Takes the short way round: from 350 to 0 is +10, not -350.
    float span = Turn(from, targetAngle);
    while (elapsed < kSnapSeconds) {
        elapsed += engine::Time::DeltaTime();
        float t = std::clamp(elapsed / kSnapSeconds, 0.0f, 1.0f);
        SetAngle(from + t * span);
        UpdateBeadLinkSplines();
        co_await engine::NextFrame{};
    }
    // Sets the exact target, so that interpolation error does not stay in the resting angle.
    SetAngle(targetAngle);
    // The last hair of the turn is counted too; from then on the count stands on the quarter
    // the disc rests on, with nothing carried over, so that no turn leaves it a quarter behind.
    CountTicks();
    int landing = Quarter(targetAngle);
    if (!notePause && landing != _currentQuarter) Play(landing);
    _currentQuarter = landing;
    _accumulated = 0.0f;
    if (BoardController* gm = gameManager.Get()) {
        // A level being replaced keeps the board paused for its level begin.
        if (!gm->LevelBeingReplaced()) gm->SetBoardState(BoardState::play);
        gm->CalculateBoard();
    }
    // Cleared only after the board is recalculated, because until then the waypoints still
    // describe the places before the turn.
    isRotating = false;
}

// Plays the quarter's note with a slight random pitch, plus the tick sound. A quarter out of range
// or without a clip stays silent, tick included. The source gets its former pitch back afterwards,
// so the jitter does not stick to it.
void RotatableSplineGroup::Play(int quarter) {
    if (quarter < 0 || quarter >= static_cast<int>(quarterNotes.size())) return;
    const engine::AudioClipPtr& clip = quarterNotes[static_cast<size_t>(quarter)];
    if (!clip) return;
    if (engine::AudioSource* source = audioSource.Get()) {
        float pitch = source->Pitch();
        source->SetPitch(1.0f + engine::Random::Range(-pitchJitter, pitchJitter));
        source->PlayOneShot(clip, volume);
        source->SetPitch(pitch);
    }
    BoardController* gm = gameManager.Get();
    if (SFXPool* pool = gm != nullptr ? gm->SoundPool() : nullptr) {
        pool->Play(tick, 1.0f, 1.0f, 0.0f);
    }
}

void RotatableSplineGroup::Update() {
    if (notePause) {
        pauseNoteTimer += engine::Time::DeltaTime();
        if (pauseNoteTimer >= kLandingNoteLock) notePause = false;
    }
    if (isRotating) {
        for (const engine::Ref<Piece>& ref : registeredPieces) {
            Piece* p = ref.Get();
            if (p == nullptr) continue;
            if (p->pieceType == PieceType::mini) {
                // The identity rotation, w first: a mini piece stays upright while the disc turns
                // beneath it.
                p->GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            } else {
                p->UpdateDepthOffset();
            }
        }
        CountTicks();
    }
    // Ticks still queued when the disc settles sound on, one a frame: every quarter passed is
    // heard, the last one heard being the quarter the disc rests on.
    if (!_tickQueue.empty() && engine::Time::GameTime() >= _nextEmitTime) {
        int q = _tickQueue.front();
        _tickQueue.pop();
        Play(q);
        _nextEmitTime = engine::Time::GameTime() + emitInterval;
    }
}

// Runs each frame of a turn and once more at its end. Going from 80 degrees turned to 95 completes
// one quarter and leaves 5 in the total; turning back subtracts, so wavering about one angle
// queues nothing. The short way between two readings is assumed, so a frame must turn less than
// half a circle to be counted in the right direction.
void RotatableSplineGroup::CountTicks() {
    float a = GetTransform().LocalEulerAngles().z;
    _accumulated += Turn(_prevAngle, a);
    _prevAngle = a;
    // Each frame's angle carries a rounding error into the running total, which may end a hair
    // short of a whole quarter: a quarter turned to within that hair counts as turned.
    while (std::abs(_accumulated) >= degreesPerTick - kTickSlack) {
        _currentQuarter =
            _accumulated > 0.0f ? (_currentQuarter + 1) % 4 : (_currentQuarter + 3) % 4;
        _tickQueue.push(_currentQuarter);
        _accumulated += _accumulated >= 0.0f ? -degreesPerTick : degreesPerTick;
    }
}
