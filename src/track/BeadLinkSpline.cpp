/*
 * Keeps a tube stretched between two beads. UpdateSpline writes both ends into the curve, rebuilds
 * the tube from it and remembers where the ends were; LateUpdate compares that memory with the
 * beads and calls UpdateSpline again on a difference.
 */
#include "track/BeadLinkSpline.h"

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "track/CustomSplineExtrude.h"

void BeadLinkSpline::SetUpSplineConnector(engine::Color splineColor) {
    if (!meshRenderer || !splineMat) return;
    std::shared_ptr<engine::Material> own = splineMat->Copy();
    own->color = splineColor;
    meshRenderer->material = std::move(own);
}

void BeadLinkSpline::UpdateSpline() {
    if (!beadA || !beadB) return;
    const glm::vec3 offset = EndOffset();
    // Zero tangents make the curve the straight segment between the two points; the link stands
    // at the world origin unturned, so world points are curve points.
    knots[0] = engine::BezierKnot{};
    // Assigning a fresh knot first clears whatever tangents or rotation the scratch entry held.
    knots[0].position = beadA->GetTransform().Position() + offset;
    knots[1] = engine::BezierKnot{};
    knots[1].position = beadB->GetTransform().Position() + offset;
    laid_ = true;
    laidA_ = knots[0].position;
    laidB_ = knots[1].position;
    if (splineContainer) {
        engine::Spline& curve = splineContainer->GetSpline();
        curve.Clear();
        curve.Add(knots[0]);
        curve.Add(knots[1]);
    }
    // Has to follow the refill of the curve, or the tube would be built from the old ends.
    if (customSplineExtrude) customSplineExtrude->Rebuild();
}

glm::vec3 BeadLinkSpline::EndOffset() const {
    return {0.0f, 0.0f, isInner ? innerOffset : outerOffset};
}

void BeadLinkSpline::LateUpdate() {
    if (!laid_ || !beadA || !beadB) return;
    const glm::vec3 offset = EndOffset();
    // Exact comparison works here because unmoved beads yield the same sums again.
    if (beadA->GetTransform().Position() + offset != laidA_ ||
        beadB->GetTransform().Position() + offset != laidB_) {
        UpdateSpline();
    }
}
