#pragma once
#include <cstdint>

// The simulation's generator: every machine of a game draws the same sequence from the
// same seed, so every draw that changes shared state comes from a local instance.
class CRandom {
public:
    CRandom() = default;
    ~CRandom() = default;

    void SetSeed(uint32_t seed) { state = seed; }
    uint32_t Next();
    // n must not be 0; the plain remainder is kept, bias included, as every peer computes it.
    uint32_t NextBelow(uint32_t n) { return Next() % n; }

    uint32_t state = 1234567890u;
};
