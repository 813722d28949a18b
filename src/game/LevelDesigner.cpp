/*
 * Turns a level's data into scene objects and takes them down again. LoadLevel lays the tracks
 * first, then the turning and sliding groups, then hangs each track under its group, and last
 * makes the pieces, the ring and the goal. Tracks find their group by position in the pivot lists,
 * so those lists must follow the order of the level's data. The lists hold references beside the
 * scene's own parent objects, and ClearEditor empties both together. Waypoints are not laid here:
 * the game manager's board rebuild does that once the knots are in place.
 */
#include "game/LevelDesigner.h"
#include "track/Goal.h"

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics2d/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/text/Text.h"
#include "game/GameManager.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "shared/DestroyUtils.h"
#include "track/CurveSpacingLibrary.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineObject.h"
#include "track/SplineShapeCreator.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

namespace {

// Fixed tracks go on the first layer and tracks belonging to any kind of group on the second, so
// that the two can be told apart by layer.
constexpr int kTrackLayer = 8;
constexpr int kGroupTrackLayer = 9;
constexpr float kTubeRadius = 0.04f;
// The quaternion's arguments start with w, so this is the identity rotation.
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

// An unset or destroyed parent gives null instead of a fault, and the caller then passes that null
// on as the parent.
engine::Transform* TransformOf(const engine::Ref<engine::Object>& object) {
    engine::Object* o = object.Get();
    return o != nullptr ? &o->GetTransform() : nullptr;
}

// A copy of a group's template at the origin, named after the number of groups its parent holds
// before it joins them; null when the template makes nothing.
engine::Object* CopyGroupTemplate(const engine::Prefab& templ, engine::Transform* parent,
                                  const std::string& name) {
    int number = parent != nullptr ? parent->ChildCount() : 0;
    engine::Object* copy = engine::Instantiate(templ, glm::vec3(0.0f), kNoRotation);
    if (copy != nullptr) copy->name = name + " " + std::to_string(number);
    return copy;
}

}  // namespace

// The editor's squares are hidden when play starts; a scene without them is fine.
void LevelDesigner::Start() {
    if (engine::Object* squares = _editorSquaresGroup.Get()) squares->SetActive(false);
}

// Goes through the shuffled order: with levelColorsInts of 3, 0, 2, kind 1 takes palette entry 0.
// Kind 0 is the colour of the groups, and the piece kinds count from 1. An index outside the order
// gives white, so a level with more kinds than colours still loads.
engine::Color LevelDesigner::KindColor(int k) const {
    GameManager* gm = gameManager.Get();
    if (gm == nullptr || k < 0 || k >= static_cast<int>(gm->levelColorsInts.size())) {
        return engine::Color(1.0f);
    }
    return LevelPaletteColor(gm->levelColorsInts[static_cast<size_t>(k)]);
}

// Reads the first colour set only, the same one ChangeColorSet counts, so indices from that order
// match it. A missing set or entry gives white.
engine::Color LevelDesigner::LevelPaletteColor(int index) const {
    const ColorSet* level =
        colorSets != nullptr && !colorSets->empty() ? &colorSets->front() : nullptr;
    const engine::Color* entry = PaletteEntry(level, index);
    return entry != nullptr ? *entry : engine::Color(1.0f);
}

