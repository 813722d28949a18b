// The controller's start-up, level flow, stepping, progress and the game-screen buttons.
#include "game/GameManager.h"

#include "engine/platform/Application.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/log/Log.h"
#include "engine/platform/RunStats.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Preferences.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Text.h"
#include "engine/ui/Selectable.h"
#include "frontend/AudioFader.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/SceneFader.h"
#include "game/LevelDesigner.h"
#include "game/PlayReviewPrompter.h"
#include "pieces/Piece.h"
#include "pieces/SlidingSplineGroup.h"
#include "shared/SaveKeys.h"

// Takes the game from a saved position to a playable board. Start restores the position, sound and
// theme, then SetCurrentWorldAndLevel turns the two indices into shared level records, saves them
// and starts the BeginNextLevel routine, which rebuilds the board and sets it to play once the
// splines are drawn. IncrementLevel moves only the indices and starts a countdown, which Update
// watches; Reset rebuilds at once and uses the same countdown as a lock-out. Routines started by a
// level begin are kept in levelBeginOwned_, so that StopLevelBegin can end them all together.
engine::Ref<GameManager> GameManager::Instance;

namespace {

// A marker, not an index into the worlds list: code that looks up a world must test for it first
// and use the designer's bonusWorld instead.
constexpr int kBonusWorld = 99;

// Does nothing when the handle is empty or the object has no Button. This switch is separate from
// the interactable flag that the bonus world turns off.
void SetButtonComponentEnabled(const engine::Ref<engine::Object>& object, bool enabled) {
    if (engine::Object* o = object.Get()) {
        if (auto* button = o->GetComponent<engine::Button>()) button->SetEnabled(enabled);
    }
}

void ShowText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}

// A sound switch as saved, on (and saved so) when it never was.
bool LoadSoundSwitch(const char* key) {
    if (engine::SaveStore::Exists(key)) return engine::SaveStore::LoadBool(key, true);
    engine::SaveStore::Save(key, true);
    return true;
}

// A sound switch shown on its button and faded in or out on its bus; a switch the player
// clicked on also clicks.
void ShowSoundSwitch(bool on, engine::Image* button,
                     const std::shared_ptr<const engine::Sprite>& onIcon,
                     const std::shared_ptr<const engine::Sprite>& offIcon, AudioFader* fader,
                     bool clicked) {
    if (button != nullptr) {
        const auto& sprite = on ? onIcon : offIcon;
        // The sprite is set by name, and a missing icon leaves the button's present picture.
        if (sprite) button->sprite = sprite->Name();
    }
    if (fader != nullptr) fader->FadeSoundEnabled(on, clicked, 0.3f);
}

}  // namespace

LevelRegistries* GameManager::Registries() const {
    // The designer itself serves as the registries, so the result is null whenever the
    // levelDesigner handle is empty.
    return levelDesigner.Get();
}

void GameManager::Awake() {
    Instance = this;
}

void GameManager::Start() {
    currentWorldInt = engine::Preferences::GetInt(SaveKeys::kCurrentWorldPref, 0);
    currentLevelInt = engine::Preferences::GetInt(SaveKeys::kCurrentLevelPref, 0);
    // The bonus world is played at its level 0 whatever index the position holds; taking the
    // index as 0 from here on keeps the saved progress and position those of that level.
    if (currentWorldInt == kBonusWorld) currentLevelInt = 0;
    LoadSound();
    if (engine::SaveStore::Exists(SaveKeys::kDarkMode)) {
        darkMode = engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false);
    } else {
        engine::SaveStore::Save(SaveKeys::kDarkMode, false);
    }
    if (darkMode) {
        ReColorScene(whitePurple, darkestPurple, LevelColor());
    } else {
        ReColorScene(darkPurple, darkPurple, brightPurple);
    }
    AskForFrameRate();
    ChangeColorSet();
    // Has to follow the loading of darkMode and the corrected indices: the level begin started
    // here picks the board's colours by the one and its level by the others.
    SetCurrentWorldAndLevel();
}

