// The world's scene compiles the unit circle's display list when it is built; where the world is
// drawn by the rasteriser instead, there is no OpenGL and so nothing to compile.
#include "circle_list.h"

unsigned int circleList = 0;

void buildCircleList()
{
}

void deleteCircleList()
{
}
