#include "default_saver_proc.h"
#include "password_fixture.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The saver with password support loaded from the PASSWORD.CPL double.
class PasswordQuestion : public PasswordFixture {
protected:
    void SetUp() override
    {
        PasswordFixture::SetUp();
        if (HasFatalFailure())
            return;
        LoadPasswordSupport();
        ASSERT_NE(saverState.verifyPassword, nullptr);
        GetCursorPos(&saverState.lastCursorPos);
    }

    static void ExpectReferenceIsTheCursor()
    {
        POINT cursor;
        GetCursorPos(&cursor);
        EXPECT_EQ(saverState.lastCursorPos.x, cursor.x);
        EXPECT_EQ(saverState.lastCursorPos.y, cursor.y);
    }

    TestWindow window;
};

TEST_F(PasswordQuestion, RefusalKeepsTheWindowAndRestartsTheMovementTest)
{
    doubleLog.answer = FALSE;
    // The prompt puts up a cursor of its own; a refusal hides it again.
    doubleLog.duringQuestion = [](HWND) { SetCursor(ClassCursor()); };
    // A reference nowhere near the cursor, so that recording it afresh shows.
    saverState.lastCursorPos = {-12345, -12345};
    const DWORD before = GetTickCount();

    EXPECT_EQ(window.send(WM_CLOSE), 0);

    EXPECT_TRUE(window.exists());
    EXPECT_EQ(doubleLog.verifyCalls, 1);
    EXPECT_EQ(doubleLog.verifyWindow, window.handle);
    EXPECT_EQ(saverState.closeApproved, FALSE);
    EXPECT_EQ(saverState.checkingPassword, FALSE);
    ExpectReferenceIsTheCursor();
    EXPECT_EQ(GetCursor(), nullptr);
    // Stamped when the question ended.
    EXPECT_LE(saverState.lastPasswordCheck - before, GetTickCount() - before);
}

TEST_F(PasswordQuestion, AcceptanceApprovesAndDestroysTheWindow)
{
    doubleLog.answer = TRUE;
    window.send(WM_CLOSE);
    EXPECT_EQ(doubleLog.verifyCalls, 1);
    EXPECT_FALSE(window.exists());
    EXPECT_NE(saverState.closeApproved, FALSE);
    EXPECT_EQ(saverState.checkingPassword, FALSE);
}

TEST_F(PasswordQuestion, IsAskedWhileCheckingIsMarked)
{
    static BOOL checkingDuringQuestion;
    checkingDuringQuestion = FALSE;
    doubleLog.duringQuestion = [](HWND) { checkingDuringQuestion = saverState.checkingPassword; };
    window.send(WM_CLOSE);
    EXPECT_EQ(checkingDuringQuestion, TRUE);
}

struct IntervalCase {
    const char *name;
    DWORD sinceLastQuestion;  // milliseconds, as an unsigned tick difference
    bool asks;
};

void PrintTo(const IntervalCase &c, std::ostream *os)
{
    *os << c.name;
}

const IntervalCase intervalCases[] = {
    {"JustNow", 0, false},
    {"After100ms", 100, false},
    {"After200ms", 200, true},
    {"After5s", 5000, true},
    // A stamp "in the future" is a huge unsigned difference, as after the tick count wrapped.
    {"StampAheadOfTheClock", DWORD(-10), true},
};

class QuestionInterval : public PasswordQuestion, public testing::WithParamInterface<IntervalCase> {
};

TEST_P(QuestionInterval, CloseWithin200msOfTheLastQuestionIsRefusedUnasked)
{
    const IntervalCase &c = GetParam();
    saverState.lastPasswordCheck = GetTickCount() - c.sinceLastQuestion;
    saverState.lastCursorPos = {-12345, -12345};

    EXPECT_EQ(window.send(WM_CLOSE), 0);

    EXPECT_EQ(doubleLog.verifyCalls, c.asks ? 1 : 0);
    EXPECT_TRUE(window.exists());
    // Refused either way, so the movement test restarts from here.
    ExpectReferenceIsTheCursor();
}

INSTANTIATE_TEST_SUITE_P(Intervals, QuestionInterval, testing::ValuesIn(intervalCases),
                         [](const testing::TestParamInfo<IntervalCase> &info) { return info.param.name; });

