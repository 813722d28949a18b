/*
 * Turns menu presses into panel fades, saved settings, yes/no questions and scene changes. Start
 * builds the level grid first, then sets the switches and display tabs from the saved values and
 * the screen, and paints the theme last so that the new grid is covered too. The sound and theme
 * toggles save their value before applying it, so later reads of the save agree with what is
 * shown. Unlocking, clearing and quitting from their buttons go through Confirm, which acts only
 * on a yes. ApplyChanges sends a display request, and ShowDisplay, called again from LateUpdate,
 * shows what the window really did.
 */
#include "frontend/MenuManager.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "engine/tween/Tween.h"
#include "frontend/AudioFader.h"
#include "frontend/AutoScroll.h"
#include "frontend/BooleanToggle.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/DisplaySettings.h"
#include "frontend/LanguageManager.h"
#include "frontend/LevelToggle.h"
#include "frontend/PieceButton.h"
#include "frontend/PopUpManager.h"
#include "frontend/SceneFader.h"
#include "frontend/TextManager.h"
#include "frontend/UI_Button.h"
#include "frontend/UI_Tab.h"
#include "frontend/UiPalette.h"
#include "shared/DestroyUtils.h"
#include "shared/SaveKeys.h"

namespace {

constexpr float kPanelFade = 0.05f;

// An unassigned or vanished panel is skipped, so button handlers need no checks of their own.
void TurnOn(const engine::Ref<CanvasFadeUtility>& panel) {
    if (CanvasFadeUtility* p = panel.Get()) p->TurnOnCanvas(kPanelFade, 0.0f);
}

void TurnOff(const engine::Ref<CanvasFadeUtility>& panel) {
    if (CanvasFadeUtility* p = panel.Get()) p->TurnOffCanvas(kPanelFade, 0.0f);
}

template <typename T>
void PaintAll(const ColorSet* palette, int entry, const std::vector<engine::Ref<T>>& list) {
    for (const auto& item : list) UiPalette::PaintRef(palette, entry, item);
}

// Whether the display can show this size: a window no bigger than its largest mode. Full screen
// always can: the window then takes the display's own size, whatever was asked. Without a
// display (no window) the numbers are just kept.
bool DisplayCanShow(int width, int height, bool fullScreen) {
    if (!engine::Screen::HasDriver() || fullScreen) return true;
    std::vector<engine::Resolution> modes = engine::Screen::Resolutions();
    if (modes.empty()) {
        engine::Log::Warning("The display lists no modes; the resolution is left as it is");
        // Only windowed requests reach this point. The refusal makes ApplyChanges keep the current
        // size and change just the mode.
        return false;
    }
    // Width and height are maximised separately, so the limit may combine two modes: 1600x1200 and
    // 1920x1080 together allow up to 1920x1200.
    int maxW = 0, maxH = 0;
    for (const engine::Resolution& m : modes) {
        maxW = std::max(maxW, m.width);
        maxH = std::max(maxH, m.height);
    }
    if (width <= maxW && height <= maxH) return true;
    engine::Log::Warning(
        "A {0}x{1} window does not fit the {2}x{3} display; the resolution is "
        "left as it is",
        width, height, maxW, maxH);
    return false;
}

}  // namespace

void MenuManager::Awake() {
    engine::Application::SetVSync(false);
    engine::Application::SetTargetFrameRate(60);
}

void MenuManager::Start() {
    // Must come before DarkMode: it fills levelToggles and the bar lists and leaves them in light
    // colours, and DarkMode then repaints whatever those lists hold.
    PlaceToggles();
    LoadSoundToggle();
    LoadTabs();
    LoadDarkModeToggle();
    DarkMode(engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false));
}

engine::Color MenuManager::FadeColor() const {
    engine::Color color(0.0f, 0.0f, 0.0f, 1.0f);
    // Entries 1 and 4 are the ones DarkMode gives the _bgList images, so the fade has the menu's
    // background colour. Change both places together.
    UiPalette::Paint(uiColors, engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false) ? 1 : 4,
                     color);
    return color;
}

