// A damaged save can list a sailing ship as free, or a ship in port as still holding its route.
// When such a record is taken up for a new ship or placed in a town, its route goes back to the
// fleet's table: every route in the table belongs to a ship, so none is lost.
#include <gtest/gtest.h>

#include <set>

#include "commands/StandardGameFixture.h"

namespace {

// Routes in the table that no ship record holds: lost for good.
size_t RoutesHeldByNoShip() {
    std::set<uint32_t> held;
    for (uint16_t i = 0; i < g_FleetManager.shipCapacity; ++i)
        if (g_FleetManager.ships[i].route) held.insert(g_FleetManager.ships[i].route);
    const size_t live = g_FleetManager.routes.LiveCount();
    return live > held.size() ? live - held.size() : 0;
}

// A ship that sails a route, its own if one does; SHIP_NONE when none sails.
uint16_t ShipWithRoute() {
    uint16_t found = SHIP_NONE;
    for (uint16_t i = 0; i < g_FleetManager.shipCapacity; ++i) {
        const CShip& s = g_FleetManager.ships[i];
        if (s.route && s.ownsRoute) return i;
        if (s.route && found == SHIP_NONE) found = i;
    }
    return found;
}

class DamagedFleetRoutesTest : public StandardGameTest {};

TEST_F(DamagedFleetRoutesTest, ARecordTakenUpOrPlacedInTownGivesItsRouteBack) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 31));
    RunDays(40);
    ASSERT_EQ(RoutesHeldByNoShip(), 0u);
    CFleetManager& fm = g_FleetManager;

    // Listed as free: the next new ship takes the record.
    const uint16_t sailing = ShipWithRoute();
    ASSERT_NE(sailing, SHIP_NONE);
    const size_t routes = fm.routes.LiveCount();
    fm.ships[sailing].next = fm.freeShipHead;
    fm.freeShipHead = sailing;
    uint16_t index = SHIP_NONE;
    ASSERT_NE(fm.CreateShip(index, 0, SHIPKIND_IN_PORT), nullptr);
    EXPECT_EQ(index, sailing);
    EXPECT_EQ(fm.ships[index].route, 0u);
    EXPECT_EQ(fm.routes.LiveCount(), routes - 1);
    EXPECT_EQ(RoutesHeldByNoShip(), 0u);

    // Placed in a town while it still holds a route.
    const uint16_t other = ShipWithRoute();
    ASSERT_NE(other, SHIP_NONE);
    fm.ships[other].PlaceInTown(1);
    EXPECT_EQ(fm.ships[other].route, 0u);
    EXPECT_EQ(fm.routes.LiveCount(), routes - 2);
    EXPECT_EQ(RoutesHeldByNoShip(), 0u);
}

} // namespace
