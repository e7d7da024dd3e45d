/*
 * Checks that password support does nothing when the system is not of the Windows 95 family, even
 * with the PASSWORD.CPL double in the system directory. Each test runs with the password setting
 * on and with it removed. Two kinds of evidence are combined: the recorder sees the program's own
 * system calls, and the double's log counts how often the module was really loaded or unloaded. A
 * last test shows that the recorder does notice such calls.
 */
#include "double_setup.h"
#include "password_setting.h"
#include "password_support.h"
#include "platform_call_recorder.h"
#include "saver_state.h"
#include "system_module.h"

#include <gtest/gtest.h>

namespace {

// A system outside the Windows 95 family, with everything in place that would turn the password
// on there: the setting (or not, per case) and the PASSWORD.CPL double in the system directory.
class Outside95Family : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(ReportsWindows95Family()) << "this program must run without Windows 98 emulation";
        ResetDoubleLog();
        saverState = SaverState{};
        saverState.isWin9x = ReportsWindows95Family();
        if (GetParam())
            setting.setNumber(1);
        else
            setting.remove();
        ASSERT_TRUE(passwordModule.placed);
    }

    PasswordSetting setting;
    // Placed during construction, before SetUp runs, so SetUp can only check the result.
    PlacedFile passwordModule{DoublePath(L"password_cpl_double.dll"), SystemDirectory() + L"\\PASSWORD.CPL"};
};

TEST_P(Outside95Family, PasswordSupportTouchesNothing)
{
    // Created before the first call under test, since only calls made during its lifetime are
    // recorded.
    PlatformCallRecorder recorder;
    LoadPasswordSupport();
    SetSaverRunning(TRUE);
    SetSaverRunning(FALSE);
    UnloadPasswordSupport();

    EXPECT_TRUE(recorder.openedKeys.empty());
    EXPECT_TRUE(recorder.loadedLibraries.empty());
    EXPECT_TRUE(recorder.parametersCalls.empty());
    // Counted by the double itself, so this would also show a load that did not go through the
    // hooked LoadLibraryW import.
    EXPECT_EQ(doubleLog.passwordCpl.attaches, 0);
    EXPECT_EQ(saverState.passwordModule, nullptr);
    EXPECT_EQ(saverState.verifyPassword, nullptr);
}

TEST_P(Outside95Family, UnloadLeavesAModuleAlone)
{
    HMODULE module = LoadLibraryW(DoublePath(L"password_cpl_double.dll").c_str());
    ASSERT_NE(module, nullptr);
    // Plants a loaded module that password support did not load, to see whether unloading frees it
    // or clears the field.
    saverState.passwordModule = module;

    UnloadPasswordSupport();

    EXPECT_EQ(saverState.passwordModule, module);
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 0);
    FreeLibrary(module);
    // The one FreeLibrary above matches the one load, so the count goes from 0 to 1. This also
    // proves that the double reports its unloading, which gives the earlier 0 its meaning.
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 1);
}

INSTANTIATE_TEST_SUITE_P(Setting, Outside95Family, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "PasswordOn" : "NoSetting";
                         });

// The recorder itself, so that the empty records above mean something.
TEST(PlatformCallRecorderCheck, SeesTheCallsItRecords)
{
    PlatformCallRecorder recorder;
    UINT previous;
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
    HKEY key;
    // The key is recorded before the call is passed on, so the count below is 1 even if the key
    // cannot be opened.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS)
        RegCloseKey(key);
    // This library is already present in every Windows process, so the load only raises its
    // reference count and FreeLibrary lowers it again.
    HMODULE module = LoadLibraryW(L"kernel32.dll");
    FreeLibrary(module);

    EXPECT_EQ(recorder.parametersCalls.size(), 1u);
    EXPECT_EQ(recorder.openedKeys.size(), 1u);
    EXPECT_EQ(recorder.loadedLibraries.size(), 1u);
}

} // namespace
