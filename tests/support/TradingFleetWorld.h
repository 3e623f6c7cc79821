#pragma once
// The fleet world of the trading-route tests: six Hanseatic towns with open markets, the same
// price thresholds and 40000 of every good, three merchants, no route stops, fresh prices.
#include <cstdint>

#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "world/PriceTable.h"

constexpr uint32_t kTradingTowns = 6;

// Call inside a TempDir.
inline void SetUpTradingFleetWorld() {
    SetUpFleetWorld(kTradingTowns, 3);
    g_RouteStore.Free();
    g_priceTable.Reset();
    for (uint32_t t = 0; t < kTradingTowns; ++t) {
        CTown& town = g_World.towns[t];
        town.buildingFlags = TB_MARKET_OPEN;
        town.flags = TOWN_HANSEATIC;
        for (auto& th : town.thresholds) {
            th[0] = 20000;
            th[1] = 40000;
            th[2] = 60000;
            th[3] = 80000;
        }
        for (int32_t& s : town.goods.stock)
            s = 40000;
    }
}
