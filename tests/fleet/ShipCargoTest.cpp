/*
 * Checks the arithmetic of a ship's hold and armament and the rules for sailing, hiring and
 * changing the pirate flag. Apart from the pirate flag test, which builds its own pair of ships,
 * the tests take a hull from the fixture, write a few fields directly and then call the method
 * that derives the rest. World and fleet manager are global, so the fixture rebuilds the world
 * before a test and resets the manager after it.
 */
#include <gtest/gtest.h>

#include "fleet/FleetTestSupport.h"
#include "fleet/Convoy.h"
#include "fleet/SeaNavigation.h"
#include "support/FleetBuilders.h"

namespace {
class ShipCargoTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpFleetWorld(); }
    void TearDown() override { g_FleetManager.Reset(0, 0); }
    TempDir dir;

    // The order matters: type and level decide which weapon slots exist, so they are set before
    // ApplyWeaponSlotLayout, and the slots are first filled with SLOT_EMPTY because a new record
    // has them marked absent. RecalcLoad comes last so that the load fields match the finished
    // hull.
    CShip& Hull(uint8_t type, uint8_t level = 0, int32_t capacity = 40000) {
        uint16_t index;
        CShip& s = *g_FleetManager.CreateShip(index, 1, SHIPKIND_IN_PORT);
        s.type = type;
        s.level = level;
        s.capacity = capacity;
        s.maxCondition = s.condition = 20000;
        s.morale = 1000;
        std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
        s.ApplyWeaponSlotLayout();
        s.RecalcLoad();
        return s;
    }
};

TEST_F(ShipCargoTest, LoadTruncatesToUnitsAndRoundsUp) {
    CShip& s = Hull(1);
    struct Case {
        uint8_t good;
        int32_t amount;
        int32_t kept;
    };
    // The pairs show the unit sizes: beer counts in 200s, grain in 2000s, swords in 10s.
    // RecalcLoad writes the truncated amount back into cargo, so 3999 grain loses 1999 for good.
    const Case cases[] = {
        {GOOD_BEER, 199, 0}, {GOOD_BEER, 201, 200}, {GOOD_GRAIN, 3999, 2000}, {GOOD_SWORD, 25, 20}};
    for (const Case& c : cases) {
        std::memset(s.cargo, 0, sizeof s.cargo);
        s.cargo[c.good] = c.amount;
        s.RecalcLoad();
        EXPECT_EQ(s.cargo[c.good], c.kept) << int(c.good);
    }
    std::memset(s.cargo, 0, sizeof s.cargo);
    s.cargo[GOOD_SWORD] = 30;
    s.extraLoadUnits = 1;
    // 30 swords and one extra unit of 2000 weigh 2030. The returned room uses this exact sum,
    // 40000 - 2030 = 37970, while load is rounded, so the two do not add up to the capacity.
    const int32_t room = s.RecalcLoad();
    EXPECT_EQ(room, s.capacity - 2030);
    EXPECT_EQ(s.load, 2200); // rounded up to a multiple of 200
}

TEST_F(ShipCargoTest, CrewAboveAllowanceAndArmedSailorsWeigh) {
    CShip& s = Hull(1);
    s.crew = 20; // a crayer carries 16 without load
    s.armedSailors = 5;
    s.RecalcLoad();
    // Four sailors above the 16 weigh 400 each and five armed sailors 10 each: 1600 + 50 = 1650.
    EXPECT_EQ(s.fixedLoad, 4 * 400 + 50);
    s.crew = 16;
    s.RecalcLoad();
    EXPECT_EQ(s.fixedLoad, 50);
}

TEST_F(ShipCargoTest, AveragePricesFollowPurchases) {
    CShip& s = Hull(3);
    s.AddCargoForCost(GOOD_GRAIN, 2000, 100);
    s.AddCargoForCost(GOOD_GRAIN, 2000, 300);
    EXPECT_EQ(s.cargo[GOOD_GRAIN], 4000);
    // The average is weighted by amount: 400 paid for 4000 pieces is 0.1 each. For the beer below
    // it is (400 * 2 + 200 * 5) / 600 = 3.
    EXPECT_FLOAT_EQ(s.avgPrice[GOOD_GRAIN], 0.1f);
    s.AddCargoForCost(GOOD_GRAIN, 0, 500); // nothing
    EXPECT_EQ(s.cargo[GOOD_GRAIN], 4000);
    s.AddCargoAtUnitPrice(GOOD_BEER, 400, 2.0f);
    s.AddCargoAtUnitPrice(GOOD_BEER, 200, 5.0f);
    EXPECT_EQ(s.cargo[GOOD_BEER], 600);
    EXPECT_FLOAT_EQ(s.avgPrice[GOOD_BEER], 3.0f);
    int32_t prices[SHIP_GOODS];
    // Stored averages are per piece, returned prices per trading unit: 0.1 * 2000 = 200 and 3 *
    // 200 = 600. The 200 also shows that the cost of 500 for no goods was dropped.
    s.GetAveragePrices(prices);
    EXPECT_EQ(prices[GOOD_GRAIN], 200);
    EXPECT_EQ(prices[GOOD_BEER], 600);
    EXPECT_NE(s.changeMarks & SHIPCHG_CARGO, 0);
}

