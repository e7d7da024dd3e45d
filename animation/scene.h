#ifndef ORRERY_SCENE_H
#define ORRERY_SCENE_H

#include <QList>

class Body;
class Satellite;

// The simulated world: the bodies, the satellites not in orbit, and the viewport size.
// Construction needs a current OpenGL context: it compiles the unit-circle display list.
class Scene
{
public:
    Scene(int width, int height);
    virtual ~Scene();  // deletes the bodies; the satellites belong to whoever created them

    void step();
    void draw();         // render/scene_drawing.cpp
    void applyForces();  // animation/force_pass.cpp
    void addFreeSatellite(Satellite *satellite);
    void removeFreeSatellite(Satellite *satellite);
    virtual void dispatchTick();

    QList<Body *> bodies;  // owned
    int width;
    int height;
    QList<Satellite *> freeSatellites;  // not owned
};

#endif
