#pragma once
// Loading the GL libraries is most of what a window costs before its first frame: the software
// rasteriser brings a whole compiler with it, tens of milliseconds to map and relocate. A window
// starts loading them on a worker while it connects to the display, so that the two overlap; the
// display library later opens the same libraries and finds them loaded. Where there is nothing
// to load ahead (another platform, a driver folder chosen by the environment), nothing happens.
#include <thread>

namespace engine {

class GlLibraryPreload {
  public:
    // Starts loading what a GL context will open: through EGL (no display) or GLX (X11).
    explicit GlLibraryPreload(bool egl);
    ~GlLibraryPreload() { Wait(); }
    GlLibraryPreload(const GlLibraryPreload&) = delete;
    GlLibraryPreload& operator=(const GlLibraryPreload&) = delete;

    // Returns once the libraries are loaded (at once when nothing was started).
    void Wait();

  private:
    std::thread worker_;
};

}  // namespace engine
