/*
 * Draws a satellite as a white dot of 3 pixels, either on its orbit round a body or at its own
 * position.
 */
#include "satellite.h"

#include "body.h"
#include "gl.h"

void Satellite::draw()
{
    glPushMatrix();
    if (orbitBody) {
        // The current origin is the body's centre (Body::drawOrbiters).
        glRotatef(angle, 0, 0, 1);
        // The rotation has already turned the x axis: with radius 20 and angle 90 the dot lands at
        // (0, 30) from the centre.
        glTranslatef(orbitBody->radius + 10.0f, 0, 0);
    } else {
        glTranslatef(x, y, 0);
    }
    glColor3f(1, 1, 1);
    glPointSize(3);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEnd();
    glPopMatrix();
}
