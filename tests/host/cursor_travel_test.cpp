/*
 * Moves the real cursor, sends WM_MOUSEMOVE and counts the WM_CLOSE messages the window posts in
 * return. The travel that counts is the horizontal plus the vertical distance from
 * saverState.lastCursorPos, and a close needs more than four pixels of it. That reference stays
 * put during small movements and jumps to the cursor when a close is posted, so the steps of one
 * case depend on those before them.
 */
#include "default_saver_proc.h"
#include "saver_state.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const POINT start = {600, 400};

struct Move {
    // Offsets do not build on the previous move: {3, 0} then {5, 0} is a step of two pixels that
    // ends five away.
    LONG dx, dy;  // from the starting position
    int closes;   // WM_CLOSE messages posted by this movement
};

struct TravelCase {
    const char *name;
    std::vector<Move> moves;
};

void PrintTo(const TravelCase &c, std::ostream *os)
{
    *os << c.name;
}

// In SmallMovesAddUpFromTheReference the distances are 2, 2+2=4 and 2+3=5, so only the third
// closes. In ReferenceMovesWithTheClose the first move makes 5 the new reference, 8 is then only 3
// away, and 10 is 5 away and closes again.
const TravelCase travelCases[] = {
    {"FourAcrossAndDownStays", {{3, 1, 0}}},
    {"FourUpStays", {{0, -4, 0}}},
    {"FiveAcrossCloses", {{5, 0, 1}}},
    {"FiveAsFourAndOneCloses", {{-4, 1, 1}}},
    {"ThreeThenTwoMoreClosesOnTheSecond", {{3, 0, 0}, {5, 0, 1}}},
    {"SmallMovesAddUpFromTheReference", {{2, 0, 0}, {2, 2, 0}, {2, 3, 1}}},
    {"ReferenceMovesWithTheClose", {{5, 0, 1}, {8, 0, 0}, {10, 0, 1}}},
    {"BackAndForthWithinReachStays", {{4, 0, 0}, {-4, 0, 0}, {0, 0, 0}}},
    {"NoMovementStays", {{0, 0, 0}}},
};

class CursorTravel : public testing::TestWithParam<TravelCase> {
protected:
    void SetUp() override
    {
        saverState = SaverState{};
        ASSERT_TRUE(SetCursorPos(start.x, start.y));
        GetCursorPos(&saverState.lastCursorPos);
        // Read back because a clipping rectangle or the screen edge can hold the cursor short of
        // the requested point, which would falsify every distance.
        ASSERT_EQ(saverState.lastCursorPos.x, start.x);
        ASSERT_EQ(saverState.lastCursorPos.y, start.y);
    }
    TestWindow window;
};

TEST_P(CursorTravel, ClosesOnceTheTravelFromTheReferenceExceedsFourPixels)
{
    POINT reference = start;
    int step = 0;
    for (const Move &move : GetParam().moves) {
        SCOPED_TRACE(testing::Message() << "movement " << ++step);
        const POINT p = {start.x + move.dx, start.y + move.dy};
        ASSERT_TRUE(SetCursorPos(p.x, p.y));
        // The coordinates carried by the message are not what counts: the cursor is read afresh.
        window.send(WM_MOUSEMOVE, 0, MAKELPARAM(1000, 1000));
        EXPECT_EQ(window.takePostedCloses(), move.closes);
        if (move.closes)
            reference = p;
        EXPECT_EQ(saverState.lastCursorPos.x, reference.x);
        EXPECT_EQ(saverState.lastCursorPos.y, reference.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Movements, CursorTravel, testing::ValuesIn(travelCases),
                         [](const testing::TestParamInfo<TravelCase> &info) { return info.param.name; });

TEST(CursorTravelThreshold, IsComparedUnsigned)
{
    saverState = SaverState{};
    TestWindow window;
    ASSERT_TRUE(SetCursorPos(start.x, start.y));
    saverState.lastCursorPos = start;
    // A threshold with the top bit set is a huge tolerance, not a negative one.
    saverState.moveThreshold = 0x80000000u;
    // Travel of 300 is below 2147483648, but would exceed the same bits read as a negative number
    // and post a close.
    ASSERT_TRUE(SetCursorPos(start.x + 300, start.y));
    window.send(WM_MOUSEMOVE);
    EXPECT_EQ(window.takePostedCloses(), 0);
}

} // namespace
