#pragma once
// Keeps a shadow at a fixed world offset from its parent, grown with the parent's scale but not
// turned with it, so a shadow on a turning group keeps falling down and to the right on the
// screen while what casts it turns.
#include <glm/glm.hpp>

#include "engine/core/Runtime.h"

class WorldShadowOffset : public engine::Component {
  public:
    glm::vec3 offset{0.0f};

  protected:
    void LateUpdate() override;
};
