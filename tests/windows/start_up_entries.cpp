// One entry of each kind that the loader and the C run-time call before WinMain, in a static
// library as QtCore is, each marking that it ran. A long section name puts the entry on two lines
// of the link map, as QtCore's own may be.
#include "start_up_entries.h"

#include <windows.h>

unsigned startUpEntriesRun = 0;

namespace {

int markCInitialiser()
{
    startUpEntriesRun |= StartUpCInitialiser;
    return 0;
}

void markCxxInitialiser()
{
    startUpEntriesRun |= StartUpCxxInitialiser;
}

void NTAPI markTlsCallback(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        startUpEntriesRun |= StartUpTlsCallback;
}

void markThreadLocalInitialiser()
{
    startUpEntriesRun |= StartUpThreadLocalInitialiser;
}

struct MarksConstructor {
    MarksConstructor() { startUpEntriesRun |= StartUpConstructor; }
} marksConstructor;

} // namespace

extern "C" {
__attribute__((section(".CRT$XIU"), used)) int (*const startUpCEntry)() = markCInitialiser;
__attribute__((section(".CRT$XCU"), used)) void (*const startUpCxxEntry)() = markCxxInitialiser;
__attribute__((section(".CRT$XLStartUpEntriesProbe"), used))
const PIMAGE_TLS_CALLBACK startUpTlsEntry = markTlsCallback;
__attribute__((section(".CRT$XDU"), used)) void (*const startUpThreadLocalEntry)() = markThreadLocalInitialiser;
}
