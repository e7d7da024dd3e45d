#ifndef ORRERY_LINUX_WAYLAND_OUTPUT_H
#define ORRERY_LINUX_WAYLAND_OUTPUT_H

#include <cstdint>
#include <functional>

struct wl_output;
struct wl_output_listener;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_output_v1_listener;

// One of the compositor's outputs as the saver sees it: the pixel size of its current mode, its
// integer scale and, where the compositor has xdg-output, its size in the compositor's
// coordinates, all as of its last done event, which is when the owner hears of a change.
class WaylandOutput
{
public:
    // Takes the output, bound at version 2 or later (scale and done); name is its registry name.
    WaylandOutput(wl_output *output, uint32_t name, std::function<void(WaylandOutput &)> done);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput &) = delete;
    WaylandOutput &operator=(const WaylandOutput &) = delete;

    // The saver's WaylandOutput of an output it bound (a surface's enter names one).
    static WaylandOutput *of(wl_output *output);

    // Asks the compositor for the output's logical size as well.
    void describeLogically(zxdg_output_manager_v1 *manager);

    wl_output *output() const { return proxy; }
    uint32_t name() const { return registryName; }
    int pixelWidth() const { return width; }
    int pixelHeight() const { return height; }
    int scale() const { return currentScale; }
    // 0 x 0 until the compositor has told it.
    int logicalWidth() const { return logicalSize.width; }
    int logicalHeight() const { return logicalSize.height; }
    // False until the first done: before it the output is not described.
    bool described() const { return isDescribed; }

private:
    static const wl_output_listener listener;
    static const zxdg_output_v1_listener logicalListener;

    struct Size
    {
        int width = 0;
        int height = 0;
    };
    void applyPending();

    wl_output *proxy;
    zxdg_output_v1 *logical = nullptr;
    uint32_t registryName;
    std::function<void(WaylandOutput &)> done;
    int width = 0;
    int height = 0;
    int currentScale = 1;
    int pendingWidth = 0;
    int pendingHeight = 0;
    int pendingScale = 1;
    Size logicalSize;
    Size pendingLogicalSize;
    bool isDescribed = false;
};

#endif
