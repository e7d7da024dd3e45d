// A test build of the saver whose message loop meets an exception that nothing but the saver's
// own exception frame handles. The fault comes from a message-only window of this program: its
// timer message is fetched and dispatched by the saver's loop, so the exception rises inside the
// running mode. ORRERY_E2E_FILTER_ANSWER picks the platform's first answer (the top-level filter
// is what UnhandledExceptionFilter consults): "execute", "search" or "continue"; any later
// question is answered "execute". What happens is
// printed on stderr; SystemParametersInfoW is watched for SPI_SETSCREENSAVERRUNNING.
#include "import_hook.h"
#include "saver_main.h"

#include <cstdio>
#include <cstring>

namespace {

const DWORD FaultCode = 0xE0E2E0AB;
const UINT FaultDelay = 400;
int filterCalls = 0;
char firstAnswer[16] = "execute";

typedef BOOL (WINAPI *SystemParametersInfoProc)(UINT, UINT, PVOID, UINT);
SystemParametersInfoProc realSystemParametersInfo = nullptr;

void Note(const char *text, unsigned long value)
{
    std::fprintf(stderr, "%s %lx\n", text, value);
    std::fflush(stderr);
}

BOOL WINAPI WatchSystemParametersInfo(UINT action, UINT parameter, PVOID data, UINT update)
{
    if (action == SPI_SETSCREENSAVERRUNNING)
        Note("saver-running", parameter);
    return realSystemParametersInfo ? realSystemParametersInfo(action, parameter, data, update) : FALSE;
}

LONG WINAPI AnswerUnhandled(EXCEPTION_POINTERS *pointers)
{
    Note("filter", pointers->ExceptionRecord->ExceptionCode);
    if (filterCalls++ == 0) {
        if (std::strcmp(firstAnswer, "search") == 0)
            return EXCEPTION_CONTINUE_SEARCH;
        if (std::strcmp(firstAnswer, "continue") == 0)
            return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

LRESULT CALLBACK FaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        KillTimer(window, wParam);
        Note("raise", FaultCode);
        RaiseException(FaultCode, 0, 0, nullptr);
        Note("continued", FaultCode);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ArmFault()
{
    WNDCLASSW faultClass = {};
    faultClass.lpfnWndProc = FaultProc;
    faultClass.hInstance = GetModuleHandleW(nullptr);
    faultClass.lpszClassName = L"OrreryFault";
    RegisterClassW(&faultClass);
    HWND window = CreateWindowExW(0, L"OrreryFault", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  faultClass.hInstance, nullptr);
    SetTimer(window, 1, FaultDelay, nullptr);
}

} // namespace

int main()
{
    DWORD length = GetEnvironmentVariableA("ORRERY_E2E_FILTER_ANSWER", firstAnswer, sizeof firstAnswer);
    if (length == 0 || length >= sizeof firstAnswer)
        std::strcpy(firstAnswer, "execute");
    realSystemParametersInfo = reinterpret_cast<SystemParametersInfoProc>(
        ReplaceImport("user32.dll", "SystemParametersInfoW", reinterpret_cast<void *>(WatchSystemParametersInfo)));
    SetUnhandledExceptionFilter(AnswerUnhandled);
    ArmFault();
    SaverWinMain();
}
