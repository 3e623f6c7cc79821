/*
 * Tests how sea routes are found, rounded at their corners, shared between towns and bent around a
 * storm. Most tests use one chart, an island with a navigation point off each corner, so a blocked
 * line has a northern and a southern way round. FindRoute answers in two ways that decide
 * ownership: 1 gives a new route that the caller deletes, while 0 gives either no route or the
 * shared town route, which must not be deleted. The town tests place their towns first and then
 * build the table of routes, because the table is made from the towns present at that moment.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "fleet/NavTestSupport.h"
#include "fleet/SeaNavigation.h"

namespace {

// Open water 60 x 40 cells with an island in the middle; navigation points round it.
NavChart IslandChart() {
    // The island covers columns 25 to 35 and rows 5 to 34, so rows 0 to 4 and 35 to 39 stay open.
    // The points at rows 2 and 37 see each other along those strips, past the island's ends.
    NavChart chart = NavChart::Open(60, 40);
    chart.Land(25, 5, 35, 34);
    chart.points = {{20, 2}, {40, 2}, {20, 37}, {40, 37}};
    return chart;
}

bool HasRepeats(const SeaRoute& r) {
    // Compares neighbours only: a route may come back to an earlier point, but a leg of no length
    // counts as a repeat. Starting at 1 makes empty and one-point routes give false.
    for (int32_t k = 1; k < r.Count(); ++k)
        if (r.points[size_t(k)] == r.points[size_t(k - 1)]) return true;
    return false;
}

class SeaRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetNavWorld();
        ASSERT_TRUE(IslandChart().LoadInto(nav));
    }
    void TearDown() override { ResetNavWorld(); }
    CSeaNavigation nav;
};

TEST_F(SeaRouteTest, OpenWaterGivesTheStraightLine) {
    const RoutePoint ends[2] = {CellPoint(5, 10), CellPoint(15, 30)};
    SeaRoute* route = nullptr;
    ASSERT_EQ(nav.FindRoute(ends, 2, route), 1);
    ASSERT_NE(route, nullptr);
    // With a clear line the route is exactly the two ends: no navigation point and no rounding is
    // added.
    EXPECT_EQ(route->points, (std::vector<RoutePoint>{ends[0], ends[1]}));
    delete route;
}

TEST_F(SeaRouteTest, BlockedLineGoesRoundTheIslandOverTheShorterSide) {
    // Start and end near the top: the way over the northern points is shorter.
    const RoutePoint ends[2] = {CellPoint(10, 8), CellPoint(50, 8)};
    SeaRoute* route = nullptr;
    ASSERT_EQ(nav.FindRoute(ends, 2, route), 1);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->points.front(), ends[0]);
    EXPECT_EQ(route->points.back(), ends[1]);
    EXPECT_FALSE(HasRepeats(*route));
    for (const RoutePoint& p : route->points) {
        // 68 is the map origin; IsWater expects points counted from it.
        EXPECT_TRUE(nav.IsWater(p.x - 68, p.y - 68)) << p.x << "," << p.y;
        // Row 20 is the island's middle, so a single point at or below it means that the southern
        // way was taken.
        EXPECT_LT(p.y, CellToMap(20)) << "went round the south";
    }
    // The corners at the navigation points are rounded: the points themselves are cut off.
    for (const RoutePoint& p : route->points)
        EXPECT_NE(p, CellPoint(20, 2));
    delete route;
}

// What a cell was seen to see on one chart is not taken for the next chart loaded into the same
// navigation: there a spit of land hides the north-western point from the start, and the route
// found is the one a navigation that never knew the first chart finds.
TEST_F(SeaRouteTest, AChartLoadedAnewIsRoutedOnWhatItsOwnCellsSee) {
    const RoutePoint ends[2] = {CellPoint(10, 8), CellPoint(50, 8)};
    SeaRoute* before = nullptr;
    // This first search makes the navigation note what the cells see on the old chart, which is
    // what could wrongly live on after the next load.
    ASSERT_EQ(nav.FindRoute(ends, 2, before), 1);
    ASSERT_NE(before, nullptr);
    NavChart spit = IslandChart();
    // The spit covers columns 12 to 18 down to row 6. The line from (10, 8) to (20, 2) rises
    // through it, for example near (14, 6), so that point can no longer be reached directly from
    // the start.
    spit.Land(12, 0, 18, 6);
    ASSERT_TRUE(spit.LoadInto(nav));
    CSeaNavigation fresh;
    ASSERT_TRUE(spit.LoadInto(fresh));
    // The second pass searches again with whatever the first one noted about the new chart, and
    // must give the same route.
    for (int pass = 0; pass < 2; ++pass) {
        SeaRoute* kept = nullptr;
        SeaRoute* found = nullptr;
        ASSERT_EQ(nav.FindRoute(ends, 2, kept), 1);
        ASSERT_EQ(fresh.FindRoute(ends, 2, found), 1);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(kept->points, found->points) << "pass " << pass;
        EXPECT_NE(kept->points, before->points) << "the spit changes nothing: the test shows nothing";
        delete kept;
        delete found;
    }
    delete before;
}

TEST_F(SeaRouteTest, RoundCornerCases) {
    std::vector<RoutePoint> out;
    // The corner is replaced by one point on each leg. Here both legs are 40 long and the cuts lie
    // 10 from the corner, at (30, 0) and (40, 10), so the corner itself vanishes.
    CSeaNavigation::RoundCorner({0, 0}, {40, 0}, {40, 40}, 0, out);
    EXPECT_EQ(out, (std::vector<RoutePoint>{{30, 0}, {40, 10}}));

    // North-east then north-west: symmetric about the vertical, stays sharp.
    out.clear();
    // With 0 as the fourth argument a sharp corner also yields the start of its first leg; with 1,
    // as below, only the corner itself is added.
    CSeaNavigation::RoundCorner({0, 40}, {20, 20}, {0, 0}, 0, out);
    EXPECT_EQ(out, (std::vector<RoutePoint>{{0, 40}, {20, 20}}));
    out.clear();
    CSeaNavigation::RoundCorner({0, 40}, {20, 20}, {0, 0}, 1, out);
    EXPECT_EQ(out, (std::vector<RoutePoint>{{20, 20}}));

    // Short legs limit the radius: half-legs of 2 and a right angle give r = 1.
    out.clear();
    // The legs of 4 are cut 1 from the corner, a quarter of the leg as with the legs of 40 above.
    // The output is cleared before each call because RoundCorner appends to it.
    CSeaNavigation::RoundCorner({0, 0}, {4, 0}, {4, 4}, 1, out);
    EXPECT_EQ(out, (std::vector<RoutePoint>{{3, 0}, {4, 1}}));

    // A repeated point is no corner at all.
    out.clear();
    // The first leg has no length and so no direction to round from; the point is put out once and
    // not twice.
    CSeaNavigation::RoundCorner({4, 0}, {4, 0}, {4, 4}, 1, out);
    EXPECT_EQ(out, (std::vector<RoutePoint>{{4, 0}}));
}

TEST_F(SeaRouteTest, WaypointsWithRepeatsGiveNoRepeatedPoints) {
    // Points 2 and 3 are the same, and so are 4 and 5. What remains is one turn at (15, 10) and an
    // end at (15, 20), and the repeated end must not add a second last point.
    const RoutePoint in[] = {CellPoint(5, 10), CellPoint(15, 10), CellPoint(15, 10), CellPoint(15, 20),
                             CellPoint(15, 20)};
    SeaRoute* route = nullptr;
    ASSERT_EQ(nav.FindRoute(in, 5, route), 1);
    ASSERT_NE(route, nullptr);
    EXPECT_FALSE(HasRepeats(*route));
    EXPECT_EQ(route->points.front(), in[0]);
    EXPECT_EQ(route->points.back(), in[4]);
    delete route;
}

TEST_F(SeaRouteTest, WaypointsAcrossTheIslandGoRoundIt) {
    // Only the first leg crosses the island; the second runs down column 50 in open water. Each
    // leg has to be routed on its own and the results joined.
    const RoutePoint in[] = {CellPoint(10, 8), CellPoint(50, 8), CellPoint(50, 30)};
    SeaRoute* route = nullptr;
    ASSERT_EQ(nav.FindRoute(in, 3, route), 1);
    ASSERT_NE(route, nullptr);
    for (const RoutePoint& p : route->points)
        EXPECT_TRUE(nav.IsWater(p.x - 68, p.y - 68)) << p.x << "," << p.y;
    // The last waypoint must be kept exactly, without being moved by rounding or by the cells.
    EXPECT_EQ(route->points.back(), in[2]);
    delete route;
}

TEST_F(SeaRouteTest, EndsFarFromWaterGiveNoRoute) {
    NavChart chart = NavChart::Open(120, 40);
    chart.Land(40, 0, 119, 39);
    CSeaNavigation n;
    ASSERT_TRUE(chart.LoadInto(n));
    const RoutePoint ends[2] = {CellPoint(5, 5), CellPoint(110, 5)}; // 71 cells into the land
    // Starts with a pointer that is not null, so the check below shows that FindRoute itself sets
    // it to null. It points at nothing and must never be read or deleted.
    SeaRoute* route = reinterpret_cast<SeaRoute*>(1);
    // Here 0 comes with a null route, so a caller has to look at the pointer and not only at the
    // return value.
    EXPECT_EQ(n.FindRoute(ends, 2, route), 0);
    EXPECT_EQ(route, nullptr);
}

TEST_F(SeaRouteTest, InconsistentNextHopsCannotHoldTheRouteFinder) {
    NavChart chart = IslandChart();
    std::vector<uint8_t> pairs = chart.PairFile();
    // Every next hop points back and forth between points 0 and 1.
    for (size_t k = 0; k < 16; ++k) {
        // Records are six bytes, row by row, with the next hop in bytes 4 and 5, low byte first. k
        // / 4 is the row: point 0 always leads to 1 and the others lead to 0, a circle with no way
        // out.
        const uint16_t hop = (k / 4) == 0 ? 1 : 0;
        pairs[k * 6 + 4] = uint8_t(hop);
        pairs[k * 6 + 5] = 0;
    }
    // And one hop outside the table.
    pairs[(2 * 4 + 3) * 6 + 4] = 0xFF;
    // Record 2 * 4 + 3 is the way from point 2 to point 3. Its hop becomes 0x7FFF = 32767, far
    // past the four points, and must not be used as an index.
    pairs[(2 * 4 + 3) * 6 + 5] = 0x7F;
    CSeaNavigation n;
    // Loading accepts these hops, so the route finder has to guard itself against both the circle
    // and the index.
    ASSERT_TRUE(n.LoadFromBytes(chart.GridFile(), chart.PointFile(), pairs));
    for (const auto& ends :
         {std::pair{CellPoint(10, 8), CellPoint(50, 30)}, std::pair{CellPoint(10, 36), CellPoint(50, 36)},
          std::pair{CellPoint(50, 30), CellPoint(10, 8)}}) {
        const RoutePoint in[2] = {ends.first, ends.second};
        SeaRoute* route = nullptr;
        ASSERT_EQ(n.FindRoute(in, 2, route), 1);
        ASSERT_NE(route, nullptr);
        // A bound on the points shows that the walk along the hops was broken off; the route must
        // still end at the asked point.
        EXPECT_LT(route->Count(), 40);
        EXPECT_EQ(route->points.back(), in[1]);
        delete route;
    }
}

class SeaTownRouteTest : public SeaRouteTest {
protected:
    void SetUp() override {
        SeaRouteTest::SetUp();
        // Towns must be set before the build: count, letters and anchors all feed the table. Towns
        // 0 and 1 lie on either side of the island in row 8, and town 2 is on the west side in row
        // 30.
        SetTowns({{10, 8}, {50, 8}, {10, 30}});
        nav.BuildTownRoutes();
    }
};

TEST_F(SeaTownRouteTest, TownPairRoutesAreBuiltForEveryOrderedPair) {
    ASSERT_EQ(nav.townRouteCount, 3);
    // Both directions are looked up, a to b and b to a, since each has its own entry that starts
    // at its own first town.
    for (uint32_t a = 0; a < 3; ++a)
        for (uint32_t b = 0; b < 3; ++b) {
            const SeaRoute* r = nav.GetTownRoute(a, b);
            ASSERT_NE(r, nullptr) << a << "," << b;
            ASSERT_FALSE(r->Empty());
            EXPECT_EQ(r->points.front().x, townMapInfoTable[a].approachX);
            EXPECT_EQ(r->points.back().y, townMapInfoTable[b].approachY);
        }
    // From a town to itself the route is the anchor alone, one point and not the same point twice.
    EXPECT_EQ(nav.GetTownRoute(0, 0)->Count(), 1);
    // Index 3 equals the town count and is out of range, which gives null and not a read past the
    // table.
    EXPECT_EQ(nav.GetTownRoute(3, 0), nullptr);
}

TEST_F(SeaTownRouteTest, LookupNeverChangesTheSharedRoute) {
    const SeaRoute* shared = nav.GetTownRoute(0, 1);
    const std::vector<RoutePoint> before = shared->points;

    // From the anchor: the shared route itself.
    const RoutePoint fromAnchor[2] = {before.front(), CellPoint(50, 9)};
    SeaRoute* route = nullptr;
    // 0 tells the caller that the route is not its own: deleting or changing it would spoil the
    // table for other users.
    EXPECT_EQ(nav.FindRoute(fromAnchor, 2, route), 0);
    EXPECT_EQ(route, shared);

    // From elsewhere in the harbour: an own copy starting there.
    const RoutePoint inBox{int16_t(townMapInfoTable[0].symbolX + 3),
                           int16_t(townMapInfoTable[0].symbolY + 4)};
    const RoutePoint fromBox[2] = {inBox, CellPoint(50, 9)};
    // `route` still holds the shared pointer on entry, and the call must overwrite it without
    // freeing it. The new route is the caller's copy, with only its first point replaced by the
    // real start.
    ASSERT_EQ(nav.FindRoute(fromBox, 2, route), 1);
    ASSERT_NE(route, shared);
    EXPECT_EQ(route->points.front(), inBox);
    EXPECT_EQ(std::vector<RoutePoint>(route->points.begin() + 1, route->points.end()),
              std::vector<RoutePoint>(before.begin() + 1, before.end()));
    delete route;
    EXPECT_EQ(shared->points, before);
}

TEST_F(SeaTownRouteTest, CruisingPointsAroundEveryTown) {
    ASSERT_EQ(nav.cruiseCounts.size(), 3u);
    for (uint32_t t = 0; t < 3; ++t) {
        EXPECT_GE(nav.cruiseCounts[t], 10u) << t;
        // Count and list are kept separately, so they have to agree, or a pick by count could
        // reach past the list.
        EXPECT_EQ(nav.cruiseCounts[t], nav.cruisePoints[t].size());
        for (const NavCell& c : nav.cruisePoints[t])
            EXPECT_TRUE(nav.IsWaterCell(c.x, c.y));
    }
}

TEST_F(SeaTownRouteTest, TooLittleWaterEndsTheCruisingSearch) {
    NavChart chart = NavChart::Open(200, 200);
    chart.Land(0, 0, 199, 199);
    // Opens only 3 x 3 = 9 cells, one fewer than the 10 points that the other towns are expected
    // to reach.
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            chart.cells[size_t(y) * 200 + x] = 0;
    CSeaNavigation n;
    ASSERT_TRUE(chart.LoadInto(n));
    // Replaces the fixture's three towns by one in the middle of the small pool, at (2, 2).
    SetTowns({{2, 2}});
    const auto start = std::chrono::steady_clock::now();
    n.BuildTownRoutes();
    // The time limit is generous; it is there to catch a search that keeps trying for a tenth
    // point that does not exist.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_LT(n.cruiseCounts[0], 10u);
}

TEST_F(SeaTownRouteTest, AddTownRoutesKeepsTheOldRoutes) {
    // The pointer is kept, not a copy of the points: the later comparison shows that the old route
    // object itself survives, so pointers handed out before stay valid.
    const SeaRoute* old = nav.GetTownRoute(0, 1);
    townMapInfoTable[3] = townMapInfoTable[2];
    townMapInfoTable[3].approachX = CellToMap(50);
    townMapInfoTable[3].approachY = CellToMap(30);
    // The symbol lies 11 units before the anchor in both directions, which puts the anchor in the
    // middle of the 22-unit harbour box.
    townMapInfoTable[3].symbolX = townMapInfoTable[3].approachX - 11;
    townMapInfoTable[3].symbolY = townMapInfoTable[3].approachY - 11;
    // Count and letter must be in place before the call, since AddTownRoutes looks up the new town
    // through them.
    g_World.townCount = 4;
    g_World.townLetters[3] = 3;
    nav.AddTownRoutes(3);
    ASSERT_EQ(nav.townRouteCount, 4);
    EXPECT_EQ(nav.GetTownRoute(0, 1), old);
    // Routes both to and from the new town are needed, including its route to itself when a is 3.
    for (uint32_t a = 0; a < 4; ++a) {
        ASSERT_NE(nav.GetTownRoute(a, 3), nullptr);
        EXPECT_EQ(nav.GetTownRoute(a, 3)->points.back().x, CellToMap(50));
        ASSERT_NE(nav.GetTownRoute(3, a), nullptr);
    }
    EXPECT_GE(nav.cruiseCounts[3], 10u);
}

TEST_F(SeaTownRouteTest, NearestTownBySea) {
    // Just west of the island's top: town 0 is nearer than town 1 by sea.
    EXPECT_EQ(nav.FindNearestTownByRoute(CellPoint(22, 10)), 0);
    // East of the island: town 1.
    EXPECT_EQ(nav.FindNearestTownByRoute(CellPoint(45, 12)), 1);
    // (12, 28) is only two columns and two rows from town 2 at (10, 30), with open water between.
    EXPECT_EQ(nav.FindNearestTownByRoute(CellPoint(12, 28)), 2);
}

class SeaStormTest : public SeaRouteTest {};

TEST_F(SeaStormTest, DetourGoesRoundTheStormOnASharedRouteCopy) {
    NavChart chart = NavChart::Open(100, 100);
    CSeaNavigation n;
    ASSERT_TRUE(chart.LoadInto(n));
    // Eastward along y = 200, storm centred on the line.
    SeaRoute shared;
    // The route belongs to the test's stack and stands for a shared one. The last argument 0 says
    // so, and the detour has to be made on a new copy, which the test then deletes.
    shared.points = {{100, 200}, {150, 200}, {200, 200}, {250, 200}, {300, 200}};
    SeaRoute* route = &shared;
    const std::vector<RoutePoint> before = shared.points;
    // The arguments 3 and 1 are route indices: the detour leaves at point 1, (150, 200), and joins
    // again at point 3, (250, 200). Point 2 lies in the storm's centre and drops out. The ship
    // already stands on point 1, so its position appears only once.
    ASSERT_TRUE(n.DetourAroundPoint(route, {200, 200}, {150, 200}, 3, 1, 0));
    ASSERT_NE(route, &shared);
    EXPECT_EQ(shared.points, before);
    // Entry pair (5, 6), exit pair (2, 1): both ways have four points, the forward one
    // (6, 7, 0, 1: over the north) is taken first.
    EXPECT_EQ(
        route->points,
        (std::vector<RoutePoint>{
            {100, 200}, {150, 200}, {160, 200}, {174, 174}, {200, 160}, {226, 174}, {250, 200}, {300, 200}}));
    delete route;
}

TEST_F(SeaStormTest, BlockedRingOnlyInsertsTheShipPosition) {
    NavChart chart = NavChart::Open(100, 100);
    // With land everywhere no point of the ring around the storm can be used, so the old points
    // must all stay.
    chart.Land(0, 0, 99, 99);
    CSeaNavigation n;
    ASSERT_TRUE(chart.LoadInto(n));
    SeaRoute* route = new SeaRoute;
    route->points = {{100, 200}, {150, 200}, {250, 200}, {300, 200}};
    // The result is still true, because the route did change: the ship's position (140, 200) goes
    // in before index 1. The last argument 1 marks the route as the caller's own.
    ASSERT_TRUE(n.DetourAroundPoint(route, {200, 200}, {140, 200}, 2, 1, 1));
    EXPECT_EQ(route->points,
              (std::vector<RoutePoint>{{100, 200}, {140, 200}, {150, 200}, {250, 200}, {300, 200}}));
    delete route;
}

TEST_F(SeaStormTest, BadIndicesChangeNothing) {
    SeaRoute* route = new SeaRoute;
    route->points = {{100, 200}, {150, 200}};
    // Index 5 lies past the two points. In the next call both indices exist, but the joining point
    // 0 comes before the leaving point 1. Both calls must be refused before the route is touched.
    EXPECT_FALSE(nav.DetourAroundPoint(route, {120, 200}, {100, 200}, 5, 0, 1));
    EXPECT_FALSE(nav.DetourAroundPoint(route, {120, 200}, {100, 200}, 0, 1, 1));
    EXPECT_EQ(route->Count(), 2);
    delete route;
}

} // namespace
