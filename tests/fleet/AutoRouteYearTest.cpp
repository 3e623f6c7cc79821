#include <gtest/gtest.h>

#include <cstring>

#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/NavTestSupport.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"

// A merchant's ship follows a three-town ring for a game year under the real clock: the cloth
// of the first kontor reaches the third, fish bought in the second town is sold there, and every
// circuit is reported.
namespace {
class AutoRouteYearTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(3);
        ResetSeaNavigation();
        ResetTownMapInfoTable();
        g_RouteStore.Free();
        g_priceTable.Reset();
        g_FleetManager.Reset(0, 0);
        const NavCell anchors[3] = {{8, 8}, {50, 8}, {30, 32}};
        for (uint32_t t = 0; t < TOWN_SLOTS; ++t) {
            TownMapInfo& info = townMapInfoTable[t];
            if (t < 3) {
                const RoutePoint a = CellPoint(anchors[t].x, anchors[t].y);
                info.approachX = a.x;
                info.approachY = a.y;
                info.symbolX = a.x - 11;
                info.symbolY = a.y - 11;
                g_World.townLetters[t] = static_cast<uint8_t>(t);
            } else {
                info.approachX = info.approachY = info.symbolX = info.symbolY = -1000;
            }
        }
        NavChart chart = NavChart::Open(60, 40);
        chart.points = {{8, 8}, {50, 8}, {30, 32}, {30, 8}};
        g_SeaNavigation = new CSeaNavigation;
        ASSERT_TRUE(chart.LoadInto(*g_SeaNavigation));
        g_SeaNavigation->BuildTownRoutes();
        for (uint32_t t = 0; t < 3; ++t) {
            CTown& town = g_World.towns[t];
            town.buildingFlags |= TB_MARKET_OPEN;
            town.flags |= TOWN_HANSEATIC;
            for (auto& th : town.thresholds) {
                th[0] = 20000;
                th[1] = 40000;
                th[2] = 60000;
                th[3] = 80000;
            }
        }
        g_World.towns[1].goods.stock[GOOD_FISH] = 2000000; // plenty to buy
        merchant = g_World.AddMerchant(0, 0, 0, 0);
        g_World.merchants[merchant].aiKind = 0;
        g_World.merchants[merchant].cash = 2000000;
        g_World.graceDays = 0;
    }
    void TearDown() override {
        g_RouteStore.Free();
        g_FleetManager.Reset(0, 0);
        ResetSeaNavigation();
        TearDownMerchantWorld();
    }
    TempDir dir;
    uint16_t merchant = 0;

    // The ring 0 -> 1 -> 2: cloth loaded from the first kontor and unloaded into the third,
    // fish bought in the second town and sold in the third; a circuit is reported at the first.
    uint16_t MakeRing(int32_t clothLoad, int32_t fishBuy) {
        uint16_t stops[3];
        for (uint16_t& s : stops)
            s = g_RouteStore.AllocStop();
        for (int i = 0; i < 3; ++i) {
            AutoRouteStop& s = g_RouteStore.stops[stops[i]];
            s.town = static_cast<uint8_t>(i);
            s.next = stops[(i + 1) % 3];
            s.flags = 0;
            for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
                s.order[g] = static_cast<uint8_t>(g);
                s.price[g] = 0;
                s.amount[g] = 0;
            }
        }
        g_RouteStore.stops[stops[0]].flags = ROUTESTOP_FIRST;
        g_RouteStore.stops[stops[0]].amount[GOOD_CLOTH] = clothLoad;
        g_RouteStore.stops[stops[1]].price[GOOD_FISH] = -1000000;
        g_RouteStore.stops[stops[1]].amount[GOOD_FISH] = fishBuy;
        g_RouteStore.stops[stops[2]].amount[GOOD_CLOTH] = -clothLoad;
        g_RouteStore.stops[stops[2]].price[GOOD_FISH] = 1;
        g_RouteStore.stops[stops[2]].amount[GOOD_FISH] = fishBuy;
        return stops[0];
    }

    // A ship of the merchant lying in town 0, fit to lead a convoy.
    uint16_t MakeShip() {
        uint16_t index;
        CShip& s = *g_FleetManager.CreateShip(index, 0, SHIPKIND_IN_PORT);
        s.owner = static_cast<uint8_t>(merchant);
        s.nextOfOwner = g_World.merchants[merchant].firstShip;
        g_World.merchants[merchant].firstShip = index;
        s.type = 1;
        s.capacity = 40000;
        s.maxCondition = s.condition = 40000;
        s.crew = 30;
        s.morale = 1000;
        s.captain = g_FleetManager.CreatePirate(0);
        std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
        for (uint32_t slot = 0; slot < 8; slot += 2) { // four large catapults: strength 88
            s.weaponSlots[slot] = 2;
            s.weaponSlots[slot + 1] = SLOT_LARGE_HALF;
        }
        s.RecalcLoad();
        return index;
    }

    size_t Reports() const {
        size_t n = 0;
        for (const PostedMessage& p : g_MessageQueue.posted)
            n += p.recipient == merchant && p.letter.type == BRIEFSINN_MELDUNG_AUTOHANDEL;
        return n;
    }
};

