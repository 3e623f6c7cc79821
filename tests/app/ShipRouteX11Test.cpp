// The real program in a real window at 1280 x 720: a game saved through the core library with
// the player's ship and its captain in Lübeck is loaded from the main menu. Tab chooses the
// ship; the side menu's route tab opens the route editor; Lübeck and Rostock are chosen from its
// town list, bricks bought at Lübeck ("Max", at most 110) and sold at Rostock ("Max", at least
// 79) in their trading windows, and the route is started. The game then runs at its fastest
// speed well past the fortnight after which such a route used to stop for want of a
// destination: the saves made on the way hold the running route and what it traded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/SaveGame.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "support/DesktopWalk.h"
#include "support/PreparedWorld.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

using namespace program_test;

constexpr int32_t kDesktopWidth = 1280, kDesktopHeight = 720;
// The ship side menu's route tab (800 x 600 hub).
constexpr int32_t kRouteTabX = 754, kRouteTabY = 306;
// The route editor: the start button and its state beside it, the rows' town and "Goods"
// buttons (row 0 at the top).
constexpr int32_t kStartRouteX = 571, kStartRouteY = 462;
constexpr int32_t kStateLeft = 596, kStateTop = 452, kStateRight = 680, kStateBottom = 472;
constexpr int32_t kStopTownX = 630, kStopGoodsX = 721, kFirstStopY = 489, kStopPitch = 25;
// The editor's town list (towns by name) stands right of the view, in the screen's height.
constexpr int32_t kTownRowX = 390, kLuebeckY = 269, kRostockY = 388;
// The stop's trading window, centred on the 1280 x 720 screen: bricks' action button (its last
// row), "Max" and the close button on the bottom line.
constexpr int32_t kBricksActionX = 528, kBricksY = 568;
constexpr int32_t kMaxX = 616, kCloseX = 793, kBottomY = 630;
constexpr int32_t kOrdersLeft = 370, kOrdersTop = 40, kOrdersRight = 910, kOrdersBottom = 675;
// The brick route's limits.
constexpr int32_t kBuyLimit = 110, kSellLimit = 79;
// The fast-forward overview covers the column's sea map; the game runs this many days at least.
constexpr uint32_t kDaysRun = 21;

class ShipRouteX11 : public DesktopWalkTest {
protected:
    void TearDown() override {
        program.Kill();
        ResetCore();
        ShowLogIfFailed("route.log");
        KeepGrabs("ROUTE_GRABS");
    }

