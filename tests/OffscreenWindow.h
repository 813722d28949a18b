#pragma once
// The window every pixel test draws into: offscreen, of the size asked for. Null, with the
// reason in error, on a machine without offscreen GL; the test then skips.
#include <memory>
#include <string>

#include "engine/platform/Window.h"

inline std::shared_ptr<engine::Window> OpenOffscreenWindow(
    int width, int height, std::string& error,
    engine::Multisampling multisampling = engine::Multisampling::ByRenderer) {
    return engine::Window::OpenOffscreen(width, height, error, multisampling);
}
