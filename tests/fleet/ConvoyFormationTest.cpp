/*
 * Exercises the life of a convoy in the global fleet manager: launching, joining, leaving,
 * dissolving, freeing and the listing and spawning of convoys. Tests build ships with PortShip,
 * gather them with Form and then often write states, counters or routes straight into the records
 * to reach the case they need before calling the operation under test. Members reads a convoy's
 * chain back, and ExpectEveryShipOnce checks that the port list, the sea list and the convoy
 * chains still agree with each ship's own link. Table-driven tests reset the fleet and the tracked
 * ships between cases, since indexes start afresh.
 */
#include <gtest/gtest.h>

#include <map>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "world/Merchant.h"

namespace {
// Fleet, world, event queue and message queue are globals shared by all tests in the program, so
// SetUp builds the world anew and TearDown empties the fleet and both queues. A test that changes
// another global has to restore it itself, as the nudging test does with the town map table.
class ConvoyFormationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        const uint32_t n = g_World.GetTownCount();
        // The trailing parentheses zero the table, so two towns are 0 apart until a test calls
        // SetDistance.
        g_World.distances.reset(new uint8_t[n * n]());
        g_MessageQueue.Reset();
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
    }

    void SetDistance(uint32_t a, uint32_t b, uint8_t d) {
        const uint32_t n = g_World.GetTownCount();
        // The table is a square stored row by row, so both mirrored cells are written; the
        // distance then reads the same whichever town is the start.
        g_World.distances[a * n + b] = g_World.distances[b * n + a] = d;
    }

    // A ship lying in the town's port list, fit to lead a convoy unless told otherwise.
    uint16_t PortShip(uint8_t owner, uint8_t town, bool fit = true, uint8_t type = 1) {
        uint16_t i;
        // CreateShip hands the new index back through i, so the record can be looked up only after
        // the call. The new ship goes to the head of the town's port list, which is why the tests
        // expect the latest ship at position 0.
        fm.CreateShip(i, town, SHIPKIND_IN_PORT);
        CShip& s = fm.ships[i];
        s.owner = owner;
        s.type = type;
        s.capacity = 20000;
        s.maxCondition = s.condition = 1000;
        s.crew = 30;
        // An unfit ship has neither weapons nor a captain. It cannot launch a convoy, but it can
        // still join one, which the joining tests rely on.
        s.weaponStrength = fit ? 80 : 0;
        s.captain = fit ? fm.CreatePirate(0) : SHIP_NONE;
        s.lastTown = s.destinationTown = s.currentTown = town;
        // ExpectEveryShipOnce checks only the ships recorded here; those made directly with
        // CreateShip or by SpawnEventConvoy are not covered.
        tracked.push_back(i);
        return i;
    }

    // Launches the leader towards `to` and lets the joiners in; the convoy's index.
    uint16_t Form(uint16_t leader, uint8_t to, const std::vector<uint16_t>& joiners) {
        fm.LaunchShip(leader, false, 0, to);
        const uint16_t ci = fm.ships[leader].convoy;
        // An index beyond the capacity means that the launch was refused. This is an EXPECT
        // because a function that returns a value cannot use the fatal ASSERT form.
        EXPECT_LT(ci, fm.convoyCapacity);
        // Each joiner goes to the front of the chain, so joiners {a, b} read back as b, a, leader.
        // A refused joiner passes silently here; tests that need it aboard check the members
        // themselves.
        for (uint16_t j : joiners)
            fm.AddShipToConvoyOf(leader, j);
        return ci;
    }

    std::vector<uint16_t> Members(uint16_t ci) const {
        std::vector<uint16_t> out;
        // Any index not below shipCapacity ends the chain, the "none" value included. The limit of
        // 200 stops the walk if a damaged chain runs in a circle.
        for (uint16_t s = fm.convoys[ci].firstShip; s < fm.shipCapacity && out.size() < 200;
             s = fm.ships[s].next)
            out.push_back(s);
        return out;
    }

    // Every tracked ship lies in exactly one place: the port list, the sea list or the chain
    // of the convoy its link names.
    void ExpectEveryShipOnce() {
        // Counts how often a ship turns up across all lists. A ship found nowhere reads as 0 and
        // one linked twice as 2, so both fail the check for exactly 1.
        std::map<uint16_t, int> seen;
        std::map<uint16_t, uint16_t> inConvoy;
        auto walk = [&](uint16_t head) {
            int n = 0;
            // The limit of 1000 ends the walk on a circular list; its ships are then counted more
            // than once, so the fault shows up as a failed count and not as a hang.
            for (uint16_t s = head; s < fm.shipCapacity && n < 1000; s = fm.ships[s].next, ++n)
                ++seen[s];
        };
        walk(fm.portShipsHead);
        walk(fm.seaShipsHead);
        for (uint16_t ci = 0; ci < fm.convoyCapacity; ++ci) {
            // 255 marks a freed record and 0xFFFF one that has not been handed out yet. Neither
            // has a chain worth following.
            if (fm.convoys[ci].state == 255 || fm.convoys[ci].state == 0xFFFF) continue;
            for (uint16_t s : Members(ci)) {
                ++seen[s];
                inConvoy[s] = ci;
            }
        }
        for (uint16_t s : tracked) {
            // A freed ship belongs to no list, so it is left out of the count.
            if (fm.ships[s].state == SHIP_FREE) continue;
            EXPECT_EQ(seen[s], 1) << "ship " << s;
            const auto it = inConvoy.find(s);
            // The link is checked in both directions: a ship in a chain must name that convoy, and
            // a ship in no chain must name none.
            EXPECT_EQ(fm.ships[s].convoy, it == inConvoy.end() ? SHIP_NONE : it->second) << "ship " << s;
        }
    }

    // Refers to the global manager itself, not a copy, so a Reset through it empties the fleet
    // that the world code sees too.
    CFleetManager& fm = g_FleetManager;
    std::vector<uint16_t> tracked;
    TempDir dir;
};

