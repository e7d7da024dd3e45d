// The Windows C library and floating-point state the world runs on under Wine.
#include <float.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The simulation's layout comes from the unseeded rand(): the Windows generator, not the host's.
TEST(CLibraryTest, UnseededRandIsTheWindowsGenerator)
{
    // The Windows C library's linear congruential generator: 15-bit results, RAND_MAX 0x7fff.
    const int expected[] = { 41, 18467, 6334, 26500, 19169 };
    EXPECT_EQ(RAND_MAX, 0x7fff);
    for (int value : expected)
        EXPECT_EQ(std::rand(), value);
}

// Formulas are evaluated in double precision: the x87 rounds to 53 bits, as Windows sets it up.
TEST(CLibraryTest, FloatingPointUnitRoundsToDoublePrecision)
{
    EXPECT_EQ(_controlfp(0, 0) & _MCW_PC, static_cast<unsigned>(_PC_53));
    volatile double third = 1.0;
    third /= 3.0;
    volatile long double wide = 1.0L;
    wide /= 3.0L;
    EXPECT_EQ(static_cast<long double>(third), wide) << "a long double division keeps no extra bits";
}

} // namespace
