/*
 * Sends input, activation and power messages to a test window and counts the WM_CLOSE messages
 * posted in response. With one of three saverState flags set the count must be zero; with none
 * set, each message must give one. Both setups use the same cursor positions and AC status, which
 * leaves the flag as the difference. saverState is global, so each test starts by resetting it.
 */
#include "default_saver_proc.h"
#include "saver_state.h"
#include "test_window.h"

#include <gtest/gtest.h>

namespace {

// Why the close rules are off in a case.
enum class RulesOff { Preview, Approved, QuestionOpen };

struct RulesOffCase {
    const char *name;
    RulesOff reason;
};

void PrintTo(const RulesOffCase &c, std::ostream *os)
{
    *os << c.name;
}

// Sets a single flag, so each case shows that this flag is enough on its own.
void TurnRulesOff(RulesOff reason)
{
    switch (reason) {
    case RulesOff::Preview: saverState.isPreview = TRUE; break;
    case RulesOff::Approved: saverState.closeApproved = TRUE; break;
    case RulesOff::QuestionOpen: saverState.checkingPassword = TRUE; break;
    }
}

struct Event {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

const Event closingEvents[] = {
    {WM_KEYDOWN, 'A', 0},
    {WM_SYSKEYDOWN, 'A', 0},
    {WM_LBUTTONDOWN, 0, 0},
    {WM_RBUTTONDOWN, 0, 0},
    {WM_MBUTTONDOWN, 0, 0},
    {WM_ACTIVATEAPP, 0, 0},
    {WM_POWER, PWR_CRITICALRESUME, 0},
    {WM_POWERBROADCAST, PBT_APMSUSPEND, 0},
    {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0},
    {WM_POWERBROADCAST, PBT_APMBATTERYLOW, 0},
    {WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0},
    {WM_MOUSEMOVE, 0, 0},
};

const RulesOffCase rulesOffCases[] = {
    {"Preview", RulesOff::Preview},
    {"ClosingApproved", RulesOff::Approved},
    {"PasswordQuestionOpen", RulesOff::QuestionOpen},
};

class RulesOffTest : public testing::TestWithParam<RulesOffCase> {
protected:
    void SetUp() override
    {
        // Has to come first, since it would also clear the flag that TurnRulesOff sets at the end.
        saverState = SaverState{};
        ASSERT_TRUE(SetCursorPos(500, 300));
        GetCursorPos(&saverState.lastCursorPos);
        // An AC status that cannot match and a cursor far from the reference: with the rules in
        // force, every event of the list would close.
        saverState.lastAcLineStatus = 77;
        // This is 200 pixels from the saved position on both axes, against a moveThreshold that
        // starts at 4.
        ASSERT_TRUE(SetCursorPos(700, 500));
        TurnRulesOff(GetParam().reason);
    }
    TestWindow window;
};

TEST_P(RulesOffTest, NoEventCloses)
{
    for (const Event &event : closingEvents) {
        // std::hex stays in force for the rest of the line, so wParam is hexadecimal too: 'A'
        // shows as 41.
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << event.message << " wParam " << event.wParam);
        window.send(event.message, event.wParam, event.lParam);
        EXPECT_EQ(window.takePostedCloses(), 0);
    }
    // Beyond not closing, the events must leave the reference values alone: neither a new AC
    // status nor a new cursor position was stored.
    EXPECT_EQ(saverState.lastAcLineStatus, 77);
    EXPECT_EQ(saverState.lastCursorPos.x, 500);
}

TEST_P(RulesOffTest, SetCursorGoesToDefWindowProc)
{
    // Clears the cursor first, so that an arrow left from earlier cannot pass the check.
    SetCursor(nullptr);
    window.send(WM_SETCURSOR, WPARAM(window.handle), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // DefWindowProcW sets the class's cursor for the client area.
    EXPECT_EQ(GetCursor(), ClassCursor());
}

INSTANTIATE_TEST_SUITE_P(Reasons, RulesOffTest, testing::ValuesIn(rulesOffCases),
                         [](const testing::TestParamInfo<RulesOffCase> &info) { return info.param.name; });

// Checks the "rules off" cases against the same setup with the rules in force.
TEST(RulesInForce, EveryEventOfTheListCloses)
{
    saverState = SaverState{};
    TestWindow window;
    for (const Event &event : closingEvents) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << event.message << " wParam " << event.wParam);
        // The references are set up afresh on each pass, so every event meets the same distance
        // and AC status whatever the previous one stored.
        ASSERT_TRUE(SetCursorPos(500, 300));
        GetCursorPos(&saverState.lastCursorPos);
        saverState.lastAcLineStatus = 77;
        ASSERT_TRUE(SetCursorPos(700, 500));
        window.send(event.message, event.wParam, event.lParam);
        // Taking the message also empties the queue of closes, so the next event is counted from
        // zero.
        EXPECT_EQ(window.takePostedCloses(), 1);
    }
}

} // namespace
