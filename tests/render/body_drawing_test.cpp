#include "render_fixture.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace {

constexpr double pi = 3.14159265358979323846;

double distanceFromCentre(int x, int y)
{
    return std::hypot(x + 0.5 - 100, y + 0.5 - 100);
}

}  // namespace

struct RingCase
{
    float radius;
    float lineWidth;  // what glLineWidth must have received
};

void PrintTo(const RingCase &c, std::ostream *out)
{
    *out << "radius " << c.radius;
}

class BodyDrawingTest : public RenderTest, public ::testing::WithParamInterface<RingCase>
{
protected:
    // A frame with one body of the given radius centred on the corner of pixel (100, 100).
    Frame drawRing(float radius)
    {
        Scene scene(size, size);
        addBody(scene, 100, 100, radius);
        scene.draw();
        return readFrame();
    }

    // Summed coverage of the whole frame per pixel of circumference: about the line's thickness.
    static double thickness(const Frame &frame, float radius)
    {
        double sum = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x)
                sum += frame.red(x, y) / 255.0;
        }
        return sum / (2 * pi * radius);
    }
};

TEST_P(BodyDrawingTest, OutlinesTheBodyWithAnAntialiasedWhiteRing)
{
    const RingCase c = GetParam();
    const Frame frame = drawRing(c.radius);

    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, c.lineWidth);

    int greyEdges = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = distanceFromCentre(x, y);
            const std::uint8_t *p = frame.pixel(x, y);
            if (d < c.radius - 2 || d > c.radius + 2) {
                EXPECT_FALSE(frame.lit(x, y)) << "pixel " << x << ", " << y << " at distance " << d;
            }
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "not white or grey at " << x << ", " << y;
            if (p[0] > 0 && p[0] < 224)
                ++greyEdges;
        }
    }
    // Smooth lines blended over black leave grey edges; without either, pixels are black or white.
    EXPECT_GT(greyEdges, 20);

    // The outline is closed: every ray from the centre crosses a bright pixel near the radius.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const double a = degrees * pi / 180;
        int brightest = 0;
        for (double r = c.radius - 2; r <= c.radius + 2; r += 0.25) {
            const int x = static_cast<int>(std::floor(100 + r * std::cos(a)));
            const int y = static_cast<int>(std::floor(100 + r * std::sin(a)));
            brightest = std::max(brightest, frame.red(x, y));
        }
        EXPECT_GE(brightest, 128) << "gap at " << degrees << " degrees";
    }
}

INSTANTIATE_TEST_SUITE_P(Radii, BodyDrawingTest,
    ::testing::Values(RingCase{10, 1.0f}, RingCase{19, 1.9f}),
    [](const ::testing::TestParamInfo<RingCase> &info) {
        return "Radius" + std::to_string(static_cast<int>(info.param.radius));
    });

TEST_F(BodyDrawingTest, LineWidthGrowsWithTheRadiusNotWithTheScale)
{
    const double thin = thickness(drawRing(10), 10);
    const double thick = thickness(drawRing(19), 19);

    // Width 1 against 1.9 pixels; the two overlapping loops blend, so the ratio falls short of 1.9.
    EXPECT_GT(thin, 0.8);
    EXPECT_LT(thin, 1.8);
    EXPECT_GT(thick / thin, 1.35);
    EXPECT_LT(thick / thin, 2.2);
}
