#pragma once
// Scalar, angle and vector helpers with the conventions the game's rules are written in:
// angles in degrees, a positive z angle turning +x towards +y, halves rounding to even.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::Mathf {

// Vectors of this length or less count as having no direction.
inline constexpr float kNormalizeMinLength = 0.00001f;

// Nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// NaN gives 0; values beyond the int range give the nearest int limit.
int RoundToInt(float value);

// True when a and b differ by less than a millionth of the larger magnitude, or by less than
// 8 float epsilons near zero.
bool Approximately(float a, float b);

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);

// Interpolates with t clamped to [0, 1].
float Lerp(float a, float b, float t);

// Steps current towards target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);

// Wraps t into [0, length]: t - length * floor(t / length), clamped against rounding.
float Repeat(float t, float length);

// The shortest turn from current to target in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

// A rotation of the given degrees about +z.
glm::quat ZRotation(float degrees);

// The rotation whose +z axis points along forward and whose +y axis lies as close to up as
// forward allows. A zero forward gives the identity; an up along forward gives the shortest
// turn from +z to forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

// The z angle of a rotation as a transform reports it, in [0, 360).
float ZAngle(const glm::quat& rotation);

// Unit vector along v, or zero when v is no longer than kNormalizeMinLength.
glm::vec2 Normalize(const glm::vec2& v);
glm::vec3 Normalize(const glm::vec3& v);

float Distance(const glm::vec2& a, const glm::vec2& b);
float Distance(const glm::vec3& a, const glm::vec3& b);

}  // namespace engine::Mathf
