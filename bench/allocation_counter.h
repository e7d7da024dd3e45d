#ifndef ORRERY_ALLOCATION_COUNTER_H
#define ORRERY_ALLOCATION_COUNTER_H

#include <cstdint>

// Heap allocations made by this process so far: every operator new, and on glibc also every
// malloc, calloc and realloc (QList grows through realloc, not operator new).
std::uint64_t allocationCount();

#endif
