/*
 * Puts a few ships on an otherwise empty sea and checks what the fleet manager makes of them:
 * sighting, pursuit, the start of a battle and the upkeep of the x-order list. SeaShip gives a
 * ship its place at sea, InsertShipByX links it with its neighbours, and the call under test is
 * then made directly. Results are read from shared globals such as the fleet and the battle table,
 * so the fixture builds the battle world before a test and takes it down afterwards. Tests that
 * loop over cases call SetUp again for a fresh world. Ship positions are 16.16 fixed point, while
 * routes and shelter checks take whole units.
 */
#include <gtest/gtest.h>

#include <vector>

#include "seabattle/BattleTestSupport.h"
#include "commands/Session.h"
#include "fleet/Encounters.h"
#include "support/TempDir.h"

namespace {
// A ship at sea: out of the harbour list, in the sea list and the x-order list, in its owner's chain.
uint16_t SeaShip(uint8_t owner, int32_t x16, int32_t y16, uint16_t state = SHIP_AT_SEA) {
    // The ship leaves the port list first, and ReleaseShipAtSea comes last, when position, state
    // and town are already those of a ship at sea.
    CFleetManager& fm = g_FleetManager;
    const uint16_t i = MakeBattleShip(owner, 1, 0, 0);
    fm.UnlinkFromPortList(i);
    CShip& s = fm.ships[i];
    s.posX = x16;
    s.posY = y16;
    s.state = state;
    s.currentTown = TOWN_NONE;
    // Pirates are made with MERCHANT_NONE, which is no merchant's index, so they enter no owner's
    // chain. A merchant's ship goes to the front of his chain: its link takes the old head before
    // the head is overwritten, or the rest of the chain would be lost.
    if (CMerchant* m = owner < g_World.merchantCount ? g_World.GetMerchant(owner) : nullptr) {
        s.nextOfOwner = m->firstShip;
        m->firstShip = i;
    }
    fm.ReleaseShipAtSea(i);
    return i;
}

// Converts map units to 16.16 fixed point: 20 becomes 20 * 65536 = 1310720. The cast cuts towards
// zero, and a value must stay below 32768 to fit.
int32_t Fx(double v) {
    return static_cast<int32_t>(v * 65536.0);
}

// The x-order list from its leftmost ship, as ship indices.
std::vector<uint16_t> XOrder() {
    CFleetManager& fm = g_FleetManager;
    std::vector<uint16_t> out;
    uint16_t first = SHIP_NONE;
    // The head is a linked ship whose xPrev is no valid index. If there is none, first stays
    // SHIP_NONE and the result is empty.
    for (uint16_t i = 0; i < fm.shipCapacity; ++i)
        if (fm.IsXLinked(i) && fm.ships[i].xPrev >= fm.shipCapacity) first = i;
    // The limit on the size ends the walk even if wrong links form a ring.
    for (uint16_t i = first; i < fm.shipCapacity && out.size() < fm.shipCapacity; i = fm.ships[i].xNext)
        out.push_back(i);
    return out;
}

class EncountersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        g_FleetManager.SetRanges(2); // the fleet's reset keeps the ranges a former game set
        g_World.tick = 1;            // off the route-planning ticks of pursuit
        SetSeaChartsOpen(false);
    }
    void TearDown() override {
        // A failed ASSERT ends a test body early and can leave the charts open, so they are closed
        // here too.
        SetSeaChartsOpen(false);
        TearDownBattleWorld();
    }
    TempDir dir;
};
} // namespace