// Runs LaunchShip over refused and accepted launches. Staying, or naming the ship's own town 2,
// gives kind 3 and drops the waiting time, so "stays" ends with counter 0 despite its 3 days.
// Otherwise a waiting day counts 256: 2 days give 512, while 300 days would give 76800, which does
// not fit 16 bits and is held at 0xFFFF.
TEST_F(ConvoyFormationTest, LaunchingNeedsALeaderInPortOutsideAnyConvoy) {
    struct Case {
        const char* name;
        bool fit;
        uint16_t state;
        bool stay;
        uint8_t to;
        uint16_t waitDays;
        bool launched;
        uint16_t kind;
        uint8_t destination;
        uint16_t counter;
    } cases[] = {
        {"no captain", false, 0, false, 4, 0, false, 0, 0, 0},
        {"entering", true, 3, false, 4, 0, false, 0, 0, 0},
        {"stays", true, 0, true, 4, 3, true, 3, 2, 0},
        {"waits two days", true, 1, false, 4, 2, true, 0, 4, 512},
        {"sails to its own town", true, 0, false, 2, 0, true, 3, 2, 0},
        {"waits past the counter", true, 0, false, 4, 300, true, 0, 4, 0xFFFF},
    };
    for (const Case& k : cases) {
        fm.Reset(0, 0);
        tracked.clear();
        // A second ship made first lies behind the one under test. Once that one has left the port
        // list, this ship must move up to position 0, which shows that the list was relinked
        // properly.
        const uint16_t other = PortShip(1, 2);
        const uint16_t s = PortShip(1, 2, k.fit);
        fm.ships[s].state = k.state;
        fm.LaunchShip(s, k.stay, k.waitDays, k.to);
        const CShip& sh = fm.ships[s];
        if (!k.launched) {
            EXPECT_EQ(sh.convoy, SHIP_NONE) << k.name;
            EXPECT_EQ(sh.state, k.state) << k.name;
            // A refused launch must leave the ship where it was, still at the head of the port
            // list.
            EXPECT_EQ(ListPosition(fm.portShipsHead, s), 0) << k.name;
            continue;
        }
        ASSERT_LT(sh.convoy, fm.convoyCapacity) << k.name;
        const CConvoy& c = fm.convoys[sh.convoy];
        EXPECT_EQ(fm.activeConvoysHead, sh.convoy) << k.name;
        EXPECT_EQ(Members(sh.convoy), std::vector<uint16_t>{s}) << k.name;
        EXPECT_EQ(c.leader, s);
        EXPECT_EQ(c.kind, k.kind) << k.name;
        EXPECT_EQ(c.state, SHIP_WAITING);
        EXPECT_EQ(c.eventId, 0xFFFF);
        EXPECT_EQ(c.toTown, k.destination) << k.name;
        EXPECT_EQ(sh.destinationTown, k.destination) << k.name;
        EXPECT_EQ(sh.stateCounter, k.counter) << k.name;
        EXPECT_EQ(sh.lastTown, 2);
        EXPECT_EQ(ListPosition(fm.portShipsHead, s), -1) << k.name;
        EXPECT_EQ(ListPosition(fm.portShipsHead, other), 0) << k.name;
        ExpectEveryShipOnce();
        // A ship already in a convoy cannot be launched a second time.
        const uint16_t ci = sh.convoy;
        // The launch left the ship waiting with its convoy. Setting it back to idle leaves the
        // convoy link as the ground for refusing the second launch.
        fm.ships[s].state = SHIP_IDLE;
        fm.LaunchShip(s, k.stay, k.waitDays, k.to);
        EXPECT_EQ(fm.ships[s].convoy, ci);
        EXPECT_EQ(fm.activeConvoysHead, ci);
    }
}

