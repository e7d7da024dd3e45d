#include "software_renderer_threads.h"

#include <cstdlib>
#include <string>

void limitSoftwareRendererThreads()
{
    if (std::getenv("LP_NUM_THREADS"))
        return;
    setenv("LP_NUM_THREADS", std::to_string(SoftwareRendererThreads).c_str(), 0);
}
