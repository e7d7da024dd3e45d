/*
 * Creates the saver's window, runs its message loop and returns the loop's exit code.
 * RunSaverWindow chooses between a child of the preview parent and a topmost window over the whole
 * screen, and fills saverState before creation because HostWindowProc already reads it during
 * WM_CREATE. HostWindowProc sees each message first, settles a few itself and hands the others to
 * AnimationProc. Once closeApproved is set, painting, timer and the listed input messages stop
 * short of the animation.
 */
#include "saver_window.h"

#include "animation_proc.h"
#include "password_support.h"
#include "saver_state.h"

namespace {

const wchar_t SaverClassName[] = L"WindowsScreenSaverClass";
// Both modes share the class, so the title alone tells a full-screen saver from a preview.
const wchar_t FullScreenTitle[] = L"Screen Saver";
const wchar_t PreviewTitle[] = L"Preview";
const WORD ClassIconResource = 100;

// The CreateWindowExW arguments that differ between preview and full screen.
struct WindowPlacement {
    DWORD exStyle;
    DWORD style;
    const wchar_t *title;
    int x, y, width, height;
};

WindowPlacement PreviewPlacement(HWND parent)
{
    // A client rectangle starts at 0,0, so right and bottom are the size: a 312x213 parent is
    // covered exactly.
    RECT client;
    GetClientRect(parent, &client);
    return {0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, PreviewTitle, 0, 0, client.right, client.bottom};
}

// The virtual screen, or the screen's clip box where the system reports no virtual screen.
WindowPlacement FullScreenPlacement()
{
    // The origin is negative when a monitor lies left of or above the primary one.
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width == 0 || height == 0) {
        HDC screen = GetDC(nullptr);
        RECT box;
        GetClipBox(screen, &box);
        ReleaseDC(nullptr, screen);
        x = box.left;
        y = box.top;
        width = box.right - box.left;
        height = box.bottom - box.top;
    }
    return {WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, FullScreenTitle,
            x, y, width, height};
}

// A running full-screen saver is brought to the front instead of starting a second one.
bool RaiseRunningSaver()
{
    HWND other = FindWindowW(SaverClassName, FullScreenTitle);
    if (!other || !IsWindow(other))
        return false;
    SetForegroundWindow(other);
    return true;
}

BYTE ReadAcLineStatus()
{
    // An unreadable status becomes 255, as in TestAcLineStatus, so a status that stays unreadable
    // does not count as a change.
    SYSTEM_POWER_STATUS power;
    return GetSystemPowerStatus(&power) ? power.ACLineStatus : 255;
}

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return AnimationProc(window, message, wParam, lParam);
}

void HideCursorUnlessPreview()
{
    if (!saverState.isPreview)
        SetCursor(nullptr);
}

// The input method would otherwise open its window over the saver; IMM32.DLL is used only when
// something else has loaded it already.
void DetachInputContext(HWND window)
{
    // GetModuleHandleW takes no reference, so there is no matching FreeLibrary.
    saverState.imeModule = GetModuleHandleW(L"IMM32.DLL");
    if (!saverState.imeModule)
        return;
    saverState.immAssociateContextEntry = reinterpret_cast<HIMC (WINAPI *)(HWND, HIMC)>(
        reinterpret_cast<void *>(GetProcAddress(saverState.imeModule, "ImmAssociateContext")));
    // A null context detaches the window; the one returned is kept for WM_DESTROY.
    if (saverState.immAssociateContextEntry)
        saverState.savedImeContext = saverState.immAssociateContextEntry(window, nullptr);
}

void RestoreInputContext(HWND window)
{
    if (saverState.imeModule && saverState.immAssociateContextEntry && saverState.savedImeContext)
        saverState.immAssociateContextEntry(window, saverState.savedImeContext);
}

// Help and context menu requests in the preview belong to the dialog that shows it.
LRESULT ForwardToPreviewParent(HWND window, UINT message, LPARAM lParam)
{
    HWND parent = GetParent(window);
    // The message names the parent itself as the window concerned, not the preview.
    if (parent && IsWindow(parent))
        PostMessageW(parent, message, reinterpret_cast<WPARAM>(parent), lParam);
    return 1;
}

