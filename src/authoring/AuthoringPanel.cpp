/*
 * Lets an author edit the board of the running game scene through a Dear ImGui window. Start finds
 * the designer and the game controller and registers Draw, which then handles the pointer and lays
 * out the window. The buttons call straight into the designer or into the save, load and play-test
 * actions, so an action runs in the middle of drawing. A play-test swaps the window for a small
 * one and keeps a copy of the edited level, which BackToEditing writes back into the same record.
 * `playTesting` decides which of the two modes Draw, LoadLevel and the play-test actions are in.
 */
#include "authoring/AuthoringPanel.h"

#include <algorithm>

#include <imgui.h>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/ui/ImGuiLayer.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceDebugger.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/ContentWriter.h"
#include "track/SplineObject.h"

namespace {

// EnumCombo turns a position in these lists directly into an enumeration value, so reordering a
// list changes what gets created, not just how it reads.
const char* const kPieceTypes[] = {"normal", "slot", "mini", "bead"};
const char* const kPieceShapes[] = {"square",  "pentagon", "triangle",  "circle",
                                    "hexagon", "octogon",  "halfcircle"};
// Not used through EnumCombo: DrawTrackTools doubles the index to get the Direction, so "south" at
// index 2 is Direction value 4.
const char* const kDirections[] = {"north", "east", "south", "west"};
const char* const kCurveSizes[] = {"small", "big"};

// A drop-down over an enumeration whose members are numbered from 0 in the order of `names`.
template <typename E, int N>
void EnumCombo(const char* label, E& value, const char* const (&names)[N]) {
    int index = static_cast<int>(value);
    // The value is written only when the author picks an entry, so drawing the control leaves it
    // as it was.
    if (ImGui::Combo(label, &index, names, N)) value = static_cast<E>(index);
}

}  // namespace

LevelDesigner* AuthoringPanel::Designer() const {
    return designer_.Get();
}

void AuthoringPanel::Start() {
    // The first object found of each type is used. Without one the reference stays empty, and the
    // actions that need it return early.
    auto designers = engine::FindObjectsOfType<LevelDesigner>(true);
    if (!designers.empty()) designer_ = designers.front();
    auto managers = engine::FindObjectsOfType<GameManager>(true);
    if (!managers.empty()) gameManager_ = managers.front();
    debugger_ = &GetObject().AddComponent<PieceDebugger>();
    if (LevelDesigner* ld = Designer()) {
        // From here the designer and the controller build from authoring's own copy of the
        // worlds: what is edited reaches no other scene until it is saved to the file.
        ld->BeginAuthoring();
        ld->ReloadDropdowns(worldDropdown, levelDropdown);
        // Registered after the lists are filled and before the first selection. The level index
        // below goes in without a notification, so opening the panel does not run this callback
        // for it.
        levelDropdown.RegisterValueChangedCallback([this] {
            if (LevelDesigner* d = Designer()) d->LevelDropdownSelected(levelDropdown);
        });
        // Open on the level the game shows.
        if (GameManager* gm = gameManager_.Get()) {
            worldDropdown.SetIndex(gm->currentWorldInt);
            levelDropdown.SetIndexWithoutNotify(gm->currentLevelInt);
        }
    } else {
        engine::Log::Error("The authoring panel found no level designer in the scene");
    }
    // The layer keeps a callback that holds `this`, so the id must be kept for OnDestroy to take
    // the panel off again.
    panelId_ =
        engine::Runtime::Current().Service<engine::ImGuiLayer>().AddPanel([this] { Draw(); });
}

void AuthoringPanel::OnDestroy() {
    // A panel destroyed during a play-test would otherwise leave the controller holding its level,
    // since BackToEditing can no longer run. The layer is looked up with FindService because it
    // may be gone by now.
    if (GameManager* gm = gameManager_.Get(); gm != nullptr && playTesting) gm->holdLevel = false;
    if (auto* layer = engine::Runtime::Current().FindService<engine::ImGuiLayer>())
        layer->RemovePanel(panelId_);
}

