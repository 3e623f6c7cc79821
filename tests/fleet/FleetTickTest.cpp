/*
 * Drives the fleet manager's tick by hand and checks where ships and convoys end up: their state,
 * their counter and the chain that holds them. The fixture builds a small world in globals; a test
 * makes ships with the helpers, sets the fields its scene needs, calls Run and reads the records
 * back by index. The port list, the sea list, the repair chain and a convoy's member chain all
 * link through the same `next` field, so a ship must leave one before it joins another. Table
 * tests call SetUp and TearDown again for each case, so that nothing carries over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "events/MessageQueue.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "fleet/FleetTestSupport.h"
#include "world/Town.h"

namespace {
constexpr uint8_t kHuman = 0;
constexpr uint8_t kComputer = 1;
// Lies beyond the merchant count, so MakeShip links such a ship into no owner chain.
constexpr uint8_t kNobody = 255;

// The list that holds a ship: MakeShip takes it as the place to put one, the case tables as the
// place to expect one.
enum class List { Port, Sea };

class FleetTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        // Sets merchant 1 apart from merchants 0 and 2. The tests of wrecks rely on it: a human's
        // lost ship is kept, a computer merchant's is deleted.
        g_World.GetMerchant(kComputer)->aiKind = 1;
        // This is tick 5122. The next multiple of 256 is 5376, the 254th tick run from here, so
        // runs of up to 65 ticks stay clear of it while those of 257 and 258 ticks pass it.
        g_World.tick = 256 * 20 + 2; // a day-change tick comes later, not in the first ticks
        g_MessageQueue.Clear();
    }
    // Also called at the end of each case in the table tests, and then once more by the test
    // framework, so it must bear being run twice in a row. The session is reset because the
    // docking test sets the local merchant.
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_MessageQueue.Clear();
    }
    // SetUpFleetWorld must run inside a TempDir. As a member it exists before SetUp and outlives
    // TearDown, and the repeated SetUp calls of a table test share it.
    TempDir dir;
    CFleetManager& fm = g_FleetManager;

    // A ship of the owner lying in town 1, linked into the owner's chain.
    uint16_t MakeShip(uint8_t owner, uint16_t state, List list = List::Port) {
        uint16_t i;
        CShip& s = *fm.CreateShip(i, 1, SHIPKIND_IN_PORT);
        s.type = 1;
        s.capacity = 40000;
        // A sound hull: at sea, a condition of zero or below makes the next tick treat the ship as
        // sunk.
        s.maxCondition = s.condition = 20000;
        s.crew = 20;
        s.morale = 1000;
        s.owner = owner;
        s.state = state;
        s.lastTown = s.destinationTown = 1;
        // An owner index past the merchant count gives a null pointer and skips the chain.
        // Otherwise the new ship goes to the front, before the owner's earlier ships.
        if (CMerchant* m = owner < g_World.merchantCount ? g_World.GetMerchant(owner) : nullptr) {
            s.nextOfOwner = m->firstShip;
            m->firstShip = i;
        }
        // The order matters: `next` still belongs to the port list until the ship is unlinked.
        // Overwriting it first would lead the port list into the sea list.
        if (list == List::Sea) {
            fm.UnlinkFromPortList(i);
            s.currentTown = 255;
            // Positions carry 16 fraction bits, so this is x = 150 exactly. It must be set before
            // InsertShipByX, which places the ship by its x.
            s.posX = 150 << 16;
            s.posY = 700 << 16;
            s.next = fm.seaShipsHead;
            fm.seaShipsHead = i;
            fm.InsertShipByX(i, SHIP_NONE);
        }
        return i;
    }

    // The clock moves before the call, so the ticks worked are tick + 1 to tick + n: from 5122,
    // Run(3) works 5123, 5124 and 5125.
    void Run(uint32_t ticks) {
        for (uint32_t n = 0; n < ticks; ++n) {
            ++g_World.tick;
            fm.Tick(g_World.tick);
        }
    }

    // Follows `nextOfOwner` until an index outside the ship array ends the chain. The limit of 200
    // steps stops the test from hanging on a chain that has become a ring. The owner must be a
    // real merchant, since the pointer is used unchecked; kNobody must not be passed.
    static bool InOwnerChain(uint8_t owner, uint16_t ship) {
        for (uint16_t s = g_World.GetMerchant(owner)->firstShip, n = 0;
             s < g_FleetManager.shipCapacity && n < 200; s = g_FleetManager.ships[s].nextOfOwner, ++n)
            if (s == ship) return true;
        return false;
    }
    // A deleted ship's record stays in the array with this state, so its index can still be read
    // after the tick.
    bool IsFree(uint16_t ship) const { return fm.ships[ship].state == SHIP_FREE; }
};

TEST_F(FleetTickTest, PortStatesMoveOverTicks) {
    struct Case {
        const char* name;
        uint16_t state;
        uint16_t counter;
        uint32_t townFlags;
        uint32_t ticks;
        uint16_t wantState;
        uint16_t wantCounter;
        List wantList;
    };
    // A state changes on the tick after its counter has run out. A wait of 3 reads 2, 1, 0 after
    // three ticks and turns idle on the fourth. A blocked departure is set to 256 on tick 1,
    // reaches 0 on tick 257 and is idle on tick 258. Leaving and entering count up instead: 64
    // after 64 ticks, with the change on tick 65.
    const Case cases[] = {
        {"waiting counts down", SHIP_WAITING, 3, 0, 3, SHIP_WAITING, 0, List::Port},
        {"then idle", SHIP_WAITING, 3, 0, 4, SHIP_IDLE, 0, List::Port},
        {"blockaded harbour: a day's wait", SHIP_LEAVING, 0, 0x200, 1, SHIP_WAITING, 256, List::Port},
        {"frozen harbour: a day's wait", SHIP_LEAVING, 0, 0x4000000, 1, SHIP_WAITING, 256, List::Port},
        {"still waiting after 256 more", SHIP_LEAVING, 0, 0x200, 257, SHIP_WAITING, 0, List::Port},
        {"idle after 257 more", SHIP_LEAVING, 0, 0x200, 258, SHIP_IDLE, 0, List::Port},
        {"64 ticks in the harbour", SHIP_LEAVING, 0, 0, 64, SHIP_LEAVING, 64, List::Port},
        {"then at sea", SHIP_LEAVING, 0, 0, 65, SHIP_AT_SEA, 0, List::Sea},
        {"entering: 64 ticks", SHIP_ENTERING, 0, 0, 64, SHIP_ENTERING, 64, List::Port},
        {"then docked", SHIP_ENTERING, 0, 0, 65, SHIP_IDLE, 0, List::Port},
        {"anchoring ends at once", SHIP_ANCHORING, 7, 0, 1, SHIP_IDLE, 0, List::Port},
        {"timed mission ship in port is idle", SHIP_MISSION_TIMED, 5, 0, 1, SHIP_IDLE, 5, List::Port},
        {"second-hand ship lies still", SHIP_BOUGHT, 9, 0, 50, SHIP_BOUGHT, 9, List::Port},
        {"harbour scene: out for 32 ticks", SHIP_HARBOUR_OUT, 0, 0, 40, SHIP_HARBOUR_OUT, 32, List::Port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once before the test body, so the first case sets
        // the world up twice; SetUp must start from scratch whatever it finds.
        SetUp();
        g_World.GetTown(1)->flags = c.townFlags;
        const uint16_t i = MakeShip(kHuman, c.state);
        fm.ships[i].stateCounter = c.counter;
        Run(c.ticks);
        const CShip& s = fm.ships[i];
        EXPECT_EQ(s.state, c.wantState);
        EXPECT_EQ(s.stateCounter, c.wantCounter);
        // Both lists are checked in each case, so a ship that hangs in both, or in neither, fails
        // as well.
        EXPECT_EQ(ListPosition(fm.portShipsHead, i) >= 0, c.wantList == List::Port);
        EXPECT_EQ(ListPosition(fm.seaShipsHead, i) >= 0, c.wantList == List::Sea);
        if (c.wantList == List::Sea) {
            EXPECT_EQ(s.currentTown, 255);
        }
        TearDown();
    }
}

TEST_F(FleetTickTest, DockingCountsTheArrivalAndLocalShips) {
    g_Session.localMerchantIndex = kHuman;
    const uint16_t i = MakeShip(kHuman, SHIP_ENTERING);
    MakeShip(kComputer, SHIP_BOUGHT);
    const uint16_t arrivals = g_World.GetTown(1)->arrivals;
    Run(64);
    // Still 1 after 64 ticks, so the count is taken afresh and does not add up from tick to tick.
    // The ship is counted while it is still entering.
    EXPECT_EQ(fm.localShipsInPort, 1); // the other merchant's ship is not counted
    EXPECT_EQ(g_World.GetTown(1)->arrivals, arrivals);
    // The 65th tick docks the ship, and it is this tick, not the start of entering, that counts
    // the arrival.
    Run(1);
    EXPECT_EQ(fm.ships[i].state, SHIP_IDLE);
    EXPECT_EQ(g_World.GetTown(1)->arrivals, arrivals + 1);
}

TEST_F(FleetTickTest, RecordsInTheWrongListAreDeleted) {
    struct Case {
        List list;
        uint16_t state;
    };
    const Case cases[] = {{List::Port, SHIP_PARKED}, {List::Port, SHIP_REPAIR}, {List::Port, SHIP_AT_SEA},
                          {List::Sea, SHIP_IDLE},    {List::Sea, SHIP_PARKED},  {List::Sea, SHIP_ENTERING},
                          {List::Sea, SHIP_AT_SEA_B}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.list == List::Port ? "port " : "sea ") << c.state);
        SetUp();
        // A ship in a state that belongs in this list. It is made first, so the bad record is
        // pushed in front of it and the walk has to get past that record to reach it.
        const uint16_t keep = MakeShip(kHuman, c.list == List::Port ? SHIP_BOUGHT : SHIP_AT_SEA, c.list);
        const uint16_t i = MakeShip(kHuman, c.state, c.list);
        Run(1);
        // A deleted record must leave the owner's chain as well as the list, or a later walk over
        // the merchant's ships would run through a free record.
        EXPECT_TRUE(IsFree(i));
        EXPECT_FALSE(InOwnerChain(kHuman, i));
        EXPECT_EQ(ListPosition(c.list == List::Port ? fm.portShipsHead : fm.seaShipsHead, i), -1);
        // The walk goes on past the deleted record.
        EXPECT_FALSE(IsFree(keep));
        TearDown();
    }
}

// What becomes of a lost ship depends on its owner: a human merchant keeps the wreck in the owner
// chain, while the ships of a computer merchant or of nobody are deleted. Either way it leaves
// both the port list and the sea list.
TEST_F(FleetTickTest, LostShipsAreWreckedOrDeleted) {
    struct Case {
        const char* name;
        List list;
        uint16_t state;
        uint8_t owner;
        bool deleted;
    };
    const Case cases[] = {
        {"human wreck in port stays with its owner", List::Port, SHIP_LOST, kHuman, false},
        {"computer wreck in port is deleted", List::Port, SHIP_LOST, kComputer, true},
        {"ownerless wreck in port is deleted", List::Port, SHIP_LOST, kNobody, true},
        {"human mission ship lost at sea is kept as a wreck", List::Sea, SHIP_MISSION_AT_SEA, kHuman, false},
        {"ownerless ship in state 22 goes in the same pass", List::Sea, SHIP_MISSION_AT_SEA, kNobody, true},
        {"computer ship waiting at sea is lost", List::Sea, SHIP_CONVOY_WAITING, kComputer, true},
        {"timed mission ship at sea is lost", List::Sea, SHIP_MISSION_TIMED, kHuman, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const uint16_t i = MakeShip(c.owner, c.state, c.list);
        // One tick must do it all, also for ships that start in another state and first have to
        // become lost: the computer ship waiting at sea is already a free record after it.
        Run(1);
        EXPECT_EQ(IsFree(i), c.deleted);
        EXPECT_EQ(ListPosition(fm.portShipsHead, i), -1);
        EXPECT_EQ(ListPosition(fm.seaShipsHead, i), -1);
        if (!c.deleted) {
            const CShip& s = fm.ships[i];
            EXPECT_EQ(s.state, SHIP_LOST);
            // MakeShip gave the ship 20000, so the zero comes from the tick. The kept wreck hangs
            // in the owner chain alone: `next` is cleared and it is out of the chain ordered by x.
            EXPECT_EQ(s.condition, 0);
            EXPECT_EQ(s.next, SHIP_NONE);
            EXPECT_TRUE(InOwnerChain(c.owner, i));
            EXPECT_FALSE(fm.IsXLinked(i));
        }
        TearDown();
    }
}

TEST_F(FleetTickTest, ASunkShipsOwnerGetsALetterAndTheWreckStays) {
    const uint16_t i = MakeShip(kHuman, SHIP_AT_SEA, List::Sea);
    fm.ships[i].condition = 0;
    // Differs from the 20 that MakeShip gives, so the 17 in the letter's payload must have been
    // read from this ship.
    fm.ships[i].crew = 17;
    Run(1);
    const CShip& s = fm.ships[i];
    EXPECT_EQ(s.state, SHIP_LOST);
    EXPECT_EQ(ListPosition(fm.seaShipsHead, i), -1);
    EXPECT_TRUE(InOwnerChain(kHuman, i));
    // Stops the test if no letter came, because back() on an empty container is undefined.
    ASSERT_FALSE(g_MessageQueue.posted.empty());
    const PostedMessage& p = g_MessageQueue.posted.back();
    EXPECT_EQ(p.recipient, kHuman);
    EXPECT_EQ(p.letter.type, BRIEFSINN_SCHIFFSINKT);
    EXPECT_EQ(p.letter.payload[7], 17);

    // A computer merchant's sunk ship is deleted.
    const uint16_t j = MakeShip(kComputer, SHIP_AT_SEA, List::Sea);
    // A condition below zero must count as sunk just like exactly zero.
    fm.ships[j].condition = -5;
    Run(1);
    EXPECT_TRUE(IsFree(j));
}

TEST_F(FleetTickTest, MoraleFallsAtSeaAndRecoversInPort) {
    // At sea: one point every 32 ticks, eight a day.
    const uint16_t sea = MakeShip(kHuman, SHIP_AT_SEA, List::Sea);
    fm.ships[sea].morale = 1000;
    // Run(256) works ticks 7681 to 7936, which hold eight multiples of 32: 1000 - 8 = 992.
    g_World.tick = 256 * 30; // the next tick is tick 1 of a day
    Run(256);
    EXPECT_EQ(fm.ships[sea].morale, 992);

    // It never falls below -256: from there it wraps back to -1.
    fm.ships[sea].morale = -256;
    // The next tick is 256 * 31 + 32, a multiple of 32, so a single tick is enough for one morale
    // step.
    g_World.tick = 256 * 31 + 31;
    Run(1);
    EXPECT_EQ(fm.ships[sea].morale, -1);

    // In port it rises by one a tick once the ship left port more than a day ago, up to 1792.
    const uint16_t port = MakeShip(kHuman, SHIP_WAITING);
    fm.ships[port].state = SHIP_WAITING;
    // Long enough to keep the ship waiting all through: the 281 ticks run below leave 719 of it.
    fm.ships[port].stateCounter = 1000;
    fm.ships[port].morale = 1780;
    // The rest counts from here. After 256 ticks the gap is exactly a day, which is not enough;
    // the next five ticks have gaps of 257 to 261 and give 1780 + 5 = 1785. Twenty more would make
    // 1805, but the limit holds it at 1792.
    fm.ships[port].departureTick = g_World.tick;
    Run(256);
    EXPECT_EQ(fm.ships[port].morale, 1780); // not yet rested: left port only a day ago
    Run(5);
    EXPECT_EQ(fm.ships[port].morale, 1785);
    Run(20);
    EXPECT_EQ(fm.ships[port].morale, 1792);
}

TEST_F(FleetTickTest, ArrivalAtAnOpenHarbourEntersPort) {
    const uint16_t i = MakeShip(kHuman, SHIP_AT_SEA, List::Sea);
    CShip& s = fm.ships[i];
    // The added 0x8000 is half a unit, so the ship starts at x = 190.5, in the middle of the
    // route's first point. Moving it without relinking leaves the x order intact because no other
    // ship is in the chain.
    s.posX = (190 << 16) | 0x8000;
    s.posY = (300 << 16) | 0x8000;
    GiveRoute(s, {{190, 300}, {200, 300}}); // town 0 lies at (200, 300)
    s.destinationTown = 0;
    // Stops on the tick that takes the ship off the sea list, before the 64 ticks of entering have
    // passed, so the state can still be seen. The limit of 200 ends the loop if the ship never
    // arrives.
    for (int n = 0; n < 200 && ListPosition(fm.seaShipsHead, i) >= 0; ++n)
        Run(1);
    EXPECT_EQ(s.state, SHIP_ENTERING);
    EXPECT_EQ(s.currentTown, 0);
    EXPECT_EQ(fm.portShipsHead, i);
    EXPECT_FALSE(s.HasRoute());
    EXPECT_FALSE(fm.IsXLinked(i));
}

TEST_F(FleetTickTest, AClosedHarbourTurnsTheShipAwayAtSea) {
    // The same flag that blocks a departure in the port state test also blocks an arrival.
    g_World.GetTown(0)->flags = 0x200;
    const uint16_t i = MakeShip(kHuman, SHIP_AT_SEA, List::Sea);
    CShip& s = fm.ships[i];
    s.posX = (190 << 16) | 0x8000;
    s.posY = (300 << 16) | 0x8000;
    GiveRoute(s, {{190, 300}, {200, 300}});
    s.destinationTown = 0;
    // Waits for the route to go, not for the ship to leave the sea list, because a ship turned
    // away stays on that list.
    for (int n = 0; n < 200 && s.HasRoute(); ++n)
        Run(1);
    EXPECT_FALSE(s.HasRoute());
    EXPECT_EQ(s.state, SHIP_AT_SEA);
    EXPECT_EQ(s.currentTown, 255);
    // MakeShip set this to 1, so the 0 shows that the ship did reach the closed town and was
    // turned away there.
    EXPECT_EQ(s.lastTown, 0);
    EXPECT_GE(ListPosition(fm.seaShipsHead, i), 0);
}

TEST_F(FleetTickTest, APrivateerWithoutABattleSlotIsKeptAndTriesAgain) {
    // Every battle slot is taken: the privateer must wait before the town.
    for (int n = 0; n < BATTLE_SLOTS; ++n)
        ASSERT_NE(g_BattleTable.CreateBattle(), BATTLE_NONE);
    const uint16_t i = MakeShip(kHuman, SHIP_AT_SEA, List::Sea);
    CShip& s = fm.ships[i];
    s.privateer = 1;
    s.posX = (190 << 16) | 0x8000;
    s.posY = (300 << 16) | 0x8000;
    GiveRoute(s, {{190, 300}, {200, 300}});
    s.destinationTown = 0;
    // Kept for comparison after the 50 further ticks: if each new try took a convoy record, the
    // array would grow.
    const uint16_t convoyCapacity = fm.convoyCapacity;
    for (int n = 0; n < 200 && s.state == SHIP_AT_SEA; ++n)
        Run(1);
    // The loop also ends after 200 ticks without a change, so this makes sure the ship really went
    // over to the attack before the waiting is tested.
    ASSERT_EQ(s.state, SHIP_ATTACKING);
    Run(50);
    EXPECT_EQ(s.state, SHIP_ATTACKING);
    EXPECT_GE(ListPosition(fm.seaShipsHead, i), 0);
    EXPECT_TRUE(InOwnerChain(kHuman, i));
    EXPECT_EQ(s.convoy, SHIP_NONE);
    EXPECT_EQ(fm.convoyCapacity, convoyCapacity); // no convoy record was spent on it
    g_BattleTable.Reset();
}

TEST_F(FleetTickTest, APrivateerBeforeATownStartsABattleThere) {
    // Starts with all slots free, whatever an earlier test left in the table.
    g_BattleTable.Reset();
    const uint16_t i = MakeShip(kHuman, SHIP_AT_SEA, List::Sea);
    CShip& s = fm.ships[i];
    s.privateer = 1;
    s.posX = (190 << 16) | 0x8000;
    s.posY = (300 << 16) | 0x8000;
    GiveRoute(s, {{190, 300}, {200, 300}});
    s.destinationTown = 0;
    bool fought = false;
    for (int n = 0; n < 200 && !fought; ++n) {
        Run(1);
        // Looks through all slots after each tick, since the battle may land in any of them; an
        // empty slot gives a null pointer. `fought` stays set once a town battle has been seen.
        for (uint8_t b = 0; b < BATTLE_SLOTS; ++b)
            if (const CSeaBattle* battle = g_BattleTable.GetBattle(b); battle && battle->IsTownBattle())
                fought = true;
    }
    EXPECT_TRUE(fought);
    g_BattleTable.Reset();
}

TEST_F(FleetTickTest, ShipsGoingToTheShipyardJoinTheRepairChain) {
    const uint16_t i = MakeShip(kHuman, SHIP_TO_SHIPYARD);
    // Set on the first ship alone, to show that going to the shipyard changes 1 to 2.
    fm.ships[i].routeFlags = 1;
    const uint16_t j = MakeShip(kHuman, SHIP_TO_SHIPYARD);
    Run(1);
    for (uint16_t k : {i, j}) {
        EXPECT_EQ(fm.ships[k].state, SHIP_PARKED);
        // Parked ships must be off the port list, because the tick deletes a parked record that it
        // finds there.
        EXPECT_EQ(ListPosition(fm.portShipsHead, k), -1);
    }
    EXPECT_EQ(fm.ships[i].routeFlags, 2); // the route rests during the repair
    // Appended in the order of the port list (j was pushed last, so it stands first).
    EXPECT_EQ(g_World.GetTown(1)->repairChain, j);
    EXPECT_EQ(fm.ships[j].next, i);
}

class FleetTickConvoyTest : public FleetTickTest {
protected:
    // A leader fit to lead, out of the port list, at the head of a new active convoy bound
    // from town 1 to town 2.
    uint16_t MakeConvoy(uint8_t owner, uint16_t state, uint16_t& leader) {
        // Passed back through the parameter, as the return value is the convoy's index.
        leader = MakeShip(owner, state);
        CShip& l = fm.ships[leader];
        l.destinationTown = 2;
        l.crew = 30;
        l.captain = fm.CreatePirate(0);
        // Empties all slots first, so the strength comes from the four weapons below and nothing
        // else.
        std::memset(l.weaponSlots, SLOT_EMPTY, sizeof l.weaponSlots);
        // A large weapon takes two slots: the even one holds its type, the odd one marks its
        // second half. Slots 0 to 7 are filled this way.
        for (uint32_t slot = 0; slot < 8; slot += 2) { // four large catapults: strength 88
            l.weaponSlots[slot] = 2;
            l.weaponSlots[slot + 1] = SLOT_LARGE_HALF;
        }
        l.RecalcLoad();
        // Convoy members are chained through `next` too, so the ship has to be off the port list
        // before the convoy takes it.
        fm.UnlinkFromPortList(leader);
        CConvoy* c = fm.CreateConvoy(fm.activeConvoysHead, leader);
        // An ASSERT would not compile here, since it returns without a value and this function
        // must return one.
        EXPECT_NE(c, nullptr);
        return fm.ships[leader].convoy;
    }
    uint16_t AddMember(uint16_t convoy, uint8_t owner, uint16_t state, uint16_t counter) {
        // Cleared for a member of the same owner as well, so a test that needs a certain `kind`
        // sets it after adding its members, as the arrival test does.
        fm.convoys[convoy].kind &= static_cast<uint16_t>(~CONVOY_KIND_PRIVATE);
        const uint16_t m = MakeShip(owner, state);
        fm.ships[m].stateCounter = counter;
        // The new member goes to the front of the chain: after adding a and then b, the order is
        // b, a, first ship.
        fm.AddShipToConvoyOf(fm.convoys[convoy].leader, m);
        EXPECT_EQ(fm.ships[m].convoy, convoy);
        return m;
    }
    // Place of the convoy in a chain linked through `next`, or -1. It ends at an index outside the
    // convoy array, and after 1000 steps if the chain is a ring.
    static int ConvoyPosition(uint16_t head, uint16_t convoy) {
        int n = 0;
        for (uint16_t c = head; c < g_FleetManager.convoyCapacity && n < 1000;
             c = g_FleetManager.convoys[c].next, ++n)
            if (c == convoy) return n;
        return -1;
    }
};

TEST_F(FleetTickConvoyTest, DepartureWaitsForTheSlowestMemberThenLeavesTheHarbour) {
    struct Case {
        const char* name;
        uint8_t memberOwner;
        bool allOneOwner;
    };
    const Case cases[] = {{"one owner", kHuman, true}, {"an escorted ship of another owner", 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        uint16_t leader;
        const uint16_t c = MakeConvoy(kHuman, SHIP_WAITING, leader);
        fm.ships[leader].stateCounter = 3;
        // The member has the longer wait, 5 against the leader's 3, and the convoy follows it:
        // after four ticks its counter is 5 - 4 = 1, and the fifth tick starts the departure. From
        // there it takes 64 ticks in the harbour and one more to be at sea, as for a single ship.
        const uint16_t member = AddMember(c, k.memberOwner, SHIP_WAITING, 5);
        fm.convoys[c].state = SHIP_WAITING;
        // Conditions for the departure, asserted first so that a leader unfit to sail is not
        // mistaken for a fault in the waiting.
        ASSERT_TRUE(fm.ships[leader].CanLeadConvoy());
        ASSERT_TRUE(fm.ships[leader].CanSail());
        Run(4);
        EXPECT_EQ(fm.convoys[c].state, SHIP_WAITING);
        EXPECT_EQ(fm.convoys[c].stateCounter, 1);
        Run(1);
        EXPECT_EQ(fm.convoys[c].state, SHIP_LEAVING);
        EXPECT_EQ(fm.convoys[c].fromTown, 1);
        EXPECT_EQ(fm.ships[member].state, SHIP_LEAVING);
        Run(64);
        EXPECT_EQ(fm.convoys[c].state, SHIP_LEAVING);
        EXPECT_EQ(fm.ships[leader].stateCounter, 64);
        Run(1);
        const CConvoy& cv = fm.convoys[c];
        EXPECT_EQ(cv.state, SHIP_AT_SEA);
        EXPECT_EQ(cv.town, 255);
        // Bit 0x2 of `kind` marks a convoy whose ships all have one owner; the tick must set it by
        // comparing the members.
        EXPECT_EQ((cv.kind & 0x2) != 0, k.allOneOwner);
        for (uint16_t s : {leader, member}) {
            EXPECT_EQ(fm.ships[s].state, SHIP_AT_SEA);
            EXPECT_EQ(fm.ships[s].currentTown, 255);
        }
        EXPECT_TRUE(fm.IsXLinked(leader) || fm.seaShipsHead == SHIP_NONE);
        TearDown();
    }
}

TEST_F(FleetTickConvoyTest, AConvoyThatReachesItsDestinationStaysInPort) {
    uint16_t leader;
    const uint16_t c = MakeConvoy(kHuman, SHIP_WAITING, leader);
    // Both the leader and the convoy are bound for town 1, where they already lie. With the wait
    // over, the convoy turns idle instead of leaving.
    fm.ships[leader].destinationTown = 1;
    fm.convoys[c].toTown = 1;
    fm.ships[leader].stateCounter = 0;
    Run(1);
    EXPECT_EQ(fm.convoys[c].state, SHIP_IDLE);
    EXPECT_EQ(fm.ships[leader].state, SHIP_IDLE);
}

TEST_F(FleetTickConvoyTest, ArrivalDocksEveryMemberAndBreaksUpMixedConvoys) {
    struct Case {
        const char* name;
        uint8_t memberOwner;
        bool staysTogether;
    };
    const Case cases[] = {{"one owner stays a convoy", kHuman, true},
                          {"mixed owners are dissolved", 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        uint16_t leader;
        const uint16_t c = MakeConvoy(kHuman, SHIP_IDLE, leader);
        const uint16_t member = AddMember(c, k.memberOwner, SHIP_IDLE, 0);
        CConvoy& cv = fm.convoys[c];
        // Set after AddMember, which changes `kind`. This bit decides whether the convoy stays
        // together on arrival.
        cv.kind = k.memberOwner == kHuman ? 0x2 : 0;
        cv.state = SHIP_ENTERING;
        cv.stateCounter = 0;
        cv.expeditionStake = 700;
        // The members still count as being at sea while the convoy enters; the convoy's own state
        // leads and the tick must bring them to idle.
        for (uint16_t s : {leader, member})
            fm.ships[s].state = SHIP_AT_SEA;
        // The 65 ticks end at tick 5187, before the next multiple of 256, so the cash is compared
        // within a single day and must differ by exactly the stake of 700.
        const int32_t cash = g_World.GetMerchant(kHuman)->cash;
        const uint16_t arrivals = g_World.GetTown(1)->arrivals;
        Run(64);
        EXPECT_EQ(fm.convoys[c].state, SHIP_ENTERING);
        EXPECT_EQ(fm.ships[leader].stateCounter, 64);
        Run(1);
        // The two ships count one arrival each, not one for the convoy.
        EXPECT_EQ(g_World.GetTown(1)->arrivals, arrivals + 2);
        EXPECT_EQ(g_World.GetMerchant(kHuman)->cash, cash + 700);
        EXPECT_EQ(fm.convoys[c].expeditionStake, 0);
        for (uint16_t s : {leader, member})
            EXPECT_EQ(fm.ships[s].state, SHIP_IDLE);
        EXPECT_EQ(ConvoyPosition(fm.activeConvoysHead, c) >= 0, k.staysTogether);
        // A dissolved convoy must hand its ships back to the port list, or no list would hold them
        // any more.
        if (!k.staysTogether) {
            for (uint16_t s : {leader, member}) {
                EXPECT_EQ(fm.ships[s].convoy, SHIP_NONE);
                EXPECT_GE(ListPosition(fm.portShipsHead, s), 0);
            }
        }
        TearDown();
    }
}

TEST_F(FleetTickConvoyTest, AComputerConvoyInPortWaitsAtLeast512Ticks) {
    uint16_t leader;
    const uint16_t c = MakeConvoy(kComputer, SHIP_IDLE, leader);
    fm.ships[leader].stateCounter = 0;
    fm.convoys[c].state = SHIP_IDLE;
    Run(1);
    // Tests a lower bound because the exact wait is not fixed; the counter started at 0, so the
    // tick itself has set it.
    EXPECT_GE(fm.ships[leader].stateCounter, 512);
    EXPECT_FALSE(IsFree(leader));
}

TEST_F(FleetTickConvoyTest, EmptyConvoysAreFreedAndOthersWorked) {
    uint16_t leader;
    const uint16_t keep = MakeConvoy(kHuman, SHIP_MISSION_TIMED, leader);
    fm.convoys[keep].stateCounter = 10;
    uint16_t other;
    // Created second, so it stands before `keep` on the active list and is freed before the walk
    // gets there.
    const uint16_t empty = MakeConvoy(kHuman, SHIP_IDLE, other);
    // Both sides of the link are cut by hand: the convoy names no ship and the ship no convoy.
    fm.convoys[empty].firstShip = SHIP_NONE;
    fm.ships[other].convoy = SHIP_NONE;
    Run(1);
    EXPECT_EQ(ConvoyPosition(fm.activeConvoysHead, empty), -1);
    EXPECT_EQ(fm.convoys[empty].state, 255);
    // The walk went on past the freed record.
    EXPECT_EQ(fm.convoys[keep].stateCounter, 9);
}

TEST_F(FleetTickConvoyTest, AConvoyBeforeAHarbourUnderAttackWaitsForABattleSlot) {
    uint16_t leader;
    const uint16_t c = MakeConvoy(kHuman, SHIP_ATTACKING, leader);
    const uint16_t member = AddMember(c, kHuman, SHIP_IDLE, 0);
    CConvoy& cv = fm.convoys[c];
    cv.state = SHIP_ATTACKING;
    cv.fromTown = 0;
    for (uint16_t s : {leader, member}) {
        fm.ships[s].state = SHIP_ATTACKING;
        fm.ships[s].currentTown = 255;
    }
    for (int n = 0; n < BATTLE_SLOTS; ++n)
        ASSERT_NE(g_BattleTable.CreateBattle(), BATTLE_NONE);
    // Twenty ticks with no free slot: the convoy must keep its state, its place on the list and
    // both ships through repeated tries.
    Run(20);
    g_BattleTable.Reset();
    EXPECT_EQ(fm.convoys[c].state, SHIP_ATTACKING);
    EXPECT_GE(ConvoyPosition(fm.activeConvoysHead, c), 0);
    for (uint16_t s : {leader, member}) {
        EXPECT_FALSE(IsFree(s));
        EXPECT_EQ(fm.ships[s].convoy, c);
    }
}
// A pirate convoy that goes for a trader takes a battle slot; with none free it must stay on the
// active list and sail on, and the walk must go on past it either way.
TEST_F(FleetTickConvoyTest, APirateAttackWithoutABattleSlotLosesNoPirate) {
    struct Case {
        const char* name;
        bool tableFull;
    };
    for (const Case& k : {Case{"table full", true}, Case{"slot free", false}}) {
        SCOPED_TRACE(k.name);
        SetUp();
        // The prey lies at x = 150 and the pirates at x = 155 on the same y, so they are only 5
        // units apart.
        const uint16_t trader = MakeShip(kComputer, SHIP_AT_SEA, List::Sea);
        uint16_t other;
        // Made before the pirates so that it is walked after them; its counter going from 10 to 9
        // shows that the walk did not stop at the attack.
        const uint16_t keep = MakeConvoy(kHuman, SHIP_MISSION_TIMED, other);
        fm.convoys[keep].stateCounter = 10;
        uint16_t leader;
        const uint16_t pc = MakeConvoy(kNobody, SHIP_PIRATE, leader);
        ASSERT_EQ(fm.activeConvoysHead, pc); // the pirates are walked first, then `keep`
        CShip& l = fm.ships[leader];
        l.currentTown = 255;
        l.posX = 155 << 16;
        l.posY = 700 << 16;
        l.sighted[0] = trader;
        // The x position has to be set before this, as the chain is ordered by it.
        fm.InsertShipByX(leader, trader);
        fm.convoys[pc].kind |= 0x40; // a new sighting to check at once
        fm.convoys[pc].stateCounter = 0;
        if (k.tableFull) {
            for (int n = 0; n < BATTLE_SLOTS; ++n)
                ASSERT_NE(g_BattleTable.CreateBattle(), BATTLE_NONE);
        }
        Run(1);
        EXPECT_EQ(fm.convoys[keep].stateCounter, 9) << "the walk went on";
        EXPECT_FALSE(IsFree(leader));
        EXPECT_EQ(fm.ships[leader].convoy, pc);
        if (k.tableFull) {
            EXPECT_GE(ConvoyPosition(fm.activeConvoysHead, pc), 0);
            EXPECT_EQ(fm.convoys[pc].state, SHIP_PIRATE);
            EXPECT_EQ(fm.ships[trader].state, SHIP_AT_SEA);
        } else {
            // Once the battle has a slot, the convoy leaves the active list but keeps its record
            // and its leader, so the pirates are not lost while they fight.
            EXPECT_EQ(ConvoyPosition(fm.activeConvoysHead, pc), -1);
            EXPECT_EQ(fm.convoys[pc].state, SHIP_ATTACKING);
        }
        g_BattleTable.Reset();
        TearDown();
    }
}

// A leader in state 11 (a war fleet waiting for orders) or beyond the known states makes the
// convoy's recount cut the member chain at the leader. The tick must not leave the cut-off
// ships hanging outside every list: a waiting war fleet is put back together, a convoy in a
// state nobody knows is broken up with all its ships.
TEST_F(FleetTickConvoyTest, ShipsCutOffByTheRecountAreNotLost) {
    struct Case {
        const char* name;
        uint16_t state;
        bool keptTogether;
    };
    for (const Case& k :
         {Case{"waiting war fleet", SHIP_CONVOY_WAITING, true}, Case{"unknown state", 30, false}}) {
        SCOPED_TRACE(k.name);
        SetUp();
        uint16_t first;
        const uint16_t c = MakeConvoy(kHuman, SHIP_IDLE, first);
        const uint16_t a = AddMember(c, kHuman, SHIP_IDLE, 0);
        const uint16_t b = AddMember(c, kHuman, SHIP_IDLE, 0);
        // Chain b -> a -> first; the leader in the middle cuts a and first off.
        CConvoy& cv = fm.convoys[c];
        // The cut depends on this order, so it is checked before the leader is moved to the
        // middle.
        ASSERT_EQ(cv.firstShip, b);
        cv.leader = a;
        cv.state = SHIP_CONVOY_WAITING;
        for (uint16_t s : {first, a, b})
            fm.ships[s].state = k.state;
        // Makes the cut before the tick starts; the missing leader asserted below shows that it
        // happened.
        cv.RecalcSpeed();
        ASSERT_EQ(fm.convoys[c].leader, SHIP_NONE);
        Run(1);
        for (uint16_t s : {first, a, b}) {
            // Kept together means more than naming the convoy: each ship must also be reachable
            // from `firstShip` again, with a back as leader. For the unknown state, a ship may be
            // deleted or back on the port list, but not in neither condition.
            if (k.keptTogether) {
                EXPECT_EQ(fm.ships[s].convoy, c);
                EXPECT_GE(ListPosition(fm.convoys[c].firstShip, s), 0) << s;
            } else {
                const bool handled = IsFree(s) || ListPosition(fm.portShipsHead, s) >= 0;
                EXPECT_TRUE(handled) << s;
            }
        }
        if (k.keptTogether) {
            EXPECT_EQ(fm.convoys[c].leader, a);
            EXPECT_GE(ConvoyPosition(fm.activeConvoysHead, c), 0);
        } else {
            EXPECT_EQ(ConvoyPosition(fm.activeConvoysHead, c), -1);
        }
        TearDown();
    }
}
} // namespace
