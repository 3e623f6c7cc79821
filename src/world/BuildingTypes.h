#pragma once
// The building types of a town square: footprint class, materials, money, work units, the
// special-building flag and the object kind the town scene shows for each of the 57 types.
#include <cstdint>

#include "world/Goods.h"

inline constexpr uint32_t kBuildingTypeCount = 57;

// Materials of construction, always handled in this order.
enum ConstructionMaterial : uint32_t { MAT_BRICKS = 0, MAT_TIMBER = 1, MAT_IRON_GOODS = 2, MAT_HEMP = 3 };
inline constexpr uint32_t kConstructionMaterials = 4;
inline constexpr uint32_t kMaterialGoods[kConstructionMaterials] = {GOOD_BRICKS, GOOD_TIMBER, GOOD_IRON_GOODS,
                                                                    GOOD_HEMP};
// Internal units of one trade unit of each material: Last for bricks, timber and hemp, Fass for
// iron goods.
inline constexpr int32_t kMaterialUnits[kConstructionMaterials] = {kLoadUnits, kLoadUnits, kBarrelUnits,
                                                                   kLoadUnits};

struct BuildingTypeInfo {
    uint8_t footprintClass;
    uint8_t material[kConstructionMaterials]; // trade units, in the order above
    uint16_t money;
    uint8_t work;
    uint8_t special; // selected by CTown::GetNthSpecialBuildingPos
    uint8_t sceneKind;
};

