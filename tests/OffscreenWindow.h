#pragma once
// The window every pixel test draws into: offscreen, of the size asked for. Null, with the
// reason in error, on a machine without offscreen GL; the test then skips.
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"

inline std::shared_ptr<engine::Window> OpenOffscreenWindow(
    int width, int height, std::string& error,
    engine::Multisampling multisampling = engine::Multisampling::ByRenderer) {
    return engine::Window::OpenOffscreen(width, height, error, multisampling);
}

// The main camera of a pixel test: orthographic, ten units in front of `at`, clearing to
// `background`; `orthographicSize` is half the view's height in world units.
inline engine::Camera& AddMainCamera(engine::Runtime& rt, glm::vec2 at, float orthographicSize,
                                     engine::Color background) {
    engine::Object& object = rt.CreateObject("Main Camera");
    object.tag = "MainCamera";
    object.GetTransform().SetPosition({at.x, at.y, -10.0f});
    engine::Camera& camera = object.AddComponent<engine::Camera>();
    camera.orthographicSize = orthographicSize;
    camera.backgroundColor = background;
    return camera;
}