// Convoy records come from a free list that works as a stack and grows by 32 when empty. The 33rd
// creation therefore raises the capacity from 32 to 64 and receives index 32, leaving 33 as the
// next unused record.
TEST_F(ConvoyFormationTest, RecordsGrowByThirtyTwoAndComeBackLastFreedFirst) {
    std::vector<uint16_t> made;
    for (int i = 0; i < 33; ++i) {
        uint16_t s;
        fm.CreateShip(s, 1, SHIPKIND_OWNERLESS);
        // CreateConvoy overwrites the head it is given with the new index, so the old head is
        // saved first to check that the new record points to it.
        const uint16_t before = fm.activeConvoysHead;
        CConvoy* c = fm.CreateConvoy(fm.activeConvoysHead, s);
        ASSERT_NE(c, nullptr);
        made.push_back(fm.activeConvoysHead);
        EXPECT_EQ(c->next, before);
        EXPECT_EQ(fm.ships[s].convoy, made.back());
        EXPECT_EQ(c->stateCounter, 256);
        EXPECT_EQ(c->state, SHIP_PIRATE);
        EXPECT_EQ(c->kind, CONVOY_KIND_PRIVATE);
    }
    EXPECT_EQ(fm.convoyCapacity, 64);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(made[i], i); // a growth hands out its records in ascending order
    // Record 40 exists since the growth but has not been handed out, so it still holds 0xFFFF and
    // not the 255 of a freed record.
    EXPECT_EQ(fm.convoys[40].state, 0xFFFF);

    const uint16_t ship5 = fm.convoys[5].firstShip;
    fm.FreeConvoy(5);
    fm.FreeConvoy(9);
    // Were record 9 linked twice, it would come back for two creations in a row. The order
    // expected below is 9, then 5, then the untouched 33.
    fm.FreeConvoy(9); // a second free must not link the record twice
    EXPECT_EQ(fm.convoys[5].state, 255);
    EXPECT_EQ(fm.ships[ship5].state, SHIP_FREE); // its ships went with it
    EXPECT_EQ(fm.CountConvoyShips(5), 0u);
    uint16_t s;
    fm.CreateShip(s, 1, SHIPKIND_OWNERLESS);
    fm.CreateConvoy(fm.activeConvoysHead, s);
    EXPECT_EQ(fm.activeConvoysHead, 9);
    fm.CreateShip(s, 1, SHIPKIND_OWNERLESS);
    fm.CreateConvoy(fm.activeConvoysHead, s);
    EXPECT_EQ(fm.activeConvoysHead, 5);
    fm.CreateShip(s, 1, SHIPKIND_OWNERLESS);
    fm.CreateConvoy(fm.activeConvoysHead, s);
    EXPECT_EQ(fm.activeConvoysHead, 33);
    int active = 0;
    for (uint16_t ci = fm.activeConvoysHead; ci < fm.convoyCapacity && active < 100; ci = fm.convoys[ci].next)
        ++active;
    // 33 convoys made, 2 freed and 3 made again leave 34. The limit of 100 in the loop keeps a
    // circular list from hanging the test.
    EXPECT_EQ(active, 34);
}

// Each case changes the convoy or the joiner and states whether AddShipToConvoyOf lets it in. For
// type 1 the limits lie at 8 crew and at a fifth of the full condition: 200 of 1000 passes and 199
// does not. The owner's own ship gets in even with no crew and condition 0. A refusal must leave
// the joiner's state and the chain as they were.
TEST_F(ConvoyFormationTest, JoinersMustSuitTheConvoy) {
    struct Case {
        const char* name;
        uint16_t kind;
        uint8_t joinerOwner;
        uint8_t joinerType;
        uint8_t joinerTown;
        uint16_t joinerState;
        uint16_t joinerCounter;
        uint16_t crew;
        int32_t condition;
        uint32_t destinationFlags;
        bool joins;
    } cases[] = {
        {"another owner", 0, 2, 1, 2, 0, 0, 8, 1000, 0, true},
        {"private, another owner", 2, 2, 1, 2, 0, 0, 8, 1000, 0, false},
        {"private, the owner", 2, 1, 1, 2, 0, 0, 0, 0, 0, true},
        {"short of crew", 0, 2, 1, 2, 0, 0, 7, 1000, 0, false},
        {"too damaged", 0, 2, 1, 2, 0, 0, 8, 199, 0, false},
        {"a fifth of its condition", 0, 2, 1, 2, 0, 0, 8, 200, 0, true},
        {"unescorted", 16, 2, 1, 2, 0, 0, 8, 1000, 0, false},
        {"small only, a cog", 4, 2, 2, 2, 0, 0, 10, 1000, 0, false},
        {"elsewhere", 0, 2, 1, 3, 0, 0, 8, 1000, 0, false},
        {"a hulk for a small harbour", 0, 2, 3, 2, 0, 0, 12, 1000, 1, false},
        {"a crayer for a small harbour", 0, 2, 1, 2, 0, 0, 8, 1000, 1, true},
        {"leaving", 0, 2, 1, 2, 2, 0, 8, 1000, 0, false},
        {"waiting longer", 0, 2, 1, 2, 1, 600, 8, 1000, 0, false},
        {"waiting shorter", 0, 2, 1, 2, 1, 100, 8, 1000, 0, true},
    };
    for (const Case& k : cases) {
        fm.Reset(0, 0);
        tracked.clear();
        // Written in each case, zeros included, so that the harbour flag of one case cannot decide
        // the next.
        g_World.GetTown(4)->flags = k.destinationFlags;
        const uint16_t leader = PortShip(1, 2);
        const uint16_t ci = Form(leader, 4, {});
        // Kind and counter are set once the convoy exists, because LaunchShip fills both in. With
        // the counter at 512, a joiner still waiting for 600 is turned away and one waiting for
        // 100 is taken.
        fm.convoys[ci].kind = k.kind;
        fm.ships[leader].stateCounter = fm.convoys[ci].stateCounter = 512;
        const uint16_t j = PortShip(k.joinerOwner, k.joinerTown, false, k.joinerType);
        CShip& js = fm.ships[j];
        js.state = k.joinerState;
        js.stateCounter = k.joinerCounter;
        js.crew = k.crew;
        js.condition = k.condition;
        // A value other than zero, so that the check after joining can tell that the route was
        // really cleared.
        js.routeFlags = 3;
        fm.AddShipToConvoyOf(leader, j);
        if (k.joins) {
            EXPECT_EQ(Members(ci), (std::vector<uint16_t>{j, leader})) << k.name;
            EXPECT_EQ(js.routeFlags, 0) << k.name;
            EXPECT_EQ(js.state, SHIP_WAITING) << k.name;
            EXPECT_EQ(fm.convoys[ci].changeMarks, 0xFFFFFFFFu) << k.name;
        } else {
            EXPECT_EQ(Members(ci), std::vector<uint16_t>{leader}) << k.name;
            EXPECT_EQ(js.convoy, SHIP_NONE) << k.name;
            EXPECT_EQ(js.state, k.joinerState) << k.name;
        }
        ExpectEveryShipOnce();
    }
}

