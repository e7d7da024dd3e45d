/*
 * A satellite joins its scene's free list on construction, steers by velocity towards its target,
 * and once captured advances by angle alone.
 */
#ifndef ORRERY_SATELLITE_H
#define ORRERY_SATELLITE_H

class Body;
class Scene;

// One dot: idle, flying to targetBody, or circling orbitBody.
class Satellite
{
public:
    explicit Satellite(Scene *scene);

    void enterOrbit(Body *body);
    void leaveOrbit();
    void sendTo(Body *body);
    void step();

    void draw();  // render/satellite_drawing.cpp

    Scene *scene;
    Body *orbitBody;
    Body *targetBody;
    float angle;
    float angularSpeed;
    // Degrees per step, set by the orbited body before it steps the satellite.
    float targetAngularSpeed;
    float angularAccel;
    float x;
    float y;
    float vx;
    float vy;
    float wantVx;
    float wantVy;

private:
    void stepInOrbit();
    void steerAndMove();
};

#endif