void MenuManager::ResumeButton() {
    // Leaves the saved world and level as they are, unlike LevelAction and BonusLevelButton, which
    // write theirs before the fade.
    SceneFader::FadeToScene("Game", -1.0f, -1.0f, nullptr, FadeColor());
}

void MenuManager::LevelsButton() {
    TurnOn(levelsCanvasFade);
    TurnOff(uiCanvasFade);
}

void MenuManager::ExitLevelsButton() {
    TurnOn(uiCanvasFade);
    TurnOff(levelsCanvasFade);
}

void MenuManager::SettingsButton() {
    // The main panel is not faded out here, so closing the settings has nothing to bring back.
    TurnOn(settingsCanvasFade);
}

void MenuManager::ExitSettingsButton() {
    TurnOff(settingsCanvasFade);
}

void MenuManager::CreditButton() {
    if (AutoScroll* scroll = creditsAutoScroll.Get()) scroll->TurnOnAutoScroll();
    TurnOn(creditCanvasFade);
}

void MenuManager::ExitCreditButton() {
    if (AutoScroll* scroll = creditsAutoScroll.Get()) scroll->TurnOffAutoScroll();
    TurnOff(creditCanvasFade);
}

// Asks a yes/no question and runs the given member function only on yes. GeneratePopUp has already
// added its own listener to both buttons, which disables them at the first answer, so the action
// cannot run twice from one pop-up.
void MenuManager::Confirm(const std::string& question, void (MenuManager::*action)()) {
    PopUpManager* manager = popUpManager.Get();
    LanguageManager* lm = languageManager.Get();
    const Language* l = lm ? lm->Current() : nullptr;
    if (manager == nullptr || l == nullptr) {
        engine::Log::Error("MenuManager: no pop-up manager or language to ask with");
        return;
    }
    PopUp* popUp = manager->GeneratePopUp(question, l->yes, l->no);
    // Returning before the overlay is turned on matters: with no pop-up there would be no button
    // to take the overlay away again.
    if (popUp == nullptr) return;
    engine::Ref<engine::Object> object(&popUp->GetObject());
    engine::Ref<PopUpManager> managerRef(manager);
    // The listeners run later, when the pop-up, its manager or this menu may be gone, so they hold
    // Refs and check each one instead of keeping raw pointers.
    engine::Ref<MenuManager> self(this);
    if (engine::Button* yes = popUp->yesButton.Get()) {
        yes->onClick.AddListener([object, managerRef, self, action] {
            // Closing comes before the action, and also drops the overlay unless another pop-up is
            // still asking.
            if (PopUpManager* m = managerRef.Get()) m->ClosePopUp(object.Get());
            if (MenuManager* menu = self.Get()) (menu->*action)();
        });
    }
    if (engine::Button* no = popUp->noButton.Get()) {
        no->onClick.AddListener([object, managerRef] {
            if (PopUpManager* m = managerRef.Get()) m->ClosePopUp(object.Get());
        });
    }
    TurnOn(overlayCanvasFade);
}

void MenuManager::UnlockAllLevelsButton() {
    // The question text comes from the current language, so without one the press does nothing.
    if (LanguageManager* lm = languageManager.Get(); lm && lm->Current()) {
        Confirm(lm->Current()->unlock_question, &MenuManager::UnlockAllLevels);
    }
}

void MenuManager::ClearAllProgressButton() {
    if (LanguageManager* lm = languageManager.Get(); lm && lm->Current()) {
        Confirm(lm->Current()->clear_question, &MenuManager::ClearAllProgress);
    }
}

void MenuManager::QuitButton() {
    if (LanguageManager* lm = languageManager.Get(); lm && lm->Current()) {
        Confirm(lm->Current()->quit_question, &MenuManager::QuitGame);
    }
}

