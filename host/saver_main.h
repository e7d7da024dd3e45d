#pragma once

#include <windows.h>

// The program's entry: reads the command line, runs the one mode it names and ends the process
// with that mode's result as the exit code. Never returns.
[[noreturn]] void SaverWinMain();

// Picks the mode from the text after the program name and runs it; returns the mode's result.
int SaverMain(HINSTANCE instance, const wchar_t *commandLine);

// A window handle written in decimal. Stops at the first character that is not a digit, skips
// no blank and knows no sign or other base; wraps modulo 2^32.
UINT ParseDecimalHandle(const wchar_t *text);

// The configure mode: asks for dialog 2003, which the program does not carry, so it returns
// DialogBoxParamW's failure result at once.
INT_PTR RunConfigure(HWND parent);

// Registers the window classes the configure dialog would need: none.
BOOL WINAPI RegisterDialogClassesHook(HINSTANCE instance);

// The configure dialog's procedure: answers TRUE to everything and never ends the dialog.
INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
