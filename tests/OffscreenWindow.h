#pragma once
// The window every pixel test draws into: offscreen, of the size asked for. Null, with the
// reason in error, on a machine without offscreen GL; the test then skips.
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"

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

// A sprite of the library's, `scale` units across, at `at` on a sorting layer.
inline engine::SpriteRenderer& AddSprite(engine::Runtime& rt, const char* name, const char* sprite,
                                         const char* layer, glm::vec3 at, float scale,
                                         engine::Color color) {
    engine::Object& o = rt.CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetLocalScale(glm::vec3(scale));
    auto& sr = o.AddComponent<engine::SpriteRenderer>();
    sr.sprite = engine::SpriteLibrary::Get(sprite);
    sr.sortingLayerName = layer;
    sr.color = color;
    return sr;
}

// Undoes what a pixel test stood up: the renderer's window, the sorting layers it defined and
// the screen size the window reported.
inline void CloseOffscreenWindow(engine::Runtime& rt, std::shared_ptr<engine::Window>& window) {
    rt.Service<engine::RenderSystem>().SetBackend(nullptr);
    window.reset();
    engine::SortingLayers::Define({});
    engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}