// Dismisses every pop-up in the holder without running either answer, so no pending action is
// carried out.
void MenuManager::CloseOverlay() {
    if (CanvasFadeUtility* overlay = overlayCanvasFade.Get()) {
        // Same timings as PopUpManager::ClosePopUp, so the overlay leaves alike whichever way a
        // pop-up ends.
        overlay->TurnOffCanvas(kPanelFade, 0.1f);
    }
    engine::RectTransform* holder = t_popUp.Get();
    if (holder == nullptr) return;
    engine::Transform& t = holder->GetTransform();
    for (int i = t.ChildCount() - 1; i >= 0; --i) {
        engine::Transform* child = t.GetChild(i);
        engine::Object& object = child->GetObject();
        if (object.IsDestroyed()) continue;
        // The slide-in may still run; the slide-out takes over from where the pop-up stands.
        if (PopUp* p = object.GetComponent<PopUp>()) {
            p->StopAllRoutines();
            PopUpManager::StopAnswering(*p);
        }
        engine::Tweens::LocalMove(*child, {0.0f, -1500.0f, 0.0f}, 0.25f).SetTarget(*child);
        // The 0.3 s delay outlasts the 0.25 s slide, so the pop-up is off its place before it
        // disappears.
        engine::Destroy(&object, 0.3f);
    }
}

void MenuManager::QuitGame() {
    engine::Log::Info("Quitting the game from the menu");
    engine::Application::Quit();
}

// Call before ResetToggles: BuildFakeSplines only appends bars, so the old ones would otherwise
// stay among the new.
void MenuManager::DestroyRowBars() {
    DestroyUtils::DestroyAll(unlockedSplines);
    DestroyUtils::DestroyAll(lockedSplines);
}

void MenuManager::UnlockAllLevels() {
    DestroyRowBars();
    // ApplyLocks locks an index only above the saved value plus one, so 99 opens buttons 0 to 100.
    engine::SaveStore::Save(SaveKeys::kHighestLevelPassed, 99);
    ResetToggles();
}

void MenuManager::ClearAllProgress() {
    // With -1 saved, ApplyLocks receives 0 and only the first button stays open.
    engine::SaveStore::Save(SaveKeys::kHighestLevelPassed, -1);
    engine::SaveStore::Save(SaveKeys::kCurrentLevel, 0);
    engine::Preferences::SetInt(SaveKeys::kCurrentWorldPref, 0);
    engine::Preferences::SetInt(SaveKeys::kCurrentLevelPref, 0);
    DestroyRowBars();
    ResetToggles();
}

void MenuManager::BonusLevelButton() {
    // Same steps as LevelAction, with the preferences saved before the fade, but with a fixed pair
    // instead of one from a grid button.
    engine::Preferences::SetInt(SaveKeys::kCurrentWorldPref, 99);
    engine::Preferences::SetInt(SaveKeys::kCurrentLevelPref, 0);
    engine::Preferences::Save();
    SceneFader::FadeToScene("Game", -1.0f, -1.0f, nullptr, FadeColor());
}

void MenuManager::ToggleSound() {
    // A missing value counts as on, so the first press then turns the sound off.
    bool v = !engine::SaveStore::LoadBool(SaveKeys::kSound, true);
    engine::SaveStore::Save(SaveKeys::kSound, v);
    Sound(v, true);
}

void MenuManager::Sound(bool sound, bool clicked) {
    engine::SaveStore::Save(SaveKeys::kSound, sound);
    // The fader is looked up on the menu's own object. Without one the setting is still saved, but
    // nothing fades.
    if (AudioFader* fader = GetObject().GetComponent<AudioFader>()) {
        fader->FadeSoundEnabled(sound, clicked, 0.3f);
    }
}

void MenuManager::ToggleDarkMode() {
    bool v = !engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false);
    // DarkMode paints but does not save. FadeColor and ResetToggles read the saved flag, so it
    // must be written here or they would use the previous theme.
    engine::SaveStore::Save(SaveKeys::kDarkMode, v);
    DarkMode(v);
}

