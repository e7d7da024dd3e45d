// Stands in for the system's PASSWORD.CPL. Built twice: with "VerifyScreenSavePwd", whose answer
// the test chooses, and without it (PASSWORD_DOUBLE_WITHOUT_ENTRY).
#include "double_log.h"

namespace {
DoubleLog *record = nullptr;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        record = FindDoubleLog();
        if (record)
            ++record->passwordCpl.attaches;
    } else if (reason == DLL_PROCESS_DETACH && record) {
        ++record->passwordCpl.detaches;
    }
    return TRUE;
}

#ifndef PASSWORD_DOUBLE_WITHOUT_ENTRY
extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window)
{
    // Loaded by a program that keeps no log (a saver started by another test while this double is
    // in place): accept, so that the saver can still end.
    if (!record)
        return TRUE;
    ++record->verifyCalls;
    record->verifyWindow = window;
    if (record->duringQuestion)
        record->duringQuestion(window);
    return record->answer;
}
#endif