TEST_F(AutoRouteYearTest, ShipTradesAlongThreeTownsForAYear) {
    CKontor* k0 = g_World.GetOrCreateKontor(merchant, 0, true);
    CKontor* k2 = g_World.GetOrCreateKontor(merchant, 2, true);
    ASSERT_TRUE(k0 && k2);
    k0->constructionDaysLeft = 0;
    k2->constructionDaysLeft = 0;
    k0->goods.stock[GOOD_CLOTH] = 400000;
    k0->averagePrice[GOOD_CLOTH] = 1.0f;
    const int32_t clothAtEnd = k2->goods.stock[GOOD_CLOTH];

    uint16_t stops[3];
    for (uint16_t& s : stops)
        s = g_RouteStore.AllocStop();
    for (int i = 0; i < 3; ++i) {
        AutoRouteStop& s = g_RouteStore.stops[stops[i]];
        s.town = static_cast<uint8_t>(i);
        s.next = stops[(i + 1) % 3];
        for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
            s.price[g] = 0;
            s.amount[g] = 0;
        }
    }
    g_RouteStore.stops[stops[0]].flags = ROUTESTOP_FIRST;
    g_RouteStore.stops[stops[0]].amount[GOOD_CLOTH] = 2000; // load from the kontor
    g_RouteStore.stops[stops[1]].price[GOOD_FISH] = -1000000;
    g_RouteStore.stops[stops[1]].amount[GOOD_FISH] = 4000;   // buy in the second town
    g_RouteStore.stops[stops[2]].amount[GOOD_CLOTH] = -2000; // unload into the kontor
    g_RouteStore.stops[stops[2]].price[GOOD_FISH] = 1;
    g_RouteStore.stops[stops[2]].amount[GOOD_FISH] = 4000; // and sell the fish

    uint16_t index;
    CShip& s = *g_FleetManager.CreateShip(index, 0, SHIPKIND_IN_PORT);
    s.owner = static_cast<uint8_t>(merchant);
    s.type = 1;
    s.capacity = 40000;
    s.maxCondition = s.condition = 40000;
    s.crew = 16;
    s.morale = 1000;
    std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
    s.captain = g_FleetManager.CreatePirate(0);
    s.RecalcLoad();
    s.routeStop = stops[0];
    s.routeFlags = SHIPROUTE_ACTIVE;

    const int32_t clothAtStart = k0->goods.stock[GOOD_CLOTH];
    for (uint32_t t = 256; t <= TICKS_PER_YEAR; t += 256)
        g_World.AdvanceToTick(t, 0);

    const CShip& after = g_FleetManager.ships[index];
    size_t reports = 0;
    for (const PostedMessage& p : g_MessageQueue.posted)
        reports += p.recipient == merchant && p.letter.type == BRIEFSINN_MELDUNG_AUTOHANDEL;
    const int32_t delivered = k2->goods.stock[GOOD_CLOTH] - clothAtEnd;
    EXPECT_GE(reports, 3u) << "state " << after.state << " town " << int(after.currentTown);
    EXPECT_GE(delivered, 3 * 2000);
    EXPECT_EQ(delivered % 2000, 0);
    EXPECT_LE(clothAtStart - k0->goods.stock[GOOD_CLOTH], delivered + 2000);
    EXPECT_NE(after.routeFlags & SHIPROUTE_ACTIVE, 0) << "the route is still followed";
    // Every circuit's report carries its balance: fish bought dear in the second town and sold
    // in the third leave a gain each time round.
    int64_t balance = 0;
    for (const PostedMessage& p : g_MessageQueue.posted)
        if (p.recipient == merchant && p.letter.type == BRIEFSINN_MELDUNG_AUTOHANDEL)
            balance += static_cast<int32_t>(p.letter.U32(12));
    EXPECT_GT(balance, 0);
}

