#pragma once
// Vector shapes tessellated into meshes. Every shape is centred on the origin and fills (or is
// inscribed in) a box of the given size; filled shapes and outlines carry an antialiasing fringe
// (see Mesh::fringe) so their edges stay soft at any scale.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

enum class ShapeKind {
    Polygon,      // regular polygon stretched so its bounds are the box
    Ellipse,      // circle when the box is square
    HalfEllipse,  // upper half: flat side along the bottom of the box, arc reaching its top
    RoundedRect,  // fills the box; corners keep their radius at any size
};

struct ShapeSpec {
    ShapeKind kind = ShapeKind::RoundedRect;
    int sides = 4;              // polygons
    float rotationDegrees = 0;  // polygons: 0 puts a vertex at the top
    float cornerRadius = 0;     // rounded rectangles, in the units of the box
    float outline = 0;          // stroke width in the units of the box; 0 fills the shape
    int segments = 0;           // curve resolution; 0 picks the kind's default
};

namespace shapes {

inline constexpr int kEllipseSegments = 96;
inline constexpr int kHalfEllipseSegments = 48;
inline constexpr int kCornerSegments = 12;

// Segments of a full ellipse this many pixels across on screen: enough that no segment strays
// more than kCurveStrayPixels inside the true curve, in steps of 8 (so the shape keeps its
// symmetries), from 16 up to kEllipseSegments; a half ellipse takes half as many.
inline constexpr float kCurveStrayPixels = 0.08f;
int EllipseSegmentsAcross(float pixels);

// Closed counter-clockwise outlines of convex shapes (no repeated closing point).
std::vector<glm::vec2> PolygonContour(int sides, glm::vec2 size, float rotationDegrees);
// Height over width of the regular polygon, the size at which it is drawn undistorted.
float PolygonAspect(int sides, float rotationDegrees);
std::vector<glm::vec2> EllipseContour(glm::vec2 size, int segments);
std::vector<glm::vec2> HalfEllipseContour(glm::vec2 size, int segments);
std::vector<glm::vec2> RoundedRectContour(glm::vec2 size, float radius, int cornerSegments);
std::vector<glm::vec2> Contour(const ShapeSpec& shapeSpec, glm::vec2 size);
// The outer edge of the shape's outline and its inner edge `width` inside, point for point.
void OutlineContours(const ShapeSpec& shapeSpec, glm::vec2 size, float width,
                     std::vector<glm::vec2>& outer, std::vector<glm::vec2>& inner);

// Appends to the mesh: a fan over a convex contour, or the band between two contours of as
// many points.
void FillConvex(Mesh& mesh, const std::vector<glm::vec2>& contour);
void StrokeBetween(Mesh& mesh, const std::vector<glm::vec2>& outer,
                   const std::vector<glm::vec2>& inner);

// Shapes of several parts, pictograms among them, are put together from these. A simple polygon
// (no edge crosses another; convex or not, either winding) filled by ear clipping, with its
// fringe along the whole outline.
void FillPolygon(Mesh& mesh, std::vector<glm::vec2> contour);
// The closed outline of a band along a circular arc around `centre`, between the two radii, from
// angle `fromRadians` to `toRadians` (counter-clockwise when the second is larger).
std::vector<glm::vec2> ArcBandContour(glm::vec2 centre, float innerRadius, float outerRadius,
                                      float fromRadians, float toRadians, int segments);
// The part of a convex contour where dot(p, normal) >= offset: a cut along a straight line.
std::vector<glm::vec2> ClipContour(const std::vector<glm::vec2>& contour, glm::vec2 normal,
                                   float offset);
// A convex counter-clockwise polygon with each corner replaced by an arc of the radius (less
// where the edges are too short for it).
std::vector<glm::vec2> RoundCorners(const std::vector<glm::vec2>& convex, float radius,
                                    int segments);

// Clears the mesh and fills it with the shape at the given size.
void Build(Mesh& mesh, const ShapeSpec& shapeSpec, glm::vec2 size);

}  // namespace shapes

}  // namespace engine