    // A new game run to the hand-over, the player's ship in his home town given a captain; the
    // prices the trading windows remember for his bricks are those of the brick route, at most
    // 110 to buy and at least 79 to sell, as he typed them once. Saved as "Route".
    void MakeRouteSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        player = world.player;
        CShip& s = g_FleetManager.ships[g_World.merchants[player].firstShip];
        ASSERT_EQ(s.currentTown, g_World.merchants[player].homeTown);
        if (s.captain == SHIP_NONE) s.captain = g_FleetManager.CreatePirate(0);
        g_World.merchants[player].tradePriceA[GOOD_BRICKS][0] = kBuyLimit;
        g_World.merchants[player].tradePriceA[GOOD_BRICKS][1] = kSellLimit;
        ASSERT_NO_FATAL_FAILURE(world.Save("Route"));
    }

    // A stop on route row `row`: its "Select town" opens the town list, a press on the town's
    // row chooses it and closes the list. `shown` is the screen before and after.
    void AddStop(int32_t row, int32_t townY, Picture& shown) {
        Picture list;
        const auto [x, y] = Column(kStopTownX, kFirstStopY + row * kStopPitch);
        ASSERT_TRUE(ClickUntil(x, y, list, [&](const Picture& p) { return p.PercentDifferent(shown) > 5; }))
            << "the town list did not open for route row " << row;
        ASSERT_TRUE(ClickUntil(kTownRowX + gameWidth - kWidth, townY + (gameHeight - kHeight) / 2, shown,
                               [&](const Picture& p) { return p.PercentDifferent(list) > 5; }))
            << "the town list did not close on a town for route row " << row;
    }

    // The trading window of route row `row`: bricks' action stepped `steps` times (once: buy,
    // twice: sell), as much as possible at the price the window offers, then closed.
    void OrderBricks(int32_t row, int32_t steps, Picture& shown) {
        Picture orders;
        const auto [x, y] = Column(kStopGoodsX, kFirstStopY + row * kStopPitch);
        ASSERT_TRUE(ClickUntil(x, y, orders,
                               [&](const Picture& p) {
                                   return p.PercentDifferentIn(shown, kOrdersLeft, kOrdersTop, kOrdersRight,
                                                               kOrdersBottom) > 40;
                               }))
            << "the trading window of route row " << row << " did not open";
        // Each press changes bricks' row: its action, amount and price controls.
        Picture last = orders, next;
        auto rowChanged = [&](const Picture& p) {
            return p.PercentDifferentIn(last, kBricksActionX - 40, kBricksY - 10, kOrdersRight - 20,
                                        kBricksY + 10) > 0;
        };
        for (int32_t k = 0; k < steps; ++k) {
            ASSERT_TRUE(ClickUntil(kBricksActionX, kBricksY, next, rowChanged))
                << "bricks' action did not change";
            last = next;
        }
        ASSERT_TRUE(ClickUntil(kMaxX, kBottomY, next, rowChanged)) << "\"Max\" changed nothing";
        Pause(500);
        ASSERT_TRUE(ClickUntil(kCloseX, kBottomY, shown,
                               [&](const Picture& p) {
                                   return p.PercentDifferentIn(orders, kOrdersLeft, kOrdersTop, kOrdersRight,
                                                               kOrdersBottom) > 40;
                               }))
            << "the trading window of route row " << row << " did not close";
    }

    // The fast-forward overview covers the column's sea map with its own.
    bool InOverview(const Picture& p, const Picture& hub) const {
        return p.PercentDifferentIn(hub, ViewRight() + 40, 80, gameWidth - 10, 200) > 60;
    }
    // Fast forward (F12) for about `ms`, then Escape ends it unless it ended by itself; a news
    // window that came up on the way is closed by Escape too.
    void FastForward(const Picture& hub, int32_t ms) {
        Key("F12");
        Picture now;
        ASSERT_TRUE(Grab(now)) << program.Describe();
        for (int32_t waited = 0; waited < ms && InOverview(now, hub); waited += 1000) {
            Pause(1000);
            ASSERT_TRUE(Grab(now)) << program.Describe();
        }
        for (int32_t attempt = 0; attempt < 4 && InOverview(now, hub); ++attempt) {
            Key("Escape");
            Pause(1000 * (attempt + 1));
            ASSERT_TRUE(Grab(now)) << program.Describe();
        }
        ASSERT_FALSE(InOverview(now, hub)) << "fast forward did not end";
    }

    // The letters in the merchant's list that report a route's circuit.
    static uint32_t CircuitReports(uint32_t merchant) {
        uint32_t n = 0;
        for (uint16_t l = 0; l < g_MessageQueue.GetCapacity(); ++l) {
            const PlayerMessage* m = g_MessageQueue.GetMessage(l);
            n += m && m->type == BRIEFSINN_MELDUNG_AUTOHANDEL &&
                         g_MessageQueue.FindLetterOwner(l) == static_cast<int32_t>(merchant)
                     ? 1
                     : 0;
        }
        return n;
    }

    uint32_t player = 0;
};

