#pragma once

#include "double_setup.h"
#include "password_setting.h"
#include "password_support.h"
#include "saver_state.h"
#include "system_module.h"

#include <gtest/gtest.h>

#include <memory>

// A Windows 95-family run with the screen saver password on and the PASSWORD.CPL double in the
// system directory. Needs the test program to run under Windows 98 emulation.
class PasswordFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ReportsWindows95Family()) << "this program must run with Windows 98 emulation";
        ResetDoubleLog();
        saverState = SaverState{};
        saverState.isWin9x = TRUE;
        setting.setNumber(1);
        placePasswordModule(L"password_cpl_double.dll");
    }

    void TearDown() override
    {
        UnloadPasswordSupport();
        passwordModule.reset();
    }

    // Puts the given double into the system directory as PASSWORD.CPL, replacing the one there.
    void placePasswordModule(const wchar_t *doubleName)
    {
        passwordModule.reset();
        passwordModule = std::make_unique<PlacedFile>(DoublePath(doubleName), SystemDirectory() + L"\\PASSWORD.CPL");
        ASSERT_TRUE(passwordModule->placed);
    }

    void removePasswordModule() { passwordModule.reset(); }

    PasswordSetting setting;
    std::unique_ptr<PlacedFile> passwordModule;
};
