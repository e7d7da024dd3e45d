#include "system_module.h"

#include <windows.h>

std::wstring SystemDirectory()
{
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path, length);
}

std::wstring ProgramDirectory()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    return name.substr(0, name.find_last_of(L"\\/"));
}

namespace {

bool Exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// Files are copied over one another rather than moved, so that a system file keeps the spelling
// of its name. A marker file says that the target is ours until the destructor has run: a run that
// crashed left it behind, together with the copy it placed.
PlacedFile::PlacedFile(const std::wstring &source, const std::wstring &target)
    : target(target), saved(target + L".orrery-saved"), marker(target + L".orrery-placed")
{
    if (Exists(marker)) {
        if (Exists(saved)) {
            CopyFileW(saved.c_str(), target.c_str(), FALSE);
            DeleteFileW(saved.c_str());
        } else {
            DeleteFileW(target.c_str());
        }
        DeleteFileW(marker.c_str());
    }
    hadOriginal = Exists(target);
    if (hadOriginal)
        CopyFileW(target.c_str(), saved.c_str(), FALSE);
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    placed = CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}

PlacedFile::~PlacedFile()
{
    if (hadOriginal) {
        CopyFileW(saved.c_str(), target.c_str(), FALSE);
        DeleteFileW(saved.c_str());
    } else {
        DeleteFileW(target.c_str());
    }
    DeleteFileW(marker.c_str());
}