// Builds the scene from currentLevel. Only the track and bead link lists are emptied here; the old
// objects stay unless ClearEditor ran first. With no current level the method stops with those
// lists empty.
void LevelDesigner::LoadLevel() {
    _currentSplineObjects.clear();
    _drawableSplines.clear();
    _functionalSplines.clear();
    beadLinksList.clear();
    if (currentLevel == nullptr) return;
    const Level& level = *currentLevel;

    if (engine::Text* label = _levelText.Get()) label->text = level.levelName;

    for (const Level::SplineInfo& info : level.splineInfoList) CreateSpline(info);

    // Every moveable that is not rotatable becomes a sliding group. Each kind fills its own list,
    // so a pivot index counts among groups of the same kind.
    for (const Level::AMoveable& moveable : level.moveablesList) {
        if (moveable.splineGroupType == SplineGroupType::rotatable) {
            CreateRotationPivot(moveable);
        } else {
            CreateSlideablePivot(moveable);
        }
    }

    // Joining waits until all groups exist, since a track names its group by a position in those
    // lists.
    for (const engine::Ref<SplineObject>& ref : _currentSplineObjects) {
        SplineObject* track = ref.Get();
        if (track == nullptr) continue;
        switch (track->splineGroupType) {
            case SplineGroupType::rotatable:
            // A bolted track belongs to a turning group, so its pivot index counts in the rotation
            // list too.
            case SplineGroupType::bolted:
                JoinTurningGroup(*track);
                break;
            case SplineGroupType::slideable:
                JoinSlidingGroup(*track);
                break;
            case SplineGroupType::none:
                break;
        }
    }

    // A load without a clear (the authoring load) still replaces the ring and the goal.
    if (engine::Object* ring = _currentRing.Get()) {
        engine::DestroyImmediate(ring);
        if (engine::Object* goal = _currentGoal.Get()) engine::DestroyImmediate(goal);
    }

    // Pieces of one shape and size share a colour: kinds in the order the level lists them.
    std::vector<std::pair<PieceShape, glm::vec2>> kinds;
    for (const Level::APiece& p : level.piecesList) {
        bool listed = std::any_of(kinds.begin(), kinds.end(), [&](const auto& kind) {
            return kind.first == p.pieceShape && kind.second == p.size;
        });
        if (!listed) kinds.emplace_back(p.pieceShape, p.size);
    }
    int num = 0;
    for (const Level::APiece& p : level.piecesList) {
        // Stays 0, the groups' colour, only if no kind matches.
        int k = 0;
        for (size_t i = 0; i < kinds.size(); ++i) {
            // Sizes are compared by squared distance: below 1e-10 means less than 0.00001 apart,
            // which absorbs rounding.
            glm::vec2 d = kinds[i].second - p.size;
            if (kinds[i].first == p.pieceShape && glm::dot(d, d) < 1e-10f) {
                // The added 1 leaves colour 0 to the groups. Pieces of kinds A, B, A therefore
                // take colours 1, 2 and 1.
                k = static_cast<int>(i) + 1;
            }
        }
        CreatePiece(p, KindColor(k), num);
        ++num;
    }

    CreateRingButton();
}

// Gives a turning or bolted track a box around its drawn tube. It runs after the track has been
// parented, and works without a tube as well, in which case the box keeps its default size before
// the limits below apply.
void LevelDesigner::FitGroupTrackCollider(engine::Object& trackObject) {
    auto& box = trackObject.AddComponent<engine::BoxCollider2D>();
    // A new box fits what the object draws, as a freshly added collider would.
    if (auto* tube = trackObject.GetComponent<CustomSplineExtrude>();
        tube != nullptr && tube->m_Mesh != nullptr && !tube->m_Mesh->positions.empty()) {
        // The bounds are refreshed from the vertices before they are read, as stored ones may not
        // match the current mesh.
        tube->m_Mesh->RecalculateBounds();
        const engine::Bounds& b = tube->m_Mesh->bounds;
        box.size = glm::vec2(b.Size());
        box.offset = glm::vec2(b.Center());
    }
    // A straight track's box is about as thin as its tube, 0.08 across for a radius of 0.04;
    // widening that side to 0.5 makes it far easier to hit.
    if (box.size.x < 1.0f) box.size.x = 0.5f;
    if (box.size.y < 1.0f) box.size.y = 0.5f;
}

