/*
 * Computes the circle's two point loops on the first request and gives every caller a reference to
 * that same stored result.
 */
#include "unit_circle.h"

#include <cmath>

namespace {

std::vector<UnitCircleVertex> loopFrom(float start)
{
    std::vector<UnitCircleVertex> loop;
    float a = start;
    double s;
    do {
        loop.push_back({ std::cos(a), std::sin(a) });
        s = a + 0.2;
        // From 0 the 32nd vertex lies near 6.2; the next sum, about 6.4, ends the loop unused.
        a = static_cast<float>(s);
    } while (s < 6.3);
    return loop;
}

} // namespace

const std::vector<std::vector<UnitCircleVertex>> &unitCircleLoops()
{
    static const std::vector<std::vector<UnitCircleVertex>> loops{ loopFrom(0.0f), loopFrom(-0.1f) };
    return loops;
}
