#pragma once
// A camera looks along its transform's forward axis (+z unrotated) from its position. Screen
// points are in pixels with the origin at the bottom left and y growing upward; their z is the
// distance from the camera along its forward axis.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/render/Color.h"

namespace engine {

enum class CameraClearFlags { SolidColor, Nothing };

class Camera : public Component {
  public:
    bool orthographic = true;
    // Half the height of the view in world units.
    float orthographicSize = 5.0f;
    float fieldOfView = 60.0f;  // vertical, degrees; used when not orthographic
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Cameras draw in increasing depth; later ones draw over earlier ones.
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Object layers this camera draws, one bit a layer.
    uint32_t cullingMask = 0xFFFFFFFFu;

    // The camera tagged "MainCamera" that is active and enabled, else the first such camera.
    static Camera* Main();
    // Every active and enabled camera of the current runtime, in creation order.
    static std::vector<Camera*> AllCameras();

    // Width over height of the screen the camera draws to.
    float Aspect() const;
    glm::vec2 PixelSize() const;

    // Camera space: x right, y up, z forward (distance from the camera).
    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 CameraToWorldMatrix() const;
    glm::mat4 ProjectionMatrix() const;  // camera space to clip space
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
};

}  // namespace engine
