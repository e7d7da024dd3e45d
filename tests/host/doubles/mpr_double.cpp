// Stands in for the system's MPR.DLL: records what "PwdChangePasswordW" was given.
#include "double_log.h"

namespace {
DoubleLog *record = nullptr;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Looked up once, on loading. If no log is published by then, nothing is recorded and
        // PwdChangePasswordW returns 1.
        record = FindDoubleLog();
        if (record)
            ++record->mpr.attaches;
    } else if (reason == DLL_PROCESS_DETACH && record) {
        ++record->mpr.detaches;
    }
    return TRUE;
}

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordW(LPCWSTR provider, HWND owner, DWORD value1, DWORD value2)
{
    if (!record)
        return 1;
    ++record->changeCalls;
    // Copies at most 31 of the 32 characters, so a longer name is cut and the last element keeps
    // the zero that DoubleLog starts with.
    if (provider)
        wcsncpy(record->provider, provider, 31);
    record->owner = owner;
    record->value1 = value1;
    record->value2 = value2;
    return 0;
}
