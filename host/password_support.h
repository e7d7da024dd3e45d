#pragma once

#include <windows.h>

// The Windows 95 family's screen saver password: PASSWORD.CPL while the full-screen saver runs,
// MPR.DLL for the change-password dialog. Outside that family the first three do nothing.
void LoadPasswordSupport();
void UnloadPasswordSupport();
void SetSaverRunning(BOOL running);
void ChangePassword(HWND owner);
