// What Windows version Wine reports to a test program: Windows 98 to the programs registered with
// orrery_wine_win98, the prefix's own NT version to every other.
#include <windows.h>

#include <gtest/gtest.h>

#if ORRERY_EXPECT_WIN98
#define VERSION_TEST Win98VersionTest
#else
#define VERSION_TEST NtVersionTest
#endif

namespace {

TEST(VERSION_TEST, ReportsTheFamilyTheProgramWasRegisteredFor)
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
#if ORRERY_EXPECT_WIN98
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_EQ(info.dwMajorVersion, 4u);
    EXPECT_EQ(info.dwMinorVersion, 10u);
#else
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(info.dwMajorVersion, 5u);
#endif
}

} // namespace
