/*
 * Loads and unloads password support and compares three records of what happened: the module and
 * entry pointers in saverState, the attach and detach counts in doubleLog, and the system calls
 * kept by a PlatformCallRecorder. Single tests cover the order of loads and unloads, and a
 * parameterised one covers which registry values turn the password on. The recorder is created
 * after a test has arranged its file or registry value and before the call being tested, so its
 * lists leave out that preparation.
 */
#include "password_fixture.h"
#include "platform_call_recorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ParametersCall = PlatformCallRecorder::ParametersCall;

// True only if all four fields agree. The running flag is compared as a number, so TRUE has to
// arrive as exactly 1.
bool IsSaverRunningCall(const ParametersCall &call, BOOL running)
{
    return call.action == SPI_SETSCREENSAVERRUNNING && call.uiParam == UINT(running) && call.hasOutput && call.winIni == 0;
}

using PasswordSupport = PasswordFixture;

TEST_F(PasswordSupport, PasswordOnLoadsTheModuleFromTheSystemDirectoryAndTellsTheSystem)
{
    PlatformCallRecorder recorder;
    LoadPasswordSupport();

    ASSERT_NE(saverState.passwordModule, nullptr);
    EXPECT_TRUE(SamePath(ModulePath(saverState.passwordModule), SystemDirectory() + L"\\PASSWORD.CPL"));
    EXPECT_EQ(reinterpret_cast<void *>(saverState.verifyPassword),
              reinterpret_cast<void *>(GetProcAddress(saverState.passwordModule, "VerifyScreenSavePwd")));
    // Needed besides the comparison above, which two null pointers would pass as well.
    EXPECT_NE(saverState.verifyPassword, nullptr);
    EXPECT_EQ(doubleLog.passwordCpl.attaches, 1);
    // An assertion rather than an expectation, because the next check indexes the list.
    ASSERT_EQ(recorder.parametersCalls.size(), 1u);
    EXPECT_TRUE(IsSaverRunningCall(recorder.parametersCalls[0], TRUE));
    ASSERT_EQ(recorder.openedKeys.size(), 1u);
    EXPECT_EQ(recorder.openedKeys[0], L"Control Panel\\Desktop");
    ASSERT_EQ(recorder.loadedLibraries.size(), 1u);
    EXPECT_TRUE(SamePath(recorder.loadedLibraries[0], SystemDirectory() + L"\\PASSWORD.CPL"));

    UnloadPasswordSupport();

    EXPECT_EQ(saverState.passwordModule, nullptr);
    EXPECT_EQ(saverState.verifyPassword, nullptr);
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 1);
    ASSERT_EQ(recorder.parametersCalls.size(), 2u);
    EXPECT_TRUE(IsSaverRunningCall(recorder.parametersCalls[1], FALSE));
}

TEST_F(PasswordSupport, SecondLoadUnloadsFirstSoTheRunningReportsStayPaired)
{
    PlatformCallRecorder recorder;
    LoadPasswordSupport();
    LoadPasswordSupport();

    // The second load starts by undoing the first, so the reports read TRUE, FALSE, TRUE. The two
    // attaches and one detach below show the same: one module is still held, and the final unload
    // adds the fourth report and the second detach.
    ASSERT_EQ(recorder.parametersCalls.size(), 3u);
    EXPECT_TRUE(IsSaverRunningCall(recorder.parametersCalls[0], TRUE));
    EXPECT_TRUE(IsSaverRunningCall(recorder.parametersCalls[1], FALSE));
    EXPECT_TRUE(IsSaverRunningCall(recorder.parametersCalls[2], TRUE));
    EXPECT_EQ(doubleLog.passwordCpl.attaches, 2);
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 1);
    EXPECT_NE(saverState.verifyPassword, nullptr);

    UnloadPasswordSupport();
    EXPECT_EQ(recorder.parametersCalls.size(), 4u);
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 2);
}

TEST_F(PasswordSupport, ModuleWithoutTheEntryIsFreedAtOnce)
{
    placePasswordModule(L"password_cpl_double_without_entry.dll");
    PlatformCallRecorder recorder;
    LoadPasswordSupport();

    // One attach and one detach: the load call itself released the module after failing to find
    // the entry. It reported nothing as running, so the unload further down has no report to take
    // back.
    EXPECT_EQ(doubleLog.passwordCpl.attaches, 1);
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 1);
    EXPECT_EQ(saverState.passwordModule, nullptr);
    EXPECT_EQ(saverState.verifyPassword, nullptr);
    EXPECT_TRUE(recorder.parametersCalls.empty());

    UnloadPasswordSupport();
    EXPECT_TRUE(recorder.parametersCalls.empty());
}