// The numbers are entries of uiColors, chosen by theme. An image added to the menu needs a line or
// a list here to follow a theme change.
void MenuManager::DarkMode(bool darkMode) {
    const ColorSet* p = uiColors.get();
    PaintAll(p, darkMode ? 1 : 4, _bgList);
    PaintAll(p, darkMode ? 0 : 1, exitButtons);
    UiPalette::PaintRef(p, darkMode ? 0 : 1, _zvq);
    UiPalette::PaintRef(p, darkMode ? 0 : 1, _torvy);
    // Bar entries must match those in ResetToggles, which repaints rebuilt bars itself. In the
    // dark theme locked and unlocked bars share entry 2; in the light one they differ, 5 against
    // 1.
    PaintAll(p, darkMode ? 2 : 5, lockedSplines);
    PaintAll(p, darkMode ? 2 : 1, unlockedSplines);
    PaintAll(p, darkMode ? 0 : 1, splineImages);
    UiPalette::PaintRef(p, darkMode ? 2 : 1, ringOuter);
    UiPalette::PaintRef(p, darkMode ? 2 : 1, ringThickness);
    UiPalette::PaintRef(p, darkMode ? 0 : 1, horiz_Torvy);
    UiPalette::PaintRef(p, darkMode ? 0 : 1, vert_Torvy);

    for (const auto& b : pieceButtons) {
        if (PieceButton* w = b.Get()) w->ToggleDarkMode(darkMode);
    }
    for (const auto& b : booleanToggles) {
        if (BooleanToggle* w = b.Get()) w->ToggleDarkMode(darkMode);
    }
    for (const auto& o : levelToggles) {
        // This list holds plain objects, so the LevelToggle is looked up on each one.
        if (engine::Object* object = o.Get()) {
            if (LevelToggle* t = object->GetComponent<LevelToggle>()) t->ToggleDarkMode(darkMode);
        }
    }
    for (const auto& b : uI_Buttons) {
        if (UI_Button* w = b.Get()) w->ToggleDarkMode(darkMode);
    }
    for (const auto& b : uI_Tabs) {
        if (UI_Tab* w = b.Get()) w->ToggleDarkMode(darkMode);
    }
    if (TextManager* t = textManager.Get()) t->ToggleDarkMode(darkMode);
}

void MenuManager::ApplyChanges() {
    UI_Tab* display = tab_Display.Get();
    UI_Tab* resolution = tab_Resolution.Get();
    // Without a display tab, -1 matches no case and fullScreenIsOn keeps the mode ShowDisplay last
    // read from the screen.
    int o = display ? display->optionNum : -1;
    if (o == 1 || o == 2) {
        fullScreenIsOn = false;
    } else if (o == 0) {
        fullScreenIsOn = true;
    }
    // Starts from the present size, so if the requested one is refused, the saved choice still
    // names a size the screen had.
    DisplaySettings::Choice choice{fullScreenIsOn, engine::Screen::Width(),
                                   engine::Screen::Height()};

    int option = resolution ? resolution->optionNum : 0;
    int last = static_cast<int>(resolutionsList.size()) - 1;
    if (last < 0) {
        engine::SaveStore::Save(SaveKeys::kScreenRes, option);
        engine::Log::Warning("No resolutions to choose from; the resolution is left as it is");
        engine::Screen::SetFullScreen(fullScreenIsOn);
    } else {
        // The tab is meant to offer one option per entry; one beyond the list takes its last.
        if (option < 0 || option > last) {
            // For example, with three sizes last is 2, so option 5 becomes 2 and option -1 becomes
            // 0.
            engine::Log::Warning("Resolution option {0} is beyond the {1} resolutions; using {2}",
                                 option, last + 1, std::clamp(option, 0, last));
            option = std::clamp(option, 0, last);
        }
        // This is an index into the current list, which ShowDisplay rebuilds; the size in pixels
        // is kept separately through the choice.
        engine::SaveStore::Save(SaveKeys::kScreenRes, option);
        glm::vec2 size = resolutionsList[static_cast<size_t>(option)];
        int width = static_cast<int>(size.x);
        int height = static_cast<int>(size.y);
        if (DisplayCanShow(width, height, fullScreenIsOn)) {
            engine::Screen::SetResolution(width, height, fullScreenIsOn);
            choice.width = width;
            choice.height = height;
        } else {
            // DisplayCanShow accepts every full-screen request, so here the flag is false: the
            // window mode is applied and no new size is asked for.
            engine::Screen::SetFullScreen(fullScreenIsOn);
        }
    }
    DisplaySettings::Save(choice);
    // The window answers in its own time (LateUpdate follows it); until then the tabs show it
    // as it still is, and a request it cannot carry out never shows as done.
    ShowDisplay();
}

