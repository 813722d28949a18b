/*
 * Asks GLX when the driver is x11 and a GLX context is current, and EGL otherwise; width and
 * height are written only on success, so the caller's values survive a false return.
 */
#include "engine/platform/DrawableSize.h"

#include <epoxy/egl.h>
#if defined(__linux__)
#include <epoxy/glx.h>
#endif

namespace engine {
namespace {

bool QueryEgl(int& width, int& height) {
    // The library check comes first because epoxy aborts when an EGL function is called and the
    // library cannot be loaded.
    if (!epoxy_has_egl() || eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint w = 0;
    EGLint h = 0;
    if (eglQuerySurface(display, surface, EGL_WIDTH, &w) != EGL_TRUE ||
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) != EGL_TRUE || w <= 0 || h <= 0) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace

bool QueryDrawableSize(std::string_view videoDriver, int& width, int& height) {
#if defined(__linux__)
    if (videoDriver == "x11" && glXGetCurrentContext() != nullptr) {
        Display* display = glXGetCurrentDisplay();
        GLXDrawable drawable = glXGetCurrentDrawable();
        if (display == nullptr || drawable == 0) return false;
        unsigned int w = 0;
        unsigned int h = 0;
        // glXQueryDrawable returns no status, so a size still at its initial 0 is how a failed
        // query shows.
        glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
        glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
        if (w == 0 || h == 0) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
#else
    (void)videoDriver;
#endif
    return QueryEgl(width, height);
}

}  // namespace engine
