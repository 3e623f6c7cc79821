#pragma once
// The fleet world of the shipyard tests: four towns and three merchants with a million each,
// merchant 2 a computer trader; town 1 has a finished yard, a staffed repair dock and 100 units
// of every good the yard builds with.
#include <cstdint>

#include "fleet/FleetTestSupport.h"
#include "world/Goods.h"
#include "world/ProductionSlot.h"
#include "world/Shipyard.h"

constexpr uint32_t kShipyardTown = 1;

// Call inside a TempDir.
inline void SetUpShipyardWorld(uint32_t tick) {
    SetUpFleetWorld(4, 3);
    g_World.tick = tick;
    g_World.merchants[2].aiKind = 1;
    for (uint32_t m = 0; m < 3; ++m)
        g_World.merchants[m].cash = 1000000;
    CTown& t = g_World.towns[kShipyardTown];
    t.buildingFlags |= TB_SHIPYARD_DONE;
    t.slots[BUSINESS_REPAIR_DOCK].workers = 10;
    for (uint8_t g : g_YardBuildGoods)
        t.goods.stock[g] = 100 * GetSaleUnit(g);
}
