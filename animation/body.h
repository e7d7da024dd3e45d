#ifndef ORRERY_BODY_H
#define ORRERY_BODY_H

#include "satellite.h"

#include <QList>

// The tuning of the force pass; only Scene::applyForces reads them.
extern const float repulsionConstant;
extern const float wallCharge;
extern const float wallSpring;
extern const float overlapSpring;

// One drifting disc: pushed by the force pass, dragged, and the centre of its orbiters.
class Body
{
public:
    Body();
    ~Body();

    void addForce(float forceX, float forceY)  // inline: the force pass calls it per pair
    {
        fx += forceX;
        fy += forceY;
    }
    void attach(Satellite *satellite);
    void detach(Satellite *satellite);
    void step();

    void draw();          // render/body_drawing.cpp
    void drawOrbiters();  // render/body_drawing.cpp

    float fx;
    float fy;
    float ax;
    float ay;
    float vx;
    float vy;
    float x;
    float y;
    float mass;
    float radius;
    float charge;
    QList<Satellite *> orbiters;  // not owned; sorted by angle at every step with two or more

private:
    void spaceOrbiters();
};

// Orders orbiters by angle for the orbit sort; equal angles compare false. Inline, so that
// the comparisons of the sort are no calls.
inline bool angleLess(const Satellite *a, const Satellite *b)
{
    return a->angle < b->angle;
}

#endif
