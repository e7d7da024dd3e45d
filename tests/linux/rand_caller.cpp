// Loaded into the saver with LD_PRELOAD by the snapshot test: calls the C library's rand() before
// the saver's main runs, as a library that shares the process may (Mesa 25 does so 50 times while
// it fills a cold shader cache).
#include <cstdlib>

namespace {

struct RandCaller
{
    RandCaller()
    {
        for (int i = 0; i < 50; ++i)
            std::rand();
    }
};

RandCaller caller;

}  // namespace
