/*
 * Tests sea navigation on small made-up charts: conversion between map points and cells, water and
 * line-of-sight checks, hit tests on towns and routes, and loading from files. Most tests draw a
 * NavChart in memory and either load it into a local CSeaNavigation or hand its raw cells to
 * IsSeaLineClear. The town tests go through the global town table, world and session instead,
 * which SetTowns and the test itself fill. The file tests write the chart's three files and the
 * ini that names them into a temporary folder, then run the real Load on them.
 */
#include "fleet/SeaNavigation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "2DLib/IniCache.h"
#include "fleet/NavTestSupport.h"
#include "support/TempDir.h"
#include "world/Merchant.h"

namespace {

// Resets the world on both sides of each test: before, so that nothing left by another suite
// counts, and after, because towns, merchants and the session are globals.
class SeaNavigationTest : public ::testing::Test {
protected:
    void SetUp() override { ResetNavWorld(); }
    void TearDown() override { ResetNavWorld(); }
};

TEST_F(SeaNavigationTest, CellConversionsRoundTripOverTheWholeGrid) {
    // Map coordinates are whole numbers while a cell is 3.536 units wide, so CellToMap has to
    // round. The way back must undo that for each column: cell 1 goes to 72, and 72 must give 1
    // again.
    for (int32_t c = 0; c < 640; ++c)
        EXPECT_EQ(MapToCell(CellToMap(c)), c) << c;
    EXPECT_EQ(CellToMap(0), 68);
    EXPECT_EQ(CellToMap(1), 72); // 3.536 rounds to 4
    EXPECT_EQ(MapToCell(68), 0);
}

TEST_F(SeaNavigationTest, IsWaterTakesShiftedPointsAndBoundsThem) {
    NavChart chart = NavChart::Open(4, 3);
    // The corners are inclusive, so this makes the single cell (1, 0) land.
    chart.Land(1, 0, 1, 0);
    CSeaNavigation nav;
    ASSERT_TRUE(chart.LoadInto(nav));
    struct Case {
        // Coordinates counted from the map origin 68. A point of -1 would still divide to cell 0,
        // as (-1000 + 1768) / 3536 = 0, so negative points have to be refused before the division
        // and not by their cell number.
        int32_t qx, qy;
        bool water;
    } cases[] = {
        {0, 0, true},   // 1768 / 3536 = 0
        {1, 0, true},   // still cell 0
        {2, 0, false},  // (2000 + 1768) / 3536 = 1: land
        {-1, 5, false}, // negative point
        {0, -1, false}, //
        {12, 8, true},  // cell (3, 2)
        {13, 0, false}, // cell 4: outside the width
        {0, 9, false},  // cell 3: outside the height
        {100000, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nav.IsWater(c.qx, c.qy), c.water) << c.qx << "," << c.qy;
}

TEST_F(SeaNavigationTest, SnapToWaterPrefersTheEarlierColumnOnEqualDistance) {
    NavChart chart = NavChart::Open(40, 40);
    chart.Land(0, 0, 39, 39);
    // Cells lie row by row at y * width + x, so this opens (23, 20) and the next line opens (20,
    // 17). Both are 3 away from the start at (20, 20).
    chart.cells[size_t(20) * 40 + 23] = 0; // 3 to the east
    chart.cells[size_t(17) * 40 + 20] = 0; // 3 to the north
    CSeaNavigation nav;
    ASSERT_TRUE(chart.LoadInto(nav));
    NavCell cell{20, 20};
    ASSERT_TRUE(nav.SnapToWater(cell, 50));
    // Distance cannot decide between the two, so the smaller column does: 20 comes before 23.
    EXPECT_EQ(cell, (NavCell{20, 17}));
}

TEST_F(SeaNavigationTest, SnapToWaterCases) {
    NavChart chart = NavChart::Open(30, 30);
    chart.Land(0, 0, 29, 29);
    chart.cells[size_t(5) * 30 + 5] = 0;
    CSeaNavigation nav;
    ASSERT_TRUE(chart.LoadInto(nav));
    // The cell is both input and output. The only water is (5, 5); from (7, 6) it lies 2 columns
    // and 1 row away, and the larger of the two makes it ring 2. Starts outside the chart fail
    // even though (5, 5) is well within their radius of 50.
    struct Case {
        NavCell in;
        uint8_t radius;
        bool found;
        NavCell out;
    } cases[] = {
        {{5, 5}, 0, true, {5, 5}},       // water stays
        {{6, 6}, 0, false, {6, 6}},      // land with no radius
        {{7, 6}, 2, true, {5, 5}},       // ring 2
        {{25, 25}, 10, false, {25, 25}}, // nothing within reach
        {{-1, 3}, 50, false, {-1, 3}},   {{30, 3}, 50, false, {30, 3}},
    };
    for (const Case& c : cases) {
        NavCell cell = c.in;
        EXPECT_EQ(nav.SnapToWater(cell, c.radius), c.found) << c.in.x << "," << c.in.y;
        // On failure the cell must come back unchanged, so `out` equals `in` in those cases.
        EXPECT_EQ(cell, c.out) << c.in.x << "," << c.in.y;
    }
}

TEST_F(SeaNavigationTest, WallsBlockLinesOverOpenWater) {
    // The whole chart is water, so a line reported as blocked can only have met one of the fixed
    // walls, which apply on top of the cells.
    NavChart chart = NavChart::Open(640, 472);
    struct Case {
        NavCell p, q;
        bool clear;
    } cases[] = {
        {{320, 100}, {324, 100}, false}, // across vertical wall 8 (x 322, y 0..274)
        {{320, 300}, {324, 300}, true},  // below its end
        {{318, 210}, {318, 260}, true},  // alongside it
        {{200, 405}, {200, 412}, false}, // across horizontal wall 13 (y 409, x 107..639)
        {{100, 405}, {100, 412}, true},  // left of its start
        {{300, 270}, {340, 280}, true},  // meets x = 322 at y 275.5, past the wall's end
        {{349, 285}, {351, 285}, false}, // the island cross at (350, 285)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSeaLineClear(chart.cells.data(), 640, 472, c.p, c.q), c.clear)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
    }
}

TEST_F(SeaNavigationTest, LandOnTheLineBlocksAndCornerTouchesNeedBothCellsLand) {
    // Rows are y from the top and columns x, with # for land. The land cells are therefore (4, 1),
    // (2, 3) and (3, 4).
    NavChart chart = NavChart::FromRows({
        "..........",
        "....#.....",
        "..........",
        "..#.......",
        "...#......",
        "..........",
    });
    // In the last case both ends are the same cell and that cell is land: a line of no length
    // counts as clear, so it says nothing about the cell being water.
    struct Case {
        NavCell p, q;
        bool clear;
    } cases[] = {
        {{0, 1}, {9, 1}, false},                          // straight through land
        {{0, 0}, {9, 0}, true},  {{1, 3}, {3, 3}, false}, // the cell between is land
        {{2, 5}, {4, 3}, false},                          // the diagonal runs through (3, 4)
        {{2, 4}, {4, 2}, true},                           // one row up it passes between the land cells
        {{4, 1}, {4, 1}, true},                           // same cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSeaLineClear(chart.cells.data(), chart.width, chart.height, c.p, c.q), c.clear)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
}

TEST_F(SeaNavigationTest, LineOfSightIsSymmetric) {
    NavChart chart = NavChart::Open(640, 472);
    // A fixed seed gives the same chart and lines on each run, so a failure can be repeated.
    std::srand(7);
    // Sprinkles single land cells over the chart, at most 9000 of 302080 or about 3 in 100. Some
    // lines are then blocked while others stay clear; one cell may be drawn twice.
    for (int k = 0; k < 9000; ++k)
        chart.cells[size_t(std::rand() % (640 * 472))] = 1;
    for (int k = 0; k < 4000; ++k) {
        NavCell p{int16_t(std::rand() % 640), int16_t(std::rand() % 472)};
        // The offset rand() % 121 - 60 runs from -60 to 60 in each direction. Ends that fall off
        // the chart are skipped on the next line.
        NavCell q{int16_t(p.x + std::rand() % 121 - 60), int16_t(p.y + std::rand() % 121 - 60)};
        if (q.x < 0 || q.y < 0 || q.x >= 640 || q.y >= 472) continue;
        // Rounding that depends on the direction of travel would show here: a line could then be
        // clear one way and blocked on the way back.
        ASSERT_EQ(IsSeaLineClear(chart.cells.data(), 640, 472, p, q),
                  IsSeaLineClear(chart.cells.data(), 640, 472, q, p))
            << p.x << "," << p.y << " " << q.x << "," << q.y;
    }
}

TEST_F(SeaNavigationTest, FindTownAtPositionUsesStrictBoxesAndAnchors) {
    SetTowns({{10, 10}, {40, 10}});
    // A reference into the table, so the changes to town 1 below leave `a` standing for town 0 as
    // it is.
    const TownMapInfo& a = townMapInfoTable[0];
    const RoutePoint anchorA{int16_t(a.approachX), int16_t(a.approachY)};
    // The box is 22 units wide with both edge lines left out, so offsets 1 to 21 from the symbol
    // are inside while 0 and 22 are not.
    struct Case {
        RoutePoint p;
        uint8_t town;
    } cases[] = {
        {{int16_t(a.symbolX + 1), int16_t(a.symbolY + 1)}, 0},
        {{int16_t(a.symbolX), int16_t(a.symbolY + 5)}, NAV_NO_TOWN},      // on the edge
        {{int16_t(a.symbolX + 22), int16_t(a.symbolY + 5)}, NAV_NO_TOWN}, // on the far edge
        {anchorA, 0},
        {{int16_t(townMapInfoTable[1].approachX), int16_t(townMapInfoTable[1].approachY)}, 1},
        {{5, 5}, NAV_NO_TOWN},
    };
    for (const Case& c : cases) {
        // Starts at a point that no case uses, so an output that was never written shows up as
        // wrong.
        RoutePoint out{-1, -1};
        EXPECT_EQ(FindTownAtPosition(c.p, &out), c.town) << c.p.x << "," << c.p.y;
        // Without a town the asked point itself comes back. With one it is the town's anchor,
        // wherever in the box the asked point lay.
        if (c.town == NAV_NO_TOWN)
            EXPECT_EQ(out, c.p);
        else
            EXPECT_EQ(out, (RoutePoint{int16_t(townMapInfoTable[c.town].approachX),
                                       int16_t(townMapInfoTable[c.town].approachY)}));
    }
    // The anchor counts even outside the box; the first town in index order wins.
    townMapInfoTable[1].approachX = a.symbolX + 5;
    // Town 1's anchor now lies inside the box of town 0, so both match the point and the lower
    // index has to win. This call also shows that the output pointer may be null.
    townMapInfoTable[1].approachY = a.symbolY + 5;
    EXPECT_EQ(FindTownAtPosition({int16_t(a.symbolX + 5), int16_t(a.symbolY + 5)}, nullptr), 0);
}

TEST_F(SeaNavigationTest, HitTestKnownNestOnlyForTheLocalMerchantsNest) {
    SetTowns({{10, 10}, {40, 10}});
    const TownMapInfo& nest = townMapInfoTable[1];
    const RoutePoint inBox{int16_t(nest.symbolX + 4), int16_t(nest.symbolY + 4)};
    RoutePoint out{};
    // No local merchant yet.
    EXPECT_FALSE(HitTestKnownNest(inBox, &out));
    // As with towns, a miss still writes the output: the caller gets its own point back.
    EXPECT_EQ(out, inBox);

    const uint16_t m = g_World.AddMerchant(0, 1, 0, 0);
    ASSERT_NE(m, INDEX_NONE);
    g_Session.localMerchantIndex = m;
    EXPECT_FALSE(HitTestKnownNest(inBox, &out)); // no nest known
    // The nest site is an index into the town table, here the town whose box holds the point.
    // Until it is set, a local merchant alone is not enough for a hit.
    g_World.GetMerchant(m)->knownNestSite = 1;
    EXPECT_TRUE(HitTestKnownNest(inBox, &out));
    EXPECT_EQ(out, (RoutePoint{int16_t(nest.approachX), int16_t(nest.approachY)}));
    // The box is strict: its edge does not count.
    EXPECT_FALSE(HitTestKnownNest({int16_t(nest.symbolX), int16_t(nest.symbolY + 4)}, &out));
}

TEST_F(SeaNavigationTest, HitTestRouteOnlyAheadOfTheShip) {
    const RoutePoint route[] = {{0, 0}, {100, 0}, {100, 100}};
    // The route runs 100 east and then 100 along y. `first` is the index at which the search
    // starts, and the ship's position cuts off the part of the leg already sailed: with the ship
    // at x = 20, a point at 50 counts and one at 10 does not.
    struct Case {
        int32_t x, y, first, shipX, shipY;
        bool hit;
    } cases[] = {
        {50, 1, 0, 20, 0, true},                              // ahead of the ship on the first leg
        {10, 1, 0, 20, 0, false},                             // behind it
        {50, 4, 0, 0, 0, false},                              // too far off the line
        {101, 50, 0, 90, 0, true},                            // second leg
        {10, 1, 0, 20, 0, false},  {50, 0, 1, 100, 0, false}, // from index 1 only the second leg counts
        {50, 0, 3, 0, 0, false},                              // first index at the count
    };
    // The count passed is 3, so a first index of 3 leaves no leg to test and must give no hit
    // without reading past the array.
    for (const Case& c : cases)
        EXPECT_EQ(CSeaNavigation::HitTestRoute(route, 3, c.x, c.y, c.first, c.shipX, c.shipY), c.hit)
            << c.x << "," << c.y << " from " << c.first;
}

// Adds a chart on disk and the ini that names its files, so that Load runs by its normal way. The
// ini cache is cleared around each test, since each one writes its own ini under the same name.
class SeaNavigationFileTest : public SeaNavigationTest {
protected:
    void SetUp() override {
        SeaNavigationTest::SetUp();
        g_IniCache.Clear();
        chart = NavChart::Open(20, 10);
        // Land fills columns 8 and 9 from row 0 to row 7, leaving only rows 8 and 9 open. The
        // point at (5, 2) therefore cannot see (15, 9) and has to go by way of (2, 9).
        chart.Land(8, 0, 9, 7);
        chart.points = {{2, 9}, {15, 9}, {5, 2}};
        // The ini names the files with backslashes while they are written with forward slashes, so
        // Load also has to cope with paths in that form.
        TempDir::Write("scripts/scrollmaps.ini",
                       "[Navmap0]\r\nNavigationsmatrix=nav\\grid.dat\r\n"
                       "Navigationsvektor=nav\\points.dat\r\nNavpointmatrix=nav\\pairs.dat\r\n");
        Write(chart.GridFile(), chart.PointFile(), chart.PairFile());
    }
    void TearDown() override {
        g_IniCache.Clear();
        SeaNavigationTest::TearDown();
    }
    static void Write(const std::vector<uint8_t>& g, const std::vector<uint8_t>& p,
                      const std::vector<uint8_t>& pairs) {
        // Built from iterators and not from a C string, because the files hold zero bytes that
        // would end the text early.
        TempDir::Write("nav/grid.dat", std::string(g.begin(), g.end()));
        TempDir::Write("nav/points.dat", std::string(p.begin(), p.end()));
        TempDir::Write("nav/pairs.dat", std::string(pairs.begin(), pairs.end()));
    }
    // As a member the folder exists before SetUp writes into it and goes away only after TearDown.
    TempDir dir;
    NavChart chart;
};

TEST_F(SeaNavigationFileTest, LoadReadsTheThreeFilesNamedInTheIni) {
    CSeaNavigation nav;
    ASSERT_TRUE(nav.Load());
    EXPECT_EQ(nav.loaded, 1);
    EXPECT_EQ(nav.gridWidth, 20);
    EXPECT_EQ(nav.gridHeight, 10);
    EXPECT_EQ(nav.navCount, 3);
    EXPECT_EQ(nav.navPoints[1], (NavCell{15, 9}));
    EXPECT_EQ(nav.Pair(0, 0).pathLength, 0);
    // Both points lie on open row 9, so the length is simply 15 - 2 = 13.
    EXPECT_EQ(nav.Pair(0, 1).pathLength, 13);
    EXPECT_EQ(nav.Pair(2, 1).nextHop, 0); // around the land: 2 -> 0 -> 1
    EXPECT_FALSE(nav.IsWaterCell(8, 3));
    nav.Clear();
    EXPECT_EQ(nav.loaded, 0);
    EXPECT_EQ(nav.navCount, 0);
    // After Clear no cell is water, not even (0, 0), which was open before.
    EXPECT_FALSE(nav.IsWater(0, 0));
}

TEST_F(SeaNavigationFileTest, ShortOrMissingFilesFailAndKeepTheLoadedData) {
    CSeaNavigation nav;
    ASSERT_TRUE(nav.Load());
    // The good bytes are kept here, and each case damages just one of the three files, so the
    // refusal can be traced to that file.
    const std::vector<uint8_t> grid = chart.GridFile(), points = chart.PointFile(), pairs = chart.PairFile();
    struct Case {
        const char* what;
        std::vector<uint8_t> g, p, pairs;
    } cases[] = {
        {"grid header only", {grid.begin(), grid.begin() + 4}, points, pairs},
        {"grid one byte short", {grid.begin(), grid.end() - 1}, points, pairs},
        {"grid of width 0", {0, 0, 10, 0}, points, pairs},
        {"points short", grid, {points.begin(), points.end() - 2}, pairs},
        {"points without header", grid, {3}, pairs},
        {"pairs one record short", grid, points, {pairs.begin(), pairs.end() - 6}},
        {"empty pairs", grid, points, {}},
    };
    for (const Case& c : cases) {
        // A damaged set must not replace the loaded chart.
        Write(c.g, c.p, c.pairs);
        // Load must check all three files before it replaces anything. A chart taken over halfway
        // would leave the old pair table next to a new grid.
        EXPECT_FALSE(nav.Load()) << c.what;
        EXPECT_EQ(nav.gridWidth, 20) << c.what;
        EXPECT_EQ(nav.navCount, 3) << c.what;
        // The sizes are those of the good chart: 20 x 10 cells, and 3 x 3 pairs for its three
        // points.
        EXPECT_EQ(nav.grid.size(), 200u) << c.what;
        EXPECT_EQ(nav.pairTable.size(), 9u) << c.what;
    }
    // The last case left an empty pair file; removing it tests the missing file, which must fail
    // in the same way.
    std::remove("nav/pairs.dat");
    EXPECT_FALSE(nav.Load());
    EXPECT_EQ(nav.navCount, 3);
}

TEST_F(SeaNavigationFileTest, LongerFilesAreReadOnlyAsFarAsTheirCounts) {
    std::vector<uint8_t> g = chart.GridFile(), p = chart.PointFile(), pairs = chart.PairFile();
    // Bytes after the counted data are ignored: the header's 20 x 10 still gives 200 cells, not
    // 217.
    g.resize(g.size() + 17, 1);
    p.resize(p.size() + 5, 9);
    pairs.resize(pairs.size() + 3, 9);
    Write(g, p, pairs);
    CSeaNavigation nav;
    ASSERT_TRUE(nav.Load());
    EXPECT_EQ(nav.grid.size(), 200u);
    EXPECT_EQ(nav.navCount, 3);
}

TEST_F(SeaNavigationFileTest, MissingKeyFails) {
    TempDir::Write("scripts/scrollmaps.ini", "[Navmap0]\r\nNavigationsmatrix=nav\\grid.dat\r\n");
    // The ini was just rewritten under the same name, so a cached copy of the full one must not be
    // read in its place.
    g_IniCache.Clear();
    CSeaNavigation nav;
    EXPECT_FALSE(nav.Load());
    EXPECT_EQ(nav.loaded, 0);
}

} // namespace
