#include "frame_clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using Clock = FrameClock::Clock;

namespace {

// Drives a clock from t = 0 to `end`: polls at every due time (or every millisecond when
// `pollEvery1ms`), and after each frame lets `frameCost` pass, as a slow frame would.
struct Timeline
{
    std::vector<Clock::duration> frames;      // when each frame ran
    std::vector<Clock::duration> dispatches;  // when each dispatch ran
    std::vector<size_t> framesBeforeDispatch; // frames drawn when each dispatch ran
};

Timeline drive(Clock::duration end, Clock::duration frameCost, Clock::duration framePeriod = FrameClock::FramePeriod)
{
    const Clock::time_point start{};
    FrameClock clock(start, framePeriod);
    Timeline run;
    Clock::time_point now = start;
    while (now - start <= end) {
        FrameClock::Due due = clock.poll(now);
        if (due.frame)
            run.frames.push_back(now - start);
        if (due.dispatch) {
            run.dispatches.push_back(now - start);
            run.framesBeforeDispatch.push_back(run.frames.size());
        }
        if (due.frame)
            now += frameCost;
        if (!due.frame && !due.dispatch)
            now = std::max(now, clock.nextDue());
    }
    return run;
}

} // namespace

TEST(FrameClock, OnTimeFramesEvery10msAndADispatchEveryTenthFrame)
{
    Timeline run = drive(1000ms, 0ms);
    ASSERT_EQ(run.frames.size(), 100u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 10ms * static_cast<int>(i + 1));
    ASSERT_EQ(run.dispatches.size(), 10u);
    for (size_t i = 0; i < run.dispatches.size(); ++i) {
        EXPECT_EQ(run.dispatches[i], 100ms * static_cast<int>(i + 1));
        EXPECT_EQ(run.framesBeforeDispatch[i], 10 * (i + 1)) << "the frame due with a dispatch comes first";
    }
}

TEST(FrameClock, NothingIsDueBeforeTheFirstPeriod)
{
    FrameClock clock(Clock::time_point{});
    EXPECT_EQ(clock.nextDue(), Clock::time_point{} + 10ms);
    FrameClock::Due due = clock.poll(Clock::time_point{} + 9ms);
    EXPECT_FALSE(due.frame);
    EXPECT_FALSE(due.dispatch);
}

TEST(FrameClock, AStallGivesOneFrameAndOneDispatchNotTheMissedOnes)
{
    const Clock::time_point start{};
    FrameClock clock(start);
    FrameClock::Due late = clock.poll(start + 555ms);
    EXPECT_TRUE(late.frame);
    EXPECT_TRUE(late.dispatch);
    FrameClock::Due again = clock.poll(start + 555ms);
    EXPECT_FALSE(again.frame) << "missed periods are not replayed";
    EXPECT_FALSE(again.dispatch);
    // The timers keep their grid: the next frame is at 560 ms, the next dispatch at 600 ms.
    EXPECT_EQ(clock.nextDue(), start + 560ms);
    EXPECT_TRUE(clock.poll(start + 560ms).frame);
    EXPECT_FALSE(clock.poll(start + 599ms).dispatch);
    EXPECT_TRUE(clock.poll(start + 600ms).dispatch);
}

TEST(FrameClock, SlowFramesSlowTheAnimationWithoutCatchingUp)
{
    // Each frame takes 15 ms: frames run back to back at 10, 25, 40, ... and never two at one moment.
    Timeline run = drive(1000ms, 15ms);
    ASSERT_EQ(run.frames.size(), 67u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 10ms + 15ms * static_cast<int>(i));
    // The dispatch timer still fires once per 100 ms period, at the first poll after it.
    EXPECT_EQ(run.dispatches.size(), 10u);
}

TEST(FrameClock, TheFramePeriodIsChosenAndTheDispatchPeriodStays)
{
    // --delay 25000: frames on a 25 ms grid, dispatches still every 100 ms.
    Timeline run = drive(1000ms, 0ms, 25ms);
    ASSERT_EQ(run.frames.size(), 40u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 25ms * static_cast<int>(i + 1));
    ASSERT_EQ(run.dispatches.size(), 10u);
    EXPECT_EQ(run.dispatches.back(), 1000ms);
}

TEST(FrameClock, APeriodOfZeroGivesAFrameAtEveryPollAndKeepsTheDispatchGrid)
{
    // --delay 0: a frame whenever the loop comes round; each takes 3 ms here.
    Timeline run = drive(300ms, 3ms, 0ms);
    ASSERT_EQ(run.frames.size(), 101u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 3ms * static_cast<int>(i));
    ASSERT_EQ(run.dispatches.size(), 3u);
    EXPECT_EQ(run.dispatches[0], 102ms) << "the first poll after 100 ms";

    FrameClock clock(Clock::time_point{}, 0ms);
    EXPECT_LE(clock.nextDue(), Clock::time_point{}) << "the loop must not sleep before a frame";
}
