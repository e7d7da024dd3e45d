#include "render_fixture.h"

#include "circle_list.h"

#include <cmath>

namespace {

using Segment = std::pair<std::pair<float, float>, std::pair<float, float>>;

// The list as it reaches the rasteriser, split into chains of connected segments, in unit-circle
// coordinates. Mesa's feedback reports only the first primitive of a display-list draw and never
// a reset token, so the chains are found by connectivity.
std::vector<std::vector<Segment>> replayCircleList()
{
    // Unit circle onto a 2000-pixel viewport: window coordinates are (v + 1) * 1000.
    glViewport(0, 0, 2000, 2000);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const auto primitives = recordFeedback([] { glCallList(circleList); });

    auto unit = [](std::pair<float, float> v) {
        return std::pair<float, float>{v.first / 1000 - 1, v.second / 1000 - 1};
    };
    std::vector<std::vector<Segment>> chains;
    for (const auto &primitive : primitives) {
        EXPECT_TRUE(primitive.token == GL_LINE_RESET_TOKEN || primitive.token == GL_LINE_TOKEN);
        const Segment segment{unit(primitive.vertices[0]), unit(primitive.vertices[1])};
        if (chains.empty() || primitive.token == GL_LINE_RESET_TOKEN
            || chains.back().back().second != segment.first)
            chains.emplace_back();
        chains.back().push_back(segment);
    }
    return chains;
}

}  // namespace

using CircleListTest = RenderTest;

TEST_F(CircleListTest, StartsWithAClosedLoopOf32VerticesAFifthOfARadianApart)
{
    Scene scene(size, size);
    const auto chains = replayCircleList();

    ASSERT_GE(chains.size(), 1u);
    const auto &loop = chains[0];
    ASSERT_EQ(loop.size(), 32u);
    for (size_t k = 0; k < loop.size(); ++k) {
        EXPECT_NEAR(loop[k].first.first, std::cos(0.2 * k), 1e-5) << "vertex " << k;
        EXPECT_NEAR(loop[k].first.second, std::sin(0.2 * k), 1e-5) << "vertex " << k;
    }
    // A loop, not a strip: the last segment returns to the first vertex.
    EXPECT_EQ(loop.back().second, loop.front().first);
    // Where the implementation reports the second loop as well, it is the staggered one.
    if (chains.size() > 1) {
        ASSERT_EQ(chains.size(), 2u);
        ASSERT_EQ(chains[1].size(), 33u);
        for (size_t k = 0; k < chains[1].size(); ++k) {
            EXPECT_NEAR(chains[1][k].first.first, std::cos(-0.1 + 0.2 * k), 1e-5) << "vertex " << k;
            EXPECT_NEAR(chains[1][k].first.second, std::sin(-0.1 + 0.2 * k), 1e-5) << "vertex " << k;
        }
    }
}

// Both loops together touch the circle every tenth of a radian from -0.1 to 6.3, the first loop
// at even and the second at odd tenths, and nowhere in between: seen at a radius of 2000 pixels a
// chord of 0.2 radians lies 7.5 pixels inside the circle halfway between two vertices.
TEST_F(CircleListTest, TouchesTheCircleOnlyAtTheVerticesOfBothLoops)
{
    Scene scene(size, size);
    const double radius = 2000;

    // A 1-pixel aliased outline, with the point of the circle at `angle` in the centre of the view.
    auto litNearCircleAt = [&](double angle) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, size, size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double cx = radius * std::cos(angle), cy = radius * std::sin(angle);
        glOrtho(cx - size / 2, cx + size / 2, cy - size / 2, cy + size / 2, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glLineWidth(1);
        glColor3f(1, 1, 1);
        glScalef(static_cast<float>(radius), static_cast<float>(radius), 1);
        glCallList(circleList);
        const Frame frame = readFrame();
        for (int y = size / 2 - 2; y <= size / 2 + 1; ++y) {
            for (int x = size / 2 - 2; x <= size / 2 + 1; ++x) {
                if (frame.lit(x, y))
                    return true;
            }
        }
        return false;
    };

    for (int tenth = -1; tenth <= 63; ++tenth)
        EXPECT_TRUE(litNearCircleAt(tenth * 0.1)) << "no vertex at " << tenth * 0.1 << " rad";
    // The first loop's closing chord, from 6.2 back to 0, runs too close to the circle to test
    // the gaps next to it.
    for (int tenth = 0; tenth <= 61; ++tenth)
        EXPECT_FALSE(litNearCircleAt(tenth * 0.1 + 0.05)) << "vertex at " << tenth * 0.1 + 0.05 << " rad";
}

TEST_F(CircleListTest, EachSceneCompilesANewList)
{
    Scene first(size, size);
    const unsigned int firstList = circleList;
    Scene second(size, size);

    EXPECT_NE(circleList, firstList);
    EXPECT_TRUE(glIsList(circleList));
    EXPECT_TRUE(glIsList(firstList));
}
