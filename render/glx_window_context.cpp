// GLX is reached through glvnd, so this binary can also use EGL for its offscreen snapshots.
#include "glx_window_context.h"

namespace {

// A failed query reads as 0, the same as an attribute that is really 0, so visualSuits rejects a
// visual whose queries fail. leanVisual therefore asks visualSuits before hasOnlyColourBuffers,
// where 0 counts as a pass.
int attribute(Display *display, const XVisualInfo &visual, int name)
{
    int value = 0;
    if (glXGetConfig(display, const_cast<XVisualInfo *>(&visual), name, &value) != 0)
        return 0;
    return value;
}

} // namespace

bool GlxWindowContext::visualSuits(Display *display, const XVisualInfo &visual)
{
    // Level 0 is the main plane, not an overlay or underlay. The colour sizes are minimums, so a
    // visual with 10 bits a channel passes too.
    return attribute(display, visual, GLX_USE_GL)
        && attribute(display, visual, GLX_RGBA)
        && attribute(display, visual, GLX_DOUBLEBUFFER)
        && attribute(display, visual, GLX_LEVEL) == 0
        && attribute(display, visual, GLX_RED_SIZE) >= 8
        && attribute(display, visual, GLX_GREEN_SIZE) >= 8
        && attribute(display, visual, GLX_BLUE_SIZE) >= 8;
}

// Nothing is drawn with depth, stencil or accumulation; a software renderer would still clear a
// depth buffer on every frame, at about the cost of the colour clear.
bool GlxWindowContext::hasOnlyColourBuffers(Display *display, const XVisualInfo &visual)
{
    for (int name : { GLX_DEPTH_SIZE, GLX_STENCIL_SIZE, GLX_ACCUM_RED_SIZE, GLX_ACCUM_GREEN_SIZE,
                      GLX_ACCUM_BLUE_SIZE, GLX_ACCUM_ALPHA_SIZE, GLX_AUX_BUFFERS, GLX_SAMPLES }) {
        if (attribute(display, visual, name) != 0)
            return false;
    }
    return true;
}

namespace {

// The first visual of the screen that suits, has only colour buffers and matches the default
// visual's class and depth, the default one first.
bool leanVisual(Display *display, int screen, XVisualInfo &visual)
{
    // With VisualScreenMask alone only the screen field is compared, so this fetches every visual
    // of the screen.
    XVisualInfo wanted = {};
    wanted.screen = screen;
    int count = 0;
    XVisualInfo *found = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    if (!found)
        return false;
    const VisualID defaultId = XVisualIDFromVisual(DefaultVisual(display, screen));
    const XVisualInfo *byDefault = nullptr;
    for (int i = 0; i < count && !byDefault; ++i) {
        if (found[i].visualid == defaultId)
            byDefault = &found[i];
    }
    const XVisualInfo *chosen = nullptr;
    if (byDefault) {
        // The class and depth comparisons come first and spare the GLX queries for visuals that
        // cannot match. With a default depth of 24, for example, a visual of depth 32 is dropped
        // here.
        auto suits = [&](const XVisualInfo &candidate) {
            return candidate.c_class == byDefault->c_class && candidate.depth == byDefault->depth
                && GlxWindowContext::visualSuits(display, candidate)
                && GlxWindowContext::hasOnlyColourBuffers(display, candidate);
        };
        if (suits(*byDefault))
            chosen = byDefault;
        // Runs only when the default visual did not suit; the first match in the server's order
        // wins.
        for (int i = 0; i < count && !chosen; ++i) {
            if (suits(found[i]))
                chosen = &found[i];
        }
    }
    const bool lean = chosen != nullptr;
    // chosen points into the array found, so the visual is copied out before XFree.
    if (lean)
        visual = *chosen;
    XFree(found);
    return lean;
}

} // namespace

// Tries three sources in turn, each less strict about extra buffers or about matching the default
// visual. The caller's visual is written only when the result is true.
bool GlxWindowContext::chooseVisual(Display *display, int screen, XVisualInfo &visual)
{
    if (leanVisual(display, screen, visual))
        return true;

    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    wanted.screen = screen;
    int count = 0;
    // Id and screen together name one visual, so found[0] is the default one. It is tested again
    // without hasOnlyColourBuffers, so a default visual with, say, a depth buffer is accepted
    // here.
    XVisualInfo *found = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count);
    bool ok = found && count > 0 && visualSuits(display, found[0]);
    if (ok)
        visual = found[0];
    if (found)
        XFree(found);
    if (ok)
        return true;

    int attributes[] = { GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    XVisualInfo *chosen = glXChooseVisual(display, screen, attributes);
    if (!chosen)
        return false;
    visual = *chosen;
    XFree(chosen);
    return true;
}

// The window must have been created with a compatible visual, or the context cannot be made
// current on it. The display and the window stay the caller's and must outlive this object.
GlxWindowContext::GlxWindowContext(Display *display, Window window, const XVisualInfo &visual)
    : display(display), window(window)
{
    context = glXCreateContext(display, const_cast<XVisualInfo *>(&visual), nullptr, True);
    if (!context) {
        error = "cannot create a GLX context for the window";
        return;
    }
    if (!glXMakeCurrent(display, window, context)) {
        error = "cannot make the GLX context current on the window";
        // Resetting context to null makes the destructor return early, so it neither deletes the
        // context twice nor releases another one that is current on the thread.
        glXDestroyContext(display, context);
        context = nullptr;
    }
}

GlxWindowContext::~GlxWindowContext()
{
    if (!context)
        return;
    // GLX puts off deleting a context that is still current, so it is released first.
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
}

void GlxWindowContext::swapBuffers()
{
    // The back buffer's contents are undefined after the swap, so the next frame has to be drawn
    // whole.
    glXSwapBuffers(display, window);
}
