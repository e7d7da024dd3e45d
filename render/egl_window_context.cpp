// Desktop GL is bound through glvnd, as for the offscreen snapshot context.
#include "egl_window_context.h"

#include <EGL/eglext.h>
#include <wayland-egl.h>

#include <vector>

namespace {

EGLint attribute(EGLDisplay display, EGLConfig config, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// The first of EGL's matches with 8 bits a channel and no alpha, depth or stencil: EGL lists
// 10-bit configurations first, whose anti-aliased edges would not be X11's 24-bit picture; with
// alpha the compositor would blend the picture (cleared to alpha 0) with whatever lies beneath,
// and a software renderer clears a depth buffer on every frame though nothing uses it.
bool chooseOpaqueConfig(EGLDisplay display, EGLConfig &chosen)
{
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_NONE,
    };
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count < 1)
        return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    for (EGLConfig config : configs) {
        if (attribute(display, config, EGL_RED_SIZE) == 8 && attribute(display, config, EGL_GREEN_SIZE) == 8
            && attribute(display, config, EGL_BLUE_SIZE) == 8
            && attribute(display, config, EGL_ALPHA_SIZE) == 0 && attribute(display, config, EGL_DEPTH_SIZE) == 0
            && attribute(display, config, EGL_STENCIL_SIZE) == 0 && attribute(display, config, EGL_SAMPLES) == 0) {
            chosen = config;
            return true;
        }
    }
    return false;
}

} // namespace

EglWindowContext::EglWindowContext(wl_display *wayland)
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, wayland, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        display = EGL_NO_DISPLAY;
        error = "EGL cannot use the Wayland display";
        return;
    }
    if (!chooseOpaqueConfig(display, config)) {
        error = "EGL has no opaque RGB window configuration for desktop OpenGL on the Wayland display";
        return;
    }
    if (!eglBindAPI(EGL_OPENGL_API)
        || (context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr)) == EGL_NO_CONTEXT)
        error = "EGL cannot create a desktop OpenGL context on the Wayland display";
}

EglWindowContext::~EglWindowContext()
{
    if (display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    eglTerminate(display);
    eglReleaseThread();
}

EGLSurface EglWindowContext::createSurface(wl_egl_window *window)
{
    EGLSurface surface = eglCreateWindowSurface(display, config, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
    // The interval is the surface's own, so once is enough: swaps follow the saver's clock, never
    // the compositor's refresh.
    if (surface != EGL_NO_SURFACE && makeCurrent(surface))
        eglSwapInterval(display, 0);
    return surface;
}

void EglWindowContext::destroySurface(EGLSurface surface)
{
    if (surface == EGL_NO_SURFACE)
        return;
    if (surface == current) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        current = EGL_NO_SURFACE;
    }
    eglDestroySurface(display, surface);
}

bool EglWindowContext::makeCurrent(EGLSurface surface)
{
    if (surface == current)
        return true;
    if (!eglMakeCurrent(display, surface, surface, context))
        return false;
    current = surface;
    return true;
}

void EglWindowContext::swapBuffers(EGLSurface surface)
{
    eglSwapBuffers(display, surface);
}
