// The level-authoring tools of the level builder: the panel's dropdowns, the create and clear
// buttons, the junction search and the save back into the level record.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Mathf.h"
#include "engine/log/Log.h"
#include "engine/ui/DropdownField.h"
#include "game/GameManager.h"
#include "game/JunctionSearch.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/CurveSpacingLibrary.h"
#include "track/SplineJunction.h"
#include "track/SplineObject.h"

namespace {

// The glm constructor takes w first, so this is the identity rotation, not a half turn about x.
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
// Stands for the bonus world wherever a world index is passed. EditableLevel tests it before the
// list of worlds, so the number is unambiguous only while that list has fewer than 100 entries.
constexpr int kBonusWorldIndex = 99;

// The curve buttons use this to decide whether a direction's own number goes into the record; for
// any other direction they write 0.
bool IsCardinal(Direction d) {
    return d == Direction::North || d == Direction::East || d == Direction::South ||
           d == Direction::West;
}

// A knot carried from a track's own coordinates into the world: tangents stay in the knot's
// frame, which turns with the track.
engine::BezierKnot WorldKnot(const engine::Transform& track, const engine::BezierKnot& knot) {
    // Copying first carries over the tangents and every other knot field; only position and
    // rotation are then replaced.
    engine::BezierKnot out = knot;
    out.position = track.TransformPoint(knot.position);
    // The track's rotation stands on the left, so it applies after the knot's own. A track turned
    // 90 degrees with an unturned knot gives a knot turned 90 degrees.
    out.rotation = track.Rotation() * knot.rotation;
    return out;
}

// What every kind of group writes back into its level record: where it stands, its place
// among its kind and its half-step flag.
Level::AMoveable MoveableRecordOf(const SplineGroup& group, SplineGroupType type) {
    // Fills only what both kinds share; SavedMoveables adds the size and the fields of one kind.
    // The location is the group's present position, not the one it was built at.
    Level::AMoveable m;
    m.loc = group.GetTransform().Position();
    m.pivotIndex = group.pivotIndex;
    m.halfStep = group.halfStep;
    m.splineGroupType = type;
    return m;
}

}  // namespace

// The result points into editedWorlds itself, so writing through it edits the record. It holds
// only until the level or world vectors are resized or replaced.
Level* LevelDesigner::EditableLevel(int worldIndex, int levelIndex) const {
    if (!editedWorlds || levelIndex < 0) return nullptr;
    if (worldIndex == kBonusWorldIndex) {
        // The flag matters because EditedWorlds always contains a bonusWorld member, even when
        // there was none to copy.
        if (!editedWorlds->hasBonusWorld ||
            levelIndex >= static_cast<int>(editedWorlds->bonusWorld.levels.size())) {
            return nullptr;
        }
        return &editedWorlds->bonusWorld.levels[static_cast<size_t>(levelIndex)];
    }
    if (worldIndex < 0 || worldIndex >= static_cast<int>(editedWorlds->worlds.size())) {
        return nullptr;
    }
    World& world = editedWorlds->worlds[static_cast<size_t>(worldIndex)];
    if (levelIndex >= static_cast<int>(world.levels.size())) return nullptr;
    return &world.levels[static_cast<size_t>(levelIndex)];
}

// Finds the current record by its address within editedWorlds, which gives SaveLevel a writable
// pointer from a read-only handle. The two outputs are written only on success, so a caller must
// test the result before reading them.
Level* LevelDesigner::EditableCurrentLevel(int* worldIndex, int* levelIndex) const {
    if (currentLevel == nullptr || !editedWorlds) return nullptr;
    auto find = [&](World& world, int w) -> Level* {
        for (size_t l = 0; l < world.levels.size(); ++l) {
            // Compares addresses, not contents: two levels with equal data remain distinct, and a
            // handle to a record outside editedWorlds matches nothing.
            if (&world.levels[l] != currentLevel.get()) continue;
            if (worldIndex != nullptr) *worldIndex = w;
            if (levelIndex != nullptr) *levelIndex = static_cast<int>(l);
            return &world.levels[l];
        }
        return nullptr;
    };
    for (size_t w = 0; w < editedWorlds->worlds.size(); ++w) {
        if (Level* found = find(editedWorlds->worlds[w], static_cast<int>(w))) return found;
    }
    // The bonus world is searched last and reported as world 99, the same number EditableLevel
    // accepts, so the pair found here can be passed back to it.
    if (editedWorlds->hasBonusWorld) return find(editedWorlds->bonusWorld, kBonusWorldIndex);
    return nullptr;
}

