#pragma once
// One pirates' nest: its site, its buildings, its fleet and its hoard. For now the record,
// its save form and its fleet chain; the nest's life (set-up, raids, daily update) comes
// with the pirates' own work.
#include <cstdint>
#include <memory>
#include <vector>

#include "world/PlotMap.h"

class ByteWriter;
class ByteReader;

constexpr uint32_t PIRATE_NEST_SLOTS = 5;

struct NestUnit {
    uint8_t x;
    uint8_t y;
    uint8_t unused;
    uint8_t kind;
    uint16_t next;
    uint8_t damage;
    uint8_t orientation;
};
static_assert(sizeof(NestUnit) == 8);

class CPirateNest {
public:
    CPirateNest() { Init(); }
    void Init();

    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a short or corrupt record; the nest is then unchanged.
    bool Load(ByteReader& in, uint32_t version);

    // The nest's fleet chains through the ships' owner link.
    void AppendToFleet(uint16_t ship);
    void RemoveFromFleet(uint16_t ship);

    std::unique_ptr<CPlotMap> plotMap;
    std::vector<NestUnit> units;
    uint16_t unitFreeHead = 0;
    uint16_t firstShip = 0xFFFF;
    uint8_t site = 255;
    uint8_t kind = 255;
    uint16_t convoy = 0xFFFF;
    uint16_t firstMoored = 0xFFFF;
    uint8_t strengthClass = 255;
    uint8_t finished = 0;
    uint16_t hoard = 0;
};
