#include "unit_circle.h"

#include <gtest/gtest.h>

#include <cmath>

// The loops the OpenGL display list is made of (tests/render/circle_list_test.cpp holds that one
// to the same rule): 32 vertices from 0 and 33 from -0.1 radians, a fifth of a radian apart, each
// on the unit circle, the angle kept in a float.
TEST(UnitCircle, IsTheDisplayListsTwoLoops)
{
    const auto &loops = unitCircleLoops();
    ASSERT_EQ(loops.size(), 2u);
    const struct
    {
        float start;
        size_t vertices;
    } expected[] = { { 0.0f, 32 }, { -0.1f, 33 } };
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(loops[k].size(), expected[k].vertices) << "loop " << k;
        float angle = expected[k].start;
        for (const UnitCircleVertex &v : loops[k]) {
            EXPECT_EQ(v.x, std::cos(angle));
            EXPECT_EQ(v.y, std::sin(angle));
            angle = static_cast<float>(angle + 0.2);
        }
    }
}