TEST_F(ShipCargoTest, SlotLayoutsByTypeAndLevel) {
    CShip& cog = Hull(2);
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; ++i)
        EXPECT_EQ(cog.weaponSlots[i] == SLOT_ABSENT, i < 8 || i >= 16) << i;
    cog.weaponSlots[8] = 2; // a large catapult takes the following slot too
    cog.ApplyWeaponSlotLayout();
    EXPECT_EQ(cog.weaponSlots[9], SLOT_LARGE_HALF);

    // A hulk falling from level 2 to 1: group 0 turns small-only, group 5 vanishes.
    CShip& hulk = Hull(3, 2);
    hulk.weaponSlots[0] = 4;
    hulk.weaponSlots[1] = SLOT_LARGE_HALF;
    hulk.weaponSlots[2] = 5;
    hulk.weaponSlots[20] = 3;
    hulk.level = 1;
    // A group is four slots, so group 5 is slots 20 to 23. In the small-only group 0 the odd slots
    // vanish: large weapon 4 loses its second half and is removed whole, while small weapon 5 in
    // slot 2 stays.
    hulk.ApplyWeaponSlotLayout();
    EXPECT_EQ(hulk.weaponSlots[0], SLOT_EMPTY);
    EXPECT_EQ(hulk.weaponSlots[1], SLOT_ABSENT);
    EXPECT_EQ(hulk.weaponSlots[2], 5);
    EXPECT_EQ(hulk.weaponSlots[3], SLOT_ABSENT);
    for (uint32_t i = 20; i < 24; ++i)
        EXPECT_EQ(hulk.weaponSlots[i], SLOT_ABSENT);
}

TEST_F(ShipCargoTest, ExtendStopsAtLevelTwo) {
    CShip& s = Hull(2, 1, 50000);
    // Five levels are asked for but one is left, so cost and gain apply once: capacity falls to
    // 34000, maximum condition rises to 42400.
    s.Extend(5);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.capacity, 50000 - 8 * 2000);
    EXPECT_EQ(s.maxCondition, 20000 + 8 * 2800);
    s.Extend(1);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.capacity, 50000 - 8 * 2000);
}

TEST_F(ShipCargoTest, ArmingMountsLargeWeaponsUntilTheStrength) {
    CShip& s = Hull(3, 0, 80000);
    s.ArmToStrength(100, 1); // kind below 2: nothing
    EXPECT_EQ(s.weaponStrength, 0);
    // A large ballista adds 24. Two give 48, short of 50, so a third is mounted and the result
    // overshoots the request. At 2000 apiece they make up the fixed load of 6000 checked below.
    s.ArmToStrength(50, 3);
    EXPECT_EQ(s.weaponStrength, 72); // three large ballistas reach 50
    int large = 0;
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; ++i)
        if (s.weaponSlots[i] == 3) {
            ++large;
            EXPECT_EQ(s.weaponSlots[i + 1], SLOT_LARGE_HALF);
        }
    EXPECT_EQ(large, 3);
    s.RecalcLoad();
    EXPECT_EQ(s.weaponStrength, 72);
    EXPECT_EQ(s.fixedLoad, 6000);
}

TEST_F(ShipCargoTest, ReadinessToSail) {
    CShip& s = Hull(0);
    s.crew = 5;
    s.state = SHIP_IDLE;
    s.condition = 1;
    EXPECT_TRUE(s.CanSail()); // no captain: any condition above 0
    s.captain = g_FleetManager.CreatePirate(0);
    EXPECT_FALSE(s.CanSail()); // a captain refuses a hull below a fifth
    s.condition = s.maxCondition / 5;
    EXPECT_TRUE(s.CanSail());
    s.morale = 255;
    EXPECT_FALSE(s.CanSail());
    s.morale = 256;
    s.crew = 4;
    EXPECT_FALSE(s.CanSail());
    s.crew = 5;
    for (uint16_t st : {7, 9, 12, 13, 14, 17, 18}) {
        s.state = st;
        EXPECT_FALSE(s.CanSail()) << st;
    }
    s.state = SHIP_IDLE;
    g_World.GetTown(1)->flags |= 0x200; // blockaded
    EXPECT_FALSE(s.CanSail());
}

TEST_F(ShipCargoTest, HireableSailorsAndCrewLimit) {
    CShip& s = Hull(1, 0, 16000);
    s.crew = 14;                 // two below the allowance
    s.cargo[GOOD_GRAIN] = 16000; // full: no room left
    EXPECT_EQ(s.RecalcLoad(), 0);
    // The two sailors still within the allowance of 16 weigh nothing and can join a full ship.
    // With 19 aboard one place is left below MaxCrew, but another sailor would weigh 400 and there
    // is no room.
    EXPECT_EQ(s.HireableSailors(), 2);
    EXPECT_EQ(s.MaxCrew(), 20u);
    s.crew = 19;
    EXPECT_EQ(s.HireableSailors(), 0);
    s.crew = 25; // beyond the limit, and overloaded
    EXPECT_EQ(s.HireableSailors(), 0);
}

