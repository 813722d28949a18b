#pragma once
#include <glm/glm.hpp>

#include "track/Enums.h"

// Headings on the board plane.
class DirectionUtils {
  public:
    // Degrees in [0, 360) of the vector's x and y, 0 along +x, 90 along +y; a (near) zero
    // vector gives 0.
    static float GetDirectionAngle(const glm::vec3& direction);
    // The Direction value of the 45-degree sector holding the angle (sectors centred on the
    // compass points, closed below); -1 for an angle that is not a number.
    static int GetDirectionIndex(float angle);
    // The Direction value of the step from one point to the other.
    static int DirectionBetween(const glm::vec3& from, const glm::vec3& to);
    // The Direction value half a turn round; a value outside 0..7 shifts by four the same way.
    static int Opposite(int direction);
};
