#ifndef ORRERY_LINUX_WAYLAND_BUFFER_GEOMETRY_H
#define ORRERY_LINUX_WAYLAND_BUFFER_GEOMETRY_H

// The buffer a Wayland surface is drawn into, so that the compositor shows it pixel for pixel on
// a scaled output: a buffer of the output's pixels, declared with the output's integer scale, or,
// for a fractional scale, shown at the surface's size through a viewport. The world takes the
// buffer's size. Sizes are the surface's (the compositor's coordinates) unless said otherwise;
// 0 x 0 is a size the compositor left open.
struct BufferGeometry
{
    int width = 0;
    int height = 0;
    int scale = 1;          // wl_surface.set_buffer_scale
    bool viewport = false;  // a wp_viewport destination of the surface's size, buffer scale 1

    bool operator==(const BufferGeometry &other) const
    {
        return width == other.width && height == other.height && scale == other.scale && viewport == other.viewport;
    }
    bool operator!=(const BufferGeometry &other) const { return !(*this == other); }
};

// A full-screen surface on an output whose current mode is pixelWidth x pixelHeight (0 x 0 when
// it sent none) and whose wl_output.scale is outputScale, which a compositor rounds up from a
// fractional one: the buffer has the mode's pixels whenever the mode is known.
BufferGeometry fullScreenGeometry(int width, int height, int pixelWidth, int pixelHeight, int outputScale,
                                  bool viewporter);

// A window of width x height (never 0) at the integer scale of the outputs it is on, or at the
// fractional scale the compositor prefers for it (in 120ths, 0 when it named none).
BufferGeometry windowGeometry(int width, int height, int integerScale, int preferred120, bool viewporter);

#endif
