/*
 * Finds the enabled cameras and converts points between world, viewport and screen space. Screen
 * conversions go through the viewport ones, which scale by half the view's width and height at the
 * point's depth; those in turn rest on the transform and the current Screen size. Nothing is
 * cached, so each call sees the camera and the screen as they stand.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"

namespace engine {

Camera* Camera::Main() {
    std::vector<Camera*> cameras = AllCameras();
    for (Camera* c : cameras) {
        if (c->GetObject().CompareTag("MainCamera")) return c;
    }
    return cameras.empty() ? nullptr : cameras.front();
}

std::vector<Camera*> Camera::AllCameras() {
    Runtime* rt = Runtime::CurrentOrNull();
    if (rt == nullptr) return {};
    std::vector<Camera*> cameras = rt->FindObjectsOfType<Camera>();
    std::erase_if(cameras, [](Camera* c) { return !c->Enabled(); });
    return cameras;
}

glm::vec2 Camera::PixelSize() const {
    // At least one pixel a side, so that neither Aspect() nor ScreenToWorldPoint() divides by
    // zero.
    return glm::vec2(static_cast<float>(std::max(Screen::Width(), 1)),
                     static_cast<float>(std::max(Screen::Height(), 1)));
}

float Camera::Aspect() const {
    glm::vec2 px = PixelSize();
    return px.x / px.y;
}

glm::mat4 Camera::CameraToWorldMatrix() const {
    const Transform& t = GetTransform();
    // The transform's scale is left out, so a scaled object does not stretch the view.
    return glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    return glm::inverse(CameraToWorldMatrix());
}

glm::mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (orthographic) {
        float h = orthographicSize;
        float w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    // From 0..1 to -1..1. With orthographicSize 5 and aspect 2, viewport (1, 0.5, 10) gives ndc
    // (1, 0) and the camera-space point (10, 0, 10).
    glm::vec2 ndc = glm::vec2(viewport) * 2.0f - glm::vec2(1.0f);
    float halfH =
        orthographic ? orthographicSize : viewport.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    float halfW = halfH * Aspect();
    glm::vec4 local(ndc.x * halfW, ndc.y * halfH, viewport.z, 1.0f);
    return glm::vec3(CameraToWorldMatrix() * local);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 local(WorldToCameraMatrix() * glm::vec4(world, 1.0f));
    float halfH =
        orthographic ? orthographicSize : local.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    float halfW = halfH * Aspect();
    // In perspective, a point level with the camera has no extent to divide by and lands at the
    // centre, 0.5.
    glm::vec2 ndc(halfW != 0.0f ? local.x / halfW : 0.0f, halfH != 0.0f ? local.y / halfH : 0.0f);
    return glm::vec3((ndc + glm::vec2(1.0f)) * 0.5f, local.z);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    glm::vec2 px = PixelSize();
    return ViewportToWorldPoint(glm::vec3(screen.x / px.x, screen.y / px.y, screen.z));
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    glm::vec2 px = PixelSize();
    return glm::vec3(v.x * px.x, v.y * px.y, v.z);
}

}  // namespace engine
