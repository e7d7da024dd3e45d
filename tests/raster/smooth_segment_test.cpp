#include "smooth_segment.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Segment
{
    float x0, y0, x1, y1, width;
};

// Segments like an outline's, at random places, lengths, directions and widths, some across the
// image's right edge, where the vector kernels leave the last columns to the scalar one.
std::vector<Segment> randomSegments(int count, int width, int height)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i) {
        const float x = i % 5 == 0 ? width - 2 * unit(random) : width * unit(random);
        const float y = height * unit(random);
        const float angle = 6.2831853f * unit(random);
        const float length = 0.3f + 4.0f * unit(random);
        const float lineWidth = (10 + static_cast<int>(random() % 10)) * 0.1f;
        segments.push_back({ x, y, x + length * std::cos(angle), y + length * std::sin(angle), lineWidth });
    }
    return segments;
}

GreyImage drawn(const std::vector<Segment> &segments, int width, int height, const PixelRect &clip)
{
    GreyImage image(width, height);
    for (const Segment &s : segments)
        drawSmoothSegment(image, clip, SmoothSegment(s.x0, s.y0, s.x1, s.y1, s.width));
    return image;
}

} // namespace

TEST(SmoothSegment, EveryKernelGivesTheSameLevels)
{
    const auto segments = randomSegments(3000, 203, 97);
    const PixelRect all{ 0, 0, 203, 97 };
    limitSegmentKernels(1);
    const GreyImage scalar = drawn(segments, 203, 97, all);
    for (int columns : { 4, 8 }) {
        limitSegmentKernels(columns);
        EXPECT_TRUE(drawn(segments, 203, 97, all).pixels == scalar.pixels) << columns << " columns at a time";
    }
    limitSegmentKernels(8);
    long lit = 0;
    for (std::uint8_t level : scalar.pixels)
        lit += level != 0;
    EXPECT_GT(lit, 1000);
}

TEST(SmoothSegment, ChangesNoPixelOutsideItsClip)
{
    const auto segments = randomSegments(500, 64, 64);
    const PixelRect clip{ 16, 8, 40, 50 };
    for (int columns : { 1, 4, 8 }) {
        limitSegmentKernels(columns);
        const GreyImage image = drawn(segments, 64, 64, clip);
        long inside = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool in = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
                if (!in) {
                    ASSERT_EQ(image.at(x, y), 0) << columns << " columns: (" << x << ", " << y << ")";
                }
                inside += in && image.at(x, y) != 0;
            }
        }
        EXPECT_GT(inside, 100) << columns;
    }
    limitSegmentKernels(8);
}

TEST(SmoothSegment, CoverageFallsOffLinearlyToTheQuadsEdges)
{
    // A vertical segment of width 1 at x = 10.25 from y = 10 to 14: a pixel's coverage is 1 less
    // its centre's distance across (0.25 for column 10, 0.75 for column 9, over 1 beyond), times,
    // along, half a pixel of fade past each end (rows 10 to 13 are whole, 9 and 14 reach 0).
    // 0.75 and 0.25 of 255 round to 191 and 64.
    const struct
    {
        int x, y, level;
    } expected[] = { { 10, 12, 191 }, { 9, 12, 64 }, { 11, 12, 0 }, { 8, 12, 0 },
                     { 10, 10, 191 }, { 10, 13, 191 }, { 10, 9, 0 }, { 10, 14, 0 } };
    GreyImage image(32, 32);
    drawSmoothSegment(image, { 0, 0, 32, 32 }, SmoothSegment(10.25f, 10.0f, 10.25f, 14.0f, 1.0f));
    for (const auto &e : expected)
        EXPECT_EQ(image.at(e.x, e.y), e.level) << "(" << e.x << ", " << e.y << ")";
    // A second pass blends over the first: 191 + 191 * (255 - 191) / 255, rounded, = 191 + 48.
    drawSmoothSegment(image, { 0, 0, 32, 32 }, SmoothSegment(10.25f, 10.0f, 10.25f, 14.0f, 1.0f));
    EXPECT_EQ(image.at(10, 12), 239);
}