// Computer merchants' convoys do their own trading in port; only a player's convoy follows a
// route. Two ships of the player sail the ring together for a year: both load and unload at
// the kontors, and the sales and purchases show in the merchant's books.
TEST_F(AutoRouteYearTest, AConvoyTradesAlongThreeTownsForAYear) {
    CKontor* k0 = g_World.GetOrCreateKontor(merchant, 0, true);
    CKontor* k2 = g_World.GetOrCreateKontor(merchant, 2, true);
    ASSERT_TRUE(k0 && k2);
    k0->constructionDaysLeft = 0;
    k2->constructionDaysLeft = 0;
    k0->goods.stock[GOOD_CLOTH] = 400000;
    k0->averagePrice[GOOD_CLOTH] = 1.0f;
    const uint16_t ring = MakeRing(4000, 8000);

    const uint16_t leader = MakeShip();
    const uint16_t member = MakeShip();
    CFleetManager& fm = g_FleetManager;
    fm.UnlinkFromPortList(leader);
    ASSERT_NE(fm.CreateConvoy(fm.activeConvoysHead, leader), nullptr);
    const uint16_t convoy = fm.ships[leader].convoy;
    fm.AddShipToConvoyOf(leader, member);
    ASSERT_EQ(fm.ships[member].convoy, convoy);
    fm.ships[leader].routeStop = ring;
    fm.ships[leader].routeFlags = SHIPROUTE_ACTIVE;
    fm.convoys[convoy].state = SHIP_IDLE;

    const int32_t clothAtStart = k0->goods.stock[GOOD_CLOTH];
    const int32_t clothAtEnd = k2->goods.stock[GOOD_CLOTH];
    for (uint32_t t = 256; t <= TICKS_PER_YEAR; t += 256)
        g_World.AdvanceToTick(t, 0);

    const CShip& l = fm.ships[leader];
    EXPECT_EQ(l.convoy, convoy) << "the convoy sailed together all year";
    EXPECT_EQ(fm.ships[member].convoy, convoy);
    EXPECT_NE(l.routeFlags & SHIPROUTE_ACTIVE, 0) << "state " << l.state << " town " << int(l.currentTown);
    EXPECT_GE(Reports(), 3u);
    // Each circuit moves the stop's amount once, shared among the members.
    const int32_t delivered = k2->goods.stock[GOOD_CLOTH] - clothAtEnd;
    EXPECT_GE(delivered, 3 * 4000);
    EXPECT_EQ(delivered % 2000, 0);
    EXPECT_EQ(clothAtStart - k0->goods.stock[GOOD_CLOTH] - delivered,
              fm.ships[leader].cargo[GOOD_CLOTH] + fm.ships[member].cargo[GOOD_CLOTH]);
    int64_t balance = 0;
    for (const PostedMessage& p : g_MessageQueue.posted)
        if (p.recipient == merchant && p.letter.type == BRIEFSINN_MELDUNG_AUTOHANDEL)
            balance += static_cast<int32_t>(p.letter.U32(12));
    EXPECT_GT(balance, 0) << "fish bought in the second town sells dearer in the third";
}
} // namespace