// Joining a mission convoy also edits the event behind it. The eight bytes from offset 8 list the
// called merchants, with 255 for an empty place; the joiner's owner is struck out there.
TEST_F(ConvoyFormationTest, JoiningAGatheringMissionStrikesTheMerchantOffTheCalledList) {
    uint16_t slot;
    ScheduledEvent* e = g_EventQueue.Schedule(5000, EREIGNIS_BLOCKADE, &slot);
    ASSERT_NE(e, nullptr);
    e->SetU8(20, 2);
    e->SetU8(21, 2);
    // Merchant 1 is entered at places 2 and 5, so the test can tell striking out one entry from
    // striking out all of them.
    for (size_t i = 0; i < 8; ++i)
        e->SetU8(8 + i, i == 2 || i == 5 ? 1 : 255);
    const uint16_t ci = fm.SpawnEventConvoy(2, slot, 0, 0);
    ASSERT_LT(ci, fm.convoyCapacity);
    const uint16_t leader = fm.convoys[ci].firstShip;
    const uint16_t j = PortShip(1, 2, false);
    // A stray value that joining must replace with the convoy's own counter, which is 0 here.
    fm.ships[j].stateCounter = 9;
    fm.AddShipToConvoyOf(leader, j);
    ASSERT_EQ(fm.ships[j].convoy, ci);
    EXPECT_EQ(fm.ships[j].stateCounter, 0);
    EXPECT_EQ(fm.ships[j].state, SHIP_HARBOUR_OUT_MISSION);
    const ScheduledEvent* after = g_EventQueue.GetEvent(slot);
    EXPECT_EQ(after->U8(8 + 2), 255);
    EXPECT_EQ(after->U8(8 + 5), 1); // only the first place
}

// A ship dropped from a convoy that is leaving harbour has to sail back the way it has come. Of
// the 64 steps out, a counter of 20 leaves 44 for the return; at 70 the result is held at 0 and
// does not go negative. If the convoy is already entering (state 3), the ship keeps the counter as
// it is.
TEST_F(ConvoyFormationTest, AShipLeavingTheHarbourTurnsBack) {
    struct Case {
        uint16_t convoyState;
        uint16_t counter;
        uint16_t backCounter;
    } cases[] = {{2, 20, 44}, {2, 0, 64}, {2, 64, 0}, {2, 70, 0}, {3, 20, 20}};
    for (const Case& k : cases) {
        fm.Reset(0, 0);
        tracked.clear();
        const uint16_t leader = PortShip(1, 2), a = PortShip(2, 2), b = PortShip(1, 2);
        const uint16_t ci = Form(leader, 4, {a, b});
        CConvoy& c = fm.convoys[ci];
        c.state = k.convoyState;
        c.stateCounter = k.counter;
        fm.RemoveShipFromConvoy(a);
        EXPECT_EQ(fm.ships[a].state, SHIP_ENTERING) << k.counter;
        EXPECT_EQ(fm.ships[a].stateCounter, k.backCounter) << k.counter;
        // The ship's target goes back from the convoy's destination, town 4, to the harbour it was
        // leaving.
        EXPECT_EQ(fm.ships[a].destinationTown, 2);
        EXPECT_EQ(fm.ships[a].lastTown, 2);
        EXPECT_EQ(fm.portShipsHead, a);
        EXPECT_EQ(Members(ci), (std::vector<uint16_t>{b, leader}));
        EXPECT_TRUE(c.changeMarks & 0x4000);
        ExpectEveryShipOnce();
    }
}