// The first two points are opposite corners of one rectangle and count as inside; one unit
// further, at x 441 or 659 or at y 1520, is outside. The points at 2265/2332 and 1497/1578 probe
// two more rectangles in the same way.
TEST_F(EncountersTest, ShelterZonesAreInclusiveRectangles) {
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {
        {442, 1521, true},  {658, 1691, true},  {441, 1600, false},  {659, 1600, false},
        {500, 1520, false}, {2265, 147, true},  {2332, 453, true},   {2333, 300, false},
        {1497, 1444, true}, {1578, 1263, true}, {1578, 1445, false}, {1000, 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFleetManager::IsInShelter(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(EncountersTest, ResortKeepsTheListAscendingAndCutsForeignNeighbours) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t a = SeaShip(1, Fx(100), Fx(500));
    const uint16_t b = SeaShip(1, Fx(200), Fx(500));
    const uint16_t c = SeaShip(1, Fx(300), Fx(500));
    const uint16_t d = SeaShip(1, Fx(400), Fx(500));
    fm.InsertShipByX(a, b); // the first ship joins once there is another to follow
    ASSERT_EQ(XOrder(), (std::vector<uint16_t>{a, b, c, d}));
    // At 350 the ship belongs between c at 300 and d at 400, so it must pass two neighbours to the
    // right. At 50 it has to travel back to the front.
    fm.ships[a].posX = Fx(350);
    fm.ResortShip(a);
    EXPECT_EQ(XOrder(), (std::vector<uint16_t>{b, c, a, d}));
    fm.ships[a].posX = Fx(50);
    fm.ResortShip(a);
    EXPECT_EQ(XOrder(), (std::vector<uint16_t>{a, b, c, d}));
    // Equal x: the ship sorted last stands first.
    fm.ships[d].posX = Fx(200);
    fm.ResortShip(d);
    EXPECT_EQ(XOrder(), (std::vector<uint16_t>{a, d, b, c}));
    // A neighbour that does not name the ship back is cut off, not walked past.
    fm.ships[c].xPrev = SHIP_NONE;
    // By its x of 500, b would go behind c at 300, but c no longer names b as its predecessor. The
    // walk stops at once and b's forward link is cleared.
    fm.ships[b].posX = Fx(500);
    fm.ResortShip(b);
    EXPECT_EQ(fm.ships[b].xNext, SHIP_NONE);
}

// The limit is strict: 20 units square to 400 and start nothing. 1638 / 65536 is about 0.025, so
// the second case lies at 19.975 units, just under the limit. At 60 units the square is 3600 and
// the pursuit link stays.
TEST_F(EncountersTest, EngagementNeedsASquaredDistanceBelow400) {
    struct Case {
        int32_t dx16;
        bool engage;
    } cases[] = {
        {Fx(20), false},       // exactly 400
        {Fx(20) - 1638, true}, // 399.0..
        {Fx(15), true},
        {Fx(60), false}, // in sight, pursuit goes on
    };
    for (const Case& c : cases) {
        // The checks look at battle slot 0, which the battle of an earlier case would still occupy
        // without a fresh world.
        SetUp();
        CFleetManager& fm = g_FleetManager;
        const uint16_t p = SeaShip(1, Fx(1000), Fx(1000));
        const uint16_t t = SeaShip(MERCHANT_NONE, Fx(1000) + c.dx16, Fx(1000), SHIP_PIRATE);
        fm.InsertShipByX(p, t);
        fm.ships[p].pursuitTarget = t;
        EXPECT_EQ(fm.ApproachTarget(p), c.engage) << c.dx16;
        if (c.engage) {
            EXPECT_NE(g_BattleTable.GetBattle(0), nullptr);
            // Starting the battle uses up the pursuit link and moves both ships from the x-order
            // list into convoys.
            EXPECT_EQ(fm.ships[p].pursuitTarget, SHIP_NONE);
            EXPECT_FALSE(fm.IsXLinked(p));
            EXPECT_FALSE(fm.IsXLinked(t));
            ASSERT_NE(fm.GetConvoy(fm.ships[p].convoy), nullptr);
            ASSERT_NE(fm.GetConvoy(fm.ships[t].convoy), nullptr);
            EXPECT_EQ(fm.ships[p].state, SHIP_ATTACKING);
            // Both bits of 0x12 must be set; other bits are left open here.
            EXPECT_EQ(fm.GetConvoy(fm.ships[p].convoy)->kind & 0x12, 0x12);
            // The two sides differ: the pursuer's ship is now attacking, while the pirate's convoy
            // keeps the pirate state.
            EXPECT_EQ(fm.GetConvoy(fm.ships[t].convoy)->state, SHIP_PIRATE);
            EXPECT_EQ(ListPosition(fm.seaShipsHead, p), -1);
        } else {
            EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr);
            EXPECT_EQ(fm.ships[p].pursuitTarget, t);
            EXPECT_NE(ListPosition(fm.seaShipsHead, p), -1);
        }
    }
}

// ApproachTarget returns false in all these cases, since even the nearest target is 50 units away
// (2500 squared, against a limit of 400). What differs is whether the pursuit link survives and
// whether the pursuer's route is thrown away with it.
TEST_F(EncountersTest, PursuitDropsTargetsItMayNotChase) {
    struct Case {
        const char* what;
        uint8_t privateer;
        uint16_t pursuerState;
        uint16_t targetOwner;
        uint16_t targetState;
        uint8_t targetTown;
        double dx;
        bool kept;
        // Dropping the target does not by itself clear the route: of the dropped cases, only the
        // target in a town costs the pursuer his route.
        bool routeCleared;
    } cases[] = {
        {"privateer's target enters a town", 1, SHIP_AT_SEA, 2, SHIP_AT_SEA, 1, 50, false, true},
        {"privateer chases a trader at sea", 1, SHIP_AT_SEA, 2, SHIP_AT_SEA, TOWN_NONE, 50, true, false},
        {"trader does not chase a trader", 0, SHIP_AT_SEA, 2, SHIP_AT_SEA, TOWN_NONE, 50, false, false},
        {"pursuer lying in port", 0, SHIP_IDLE, MERCHANT_NONE, SHIP_PIRATE, TOWN_NONE, 50, false, false},
        {"pirate out of sight", 0, SHIP_AT_SEA, MERCHANT_NONE, SHIP_PIRATE, TOWN_NONE, 200, false, false},
        {"war fleet keeps it out of sight", 0, SHIP_MISSION_AT_SEA, MERCHANT_NONE, SHIP_PIRATE, TOWN_NONE,
         200, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        CFleetManager& fm = g_FleetManager;
        const uint16_t p = SeaShip(1, Fx(1000), Fx(1000), c.pursuerState);
        const uint16_t t =
            SeaShip(static_cast<uint8_t>(c.targetOwner), Fx(1000 + c.dx), Fx(1000), c.targetState);
        fm.InsertShipByX(p, t);
        fm.ships[p].privateer = c.privateer;
        fm.ships[p].pursuitTarget = t;
        fm.ships[t].currentTown = c.targetTown;
        // Without a route to begin with, a cleared route could not be told from one that was left
        // alone.
        GiveRoute(fm.ships[p], {{1000, 1000}, {1500, 1000}});
        EXPECT_FALSE(fm.ApproachTarget(p)) << c.what;
        EXPECT_EQ(fm.ships[p].pursuitTarget == t, c.kept) << c.what;
        EXPECT_EQ(!fm.ships[p].HasRoute(), c.routeCleared) << c.what;
    }
}

// Both ships lie in the shelter rectangle from (442, 1521) to (658, 1691). At 60 units the pirate
// would otherwise stay a valid target, as the engagement test shows, so it is the shelter together
// with ship type 2 that ends the pursuit and clears the route.
TEST_F(EncountersTest, LargeShipsDoNotPursueIntoShelter) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t p = SeaShip(1, Fx(500), Fx(1600));
    const uint16_t t = SeaShip(MERCHANT_NONE, Fx(560), Fx(1600), SHIP_PIRATE);
    fm.InsertShipByX(p, t);
    fm.ships[p].type = 2;
    fm.ships[p].pursuitTarget = t;
    GiveRoute(fm.ships[p], {{500, 1600}, {600, 1600}});
    EXPECT_FALSE(fm.ApproachTarget(p));
    EXPECT_EQ(fm.ships[p].pursuitTarget, SHIP_NONE);
    EXPECT_FALSE(fm.ships[p].HasRoute());
}

// The trader and the first pirate are 10 units apart, 100 squared, so distance does not prevent a
// battle; the full battle table does. All three ways into a battle must then refuse before they
// have changed the fleet.
TEST_F(EncountersTest, NoFreeBattleSlotLosesNoShip) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t p = SeaShip(1, Fx(1000), Fx(1000));
    const uint16_t t = SeaShip(MERCHANT_NONE, Fx(1010), Fx(1000), SHIP_PIRATE);
    fm.InsertShipByX(p, t);
    // A pirate convoy whose leader has sighted the trader.
    const uint16_t l = SeaShip(MERCHANT_NONE, Fx(1020), Fx(1000), SHIP_PIRATE);
    fm.DetachShip(l);
    // CreateConvoy moves the list head it is given, so the local copy has to be written back, or
    // the new convoy would not be reachable from the active list.
    uint16_t active = fm.activeConvoysHead;
    CConvoy* pc = fm.CreateConvoy(active, l);
    ASSERT_NE(pc, nullptr);
    fm.activeConvoysHead = active;
    fm.InsertShipByX(l, p);
    fm.ships[l].sighted[0] = p;
    for (int i = 0; i < BATTLE_SLOTS; ++i)
        ASSERT_NE(g_BattleTable.CreateBattle(), BATTLE_NONE);
    // The snapshot is taken with the convoy and the sighting in place but before the pursuit link
    // is set. That link is removed again below, so the comparison shows only what the refused
    // calls did.
    const std::vector<uint8_t> before = SaveFleet();
    fm.ships[p].pursuitTarget = t;
    EXPECT_FALSE(fm.ApproachTarget(p)) << "no battle started";
    fm.ships[p].pursuitTarget = SHIP_NONE;
    EXPECT_FALSE(fm.EngageConvoys(p, t));
    EXPECT_FALSE(fm.PirateAttack(fm.ships[l].convoy));
    EXPECT_EQ(SaveFleet(), before);
    EXPECT_NE(ListPosition(fm.seaShipsHead, p), -1);
    EXPECT_NE(ListPosition(fm.seaShipsHead, t), -1);
    EXPECT_EQ(fm.activeConvoysHead, fm.ships[l].convoy);
}

TEST_F(EncountersTest, PirateAttackTurnsBothSidesIntoFightingConvoys) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t victim = SeaShip(2, Fx(1000), Fx(1000));
    const uint16_t l = SeaShip(MERCHANT_NONE, Fx(1030), Fx(1000), SHIP_PIRATE);
    fm.InsertShipByX(victim, l);
    fm.DetachShip(l);
    uint16_t active = fm.activeConvoysHead;
    ASSERT_NE(fm.CreateConvoy(active, l), nullptr);
    fm.activeConvoysHead = active;
    const uint16_t pc = fm.ships[l].convoy;
    // PirateAttack is given only the convoy; the victim is found through the leader's first
    // sighting, which is cleared once the battle exists.
    fm.ships[l].sighted[0] = victim;
    fm.ships[l].heading = 3;
    fm.ships[victim].lastTown = 2;
    fm.ships[victim].destinationTown = 4;
    // The ships are 30 units apart, 900 squared, and still fight: the limit of 400 in
    // ApproachTarget does not hold for this call.
    fm.PirateAttack(pc);
    CSeaBattle* battle = g_BattleTable.GetBattle(0);
    ASSERT_NE(battle, nullptr);
    const CConvoy* d = fm.GetConvoy(fm.ships[victim].convoy);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->owner, 2);
    EXPECT_EQ(d->kind, 0x12);
    // The defender's new convoy takes its towns from the ship: lastTown 2 becomes town,
    // destinationTown 4 becomes toTown.
    EXPECT_EQ(d->town, 2);
    EXPECT_EQ(d->toTown, 4);
    EXPECT_EQ(fm.ships[victim].state, SHIP_ATTACKING);
    EXPECT_EQ(fm.GetConvoy(pc)->state, SHIP_ATTACKING);
    EXPECT_EQ(fm.ships[l].sighted[0], SHIP_NONE);
    // Slot 0 of the battle holds the attacker and slot 1 the defender.
    EXPECT_EQ(battle->convoy[0], pc);
    EXPECT_EQ(battle->convoy[1], fm.ships[victim].convoy);
    EXPECT_EQ(ListPosition(fm.seaShipsHead, victim), -1);
}