void LevelDesigner::BeginAuthoring() {
    // Returning early protects edits already made: a fresh copy would leave the current handles
    // and any pointer from EditableLevel on the old one.
    if (editedWorlds) return;
    auto edited = std::make_shared<EditedWorlds>();
    if (worlds != nullptr) edited->worlds = *worlds;
    if (bonusWorld != nullptr) {
        edited->bonusWorld = *bonusWorld;
        edited->hasBonusWorld = true;
    }
    // A record pointed at is found by its place in the worlds read so far; its copy stands at
    // the same place.
    using WorldHandle = std::shared_ptr<const World>;
    using LevelHandle = std::shared_ptr<const Level>;
    // The returned handle shares ownership of the whole EditedWorlds but points at one world
    // inside it. Holding just that handle therefore keeps every edited world alive.
    auto world = [&](const WorldHandle& w) -> WorldHandle {
        // The null test is needed: with no bonus world, a null current world would equal the null
        // bonusWorld and be turned into a handle to the empty bonus copy.
        if (w != nullptr && w == bonusWorld) return WorldHandle(edited, &edited->bonusWorld);
        for (size_t i = 0; worlds != nullptr && i < worlds->size(); ++i) {
            if (w.get() == &(*worlds)[i]) return WorldHandle(edited, &edited->worlds[i]);
        }
        // A handle that matches no world in force, null included, is passed back unchanged.
        return w;
    };
    // Works like the world lookup, one level deeper. For example, a handle to level 2 of world 1
    // becomes one to level 2 of the copied world 1. A null handle equals no element's address, so
    // it needs no test of its own.
    auto level = [&](const LevelHandle& l) -> LevelHandle {
        for (size_t i = 0; bonusWorld != nullptr && i < bonusWorld->levels.size(); ++i) {
            if (l.get() == &bonusWorld->levels[i]) {
                return LevelHandle(edited, &edited->bonusWorld.levels[i]);
            }
        }
        for (size_t w = 0; worlds != nullptr && w < worlds->size(); ++w) {
            for (size_t i = 0; i < (*worlds)[w].levels.size(); ++i) {
                if (l.get() == &(*worlds)[w].levels[i]) {
                    return LevelHandle(edited, &edited->worlds[w].levels[i]);
                }
            }
        }
        return l;
    };
    // The current handles must be moved before worlds and bonusWorld are reassigned below. Both
    // lookups read those members by reference, so afterwards the old addresses would match
    // nothing, and EditableCurrentLevel would not find the level.
    currentWorld = world(currentWorld);
    currentLevel = level(currentLevel);
    // The controller holds handles of its own; left behind, they would still name the old records
    // while this designer edits the copies.
    if (GameManager* gm = gameManager.Get()) {
        gm->currentWorld = world(gm->currentWorld);
        gm->currentLevel = level(gm->currentLevel);
    }
    worlds = std::shared_ptr<const std::vector<World>>(edited, &edited->worlds);
    bonusWorld = edited->hasBonusWorld ? WorldHandle(edited, &edited->bonusWorld) : nullptr;
    // Moved last, because the lookups and the two handles above still use the local pointer.
    editedWorlds = std::move(edited);
}

