#include "default_saver_proc.h"
#include "saver_state.h"
#include "test_window.h"

#include <gtest/gtest.h>

namespace {

// A password check that answers without asking anybody, for the cases that need one to be set.
int fakeCalls = 0;
HWND fakeWindow = nullptr;
// Neither TRUE nor FALSE, so that a case expecting 7 shows the answer is passed on unchanged and
// not reduced to 0 or 1.
BOOL fakeAnswer = 7;

BOOL WINAPI FakeVerifyPassword(HWND window)
{
    ++fakeCalls;
    fakeWindow = window;
    return fakeAnswer;
}

class Closing : public testing::Test {
protected:
    void SetUp() override
    {
        // The window member is constructed before SetUp runs, so the state is reset after the
        // window's creation and just before the test body.
        saverState = SaverState{};
        fakeCalls = 0;
        fakeWindow = nullptr;
    }
    TestWindow window;
};

TEST_F(Closing, OutsideThe95FamilyCloseDestroysTheWindowWithoutApproval)
{
    saverState.verifyPassword = FakeVerifyPassword;  // not consulted outside the family
    window.send(WM_CLOSE);
    EXPECT_FALSE(window.exists());
    EXPECT_EQ(saverState.closeApproved, FALSE);
    EXPECT_EQ(fakeCalls, 0);
}

TEST_F(Closing, FirstPostedCloseEndsTheSaverOutsideThe95Family)
{
    window.send(WM_KEYDOWN, 'A');
    MSG message;
    // The key press only posts the close. Taking it out of the queue here and dispatching it below
    // plays the part of the message loop. If nothing was posted, the assertion ends the test
    // before the unfilled message is dispatched.
    ASSERT_TRUE(PeekMessageW(&message, window.handle, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    DispatchMessageW(&message);
    EXPECT_FALSE(window.exists());
}

TEST_F(Closing, On95FamilyWithoutPasswordCloseIsApprovedAtOnce)
{
    saverState.isWin9x = TRUE;
    window.send(WM_CLOSE);
    EXPECT_FALSE(window.exists());
    EXPECT_EQ(saverState.closeApproved, TRUE);
}

TEST_F(Closing, InPreviewCloseGoesStraightToDefWindowProc)
{
    saverState.isWin9x = TRUE;
    // The other two settings would lead to a question, so no calls and an unchanged closeApproved
    // are due to the preview.
    saverState.isPreview = TRUE;
    saverState.verifyPassword = FakeVerifyPassword;
    window.send(WM_CLOSE);
    EXPECT_FALSE(window.exists());
    EXPECT_EQ(fakeCalls, 0);
    EXPECT_EQ(saverState.closeApproved, FALSE);
}

TEST_F(Closing, AfterApprovalCloseGoesStraightToDefWindowProc)
{
    saverState.isWin9x = TRUE;
    // Any nonzero value counts as approval. Using 5 shows below that the close does not write TRUE
    // over it.
    saverState.closeApproved = 5;
    saverState.verifyPassword = FakeVerifyPassword;
    window.send(WM_CLOSE);
    EXPECT_FALSE(window.exists());
    EXPECT_EQ(fakeCalls, 0);
    EXPECT_EQ(saverState.closeApproved, 5);
}

TEST_F(Closing, QuestionOn95FamilyIsAnsweredByThePasswordCheck)
{
    saverState.isWin9x = TRUE;
    saverState.verifyPassword = FakeVerifyPassword;
    EXPECT_EQ(window.send(WM_APP), 7);
    EXPECT_EQ(fakeCalls, 1);
    EXPECT_EQ(fakeWindow, window.handle);
}

TEST_F(Closing, QuestionIsAnsweredWhileItIsOpen)
{
    saverState.isWin9x = TRUE;
    // Marks a question as already open; WM_APP must still reach the password check and bring back
    // its 7.
    saverState.checkingPassword = TRUE;
    saverState.verifyPassword = FakeVerifyPassword;
    EXPECT_EQ(window.send(WM_APP), 7);
    EXPECT_EQ(fakeCalls, 1);
}

TEST_F(Closing, QuestionWithoutPasswordCheckIsAnswered1)
{
    saverState.isWin9x = TRUE;
    EXPECT_EQ(window.send(WM_APP), 1);
}

TEST_F(Closing, QuestionOutsideThe95FamilyGoesToDefWindowProc)
{
    saverState.verifyPassword = FakeVerifyPassword;
    // DefWindowProc returns 0 for WM_APP, which differs from both the 7 of the fake and the 1
    // given when no check is set.
    EXPECT_EQ(window.send(WM_APP), 0);
    EXPECT_EQ(fakeCalls, 0);
}

struct AutoPlayCase {
    const char *name;
    bool passwordCheck;
    bool preview;
    bool approved;
    LRESULT answer;
};

void PrintTo(const AutoPlayCase &c, std::ostream *os)
{
    *os << c.name;
}

// The answer follows the password check alone: 1 with it, 0 without it. Preview and approval
// change what WM_CLOSE does but not this, so WithPasswordInPreview still expects 1.
const AutoPlayCase autoPlayCases[] = {
    {"WithPassword", true, false, false, 1},
    {"WithoutPassword", false, false, false, 0},
    {"WithPasswordInPreview", true, true, false, 1},
    {"WithoutPasswordInPreview", false, true, false, 0},
    {"WithPasswordAfterApproval", true, false, true, 1},
};

class AutoPlay : public testing::TestWithParam<AutoPlayCase> {
protected:
    void SetUp() override { saverState = SaverState{}; }
    TestWindow window;
};

TEST_P(AutoPlay, AnswersByPasswordSupportAndPostsAClose)
{
    const AutoPlayCase &c = GetParam();
    saverState.isWin9x = TRUE;
    saverState.autoPlayMessage = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    // Registration returns 0 on failure, and the query sent below would then be WM_NULL.
    ASSERT_NE(saverState.autoPlayMessage, 0u);
    saverState.verifyPassword = c.passwordCheck ? FakeVerifyPassword : nullptr;
    saverState.isPreview = c.preview;
    saverState.closeApproved = c.approved;

    EXPECT_EQ(window.send(saverState.autoPlayMessage), c.answer);
    EXPECT_EQ(window.takePostedCloses(), 1);
    EXPECT_EQ(fakeCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoPlay, testing::ValuesIn(autoPlayCases),
                         [](const testing::TestParamInfo<AutoPlayCase> &info) { return info.param.name; });

TEST_F(Closing, WithoutAutoPlayMessageMessageZeroGoesToDefWindowProc)
{
    saverState.verifyPassword = FakeVerifyPassword;
    // WM_NULL is message number 0, so it would match an autoPlayMessage of 0. No posted close
    // shows that it was not taken for the query.
    EXPECT_EQ(window.send(WM_NULL), 0);
    EXPECT_EQ(window.takePostedCloses(), 0);
}

} // namespace
