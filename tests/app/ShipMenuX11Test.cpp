// The real program in a real window: the ship list opens from its key, a press on the home-town
// ship's row shows that ship in the side menu with its picture, and the menu's tabs switch pages.
// A new player's first voyage: grain bought through the ship's trade page, the ship sent by the
// chart to another town, the grain sold there through the same page; the saves, read through the
// core library, show the cargo loaded, the ship arrived and the sale paid.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "support/ProgramSaves.h"
#include "world/Goods.h"

namespace {

using namespace program_test;

// Where the screens have what the tests press (800 x 600).
constexpr int32_t kFirstShipRowX = 43, kFirstShipRowY = 146; // the ship list's first row button
constexpr int32_t kGoodsTabX = 590, kGoodsTabY = 280;        // the ship menu's Goods tab
// Where the ship list lies over the view.
constexpr int32_t kListLeft = 20, kListTop = 60, kListRight = 500, kListBottom = 230;
// The trade window's Buy and Sell buttons of the grain row (its first). After the new game's
// lead days the home town may have sold all its beer; grain it always holds.
constexpr int32_t kBuyX = 280, kSellX = 344, kGrainRowY = 111;
constexpr int32_t kLoads = 5;

class ShipMenuX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::OwnFolder); }
    void TearDown() override {
        SavingProgramTest::TearDown();
        ShowLogIfFailed("shipmenu.log");
        KeepGrabs("SHIPMENU_GRABS");
    }
};

TEST_F(ShipMenuX11, TheShipListSelectsTheHomeShipAndTheMenuShowsIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture town, list, shown;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(town, "shipmenu.log"));
    Pause(2000);
    ASSERT_TRUE(Grab(town));
    Key("F6");
    Pause(1500);
    ASSERT_TRUE(Grab(list));
    EXPECT_GT(list.PercentDifferentIn(town, 0, 40, 540, 600), 10) << "the ship list did not open";
    // The row's button selects the ship and closes the list: the side menu rolls down.
    ClickAt(43, 146);
    Pause(2500);
    ASSERT_TRUE(Grab(shown));
    EXPECT_GT(shown.PercentDifferentIn(list, 544, 260, 800, 600), 20) << "the side menu did not open";
    Picture page;
    // Crew, Deck, then Goods twice: the second press opens the trade with the town.
    for (int32_t tab : {1, 2, 0, 0}) {
        ClickAt(590 + tab * 82, 280);
        Pause(1200);
        ASSERT_TRUE(Grab(page));
    }
}

TEST_F(ShipMenuX11, GrainBoughtOnTheShipsPageIsSoldInTheTownItSailedTo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub, list, trade, bought, chart, sold;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub, "shipmenu.log"));
    Pause(2000);
    auto openTrade = [&](Picture& shown) {
        Picture before, selected;
        ASSERT_TRUE(Grab(before));
        ASSERT_TRUE(KeyUntil("F6", list,
                             [&](const Picture& p) { return p.PercentDifferentIn(before, 0, 40, 540, 600) > 10; }))
            << "the ship list did not open: " << program.Describe();
        // The row's button selects the ship and closes the list: the side menu rolls down and
        // the view shows where the list lay.
        ASSERT_TRUE(ClickUntil(kFirstShipRowX, kFirstShipRowY, selected,
                               [&](const Picture& p) {
                                   return p.PercentDifferentIn(list, 544, 260, 800, 600) > 20 &&
                                          p.PercentDifferentIn(list, kListLeft, kListTop, kListRight,
                                                               kListBottom) > 30;
                               }))
            << "the list's row chose no ship: " << program.Describe();
        // The menu stands still once it has rolled down: its tabs take presses from then on.
        Picture still = selected;
        ASSERT_TRUE(WaitForScreen(
            selected,
            [&](const Picture& p) {
                return p.PercentDifferentIn(std::exchange(still, p), 544, 260, 800, 600) < 1;
            },
            30))
            << "the ship's menu did not come to rest: " << program.Describe();
        // The goods tab opens the trade window over the view. A press on the transfer page
        // closes the window again, so each press is given time to show it before the next.
        bool traded = false;
        for (int32_t press = 0; press < 4 && !traded; ++press) {
            ClickAt(kGoodsTabX, kGoodsTabY, 250 * (press + 1));
            traded = WaitForScreen(
                shown, [&](const Picture& p) { return p.PercentDifferentIn(selected, 0, 40, 540, 600) > 50; },
                30);
        }
        ASSERT_TRUE(traded) << "the ship's trade window did not open: " << program.Describe();
        Pause(1000);
        ASSERT_TRUE(Grab(shown));
    };
    ASSERT_NO_FATAL_FAILURE(openTrade(trade));
    for (int32_t i = 0; i < kLoads; ++i) {
        ClickAt(kBuyX, kGrainRowY);
        Pause(400);
    }
    Pause(1000);
    ASSERT_TRUE(Grab(bought));
    // The grain row's ship column shows the loads aboard.
    EXPECT_GT(bought.PercentDifferentIn(trade, 360, kGrainRowY - 8, 520, kGrainRowY + 8), 2)
        << "buying changed nothing";
    // A right click closes the trade window.
    MoveTo(270, 300);
    Xdo("mousedown 3 sleep 0.3 mouseup 3");
    Pause(1500);
    // Saved with the clock running: a second press of Pause the program missed would keep the
    // ship in port.
    ASSERT_NO_FATAL_FAILURE(SaveAs("Gekauft"));
    SavedGame loaded;
    ASSERT_EQ(ReadSave("Gekauft", loaded), "");
    {
        const CShip* ship = g_FleetManager.GetShip(g_World.merchants[loaded.player].firstShip);
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->cargo[GOOD_GRAIN], kLoads * ShipGoodUnit(GOOD_GRAIN)) << "the grain is not aboard";
    }

    ASSERT_NO_FATAL_FAILURE(SendHomeShipToDanzig(chart));
    Pause(70000);
    Key("Pause");
    Pause(1500);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Angekommen"));
    ASSERT_EQ(ReadSave("Angekommen", loaded), "");
    int32_t cashOnArrival = loaded.cash;
    {
        const CShip* ship = g_FleetManager.GetShip(g_World.merchants[loaded.player].firstShip);
        ASSERT_NE(ship, nullptr);
        ASSERT_LT(ship->currentTown, g_World.townCount) << "the ship is still at sea, state " << ship->state;
        ASSERT_EQ(g_World.townLetters[ship->currentTown], kDanzigSlot);
    }

    // In Danzig: the list shows the ship in its town, its trade page sells the grain.
    ASSERT_NO_FATAL_FAILURE(openTrade(trade));
    for (int32_t i = 0; i < kLoads; ++i) {
        ClickAt(kSellX, kGrainRowY);
        Pause(400);
    }
    Pause(1000);
    ASSERT_TRUE(Grab(sold));
    MoveTo(270, 300);
    Xdo("mousedown 3 sleep 0.3 mouseup 3");
    Pause(1500);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Verkauft"));
    ASSERT_NO_FATAL_FAILURE(EndProgram());
    ASSERT_EQ(ReadSave("Verkauft", loaded), "");
    const CShip* ship = g_FleetManager.GetShip(g_World.merchants[loaded.player].firstShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->cargo[GOOD_GRAIN], 0) << "the grain was not sold";
    EXPECT_GT(loaded.cash, cashOnArrival) << "the sale paid nothing";
}

} // namespace
