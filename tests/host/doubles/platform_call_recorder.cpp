/*
 * Swaps three imports of the test program for functions that note their arguments in the current
 * recorder and then call the real ones. The constructor sets the recorder and installs the hooks;
 * the destructor puts the real addresses back before it clears the recorder. The hooks are plain
 * functions without an object, so they reach the recorder through one file-wide pointer.
 */
#include "platform_call_recorder.h"

#include "import_hook.h"

namespace {

PlatformCallRecorder *current = nullptr;

decltype(&SystemParametersInfoW) realSystemParametersInfoW = nullptr;
decltype(&RegOpenKeyExW) realRegOpenKeyExW = nullptr;
decltype(&LoadLibraryW) realLoadLibraryW = nullptr;

BOOL WINAPI RecordSystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni)
{
    if (current)
        current->parametersCalls.push_back({action, uiParam, pvParam != nullptr, winIni});
    return realSystemParametersInfoW(action, uiParam, pvParam, winIni);
}

LSTATUS WINAPI RecordRegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    // A null name is stored as an empty string, since a std::wstring cannot be built from a null
    // pointer.
    if (current)
        current->openedKeys.push_back(subKey ? subKey : L"");
    return realRegOpenKeyExW(key, subKey, options, access, result);
}

HMODULE WINAPI RecordLoadLibraryW(LPCWSTR name)
{
    if (current)
        current->loadedLibraries.push_back(name ? name : L"");
    return realLoadLibraryW(name);
}

template <typename Function>
void Hook(const char *module, const char *name, Function replacement, Function *real)
{
    void *previous = ReplaceImport(module, name, reinterpret_cast<void *>(replacement));
    // Only the first address found is kept. If a hook were already in place, previous would be the
    // recording function itself, and storing it would make that function call itself without end.
    if (!*real)
        *real = reinterpret_cast<Function>(previous);
}

template <typename Function>
void Unhook(const char *module, const char *name, Function real)
{
    ReplaceImport(module, name, reinterpret_cast<void *>(real));
}

} // namespace

PlatformCallRecorder::PlatformCallRecorder()
{
    // Set before the hooks go in, so that the first call through them is already recorded.
    current = this;
    Hook("user32.dll", "SystemParametersInfoW", &RecordSystemParametersInfoW, &realSystemParametersInfoW);
    Hook("advapi32.dll", "RegOpenKeyExW", &RecordRegOpenKeyExW, &realRegOpenKeyExW);
    Hook("kernel32.dll", "LoadLibraryW", &RecordLoadLibraryW, &realLoadLibraryW);
}

PlatformCallRecorder::~PlatformCallRecorder()
{
    Unhook("user32.dll", "SystemParametersInfoW", realSystemParametersInfoW);
    Unhook("advapi32.dll", "RegOpenKeyExW", realRegOpenKeyExW);
    Unhook("kernel32.dll", "LoadLibraryW", realLoadLibraryW);
    current = nullptr;
}
