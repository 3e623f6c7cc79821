// The real program in a real window: a game saved through the core library with two ships of
// the player in his home town, a captain on one, is loaded from the main menu. The ship list
// selects both (Ctrl on the second), the side menu's convoy tab opens the create-convoy window
// and a private convoy is formed; the menu then shows the convoy, whose route tab opens the route
// editor. Three stops are chosen from the editor's town list, beer is bought at two of them and
// sold at the third in their trading windows, the route is started and the game fast-forwarded.
// The save made afterwards, read through the core library, holds the convoy with both ships, its
// running route of three stops and what it bought and sold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "support/OrdersWindowClicks.h"
#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

using namespace program_test;

// Where the screens have what the tests press (800 x 600).
// The ship list's rows (their text, not the row button that closes the list).
constexpr int32_t kShipRowX = 200, kShipRowY = 146;
// The side menu's second tab row: the create-convoy tab, then the route tab.
constexpr int32_t kConvoyTabX = 590, kRouteTabX = 754, kConvoyTabY = 306;
constexpr int32_t kShipRowPitch = 20;
// The create-convoy window, centred: its "Form private convoy" row and its OK button.
constexpr int32_t kPrivateRowX = 350, kPrivateRowY = 292;
constexpr int32_t kOkX = 400, kOkY = 324;
// The route editor: the start button, the rows' town and "Goods" buttons (row 0 at the top).
constexpr int32_t kStartRouteX = 571, kStartRouteY = 462;
constexpr int32_t kStopTownX = 630, kStopGoodsX = 721, kFirstStopY = 489, kStopPitch = 25;
// The town list the editor opens (towns by name): Lübeck, Rostock and Wismar.
constexpr int32_t kTownRowX = 390, kLuebeckY = 269, kRostockY = 388, kWismarY = 490;
// The stop's trading window: beer's action button and price box, "Max" and the close button
// (the window's width follows its chart and buttons, so a layout test of the window keeps
// these points on them).
constexpr int32_t kBeerActionX = orders_window::kBeerActionX, kBeerY = orders_window::kBeerY,
                  kBeerPriceX = orders_window::kBeerPriceX;
constexpr int32_t kOrdersMaxX = orders_window::kMaxX, kOrdersCloseX = orders_window::kCloseX,
                  kOrdersBottomY = orders_window::kBottomY;
// The price the player types into beer's cleared price box where he buys it.
constexpr const char* kTypedBuyPrice = "200";
// The close button of a news window with a picture (a pirate's raid, say).
constexpr int32_t kNewsCloseX = 446, kNewsCloseY = 507;
constexpr uint8_t kCannon = 5; // the weapon kind

// The player's ships in the save's fleet chain.
std::vector<uint16_t> OwnShips(uint32_t merchant) {
    std::vector<uint16_t> ids;
    for (uint16_t i = g_World.merchants[merchant].firstShip; i != 0xFFFF && ids.size() < 64;) {
        const CShip* s = g_FleetManager.GetShip(i);
        if (!s) break;
        ids.push_back(i);
        i = s->nextOfOwner;
    }
    return ids;
}

