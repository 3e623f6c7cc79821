#pragma once
// What one merchant has explored of the expedition points and the trading centres.
#include <cstdint>

class ByteWriter;
class ByteReader;

struct ExplorationMask {
    uint32_t explored[12] = {};
    uint32_t surveyed[12] = {};
    uint32_t centres = 0;

    static constexpr uint32_t SAVE_SIZE = 100;

    void Clear();
    void Save(ByteWriter& out) const;
    // Saves of version 115 or less lack the surveyed points.
    void Load(ByteReader& in, uint32_t version);
};
static_assert(sizeof(ExplorationMask) == 100);
