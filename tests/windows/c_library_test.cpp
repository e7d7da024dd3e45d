// The simulation's layout comes from the C library's unseeded rand(); under Wine that must be the
// Windows C library's generator, not the host's.
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(CLibraryTest, UnseededRandIsTheWindowsGenerator)
{
    // The Windows C library's linear congruential generator: 15-bit results, RAND_MAX 0x7fff.
    const int expected[] = { 41, 18467, 6334, 26500, 19169 };
    EXPECT_EQ(RAND_MAX, 0x7fff);
    for (int value : expected)
        EXPECT_EQ(std::rand(), value);
}

} // namespace
