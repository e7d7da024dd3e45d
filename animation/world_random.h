#ifndef ORRERY_WORLD_RANDOM_H
#define ORRERY_WORLD_RANDOM_H

#include <cstdlib>

// The random numbers the world's layout is drawn from, as rand() and srand() give them: the
// sequence starts as that of a process that never seeds rand(), so every run begins with the
// same layout. On Windows they are the C library's own. With glibc they come from a state of
// the world's own that gives the same numbers, so that other code in the process calling rand()
// (Mesa's shader cache does) cannot move the layout.
#if defined(__GLIBC__)
int worldRandom();
void seedWorldRandom(unsigned int seed);
#else
// Inline, so that orrery.scr, which never seeds, imports no srand.
inline int worldRandom()
{
    return std::rand();
}

inline void seedWorldRandom(unsigned int seed)
{
    std::srand(seed);
}
#endif

#endif
