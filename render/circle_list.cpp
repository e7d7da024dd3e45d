#include "circle_list.h"

#include "gl.h"

#include <cmath>

unsigned int circleList = 0;

// One loop from `start` in steps of 0.2 rad. The angle is kept in a float but the step is summed
// and compared in double, which is what yields 32 vertices from 0 and 33 from -0.1.
static void emitLoop(float start)
{
    glBegin(GL_LINE_LOOP);
    float a = start;
    double s;
    do {
        glVertex2f(std::cos(a), std::sin(a));
        s = a + 0.2;
        a = static_cast<float>(s);
    } while (s < 6.3);
    glEnd();
}

void buildCircleList()
{
    circleList = glGenLists(1);
    glNewList(circleList, GL_COMPILE);
    emitLoop(0.0f);
    emitLoop(-0.1f);
    glEndList();
}

void deleteCircleList()
{
    if (circleList != 0)
        glDeleteLists(circleList, 1);
    circleList = 0;
}
