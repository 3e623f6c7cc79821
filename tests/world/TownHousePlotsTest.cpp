// Every town of the standard map, set up as a new game sets it up (its own plan loaded, its
// public buildings and starting houses placed) and run to the day the player takes over, still
// has ground where the player may put a house, a warehouse and a farm, and the construction
// command takes such an order in the player's home town. Big towns of a late start fill their
// plan with starting houses unless the set-up keeps room.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/PreparedWorld.h"
#include "world/BuildRules.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

using namespace program_test;

struct PlotCase {
    int32_t type;
    const char* what;
};

// A half-timbered house, the warehouse (both inside the wall), a grain farm.
constexpr PlotCase kPlotCases[] = {{27, "half-timbered house"}, {30, "warehouse"}, {9, "grain farm"}};

class TownHousePlotsTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(TownHousePlotsTest, EveryTownLeavesTheNewPlayerRoomForAHouseAWarehouseAndAFarm) {
    PreparedWorld world;
    ASSERT_NO_FATAL_FAILURE(world.Start(1, 1, GetParam()));
    ASSERT_GT(g_World.townCount, 0u);
    const uint8_t home = g_World.merchants[world.player].homeTown;
    CKontor* office = g_World.GetOrCreateKontor(world.player, home, false);
    ASSERT_NE(office, nullptr) << "no office at home";
    // The materials of all three lie in the office and the purse holds their wages, whatever
    // the market has: the orders then stand or fall by the ground alone.
    for (const PlotCase& c : kPlotCases)
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            office->goods.stock[kMaterialGoods[m]] += kBuildingTypes[c.type].material[m] * kMaterialUnits[m];
    g_World.merchants[world.player].cash += 1000000;
    for (uint32_t t = 0; t < g_World.townCount; ++t) {
        CTown& town = g_World.towns[t];
        ASSERT_TRUE(town.plotMap.HasGrid()) << "town " << t;
        for (const PlotCase& c : kPlotCases) {
            int32_t allowed = 0, ordered = 0;
            for (int32_t x = 0; x < town.plotMap.width; ++x)
                for (int32_t y = 0; y < town.plotMap.height; ++y) {
                    const buildrules::Placement p = buildrules::TestPlacement(town, c.type, x, y);
                    if (!p.allowed) continue;
                    ++allowed;
                    // The order the view posts for that cell, with the look it shows there.
                    const uint8_t code =
                        static_cast<uint8_t>(p.preview ? p.code : buildrules::kBuildingCodes[c.type]);
                    if (t == home &&
                        buildrules::IsPlacedOrderValid(town, world.player, code, static_cast<uint32_t>(x),
                                                       static_cast<uint32_t>(y), p.variant))
                        ++ordered;
                }
            EXPECT_GT(allowed, 0) << c.what << " in town " << t << ", start " << GetParam();
            if (t == home) {
                EXPECT_GT(ordered, 0) << c.what << " ordered at home, start " << GetParam();
            }
        }
    }
}

// The earliest start and the new-game screen's default year, whose towns are bigger.
INSTANTIATE_TEST_SUITE_P(StartYears, TownHousePlotsTest, ::testing::Values(1300u, 1345u));

} // namespace
