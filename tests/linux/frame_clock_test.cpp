#include "frame_clock.h"
#include "snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = FrameClock::Clock;

namespace {

// Drives a clock with made-up times from t = 0: polls at every due time, and after each frame lets
// `frameCost` pass, as a slow frame would. Stops after `end`, or after `maxFrames` frames.
struct Timeline
{
    std::vector<Clock::duration> frames;       // when each frame ran
    std::vector<Clock::duration> dispatches;   // when each dispatch ran
    std::vector<size_t> framesBeforeDispatch;  // frames drawn when each dispatch ran
    std::string events;                        // "F" a frame, "D" a dispatch, in the order they ran
};

Timeline drive(Clock::duration end, Clock::duration frameCost, Clock::duration framePeriod = FrameClock::FramePeriod,
               size_t maxFrames = SIZE_MAX)
{
    const Clock::time_point start{};
    FrameClock clock(start, framePeriod);
    Timeline run;
    Clock::time_point now = start;
    while (now - start <= end && run.frames.size() < maxFrames) {
        FrameClock::Due due = clock.poll(now);
        EXPECT_FALSE(due.dispatch && !due.frame) << "a dispatch comes only with a frame";
        if (due.frame) {
            run.frames.push_back(now - start);
            run.events += 'F';
        }
        if (due.dispatch) {
            run.dispatches.push_back(now - start);
            run.framesBeforeDispatch.push_back(run.frames.size());
            run.events += 'D';
        }
        if (due.frame)
            now += frameCost;
        else
            now = std::max(now, clock.nextDue());
    }
    return run;
}

// What the snapshot does for the same number of frames, in the same letters.
struct SnapshotRecorder
{
    std::string events;
    void step() { events += 'F'; }  // every frame of an even step count starts with its step
    void draw() {}
    void dispatchTick() { events += 'D'; }
};

} // namespace

TEST(FrameClock, OnTimeTheFirstFrameIsAtOnceThenEvery10msAndADispatchFollowsEveryTenth)
{
    Timeline run = drive(990ms, 0ms);
    ASSERT_EQ(run.frames.size(), 100u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 10ms * static_cast<int>(i));
    ASSERT_EQ(run.dispatches.size(), 10u);
    for (size_t i = 0; i < run.dispatches.size(); ++i) {
        EXPECT_EQ(run.dispatches[i], 90ms + 100ms * static_cast<int>(i)) << "one dispatch per 100 ms, as before";
        EXPECT_EQ(run.framesBeforeDispatch[i], 10 * (i + 1)) << "the frame due with a dispatch comes first";
    }
}

TEST(FrameClock, TheFirstFrameDoesNotWaitForTheFirstPeriod)
{
    // --delay 10000000: the first frame at once, the second 10 s later.
    const Clock::time_point start{};
    FrameClock clock(start, 10s);
    EXPECT_EQ(clock.nextDue(), start);
    EXPECT_TRUE(clock.poll(start).frame);
    EXPECT_EQ(clock.nextDue(), start + 10s);
    EXPECT_FALSE(clock.poll(start + 10s - 1ms).frame);
    EXPECT_TRUE(clock.poll(start + 10s).frame);
}

TEST(FrameClock, AStallGivesOneFrameNotTheMissedOnes)
{
    const Clock::time_point start{};
    FrameClock clock(start);
    EXPECT_TRUE(clock.poll(start).frame);
    FrameClock::Due late = clock.poll(start + 555ms);
    EXPECT_TRUE(late.frame);
    EXPECT_FALSE(late.dispatch) << "the second frame: the missed periods send no dots away";
    FrameClock::Due again = clock.poll(start + 555ms);
    EXPECT_FALSE(again.frame) << "missed periods are not replayed";
    // The frames keep their grid: the next one is at 560 ms.
    EXPECT_EQ(clock.nextDue(), start + 560ms);
    EXPECT_TRUE(clock.poll(start + 560ms).frame);
}

TEST(FrameClock, SlowFramesSlowTheAnimationAndTheDispatchWithIt)
{
    // Each frame takes 15 ms: frames run back to back at 0, 15, 30, ... and never two at one
    // moment; the dots are sent on after every tenth of them, not every 100 ms.
    Timeline run = drive(1000ms, 15ms);
    ASSERT_EQ(run.frames.size(), 67u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 15ms * static_cast<int>(i));
    ASSERT_EQ(run.dispatches.size(), 6u);
    for (size_t i = 0; i < run.dispatches.size(); ++i)
        EXPECT_EQ(run.framesBeforeDispatch[i], 10 * (i + 1));
}

TEST(FrameClock, TheFramePeriodIsChosen)
{
    // --delay 25000: frames on a 25 ms grid.
    Timeline run = drive(975ms, 0ms, 25ms);
    ASSERT_EQ(run.frames.size(), 40u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 25ms * static_cast<int>(i));
    ASSERT_EQ(run.dispatches.size(), 4u);
    EXPECT_EQ(run.dispatches.back(), 975ms);
}

TEST(FrameClock, APeriodOfZeroGivesAFrameAtEveryPoll)
{
    // --delay 0: a frame whenever the loop comes round; each takes 3 ms here.
    Timeline run = drive(300ms, 3ms, 0ms);
    ASSERT_EQ(run.frames.size(), 101u);
    for (size_t i = 0; i < run.frames.size(); ++i)
        EXPECT_EQ(run.frames[i], 3ms * static_cast<int>(i));
    ASSERT_EQ(run.dispatches.size(), 10u);
    EXPECT_EQ(run.dispatches[0], 27ms) << "after the tenth frame";

    FrameClock clock(Clock::time_point{}, 0ms);
    clock.poll(Clock::time_point{});
    EXPECT_LE(clock.nextDue(), Clock::time_point{}) << "the loop must not sleep before a frame";
}

TEST(FrameClock, EveryPeriodAndEveryLoadSendsDotsOnAsTheSnapshotDoes)
{
    // The same frames and dispatches, in the same order, whatever the period and however late the
    // frames come: the picture differs only in speed.
    SnapshotRecorder snapshot;
    playSnapshotFrames(snapshot, 2 * 200, [] {});
    ASSERT_EQ(snapshot.events.size(), 220u);

    const Clock::duration periods[] = { 0ms, 1ms, 10ms, 20ms, 50ms, 100ms, 10s };
    const Clock::duration costs[] = { 0ms, 3ms, 10ms, 15ms, 250ms, 30s };
    for (Clock::duration period : periods) {
        for (Clock::duration cost : costs) {
            Timeline run = drive(Clock::duration::max() / 2, cost, period, 200);
            EXPECT_EQ(run.events, snapshot.events)
                << "period " << period.count() << " ns, frames taking " << cost.count() << " ns";
        }
    }
}