TEST_F(EncountersTest, SightingKeepsPiratesThatLookForTargets) {
    CFleetManager& fm = g_FleetManager;
    g_Session.localMerchantIndex = 0;
    const uint16_t s = SeaShip(0, Fx(1000), Fx(1000));
    const uint16_t resting = SeaShip(MERCHANT_NONE, Fx(1020), Fx(1000), SHIP_PIRATE);
    const uint16_t hunting = SeaShip(MERCHANT_NONE, Fx(1040), Fx(1000), SHIP_PIRATE);
    const uint16_t far = SeaShip(MERCHANT_NONE, Fx(1300), Fx(1000), SHIP_PIRATE);
    fm.InsertShipByX(s, resting);
    fm.ships[resting].stateCounter = 2560; // survived a battle: ten days of rest
    // A link to the resting pirate is already there, so the update must remove old links as well
    // as add new ones.
    fm.ships[s].sighted[0] = resting;
    fm.UpdateSighting(s, false);
    // The pirate at 300 units is out of range, and the one with a running stateCounter is passed
    // over although it is nearest.
    EXPECT_EQ(fm.ships[s].sighted[0], hunting);
    EXPECT_EQ(fm.ships[s].sighted[1], SHIP_NONE);
    (void)far;
    // Once its rest is over the resting pirate is reported as well.
    fm.ships[resting].stateCounter = 0;
    fm.UpdateSighting(s, false);
    // The slots are not ordered by nearness: the pirate at 40 units stands before the one at 20.
    EXPECT_EQ(fm.ships[s].sighted[0], hunting);
    EXPECT_EQ(fm.ships[s].sighted[1], resting);
}

