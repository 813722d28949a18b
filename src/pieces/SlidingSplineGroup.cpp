/*
 * Slides a box of tracks along one axis between two ends, stopping short of foreign pieces, and
 * lands it on a whole cell. A press fixes the grab offset and finds the limits, the start of a
 * drag takes the board and finds them again, and each drag clamps the group between them. The
 * release rounds the position to a cell and starts a routine that glides there, or back to
 * startingPosition if the landing is taken, then rebuilds the board. isSliding covers the whole
 * move and gliding its last part, so the finger has no say after the release. Notes follow the
 * cells crossed, and short timers in Update keep sounds from crowding.
 */
#include "pieces/SlidingSplineGroup.h"

#include <algorithm>
#include <cmath>

#include "audio/SFXPool.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/ColorTweens.h"
#include "engine/tween/Tween.h"
#include "pieces/BoardController.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace {

constexpr float kLandingNoteLock = 1.2f;
constexpr float kPushSoundLock = 0.7f;
constexpr float kBlockerRadius = 0.015f;
constexpr float kOverlapRadius = 0.01f;
constexpr float kLandingRadius = 0.05f;
constexpr float kArrived = 0.01f;
constexpr int kFarthestBlocker = 10;
// Cells 0 to 7 queue notes during a drag; others pass silently.
constexpr int kDragNoteCells = 8;

// Cuts toward zero: 3.7 gives 3 and -1.5 gives -1.
int Truncate(float v) {
    return static_cast<int>(std::trunc(v));
}

// Halves go to the even neighbour: 2.5 lands on 2, 3.5 on 4.
int RoundHalfEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

engine::SpriteRenderer& AddSprite(engine::Object& o, const std::shared_ptr<const engine::Sprite>& s,
                                  engine::SpriteDrawMode mode, glm::vec2 size, engine::Color color,
                                  int order) {
    auto& sr = o.AddComponent<engine::SpriteRenderer>();
    sr.sprite = s;
    sr.drawMode = mode;
    sr.size = size;
    sr.color = color;
    sr.sortingLayerName = "Default";
    sr.sortingOrder = order;
    return sr;
}

}  // namespace

// Shifts saturation and value by the given amounts, each held within 0 to 1, and keeps the alpha
// of the input colour. Hue is left as it is.
engine::Color SlidingSplineGroup::AdjustColor(engine::Color col, float sat, float val) {
    engine::Hsv hsv = engine::RgbToHsv(col);
    hsv.s = std::clamp(hsv.s + sat, 0.0f, 1.0f);
    hsv.v = std::clamp(hsv.v + val, 0.0f, 1.0f);
    return engine::WithAlpha(engine::HsvToRgb(hsv), col.w);
}