// Saves in two stages: the designer first puts the board into the level's record, then the writer
// puts that record into the content folder. The second stage runs only if the first succeeds, and
// `why` carries the reason of whichever stage refused. Without a designer it returns false and
// leaves `status` alone.
bool AuthoringPanel::SaveToFile() {
    LevelDesigner* ld = Designer();
    if (ld == nullptr) return false;
    int world = 0;
    int level = 0;
    std::string why;
    Level* record = ld->EditableCurrentLevel(&world, &level);
    if (record == nullptr) {
        why = "no level of the worlds is chosen";
        engine::Log::Error("Not saved: {0}", why);
    } else if (ld->SaveLevel(&why) &&
               ContentWriter::SaveLevel(contentFolder, world, level, *record, &why)) {
        status = "Saved world " + std::to_string(world) + " level " + std::to_string(level);
        return true;
    }
    status = "Not saved: " + why;
    return false;
}

void AuthoringPanel::LoadLevel() {
    LevelDesigner* ld = Designer();
    if (ld == nullptr || playTesting) return;
    // The drag is let go first, because the object it refers to belongs to the board that is about
    // to be cleared.
    Drop();
    // The chosen level in place of what the board holds, not beside it.
    ld->ClearEditor();
    ld->LoadLevelButton();
    status = "Loaded";
}

// Stores the board in the level's record, copies that record, and only then starts the game on it.
// A refusal returns before the controller is touched, so editing goes on as before.
void AuthoringPanel::StartPlayTest() {
    LevelDesigner* ld = Designer();
    GameManager* gm = gameManager_.Get();
    if (ld == nullptr || gm == nullptr || playTesting) return;
    // HandleBoardPointer does not run during a play-test, so a drag still held here would not see
    // its release.
    Drop();
    std::string why;
    Level* record = ld->EditableCurrentLevel(&editedWorld_, &editedLevel_);
    if (record == nullptr) {
        why = "no level of the worlds is chosen";
        engine::Log::Error("Cannot play-test: {0}", why);
    }
    if (record == nullptr || !ld->SaveLevel(&why)) {
        status = "Cannot play-test: " + why;
        return;
    }
    // Taken after SaveLevel so that it includes the latest edits, and before InitializeGame so
    // that it holds nothing of the play.
    playTestSnapshot_ = *record;
    // The play-test keeps the edited level's place: its win saves no progress and steps
    // nowhere, and the step buttons move nothing until editing resumes.
    gm->holdLevel = true;
    gm->InitializeGame();
    // These follow InitializeGame so that they hold whatever it left in them. `playTesting` must
    // be set before the next Draw, which puts a board in the play state back to pause while
    // editing.
    gm->win = false;
    gm->currentBoardState = BoardState::play;
    playTesting = true;
    status = "Play-testing";
}

void AuthoringPanel::BackToEditing() {
    LevelDesigner* ld = Designer();
    GameManager* gm = gameManager_.Get();
    if (ld == nullptr || gm == nullptr || !playTesting) return;
    playTesting = false;
    gm->StopLevelChange();
    // The play moved pieces, perhaps won: the edited level comes back as it was edited, at its
    // own place, whatever the board and the controller point at now.
    Level* record = ld->EditableLevel(editedWorld_, editedLevel_);
    // The copy is assigned into the existing record, not put in its place, so pointers to that
    // record stay valid.
    if (record != nullptr && playTestSnapshot_) *record = *playTestSnapshot_;
    if (record != nullptr) {
        gm->currentWorldInt = editedWorld_;
        gm->currentLevelInt = editedLevel_;
        // An element of the world list gets a pointer that shares ownership of the whole list
        // while pointing at one world, so the list lives as long as that pointer does. The bonus
        // world has its own pointer and must not be looked up by index.
        std::shared_ptr<const World> world =
            editedWorld_ == ContentWriter::kBonusWorldIndex
                ? ld->bonusWorld
                : std::shared_ptr<const World>(ld->worlds,
                                               &(*ld->worlds)[static_cast<size_t>(editedWorld_)]);
        gm->currentWorld = ld->currentWorld = world;
        // The same sharing for the level: `record` is a plain pointer into the edited worlds, and
        // the designer's `editedWorlds` pointer supplies the ownership.
        gm->currentLevel = ld->currentLevel =
            std::shared_ptr<const Level>(ld->editedWorlds, record);
    }
    // The level pointers are already restored here, so the load rebuilds the edited level and not
    // one the play may have moved to.
    ld->ClearEditor();
    ld->LoadLevel();
    // The board as the level begin left it: laid, with the pieces on their waypoints.
    gm->InitializeGame();
    gm->win = false;
    gm->currentBoardState = BoardState::pause;
    // Released last, so the controller keeps its hold while the board is being rebuilt.
    gm->holdLevel = false;
    status = "Editing";
}

