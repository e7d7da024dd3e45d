#ifndef ORRERY_EGL_WINDOW_CONTEXT_H
#define ORRERY_EGL_WINDOW_CONTEXT_H

#include <EGL/egl.h>

#include <string>

struct wl_display;
struct wl_egl_window;

// One desktop OpenGL context through EGL on a Wayland display, shared by the window surfaces of
// all the saver's toplevels: opaque RGB with 8 bits a channel and no other buffers. A surface is
// made current before anything is drawn into it or a scene is built for it; the destructor
// releases the context from the thread and then deletes it.
class EglWindowContext
{
public:
    explicit EglWindowContext(wl_display *display);
    ~EglWindowContext();
    EglWindowContext(const EglWindowContext &) = delete;
    EglWindowContext &operator=(const EglWindowContext &) = delete;

    bool isValid() const { return error.empty(); }
    const std::string &errorText() const { return error; }

    // EGL_NO_SURFACE when EGL refuses the window; otherwise current, with a swap interval of 0.
    EGLSurface createSurface(wl_egl_window *window);
    // Releases the context first when the surface is the current one.
    void destroySurface(EGLSurface surface);
    bool makeCurrent(EGLSurface surface);
    // Never waits for the compositor: the saver's frame clock and frame callbacks pace it.
    void swapBuffers(EGLSurface surface);

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface current = EGL_NO_SURFACE;
    std::string error;
};

#endif
