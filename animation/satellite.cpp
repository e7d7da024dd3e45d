#include "satellite.h"

#include "body.h"
#include "scene.h"

#include <cmath>

// The program's own conversion constants: not quite 180/pi and not quite pi/2.
static const double radiansToDegrees = 57.295827908797776;
static const double degreesToRadians = 0.017453292519943295;
static const double quarterTurn = 1.570795;

static const double cruiseSpeed = 1.5;
static const double steerStep = 0.1;
static const double snapThreshold = 0.010000000000000002;  // steerStep squared

Satellite::Satellite(Scene *scene)
    : scene(scene), orbitBody(nullptr), targetBody(nullptr),
      angle(0), angularSpeed(0), targetAngularSpeed(0), angularAccel(0),
      x(-10), y(-10), vx(0), vy(0), wantVx(0), wantVy(0)
{
    scene->addFreeSatellite(this);
}

// Keeps the capture position; from here on the satellite is placed on the circle by its angle,
// with the part of its velocity that runs along the circle as angular speed.
void Satellite::enterOrbit(Body *body)
{
    orbitBody = body;
    targetBody = nullptr;
    body->attach(this);
    scene->removeFreeSatellite(this);

    const double theta = std::atan2(double(y) - body->y, double(x) - body->x);
    angle = theta * radiansToDegrees;
    vx = double(vx) - body->vx;
    vy = double(vy) - body->vy;
    const double along = theta + quarterTurn;
    angularSpeed = (vx * std::cos(along) + vy * std::sin(along)) * radiansToDegrees
                   / (double(body->radius) + 10.0f);
}

// Leaves from the point on the circle with the body's velocity plus the orbital one.
void Satellite::leaveOrbit()
{
    if (!orbitBody)
        return;
    Body *body = orbitBody;
    const double orbitRadius = double(body->radius) + 10.0f;
    const double a = angle * degreesToRadians;

    x = body->x + orbitRadius * std::cos(a);
    y = body->y + orbitRadius * std::sin(a);
    const float speed = orbitRadius * angularSpeed * degreesToRadians;
    const double along = a + quarterTurn;
    vx = body->vx + speed * std::cos(along);
    vy = body->vy + speed * std::sin(along);

    body->detach(this);
    scene->addFreeSatellite(this);
    orbitBody = nullptr;
}

void Satellite::sendTo(Body *body)
{
    if (orbitBody)
        leaveOrbit();
    targetBody = body;
}

void Satellite::step()
{
    if (orbitBody) {
        stepInOrbit();
        return;
    }

    if (targetBody) {
        Body *target = targetBody;
        const double dx = double(target->x) - x;
        const double dy = double(target->y) - y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float direction = std::atan2(dy, dx);
        const float orbitRadius = double(target->radius) + 10.0f;

        if (!(double(orbitRadius) + 1.0f < distance)) {
            enterOrbit(target);
            stepInOrbit();
            return;
        }
        // Aim along the tangent that passes the orbit circle on the left, so that the
        // satellite arrives travelling counter-clockwise.
        const double heading = direction - std::asin(double(orbitRadius) / distance);
        wantVx = cruiseSpeed * std::cos(heading);
        wantVy = cruiseSpeed * std::sin(heading);
    }

    steerAndMove();
}

// Moves the angular speed towards its target by at most angularAccel, then advances the angle,
// keeping it within 0 to 360.
void Satellite::stepInOrbit()
{
    const double speed = angularSpeed;
    const double target = targetAngularSpeed;
    if (speed < target) {
        const double faster = speed + angularAccel;
        angularSpeed = faster > target ? target : faster;
    } else if (speed > target) {
        const double slower = speed - angularAccel;
        angularSpeed = slower < target ? target : slower;
    }

    const double sum = double(angle) + angularSpeed;
    if (sum > 360.0f)
        angle = sum - 360.0f;
    else
        angle = sum;
    if (angle < 0.0f)
        angle = double(angle) + 360.0f;
}

// Turns the velocity by a fixed step towards the desired one, snapping when close, then moves.
void Satellite::steerAndMove()
{
    if (vx != wantVx || vy != wantVy) {
        const double ex = double(wantVx) - vx;
        const double ey = double(wantVy) - vy;
        const double q = ex * ex + ey * ey;
        if (q <= snapThreshold) {
            vx = wantVx;
            vy = wantVy;
        } else {
            const double length = std::sqrt(q);
            vx = vx + steerStep * ex / length;
            vy = vy + steerStep * ey / length;
        }
    }
    x = double(x) + vx;
    y = double(y) + vy;
}
