#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>

// The module doubles run inside the saver's process; they tell the test what they saw by
// appending lines to the file that ORRERY_E2E_LOG names (a Windows path).
inline void AppendE2eLog(const char *format, ...)
{
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("ORRERY_E2E_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    int size = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (size < 0)
        return;
    if (size > int(sizeof line) - 2)
        size = int(sizeof line) - 2;
    line[size++] = '\n';
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written;
    WriteFile(file, line, DWORD(size), &written, nullptr);
    CloseHandle(file);
}

// "free" when FreeLibrary unloads the module, "exit" when the process ends with it loaded.
inline const char *DetachKind(LPVOID reserved)
{
    return reserved ? "exit" : "free";
}