void GameManager::LoadSound() {
    sound = LoadSoundSwitch(SaveKeys::kSound);
    ShowSoundSwitch(sound, soundButton.Get(), soundOn, soundOff, sfxAudioFader.Get(), false);
    music = LoadSoundSwitch(SaveKeys::kMusic);
    ShowSoundSwitch(music, musicButton.Get(), musicOn, musicOff, musicAudioFader.Get(), false);
}

// Only tests the indices; the caller decides on the fallback. With two worlds of six levels, world
// 1 level 5 passes, while world 1 level 6 and world 2 level 0 fail. The bonus world needs just one
// level, since its level index isn't looked at.
bool GameManager::ResolvePosition() {
    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr) return false;
    if (currentWorldInt == kBonusWorld) {
        return ld->bonusWorld != nullptr && !ld->bonusWorld->levels.empty();
    }
    return ld->worlds != nullptr && currentWorldInt >= 0 &&
           currentWorldInt < static_cast<int>(ld->worlds->size()) && currentLevelInt >= 0 &&
           currentLevelInt <
               static_cast<int>((*ld->worlds)[static_cast<size_t>(currentWorldInt)].levels.size());
}

void GameManager::SetCurrentWorldAndLevel() {
    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr) {
        engine::Log::Error("GameManager has no LevelDesigner to build levels with");
        return;
    }
    if (!ResolvePosition()) {
        engine::Log::Warning("No level at world {0} level {1}: starting at world 0 level 0",
                             currentWorldInt, currentLevelInt);
        // The fallback is written to the members themselves, so the corrected position is also
        // what gets saved below.
        currentWorldInt = 0;
        currentLevelInt = 0;
        if (!ResolvePosition()) {
            engine::Log::Error("There is no level to play");
            return;
        }
    }

    // Packs the position into one number: world 2 level 3 is saved as 203. The pair of Preferences
    // values written further down is what Start reads back.
    engine::SaveStore::Save(SaveKeys::kCurrentLevel, currentWorldInt * 100 + currentLevelInt);
    if (currentWorldInt == kBonusWorld) {
        currentWorld = ld->bonusWorld;
        // These pointers aim at a record inside a larger object but share ownership of the whole,
        // so a world or level stays valid for as long as anyone holds it, without being copied.
        currentLevel = std::shared_ptr<const Level>(currentWorld, &currentWorld->levels.front());
    } else {
        currentWorld = std::shared_ptr<const World>(
            ld->worlds, &(*ld->worlds)[static_cast<size_t>(currentWorldInt)]);
        currentLevel = std::shared_ptr<const Level>(
            currentWorld, &currentWorld->levels[static_cast<size_t>(currentLevelInt)]);
    }
    // currentWorld is never null by this point, so a designer without a bonus world can't match
    // here.
    if (currentWorld == ld->bonusWorld) {
        if (engine::Button* b = incrementBackwardButton.Get()) b->interactable = false;
        if (engine::Button* b = incrementForwardButton.Get()) b->interactable = false;
    }
    engine::Preferences::SetInt(SaveKeys::kCurrentWorldPref, currentWorldInt);
    engine::Preferences::SetInt(SaveKeys::kCurrentLevelPref, currentLevelInt);
    // A level starts with the menu bar shut, as the player left the last one's screen.
    CloseMenuBar();
    // The step buttons stay off while the level is built; BeginNextLevel turns them on again as
    // its last act.
    SetButtonComponentEnabled(incrementBack, false);
    SetButtonComponentEnabled(incrementForward, false);
    if (currentWorldInt == 5 && currentLevelInt == 0)
        PlayReviewPrompter::Instance().TryPromptReview();

    // One level begin at a time: a reset or a step during a begin replaces it, with everything
    // it started, before the next one builds on the same board.
    StopLevelBegin();
    levelBegin_ = StartRoutine(BeginNextLevel());
}

