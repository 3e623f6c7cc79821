// A player's captained ship on a two-town route of a new standard game, run tick by tick for a
// game year: Lübeck buys bricks at most 110 a load, Rostock sells them at no less than 79. When
// Lübeck's bricks are dearer than the limit the ship waits there for the price to come down;
// the route keeps running the whole year and keeps trading.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/StandardGameFixture.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "gamescreen/AutoTradeParchment.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
class TwoTownRouteYearTest : public StandardGameTest {
protected:
    static uint8_t TownNamed(const char* name) {
        for (uint32_t t = 0; t < g_World.townCount; ++t)
            if (g_NameLists.townNameOf[t] && std::strcmp(g_NameLists.townNameOf[t], name) == 0)
                return static_cast<uint8_t>(t);
        return 255;
    }
    // A stop of the ring with one order for bricks: a purchase (limit below 0) or a sale.
    static uint16_t BrickStop(uint8_t town, int32_t limit) {
        const uint16_t i = g_RouteStore.AllocStop();
        AutoRouteStop& s = g_RouteStore.stops[i];
        s.town = town;
        for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
            s.order[g] = static_cast<uint8_t>(g);
            s.price[g] = 0;
            s.amount[g] = 0;
        }
        s.price[GOOD_BRICKS] = limit;
        s.amount[GOOD_BRICKS] = AUTOTRADE_MAX_UNITS; // "Max"
        return i;
    }
};

TEST_F(TwoTownRouteYearTest, ABrickRouteRunsAndTradesForAYear) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 31));
    const uint8_t lubeck = TownNamed("L\xfc"
                                     "beck");
    const uint8_t rostock = TownNamed("Rostock");
    ASSERT_LT(lubeck, g_World.townCount);
    ASSERT_LT(rostock, g_World.townCount);
    const uint16_t player = g_Session.localMerchantIndex;
    CMerchant& m = g_World.merchants[player];
    ASSERT_EQ(m.homeTown, lubeck);
    const uint16_t ship = m.firstShip;
    ASSERT_LT(ship, g_FleetManager.shipCapacity);
    CShip& s = g_FleetManager.ships[ship];
    s.captain = g_FleetManager.CreatePirate(0);

    const uint16_t buy = BrickStop(lubeck, -110), sell = BrickStop(rostock, 79);
    g_RouteStore.stops[buy].next = sell;
    g_RouteStore.stops[buy].flags = ROUTESTOP_FIRST;
    g_RouteStore.stops[sell].next = buy;
    s.routeStop = buy;
    s.routeFlags = SHIPROUTE_ACTIVE;

    int32_t sold = 0, previousCargo = 0;
    uint32_t waitedInLubeck = 0;
    for (uint32_t t = 0; t < TICKS_PER_YEAR; ++t) {
        g_World.AdvanceToTick(g_World.tick + 1, 0);
        ExecutePostedCommands();
        const CShip& q = g_FleetManager.ships[ship];
        ASSERT_NE(q.routeFlags & SHIPROUTE_ACTIVE, 0)
            << "the route stopped on day " << t / TICKS_PER_DAY << " in town " << int{q.currentTown}
            << " with " << q.cargo[GOOD_BRICKS] << " bricks aboard";
        if (q.currentTown == rostock && q.cargo[GOOD_BRICKS] < previousCargo)
            sold += previousCargo - q.cargo[GOOD_BRICKS];
        if (q.currentTown == lubeck && q.cargo[GOOD_BRICKS] == 0 && q.state == SHIP_WAITING) ++waitedInLubeck;
        previousCargo = q.cargo[GOOD_BRICKS];
    }
    EXPECT_GT(waitedInLubeck, 0u) << "the bricks never grew dear: the waiting was not tried";
    // Bricks went to Rostock all year round, far more than one hold.
    EXPECT_GT(sold, 10 * g_FleetManager.ships[ship].capacity);
}
} // namespace
