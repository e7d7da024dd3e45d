/*
 * Prepares the log shared with the module doubles and answers the tests' questions about paths and
 * the reported Windows version.
 */
#include "double_setup.h"

#include "system_module.h"

DoubleLog doubleLog;

void ResetDoubleLog()
{
    doubleLog = DoubleLog{};
    // A double looks the address up when it is loaded, so the log must be published before that.
    PublishDoubleLog(&doubleLog);
}

std::wstring DoublePath(const wchar_t *fileName)
{
    return ProgramDirectory() + L"\\" + fileName;
}

bool ReportsWindows95Family()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool SamePath(const std::wstring &a, const std::wstring &b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}