// Inside the harbour a ship taken out keeps the convoy's state, except that state 5 turns into 0.
// Its counter starts again at 0 and does not take over the convoy's 30.
TEST_F(ConvoyFormationTest, AShipLeavingInPortStaysInTheTown) {
    struct Case {
        uint16_t convoyState;
        uint16_t shipState;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 0}};
    for (const Case& k : cases) {
        fm.Reset(0, 0);
        tracked.clear();
        const uint16_t leader = PortShip(1, 2), a = PortShip(2, 2);
        const uint16_t ci = Form(leader, 4, {a});
        CConvoy& c = fm.convoys[ci];
        c.state = k.convoyState;
        c.stateCounter = 30;
        // PortShip gave this ship a captain. He is removed while the privateer mark is set, so
        // that RemoveShipFromConvoy has to clear the mark.
        fm.ships[a].captain = SHIP_NONE;
        fm.ships[a].privateer = 1;
        fm.RemoveShipFromConvoy(a);
        const CShip& s = fm.ships[a];
        EXPECT_EQ(s.state, k.shipState) << k.convoyState;
        EXPECT_EQ(s.stateCounter, 0);
        EXPECT_EQ(s.privateer, 0); // no captain, no letter of marque
        EXPECT_EQ(s.lastTown, 2);
        EXPECT_EQ(s.destinationTown, 2);
        EXPECT_EQ(fm.portShipsHead, a);
        EXPECT_EQ(Members(ci), std::vector<uint16_t>{leader});
        ExpectEveryShipOnce();
    }
}

// Removing the leader empties the convoy, and what becomes of the ships depends on where it was.
// At sea all three go to the sea list with no current town. In the harbour the leader carries on
// in the convoy's state towards town 4, while the others enter the port again.
TEST_F(ConvoyFormationTest, WhenTheLeaderLeavesTheWholeConvoyBreaksUp) {
    for (uint16_t state : {SHIP_LEAVING, SHIP_ENTERING, SHIP_AT_SEA}) {
        fm.Reset(0, 0);
        tracked.clear();
        const uint16_t leader = PortShip(1, 2), a = PortShip(2, 2), b = PortShip(1, 2);
        const uint16_t ci = Form(leader, 4, {a, b});
        CConvoy& c = fm.convoys[ci];
        c.state = state;
        c.stateCounter = 10;
        fm.RemoveShipFromConvoy(leader);
        EXPECT_TRUE(Members(ci).empty()) << state;
        ExpectEveryShipOnce();
        if (state == SHIP_AT_SEA) {
            for (uint16_t s : {leader, a, b}) {
                EXPECT_EQ(fm.ships[s].state, SHIP_AT_SEA);
                EXPECT_EQ(fm.ships[s].currentTown, TOWN_NONE);
                EXPECT_GE(ListPosition(fm.seaShipsHead, s), 0);
            }
            EXPECT_EQ(fm.ships[a].currentSpeed, 0);
        } else {
            EXPECT_EQ(fm.ships[leader].state, state);
            EXPECT_EQ(fm.ships[leader].destinationTown, 4);
            EXPECT_GE(ListPosition(fm.portShipsHead, leader), 0);
            for (uint16_t s : {a, b})
                EXPECT_EQ(fm.ships[s].state, SHIP_ENTERING) << state;
        }
    }
}

// RemoveShipFromConvoy does nothing in these states. As no ship ever leaves, one convoy serves for
// the whole loop.
TEST_F(ConvoyFormationTest, ShipsInOtherStatesStayInTheConvoy) {
    const uint16_t leader = PortShip(1, 2), a = PortShip(2, 2);
    const uint16_t ci = Form(leader, 4, {a});
    for (uint16_t state : {6, 9, 10, 19, 20, 22}) {
        fm.convoys[ci].state = state;
        fm.RemoveShipFromConvoy(a);
        EXPECT_EQ(fm.ships[a].convoy, ci) << state;
        EXPECT_EQ(Members(ci).size(), 2u) << state;
    }
}