TEST_F(EncountersTest, SightingsChangeNothingButThisMachinesLinks) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t mine = SeaShip(0, Fx(1000), Fx(1000));
    const uint16_t other = SeaShip(1, Fx(1030), Fx(1010));
    const uint16_t pirate = SeaShip(MERCHANT_NONE, Fx(1050), Fx(990), SHIP_PIRATE);
    fm.InsertShipByX(mine, other);
    fm.ships[other].heading = 1;
    const std::vector<uint8_t> before = SaveFleet();
    g_Session.localMerchantIndex = 0;
    SetSeaChartsOpen(true);
    fm.AfterTimeStep();
    // With the charts open a merchant's ship sights other merchants as well as pirates, here the
    // pirate at 50 units before the trader at 30.
    EXPECT_EQ(fm.ships[mine].sighted[0], pirate);
    EXPECT_EQ(fm.ships[mine].sighted[1], other);
    // The links are this machine's charts' alone: the saved fleet is what a machine without the
    // charts saves, and a loaded fleet sights anew.
    const std::vector<uint8_t> after = SaveFleet();
    EXPECT_EQ(after, before);
    ByteReader in(after.data(), after.size());
    ASSERT_TRUE(fm.Load(in));
    EXPECT_EQ(fm.ships[mine].sighted[0], SHIP_NONE);
    // A pirate's links are his hunt's, read by the game: they are saved.
    fm.ships[pirate].sighted[0] = mine;
    // The save must differ now, which also proves that the equal saves above were not equal merely
    // because links are never written.
    EXPECT_NE(SaveFleet(), before);
    fm.ships[pirate].sighted[0] = SHIP_NONE;
    // Without the charts nothing is kept at all.
    SetSeaChartsOpen(false);
    fm.AfterTimeStep();
    EXPECT_EQ(fm.ships[mine].sighted[0], SHIP_NONE);
}
