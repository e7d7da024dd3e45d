#include "world_random.h"

#if defined(__GLIBC__)

#include <cstdint>

namespace {

// glibc's rand() is random() on a TYPE_3 table (128 bytes) seeded with 1.
struct GlibcState
{
    GlibcState() { initstate_r(1, table, sizeof table, &data); }

    char table[128];
    random_data data = {};  // initstate_r reads it before it sets it
};

random_data &state()
{
    static GlibcState glibc;
    return glibc.data;
}

}  // namespace

int worldRandom()
{
    int32_t value;
    random_r(&state(), &value);
    return value;
}

void seedWorldRandom(unsigned int seed)
{
    srandom_r(seed, &state());
}

#endif
