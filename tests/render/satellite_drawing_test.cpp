/*
 * Checks at pixel level how a single satellite is drawn, either orbiting a body or flying free.
 * Each parameter set becomes a fresh scene that is drawn once and read back, and the lit pixels
 * must equal an expected 3 x 3 dot exactly.
 */
#include "render_fixture.h"

#include <cmath>
#include <ostream>
#include <string>

struct OrbitCase
{
    float bodyRadius;
    float angle;
    int dotX;  // the pixel the 3 x 3 dot is centred on
    int dotY;
};

void PrintTo(const OrbitCase &c, std::ostream *out)
{
    *out << "radius " << c.bodyRadius << ", angle " << c.angle;
}

class OrbitingSatelliteTest : public RenderTest, public ::testing::WithParamInterface<OrbitCase>
{
};

struct FreeCase
{
    float x;
    float y;
    std::set<std::pair<int, int>> lit;
};

void PrintTo(const FreeCase &c, std::ostream *out)
{
    *out << "at " << c.x << ", " << c.y;
}

class FreeSatelliteTest : public RenderTest, public ::testing::WithParamInterface<FreeCase>
{
};

TEST_P(OrbitingSatelliteTest, DrawsAWhiteDotOnTheOrbitAtItsAngle)
{
    const OrbitCase c = GetParam();
    Scene scene(size, size);
    Body *body = addBody(scene, 100, 100, c.bodyRadius);
    addOrbiter(scene, body, c.angle);
    scene.draw();
    const Frame frame = readFrame();

    // Everything lit beyond the body's outline belongs to the dot.
    std::set<std::pair<int, int>> dot;
    for (const auto &p : frame.litPixels()) {
        // The margin of 4 drops the outline and its smoothed edge. For radius 10 the limit is 14,
        // while the dot's pixels start 18.5 or more from the centre.
        if (std::hypot(p.first + 0.5 - 100, p.second + 0.5 - 100) > c.bodyRadius + 4)
            dot.insert(p);
    }
    EXPECT_EQ(dot, dotAt(c.dotX, c.dotY));
    // Being lit only means red is above 0; this also demands full intensity.
    for (const auto &p : dot)
        EXPECT_EQ(frame.red(p.first, p.second), 255);
}

// The dot sits 10 beyond the outline, with angles counterclockwise from +x: radius 10 at 90
// degrees gives y = 100 + 10 + 10 = 120, and radius 19 gives 129.
INSTANTIATE_TEST_SUITE_P(Angles, OrbitingSatelliteTest,
    ::testing::Values(OrbitCase{10, 90, 100, 120}, OrbitCase{10, 0, 120, 100},
                      OrbitCase{10, 180, 80, 100}, OrbitCase{10, 270, 100, 80},
                      OrbitCase{19, 90, 100, 129}),
    [](const ::testing::TestParamInfo<OrbitCase> &info) {
        return "Radius" + std::to_string(static_cast<int>(info.param.bodyRadius)) + "Angle"
            + std::to_string(static_cast<int>(info.param.angle));
    });

TEST_P(FreeSatelliteTest, DrawsAWhiteDotAtItsPositionOrNothingOutsideTheView)
{
    const FreeCase &c = GetParam();
    Scene scene(size, size);
    addFreeSatellite(scene, c.x, c.y);
    scene.draw();
    const Frame frame = readFrame();

    // For the position outside the view the expected set is empty, so one stray lit pixel fails
    // the test.
    EXPECT_EQ(frame.litPixels(), c.lit);
    for (const auto &p : c.lit)
        EXPECT_EQ(frame.red(p.first, p.second), 255);
}

INSTANTIATE_TEST_SUITE_P(Positions, FreeSatelliteTest,
    ::testing::Values(FreeCase{50, 60, dotAt(50, 60)}, FreeCase{-40, 300, {}}),
    [](const ::testing::TestParamInfo<FreeCase> &info) {
        // Test names must be unique within a suite, so a further case needs a finer naming rule
        // than this.
        return info.param.lit.empty() ? std::string("OutsideTheView") : std::string("InsideTheView");
    });
