#include "scene.h"

#include "body.h"
#include "gl.h"
#include "satellite.h"

void Scene::draw()
{
    step();

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The whole state is set again every frame, so nothing depends on what a previous frame
    // (or another scene sharing the context) left behind.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glOrtho(0.0, double(width), 0.0, double(height), -0.01, 0.01);

    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Circles first, so that every dot lands on top of them.
    for (int i = 0; i < bodies.count(); ++i)
        bodies.at(i)->draw();
    for (int i = 0; i < bodies.count(); ++i)
        bodies.at(i)->drawOrbiters();
    for (int i = 0; i < freeSatellites.count(); ++i)
        freeSatellites.at(i)->draw();
}