// Builds one track. Its function decides the parts: a drawable one gets a tube but no waypoints or
// index, a functional one gets waypoints but no tube, and any other gets both.
void LevelDesigner::CreateSpline(const Level::SplineInfo& splineInfo) {
    engine::Object& object = engine::CreateObject("Spline");
    object.layer = kTrackLayer;
    object.GetTransform().SetParent(TransformOf(_splinesGroup), true);
    auto& container = object.AddComponent<engine::SplineContainer>();
    auto& track = object.AddComponent<SplineObject>();
    // Listed at once, before the early return below, so tracks without a tube are still joined to
    // groups and cleared.
    _currentSplineObjects.emplace_back(&track);

    track.splineContainer = &container;
    track.splineType = splineInfo.splineType;
    track.curveSize = splineInfo.curveSize;
    track.turnDirection = splineInfo.turnDirection;
    track.splineFunction = splineInfo.splineFunction;
    track.splineGroupType = splineInfo.moveableSplineType;
    track.pivotIndex = splineInfo.pivotIndex;

    if (track.splineGroupType != SplineGroupType::none) object.layer = kGroupTrackLayer;

    if (track.splineFunction != SplineFunction::drawable) {
        auto& manager = object.AddComponent<SplineWaypointManager>();
        _functionalSplines.emplace_back(&track);
        manager.splineObject = &track;
        manager.waypointSpacing =
            CurveSpacingLibrary::GetSpacing(track.splineType, track.curveSize);
        // No knot yet: this lays nothing; the board rebuild lays every track.
        manager.UpdateWaypoints();
        // The index is the track's place among the functional tracks, so the first gets 0. The
        // board rebuild matches waypoints to tracks by it and ClearSplinesButton removes tracks by
        // it, so it is set before the master learns of the track.
        track.splineIndex = static_cast<int>(_functionalSplines.size()) - 1;
        if (WaypointMaster* master = WaypointMaster::Instance()) master->RegisterSpline(&track);
    }

    // The knots must be in before the tube is made, since the tube is extruded along them.
    for (const engine::BezierKnot& knot : splineInfo.knots) container.GetSpline().Add(knot);

    if (track.splineFunction == SplineFunction::functional) return;

    _drawableSplines.emplace_back(&track);
    track._splineAglet = _splineAglet;
    // Bolted tracks count as still here: they belong to a turning group but are drawn with the
    // fixed material.
    bool moving = track.splineGroupType == SplineGroupType::rotatable ||
                  track.splineGroupType == SplineGroupType::slideable;
    CustomSplineExtrude* tube = SplineShapeCreator::ExtrudeSpline(
        &container, moving ? _movingSplineMaterial : _splineMaterial, kTubeRadius,
        track.sortingLayer, track.sortingOrder);
    track._customSplineExtrude = tube;
}

// Makes one piece under a pivot of its own and records it. If the template yields no object
// nothing is listed; if the copy has no Piece component it stays in the scene unlisted, where
// ClearPiecesButton still finds it through the parent group.
void LevelDesigner::CreatePiece(const Level::APiece& aPiece, engine::Color col, int num) {
    engine::Object* copy = engine::Instantiate(_piece, aPiece.loc, kNoRotation);
    if (copy == nullptr) return;
    copy->name = "Piece " + std::to_string(num);
    if (aPiece.pieceType == PieceType::mini) {
        copy->GetTransform().SetLocalScale(glm::vec3(0.67f));
    }
    engine::Object& pivot = engine::CreateObject("Pivot Piece");
    copy->GetTransform().SetParent(&pivot.GetTransform(), true);
    pivot.GetTransform().SetParent(TransformOf(_piecesGroup), true);

    Piece* piece = copy->GetComponent<Piece>();
    if (piece == nullptr) return;
    _currentPieces.emplace_back(piece);
    // Records of destroyed pieces are dropped first, so the list does not grow over loads that
    // skip the clear.
    std::erase_if(authored_, [](const auto& entry) { return !entry.first; });
    // Keeps the depth and lock the level gave the piece, so they can be looked up through Authored
    // even after play has changed the piece itself.
    authored_.emplace_back(piece, AuthoredPiece{aPiece.loc.z, aPiece.isLocked});
    piece->levelDesigner = this;
    piece->gameManager = gameManager;
    piece->pivot = &pivot;
    piece->pieceType = aPiece.pieceType;
    piece->pieceShape = aPiece.pieceShape;
    // Type, shape and owners are assigned before this call, so the setup can rely on them.
    piece->SetUpPiece(aPiece.size, col, aPiece.isLocked);
    if (PieceMover* mover = copy->GetComponent<PieceMover>()) mover->gameManager = gameManager;
}

