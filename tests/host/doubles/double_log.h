#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>

// What the module doubles saw. The doubles are loaded into the test's own process, so the test
// keeps the log and tells each double its address through an environment variable; the
// attach and detach counts then outlive the module that made them.
struct ModuleCounts {
    LONG attaches = 0;
    LONG detaches = 0;
};

struct DoubleLog {
    ModuleCounts passwordCpl;
    ModuleCounts mpr;

    // VerifyScreenSavePwd
    BOOL answer = FALSE;
    int verifyCalls = 0;
    HWND verifyWindow = nullptr;
    void (*duringQuestion)(HWND window) = nullptr;  // run while the "prompt" is open

    // PwdChangePasswordW
    int changeCalls = 0;
    wchar_t provider[32] = {};
    HWND owner = nullptr;
    DWORD value1 = 0xFFFFFFFF;
    DWORD value2 = 0xFFFFFFFF;
};

inline const wchar_t *DoubleLogVariable()
{
    return L"ORRERY_HOST_DOUBLE_LOG";
}

inline void PublishDoubleLog(DoubleLog *log)
{
    wchar_t text[24];
    swprintf(text, 24, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(log)));
    SetEnvironmentVariableW(DoubleLogVariable(), text);
}

inline DoubleLog *FindDoubleLog()
{
    wchar_t text[24];
    DWORD length = GetEnvironmentVariableW(DoubleLogVariable(), text, 24);
    if (length == 0 || length >= 24)
        return nullptr;
    return reinterpret_cast<DoubleLog *>(static_cast<uintptr_t>(wcstoull(text, nullptr, 16)));
}
