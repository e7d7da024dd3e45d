#include "frame_clock.h"

#include <algorithm>

PeriodicTimer::PeriodicTimer(Clock::time_point start, Clock::duration period)
    : start(start), period(period), due(start + period)
{
}

bool PeriodicTimer::take(Clock::time_point now)
{
    if (now < due)
        return false;
    if (period == Clock::duration::zero())
        return true;
    // The next tick is the first grid point after now: the periods that passed meanwhile are gone.
    auto periodsPassed = (now - start) / period;
    due = start + (periodsPassed + 1) * period;
    return true;
}

constexpr std::chrono::milliseconds FrameClock::FramePeriod;
constexpr std::chrono::milliseconds FrameClock::DispatchPeriod;

FrameClock::FrameClock(Clock::time_point start, Clock::duration framePeriod)
    : frameTimer(start, framePeriod), dispatchTimer(start, DispatchPeriod)
{
}

FrameClock::Due FrameClock::poll(Clock::time_point now)
{
    Due due;
    due.frame = frameTimer.take(now);
    due.dispatch = dispatchTimer.take(now);
    return due;
}

FrameClock::Clock::time_point FrameClock::nextDue() const
{
    return std::min(frameTimer.nextDue(), dispatchTimer.nextDue());
}
