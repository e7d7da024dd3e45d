// What the end-to-end tests cannot see from outside: the window RunSaverWindow asks for when
// the system reports no virtual screen, and where the preview sends WM_HELP (Wine refuses to
// post it across processes). The platform calls are pointed at recorders in this test program.
#include "import_hook.h"
#include "saver_state.h"
#include "saver_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The arguments of one replaced PostMessageW call.
struct Posted {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Posted> posted;

// The arguments of one replaced CreateWindowExW call that the tests look at. The title is copied
// into a string, so it stays valid after the caller returns.
struct Created {
    DWORD exStyle;
    std::wstring title;
    DWORD style;
    int x, y, width, height;
    HWND parent;
};
std::vector<Created> created;
// Copy of the last class registered through RecordClass. The strings it points to still belong to
// the caller.
WNDCLASSW registeredClass;
// Makes FakeMetrics report a virtual screen width of 0. SetUp clears it, so a test must set it
// before calling RunSaverWindow.
bool virtualScreenMissing = false;

// Delivers nothing and reports success, so a test sees the exact target and parameters without a
// message loop.
BOOL WINAPI RecordPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    posted.push_back({window, message, wParam, lParam});
    return TRUE;
}

// Describes two 1280 pixel widths side by side with the origin at -1280,-24, so code that assumes
// an origin of 0,0 is caught. With virtualScreenMissing set, the width alone becomes 0; the other
// values stay.
int WINAPI FakeMetrics(int index)
{
    if (virtualScreenMissing && index == SM_CXVIRTUALSCREEN)
        return 0;
    switch (index) {
    case SM_XVIRTUALSCREEN: return -1280;
    case SM_YVIRTUALSCREEN: return -24;
    case SM_CXVIRTUALSCREEN: return 2560;
    case SM_CYVIRTUALSCREEN: return 1024;
    default: return 0;
    }
}

// The corners give 540 - (-100) = 640 by 430 - (-50) = 480. The negative origin shows whether
// width and height are computed by subtraction or just taken from right and bottom.
int WINAPI FakeClipBox(HDC, LPRECT box)
{
    *box = {-100, -50, 540, 430};
    return SIMPLEREGION;
}

// Answers that no such window exists, so a saver really running on the machine cannot influence
// the tests.
HWND WINAPI NoOtherSaver(LPCWSTR, LPCWSTR)
{
    return nullptr;
}

// The nonzero atom stands for success; 0 would tell the caller that registration failed.
ATOM WINAPI RecordClass(const WNDCLASSW *windowClass)
{
    registeredClass = *windowClass;
    return 1;
}

// No window is made, so RunSaverWindow runs no loop and returns at once.
HWND WINAPI RecordWindow(DWORD exStyle, LPCWSTR, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU, HINSTANCE, LPVOID)
{
    created.push_back({exStyle, title, style, x, y, width, height, parent});
    return nullptr;
}

class SaverWindowTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The replacements are not undone here, so they
    // stay in force for code that runs later in this program.
    static void SetUpTestSuite()
    {
        ReplaceImport("user32.dll", "PostMessageW", reinterpret_cast<void *>(RecordPost));
        ReplaceImport("user32.dll", "GetSystemMetrics", reinterpret_cast<void *>(FakeMetrics));
        ReplaceImport("gdi32.dll", "GetClipBox", reinterpret_cast<void *>(FakeClipBox));
        ReplaceImport("user32.dll", "FindWindowW", reinterpret_cast<void *>(NoOtherSaver));
        ReplaceImport("user32.dll", "RegisterClassW", reinterpret_cast<void *>(RecordClass));
        ReplaceImport("user32.dll", "CreateWindowExW", reinterpret_cast<void *>(RecordWindow));
    }

    // Gives each test fresh saver state and empty records. The reset comes before the parent is
    // made, and the parent is made with the real function, so created is still empty when the test
    // starts.
    void SetUp() override
    {
        saverState = SaverState{};
        saverState.mainInstance = GetModuleHandleW(nullptr);
        posted.clear();
        created.clear();
        virtualScreenMissing = false;
        // Inside the class this name means the static member below, not the replaced import. A
        // plain WS_POPUP window has no border or caption, so its client area is the full 300 by
        // 200.
        parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                   nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(parent);
    }

    // CreateWindowExW itself is replaced in this program; the real one is reached through the
    // module, so test windows can still be made.
    static HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int w,
                                int h, HWND parentWindow, HMENU menu, HINSTANCE instance, LPVOID data)
    {
        // GetProcAddress looks in the module's exports, which a replaced import does not change.
        // RecordWindow has the same signature as the real function, so its type serves for the
        // cast.
        auto real = reinterpret_cast<decltype(&RecordWindow)>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "CreateWindowExW")));
        return real(exStyle, className, title, style, x, y, w, h, parentWindow, menu, instance, data);
    }

    HWND parent = nullptr;
};

