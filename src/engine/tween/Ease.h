#pragma once
// Easing functions: progress k in [0, 1] to eased progress (out-back leaves [0, 1] on the way).
#include <optional>
#include <string_view>

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutExpo, Curve };

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;

// Curve is evaluated by the tween that holds the curve; here it reads as linear.
float EaseValue(Ease ease, float k, float overshoot = kDefaultOvershoot);

// The names the named-argument tweens accept ("linear", "easeInOutQuad", ... any case).
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
