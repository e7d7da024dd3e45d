#include "software_renderer_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The variable as the saver finds it at start (nullptr: unset), and as llvmpipe then sees it.
struct ThreadsCase {
    const char *before;
    const char *after;
};

class SoftwareRendererThreadsTest : public testing::TestWithParam<ThreadsCase>
{
protected:
    void TearDown() override { unsetenv("LP_NUM_THREADS"); }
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
