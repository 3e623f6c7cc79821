/*
 * Pins the generator's exact number sequence, so that equal seeds and equal numbers of draws give
 * equal results.
 */
#include <gtest/gtest.h>

#include "world/Random.h"

TEST(RandomTest, FreshGeneratorStepsFromFixedState) {
    CRandom r;
    EXPECT_EQ(r.state, 1234567890u);
    uint32_t x = 1234567890u * 3141592653u + 2718281827u;
    // Rotates right by one bit, after a multiplication and addition that wrap at 32 bits.
    uint32_t expected = (x >> 1) | (x << 31);
    EXPECT_EQ(r.Next(), expected);
    EXPECT_EQ(r.state, expected);
}

TEST(RandomTest, NextAndNextBelowAdvanceAlike) {
    CRandom a, b;
    a.SetSeed(77);
    b.SetSeed(77);
    for (int i = 0; i < 100; ++i) {
        uint32_t n = static_cast<uint32_t>(i % 7 + 1);
        uint32_t va = (i % 2) ? a.NextBelow(n) : a.Next() % n;
        uint32_t vb = b.Next() % n;
        EXPECT_EQ(va, vb);
    }
    EXPECT_EQ(a.state, b.state);
}

TEST(RandomTest, NextBelowOneIsZeroButAdvances) {
    CRandom r;
    uint32_t before = r.state;
    // Even a draw with one possible result must use up a step.
    EXPECT_EQ(r.NextBelow(1), 0u);
    EXPECT_NE(r.state, before);
}
