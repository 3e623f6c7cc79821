#pragma once
// A town's relations with the territorial prince: goodwill, wanted goods, agreements and
// loans, and the siege army while a siege lasts. One record per town, owned by the world.
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteWriter;
class ByteReader;

class CPrinceRelations {
public:
    void Clear();
    void DailyUpdate();
    // One tick of the town's siege; nothing while the town is not besieged.
    void TickSiege();

    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a truncated record or one carrying a siege army; the record is then unchanged.
    bool Load(ByteReader& in, uint32_t version);

    uint32_t lastPlunderTick = 0;
    uint8_t town = 255;
    uint8_t wantedGoods[4] = {255, 255, 255, 255};
    uint8_t wantedLevels[4] = {};
    uint16_t goodwill = 0x3FFF;
    uint8_t siegeDecision = 2;
    uint8_t purchaseWait = 255;
    // Delivery agreements and goods loans in their saved form, 8 and 16 bytes a node.
    std::vector<uint8_t> deliveryAgreements;
    std::vector<uint8_t> goodsLoans;
};