// Makes the ring under a pivot, then the goal. If the ring's template yields nothing, the goal is
// not made either.
void LevelDesigner::CreateRingButton() {
    engine::Object* ringObject = engine::Instantiate(_ring, glm::vec3(0.0f), kNoRotation);
    if (ringObject == nullptr) return;
    ringObject->name = "Ring";
    engine::Object& pivot = engine::CreateObject("Ring Pivot");
    ringObject->GetTransform().SetParent(&pivot.GetTransform(), true);
    ringObject->GetTransform().SetLocalPosition(glm::vec3(0.0f));

    auto* ring = ringObject->GetComponent<RingPiece>();
    if (ring != nullptr) ring->pivot = &pivot;
    // The pivot is what gets stored, not the ring, so the board rebuild and the repaint reach the
    // ring as its first child.
    _currentRing = &pivot;
    if (currentLevel != nullptr) {
        // The ring sits at the pivot's own origin, so moving the pivot carries the ring to its
        // place. Without a current level it stays where the pivot was made.
        pivot.GetTransform().SetPosition(
            glm::vec3(currentLevel->ringLoc.x, currentLevel->ringLoc.y, 0.0f));
    }
    if (ring != nullptr) {
        ring->size = glm::vec2(1.0f);
        ring->gameManager = gameManager;
        ring->SetUpPiece(glm::vec2(1.0f), engine::Color(0.0f, 0.0f, 0.0f, 1.0f), false);
    }
    if (PieceMover* mover = ringObject->GetComponent<PieceMover>()) {
        mover->gameManager = gameManager;
    }

    glm::vec3 goalAt(0.0f, 0.0f, -1.0f);
    if (currentLevel != nullptr) goalAt = {currentLevel->goalLoc.x, currentLevel->goalLoc.y, -1.0f};
    _currentGoal = engine::Instantiate(_goal, goalAt, kNoRotation);

    // The goal is made in its light look; on a dark board it takes the dark one, as a repaint
    // gives it (the dark socket with its light rim).
    GameManager* gm = gameManager.Get();
    // The same two colours the dark-mode button passes to the repaint, so a goal made on a dark
    // board matches one repainted later.
    if (gm != nullptr && gm->darkMode) gm->ReColorGoal(*this, gm->whitePurple, gm->darkestPurple);
}

// Copies the turning group's template, places it and lists it for JoinTurningGroup. A copy lacking
// the group component is still parented and placed, but never listed.
void LevelDesigner::CreateRotationPivot(const Level::AMoveable& aRotatable) {
    engine::Transform* parent = TransformOf(_rotationPivotsGroup);
    engine::Object* copy = CopyGroupTemplate(_RotationPivot, parent, "Rotation Pivot");
    if (copy == nullptr) return;
    auto* group = copy->GetComponent<RotatableSplineGroup>();
    if (group != nullptr) group->splineGroupType = SplineGroupType::rotatable;
    copy->GetTransform().SetParent(parent, true);
    copy->GetTransform().SetPosition(aRotatable.loc);
    if (group == nullptr) return;
    group->size = aRotatable.size;
    group->recordSize = aRotatable.size;
    group->pivotIndex = aRotatable.pivotIndex;
    group->isBolted = aRotatable.isBolted;
    _currentRotationPivots.emplace_back(group);
    // Called last, once size, index and bolt flag are set, with colour 0, which no listed piece
    // kind uses.
    group->SetUpRotationGroup(KindColor(0), gameManager.Get());
}

