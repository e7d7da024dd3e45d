#include "frame_clock.h"

constexpr std::chrono::milliseconds FrameClock::FramePeriod;

FrameClock::FrameClock(Clock::time_point start, Clock::duration framePeriod)
    : start(start), period(framePeriod), due(start)
{
}

FrameClock::Due FrameClock::poll(Clock::time_point now)
{
    Due result;
    if (now < due)
        return result;
    if (period > Clock::duration::zero()) {
        // The next frame is the first grid point after now: the periods that passed meanwhile are gone.
        auto periodsPassed = (now - start) / period;
        due = start + (periodsPassed + 1) * period;
    }
    ++frames;
    result.frame = true;
    result.dispatch = frames % FramesPerDispatch == 0;
    return result;
}
