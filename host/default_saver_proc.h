#pragma once

#include <windows.h>

// The last stage of the saver window's message handling: decides which input and system events
// end the saver, answers the password question and the AutoPlay query, passes the rest to
// DefWindowProcW.
LRESULT CALLBACK DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks the password question for a WM_CLOSE on the Windows 95 family; nonzero when the window may close.
BOOL VerifyPasswordOnClose(HWND window);
