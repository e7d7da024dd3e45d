#ifndef ORRERY_GL_H
#define ORRERY_GL_H

// The one place the drawing code gets OpenGL 1.1 from, on every platform.
#include <GL/gl.h>

#endif
