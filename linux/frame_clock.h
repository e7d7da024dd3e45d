#ifndef ORRERY_LINUX_FRAME_CLOCK_H
#define ORRERY_LINUX_FRAME_CLOCK_H

#include <chrono>

// When the saver draws a frame and when it sends a dot on. Frames keep a fixed grid of the frame
// period (10 ms, or --delay) from the start, the first one at once; a frame that comes late gets
// one frame, and the periods it missed are dropped, so a slow machine slows the animation and
// nothing catches up. A period of 0 is due at every poll.
//
// The dispatch is counted in simulation steps, not in time: one after every 20 steps, that is
// after every tenth frame, as the snapshot does. A longer period or late frames then slow the
// whole animation alike, and the picture (how many dots orbit, how many fly) stays what it is at
// the default period. The clock is passed in, so tests can drive it with made-up times.
class FrameClock
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds FramePeriod{10};  // the default frame period
    static constexpr int StepsPerFrame = 2;                      // Scene::step, then Scene::draw's
    static constexpr int StepsPerDispatch = 20;
    static constexpr int FramesPerDispatch = StepsPerDispatch / StepsPerFrame;

    explicit FrameClock(Clock::time_point start, Clock::duration framePeriod = FramePeriod);

    struct Due
    {
        bool frame = false;     // step, draw, swap, flush
        bool dispatch = false;  // one dispatchTick, after that frame
    };
    Due poll(Clock::time_point now);

    // When the next frame is due; the event loop sleeps until then.
    Clock::time_point nextDue() const { return due; }

private:
    Clock::time_point start;
    Clock::duration period;
    Clock::time_point due;
    long long frames = 0;
};

#endif
