#include "software_renderer_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The variable as the saver finds it at start (nullptr: unset), and as llvmpipe then sees it.
struct ThreadsCase {
    const char *before;
    const char *after;
};

// Each case sets the variable as it needs; what the test process was given is put back after it,
// for the renderer of the tests that follow.
class SoftwareRendererThreadsTest : public testing::TestWithParam<ThreadsCase>
{
protected:
    void SetUp() override
    {
        if (const char *value = std::getenv("LP_NUM_THREADS"))
            given = value;
    }
    void TearDown() override
    {
        if (given)
            setenv("LP_NUM_THREADS", given->c_str(), 1);
        else
            unsetenv("LP_NUM_THREADS");
    }

private:
    std::optional<std::string> given;
};

TEST_P(SoftwareRendererThreadsTest, SetsTheCountOnlyWhenTheUserHasNot)
{
    unsetenv("LP_NUM_THREADS");
    if (GetParam().before)
        setenv("LP_NUM_THREADS", GetParam().before, 1);

    limitSoftwareRendererThreads();

    const char *value = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Environments, SoftwareRendererThreadsTest,
                         testing::Values(ThreadsCase{ nullptr, "0" }, ThreadsCase{ "8", "8" },
                                         ThreadsCase{ "1", "1" }, ThreadsCase{ "", "" }),
                         [](const testing::TestParamInfo<ThreadsCase> &info) {
                             const char *before = info.param.before;
                             return std::string(!before ? "Unset" : !*before ? "Empty" : before);
                         });

} // namespace
