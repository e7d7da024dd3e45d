#include "frame_rate_meter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = FrameRateMeter::Clock;

TEST(FrameRateMeter, ShowsADashUntilTheFirstSecondIsOver)
{
    FrameRateMeter meter(Clock::time_point{}, 0ns);
    for (int i = 1; i < 100; ++i)
        meter.frameDrawn(Clock::time_point{} + 10ms * i, 0ns);
    EXPECT_EQ(meter.lines(), (std::vector<std::string>{"- fps", "- cpu"}));
}

TEST(FrameRateMeter, CountsTheFramesAndCpuTimeOfEachSecond)
{
    const Clock::time_point start{};
    FrameRateMeter meter(start, 5s);
    // 100 frames in the first second with 0.25 s of CPU time...
    for (int i = 1; i <= 100; ++i)
        meter.frameDrawn(start + 10ms * i, 5s + 2500us * i);
    EXPECT_EQ(meter.lines(), (std::vector<std::string>{"100.0 fps", "25% cpu"}));
    // ...then a frame every 80 ms with 1.5 cores busy (rasteriser threads): the second ends at
    // the 13th frame, 1.04 s on.
    for (int i = 1; i <= 25; ++i)
        meter.frameDrawn(start + 1s + 80ms * i, 5250ms + 120ms * i);
    EXPECT_EQ(meter.lines(), (std::vector<std::string>{"12.5 fps", "150% cpu"}));
}

TEST(FrameRateMeter, ReadsTheProcessCpuTime)
{
    const auto before = FrameRateMeter::processCpuTime();
    volatile double sink = 0;
    for (int i = 0; i < 20000000; ++i)
        sink = sink + i;
    EXPECT_GT(FrameRateMeter::processCpuTime(), before);
}