LRESULT HandleSystemCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (saverState.isPreview)
        return PassOn(window, WM_SYSCOMMAND, wParam, lParam);
    switch (wParam) {
    // Answered here, so DefWindowProcW never switches windows or starts another saver.
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
    case SC_SCREENSAVE:
        return 0;
    case SC_MONITORPOWER:
        // Posted, not sent: this command finishes first, and the close later takes the usual path
        // with its password question.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return PassOn(window, WM_SYSCOMMAND, wParam, lParam);
    default:
        return PassOn(window, WM_SYSCOMMAND, wParam, lParam);
    }
}

} // namespace

int RunSaverWindow(HWND parent)
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = saverState.mainInstance;
    windowClass.hIcon = LoadIconW(saverState.mainInstance, MAKEINTRESOURCEW(ClassIconResource));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = SaverClassName;

    WindowPlacement placement;
    if (parent) {
        placement = PreviewPlacement(parent);
        // Must precede CreateWindowExW, whose WM_CREATE decides by it whether to hide the cursor.
        saverState.isPreview = TRUE;
    } else {
        placement = FullScreenPlacement();
        // Tested before password support is loaded, so this early return has nothing to undo.
        if (RaiseRunningSaver())
            return 0;
        // The baseline for later power events. Left at 255, the first status change event on mains
        // power (1) would close the saver although the line had not changed.
        saverState.lastAcLineStatus = ReadAcLineStatus();
        LoadPasswordSupport();
    }
    // FinishMessage ignores 0, so elsewhere no message is taken for the AutoPlay query.
    saverState.autoPlayMessage = saverState.isWin9x ? RegisterWindowMessageW(L"QueryCancelAutoPlay") : 0;

    if (RegisterClassW(&windowClass)) {
        saverState.saverWindow = CreateWindowExW(placement.exStyle, SaverClassName, placement.title, placement.style,
                                                 placement.x, placement.y, placement.width, placement.height,
                                                 parent, nullptr, saverState.mainInstance, nullptr);
    }

    int result = 0;
    // Without a window no WM_QUIT would come and GetMessageW would block; a failed registration or
    // creation therefore returns 0.
    if (saverState.saverWindow) {
        if (!saverState.isPreview)
            SetForegroundWindow(saverState.saverWindow);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        result = int(message.wParam);
    }

    // Does nothing when no password module was loaded, as in a preview.
    UnloadPasswordSupport();
    return result;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        DetachInputContext(window);
        // Cursor travel is measured from here. With the threshold of 4, going from (500,400) to
        // (502,402) adds up to 4 and is tolerated; (503,402) gives 5 and closes.
        GetCursorPos(&saverState.lastCursorPos);
        HideCursorUnlessPreview();
        return PassOn(window, message, wParam, lParam);

    case WM_DESTROY:
        // The window still exists during WM_DESTROY, so its input context can be given back;
        // PostQuitMessage then ends the loop in RunSaverWindow.
        RestoreInputContext(window);
        PostQuitMessage(0);
        return PassOn(window, message, wParam, lParam);

    case WM_SETTEXT:
        // The title stays the one FindWindowW looks for.
        return 0;

    case WM_PAINT:
        // DefWindowProcW validates the update region; returning without that would bring WM_PAINT
        // back again and again.
        if (saverState.closeApproved)
            return DefWindowProcW(window, message, wParam, lParam);
        HideCursorUnlessPreview();
        return PassOn(window, message, wParam, lParam);

    case WM_HELP:
    case WM_CONTEXTMENU:
        if (saverState.isPreview)
            return ForwardToPreviewParent(window, message, lParam);
        return PassOn(window, message, wParam, lParam);

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (saverState.closeApproved)
            return DefWindowProcW(window, message, wParam, lParam);
        return PassOn(window, message, wParam, lParam);

    case WM_SYSCOMMAND:
        return HandleSystemCommand(window, wParam, lParam);

    case WM_TIMER:
        // Frames still queued after approval are dropped while the window closes.
        if (saverState.closeApproved)
            return 0;
        // Lets other programs run between frames.
        Sleep(0);
        return PassOn(window, message, wParam, lParam);

    default:
        return PassOn(window, message, wParam, lParam);
    }
}