// clang-format off
inline constexpr BuildingTypeInfo kBuildingTypes[kBuildingTypeCount] = {
    // class, {bricks, timber, iron goods, hemp}, money, work, special, scene kind
    {3, {50, 20, 20, 0}, 13000, 200, 0, 44},  // 0 kontor
    {7, {75, 30, 20, 50}, 3000, 250, 0, 27},  // 1 repair dock
    {0, {10, 1, 1, 0}, 200, 25, 0, 11},       // 2 road works
    {0, {50, 20, 20, 0}, 4000, 200, 0, 8},    // 3 weaponsmith
    {4, {40, 10, 10, 10}, 8000, 100, 1, 93},  // 4 hunting lodge
    {0, {40, 5, 5, 20}, 5000, 100, 1, 87},    // 5 fisherman's house
    {4, {40, 5, 5, 0}, 5000, 100, 1, 88},     // 6 brewery
    {4, {50, 20, 20, 0}, 8000, 200, 1, 91},   // 7 workshop
    {4, {40, 10, 5, 0}, 3000, 100, 1, 89},    // 8 apiary
    {4, {25, 2, 2, 0}, 3000, 50, 1, 83},      // 9 grain farm
    {4, {50, 20, 20, 0}, 5000, 200, 1, 86},   // 10 cattle farm
    {4, {25, 2, 2, 0}, 3000, 50, 1, 100},     // 11 sawmill
    {4, {50, 20, 20, 0}, 8000, 200, 1, 90},   // 12 weaving mill
    {4, {25, 2, 2, 0}, 3000, 50, 1, 94},      // 13 saltworks
    {4, {0, 10, 10, 0}, 10000, 50, 1, 96},    // 14 iron smelter
    {4, {50, 20, 20, 0}, 8000, 200, 1, 85},   // 15 sheep farm
    {4, {50, 20, 20, 0}, 8000, 200, 1, 92},   // 16 vineyard
    {4, {40, 10, 10, 0}, 5000, 100, 1, 99},   // 17 pottery
    {4, {10, 1, 1, 0}, 1000, 25, 1, 98},      // 18 brickworks
    {4, {10, 1, 1, 0}, 1000, 25, 1, 97},      // 19 pitchmaker
    {4, {25, 2, 2, 0}, 3000, 50, 1, 84},      // 20 hemp farm
    {0, {50, 20, 20, 0}, 8000, 200, 1, 81},   // 21 merchant's house
    {0, {50, 20, 20, 0}, 8000, 200, 1, 81},   // 22
    {0, {50, 20, 20, 0}, 8000, 200, 1, 81},   // 23
    {0, {40, 10, 10, 0}, 8000, 100, 1, 80},   // 24 gabled house
    {0, {40, 10, 10, 0}, 8000, 100, 1, 80},   // 25
    {0, {40, 10, 10, 0}, 8000, 100, 1, 80},   // 26
    {0, {25, 2, 2, 0}, 5000, 50, 1, 42},      // 27 half-timbered house
    {0, {25, 2, 2, 0}, 5000, 50, 1, 42},      // 28
    {0, {25, 2, 2, 0}, 5000, 50, 1, 42},      // 29
    {0, {40, 20, 20, 0}, 10000, 100, 1, 102}, // 30 warehouse
    {10, {80, 50, 50, 0}, 8000, 250, 0, 4},   // 31 church
    {10, {80, 50, 50, 0}, 8000, 250, 0, 3},   // 32 town hall
    {3, {50, 20, 20, 0}, 4000, 200, 0, 11},   // 33 armoury
    {2, {50, 20, 20, 0}, 8000, 200, 0, 7},    // 34 guild hall
    {3, {50, 20, 20, 0}, 4000, 200, 0, 0},    // 35 market hall
    {0, {50, 20, 20, 0}, 4000, 200, 0, 2},    // 36 tavern
    {0, {50, 20, 20, 0}, 8000, 150, 0, 5},    // 37 lender's house
    {3, {50, 20, 20, 0}, 8000, 200, 0, 9},    // 38 public bath
    {0, {25, 2, 2, 0}, 5000, 100, 0, 51},     // 39 overland trade office
    {5, {10, 1, 1, 0}, 2000, 25, 0, 82},      // 40 well
    {3, {80, 30, 30, 0}, 7000, 200, 1, 101},  // 41 hospital
    {2, {80, 50, 50, 0}, 25000, 250, 0, 103}, // 42 mint
    {2, {80, 40, 40, 0}, 15000, 200, 0, 104}, // 43 school
    {3, {80, 30, 30, 0}, 2000, 200, 1, 105},  // 44 chapel
    {6, {1, 0, 0, 0}, 5000, 5, 0, 55},        // 45 monument
    {7, {50, 20, 20, 0}, 4000, 0, 0, 1},      // 46 shipyard
    {6, {0, 10, 10, 0}, 10000, 50, 0, 95},    // 47 mine
    {6, {20, 20, 20, 0}, 2500, 200, 0, 41},   // 48 port bombard
    {6, {50, 20, 20, 0}, 4000, 0, 0, 41},     // 49 harbour cannon
    {6, {20, 20, 20, 0}, 2500, 200, 0, 41},   // 50 gate bombard
    {6, {50, 20, 20, 0}, 4000, 0, 0, 41},     // 51 gate cannon
    {6, {25, 5, 5, 0}, 2000, 0, 0, 47},       // 52 pitch shoot
    {8, {25, 5, 5, 0}, 2000, 0, 0, 47},       // 53 pitch shoot
    {9, {10, 1, 1, 0}, 200, 25, 0, 46},       // 54 town wall
    {8, {25, 2, 2, 0}, 400, 50, 0, 47},       // 55 town gate
    {9, {25, 2, 2, 0}, 400, 50, 0, 47},       // 56 town gate
};
// clang-format on

// Dwelling places of one house of each class.
inline constexpr int32_t kHouseDwellingPlaces[3] = {80, 140, 280};

// Farms (their neighbours of the same kind share fields).
inline constexpr bool IsFarmType(uint32_t type) {
    return type == 4 || type == 8 || type == 9 || type == 10 || type == 15 || type == 16 || type == 20;
}

// The twenty anchor cells around a farm where a neighbour of the same kind joins its fields.
inline void FarmNeighbourCells(int32_t x, int32_t y, int32_t cx[20], int32_t cy[20]) {
    const int32_t odd = y & 1;
    const int32_t sx[4] = {x + 1, x + odd - 2, x - 3, x + odd + 3};
    const int32_t sy[4] = {y + 6, y + 7, y - 2, y - 3};
    for (int i = 0; i < 4; ++i) {
        cx[i] = sx[i];
        cy[i] = sy[i];
    }
    for (int i = 4; i < 20; ++i) {
        const int32_t px = cx[i - 4], py = cy[i - 4];
        int32_t nx = px;
        if ((i & 1) && (py & 1) == 0) nx = px - 1;
        if (!(i & 1) && (py & 1)) nx = px + 1;
        cx[i] = nx;
        cy[i] = py - 1;
    }
}
