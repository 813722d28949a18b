#include "track/WaypointLaying.h"

#include <cmath>

namespace {

// A last sample this far beyond the curve's length still counts (it lands on the end).
constexpr float kEndAllowance = 0.01f;

}  // namespace

std::vector<glm::vec3> LayWaypointPositions(const engine::Spline& curve, float spacing) {
    std::vector<glm::vec3> local;
    if (curve.Count() == 0) return local;
    float length = curve.Length();
    if (!(length > 0.0f) || !std::isfinite(length)) {
        // A curve without extent (a single knot, or all knots on one point) is one stop.
        local.push_back(curve.EvaluatePosition(0.0f));
        return local;
    }
    // Accumulated in single precision, so where the last sample falls matches the spacing
    // table's figures.
    for (float s = 0.0f; s <= length + kEndAllowance;) {
        local.push_back(curve.EvaluatePosition(s / length));
        float next = s + spacing;
        // A spacing that no longer moves s on would never end the track.
        if (!(next > s)) break;
        s = next;
    }
    return local;
}
