/*
 * Checks the battle code's integer sine, arctangent, heading, square root and random helpers
 * against floating-point formulas, worked values and the world generator. A full turn is 256 steps
 * and sines are scaled by 65536. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "seabattle/BattleMath.h"
#include "world/Random.h"

using namespace battle;

TEST(BattleMathTest, SineTableFollowsTheQuarterWaveBySymmetry) {
    for (int a = 0; a < 256; ++a) {
        const double exact = 65536.0 * std::sin(a * 2.0 * M_PI / 256.0);
        // Rounding to the nearest integer is off by at most 0.5; the extra 0.0001 absorbs error in
        // the double arithmetic.
        EXPECT_NEAR(Sin(static_cast<uint8_t>(a)), exact, 0.5001) << a;
    }
    EXPECT_EQ(Sin(64), 65536);
    EXPECT_EQ(Sin(192), -65536);
    EXPECT_EQ(Cos(0), 65536);
    EXPECT_EQ(Cos(128), -65536);
    EXPECT_EQ(kQuarterSine[32], 46341);
}

// The index is a slope in 64ths, so the last entry is atan(1) * 128 / pi = 32, an eighth of a
// turn.
TEST(BattleMathTest, ArcTangentTableIsRounded) {
    for (int i = 0; i <= 64; ++i)
        EXPECT_EQ(kArcTangent[i], std::lround(std::atan(i / 64.0) * 128.0 / M_PI)) << i;
}

// Heading 0 points towards negative y and 64 towards positive x; the zero vector must give 192.
TEST(BattleMathTest, AngleOfVectors) {
    struct Case {
        int32_t dx, dy;
        uint8_t angle;
    } cases[] = {
        {0, -10, 0},   {10, 0, 64},      {0, 10, 128},       {-10, 0, 192}, {5, -5, 32},
        {5, 5, 96},    {-5, 5, 160},     {-5, -5, 224},      {0, 0, 192},   {100000, -1, 64},
        {1, -1000, 0}, {-1000, -1, 192}, {70000, 70000, 96},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleTo(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
    // Every direction byte survives the round trip through its own unit vector.
    for (int a = 0; a < 256; ++a) {
        const uint8_t h = static_cast<uint8_t>(a);
        // The difference wraps in a byte and is read as signed, so 255 against heading 0 counts as
        // -1.
        const int diff = static_cast<int8_t>(static_cast<uint8_t>(AngleTo(Sin(h), -Cos(h)) - h));
        EXPECT_LE(std::abs(diff), 1) << a;
    }
}

TEST(BattleMathTest, IntegerSquareRoot) {
    // Roots round down, so 99 gives 9; 2^32 does not fit a 32-bit argument.
    const uint64_t cases[][2] = {{0, 0},  {1, 1},    {3, 1},        {4, 2},
                                 {99, 9}, {100, 10}, {230400, 480}, {4294967296ull, 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(ISqrt(c[0]), c[1]) << c[0];
}

TEST(BattleMathTest, GeneratorSequenceMatchesTheWorldGenerator) {
    uint32_t state = 0;
    const uint32_t expected[] = {3506624561u, 1924030096u, 3468083417u, 1556108244u};
    // Each call advances the state, so the expected values hold only in this order.
    for (uint32_t e : expected)
        EXPECT_EQ(NextRandom(state), e);
    CRandom r;
    r.SetSeed(0x12345678);
    uint32_t s = 0x12345678;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(NextRandom(s), r.Next());
}
