#pragma once
// The controller of the scene "Menu": the main panel, the level grid, settings, credits, the
// dark overlay behind pop-ups and their confirmations, and the bonus-level button. It owns the
// menu's theme: it recolours its own images and passes the flag to every themed widget. The
// menu leaves for the game scene only through the scene fader.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "frontend/BackTarget.h"
#include "track/ColorSet.h"
#include "track/Level.h"

class AutoScroll;
class BooleanToggle;
class CanvasFadeUtility;
class LanguageManager;
class PieceButton;
class PopUpManager;
class TextManager;
class UI_Button;
class UI_Tab;

class MenuManager : public engine::Component, public BackTarget {
  public:
    // One level in the grid's flat order.
    struct LevelRef {
        int worldNum = 0;
        int levelNum = 0;
    };

    engine::Ref<PopUpManager> popUpManager;
    engine::Ref<LanguageManager> languageManager;
    engine::Ref<engine::RectTransform> t_popUp;
    // The records are shared with the content they come from, which they keep alive.
    std::shared_ptr<const std::vector<World>> worlds;
    std::shared_ptr<const ColorSet> colorSet;
    std::shared_ptr<const ColorSet> uiColors;
    engine::Ref<engine::RectTransform> levelGrid;
    engine::Prefab levelToggle;
    engine::Ref<CanvasFadeUtility> uiCanvasFade;
    engine::Ref<CanvasFadeUtility> levelsCanvasFade;
    engine::Ref<CanvasFadeUtility> settingsCanvasFade;
    engine::Ref<CanvasFadeUtility> creditCanvasFade;
    engine::Ref<CanvasFadeUtility> overlayCanvasFade;
    std::vector<engine::Ref<engine::Image>> _bgList;
    std::vector<engine::Ref<engine::Image>> exitButtons;
    engine::Ref<engine::Text> _zvq;
    engine::Ref<engine::Image> _torvy;
    std::vector<engine::Ref<PieceButton>> pieceButtons;
    std::vector<engine::Ref<BooleanToggle>> booleanToggles;
    std::vector<engine::Ref<UI_Button>> uI_Buttons;
    std::vector<engine::Ref<UI_Tab>> uI_Tabs;
    engine::Ref<engine::Image> ringOuter;
    engine::Ref<engine::Image> ringThickness;
    engine::Ref<engine::Image> vert_Torvy;
    engine::Ref<engine::Image> horiz_Torvy;
    std::vector<engine::Ref<engine::Image>> splineImages;
    engine::Ref<TextManager> textManager;
    engine::Ref<AutoScroll> creditsAutoScroll;
    std::vector<engine::Ref<engine::Object>> levelToggles;
    engine::Ref<engine::Object> _splinesGroup;
    std::vector<engine::Ref<engine::Image>> lockedSplines;
    std::vector<engine::Ref<engine::Image>> unlockedSplines;
    engine::Ref<BooleanToggle> bt_DarkMode;
    engine::Ref<BooleanToggle> bt_Sound;
    bool fullScreenIsOn = false;
    engine::Ref<UI_Tab> tab_Display;
    engine::Ref<UI_Tab> tab_Resolution;
    std::vector<glm::vec2> resolutionsList = {
        {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};

    // --- Panels and actions (button handlers)
    void ResumeButton();
    void LevelsButton();
    void ExitLevelsButton();
    void SettingsButton();
    void ExitSettingsButton();
    void CreditButton();
    void ExitCreditButton();
    void UnlockAllLevelsButton();
    void ClearAllProgressButton();
    void QuitButton();
    // The back input in the menu asks to quit, as the quit button does.
    void OnBack() override { QuitButton(); }
    void CloseOverlay();
    void QuitGame();
    void UnlockAllLevels();
    void ClearAllProgress();
    void BonusLevelButton();
    void ToggleSound();
    void Sound(bool sound, bool clicked);
    void ToggleDarkMode();
    void DarkMode(bool darkMode);
    void ApplyChanges();
    void LoadSoundToggle();
    void LoadTabs();
    void LoadDarkModeToggle();
    // The display and resolution tabs show the window as it is, the resolutions offered being
    // the current window's size and the display's own.
    void ShowDisplay();

    // --- The level grid
    void PlaceToggles();
    void ResetToggles();
    void BuildFakeSplines();
    engine::Image* CreateFakeSpline(const glm::vec3& pointA, const glm::vec3& pointB,
                                    engine::Color color);
    // Flat index order: the levels of world 0, then world 1, ...
    std::vector<LevelRef> LevelRefs() const;

    // The colour of every scene change from the menu, by the saved theme.
    engine::Color FadeColor() const;

  protected:
    void Awake() override;
    void Start() override;
    // Follows the screen: when its size or mode changed, the tabs show it as it now is.
    void LateUpdate() override;

  private:
    void LevelAction(LevelRef level);
    // Locks, fill colours and interactable state from the saved highest level passed.
    void ApplyLocks(int unlockedUpTo);
    void DestroyRowBars();
    // The saved "HighestLevelPassed", written -1 first when missing.
    static int HighestLevelPassed();
    void Confirm(const std::string& question, void (MenuManager::*action)());

    // The screen the tabs last showed.
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool shownFullScreen_ = false;
};
