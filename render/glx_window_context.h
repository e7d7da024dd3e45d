#ifndef ORRERY_GLX_WINDOW_CONTEXT_H
#define ORRERY_GLX_WINDOW_CONTEXT_H

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

// The OpenGL context of an X window through GLX: double-buffered RGBA with 8 bits each of red,
// green and blue, current on the calling thread from construction until destruction, which
// releases it from the thread and then deletes it. Build the scene after construction and tear it
// down before destruction.
class GlxWindowContext
{
public:
    // True when windows of this visual can have such a context.
    static bool visualSuits(Display *display, const XVisualInfo &visual);
    // True when the visual has no depth, stencil, accumulation, auxiliary or multisample buffers.
    static bool hasOnlyColourBuffers(Display *display, const XVisualInfo &visual);
    // A suitable visual of the screen: one without depth, stencil, accumulation or multisample
    // buffers where the screen has one, else the default visual or the server's pick; false when
    // there is none.
    static bool chooseVisual(Display *display, int screen, XVisualInfo &visual);

    GlxWindowContext(Display *display, Window window, const XVisualInfo &visual);
    ~GlxWindowContext();
    GlxWindowContext(const GlxWindowContext &) = delete;
    GlxWindowContext &operator=(const GlxWindowContext &) = delete;

    bool isValid() const { return error.empty(); }
    const std::string &errorText() const { return error; }

    void swapBuffers();

private:
    Display *display;
    Window window;
    GLXContext context = nullptr;
    std::string error;
};

#endif
