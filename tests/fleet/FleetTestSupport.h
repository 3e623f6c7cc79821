#pragma once
// A small world for the fleet tests: towns with anchors spread along the map, merchants, the
// name lists, an empty fleet and no navigation data.
#include <cstring>
#include <vector>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "fleet/SeaRoute.h"
#include "world/MerchantWorldSupport.h"
#include "world/TownMapInfo.h"

// Call inside a TempDir. Town t lies at (200 + 100 t, 300).
inline void SetUpFleetWorld(uint32_t towns = 6, uint32_t merchants = 3) {
    SetUpMerchantWorld(towns);
    ResetSeaNavigation();
    ResetTownMapInfoTable();
    for (uint32_t t = 0; t < towns; ++t) {
        g_World.townLetters[t] = static_cast<uint8_t>(t);
        townMapInfoTable[t].approachX = static_cast<int32_t>(200 + 100 * t);
        townMapInfoTable[t].approachY = 300;
        townMapInfoTable[t].symbolX = static_cast<int32_t>(190 + 100 * t);
        townMapInfoTable[t].symbolY = 290;
    }
    for (uint32_t m = 0; m < merchants; ++m)
        g_World.AddMerchant(static_cast<uint8_t>(m % towns), 0, 0, 0);
    g_FleetManager.Reset(0, 0);
}

inline std::vector<uint8_t> SaveFleet() {
    ByteWriter out;
    g_FleetManager.Save(out);
    return out.Data();
}

// A route of the given points, owned by the ship.
inline void GiveRoute(CShip& s, const std::vector<RoutePoint>& points) {
    auto* r = new SeaRoute;
    r->points = points;
    s.FreeRouteQuietly();
    s.route = g_FleetManager.routes.Add(r);
    s.ownsRoute = 1;
}

// Index of the ship in a list linked through `next`, or -1.
inline int ListPosition(uint16_t head, uint16_t ship) {
    int n = 0;
    for (uint16_t i = head; i < g_FleetManager.shipCapacity && n < 70000;
         i = g_FleetManager.ships[i].next, ++n)
        if (i == ship) return n;
    return -1;
}
