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

// The world's numbers are floats wherever they are stored or written as constants, whichever GCC
// built it (the toolchain's -ffloat-store and -fexcess-precision=fast): GCC 14 would otherwise
// give a float constant its decimal's long double value, and GCC 12 keep a stored float in an
// 80-bit register.
TEST(CLibraryTest, FloatConstantsAndStoredFloatsAreFloats)
{
    EXPECT_EQ(double(3.14f), 3.1400001049041748046875) << "3.14f is the float nearest 3.14";
    volatile float radius = 13.0f;
    const float area = radius * radius * 3.14f;
    EXPECT_EQ(double(area), 530.66003417968750) << "169 times the float 3.14f, rounded to float";

    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 exactly; stored in a float, the last term is half a unit
    // and rounds to even.
    volatile float factor = 1.000244140625f;
    const float square = factor * factor;
    EXPECT_EQ(double(square), 1.00048828125) << "a product held in a float is rounded to float";
}

} // namespace
