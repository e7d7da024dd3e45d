#include "software_renderer_threads.h"

#include <cstdlib>
#include <string>

void limitSoftwareRendererThreads()
{
    // Not overwriting: a value the user set, even an empty one, stays.
    setenv("LP_NUM_THREADS", std::to_string(SoftwareRendererThreads).c_str(), 0);
}