// Copies the level record, works out the two ends of the slide and builds the drawn box, which it
// returns. The sprites are children of that box, so they move, hide and scale with it.
engine::Object* SlidingSplineGroup::SetUpSlidingGroup(engine::Color col,
                                                      const Level::AMoveable& mSlideable,
                                                      std::shared_ptr<const engine::Sprite> _decal,
                                                      BoardController* _gm) {
    gameManager = _gm;
    size = mSlideable.size;
    // Kept by name, so that a saved level gives back the decal it was built with.
    this->_decal = mSlideable.decal;
    pivotIndex = mSlideable.pivotIndex;
    isHorizontal = mSlideable.isHorizontal;
    halfStep = mSlideable.halfStep;
    slideDistancePositive = mSlideable.slideDistancePositive;
    slideDistanceNegative = mSlideable.slideDistanceNegative;

    const glm::vec3 home = mSlideable.loc;
    pointA = home;
    // The ends are distances from the home cell: home 4 with 2 negative and 3 positive gives 2 and
    // 7.
    SetAxis(pointA, AxisOf(home) - static_cast<float>(slideDistanceNegative));
    pointB = home;
    SetAxis(pointB, AxisOf(home) + static_cast<float>(slideDistancePositive));

    auto& box = GetObject().AddComponent<engine::BoxCollider2D>();
    box.size = glm::vec2(size.x + 0.25f, size.y + 0.25f);
    box.isTrigger = true;
    box.offset = glm::vec2(0.2f, -0.2f);

    const bool dark = _gm != nullptr && _gm->Theme().darkMode;
    const engine::Color darkPurple = _gm != nullptr ? _gm->Theme().darkPurple : col;
    const glm::vec2 drawn(size.x - 0.1f, size.y - 0.1f);

    engine::Object& boxObject = engine::CreateObject("Sliding Box");
    boxObject.GetTransform().SetPosition(GetTransform().Position() +
                                         glm::vec3(0.15f, -0.15f, 0.1f));
    boxObject.GetTransform().SetParent(&GetTransform(), true);
    sr_box = &AddSprite(
        boxObject, spriteRect, engine::SpriteDrawMode::Sliced, drawn,
        dark ? AdjustColor(darkPurple, 0.0f, 0.1f) : AdjustColor(col, -0.075f, 0.075f), 0);

    engine::Object& thicknessObject = engine::CreateObject("Box Thickness");
    // The thickness must be the box's first child, which is why it is made before the decal:
    // HideBox and FadeInBox find it by that place. It sorts at -1, behind the box at 0, with the
    // decal on top at 1.
    thicknessObject.GetTransform().SetParent(&boxObject.GetTransform(), false);
    thicknessObject.GetTransform().SetLocalPosition(glm::vec3(0.0f, -0.25f, 0.0f));
    sr_thickness = &AddSprite(
        thicknessObject, spriteRect, engine::SpriteDrawMode::Sliced, drawn,
        dark ? AdjustColor(darkPurple, 0.075f, -0.075f) : AdjustColor(col, 0.075f, -0.075f), -1);

    // Only the drawing shifts by half a cell; the group, its collider and its end points keep
    // their places.
    if (halfStep) boxObject.GetTransform().Translate(Axis() * 0.5f);

    if (_decal) {
        engine::Object& decalObject = engine::CreateObject("Decal");
        decalObject.GetTransform().SetParent(&boxObject.GetTransform(), false);
        decalObject.GetTransform().SetLocalPosition(glm::vec3(0.0f));
        AddSprite(decalObject, _decal, engine::SpriteDrawMode::Simple, glm::vec2(1.0f),
                  AdjustColor(col, 0.075f, -0.075f), 1);
    }

    // The last settled place, to which a blocked landing returns. IsSpaceClear also receives its
    // movement measured from here.
    startingPosition = GetTransform().Position();
    return &boxObject;
}

void SlidingSplineGroup::ReColor(bool darkMode, engine::Color levelColor,
                                 engine::Color darkPurple) {
    const engine::Color base = darkMode ? darkPurple : levelColor;
    if (sr_box) sr_box->color = AdjustColor(base, darkMode ? -0.05f : -0.075f, 0.075f);
    if (sr_thickness) sr_thickness->color = AdjustColor(base, 0.075f, -0.075f);
}

// Makes the box vanish at once by both scale and alpha; FadeInBox must bring back both. The zero
// scale takes the decal with it, whose alpha is not touched. Both methods expect the box to be the
// group's first child.
void SlidingSplineGroup::HideBox() {
    if (GetTransform().ChildCount() == 0) return;
    engine::Transform& box = *GetTransform().GetChild(0);
    box.SetLocalScale(glm::vec3(0.0f));
    if (auto* sr = box.GetObject().GetComponent<engine::SpriteRenderer>()) sr->color.w = 0.0f;
    if (box.ChildCount() > 0) {
        if (auto* sr = box.GetChild(0)->GetObject().GetComponent<engine::SpriteRenderer>()) {
            sr->color.w = 0.0f;
        }
    }
}

void SlidingSplineGroup::FadeInBox() {
    if (GetTransform().ChildCount() == 0) return;
    engine::Transform& box = *GetTransform().GetChild(0);
    if (auto* sr = box.GetObject().GetComponent<engine::SpriteRenderer>()) {
        engine::Tweens::Fade(*sr, 1.0f, 0.75f);
    }
    if (box.ChildCount() > 0) {
        if (auto* sr = box.GetChild(0)->GetObject().GetComponent<engine::SpriteRenderer>()) {
            engine::Tweens::Fade(*sr, 1.0f, 0.75f);
        }
    }
    engine::Tweens::LocalScale(box, glm::vec3(1.0f), 0.75f);
}

void SlidingSplineGroup::Start() {
    cam = engine::Camera::Main();
    targetPosition = GetTransform().Position();
    if (BoardController* found = engine::FindObjectOfType<BoardController>()) gameManager = found;
}

// Projects the pointer at the group's own distance from the camera along z, so that finger and
// group are compared on the same plane. Without a camera the raw screen position is used.
glm::vec3 SlidingSplineGroup::PointerWorld(const engine::PointerEventData& data) const {
    const engine::Camera* c = cam.Get();
    if (c == nullptr) c = engine::Camera::Main();
    if (c == nullptr) return glm::vec3(data.position, 0.0f);
    float depth = std::abs(c->GetTransform().Position().z - GetTransform().Position().z);
    return c->ScreenToWorldPoint({data.position, depth});
}

