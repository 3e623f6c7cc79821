#pragma once
// Founding records: how a town enters the world, at game set-up from the map definition or
// as a settlement founded during play. CWorld::AddTown (TownSetup.cpp) takes one.
#include <cstdint>

// Bits of TownFoundingRecord::businesses beyond the seventeen business bits.
constexpr uint32_t FOUNDING_WHALING = 1u << 17;
constexpr uint32_t FOUNDING_ORDER_HUNTING = 1u << 18;   // production order of business 4
constexpr uint32_t FOUNDING_ORDER_VINEYARD = 1u << 19;  // production order of business 16
constexpr uint32_t FOUNDING_ORDER_SALTWORKS = 1u << 20; // production order of business 13
constexpr uint32_t FOUNDING_EXTRA_FLAG = 1u << 21;      // sets TOWN_FOUNDING_EXTRA in the flags
constexpr uint32_t TOWN_FOUNDING_EXTRA = 0x8000000;

// Base values of a town business at full and at three-quarter productivity.
constexpr uint16_t BUSINESS_BASE_FULL = 1024;
constexpr uint16_t BUSINESS_BASE_REDUCED = 768;

// Rate of a town business = base value x factor / 1024, by business type.
extern const uint16_t g_BusinessRateFactor[21];

struct TownFoundingRecord {
    uint32_t flags = 0;      // the town's initial flags; 0x40 = Hanseatic
    uint32_t businesses = 0; // bit i: business i + 4 at full base value; bits 17..21 above
    uint32_t secondary = 0;  // bit i: business i + 4 at three quarters; bit 17 reduced whaling;
                             // bits 22.. a drawn value that spreads the elections
    uint8_t letter = 0;      // entry of the town data table
    uint8_t region = 0;      // the town-square plan
    uint8_t index = 0;       // index in the world
    uint8_t initial = 0;     // 1 at game set-up, 0 for a settlement founded during play
};

// The founding record of slot `slot` of a map definition as the new-game set-up builds it;
// `drawn` is the value the deciding machine drew for the slot (rand()).
class CMapDefinition;
TownFoundingRecord MakeFoundingRecord(const CMapDefinition& map, uint32_t slot, uint32_t drawn);
