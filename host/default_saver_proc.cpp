#include "default_saver_proc.h"

#include "saver_state.h"

namespace {

// The interval after a password question during which a further WM_CLOSE is refused unasked,
// so that the input that dismissed the prompt does not open it again at once.
const DWORD PasswordRetryInterval = 200;

void PostClose(HWND window)
{
    PostMessageW(window, WM_CLOSE, 0, 0);
}

// |a - b| computed in unsigned arithmetic, which wraps instead of overflowing.
DWORD Distance(LONG a, LONG b)
{
    return a >= b ? DWORD(a) - DWORD(b) : DWORD(b) - DWORD(a);
}

// Closes when the cursor has travelled more than moveThreshold from the reference position.
// Small movements add up, since the reference only moves when a close is posted. The read fails
// while the input desktop is not the saver's (the secure desktop, for one) and leaves no position
// in p: that counts as no movement, and keys and buttons still end the saver.
void TestCursorTravel(HWND window)
{
    POINT p;
    if (!GetCursorPos(&p))
        return;
    DWORD travel = Distance(p.x, saverState.lastCursorPos.x) + Distance(p.y, saverState.lastCursorPos.y);
    if (travel > saverState.moveThreshold) {
        PostClose(window);
        saverState.lastCursorPos = p;
    }
}

// Closes when the AC line status differs from the one seen last time.
void TestAcLineStatus(HWND window)
{
    SYSTEM_POWER_STATUS power;
    BYTE status = GetSystemPowerStatus(&power) ? power.ACLineStatus : 255;
    bool changed = status != saverState.lastAcLineStatus;
    saverState.lastAcLineStatus = status;
    if (changed)
        PostClose(window);
}

void ApplyPowerBroadcast(HWND window, WPARAM event, LPARAM flags)
{
    switch (event) {
    case PBT_APMRESUMECRITICAL:
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMESTANDBY:
    case PBT_APMRESUMEAUTOMATIC:
        // A resume that reports a failure is not the user coming back.
        if (!(flags & PBTF_APMRESUMEFROMFAILURE))
            PostClose(window);
        break;
    case PBT_APMPOWERSTATUSCHANGE:
        TestAcLineStatus(window);
        break;
    default:
        // Suspend and standby queries, battery low, OEM and unknown events.
        PostClose(window);
        break;
    }
}

// The rules by which input and system events end the saver. Returns true when the message has
// been answered with *result; false sends it on to the final step.
bool ApplyCloseRules(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam)
            SetCursor(nullptr);
        break;
    case WM_ACTIVATEAPP:
        if (!wParam)
            PostClose(window);
        break;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        *result = TRUE;
        return true;
    case WM_POWER:
        if (wParam == PWR_CRITICALRESUME)
            PostClose(window);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        PostClose(window);
        break;
    case WM_MOUSEMOVE:
        TestCursorTravel(window);
        break;
    case WM_POWERBROADCAST:
        ApplyPowerBroadcast(window, wParam, lParam);
        break;
    }
    return false;
}

// Reached by every message that was not answered before: the AutoPlay query, or DefWindowProcW.
LRESULT FinishMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == saverState.autoPlayMessage && message != 0) {
        PostClose(window);
        // 1 asks the shell to cancel AutoPlay while a password guards the desktop.
        return saverState.verifyPassword ? 1 : 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

LRESULT CALLBACK DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (saverState.isPreview || saverState.closeApproved)
        return FinishMessage(window, message, wParam, lParam);

    if (message == WM_CLOSE) {
        if (saverState.isWin9x && !VerifyPasswordOnClose(window)) {
            // Start the movement test afresh from where the cursor is now.
            GetCursorPos(&saverState.lastCursorPos);
            return 0;
        }
        return FinishMessage(window, message, wParam, lParam);
    }

    // The question arrives while checkingPassword is set, so it is answered before that test.
    if (message == WM_APP && saverState.isWin9x)
        return saverState.verifyPassword ? saverState.verifyPassword(window) : 1;

    if (saverState.checkingPassword)
        return FinishMessage(window, message, wParam, lParam);

    LRESULT result = 0;
    if (ApplyCloseRules(window, message, wParam, lParam, &result))
        return result;
    return FinishMessage(window, message, wParam, lParam);
}

BOOL VerifyPasswordOnClose(HWND window)
{
    if (saverState.checkingPassword)
        return FALSE;
    if (!saverState.verifyPassword) {
        saverState.closeApproved = TRUE;
        return TRUE;
    }

    DWORD now = GetTickCount();
    if (saverState.lastPasswordCheck != 0xFFFFFFFF
        && now - saverState.lastPasswordCheck < PasswordRetryInterval)
        return FALSE;

    saverState.checkingPassword = TRUE;
    // Frames that piled up while the close was on its way are dropped, not drawn under the prompt.
    MSG pending;
    PeekMessageW(&pending, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    PeekMessageW(&pending, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    // The question goes through the whole chain of window procedures, back to DefaultSaverProc.
    LRESULT result = SendMessageW(window, WM_APP, 0, 0);
    saverState.closeApproved = BOOL(result);
    saverState.checkingPassword = FALSE;
    if (!result)
        SetCursor(nullptr);
    saverState.lastPasswordCheck = GetTickCount();
    return saverState.closeApproved;
}
