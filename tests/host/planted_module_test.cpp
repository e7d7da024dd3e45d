/*
 * Places a copy of the password module beside the program or in the current directory and shows
 * that LoadPasswordSupport ignores it. SetUp first takes away the module in its proper place, then
 * puts the copy in the directory the parameter names. One test goes through LoadPasswordSupport,
 * the other loads by bare name as a control.
 */
#include "password_fixture.h"
#include "platform_call_recorder.h"

#include <gtest/gtest.h>

namespace {

// Where a module of the same name could be planted, other than the system directory.
enum class PlantPlace { NextToProgram, CurrentDirectory };

struct PlantCase {
    const char *name;
    PlantPlace place;
};

void PrintTo(const PlantCase &c, std::ostream *os)
{
    *os << c.name;
}

const PlantCase plantCases[] = {
    {"NextToTheProgram", PlantPlace::NextToProgram},
    {"InTheCurrentDirectory", PlantPlace::CurrentDirectory},
};

// GetTempPathW returns a path that ends in a backslash, so the folder name is appended without
// one.
std::wstring PlantDirectory()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, path);
    return std::wstring(path, length) + L"orrery-host-plant";
}

class PlantedModule : public PasswordFixture, public testing::WithParamInterface<PlantCase> {
protected:
    void SetUp() override
    {
        PasswordFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so this one has to check
        // for it before going on.
        if (HasFatalFailure())
            return;
        removePasswordModule();

        wchar_t previous[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, previous);
        previousDirectory = previous;
        std::wstring directory = ProgramDirectory();
        if (GetParam().place == PlantPlace::CurrentDirectory) {
            directory = PlantDirectory();
            // The result is ignored because the folder may already exist. If it could not be made,
            // the assertion on the next line fails.
            CreateDirectoryW(directory.c_str(), nullptr);
            ASSERT_TRUE(SetCurrentDirectoryW(directory.c_str()));
        }
        plant = std::make_unique<PlacedFile>(DoublePath(L"password_cpl_double.dll"), directory + L"\\PASSWORD.CPL");
        ASSERT_TRUE(plant->placed);
    }

    void TearDown() override
    {
        PasswordFixture::TearDown();
        // The order matters: the copy has to be deleted and the current directory moved elsewhere
        // before the folder can be removed, as RemoveDirectoryW refuses one that is in use or not
        // empty.
        plant.reset();
        SetCurrentDirectoryW(previousDirectory.c_str());
        RemoveDirectoryW(PlantDirectory().c_str());
    }

    std::unique_ptr<PlacedFile> plant;
    std::wstring previousDirectory;
};

TEST_P(PlantedModule, IsNeverLoaded)
{
    PlatformCallRecorder recorder;
    LoadPasswordSupport();

    EXPECT_EQ(saverState.passwordModule, nullptr);
    EXPECT_EQ(saverState.verifyPassword, nullptr);
    EXPECT_EQ(doubleLog.passwordCpl.attaches, 0);
    // Exactly one attempt, with the full path: after it fails there is no second try by bare name.
    ASSERT_EQ(recorder.loadedLibraries.size(), 1u);
    EXPECT_TRUE(SamePath(recorder.loadedLibraries[0], SystemDirectory() + L"\\PASSWORD.CPL"));
}

TEST_P(PlantedModule, WouldBeFoundByItsBareName)
{
    // Shows that the plant is where the search by bare name looks, so the test above means something.
    HMODULE module = LoadLibraryW(L"PASSWORD.CPL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(doubleLog.passwordCpl.attaches, 1);
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Places, PlantedModule, testing::ValuesIn(plantCases),
                         [](const testing::TestParamInfo<PlantCase> &info) { return info.param.name; });

} // namespace
