#pragma once
// The straight tube drawn between two neighbouring beads of a chain, following the beads.
#include <array>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/render/Color.h"

namespace engine {
class Material;
class MeshRenderer;
struct Mesh;
}  // namespace engine
class CustomSplineExtrude;

class BeadLinkSpline : public engine::Component {
  public:
    // Centre pivots of the two beads, held through their objects.
    engine::Ref<engine::Object> beadA;
    engine::Ref<engine::Object> beadB;
    engine::Ref<engine::SplineContainer> splineContainer;
    // Scratch for the link's two knots; the third is never used.
    std::array<engine::BezierKnot, 3> knots{};
    engine::Ref<CustomSplineExtrude> customSplineExtrude;
    // The template material each link copies and tints.
    std::shared_ptr<engine::Material> splineMat;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    std::shared_ptr<engine::Mesh> meshInner;
    std::shared_ptr<engine::Mesh> meshOuter;
    bool isInner = false;
    // Depths toward the camera from the beads' pivots: the inner link lies over the outer one.
    float innerOffset = -0.3f;
    float outerOffset = -0.15f;

    // The renderer gets a copy of splineMat in the given colour, so each link has its own.
    void SetUpSplineConnector(engine::Color splineColor);
    // Lays the link's curve between the beads as they stand now and rebuilds its tube.
    void UpdateSpline();

  protected:
    // A laid link follows its beads through motions nobody reports to it, such as the landing
    // nudge: after the frame's tweens, a bead that stands elsewhere than the link was laid for
    // lays it again. A link at rest is left alone.
    void LateUpdate() override;

  private:
    // Where the link lies from its beads' centres along z, by whether it is an inner link.
    glm::vec3 EndOffset() const;
    // Where the link's two ends stood when last laid, or nothing before the first laying.
    bool laid_ = false;
    glm::vec3 laidA_{0.0f};
    glm::vec3 laidB_{0.0f};
};
