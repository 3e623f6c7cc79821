// The distance matrix of sailing days between towns, the nearest town, and the world's
// goods sums for the statistics screen and the debug view.
#include "world/TownDistances.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

// Fills and grows a square matrix of sailing days on CWorld and picks near towns from it, then
// adds up stock, demand and production over towns and kontors. Rebuilding and building both end in
// ExtendDistances, which keeps finished rows and asks the sea navigation for the rest.
// FindNearestTownExcept reads those distances, so the matrix must match the current town list
// before it is called. The two summing methods don't touch the matrix: they add in 64 bits and
// saturate to 32 at the end.
const int32_t g_BuildingReserve[kGoodCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 800, 0, 0, 84000, 4000, 0, 0, 3600, 0, 20000, 0, 160000, 0, 0, 0, 0,
};

namespace {
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Days of the sea route between the anchors of two town data entries; 0 without a route.
uint8_t SailingDays(uint8_t fromLetter, uint8_t toLetter) {
    // Without navigation, or with a letter beyond the table, the result is 0, the same value as
    // for a missing route.
    if (!g_SeaNavigation || fromLetter >= TOWN_SLOTS || toLetter >= TOWN_SLOTS) return 0;
    const TownMapInfo& a = townMapInfoTable[fromLetter];
    const TownMapInfo& b = townMapInfoTable[toLetter];
    const RoutePoint ends[2] = {{static_cast<int16_t>(a.approachX), static_cast<int16_t>(a.approachY)},
                                {static_cast<int16_t>(b.approachX), static_cast<int16_t>(b.approachY)}};
    SeaRoute* route = nullptr;
    // The return value tells whether the route belongs to this caller; a route that isn't owned
    // must be left alone after its days are read.
    const uint8_t owned = g_SeaNavigation->FindRoute(ends, 2, route);
    if (!route) return 0;
    const uint8_t days = static_cast<uint8_t>(RouteTravelDays(route) & 0xFF);
    if (owned) delete route;
    return days;
}

bool Listed(const uint8_t* list, uint32_t length, uint32_t town) {
    if (!list) return false;
    for (uint32_t i = 0; i < length; ++i)
        if (list[i] == town) return true;
    return false;
}
} // namespace

void CWorld::RebuildDistances() {
    distances.reset();
    ExtendDistances(0);
}

void CWorld::BuildDistances() {
    // Assumes that one town was appended since the last build: with 21 towns now, the first 20
    // rows are kept and one is computed. After any other change to the list use RebuildDistances.
    ExtendDistances(distances && townCount > 0 ? townCount - 1 : 0);
}

// keptTowns must equal the width of the existing matrix, because it also serves as the row stride
// when the old rows are copied.
void CWorld::ExtendDistances(uint32_t keptTowns) {
    const uint32_t n = townCount;
    if (n == 0) {
        distances.reset();
        return;
    }
    std::unique_ptr<uint8_t[]> matrix(new (std::nothrow) uint8_t[static_cast<size_t>(n) * n]());
    // If memory runs out the old matrix stays in place, still with its old width.
    if (!matrix) return;
    const uint32_t kept = distances ? std::min(keptTowns, n) : 0;
    for (uint32_t i = 0; i < kept; ++i)
        std::memcpy(&matrix[static_cast<size_t>(i) * n], &distances[static_cast<size_t>(i) * kept], kept);
    for (uint32_t i = kept; i < n; ++i) {
        matrix[static_cast<size_t>(i) * n + i] = 0;
        // One route search serves both directions, so the matrix is symmetric by construction.
        for (uint32_t j = 0; j < i; ++j) {
            const uint8_t d = SailingDays(towns[i].letter, towns[j].letter);
            matrix[static_cast<size_t>(i) * n + j] = d;
            matrix[static_cast<size_t>(j) * n + i] = d;
        }
    }
    distances = std::move(matrix);
}

