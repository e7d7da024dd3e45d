// Plays the display settings dialog: makes a window, starts the saver in preview inside it and
// checks from outside what the preview does.
//   preview_host SAVER SWITCH     SWITCH holds %u for the window handle, e.g. "/p %u"
// Prints "ok NAME" or "FAIL NAME: ..." per check.
// Exits with the number of failed checks.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t SaverClass[] = L"WindowsScreenSaverClass";
const wchar_t ParentClass[] = L"OrreryPreviewParent";

// One message as the parent window procedure saw it, kept so that the checks can compare its
// parameters later.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
Received received[16];
// Number of filled entries in received. It stops at 16, and later messages are not recorded.
int receivedCount = 0;
// Raised by Check for a failed check and returned by wmain as the exit code.
int failures = 0;

// Notes help and context menu messages before default handling, so CheckForwarding can find what
// the preview passed up. It runs while this thread dispatches messages, which is why the checks
// call Pump before they look at received.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_HELP || message == WM_CONTEXTMENU) && receivedCount < 16)
        received[receivedCount++] = {message, wParam, lParam};
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handles this thread's messages for about the given time. The parent window belongs to this
// thread, so a plain Sleep would leave it deaf to the saver's process. The body runs at least once
// even for 0 ms, and the unsigned subtraction stays right when the tick count wraps.
void Pump(DWORD ms)
{
    DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Gives up the processor between passes, so that waiting does not keep a core busy.
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

void Check(bool passed, const char *name, const char *details = "")
{
    if (passed) {
        std::printf("ok %s\n", name);
    } else {
        std::printf("FAIL %s: %s\n", name, details);
        ++failures;
    }
    // Flushed at once because output to a pipe is buffered: a test runner then sees the results so
    // far even if this program hangs or is killed.
    std::fflush(stdout);
}

// The zero timeout makes this a poll: WAIT_TIMEOUT means the process handle is not signalled yet,
// so the process has not ended.
bool Running(HANDLE process)
{
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// Returns the earliest recorded message of this kind, or null when none came. The pointer leads
// into received, so it is not to be freed.
const Received *FindReceived(UINT message)
{
    for (int i = 0; i < receivedCount; ++i)
        if (received[i].message == message)
            return &received[i];
    return nullptr;
}

// Polls up to 500 times with 20 ms of pumping between, about 10 seconds, and gives up early when
// the saver ends. Pumping matters here: creating a child window notifies its parent, and the saver
// could be held up if this thread did not answer.
HWND WaitForPreview(HWND parent, HANDLE process)
{
    for (int i = 0; i < 500 && Running(process); ++i) {
        // Looked at once shown: CreateWindowExW shows it only after its WM_CREATE.
        HWND child = FindWindowExW(parent, nullptr, SaverClass, nullptr);
        if (child && IsWindowVisible(child))
            return child;
        Pump(20);
    }
    return nullptr;
}

void CheckPlacement(HWND parent, HWND child)
{
    wchar_t title[64] = {};
    GetWindowTextW(child, title, 64);
    Check(wcscmp(title, L"Preview") == 0, "title");

    LONG style = GetWindowLongW(child, GWL_STYLE);
    char styleText[32];
    std::snprintf(styleText, sizeof styleText, "style 0x%08lx", static_cast<unsigned long>(style));
    // Comparing the masked value with the whole mask demands all three bits; testing the masked
    // value for nonzero would pass with just one of them.
    Check((style & (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN)) == (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) &&
              !(style & WS_POPUP),
          "child style", styleText);

    RECT parentClient, childRect;
    GetClientRect(parent, &parentClient);
    GetWindowRect(child, &childRect);
    // GetWindowRect gives screen coordinates. A null source window means the screen, and the count
    // of 2 converts both corners of the RECT to the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&childRect), 2);
    char details[128];
    std::snprintf(details, sizeof details, "child at %ld,%ld,%ld,%ld in a client area of %ldx%ld", childRect.left,
                  childRect.top, childRect.right, childRect.bottom, parentClient.right, parentClient.bottom);
    // A client rectangle starts at 0,0, so its right and bottom are also its width and height, and
    // the four edges can be compared directly.
    Check(childRect.left == 0 && childRect.top == 0 && childRect.right == parentClient.right &&
              childRect.bottom == parentClient.bottom,
          "fills the client area", details);
}

void CheckIgnoresInput(HWND child, HANDLE process)
{
    RECT rect;
    GetWindowRect(child, &rect);
    // The pointer first rests inside the preview for 100 ms, so that the next SetCursorPos is real
    // travel, 60 pixels across and 40 down, from a place the saver has had time to see.
    SetCursorPos(rect.left + 20, rect.top + 20);
    Pump(100);
    SetCursorPos(rect.left + 80, rect.top + 60);
    PostMessageW(child, WM_KEYDOWN, VK_SPACE, 0x00390001);
    PostMessageW(child, WM_SYSKEYDOWN, VK_MENU, 0x20380001);
    PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(70, 50));
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 50));
    // Posted messages return no answer, so the saver gets time to act on them. If it had closed,
    // the process or the window would be gone by the check below.
    Pump(700);
    Check(Running(process) && IsWindow(child), "ignores keys, buttons and pointer travel");
}

