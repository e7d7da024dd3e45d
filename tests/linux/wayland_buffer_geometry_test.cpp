#include "wayland_buffer_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

// Where GoogleTest finds it for a failure's message.
static std::ostream &operator<<(std::ostream &out, const BufferGeometry &g)
{
    return out << g.width << "x" << g.height << " scale " << g.scale << (g.viewport ? " viewport" : "");
}

namespace {

struct FullScreenCase
{
    const char *what;
    int width, height;            // the configure's, 0 x 0 when left open
    int pixelWidth, pixelHeight;  // the output's mode
    int outputScale;
    bool viewporter;
    BufferGeometry wanted;
};

// The buffer has the output's pixels in every case but the last two: without a mode to go by,
// and at a fractional scale where no viewport can show a buffer of the output's pixels.
const FullScreenCase fullScreenCases[] = {
    { "scale 1", 1280, 720, 1280, 720, 1, true, { 1280, 720, 1, false } },
    { "scale 2", 640, 360, 1280, 720, 2, true, { 1280, 720, 2, false } },
    { "scale 3", 800, 600, 2400, 1800, 3, false, { 2400, 1800, 3, false } },
    { "scale 2, first configure leaves the size open", 0, 0, 1280, 720, 2, true, { 1280, 720, 2, false } },
    { "scale 2 not dividing the mode, size open", 0, 0, 1281, 720, 2, true, { 1281, 720, 1, false } },
    { "1.5, rounded up to 2", 960, 600, 1440, 900, 2, true, { 1440, 900, 1, true } },
    { "1.25, rounded up to 2", 1536, 864, 1920, 1080, 2, true, { 1920, 1080, 1, true } },
    { "1.5, first configure leaves the size open", 0, 0, 1440, 900, 2, true, { 1440, 900, 2, false } },
    { "1.5 without a viewporter: the next integer scale", 960, 600, 1440, 900, 2, false, { 1920, 1200, 2, false } },
    { "no mode", 640, 360, 0, 0, 2, true, { 1280, 720, 2, false } },
};

TEST(WaylandBufferGeometry, FullScreenBufferHasTheOutputsPixels)
{
    for (const FullScreenCase &c : fullScreenCases) {
        EXPECT_EQ(fullScreenGeometry(c.width, c.height, c.pixelWidth, c.pixelHeight, c.outputScale, c.viewporter),
                  c.wanted)
            << c.what;
    }
}

struct WindowCase
{
    const char *what;
    int width, height;
    int integerScale;
    int preferred120;
    bool viewporter;
    BufferGeometry wanted;
};

const WindowCase windowCases[] = {
    { "scale 1", 500, 300, 1, 0, true, { 500, 300, 1, false } },
    { "scale 2", 500, 300, 2, 0, true, { 1000, 600, 2, false } },
    { "fractional 1.5", 500, 300, 2, 180, true, { 750, 450, 1, true } },
    { "fractional 1.25, rounded half away from zero", 502, 301, 2, 150, true, { 628, 376, 1, true } },
    { "a fractional 2 is the integer scale 2", 500, 300, 1, 240, true, { 1000, 600, 2, false } },
    { "fractional without a viewporter: the integer scale", 500, 300, 2, 180, false, { 1000, 600, 2, false } },
};

TEST(WaylandBufferGeometry, WindowBufferFollowsTheScale)
{
    for (const WindowCase &c : windowCases) {
        EXPECT_EQ(windowGeometry(c.width, c.height, c.integerScale, c.preferred120, c.viewporter), c.wanted) << c.what;
    }
}

} // namespace
