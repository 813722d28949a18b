#pragma once
// The controller of the game scene: level flow, board rebuild and camera fit, theme colours,
// entry animation and the win. Fields first; the operations follow by concern.
#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "engine/routine/Routine.h"
#include "frontend/BackTarget.h"
#include "pieces/BoardController.h"
#include "pieces/BoardState.h"
#include "track/ColorSet.h"
#include "track/Level.h"

namespace engine {
class Camera;
class Material;
class Sprite;
class Text;
class Button;
class Image;
class PanelGroup;
}  // namespace engine
class LanguageManager;
class PopUpManager;
class ReviewManagerTorvy;
class CanvasFadeUtility;
class LevelDesigner;
class AudioFader;
class SFXPool;
class Piece;
class PieceMover;
class PopUp;

class GameManager : public BoardController, public BackTarget {
  public:
    BoardState currentBoardState = BoardState::initialize;
    bool win = false;
    engine::Ref<engine::Camera> cam;
    engine::Ref<LanguageManager> languageManager;
    engine::Ref<PopUpManager> popUpManager;
    engine::Ref<ReviewManagerTorvy> reviewManagerTorvy;
    engine::Ref<CanvasFadeUtility> overlayFadeUtility;
    engine::Ref<CanvasFadeUtility> overlayNewLevelFadeUtility;
    engine::Ref<engine::PanelGroup> ui_Canvas;
    engine::Ref<engine::Image> fade;
    engine::Ref<engine::Image> levelFade;
    engine::Ref<LevelDesigner> levelDesigner;
    // Shared with the content it came from, which it keeps alive.
    std::shared_ptr<const ColorSet> uiColors;
    engine::Ref<engine::Text> gameNum;
    engine::Ref<engine::Text> thankYou;
    engine::Ref<engine::Object> incrementForward, incrementBack;
    engine::Ref<engine::Object> menuButton, menuBar;
    std::vector<engine::Ref<engine::Image>> menuSprites;
    engine::Ref<engine::Text> levelNumText;
    // Records of the designer's worlds, sharing what holds them.
    std::shared_ptr<const World> currentWorld;
    std::shared_ptr<const Level> currentLevel;
    int currentWorldInt = 0;
    int currentLevelInt = 0;
    std::vector<int> levelColorsInts;
    engine::Ref<engine::Button> incrementForwardButton, incrementBackwardButton;
    std::shared_ptr<engine::Material> m_trackSpline;
    std::shared_ptr<engine::Material> mSpline;
    std::shared_ptr<engine::Material> mMoveableSpline;
    static engine::Ref<GameManager> Instance;
    engine::Ref<engine::Image> darkModeButton;
    bool darkMode = false;
    engine::Color darkPurple{0.0f}, whitePurple{0.0f}, darkestPurple{0.0f}, brightPurple{0.0f};
    std::shared_ptr<const engine::Sprite> moon, sun;
    engine::Ref<AudioFader> sfxAudioFader, musicAudioFader;
    engine::Ref<SFXPool> sfxPool;
    engine::Ref<engine::Image> soundButton;
    std::shared_ptr<const engine::Sprite> soundOn, soundOff;
    bool sound = false;
    bool music = false;
    std::shared_ptr<const engine::Sprite> musicOn, musicOff;
    engine::Ref<engine::Image> musicButton;
    engine::AudioClipPtr ac_win, ac_spinningticks;
    engine::Prefab tutorialDot;
    // Set by the authoring tools while they play-test the level being edited: the level keeps
    // its place. A win is celebrated and then saves no progress and steps nowhere, and the step
    // buttons move nothing.
    bool holdLevel = false;

    // --- Level flow
    void SetCurrentWorldAndLevel();
    engine::Routine BeginNextLevel();
    void IncrementLevel(int dir, float fadeSpeed, bool fromButton) override;
    void IncrementLevelForward();
    void IncrementLevelBack();
    void Reset();
    int CalculateLevelTotal() const override;
    int CalculateLinearIndex() const override;
    void SaveProgress() override;
    void MenuButton();
    // The bar the menu button opened goes, and the menu button shows again.
    void CloseMenuBar();
    bool MenuBarOpen() const;
    // The reset, next and previous buttons. A win under way (from the winning move's end until
    // the next level is in play, or the road home or through the end card) is left to run:
    // these presses do nothing then, so the board shown, the position and what is saved stay
    // those of the road the win takes.
    void ResetButton();
    void NextButton();
    void PreviousButton();
    void ToggleSound();
    void ToggleMusic();
    void HomeButton() override;
    // The back input in the game goes home, as the home button does.
    void OnBack() override { HomeButton(); }

    // --- Board rebuild and camera fit
    void InitializeGame();
    void CalculateBoard() override;
    glm::vec3 CalculateBoardCenterFromWaypoints() const;