// The group's position with its slide coordinate replaced and the cross coordinate pinned to the
// track. That pin comes from currentPointA, so FindLimits must have run before.
glm::vec3 SlidingSplineGroup::OnTrack(float axisValue) const {
    glm::vec3 at = GetTransform().Position();
    if (isHorizontal) {
        at.x = axisValue;
        at.y = currentPointA.y;
    } else {
        at.y = axisValue;
        at.x = currentPointA.x;
    }
    return at;
}

void SlidingSplineGroup::OnPointerDown(engine::PointerEventData& data) {
    // Remembers where on the group the finger took hold, so the drag does not pull its origin
    // under the finger.
    dragOffset = PointerWorld(data) - GetTransform().Position();
    FindLimits();
    notePause = true;
    pauseNoteTimer = 0.0f;
    // prevNote starts at the pressed cell, whose note plays now, so the drag does not repeat it
    // before another cell has sounded.
    prevNote = Truncate(AxisOf(GetTransform().Position()));
    Play(prevNote);
}

// Narrows the full track to what the pieces allow now. With ends at 2 and 7 and the group on cell
// 4, there are 2 steps down and 3 up; a blocker leaving one free step upward moves the upper limit
// to 5. The tightest piece on each side decides and its blocker is remembered, while a side
// limited only by the track's end has none.
void SlidingSplineGroup::FindLimits() {
    const float axisNow = AxisOf(GetTransform().Position());
    const int cur = Truncate(axisNow);
    currentPointA = pointA;
    currentPointB = pointB;
    pointAPiece = nullptr;
    pointBPiece = nullptr;
    const int m = RoundHalfEven(static_cast<float>(cur) - AxisOf(pointA));
    const int n = RoundHalfEven(AxisOf(pointB) - static_cast<float>(cur));
    int minA = m, minB = n;
    Piece* blockerA = nullptr;
    Piece* blockerB = nullptr;
    for (const engine::Ref<Piece>& ref : registeredPieces) {
        Piece* p = ref.Get();
        if (p == nullptr) continue;
        if (m >= 1) {
            Piece* blocker = nullptr;
            int r = AllowedSteps(p, Axis(), m, -1, kBlockerRadius, registeredPieces, blocker);
            if (r < minA) {
                minA = r;
                blockerA = blocker;
            }
        }
        if (n >= 1) {
            Piece* blocker = nullptr;
            int r = AllowedSteps(p, Axis(), n, +1, kBlockerRadius, registeredPieces, blocker);
            if (r < minB) {
                minB = r;
                blockerB = blocker;
            }
        }
    }
    // A piece that holds the group back closes both directions: the limits meet on the current
    // cell, and that piece is the one shaken when the player pushes.
    if (Piece* held = HeldBackBy()) {
        minA = 0;
        minB = 0;
        blockerA = held;
        blockerB = held;
    }
    SetAxis(currentPointA, static_cast<float>(cur - minA));
    SetAxis(currentPointB, static_cast<float>(cur + minB));
    pointAPiece = blockerA;
    pointBPiece = blockerB;
}

// Counts how many whole cells piece p can move before one of its waypoints meets a piece outside
// the group. With maxSteps 4 and a blocker 3 cells away it returns 2 and hands back that blocker.
// When nothing is found, or p has no mover, it returns maxSteps with a null blocker.
int SlidingSplineGroup::AllowedSteps(Piece* p, glm::vec3 axis, int maxSteps, int stepSign,
                                     float radius,
                                     const std::vector<engine::Ref<Piece>>& registered,
                                     Piece*& blockingPiece) {
    blockingPiece = nullptr;
    int best = kFarthestBlocker;
    PieceMover* mover = p != nullptr ? p->pieceMover.Get() : nullptr;
    WaypointMaster* master = WaypointMaster::Instance();
    if (mover == nullptr || master == nullptr) return maxSteps;
    bool found = false;
    for (const WaypointPtr& w : mover->occupiedWaypoints) {
        if (!w || maxSteps < 1) continue;
        for (int i = 1; i <= maxSteps; ++i) {
            glm::vec3 probe = w->position + axis * static_cast<float>(i * stepSign);
            for (const WaypointPtr& other : master->GetNearbyWaypointsFromPosition(probe, radius)) {
                if (!other->occupied) continue;
                Piece* q = other->piece.Get();
                // Pieces of the same group move along and so cannot block one another.
                bool mine = std::any_of(registered.begin(), registered.end(),
                                        [q](const engine::Ref<Piece>& r) { return r.Get() == q; });
                // The steps this blocker leaves (the cells before it) against the fewest found
                // so far: a later cell of the piece may meet a blocker nearer than an earlier
                // cell did.
                if (mine || i - 1 >= best) continue;
                blockingPiece = q;
                best = i - 1;
                found = true;
            }
        }
    }
    return found ? best : maxSteps;
}

