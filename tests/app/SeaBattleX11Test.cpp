// The real program in a real window: a game saved through the core library with the player's
// armed ship at sea and a pirate beside it is loaded from the main menu; the pirate attacks,
// the battle's box offers "Steer manually", the town view shows the ships on the water, the
// player selects his ships, sends them across the water and fires until the battered pirate is
// gone, the battle's report shows, and the next save shows the battle settled and the ship
// sailing on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "support/BattleWalk.h"
#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

using namespace program_test;

constexpr int32_t kWaterX = 300, kWaterY = 420; // open water in the battle view

class SeaBattleX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        program.Kill();
        ResetCore();
        ShowLogIfFailed("seabattle.log");
        KeepGrabs("SEABATTLE_GRABS");
    }

    // A new single-player game run to the day the player takes over; his first ship armed to
    // the teeth sails for another town, and once it is at sea a pirate appears beside it, its
    // hull nearly shot to pieces already. Saved as "Seeschlacht".
    void MakeBattleSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        const uint16_t ship = g_World.merchants[world.player].firstShip;
        CShip* s = g_FleetManager.GetShip(ship);
        ASSERT_NE(s, nullptr);
        ArmForBattle(*s);
        const uint8_t home = s->currentTown, goal = home == 1 ? 2 : 1;
        MakeSailShipCommand(ship, goal).Execute();
        for (int32_t i = 0;
             i < 4 * int32_t(TICKS_PER_DAY) && g_FleetManager.GetShip(ship)->state != SHIP_AT_SEA; ++i)
            RunTicks(1);
        ASSERT_EQ(g_FleetManager.GetShip(ship)->state, SHIP_AT_SEA) << "the ship did not put to sea";
        RunTicks(8);
        MakeMissionPirateCommand(ship, 45, 80, 0xFFFF, 0, 1, 0).Execute();
        uint16_t pirate = SHIP_NONE;
        for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i) {
            const CShip* p = g_FleetManager.GetShip(i);
            if (p && p->state == SHIP_PIRATE && p->sighted[0] == ship) pirate = i;
        }
        ASSERT_NE(pirate, SHIP_NONE) << "no pirate appeared";
        CShip* p = g_FleetManager.GetShip(pirate);
        p->condition = std::max(p->maxCondition / 25, 1);
        ASSERT_NO_FATAL_FAILURE(world.Save("Seeschlacht"));
    }
};

TEST_F(SeaBattleX11, ThePlayerSteersAShownBattleToItsEnd) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(MakeBattleSave());
    ASSERT_TRUE(FindFile("Seeschlacht.kvd"));

    Picture loaded, box, sea;
    ASSERT_NO_FATAL_FAILURE(LoadFirstSave("seabattle.log", loaded));

    // The pirate closes in within moments: the battle's box opens over the view, perhaps
    // before the first picture of the loaded game is taken. Its time for a decision is short,
    // so it is recognised by its parchment, not by a change from that picture.
    box = loaded;
    bool boxShown = BattleBoxShown(box);
    for (int32_t i = 0; i < 40 && !boxShown; ++i) {
        Pause(1500);
        ASSERT_TRUE(Grab(box));
        boxShown = BattleBoxShown(box);
    }
    ASSERT_TRUE(boxShown) << "no battle box appeared";

    // "Steer manually": the town view shows the open sea with the ships on it.
    ClickAt(kSteerX, kSteerY);
    bool onSea = false;
    for (int32_t i = 0; i < 20 && !onSea; ++i) {
        Pause(1500);
        ASSERT_TRUE(Grab(sea));
        onSea = PercentSea(sea, 10, 60, 510, 590) > 70 && sea.PercentDifferentIn(box, 10, 60, 510, 590) > 30;
    }
    ASSERT_TRUE(onSea) << "the battle's sea was not shown";
    Pause(2000);

    // The player's lone ship is chosen as the battle comes into view; "Select all" keeps it.
    ClickAt(kSelectAllX, kSelectAllY);
    Pause(1000);
    // A right click on the water sends them there and keeps them in the fight (a ship left on
    // its heading would sail out of the battle); then space fires.
    ClickAt(kWaterX, kWaterY, 250, 3);
    Pause(1000);
    Key("space");
    // The battered pirate runs; once it is away the battle is over and its result shows.
    Picture end;
    bool over = false;
    for (int32_t i = 0; i < 60 && !over; ++i) {
        Pause(4000);
        ASSERT_TRUE(Grab(end));
        over = PercentSea(end, 10, 60, 510, 590) < 50;
        if (i % 5 == 4) Key("space");
    }
    ASSERT_TRUE(over) << "the battle did not end";
    // Its report stands over the chart.
    Pause(1500);
    ASSERT_TRUE(Grab(end));
    EXPECT_LT(PercentSea(end, 140, 240, 380, 380), 20) << "no report of the battle";

    // The result box closes; the next save holds no battle and the ship sails on.
    Picture closed;
    ASSERT_TRUE(ClickUntil(kResultCloseX, kResultCloseY, closed, [&](const Picture& p) {
        return p.PercentDifferentIn(end, 120, 230, 400, 400) > 30;
    })) << "the result box did not close";
    Key("Pause");
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Danach"));
    program.Kill();
    ResetCore();
    ClockSpeeds speeds;
    ASSERT_TRUE(LoadSaveGame("Danach", 0, GAMEKIND_SINGLE, speeds))
        << "the core library cannot read the save";
    for (uint32_t slot = 0; slot < BATTLE_SLOTS; ++slot)
        EXPECT_EQ(g_BattleTable.GetBattle(slot), nullptr) << "battle " << slot << " still open";
    const uint32_t m = PlayerMerchant();
    ASSERT_LT(m, g_World.merchantCount);
    const CShip* ship = g_FleetManager.GetShip(g_World.merchants[m].firstShip);
    ASSERT_NE(ship, nullptr) << "the player lost his ship";
    EXPECT_NE(ship->state, SHIP_ATTACKING) << "the ship is still held by the battle";
    // The ship goes on to its town.
    EXPECT_TRUE(ship->HasRoute() || ship->currentTown < g_World.GetTownCount())
        << "the ship's voyage stopped";
}

} // namespace
