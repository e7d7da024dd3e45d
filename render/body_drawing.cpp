#include "body.h"

#include "circle_list.h"
#include "gl.h"
#include "satellite.h"

void Body::draw()
{
    glPushMatrix();
    glTranslatef(x, y, 0);
    glColor3f(1, 1, 1);
    // The width is in pixels and is not affected by the scale below.
    glLineWidth(radius * 0.1f);
    glScalef(radius, radius, 1);
    glCallList(circleList);
    glPopMatrix();
}

void Body::drawOrbiters()
{
    // Orbiters place themselves relative to the body's centre.
    glPushMatrix();
    glTranslatef(x, y, 0);
    for (int i = 0; i < orbiters.count(); ++i)
        orbiters.at(i)->draw();
    glPopMatrix();
}