void GameManager::StopLevelBegin() {
    // The begin goes first, so that it can't start further routines while those it owns are being
    // stopped.
    if (levelBegin_.IsRunning()) StopRoutine(levelBegin_);
    for (const engine::RoutineHandle& h : levelBeginOwned_) {
        if (!h.IsRunning()) continue;
        // Each routine is stopped through its own owner, because DrawOnSplines runs on the
        // designer and not on this component.
        if (h.State()->owner != nullptr) h.State()->owner->StopRoutine(h);
    }
    levelBeginOwned_.clear();
    levelBegin_ = {};
}

engine::Routine GameManager::BeginNextLevel() {
    LevelDesigner* ld = levelDesigner.Get();
    // The board stays paused through the whole begin, and play is set only after the splines are
    // drawn.
    currentBoardState = BoardState::pause;
    if (ld != nullptr) ShowText(ld->_boardStateText, "Pause");
    CanvasFadeUtility* newLevelOverlay = overlayNewLevelFadeUtility.Get();
    if (newLevelOverlay != nullptr && !newLevelOverlay->canvasOn) {
        newLevelOverlay->TurnOnCanvas(1.0f, 0.0f);
    }
    // Nothing on the old board has been cleared yet, so a begin that is replaced during this
    // second leaves that board standing.
    co_await engine::WaitForSeconds{1.0f};

    // Looked up again after the wait, as the designer may have gone while the routine was
    // suspended.
    ld = levelDesigner.Get();
    if (ld == nullptr) co_return;
    if (CanvasFadeUtility* overlay = overlayFadeUtility.Get()) overlay->TurnOffCanvas(0.01f, 0.0f);

    engine::Color levelColor = LevelColor();
    if (engine::Image* image = fade.Get()) image->color = darkMode ? darkPurple : levelColor;
    if (mMoveableSpline) mMoveableSpline->color = darkMode ? levelColor : brightPurple;
    // The same colour that FadeInMaterial is given as its start below, so the track shadows don't
    // jump when their fade begins.
    if (m_trackSpline) m_trackSpline->color = engine::Color(0.0f);
    if (engine::SpriteRenderer* bg = ld->_bg.Get()) bg->color = darkMode ? darkPurple : levelColor;

    ld->ClearEditor();
    // The designer has its own world and level fields, which must be set before LoadLevel builds
    // from them.
    ld->currentWorld = currentWorld;
    ld->currentLevel = currentLevel;
    if (engine::Object* dot = currentTutorialDot.Get()) engine::Destroy(dot);
    ld->LoadLevel();
    InitializeGame();
    engine::Log::Info("Level {0} of world {1} begins", currentLevelInt, currentWorldInt);
    ld->SetSplinesToZero();
    AddTrackShadows();
    // The screen numbers the level being played as the step overlay numbers the one stepped to.
    ShowText(levelNumText, currentWorldInt == kBonusWorld
                               ? std::string()
                               : std::to_string(currentWorldInt * 6 + currentLevelInt + 1));

    for (const engine::Ref<Piece>& ref : ld->_currentPieces) {
        Piece* piece = ref.Get();
        if (piece == nullptr) continue;
        engine::Transform& t = piece->GetTransform();
        t.SetLocalScale(glm::vec3(0.0f));
        // The shift is added to the loaded position, so it must run once per load: a piece loaded
        // at z 0 ends up at -0.04, and a second pass would move it to -0.08.
        t.SetLocalPosition(t.LocalPosition() + glm::vec3(0.0f, 0.0f, -0.04f));
    }
    for (const engine::Ref<SlidingSplineGroup>& g : ld->_currentSlideablePivots) {
        if (g) g->HideBox();
    }
    if (engine::Object* goal = ld->_currentGoal.Get()) goal->GetTransform().SetLocalScale({});
    if (engine::Object* ring = ld->_currentRing.Get()) ring->GetTransform().SetLocalScale({});

    if (newLevelOverlay != nullptr) newLevelOverlay->TurnOffCanvas(0.1f, 0.0f);
    if (currentWorldInt == 0 && currentLevelInt == 0) {
        levelBeginOwned_.push_back(StartRoutine(SpawnTutorialDot()));
    }
    levelBeginOwned_.push_back(StartRoutine(AnimatePieces()));
    levelBeginOwned_.push_back(
        StartRoutine(FadeInMaterial(m_trackSpline, engine::Color(0.0f), 0.15f, 0.75f, 0.5f)));

    engine::RoutineHandle drawOn = ld->StartRoutine(ld->DrawOnSplines());
    // Recorded before the await, so that StopLevelBegin can find the drawing routine while this
    // one is suspended on it.
    levelBeginOwned_.push_back(drawOn);
    co_await drawOn;

    ld = levelDesigner.Get();
    if (ld == nullptr) co_return;
    if (engine::Object* ring = ld->_currentRing.Get();
        ring != nullptr && ring->GetTransform().ChildCount() > 0) {
        ring->GetTransform().GetChild(0)->SetLocalPosition(glm::vec3(0.0f, 0.0f, -0.01f));
    }
    // Cleared this late on purpose of order: after a win, the reset, next and previous buttons
    // ignore presses until the new board is ready.
    win = false;
    currentBoardState = BoardState::play;
    // The moment start-up is over for a player: the first level's entry has run its course.
    engine::RunStats::Mark("board in play");
    ShowText(ld->_boardStateText, "Play");
    SetButtonComponentEnabled(incrementBack, true);
    SetButtonComponentEnabled(incrementForward, true);
}

