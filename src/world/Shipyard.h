#pragma once
// The shipyard's tables and the quotes it hands to the shipyard screen. The yard's state
// itself is a block of the town record; its operations are CTown members (Shipyard.cpp).
#include <cstdint>

constexpr uint32_t SHIP_TYPE_COUNT = 4;
// Materials of a new hull, in this order: timber, cloth, iron goods, hemp, pitch.
constexpr uint32_t YARD_BUILD_MATERIALS = 5;
// Materials of an extension, in this order: timber, pitch, iron goods.
constexpr uint32_t YARD_UPGRADE_MATERIALS = 3;
// A yard levels up by this much experience (condition points built and repaired).
constexpr uint32_t YARD_EXPERIENCE_PER_LEVEL = 420000;
// A ship under repair or construction gains this many condition points per dock worker a day.
constexpr int32_t YARD_WORK_PER_WORKER = 100;
// The yard's least daily repair capacity (six workers' worth).
constexpr int32_t YARD_MIN_CAPACITY = 600;

// Interruption kinds the shipyard asks a human owner with.
constexpr uint8_t YARD_ASK_NEW_SHIP = 6;
constexpr uint8_t YARD_ASK_REPAIRED = 7;
constexpr uint8_t YARD_ASK_EXTENDED = 10;

extern const uint8_t g_YardBuildGoods[YARD_BUILD_MATERIALS];
extern const uint8_t g_YardUpgradeGoods[YARD_UPGRADE_MATERIALS];

// The names a new ship of a human player is given: "snaikka", "crayer", "cog", "hulk".
extern const char* const g_ShipTypeNames[SHIP_TYPE_COUNT];
// Hull size by type at build level 0, 1, 2, and the largest size of the type.
extern const uint8_t g_ShipSizes[SHIP_TYPE_COUNT][4];

struct ShipBuildRow {
    uint8_t materials[YARD_BUILD_MATERIALS]; // whole loads or barrels
    int32_t basePrice;
};
extern const ShipBuildRow g_ShipBuildTable[SHIP_TYPE_COUNT][3];

struct ShipUpgradeStep {
    uint8_t addedSize;
    uint8_t materials[YARD_UPGRADE_MATERIALS]; // timber loads, pitch barrels, iron goods barrels
};
extern const ShipUpgradeStep g_ShipUpgradeTable[SHIP_TYPE_COUNT];

// The two icon bytes the shipyard screen shows for a hull of the type at build level 0..2.
extern const uint8_t g_ShipQuoteIcons[SHIP_TYPE_COUNT][3][2];

// The quote for a new ship (CTown::QuoteNewShip). Material arrays follow g_YardBuildGoods.
struct ShipQuote {
    int32_t price;
    int32_t days;
    uint8_t size;
    uint8_t level; // the build row used, 0..2
    uint8_t icons[2];
    int32_t held[YARD_BUILD_MATERIALS];  // whole units the merchant has in the town
    int32_t toBuy[YARD_BUILD_MATERIALS]; // whole units bought from the town
    int32_t cost[YARD_BUILD_MATERIALS];  // what they cost
};

// The quote for enlarging a ship (CTown::GetUpgradeCost). Material arrays follow
// g_YardUpgradeGoods.
struct UpgradeQuote {
    int32_t price;
    int32_t days;
    int32_t capacityLoads; // the hull's capacity in loads after the work
    int32_t addedSize;
    uint8_t steps; // the steps actually quoted
    uint8_t icons[2];
    int32_t needed[YARD_UPGRADE_MATERIALS];
    int32_t toBuy[YARD_UPGRADE_MATERIALS];     // supplied by the town
    int32_t fromOwner[YARD_UPGRADE_MATERIALS]; // taken from the owner's kontor and ships
    int32_t cost[YARD_UPGRADE_MATERIALS];
    int32_t repairCost;
};

// Letter payloads the yard posts (record offsets of PlayerMessage; subject = the town):
//  new ship finished (BRIEFSINN_NEUESSCHIFF): +8 u16 ship, +10 u8 type;
//  repair refused (BRIEFSINN_SCHIFFREP_KO): +8 u8 kind (4 = convoy, else the ship type),
//    +9 u8 condition in percent, +12 i32 cost;
//  new build cancelled (BRIEFSINN_NEUBAUSTREICHEN): +8 u16 year, +10 u8 day,
//    +11 u8 month (1..12) | type << 4, +12 i32 refund (-1 = none).