void MenuManager::LoadSoundToggle() {
    if (!engine::SaveStore::Exists(SaveKeys::kSound))
        engine::SaveStore::Save(SaveKeys::kSound, true);
    if (BooleanToggle* t = bt_Sound.Get())
        t->SetUpToggle(engine::SaveStore::LoadBool(SaveKeys::kSound, true));
}

void MenuManager::LoadTabs() {
    // The tabs show the window as it is: the player's choice, once made, was applied at launch,
    // and a window the platform kept otherwise is shown as it is, not as it was asked to be.
    ShowDisplay();
    // ShowDisplay has to run first, because it sets fullScreenIsOn and the tab's option, which
    // become the defaults saved here.
    if (!engine::SaveStore::Exists(SaveKeys::kFullScreen))
        engine::SaveStore::Save(SaveKeys::kFullScreen, fullScreenIsOn);
    if (!engine::SaveStore::Exists(SaveKeys::kScreenRes)) {
        engine::SaveStore::Save(SaveKeys::kScreenRes,
                                tab_Resolution ? tab_Resolution->optionNum : 0);
    }
}

void MenuManager::ShowDisplay() {
    engine::Resolution current{engine::Screen::Width(), engine::Screen::Height()};
    bool fullScreen = engine::Screen::FullScreen();
    std::vector<engine::Resolution> sizes =
        DisplaySettings::SizesToOffer(current, engine::Screen::Resolutions());
    // The list and the labels are rebuilt in step, so a single option number picks the same size
    // in both, and ApplyChanges can use it as an index.
    resolutionsList.clear();
    std::vector<std::string> labels;
    int shown = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        resolutionsList.emplace_back(static_cast<float>(sizes[i].width),
                                     static_cast<float>(sizes[i].height));
        labels.push_back(DisplaySettings::Label(sizes[i]));
        // With 1280x720 and 1920x1080 offered and the window at 1920x1080, shown becomes 1. If no
        // size matches it stays 0.
        if (sizes[i] == current) shown = static_cast<int>(i);
    }
    if (UI_Tab* t = tab_Resolution.Get()) {
        t->optionsList = labels;
        t->optionNum = shown;
        t->UpdateOption(0);
    }
    if (UI_Tab* t = tab_Display.Get()) {
        // ApplyChanges takes both 1 and 2 as windowed, while a windowed screen is shown here as 1.
        t->optionNum = fullScreen ? 0 : 1;
        t->UpdateOption(0);
    }
    fullScreenIsOn = fullScreen;
    // Remembered even when a tab is missing; otherwise LateUpdate would see a difference and
    // rebuild the lists every frame.
    shownWidth_ = current.width;
    shownHeight_ = current.height;
    shownFullScreen_ = fullScreen;
}

void MenuManager::LateUpdate() {
    if (engine::Screen::Width() != shownWidth_ || engine::Screen::Height() != shownHeight_ ||
        engine::Screen::FullScreen() != shownFullScreen_) {
        // Resets both tabs to the real window, so a pick not yet applied is dropped when the
        // screen changes.
        ShowDisplay();
    }
}

void MenuManager::LoadDarkModeToggle() {
    // Sets only the switch and its default; the colours follow from the DarkMode call that ends
    // Start.
    if (!engine::SaveStore::Exists(SaveKeys::kDarkMode))
        engine::SaveStore::Save(SaveKeys::kDarkMode, false);
    if (BooleanToggle* t = bt_DarkMode.Get()) {
        t->SetUpToggle(engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false));
    }
}
