#include "saver_main.h"

#include "exception_frame.h"
#include "password_support.h"
#include "saver_state.h"
#include "saver_window.h"

#include <commctrl.h>

namespace {

const WORD ConfigureDialogTemplate = 2003;

static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "the common controls expect the 8-byte record");
static_assert(sizeof(OSVERSIONINFOW) == 276, "GetVersionExW is given the basic record");

HWND ToWindow(UINT handle)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle));
}

const wchar_t *SkipBlanks(const wchar_t *text)
{
    while (*text == L' ')
        ++text;
    return text;
}

// 'a': the change-password dialog, offered on the Windows 95 family only.
int RunChangePasswordSwitch(const wchar_t *afterLetter)
{
    if (!saverState.isWin9x)
        return -1;
    HWND owner = ToWindow(ParseDecimalHandle(SkipBlanks(afterLetter)));
    if (!owner || !IsWindow(owner))
        owner = GetForegroundWindow();
    ChangePassword(owner);
    return 0;
}

// 'c': the handle, when there is one, follows a colon directly.
int RunConfigureSwitch(const wchar_t *afterLetter)
{
    HWND parent = nullptr;
    if (*afterLetter == L':')
        parent = ToWindow(ParseDecimalHandle(afterLetter + 1));
    if (!parent || !IsWindow(parent))
        parent = GetForegroundWindow();
    return int(RunConfigure(parent));
}

// 'p' and 'l': the preview needs a window to live in.
int RunPreviewSwitch(const wchar_t *afterLetter)
{
    HWND parent = ToWindow(ParseDecimalHandle(SkipBlanks(afterLetter)));
    if (parent && IsWindow(parent))
        return RunSaverWindow(parent);
    return -1;
}

// The first switch letter decides; what follows it is only that switch's window handle.
int RunSwitch(void *context)
{
    const wchar_t *text = static_cast<const wchar_t *>(context);
    for (;;) {
        switch (*text) {
        case L'\0':
            return int(RunConfigure(nullptr));
        case L' ':
        case L'-':
        case L'/':
            ++text;
            break;
        case L'a':
        case L'A':
            return RunChangePasswordSwitch(text + 1);
        case L'c':
        case L'C':
            return RunConfigureSwitch(text + 1);
        case L'p':
        case L'P':
        case L'l':
        case L'L':
            return RunPreviewSwitch(text + 1);
        case L's':
        case L'S':
            return RunSaverWindow(nullptr);
        default:
            return -1;
        }
    }
}

// An exception that escaped the mode: the system must not think a saver still runs. The window,
// the password module and the animation go with the process.
int HandleEscapedException()
{
    SetSaverRunning(FALSE);
    return -1;
}

} // namespace

void SaverWinMain()
{
    const wchar_t *text = GetCommandLineW();

    // The program name: a quoted one whole, up to and including the closing quotation mark.
    if (*text == L'"') {
        text = CharNextW(text);
        while (*text != L'"' && *text != L'\0')
            text = CharNextW(text);
        if (*text == L'"')
            text = CharNextW(text);
    } else if (*text > L' ') {
        while (*text > L' ')
            text = CharNextW(text);
    }
    while (*text >= 1 && *text <= L' ')
        text = CharNextW(text);

    int result = SaverMain(GetModuleHandleW(nullptr), text);
    // The C run-time's exit processing does not run: nothing of it is needed.
    ExitProcess(UINT(result));
}

int SaverMain(HINSTANCE instance, const wchar_t *commandLine)
{
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES;
    InitCommonControlsEx(&controls);

    saverState.mainInstance = instance;

    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    saverState.isWin9x = GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;

    return RunInExceptionFrame(RunSwitch, const_cast<wchar_t *>(commandLine), HandleEscapedException);
}

UINT ParseDecimalHandle(const wchar_t *text)
{
    UINT value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text)
        value = value * 10u + UINT(*text - L'0');
    return value;
}

INT_PTR RunConfigure(HWND parent)
{
    if (!RegisterDialogClassesHook(saverState.mainInstance))
        return -1;
    return DialogBoxParamW(saverState.mainInstance, MAKEINTRESOURCEW(ConfigureDialogTemplate), parent,
                           ConfigureDialogProc, 0);
}

BOOL WINAPI RegisterDialogClassesHook(HINSTANCE)
{
    return TRUE;
}

INT_PTR CALLBACK ConfigureDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return TRUE;
}
