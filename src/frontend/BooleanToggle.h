#pragma once
// An on/off switch with a sliding knob, themed for dark mode. The menu sets it from the saved
// setting; its own button flips it.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "frontend/HoverScaler.h"
#include "track/ColorSet.h"

// Its knob is what grows under the pointer.
class BooleanToggle : public HoverScaler {
  public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Object> g_Toggle;
    engine::Ref<engine::Image> sr_inner;
    std::vector<engine::Ref<engine::Image>> purpleList;
    std::vector<engine::Ref<engine::Image>> splineList;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Object> start;
    engine::Ref<engine::Object> end;
    // The palettes are shared with the content they came from, which they keep alive.
    std::shared_ptr<const ColorSet> uiColors;
    engine::Color grey{0.6f, 0.6f, 0.6f, 1.0f};
    std::shared_ptr<const ColorSet> colorSet;
    bool _on = false;
    float pushDistance = 1.2f;

    void SetUpToggle(bool isOn);
    void Toggle();
    void ToggleDarkMode(bool darkMode);

  protected:
    engine::Object* HoverTarget() const override { return g_Toggle.Get(); }

  private:
    void Colour();
};
