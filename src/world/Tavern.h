#pragma once
// The tavern's tables and the offer record of its surplus trader. The tavern's state is a
// block of the town record; its operations are CTown members (TownTavern.cpp).
#include <cstdint>

constexpr uint32_t HAND_WEAPON_COUNT = 4;
constexpr uint8_t TAVERN_FREE = 255; // a person who is there and serves anyone
constexpr uint8_t TAVERN_ABSENT = 0; // burglar and tavern person: not there today
constexpr uint32_t TAVERN_SURPLUS_MASK = 0x47FAF;
// The stock above the second threshold from which a good counts as surplus.
constexpr int32_t TAVERN_SURPLUS_MARGIN = 40000;
// What the town itself offers at most when no foreign trader's ship lies in port.
constexpr int32_t TAVERN_TOWN_SURPLUS_LIMIT = 30000;
// A delivery order offered in the tavern runs for a year.
constexpr uint32_t TAVERN_DELIVERY_TERM = 93440;
// Record offsets of a delivery-order event.
constexpr uint32_t DELIVERY_TOWN = 8;
constexpr uint32_t DELIVERY_MERCHANT = 22;

// The burglar's fee for breaking into a merchant's office: 500 a started 10000 of his company
// value (500 for a negative value), at most 65000.
uint16_t TavernBurglaryPrice(int64_t companyValue);

// The weapons dealer's prices by hand weapon (sword, bow, crossbow, carbine).
struct WeaponsDealerRates {
    int32_t buyBase, buySlope, buyFloor;
    int32_t sellBase, sellSlope, sellFloor;
};
extern const WeaponsDealerRates g_WeaponsDealerRates[HAND_WEAPON_COUNT];

// A trader's offer of one surplus good (16 bytes); the tavern screen keeps it while shown.
struct SurplusOffer {
    uint32_t tick;
    uint8_t seller; // a merchant index, or the town's index when sellerIsTown
    uint8_t good;
    uint16_t amount; // whole loads or barrels
    int32_t price;
    uint8_t buyer;        // the local player
    uint8_t sellerIsTown; // 1 when the town itself sells
    uint16_t link;        // 0xFFFF
};
static_assert(sizeof(SurplusOffer) == 16);
