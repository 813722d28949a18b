#pragma once
// A track's shadow: the side of its tube that faces the camera, kept in step with the tube's mesh
// as the tube is drawn on. Only that side, so a see-through shadow material darkens the board
// once and not once for each wall of the tube.
#include <cstdint>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/render/Mesh.h"

class TrackShadow : public engine::Component {
  public:
    // The tube's mesh, which the tube refills in place.
    std::shared_ptr<const engine::Mesh> source;

    // Copies the source's camera-facing triangles into this object's mesh.
    void Refresh();

  protected:
    void LateUpdate() override;

  private:
    uint64_t seenVersion_ = 0;
    bool seen_ = false;
};
