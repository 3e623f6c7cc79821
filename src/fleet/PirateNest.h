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

    // The fleet tick's daily step of the nest in the slot (PiratesAtSea.cpp).
    void DailyUpdate(uint32_t slot);
    // The raiding convoy has come home: its ships lie at the nest and its plunder goes to the
    // hoard (PiratesAtSea.cpp).
    void RaidReturned(uint16_t convoy);
    // The site of a new nest: the town slot at position seed modulo the free slots, counted
    // in index order over the slots no river town, town or nest takes; 0 when none is free.
    static uint8_t PickSite(uint32_t seed);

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

// Whether the pirate ship attacks the target in its first sighting link now; a pirate whose
// target is no longer worth it loses the target (PiratesAtSea.cpp).
bool PirateChaseDecision(uint16_t ship);