// Drags and the release count only from the finger that began the drag, while the board is held
// and before the glide starts.
bool SlidingSplineGroup::Holds(const engine::PointerEventData& data) const {
    const BoardController* gm = gameManager.Get();
    return gm != nullptr && gm->CurrentBoardState() == BoardState::dragging && isSliding &&
           !gliding && draggedBy_ == data.pointerId;
}

void SlidingSplineGroup::OnBeginDrag(engine::PointerEventData& data) {
    BoardController* gm = gameManager.Get();
    if (gm == nullptr || gm->CurrentBoardState() != BoardState::play || isSliding) return;
    TakeBoard(*gm);
    // The press may have found its limits while a piece was still moving: the drag keeps to the
    // board as it stands when the slider takes it.
    FindLimits();
    isSliding = true;
    draggedBy_ = data.pointerId;
    // ConsumeTicks measures the first drag from here, so movement before this grab sounds no
    // notes.
    prevPos = AxisOf(GetTransform().Position());
}

void SlidingSplineGroup::OnDrag(engine::PointerEventData& data) {
    if (!Holds(data)) return;
    BoardController* gm = gameManager.Get();
    const float lower = std::min(AxisOf(currentPointA), AxisOf(currentPointB));
    const float upper = std::max(AxisOf(currentPointA), AxisOf(currentPointB));
    const float wanted = AxisOf(PointerWorld(data)) - AxisOf(dragOffset);
    GetTransform().SetPosition(OnTrack(std::clamp(wanted, lower, upper)));

    const float now = AxisOf(GetTransform().Position());
    int direction = 0;
    ConsumeTicks(prevPos, now, direction);
    // At most one queued cell is taken per drag event, and no sooner than emitInterval after the
    // last, so a fast sweep becomes a run of notes instead of a single clash.
    if (!_tickQueue.empty() && engine::Time::GameTime() >= _nextEmitTime) {
        int note = _tickQueue.front();
        _tickQueue.pop();
        // Reversing across a cell queues it again: 2.8 to 3.2 queues 3, and so does 3.2 back to
        // 2.8. The second one is dropped here.
        if (note != prevNote) {
            Play(note);
            prevNote = note;
        }
        _nextEmitTime = engine::Time::GameTime() + emitInterval;
    }
    prevPos = now;

    // The tolerance is tiny because the clamp above puts the group right on its limit; merely
    // being near the limit does not count as pushing.
    auto at = [this](const glm::vec3& point) {
        glm::vec3 d = GetTransform().Position() - point;
        return glm::dot(d, d) < 1e-10f;
    };
    Piece* pushed = nullptr;
    if (at(currentPointA) && pointAPiece) {
        pushed = pointAPiece.Get();
    } else if (at(currentPointB) && pointBPiece) {
        pushed = pointBPiece.Get();
    }
    if (pushed != nullptr) {
        if (engine::Animator* a = pushed->animator.Get()) a->SetTrigger("Jiggle");
        // The shake is triggered on each drag event against the blocker, but the sound at most
        // once per kPushSoundLock seconds.
        if (!collidePause) {
            collideTimer = 0.0f;
            collidePause = true;
            if (SFXPool* pool = gm->SoundPool()) pool->Play(ac_collide, 1.0f, 1.0f, 0.0f);
        }
    }
    UpdateBeadLinkSplines();
}

// Queues the whole cells reached between two positions, in the order they were crossed. Moving
// from 2.3 to 4.1 queues 3 and 4; moving from 4.1 to 2.9 queues 4 and 3. The small slack lets a
// position a hair short of a cell count as on it, and since both ends use it, the next call does
// not queue that cell again. The count returned leaves out cells without a note.
int SlidingSplineGroup::ConsumeTicks(float previousPos, float currentPos, int& direction) {
    const float d = currentPos - previousPos;
    int queued = 0;
    auto queue = [&](int cell) {
        if (cell < 0 || cell >= kDragNoteCells) return;
        _tickQueue.push(cell);
        ++queued;
    };
    if (d > 0.0f) {
        direction = 1;
        int to = static_cast<int>(std::floor(currentPos + 0.0001f));
        for (int i = static_cast<int>(std::floor(previousPos + 0.0001f)) + 1; i <= to; ++i) {
            queue(i);
        }
    } else if (d < 0.0f) {
        direction = -1;
        int to = static_cast<int>(std::ceil(currentPos - 0.0001f));
        for (int i = static_cast<int>(std::ceil(previousPos - 0.0001f)) - 1; i >= to; --i) {
            queue(i);
        }
    } else {
        direction = 0;
    }
    return queued;
}

