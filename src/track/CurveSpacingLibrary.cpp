/*
 * Supplies the waypoint spacing of a track family from one fixed table and builds the knots of the
 * curved track templates. Both spacing look-ups read that table, so checking a level and building
 * it use equal values. Each template starts at the origin and passes only its points, knot angles
 * and a tangent length to UTurn or RightAngle, which hold the shared tangent layout.
 */
#include "track/CurveSpacingLibrary.h"

#include <cmath>
#include <map>
#include <utility>

#include "engine/log/Log.h"

namespace {

using Knots = std::vector<engine::BezierKnot>;

// Built on the first call and shared afterwards. Changing a value moves the waypoints of that
// family's tracks, and LevelChecks faults a piece with a cell more than 0.1 from a waypoint.
const std::map<std::pair<SplineType, CurveSize>, float>& SpacingTable() {
    static const std::map<std::pair<SplineType, CurveSize>, float> table{
        {{SplineType::RightAngle, CurveSize::Small}, 1.54f},
        {{SplineType::RightAngle, CurveSize::Big}, 1.06f},
        {{SplineType::UTurn, CurveSize::Small}, 1.27f},
        {{SplineType::UTurn, CurveSize::Big}, 1.05f},
        {{SplineType::Straight, CurveSize::Small}, 1.0f},
    };
    return table;
}

// A turn of the given degrees about z.
glm::quat TurnZ(float degrees) {
    // A unit quaternion holds half the angle, w first: 90 degrees gives about (0.707, 0, 0,
    // 0.707).
    float half = degrees * 3.14159265f / 180.0f / 2.0f;
    return glm::quat(std::cos(half), 0.0f, 0.0f, std::sin(half));
}

// Tangents are given in the knot's own frame, before its rotation: {0.5, 0} on a knot turned 90
// degrees points along +y.
engine::BezierKnot MakeKnot(glm::vec2 position, float degrees, glm::vec2 tangentIn,
                            glm::vec2 tangentOut) {
    engine::BezierKnot k;
    k.position = glm::vec3(position, 0.0f);
    k.tangentIn = glm::vec3(tangentIn, 0.0f);
    k.tangentOut = glm::vec3(tangentOut, 0.0f);
    k.rotation = TurnZ(degrees);
    return k;
}

// Every U-turn template: leaves along its first knot's frame, turns at the apex, comes back.
Knots UTurn(glm::vec2 apex, glm::vec2 last, float firstDeg, float apexDeg, float lastDeg,
            float apexTangent) {
    return {
        MakeKnot({0.0f, 0.0f}, firstDeg, {-0.5f, 0.0f}, {0.5f, 0.0f}),
        MakeKnot(apex, apexDeg, {0.0f, apexTangent}, {0.0f, -apexTangent}),
        MakeKnot(last, lastDeg, {0.5f, 0.0f}, {-0.5f, 0.0f}),
    };
}

// Both knots share one angle, so the bend comes from the tangents: at 90 degrees the curve leaves
// along +y and ends along +x.
Knots RightAngle(glm::vec2 last, float degrees, float lastTangent) {
    return {
        MakeKnot({0.0f, 0.0f}, degrees, {-0.5f, 0.0f}, {0.5f, 0.0f}),
        MakeKnot(last, degrees, {0.0f, lastTangent}, {0.0f, -lastTangent}),
    };
}

}  // namespace

float CurveSpacingLibrary::GetSpacing(SplineType type, CurveSize size) {
    const auto& table = SpacingTable();
    // Straight with Big, for example, has no entry: it is logged here and still gets 1.0 below.
    if (table.find({type, size}) == table.end()) {
        engine::Log::Warning("Missing spacing config for {0}-{1}", EnumName(type), EnumName(size));
    }
    return SpacingOf(type, size);
}

float CurveSpacingLibrary::SpacingOf(SplineType type, CurveSize size) {
    const auto& table = SpacingTable();
    auto it = table.find({type, size});
    return it != table.end() ? it->second : 1.0f;
}

Knots CurveSpacingLibrary::NorthUturn() {
    return UTurn({0.5f, 1}, {1, 0}, 90, 90, 90, 0.5f);
}
Knots CurveSpacingLibrary::NorthUturnBig() {
    return UTurn({1, 1}, {2, 0}, 90, 90, 90, 0.65f);
}
Knots CurveSpacingLibrary::EastUturn() {
    return UTurn({1, 0.5f}, {0, 1}, 0, 180, 0, 0.5f);
}
Knots CurveSpacingLibrary::EastUturnBig() {
    return UTurn({1, 1}, {0, 2}, 0, 180, 0, 0.65f);
}
// The apex keeps the north turn's 90 degrees, since both cross it towards +x; only the end knots
// change, to 270.
Knots CurveSpacingLibrary::SouthUturn() {
    return UTurn({0.5f, -1}, {1, 0}, 270, 90, 270, 0.5f);
}
Knots CurveSpacingLibrary::SouthUturnBig() {
    return UTurn({1, -1}, {2, 0}, 270, 90, 270, 0.65f);
}
Knots CurveSpacingLibrary::WestUturn() {
    return UTurn({-1, 0.5f}, {0, 1}, 180, 180, 180, 0.5f);
}
Knots CurveSpacingLibrary::WestUturnBig() {
    return UTurn({-1, 1}, {0, 2}, 180, 180, 180, 0.65f);
}

Knots CurveSpacingLibrary::NorthRightAngle() {
    return RightAngle({1, 1}, 90, 0.5f);
}
// The east template alone ends with the longer tangents.
Knots CurveSpacingLibrary::EastRightAngle() {
    return RightAngle({1, -1}, 0, 0.65f);
}
Knots CurveSpacingLibrary::SouthRightAngle() {
    return RightAngle({-1, -1}, -90, 0.5f);
}
Knots CurveSpacingLibrary::WestRightAngle() {
    return RightAngle({-1, 1}, 180, 0.5f);
}
