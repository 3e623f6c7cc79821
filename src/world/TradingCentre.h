#pragma once
// An overseas trading place or village reached by expeditions.
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteWriter;
class ByteReader;

struct TradingContract {
    uint16_t merchant = 0;
    uint8_t slot = 0;
    uint8_t delivery = 0;
    int32_t remainingLots = 0;
    int32_t pricePerLot = 0;
    uint32_t deadlineTick = 0;
};

struct TradingCentre {
    uint8_t buyGoodA = 255;
    uint8_t buyGoodB = 255;
    uint8_t sellGoodA = 255;
    uint8_t sellGoodB = 255;
    uint8_t position = 255;
    uint8_t kind = 0;
    uint8_t discoverer = 255;
    uint8_t spare = 0;
    int32_t discoveryTick = -1;
    int32_t buyStock[2] = {};
    int32_t sellStock[2] = {};
    uint16_t contractCount = 0;
    std::vector<TradingContract> contracts;

    void ClearContracts();
    void DailyUpdate();
    size_t GetSaveSize() const { return 30 + 16 * contracts.size(); }
    void Save(ByteWriter& out) const;
    // False on a truncated record; the centre is then unchanged.
    bool Load(ByteReader& in, uint32_t version);
};
