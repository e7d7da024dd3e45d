/*
 * Counts frames and, at the first frame at least one second after the window began, turns the
 * count and the CPU time used since then into two lines of text. That frame also begins the next
 * window.
 */
#include "frame_rate_meter.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr std::chrono::seconds Window{1};

} // namespace

FrameRateMeter::FrameRateMeter(Clock::time_point start, std::chrono::nanoseconds cpuTime)
    : windowStart(start), cpuAtWindowStart(cpuTime), text{"- fps", "- cpu"}
{
}

void FrameRateMeter::frameDrawn(Clock::time_point now, std::chrono::nanoseconds cpuTime)
{
    ++frames;
    const auto elapsed = now - windowStart;
    if (elapsed < Window)
        return;
    // Dividing by the time really elapsed keeps a late frame from inflating the rate: 102 frames
    // in 1.02 s give 100.0 fps.
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double cpuSeconds = std::chrono::duration<double>(cpuTime - cpuAtWindowStart).count();
    char fps[32], cpu[32];
    std::snprintf(fps, sizeof fps, "%.1f fps", frames / seconds);
    std::snprintf(cpu, sizeof cpu, "%.0f%% cpu", 100.0 * cpuSeconds / seconds);
    text = {fps, cpu};
    windowStart = now;
    cpuAtWindowStart = cpuTime;
    frames = 0;
}

std::chrono::nanoseconds FrameRateMeter::processCpuTime()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}
