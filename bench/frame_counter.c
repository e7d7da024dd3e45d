// Preloaded into a measured program by bench/peers: counts its glXSwapBuffers (or, on Wayland,
// eglSwapBuffers) and XSync calls in a shared file, so that the frames of a program that cannot
// say how many it drew can be read from outside over an exact interval. Slot 0 holds the swaps,
// slot 1 the syncs.
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static uint64_t *counters;

static void count(int slot)
{
    if (!counters) {
        const char *path = getenv("ORRERY_FRAME_COUNTER");
        int fd = path ? open(path, O_RDWR) : -1;
        if (fd < 0)
            return;
        void *mapped = mmap(NULL, 2 * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (mapped == MAP_FAILED)
            return;
        counters = mapped;
    }
    __atomic_add_fetch(&counters[slot], 1, __ATOMIC_RELAXED);
}

void glXSwapBuffers(Display *display, GLXDrawable drawable)
{
    static void (*real)(Display *, GLXDrawable);
    if (!real)
        real = (void (*)(Display *, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    count(0);
    real(display, drawable);
}

int XSync(Display *display, Bool discard)
{
    static int (*real)(Display *, Bool);
    if (!real)
        real = (int (*)(Display *, Bool))dlsym(RTLD_NEXT, "XSync");
    count(1);
    return real(display, discard);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real)
        real = (EGLBoolean(*)(EGLDisplay, EGLSurface))dlsym(RTLD_NEXT, "eglSwapBuffers");
    count(0);
    return real(display, surface);
}
