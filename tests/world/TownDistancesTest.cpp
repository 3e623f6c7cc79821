// Sailing days between towns, the nearest town, and the world's goods sums.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "2DLib/IniCache.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownDistances.h"
#include "world/TownMapInfo.h"
#include "world/TownSetup.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

// Days of the route between two town data entries, found directly.
int32_t RouteDays(uint8_t a, uint8_t b) {
    const RoutePoint ends[2] = {
        {int16_t(townMapInfoTable[a].approachX), int16_t(townMapInfoTable[a].approachY)},
        {int16_t(townMapInfoTable[b].approachX), int16_t(townMapInfoTable[b].approachY)}};
    SeaRoute* route = nullptr;
    const uint8_t owned = g_SeaNavigation->FindRoute(ends, 2, route);
    const int32_t days = route ? RouteTravelDays(route) & 0xFF : 0;
    if (owned) delete route;
    return days;
}

class TownDistancesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        g_IniCache.Clear();
        ResetSeaNavigation();
        chartLoaded = CreateSeaNavigation()->Load() && LoadTownMapInfoTable();
        g_IniCache.Clear();
        std::filesystem::current_path(previous);
    }
    static void TearDownTestSuite() {
        ResetSeaNavigation();
        ResetTownMapInfoTable();
        g_EventQueue.Clear();
        ResetWorldSingletons();
    }
    void SetUp() override {
        ResetWorldSingletons();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
    }

    // Towns made directly, with the given town data entries.
    static void MakeTowns(const std::vector<uint8_t>& letters) {
        ASSERT_TRUE(g_World.CreateTowns(uint32_t(letters.size())));
        for (size_t t = 0; t < letters.size(); ++t) {
            g_World.towns[t].letter = letters[t];
            g_World.townLetters[t] = letters[t];
        }
    }
    static void SetDistance(uint32_t a, uint32_t b, uint8_t d) {
        const uint32_t n = g_World.townCount;
        g_World.distances[a * n + b] = g_World.distances[b * n + a] = d;
    }

    static inline bool chartLoaded = false;
};

TEST_F(TownDistancesTest, MatrixHoldsTheRoutesSailingDays) {
    ASSERT_TRUE(chartLoaded);
    // Luebeck, Bergen, Novgorod, Bruegge: near and far pairs.
    const std::vector<uint8_t> letters = {0, 20, 15, 28};
    MakeTowns(letters);
    g_World.RebuildDistances();
    int32_t longest = 0;
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j) {
            const int32_t expected = i == j ? 0 : RouteDays(letters[i], letters[j]);
            const int32_t reverse = i == j ? 0 : RouteDays(letters[j], letters[i]);
            // The matrix is symmetric: the lower town's route stands for both directions.
            EXPECT_EQ(g_World.GetTownDistance(i, j), i > j ? expected : reverse) << i << "," << j;
            longest = std::max(longest, expected);
        }
    EXPECT_GT(longest, 3) << "the chart gave no real distances";
}

TEST_F(TownDistancesTest, NewTownKeepsTheMatrixAndComputesOnlyItsRow) {
    ASSERT_TRUE(chartLoaded);
    MakeTowns({0, 20, 15});
    g_World.RebuildDistances();
    // Marks in the kept part would be overwritten by a full recomputation.
    SetDistance(0, 1, 201);
    SetDistance(1, 2, 202);
    TownFoundingRecord r;
    r.letter = 28;
    r.index = 3;
    r.initial = 1;
    ASSERT_TRUE(g_World.AddTown(r));
    ASSERT_EQ(g_World.townCount, 4u);
    EXPECT_EQ(g_World.GetTownDistance(0, 1), 201);
    EXPECT_EQ(g_World.GetTownDistance(2, 1), 202);
    for (uint32_t t = 0; t < 3; ++t) {
        const uint8_t letter = g_World.towns[t].letter;
        EXPECT_EQ(g_World.GetTownDistance(3, t), RouteDays(28, letter)) << t;
        EXPECT_EQ(g_World.GetTownDistance(t, 3), RouteDays(28, letter)) << t;
    }
    EXPECT_EQ(g_World.GetTownDistance(3, 3), 0);

    // A jump of several towns at once computes every new row and reads nothing beyond the
    // old matrix.
    r.index = 6;
    r.letter = 9;
    ASSERT_TRUE(g_World.AddTown(r));
    ASSERT_EQ(g_World.townCount, 7u);
    EXPECT_EQ(g_World.GetTownDistance(0, 1), 201);
    EXPECT_EQ(g_World.GetTownDistance(6, 0), RouteDays(9, 0));
    EXPECT_EQ(g_World.GetTownDistance(6, 3), RouteDays(9, 28));
}