void GameManager::Update() {
    if (!timerActive) return;
    timer -= engine::Runtime::Current().GetClock().deltaTime;
    if (timer <= 0.0f) {
        // The rebuild comes before the flags are cleared, so LevelBeingReplaced has no gap between
        // the countdown and the running begin. When a reset lock-out ends there is nothing to
        // build, because Reset has already done it.
        if (!resetTimerActive) SetCurrentWorldAndLevel();
        timerActive = false;
        resetTimerActive = false;
    }
}

// The indices are left alone: a step that was still counting down has already moved them, and they
// keep that new position.
void GameManager::StopLevelChange() {
    StopLevelBegin();
    timerActive = false;
    resetTimerActive = false;
    timer = 0.0f;
    // The celebration runs on the ring, which the caller clears with the level.
    celebrating_ = false;
}

// Each accepted call moves the indices at once and sets the countdown back to one second, so quick
// presses add up before a rebuild. Going forward past the last level wraps to the first, while
// going back from the first stays there.
void GameManager::IncrementLevel(int dir, float fadeSpeed, bool fromButton) {
    if (holdLevel) return;
    if (fromButton) {
        CanvasFadeUtility* overlay = overlayFadeUtility.Get();
        if (overlay != nullptr && !overlay->canvasOn) overlay->TurnOnCanvas(fadeSpeed, 0.0f);
    }
    int total = CalculateLevelTotal();
    int i = CalculateLinearIndex() + dir;
    if (dir > 0 && i >= total) i = 0;
    if (dir < 0 && i < 0) i = 0;
    LevelDesigner* ld = levelDesigner.Get();
    if (ld != nullptr && ld->worlds != nullptr) {
        // Turns the linear index back into world and level by taking off each world's size. With
        // two worlds of six, a forward step from world 0 level 5 gives 6; world 0 takes off 6,
        // leaving world 1 level 0.
        for (size_t w = 0; w < ld->worlds->size(); ++w) {
            int n = static_cast<int>((*ld->worlds)[w].levels.size());
            if (i < n) {
                currentWorldInt = static_cast<int>(w);
                currentLevelInt = i;
                break;
            }
            i -= n;
        }
    }
    // The shown number counts six levels to a world, so world 2 level 3 reads 16.
    ShowText(gameNum, std::to_string(currentWorldInt * 6 + currentLevelInt + 1));
    timer = 1.0f;
    timerActive = true;
    if (fromButton) ChangeColorSet();
}

void GameManager::IncrementLevelForward() {
    IncrementLevel(1, 0.2f, true);
}

void GameManager::IncrementLevelBack() {
    IncrementLevel(-1, 0.2f, true);
}

