/*
 * Exercises the fleet manager's weather cells, pirate convoys and pirate nests on the global
 * fleet, world and settings. SeaShip and PirateConvoy write ships straight into the fleet's
 * records and lists; a test then runs one step, such as UpdateWeather, FindPirateTarget or
 * MovePirate, and reads the changed records back. Because this state is global, the tests that
 * walk a table call SetUp and TearDown around each row, so that no ship or cell carries over to
 * the next. Ships and convoys are handled by index, and map positions are 16.16 fixed point.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "commands/GameSettings.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/NavTestSupport.h"
#include "fleet/PirateNest.h"

namespace {
constexpr uint8_t kNobody = 255;

class PiratesAtSeaTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        g_World.GetMerchant(1)->aiKind = 1;
        savedLevel = g_GameSettings.pirateLevel;
        g_GameSettings.pirateLevel = 0;
    }
    void TearDown() override {
        g_GameSettings.pirateLevel = savedLevel;
        g_FleetManager.Reset(0, 0);
        ResetSeaNavigation();
    }
    TempDir dir;
    CFleetManager& fm = g_FleetManager;
    uint8_t savedLevel = 0;

    // A ship at sea at the map point, in the sea list and the x-order list.
    uint16_t SeaShip(uint8_t owner, int16_t x, int16_t y, uint16_t state = SHIP_AT_SEA) {
        uint16_t i;
        CShip& s = *fm.CreateShip(i, 1, SHIPKIND_IN_PORT);
        // The ship is created as one in port, so it has to leave the port list before its next
        // link is rewritten for the sea list below.
        fm.UnlinkFromPortList(i);
        s.owner = owner;
        s.type = 1;
        s.capacity = 40000;
        s.maxCondition = s.condition = 6400;
        s.crew = 20;
        s.morale = 1000;
        s.state = state;
        s.currentTown = 255;
        // The map point sits in the upper 16 bits and 0x7FFF adds just under half a point: 500
        // becomes about 500.5, and shifting right by 16 still gives 500. Both coordinates must be
        // set before InsertShipByX, which sorts by x.
        s.posX = (int32_t{x} << 16) + 0x7FFF;
        s.posY = (int32_t{y} << 16) + 0x7FFF;
        fm.InsertShipByX(i, SHIP_NONE); // sorted in from the first ship at sea
        s.next = fm.seaShipsHead;
        fm.seaShipsHead = i;
        return i;
    }

    // A pirate leader heading a one-ship convoy on the active list.
    uint16_t PirateConvoy(int16_t x, int16_t y, uint16_t& leader) {
        leader = SeaShip(kNobody, x, y, SHIP_PIRATE);
        CShip& l = fm.ships[leader];
        l.crew = 40;
        l.captain = fm.CreatePirate(1);
        // A large weapon fills a pair of slots: 0, 2, 4 and 6 get the kind and 1, 3, 5 and 7 the
        // SLOT_LARGE_HALF marker. Emptying the slots first keeps the strength at exactly four
        // weapons, and RecalcLoad has to come after the last slot is written.
        std::memset(l.weaponSlots, SLOT_EMPTY, sizeof l.weaponSlots);
        for (uint32_t slot = 0; slot < 8; slot += 2) { // four large catapults: strength 88
            l.weaponSlots[slot] = 2;
            l.weaponSlots[slot + 1] = SLOT_LARGE_HALF;
        }
        l.RecalcLoad();
        // SeaShip has already listed the leader as a lone ship, so it is cleared and detached
        // before CreateConvoy takes it over. Sorting it in by x again afterwards matters: the
        // target search test requires a leader that is x-linked.
        fm.ClearShipLinks(leader);
        fm.DetachShip(leader);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // helper has to return the convoy's index.
        EXPECT_NE(fm.CreateConvoy(fm.activeConvoysHead, leader), nullptr);
        fm.InsertShipByX(leader, SHIP_NONE);
        return fm.ships[leader].convoy;
    }

    // An open sea over the whole map part the pirates sail in.
    static void OpenSea() {
        NavChart chart = NavChart::Open(320, 320);
        chart.points = {{20, 20}, {300, 20}, {300, 300}, {20, 300}};
        g_SeaNavigation = new CSeaNavigation;
        // A failed ASSERT leaves only OpenSea; the calling test runs on.
        ASSERT_TRUE(chart.LoadInto(*g_SeaNavigation));
    }
};

TEST_F(PiratesAtSeaTest, WeatherCellsDamageAndHoldBackTheShipsNearThem) {
    struct Case {
        const char* name;
        int32_t kind;
        int32_t loss;
        bool heldBack;
    };
    // Damage and holding back are separate effects: a storm does both, a calm only holds back, a
    // gale only damages, twice as hard as the storm, and a kind the update doesn't know does
    // neither.
    const Case cases[] = {
        {"storm", WEATHER_STORM, 100, true},
        {"calm", WEATHER_CALM, 0, true},
        {"gale", WEATHER_GALE, 200, false},
        {"unknown kind", 7, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        const uint16_t near = SeaShip(0, 500, 500);
        const uint16_t far = SeaShip(0, 500, 530); // 30 away: outside the 28 of the blow
        for (uint16_t s : {near, far}) {
            // The ship starts at 500.75 with a velocity of a quarter point. Held back, it must end
            // at exactly 500.0, which is 0xC000 or three times the velocity less.
            fm.ships[s].velocity[0] = 0x4000;
            fm.ships[s].posX = (500 << 16) + 0xC000;
        }
        fm.AddWeatherCell(k.kind, 100, 510, 500);
        fm.UpdateWeather();
        EXPECT_EQ(fm.ships[near].condition, 6400 - k.loss);
        EXPECT_EQ(fm.ships[near].posX, k.heldBack ? (500 << 16) : (500 << 16) + 0xC000);
        EXPECT_EQ(fm.ships[far].condition, 6400);
        EXPECT_EQ(fm.ships[far].posX, (500 << 16) + 0xC000);
        TearDown();
    }
}

// The storm takes 100 from a condition of 50. The lone ship keeps the resulting -50 in its record
// after the update, so condition has to be signed, while ships in a convoy stop at 1.
TEST_F(PiratesAtSeaTest, AStormSinksASingleShipButLeavesConvoyMembersAfloat) {
    const uint16_t alone = SeaShip(0, 500, 500);
    fm.ships[alone].condition = 50;
    const uint16_t leader = SeaShip(0, 505, 500);
    fm.ships[leader].crew = 30;
    fm.ClearShipLinks(leader);
    fm.DetachShip(leader);
    CConvoy* c = fm.CreateConvoy(fm.activeConvoysHead, leader);
    ASSERT_NE(c, nullptr);
    fm.InsertShipByX(leader, SHIP_NONE);
    const uint16_t member = SeaShip(0, 505, 500);
    fm.ClearShipLinks(member);
    fm.DetachShip(member);
    // Joins the convoy by hand: the member points to the former first ship, becomes the first
    // itself and takes over the leader's convoy index. The old firstShip must be read before it is
    // overwritten, or the leader would drop out of the chain.
    fm.ships[member].next = fm.convoys[fm.ships[leader].convoy].firstShip;
    fm.convoys[fm.ships[leader].convoy].firstShip = member;
    fm.ships[member].convoy = fm.ships[leader].convoy;
    for (uint16_t s : {leader, member})
        fm.ships[s].condition = 50;
    fm.AddWeatherCell(WEATHER_STORM, 100, 502, 500);
    fm.UpdateWeather();
    EXPECT_EQ(fm.ships[alone].condition, -50);
    EXPECT_EQ(fm.ships[leader].condition, 1);
    EXPECT_EQ(fm.ships[member].condition, 1);
}

TEST_F(PiratesAtSeaTest, WeatherCellsAgeAndEndAndAreLimitedToSixteen) {
    fm.AddWeatherCell(WEATHER_CALM, 20, 400, 400);
    const uint16_t pseudo = fm.weatherCells[0].ship;
    // Fatal, since the next line would otherwise index past the ship table.
    ASSERT_LT(pseudo, fm.shipCapacity);
    EXPECT_EQ(fm.ships[pseudo].state, SHIP_WEATHER);
    // Each update takes 8 off the lifetime: 20, 12, 4, and the third update would pass zero, so
    // the cell ends there.
    const uint16_t expected[] = {12, 4};
    for (uint16_t left : expected) {
        fm.UpdateWeather();
        EXPECT_EQ(fm.weatherCells[0].lifetime, left);
    }
    fm.UpdateWeather();
    EXPECT_TRUE(fm.weatherCells[0].IsFree(fm.shipCapacity));
    EXPECT_EQ(fm.ships[pseudo].state, SHIP_FREE);
    // The pseudo-ship comes from the same pool as real ships. Its record must go back to the free
    // list when the cell ends, or passing weather would use up the pool.
    EXPECT_EQ(fm.freeShipHead, pseudo);

    // No update runs between the calls and the lifetimes are long, so no cell can end and make
    // room for the seventeenth.
    for (int n = 0; n < 17; ++n)
        fm.AddWeatherCell(WEATHER_STORM, 1000, 100 + 10 * n, 400);
    uint32_t used = 0, pseudoShips = 0;
    for (const WeatherCell& c : fm.weatherCells)
        used += c.IsFree(fm.shipCapacity) ? 0 : 1;
    for (uint16_t i = 0; i < fm.shipCapacity; ++i)
        pseudoShips += fm.ships[i].state == SHIP_WEATHER;
    EXPECT_EQ(used, 16u);
    EXPECT_EQ(pseudoShips, 16u) << "the seventeenth cell made no pseudo-ship";
}

// From the leader at x 1000 the two candidates lie 60 and 30 points away. The weather pseudo-ship
// is nearer than both, so passing it over is really put to the test.
TEST_F(PiratesAtSeaTest, PiratesPickTheNearestShipOutsideShelter) {
    const uint16_t farther = SeaShip(0, 1060, 1000);
    const uint16_t nearer = SeaShip(0, 970, 1000);
    SeaShip(0, 1000, 1010, SHIP_WEATHER); // a weather pseudo-ship is never a target
    SeaShip(0, 1500, 1300);               // in a sheltered zone and out of reach anyway
    uint16_t leader;
    PirateConvoy(1000, 1000, leader);
    ASSERT_TRUE(fm.IsXLinked(leader));
    EXPECT_TRUE(fm.FindPirateTarget(leader));
    EXPECT_EQ(fm.ships[leader].sighted[0], nearer);

    // A target still in sight is kept even when another comes nearer.
    fm.ships[leader].sighted[0] = farther;
    EXPECT_TRUE(fm.FindPirateTarget(leader));
    EXPECT_EQ(fm.ships[leader].sighted[0], farther);

    // Out of the hunting range nothing is found.
    fm.ships[leader].sighted[0] = SHIP_NONE;
    fm.SetRanges(1); // hunt within 60
    fm.ships[nearer].posX = 930 << 16;
    fm.ships[farther].posX = 1070 << 16;
    // Writing posX directly leaves the x order stale, so each moved ship must be sorted in again.
    // Both now lie about 70 away, outside the 60.
    fm.ResortShip(nearer);
    fm.ResortShip(farther);
    EXPECT_FALSE(fm.FindPirateTarget(leader));
    EXPECT_EQ(fm.ships[leader].sighted[0], SHIP_NONE);
}

TEST_F(PiratesAtSeaTest, TheChaseDecision) {
    struct Case {
        const char* name;
        uint8_t targetOwner;
        uint16_t aiKind;
        int32_t targetCargo;
        uint16_t pirateCounter;
        uint8_t formerOwner;
        // The two results are independent: a false answer with the target kept means the attack is
        // only put off, as in the row with a counter of 5, while a false answer without it gives
        // the ship up.
        bool attacks;
        bool keepsTarget;
    };
    const Case cases[] = {
        {"a laden trader close by", 1, 1, 20000, 0, kNobody, true, true},
        {"an empty trader is not worth it", 1, 1, 0, 0, kNobody, false, false},
        {"a protected trader is left alone", 1, 5, 20000, 0, kNobody, false, false},
        {"a ship without merchant is dropped", kNobody, 0, 20000, 0, kNobody, false, false},
        {"a human newcomer is spared", 0, 0, 20000, 0, kNobody, false, false},
        {"waiting pirates put it off", 1, 1, 20000, 5, kNobody, false, true},
        {"a captured ship attacks at once", 1, 1, 0, 0, 2, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // The row's kind is written to merchant 1, so it matters only where targetOwner is 1.
        g_World.GetMerchant(1)->aiKind = k.aiKind;
        uint16_t leader;
        PirateConvoy(1000, 1000, leader);
        const uint16_t target = SeaShip(k.targetOwner, 1010, 1000);
        CShip& t = fm.ships[target];
        t.crew = 10;
        t.cargo[0] = k.targetCargo;
        // The load has to be brought in line with the cargo just written, because laden and empty
        // traders are to be told apart.
        t.RecalcLoad();
        CShip& p = fm.ships[leader];
        p.stateCounter = k.pirateCounter;
        p.formerOwner = k.formerOwner;
        p.sighted[0] = target;
        // Both entries are filled so that the clearing of the second one shows; it is expected in
        // every row, whatever is decided.
        p.sighted[1] = target;
        EXPECT_EQ(PirateChaseDecision(leader), k.attacks);
        EXPECT_EQ(fm.ships[leader].sighted[0] == target, k.keepsTarget);
        EXPECT_EQ(fm.ships[leader].sighted[1], SHIP_NONE);
        TearDown();
    }
}

TEST_F(PiratesAtSeaTest, PiratesWithNothingBetterToDoCruiseBetweenTwoPoints) {
    struct Case {
        int16_t x;
        RoutePoint target;
    };
    // The cruise runs between (544, 872) and (978, 791). A ship already at x 978 is sent to the
    // other end, one at x 700 to the eastern end.
    const Case cases[] = {{978, {544, 872}}, {700, {978, 791}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        SetUp();
        OpenSea();
        uint16_t leader;
        const uint16_t c = PirateConvoy(k.x, 600, leader);
        fm.ships[leader].targetTown = 255;
        fm.ships[leader].routeFlags = 0x80; // spawned: never goes home
        // False goes with a convoy that stays on the active list, true, as in the homecoming test,
        // with one that has left it.
        EXPECT_FALSE(fm.MovePirate(fm.activeConvoysHead));
        EXPECT_EQ(fm.activeConvoysHead, c);
        const SeaRoute* r = fm.ships[leader].GetRoute();
        ASSERT_NE(r, nullptr);
        ASSERT_FALSE(r->points.empty());
        EXPECT_EQ(r->points.back(), k.target);
        TearDown();
    }
}

TEST_F(PiratesAtSeaTest, WornPiratesSailHomeAndTheNestTakesThemIn) {
    OpenSea();
    fm.townAttacks[2] = std::make_unique<CPirateNest>();
    CPirateNest& nest = *fm.townAttacks[2];
    // The way home is looked up in steps: the ship's attack slot 2 picks the nest in townAttacks,
    // the nest's site 10 picks the map entry, and its approach point ends the route.
    nest.site = 10;
    townMapInfoTable[10].approachX = 800;
    townMapInfoTable[10].approachY = 700;
    nest.hoard = 1000;
    uint16_t leader;
    const uint16_t c = PirateConvoy(600, 600, leader);
    fm.ships[leader].SetAttackSlot(2);
    fm.ships[leader].cargo[GOOD_CLOTH] = 4000; // loot on board: home
    fm.ships[leader].RecalcLoad();
    fm.ships[leader].stateCounter = 0;

    EXPECT_FALSE(fm.MovePirate(fm.activeConvoysHead));
    EXPECT_EQ(fm.ships[leader].stateCounter, 1792);
    const SeaRoute* r = fm.ships[leader].GetRoute();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->points.back(), (RoutePoint{800, 700}));

    // Arrived at the nest: the convoy leaves the list and its ship lies at the nest.
    fm.ships[leader].ClearRoute(leader);
    fm.ships[leader].posX = 800 << 16;
    fm.ships[leader].posY = 700 << 16;
    EXPECT_TRUE(fm.MovePirate(fm.activeConvoysHead));
    EXPECT_EQ(fm.activeConvoysHead, SHIP_NONE);
    EXPECT_EQ(fm.convoys[c].state, 255);
    EXPECT_EQ(nest.firstMoored, leader);
    EXPECT_EQ(fm.ships[leader].convoy, SHIP_NONE);
    EXPECT_EQ(fm.ships[leader].cargo[GOOD_CLOTH], 0);
    EXPECT_FALSE(fm.IsXLinked(leader));
    // Only the convoy record is given up. The ship's own record must stay in use, because the
    // nest's firstMoored now refers to it.
    EXPECT_NE(fm.ships[leader].state, SHIP_FREE);
}

// A building loses 4 damage a day, so 120 becomes 116 and 3 stops at 0 instead of wrapping round.
// A moored ship gains 1000 condition up to its maximum: 1000 becomes 2000, but 4500 only 5000.
TEST_F(PiratesAtSeaTest, TheNestsDayHealsBuildingsAndMendsMooredShips) {
    fm.townAttacks[1] = std::make_unique<CPirateNest>();
    CPirateNest& nest = *fm.townAttacks[1];
    nest.site = 12;
    nest.units.resize(3);
    const uint8_t damage[] = {0, 3, 120};
    for (int n = 0; n < 3; ++n)
        nest.units[n].damage = damage[n];
    uint16_t a, b;
    fm.CreateShip(a, 0, SHIPKIND_OWNERLESS);
    fm.CreateShip(b, 0, SHIPKIND_OWNERLESS);
    fm.ships[a].maxCondition = fm.ships[b].maxCondition = 5000;
    fm.ships[a].condition = 4500;
    fm.ships[b].condition = 1000;
    nest.AppendToFleet(a);
    nest.AppendToFleet(b);
    // The moored ships form a chain from firstMoored through next, closed by SHIP_NONE. With b
    // only reachable through a, its repair shows that the whole chain is walked.
    fm.ships[a].next = b;
    fm.ships[b].next = SHIP_NONE;
    nest.firstMoored = a;
    // Tick 111 of the day runs the nests' day.
    fm.Tick(256 * 5 + 111);
    EXPECT_EQ(nest.units[0].damage, 0);
    EXPECT_EQ(nest.units[1].damage, 0);
    EXPECT_EQ(nest.units[2].damage, 116);
    EXPECT_EQ(fm.ships[a].condition, 5000);
    EXPECT_EQ(fm.ships[b].condition, 2000);
    for (uint16_t s : {a, b})
        EXPECT_EQ(fm.ships[s].GetAttackSlot(), 1);
}
} // namespace
