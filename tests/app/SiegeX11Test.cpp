// The real program in a real window: a game saved through the core library with the prince's
// army marching on the player's home town is loaded from the main menu; the town view shows the
// besieged town and its army without fault for a while, and a save made in the program days
// later holds the siege gone on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/handlers/MilitaryCommands.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

using namespace program_test;

class SiegeX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        program.Kill();
        ResetCore();
        ShowLogIfFailed("siege.log");
        KeepGrabs("SIEGE_GRABS");
    }

    // A new single-player game run to the day the player takes over; then the prince's army
    // sets out against his home town. Saved as "Belagerung"; the army's march timer is kept.
    void MakeSiegeSave(uint8_t& town, uint32_t& marchTimer) {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        town = g_World.merchants[world.player].homeTown;
        ASSERT_LT(town, g_World.townCount);
        ASSERT_TRUE(g_World.princeRelations);
        // The prince besieges only a town of three gates at least: two more are cut into the
        // home town's wall beside the one it has.
        CTown& t = g_World.towns[town];
        uint32_t gates = 0, pieces = 0;
        for (uint32_t i = t.defencesHead, n = 0; i < t.buildingCount && n < t.buildingCount; i = t.buildings[i].next, ++n) {
            BuildingEntry& b = t.buildings[i];
            if (b.type == 55 || b.type == 56) ++gates;
            if (b.type == 54 && ++pieces % 12 == 0 && gates < 3) b.type = 55, ++gates;
        }
        ASSERT_GE(gates, 3u);
        MakePrinceSiegeCommand(town, 0, 0, true).Execute();
        RunTicks(4);
        const CFuerst* s = g_World.princeRelations[town].GetSiege();
        ASSERT_NE(s, nullptr) << "no army set out";
        ASSERT_TRUE(s->IsActive());
        marchTimer = s->marchTimer;
        ASSERT_NO_FATAL_FAILURE(world.Save("Belagerung"));
    }
};

TEST_F(SiegeX11, TheBesiegedHomeTownIsShownAndTheSiegeGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    uint8_t town = 255;
    uint32_t marchTimer = 0;
    ASSERT_NO_FATAL_FAILURE(MakeSiegeSave(town, marchTimer));
    ASSERT_TRUE(FindFile("Belagerung.kvd"));

    Picture loaded, later;
    ASSERT_NO_FATAL_FAILURE(LoadFirstSave("siege.log", loaded));
    // The home town with the army before it runs on for a while.
    for (int32_t i = 0; i < 8; ++i) {
        Pause(1500);
        ASSERT_FALSE(program.Poll()) << "the program ended: " << program.Describe();
    }
    ASSERT_TRUE(Grab(later));
    EXPECT_GT(later.PercentDifferentIn(loaded, 0, 40, 510, 600), 0) << "the town view stood still";
    ASSERT_NO_FATAL_FAILURE(SaveAs("Spaeter"));
    program.Kill();
    ResetCore();
    ClockSpeeds speeds;
    ASSERT_TRUE(LoadSaveGame("Spaeter", 0, GAMEKIND_SINGLE, speeds)) << "the core library cannot read the save";
    ASSERT_TRUE(g_World.princeRelations);
    const CFuerst* s = g_World.princeRelations[town].GetSiege();
    // The army marched on, or the siege already came to its end.
    if (s) {
        EXPECT_LT(s->marchTimer, marchTimer) << "the army did not march on";
    }
}

} // namespace