void LevelDesigner::ReloadDropdowns(engine::DropdownField& worldDropdown,
                                    engine::DropdownField& levelDropdown) {
    // Choices are appended in list order to an emptied dropdown, so a choice's index is also its
    // index in worlds. DropDownWorldItemSelected depends on that.
    worldDropdown.ClearChoices();
    if (worlds != nullptr) {
        for (size_t w = 0; w < worlds->size(); ++w) {
            // The worlds carry no names of their own: they are named by their number.
            worldDropdown.choices.push_back("World " + std::to_string(w));
        }
    }
    // The callback stores the addresses of both dropdowns and of this designer, so all three must
    // outlive the registration.
    engine::DropdownField* world = &worldDropdown;
    engine::DropdownField* level = &levelDropdown;
    worldDropdown.RegisterValueChangedCallback(
        [this, world, level] { DropDownWorldItemSelected(*world, *level); });
}

// Switches the designer and the controller to the chosen world and then lists its levels. It does
// not itself set a current level; that waits for LevelDropdownSelected.
void LevelDesigner::DropDownWorldItemSelected(engine::DropdownField& worlddropdown,
                                              engine::DropdownField& leveldropdown) {
    int i = worlddropdown.index();
    if (!worlddropdown.HasChoice() || worlds == nullptr || i >= static_cast<int>(worlds->size())) {
        engine::Log::Error("No world is chosen in the world dropdown; nothing was changed");
        return;
    }
    // Checked before anything is written, so a refused choice leaves the world, the controller and
    // the level dropdown as they were.
    if ((*worlds)[static_cast<size_t>(i)].levels.empty()) {
        engine::Log::Error("World {0} has no levels; nothing was changed", i);
        return;
    }
    // Shares ownership with the list and points at one element, so nothing is copied. After
    // BeginAuthoring that element is the edited world itself.
    std::shared_ptr<const World> world(worlds, &(*worlds)[static_cast<size_t>(i)]);
    if (GameManager* gm = gameManager.Get()) {
        gm->currentWorldInt = i;
        gm->currentWorld = world;
    }
    currentWorld = world;
    SetLevelDropdownOptions(i, leveldropdown);
}

void LevelDesigner::SetLevelDropdownOptions(int i, engine::DropdownField& leveldropdown) {
    // Checks the index again because the method is public and can be called without going through
    // the world dropdown.
    if (worlds == nullptr || i < 0 || i >= static_cast<int>(worlds->size())) {
        engine::Log::Error("There is no world {0} to list the levels of; nothing was changed", i);
        return;
    }
    leveldropdown.ClearChoices();
    // The order of the names is the order of the records: LevelDropdownSelected uses the chosen
    // index directly in currentWorld->levels.
    for (const Level& level : (*worlds)[static_cast<size_t>(i)].levels) {
        leveldropdown.choices.push_back(level.levelName);
    }
}

// Reads the levels of currentWorld, so a world must be in force first. It only selects the record;
// the board changes when LoadLevel runs.
void LevelDesigner::LevelDropdownSelected(engine::DropdownField& levelDropdown) {
    int j = levelDropdown.index();
    if (!levelDropdown.HasChoice() || currentWorld == nullptr ||
        j >= static_cast<int>(currentWorld->levels.size())) {
        engine::Log::Error("No level is chosen in the level dropdown; nothing was changed");
        return;
    }
    // Must point at the element, not at a copy, since EditableCurrentLevel recognises the level by
    // address.
    std::shared_ptr<const Level> level(currentWorld, &currentWorld->levels[static_cast<size_t>(j)]);
    if (GameManager* gm = gameManager.Get()) {
        gm->currentLevelInt = j;
        gm->currentLevel = level;
    }
    currentLevel = level;
}

void LevelDesigner::LoadLevelButton() {
    // The colour change comes before the build. Without a controller it is skipped and the load is
    // still attempted.
    if (GameManager* gm = gameManager.Get()) gm->ChangeColorSet();
    LoadLevel();
}

void LevelDesigner::CreateSplineButton() {
    Level::SplineInfo info;
    engine::BezierKnot from, to;
    // The second knot is placed at one unit along x; the first keeps its default position. All
    // other record fields keep their defaults too.
    to.position = glm::vec3(1.0f, 0.0f, 0.0f);
    info.knots = {from, to};
    CreateSpline(info);
}

