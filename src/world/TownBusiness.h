#pragma once
// A town's own business of one type; the 21 of them sit in the town record in type order.
#include <cstdint>

class ByteReader;
class ByteWriter;
class CTown;

// Most workers a town business asks for, and the potential argument of its production rule.
extern const uint16_t TownBusinessSize[21];

struct TownBusiness {
    uint32_t rate;
    uint16_t workers;
    uint8_t business;
    uint8_t town;
    uint16_t baseValue; // the town's base output value of the type
    uint16_t reserve;   // idle workers kept by the business
    float leaveFraction;

    static constexpr uint32_t kSaveSize = 16;

    void Init(uint8_t townIndex, uint8_t type);
    static uint32_t GetSaveSize() { return kSaveSize; }
    void Save(ByteWriter& out) const;
    bool Load(ByteReader& in, uint32_t version);

    void RunDaily(CTown& town);
    int32_t GetWorkerDemand(const CTown& town) const;
    void TakeWorkers(CTown& town, int32_t& n);
    void ReleaseWorkers(CTown& town, int32_t n);
    uint8_t ChooseWeaponsmithProduct(const CTown& town) const;
    void GuardUpkeep(CTown& town);

    // The potential argument (and largest crew) of this business in its town.
    int32_t GetSize(const CTown& town) const;
    int32_t GetMaxWorkers(const CTown& town) const;
};
static_assert(sizeof(TownBusiness) == 16);
