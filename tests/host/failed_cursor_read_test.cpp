// GetCursorPos fails while the input desktop is not the saver's (the secure desktop, for one).
// Wine 8 reads the cursor from any desktop, even after SwitchDesktop, and fails only for a null
// point; so the test program's import of it is pointed at a read that fails and, as the platform
// may, leaves something far from the cursor in the point.
#include "default_saver_proc.h"
#include "import_hook.h"
#include "saver_state.h"
#include "test_window.h"

#include <gtest/gtest.h>

namespace {

const POINT start = {600, 400};
// Not where the cursor is: a movement test that used it would close.
const POINT leftInThePoint = {start.x + 500, start.y - 300};

BOOL WINAPI FailingGetCursorPos(LPPOINT p)
{
    *p = leftInThePoint;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// While it exists, every GetCursorPos of the test program fails.
class FailingCursorRead {
public:
    FailingCursorRead()
        : real(ReplaceImport("user32.dll", "GetCursorPos", reinterpret_cast<void *>(FailingGetCursorPos)))
    {
    }
    ~FailingCursorRead()
    {
        if (real)
            ReplaceImport("user32.dll", "GetCursorPos", real);
    }
    FailingCursorRead(const FailingCursorRead &) = delete;
    FailingCursorRead &operator=(const FailingCursorRead &) = delete;

    bool active() const { return real != nullptr; }

private:
    void *real;
};

class FailedCursorRead : public testing::Test {
protected:
    void SetUp() override
    {
        saverState = SaverState{};
        ASSERT_TRUE(SetCursorPos(start.x, start.y));
        saverState.lastCursorPos = start;
    }
    TestWindow window;
};

TEST_F(FailedCursorRead, CountsAsNoMovementAndKeepsTheReference)
{
    // The cursor did travel, but the saver cannot see it.
    ASSERT_TRUE(SetCursorPos(start.x + 100, start.y));
    {
        FailingCursorRead failing;
        ASSERT_TRUE(failing.active()) << "the test program does not import GetCursorPos";
        POINT probe = {};
        ASSERT_FALSE(GetCursorPos(&probe));
        for (int i = 0; i < 3; ++i)
            window.send(WM_MOUSEMOVE, 0, MAKELPARAM(1000, 1000));
        EXPECT_EQ(window.takePostedCloses(), 0);
        EXPECT_EQ(saverState.lastCursorPos.x, start.x);
        EXPECT_EQ(saverState.lastCursorPos.y, start.y);
    }
    // Once the read works again, the travel from the kept reference ends the saver.
    window.send(WM_MOUSEMOVE);
    EXPECT_EQ(window.takePostedCloses(), 1);
    EXPECT_EQ(saverState.lastCursorPos.x, start.x + 100);
    EXPECT_EQ(saverState.lastCursorPos.y, start.y);
}

struct InputCase {
    const char *name;
    UINT message;
    WPARAM wParam;
};

void PrintTo(const InputCase &c, std::ostream *os)
{
    *os << c.name;
}

const InputCase closingInput[] = {
    {"KeyDown", WM_KEYDOWN, 'A'},
    {"SysKeyDown", WM_SYSKEYDOWN, 'A'},
    {"LeftButtonDown", WM_LBUTTONDOWN, MK_LBUTTON},
    {"RightButtonDown", WM_RBUTTONDOWN, MK_RBUTTON},
    {"MiddleButtonDown", WM_MBUTTONDOWN, MK_MBUTTON},
};

class InputWhileTheCursorCannotBeRead : public FailedCursorRead,
                                        public testing::WithParamInterface<InputCase> {
};

TEST_P(InputWhileTheCursorCannotBeRead, StillEndsTheSaver)
{
    FailingCursorRead failing;
    ASSERT_TRUE(failing.active());
    window.send(WM_MOUSEMOVE);
    EXPECT_EQ(window.takePostedCloses(), 0);
    window.send(GetParam().message, GetParam().wParam, 0);
    EXPECT_EQ(window.takePostedCloses(), 1);
}

INSTANTIATE_TEST_SUITE_P(Input, InputWhileTheCursorCannotBeRead, testing::ValuesIn(closingInput),
                         [](const testing::TestParamInfo<InputCase> &info) { return info.param.name; });

} // namespace
