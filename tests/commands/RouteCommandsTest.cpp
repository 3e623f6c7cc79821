/*
 * Checks the handlers that create, start, stop and edit a ship's trade route, by executing single
 * commands on a small world of six towns and three merchants. A route is a closed ring of stops in
 * the global route store, and a ship holds only the index of the stop it stands on, so several
 * ships can share one ring. Tests lay out a ring, execute a command and read the store, the ship
 * and the merchant back. Refused commands are checked by comparing the bytes of the whole
 * simulation before and after. The world, route store and message queue are globals, so each test
 * starts from and leaves a reset state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/FleetBuilders.h"
#include "commands/ByteStream.h"
#include "commands/handlers/RouteCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ViewNotify.h"
#include "support/SimulationBytes.h"

namespace {

class RouteCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        g_RouteStore.Free();
        g_MessageQueue.Reset();
        for (uint32_t t = 0; t < 6; ++t) {
            CTown& town = g_World.towns[t];
            town.flags = TOWN_HANSEATIC;
            town.buildingFlags = TB_MARKET_OPEN;
        }
        // Town 5 is valid as an index but has no flags, which sets it apart from town 200 in the
        // stop flag test: that one is no town at all.
        g_World.towns[5].flags = 0; // not of the League
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_RouteStore.Free();
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }

    static CShip& S(uint16_t i) { return g_FleetManager.ships[i]; }
    static AutoRouteStop& Stop(uint16_t i) { return g_RouteStore.stops[i]; }

    uint16_t PortShip(uint8_t owner, uint8_t town, bool captain = true) {
        return MakePortShip(owner, town, captain);
    }
    // A ring of stops in the towns, created by the command; the ship's first stop.
    uint16_t GiveRoute(uint16_t ship, std::initializer_list<uint8_t> towns) {
        // The command puts every new stop in the first town of the list, so the loop below walks
        // the ring once and writes the real towns. The list must not be empty, as its first
        // element is read here.
        GameCommand c = MakeRouteCreateCommand(ship, *towns.begin(), static_cast<uint32_t>(towns.size()));
        c.Execute();
        uint16_t s = S(ship).routeStop;
        for (uint8_t t : towns) {
            Stop(s).town = t;
            s = Stop(s).next;
        }
        return S(ship).routeStop;
    }
    // Collects the stop indices from the given stop until the ring closes. A ring of one stop
    // yields one entry, because the test comes after the step. The cap of 100 turns a ring that
    // never returns to its start into a wrong size instead of an endless loop.
    std::vector<uint16_t> Ring(uint16_t first) const {
        std::vector<uint16_t> out;
        uint16_t s = first;
        do {
            out.push_back(s);
            s = g_RouteStore.stops[s].next;
        } while (s != first && out.size() < 100);
        return out;
    }
    TempDir dir;
};

TEST_F(RouteCommandsTest, CreateBuildsARingAndDetachesSharersOfTheOldOne) {
    const uint16_t ship = PortShip(0, 1);
    const uint16_t sharer = PortShip(0, 2);
    const uint16_t old = GiveRoute(ship, {1, 2});
    // The sharer stands on the second stop, not on the one the ship holds, so detaching has to
    // cover the whole old ring. A sharer left behind would point at stops that no longer form its
    // route.
    S(sharer).routeStop = Stop(old).next;

    GameCommand c = MakeRouteCreateCommand(ship, 3, 4);
    c.Execute();
    const std::vector<uint16_t> ring = Ring(S(ship).routeStop);
    ASSERT_EQ(ring.size(), 4u);
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_EQ(Stop(ring[k]).town, 3);
        EXPECT_EQ(Stop(ring[k]).flags, k == 0 ? ROUTESTOP_FIRST : 0);
    }
    EXPECT_EQ(S(sharer).routeStop, ROUTE_STOP_NONE);
}

// Each command breaks one rule and must leave the simulation byte for byte as it was. The ships
// and stops are first made fit for work, so that a refusal can come only from the rule under test.
TEST_F(RouteCommandsTest, RefusedRouteCommandsChangeNothing) {
    const uint16_t ship = PortShip(0, 1);
    const uint16_t stop = GiveRoute(ship, {1, 2, 3});
    const uint16_t lonely = PortShip(1, 1, false);
    GiveRoute(lonely, {1});
    const uint16_t pirate = PortShip(1, 1);
    GiveRoute(pirate, {1});
    // The mark is set after the route was created, because the ship needs a ring with work on it
    // before the start command can be refused for this reason alone.
    S(pirate).privateer = 1;
    // Both would have work at their stop, so only their own state stops them.
    for (uint16_t s : {lonely, pirate}) {
        Stop(S(s).routeStop).price[0] = 1;
        Stop(S(s).routeStop).amount[0] = 2000;
        S(s).cargo[0] = 2000;
        S(s).RecalcLoad();
    }
    // A member of another merchant's convoy: the leader's owner differs.
    const uint16_t leader = PortShip(0, 1);
    const uint16_t guest = PortShip(2, 1);
    g_FleetManager.LaunchShip(leader, false, 0, 3);
    // The launched leader forms the convoy that the guest then joins. Merchant 2 owns the guest
    // and merchant 0 the leader, which is why creating a route for the guest is refused.
    g_FleetManager.convoys[S(leader).convoy].kind = 0;
    g_FleetManager.AddShipToConvoyOf(leader, guest);
    ASSERT_EQ(S(guest).convoy, S(leader).convoy);
    const uint16_t ships = g_FleetManager.shipCapacity;
    const uint16_t stops = g_RouteStore.stopCount;
    // The head of the free list lies inside the store, so it passes a plain range check; orders
    // for it must be refused because the stop is not in use. The assertion below makes sure that
    // there is such a stop.
    uint16_t freeStop = g_RouteStore.freeHead;
    ASSERT_LT(freeStop, stops);

    // Bounds are tried at the first bad value: ship and stop at their counts, town 6 of 0 to 5,
    // good 24 of 0 to 23, merchant 3 of 0 to 2, and a stop count of 0 or one above the maximum.
    const GameCommand cases[] = {
        MakeRouteCreateCommand(ships, 1, 2),
        MakeRouteCreateCommand(ship, 6, 2),
        MakeRouteCreateCommand(ship, 1, 0),
        MakeRouteCreateCommand(ship, 1, ROUTE_CREATE_MAX_STOPS + 1),
        MakeRouteCreateCommand(guest, 1, 2),
        MakeRouteStartStopCommand(ships, true),
        MakeRouteStartStopCommand(lonely, true), // alone without a captain
        MakeRouteStartStopCommand(pirate, true),
        MakeRouteGoodOrderCommand(stops, 0, 1, 0, 5, 5),
        MakeRouteGoodOrderCommand(freeStop, 0, 1, 0, 5, 5),
        MakeRouteGoodOrderCommand(stop, 0, 24, 0, 5, 5),
        MakeRouteGoodOrderCommand(stop, 3, 1, 0, 5, 5), // merchant count
        MakeRouteStopEditCommand(stops, true, 2, ship),
        MakeRouteStopEditCommand(stop, true, 6, ship),  // insert needs a town
        MakeRouteStopEditCommand(stop, false, 1, ship), // retarget to the same town
        MakeRouteMoveStopCommand(ships, stop, stop, true),
        MakeRouteMoveStopCommand(ship, stops, stop, false),
        MakeRouteMoveStopCommand(leader, stop, stop, false), // no route of its own
        MakeRouteStopFlagsCommand(stops, 1),
    };
    // Taken once, after all preparation, and compared after each command. The fatal assertion ends
    // the test at the first difference, since later comparisons against the same bytes would fail
    // too.
    const std::vector<uint8_t> before = SimulationBytes();
    for (const GameCommand& c : cases) {
        SCOPED_TRACE(c.type);
        GameCommand copy = c;
        copy.Execute();
        ASSERT_EQ(SimulationBytes(), before);
    }
}

TEST_F(RouteCommandsTest, GoodOrderMovesTheGoodAndKeepsAPermutation) {
    struct Case {
        uint16_t good;
        uint16_t position;
        std::vector<uint8_t> start; // the first entries; the rest stay 0..23 in order
        std::vector<uint8_t> expect;
    };
    // Moving good 3 to position 0 pushes 0, 1 and 2 back by one. In the last case 5 stands at
    // positions 0 and 5 and 0 is missing: the first 5 is taken out and put at 23, the entries
    // between close up to 1, 2, 3, 4, 5, and only then is the list repaired. Repairing before the
    // move would leave 0 at position 4.
    const Case cases[] = {
        {3, 0, {0, 1, 2, 3, 4}, {3, 0, 1, 2, 4}},   {1, 3, {0, 1, 2, 3, 4}, {0, 2, 3, 1, 4}},
        {2, 99, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},  // no position: only price and amount
        {2, 99, {0, 0, 30, 3, 4}, {0, 1, 2, 3, 4}}, // repaired even so
        {2, 1, {0, 1, 7, 3, 4}, {0, 1, 2, 3, 4}},   // good absent: the list is reset
        {5, 23, {5, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
    };
    const uint16_t ship = PortShip(0, 1);
    const uint16_t stop = GiveRoute(ship, {1});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.position);
        uint8_t* order = Stop(stop).order;
        for (uint32_t i = 0; i < 24; ++i)
            order[i] = static_cast<uint8_t>(i);
        for (size_t i = 0; i < k.start.size(); ++i)
            order[i] = k.start[i];
        GameCommand c = MakeRouteGoodOrderCommand(stop, 1, k.good, k.position, -700, 4000);
        c.Execute();
        EXPECT_EQ(Stop(stop).price[k.good], -700);
        EXPECT_EQ(Stop(stop).amount[k.good], 4000);
        for (size_t i = 0; i < k.expect.size(); ++i)
            EXPECT_EQ(order[i], k.expect[i]) << i;
        // The expected lists cover five entries only, so the whole list is also checked to hold
        // each of the 24 goods once. The range assertion must come first, as the entry is used as
        // an index.
        bool seen[24] = {};
        for (uint32_t i = 0; i < 24; ++i) {
            ASSERT_LT(order[i], 24);
            EXPECT_FALSE(seen[order[i]]);
            seen[order[i]] = true;
        }
    }
}

TEST_F(RouteCommandsTest, GoodOrderRemembersThePriceByItsSign) {
    // The merchant's remembered prices are what the route parchment offers again: a purchase
    // (negative price) in the first entry, a sale in the second; amounts never land there.
    const uint16_t ship = PortShip(0, 1);
    const uint16_t stop = GiveRoute(ship, {1});
    CMerchant& m = g_World.merchants[2];
    struct Case {
        int32_t price;
        int32_t amount;
        int16_t buy;
        int16_t sell;
    };
    // The cases build on each other, because the remembered prices are cleared only once: 120 from
    // the first purchase is still there after the sale at 95. A price of 0 changes neither entry,
    // an amount of 0 does not stop a price being remembered, and prices beyond 16 bits are capped
    // at 32767.
    const Case cases[] = {{-120, 4000, 120, 0}, {95, -6000, 120, 95},      {0, 2000, 120, 95},
                          {-700, 0, 700, 95},   {1000000, 10, 700, 32767}, {-2000000000, 10, 32767, 32767}};
    m.tradePriceA[7][0] = m.tradePriceA[7][1] = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.price);
        GameCommand c = MakeRouteGoodOrderCommand(stop, 2, 7, 99, k.price, k.amount);
        c.Execute();
        EXPECT_EQ(Stop(stop).price[7], k.price);
        EXPECT_EQ(Stop(stop).amount[7], k.amount);
        EXPECT_EQ(m.tradePriceA[7][0], k.buy);
        EXPECT_EQ(m.tradePriceA[7][1], k.sell);
    }
}

TEST_F(RouteCommandsTest, StopFlagsRespectTheTownOfTheStop) {
    struct Case {
        uint8_t town;
        uint8_t flags;
        uint8_t expect;
    };
    // In town 5 the flags 0x05 become 0x0C: bit 0x01 is replaced by 0x08 and 0x04 stays. For town
    // 200 bit 0x01 is dropped with nothing in its place, so 0x03 becomes 0x02.
    const Case cases[] = {
        {1, 0x05, 0x05}, {5, 0x05, 0x0C}, {5, 0x02, 0x02}, {200, 0x03, 0x02}, {1, 0x00, 0x00},
    };
    const uint16_t ship = PortShip(0, 1);
    const uint16_t stop = GiveRoute(ship, {1});
    for (const Case& k : cases) {
        Stop(stop).town = k.town;
        GameCommand c = MakeRouteStopFlagsCommand(stop, k.flags);
        c.Execute();
        EXPECT_EQ(Stop(stop).flags, k.expect) << int(k.town) << " " << int(k.flags);
    }
}

TEST_F(RouteCommandsTest, StopEditInsertsRemovesAndRetargets) {
    const uint16_t ship = PortShip(0, 1);
    const uint16_t first = GiveRoute(ship, {1, 2});
    const uint16_t second = Stop(first).next;

    GameCommand insert = MakeRouteStopEditCommand(first, true, 4, SHIP_NONE);
    insert.Execute();
    const uint16_t added = Stop(first).next;
    EXPECT_EQ(Stop(added).town, 4);
    EXPECT_EQ(Stop(added).flags, 0);
    EXPECT_EQ(Stop(added).next, second);

    // Removing the first stop hands its mark and its ships to the next one.
    GameCommand remove = MakeRouteStopEditCommand(first, false, 200, SHIP_NONE);
    // With the insert argument false, the town decides what happens: an index that is no town,
    // such as 200, removes the stop, while a valid one retargets it, as further down.
    remove.Execute();
    EXPECT_EQ(S(ship).routeStop, added);
    EXPECT_TRUE(Stop(added).flags & ROUTESTOP_FIRST);
    EXPECT_EQ(Ring(added).size(), 2u);
    EXPECT_TRUE(g_RouteStore.IsFree(first));

    // Retargeting: orders stay only with a kontor of the owner in the new town.
    for (const bool kontor : {false, true}) {
        SCOPED_TRACE(kontor);
        if (kontor) {
            ASSERT_NE(g_World.GetOrCreateKontor(0, 3, true), nullptr);
        }
        // The stop is set up afresh in each pass, since the pass before has retargeted it. The
        // pass without a kontor has to come first, because the kontor made for the second pass
        // remains.
        Stop(second).town = 2;
        Stop(second).flags = ROUTESTOP_SKIP | ROUTESTOP_FIRST | ROUTESTOP_REPAIR;
        Stop(second).price[4] = 900;
        S(ship).routeStop = second;
        S(ship).routeFlags = SHIPROUTE_ACTIVE;
        GameCommand retarget = MakeRouteStopEditCommand(second, false, 3, ship);
        retarget.Execute();
        EXPECT_EQ(Stop(second).town, 3);
        EXPECT_EQ(Stop(second).flags, ROUTESTOP_FIRST);
        EXPECT_EQ(Stop(second).price[4], kontor ? 900 : 0);
        // A retarget also halts the ship named in the command, which was on an active route.
        EXPECT_EQ(S(ship).routeFlags & 3, 0);
    }
}

TEST_F(RouteCommandsTest, StartRunsToTheFirstStopWithWorkOrLeavesTheShipAlone) {
    const uint16_t ship = PortShip(0, 1);
    const uint16_t first = GiveRoute(ship, {1, 2, 3});
    const uint16_t second = Stop(first).next;
    S(ship).cargo[0] = 4000;
    S(ship).RecalcLoad();

    // Nothing to do anywhere: the ship stays as it was.
    std::vector<uint8_t> before = SimulationBytes();
    // The ship carries goods but no stop has an order, so there is nothing to sell. Even the route
    // flags and change marks must stay untouched, which the byte comparison covers.
    GameCommand idle = MakeRouteStartStopCommand(ship, true);
    idle.Execute();
    EXPECT_EQ(SimulationBytes(), before);

    // A sale at the second stop: the route runs from there.
    Stop(second).price[0] = 1;
    Stop(second).amount[0] = 2000;
    GameCommand start = MakeRouteStartStopCommand(ship, true);
    start.Execute();
    EXPECT_EQ(S(ship).routeStop, second);
    EXPECT_EQ(S(ship).routeFlags, SHIPROUTE_ACTIVE);
    EXPECT_EQ(S(ship).stateCounter, 0);
    // Starting only picks the stop and sets the route active; the sale itself has not happened
    // yet.
    EXPECT_EQ(S(ship).cargo[0], 4000);

    GameCommand stop = MakeRouteStartStopCommand(ship, false);
    // A destination other than the town the ship lies in shows that stopping puts it back to town
    // 1.
    S(ship).destinationTown = 4;
    stop.Execute();
    EXPECT_EQ(S(ship).routeFlags & 3, 0);
    EXPECT_EQ(S(ship).destinationTown, 1);
    EXPECT_TRUE(S(ship).changeMarks & SHIPCHG_STOPPED);
}

// Unlike a ring without work, which leaves the ship untouched, a missing stop makes the start
// command clear the route flags and mark the ship as stopped.
TEST_F(RouteCommandsTest, StartWithoutAStopMarksTheShipStopped) {
    const uint16_t ship = PortShip(0, 1);
    S(ship).routeFlags = 3;
    GameCommand c = MakeRouteStartStopCommand(ship, true);
    c.Execute();
    EXPECT_EQ(S(ship).routeFlags, 0);
    EXPECT_TRUE(S(ship).changeMarks & SHIPCHG_STOPPED);
}

TEST_F(RouteCommandsTest, StartTakesAParkedShipOutOfTheYard) {
    const uint16_t ship = PortShip(0, 1);
    const uint16_t first = GiveRoute(ship, {1, 2});
    Stop(Stop(first).next).price[0] = 1;
    Stop(Stop(first).next).amount[0] = 2000;
    S(ship).cargo[0] = 2000;
    // The ship is moved by hand from the port list to the repair chain of town 1, so that the
    // lists agree with the parked state set below. The start has to undo both: out of the chain
    // and back at the head of the port list.
    g_FleetManager.UnlinkFromPortList(ship);
    g_World.towns[1].AddToRepairChain(ship);
    S(ship).state = SHIP_PARKED;
    GameCommand c = MakeRouteStartStopCommand(ship, true);
    c.Execute();
    EXPECT_EQ(S(ship).state, SHIP_ANCHORING);
    EXPECT_EQ(ListPosition(g_FleetManager.portShipsHead, ship), 0);
    EXPECT_EQ(ListPosition(g_World.towns[1].repairChain, ship), -1);
    EXPECT_EQ(S(ship).routeFlags, SHIPROUTE_ACTIVE);
}

// A parked convoy set on its route comes out of the yard with its leader anchored in the harbour
// scene, as a lone ship is on its next tick.
TEST_F(RouteCommandsTest, StartAnchorsAParkedConvoysLeaderInTheHarbour) {
    struct Anchors : CViewNotify {
        void ShipAnchored(uint16_t ship) override { anchored.push_back(ship); }
        std::vector<uint16_t> anchored;
    } view;
    const uint16_t leader = PortShip(0, 1);
    const uint16_t member = PortShip(0, 1);
    const uint16_t first = GiveRoute(leader, {1, 2});
    // Something to sell at the next stop, so that the route has work.
    Stop(Stop(first).next).price[0] = 1;
    Stop(Stop(first).next).amount[0] = 2000;
    S(leader).cargo[0] = 2000;
    const uint16_t ci = MakePortConvoy({leader, member}, 1);
    CConvoy& c = g_FleetManager.convoys[ci];
    c.state = SHIP_PARKED;
    // The convoy becomes the only entry of the town's list of parked convoys, so its link has to
    // end the list.
    c.next = 0xFFFF;
    g_World.towns[1].parkedConvoys = ci;
    S(leader).state = S(member).state = SHIP_PARKED;
    SetViewNotify(&view);
    GameCommand start = MakeRouteStartStopCommand(leader, true);
    start.Execute();
    // The view lives on this test's stack and has to be taken out before the test returns, or
    // later notifications would reach a dead object.
    SetViewNotify(nullptr);
    EXPECT_EQ(c.state, SHIP_IDLE);
    EXPECT_EQ(g_World.towns[1].parkedConvoys, 0xFFFF);
    // The whole list is compared, so the leader must be reported exactly once and the other ship
    // not at all.
    EXPECT_EQ(view.anchored, std::vector<uint16_t>{leader});
}

TEST(RouteOrderRepair, EveryGapTakesTheSmallestMissingGood) {
    uint8_t order[24];
    for (uint32_t i = 0; i < 24; ++i)
        order[i] = static_cast<uint8_t>(23 - i);
    order[0] = 200; // 23 missing
    order[5] = 3;   // the later 3 becomes the repeat
    RepairRouteOrder(order);
    // The list began as 23 down to 0. Overwriting entries 0 and 5 lost 23 and 18, and 3 now stands
    // at 5 and at 20. The gaps are therefore 0 and 20, filled in order of position: 18 goes to the
    // first, 23 to the second.
    EXPECT_EQ(order[0], 18);
    EXPECT_EQ(order[5], 3);
    EXPECT_EQ(order[20], 23);
}

} // namespace
