#include "scene.h"

#include "body.h"

#include <cmath>

const float repulsionConstant = 100.0f;
const float wallCharge = 5.0f;
const float wallSpring = 10.0f;
const float overlapSpring = 5.0f;

static float clampTo(float value, int high)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > high)
        return float(high);
    return value;
}

// Each edge repels like a fixed charge, softened by 1 so that the push is finite at the edge;
// a disc that overlaps an edge is also sprung back across it.
static void pushFromWalls(Body *p, int width, int height)
{
    const float cx = clampTo(p->x, width);
    const float cy = clampTo(p->y, height);
    const float k = double(repulsionConstant) * wallCharge * p->charge;
    const float toRight = double(width) - cx;
    const double softX = k / (double(cx) * cx + 1.0f) - k / (double(toRight) * toRight + 1.0f);
    const double toTop = double(height) - cy;
    const double softY = k / (double(cy) * cy + 1.0f) - k / (toTop * toTop + 1.0f);
    p->addForce(softX, softY);

    if (double(p->x) + p->radius > width)
        p->addForce(wallSpring * (double(width) - p->radius - p->x), 0.0f);
    else if (double(p->x) - p->radius < 0.0f)
        p->addForce(wallSpring * (double(p->radius) - p->x), 0.0f);

    if (double(p->y) + p->radius > height)
        p->addForce(0.0f, wallSpring * (double(height) - p->radius - p->y));
    else if (double(p->y) - p->radius < 0.0f)
        p->addForce(0.0f, wallSpring * (double(p->radius) - p->y));
}

// +1 above zero, -1 otherwise (zero included), looked up rather than branched on: the sign of
// a pair's offset is as good as random.
static inline double awayFromZero(double value)
{
    static const double push[2] = {-1.0, 1.0};
    return push[value > 0.0];
}

// The offsets from P to Q, each pushed one pixel away from zero so that coincident centres
// still part, and the square of their length.
struct PairOffset {
    float dx;
    double dy;
    double lengthSquared;
};

static inline PairOffset offsetBetween(const Body *p, const Body *q)
{
    const double rawDx = double(q->x) - p->x;
    const float rawDy = double(q->y) - p->y;
    PairOffset offset;
    offset.dx = rawDx + awayFromZero(rawDx);
    offset.dy = rawDy + awayFromZero(rawDy);
    offset.lengthSquared = double(offset.dx) * offset.dx + offset.dy * offset.dy;
    return offset;
}

// Within 200 pixels, measured on the pushed offsets; 200 itself still counts. A NaN counts too.
static inline bool withinRange(const PairOffset &offset)
{
    return !(offset.lengthSquared > 40000.0f);
}

// Inverse-square repulsion within range, with a spring added where the discs overlap.
static void repelPair(Body *p, Body *q)
{
    const PairOffset offset = offsetBetween(p, q);
    if (!withinRange(offset))
        return;

    const float d2 = offset.lengthSquared;
    const float d = std::sqrt(double(d2));
    const float ux = offset.dx / double(d);
    const double uy = offset.dy / d;

    double force = double(q->charge) / d2 * repulsionConstant * p->charge;
    if (d < double(p->radius) + q->radius)
        force = force + overlapSpring * (double(q->radius) + p->radius - d);

    const float gx = force * ux;
    const float gy = force * uy;
    q->addForce(gx, gy);
    p->addForce(-gx, -gy);
}

// No body moves during the pass, so every force comes from the positions of the previous step.
// Each body receives its pair forces with the bodies before it, then its walls, then its pair
// forces with the bodies after it. As with every list of the world, the count is read afresh on
// each pass, which keeps the loops within the list should a pass ever change it.
void Scene::applyForces()
{
    for (int i = 0; i < bodies.count(); ++i) {
        Body *p = bodies.at(i);
        pushFromWalls(p, width, height);
        for (int j = i + 1; j < bodies.count(); ++j)
            repelPair(p, bodies.at(j));
    }
}
