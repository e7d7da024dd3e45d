#include "password_support.h"

#include "saver_state.h"

#include <cwchar>

namespace {

typedef DWORD (WINAPI *PwdChangePasswordProc)(LPCWSTR provider, HWND owner, DWORD, DWORD);

// Loads a component of the system from the system directory only: a bare name would also find
// a module of the same name next to the program or in the current directory.
HMODULE LoadSystemModule(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + wcslen(name) >= MAX_PATH)
        return nullptr;
    path[length] = L'\\';
    wcscpy(path + length + 1, name);
    return LoadLibraryW(path);
}

bool IsPasswordOn(HKEY desktop)
{
    // A shorter value fills only the start of the buffer; the rest stays zero.
    BYTE value[4] = {0, 0, 0, 0};
    DWORD size = sizeof value;
    if (RegQueryValueExW(desktop, L"ScreenSaveUsePassword", nullptr, nullptr, value, &size) != ERROR_SUCCESS)
        return false;
    DWORD number = DWORD(value[0]) | DWORD(value[1]) << 8 | DWORD(value[2]) << 16 | DWORD(value[3]) << 24;
    return number != 0;
}

} // namespace

void LoadPasswordSupport()
{
    if (!saverState.isWin9x)
        return;
    if (saverState.passwordModule)
        UnloadPasswordSupport();

    HKEY desktop;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &desktop) != ERROR_SUCCESS)
        return;
    if (IsPasswordOn(desktop)) {
        saverState.passwordModule = LoadSystemModule(L"PASSWORD.CPL");
        if (saverState.passwordModule) {
            saverState.verifyPassword = reinterpret_cast<BOOL (WINAPI *)(HWND)>(
                reinterpret_cast<void *>(GetProcAddress(saverState.passwordModule, "VerifyScreenSavePwd")));
            if (saverState.verifyPassword)
                SetSaverRunning(TRUE);
            else
                UnloadPasswordSupport();  // a module without the entry is no password support
        }
    }
    RegCloseKey(desktop);
}

void UnloadPasswordSupport()
{
    if (!saverState.isWin9x || !saverState.passwordModule)
        return;
    FreeLibrary(saverState.passwordModule);
    saverState.passwordModule = nullptr;
    if (saverState.verifyPassword) {
        saverState.verifyPassword = nullptr;
        SetSaverRunning(FALSE);
    }
}

void SetSaverRunning(BOOL running)
{
    if (!saverState.isWin9x)
        return;
    // Tells the system that a saver runs, so that it locks out task switching meanwhile.
    UINT previous;
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, UINT(running), &previous, 0);
}

void ChangePassword(HWND owner)
{
    HMODULE module = LoadSystemModule(L"MPR.DLL");
    if (!module)
        return;
    auto entry = reinterpret_cast<PwdChangePasswordProc>(
        reinterpret_cast<void *>(GetProcAddress(module, "PwdChangePasswordW")));
    if (entry)
        entry(L"SCRSAVE", owner, 0, 0);
    FreeLibrary(module);
}
