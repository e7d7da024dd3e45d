// Reports which entries of its start-up library ran before WinMain, by name, on standard output.
#include "start_up_entries.h"

#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const unsigned run = startUpEntriesRun;
    const struct {
        unsigned bit;
        const char *name;
    } entries[] = {
        {StartUpCInitialiser, "C initialiser"},
        {StartUpCxxInitialiser, "C++ initialiser"},
        {StartUpTlsCallback, "TLS callback"},
        {StartUpThreadLocalInitialiser, "thread-local initialiser"},
        {StartUpConstructor, "constructor"},
    };
    for (const auto &entry : entries)
        printf("%s: %s before WinMain\n", entry.name, run & entry.bit ? "ran" : "did not run");
    return 0;
}
