#include "scene.h"

#include "body.h"
#include "circle_list.h"
#include "satellite.h"

#include <QtAlgorithms>

Scene::Scene(int width, int height)
    : width(width), height(height)
{
    buildCircleList();
}

Scene::~Scene()
{
    qDeleteAll(bodies);
}

// Forces first, from the positions of the previous step; then the bodies, each stepping its
// own orbiters; then the free satellites. A satellite captured during its step leaves
// freeSatellites at once, so the one behind it moves up and waits for the next step.
void Scene::step()
{
    applyForces();
    for (int i = 0; i < bodies.count(); ++i)
        bodies.at(i)->step();
    for (int j = 0; j < freeSatellites.count(); ++j)
        freeSatellites.at(j)->step();
}

void Scene::addFreeSatellite(Satellite *satellite)
{
    freeSatellites.append(satellite);
}

void Scene::removeFreeSatellite(Satellite *satellite)
{
    freeSatellites.removeAll(satellite);
}

void Scene::dispatchTick()
{
}
