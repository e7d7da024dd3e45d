// Preloaded into a measured program by bench/peers: counts, in a shared file, the calls that mark
// its frames, so that the frames of a program that cannot say how many it drew can be read from
// outside over an exact interval. Slot 0 holds the GL buffer swaps (the GL floor, or an older
// saver that drew with OpenGL), slot 1 XSync (the saver on X11, one a frame, and XScreenSaver's
// 2-D hacks likewise), slot 2 the listeners added to Wayland callbacks: the saver on Wayland asks
// for one frame callback with every commit (Mesa's EGL asks for more than one a swap). Slots 3 and
// 4 hold the images put to the X server (XShmPutImage, XPutImage) and their pixels; slots 5 and
// 6 the clip rectangles set on a GC (XSetClipRectangles) and theirs: the saver clips one put a
// frame to the tiles it changed, and the server copies only those.
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <wayland-client-core.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { Swaps, Syncs, WaylandCallbacks, ImagesPut, PixelsPut, ClipRectangles, ClipPixels, Slots };

static uint64_t *counters;

static void count(int slot, uint64_t amount)
{
    if (!counters) {
        const char *path = getenv("ORRERY_FRAME_COUNTER");
        int fd = path ? open(path, O_RDWR | O_NOFOLLOW) : -1;
        if (fd < 0)
            return;
        void *mapped = mmap(NULL, Slots * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (mapped == MAP_FAILED)
            return;
        counters = mapped;
    }
    __atomic_add_fetch(&counters[slot], amount, __ATOMIC_RELAXED);
}

void glXSwapBuffers(Display *display, GLXDrawable drawable)
{
    static void (*real)(Display *, GLXDrawable);
    if (!real)
        real = (void (*)(Display *, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    count(Swaps, 1);
    real(display, drawable);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real)
        real = (EGLBoolean(*)(EGLDisplay, EGLSurface))dlsym(RTLD_NEXT, "eglSwapBuffers");
    count(Swaps, 1);
    return real(display, surface);
}

int XSync(Display *display, Bool discard)
{
    static int (*real)(Display *, Bool);
    if (!real)
        real = (int (*)(Display *, Bool))dlsym(RTLD_NEXT, "XSync");
    count(Syncs, 1);
    return real(display, discard);
}

Bool XShmPutImage(Display *display, Drawable drawable, GC gc, XImage *image, int srcX, int srcY, int x, int y,
                  unsigned width, unsigned height, Bool sendEvent)
{
    static Bool (*real)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned, Bool);
    if (!real)
        real = (Bool(*)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned, Bool))dlsym(
            RTLD_NEXT, "XShmPutImage");
    count(ImagesPut, 1);
    count(PixelsPut, (uint64_t)width * height);
    return real(display, drawable, gc, image, srcX, srcY, x, y, width, height, sendEvent);
}

int XPutImage(Display *display, Drawable drawable, GC gc, XImage *image, int srcX, int srcY, int x, int y,
              unsigned width, unsigned height)
{
    static int (*real)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned);
    if (!real)
        real = (int (*)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned))dlsym(RTLD_NEXT,
                                                                                                       "XPutImage");
    count(ImagesPut, 1);
    count(PixelsPut, (uint64_t)width * height);
    return real(display, drawable, gc, image, srcX, srcY, x, y, width, height);
}

int XSetClipRectangles(Display *display, GC gc, int x, int y, XRectangle *rectangles, int n, int ordering)
{
    static int (*real)(Display *, GC, int, int, XRectangle *, int, int);
    if (!real)
        real = (int (*)(Display *, GC, int, int, XRectangle *, int, int))dlsym(RTLD_NEXT, "XSetClipRectangles");
    uint64_t pixels = 0;
    for (int i = 0; i < n; ++i)
        pixels += (uint64_t)rectangles[i].width * rectangles[i].height;
    count(ClipRectangles, (uint64_t)n);
    count(ClipPixels, pixels);
    return real(display, gc, x, y, rectangles, n, ordering);
}

// wl_callback_add_listener is inline and wl_surface_frame variadic: this is the exported call
// that every frame request passes through. Both functions come from the program's own
// libwayland-client, looked up only once it calls this, so the counter links no Wayland library
// into the X11 programs it is preloaded into.
int wl_proxy_add_listener(struct wl_proxy *proxy, void (**implementation)(void), void *data)
{
    static int (*real)(struct wl_proxy *, void (**)(void), void *);
    static const char *(*classOf)(struct wl_proxy *);
    if (!real) {
        real = (int (*)(struct wl_proxy *, void (**)(void), void *))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
        classOf = (const char *(*)(struct wl_proxy *))dlsym(RTLD_NEXT, "wl_proxy_get_class");
    }
    if (classOf && strcmp(classOf(proxy), "wl_callback") == 0)
        count(WaylandCallbacks, 1);
    return real(proxy, implementation, data);
}
