#ifndef ORRERY_TESTS_PRIVATE_TEMP_DIR_H
#define ORRERY_TESTS_PRIVATE_TEMP_DIR_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A folder of this test process's own, removed when it ends: cases that ctest runs side by side,
// and the test runs of other build trees, never write the same file.
inline const std::string &privateTempDir()
{
    struct Dir
    {
        std::string path;
        Dir()
        {
            std::string pattern = testing::TempDir() + "orrery-test-XXXXXX";
            path = mkdtemp(&pattern[0]) ? pattern + "/" : testing::TempDir();
        }
        ~Dir()
        {
            if (path != testing::TempDir()) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
    };
    static const Dir dir;
    return dir.path;
}

#endif
