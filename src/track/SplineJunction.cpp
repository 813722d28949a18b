/*
 * At start, turns each listed track into a heading: the step from the curve point nearest the
 * marker to the point 0.1 further along in curve fraction, left unnormalised.
 */
#include "track/SplineJunction.h"

#include "engine/core/Object.h"
#include "engine/curve/Spline.h"
#include "track/SplineObject.h"

void SplineJunction::Start() {
    const glm::vec3 at = GetTransform().Position();
    for (const engine::Ref<SplineObject>& track : splinesList) {
        // A skipped track adds no entry, so later headings move down one index.
        if (!track || !track->splineContainer) continue;
        engine::SplineContainer& holder = *track->splineContainer;
        // The nearest point is sought in the track's own coordinates.
        glm::vec3 local = holder.GetTransform().InverseTransformPoint(at);
        float t = 0.0f;
        holder.GetSpline().GetNearestPoint(local, nullptr, &t);
        directionsList.push_back(holder.EvaluatePosition(t + 0.1f) - holder.EvaluatePosition(t));
    }
}
