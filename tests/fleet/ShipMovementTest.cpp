/*
 * Moves ships over the map and checks speed, course, arrival, wear and estimated travel times. The
 * tests drive the clock themselves: they set g_World.tick, call SailTick with the ship's index and
 * read position, route index and velocity afterwards. SailTick returns true while the ship remains
 * at sea and false once it has arrived in a town or is lost. The session is reset along with the
 * fleet, since some tests set its players and clock or leave interruption requests in it.
 */
#include <gtest/gtest.h>

#include "fleet/FleetTestSupport.h"

namespace {
class ShipMovementTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpFleetWorld(); }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
    }
    TempDir dir;

    CShip& AtSea(uint8_t type, int16_t x, int16_t y) {
        uint16_t index;
        CShip& s = *g_FleetManager.CreateShip(index, 0, SHIPKIND_OWNERLESS);
        s.type = type;
        s.capacity = 40000;
        s.maxCondition = s.condition = 20000;
        s.currentTown = 255;
        s.destinationTown = 255;
        // The map cell is in the upper 16 bits; 0x7FFF below it puts the ship in the middle of the
        // cell. The course arithmetic further down depends on this start.
        s.posX = (x << 16) | 0x7FFF;
        s.posY = (y << 16) | 0x7FFF;
        return s;
    }
};

TEST_F(ShipMovementTest, SpeedByTypeLoadAndCondition) {
    CShip& s = AtSea(0, 100, 100);
    EXPECT_EQ(s.Speed(), 158u);
    s.type = 2;
    // A full hold slows type 2 from 130, which is (520 * 256) >> 10, to 110. Condition 0 with an
    // empty hold gives 103.
    s.load = s.capacity;
    EXPECT_EQ(s.Speed(), 110u);
    s.load = 0;
    s.condition = 0; // worn hulls slow down to 204/256 at most
    EXPECT_EQ(s.Speed(), (520u * 204) >> 10);
    s.condition = s.maxCondition * 2; // and never beyond full speed
    EXPECT_EQ(s.Speed(), (520u * 256) >> 10);
}

TEST_F(ShipMovementTest, CourseReachesThePointInExactSteps) {
    CShip& s = AtSea(0, 100, 100);
    s.SetCourse(158, 110, 100);
    EXPECT_EQ(s.velocity[0], 76458);
    EXPECT_EQ(s.velocity[1], 0);
    EXPECT_EQ(s.heading, 9); // east
    // Eight steps of 76458 lead from 100.5 to about 109.83, still in cell 109. The ninth ends just
    // below 111, so a velocity larger by 1 would already overshoot the target cell.
    for (int i = 0; i < 8; ++i)
        s.posX += s.velocity[0];
    EXPECT_EQ(s.MapX(), 109);
    s.posX += s.velocity[0];
    EXPECT_EQ(s.MapX(), 110);

    struct Case {
        int16_t x, y;
        uint8_t heading;
    };
    // Headings form a circle of 16: 1 towards smaller x, 5 towards smaller y, 9 towards larger x
    // and 13 towards larger y, with the diagonals midway between.
    const Case cases[] = {{90, 100, 1}, {100, 90, 5}, {100, 110, 13}, {110, 110, 11}, {90, 90, 3}};
    for (const Case& c : cases) {
        CShip& t = AtSea(0, 100, 100);
        t.SetCourse(158, c.x, c.y);
        EXPECT_EQ(t.heading, c.heading) << c.x << "," << c.y;
    }
}