    // --- Theme colours
    void ChangeColorSet();
    void ReColorScene(engine::Color a, engine::Color b, engine::Color c);
    // The goal's part of ReColorScene, for a goal made on a board already painted.
    void ReColorGoal(LevelDesigner& ld, engine::Color colorA, engine::Color colorC);
    void DarkModeButton();

    // --- Entry animation
    engine::Routine AnimatePieces();
    engine::Routine FadeInMaterial(std::shared_ptr<engine::Material> material, engine::Color from,
                                   float toAlpha, float duration, float delay);

    // --- Win celebration and end of game
    engine::Routine Celebrate(engine::Ref<PieceMover> ring_pm) override;
    void ReviewPopUp() override;
    engine::Routine EndGameScreen() override;
    void PunchPiecesAddedtoSplineGroups();
    engine::Routine CompleteLevel();
    // The rate-us pop-up while it is open.
    PopUp* OpenReviewPopUp() const;
    // The celebration of a win runs.
    bool Celebrating() const { return celebrating_; }

    // The camera size that shows a board of w by h units on a screen of this aspect.
    static float CameraSizeFor(float w, float h, float aspect);
    // The level colour: entry levelColorsInts[0] of the level palette.
    engine::Color LevelColor() const;
    // The routine of the level begin in progress, if any.
    const engine::RoutineHandle& LevelBeginRoutine() const { return levelBegin_; }
    // A level-change countdown runs (not a reset lock-out).
    bool LevelChangePending() const { return timerActive && !resetTimerActive; }
    // Ends what would move the board on: a level-change countdown or reset lock-out and a level
    // begin in progress; a celebration counts as over (the authoring tools take the board back
    // and clear the level it runs on).
    void StopLevelChange();
    // The level on the board is on its way out: a level begin runs or a level change counts
    // down. A move or group motion that ends meanwhile hands nothing back to play, and a ring
    // that comes to rest on the goal then wins nothing: the press that replaces the level came
    // first.
    bool LevelBeingReplaced() const override {
        return levelBegin_.IsRunning() || LevelChangePending();
    }

    // --- The rest of what the pieces and groups ask of the controller, over its fields
    BoardState CurrentBoardState() const override { return currentBoardState; }
    void SetBoardState(BoardState state) override { currentBoardState = state; }
    bool Won() const override { return win; }
    void SetWon(bool won) override { win = won; }
    SFXPool* SoundPool() const override { return sfxPool.Get(); }
    LevelRegistries* Registries() const override;
    BoardTheme Theme() const override {
        return {darkMode, darkPurple, whitePurple, darkestPurple, brightPurple};
    }
    const std::vector<int>& LevelColorOrder() const override { return levelColorsInts; }
    const std::shared_ptr<const World>& CurrentWorld() const override { return currentWorld; }
    bool HoldsLevel() const override { return holdLevel; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    // The camera fit follows the screen: after a size change the board is fitted again to the
    // new shape (once a win's camera punch, which scales the fitted size, has ended).
    void LateUpdate() override;

  private:
    void LoadSound();
    // 60 frames per second, vertical sync off.
    static void AskForFrameRate();
    // Whether currentWorldInt and currentLevelInt name a level that exists.
    bool ResolvePosition();
    void StopLevelBegin();
    void PlayPieceNote(float delay);
    engine::Routine SpawnTutorialDot();
    // Gives every drawn track a shadow in m_trackSpline, which the level begin fades in.
    void AddTrackShadows();
    // The steps of ReColorScene, in the order it paints: the board's parts, then the screen's.
    void ReColorTracks(LevelDesigner& ld, engine::Color colorA, engine::Color colorD,
                       engine::Color levelColor);
    void ReColorPiece(Piece& piece, engine::Color colorC, engine::Color levelColor);
    void ReColorRing(LevelDesigner& ld, engine::Color colorC);
    void ReColorBeadLinks(LevelDesigner& ld);
    void ReColorScreen(LevelDesigner* ld, engine::Color colorA, engine::Color colorD,
                       engine::Color levelColor);

    engine::RoutineHandle levelBegin_;
    // The routines the running level begin started, stopped with it.
    std::vector<engine::RoutineHandle> levelBeginOwned_;
    void CenterCameraOnBoard();
    void CalculateBoardBounds();
    void AdjustCameraSize();

    int previousColor = 0;
    float goalSize = 0.33f;
    float pieceSize = 0.9f;
    float miniPieceSize = 0.67f;
    glm::vec2 minBoard{0.0f}, maxBoard{0.0f};
    // The screen the camera was last fitted for; zero before the first fit.
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;

  public:
    // Filled in the scene.
    std::array<engine::AudioClipPtr, 8> quarterNotes{};

  private:
    int previousNote = 0;
    float timer = 0.0f;
    bool timerActive = false;
    bool resetTimerActive = false;
    engine::Ref<engine::Object> currentTutorialDot;
    // The rate-us pop-up, for its answers.
    engine::Ref<PopUp> reviewPopUp_;
    bool celebrating_ = false;
};
