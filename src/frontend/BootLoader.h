#pragma once
// Loads what the scenes after the boot scene need while its logo stands still: the fonts of
// every language, one a frame, then the content, once the sound worker has its bank ready, so
// that taking it never waits on the worker. The first frames, which show the boot screen and its
// logo, load nothing; and the game scene, when it is asked for, finds everything read.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Runtime.h"

class BootLoader : public engine::Component {
  public:
    // Assigned where the loader is made: the sound recipes whose bank the worker renders, and
    // what reads the content of the run.
    std::string soundRecipes;
    std::function<void()> readContent;

    // Frames drawn before loading starts: the logo is on screen by then.
    static constexpr int kQuietFrames = 2;
    // Past this many seconds the content is read whether or not the sounds are ready: still
    // before the logo starts to fade, and before the game scene would read it anyway.
    static constexpr double kContentDeadlineSeconds = 0.8;

  protected:
    void Update() override;

  private:
    int frames_ = 0;
    size_t nextFont_ = 0;
    double startedAt_ = -1.0;
    bool contentLoaded_ = false;
};