TEST_F(ShipMovementTest, SailingAlongARouteToATown) {
    CShip& s = AtSea(0, 100, 300);
    s.owner = 0;
    GiveRoute(s, {{100, 300}, {200, 300}}); // town 0 lies at (200, 300)
    s.destinationTown = 0;
    g_World.tick = 1;
    // The first step reaches the first point, the ship's own position.
    EXPECT_TRUE(s.SailTick(s.GetIndex()));
    EXPECT_EQ(s.routeIndex, 1);
    EXPECT_GT(s.velocity[0], 0);
    // In integers 158 * 64 / 115 is 87, and adding 4 gives 91.
    EXPECT_EQ(s.currentSpeed, 158 * 64 / 115 + 4);
    int steps = 0;
    bool sailing = true;
    while (sailing && steps < 1000) {
        ++g_World.tick;
        sailing = s.SailTick(s.GetIndex());
        ++steps;
    }
    EXPECT_FALSE(sailing);
    EXPECT_EQ(s.currentTown, 0);
    // On arrival the ship sits on the town's exact point: the fraction is cleared and not left at
    // mid-cell.
    EXPECT_EQ(s.MapX(), 200);
    EXPECT_EQ(s.posX & 0xFFFF, 0);
    EXPECT_EQ(s.velocity[0], 0);
    EXPECT_EQ(s.currentSpeed, 0);
}

// A route dropped and a new one taken gets the same handle back; the ship sails for the new
// route's point, not for the one it was last sailing for under that handle and index.
TEST_F(ShipMovementTest, AShipSailsForThePointOfTheRouteItHoldsNow) {
    struct Case {
        const char* what;
        std::vector<RoutePoint> first, second;
        int16_t expectX, expectY; // the point it heads for after the new route's first step
    };
    const Case cases[] = {
        {"the new route starts at the ship", {{150, 300}, {200, 300}}, {{100, 300}, {100, 400}}, 100, 400},
        {"the new route starts elsewhere", {{100, 300}, {200, 300}}, {{100, 200}, {100, 100}}, 100, 200},
    };
    for (const Case& c : cases) {
        CShip& s = AtSea(0, 100, 300);
        const uint16_t index = s.GetIndex();
        GiveRoute(s, c.first);
        const uint32_t handle = s.route;
        g_World.tick = 1;
        s.SailTick(index);
        // Back at the start, the first route given up and the second taken.
        s.posX = (100 << 16) | 0x7FFF;
        s.posY = (300 << 16) | 0x7FFF;
        s.velocity[0] = s.velocity[1] = 0;
        s.routeIndex = 0;
        GiveRoute(s, c.second);
        // With a different handle the case would prove nothing, since the handle alone would tell
        // the two routes apart.
        ASSERT_EQ(s.route, handle) << c.what;
        g_World.tick = 2;
        // In the first case the ship already stands on point 0, so this step moves on to index 1.
        // In the second, point 0 is still ahead and the index stays 0.
        s.SailTick(index);
        const RoutePoint head = s.GetRoute()->points[s.routeIndex];
        EXPECT_EQ(head, (RoutePoint{c.expectX, c.expectY})) << c.what;
        s.FreeRouteQuietly();
    }
}

TEST_F(ShipMovementTest, SinglePointRouteEndsAtOnceAtSea) {
    g_Session.hotseatClock = 1;
    CShip& s = AtSea(0, 1000, 1000);
    s.owner = 1; // a human merchant
    GiveRoute(s, {{1000, 1000}});
    // The one point is the ship's own position, so the route ends within this call, yet the result
    // is true because the ship is still at sea. Counting the requests below also catches a
    // duplicate.
    EXPECT_TRUE(s.SailTick(s.GetIndex()));
    EXPECT_EQ(s.route, 0u);
    EXPECT_EQ(s.arrivalTick, 0u);
    int requests = 0;
    for (const InterruptionSlot& slot : g_Session.interruptions)
        if (slot.merchant == 1) {
            ++requests;
            EXPECT_EQ(slot.kind, 8);
            EXPECT_EQ(slot.placeX, 1000);
            EXPECT_EQ(slot.parameter, s.GetIndex());
        }
    EXPECT_EQ(requests, 1);
}