class ConvoyX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        program.Kill();
        ResetCore();
        ShowLogIfFailed("convoy.log");
        KeepGrabs("CONVOY_GRABS");
    }

    // A new single-player game run to the day the player takes over, his merchant made with two
    // ships in the home town through the game's own set-up; the first gets a captain. Saved as
    // "Zwei".
    void MakeTwoShipSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start(2));
        const uint32_t m = world.player;
        const std::vector<uint16_t> ships = OwnShips(m);
        ASSERT_EQ(ships.size(), 2u) << "the player's merchant has not two ships";
        for (uint16_t id : ships)
            ASSERT_EQ(g_FleetManager.ships[id].currentTown, g_World.merchants[m].homeTown);
        // The first is fit to lead a convoy: a captain, twenty sailors and four cannons on the
        // deck of a ship raised to the highest level.
        CShip& first = g_FleetManager.ships[ships[0]];
        first.level = 2;
        first.ApplyWeaponSlotLayout();
        if (first.captain == SHIP_NONE) first.captain = g_FleetManager.CreatePirate(0);
        first.crew = std::max<uint16_t>(first.crew, 25);
        for (uint8_t& slot : first.weaponSlots) {
            first.RecalcLoad();
            if (first.weaponStrength >= 67) break;
            if (slot == SLOT_EMPTY) slot = kCannon;
        }
        first.RecalcLoad();
        ASSERT_TRUE(first.CanLeadConvoy()) << "crew " << first.crew << " strength " << first.weaponStrength;
        purchasesBefore = Traded(m, false);
        salesBefore = Traded(m, true);
        ASSERT_NO_FATAL_FAILURE(world.Save("Zwei"));
    }

    void LoadFromMenu() {
        Picture loaded;
        ASSERT_NO_FATAL_FAILURE(LoadFirstSave("convoy.log", loaded));
        Pause(2000);
    }

    // A stop on route row `row`: its "Select town" opens the town list, a press on the town's
    // row chooses it and closes the list. `shown` is the screen before and after.
    void AddStop(int32_t row, int32_t townY, Picture& shown) {
        Picture list;
        ASSERT_TRUE(ClickUntil(kStopTownX, kFirstStopY + row * kStopPitch, list,
                               [&](const Picture& p) { return p.PercentDifferentIn(shown, 360, 60, 600, 580) > 30; }))
            << "the town list did not open for route row " << row;
        ASSERT_TRUE(ClickUntil(kTownRowX, townY, shown,
                               [&](const Picture& p) { return p.PercentDifferentIn(list, 360, 60, 600, 580) > 30; }))
            << "the town list did not close on a town for route row " << row;
    }

    // The trading window of route row `row`: beer's action is stepped `steps` times (once:
    // buy, twice: sell), as much as possible at `price` (none: the offered one), then closed.
    void OrderBeer(int32_t row, int32_t steps, const char* price, Picture& shown) {
        Picture orders;
        ASSERT_TRUE(ClickUntil(kStopGoodsX, kFirstStopY + row * kStopPitch, orders,
                               [&](const Picture& p) { return p.PercentDifferentIn(shown, 160, 40, 520, 560) > 40; }))
            << "the trading window of route row " << row << " did not open";
        // Each press changes beer's row: its action, amount and price controls.
        Picture last = orders, next;
        auto rowChanged = [&](const Picture& p) {
            return p.PercentDifferentIn(last, 276, kBeerY - 10, 650, kBeerY + 10) > 0;
        };
        for (int32_t k = 0; k < steps; ++k) {
            ASSERT_TRUE(ClickUntil(kBeerActionX, kBeerY, next, rowChanged)) << "beer's action did not change";
            last = next;
        }
        ASSERT_TRUE(ClickUntil(kOrdersMaxX, kOrdersBottomY, next, rowChanged)) << "\"Max\" changed nothing";
        if (price) {
            // The click puts the caret where it lands; End takes it behind the offered price.
            ClickAt(kBeerPriceX, kBeerY);
            Xdo("key End");
            for (int32_t i = 0; i < 6; ++i)
                Xdo("key BackSpace");
            Xdo("type --delay 80 " + std::string(price));
            Xdo("key Return");
        }
        ASSERT_TRUE(ClickUntil(kOrdersCloseX, kOrdersBottomY, shown,
                               [&](const Picture& p) { return p.PercentDifferentIn(orders, 160, 40, 520, 560) > 40; }))
            << "the trading window of route row " << row << " did not close";
    }

    // The fast-forward overview covers the side column's sea chart with its own.
    static bool InOverview(const Picture& p, const Picture& hub) {
        return p.PercentDifferentIn(hub, 560, 80, 790, 200) > 60;
    }

    // Fast forward (F12) for about `ms`, then Escape ends it unless it ended by itself; a news
    // window that came up on the way is closed. `hub` is a picture of the town view.
    void FastForward(const Picture& hub, int32_t ms) {
        Key("F12");
        Picture now;
        ASSERT_TRUE(Grab(now)) << program.Describe();
        for (int32_t waited = 0; waited < ms && InOverview(now, hub); waited += 1500) {
            Pause(1500);
            ASSERT_TRUE(Grab(now)) << program.Describe();
        }
        for (int32_t attempt = 0; attempt < 4 && InOverview(now, hub); ++attempt) {
            Key("Escape");
            Pause(1000 * (attempt + 1));
            ASSERT_TRUE(Grab(now)) << program.Describe();
        }
        ASSERT_FALSE(InOverview(now, hub)) << "fast forward did not end";
        auto news = [&](const Picture& p) { return p.PercentDifferentIn(hub, 60, 380, 455, 520) > 60; };
        if (news(now)) {
            ASSERT_TRUE(ClickUntil(kNewsCloseX, kNewsCloseY, now, [&](const Picture& p) { return !news(p); }))
                << "the news window did not close";
        }
    }

    // What the merchant bought (or sold) by the day's ledger and its daily history.
    static double Traded(uint32_t merchant, bool sales) {
        const CMerchant& m = g_World.merchants[merchant];
        double sum = sales ? m.totalSales : m.totalPurchases;
        if (const CStatHistoryNode* node = g_StatHistory.FindNode(static_cast<uint16_t>(merchant)))
            for (const MerchantStatRecord& day : node->daily)
                sum += sales ? day.counter4 : day.counter5;
        return sum;
    }

    double purchasesBefore = 0, salesBefore = 0;
};

