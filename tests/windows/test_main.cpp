// The main of every Windows test program.
//
// gtest on Windows starts a thread of its own, the watcher of its thread-local values, when a test
// first uses one (a SCOPED_TRACE, a failure). Wine 8 can crash a process that ends while one of its
// threads is still starting: on a loaded machine a short test passed, then died of SIGSEGV as it
// exited, with the watcher not yet past Wine's thread start. So the watcher is started here, and
// the tests run only once it has reached this program's code.
//
// Wine 8 ends a process that returns from main in two steps: it leaves the wineserver, then runs
// the exit handlers of its Unix libraries, and the server kills what is still there half a second
// later. On a loaded machine a test passed and then ended by SIGKILL. TerminateProcess of itself
// leaves the server only as the process is gone, so the tests end that way, with their output
// flushed.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace {

// The event for the first thread that starts. The callbacks run on the starting threads while
// main goes on: the first one takes the handle out, so no callback can be using it once main,
// woken by that one, closes it.
std::atomic<HANDLE> threadStarted{nullptr};

// A thread reaches the program's TLS callbacks once Wine has finished starting it.
void NTAPI onThreadEvent(PVOID, DWORD reason, PVOID)
{
    if (reason != DLL_THREAD_ATTACH)
        return;
    if (HANDLE started = threadStarted.exchange(nullptr))
        SetEvent(started);
}

} // namespace

extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK orreryTestThreadEvent = onThreadEvent;

int main(int argc, char **argv)
{
    HANDLE started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!started) {
        fprintf(stderr, "test main: cannot create an event (error %lu)\n", GetLastError());
        return 1;
    }
    threadStarted.store(started);
    testing::InitGoogleTest(&argc, argv);

    // The first thread-local value of this thread starts the watcher.
    { testing::ScopedTrace startsTheWatcher(__FILE__, __LINE__, ""); }
    if (WaitForSingleObject(started, 60000) != WAIT_OBJECT_0) {
        fprintf(stderr, "test main: gtest's watcher thread did not start within 60 s\n");
        return 1;
    }
    CloseHandle(started);

    const int result = RUN_ALL_TESTS();
    fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(result));
    return result;
}