TEST_F(SaverWindowTest, FullScreenCoversTheVirtualScreenEvenWithANegativeOrigin)
{
    // A null parent asks for full screen. The result is 0 although the recorder made no window.
    EXPECT_EQ(RunSaverWindow(nullptr), 0);
    // ASSERT ends the test here if nothing was recorded, before created[0] would read past the
    // end.
    ASSERT_EQ(created.size(), 1u);
    const Created &window = created[0];
    EXPECT_EQ(window.exStyle, DWORD(WS_EX_TOPMOST));
    EXPECT_EQ(window.style, DWORD(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_EQ(window.title, L"Screen Saver");
    EXPECT_EQ(window.parent, nullptr);
    EXPECT_EQ(window.x, -1280);
    EXPECT_EQ(window.y, -24);
    EXPECT_EQ(window.width, 2560);
    EXPECT_EQ(window.height, 1024);

    EXPECT_EQ(registeredClass.style, UINT(0x2B));
    EXPECT_EQ(registeredClass.lpfnWndProc, HostWindowProc);
    EXPECT_EQ(registeredClass.hIcon, nullptr);  // the program carries no icon resource 100
    EXPECT_EQ(registeredClass.hCursor, nullptr);
    EXPECT_EQ(registeredClass.hbrBackground, GetStockObject(BLACK_BRUSH));
    EXPECT_STREQ(registeredClass.lpszClassName, L"WindowsScreenSaverClass");
}

TEST_F(SaverWindowTest, WithoutAVirtualScreenFullScreenCoversTheClipBox)
{
    // With a width of 0 the position must also come from the clip box: the fake origin of
    // -1280,-24 is still reported, and using it would fail the checks below.
    virtualScreenMissing = true;
    EXPECT_EQ(RunSaverWindow(nullptr), 0);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].x, -100);
    EXPECT_EQ(created[0].y, -50);
    EXPECT_EQ(created[0].width, 640);
    EXPECT_EQ(created[0].height, 480);
}

TEST_F(SaverWindowTest, PreviewFillsTheParentsClientArea)
{
    // Passing a window as the parent selects the preview, which must also set isPreview in
    // saverState.
    EXPECT_EQ(RunSaverWindow(parent), 0);
    ASSERT_EQ(created.size(), 1u);
    RECT client;
    GetClientRect(parent, &client);
    EXPECT_EQ(created[0].exStyle, 0u);
    EXPECT_EQ(created[0].style, DWORD(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN));
    EXPECT_EQ(created[0].title, L"Preview");
    EXPECT_EQ(created[0].parent, parent);
    EXPECT_EQ(created[0].x, 0);
    EXPECT_EQ(created[0].y, 0);
    EXPECT_EQ(created[0].width, client.right);
    EXPECT_EQ(created[0].height, client.bottom);
    EXPECT_TRUE(saverState.isPreview);
    EXPECT_EQ(saverState.lastAcLineStatus, 255);  // the preview reads no power status
}

TEST_F(SaverWindowTest, PreviewPostsHelpAndContextMenuToItsParent)
{
    saverState.isPreview = TRUE;
    // The child is not destroyed here; it goes when TearDown destroys its parent.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    for (UINT message : {UINT(WM_HELP), UINT(WM_CONTEXTMENU)}) {
        posted.clear();
        // The procedure is called directly, since the child has the STATIC class and a sent
        // message would go to that class's procedure. The 77 must be replaced by the parent's
        // handle, and 0x12345 must arrive as it is.
        EXPECT_EQ(HostWindowProc(child, message, 77, 0x12345), 1);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].window, parent);
        EXPECT_EQ(posted[0].message, message);
        EXPECT_EQ(posted[0].wParam, reinterpret_cast<WPARAM>(parent));
        EXPECT_EQ(posted[0].lParam, 0x12345);
    }

    posted.clear();
    // The fixture's parent is a popup without an owner, so it can play a preview that has nobody
    // to post to.
    EXPECT_EQ(HostWindowProc(parent, WM_HELP, 0, 0), 1);  // no parent: answered, nothing posted
    EXPECT_TRUE(posted.empty());
}

} // namespace