void LevelDesigner::CreateSlideablePivot(const Level::AMoveable& mSlideable) {
    engine::Transform* parent = TransformOf(_slidingPivotsGroup);
    engine::Object* copy = CopyGroupTemplate(_SlidingPivot, parent, "Slideable Pivot");
    if (copy == nullptr) return;
    auto* group = copy->GetComponent<SlidingSplineGroup>();
    // Handed over before SetUpSlidingGroup, so the sprite is already there when the group is set
    // up.
    if (group != nullptr) group->spriteRect = tightRectSprite;
    copy->GetTransform().SetParent(parent, true);
    if (group != nullptr) _currentSlideablePivots.emplace_back(group);
    copy->GetTransform().SetPosition(mSlideable.loc);
    if (group == nullptr) return;
    std::shared_ptr<const engine::Sprite> decal;
    // A level that names no decal passes null to the setup, and the sprite library is not asked.
    if (!mSlideable.decal.empty()) decal = engine::SpriteLibrary::Get(mSlideable.decal);
    group->SetUpSlidingGroup(KindColor(0), mSlideable, decal, gameManager.Get());
}

void LevelDesigner::JoinTurningGroup(SplineObject& track) {
    // A negative index wraps to a huge number here, which is why the sign is checked below before
    // the value is used.
    const auto index = static_cast<size_t>(track.pivotIndex);
    RotatableSplineGroup* group = track.pivotIndex >= 0 && index < _currentRotationPivots.size()
                                      ? _currentRotationPivots[index].Get()
                                      : nullptr;
    if (group != nullptr) {
        engine::Object* offset = group->animOffset.Get();
        // The track hangs under the group's offset object when there is one, so whatever moves
        // that object moves the track as well; otherwise it hangs under the group itself.
        engine::Transform* under =
            offset != nullptr ? &offset->GetTransform() : &group->GetTransform();
        track.GetTransform().SetParent(under, true);
        group->splines.emplace_back(&track);
        track.currentSplineGroup = group;
    }
    // Runs even when no group was found, so each turning or bolted track ends up with a box.
    FitGroupTrackCollider(track.GetObject());
}

// Links track and group both ways, as the turning case does, but adds no collider to the track. An
// index outside the list leaves the track under the common parent.
void LevelDesigner::JoinSlidingGroup(SplineObject& track) {
    const auto index = static_cast<size_t>(track.pivotIndex);
    SlidingSplineGroup* group = track.pivotIndex >= 0 && index < _currentSlideablePivots.size()
                                    ? _currentSlideablePivots[index].Get()
                                    : nullptr;
    if (group == nullptr) return;
    track.GetTransform().SetParent(&group->GetTransform(), true);
    track.currentSplineGroup = group;
    group->splines.emplace_back(&track);
}

// Removes everything a load made. Tracks that joined a group now hang under that group's pivot, so
// they go with the pivots and not with the splines parent; skipping the pivot steps would leave
// them in the scene.
void LevelDesigner::ClearEditor() {
    ClearSplinesButton();
    ClearPiecesButton();
    ClearRotationPivots();
    ClearSlidingPivots();
    ClearBeadLinks();
    DestroyUtils::DestroyAll(locatorsList);
    ClearRingButton();
    // The chains name pieces of the level just cleared; none of them survives it.
    beadChains.clear();
}

void LevelDesigner::ClearSplinesButton() {
    WaypointMaster* master = WaypointMaster::Instance();
    for (const engine::Ref<SplineObject>& ref : _currentSplineObjects) {
        // Unregistering comes before the destruction below, because afterwards the references are
        // dead and the indices can no longer be read.
        if (SplineObject* track = ref.Get(); track != nullptr && master != nullptr) {
            master->RemoveSpline(track->splineIndex);
        }
    }
    ClearSceneObjects(_splinesGroup.Get());
    _currentSplineObjects.clear();
    _drawableSplines.clear();
    _functionalSplines.clear();
}

