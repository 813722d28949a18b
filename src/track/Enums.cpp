/*
 * Converts enumeration members to their names and back. Each type has one array that serves both
 * ways, through NameIn and FindIn, so a name written out parses back to the same member. A
 * member's value is its index in the array, so the arrays must keep the order of the enumerations.
 */
#include "track/Enums.h"

#include <array>
#include <cstddef>

namespace {

// A new member needs its name at the same position and a larger array size. If only the size
// grows, the last name is empty, and parsing an empty string would then match it.
constexpr std::array<std::string_view, 4> kSplineTypeNames{"Straight", "RightAngle", "UTurn",
                                                           "DoubleUTurn"};
constexpr std::array<std::string_view, 2> kCurveSizeNames{"Small", "Big"};
constexpr std::array<std::string_view, 3> kSplineFunctionNames{"both", "drawable", "functional"};
constexpr std::array<std::string_view, 4> kSplineGroupTypeNames{"none", "rotatable", "bolted",
                                                                "slideable"};
constexpr std::array<std::string_view, 4> kPieceTypeNames{"normal", "slot", "mini", "bead"};
// Names match letter for letter: "octogon" parses, "octagon" does not.
constexpr std::array<std::string_view, 7> kPieceShapeNames{
    "square", "pentagon", "triangle", "circle", "hexagon", "octogon", "halfcircle"};

template <typename E, size_t N>
std::string_view NameIn(const std::array<std::string_view, N>& names, E value) {
    // A negative value becomes a huge unsigned index, so the one upper check covers both ends.
    auto i = static_cast<size_t>(value);
    return i < N ? names[i] : std::string_view{};
}

template <typename E, size_t N>
std::optional<E> FindIn(const std::array<std::string_view, N>& names, std::string_view name) {
    // Case counts, so "Bolted" finds nothing where "bolted" gives 2.
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view EnumName(SplineType value) {
    return NameIn(kSplineTypeNames, value);
}
std::string_view EnumName(CurveSize value) {
    return NameIn(kCurveSizeNames, value);
}
std::string_view EnumName(SplineFunction value) {
    return NameIn(kSplineFunctionNames, value);
}
std::string_view EnumName(SplineGroupType value) {
    return NameIn(kSplineGroupTypeNames, value);
}
std::string_view EnumName(PieceType value) {
    return NameIn(kPieceTypeNames, value);
}
std::string_view EnumName(PieceShape value) {
    return NameIn(kPieceShapeNames, value);
}

// The general template has no body, so each further enumeration needs its own specialisation,
// declared in the header and defined here.
template <>
std::optional<SplineType> ParseEnum<SplineType>(std::string_view name) {
    return FindIn<SplineType>(kSplineTypeNames, name);
}
template <>
std::optional<CurveSize> ParseEnum<CurveSize>(std::string_view name) {
    return FindIn<CurveSize>(kCurveSizeNames, name);
}
template <>
std::optional<SplineFunction> ParseEnum<SplineFunction>(std::string_view name) {
    return FindIn<SplineFunction>(kSplineFunctionNames, name);
}
template <>
std::optional<SplineGroupType> ParseEnum<SplineGroupType>(std::string_view name) {
    return FindIn<SplineGroupType>(kSplineGroupTypeNames, name);
}
template <>
std::optional<PieceType> ParseEnum<PieceType>(std::string_view name) {
    return FindIn<PieceType>(kPieceTypeNames, name);
}
template <>
std::optional<PieceShape> ParseEnum<PieceShape>(std::string_view name) {
    return FindIn<PieceShape>(kPieceShapeNames, name);
}
