#include "password_fixture.h"
#include "platform_call_recorder.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The MPR.DLL double takes the place of the system's own for the test. The system's file is set
// aside and put back afterwards; the program must be told to prefer the file in the system
// directory over Wine's built-in module (DLL override "mpr" = native).
class ChangePasswordTest : public PasswordFixture {
protected:
    void SetUp() override
    {
        PasswordFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(GetModuleHandleW(L"MPR.DLL"), nullptr) << "MPR.DLL is already loaded";
        mpr = std::make_unique<PlacedFile>(DoublePath(L"mpr_double.dll"), SystemDirectory() + L"\\MPR.DLL");
        ASSERT_TRUE(mpr->placed);
    }

    void TearDown() override
    {
        mpr.reset();
        PasswordFixture::TearDown();
    }

    std::unique_ptr<PlacedFile> mpr;
};

TEST_F(ChangePasswordTest, AsksForTheScreenSaverProviderWithTheOwnerAndFreesTheModule)
{
    TestWindow owner;
    PlatformCallRecorder recorder;

    ChangePassword(owner.handle);

    ASSERT_EQ(doubleLog.mpr.attaches, 1) << "the MPR.DLL double was not loaded";
    EXPECT_EQ(doubleLog.changeCalls, 1);
    EXPECT_EQ(std::wstring(doubleLog.provider), L"SCRSAVE");
    EXPECT_EQ(doubleLog.owner, owner.handle);
    EXPECT_EQ(doubleLog.value1, 0u);
    EXPECT_EQ(doubleLog.value2, 0u);
    EXPECT_EQ(doubleLog.mpr.detaches, 1);
    EXPECT_EQ(GetModuleHandleW(L"MPR.DLL"), nullptr);
    ASSERT_EQ(recorder.loadedLibraries.size(), 1u);
    EXPECT_TRUE(SamePath(recorder.loadedLibraries[0], SystemDirectory() + L"\\MPR.DLL"));
}

TEST_F(ChangePasswordTest, ModuleWithoutTheEntryIsFreedToo)
{
    mpr.reset();
    mpr = std::make_unique<PlacedFile>(DoublePath(L"password_cpl_double.dll"), SystemDirectory() + L"\\MPR.DLL");
    ASSERT_TRUE(mpr->placed);

    ChangePassword(nullptr);

    EXPECT_EQ(doubleLog.passwordCpl.attaches, 1);
    EXPECT_EQ(doubleLog.passwordCpl.detaches, 1);
    EXPECT_EQ(doubleLog.changeCalls, 0);
}

} // namespace
