#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "commands/GameSettings.h"
#include "seabattle/BattleMath.h"
#include "seabattle/Projectile.h"
#include "support/TempDir.h"

namespace {
class GunneryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        a = MakeBattleShip(1, 1, 500, 500);
        b = MakeBattleShip(2, 2, 520, 500);
        battle = StartLoneBattle(a, b);
        ASSERT_NE(battle, nullptr);
    }
    void TearDown() override { TearDownBattleWorld(); }
    CShipActor& Actor(uint16_t ship) { return *battle->FindActorOfShip(ship); }
    TempDir dir;
    uint16_t a = 0, b = 0;
    CSeaBattle* battle = nullptr;
};
} // namespace

TEST_F(GunneryTest, WeaponPowerFallsWithDistance) {
    EXPECT_EQ(WeaponPower(2, 480), 3850);
    EXPECT_EQ(WeaponPower(4, 566), 1848);
    EXPECT_EQ(WeaponPower(1, 960), 0);
    EXPECT_EQ(WeaponPower(1, 2000), 0);
    EXPECT_EQ(WeaponPower(5, 0), 5220);
}

TEST_F(GunneryTest, DamageKeepsTheHullAndCostsCrewByTheFormula) {
    CShipActor& t = Actor(b);
    CShip& s = g_FleetManager.ships[b];
    s.crew = 20;
    s.maxCondition = 16000;
    s.condition = 16000;
    t.lossCarry = 0;
    uint32_t probe = battle->random;
    const uint32_t r = ::battle::NextRandom(probe);
    EXPECT_EQ(t.TakeDamage(500, -1, 0), 0);
    const uint64_t v = ((r & 1024) + 3072) * 500ull * 21 / (16000 >> 4);
    EXPECT_EQ(s.condition, 15500);
    EXPECT_EQ(s.crew, 20 - (v >> 16));
    EXPECT_EQ(t.lossCarry, static_cast<uint16_t>(v));
    EXPECT_TRUE(s.changeMarks & SHIPCHG_CONDITION);
}

TEST_F(GunneryTest, TinyHullsAndHugeHitsStayBounded) {
    CShipActor& t = Actor(b);
    CShip& s = g_FleetManager.ships[b];
    // A maximum condition below 16 would divide by zero.
    s.maxCondition = 10;
    s.condition = 10;
    s.crew = 40;
    EXPECT_EQ(t.TakeDamage(3, -1, 0), 0);
    EXPECT_LE(s.crew, 40);
    // A hit worth more men than aboard leaves no crew and no captain.
    t.TakeDamage(0, 500, 0);
    EXPECT_EQ(s.crew, 0);
    EXPECT_EQ(s.captain, 0xFFFF);
}

TEST_F(GunneryTest, AHitAsBigAsTheHullSinksTheShip) {
    CShipActor& t = Actor(b);
    CShip& s = g_FleetManager.ships[b];
    const uint16_t hull = battle->hullObject[t.actorNo];
    EXPECT_EQ(t.TakeDamage(s.condition, 0, 0), 2);
    EXPECT_EQ(s.condition, 0);
    EXPECT_EQ(t.flags, ACTOR_SINKING);
    EXPECT_EQ(battle->lastEventKind, 1);
    EXPECT_EQ(battle->lastEventActor, t.actorNo);
    EXPECT_FALSE(battle->IsObjectInUse(hull));
    // A sunk ship takes no more hull damage.
    EXPECT_EQ(t.TakeDamage(100, 0, 0), 0);
}

TEST_F(GunneryTest, NothingHappensOnceTheBattleIsOver) {
    battle->over = 1;
    CShip& s = g_FleetManager.ships[b];
    const int32_t before = s.condition;
    EXPECT_EQ(Actor(b).TakeDamage(1000, -1, 3), 0);
    EXPECT_EQ(s.condition, before);
}

TEST_F(GunneryTest, FightingValueRanksShips) {
    CShip& sa = g_FleetManager.ships[a];
    CShip& sb = g_FleetManager.ships[b];
    sa.weaponStrength = 100;
    sb.weaponStrength = 50;
    sa.morale = sb.morale = 0x0180; // a crew level that neither adds nor takes
    EXPECT_EQ(Actor(a).FightingValue(), (100 * sa.condition) >> 10);
    EXPECT_TRUE(Actor(a).IsStrongerThan(Actor(b)));
    EXPECT_FALSE(Actor(b).IsStrongerThan(Actor(a)));
    const uint16_t cap = g_FleetManager.CreatePirate(1);
    g_FleetManager.pirates[cap].skillC = 85;
    sa.captain = cap;
    const int32_t v = (100 * sa.condition) >> 10;
    EXPECT_EQ(Actor(a).FightingValue(), v + 85 * v / 850);
}

TEST_F(GunneryTest, BroadsidesOfAShipWithoutGunsOnThatSide) {
    CShip& s = g_FleetManager.ships[a];
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; ++i)
        s.weaponSlots[i] = SLOT_EMPTY;
    s.weaponSlots[0] = 2; // one port gun only
    uint8_t count = 9, mask = 9;
    EXPECT_EQ(Actor(a).BroadsideDamage(1, 100, &count, &mask), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_GT(Actor(a).BroadsideDamage(0, 100, &count, &mask), 0u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mask, 0);
    // A starboard broadside without guns fires nothing and does not reload.
    Actor(a).reload[1] = 0;
    Actor(a).FireBroadside(1, 800, 500);
    EXPECT_EQ(Actor(a).reload[1], 0);
    Actor(a).FireBroadside(0, 800, 500);
    EXPECT_EQ(Actor(a).reload[0], 150);
}