void LevelDesigner::ClearPiecesButton() {
    ClearSceneObjects(_piecesGroup.Get());
    _currentPieces.clear();
    authored_.clear();
}

// Finds the record by the piece's identity, not by its name or place; a piece this designer did
// not make, or one already cleared, gives no value.
std::optional<LevelDesigner::AuthoredPiece> LevelDesigner::Authored(const Piece& piece) const {
    for (const auto& [ref, record] : authored_) {
        if (ref.Get() == &piece) return record;
    }
    return std::nullopt;
}

void LevelDesigner::ClearRotationPivots() {
    ClearSceneObjects(_rotationPivotsGroup.Get());
    _currentRotationPivots.clear();
    ClearSceneObjects(_rotationCircleGroup.Get());
}

void LevelDesigner::ClearSlidingPivots() {
    ClearSceneObjects(_slidingPivotsGroup.Get());
    _currentSlideablePivots.clear();
}

void LevelDesigner::ClearBeadLinks() {
    ClearSceneObjects(_beadLinksGroup.Get());
    beadLinksList.clear();
}

// The ring goes with its pivot, while the goal is a separate object and needs its own call. Both
// references are then emptied, so calling this twice does no harm.
void LevelDesigner::ClearRingButton() {
    if (engine::Object* ring = _currentRing.Get()) engine::DestroyImmediate(ring);
    if (engine::Object* goal = _currentGoal.Get()) engine::DestroyImmediate(goal);
    _currentRing = nullptr;
    _currentGoal = nullptr;
}

void LevelDesigner::ClearSceneObjects(engine::Object* parent) {
    if (parent == nullptr) return;
    engine::Transform& t = parent->GetTransform();
    // Walks from the last child to the first: each destroyed child leaves the list at once, and
    // going upwards would skip the one that slides into its place.
    for (int i = t.ChildCount() - 1; i >= 0; --i) {
        engine::DestroyImmediate(&t.GetChild(i)->GetObject());
    }
}

// Hides the tubes by drawing none of their length, ready for DrawOnSplines to bring them in.
void LevelDesigner::SetSplinesToZero() {
    for (const engine::Ref<SplineObject>& ref : _drawableSplines) {
        if (SplineObject* track = ref.Get()) track->ChangeSplineExtrudeValue(0.0f);
    }
}

// Starts the drawing of every visible track, then waits while the tracks draw themselves. Without
// a game manager both colours stay white.
engine::Routine LevelDesigner::DrawOnSplines() {
    engine::Color staticColor(1.0f), movingColor(1.0f);
    if (GameManager* gm = gameManager.Get()) {
        if (gm->darkMode) {
            staticColor = gm->whitePurple;
            movingColor = KindColor(0);
        } else {
            staticColor = darkPurple;
            movingColor = gm->brightPurple;
        }
    }
    int a = 0;
    for (const engine::Ref<SplineObject>& ref : _drawableSplines) {
        SplineObject* track = ref.Get();
        if (track == nullptr) {
            // A destroyed track still uses up its place, so the ones after it keep their timing.
            ++a;
            continue;
        }
        bool moving = track->splineGroupType == SplineGroupType::rotatable ||
                      track->splineGroupType == SplineGroupType::slideable;
        // The first value grows by 0.2 with each place in the list, so tracks 0, 1 and 3 get 0,
        // 0.2 and 0.6 and set off one after another.
        track->DrawOnSpline(static_cast<float>(a) * 0.2f, moving ? movingColor : staticColor,
                            drawOnSplineManager.Get());
        ++a;
    }
    co_await engine::WaitForSeconds{static_cast<float>(_drawableSplines.size()) * 0.1f + 1.5f};
}
