/*
 * Sends messages to a test window and counts the WM_CLOSE messages left in its queue, to pin down
 * which events end the saver. Most messages are rows of one table, run through a single
 * parameterized test. The AC line status has its own tests, because its outcome depends on the
 * value remembered in saverState as well as on the message. The last tests check how the cursor is
 * hidden. The tests share the global saverState, so each one starts by resetting it.
 */
#include "default_saver_proc.h"
#include "saver_state.h"
#include "test_window.h"

#include <gtest/gtest.h>

namespace {

struct CloseRuleCase {
    const char *name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int closes;  // WM_CLOSE messages expected in the queue afterwards
};

// GoogleTest finds this by argument type and prints the case's name in its messages, where it
// would otherwise dump the raw bytes.
void PrintTo(const CloseRuleCase &c, std::ostream *os)
{
    *os << c.name;
}

// Several rows differ in just one parameter to mark the edge of a rule: WM_ACTIVATEAPP closes with
// wParam 0 and not with 1. For the resume events the failure flag in lParam prevents the close,
// while the other bit 0x2 does not, and for a low battery the flag makes no difference.
// PBT_APMPOWERSTATUSCHANGE is absent because it needs a remembered status. Names become parts of
// test names, so they must be unique and hold only letters, digits or underscores.
const CloseRuleCase closeRuleCases[] = {
    {"KeyDown", WM_KEYDOWN, 'A', 0, 1},
    {"SysKeyDown", WM_SYSKEYDOWN, 'A', 0, 1},
    {"LeftButtonDown", WM_LBUTTONDOWN, MK_LBUTTON, 0, 1},
    {"RightButtonDown", WM_RBUTTONDOWN, MK_RBUTTON, 0, 1},
    {"MiddleButtonDown", WM_MBUTTONDOWN, MK_MBUTTON, 0, 1},
    {"KeyUp", WM_KEYUP, 'A', 0, 0},
    {"SysKeyUp", WM_SYSKEYUP, 'A', 0, 0},
    {"Char", WM_CHAR, 'a', 0, 0},
    {"LeftButtonUp", WM_LBUTTONUP, 0, 0, 0},
    {"RightButtonUp", WM_RBUTTONUP, 0, 0, 0},
    {"MiddleButtonUp", WM_MBUTTONUP, 0, 0, 0},
    {"LeftDoubleClick", WM_LBUTTONDBLCLK, MK_LBUTTON, 0, 0},
    {"MouseWheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, 0},
    {"AnotherAppActivated", WM_ACTIVATEAPP, 0, 0, 1},
    {"ThisAppActivated", WM_ACTIVATEAPP, 1, 0, 0},
    {"PowerCriticalResume", WM_POWER, PWR_CRITICALRESUME, 0, 1},
    {"PowerSuspendRequest", WM_POWER, PWR_SUSPENDREQUEST, 0, 0},
    {"PowerSuspendResume", WM_POWER, PWR_SUSPENDRESUME, 0, 0},
    {"ShowWindow", WM_SHOWWINDOW, 1, 0, 0},
    {"Timer", WM_TIMER, 1, 0, 0},
    {"Null", WM_NULL, 0, 0, 0},
    {"QuerySuspend", WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, 1},
    {"QueryStandby", WM_POWERBROADCAST, PBT_APMQUERYSTANDBY, 0, 1},
    {"QuerySuspendFailed", WM_POWERBROADCAST, PBT_APMQUERYSUSPENDFAILED, 0, 1},
    {"QueryStandbyFailed", WM_POWERBROADCAST, PBT_APMQUERYSTANDBYFAILED, 0, 1},
    {"Suspend", WM_POWERBROADCAST, PBT_APMSUSPEND, 0, 1},
    {"Standby", WM_POWERBROADCAST, PBT_APMSTANDBY, 0, 1},
    {"ResumeCritical", WM_POWERBROADCAST, PBT_APMRESUMECRITICAL, 0, 1},
    {"ResumeSuspend", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, 1},
    {"ResumeStandby", WM_POWERBROADCAST, PBT_APMRESUMESTANDBY, 0, 1},
    {"ResumeAutomatic", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, 1},
    {"ResumeCriticalAfterFailure", WM_POWERBROADCAST, PBT_APMRESUMECRITICAL, PBTF_APMRESUMEFROMFAILURE, 0},
    {"ResumeSuspendAfterFailure", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, PBTF_APMRESUMEFROMFAILURE, 0},
    {"ResumeStandbyAfterFailure", WM_POWERBROADCAST, PBT_APMRESUMESTANDBY, PBTF_APMRESUMEFROMFAILURE, 0},
    {"ResumeAutomaticAfterFailure", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, PBTF_APMRESUMEFROMFAILURE, 0},
    {"ResumeSuspendOtherFlagBits", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0x2, 1},
    {"BatteryLow", WM_POWERBROADCAST, PBT_APMBATTERYLOW, 0, 1},
    {"BatteryLowWithFailureBit", WM_POWERBROADCAST, PBT_APMBATTERYLOW, PBTF_APMRESUMEFROMFAILURE, 1},
    {"OemEvent", WM_POWERBROADCAST, PBT_APMOEMEVENT, 0, 1},
    {"Event12", WM_POWERBROADCAST, 12, 0, 1},
    {"Event17", WM_POWERBROADCAST, 17, 0, 1},
    {"Event19", WM_POWERBROADCAST, 19, 0, 1},
    {"PowerSettingChange", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0, 1},
};

class CloseRules : public testing::TestWithParam<CloseRuleCase> {
protected:
    void SetUp() override
    {
        saverState = SaverState{};
        // Starts from the real pointer position, so that a genuine mouse message arriving during
        // the test does not look like travel from 0,0.
        GetCursorPos(&saverState.lastCursorPos);
    }
    TestWindow window;
};

TEST_P(CloseRules, PostsACloseOnlyForTheEventsThatEndTheSaver)
{
    const CloseRuleCase &c = GetParam();
    window.send(c.message, c.wParam, c.lParam);
    EXPECT_EQ(window.takePostedCloses(), c.closes);
    // The close must only be posted: the window still exists because nothing has dispatched the
    // WM_CLOSE.
    EXPECT_TRUE(window.exists());
}

// The lambda names each test after its row, such as KeyDown, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Messages, CloseRules, testing::ValuesIn(closeRuleCases),
                         [](const testing::TestParamInfo<CloseRuleCase> &info) { return info.param.name; });

// Reads the machine's real status, so the tests below hold on mains and on battery alike. A failed
// call gives 255, the value Windows itself uses for an unknown status.
BYTE CurrentAcLineStatus()
{
    SYSTEM_POWER_STATUS power;
    return GetSystemPowerStatus(&power) ? power.ACLineStatus : 255;
}

class AcLineStatus : public testing::Test {
protected:
    void SetUp() override { saverState = SaverState{}; }
    TestWindow window;
};

TEST_F(AcLineStatus, UnchangedStatusDoesNotClose)
{
    const BYTE status = CurrentAcLineStatus();
    saverState.lastAcLineStatus = status;
    window.send(WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
    EXPECT_EQ(window.takePostedCloses(), 0);
    EXPECT_EQ(saverState.lastAcLineStatus, status);
}

TEST_F(AcLineStatus, ChangedStatusClosesOnceAndIsRecorded)
{
    const BYTE status = CurrentAcLineStatus();
    // Picks a remembered value sure to differ from the real one: 1 becomes 0, while 0 and the
    // unknown 255 become 1.
    saverState.lastAcLineStatus = BYTE(status == 1 ? 0 : 1);
    window.send(WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
    EXPECT_EQ(window.takePostedCloses(), 1);
    EXPECT_EQ(saverState.lastAcLineStatus, status);

    // The status is now the recorded one: the next report of the same status does not close.
    window.send(WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
    EXPECT_EQ(window.takePostedCloses(), 0);
}

TEST(SetCursorMessage, HidesTheCursorAndAnswersWithoutDefWindowProc)
{
    saverState = SaverState{};
    TestWindow window;
    // Puts a visible cursor in place first; otherwise a null cursor afterwards would prove
    // nothing.
    SetCursor(ClassCursor());
    // DefWindowProcW would put the class's arrow back for the client area.
    EXPECT_EQ(window.send(WM_SETCURSOR, WPARAM(window.handle), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(window.takePostedCloses(), 0);
}

TEST(ShowWindowMessage, HidesTheCursorWhenShown)
{
    saverState = SaverState{};
    TestWindow window;
    SetCursor(ClassCursor());
    // With wParam 0 the window is being hidden, and the cursor must stay as it was. The same
    // message with 1 must then remove it.
    window.send(WM_SHOWWINDOW, 0, 0);
    EXPECT_EQ(GetCursor(), ClassCursor());
    window.send(WM_SHOWWINDOW, 1, 0);
    EXPECT_EQ(GetCursor(), nullptr);
}

} // namespace
