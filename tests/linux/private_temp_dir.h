#ifndef ORRERY_TESTS_PRIVATE_TEMP_DIR_H
#define ORRERY_TESTS_PRIVATE_TEMP_DIR_H

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

// A folder of this test process's own, removed when it ends: cases that ctest runs side by side,
// and the test runs of other build trees, never write the same file. When it cannot be made the
// calling test fails (gtest reports the exception) rather than writing into the shared folder,
// where another user could have planted the names it uses.
inline const std::string &privateTempDir()
{
    struct Dir
    {
        std::string path;
        Dir()
        {
            std::string pattern = testing::TempDir() + "orrery-test-XXXXXX";
            if (!mkdtemp(&pattern[0]))
                throw std::runtime_error("cannot make a private folder " + pattern + ": " + std::strerror(errno));
            path = pattern + "/";
        }
        ~Dir()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Dir dir;
    return dir.path;
}

#endif