void CheckTitleKept(HWND child)
{
    // Default handling would store the new text and answer TRUE, so a result of 0 with the old
    // title shows that the preview handled the message itself.
    LRESULT result = SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Renamed"));
    wchar_t title[64] = {};
    GetWindowTextW(child, title, 64);
    Check(result == 0 && wcscmp(title, L"Preview") == 0, "keeps its title on WM_SETTEXT");
}

void CheckForwarding(HWND parent, HWND child)
{
    const LPARAM where = MAKELPARAM(30, 40);
    LRESULT result = SendMessageW(child, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), where);
    // SendMessageW brings back the child's own answer, but a message posted to the parent waits in
    // this thread's queue until it is pumped.
    Pump(300);
    const Received *menu = FindReceived(WM_CONTEXTMENU);
    // The child was named in wParam when the message was sent, yet the parent must be named on
    // arrival, while the position in lParam must come through unchanged.
    Check(result == 1 && menu && menu->wParam == reinterpret_cast<WPARAM>(parent) && menu->lParam == where,
          "WM_CONTEXTMENU reaches the parent with the parent as wParam");

    // Wine refuses to post WM_HELP, whose lParam is a pointer (ERROR_MESSAGE_SYNC_ONLY), so only
    // the answer is checked here; where the message goes is checked in the window tests.
    HELPINFO help = {};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.hItemHandle = child;
    help.MousePos = {30, 40};
    result = SendMessageW(child, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    Pump(300);
    const Received *helpMessage = FindReceived(WM_HELP);
    Check(result == 1 && (!helpMessage || helpMessage->wParam == reinterpret_cast<WPARAM>(parent)),
          "WM_HELP answers 1 and is not passed on");
}

// Destroying the parent also destroys the child inside it, and the saver should then end by
// itself. This has to be the last check, as no parent is left afterwards.
void CheckEndsWithParent(HWND parent, HANDLE process)
{
    DestroyWindow(parent);
    DWORD start = GetTickCount();
    while (Running(process) && GetTickCount() - start < 10000)
        Pump(20);
    // If the code cannot be read, this nonzero start value makes the check fail. A process still
    // running after the 10 seconds also reports STILL_ACTIVE.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    char details[64];
    std::snprintf(details, sizeof details, "exit code %lu", static_cast<unsigned long>(code));
    Check(code == 0, "ends with 0 when the parent goes", details);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // Bad usage gives 100, far above the number of checks made here, so it cannot be mistaken for
    // a count of failures.
    if (argc < 3)
        return 100;
    const wchar_t *saver = argv[1];
    const wchar_t *switchFormat = argv[2];
    // An optional fourth argument limits the run to placement and ending; the input, title and
    // forwarding checks are then left out.
    bool interactionChecks = argc < 4 || wcscmp(argv[3], L"--placement-only") != 0;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = ParentClass;
    RegisterClassW(&windowClass);
    HWND parent = CreateWindowExW(0, ParentClass, L"Preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 200, 150,
                                  420, 340, nullptr, nullptr, windowClass.hInstance, nullptr);
    Pump(200);

    wchar_t switchText[64];
    // Window handles carry 32 significant bits even in 64-bit programs, so the cast to unsigned
    // loses nothing.
    swprintf(switchText, 64, switchFormat, static_cast<unsigned>(reinterpret_cast<UINT_PTR>(parent)));
    std::wstring commandLine = L"\"" + std::wstring(saver) + L"\" " + switchText;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. The quotes put around the path keep one with spaces together as the first
    // argument.
    if (!CreateProcessW(saver, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        Check(false, "start the saver", "CreateProcessW failed");
        return failures;
    }

    HWND child = WaitForPreview(parent, process.hProcess);
    Check(child != nullptr, "preview window appears");
    if (child) {
        CheckPlacement(parent, child);
        if (interactionChecks) {
            CheckIgnoresInput(child, process.hProcess);
            CheckTitleKept(child);
            CheckForwarding(parent, child);
        }
    }
    // Also run when no preview window appeared, so a saver that started without showing one must
    // still end with its parent.
    CheckEndsWithParent(parent, process.hProcess);
    // A saver that outlived the wait is stopped here, so that no process stays behind for later
    // tests.
    if (Running(process.hProcess))
        TerminateProcess(process.hProcess, 99);
    return failures;
}
