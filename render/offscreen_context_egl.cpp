// Offscreen context on Mesa's surfaceless EGL platform: a pbuffer, no display server needed.
// Desktop GL is bound through glvnd, so the same binary can also draw through GLX.
#include "offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

struct OffscreenContext::Impl
{
    int width = 0;
    int height = 0;
    std::string error;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

OffscreenContext::OffscreenContext(int width, int height) : impl(new Impl)
{
    impl->width = width;
    impl->height = height;

    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        impl->error = "EGL has no eglGetPlatformDisplayEXT";
        return;
    }
    impl->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (impl->display == EGL_NO_DISPLAY || !eglInitialize(impl->display, nullptr, nullptr)) {
        impl->error = "cannot initialise Mesa's surfaceless EGL platform";
        impl->display = EGL_NO_DISPLAY;
        return;
    }

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(impl->display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        impl->error = "no RGBA pbuffer configuration for desktop OpenGL";
        return;
    }

    const EGLint surfaceAttributes[] = { EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE };
    impl->surface = eglCreatePbufferSurface(impl->display, config, surfaceAttributes);
    if (impl->surface == EGL_NO_SURFACE) {
        impl->error = "cannot create a pbuffer of that size";
        return;
    }

    eglBindAPI(EGL_OPENGL_API);
    impl->context = eglCreateContext(impl->display, config, EGL_NO_CONTEXT, nullptr);
    if (impl->context == EGL_NO_CONTEXT
        || !eglMakeCurrent(impl->display, impl->surface, impl->surface, impl->context)) {
        impl->error = "cannot create or make current an OpenGL context";
        return;
    }
}

OffscreenContext::~OffscreenContext()
{
    if (impl->display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (impl->context != EGL_NO_CONTEXT)
        eglDestroyContext(impl->display, impl->context);
    if (impl->surface != EGL_NO_SURFACE)
        eglDestroySurface(impl->display, impl->surface);
    // The display is the process's one surfaceless display and stays initialised: terminating it
    // would unload Mesa's driver, only for the next context to load it again.
    eglReleaseThread();
}

bool OffscreenContext::isValid() const
{
    return impl->error.empty();
}

const std::string &OffscreenContext::error() const
{
    return impl->error;
}

int OffscreenContext::width() const
{
    return impl->width;
}

int OffscreenContext::height() const
{
    return impl->height;
}

std::vector<std::uint8_t> OffscreenContext::readPixels() const
{
    std::vector<std::uint8_t> pixels(static_cast<size_t>(impl->width) * impl->height * 4);
    if (!isValid())
        return pixels;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, impl->width, impl->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
