// A Wayland client that the watcher's tests drive under KWin, one command a line on standard
// input, each answered with "done" on standard output once the compositor has it:
//   key CODE      presses and releases the evdev key CODE (30 is A), through KWin's
//                 org_kde_kwin_fake_input (KWin offers it with KWIN_WAYLAND_NO_PERMISSION_CHECKS)
//   inhibit       maps a small window and holds zwp_idle_inhibit_v1 on it, as a video player does
//   uninhibit     lets the inhibitor go; the window stays
// It prints "ready" once connected. Fake input's devices live as long as the connection, so one
// client serves a whole test.
#define _GNU_SOURCE  // memfd_create
#include "fake-input-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

// The five protocol globals are bound by the registry callback during main's first round trip. Any
// still NULL after it was not offered in a usable version, and main exits before using them.
static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct xdg_wm_base *wm_base;
static struct zwp_idle_inhibit_manager_v1 *inhibit_manager;
static struct org_kde_kwin_fake_input *fake_input;
// Created by the first inhibit and kept until exit, so later inhibits reuse the window.
static struct wl_surface *surface;
// NULL while no inhibitor is held, which is how run refuses an uninhibit that has nothing to
// release.
static struct zwp_idle_inhibitor_v1 *inhibitor;
static int configured;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    // A bind may not ask for more than the advertised version; 1 is always available. Fake input
    // needs version 4 for keyboard_key, so an older one is passed over and stays NULL.
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    else if (strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        inhibit_manager = wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1);
    else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static void ping(void *data, struct xdg_wm_base *base, uint32_t serial)
{
    (void)data;
    // A client that leaves pings unanswered may be treated as hung. This runs only while events
    // are dispatched, so main polls the display as well as standard input.
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {ping};

static void surface_configure(void *data, struct xdg_surface *shell_surface, uint32_t serial)
{
    (void)data;
    // The configure has to be acknowledged before the commit that attaches the first buffer.
    xdg_surface_ack_configure(shell_surface, serial);
    configured = 1;
}

static const struct xdg_surface_listener surface_listener = {surface_configure};

// A 64x64 grey window, so that the compositor shows the surface the inhibitor is on.
static int map_window(struct wl_display *display)
{
    // Four bytes a pixel: the stride is 64 * 4 = 256 and the size 256 * 64 = 16384 bytes.
    const int side = 64, stride = side * 4, size = stride * side;
    int fd = memfd_create("desktop-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return 0;
    void *pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return 0;
    // Every byte is 0x80, so red, green and blue are equal and byte order doesn't matter.
    memset(pixels, 0x80, size);
    munmap(pixels, size);
    struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, side, side, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was queued, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);

    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface *shell_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(shell_surface, &surface_listener, NULL);
    struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(shell_surface);
    xdg_toplevel_set_title(toplevel, "inhibitor");
    // This first commit carries no buffer: it asks for the initial configure, and xdg-shell makes
    // attaching one earlier a protocol error.
    wl_surface_commit(surface);
    // The flag is set by surface_configure, which runs inside this dispatch.
    while (!configured) {
        if (wl_display_dispatch(display) < 0)
            return 0;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_commit(surface);
    return 1;
}

// Returns 1 once the compositor has handled the command. On 0, main exits with status 1 and prints
// no "done".
static int run(struct wl_display *display, const char *line)
{
    unsigned code;
    if (sscanf(line, "key %u", &code) == 1) {
        org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (strcmp(line, "inhibit\n") == 0) {
        if (!surface && !map_window(display))
            return 0;
        inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
        wl_surface_commit(surface);
    } else if (strcmp(line, "uninhibit\n") == 0 && inhibitor) {
        zwp_idle_inhibitor_v1_destroy(inhibitor);
        inhibitor = NULL;
        wl_surface_commit(surface);
    } else {
        // An uninhibit with no inhibitor held ends here too.
        fprintf(stderr, "unknown command: %s", line);
        return 0;
    }
    // The compositor answers a round trip only after the requests sent before it, which is what
    // lets "done" mean that the command has arrived.
    return wl_display_roundtrip(display) >= 0;
}

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    // The registry's announcements all arrive before this returns, so the check below sees the
    // complete set.
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base || !inhibit_manager || !fake_input) {
        fprintf(stderr, "the compositor lacks one of wl_compositor, wl_shm, xdg_wm_base, "
                        "zwp_idle_inhibit_manager_v1, org_kde_kwin_fake_input v4\n");
        return 1;
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    // Fake input takes keys only from a client that has authenticated, so this precedes "ready".
    org_kde_kwin_fake_input_authenticate(fake_input, "orrery tests", "keys for the saver");
    wl_display_roundtrip(display);
    printf("ready\n");
    // Standard output is fully buffered when it is a pipe, so without a flush the driver would
    // wait forever.
    fflush(stdout);

    // fgets keeps the newline, which is why run compares with "inhibit\n".
    char line[256];
    for (;;) {
        struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // Requests such as pong are only queued, so they must go out before poll blocks without a
        // time limit.
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0)
            return 1;
        // Any event counts, hang-ups included, so a lost compositor makes the dispatch fail and
        // ends the client.
        if (fds[0].revents && wl_display_dispatch(display) < 0)
            return 1;
        if (fds[1].revents) {
            // End of input is the normal way to stop and gives status 0.
            if (!fgets(line, sizeof line, stdin))
                return 0;
            if (!run(display, line))
                return 1;
            printf("done\n");
            fflush(stdout);
        }
    }
}
