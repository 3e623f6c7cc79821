/*
 * Fills the goods table that the lookups in the header read by index.
 */
#include "world/Goods.h"

// The rows must keep the order of the Good enum, whose values are the indices. Grain at 0.055 per
// unit comes to 110 for a load, beer at 0.174 to 34.8 for a barrel.
const GoodInfo g_goods[kGoodCount] = {
    {"grain", UNIT_LOAD, 0.055f},        {"meat", UNIT_LOAD, 0.47855f},       {"fish", UNIT_LOAD, 0.22005f},
    {"beer", UNIT_BARREL, 0.174f},       {"salt", UNIT_BARREL, 0.1425f},      {"honey", UNIT_BARREL, 0.55f},
    {"spices", UNIT_BARREL, 1.4f},       {"wine", UNIT_BARREL, 1.1f},         {"cloth", UNIT_BARREL, 1.034f},
    {"skins", UNIT_BARREL, 3.3825f},     {"whale oil", UNIT_BARREL, 0.4125f}, {"timber", UNIT_LOAD, 0.0275f},
    {"iron goods", UNIT_BARREL, 1.278f}, {"leather", UNIT_BARREL, 1.12f},     {"wool", UNIT_LOAD, 0.44f},
    {"pitch", UNIT_BARREL, 0.278f},      {"pig iron", UNIT_LOAD, 0.44f},      {"hemp", UNIT_LOAD, 0.22f},
    {"pottery", UNIT_BARREL, 0.855f},    {"bricks", UNIT_LOAD, 0.0399f},      {"sword", UNIT_BARREL, 10.0f},
    {"bow", UNIT_BARREL, 8.0f},          {"crossbow", UNIT_BARREL, 12.0f},    {"carbine", UNIT_BARREL, 14.0f},
};
