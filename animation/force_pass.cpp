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

// Inverse-square repulsion within 200 pixels, with a spring added where the discs overlap.
// The offsets are pushed one pixel away from zero, so that coincident centres still part.
static void repelPair(Body *p, Body *q, double rawDx)
{
    const float rawDy = double(q->y) - p->y;
    const float dx = rawDx + awayFromZero(rawDx);
    const double dy = rawDy + awayFromZero(rawDy);

    const double sum = double(dx) * dx + dy * dy;
    if (sum > 40000.0f)
        return;

    const float d2 = sum;
    const float d = std::sqrt(double(d2));
    const float ux = dx / double(d);
    const double uy = dy / d;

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
// forces with the bodies after it.
void Scene::applyForces()
{
    for (int i = 0; i < bodies.count(); ++i) {
        Body *p = bodies.at(i);
        pushFromWalls(p, width, height);

        const double px = p->x;  // forces move nothing during the pass
        for (int j = i + 1; j < bodies.count(); ++j) {
            Body *q = bodies.at(j);
            // More than 200 pixels apart in x alone is out of range whatever dy is; most pairs
            // end here, before the rest of the arithmetic.
            const double rawDx = double(q->x) - px;
            if (std::fabs(rawDx) > 200.0)
                continue;
            repelPair(p, q, rawDx);
        }
    }
}
