#pragma once
// A marker at the crossing of tracks, made by the level-authoring tools and tagged "Junction".
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

class SplineObject;

class SplineJunction : public engine::Component {
  public:
    std::vector<engine::Ref<SplineObject>> splinesList;
    // Each track's heading at the marker, filled when the marker starts.
    std::vector<glm::vec3> directionsList;

  protected:
    void Start() override;
};
