#include "track/SplineShapeCreator.h"

#include "engine/render/Renderer.h"

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/render/Mesh.h"

namespace {

// Four cubic Bezier segments with tangents of this fraction of the radius stay within 0.03% of
// a true circle.
constexpr float kCircleTangent = 0.5522847f;

// A frame whose forward axis is +z and whose up axis points from the centre to the knot; its
// first axis then runs clockwise around the centre.
glm::quat OutwardFrame(const glm::vec3& position) {
    glm::vec3 forward(0.0f, 0.0f, 1.0f);
    glm::vec3 up =
        glm::length(position) > 0.00001f ? glm::normalize(position) : glm::vec3(0.0f, 1.0f, 0.0f);
    glm::vec3 right = glm::cross(up, forward);
    return glm::quat_cast(glm::mat3(right, up, forward));
}

}  // namespace

CustomSplineExtrude* SplineShapeCreator::ExtrudeSpline(
    engine::SplineContainer* container, std::shared_ptr<engine::Material> splineMaterial,
    float radius, const std::string& sortingLayer, int sortingOrder) {
    if (container == nullptr || container->IsDestroyed()) return nullptr;
    engine::Object& object = container->GetObject();

    auto* filter = object.GetComponent<engine::MeshFilter>();
    if (filter == nullptr) filter = &object.AddComponent<engine::MeshFilter>();
    auto& extrude = object.AddComponent<CustomSplineExtrude>();
    filter->mesh = extrude.CreateMeshAsset();
    // The tube component brought the renderer.
    auto* renderer = object.GetComponent<engine::MeshRenderer>();
    renderer->material = std::move(splineMaterial);
    renderer->sortingLayerName = sortingLayer;
    renderer->sortingOrder = sortingOrder;

    extrude.m_Container = container;
    extrude.m_Capped = true;
    extrude.SetRadius(radius);
    extrude.SetSegmentsPerUnit(50.0f);
    extrude.Rebuild();
    return &extrude;
}

void SplineShapeCreator::CreatePerfectBezierCircle(engine::SplineContainer* container,
                                                   float radius) {
    if (container == nullptr || container->IsDestroyed()) return;
    float r = radius;
    float k = r * kCircleTangent;
    const glm::vec3 positions[4] = {
        {0.0f, r, 0.0f}, {r, 0.0f, 0.0f}, {0.0f, -r, 0.0f}, {-r, 0.0f, 0.0f}};
    std::vector<engine::BezierKnot> knots;
    for (const glm::vec3& p : positions) {
        engine::BezierKnot knot;
        knot.position = p;
        knot.tangentIn = glm::vec3(-k, 0.0f, 0.0f);
        knot.tangentOut = glm::vec3(k, 0.0f, 0.0f);
        knot.rotation = OutwardFrame(p);
        knots.push_back(knot);
    }
    engine::Spline circle(std::move(knots), true);
    if (container->splines.empty()) {
        container->splines.push_back(std::move(circle));
    } else {
        container->splines.front() = std::move(circle);
    }
    container->NotifyChanged();
}
