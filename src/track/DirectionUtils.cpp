/*
 * Turns a step on the board into a compass heading. The angle runs counter-clockwise from east
 * while Direction counts clockwise from north, so the sectors are matched one by one.
 */
#include "track/DirectionUtils.h"

#include <cmath>

float DirectionUtils::GetDirectionAngle(const glm::vec3& direction) {
    glm::vec2 v(direction.x, direction.y);
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Dividing by a zero length would give NaN; the zero vector yields angle 0, so two equal
    // points read as East.
    v = length > 0.00001f ? v / length : glm::vec2(0.0f);
    float angle = std::atan2(v.y, v.x) * 57.29578f;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}

int DirectionUtils::GetDirectionIndex(float angle) {
    // NaN fails every comparison below and would end up as SouthEast.
    if (std::isnan(angle)) return -1;
    if (angle >= 337.5f || angle < 22.5f) return static_cast<int>(Direction::East);
    if (angle < 67.5f) return static_cast<int>(Direction::NorthEast);
    if (angle < 112.5f) return static_cast<int>(Direction::North);
    if (angle < 157.5f) return static_cast<int>(Direction::NorthWest);
    if (angle < 202.5f) return static_cast<int>(Direction::West);
    if (angle < 247.5f) return static_cast<int>(Direction::SouthWest);
    if (angle < 292.5f) return static_cast<int>(Direction::South);
    return static_cast<int>(Direction::SouthEast);
}

int DirectionUtils::DirectionBetween(const glm::vec3& from, const glm::vec3& to) {
    return GetDirectionIndex(GetDirectionAngle(to - from));
}

int DirectionUtils::Opposite(int direction) {
    // West, 6, gives 2, East.
    return direction + 4 < 8 ? direction + 4 : direction - 4;
}
