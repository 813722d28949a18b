#pragma once
// Fades one panel in or out and switches its input gating at the right ends of the fade.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/PanelGroup.h"

class CanvasFadeUtility : public engine::Component {
  public:
    engine::Ref<engine::PanelGroup> _canvasGroup;
    bool canvasOn = false;

    void TurnOnCanvas(float speed, float delay);
    void TurnOffCanvas(float speed, float delay);
    void TweenFade(const std::string& fadeFunction, int from, int to, float speed, float delay);
    void FadeCanvas(float f);
    // A fade still runs (its delay included).
    bool Fading() const;

  private:
    engine::Routine Fade(float from, float to, float speed, float delay);

    std::vector<engine::RoutineHandle> fades_;
};
