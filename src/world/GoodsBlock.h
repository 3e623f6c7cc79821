#pragma once
#include <cstddef>
#include <cstdint>
#include "world/Goods.h"

class ByteReader;
class ByteWriter;

constexpr int32_t kShipWeaponCount = 6;
constexpr int32_t kHistoryDays = 8;

// Weight units of one piece of each ship weapon (small catapult, small ballista, large catapult,
// large ballista, bombardment, cannon).
extern const int32_t kShipWeaponPieceWeight[kShipWeaponCount];

// The goods record at the start of every town and every kontor.
// Beyond any amount of goods a game makes, far below where the day's sums overflow: a loaded
// amount past it in either direction belongs to a damaged record.
inline constexpr int32_t kMostLoadedUnits = 1 << 28;
inline bool WithinLoadedUnits(const int32_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (values[i] > kMostLoadedUnits || values[i] < -kMostLoadedUnits) return false;
    return true;
}

struct GoodsBlock {
    uint32_t shortage;                          // 1 when a production input ran short today
    int32_t stock[kGoodCount];                  // internal units; may dip below 0 during the day
    int32_t demand[kGoodCount];                 // input demand of today's production
    int32_t produced[kGoodCount];               // today's production
    int32_t shipWeapons[kShipWeaponCount];      // weight units
    uint16_t history[kGoodCount][kHistoryDays]; // daily ring, indexed by (tick / 256) mod 8
    int32_t handWeapons;                        // hand weapons for crews

    static constexpr uint32_t kSaveSize = 704;

    void Clear();
    void Save(ByteWriter& out) const;
    // Reads the block of the given save version; false when the input ran short, and then the
    // block is left as it was.
    bool Load(ByteReader& in, uint32_t version);
    static uint32_t GetSaveSize() { return kSaveSize; }
    static uint32_t GetSaveSize(uint32_t version);
};
static_assert(sizeof(GoodsBlock) == 704);
