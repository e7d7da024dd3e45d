#ifndef ORRERY_RASTER_UNIT_CIRCLE_H
#define ORRERY_RASTER_UNIT_CIRCLE_H

#include <vector>

// The vertices of the unit circle the OpenGL build compiles into its display list
// (render/circle_list.cpp), which stays as it is so that the Windows saver does not change: two
// closed loops, from 0 and from -0.1 radians in steps of 0.2, the angle kept in a float but the
// step summed and compared in double, which yields 32 and 33 vertices. A test holds the two
// alike.
struct UnitCircleVertex
{
    float x;
    float y;
};

const std::vector<std::vector<UnitCircleVertex>> &unitCircleLoops();

#endif
