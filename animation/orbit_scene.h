#ifndef ORRERY_ORBIT_SCENE_H
#define ORRERY_ORBIT_SCENE_H

#include "scene.h"

// The saver's world: 50 bodies and 173 satellites dealt to the four edges,
// one satellite sent to the next body on every dispatch.
class OrbitScene : public Scene
{
public:
    OrbitScene(int width, int height);
    ~OrbitScene() override;  // also frees the satellites, so a full run leaks nothing

    void dispatchTick() override;

    QList<Satellite *> satellites;  // every satellite, in creation order
    int nextSatellite;
    int nextBody;
};

#endif
