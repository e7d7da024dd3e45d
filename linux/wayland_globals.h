#ifndef ORRERY_LINUX_WAYLAND_GLOBALS_H
#define ORRERY_LINUX_WAYLAND_GLOBALS_H

struct wl_compositor;
struct wl_shm;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_wm_base;

// The compositor's globals that the saver's surfaces are made with. The last two are optional:
// without them a fractional scale is shown at the next integer scale.
struct WaylandGlobals
{
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wmBase = nullptr;
    wp_viewporter *viewporter = nullptr;
    wp_fractional_scale_manager_v1 *fractionalScale = nullptr;
};

#endif