void SlidingSplineGroup::OnEndDrag(engine::PointerEventData& data) {
    if (!Holds(data)) return;
    targetPosition = OnTrack(static_cast<float>(RoundHalfEven(AxisOf(GetTransform().Position()))));
    // Set before the routine starts, so that Holds refuses this finger from now on, while
    // isSliding still keeps a new drag from beginning.
    gliding = true;
    StartRoutine(LerpToPosition());
}

engine::Routine SlidingSplineGroup::LerpToPosition() {
    // The delta starts at startingPosition and not at the dragged position, because the waypoints
    // are still where the last board rebuild put them.
    if (!IsSpaceClear(targetPosition - startingPosition)) targetPosition = startingPosition;
    while (glm::distance(GetTransform().Position(), targetPosition) > kArrived) {
        glm::vec3 at = GetTransform().Position();
        // Covers a share of the remaining way each frame, so the glide slows as it nears. The
        // clamp keeps a long frame from overshooting. This alone would only creep towards the
        // target, hence the kArrived threshold and the exact placement after the loop.
        float k = std::clamp(engine::Time::DeltaTime() * snapSpeed, 0.0f, 1.0f);
        GetTransform().SetPosition(at + (targetPosition - at) * k);
        UpdateBeadLinkSplines();
        co_await engine::NextFrame{};
    }
    GetTransform().SetPosition(targetPosition);
    startingPosition = targetPosition;
    const int k = Truncate(AxisOf(targetPosition));
    // Stays silent when the landing cell was the last one played, or when the press was less than
    // kLandingNoteLock seconds ago.
    if (!notePause && k != lastStepIndex_) Play(k);
    gliding = false;
    isSliding = false;
    if (BoardController* gm = gameManager.Get()) {
        // A level being replaced keeps the board paused for its level begin.
        if (!gm->LevelBeingReplaced()) gm->SetBoardState(BoardState::play);
        gm->CalculateBoard();
    }
}

// Tests whether the carried pieces could stand displaced by movementDelta without meeting a
// foreign one. A piece that holds the group back vetoes a real move, but a delta of about zero
// passes that check, so going home is not refused on its account.
bool SlidingSplineGroup::IsSpaceClear(glm::vec3 movementDelta) {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return true;
    if (glm::dot(movementDelta, movementDelta) > 1e-6f && HeldBackBy() != nullptr) return false;
    for (const engine::Ref<SplineObject>& ref : splines) {
        SplineObject* track = ref.Get();
        if (track == nullptr) continue;
        for (const WaypointPtr& w0 : master->GetWaypointsForSpline(track->splineIndex)) {
            // A carried piece may be recorded on another waypoint at the same spot as the track's
            // own, so the neighbours are tested as well. Meeting a waypoint twice only repeats the
            // test.
            std::vector<WaypointPtr> set = master->GetNearbyWaypoints(w0, kOverlapRadius);
            set.push_back(w0);
            for (const WaypointPtr& w : set) {
                if (!w->occupied || !Carries(w->piece.Get())) continue;
                for (const WaypointPtr& other : master->GetNearbyWaypointsFromPosition(
                         w->position + movementDelta, kLandingRadius)) {
                    if (other->occupied && !Carries(other->piece.Get())) return false;
                }
            }
        }
    }
    return true;
}

void SlidingSplineGroup::Play(int quarter) {
    // Recorded before the range check, so a cell without a note still counts as the last one
    // reached when the landing is compared.
    lastStepIndex_ = quarter;
    if (quarter < 0 || quarter >= static_cast<int>(quarterNotes.size())) return;
    const engine::AudioClipPtr& clip = quarterNotes[static_cast<size_t>(quarter)];
    if (!clip) return;
    BoardController* gm = gameManager.Get();
    if (SFXPool* pool = gm != nullptr ? gm->SoundPool() : nullptr) {
        pool->Play(clip, 0.1f, 1.0f, 0.0f);
    }
}

// Runs the two sound locks down. They are timed in seconds from the press and from the last
// collision sound, whether or not the group is moving.
void SlidingSplineGroup::Update() {
    const float dt = engine::Time::DeltaTime();
    if (notePause) {
        pauseNoteTimer += dt;
        if (pauseNoteTimer >= kLandingNoteLock) notePause = false;
    }
    if (collidePause) {
        collideTimer += dt;
        if (collideTimer >= kPushSoundLock) collidePause = false;
    }
}