TEST_F(ShipRouteX11, ARouteOfTwoTownsSetInTheEditorKeepsRunningAndTrading) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    if (!OpenDesktop(kDesktopWidth, kDesktopHeight)) {
        if (!IsSkipped()) GTEST_SKIP() << "no display of our own";
        return;
    }
    ASSERT_NO_FATAL_FAILURE(MakeRouteSave());
    ASSERT_NO_FATAL_FAILURE(LoadAtDesktopSize("route.log"));
    // The clock stands while the route is set up.
    Key("Pause");
    Picture town, chosen, editor;
    ASSERT_TRUE(Grab(town));
    ASSERT_TRUE(KeyUntil("Tab", chosen, [&](const Picture& p) {
        return p.PercentDifferentIn(town, ViewRight(), 260 + MenuDrop(), gameWidth, gameHeight) > 20;
    })) << "Tab chose no ship in the town";
    Pause(1500);
    ASSERT_TRUE(Grab(chosen));
    const auto [tabX, tabY] = Column(kRouteTabX, kRouteTabY);
    ASSERT_TRUE(ClickUntil(tabX, tabY, editor, [&](const Picture& p) {
        return p.PercentDifferentIn(chosen, ViewRight(), 420 + MenuDrop(), gameWidth, gameHeight) > 5;
    })) << "the route editor did not open";
    Pause(1000);
    ASSERT_TRUE(Grab(editor));
    Picture shown = editor;
    ASSERT_NO_FATAL_FAILURE(AddStop(0, kLuebeckY, shown));
    ASSERT_NO_FATAL_FAILURE(AddStop(1, kRostockY, shown));
    ASSERT_NO_FATAL_FAILURE(OrderBricks(0, 1, shown));
    ASSERT_NO_FATAL_FAILURE(OrderBricks(1, 2, shown));
    // "stopped" beside the start button becomes "active".
    const auto [startX, startY] = Column(kStartRouteX, kStartRouteY);
    const auto [stateLeft, stateTop] = Column(kStateLeft, kStateTop);
    const auto [stateRight, stateBottom] = Column(kStateRight, kStateBottom);
    Picture started;
    ASSERT_TRUE(Grab(shown));
    ASSERT_TRUE(ClickUntil(startX, startY, started, [&](const Picture& p) {
        return p.PercentDifferentIn(shown, stateLeft, stateTop, stateRight, stateBottom) > 10;
    })) << "the route did not start";
    Key("Pause");

    // The fastest time until three weeks have passed; each run is saved and read.
    SavedGame saved;
    ASSERT_NO_FATAL_FAILURE(SaveAs("Gestartet"));
    ASSERT_EQ(ReadSave("Gestartet", saved), "");
    const uint32_t startTick = saved.tick;
    const uint32_t reportsBefore = CircuitReports(saved.player);
    bool traded = false;
    std::string save;
    for (int32_t attempt = 0; attempt < 6 && saved.tick < startTick + kDaysRun * TICKS_PER_DAY; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(FastForward(started, 5000));
        save = "Woche" + std::to_string(attempt);
        ASSERT_NO_FATAL_FAILURE(SaveAs(save.c_str()));
        ASSERT_EQ(ReadSave(save.c_str(), saved), "");
        const CShip& s = g_FleetManager.ships[g_World.merchants[saved.player].firstShip];
        traded |=
            s.tradeBalance != 0 || s.cargo[GOOD_BRICKS] > 0 || CircuitReports(saved.player) > reportsBefore;
    }
    ASSERT_GE(saved.tick, startTick + kDaysRun * TICKS_PER_DAY) << "the game did not run three weeks";
    program.Kill();

    const CShip& ship = g_FleetManager.ships[g_World.merchants[saved.player].firstShip];
    EXPECT_NE(ship.routeFlags & SHIPROUTE_ACTIVE, 0) << "the route stopped";
    ASSERT_NE(g_RouteStore.GetStop(ship.routeStop), nullptr) << "the ship has no route";
    EXPECT_EQ(g_RouteStore.CountRing(ship.routeStop), 2u);
    // Its stops as set in their windows: Lübeck buys bricks at most 110, Rostock sells them at
    // no less than 79.
    uint16_t stop = ship.routeStop;
    int32_t buying = 0, selling = 0;
    for (uint32_t i = 0; i < 2; ++i, stop = g_RouteStore.stops[stop].next) {
        const AutoRouteStop& s = g_RouteStore.stops[stop];
        buying += s.price[GOOD_BRICKS] == -kBuyLimit && s.amount[GOOD_BRICKS] > 0 ? 1 : 0;
        selling += s.price[GOOD_BRICKS] == kSellLimit && s.amount[GOOD_BRICKS] > 0 ? 1 : 0;
    }
    EXPECT_EQ(buying, 1);
    EXPECT_EQ(selling, 1);
    // Bricks were bought and sold on the way: a save found them aboard, or the balance the
    // ship keeps of its trades since its last circuit, or a circuit's report.
    EXPECT_TRUE(traded) << "nothing was traded on the route";
}

} // namespace
