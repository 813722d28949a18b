#pragma once
// Tube meshes swept along curves: a regular polygon carried along each curve on frames that do
// not twist, over a part of the curve's arc length.
#include <vector>

#include <glm/glm.hpp>

#include "engine/curve/Spline.h"
#include "engine/render/Mesh.h"

namespace engine {

struct TubeSettings {
    float radius = 0.25f;
    int sides = 8;                 // corners of the cross-section; fewer than 3 count as 3
    float segmentsPerUnit = 4.0f;  // sections per unit of arc length (see tolerance)
    // Zero: sections evenly spaced at segmentsPerUnit. Above zero, sections follow the curve's
    // bend: of those evenly spaced ones, only as many are kept as keep the tube's outline within
    // this distance of the true one, so a straight has a section at each end and nothing
    // between, and segmentsPerUnit is the densest a tight bend gets.
    float tolerance = 0.0f;
    bool capped = true;  // fill the two ends; never on a closed curve
    // The swept part of each curve as arc-length fractions (start, end); an empty range gives
    // no geometry.
    glm::vec2 range{0.0f, 1.0f};
    // Add an antialiasing fringe (see Mesh::fringe) along the outline the tube shows to a camera
    // looking along +z, so its edges stay smooth without multisampling.
    bool fringe = false;
};

// Replaces the mesh's contents with one tube per curve, in the curves' own coordinates, with
// outward normals, counter-clockwise triangles seen from outside and fresh bounds. A closed curve
// over its full range gives a ring whose last section joins the first, with no seam and no caps.
//
// Layout of each tube, appended curve after curve: `sides` vertices per section, section after
// section from the start of the range (a ring does not repeat its first section); then, when
// capped, the start cap and the end cap, each a centre followed by `sides` rim vertices; then,
// with a fringe, two vertices a section (left, then right of the tangent, pushed outward in the
// XY plane from the section's outline corner on that side), in strips along both sides; the
// mesh's fringe list then covers every vertex, else it stays empty.
void ExtrudeTube(Mesh& mesh, const std::vector<Spline>& splines, const TubeSettings& settings);
void ExtrudeTube(Mesh& mesh, const Spline& spline, const TubeSettings& settings);

// Evenly spaced sections between the tube's two ends (segments along the length) for this
// curve: all there are without a tolerance, the most there can be with one.
int TubeSegmentCount(const Spline& spline, const TubeSettings& settings);

}  // namespace engine
