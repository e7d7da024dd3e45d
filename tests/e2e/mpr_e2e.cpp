// MPR.DLL for the end-to-end tests: notes what "PwdChangePasswordW" was given and the module's
// loading in the e2e log.
#include "e2e_log.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        AppendE2eLog("mpr attach");
    else if (reason == DLL_PROCESS_DETACH)
        AppendE2eLog("mpr detach %s", DetachKind(reserved));
    return TRUE;
}

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordW(LPCWSTR provider, HWND owner, DWORD value1,
                                                                 DWORD value2)
{
    AppendE2eLog("change provider=%ls owner=%lu values=%lu,%lu", provider ? provider : L"(null)",
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(owner)), static_cast<unsigned long>(value1),
                 static_cast<unsigned long>(value2));
    return 0;
}