// Forgets the earlier drag before searching, so a press on empty board also deselects. Each later
// search runs only while `pick` is still null, which is what gives the order its priority.
bool AuthoringPanel::Pick(glm::vec2 world) {
    LevelDesigner* ld = Designer();
    dragged_ = nullptr;
    if (ld == nullptr) return false;
    auto near = [&](engine::Object* o, float reach) {
        return o != nullptr &&
               glm::distance(glm::vec2(o->GetTransform().Position()), world) < reach;
    };
    // New pieces and tracks are made at the origin, where the ring often stands: pieces come
    // first, then the goal and the ring, then groups, then tracks.
    engine::Object* pick = nullptr;
    for (const auto& ref : ld->_currentPieces) {
        Piece* piece = ref.Get();
        // The loop does not stop at a hit. This test makes the first matching piece in list order
        // win where pieces overlap.
        if (pick != nullptr || piece == nullptr) continue;
        // A piece's position is the centre of its lower left cell, so the box starts half a unit
        // before it. A 2 by 1 piece at (3, 4) covers 2.5 to 4.5 across and 3.5 to 4.5 up, edges
        // included.
        glm::vec2 lo = glm::vec2(piece->GetTransform().Position()) - 0.5f;
        glm::vec2 hi = lo + piece->size;
        if (world.x >= lo.x && world.y >= lo.y && world.x <= hi.x && world.y <= hi.y)
            pick = &piece->GetObject();
    }
    if (pick == nullptr && near(ld->_currentGoal.Get(), 0.5f)) pick = ld->_currentGoal.Get();
    if (pick == nullptr && near(ld->_currentRing.Get(), 0.5f)) pick = ld->_currentRing.Get();
    for (const auto& ref : ld->_currentRotationPivots) {
        if (pick == nullptr && ref && near(&ref->GetObject(), 1.0f)) pick = &ref->GetObject();
    }
    for (const auto& ref : ld->_currentSlideablePivots) {
        if (pick == nullptr && ref && near(&ref->GetObject(), 1.0f)) pick = &ref->GetObject();
    }
    for (const auto& ref : ld->_currentSplineObjects) {
        SplineObject* track = ref.Get();
        if (pick != nullptr || track == nullptr || !track->splineContainer) continue;
        engine::Transform& t = track->splineContainer->GetTransform();
        // The nearest point is found in the track's own space but compared in world space, so the
        // reach of 0.25 means the same on a track that is scaled or turned.
        glm::vec3 local = t.InverseTransformPoint(glm::vec3(world, 0.0f));
        glm::vec3 nearest(0.0f);
        track->splineContainer->GetSpline().GetNearestPoint(local, &nearest);
        if (glm::distance(glm::vec2(t.TransformPoint(nearest)), world) >= 0.25f) continue;
        // A grouped track moves with its group: the group is what is dragged.
        pick = track->currentSplineGroup ? &track->currentSplineGroup->GetObject()
                                         : &track->GetObject();
    }
    if (pick == nullptr) return false;
    dragged_ = pick;
    // Both starting points are kept because DragTo works from the whole travel since the press.
    dragStart_ = pick->GetTransform().Position();
    pointerStart_ = world;
    return true;
}

void AuthoringPanel::DragTo(glm::vec2 world) {
    engine::Object* o = dragged_.Get();
    if (o == nullptr) return;
    // Travel is measured from the press, not from the last frame, so rounding errors do not add up
    // and an object off the grid keeps its offset. Pressed at (2.3, 1.0) and now at (3.9, 1.4),
    // the travel (1.6, 0.4) rounds to (2, 0), and an object from (2, 1) lands on (4, 1). Its z
    // stays as it was.
    glm::vec2 travel = world - pointerStart_;
    glm::vec3 to =
        dragStart_ + glm::vec3(static_cast<float>(engine::Mathf::RoundToInt(travel.x)),
                               static_cast<float>(engine::Mathf::RoundToInt(travel.y)), 0.0f);
    o->GetTransform().SetPosition(to);
}

void AuthoringPanel::Drop() {
    dragged_ = nullptr;
}

