// A single-player game's clock steps keep what the player's ships see up to date for his
// charts: a pirate that comes in sight of his ship at sea is linked to it after the next step,
// which the chart needs to show the pirate, name it and let a right click attack it.
#include <gtest/gtest.h>

#include "commands/StandardGameFixture.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/Convoy.h"
#include "fleet/Encounters.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

class ChartSightingTest : public StandardGameTest {
protected:
    void TearDown() override {
        SetSeaChartsOpen(false);
        StandardGameTest::TearDown();
    }
    static void ClockStep() {
        const uint32_t tick = g_World.tick;
        g_Session.SendCommand(MakeClockMessage(tick, tick + 1, 0));
        g_Session.RunLockstep(0);
    }
    static bool Sees(uint16_t ship, uint16_t other) {
        const CShip& s = g_FleetManager.ships[ship];
        return s.sighted[0] == other || s.sighted[1] == other;
    }
};

TEST_F(ChartSightingTest, APirateInSightOfThePlayersShipIsLinkedAfterAClockStep) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 31));
    uint16_t player = 0;
    while (player < g_World.merchantCount && g_World.merchants[player].aiKind != 0)
        ++player;
    ASSERT_LT(player, g_World.merchantCount);
    const uint16_t ship = g_World.merchants[player].firstShip;
    const uint8_t home = g_FleetManager.ships[ship].currentTown;
    Run(MakeSailShipCommand(ship, home == 1 ? 2 : 1));
    for (int32_t i = 0; i < 4 * int32_t(TICKS_PER_DAY) && g_FleetManager.ships[ship].state != SHIP_AT_SEA;
         ++i)
        g_World.AdvanceToTick(g_World.tick + 1, 0);
    ASSERT_EQ(g_FleetManager.ships[ship].state, SHIP_AT_SEA);
    Run(MakeMissionPirateCommand(ship, 45, 80, 0xFFFF, 0, 1, 0));
    uint16_t pirate = SHIP_NONE;
    for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i)
        if (g_FleetManager.ships[i].state == SHIP_PIRATE && g_FleetManager.ships[i].sighted[0] == ship)
            pirate = i;
    ASSERT_NE(pirate, SHIP_NONE);
    // The pirate lies in wait rather than falling on the ship at once.
    if (CConvoy* c = g_FleetManager.GetConvoy(g_FleetManager.ships[pirate].convoy)) c->kind &= 0xFFBF;
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();

    // This machine's player, his charts open.
    g_Session.localMerchantIndex = player;
    SetSeaChartsOpen(true);
    ASSERT_FALSE(Sees(ship, pirate));
    ClockStep();
    EXPECT_TRUE(Sees(ship, pirate)) << "the pirate beside the ship is not in its sight after the clock step";
    EXPECT_NE(g_FleetManager.ships[ship].state, SHIP_ATTACKING);
}

} // namespace
