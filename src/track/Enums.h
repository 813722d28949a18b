#pragma once
// The enumerations shared by the board model, the pieces and the level records, with their
// member names as content files and log lines spell them.
#include <optional>
#include <string_view>

enum class SplineType { Straight = 0, RightAngle = 1, UTurn = 2, DoubleUTurn = 3 };

enum class CurveSize { Small = 0, Big = 1 };

enum class SplineFunction { both = 0, drawable = 1, functional = 2 };

enum class SplineGroupType { none = 0, rotatable = 1, bolted = 2, slideable = 3 };

enum class PieceType { normal = 0, slot = 1, mini = 2, bead = 3 };

enum class PieceShape {
    square = 0,
    pentagon = 1,
    triangle = 2,
    circle = 3,
    hexagon = 4,
    octogon = 5,
    halfcircle = 6
};

// Compass directions clockwise from north; fields that hold a direction as an int also use -1
// for "no direction".
enum class Direction {
    North = 0,
    NorthEast = 1,
    East = 2,
    SouthEast = 3,
    South = 4,
    SouthWest = 5,
    West = 6,
    NorthWest = 7,
    None = 8
};

// Member names; an out-of-range value gives an empty name.
std::string_view EnumName(SplineType value);
std::string_view EnumName(CurveSize value);
std::string_view EnumName(SplineFunction value);
std::string_view EnumName(SplineGroupType value);
std::string_view EnumName(PieceType value);
std::string_view EnumName(PieceShape value);

// The member spelled exactly so, if any.
template <typename E>
std::optional<E> ParseEnum(std::string_view name);
template <>
std::optional<SplineType> ParseEnum<SplineType>(std::string_view name);
template <>
std::optional<CurveSize> ParseEnum<CurveSize>(std::string_view name);
template <>
std::optional<SplineFunction> ParseEnum<SplineFunction>(std::string_view name);
template <>
std::optional<SplineGroupType> ParseEnum<SplineGroupType>(std::string_view name);
template <>
std::optional<PieceType> ParseEnum<PieceType>(std::string_view name);
template <>
std::optional<PieceShape> ParseEnum<PieceShape>(std::string_view name);