// DissolveConvoy charges each other merchant with ships in the convoy and pays the sum to the
// leader's owner. The fee is the whole-number square root of the cargo value times r, divided by
// 100 and rounded up, then times 10. For 5000 the root is 70, and (700 + 99) / 100 = 7 gives 70.
// The owner's second ship pays nothing.
TEST_F(ConvoyFormationTest, EscortedMerchantsPayTheOwnerAtTheDestination) {
    SetDistance(0, 3, 5); // r = 10
    CMerchant& owner = *g_World.GetMerchant(0);
    CMerchant& p1 = *g_World.GetMerchant(1);
    CMerchant& p2 = *g_World.GetMerchant(2);
    const int32_t cash0 = owner.cash, cash1 = p1.cash, cash2 = p2.cash;
    const uint16_t leader = PortShip(0, 3), own = PortShip(0, 3);
    const uint16_t e1 = PortShip(1, 3), e2 = PortShip(2, 3), e3 = PortShip(1, 3);
    fm.ships[e2].cargoValue = 5000;
    fm.ships[e3].cargoValue = 40; // counts as 100
    fm.ships[leader].nameIndex = 321;
    const uint16_t ci = Form(leader, 4, {own, e1, e2, e3});
    ASSERT_EQ(Members(ci).size(), 5u);
    // The convoy has come from town 0 and broken up in its destination.
    for (uint16_t s : Members(ci)) {
        fm.ships[s].lastTown = 0;
        fm.ships[s].destinationTown = 3;
        fm.ships[s].state = SHIP_IDLE;
    }
    // Keep this order: the members' routes are written by hand first, then RecalcSpeed runs on the
    // convoy, and only then is it dissolved.
    fm.convoys[ci].RecalcSpeed();
    // Drops the letters posted while the convoy was forming, so that only those from
    // DissolveConvoy are examined.
    g_MessageQueue.posted.clear();
    fm.DissolveConvoy(ci);

    // p1: w = 100 + 100 -> ((14 * 10 + 99) / 100) * 10 = 20; p2: w = 5000 -> 70.
    EXPECT_EQ(p1.cash, cash1 - 20);
    EXPECT_EQ(p2.cash, cash2 - 70);
    EXPECT_EQ(owner.cash, cash0 + 90);
    EXPECT_EQ(owner.totalPaymentsReceived, 90);
    EXPECT_EQ(p2.totalMiscExpenses, 70);
    // The convoy record goes to the head of the free list but its ships live on in town 3, unlike
    // with FreeConvoy, which frees the ships as well.
    EXPECT_EQ(fm.convoys[ci].state, 255);
    EXPECT_EQ(fm.freeConvoyHead, ci);
    for (uint16_t s : {leader, own, e1, e2, e3}) {
        EXPECT_NE(fm.ships[s].state, SHIP_FREE);
        EXPECT_EQ(fm.ships[s].currentTown, 3);
    }
    ExpectEveryShipOnce();

    std::map<int32_t, PlayerMessage> letters;
    // Keyed by recipient, so a size of 3 means that three different merchants were written to: the
    // owner about his reward and the two others about their fees.
    for (const PostedMessage& m : g_MessageQueue.posted)
        if (m.letter.type == BRIEFSINN_KONVOI_BEZAHLT || m.letter.type == BRIEFSINN_KONVOI_PRAEMIE)
            letters[m.recipient] = m.letter;
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(letters[0].type, BRIEFSINN_KONVOI_PRAEMIE);
    EXPECT_EQ(letters[0].subject, 3);
    EXPECT_EQ(letters[0].U16(8), 90);
    EXPECT_EQ(letters[0].U16(14), 321);
    EXPECT_EQ(letters[1].type, BRIEFSINN_KONVOI_BEZAHLT);
    EXPECT_EQ(letters[1].U16(8), 20);
    EXPECT_EQ(letters[1].U8(12), owner.male ? 1 : 0);
    EXPECT_EQ(letters[1].U8(14), owner.familyName);
    EXPECT_EQ(letters[2].U16(8), 70);
}

// The letter has only 16 bits for the fee while the cash account takes the full sum. Here the root
// of 0x7FFFFFFF is 46340, which with r = 71 gives a fee of 329020; the letter shows 329020 - 5 *
// 65536 = 1340.
TEST_F(ConvoyFormationTest, AFeeLetterCarriesTheFeeModulo65536) {
    SetDistance(0, 3, 255); // r = 71
    const uint16_t leader = PortShip(0, 3), e = PortShip(1, 3);
    fm.ships[e].cargoValue = 0x7FFFFFFF;
    const uint16_t ci = Form(leader, 4, {e});
    for (uint16_t s : Members(ci)) {
        fm.ships[s].lastTown = 0;
        fm.ships[s].destinationTown = 3;
    }
    fm.convoys[ci].RecalcSpeed();
    const int32_t before = g_World.GetMerchant(1)->cash;
    g_MessageQueue.posted.clear();
    fm.DissolveConvoy(ci);
    const uint32_t fee = (46340u * 71u + 99u) / 100u * 10u;
    EXPECT_EQ(g_World.GetMerchant(1)->cash, before - static_cast<int32_t>(fee));
    bool found = false;
    for (const PostedMessage& m : g_MessageQueue.posted)
        if (m.letter.type == BRIEFSINN_KONVOI_BEZAHLT) {
            EXPECT_EQ(m.letter.U16(8), fee % 65536);
            found = true;
        }
    EXPECT_TRUE(found);
}

