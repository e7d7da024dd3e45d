#ifndef ORRERY_CIRCLE_LIST_H
#define ORRERY_CIRCLE_LIST_H

// Display list of the unit circle, replayed for every body; 0 until the first scene is built.
extern unsigned int circleList;

// Compiles a new unit-circle list into circleList; needs a current context.
void buildCircleList();

// Deletes the list circleList names from the current context and sets circleList to 0; for a
// context that outlives its scene, before the next scene compiles its own.
void deleteCircleList();

#endif
