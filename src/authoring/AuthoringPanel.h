#pragma once
// The level-authoring panel of `torvy --author`: the level designer's authoring tools on a Dear
// ImGui window over the game scene, with select-and-drag of the board's objects, a save to the
// content folder and a play-test of the edited level.
#include <map>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/ui/DropdownField.h"
#include "track/Level.h"

class LevelDesigner;
class GameManager;
class PieceDebugger;

class AuthoringPanel : public engine::Component {
  public:
    // The folder whose worlds.json a save rewrites.
    std::string contentFolder;

    engine::DropdownField worldDropdown;
    engine::DropdownField levelDropdown;
    bool playTesting = false;
    // The last outcome shown on the panel ("Saved world 0 level 2", ...).
    std::string status;

    // The panel's actions, as its buttons call them. A refusal shows its reason in `status`
    // and in the log.
    bool SaveToFile();
    void LoadLevel();
    void StartPlayTest();
    void BackToEditing();

    // Select-and-drag on the board, in world units: picks what lies under `world`, moves it by
    // the pointer's travel rounded to whole units (halves to even), and lets go.
    bool Pick(glm::vec2 world);
    void DragTo(glm::vec2 world);
    void Drop();
    engine::Object* Dragged() const { return dragged_.Get(); }

    // The screen centre (pixels, y up) of a button drawn in the last frame, by its label.
    std::optional<glm::vec2> ControlCentre(const std::string& label) const;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void Draw();
    // The parts of the panel, as Draw lays them out: the window of a play-test alone, else the
    // level's choice and actions, one section for each kind of tool, and what the board holds.
    void DrawPlayTestWindow();
    void DrawLevelChoice();
    void DrawTrackTools(LevelDesigner& ld);
    void DrawPieceTools(LevelDesigner& ld);
    void DrawGroupTools(LevelDesigner& ld);
    void DrawSceneTools(LevelDesigner& ld);
    void DrawSummary(const LevelDesigner& ld);
    bool Button(const char* label);
    // A button on the line of the control before it.
    bool SameLineButton(const char* label);
    void HandleBoardPointer();
    LevelDesigner* Designer() const;

    engine::Ref<LevelDesigner> designer_;
    engine::Ref<GameManager> gameManager_;
    engine::Ref<PieceDebugger> debugger_;
    int panelId_ = 0;
    engine::Ref<engine::Object> dragged_;
    glm::vec3 dragStart_{0.0f};
    glm::vec2 pointerStart_{0.0f};
    std::optional<Level> playTestSnapshot_;
    // The place of the level being play-tested.
    int editedWorld_ = 0;
    int editedLevel_ = 0;
    int pieceSize_[2] = {1, 1};
    std::map<std::string, glm::vec4> controls_;
};
