/*
 * Scalar, angle and rotation arithmetic that keeps no state between calls. The float clamp sits
 * under interpolation and wrapping, and wrapping sits under the shortest-turn calculation. The
 * vector and rotation code compares a length with one shared threshold before dividing by it, so
 * near-zero input takes a fixed fallback.
 */
#include "engine/core/Mathf.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/Transform.h"

namespace engine::Mathf {

int RoundToInt(float value) {
    if (std::isnan(value)) return 0;
    // Decide in double: the fraction of a float is exact there, and so is the tie test.
    double whole = std::floor(static_cast<double>(value));
    double fraction = static_cast<double>(value) - whole;
    // Floor makes the fraction non-negative for negative input too: -2.5 gives whole -3 and
    // fraction 0.5, and since -3 is odd it moves up to -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined; infinities end here too.
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(whole);
}

bool Approximately(float a, float b) {
    float scale = std::max(std::abs(a), std::abs(b));
    // The fixed floor governs up to magnitudes of about 0.95; at 1000 the tolerance is about
    // 0.001.
    return std::abs(b - a) < std::max(0.000001f * scale, FLT_EPSILON * 8.0f);
}

float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

float Repeat(float t, float length) {
    // Floor rounds down, so negatives wrap upwards: -30 with length 360 gives 330.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

glm::quat ZRotation(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float length = glm::length(forward);
    // Written as a negated test so that a NaN length also takes the fallback.
    if (!(length > kNormalizeMinLength)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 f = forward / length;
    glm::vec3 right = glm::cross(up, f);
    float rightLength = glm::length(right);
    if (!(rightLength > kNormalizeMinLength)) return glm::rotation(glm::vec3(0, 0, 1), f);
    right /= rightLength;
    glm::vec3 trueUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

float ZAngle(const glm::quat& rotation) {
    return QuatToEuler(rotation).z;
}

glm::vec2 Normalize(const glm::vec2& v) {
    float length = glm::length(v);
    return length > kNormalizeMinLength ? v / length : glm::vec2(0.0f);
}

glm::vec3 Normalize(const glm::vec3& v) {
    float length = glm::length(v);
    return length > kNormalizeMinLength ? v / length : glm::vec3(0.0f);
}

float Distance(const glm::vec2& a, const glm::vec2& b) {
    return glm::length(a - b);
}
float Distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b);
}

}  // namespace engine::Mathf
