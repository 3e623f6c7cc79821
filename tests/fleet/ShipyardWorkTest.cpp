/*
 * Runs a shipyard's work day by day on ships placed by hand: building the hull at the head of the
 * construction chain, repairing single ships and parked convoys, upgrading, and taking ships out
 * of repair. The chains hold ship or convoy indices and end with 0xFFFF, and the work done adds up
 * in the town's periodWork. ShipInPort and ShipInRepair place ships in town 1, which must be the
 * yard's town. Tests that run through a table build and drop the whole world for each case.
 */
#include <gtest/gtest.h>

#include "fleet/FleetTestSupport.h"
#include "fleet/ShipyardWork.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "support/ShipyardWorld.h"

namespace {

class ShipyardWorkTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpShipyardWorld(256 * 50 + 100); }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }
    static CTown& Yard() { return g_World.towns[kShipyardTown]; }
    static CMerchant& M(uint32_t m) { return g_World.merchants[m]; }
    static CShip& S(uint16_t i) { return g_FleetManager.ships[i]; }

    static uint16_t ShipInPort(uint8_t merchant, uint8_t type) {
        uint16_t i;
        CShip* s = g_FleetManager.CreateShip(i, 1, SHIPKIND_IN_PORT);
        Yard().InitShipSize(*s, type);
        s->condition = s->maxCondition;
        s->owner = merchant;
        // The old head has to be kept before it is replaced. The other way round the ship would be
        // its own successor, and a walk over the owner's ships would not end.
        s->nextOfOwner = M(merchant).firstShip;
        M(merchant).firstShip = i;
        return i;
    }
    // A ship of the merchant in the repair chain, `missing` points short of whole.
    static uint16_t ShipInRepair(uint8_t merchant, int32_t missing, uint8_t routeFlags, uint16_t state) {
        const uint16_t i = ShipInPort(merchant, 1);
        // Port list and repair chain both run through `next`, so the ship must leave the one
        // before it enters the other. A new ship goes behind those already in the chain, and the
        // tests below rely on that order.
        g_FleetManager.UnlinkFromPortList(i);
        Yard().AddToRepairChain(i);
        S(i).condition = S(i).maxCondition - missing;
        S(i).routeFlags = routeFlags;
        S(i).state = state;
        return i;
    }
    TempDir dir;
};

TEST_F(ShipyardWorkTest, BuildingWorksOnTheFirstHullOnly) {
    CTown& t = Yard();
    ASSERT_TRUE(t.OrderShip(0, 0, 0));
    ASSERT_TRUE(t.OrderShip(0, 0, 0));
    const uint16_t first = t.constructionChain;
    const uint16_t second = S(first).next;
    const int32_t max = S(first).maxCondition;
    S(first).changeMarks = 0;

    g_FleetManager.BuildProgress(1, 1000);
    EXPECT_EQ(S(first).condition, 1000);
    EXPECT_EQ(S(second).condition, 0);
    EXPECT_EQ(t.periodWork, 1000);
    EXPECT_TRUE(S(first).changeMarks & SHIPCHG_CONDITION);
    EXPECT_EQ(S(first).state, SHIP_BUILDING);

    // The last day's work counts in full, even past the hull's end.
    S(first).condition = max - 10;
    g_World.tick = 256 * 60 + 100;
    const uint16_t active = M(0).activeShips;
    g_FleetManager.BuildProgress(1, 1000);
    // Only 10 points were missing, yet the whole 1000 is counted on top of the first 1000. Repairs
    // differ: they count just the points put in.
    EXPECT_EQ(t.periodWork, 2000);
    EXPECT_EQ(S(first).condition, max);
    EXPECT_EQ(S(first).state, SHIP_ANCHORING);
    EXPECT_EQ(S(first).stateCounter, 0);
    EXPECT_EQ(S(first).builtTick, g_World.tick);
    EXPECT_EQ(t.constructionChain, second);
    EXPECT_EQ(g_FleetManager.portShipsHead, first);
    EXPECT_EQ(M(0).activeShips, active + 1);
    ASSERT_FALSE(g_MessageQueue.posted.empty());
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.type, BRIEFSINN_NEUESSCHIFF);
    EXPECT_EQ(letter.subject, 1);
    EXPECT_EQ(letter.U16(8), first);

    // An empty chain or an unknown town does nothing.
    g_FleetManager.BuildProgress(0, 1000);
    g_FleetManager.BuildProgress(9, 1000);
    // This ship now heads town 1's chain, so work booked to the wrong town would show on it.
    EXPECT_EQ(S(second).condition, 0);
}

