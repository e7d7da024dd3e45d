#include "x11_image.h"

#include "xrgb_pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>


#include <cstring>

namespace {

bool attachFailed = false;

int noteAttachFailure(Display *, XErrorEvent *)
{
    attachFailed = true;
    return 0;
}

// A level scaled to a channel of the mask's width, at the mask's place.
unsigned long channel(unsigned level, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long most = mask >> shift;
    return ((level * most + 127) / 255) << shift;
}

bool hostIsLsbFirst()
{
    const std::uint16_t one = 1;
    std::uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

unsigned long swapped(unsigned long value, int bytes)
{
    unsigned long result = 0;
    for (int i = 0; i < bytes; ++i)
        result |= ((value >> (8 * i)) & 0xff) << (8 * (bytes - 1 - i));
    return result;
}

} // namespace

X11Image::X11Image(Display *display, Window window, const XVisualInfo &visual, Colormap colormap, int width,
                   int height)
    : display(display), window(window)
{
    gc = XCreateGC(display, window, 0, nullptr);
    if (XShmQueryExtension(display)) {
        image = XShmCreateImage(display, visual.visual, static_cast<unsigned>(visual.depth), ZPixmap, nullptr,
                                &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image) {
            segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                                   IPC_CREAT | 0600);
            void *memory = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void *>(-1);
            if (memory != reinterpret_cast<void *>(-1)) {
                segment.shmaddr = image->data = static_cast<char *>(memory);
                segment.readOnly = False;
                // A server that cannot reach our memory refuses the segment with an error.
                XSync(display, False);
                attachFailed = false;
                XErrorHandler previous = XSetErrorHandler(noteAttachFailure);
                attached = XShmAttach(display, &segment) && (XSync(display, False), !attachFailed);
                XSetErrorHandler(previous);
            }
            // Gone once both sides have detached.
            if (segment.shmid >= 0)
                shmctl(segment.shmid, IPC_RMID, nullptr);
            if (!attached) {
                if (segment.shmaddr)
                    shmdt(segment.shmaddr);
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
                segment = {};
            }
        }
    }
    if (!image) {
        image = XCreateImage(display, visual.visual, static_cast<unsigned>(visual.depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (image) {
            image->data = static_cast<char *>(std::calloc(static_cast<size_t>(image->bytes_per_line), image->height));
            if (!image->data) {
                XDestroyImage(image);
                image = nullptr;
            }
        }
    }
    makePixels(visual, colormap);
}

X11Image::~X11Image()
{
    if (attached) {
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
        image->data = nullptr;
    }
    if (image)
        XDestroyImage(image);  // frees calloc's data too
    if (!allocated.empty())
        XFreeColors(display, allocatedIn, allocated.data(), static_cast<int>(allocated.size()), 0);
    XFreeGC(display, gc);
}

void X11Image::makePixels(const XVisualInfo &visual, Colormap colormap)
{
    if (visual.c_class == TrueColor || visual.c_class == DirectColor) {
        // The bits of the depth that no colour uses are a 32-bit visual's alpha: all set, opaque,
        // where a compositing desktop would otherwise show the picture as transparent.
        const unsigned long depthBits = visual.depth >= 32 ? 0xffffffffUL : (1UL << visual.depth) - 1;
        const unsigned long opaque = depthBits & ~(visual.red_mask | visual.green_mask | visual.blue_mask);
        for (unsigned level = 0; level < 256; ++level)
            pixels[level] = opaque | channel(level, visual.red_mask) | channel(level, visual.green_mask)
                | channel(level, visual.blue_mask);
    } else {
        // Colours of one's own in a colormap that may run out: a level then shows as the
        // nearest grey that could be had (black at worst).
        allocatedIn = colormap;
        bool had[256] = {};
        for (unsigned level = 0; level < 256; ++level) {
            XColor grey = {};
            grey.red = grey.green = grey.blue = static_cast<unsigned short>(level * 257);
            grey.flags = DoRed | DoGreen | DoBlue;
            if (XAllocColor(display, colormap, &grey)) {
                allocated.push_back(grey.pixel);
                pixels[level] = grey.pixel;
                had[level] = true;
            }
        }
        for (int level = 0; level < 256; ++level) {
            if (had[level])
                continue;
            pixels[level] = BlackPixel(display, visual.screen);
            for (int distance = 1; distance < 256; ++distance) {
                if (level - distance >= 0 && had[level - distance]) {
                    pixels[level] = pixels[level - distance];
                    break;
                }
                if (level + distance < 256 && had[level + distance]) {
                    pixels[level] = pixels[level + distance];
                    break;
                }
            }
        }
    }
    if (!image)
        return;
    const int bytes = image->bits_per_pixel / 8;
    const bool lsbFirst = image->byte_order == LSBFirst;
    if ((bytes == 2 || bytes == 4) && lsbFirst != hostIsLsbFirst()) {
        for (unsigned long &pixel : pixels)
            pixel = swapped(pixel, bytes);
    }
    // The common case, 24 or 32 bits with the level in each byte of colour and above them nothing
    // or opaque alpha, is widened sixteen pixels at a time.
    greyIsEveryChannel = bytes == 4 && (pixels[0] == 0 || pixels[0] == 0xff000000UL);
    top = static_cast<std::uint8_t>(pixels[0] >> 24);
    for (unsigned level = 0; level < 256 && greyIsEveryChannel; ++level)
        greyIsEveryChannel = pixels[level] == (pixels[0] | level * 0x010101u);
}

void X11Image::convert(const GreyImage &picture, const PixelRect &rect)
{
    for (int y = rect.y0; y < rect.y1; ++y) {
        const std::uint8_t *from = picture.row(y) + rect.x0;
        char *to = image->data + static_cast<long>(y) * image->bytes_per_line;
        switch (image->bits_per_pixel) {
        case 32: {
            std::uint32_t *out = reinterpret_cast<std::uint32_t *>(to) + rect.x0;
            if (greyIsEveryChannel) {
                widenToXrgb(from, out, rect.width(), top);
            } else {
                for (int i = 0; i < rect.width(); ++i)
                    out[i] = static_cast<std::uint32_t>(pixels[from[i]]);
            }
            break;
        }
        case 16: {
            std::uint16_t *out = reinterpret_cast<std::uint16_t *>(to) + rect.x0;
            for (int i = 0; i < rect.width(); ++i)
                out[i] = static_cast<std::uint16_t>(pixels[from[i]]);
            break;
        }
        case 8:
            for (int i = 0; i < rect.width(); ++i)
                to[rect.x0 + i] = static_cast<char>(pixels[from[i]]);
            break;
        default:
            // Formats without a plain word per pixel (24 bits packed, 1 or 4 bits): Xlib's own
            // way, which takes the pixel value in host order.
            for (int i = 0; i < rect.width(); ++i)
                XPutPixel(image, rect.x0 + i, y, pixels[from[i]]);
            break;
        }
    }
}

void X11Image::put(const GreyImage &picture, const std::vector<PixelRect> &rectangles, bool banded)
{
    // One request for them all: the rectangles become the clip of a put of their bounding box,
    // which costs the server far less than a request each.
    const PixelRect all{ 0, 0, std::min(picture.width, image->width), std::min(picture.height, image->height) };
    clip.clear();
    PixelRect box{ all.x1, all.y1, 0, 0 };
    for (const PixelRect &wanted : rectangles) {
        const PixelRect rect = wanted.intersected(all);
        if (rect.empty())
            continue;
        convert(picture, rect);
        clip.push_back({ static_cast<short>(rect.x0), static_cast<short>(rect.y0), static_cast<unsigned short>(rect.width()),
                         static_cast<unsigned short>(rect.height()) });
        box = { std::min(box.x0, rect.x0), std::min(box.y0, rect.y0), std::max(box.x1, rect.x1), std::max(box.y1, rect.y1) };
    }
    if (clip.empty())
        return;
    finishWideningToXrgb();
    XSetClipRectangles(display, gc, 0, 0, clip.data(), static_cast<int>(clip.size()), banded ? YXBanded : Unsorted);
    const auto w = static_cast<unsigned>(box.width());
    const auto h = static_cast<unsigned>(box.height());
    if (attached)
        XShmPutImage(display, window, gc, image, box.x0, box.y0, box.x0, box.y0, w, h, False);
    else
        XPutImage(display, window, gc, image, box.x0, box.y0, box.x0, box.y0, w, h);
}
