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
// a disc that overlaps an edge is also sprung back across it. Then every pair within 200 pixels
// repels by the inverse square, with a spring added where the discs overlap. No body moves
// during the pass, so every force comes from the positions of the previous step.
void Scene::applyForces()
{
    for (int i = 0; i < bodies.count(); ++i) {
        Body *p = bodies.at(i);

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

        for (int j = i + 1; j < bodies.count(); ++j) {
            Body *q = bodies.at(j);

            // Pushed one pixel away from zero, so that coincident centres still part.
            double dx = double(q->x) - p->x;
            const float rawDy = double(q->y) - p->y;
            dx = dx > 0.0f ? dx + 1.0f : dx - 1.0f;
            const float pushedDx = dx;
            const double dy = rawDy > 0.0f ? double(rawDy) + 1.0f : double(rawDy) - 1.0f;

            const double sum = double(pushedDx) * pushedDx + dy * dy;
            if (sum > 40000.0f)
                continue;

            const float d2 = sum;
            const float d = std::sqrt(double(d2));
            const float ux = pushedDx / double(d);
            const double uy = dy / d;

            double force = double(q->charge) / d2 * repulsionConstant * p->charge;
            if (d < double(p->radius) + q->radius)
                force = force + overlapSpring * (double(q->radius) + p->radius - d);

            const float gx = force * ux;
            const float gy = force * uy;
            q->addForce(gx, gy);
            p->addForce(-gx, -gy);
        }
    }
}
