// Looks at a running full-screen saver from outside, the way the desktop finds it:
//   saver_probe find MS           wait up to MS for the window; print what it is
//   saver_probe desktop           print the desktop window's handle
//   saver_probe count             how many top-level windows of the saver class exist
//   saver_probe monitors          the monitors the system reports as monitorI=rect, the primary
//                                 one first
//   saver_probe close             post WM_CLOSE to it
//   saver_probe settext           send WM_SETTEXT; print the result and the title after it
//   saver_probe syscommand CODE   send WM_SYSCOMMAND with wParam CODE (hex); print the result
//   saver_probe at X Y            whether the window under the point X,Y of the virtual screen is
//                                 the saver's (the system's own hit test, not the display's)
//   saver_probe move X Y          move the pointer to X,Y with SendInput, as a mouse would
//   saver_probe click X Y         the same, then a left click there
//   saver_probe launch MS         start the command line in ORRERY_E2E_COMMAND_LINE exactly as
//                                 written ("%desktop%" becomes the desktop window's handle), wait
//                                 up to MS for it to end and exit with its exit code
// Prints "key=value" lines; exits 0 when the window was there, 1 when not, 2 on bad usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Exit codes of launch that no saver run gives.
const int LaunchFailed = 121;
const int LaunchTimedOut = 122;

const wchar_t SaverClass[] = L"WindowsScreenSaverClass";
const wchar_t SaverTitle[] = L"Screen Saver";

HWND FindSaver(DWORD waitMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        // Found once shown: CreateWindowExW shows it only after its WM_CREATE.
        HWND window = FindWindowW(SaverClass, SaverTitle);
        if ((window && IsWindowVisible(window)) || GetTickCount() - start >= waitMs)
            return window;
        Sleep(20);
    }
}

BOOL CALLBACK CountSaverWindows(HWND window, LPARAM count)
{
    wchar_t name[64];
    if (GetClassNameW(window, name, 64) && wcscmp(name, SaverClass) == 0)
        ++*reinterpret_cast<int *>(count);
    return TRUE;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    auto &monitors = *reinterpret_cast<std::vector<RECT> *>(list);
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        monitors.insert(monitors.begin(), info.rcMonitor);
    else
        monitors.push_back(info.rcMonitor);
    return TRUE;
}

void PrintMonitors()
{
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    std::printf("monitors=%d\n", GetSystemMetrics(SM_CMONITORS));
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT &r = monitors[i];
        std::printf("monitor%u=%ld,%ld,%ld,%ld\n", unsigned(i), r.left, r.top, r.right, r.bottom);
    }
}

void PrintWindow(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    std::printf("window=%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    std::printf("style=0x%08lx\n", static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)));
    std::printf("exstyle=0x%08lx\n", static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
    std::printf("rect=%ld,%ld,%ld,%ld\n", rect.left, rect.top, rect.right, rect.bottom);
    std::printf("virtual=%d,%d,%d,%d\n", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    std::printf("title=%ls\n", title);
    std::printf("foreground=%d\n", GetForegroundWindow() == window ? 1 : 0);
}

// The desktop passes the saver its command line as it likes; so does this, byte for byte.
int Launch(DWORD waitMs)
{
    static wchar_t text[1024];
    DWORD length = GetEnvironmentVariableW(L"ORRERY_E2E_COMMAND_LINE", text, 1024);
    if (length == 0 || length >= 1024)
        return LaunchFailed;
    std::wstring commandLine = text;
    wchar_t desktop[16];
    swprintf(desktop, 16, L"%u", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())));
    for (size_t at; (at = commandLine.find(L"%desktop%")) != std::wstring::npos;)
        commandLine.replace(at, 9, desktop);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("started=0\n");
        return LaunchFailed;
    }
    std::printf("started=1\n");
    std::fflush(stdout);
    if (WaitForSingleObject(process.hProcess, waitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        std::printf("timeout=1\n");
        return LaunchTimedOut;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("exit=%lu\n", static_cast<unsigned long>(code));
    return int(code);
}

// A mouse event at X,Y of the virtual screen, in SendInput's 0..65535 coordinates.
INPUT MouseInput(int x, int y, DWORD flags)
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG(((x - left) * 65535LL + width / 2) / (width - 1));
    input.mi.dy = LONG(((y - top) * 65535LL + height / 2) / (height - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const char *command = argv[1];

    if (std::strcmp(command, "launch") == 0 && argc > 2)
        return Launch(DWORD(std::atol(argv[2])));
    if (std::strcmp(command, "desktop") == 0) {
        std::printf("desktop=%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())));
        return 0;
    }
    if (std::strcmp(command, "count") == 0) {
        int count = 0;
        EnumWindows(CountSaverWindows, reinterpret_cast<LPARAM>(&count));
        std::printf("count=%d\n", count);
        return 0;
    }
    if (std::strcmp(command, "monitors") == 0) {
        PrintMonitors();
        return 0;
    }

    DWORD waitMs = std::strcmp(command, "find") == 0 && argc > 2 ? DWORD(std::atol(argv[2])) : 0;
    HWND window = FindSaver(waitMs);
    if (!window) {
        std::printf("window=0\n");
        return 1;
    }

    if (std::strcmp(command, "find") == 0) {
        PrintWindow(window);
    } else if (std::strcmp(command, "close") == 0) {
        std::printf("posted=%d\n", PostMessageW(window, WM_CLOSE, 0, 0) ? 1 : 0);
    } else if (std::strcmp(command, "settext") == 0) {
        LRESULT result = SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Renamed"));
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        std::printf("result=%ld\ntitle=%ls\n", static_cast<long>(result), title);
    } else if (std::strcmp(command, "at") == 0 && argc > 3) {
        POINT point = {std::atoi(argv[2]), std::atoi(argv[3])};
        std::printf("saver=%d\n", GetAncestor(WindowFromPoint(point), GA_ROOT) == window ? 1 : 0);
    } else if ((std::strcmp(command, "move") == 0 || std::strcmp(command, "click") == 0) && argc > 3) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        INPUT inputs[3] = {MouseInput(x, y, MOUSEEVENTF_MOVE), MouseInput(x, y, MOUSEEVENTF_LEFTDOWN),
                           MouseInput(x, y, MOUSEEVENTF_LEFTUP)};
        const UINT count = std::strcmp(command, "click") == 0 ? 3 : 1;
        std::printf("sent=%u\n", SendInput(count, inputs, sizeof(INPUT)));
    } else if (std::strcmp(command, "syscommand") == 0 && argc > 2) {
        WPARAM code = std::strtoul(argv[2], nullptr, 16);
        LRESULT result = SendMessageW(window, WM_SYSCOMMAND, code, 0);
        std::printf("result=%ld\n", static_cast<long>(result));
    } else {
        return 2;
    }
    return 0;
}
