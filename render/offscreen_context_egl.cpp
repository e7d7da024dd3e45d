// Offscreen context on Mesa's surfaceless EGL platform: a pbuffer, no display server needed.
// Desktop GL is bound through glvnd, so the same binary can also draw through GLX.
#include "offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

struct OffscreenContext::Platform
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

void OffscreenContext::create()
{
    platform = new Platform;

    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        failure = "EGL has no eglGetPlatformDisplayEXT";
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        failure = "cannot initialise Mesa's surfaceless EGL platform";
        return;
    }
    platform->display = display;

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        failure = "no RGBA pbuffer configuration for desktop OpenGL";
        return;
    }

    const EGLint surfaceAttributes[] = { EGL_WIDTH, bufferWidth, EGL_HEIGHT, bufferHeight, EGL_NONE };
    platform->surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (platform->surface == EGL_NO_SURFACE) {
        failure = "cannot create a pbuffer of that size";
        return;
    }

    eglBindAPI(EGL_OPENGL_API);
    platform->context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (platform->context == EGL_NO_CONTEXT
        || !eglMakeCurrent(display, platform->surface, platform->surface, platform->context)) {
        failure = "cannot create or make current an OpenGL context";
        return;
    }
}

void OffscreenContext::destroy()
{
    if (!platform)
        return;
    if (platform->display != EGL_NO_DISPLAY) {
        eglMakeCurrent(platform->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (platform->context != EGL_NO_CONTEXT)
            eglDestroyContext(platform->display, platform->context);
        if (platform->surface != EGL_NO_SURFACE)
            eglDestroySurface(platform->display, platform->surface);
        // The display is the process's one surfaceless display and stays initialised:
        // terminating it would unload Mesa's driver, only for the next context to load it again.
        eglReleaseThread();
    }
    delete platform;
    platform = nullptr;
}
