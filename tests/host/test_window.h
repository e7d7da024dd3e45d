#pragma once

#include <windows.h>

#include <vector>

// A hidden top-level window whose procedure is DefaultSaverProc, with Wine's own message queue
// and DefWindowProcW behind it. Messages are sent straight to the procedure; what it posts stays
// in the queue, where the test looks for it.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool exists() const;
    // Removes the WM_CLOSE messages waiting for the window and counts them.
    int takePostedCloses();
    // Removes the WM_TIMER messages waiting for the window and returns their ids in queue order.
    std::vector<WPARAM> takeTimers();

    HWND handle;
};

// The arrow that the test window's class names as its cursor.
HCURSOR ClassCursor();