void LevelDesigner::CreateUTurnSplineButton() {
    bool big = curveSize == CurveSize::Big;
    Level::SplineInfo info;
    // Only the U-turn has separate knots for the big size. A direction outside the four adds no
    // knots here.
    switch (uTurnDirection) {
        case Direction::North:
            info.knots =
                big ? CurveSpacingLibrary::NorthUturnBig() : CurveSpacingLibrary::NorthUturn();
            break;
        case Direction::East:
            info.knots =
                big ? CurveSpacingLibrary::EastUturnBig() : CurveSpacingLibrary::EastUturn();
            break;
        case Direction::South:
            info.knots =
                big ? CurveSpacingLibrary::SouthUturnBig() : CurveSpacingLibrary::SouthUturn();
            break;
        case Direction::West:
            info.knots =
                big ? CurveSpacingLibrary::WestUturnBig() : CurveSpacingLibrary::WestUturn();
            break;
        default:
            break;
    }
    info.curveSize = curveSize;
    // Stores the enum's own number for the four main directions, so renumbering Direction would
    // change the meaning of records already written.
    info.turnDirection = IsCardinal(uTurnDirection) ? static_cast<int>(uTurnDirection) : 0;
    info.splineType = SplineType::UTurn;
    CreateSpline(info);
}

void LevelDesigner::CreateRightAngleSplineButton() {
    Level::SplineInfo info;
    switch (uTurnDirection) {
        case Direction::North:
            info.knots = CurveSpacingLibrary::NorthRightAngle();
            break;
        case Direction::East:
            info.knots = CurveSpacingLibrary::EastRightAngle();
            break;
        case Direction::South:
            info.knots = CurveSpacingLibrary::SouthRightAngle();
            break;
        case Direction::West:
            info.knots = CurveSpacingLibrary::WestRightAngle();
            break;
        default:
            break;
    }
    info.splineType = SplineType::RightAngle;
    info.turnDirection = IsCardinal(uTurnDirection) ? static_cast<int>(uTurnDirection) : 0;
    // Fixed at Small whatever the panel's curveSize says, because the right-angle knots come in
    // one size per direction.
    info.curveSize = CurveSize::Small;
    CreateSpline(info);
}

void LevelDesigner::CreatePieceButton() {
    Level::APiece record;
    record.pieceType = _pieceType;
    record.pieceShape = _shapeType;
    record.size = _pieceDimensions;
    record.loc = glm::vec3(0.0f);
    record.isLocked = false;
    // Uses palette entry 1, which LevelPaletteColor replaces with white when the palette has no
    // such entry.
    CreatePiece(record, LevelPaletteColor(1), 0);
}

void LevelDesigner::OnCreateRotationPivotClick() {
    // A default-made record supplies the new group's settings; the sliding button does the same.
    CreateRotationPivot(Level::AMoveable{});
}

void LevelDesigner::OnCreateSlideablePivotClick() {
    CreateSlideablePivot(Level::AMoveable{});
}

void LevelDesigner::OnClearRotationPivotClick() {
    ClearRotationPivots();
}

void LevelDesigner::OnClearSlidingPivotClick() {
    ClearSlidingPivots();
}

// Samples every track at equal steps, lets the search find where samples of two tracks meet, and
// places a marker for each hit. Both searches get the same samples, so their results can be
// compared.
void LevelDesigner::CreateJunctionButton(bool exhaustive) {
    _currentJunctions.clear();
    // Each track's search sets the count, so a level without tracks keeps the old one.
    if (!_currentSplineObjects.empty()) junctionIncrement = JunctionSearch::kIncrement;
    const int n = JunctionSearch::kIncrement;
    JunctionSearch::Samples samples;
    std::vector<SplineObject*> tracks;
    for (const engine::Ref<SplineObject>& ref : _currentSplineObjects) {
        SplineObject* track = ref.Get();
        // A track without its curve holder gives no samples; its place in the list stays.
        tracks.push_back(track);
        // Added before the skip below so that samples and tracks stay in step. Hits name tracks by
        // index, and leaving out an empty track would shift every later one.
        std::vector<glm::vec3>& points = samples.emplace_back();
        if (track == nullptr || !track->splineContainer) continue;
        points.reserve(static_cast<size_t>(n));
        for (int a = 0; a < n; ++a) {
            // Runs from 0 up to, but not including, 1. With n = 4 the samples would lie at 0,
            // 0.25, 0.5 and 0.75, so the end point itself is not sampled.
            points.push_back(track->splineContainer->EvaluatePosition(static_cast<float>(a) /
                                                                      static_cast<float>(n)));
        }
    }
    std::vector<JunctionSearch::Hit> hits =
        exhaustive ? JunctionSearch::Exhaustive(samples) : JunctionSearch::Fast(samples);
    // Dereferencing relies on a hit naming only tracks that gave samples, since a null track keeps
    // its place in the list with no points.
    for (const JunctionSearch::Hit& hit : hits) {
        CreateJunction(hit.position, *tracks[static_cast<size_t>(hit.trackA)],
                       *tracks[static_cast<size_t>(hit.trackB)]);
    }
}

