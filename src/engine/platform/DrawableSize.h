#pragma once
// The size of what the current GL context draws into, as the window system itself has it. SDL's
// own numbers can be wrong: a full-screen request that no window manager carries out leaves the
// window as it was, while SDL reports the display's size from then on (measured under Xvfb with
// no window manager). Kept apart because the window system's headers bring macros of their own.
#include <string_view>

namespace engine {

// False when the context's window system cannot say (then SDL's numbers are all there is).
// `videoDriver` is SDL's: on x11 the context is GLX's or EGL's, elsewhere EGL's.
bool QueryDrawableSize(std::string_view videoDriver, int& width, int& height);

}  // namespace engine