// A fee needs a real voyage that ended at its destination, in a convoy that is not private. The
// ships lie in town 3, so a destination of 4 counts as not arrived. The convoy is dissolved in
// every case, fee or not.
TEST_F(ConvoyFormationTest, NoFeeWithoutAVoyageOrForAPrivateConvoy) {
    struct Case {
        const char* name;
        uint8_t from;
        uint8_t to;
        uint16_t kind;
    } cases[] = {
        {"back where it started", 3, 3, 0},
        {"not at its destination", 0, 4, 0},
        {"private", 0, 3, CONVOY_KIND_PRIVATE},
    };
    for (const Case& k : cases) {
        fm.Reset(0, 0);
        tracked.clear();
        // A distance other than zero, so that a missing fee comes from the case itself and not
        // from a voyage of no length.
        SetDistance(0, 3, 50);
        const uint16_t leader = PortShip(0, 3), e = PortShip(1, 3);
        const uint16_t ci = Form(leader, 4, {e});
        for (uint16_t s : Members(ci)) {
            fm.ships[s].lastTown = k.from;
            fm.ships[s].destinationTown = k.to;
        }
        fm.convoys[ci].RecalcSpeed();
        // Set only after Form, because a private convoy would have turned away the ship of
        // merchant 1.
        fm.convoys[ci].kind = k.kind;
        const int32_t before0 = g_World.GetMerchant(0)->cash, before1 = g_World.GetMerchant(1)->cash;
        fm.DissolveConvoy(ci);
        EXPECT_EQ(g_World.GetMerchant(0)->cash, before0) << k.name;
        EXPECT_EQ(g_World.GetMerchant(1)->cash, before1) << k.name;
        EXPECT_EQ(fm.convoys[ci].state, 255) << k.name;
        EXPECT_EQ(fm.ships[e].state, SHIP_WAITING) << k.name; // the state the convoy was in
        ExpectEveryShipOnce();
    }
}

// A parked convoy hangs in its town's list and not in the active one, so DissolveConvoy must
// unlink it from there. If the town does not list it, the call changes nothing.
TEST_F(ConvoyFormationTest, AParkedConvoyIsTakenOutOfItsTownFirst) {
    const uint16_t leader = PortShip(0, 3), a = PortShip(0, 3);
    const uint16_t ci = Form(leader, 3, {a});
    // Moves the convoy by hand from the active list to the town's: unlink, mark as parked, make it
    // the town's head and end the chain. Without the unlinking it would be in two lists that share
    // one next field.
    ASSERT_TRUE(fm.UnlinkConvoy(ci));
    fm.convoys[ci].state = SHIP_PARKED;
    CTown* town = g_World.GetTown(3);
    town->parkedConvoys = ci;
    fm.convoys[ci].next = 0xFFFF;
    fm.DissolveConvoy(ci);
    EXPECT_EQ(town->parkedConvoys, 0xFFFF);
    EXPECT_EQ(fm.activeConvoysHead, 0xFFFF);
    EXPECT_EQ(fm.convoys[ci].state, 255);
    ExpectEveryShipOnce();
    // A parked convoy its town does not list is left alone.
    const uint16_t b = PortShip(0, 3);
    const uint16_t c2 = Form(b, 4, {});
    fm.UnlinkConvoy(c2);
    fm.convoys[c2].state = SHIP_PARKED;
    fm.DissolveConvoy(c2);
    EXPECT_EQ(fm.convoys[c2].state, SHIP_PARKED);
    EXPECT_EQ(fm.ships[b].convoy, c2);
}