TEST_F(TownDistancesTest, NearestTownHonoursExclusionsRiversAndShips) {
    MakeTowns({0, 1, 2, 3, 4});
    // Distances from town 0: 1 -> 9, 2 -> 4, 3 -> 4, 4 -> 6.
    SetDistance(0, 1, 9);
    SetDistance(0, 2, 4);
    SetDistance(0, 3, 4);
    SetDistance(0, 4, 6);
    g_World.towns[2].flags |= TOWN_RIVER;

    // A large ship (type 2) may not enter the river town.
    g_FleetManager.Reset();
    uint16_t ship = 0xFFFF;
    ASSERT_NE(g_FleetManager.CreateShip(ship, 0, SHIPKIND_OWNERLESS), nullptr);

    struct Case {
        std::vector<uint8_t> excluded;
        int shipType; // -1 none
        uint8_t expected;
    };
    const Case cases[] = {
        {{}, -1, 2},           // first of the two at 4
        {{2}, -1, 3},          // excluded
        {{2, 3}, -1, 4},       // next nearest
        {{1, 2, 3, 4}, -1, 0}, // none qualifies: town 0
        {{}, 1, 2},            // small ships may use rivers
        {{}, 2, 3},            // large ships may not
    };
    for (const Case& c : cases) {
        uint16_t shipIndex = 0xFFFF;
        if (c.shipType >= 0) {
            g_FleetManager.GetShip(ship)->type = uint8_t(c.shipType);
            shipIndex = ship;
        }
        EXPECT_EQ(g_World.FindNearestTownExcept(0, c.excluded.data(), uint32_t(c.excluded.size()), false,
                                                shipIndex),
                  c.expected)
            << "case expecting " << int(c.expected);
    }
    g_FleetManager.Reset();
}

TEST_F(TownDistancesTest, AlternativeTownFollowsTheTickCounter) {
    MakeTowns({0, 1, 2, 3, 4});
    SetDistance(0, 1, 9);
    SetDistance(0, 2, 4);
    SetDistance(0, 3, 5);
    SetDistance(0, 4, 6);
    // Candidates (distance below 4 + 2) in index order: 2, 3; the counter starts at the tick.
    struct Case {
        uint32_t tick;
        std::vector<uint8_t> excluded;
        uint8_t expected;
    };
    const Case cases[] = {
        {300, {}, 2}, // 300 mod 3 = 0: the first candidate
        {301, {}, 2}, // 301, 302: town 3 at 302 mod 3 = 2 -> no take; the best is returned
        {302, {}, 3}, // 302 skips town 2, 303 takes town 3
        // Town 2 excluded: the best is 3 at 5, so towns up to 6 are candidates. The excluded
        // town still moves the counter.
        {300, {2}, 3}, // 300 (town 2, excluded), 301, 302: none taken
        {301, {2}, 4}, // 301, 302, 303 takes town 4
    };
    for (const Case& c : cases) {
        g_World.tick = c.tick;
        EXPECT_EQ(
            g_World.FindNearestTownExcept(0, c.excluded.data(), uint32_t(c.excluded.size()), true, 0xFFFF),
            c.expected)
            << "tick " << c.tick;
    }
}

TEST_F(TownDistancesTest, StockSumKeepsTheBuildingReserve) {
    MakeTowns({0, 1});
    CTown& a = g_World.towns[0];
    CTown& b = g_World.towns[1];
    a.goods.stock[GOOD_BRICKS] = 100000;
    b.goods.stock[GOOD_BRICKS] = 250000;                              // 350000 - 2 x 160000 = 30000
    a.goods.stock[GOOD_CLOTH] = 1000;                                 // 1000 - 1600 -> 0
    a.goods.stock[GOOD_BEER] = b.goods.stock[GOOD_BEER] = 0x7FFFFFFF; // saturates
    a.goods.demand[GOOD_GRAIN] = 10;
    a.consumedToday[GOOD_GRAIN] = 20;
    b.goods.demand[GOOD_GRAIN] = 5;
    g_World.AddMerchant(0, 0, 0, 0);
    g_World.GetOrCreateKontor(0, 1, true)->goods.demand[GOOD_GRAIN] = 100;

    int32_t stock[24], need[24];
    g_World.SumStocks(stock, need);
    EXPECT_EQ(stock[GOOD_BRICKS], 30000);
    EXPECT_EQ(stock[GOOD_CLOTH], 0);
    EXPECT_EQ(stock[GOOD_BEER], 0x7FFFFFFF);
    EXPECT_EQ(need[GOOD_GRAIN], 135);

    // One town alone: its 100000 bricks are all reserve.
    ResetWorldSingletons();
    MakeTowns({0});
    g_World.towns[0].goods.stock[GOOD_BRICKS] = 100000;
    g_World.towns[0].goods.stock[GOOD_TIMBER] = 84001;
    g_World.SumStocks(stock, need);
    EXPECT_EQ(stock[GOOD_BRICKS], 0);
    EXPECT_EQ(stock[GOOD_TIMBER], 1);
}

TEST_F(TownDistancesTest, GoodsStatisticsIncludeKontorsAndOrders) {
    MakeTowns({0, 1, 2, 3, 4, 5, 6, 7});
    CTown& t = g_World.towns[2];
    t.goods.produced[GOOD_SALT] = 40;
    t.potential[GOOD_SALT] = 70;
    t.goods.demand[GOOD_SALT] = 3;
    t.consumedToday[GOOD_SALT] = 4;
    t.AddProductionOrder(BUSINESS_SALTWORKS);
    ASSERT_EQ(t.orders.size(), 1u);
    t.orders[0].delivered = 500;
    t.orders[0].worldUse = 2048;
    t.orders[0].efficiency = 512;
    g_World.AddMerchant(0, 0, 0, 0);
    CKontor* k = g_World.GetOrCreateKontor(0, 4, true);
    k->goods.produced[GOOD_SALT] = 11;
    k->goods.demand[GOOD_SALT] = 2;

    int32_t produced[24], need[24], potential[24];
    g_World.SumGoodsStatistics(produced, need, potential);
    EXPECT_EQ(produced[GOOD_SALT], 40 + 11 + 500);
    EXPECT_EQ(need[GOOD_SALT], 3 + 4 + 2);
    EXPECT_EQ(potential[GOOD_SALT], 70 + 1024);
}

} // namespace
