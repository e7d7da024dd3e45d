// PASSWORD.CPL for the end-to-end tests. "VerifyScreenSavePwd" answers from the list in
// ORRERY_E2E_PASSWORD_ANSWERS, one character per question ('1' accept, anything else refuse;
// the last one repeats), and notes every question and the module's loading in the e2e log.
#include "e2e_log.h"

namespace {
int questions = 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        AppendE2eLog("password attach");
    else if (reason == DLL_PROCESS_DETACH)
        AppendE2eLog("password detach %s", DetachKind(reserved));
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window)
{
    char answers[64] = "0";
    DWORD length = GetEnvironmentVariableA("ORRERY_E2E_PASSWORD_ANSWERS", answers, sizeof answers);
    if (length == 0 || length >= sizeof answers)
        length = 1;
    DWORD index = DWORD(questions) < length ? DWORD(questions) : length - 1;
    BOOL accepted = answers[index] == '1';
    ++questions;

    char windowClass[64] = "";
    GetClassNameA(window, windowClass, sizeof windowClass);
    AppendE2eLog("verify %d class=%s answer=%d", questions, windowClass, accepted ? 1 : 0);
    return accepted;
}