// SpawnEventConvoy picks the owners of a mission fleet. With League traders present, merchant 1
// with 9 ships comes before merchant 2 with 4; without them merchant 0 owns both ships. The timed
// kind starts with a counter of 2304, which is 9 * 256.
TEST_F(ConvoyFormationTest, MissionFleetsComeFromTheLargestLeagueTraders) {
    struct Case {
        const char* name;
        bool league;
        uint8_t twoShips;
        uint8_t timed;
        std::vector<uint8_t> owners; // chain order
    } cases[] = {
        {"no League trader", false, 1, 0, {0, 0}},
        {"two ships", true, 1, 0, {1, 2}},
        {"one ship, timed", true, 0, 1, {1}},
    };
    for (const Case& k : cases) {
        fm.Reset(0, 0);
        for (uint32_t t = 0; t < g_World.GetTownCount(); ++t)
            g_World.GetTown(t)->flags = 0;
        // Merchants 1 and 2 are computer traders; 1 has the most ships.
        for (uint8_t m : {1, 2}) {
            CMerchant* mm = g_World.GetMerchant(m);
            mm->aiKind = 1;
            mm->activeShips = m == 1 ? 9 : 4;
            // The reset has emptied the fleet, so an old first ship would point into records that
            // are handed out again. The owner chains therefore start out empty.
            mm->firstShip = SHIP_NONE;
            if (k.league) g_World.GetTown(mm->homeTown)->flags |= 0x40;
        }
        g_World.GetMerchant(0)->firstShip = SHIP_NONE;
        const uint16_t ci = fm.SpawnEventConvoy(5, 77, k.twoShips, k.timed);
        ASSERT_LT(ci, fm.convoyCapacity);
        const CConvoy& c = fm.convoys[ci];
        EXPECT_EQ(fm.activeConvoysHead, ci);
        EXPECT_EQ(c.eventId, 77);
        EXPECT_EQ(c.kind, CONVOY_KIND_MISSION);
        EXPECT_EQ(c.state, k.timed ? SHIP_MISSION_TIMED : SHIP_HARBOUR_OUT_MISSION);
        EXPECT_EQ(c.stateCounter, k.timed ? 2304 : 0);
        const std::vector<uint16_t> members = Members(ci);
        ASSERT_EQ(members.size(), k.owners.size()) << k.name;
        // A scratch ship outside the fleet takes the base condition for type 2, so the expected
        // maximum follows the town's own calculation plus 22400.
        CShip base{};
        const int32_t baseCondition = g_World.GetTown(5)->InitShipSize(base, 2);
        for (size_t i = 0; i < members.size(); ++i) {
            const CShip& s = fm.ships[members[i]];
            EXPECT_EQ(s.owner, k.owners[i]) << k.name;
            EXPECT_EQ(s.convoy, ci);
            EXPECT_EQ(s.type, 2);
            EXPECT_EQ(s.level, 2);
            EXPECT_EQ(s.maxCondition, baseCondition + 2800 * 8);
            EXPECT_EQ(s.condition, s.maxCondition);
            EXPECT_NE(fm.GetPerson(s.captain), nullptr);
            EXPECT_GT(s.crew, 0);
            EXPECT_EQ(s.state, c.state);
            // Naming an owner is not enough: the ship must also be reachable from that merchant's
            // own chain of ships.
            bool inOwnerChain = false;
            for (uint16_t o = g_World.GetMerchant(s.owner)->firstShip; o < fm.shipCapacity;
                 o = fm.ships[o].nextOfOwner)
                inOwnerChain = inOwnerChain || o == members[i];
            EXPECT_TRUE(inOwnerChain) << k.name;
        }
    }
}

// Entry 0 holds the number of convoys and the indexes follow it. The unlisted and the parked
// convoy are left out, while the one at sea is included.
TEST_F(ConvoyFormationTest, OpenConvoysAreListedForOtherMerchants) {
    const uint16_t a = PortShip(0, 1), b = PortShip(1, 1), c = PortShip(2, 1), d = PortShip(0, 1);
    const uint16_t ca = Form(a, 4, {}), cb = Form(b, 4, {}), cc = Form(c, 4, {}), cd = Form(d, 4, {});
    fm.convoys[cb].kind = CONVOY_KIND_UNLISTED;
    fm.convoys[cc].state = SHIP_AT_SEA;
    fm.convoys[cd].state = SHIP_PARKED;
    std::unique_ptr<uint16_t[]> list = fm.ListPlayerConvoys();
    ASSERT_NE(list, nullptr);
    // Fatal on purpose, since the entries below may be read only if the list really holds two.
    ASSERT_EQ(list[0], 2);
    EXPECT_EQ(list[1], cc); // in list order: the newest first
    EXPECT_EQ(list[2], ca);
}

// Positions are fixed-point with 16 fraction bits, so one unit is 0x10000. Sides run clockwise
// from 0, which moves a ship by (0, -1); 8 and 200 lie beyond the eight directions and both give
// (-1, 0).
TEST_F(ConvoyFormationTest, NudgingMovesEveryMemberOneUnitSeawards) {
    const uint16_t a = PortShip(0, 1), b = PortShip(0, 1);
    const uint16_t ci = Form(a, 4, {b});
    struct Case {
        uint8_t side;
        int32_t dx, dy;
    } cases[] = {{0, 0, -1}, {1, 1, -1}, {3, 1, 1}, {5, -1, 1}, {7, -1, -1}, {8, -1, 0}, {200, -1, 0}};
    for (const Case& k : cases) {
        townMapInfoTable[4].seaSide = k.side;
        // Read again for each case, because the moves add up over the loop and only the latest
        // step is compared.
        const int32_t x = fm.ships[b].posX, y = fm.ships[b].posY;
        fm.NudgeConvoy(ci, 4);
        EXPECT_EQ(fm.ships[b].posX - x, k.dx * 0x10000) << int(k.side);
        EXPECT_EQ(fm.ships[b].posY - y, k.dy * 0x10000) << int(k.side);
        EXPECT_EQ(fm.ships[a].posX, fm.ships[b].posX);
    }
    // The table is global and TearDown does not restore it. The loop uses only EXPECT checks, so a
    // failed one still lets the test reach this line.
    ResetTownMapInfoTable();
}
} // namespace