TEST_F(PasswordSupport, MissingModuleLeavesPasswordSupportOff)
{
    removePasswordModule();
    PlatformCallRecorder recorder;
    LoadPasswordSupport();
    EXPECT_EQ(saverState.passwordModule, nullptr);
    EXPECT_EQ(saverState.verifyPassword, nullptr);
    EXPECT_TRUE(recorder.parametersCalls.empty());
}

TEST_F(PasswordSupport, UnloadWithNothingLoadedDoesNothing)
{
    PlatformCallRecorder recorder;
    UnloadPasswordSupport();
    EXPECT_TRUE(recorder.parametersCalls.empty());
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 0);
}

TEST_F(PasswordSupport, SaverRunningIsReportedToTheSystem)
{
    for (BOOL running : {TRUE, FALSE}) {
        // A new recorder for each pass keeps the list at one call, so index 0 is the call just
        // made.
        PlatformCallRecorder recorder;
        SetSaverRunning(running);
        ASSERT_EQ(recorder.parametersCalls.size(), 1u);
        EXPECT_TRUE(IsSaverRunningCall(recorder.parametersCalls[0], running));
    }
}

// type and bytes count only when present is true; otherwise the test deletes the value.
struct SettingCase {
    const char *name;
    bool present;
    DWORD type;
    std::vector<BYTE> bytes;
    bool passwordOn;
};

// GoogleTest finds this through the argument's type and prints the case name where it would
// otherwise dump raw bytes.
void PrintTo(const SettingCase &c, std::ostream *os)
{
    *os << c.name;
}

// The rows pin down a rule about bytes, whatever the registry type: a value of up to four bytes is
// on if one of them is not zero. So {0, 0, 0, 1} is on and {0} is off. Longer values are off even
// when the first byte is 1, and so are empty and absent ones.
const SettingCase settingCases[] = {
    {"NumberOne", true, REG_DWORD, {1, 0, 0, 0}, true},
    {"NumberZero", true, REG_DWORD, {0, 0, 0, 0}, false},
    {"TopByteOnly", true, REG_DWORD, {0, 0, 0, 1}, true},
    {"Absent", false, REG_NONE, {}, false},
    {"TwoBytesOne", true, REG_BINARY, {1, 0}, true},
    {"OneZeroByte", true, REG_BINARY, {0}, false},
    {"Empty", true, REG_BINARY, {}, false},
    {"StringOne", true, REG_SZ, {'1', 0, 0, 0}, true},
    {"EmptyString", true, REG_SZ, {0, 0}, false},
    {"FiveBytesIsTooLong", true, REG_BINARY, {1, 0, 0, 0, 0}, false},
    {"EightBytesIsTooLong", true, REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
};

// WithParamInterface adds only the parameter. TestWithParam would bring a second testing::Test
// base beside the fixture's.
class PasswordSettingValue : public PasswordFixture, public testing::WithParamInterface<SettingCase> {
};

TEST_P(PasswordSettingValue, DecidesWhetherThePasswordIsOn)
{
    const SettingCase &c = GetParam();
    if (c.present)
        setting.set(c.type, c.bytes);
    else
        setting.remove();

    PlatformCallRecorder recorder;
    LoadPasswordSupport();

    EXPECT_EQ(saverState.verifyPassword != nullptr, c.passwordOn);
    // Off has to mean more than a null entry pointer: the module is not even loaded and nothing is
    // reported.
    EXPECT_EQ(doubleLog.passwordCpl.attaches, c.passwordOn ? 1 : 0);
    EXPECT_EQ(recorder.parametersCalls.size(), c.passwordOn ? 1u : 0u);
    EXPECT_EQ(recorder.loadedLibraries.size(), c.passwordOn ? 1u : 0u);
}

// Row names become part of the test names, so they must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, PasswordSettingValue, testing::ValuesIn(settingCases),
                         [](const testing::TestParamInfo<SettingCase> &info) { return info.param.name; });

} // namespace