uint8_t CWorld::FindNearestTownExcept(uint32_t town, const uint8_t* excluded, uint32_t length,
                                      bool alternative, uint16_t ship) {
    int32_t shipType = -1;
    if (ship != INDEX_NONE)
        if (const CShip* s = g_FleetManager.GetShip(ship)) shipType = s->type;
    auto qualifies = [&](uint32_t i) {
        // River towns are ruled out for ship types above 1; without a ship, or with one that isn't
        // found, the type stays -1 and they remain open.
        if (shipType > 1 && (towns[i].flags & TOWN_RIVER)) return false;
        return !Listed(excluded, length, i);
    };

    uint32_t best = 0;
    uint32_t bestDistance = 0;
    bool found = false;
    for (uint32_t i = 0; i < townCount; ++i) {
        if (i == town || !qualifies(i)) continue;
        const uint32_t d = GetTownDistance(i, town);
        // The strict comparison gives ties to the lower index. If no town qualifies the result is
        // 0.
        if (!found || d < bestDistance) {
            best = i;
            bestDistance = d;
            found = true;
        }
    }
    if (alternative && found) {
        uint32_t counter = tick;
        for (uint32_t i = 0; i < townCount; ++i) {
            // Towns up to one day farther than the best count as alternatives. With tick 7 the
            // counter runs 7, 8, 9, so the third such town is returned if it qualifies; if no hit
            // qualifies, the nearest town stands.
            if (i == town || GetTownDistance(i, town) >= bestDistance + 2) continue;
            if (counter % 3 == 0 && qualifies(i)) return static_cast<uint8_t>(i);
            ++counter;
        }
    }
    return static_cast<uint8_t>(best);
}

void CWorld::SumStocks(int32_t stock[kGoodCount], int32_t need[kGoodCount]) {
    int64_t s[kGoodCount] = {};
    int64_t d[kGoodCount] = {};
    for (uint32_t t = 0; t < townCount; ++t) {
        const CTown& town = towns[t];
        for (int g = 0; g < kGoodCount; ++g) {
            s[g] += town.goods.stock[g];
            d[g] += static_cast<int64_t>(town.goods.demand[g]) + town.consumedToday[g];
        }
    }
    for (uint32_t k = 0; k < kontorCapacity; ++k) {
        const CKontor& kontor = kontors[k];
        if (kontor.owner >= merchantCount) continue;
        for (int g = 0; g < kGoodCount; ++g)
            d[g] += kontor.goods.demand[g];
    }
    for (int g = 0; g < kGoodCount; ++g) {
        // The reserve grows with the number of towns: for good 8, 20 towns hold back 800 * 20 =
        // 16000, and a stock of 15000 then shows as 0 rather than negative.
        const int64_t left = s[g] - static_cast<int64_t>(g_BuildingReserve[g]) * townCount;
        stock[g] = Saturate(std::max<int64_t>(left, 0));
        need[g] = Saturate(d[g]);
    }
}

void CWorld::SumGoodsStatistics(int32_t produced[kGoodCount], int32_t need[kGoodCount],
                                int32_t potentialOut[kGoodCount]) {
    int64_t p[kGoodCount] = {};
    int64_t d[kGoodCount] = {};
    int64_t a[kGoodCount] = {};
    for (uint32_t t = 0; t < townCount; ++t) {
        const CTown& town = towns[t];
        for (int g = 0; g < kGoodCount; ++g) {
            p[g] += town.goods.produced[g];
            d[g] += static_cast<int64_t>(town.goods.demand[g]) + town.consumedToday[g];
            a[g] += town.potential[g];
        }
        // Orders name a business, not a good, so both the business and the product looked up for
        // it are range-checked before they index the sums.
        for (const ProductionOrder& order : town.orders) {
            if (order.business >= kBusinessTypeCount) continue;
            const uint8_t good = g_businessProduct[order.business];
            if (good >= kGoodCount) continue;
            p[good] += order.delivered;
            a[good] += order.GetEffectiveAmount();
        }
    }
    for (uint32_t k = 0; k < kontorCapacity; ++k) {
        const CKontor& kontor = kontors[k];
        if (kontor.owner >= merchantCount) continue;
        for (int g = 0; g < kGoodCount; ++g) {
            p[g] += kontor.goods.produced[g];
            d[g] += kontor.goods.demand[g];
        }
    }
    for (int g = 0; g < kGoodCount; ++g) {
        produced[g] = Saturate(p[g]);
        need[g] = Saturate(d[g]);
        potentialOut[g] = Saturate(a[g]);
    }
}