void LevelDesigner::CreateJunction(glm::vec3 pos, SplineObject& trackA, SplineObject& trackB) {
    engine::Object* marker = engine::Instantiate(_junction, glm::vec3(0.0f), kNoRotation);
    if (marker == nullptr) {
        engine::Log::Error("The junction marker template is missing; no marker was placed");
        return;
    }
    marker->name = "Junction";
    // Snaps the marker to whole units and flattens it to depth 0: a hit at (2.3, -1.4, 0.5) puts
    // it at (2, -1, 0).
    marker->GetTransform().SetPosition(
        glm::vec3(static_cast<float>(engine::Mathf::RoundToInt(pos.x)),
                  static_cast<float>(engine::Mathf::RoundToInt(pos.y)), 0.0f));
    SplineJunction* junction = marker->GetComponent<SplineJunction>();
    // A template without a SplineJunction still yields a visible marker, but it records no tracks
    // and is not registered.
    if (junction != nullptr) {
        junction->splinesList.emplace_back(&trackA);
        junction->splinesList.emplace_back(&trackB);
    }
    if (engine::Object* group = _junctionsGroup.Get()) {
        marker->GetTransform().SetParent(&group->GetTransform(), true);
    }
    if (junction != nullptr) _currentJunctions.emplace_back(junction);
}

void LevelDesigner::ClearJunctionsButton() {
    ClearSceneObjects(_junctionsGroup.Get());
    // Emptied along with the objects, as the registry would otherwise go on listing markers that
    // were cleared.
    _currentJunctions.clear();
}

// Writes knots in world coordinates, so the record needs no transform for the track. With an
// unturned, unscaled track at (2, 0, 0), a knot at (1, 0, 0) is saved at (3, 0, 0).
std::vector<Level::SplineInfo> LevelDesigner::SavedTracks() const {
    std::vector<Level::SplineInfo> tracks;
    for (const engine::Ref<SplineObject>& ref : _currentSplineObjects) {
        SplineObject* track = ref.Get();
        if (track == nullptr) continue;
        Level::SplineInfo info;
        // A track without its curve holder is still saved, with its settings but no knots; only a
        // track that is gone is left out.
        if (track->splineContainer) {
            const engine::Transform& at = track->splineContainer->GetTransform();
            for (const engine::BezierKnot& knot : track->splineContainer->GetSpline().Knots()) {
                info.knots.push_back(WorldKnot(at, knot));
            }
        }
        info.splineType = track->splineType;
        info.curveSize = track->curveSize;
        info.turnDirection = track->turnDirection;
        info.splineFunction = track->splineFunction;
        info.pivotIndex = track->pivotIndex;
        info.moveableSplineType = track->splineGroupType;
        tracks.push_back(std::move(info));
    }
    return tracks;
}