void AuthoringPanel::HandleBoardPointer() {
    const engine::PointerState& pointer = engine::Input::Pointer();
    auto& events = engine::Runtime::Current().Service<engine::PointerEvents>();
    auto* layer = engine::Runtime::Current().FindService<engine::ImGuiLayer>();
    auto toWorld = [&](glm::vec2 screen) {
        // With no conversion set, screen positions are used as world positions unchanged.
        return events.screenToWorld ? events.screenToWorld(screen) : screen;
    };
    // Only the press is tested against the ImGui windows. A drag begun on the board goes on when
    // the pointer crosses a window.
    if (pointer.wasPressedThisFrame && (layer == nullptr || !layer->Covers(pointer.position))) {
        Pick(toWorld(pointer.position));
    }
    if (dragged_ && pointer.isPressed) DragTo(toWorld(pointer.position));
    if (pointer.wasReleasedThisFrame) Drop();
}

// Draws the button and records where it landed for ControlCentre. ImGui measures y downwards from
// the top, so the rectangle is flipped: in a display 600 high, a button from y 20 to 40 is stored
// with its bottom at 560 and height 20, which gives a centre at 570. Labels are the keys, so a
// repeated label would keep only the last rectangle.
bool AuthoringPanel::Button(const char* label) {
    bool pressed = ImGui::Button(label);
    ImVec2 lo = ImGui::GetItemRectMin();
    ImVec2 hi = ImGui::GetItemRectMax();
    float height = ImGui::GetIO().DisplaySize.y;
    controls_[label] = glm::vec4(lo.x, height - hi.y, hi.x - lo.x, hi.y - lo.y);
    return pressed;
}

bool AuthoringPanel::SameLineButton(const char* label) {
    ImGui::SameLine();
    return Button(label);
}

std::optional<glm::vec2> AuthoringPanel::ControlCentre(const std::string& label) const {
    auto it = controls_.find(label);
    // Buttons in a folded section or in the other mode's window were not drawn, so they have no
    // entry.
    if (it == controls_.end()) return std::nullopt;
    return glm::vec2(it->second.x + it->second.z * 0.5f, it->second.y + it->second.w * 0.5f);
}

void AuthoringPanel::Draw() {
    // Emptied on each draw so that buttons no longer shown do not keep an old position.
    controls_.clear();
    LevelDesigner* ld = Designer();
    GameManager* gm = gameManager_.Get();
    if (ld == nullptr) return;
    // While editing, the board takes no swipes: presses on it select and drag.
    if (!playTesting && gm != nullptr && gm->currentBoardState == BoardState::play) {
        gm->currentBoardState = BoardState::pause;
    }
    if (!playTesting) HandleBoardPointer();

    // Over the top bar, above the board; the author may move it or fold its sections.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(4, 4), ImGuiCond_FirstUseEver);
    // A height of 0 lets ImGui fit the window to its contents. Both settings apply on first use
    // only, so the author's own placement is kept.
    ImGui::SetNextWindowSize(ImVec2(display.x - 8, 0), ImGuiCond_FirstUseEver);
    if (playTesting) {
        DrawPlayTestWindow();
        return;
    }
    ImGui::Begin("Level authoring");
    // Must come after Begin, since it measures this window, and needs the matching PopItemWidth
    // below. At about a third of the width, two labelled drop-downs fit on one line.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.35f);
    DrawLevelChoice();
    DrawTrackTools(*ld);
    DrawPieceTools(*ld);
    DrawGroupTools(*ld);
    DrawSceneTools(*ld);
    DrawSummary(*ld);
    ImGui::PopItemWidth();
    ImGui::End();
}

