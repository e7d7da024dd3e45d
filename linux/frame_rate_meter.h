#ifndef ORRERY_LINUX_FRAME_RATE_METER_H
#define ORRERY_LINUX_FRAME_RATE_METER_H

#include <chrono>
#include <string>
#include <vector>

// What --fps shows: frames per second and the process's CPU time as a share of one core, both
// over the last whole second; "-" until the first second is over. Times are passed in, so tests
// can drive it.
class FrameRateMeter
{
public:
    using Clock = std::chrono::steady_clock;

    FrameRateMeter(Clock::time_point start, std::chrono::nanoseconds cpuTime);

    void frameDrawn(Clock::time_point now, std::chrono::nanoseconds cpuTime);
    const std::vector<std::string> &lines() const { return text; }

    // CPU time of the whole process, all threads (the software rasteriser's among them).
    static std::chrono::nanoseconds processCpuTime();

private:
    Clock::time_point windowStart;
    std::chrono::nanoseconds cpuAtWindowStart;
    int frames = 0;
    std::vector<std::string> text;
};

#endif
