/*
 * Checks how an edited route is handed from the route editor to the game. In a network session the
 * edit becomes commands in the session's outgoing block; in a local game it is written straight to
 * the route store. If the ship's ring already has the edited number of stops, only the differences
 * are sent. Otherwise a create command goes first, and the edit stays pending until the ship
 * stands on a ring of that size. Tests fill the pending edit, submit it and inspect the posted
 * commands, and the ring where needed.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "commands/CommandExecutor.h"
#include "commands/Session.h"
#include "commands/handlers/RouteEditSubmission.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"

namespace {
// Works with five towns and one ship of merchant 0. Posted commands stay in the outgoing block
// until a test reads, executes or clears them, so the route itself does not change between two
// submissions unless the test changes it.
class RouteEditSubmissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(5, 2);
        g_RouteStore.Free();
        // Merchant 0 gets a kontor in every town, because an order that moves goods to or from a
        // kontor is zeroed where there is none. The test of that case takes the kontors away
        // again.
        for (uint32_t t = 0; t < 5; ++t)
            g_World.GetOrCreateKontor(0, t, true);
        // The host flag selects the path that posts commands; the local game test replaces it.
        g_Session.flags = SESSION_NET_HOST;
        ship = NewShip(1);
    }
    void TearDown() override {
        g_Session.Reset();
        g_RouteStore.Free();
        g_FleetManager.Reset(0, 0);
    }

    uint16_t NewShip(uint8_t type) {
        uint16_t i;
        CShip& s = *g_FleetManager.CreateShip(i, 1, SHIPKIND_IN_PORT);
        s.owner = 0;
        s.type = type;
        s.routeStop = ROUTE_STOP_NONE;
        s.routeFlags = 0;
        return i;
    }

    // A ring of stops in the towns given, the ship standing on the first.
    std::vector<uint16_t> Ring(const std::vector<uint8_t>& towns) {
        // Every call allocates new stops and moves the ship onto them, leaving an earlier ring in
        // the store. The list must not be empty. The modulo closes the ring, so a single stop
        // links to itself.
        std::vector<uint16_t> ring;
        for (uint8_t t : towns) {
            const uint16_t s = g_RouteStore.AllocStop();
            g_RouteStore.stops[s].town = t;
            ring.push_back(s);
        }
        for (size_t k = 0; k < ring.size(); ++k)
            g_RouteStore.stops[ring[k]].next = ring[(k + 1) % ring.size()];
        g_RouteStore.stops[ring[0]].flags = ROUTESTOP_FIRST;
        g_FleetManager.ships[ship].routeStop = ring[0];
        return ring;
    }

    // The editor's copy of a ring: the same stops, the last one marked by next = 0.
    static std::vector<AutoRouteStop> Copy(const std::vector<uint16_t>& ring) {
        std::vector<AutoRouteStop> out;
        for (uint16_t s : ring)
            out.push_back(g_RouteStore.stops[s]);
        // In the copy, next is a mark and no longer an index: three stops get 1, 1 and 0. A real
        // index kept here could be 0 and would end the list too early.
        for (size_t k = 0; k < out.size(); ++k)
            out[k].next = k + 1 < out.size() ? 1 : 0;
        return out;
    }

    // Returns a copy, so a test can execute the commands without walking the live block. Only the
    // first block is read, not blocks chained behind it.
    static std::vector<GameCommand> Posted() {
        std::lock_guard<std::mutex> lock(g_Session.outgoingLock);
        return std::vector<GameCommand>(g_Session.outgoing.commands,
                                        g_Session.outgoing.commands + g_Session.outgoing.count);
    }

    uint16_t ship = 0;
    PendingRouteEdit edit;
    TempDir dir;
};

TEST_F(RouteEditSubmissionTest, SameNumberOfStopsSendsOnlyTheDifferences) {
    const std::vector<uint16_t> ring = Ring({1, 2});
    std::vector<AutoRouteStop> stops = Copy(ring);
    stops[0].flags = ROUTESTOP_FIRST | ROUTESTOP_REPAIR;
    stops[0].amount[GOOD_WINE] = 4000;
    stops[0].price[GOOD_WINE] = -900;
    stops[1].town = 3;
    // An active route has to be halted before its stops change, which is why a stop command is
    // expected ahead of all the others.
    g_FleetManager.ships[ship].routeFlags = SHIPROUTE_ACTIVE;
    edit.Set(stops.data(), 2, ship);
    SubmitRouteEdit(edit, g_Session);

    const std::vector<GameCommand> posted = Posted();
    ASSERT_GE(posted.size(), 4u);
    EXPECT_EQ(posted[0].type, CMD_ROUTE_START_STOP);
    EXPECT_EQ(posted[0].params[0], ship);
    EXPECT_EQ(posted[0].params[1], 0u);
    EXPECT_EQ(posted[1].type, CMD_ROUTE_STOP_FLAGS);
    EXPECT_EQ(posted[1].params[0], ring[0]);
    EXPECT_EQ(posted[1].params[1], uint32_t{ROUTESTOP_FIRST | ROUTESTOP_REPAIR});
    // The changed good: stop and owner, good and position, then the price and the amount.
    EXPECT_EQ(posted[2].type, CMD_ROUTE_GOOD_ORDER);
    EXPECT_EQ(posted[2].params[0], ring[0] | (0u << 16));
    // The low half holds the good and the high half its position in the stop's order list. Both
    // are the same number here, because the list is still in its plain order.
    EXPECT_EQ(posted[2].params[1], uint32_t{GOOD_WINE} | (uint32_t{GOOD_WINE} << 16));
    EXPECT_EQ(static_cast<int32_t>(posted[2].params[2]), -900);
    EXPECT_EQ(static_cast<int32_t>(posted[2].params[3]), 4000);
    // The retargeted stop is sent whole: town, flags and all 24 goods.
    EXPECT_EQ(posted[3].type, CMD_ROUTE_STOP_EDIT);
    EXPECT_EQ(posted[3].params[0], ring[1]);
    EXPECT_EQ(posted[3].params[2], 3u);
    EXPECT_EQ(posted[3].params[3], ship);
    // Four commands are checked above; the retargeted stop adds its flags and 24 goods, 29 in all.
    // Sending everything matters because a retarget cuts the flags back and can clear the orders,
    // so comparing with the old stop would miss what is lost.
    EXPECT_EQ(posted.size(), 4u + 1u + 24u);
    EXPECT_FALSE(edit.IsPending());
    EXPECT_EQ(edit.ship, ROUTE_EDIT_NO_SHIP);
}

TEST_F(RouteEditSubmissionTest, AnotherNumberOfStopsCreatesTheRouteFirstAndOnce) {
    Ring({1, 2});
    const std::vector<uint16_t> model = {g_RouteStore.AllocStop(), g_RouteStore.AllocStop(),
                                         g_RouteStore.AllocStop()};
    std::vector<AutoRouteStop> stops;
    // The stops differ from the ship's ring in number, three against two, which is what calls for
    // a create command.
    for (uint8_t t : {2, 3, 2}) {
        AutoRouteStop s = g_RouteStore.stops[model[0]];
        s.town = t;
        s.next = 1;
        stops.push_back(s);
    }
    stops.back().next = 0;
    edit.Set(stops.data(), 3, ship);
    SubmitRouteEdit(edit, g_Session);
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_ROUTE_CREATE);
    EXPECT_EQ(posted[0].params[0], ship);
    EXPECT_EQ(posted[0].params[1], 2u);
    EXPECT_EQ(posted[0].params[2], 3u);
    EXPECT_TRUE(edit.IsPending());

    // While the create is on its way nothing more is sent.
    SubmitRouteEdit(edit, g_Session);
    EXPECT_EQ(Posted().size(), 1u);

    // Once the ship stands on a ring of three stops the differences follow.
    Ring({2, 2, 2});
    // The new ring stands in for the executed create command, which puts all stops in the first
    // town, here 2. The block was not emptied, so the create is still its first entry and the
    // differences follow it.
    SubmitRouteEdit(edit, g_Session);
    posted = Posted();
    ASSERT_GT(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_ROUTE_CREATE);
    EXPECT_EQ(posted[1].type, CMD_ROUTE_STOP_FLAGS); // the first stop's flags differ (4 against 0)
    size_t retargets = 0;
    for (const GameCommand& c : posted)
        retargets += c.type == CMD_ROUTE_STOP_EDIT;
    // Of the towns 2, 3 and 2 only the middle one differs from the new ring.
    EXPECT_EQ(retargets, 1u);
    EXPECT_FALSE(edit.IsPending());
}

TEST_F(RouteEditSubmissionTest, StopsLargeShipsCannotEnterAreDroppedForAConvoyWithACog) {
    g_World.towns[3].flags |= 1;
    const uint16_t cog = NewShip(2);
    // Both ships leave the port list before they are chained as convoy members, and the convoy
    // record is taken off the head of the free list by hand. The free head has to move on, or the
    // same record could be handed out twice.
    g_FleetManager.UnlinkFromPortList(ship);
    g_FleetManager.UnlinkFromPortList(cog);
    ASSERT_TRUE(g_FleetManager.GrowConvoys());
    const uint16_t ci = g_FleetManager.freeConvoyHead;
    g_FleetManager.freeConvoyHead = g_FleetManager.convoys[ci].next;
    CConvoy& c = g_FleetManager.convoys[ci];
    c.firstShip = c.leader = ship;
    c.owner = 0;
    g_FleetManager.ships[ship].next = cog;
    g_FleetManager.ships[cog].next = SHIP_NONE;
    g_FleetManager.ships[ship].convoy = g_FleetManager.ships[cog].convoy = ci;

    struct Case {
        const char* what;
        std::vector<uint8_t> towns;
        uint32_t created; // 0: nothing posted
        uint32_t firstTown;
    };
    // Dropped stops count neither for the number nor for the first town: 3, 1, 2 leaves two stops
    // beginning in town 1. If nothing is left, as with 3, 3, no command is sent and the edit is
    // discarded instead of staying pending.
    const Case cases[] = {
        {"shallow stop dropped", {3, 1, 2}, 2, 1},
        {"only shallow stops", {3, 3}, 0, 0},
        {"bad town index dropped", {40, 2}, 1, 2},
    };
    const AutoRouteStop model = g_RouteStore.stops[g_RouteStore.AllocStop()];
    for (const Case& k : cases) {
        // The first case leaves a create command in the block; without this reset the next case
        // would count it as its own.
        g_Session.outgoing.count = 0;
        std::vector<AutoRouteStop> stops(k.towns.size(), model);
        for (size_t i = 0; i < stops.size(); ++i) {
            stops[i].town = k.towns[i];
            stops[i].next = i + 1 < stops.size() ? 1 : 0;
        }
        // The member names the route of the convoy: its leader's.
        edit.Set(stops.data(), static_cast<uint32_t>(stops.size()), cog);
        SubmitRouteEdit(edit, g_Session);
        const std::vector<GameCommand> posted = Posted();
        if (k.created == 0) {
            EXPECT_TRUE(posted.empty()) << k.what;
            EXPECT_FALSE(edit.IsPending()) << k.what;
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << k.what;
        EXPECT_EQ(posted[0].type, CMD_ROUTE_CREATE) << k.what;
        EXPECT_EQ(posted[0].params[1], k.firstTown) << k.what;
        EXPECT_EQ(posted[0].params[2], k.created) << k.what;
    }
}

// An edit that finds no room must not be sent in part or spill into a second block. It stays
// whole, with its ship, and a later call sends it.
TEST_F(RouteEditSubmissionTest, AFullBlockKeepsTheEditForTheNextStep) {
    const std::vector<uint16_t> ring = Ring({1, 2});
    std::vector<AutoRouteStop> stops = Copy(ring);
    stops[1].amount[GOOD_BEER] = 600;
    edit.Set(stops.data(), 2, ship);
    for (uint32_t i = 0; i < BLOCK_COMMANDS; ++i)
        g_Session.SendCommand(command_detail::Make(CMD_NOP_20));
    SubmitRouteEdit(edit, g_Session);
    EXPECT_EQ(Posted().size(), BLOCK_COMMANDS);
    EXPECT_TRUE(g_Session.outgoing.next == nullptr);
    EXPECT_TRUE(edit.IsPending());
    EXPECT_EQ(edit.ship, ship);

    // Emptying the block plays the part of the network step that sends it off.
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.count = 0;
    SubmitRouteEdit(edit, g_Session);
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0].type, CMD_ROUTE_GOOD_ORDER);
    EXPECT_FALSE(edit.IsPending());
}

TEST_F(RouteEditSubmissionTest, InvalidShipOrTownsWithoutKontor) {
    // A ship index beyond the fleet: the buffer goes, the ship stays recorded.
    std::vector<AutoRouteStop> stops = Copy(Ring({1, 2}));
    edit.Set(stops.data(), 2, g_FleetManager.GetShipCount());
    SubmitRouteEdit(edit, g_Session);
    EXPECT_FALSE(edit.IsPending());
    // The ship number survives here, whereas a completed submission resets it to the value for no
    // ship.
    EXPECT_EQ(edit.ship, g_FleetManager.GetShipCount());
    EXPECT_TRUE(Posted().empty());

    // Without a kontor in the town a kontor move (first word 0) moves nothing.
    g_World.merchants[0].kontorHead = 0xFFFF;
    // A kontor hangs in its merchant's chain and in its town's, so both are cut to keep it from
    // being found through either.
    g_World.towns[2].kontorChainHead = 0xFFFF;
    const std::vector<uint16_t> ring = Ring({1, 2});
    stops = Copy(ring);
    stops[1].price[GOOD_PITCH] = 0;
    stops[1].amount[GOOD_PITCH] = 2000;
    // The stored stop gets the same price of 0 but another amount, 1000 against 2000, so that this
    // good is the only difference. The command then carries 0 for both price and amount, not the
    // 2000 asked for.
    g_RouteStore.stops[ring[1]].price[GOOD_PITCH] = 0;
    g_RouteStore.stops[ring[1]].amount[GOOD_PITCH] = 1000;
    edit.Set(stops.data(), 2, ship);
    SubmitRouteEdit(edit, g_Session);
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_ROUTE_GOOD_ORDER);
    EXPECT_EQ(posted[0].params[1] & 0xFFFF, uint32_t{GOOD_PITCH});
    EXPECT_EQ(posted[0].params[2], 0u);
    EXPECT_EQ(posted[0].params[3], 0u);
}

// What the commands of a network edit do on the route equals what a local game writes.
TEST_F(RouteEditSubmissionTest, NetworkCommandsRebuildTheEditedStops) {
    if (!GetCommandHandler(CMD_ROUTE_GOOD_ORDER) || !GetCommandHandler(CMD_ROUTE_STOP_EDIT))
        GTEST_SKIP() << "route commands not available";
    const std::vector<uint16_t> ring = Ring({1, 2});
    std::vector<AutoRouteStop> stops = Copy(ring);
    stops[0].price[GOOD_WINE] = -900;
    stops[0].amount[GOOD_WINE] = 4000;
    stops[1].town = 4;
    stops[1].price[GOOD_SALT] = 300;
    stops[1].amount[GOOD_SALT] = 2000;
    edit.Set(stops.data(), 2, ship);
    SubmitRouteEdit(edit, g_Session);
    // The commands run in the order they were posted. That order matters for the second stop: its
    // retarget has to come before its goods, since a retarget may clear them.
    for (GameCommand c : Posted())
        c.Execute();
    for (size_t i = 0; i < 2; ++i) {
        const AutoRouteStop& have = g_RouteStore.stops[ring[i]];
        EXPECT_EQ(have.town, stops[i].town) << i;
        for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
            EXPECT_EQ(have.price[g], stops[i].price[g]) << i << " good " << g;
            EXPECT_EQ(have.amount[g], stops[i].amount[g]) << i << " good " << g;
        }
    }
}

TEST_F(RouteEditSubmissionTest, LocalGameWritesTheRouteDirectly) {
    if (!GetCommandHandler(CMD_ROUTE_CREATE)) GTEST_SKIP() << "route creation not available";
    g_Session.flags = SESSION_SINGLE;
    Ring({1, 2});
    g_FleetManager.ships[ship].routeFlags = SHIPROUTE_ACTIVE;
    // Town 40 does not exist, so the middle stop is dropped and two remain. The amounts 100, 200
    // and 300 tell the entries apart: 300 on the second stop of the ring proves that it came from
    // the third edited one.
    std::vector<AutoRouteStop> stops(3, g_RouteStore.stops[0]);
    const uint8_t towns[3] = {2, 40, 4};
    for (size_t i = 0; i < 3; ++i) {
        stops[i].town = towns[i];
        stops[i].flags = static_cast<uint8_t>(i == 0 ? ROUTESTOP_FIRST : ROUTESTOP_REPAIR);
        stops[i].amount[GOOD_SALT] = static_cast<int32_t>(100 * (i + 1));
        stops[i].next = i < 2 ? 1 : 0;
    }
    edit.Set(stops.data(), 3, ship);
    SubmitRouteEdit(edit, g_Session);
    EXPECT_TRUE(Posted().empty());
    EXPECT_FALSE(edit.IsPending());
    const CShip& s = g_FleetManager.ships[ship];
    EXPECT_EQ(s.routeFlags, 0);
    ASSERT_EQ(g_RouteStore.CountRing(s.routeStop), 2u);
    const AutoRouteStop& a = g_RouteStore.stops[s.routeStop];
    const AutoRouteStop& b = g_RouteStore.stops[a.next];
    EXPECT_EQ(a.town, 2);
    EXPECT_EQ(b.town, 4);
    EXPECT_EQ(b.flags, ROUTESTOP_REPAIR);
    EXPECT_EQ(b.amount[GOOD_SALT], 300);
}
} // namespace