TEST_F(PasswordQuestion, FirstCloseAsksAndOnlyALaterOneAsksAgain)
{
    window.send(WM_CLOSE);
    EXPECT_EQ(doubleLog.verifyCalls, 1);
    window.send(WM_CLOSE);
    EXPECT_EQ(doubleLog.verifyCalls, 1);
    saverState.lastPasswordCheck -= 250;  // as if a quarter of a second had passed since the question
    window.send(WM_CLOSE);
    EXPECT_EQ(doubleLog.verifyCalls, 2);
    EXPECT_TRUE(window.exists());
}

// What the window did with messages that arrived while the prompt was open.
struct DuringQuestion {
    LRESULT closeResult = -1;
    bool existedAfterClose = false;
    int closesPostedByKey = -1;
};
DuringQuestion during;

void SendCloseAndKeyDuringQuestion(HWND window)
{
    // Should the nested close ask again, the question must not recurse without end.
    static bool inside = false;
    if (inside)
        return;
    inside = true;
    during.closeResult = SendMessageW(window, WM_CLOSE, 0, 0);
    during.existedAfterClose = IsWindow(window) != FALSE;
    SendMessageW(window, WM_KEYDOWN, 'A', 0);
    int closes = 0;
    MSG message;
    while (PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        ++closes;
    during.closesPostedByKey = closes;
    inside = false;
}

TEST_F(PasswordQuestion, CloseAndInputDuringTheQuestionAreRefused)
{
    during = DuringQuestion{};
    doubleLog.duringQuestion = SendCloseAndKeyDuringQuestion;
    doubleLog.answer = TRUE;

    window.send(WM_CLOSE);

    EXPECT_EQ(during.closeResult, 0);
    EXPECT_TRUE(during.existedAfterClose);
    EXPECT_EQ(during.closesPostedByKey, 0);
    EXPECT_EQ(doubleLog.verifyCalls, 1);  // the nested close did not ask again
    EXPECT_FALSE(window.exists());        // the question itself was answered yes
}

struct TimerCase {
    const char *name;
    std::vector<WPARAM> queued;
    DWORD sinceLastQuestion;  // 0xFFFFFFFF: no question asked yet
    std::vector<WPARAM> remaining;
};

void PrintTo(const TimerCase &c, std::ostream *os)
{
    *os << c.name;
}

const TimerCase timerCases[] = {
    {"ThreeQueuedTwoDropped", {1, 2, 1}, 0xFFFFFFFF, {1}},
    {"TwoQueuedBothDropped", {2, 1}, 0xFFFFFFFF, {}},
    {"OneQueuedDropped", {1}, 0xFFFFFFFF, {}},
    {"NoQuestionNothingDropped", {1, 2, 1}, 0, {1, 2, 1}},
};

class QueuedTimers : public PasswordQuestion, public testing::WithParamInterface<TimerCase> {
};

TEST_P(QueuedTimers, QuestionDropsUpToTwoTimerMessagesOfTheWindow)
{
    const TimerCase &c = GetParam();
    TestWindow otherWindow;
    for (WPARAM id : c.queued)
        PostMessageW(window.handle, WM_TIMER, id, 0);
    PostMessageW(otherWindow.handle, WM_TIMER, 9, 0);
    PostMessageW(window.handle, WM_USER, 0, 0);
    if (c.sinceLastQuestion != 0xFFFFFFFF)
        saverState.lastPasswordCheck = GetTickCount() - c.sinceLastQuestion;

    window.send(WM_CLOSE);

    EXPECT_EQ(window.takeTimers(), c.remaining);
    EXPECT_EQ(otherWindow.takeTimers(), std::vector<WPARAM>{9});
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, window.handle, WM_USER, WM_USER, PM_REMOVE));
}

INSTANTIATE_TEST_SUITE_P(Queues, QueuedTimers, testing::ValuesIn(timerCases),
                         [](const testing::TestParamInfo<TimerCase> &info) { return info.param.name; });

TEST_F(PasswordQuestion, AutoPlayIsCancelledWhilePasswordSupportIsActive)
{
    saverState.autoPlayMessage = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    EXPECT_EQ(window.send(saverState.autoPlayMessage), 1);
    EXPECT_EQ(window.takePostedCloses(), 1);
    EXPECT_EQ(doubleLog.verifyCalls, 0);
}

} // namespace
