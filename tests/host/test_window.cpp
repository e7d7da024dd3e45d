/*
 * Wraps a popup window that runs DefaultSaverProc, passing messages straight in and pulling what
 * was posted back out of the queue. All of it has to happen on the thread that created the window,
 * because PeekMessageW sees only the calling thread's messages.
 */
#include "test_window.h"

#include "default_saver_proc.h"

namespace {

const wchar_t ClassName[] = L"OrreryHostTestWindow";

ATOM RegisterTestClass()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefaultSaverProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = ClassCursor();
    windowClass.lpszClassName = ClassName;
    return RegisterClassW(&windowClass);
}

// The range 0, 0 means no filter by message. What is found is discarded, never dispatched to the
// procedure.
void DropQueuedMessages(HWND window)
{
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
    }
}

} // namespace

HCURSOR ClassCursor()
{
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
}

TestWindow::TestWindow()
{
    // Static, so the class is registered once for all windows; registering the same name again
    // would fail.
    static ATOM atom = RegisterTestClass();
    (void)atom;
    handle = CreateWindowExW(0, ClassName, L"Test", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // Creation may leave messages behind (Wine posts a mouse move); each case starts empty.
    DropQueuedMessages(handle);
}

TestWindow::~TestWindow()
{
    // The window may already have been destroyed during the test.
    if (IsWindow(handle)) {
        DropQueuedMessages(handle);
        DestroyWindow(handle);
    }
}

LRESULT TestWindow::send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(handle, message, wParam, lParam);
}

bool TestWindow::exists() const
{
    return IsWindow(handle) != FALSE;
}

int TestWindow::takePostedCloses()
{
    int count = 0;
    MSG message;
    while (PeekMessageW(&message, handle, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        ++count;
    return count;
}

std::vector<WPARAM> TestWindow::takeTimers()
{
    std::vector<WPARAM> ids;
    MSG message;
    while (PeekMessageW(&message, handle, WM_TIMER, WM_TIMER, PM_REMOVE))
        ids.push_back(message.wParam);
    return ids;
}