TEST_F(ShipyardWorkTest, RepairDayByDay) {
    // Each case is one day of 600 points for each ship. 500 missing count as 500. With 600 missing
    // a suspended route finishes and its flag turns from 2 to 1, while 601 leave one point open
    // and hold it back. The running route leaves with 400 points still missing.
    const struct {
        const char* name;
        int32_t missing;
        uint8_t routeFlags;
        uint16_t state;
        int32_t work; // counted into the yard's work
        bool leaves;
        uint8_t flagsAfter;
    } cases[] = {
        {"finishes and counts only the missing points", 500, 0, SHIP_PARKED, 500, true, 0},
        {"stays while unfinished", 1000, 0, SHIP_PARKED, 600, false, 0},
        {"a running route sails on after one day", 1000, 1, SHIP_PARKED, 600, true, 1},
        {"a suspended route resumes when finished", 600, 2, SHIP_REPAIR, 600, true, 1},
        {"a suspended route waits while unfinished", 601, 2, SHIP_REPAIR, 600, false, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        // Stands first in the chain and is far from finished, so the tested ship has to be
        // unlinked from behind it. Its own 600 points are the first term of the expected
        // periodWork.
        const uint16_t other = ShipInRepair(1, 100000, 0, SHIP_PARKED);
        const uint16_t ship = ShipInRepair(0, c.missing, c.routeFlags, c.state);
        const int32_t before = S(ship).condition;
        g_FleetManager.RepairProgress(1, 600);
        EXPECT_EQ(Yard().periodWork, 600 + c.work) << c.name;
        EXPECT_EQ(S(ship).routeFlags, c.flagsAfter) << c.name;
        EXPECT_EQ(S(other).condition, S(other).maxCondition - 100000 + 600) << c.name;
        if (c.leaves) {
            EXPECT_EQ(S(ship).state, SHIP_ANCHORING) << c.name;
            EXPECT_EQ(g_FleetManager.portShipsHead, ship) << c.name;
            EXPECT_EQ(S(other).next, 0xFFFF) << c.name;
            EXPECT_EQ(S(ship).condition, std::min(S(ship).maxCondition, before + 600)) << c.name;
        } else {
            EXPECT_EQ(S(ship).state, c.state) << c.name;
            EXPECT_EQ(S(other).next, ship) << c.name;
            EXPECT_EQ(S(ship).condition, before + 600) << c.name;
        }
        EXPECT_EQ(Yard().repairChain, other) << c.name;
        TearDown();
    }
    // gtest calls TearDown once more after the test, so the world that the loop has just dropped
    // is built again for it.
    SetUp();
}

TEST_F(ShipyardWorkTest, CrewMoraleRisesInTheYard) {
    // A day adds 256 and the result is capped at 1792: 1536 just reaches the cap, 1600 would come
    // to 1856, and 2000 is even brought down to it.
    const struct {
        int16_t before;
        int16_t after;
    } cases[] = {{0, 256},     {1000, 1256}, {1536, 1792}, {1600, 1792},
                 {1791, 1792}, {1792, 1792}, {2000, 1792}};
    for (const auto& c : cases) {
        SetUp();
        const uint16_t ship = ShipInRepair(0, 100000, 0, SHIP_PARKED);
        S(ship).morale = c.before;
        g_FleetManager.RepairProgress(1, 600);
        EXPECT_EQ(S(ship).morale, c.after) << c.before;
        TearDown();
    }
    SetUp();
}

TEST_F(ShipyardWorkTest, ParkedConvoysLeaveWhenAllAreWhole) {
    CFleetManager& fm = g_FleetManager;
    // Two fresh records replace the convoy store. The capacity must be kept equal to the length of
    // the array, and index 0 is the convoy under test.
    fm.convoys.reset(new CConvoy[2]());
    fm.convoyCapacity = 2;
    const uint16_t a = ShipInPort(0, 1);
    const uint16_t b = ShipInPort(0, 0);
    fm.UnlinkFromPortList(a);
    fm.UnlinkFromPortList(b);
    CConvoy& c = fm.convoys[0];
    c.owner = 0;
    c.firstShip = a;
    c.leader = a;
    c.next = 0xFFFF;
    c.state = SHIP_TO_SHIPYARD;
    S(a).next = b;
    S(b).next = 0xFFFF;
    S(a).convoy = S(b).convoy = 0;
    S(a).condition -= 300;
    S(b).condition -= 900;
    // The yard refers to the convoy by its index 0 and reaches the two ships through firstShip and
    // `next`; neither ship is put into the repair chain.
    Yard().parkedConvoys = 0;

    fm.RepairProgress(1, 600);
    // Each ship gets up to 600 points: a needs only 300, b takes 600 of its 900. The next day b's
    // last 300 bring the sum to 1200, and only then does the convoy go, so the finished a has
    // waited a day for b.
    EXPECT_EQ(Yard().periodWork, 300 + 600);
    EXPECT_EQ(Yard().parkedConvoys, 0);
    EXPECT_EQ(c.state, SHIP_PARKED);
    EXPECT_EQ(S(a).state, SHIP_PARKED);
    EXPECT_EQ(S(a).condition, S(a).maxCondition);
    EXPECT_EQ(S(b).condition, S(b).maxCondition - 300);

    fm.RepairProgress(1, 600);
    EXPECT_EQ(Yard().periodWork, 300 + 600 + 300);
    EXPECT_EQ(Yard().parkedConvoys, 0xFFFF);
    EXPECT_EQ(fm.activeConvoysHead, 0);
    EXPECT_EQ(c.state, SHIP_IDLE);
    EXPECT_EQ(S(a).state, SHIP_IDLE);
    EXPECT_EQ(S(b).state, SHIP_IDLE);
    EXPECT_EQ(S(b).condition, S(b).maxCondition);
}

TEST_F(ShipyardWorkTest, UpgradeTakesMissingPitchFromKontorThenShips) {
    CTown& t = Yard();
    t.goods.stock[GOOD_PITCH] = 0;
    const uint16_t ship = ShipInPort(0, 1); // a crayer: 2 barrels of pitch a step
    const uint16_t carrier = ShipInPort(0, 0);
    CKontor* k = g_World.GetOrCreateKontor(0, 1, true);
    ASSERT_NE(k, nullptr);
    // A barrel is 200 units and only whole barrels are taken. The town has none, so the kontor
    // gives one and keeps 150 of its 350, and the carrier gives the second and goes from 400 to
    // 200.
    k->goods.stock[GOOD_PITCH] = 200 + 150;
    S(carrier).cargo[GOOD_PITCH] = 2 * 200;
    S(ship).condition -= 1000;
    UpgradeQuote q;
    ASSERT_TRUE(t.GetUpgradeCost(q, ship, 1));
    EXPECT_EQ(q.toBuy[1], 0);
    EXPECT_EQ(q.fromOwner[1], 2);
    const int32_t timber = t.goods.stock[GOOD_TIMBER];
    const int32_t maxBefore = S(ship).maxCondition;

    g_FleetManager.UpgradeShip(ship, 1);
    EXPECT_EQ(S(ship).state, SHIP_REPAIR);
    EXPECT_EQ(t.repairChain, ship);
    EXPECT_EQ(S(ship).level, 1);
    EXPECT_GT(S(ship).maxCondition, maxBefore);
    EXPECT_EQ(M(0).cash, 1000000 - q.price);
    EXPECT_EQ(M(0).totalShipyardCosts, q.price);
    EXPECT_EQ(t.goods.stock[GOOD_TIMBER], timber - 3 * 2000);
    EXPECT_EQ(t.goods.stock[GOOD_PITCH], 0);
    EXPECT_EQ(k->goods.stock[GOOD_PITCH], 150);
    EXPECT_EQ(S(carrier).cargo[GOOD_PITCH], 200);
    EXPECT_EQ(ListPosition(g_FleetManager.portShipsHead, ship), -1);
}

TEST_F(ShipyardWorkTest, UpgradeRefusals) {
    // Each case breaks one condition and meets the others, so the refusal comes from that one
    // alone. Level, state, cash, timber and repair chain must then stay as they were.
    const struct {
        const char* name;
        uint8_t levels;
        uint16_t state;
        bool inPort;
        int32_t cash;
    } cases[] = {
        {"no levels", 0, SHIP_IDLE, true, 1000000},
        {"busy ship", 1, SHIP_LEAVING, true, 1000000},
        {"not in the port list", 1, SHIP_IDLE, false, 1000000},
        {"owner cannot pay", 1, SHIP_IDLE, true, 5},
    };
    for (const auto& c : cases) {
        SetUp();
        const uint16_t ship = ShipInPort(0, 1);
        S(ship).state = c.state;
        if (!c.inPort) g_FleetManager.UnlinkFromPortList(ship);
        M(0).cash = c.cash;
        const int32_t timber = Yard().goods.stock[GOOD_TIMBER];
        g_FleetManager.UpgradeShip(ship, c.levels);
        EXPECT_EQ(S(ship).level, 0) << c.name;
        EXPECT_EQ(S(ship).state, c.state) << c.name;
        EXPECT_EQ(M(0).cash, c.cash) << c.name;
        EXPECT_EQ(Yard().goods.stock[GOOD_TIMBER], timber) << c.name;
        EXPECT_EQ(Yard().repairChain, 0xFFFF) << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(ShipyardWorkTest, LeavingTheRepairChain) {
    const uint16_t a = ShipInRepair(0, 5000, 0, SHIP_REPAIR);
    const uint16_t b = ShipInRepair(0, 5000, 0, SHIP_REPAIR);
    const uint16_t c = ShipInPort(0, 0);
    // b stands behind a, so taking it out must leave a as the chain's end. It enters the port list
    // at the head, in front of c.
    g_FleetManager.LeaveRepairChain(b);
    EXPECT_EQ(Yard().repairChain, a);
    EXPECT_EQ(S(a).next, 0xFFFF);
    EXPECT_EQ(g_FleetManager.portShipsHead, b);
    EXPECT_EQ(S(b).next, c);
    EXPECT_EQ(S(b).state, SHIP_ANCHORING);
    // A ship that is not in the chain stays where it is.
    S(c).state = SHIP_WAITING;
    // WAITING differs from the ANCHORING that a ship taken out of repair gets, so an unwanted move
    // would show in the state as well as in the list's head.
    g_FleetManager.LeaveRepairChain(c);
    EXPECT_EQ(S(c).state, SHIP_WAITING);
    EXPECT_EQ(g_FleetManager.portShipsHead, b);
}

} // namespace
