#ifndef ORRERY_LINUX_X11_IMAGE_H
#define ORRERY_LINUX_X11_IMAGE_H

#include "grey_image.h"
#include "pixel_rect.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

// The saver's picture on an X window: an image of the window's size in the window's own pixel
// format, into which only the changed rectangles of the picture are converted, and from which only
// they are sent. The image is shared with the X server (MIT-SHM) where the server offers that and
// can reach the memory, which a server on another machine cannot; else each rectangle travels in
// its request. Any visual works: levels become the visual's own pixels, allocated in the window's
// colormap where the visual has no fixed colours.
class X11Image
{
public:
    X11Image(Display *display, Window window, const XVisualInfo &visual, Colormap colormap, int width, int height);
    ~X11Image();
    X11Image(const X11Image &) = delete;
    X11Image &operator=(const X11Image &) = delete;

    // False when there was no memory for the image.
    bool isValid() const { return image != nullptr; }
    bool shared() const { return attached; }

    // Sends these rectangles of the picture, which has the image's size, to the window; banded:
    // they come in rows of equal height from the top, each row from the left, which spares the
    // server sorting them. With a shared image the server reads it when it handles the request:
    // sync before the next put.
    void put(const GreyImage &picture, const std::vector<PixelRect> &rectangles, bool banded = false);

private:
    void makePixels(const XVisualInfo &visual, Colormap colormap);
    void convert(const GreyImage &picture, const PixelRect &rect);

    Display *display;
    Window window;
    GC gc = nullptr;
    XImage *image = nullptr;
    XShmSegmentInfo segment = {};
    bool attached = false;
    Colormap allocatedIn = None;
    std::vector<unsigned long> allocated;  // colours to free with the image
    std::vector<XRectangle> clip;
    unsigned long pixels[256] = {};        // each level's pixel value, in the image's byte order
    bool greyIsEveryChannel = false;       // 32 bits, and level L is pixel 0xTTLLLLLL
    std::uint8_t top = 0;                  // TT: 0, or a 32-bit visual's opaque alpha
};

#endif
