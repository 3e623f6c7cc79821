/*
 * Checks the arithmetic of ship movement: battle speed, acceleration by wind and sails, turning,
 * steering to a goal and saving. CShipMotion finds its ship through shipIndex, so the tests set
 * hull and load in g_FleetManager and position, speed and heading in the motion record. A heading
 * keeps its direction byte in the upper 8 bits, and Init places it in the middle of that
 * direction, 128 above the start.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "support/TempDir.h"

namespace {
class ShipMotionTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpBattleWorld(); }
    void TearDown() override { TearDownBattleWorld(); }
    TempDir dir;
};
} // namespace

TEST_F(ShipMotionTest, BattleSpeedOfShips) {
    const uint16_t s = MakeBattleShip(1, 1, 100, 100, 0);
    CShip& ship = g_FleetManager.ships[s];
    ship.load = 0;
    EXPECT_EQ(CBattleTable::ComputeShipSpeed(s), 173u);
    const uint16_t cap = g_FleetManager.CreatePirate(1);
    g_FleetManager.pirates[cap].skillA = 255;
    ship.captain = cap;
    // The captain's skill of 255 adds about a tenth: 173 * 1.1 = 190.
    EXPECT_EQ(CBattleTable::ComputeShipSpeed(s), 190u);
    ship.captain = 0xFFFF;
    ship.maxCondition = 0;
    // A zero maxCondition or capacity gives the lowest speed of 1, not 0.
    EXPECT_EQ(CBattleTable::ComputeShipSpeed(s), 1u);
    ship.maxCondition = 20000;
    ship.capacity = 0;
    EXPECT_EQ(CBattleTable::ComputeShipSpeed(s), 1u);
}

TEST_F(ShipMotionTest, SpeedFollowsWindAndSails) {
    const uint16_t s = MakeBattleShip(1, 1, 100, 100, 0);
    g_FleetManager.ships[s].load = 0;
    CShipMotion m;
    m.shipIndex = s;
    m.Init(1000, 1000, 0);
    // Heading into the wind (the wind blows toward 128): no target speed, slows by 377.
    m.speed = 5000;
    m.Step(128, 5, 0, false);
    EXPECT_EQ(m.speed, 5000 - 377);
    // Running before the wind at full sail approaches speed * 820 * s / 5.
    m.speed = 0;
    // At 377 a step the target of 141860 is reached after some 377 steps. The rest show that the
    // speed stays there without overshooting.
    for (int i = 0; i < 2000; ++i)
        m.Step(0, 5, 0, false);
    EXPECT_EQ(m.speed, 173 * 820);
    // Fast mode changes speed 16 times as much per step.
    m.speed = 0;
    m.Step(0, 5, 0, true);
    // 16 * 377 = 6032.
    EXPECT_EQ(m.speed, 6032);
}

TEST_F(ShipMotionTest, TurningRatesAndExactArrival) {
    const uint16_t s = MakeBattleShip(1, 0, 100, 100, 0);
    CShip& ship = g_FleetManager.ships[s];
    CShipMotion m;
    m.shipIndex = s;
    m.Init(1000, 1000, 10);
    m.speed = 0;
    // Type 0 at rest: g = 256 * 400 / 1000 = 102 per step.
    m.TurnTo(20, false);
    EXPECT_EQ(m.heading, 10 * 256 + 128 + 102);
    // Only 28 short of the middle of direction 20, less than one turn of 102, so the heading must
    // land exactly there and not pass it.
    m.heading = 20 * 256 + 100;
    m.TurnTo(20, false);
    EXPECT_EQ(m.heading, 20 * 256 + 128);
    // Damaged hulls turn slower: 30 % gives 17/20, 45 % gives 185/200.
    ship.condition = ship.maxCondition * 30 / 100;
    m.heading = 10 * 256 + 128;
    m.TurnTo(20, false);
    // 102 * 17 / 20 gives 86, and the 45 % hull below gives 94, both rounded down.
    EXPECT_EQ(m.heading - (10 * 256 + 128), 102 * 17 / 20);
    ship.condition = ship.maxCondition * 45 / 100;
    m.heading = 10 * 256 + 128;
    m.TurnTo(20, false);
    EXPECT_EQ(m.heading - (10 * 256 + 128), 102 * 185 / 200);
    // A clear long arc is taken when the short one is blocked.
    ship.condition = ship.maxCondition;
    m.heading = 10 * 256 + 128;
    // Direction 15 lies on the short way from 10 to 20, so the ship turns downwards, away from its
    // goal.
    m.blocked[15] = 200;
    m.TurnTo(20, false);
    EXPECT_EQ(m.heading, 10 * 256 + 128 - 102);
}

TEST_F(ShipMotionTest, SailsComeDownNearTheGoal) {
    const uint16_t s = MakeBattleShip(1, 1, 100, 100, 0);
    CShipMotion m;
    m.shipIndex = s;
    m.Init(1000, 1000, 0);
    m.goalX = 1002;
    m.goalY = 1000;
    m.sails = 3;
    m.Step(0, 5, 1, false);
    EXPECT_EQ(m.sails, 2);
    // Goal straight ahead within 212: the sails go up.
    m.Init(1000, 1000, 0);
    m.sails = 2;
    m.goalX = 1000;
    m.goalY = 900;
    m.Step(128, 5, 1, false);
    EXPECT_EQ(m.sails, 3);
}

TEST_F(ShipMotionTest, UpwindGoalSailsCloseHauled) {
    const uint16_t s = MakeBattleShip(1, 1, 100, 100, 0);
    CShipMotion m;
    m.shipIndex = s;
    m.Init(4000, 4000, 10);
    m.goalX = 4000;
    m.goalY = 3000; // straight up; the wind blows toward 128 (from the goal)
    m.sails = 2;
    m.speed = 0;
    for (int i = 0; i < 400; ++i) {
        // The goal moves along with the ship and stays 1000 units dead upwind. A fixed goal would
        // change its bearing as the ship moves off sideways, and the heading would not settle.
        m.goalX = static_cast<int16_t>(m.IntX());
        m.goalY = static_cast<int16_t>(m.IntY() - 1000);
        m.Step(128, 5, 1, false);
    }
    // The sum 289 wraps to 33 in a byte, so the ship settles 33 of 256 directions off the direct
    // course to the goal.
    EXPECT_EQ(m.HeadingByte(), static_cast<uint8_t>(128 + 161));
    EXPECT_EQ(m.sails, 4);
}

TEST_F(ShipMotionTest, SaveRoundTripKeepsTheRecord) {
    CShipMotion m;
    m.shipIndex = 7;
    // Negative and large values are used so that a lost sign or a field saved too narrow would
    // show after loading.
    m.x = -12345678;
    m.y = 0x12345678;
    m.heading = 0xABCD;
    m.stepX = -99;
    m.stepY = 1234;
    m.speed = 77777;
    m.orderedHeading = -1;
    m.sails = 3;
    ByteWriter out;
    m.Save(out);
    ASSERT_EQ(out.Size(), CShipMotion::GetSaveSize());
    CShipMotion n;
    ByteReader in(out.Data().data(), out.Size());
    n.Load(in);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(n.shipIndex, 7u);
    EXPECT_EQ(n.x, m.x);
    EXPECT_EQ(n.y, m.y);
    EXPECT_EQ(n.heading, m.heading);
    EXPECT_EQ(n.stepX, m.stepX);
    EXPECT_EQ(n.stepY, m.stepY);
    EXPECT_EQ(n.speed, m.speed);
    EXPECT_EQ(n.orderedHeading, -1);
    EXPECT_EQ(n.sails, 3);
}
