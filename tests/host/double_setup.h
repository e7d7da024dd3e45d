#pragma once

#include "double_log.h"

#include <string>

// The log every module double of this test program writes to; reset (and told to the doubles)
// before each case.
extern DoubleLog doubleLog;
void ResetDoubleLog();

// A double built next to the test program, by its file name.
std::wstring DoublePath(const wchar_t *fileName);

// What the start-up of the saver records as isWin9x: GetVersionExW reports the Windows 95 family.
bool ReportsWindows95Family();

// Two paths name the same file when they agree apart from case, as file names do on Windows.
bool SamePath(const std::wstring &a, const std::wstring &b);

// The file a loaded module was loaded from.
std::wstring ModulePath(HMODULE module);
