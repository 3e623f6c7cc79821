#pragma once
// The sailing days between the world's towns and the world-wide goods sums; the operations
// are members of CWorld (TownDistances.cpp).
#include <cstdint>

#include "world/Goods.h"

// Stock held back per town for building work when the statistics sum up the world's stock.
extern const int32_t g_BuildingReserve[kGoodCount];
