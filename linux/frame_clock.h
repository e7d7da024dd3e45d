#ifndef ORRERY_LINUX_FRAME_CLOCK_H
#define ORRERY_LINUX_FRAME_CLOCK_H

#include <chrono>

// The saver's two periodic timers, frame (10 ms, or --delay) and dispatch (100 ms), behaving like
// window timers: each fires on a fixed grid from the start, holds at most one pending tick, and
// drops the periods it missed while the program was busy. A slow frame so slows the animation;
// nothing catches up. A period of 0 is due at every poll. The clock is passed in, so tests can
// drive it with made-up times.
class PeriodicTimer
{
public:
    using Clock = std::chrono::steady_clock;

    PeriodicTimer(Clock::time_point start, Clock::duration period);

    // True when at least one period has ended since the last tick taken; takes that tick.
    bool take(Clock::time_point now);
    Clock::time_point nextDue() const { return due; }

private:
    Clock::time_point start;
    Clock::duration period;
    Clock::time_point due;
};

class FrameClock
{
public:
    using Clock = PeriodicTimer::Clock;

    static constexpr std::chrono::milliseconds FramePeriod{10};  // the default frame period
    static constexpr std::chrono::milliseconds DispatchPeriod{100};

    explicit FrameClock(Clock::time_point start, Clock::duration framePeriod = FramePeriod);

    struct Due
    {
        bool frame = false;     // step, draw, swap, flush
        bool dispatch = false;  // one dispatchTick, after the frame when both are due
    };
    Due poll(Clock::time_point now);

    // The earliest moment a tick can be due; the event loop sleeps until then.
    Clock::time_point nextDue() const;

private:
    PeriodicTimer frameTimer;
    PeriodicTimer dispatchTimer;
};

#endif
