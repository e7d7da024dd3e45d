#pragma once

#include <windows.h>

// Registers "WindowsScreenSaverClass", creates the saver window (full screen over the virtual
// screen when parent is NULL, else a child filling the preview window parent) and runs the
// message loop until the window is gone. Returns the loop's result, 0 when no window was made
// or when another full-screen saver already runs.
int RunSaverWindow(HWND parent);

// The class's window procedure: the input method context, help requests in the preview, the
// hidden cursor, the title, some system commands, and the timers and input once closing is
// approved. Everything else goes on to AnimationProc.
LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
