// The real program in a real window: in a prepared game the hub's build button opens the build
// menu over the home town, the raw-material tab lists the farms, a grain farm chosen goes under
// the mouse and is dropped where it may stand; the player pays for it, and the saved game, read
// through the core library, holds the farm being built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

using namespace program_test;

// Where the screens have what the test presses (800 x 600).
constexpr int32_t kBuildX = 690, kBuildY = 227;   // the hub's hammer
constexpr int32_t kRawTabX = 671, kRawTabY = 291; // "Raw" among the menu's tabs
constexpr int32_t kFirstEntryX = 672, kFirstEntryY = 376;
// The purse's figure in the top bar and the menu's plan page.
constexpr int32_t kCashLeft = 560, kCashTop = 4, kCashRight = 640, kCashBottom = 24;
constexpr int32_t kMenuLeft = 544, kMenuTop = 260, kMenuRight = 800, kMenuBottom = 600;
constexpr uint32_t kGrainFarm = 9;

class BuildMenuX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        SavingProgramTest::TearDown();
        ShowLogIfFailed("buildmenu.log");
    }

    // A new game run to the hand-over, the grain farm's materials in the player's office in his
    // home town: the farm can be ordered at once whatever the town's market holds (a game
    // started from the menu takes its generator's seed from the clock, and in some the town
    // lacks a material, so the plan opens without a preview). Saved as "Bauplatz".
    static void MakeBuildingSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        const uint8_t home = g_World.merchants[world.player].homeTown;
        CKontor* office = g_World.GetOrCreateKontor(world.player, home, false);
        ASSERT_NE(office, nullptr);
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            office->goods.stock[kMaterialGoods[m]] +=
                kBuildingTypes[kGrainFarm].material[m] * kMaterialUnits[m];
        ASSERT_NO_FATAL_FAILURE(world.Save("Bauplatz"));
    }
};

TEST_F(BuildMenuX11, AFarmChosenInTheBuildMenuIsPlacedPaidAndSaved) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(MakeBuildingSave());
    Picture town, open, raw, plan;
    ASSERT_NO_FATAL_FAILURE(LoadFirstSave("buildmenu.log", town));
    Pause(2000);
    ASSERT_TRUE(Grab(town));
    // Stop the clock: the purse then changes only by what the player pays.
    Key("Pause");
    Pause(1000);
    ASSERT_TRUE(Grab(town));

    ASSERT_TRUE(ClickUntil(kBuildX, kBuildY, open, [&](const Picture& p) {
        return p.PercentDifferentIn(town, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 10;
    })) << "the build menu did not open";
    Pause(1000);
    ASSERT_TRUE(Grab(open));
    ASSERT_TRUE(ClickUntil(kRawTabX, kRawTabY, raw, [&](const Picture& p) {
        return p.PercentDifferentIn(open, kMenuLeft, kMenuTop + 40, kMenuRight, kMenuBottom) > 1;
    })) << "the raw-material tab did not switch the list";
    ASSERT_TRUE(ClickUntil(kFirstEntryX, kFirstEntryY, plan, [&](const Picture& p) {
        return p.PercentDifferentIn(raw, kMenuLeft, kMenuTop + 40, kMenuRight, kMenuBottom) > 2;
    })) << "the grain farm's plan did not open";
    // The preview dims the town under it (in a frame or two after the plan shows).
    EXPECT_TRUE(WaitForScreen(
        plan, [&](const Picture& p) { return p.PercentDifferentIn(raw, 0, 40, 520, 600) > 30; }, 20))
        << "the plan's preview did not dim the town";

    // The farm is dropped on the cells in turn until one takes it: only a cell the menu allows
    // posts the order, and the purse shows what it cost.
    bool paid = false;
    Picture after;
    for (int32_t y = 40; y <= 590 && !paid; y += 9) {
        for (int32_t x = 4; x <= 516 && !paid; x += 17) {
            MoveTo(x, y);
            Pause(60);
            Xdo("mousedown 1 sleep 0.05 mouseup 1");
        }
        Pause(300);
        ASSERT_TRUE(Grab(after));
        paid = after.PercentDifferentIn(plan, kCashLeft, kCashTop, kCashRight, kCashBottom) > 0;
    }
    ASSERT_TRUE(paid) << "no cell took the farm";

    // Saved through the options and the save screen (the save is a command: the clock runs
    // again for it), then read through the core library.
    Key("Pause");
    std::filesystem::path saved;
    ASSERT_TRUE(SaveThroughOptions("Bau", saved)) << program.Describe();
    program.Kill();

    ResetCore();
    ClockSpeeds speeds;
    ASSERT_TRUE(LoadSaveGame("Bau", 0, GAMEKIND_SINGLE, speeds));
    bool farm = false;
    for (uint32_t t = 0; t < g_World.townCount && !farm; ++t) {
        const CTown& town = g_World.towns[t];
        for (uint32_t e = town.constructionQueueHead, steps = 0;
             e < town.buildingCount && steps < town.buildingCount; e = town.buildings[e].next, ++steps) {
            const BuildingEntry& b = town.buildings[e];
            const uint16_t kind = b.owner < g_World.merchantCount ? g_World.merchants[b.owner].aiKind : 0;
            if (b.type == kGrainFarm && kind != 0 && (kind & 0x8000) != 0) farm = true;
        }
    }
    EXPECT_TRUE(farm) << "the save holds no farm of the player's being built";
}

} // namespace
