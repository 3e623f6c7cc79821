#pragma once
#include <cstdint>

// The 24 goods of the economy, by index; 20..23 are the hand weapons the town guard uses.
constexpr int32_t kGoodCount = 24;
constexpr int32_t kTradeGoodCount = 20;

enum Good : uint8_t {
    GOOD_GRAIN = 0,
    GOOD_MEAT = 1,
    GOOD_FISH = 2,
    GOOD_BEER = 3,
    GOOD_SALT = 4,
    GOOD_HONEY = 5,
    GOOD_SPICES = 6,
    GOOD_WINE = 7,
    GOOD_CLOTH = 8,
    GOOD_SKINS = 9,
    GOOD_WHALE_OIL = 10,
    GOOD_TIMBER = 11,
    GOOD_IRON_GOODS = 12,
    GOOD_LEATHER = 13,
    GOOD_WOOL = 14,
    GOOD_PITCH = 15,
    GOOD_PIG_IRON = 16,
    GOOD_HEMP = 17,
    GOOD_POTTERY = 18,
    GOOD_BRICKS = 19,
    GOOD_SWORD = 20,
    GOOD_BOW = 21,
    GOOD_CROSSBOW = 22,
    GOOD_CARBINE = 23,
};

// Stocks count internal units: a load (Last) is 2000 of them, a barrel (Fass) 200.
constexpr int32_t kLoadUnits = 2000;
constexpr int32_t kBarrelUnits = 200;

enum GoodUnitKind : uint8_t { UNIT_LOAD = 0, UNIT_BARREL = 1 };

struct GoodInfo {
    const char* name; // lower case, as used inside texts
    uint8_t unitKind; // GoodUnitKind
    float basePrice;  // per internal unit
};

extern const GoodInfo g_goods[kGoodCount];

// The internal units of one sale unit of the good (2000 or 200); 200 for an index out of range.
inline int32_t GetSaleUnit(uint32_t good) {
    return (good < static_cast<uint32_t>(kGoodCount) && g_goods[good].unitKind == UNIT_LOAD) ? kLoadUnits
                                                                                             : kBarrelUnits;
}

inline float GetBasePrice(uint32_t good) {
    return good < static_cast<uint32_t>(kGoodCount) ? g_goods[good].basePrice : 0.0f;
}

inline bool IsBarrelGood(uint32_t good) {
    return GetSaleUnit(good) == kBarrelUnits;
}