TEST_F(ShipMovementTest, OnlyMerchantsShipsWearWhileSailing) {
    CShip& pirate = AtSea(0, 100, 100);
    CShip& trader = AtSea(0, 100, 100);
    trader.owner = 0;
    for (uint32_t t = 0; t < 16; ++t) {
        g_World.tick = t;
        pirate.SailTick(pirate.GetIndex());
        trader.SailTick(trader.GetIndex());
    }
    EXPECT_EQ(pirate.condition, 20000);
    // Ticks 0 to 15 cost 4 points in all. From condition 1 the wear of tick 16 is enough to lose
    // the ship.
    EXPECT_EQ(trader.condition, 20000 - 4);
    trader.condition = 1;
    g_World.tick = 16;
    EXPECT_FALSE(trader.SailTick(trader.GetIndex())); // lost
}

TEST_F(ShipMovementTest, ComputerShipsAskForASailOrderOnTheirTicks) {
    g_Session.localPlayerId = 0;
    g_World.GetMerchant(2)->aiKind = 1;
    CShip& s = AtSea(0, 100, 100);
    s.owner = 2;
    s.privateer = 1;
    const uint16_t index = s.GetIndex();
    int due = 0;
    for (uint32_t t = 1; t <= 128; ++t) {
        g_World.tick = t;
        s.SailTick(index);
        // Mixing the index into the tick spreads the ships over different ticks: record 0 is due
        // at 64 and 128, record 5 at 5 and 69.
        due += ((index ^ t) % 64) == 0;
    }
    EXPECT_EQ(s.privateer, 0);
    EXPECT_EQ(due, 2);
}

TEST_F(ShipMovementTest, TravelTimesAndDays) {
    SeaRoute r;
    EXPECT_EQ(RouteTravelDays(nullptr), 0);
    r.points = {{0, 0}};
    EXPECT_EQ(RouteTravelDays(&r), 1);
    r.points = {{0, 0}, {100, 0}, {100, 50}};
    EXPECT_EQ(RouteLength(&r), 16u * 100 + 16u * 50);
    // 2400 * 32 / 520 is 147, and (147 + 288) >> 8 is 1. A route of length 0 also gives 1, from
    // the 288 alone.
    EXPECT_EQ(RouteTravelDays(&r), ((2400 * 32 / 520) + 288) >> 8);
    r.points = {{0, 0}, {30, 40}};
    // A leg counts 16 per cell of its longer side and 7 per cell of its shorter one: 640 + 210 =
    // 850. At speed 158 that takes 6800 / 158 = 43 ticks.
    EXPECT_EQ(RouteLength(&r), 16u * 40 + 7u * 30);
    CShip& s = AtSea(0, 0, 0);
    EXPECT_EQ(s.TravelTime(&r), (16u * 40 + 7u * 30) * 8 / 158);
    EXPECT_EQ(s.TravelTime(nullptr), 0u);
}

TEST_F(ShipMovementTest, ResetAndAnchor) {
    CShip& s = AtSea(0, 500, 500);
    GiveRoute(s, {{500, 500}, {600, 600}});
    s.currentTown = 3;
    s.velocity[0] = 5;
    s.ResetRoute(s.GetIndex());
    EXPECT_EQ(s.route, 0u);
    EXPECT_EQ(s.destinationTown, 3);
    EXPECT_EQ(s.posX & 0xFFFF, 0);
    EXPECT_EQ(s.velocity[0], 0);
    // x is 500 already, so the move shows in y, which goes from 500 to 300.
    s.ResetToTownAnchor();
    EXPECT_EQ(s.MapX(), 500); // town 3's anchor
    EXPECT_EQ(s.MapY(), 300);

    CShip& o = AtSea(0, 700, 700);
    GiveRoute(o, {{700, 700}, {800, 700}});
    o.routeIndex = 1;
    CShip& f = AtSea(0, 0, 0);
    f.CopyRouteFrom(o);
    ASSERT_NE(f.GetRoute(), nullptr);
    EXPECT_NE(f.GetRoute(), o.GetRoute()); // an owned route is copied
    EXPECT_EQ(f.GetRoute()->points, o.GetRoute()->points);
    EXPECT_EQ(f.posX, o.posX);
    EXPECT_EQ(f.routeIndex, 1);
}
} // namespace
