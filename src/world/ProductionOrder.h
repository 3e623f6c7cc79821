#pragma once
// A standing delivery of a good into a town's stock, in proportion to the world's daily use.
#include <cstdint>

class ByteReader;
class ByteWriter;

struct ProductionOrder {
    int32_t delivered;      // units delivered on the last day
    int32_t worldUse;       // the world's use of the good on the last day
    uint16_t maxEfficiency; // 0..1024, 1024 = 100 %
    uint16_t efficiency;
    uint8_t business; // 255 when cleared
    uint8_t town;     // 255 when cleared
    uint16_t spare;

    static constexpr uint32_t kSaveSize = 16;

    void Init();
    void Set(uint32_t max, uint8_t townIndex, uint8_t businessType);
    // One day's delivery into the receiving town's stock.
    void DailyUpdate();
    int32_t GetEffectiveAmount() const;
    static uint32_t GetSaveSize() { return kSaveSize; }
    static uint32_t GetSaveSize(uint32_t version) { return version < 128 ? 12 : 16; }
    void Save(ByteWriter& out) const;
    bool Load(ByteReader& in, uint32_t version);
};
static_assert(sizeof(ProductionOrder) == 16);
