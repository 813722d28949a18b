#pragma once
// The controller of the boot scene: it aims the frame rate, writes the first-start defaults or
// reads where to resume, plays the two logos and hands over to "Game" through the scene fader.
#include <string>

#include "engine/core/Runtime.h"
#include "engine/tween/NamedTween.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Selectable.h"

class StartUpManager : public engine::Component, public engine::FloatOperations {
  public:
    // The save store's position as world and level.
    struct Position {
        int world = 0;
        int level = 0;
    };

    engine::Ref<engine::PanelGroup> logoCanvasGroup;
    // The second logo, the studio's mark, which the sequence shows.
    engine::Ref<engine::Object> studioLogo;
    int worldNum = 0;
    int levelNum = 0;
    engine::Ref<engine::Slider> loadingSlider;

    StartUpManager();

    // Writes the first-start defaults when the save store has no first-start marker; otherwise
    // reads the position to resume, first writing back the first-start value of any key that
    // went missing. Every way into the game (the boot scene, the tools) starts here.
    static Position PrepareSaveStore();
    // world x 100 + level, split with truncating division.
    static Position SplitPosition(int currentLevel);

    engine::Routine LogoStartUp();
    void TweenFade(const std::string& fadeFunction, int from, int to);
    void FadeLogoCanvas(float f);
    // Loads a scene with its activation held while the slider follows it, then hands over to
    // the fader. Nothing calls it.
    engine::Routine LoadLevelASync(std::string levelToLoad);

    // The game's frame-rate target while the boot scene runs.
    static constexpr int kFrameRate = 61;

  protected:
    void Start() override;
};
