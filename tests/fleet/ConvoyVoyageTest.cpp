/*
 * Runs convoys through their voyages: departure, sailing and wear, waiting, arrival at a town,
 * expeditions and automatic trade routes. A test builds a convoy with the fixture, sets the world
 * tick, town flags or merchant cash that the step reads, calls one step of the convoy and then
 * looks at the effects. These are spread over global state: ships and chains in the fleet manager,
 * cash and town tallies in the world, letters in the message queue, events in the event queue, and
 * questions and commands in the session. The tick has to be set before the step, because wear and
 * dates are taken from it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/ConvoyVoyage.h"
#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/ViewNotify.h"
#include "support/TradingFleetWorld.h"

namespace {
// Combined into a town's flags, it closes the harbour: convoys neither leave nor enter, and a
// trade route cannot go on to that town.
constexpr uint32_t kFrozen = 0x4000000;

// Merchant 0 is played by a human and merchant 1 by the computer. Wear, expedition stakes and the
// decision to go on an expedition depend on that difference, so the owner passed to Convoy selects
// the rule under test.
class ConvoyVoyageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpTradingFleetWorld();
        g_World.merchants[0].aiKind = 0; // a human player
        g_World.merchants[1].aiKind = 1; // a computer merchant
        g_World.graceDays = 0;
        g_Session.hotseatClock = 1;
    }
    void TearDown() override {
        g_RouteStore.Free();
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }
    TempDir dir;

    // A convoy of `n` ships of the owner lying in the town; the first one leads.
    CConvoy& Convoy(uint8_t owner, uint8_t town, int n, std::vector<uint16_t>* members = nullptr) {
        CFleetManager& fm = g_FleetManager;
        std::vector<uint16_t> ids;
        for (int k = 0; k < n; ++k) {
            uint16_t i;
            CShip& s = *fm.CreateShip(i, town, SHIPKIND_IN_PORT);
            // CreateShip enters the ship in the town's port list. It is taken out before it joins
            // the convoy chain, so that it is not held in two places.
            fm.UnlinkFromPortList(i);
            s.owner = owner;
            s.type = 1;
            s.capacity = 40000;
            s.maxCondition = s.condition = 20000;
            s.morale = 1000;
            s.crew = 20; // enough to lead
            std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
            s.weaponStrength = 100;
            s.captain = k == 0 ? fm.CreatePirate(0) : SHIP_NONE;
            s.RecalcLoad();
            // Set a second time because RecalcLoad runs in between with empty weapon slots; the
            // ship ends with strength 100 whatever that call derives.
            s.weaponStrength = 100;
            // Names count up from 40 in chain order, so a letter or report with 41 means the
            // second ship.
            s.nameIndex = static_cast<uint16_t>(40 + k);
            ids.push_back(i);
        }
        uint16_t head = CONVOY_NONE;
        CConvoy* c = fm.CreateConvoy(head, ids[0]);
        // CreateConvoy gets the first ship alone. The others are linked behind it here, and the
        // last one must end the chain with SHIP_NONE.
        for (int k = 0; k + 1 < n; ++k)
            fm.ships[ids[k]].next = ids[k + 1];
        fm.ships[ids.back()].next = SHIP_NONE;
        // The convoy's index is read back from its first ship, since CreateConvoy returns a
        // pointer.
        const uint16_t ci = fm.ships[ids[0]].convoy;
        for (uint16_t i : ids)
            fm.ships[i].convoy = ci;
        c->leader = ids[0];
        // Comes after leader, links and convoy indices are complete, because the derived values
        // are computed from the whole chain.
        c->RecalcSpeed();
        if (members) *members = ids;
        return *c;
    }

    // Lists the ships in chain order. The bound of 100 ends the walk even if a faulty unlink has
    // left a loop.
    static std::vector<uint16_t> Chain(const CConvoy& c) {
        std::vector<uint16_t> out;
        for (uint16_t s = c.firstShip; s < g_FleetManager.shipCapacity && out.size() < 100;
             s = g_FleetManager.ships[s].next)
            out.push_back(s);
        return out;
    }
};

TEST_F(ConvoyVoyageTest, SailingWearsHumanShipsEveryFourthTickOthersThreeTimesADay) {
    struct Case {
        uint32_t tick;
        int32_t humanLoss, computerLoss;
    };
    // A human's ships lose one point at ticks divisible by 4, such as 44 and 128. The computer's
    // lose one at 40, 80, 120 and 168 but not at 0 or 128, so a multiple of 4 is not enough for
    // them. Ticks 1 and 41 wear nobody.
    const Case cases[] = {{0, 1, 0},   {1, 0, 0},   {40, 1, 1},  {41, 0, 0}, {80, 1, 1},
                          {120, 1, 1}, {128, 1, 0}, {168, 1, 1}, {44, 1, 0}};
    std::vector<uint16_t> hm, cm;
    CConvoy& human = Convoy(0, 1, 2, &hm);
    CConvoy& computer = Convoy(1, 1, 2, &cm);
    for (const Case& c : cases) {
        g_World.tick = c.tick;
        for (auto* conv : {&human, &computer}) {
            for (uint16_t i : Chain(*conv)) {
                // Condition and route are renewed for each row, so losses do not add up and
                // progress along the route does not carry over.
                g_FleetManager.ships[i].condition = 500;
                GiveRoute(g_FleetManager.ships[i], {{900, 900}, {901, 900}});
            }
            conv->SailStep(false);
        }
        for (uint16_t i : hm)
            EXPECT_EQ(g_FleetManager.ships[i].condition, 500 - c.humanLoss) << c.tick;
        for (uint16_t i : cm)
            EXPECT_EQ(g_FleetManager.ships[i].condition, 500 - c.computerLoss) << c.tick;
    }
}

TEST_F(ConvoyVoyageTest, AMemberWithoutConditionSinksOutOfTheChain) {
    std::vector<uint16_t> m;
    CConvoy& c = Convoy(0, 1, 3, &m);
    for (uint16_t i : m)
        GiveRoute(g_FleetManager.ships[i], {{900, 900}, {950, 900}});
    // One point is left and tick 4 is a tick on which human ships wear, so this ship reaches 0
    // within the step.
    g_FleetManager.ships[m[1]].condition = 1;
    g_World.tick = 4;
    EXPECT_TRUE(c.SailStep(false));
    // The chain is closed over the gap. The lost ship is not freed at once: it moves to the head
    // of the list of ships at sea, with condition 0 and no convoy.
    EXPECT_EQ(Chain(c), (std::vector<uint16_t>{m[0], m[2]}));
    const CShip& lost = g_FleetManager.ships[m[1]];
    EXPECT_EQ(lost.condition, 0);
    EXPECT_EQ(lost.state, SHIP_AT_SEA);
    EXPECT_EQ(lost.convoy, SHIP_NONE);
    EXPECT_EQ(g_FleetManager.seaShipsHead, m[1]);
    // Everyone sits where the leader is.
    EXPECT_EQ(g_FleetManager.ships[m[2]].posX, g_FleetManager.ships[m[0]].posX);
}

// A war fleet's ship lost to the sea goes into the fleet's report as sunk in heavy weather.
TEST_F(ConvoyVoyageTest, AWarFleetRecordsAShipLostAtSea) {
    std::vector<uint16_t> m;
    CConvoy& c = Convoy(0, 1, 2, &m);
    const uint16_t ci = g_FleetManager.ships[m[0]].convoy;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1000, EREIGNIS_KRIEGSFLOTTE, &slot);
    e->SetU8(21, 9); // hunting
    // The event names the convoy and the convoy's eventId names the event. Both links are set, as
    // a war fleet has them, before the loss is provoked.
    e->SetU16(22, ci);
    c.eventId = slot;
    for (uint16_t i : m)
        GiveRoute(g_FleetManager.ships[i], {{900, 900}, {950, 900}});
    g_FleetManager.ships[m[1]].condition = 1;
    g_World.tick = 4;
    c.SailStep(false);
    const std::vector<WarFleetEntry>* list = g_EventQueue.GetWarFleet(slot);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().outcome, 2);
    EXPECT_EQ(list->front().merchant, 0);
    // 41 is the name of the second ship, so the entry describes the ship that sank and not the
    // leader.
    EXPECT_EQ(list->front().nameIndex, 41);
    g_EventQueue.Clear();
}

TEST_F(ConvoyVoyageTest, ExpeditionStakeOfComputerMerchants) {
    struct Case {
        int32_t cash, stake, cashAfter;
    };
    // The stakes fit a quarter of the cash with 100000 as the upper limit: 200000 gives 50000,
    // while 2000000 gives 100000 instead of 500000. The first two rows mark a boundary: at 40000
    // the stake is recorded but the cash stays, at 40001 the 10000 is deducted.
    const Case cases[] = {
        {40000, 10000, 40000}, {40001, 10000, 30001}, {2000000, 100000, 1900000}, {200000, 50000, 150000}};
    for (const Case& k : cases) {
        std::vector<uint16_t> m;
        CConvoy& c = Convoy(1, 1, 2, &m);
        g_World.merchants[1].cash = k.cash;
        c.StartExpedition();
        EXPECT_EQ(c.expeditionStake, k.stake) << k.cash;
        EXPECT_EQ(g_World.merchants[1].cash, k.cashAfter) << k.cash;
        EXPECT_EQ(c.state, SHIP_EXPEDITION);
        for (uint16_t i : m) {
            // Ships on an expedition are put at x 30000 for its duration and are given a map
            // position again on return.
            EXPECT_EQ(g_FleetManager.ships[i].MapX(), 30000);
            EXPECT_EQ(g_FleetManager.ships[i].state, SHIP_EXPEDITION);
        }
    }
    // Every start left its event behind for the expedition's return.
    size_t events = 0;
    // GetEvent gives null for a slot without an event, so the walk over the whole capacity has to
    // test for it. Four rows started four expeditions.
    for (uint32_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
        if (const ScheduledEvent* e = g_EventQueue.GetEvent(s)) events += e->type == EREIGNIS_EXPEDITION;
    EXPECT_EQ(events, 4u);
}

TEST_F(ConvoyVoyageTest, ReturnWithLossesAndWithEveryShipLost) {
    // Two of three come back.
    {
        std::vector<uint16_t> m;
        CConvoy& c = Convoy(0, 2, 3, &m);
        c.StartExpedition();
        // Replaces the stake from the start by a known amount, so the payout can be followed: 1000
        // cash + 500 stake = 1500, and the stake is then 0.
        c.expeditionStake = 500;
        g_World.merchants[0].cash = 1000;
        g_World.merchants[0].tradePoints = 51180;
        // Condition 0 at the time of return is what marks a ship as lost. It is set after the
        // start, while the ship is away.
        g_FleetManager.ships[m[1]].condition = 0;
        g_World.tick = 5000;
        // Letters pile up in the global queue, so the test counts from here instead of expecting
        // an empty queue.
        const size_t before = g_MessageQueue.posted.size();
        c.ReturnExpedition(1000);
        EXPECT_EQ(Chain(c), (std::vector<uint16_t>{m[0], m[2]}));
        // A ship lost on an expedition ends in SHIP_LOST, unlike one that sinks while sailing,
        // which stays in SHIP_AT_SEA.
        EXPECT_EQ(g_FleetManager.ships[m[1]].state, SHIP_LOST);
        EXPECT_EQ(g_FleetManager.ships[m[0]].MapX(), 118);
        EXPECT_EQ(g_FleetManager.ships[m[0]].MapY(), 1600);
        EXPECT_EQ(g_FleetManager.ships[m[2]].state, SHIP_AT_SEA);
        EXPECT_EQ(c.state, SHIP_AT_SEA);
        EXPECT_EQ(g_World.merchants[0].cash, 1500);
        EXPECT_EQ(c.expeditionStake, 0);
        EXPECT_EQ(g_World.merchants[0].tradePoints, 51200);
        ASSERT_EQ(g_MessageQueue.posted.size(), before + 1);
        EXPECT_EQ(g_MessageQueue.posted.back().letter.type, BRIEFSINN_EXPEDITIONSVERLUST);
        EXPECT_EQ(g_MessageQueue.posted.back().letter.U16(8), 41);
    }
    // All lost: one letter per ship and the convoy is freed.
    {
        std::vector<uint16_t> m;
        CConvoy& c = Convoy(0, 2, 3, &m);
        // The index is noted now, because the convoy will be given back and can afterwards be
        // found by its place in the free list.
        const uint16_t ci = g_FleetManager.ships[m[0]].convoy;
        c.StartExpedition();
        for (uint16_t i : m)
            g_FleetManager.ships[i].condition = 0;
        const size_t before = g_MessageQueue.posted.size();
        // The slots are emptied so that the question found in slot 0 at the end was asked by this
        // return.
        for (InterruptionSlot& slot : g_Session.interruptions)
            slot = InterruptionSlot{};
        g_World.tick = 9000;
        // The argument is the tick at which the voyage began. With the return at 9000, the first
        // loss is dated 9000 - 256 = 8744 and the others must fall between 1000 and 9000.
        c.ReturnExpedition(1000);
        ASSERT_EQ(g_MessageQueue.posted.size(), before + 3);
        // The first loss is dated a day back, the others spread over the voyage.
        EXPECT_EQ(g_MessageQueue.posted[before].letter.U32(12), 9000u - 256u);
        for (size_t k = 1; k < 3; ++k) {
            const uint32_t at = g_MessageQueue.posted[before + k].letter.U32(12);
            EXPECT_GE(at, 1000u);
            EXPECT_LE(at, 9000u);
        }
        bool freed = false;
        // Walks the free list from its head; an index beyond the capacity ends it.
        for (uint16_t f = g_FleetManager.freeConvoyHead; f < g_FleetManager.convoyCapacity;
             f = g_FleetManager.convoys[f].next)
            freed = freed || f == ci;
        EXPECT_TRUE(freed);
        EXPECT_EQ(g_Session.interruptions[0].kind, VOYAGE_ASK_EXPEDITION_LOSSES);
        // The question carries the number of ships lost, here all three.
        EXPECT_EQ(g_Session.interruptions[0].parameter, 3);
    }
}

TEST_F(ConvoyVoyageTest, RouteEndsAtATown) {
    struct Case {
        const char* what;
        uint32_t townFlags;
        uint8_t privateer;
        bool countDown;
        bool result;
        uint16_t state;
    };
    // The result is the countDown argument handed back when a privateer stands before a frozen
    // town, hence the two rows that differ in that argument. In the other rows it is false. Frozen
    // or not, the town decides whether the privateer attacks or remains at sea.
    const Case cases[] = {
        {"enters an open town", 0, 0, false, false, SHIP_ENTERING},
        {"privateer before a frozen town returns its count-down", kFrozen, 1, true, true, SHIP_AT_SEA},
        {"privateer before a frozen town returns its count-down", kFrozen, 1, false, false, SHIP_AT_SEA},
        {"privateer attacks an open town", 0, 1, false, false, SHIP_ATTACKING},
    };
    for (const Case& k : cases) {
        std::vector<uint16_t> m;
        CConvoy& c = Convoy(0, 1, 2, &m);
        // Assigned rather than added, so the frozen bit of one row does not stay for the next.
        g_World.towns[3].flags = TOWN_HANSEATIC | k.townFlags;
        CShip& l = g_FleetManager.ships[m[0]];
        l.privateer = k.privateer;
        for (uint16_t i : m) {
            g_FleetManager.ships[i].state = SHIP_AT_SEA;
            // Positions are fixed point with 16 fraction bits: 499 << 16 is map column 499.
            g_FleetManager.ships[i].posX = 499 << 16;
            g_FleetManager.ships[i].posY = 300 << 16;
        }
        c.state = SHIP_AT_SEA;
        // The leader alone has a route. It stands at 499 and heads for the second point with a
        // velocity of one column per step, so a single step takes it to the end at 500, 300.
        GiveRoute(l, {{499, 300}, {500, 300}});
        l.routeIndex = 1;
        l.velocity[0] = 1 << 16;
        l.velocity[1] = 0;
        // Tick 1 is not a multiple of 4, so no wear interferes with the step.
        g_World.tick = 1;
        EXPECT_EQ(c.SailStep(k.countDown), k.result) << k.what;
        // The second ship is examined, not the leader, to show that the arrival is passed on to
        // the members.
        EXPECT_EQ(g_FleetManager.ships[m[1]].state, k.state) << k.what;
        if (k.state == SHIP_ENTERING) {
            EXPECT_EQ(c.town, 3) << k.what;
            EXPECT_EQ(g_FleetManager.ships[m[1]].currentTown, 3) << k.what;
        }
    }
}

// Forty calls against a limit of 32 show that the counter stops there and does not run on or wrap.
TEST_F(ConvoyVoyageTest, WaitingCountsEachMemberUpTo32) {
    std::vector<uint16_t> m;
    CConvoy& c = Convoy(0, 1, 2, &m);
    // A speed other than zero is set first, so the 0 found afterwards has to come from WaitStep.
    for (uint16_t i : m)
        g_FleetManager.ships[i].currentSpeed = 50;
    for (int k = 0; k < 40; ++k)
        c.WaitStep();
    for (uint16_t i : m) {
        EXPECT_EQ(g_FleetManager.ships[i].state, SHIP_HARBOUR_OUT_MISSION);
        EXPECT_EQ(g_FleetManager.ships[i].stateCounter, 32);
        EXPECT_EQ(g_FleetManager.ships[i].currentSpeed, 0);
    }
}

TEST_F(ConvoyVoyageTest, DepartureWaitsAtAClosedHarbourElseEveryMemberLeaves) {
    {
        std::vector<uint16_t> m;
        CConvoy& c = Convoy(0, 1, 2, &m);
        g_World.towns[1].flags |= kFrozen;
        c.toTown = 3;
        // The leader cannot sail out of a frozen harbour: the convoy stays idle.
        EXPECT_FALSE(c.Depart());
        EXPECT_EQ(c.state, SHIP_IDLE);
        EXPECT_EQ(g_FleetManager.ships[m[0]].state, SHIP_IDLE);
        // Although the convoy is bound for town 3, the leader's destination falls back to the town
        // where it lies.
        EXPECT_EQ(g_FleetManager.ships[m[0]].destinationTown, 1);
        EXPECT_EQ(g_FleetManager.ships[m[1]].state, SHIP_IDLE);
        // The second half uses the same town in the same world, so the harbour is opened again.
        g_World.towns[1].flags &= ~kFrozen;
    }
    {
        std::vector<uint16_t> m;
        CConvoy& c = Convoy(0, 1, 3, &m);
        // The third ship carries the only cargo. The tallies of the destination must therefore
        // grow by 4000 in total, which also shows that members behind the leader are counted.
        g_FleetManager.ships[m[2]].cargo[GOOD_FISH] = 4000;
        g_FleetManager.ships[m[2]].RecalcLoad();
        c.toTown = 3;
        for (uint16_t i : m)
            g_FleetManager.ships[i].destinationTown = 3;
        // Both tallies are read before departure, because the world may already have goods under
        // way to this town.
        const int32_t underway = g_World.towns[3].incomingAll[GOOD_FISH];
        const int32_t expected = g_World.towns[3].incoming[GOOD_FISH];
        ASSERT_TRUE(c.Depart());
        EXPECT_EQ(c.state, SHIP_LEAVING);
        EXPECT_EQ(c.fromTown, 1);
        for (uint16_t i : m) {
            EXPECT_EQ(g_FleetManager.ships[i].state, SHIP_LEAVING);
            EXPECT_EQ(g_FleetManager.ships[i].lastTown, 1);
            EXPECT_EQ(g_FleetManager.ships[i].destinationTown, 3);
        }
        EXPECT_EQ(g_World.towns[3].incomingAll[GOOD_FISH], underway + 4000);
        // The market there expects the convoy's cargo, as it does a single ship's.
        EXPECT_EQ(g_World.towns[3].incoming[GOOD_FISH], expected + 4000);
    }
}

// The navigation map forgets its drawing of a leader's route when this machine's player's
// convoy sets out or enters a town, and is told nothing of other merchants' convoys.
TEST_F(ConvoyVoyageTest, TheChartDropsTheRouteOfThePlayersConvoy) {
    // Stands in for the view and records what it is told, so the test can check both that a notice
    // came and that none came.
    struct Routes : CViewNotify {
        void ShipRouteDropped(uint16_t ship) override { dropped.push_back(ship); }
        void ShipMenuSelectionChanged() override { ++selections; }
        std::vector<uint16_t> dropped;
        uint32_t selections = 0;
    } routes;
    SetViewNotify(&routes);
    // Makes merchant 0 the player at this machine; notices depend on this index and not merely on
    // the owner being human.
    g_Session.localMerchantIndex = 0;
    std::vector<uint16_t> mine, theirs;
    CConvoy& c = Convoy(0, 1, 2, &mine);
    c.toTown = 3;
    ASSERT_TRUE(c.Depart());
    // One entry for a convoy of two: the leader's route is dropped, and the second ship is not
    // mentioned.
    EXPECT_EQ(routes.dropped, std::vector<uint16_t>{mine[0]});
    CConvoy& d = Convoy(1, 1, 2, &theirs);
    d.toTown = 3;
    ASSERT_TRUE(d.Depart());
    EXPECT_EQ(routes.dropped.size(), 1u);
    // The player's convoy reaches the end of its route at a town and enters it.
    routes.dropped.clear();
    // The town's letter is the key into the map table, which holds the point where ships approach
    // the town.
    const int16_t x = static_cast<int16_t>(townMapInfoTable[g_World.townLetters[3]].approachX);
    const int16_t y = static_cast<int16_t>(townMapInfoTable[g_World.townLetters[3]].approachY);
    for (uint16_t i : mine) {
        // The route has one point and the ships already stand on it, so the next step finds the
        // route finished.
        GiveRoute(g_FleetManager.ships[i], {{x, y}});
        g_FleetManager.ships[i].posX = int32_t(x) << 16;
        g_FleetManager.ships[i].posY = int32_t(y) << 16;
    }
    // Departure left the convoy in SHIP_LEAVING; the state is set by hand to skip the way out of
    // the harbour.
    c.state = SHIP_AT_SEA;
    c.SailStep(false);
    EXPECT_EQ(c.state, SHIP_ENTERING);
    EXPECT_EQ(routes.dropped, std::vector<uint16_t>{mine[0]});
    // A convoy that leaves on an expedition leaves the ship menu's choice: it is asked again.
    EXPECT_EQ(routes.selections, 0u);
    std::vector<uint16_t> far;
    Convoy(0, 1, 2, &far).StartExpedition();
    EXPECT_EQ(routes.selections, 1u);
    // The listener is a local object, so the global pointer to it has to be cleared before the
    // test returns.
    SetViewNotify(nullptr);
}

TEST_F(ConvoyVoyageTest, RouteStopIsSharedByTheMembersWithTheLeadersCaptain) {
    std::vector<uint16_t> m;
    CConvoy& c = Convoy(0, 1, 3, &m);
    CShip& l = g_FleetManager.ships[m[0]];
    // Stop 1 sells 6 loads of fish, then buys 3 loads of grain; stop 2 lies in town 4.
    const uint16_t a = g_RouteStore.AllocStop();
    const uint16_t b = g_RouteStore.AllocStop();
    g_RouteStore.stops[a] = g_RouteStore.stops[b];
    AutoRouteStop& sa = g_RouteStore.stops[a];
    sa.town = 1;
    sa.flags = ROUTESTOP_FIRST;
    sa.next = b;
    for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
        sa.price[g] = 0;
        sa.amount[g] = 0;
    }
    // The sign of the price gives the direction: a positive one is the least accepted when
    // selling, a negative one the most paid when buying. Both limits are generous here, so the
    // price does not hold up the trade. A load is 2000 units, which makes 6 loads 12000.
    sa.price[GOOD_FISH] = 1;
    sa.amount[GOOD_FISH] = 12000;
    sa.price[GOOD_GRAIN] = -100000;
    sa.amount[GOOD_GRAIN] = 6000;
    AutoRouteStop& sb = g_RouteStore.stops[b];
    // The second stop starts as a copy and then gets its own town, flags and grain order, where
    // the grain is sold. Its next points back to the first, which closes the ring.
    sb = sa;
    sb.town = 4;
    sb.flags = 0;
    sb.next = a;
    sb.price[GOOD_GRAIN] = 1;
    sb.amount[GOOD_GRAIN] = 6000;
    l.routeStop = a;
    l.routeFlags = SHIPROUTE_ACTIVE;
    l.lastTown = 4; // it came in from the other stop: a circuit ends here
    for (uint16_t i : m)
        g_FleetManager.ships[i].cargo[GOOD_FISH] = 8000;
    // Noted because the leader's captain is lent to the other members while they trade and must be
    // back with the leader at the end.
    const uint16_t leaderCaptain = l.captain;
    g_World.merchants[0].cash = 1000000;
    // The head of the free list serves as evidence: if it is the same after the call, the
    // temporary stop has been returned.
    const uint16_t freeBefore = g_RouteStore.freeHead;

    c.RunRouteStop();

    int32_t fishSold = 0, grainBought = 0;
    for (uint16_t i : m) {
        fishSold += 8000 - g_FleetManager.ships[i].cargo[GOOD_FISH];
        grainBought += g_FleetManager.ships[i].cargo[GOOD_GRAIN];
    }
    // The members work through one shared amount in chain order. Of 3 x 8000 fish, the first ship
    // sells 8000, the second the remaining 4000 and the third none.
    EXPECT_EQ(fishSold, 12000);   // the stop's amount, not three times it
    EXPECT_EQ(grainBought, 6000); // likewise
    EXPECT_EQ(g_FleetManager.ships[m[0]].cargo[GOOD_FISH], 0);
    EXPECT_EQ(g_FleetManager.ships[m[1]].cargo[GOOD_FISH], 4000);
    EXPECT_EQ(g_FleetManager.ships[m[1]].captain, SHIP_NONE); // the lent captain went back
    EXPECT_EQ(l.captain, leaderCaptain);
    // The report for the circuit, with the convoy's sum.
    ASSERT_FALSE(g_MessageQueue.posted.empty());
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.type, BRIEFSINN_MELDUNG_AUTOHANDEL);
    // The top bit is added to the leader's name index in the convoy's report.
    EXPECT_EQ(letter.U16(8), l.nameIndex | 0x8000);
    EXPECT_NE(static_cast<int32_t>(letter.U32(12)), 0);
    // The balances are reset once they are reported, or the next circuit would count them again.
    for (uint16_t i : m)
        EXPECT_EQ(g_FleetManager.ships[i].tradeBalance, 0);
    // The stop R is untouched, the temporary copy is back on the free list.
    EXPECT_EQ(g_RouteStore.stops[a].amount[GOOD_FISH], 12000);
    EXPECT_EQ(g_RouteStore.freeHead, freeBefore);
    // On to the next stop, where the grain is wanted.
    EXPECT_EQ(l.routeStop, b);
    EXPECT_EQ(l.destinationTown, 4);
    EXPECT_EQ(c.state, SHIP_WAITING);
}

TEST_F(ConvoyVoyageTest, RouteStopExhaustedRingAsksTheOwner) {
    std::vector<uint16_t> m;
    CConvoy& c = Convoy(0, 1, 2, &m);
    CShip& l = g_FleetManager.ships[m[0]];
    const uint16_t a = g_RouteStore.AllocStop();
    const uint16_t b = g_RouteStore.AllocStop();
    g_RouteStore.stops[a].town = 1;
    g_RouteStore.stops[a].next = b;
    g_RouteStore.stops[b].town = 4;
    g_RouteStore.stops[b].next = a;
    // The other stop of the ring cannot be reached and the present one has no trade set, so no
    // stop is left to go to. The route is switched off but the leader keeps its stop, and the
    // owner is asked.
    g_World.towns[4].flags |= kFrozen;
    l.routeStop = a;
    l.routeFlags = SHIPROUTE_ACTIVE;
    c.RunRouteStop();
    EXPECT_EQ(l.routeStop, a);
    EXPECT_EQ(l.routeFlags & SHIPROUTE_ACTIVE, 0);
    EXPECT_EQ(g_Session.interruptions[0].kind, VOYAGE_ASK_ROUTE_EXHAUSTED);
}

TEST_F(ConvoyVoyageTest, AStopWhosePurchaseWaitsForItsPriceKeepsTheConvoyThere) {
    std::vector<uint16_t> m;
    CConvoy& c = Convoy(0, 1, 2, &m);
    CShip& l = g_FleetManager.ships[m[0]];
    // Town 1 buys grain at no more than 1 a load, which no market asks; town 4 is frozen in.
    const uint16_t a = g_RouteStore.AllocStop();
    const uint16_t b = g_RouteStore.AllocStop();
    AutoRouteStop& sa = g_RouteStore.stops[a];
    sa.town = 1;
    sa.flags = ROUTESTOP_FIRST;
    sa.next = b;
    // A negative price is the highest price to pay, here 1. The order stays unfilled, and this is
    // what separates the case from the exhausted ring above.
    sa.price[GOOD_GRAIN] = -1;
    sa.amount[GOOD_GRAIN] = 6000;
    g_RouteStore.stops[b].town = 4;
    g_RouteStore.stops[b].next = a;
    g_World.towns[4].flags |= kFrozen;
    l.routeStop = a;
    l.routeFlags = SHIPROUTE_ACTIVE;
    // Arriving from the other stop makes this visit the end of a circuit, which is why the first
    // call posts a report.
    l.lastTown = 4;
    g_World.merchants[0].cash = 1000000;
    const size_t before = g_MessageQueue.posted.size();

    c.RunRouteStop();
    EXPECT_NE(l.routeFlags & SHIPROUTE_ACTIVE, 0) << "the route ended though its stop still has work";
    EXPECT_EQ(l.routeStop, a);
    EXPECT_EQ(c.state, SHIP_WAITING);
    EXPECT_EQ(l.destinationTown, 1);
    EXPECT_EQ(c.toTown, 1);
    // The wait is at least 256 ticks, which is one day, before the stop is tried again.
    EXPECT_GE(l.stateCounter, 256);
    EXPECT_NE(g_Session.interruptions[0].kind, VOYAGE_ASK_ROUTE_EXHAUSTED);
    const size_t reports = g_MessageQueue.posted.size();
    EXPECT_EQ(reports, before + 1) << "the arrival reports its circuit";

    // Trading there again after the wait reports nothing: no circuit was made.
    c.state = SHIP_IDLE;
    l.state = SHIP_IDLE;
    c.RunRouteStop();
    EXPECT_NE(l.routeFlags & SHIPROUTE_ACTIVE, 0);
    EXPECT_EQ(g_MessageQueue.posted.size(), reports);
}

TEST_F(ConvoyVoyageTest, ComputerMerchantsConsiderExpeditionsOnTheHostOnly) {
    std::vector<uint16_t> m;
    CConvoy& c = Convoy(1, 1, 2, &m);
    // Bit 2 of kind is the mark that the call takes away. It is cleared for a computer merchant
    // even though local player 1 is not the host, so the mark does not linger on the other
    // machines.
    c.kind |= 2;
    g_Session.localPlayerId = 1;
    c.ConsiderExpedition();
    EXPECT_EQ(c.kind & 2, 0);
    CConvoy& h = Convoy(0, 1, 1);
    h.kind |= 2;
    h.ConsiderExpedition();
    EXPECT_EQ(h.kind & 2, 2); // a human's convoy is left alone
}

TEST_F(ConvoyVoyageTest, AComputerExpeditionReachesItsOwnConvoy) {
    // Two convoys, so a command that names the wrong one shows.
    Convoy(1, 1, 2);
    CConvoy& c = Convoy(1, 1, 2);
    // Distance from the start of the convoy array, which is the index that the commands must
    // carry.
    const uint16_t ci = static_cast<uint16_t>(&c - &g_FleetManager.convoys[0]);
    g_Session.localPlayerId = 0;
    // Empties the outgoing commands so that the count below covers this call alone.
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    c.ConsiderExpedition();
    std::vector<GameCommand> posted;
    for (uint32_t i = 0; i < g_Session.outgoing.count; ++i)
        posted.push_back(g_Session.outgoing.commands[i]);
    // One command starts the expedition and four give its waypoints, in that order.
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted[0].type, CMD_START_EXPEDITION);
    EXPECT_EQ(posted[0].GetU16(8), ci);
    // The byte varies from run to run within 20 to 51, so the test checks its bounds and not a
    // value.
    EXPECT_GE(posted[0].GetByte(12), 20);
    EXPECT_LE(posted[0].GetByte(12), 51);
    for (uint16_t slot = 0; slot < 4; ++slot) {
        const GameCommand& w = posted[1 + slot];
        EXPECT_EQ(w.type, CMD_EXPEDITION_WAYPOINT);
        // A waypoint has the convoy index at offset 4, followed by the slot from 0 to 3, while the
        // start command has the index at offset 8.
        EXPECT_EQ(w.GetU16(4), ci);
        EXPECT_EQ(w.GetU16(6), slot);
        EXPECT_EQ(w.GetByte(12), 3);
    }
    // The session is global, so the commands are removed again and later tests begin with an empty
    // chain.
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
}
} // namespace
