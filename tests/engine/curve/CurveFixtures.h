/*
 * Builds flat Bezier splines whose tangents are given in each knot's own frame and turned by its
 * rotation about z. The brute-force functions apply that same rule to the finished spline without
 * calling its own evaluation, so a test can compare two independent answers. Chord lengths are
 * summed segment by segment, including the closing one when the spline is closed.
 */
#pragma once
// Curves shared by the curve and tube tests: the board's track shapes, built from their knots,
// and a brute-force length to check against.
#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/curve/Spline.h"

namespace curve_fixtures {

// Tangents are offsets from the knot before its rotation. In NorthUturn the first knot has
// tangentOut (0.5, 0) and 90 degrees, which puts its control point at (0, 0.5), so the curve
// leaves northwards.
inline engine::BezierKnot Knot(glm::vec2 position, glm::vec2 tangentIn, glm::vec2 tangentOut,
                               float degrees = 0.0f) {
    engine::BezierKnot k;
    k.position = glm::vec3(position, 0.0f);
    k.tangentIn = glm::vec3(tangentIn, 0.0f);
    k.tangentOut = glm::vec3(tangentOut, 0.0f);
    k.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
    return k;
}

inline engine::Spline Straight(float length) {
    return engine::Spline({Knot({0, 0}, {0, 0}, {0, 0}), Knot({length, 0}, {0, 0}, {0, 0})});
}

inline engine::Spline NorthUturn() {
    return engine::Spline({Knot({0, 0}, {-0.5f, 0}, {0.5f, 0}, 90),
                           Knot({0.5f, 1}, {0, 0.5f}, {0, -0.5f}, 90),
                           Knot({1, 0}, {0.5f, 0}, {-0.5f, 0}, 90)});
}

inline engine::Spline NorthUturnBig() {
    return engine::Spline({Knot({0, 0}, {-0.5f, 0}, {0.5f, 0}, 90),
                           Knot({1, 1}, {0, 0.65f}, {0, -0.65f}, 90),
                           Knot({2, 0}, {0.5f, 0}, {-0.5f, 0}, 90)});
}

// This is NorthUturn mirrored across the line y = x, so the two have equal length.
inline engine::Spline EastUturn() {
    return engine::Spline({Knot({0, 0}, {-0.5f, 0}, {0.5f, 0}, 0),
                           Knot({1, 0.5f}, {0, 0.5f}, {0, -0.5f}, 180),
                           Knot({0, 1}, {0.5f, 0}, {-0.5f, 0}, 0)});
}

inline engine::Spline NorthRightAngle() {
    return engine::Spline(
        {Knot({0, 0}, {-0.5f, 0}, {0.5f, 0}, 90), Knot({1, 1}, {0, 0.5f}, {0, -0.5f}, 90)});
}

inline engine::Spline EastRightAngle() {
    return engine::Spline(
        {Knot({0, 0}, {-0.5f, 0}, {0.5f, 0}, 0), Knot({1, -1}, {0, 0.65f}, {0, -0.65f}, 0)});
}

inline engine::Spline WestRightAngle() {
    return engine::Spline(
        {Knot({0, 0}, {-0.5f, 0}, {0.5f, 0}, 180), Knot({-1, 1}, {0, 0.5f}, {0, -0.5f}, 180)});
}

// Four knots on a circle about the origin, clockwise from the top, closed.
inline engine::Spline Circle(float r) {
    // The usual handle length for drawing a quarter circle as one cubic. Each knot's rotation then
    // turns (k, 0) to the clockwise direction of travel, for instance to (0, -k) at the right-hand
    // knot.
    float k = r * 0.5522847f;
    return engine::Spline({Knot({0, r}, {-k, 0}, {k, 0}, 0), Knot({r, 0}, {-k, 0}, {k, 0}, -90),
                           Knot({0, -r}, {-k, 0}, {k, 0}, 180), Knot({-r, 0}, {-k, 0}, {k, 0}, 90)},
                          true);
}

// The curve's control points put through the Bezier rule directly, in double precision.
inline glm::dvec3 BruteForcePoint(const engine::Spline& s, int segment, double u) {
    const engine::BezierKnot& a = s.Knot(segment);
    // The modulo serves the closing segment: on a four-knot circle, segment 3 runs from knot 3
    // back to knot 0.
    const engine::BezierKnot& b = s.Knot((segment + 1) % s.Count());
    glm::dvec3 p0(a.position), p1(a.position + a.rotation * a.tangentOut);
    glm::dvec3 p2(b.position + b.rotation * b.tangentIn), p3(b.position);
    double v = 1.0 - u;
    return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
}

// Length of a polyline of many chords through the curve.
inline double BruteForceLength(const engine::Spline& s, int chordsPerSegment = 100000) {
    // An open spline with no knots gives -1 and one with a single knot gives 0; either way the
    // loop is skipped and the length is 0.
    int segments = s.Closed() ? s.Count() : s.Count() - 1;
    double total = 0.0;
    for (int seg = 0; seg < segments; ++seg) {
        glm::dvec3 prev = BruteForcePoint(s, seg, 0.0);
        for (int i = 1; i <= chordsPerSegment; ++i) {
            glm::dvec3 p = BruteForcePoint(s, seg, static_cast<double>(i) / chordsPerSegment);
            total += glm::length(p - prev);
            prev = p;
        }
    }
    return total;
}

}  // namespace curve_fixtures