// Further resets are ignored for two seconds. A reset during a step's countdown takes it over and
// builds the level already stepped to, as the indices have moved by then.
void GameManager::Reset() {
    if (resetTimerActive) return;
    timer = 2.0f;
    timerActive = true;
    resetTimerActive = true;
    SetCurrentWorldAndLevel();
}

int GameManager::CalculateLevelTotal() const {
    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr || ld->worlds == nullptr) return 0;
    int total = 0;
    for (const World& w : *ld->worlds) total += static_cast<int>(w.levels.size());
    return total;
}

// Adds the sizes of the worlds before the current one. For the bonus world the loop covers the
// whole list, so the index equals the level total: a step forward then wraps to 0 and a step back
// lands on the last listed level.
int GameManager::CalculateLinearIndex() const {
    LevelDesigner* ld = levelDesigner.Get();
    int index = 0;
    if (ld != nullptr && ld->worlds != nullptr) {
        for (int w = 0; w < currentWorldInt && w < static_cast<int>(ld->worlds->size()); ++w) {
            index += static_cast<int>((*ld->worlds)[static_cast<size_t>(w)].levels.size());
        }
    }
    return index + currentLevelInt;
}

void GameManager::SaveProgress() {
    int stored = SaveKeys::HighestLevelPassed();
    int v = currentWorldInt * 6 + currentLevelInt;
    // The record never goes down: passing world 1 level 2 gives 8, which leaves a stored 10 as it
    // is.
    if (v >= stored) engine::SaveStore::Save(SaveKeys::kHighestLevelPassed, v);
    engine::SaveStore::Save(SaveKeys::kCurrentLevelPref, v + 1);
}

void GameManager::MenuButton() {
    if (engine::Object* b = menuButton.Get()) b->SetActive(false);
    if (engine::Object* bar = menuBar.Get()) bar->SetActive(true);
}

void GameManager::CloseMenuBar() {
    if (engine::Object* bar = menuBar.Get()) bar->SetActive(false);
    if (engine::Object* b = menuButton.Get()) b->SetActive(true);
}

bool GameManager::MenuBarOpen() const {
    const engine::Object* bar = menuBar.Get();
    // A missing bar counts as shut.
    return bar != nullptr && bar->ActiveSelf();
}

void GameManager::ResetButton() {
    if (!win) Reset();
}

void GameManager::NextButton() {
    if (!win) IncrementLevelForward();
}

void GameManager::PreviousButton() {
    if (!win) IncrementLevelBack();
}

void GameManager::ToggleSound() {
    sound = !sound;
    engine::SaveStore::Save(SaveKeys::kSound, sound);
    ShowSoundSwitch(sound, soundButton.Get(), soundOn, soundOff, sfxAudioFader.Get(), true);
}

void GameManager::ToggleMusic() {
    music = !music;
    engine::SaveStore::Save(SaveKeys::kMusic, music);
    ShowSoundSwitch(music, musicButton.Get(), musicOn, musicOff, musicAudioFader.Get(), true);
}

void GameManager::HomeButton() {
    bool dark = engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false);
    engine::Color color(0.0f, 0.0f, 0.0f, 1.0f);
    // More than four entries covers both indices used below, 1 and 4; a shorter or missing palette
    // leaves the fade opaque black.
    if (uiColors != nullptr && uiColors->colorList.size() > 4) {
        color = uiColors->colorList[dark ? 1 : 4];
    }
    // Until a build registers the menu scene, home reopens the game scene.
    auto& scenes = engine::SceneManager::Get();
    SceneFader::FadeToScene(scenes.HasScene("Menu") ? "Menu" : "Game", -1.0f, -1.0f, nullptr, color,
                            false);
}

engine::Color GameManager::LevelColor() const {
    LevelDesigner* ld = levelDesigner.Get();
    // The emptiness test must come before front(), which is undefined on an empty vector.
    if (ld == nullptr || levelColorsInts.empty()) return engine::Color(1.0f);
    return ld->LevelPaletteColor(levelColorsInts.front());
}

void GameManager::AskForFrameRate() {
    engine::Application::SetTargetFrameRate(60);
    engine::Application::SetVSync(false);
}
