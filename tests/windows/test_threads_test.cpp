// No Windows thread may start during a test: one that is still starting when the program ends
// can crash the whole process under Wine (see test_main.cpp).
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

int threadsOfThisProcess()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

} // namespace

// gtest's thread-local values (the trace stack here, the result reporter of a failure) start a
// watcher thread when a test first uses them, unless the test program's main has started it.
TEST(TestThreadsTest, ScopedTraceAndFailuresStartNoThread)
{
    const int before = threadsOfThisProcess();
    ASSERT_GE(before, 1);
    SCOPED_TRACE("a trace");
    EXPECT_NONFATAL_FAILURE(ADD_FAILURE() << "expected", "expected");
    EXPECT_EQ(threadsOfThisProcess(), before);
}