TEST_F(GunneryTest, ShotsAtTheirOwnGunOrThirtyUnitsAwayArriveAtOnce) {
    for (int16_t dist : {0, 30, 10}) {
        const uint16_t slot = battle->AllocShotSlot();
        battle->projectiles[slot] = std::make_unique<CProjectile>(
            slot, static_cast<int16_t>(1000 + dist), 1000, 1000, 1000, 100, 1, battle, 0, 0xFFFF, 8);
        battle->projectiles[slot]->Step();
        EXPECT_EQ(battle->projectiles[slot], nullptr) << dist;
    }
}

TEST_F(GunneryTest, ProjectileArrivesOnlyWhenPassingItsAim) {
    const uint16_t slot = battle->AllocShotSlot();
    battle->fastMode = 0;
    // Flies 340000/65536 = 5.19 units a step along x.
    battle->projectiles[slot] =
        std::make_unique<CProjectile>(slot, 1100, 1000, 1000, 1000, 100, 1, battle, 0, 0xFFFF, 8);
    CProjectile* p = battle->projectiles[slot].get();
    EXPECT_EQ(p->posX >> 16, 1030);
    EXPECT_EQ(p->power, 150);
    int steps = 0;
    while (battle->projectiles[slot] && steps < 100) {
        battle->projectiles[slot]->Step();
        ++steps;
    }
    EXPECT_EQ(steps, 14); // after 13 moves it lies at 1097, and 1097 + 5 would pass the aim
}

TEST_F(GunneryTest, HitCountsAndCaptureLevelForPirateShooters) {
    battle->pirateSides = 1;
    CShipActor& shooter = Actor(a);
    CShipActor& target = Actor(b);
    target.flags |= ACTOR_SURRENDERED;
    for (int i = 0; i < 2; ++i) {
        const uint16_t slot = battle->AllocShotSlot();
        battle->projectiles[slot] =
            std::make_unique<CProjectile>(slot, 600, 600, 400, 400, 10, 1, battle, 0, shooter.actorNo, 8);
    }
    battle->projectiles[0]->Hit(target.actorNo, 1);
    EXPECT_EQ(battle->hitCount[0], 255);
    EXPECT_EQ(battle->CaptureLevel(), 9);
    // The second shot of that broadside no longer counts for its shooter.
    ASSERT_NE(battle->projectiles[1], nullptr);
    EXPECT_EQ(battle->projectiles[1]->shooter, 0xFFFF);
}

// Damage by the sea-battle difficulty (settings byte 18) and the crew's experience (the level
// byte of the morale word), from one fixed generator state.
TEST_F(GunneryTest, DamageFollowsSeaBattleDifficultyAndExperience) {
    struct Case {
        uint8_t owner, seaLevel, overallLevel;
        int16_t morale;
        int32_t percent; // experience term, in per cent of the base
    };
    const Case cases[] = {
        {1, 0, 2, 1000, 105},   // a computer ship: level 3, the difficulty does not count
        {1, 2, 0, 0x0480, 110}, // level 4
        {1, 1, 1, 0x0100, 100}, // level 1 changes nothing
        {1, 1, 1, -300, 95},    // a level below 0 counts as 0
        {0, 1, 0, 0x0780, 110}, // the human's level 7 is used as 4
        {0, 0, 2, 0x0200, 110}, // easy sea battles lift a human's level 2 to 4
        {0, 2, 0, 0x0200, 95},  // hard ones drop it to 0
        {0, 2, 0, 0x0480, 100}, // and 4 to 2
    };
    g_World.GetMerchant(0)->aiKind = 0;
    CShip& s = g_FleetManager.ships[a];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "owner " << int(c.owner) << " level " << int(c.seaLevel) << " morale " << c.morale);
        s.owner = c.owner;
        s.morale = c.morale;
        g_GameSettings.detail4 = c.seaLevel;
        g_GameSettings.difficulty = c.overallLevel;
        battle->random = 4242;
        uint32_t probe = battle->random;
        const int64_t r = ::battle::NextRandom(probe) % 31 + 85;
        const int64_t h = ((6400 >> 6) * 2800) / 100;
        const int64_t scaled = h + h * (c.percent - 100) / 100;
        EXPECT_EQ(Actor(a).ScaleDamage(6400), r * scaled / 100);
    }
    g_GameSettings.Reset();
}

TEST_F(GunneryTest, FightingValueCountsExperience) {
    CShip& s = g_FleetManager.ships[a];
    s.weaponStrength = 200;
    const int32_t v = (200 * s.condition) >> 10;
    for (const auto& [morale, expected] : {std::pair<int16_t, int32_t>{0x00FF, v - v / 20},
                                           {0x0100, v},
                                           {0x0280, v},
                                           {0x0300, v + v / 20},
                                           {0x0600, v + 2 * v / 20}}) {
        s.morale = morale;
        EXPECT_EQ(Actor(a).FightingValue(), expected) << morale;
    }
}
