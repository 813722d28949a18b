#pragma once
// A diagnostic to put on any object to catch code that moves it in depth after the late update:
// it records the position at the update, the late update and the end of the frame, and logs an
// error with the stack whenever z at the end of the frame differs from z after the late update.
#include <glm/glm.hpp>

#include "engine/core/Runtime.h"

class TransformChangeWatchdogPhased : public engine::Component {
  public:
    float epsilon = 0.0001f;
    bool watchWorld = true;
    bool watchLocal = true;

  protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

  private:
    engine::Routine EndOfFrameProbe();
    void Report(const char* space, float late, float endOfFrame);

    glm::vec3 _uWorld{0.0f}, _lWorld{0.0f}, _eWorld{0.0f};
    glm::vec3 _uLocal{0.0f}, _lLocal{0.0f}, _eLocal{0.0f};
};
