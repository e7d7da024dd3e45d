#ifndef ORRERY_TESTS_WINDOW_LEVELS_H
#define ORRERY_TESTS_WINDOW_LEVELS_H

#include "grey_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

// The window's pixels as levels: the red of each pixel's colour in the window's colormap.
inline GreyImage readWindow(Display *display, Window window, int width, int height)
{
    GreyImage levels(width, height);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return GreyImage();
    std::vector<XColor> colours(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            colours[static_cast<size_t>(y) * width + x].pixel = XGetPixel(image, x, y);
    }
    XDestroyImage(image);
    XQueryColors(display, attributes.colormap, colours.data(), static_cast<int>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        levels.pixels[i] = static_cast<std::uint8_t>(colours[i].red >> 8);
    return levels;
}

// Pixels of a window whose bits above its visual's colours are not all set: on a 32-bit visual,
// those a compositing desktop would show as not opaque. 0 on visuals of 24 bits or fewer.
inline long notOpaquePixels(Display *display, Window window, int width, int height)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    if (attributes.depth < 32)
        return 0;
    const unsigned long colours = attributes.visual->red_mask | attributes.visual->green_mask | attributes.visual->blue_mask;
    const unsigned long alpha = 0xffffffffUL & ~colours;
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            count += (XGetPixel(image, x, y) & alpha) != alpha;
    }
    XDestroyImage(image);
    return count;
}

#endif