TEST_F(ConvoyX11, TwoShipsFormAConvoyThatTradesOnARouteBuiltInTheEditor) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(MakeTwoShipSave());
    ASSERT_NO_FATAL_FAILURE(LoadFromMenu());
    Picture town, list, chosen, dialog, formed;
    ASSERT_TRUE(Grab(town));
    // A key lost on a busy machine is pressed again, as the walks repeat their clicks.
    bool listOpen = false;
    for (int32_t attempt = 0; attempt < 4 && !listOpen; ++attempt) {
        Key("F6");
        Pause(1500 * (attempt + 1));
        ASSERT_TRUE(Grab(list));
        listOpen = list.PercentDifferentIn(town, 0, 40, 540, 600) > 10;
    }
    ASSERT_TRUE(listOpen) << "the ship list did not open";
    // A press on the first row chooses its ship, one with Ctrl on the second adds that one.
    ClickAt(kShipRowX, kShipRowY);
    Pause(800);
    MoveTo(kShipRowX, kShipRowY + kShipRowPitch);
    Xdo("keydown ctrl sleep 0.2 mousedown 1 sleep 0.25 mouseup 1 sleep 0.2 keyup ctrl");
    Pause(1500);
    Key("Escape");
    Pause(1500);
    ASSERT_TRUE(Grab(chosen));
    // The side menu lists both ships of the group under the first one's header.
    EXPECT_GT(chosen.PercentDifferentIn(town, 544, 460, 800, 530), 10) << "the group is not shown";
    ASSERT_TRUE(ClickUntil(kConvoyTabX, kConvoyTabY, dialog,
                           [&](const Picture& p) { return p.PercentDifferentIn(chosen, 250, 240, 540, 360) > 30; }))
        << "the create-convoy window did not open";
    Pause(500);
    ClickAt(kPrivateRowX, kPrivateRowY);
    Pause(800);
    ClickAt(kOkX, kOkY);
    Pause(2500);
    ASSERT_TRUE(Grab(formed));
    // The menu now shows the convoy: its route tab opens the route editor with its first row.
    Picture editor;
    ASSERT_TRUE(ClickUntil(kRouteTabX, kConvoyTabY, editor,
                           [&](const Picture& p) { return p.PercentDifferentIn(formed, 552, 420, 800, 510) > 20; }))
        << "the convoy's route editor did not open";
    // Three stops chosen from the editor's town list: the home town, where the convoy buys
    // beer, Rostock, where it sells it, and Wismar, where it buys again.
    Picture shown = editor;
    ASSERT_NO_FATAL_FAILURE(AddStop(0, kLuebeckY, shown));
    ASSERT_NO_FATAL_FAILURE(AddStop(1, kRostockY, shown));
    ASSERT_NO_FATAL_FAILURE(AddStop(2, kWismarY, shown));
    ASSERT_NO_FATAL_FAILURE(OrderBeer(0, 1, kTypedBuyPrice, shown));
    ASSERT_NO_FATAL_FAILURE(OrderBeer(1, 2, nullptr, shown));
    ASSERT_NO_FATAL_FAILURE(OrderBeer(2, 1, kTypedBuyPrice, shown));
    // "stopped" beside the start button becomes "active".
    Picture started;
    ASSERT_TRUE(ClickUntil(kStartRouteX, kStartRouteY, started,
                           [&](const Picture& p) { return p.PercentDifferentIn(shown, 596, 452, 680, 472) > 10; }))
        << "the route did not start";
    // The game runs fast until the convoy has sold at Rostock; each try is saved and read.
    SavedGame loaded;
    std::string save;
    for (int32_t attempt = 0; attempt < 4; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(FastForward(started, 3000));
        save = "Konvoi" + std::to_string(attempt);
        ASSERT_NO_FATAL_FAILURE(SaveAs(save.c_str()));
        ASSERT_EQ(ReadSave(save.c_str(), loaded), "");
        if (Traded(loaded.player, true) > salesBefore) break;
    }
    program.Kill();
    ASSERT_EQ(ReadSave(save.c_str(), loaded), "");
    const std::vector<uint16_t> ships = OwnShips(loaded.player);
    ASSERT_EQ(ships.size(), 2u);
    const CShip& a = g_FleetManager.ships[ships[0]];
    const CShip& b = g_FleetManager.ships[ships[1]];
    const CConvoy* convoy = g_FleetManager.GetConvoy(a.convoy);
    ASSERT_NE(convoy, nullptr) << "the first ship is in no convoy";
    EXPECT_EQ(b.convoy, a.convoy) << "the ships are not in the same convoy";
    EXPECT_EQ(convoy->owner, loaded.player);
    EXPECT_NE(convoy->kind & CONVOY_KIND_PRIVATE, 0) << "the convoy is not private";
    // The leader runs the route of three stops, the first the home town.
    const CShip& leader = g_FleetManager.ships[convoy->leader];
    EXPECT_NE(leader.routeFlags & SHIPROUTE_ACTIVE, 0) << "the route does not run";
    ASSERT_NE(g_RouteStore.GetStop(leader.routeStop), nullptr) << "the leader has no route";
    EXPECT_EQ(g_RouteStore.CountRing(leader.routeStop), 3u);
    // Its stops as set in their windows: two buy beer at the price typed, one sells it.
    int32_t buying = 0, selling = 0;
    std::string prices;
    uint16_t stop = leader.routeStop;
    for (uint32_t i = 0; i < 3; ++i, stop = g_RouteStore.stops[stop].next) {
        const AutoRouteStop& s = g_RouteStore.stops[stop];
        if (s.flags & ROUTESTOP_FIRST) {
            EXPECT_EQ(s.town, g_World.merchants[loaded.player].homeTown);
        }
        buying += s.price[GOOD_BEER] == -std::atoi(kTypedBuyPrice) && s.amount[GOOD_BEER] > 0 ? 1 : 0;
        selling += s.price[GOOD_BEER] > 0 && s.amount[GOOD_BEER] > 0 ? 1 : 0;
        prices += " " + std::to_string(s.price[GOOD_BEER]);
    }
    EXPECT_EQ(buying, 2) << "beer's prices:" << prices;
    EXPECT_EQ(selling, 1);
    // It bought beer and sold it at Rostock.
    EXPECT_GT(Traded(loaded.player, false), purchasesBefore) << "nothing was bought on the route";
    EXPECT_GT(Traded(loaded.player, true), salesBefore) << "nothing was sold on the route";
}

} // namespace

