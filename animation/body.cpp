#include "body.h"

#include "satellite.h"

#include <QtAlgorithms>

#include <cmath>

Body::Body()
    : fx(0), fy(0), ax(0), ay(0), vx(0), vy(0), x(100), y(100),
      mass(314), radius(10), charge(1)
{
}

// The orbiters belong to the scene; only the list goes with the body.
Body::~Body() = default;

void Body::attach(Satellite *satellite)
{
    orbiters.append(satellite);
}

void Body::detach(Satellite *satellite)
{
    orbiters.removeAll(satellite);
}

void Body::step()
{
    // A massless body would divide by zero; it stays frozen instead.
    if (mass == 0.0f)
        return;

    ax = double(fx) / mass;
    ay = double(fy) / mass;
    vx = double(vx) + ax;
    vy = double(vy) + ay;

    if (vx < -10.0f)
        vx = -10.0f;
    else if (vx > 10.0f)
        vx = 10.0f;
    if (vy < -10.0f)
        vy = -10.0f;
    else if (vy > 10.0f)
        vy = 10.0f;

    // Drag: shed up to 0.05 pixel per step of speed, never going below 0.5.
    const double speedSquared = double(vx) * vx + double(vy) * vy;
    if (speedSquared > 0.25) {
        const double speed = std::sqrt(speedSquared);
        const float ux = vx / speed;
        const float uy = vy / speed;
        double slowdown = speed - 0.5;
        if (slowdown > 0.05)
            slowdown = 0.05;
        vx = vx - slowdown * ux;
        vy = vy - slowdown * uy;
    }

    fx = 0.0f;
    fy = 0.0f;
    x = double(x) + vx;
    y = double(y) + vy;

    spaceOrbiters();
}

// Gives every orbiter a target speed that slows it down when it closes in on the one ahead,
// so that the orbiters drift apart to an even spacing, then steps them.
void Body::spaceOrbiters()
{
    const int n = orbiters.count();
    if (n == 0)
        return;

    const double orbitRadius = double(radius) + 10.0f;
    // 1.5 pixels per step of travel and 0.1 of acceleration, in degrees on this circle.
    const float cruise = 1.5 * 57.3 / orbitRadius;
    const float accel = 0.1 * 57.3 / orbitRadius;

    if (n == 1) {
        Satellite *only = orbiters.at(0);
        only->targetAngularSpeed = cruise;
        only->angularAccel = accel;
        only->step();
        return;
    }

    // Whole degrees: seven orbiters are spaced 51 apart, not 51.43.
    const float spacing = float(360 / n);
    // Unstable: orbiters at the same angle may come out in either order.
    qSort(orbiters.begin(), orbiters.end(), angleLess);

    for (int i = 0; i < n; ++i) {
        Satellite *current = orbiters.at(i);
        float gap;
        if (i < n - 1)
            gap = double(orbiters.at(i + 1)->angle) - current->angle;
        else
            gap = double(orbiters.at(0)->angle) - current->angle + 360.0f;
        if (gap < spacing)
            current->targetAngularSpeed = cruise * (gap * 0.5 / spacing + 0.5);
        else
            current->targetAngularSpeed = cruise;
        current->angularAccel = accel;
    }

    for (int i = 0; i < orbiters.count(); ++i)
        orbiters.at(i)->step();
}