// Turning groups first, then sliding ones, as the level files list them.
std::vector<Level::AMoveable> LevelDesigner::SavedMoveables() const {
    std::vector<Level::AMoveable> moveables;
    for (const engine::Ref<RotatableSplineGroup>& ref : _currentRotationPivots) {
        RotatableSplineGroup* group = ref.Get();
        if (group == nullptr) continue;
        Level::AMoveable m = MoveableRecordOf(*group, SplineGroupType::rotatable);
        // The turning group's size comes from recordSize, while the sliding group below uses size.
        // Fields that belong to the other kind keep their AMoveable defaults.
        m.size = group->recordSize;
        m.isBolted = group->isBolted;
        moveables.push_back(std::move(m));
    }
    for (const engine::Ref<SlidingSplineGroup>& ref : _currentSlideablePivots) {
        SlidingSplineGroup* group = ref.Get();
        if (group == nullptr) continue;
        Level::AMoveable m = MoveableRecordOf(*group, SplineGroupType::slideable);
        m.size = group->size;
        m.decal = group->_decal;
        m.isHorizontal = group->isHorizontal;
        m.slideDistanceNegative = group->slideDistanceNegative;
        m.slideDistancePositive = group->slideDistancePositive;
        moveables.push_back(std::move(m));
    }
    return moveables;
}

std::vector<Level::APiece> LevelDesigner::SavedPieces() const {
    std::vector<Level::APiece> pieces;
    for (const engine::Ref<Piece>& ref : _currentPieces) {
        Piece* piece = ref.Get();
        if (piece == nullptr) continue;
        Level::APiece p;
        // Where the piece stands on the board, at the depth its record gave it: play moves pieces
        // towards the camera (the level start's entry offset, a turning group's layer), and
        // that is no edit. An empty slot is locked by its own set-up whatever its record says,
        // so its record's flag is kept.
        std::optional<AuthoredPiece> authored = Authored(*piece);
        glm::vec3 at = piece->GetTransform().Position();
        // A piece recorded at depth 0 and now standing at (3, 2, -1) is saved at (3, 2, 0). A
        // piece with no authored entry keeps its present depth.
        p.loc = glm::vec3(at.x, at.y, authored ? authored->depth : at.z);
        p.size = piece->size;
        p.pieceType = piece->pieceType;
        p.pieceShape = piece->pieceShape;
        // The whole condition before the question mark is one test: only a slot with an authored
        // entry takes the recorded flag, and every other piece saves its live one.
        p.isLocked =
            authored && piece->pieceType == PieceType::slot ? authored->isLocked : piece->isLocked;
        pieces.push_back(p);
    }
    return pieces;
}

// Checks everything first, then gathers the board into a copy and replaces the record in one
// assignment. On success `refusal` is left untouched, so a caller that reuses the string must
// clear it.
bool LevelDesigner::SaveLevel(std::string* refusal) {
    // Every refusal says why, in the log and to the caller (the panel shows it).
    auto refuse = [&](const std::string& why) {
        engine::Log::Error("SaveLevel: {0}; nothing was saved", why);
        if (refusal != nullptr) *refusal = why;
        return false;
    };
    if (_currentSplineObjects.empty()) return refuse("the level has no tracks");
    // Non-null only when the current level lies in editedWorlds, so records shared with other
    // scenes cannot be written from here.
    Level* record = EditableCurrentLevel();
    if (record == nullptr) {
        return refuse(editedWorlds ? "no level of the worlds is chosen"
                                   : "the worlds are not open for authoring");
    }
    engine::Object* ring = _currentRing.Get();
    engine::Object* goal = _currentGoal.Get();
    if (ring == nullptr) return refuse("the level has no ring");
    if (goal == nullptr) return refuse("the level has no goal");

    // Built aside and written at the end, so that a refused save leaves the record whole.
    Level saved = *record;
    // The lists are replaced whole, not merged, so anything removed from the board leaves the
    // record. Fields not set here, such as levelName, survive through the copy.
    saved.splineInfoList = SavedTracks();
    saved.moveablesList = SavedMoveables();
    saved.piecesList = SavedPieces();
    saved.ringLoc = ring->GetTransform().Position();
    saved.goalLoc = goal->GetTransform().Position();
    *record = std::move(saved);
    // True means the record in editedWorlds is up to date; this method writes no file.
    return true;
}

void LevelDesigner::ClearEditorSquaresButton() {}

void LevelDesigner::DestoryLocators() {}