TEST_F(ShipCargoTest, ExtraLoadUnits) {
    CShip& s = Hull(1, 0, 6000);
    EXPECT_TRUE(s.AddExtraLoadUnits(1));
    EXPECT_EQ(s.load, 2000);
    EXPECT_FALSE(s.AddExtraLoadUnits(2));
    // Removing more units than are aboard stops at zero, and the load follows at once.
    s.RemoveExtraLoadUnits(5);
    EXPECT_EQ(s.extraLoadUnits, 0);
    EXPECT_EQ(s.load, 0);
}

TEST_F(ShipCargoTest, ConvoyCargoMarks) {
    CShip& s = Hull(1);
    s.cargo[GOOD_FISH] = 2000;
    s.ClearCargoMarks();
    EXPECT_EQ(s.cargo[GOOD_FISH], 2000);
    // An amount of 1 is treated as a mark and wiped, while the 2000 fish count as cargo and stay.
    s.cargo[GOOD_SALT] = 1;
    s.ClearCargoMarks();
    EXPECT_EQ(s.cargo[GOOD_SALT], 0);
}
} // namespace

namespace {
TEST_F(ShipCargoTest, AFullOrOverloadedShipHasNoFreeSpace) {
    CShip& s = Hull(1, 0, 400);
    s.crew = 0;
    // Armed sailors weigh 10 each: 40 fill the hold exactly, 60 overload it.
    for (uint16_t armed : {uint16_t{40}, uint16_t{60}, uint16_t{5000}}) {
        s.armedSailors = armed;
        // The result is unsigned, so the negative room of an overloaded hull, such as 400 - 600,
        // has to become 0 instead of wrapping to a huge count. With 20 armed sailors 200 stay
        // free, which is two units of 100.
        EXPECT_EQ(s.FreeCargoSpace(1), 0u) << armed;
        EXPECT_EQ(s.FreeCargoSpace(200), 0u) << armed;
    }
    s.armedSailors = 20;
    EXPECT_EQ(s.FreeCargoSpace(1), 200u);
    EXPECT_EQ(s.FreeCargoSpace(100), 2u);
}
} // namespace

namespace {

// The pirate flag changes only under way in open water with nobody met; in a convoy only in the
// owner's own private convoy under way, as its leader is.
TEST_F(ShipCargoTest, ThePirateFlagChangesOnlyUnderWayInOpenWater) {
    const TownMapInfo& home = townMapInfoTable[g_World.townLetters[1]];
    struct Case {
        const char* what;
        uint16_t state;
        bool atTown, sighted;
        int32_t convoy; // -1 none, else the convoy's kind
        uint16_t convoyState;
        bool leaderSighted;
        bool can;
    };
    const Case cases[] = {
        {"at sea", SHIP_AT_SEA, false, false, -1, 0, false, true},
        {"in port", SHIP_IDLE, false, false, -1, 0, false, false},
        {"at a town's harbour", SHIP_AT_SEA, true, false, -1, 0, false, false},
        {"meeting a ship", SHIP_AT_SEA, false, true, -1, 0, false, false},
        {"private convoy under way", SHIP_AT_SEA, false, false, CONVOY_KIND_PRIVATE, SHIP_AT_SEA, false, true},
        {"the leader meets a ship", SHIP_AT_SEA, false, false, CONVOY_KIND_PRIVATE, SHIP_AT_SEA, true, false},
        {"public convoy", SHIP_AT_SEA, false, false, 0, SHIP_AT_SEA, false, false},
        {"convoy in port", SHIP_AT_SEA, false, false, CONVOY_KIND_PRIVATE, SHIP_IDLE, false, false},
    };
    for (const Case& k : cases) {
        g_FleetManager.Reset(0, 0);
        SetUpFleetWorld();
        const uint16_t leader = MakePortShip(0, 1), member = MakePortShip(0, 1);
        for (uint16_t i : {leader, member}) {
            CShip& s = g_FleetManager.ships[i];
            // In the convoy cases the member itself stays at sea, so a refusal there comes from
            // the convoy's kind or state or from the leader.
            s.state = i == member ? k.state : (k.convoy >= 0 ? k.convoyState : k.state);
            const int32_t x = k.atTown ? home.approachX : 4000, y = k.atTown ? home.approachY : 4000;
            s.posX = x << 16;
            s.posY = y << 16;
        }
        if (k.sighted) g_FleetManager.ships[member].sighted[0] = leader;
        if (k.convoy >= 0) {
            const uint16_t c = MakePortConvoy({leader, member}, 1, static_cast<uint16_t>(k.convoy));
            g_FleetManager.convoys[c].state = k.convoyState;
            if (k.leaderSighted) g_FleetManager.ships[leader].sighted[1] = member;
        }
        EXPECT_EQ(g_FleetManager.ships[member].CanChangePirateFlag(), k.can) << k.what;
    }
}

} // namespace