void AuthoringPanel::DrawPlayTestWindow() {
    // A small window in the corner, so that the whole board takes swipes.
    ImGui::SetNextWindowPos(ImVec2(4, 4), ImGuiCond_Always);
    ImGui::Begin("Play-test", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
    ImGui::TextUnformatted("Play-testing: swipe on the board.");
    // BackToEditing clears `playTesting` at once, but the full panel appears only with the next
    // Draw.
    if (Button("Back to editing")) BackToEditing();
    ImGui::End();
}

void AuthoringPanel::DrawLevelChoice() {
    engine::ImGuiLayer::Combo("World", worldDropdown);
    ImGui::SameLine();
    engine::ImGuiLayer::Combo("Level", levelDropdown);
    if (Button("Load level")) LoadLevel();
    if (SameLineButton("Save to file")) SaveToFile();
    if (SameLineButton("Play-test")) StartPlayTest();
}

void AuthoringPanel::DrawTrackTools(LevelDesigner& ld) {
    if (!ImGui::CollapsingHeader("Tracks", ImGuiTreeNodeFlags_DefaultOpen)) return;
    // Direction values step by two for the four listed names, so halving gives the index: 6 shows
    // as "west", and an odd 5 shows as "south". A value outside the list shows as "north" and is
    // not overwritten until the author picks an entry.
    int dir = static_cast<int>(ld.uTurnDirection) / 2;
    if (dir < 0 || dir > 3) dir = 0;
    if (ImGui::Combo("Direction", &dir, kDirections, 4))
        ld.uTurnDirection = static_cast<Direction>(dir * 2);
    ImGui::SameLine();
    EnumCombo("Curve size", ld.curveSize, kCurveSizes);
    if (Button("Straight")) ld.CreateSplineButton();
    if (SameLineButton("U-turn")) ld.CreateUTurnSplineButton();
    if (SameLineButton("Right angle")) ld.CreateRightAngleSplineButton();
    if (SameLineButton("Clear tracks")) ld.ClearSplinesButton();
}

void AuthoringPanel::DrawPieceTools(LevelDesigner& ld) {
    if (!ImGui::CollapsingHeader("Pieces", ImGuiTreeNodeFlags_DefaultOpen)) return;
    EnumCombo("Type", ld._pieceType, kPieceTypes);
    ImGui::SameLine();
    EnumCombo("Shape", ld._shapeType, kPieceShapes);
    if (ImGui::InputInt2("Size", pieceSize_)) {
        // The fields accept typed numbers, so the range is enforced after each edit: 5 becomes 3
        // and 0 becomes 1.
        pieceSize_[0] = std::clamp(pieceSize_[0], 1, 3);
        pieceSize_[1] = std::clamp(pieceSize_[1], 1, 3);
    }
    // Copied on each draw of the open section, ahead of the "Piece" button, so a piece created in
    // the same frame already has the size shown.
    ld._pieceDimensions =
        glm::vec2(static_cast<float>(pieceSize_[0]), static_cast<float>(pieceSize_[1]));
    if (Button("Piece")) ld.CreatePieceButton();
    if (SameLineButton("Clear pieces")) ld.ClearPiecesButton();
    if (SameLineButton("Ring and goal")) ld.CreateRingButton();
    if (SameLineButton("Clear ring")) ld.ClearRingButton();
}

void AuthoringPanel::DrawGroupTools(LevelDesigner& ld) {
    // The one section that starts folded. Until it is opened its buttons are not drawn, and
    // ControlCentre finds none of them.
    if (!ImGui::CollapsingHeader("Groups")) return;
    if (Button("Turning group")) ld.OnCreateRotationPivotClick();
    if (SameLineButton("Sliding group")) ld.OnCreateSlideablePivotClick();
    if (SameLineButton("Clear turning")) ld.OnClearRotationPivotClick();
    if (SameLineButton("Clear sliding")) ld.OnClearSlidingPivotClick();
}

void AuthoringPanel::DrawSceneTools(LevelDesigner& ld) {
    if (!ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) return;
    if (Button("Find junctions")) ld.CreateJunctionButton();
    if (SameLineButton("Clear junctions")) ld.ClearJunctionsButton();
    if (SameLineButton("Clear bead links")) ld.ClearBeadLinks();
    if (SameLineButton("Clear all")) ld.ClearEditor();
    if (Button("Editor squares")) ld.ClearEditorSquaresButton();
    if (SameLineButton("Destroy locators")) ld.DestoryLocators();
    // The button stands first in the condition so that it is drawn even without a debugger.
    if (Button("List pieces") && debugger_) debugger_->DebugAllPiecesInScene();
}

void AuthoringPanel::DrawSummary(const LevelDesigner& ld) {
    // These are the lengths of the designer's lists, so an entry whose object is gone would still
    // be counted.
    ImGui::Text("Tracks %zu  pieces %zu  junctions %zu", ld._currentSplineObjects.size(),
                ld._currentPieces.size(), ld._currentJunctions.size());
    if (engine::Object* o = dragged_.Get()) ImGui::Text("Dragging %s", o->name.c_str());
    // Printed unformatted because a reason may contain a percent sign, which ImGui::Text would
    // read as a format.
    if (!status.empty()) ImGui::TextUnformatted(status.c_str());
}
