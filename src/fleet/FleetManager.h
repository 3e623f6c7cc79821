#pragma once
// The fleet singleton. Ships, convoys, persons and weather arrive with the fleet's own
// work; until then the fleet holds none of them.
#include <cstdint>

// A person of the pool (captains, administrators, children); what the world reads of it.
struct PersonRecord {
    uint32_t pay = 0;       // daily pay
    uint8_t skills[4] = {}; // skill bytes; [1] is the trading skill
};

class CFleetManager {
public:
    void Reset() {}
    // One game tick of every ship, convoy, nest and weather cell.
    void Tick(uint32_t tick);

    uint16_t GetShipCount() const { return 0; }
    // The owning merchant of a ship; 0xFFFF for an index that names no ship.
    uint16_t GetShipOwner(uint16_t ship) const;
    // The person record of a pool index; null for an index that names no person.
    const PersonRecord* GetPerson(uint16_t index) const;
};

extern CFleetManager g_FleetManager;
