/*
 * Maps tween progress to eased progress with one switch, and turns ease names into enum values by
 * comparing them in lower case.
 */
#include "engine/tween/Ease.h"

#include <cctype>
#include <cmath>
#include <string>

namespace engine {

float EaseValue(Ease ease, float k, float overshoot) {
    switch (ease) {
        case Ease::Linear:
        case Ease::Curve:
            return k;
        case Ease::InQuad:
            return k * k;
        case Ease::OutQuad:
            return k * (2.0f - k);
        case Ease::InOutQuad:
            // The two halves meet at 0.5: k = 0.25 gives 0.125 and k = 0.75 gives 0.875.
            return k < 0.5f ? 2.0f * k * k : 1.0f - 2.0f * (1.0f - k) * (1.0f - k);
        case Ease::OutBack: {
            float u = k - 1.0f;
            // With the default overshoot, k = 0.5 gives about 1.088, past the goal, before
            // settling on 1.
            return 1.0f + u * u * ((overshoot + 1.0f) * u + overshoot);
        }
        case Ease::OutExpo:
            // At k = 1 the formula gives 1 - 1/1024, so the end is set outright.
            return k >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * k);
    }
    return k;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    std::string lower;
    for (char c : name)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "linear") return Ease::Linear;
    if (lower == "easeinquad" || lower == "inquad") return Ease::InQuad;
    if (lower == "easeoutquad" || lower == "outquad") return Ease::OutQuad;
    if (lower == "easeinoutquad" || lower == "inoutquad") return Ease::InOutQuad;
    if (lower == "easeoutback" || lower == "outback") return Ease::OutBack;
    if (lower == "easeoutexpo" || lower == "outexpo") return Ease::OutExpo;
    return std::nullopt;
}

}  // namespace engine
