#pragma once

#include <windows.h>
#include <imm.h>

// The host's process-wide state. One instance, constant-initialised, so it holds these values
// before any code of the program runs. The window-level code reads and writes the fields directly.
struct SaverState {
    // Process and mode
    HINSTANCE mainInstance = nullptr;
    BOOL isWin9x = FALSE;
    BOOL isPreview = FALSE;
    HWND saverWindow = nullptr;

    // Closing
    BOOL closeApproved = FALSE;      // the password check's result as returned; never goes back to 0
    BOOL checkingPassword = FALSE;   // TRUE while the password question is open
    DWORD lastPasswordCheck = 0xFFFFFFFF;  // tick count when the last question ended; all bits set: none yet
    POINT lastCursorPos = {0, 0};    // screen coordinates, as GetCursorPos gives them
    DWORD moveThreshold = 4;         // tolerated cursor travel (Manhattan distance, pixels)
    BYTE lastAcLineStatus = 255;     // 0 offline, 1 online, 255 unknown or unreadable
    UINT autoPlayMessage = 0;        // "QueryCancelAutoPlay" on the Windows 95 family, else 0

    // Password support
    HMODULE passwordModule = nullptr;
    BOOL (WINAPI *verifyPassword)(HWND) = nullptr;

    // Input method
    HMODULE imeModule = nullptr;
    HIMC (WINAPI *immAssociateContextEntry)(HWND, HIMC) = nullptr;
    HIMC savedImeContext = nullptr;
};

extern SaverState saverState;
