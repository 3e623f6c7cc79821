// Placing buildings on the plot map: the ring search, occupation and release with the fit bits,
// and the site searches.
#include <gtest/gtest.h>

#include "world/PlotMap.h"
#include "world/PlotMapTestSupport.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Cells are staggered: from an even row (x, y) the upper neighbours are (x - 1, y - 1) and (x, y -
// 1), from an odd row (x, y - 1) and (x + 1, y - 1). A ring is walked clockwise from the upper
// left, so around (4, 10) the order is (3, 9), (4, 9), (4, 11), (3, 11).
TEST(PlotSearchTest, RingsAreWalkedInTheirOrder) {
    struct Case {
        const char* what;
        std::pair<int, int> start;
        Cells passing;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"start cell itself", {4, 10}, {{4, 10}, {3, 9}}, {4, 10}},
        {"even row: third side before fourth", {4, 10}, {{3, 11}, {4, 11}}, {4, 11}},
        {"even row: first side first", {4, 10}, {{4, 9}, {3, 9}}, {3, 9}},
        {"odd row: ring shifted right", {4, 11}, {{4, 12}, {5, 12}}, {5, 12}},
        {"nearer ring wins", {4, 10}, {{5, 8}, {3, 11}}, {3, 11}},
        {"second ring: first side", {4, 10}, {{5, 10}, {4, 8}}, {4, 8}},
        {"beyond the grid's edge", {0, 0}, {{9, 19}}, {9, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlotMap map = MakePlotMap(10, 20, 0x84);
        for (auto [x, y] : c.passing)
            PlotCellAt(map, x, y) = 0xA1;
        uint32_t x = c.start.first, y = c.start.second;
        ASSERT_TRUE(map.FindPlot(x, y, 21, 32, 1));
        EXPECT_EQ(std::make_pair(int(x), int(y)), c.expected);
    }
}

TEST(PlotSearchTest, StartOffTheGridBeginsAtTheMarketSquare) {
    CPlotMap map = MakePlotMap(10, 20, 0xA1);
    map.marketSquare = {6, 13};
    // Each coordinate is replaced on its own: 200 is off the 10-wide grid and becomes the market
    // square's 6, while 7 is kept. With both at 255 the search starts at (6, 13).
    uint32_t x = 200, y = 7;
    ASSERT_TRUE(map.FindPlot(x, y, 27, 32, 0));
    EXPECT_EQ(x, 6u);
    EXPECT_EQ(y, 7u);
    x = 255;
    y = 255;
    ASSERT_TRUE(map.FindPlot(x, y, 27, 32, 0));
    EXPECT_EQ(x, 6u);
    EXPECT_EQ(y, 13u);
}

TEST(PlotSearchTest, FailedSearchesLeaveTheStart) {
    CPlotMap empty;
    // The same x and y go through five failing calls before they are compared, so a write by one
    // of them shows up.
    uint32_t x = 3, y = 4;
    EXPECT_FALSE(empty.FindPlot(x, y, 21, 32, 0));
    EXPECT_FALSE(empty.FindPlot(x, y, 1, 32, 0)); // no repair dock site
    CPlotMap map = MakePlotMap(6, 12, 0xA1);
    EXPECT_FALSE(map.FindPlot(x, y, 21, kHouseTurned, 0)); // no cell has bit 1
    EXPECT_FALSE(map.FindPlot(x, y, 2, 32, 0));
    EXPECT_FALSE(map.FindPlot(x, y, 57, 32, 0));
    EXPECT_EQ(x, 3u);
    EXPECT_EQ(y, 4u);
    map.shipyardSite = {2, 5};
    EXPECT_TRUE(map.FindPlot(x, y, 46, 32, 0));
    EXPECT_EQ(x, 2u);
    EXPECT_EQ(y, 5u);
}

TEST(PlotPlacementTest, TurnedHouseUsesTheThreeByTwoFootprint) {
    CPlotMap map = MakePlotMap(10, 20, 0xA0);
    ComputeAllFitBits(map);
    ASSERT_TRUE(map.CanPlaceType(4, 10, 21, kHouseTurned));
    map.changed = 0;
    map.OccupyPlot(4, 10, false, 21, kHouseTurned);
    Cells built;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 20; ++y)
            if (PlotCellAt(map, x, y) == 0x8B) built.push_back({x, y});
    // The footprint runs three cells up-left and two up-right from the anchor: (4, 10), (3, 9),
    // (3, 8) and beside them (4, 9), (4, 8), (3, 7). They are listed by x, then y, because the
    // scan collects them in that order.
    const Cells expected = {{3, 7}, {3, 8}, {3, 9}, {4, 8}, {4, 9}, {4, 10}};
    EXPECT_EQ(built, expected);
    EXPECT_EQ(map.changed, 1);

    // An anchor without the turned house's fit bit takes nothing.
    CPlotMap narrow = MakePlotMap(10, 20, 0xA1);
    const std::vector<uint8_t> before = narrow.cells;
    EXPECT_FALSE(narrow.CanPlaceType(4, 10, 21, kHouseTurned));
    // 0xA1 sets fit bit 0 alone while the turned house needs bit 1. OccupyPlot checks this itself,
    // so calling it without asking CanPlaceType first changes nothing.
    narrow.OccupyPlot(4, 10, false, 21, kHouseTurned);
    EXPECT_EQ(narrow.cells, before);
}

TEST(PlotPlacementTest, OccupyKeepsFitBitsExactAndReleaseRestoresThem) {
    struct Case {
        uint32_t type;
        uint8_t orientation;
        uint32_t x, y;
    };
    for (const Case& c : {Case{6, 0, 5, 14}, Case{21, kHouseTurned, 4, 10}, Case{21, 32, 1, 3},
                          Case{38, 0, 6, 12}, Case{43, 0, 8, 22}}) {
        SCOPED_TRACE(c.type);
        CPlotMap map = MakePlotMap(12, 24, 0xA0);
        ComputeAllFitBits(map);
        const std::vector<uint8_t> before = map.cells;
        ASSERT_TRUE(map.CanPlaceType(c.x, c.y, c.type, c.orientation));
        map.OccupyPlot(c.x, c.y, false, c.type, c.orientation);
        // Without this check an OccupyPlot that did nothing would pass the comparisons below.
        ASSERT_NE(map.cells, before);
        // Without roads nearby nothing but the footprint changes: every free cell's fit bits are
        // what a fresh computation gives.
        CPlotMap fresh = map;
        ComputeAllFitBits(fresh);
        EXPECT_EQ(map.cells, fresh.cells);
        ASSERT_TRUE(map.ReleasePlot(c.x, c.y, c.type, c.orientation));
        EXPECT_EQ(map.cells, before);
    }
}

// Bit k of a free cell says that footprint k fits with its anchor there. Next to the grid's edge a
// release must not set such a bit for a footprint that would reach outside, so each bit found set
// is checked against FitsFootprint.
TEST(PlotPlacementTest, ReleaseNearTheEdgeSetsNoBitThatLeavesTheGrid) {
    CPlotMap map = MakePlotMap(6, 8, 0xA0);
    ComputeAllFitBits(map);
    map.OccupyPlot(0, 7, false, 30, 32);
    map.ReleasePlot(0, 7, 30, 32);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 8; ++y)
            for (uint32_t k = 0; k <= 4; ++k)
                if (PlotCellAt(map, x, y) & (1u << k)) {
                    EXPECT_TRUE(map.FitsFootprint(x, y, k)) << x << "," << y;
                }
}

TEST(PlotPlacementTest, SpecialSitesAreRestoredOnRelease) {
    CPlotMap map = MakePlotMap(8, 16, 0x8B);
    map.ReleasePlot(3, 9, 5, 0); // odd row
    EXPECT_EQ(PlotCellAt(map, 3, 9), 0x80 | 14);
    for (auto [x, y] : Cells{{3, 8}, {3, 7}, {4, 8}, {4, 7}, {4, 6}})
        EXPECT_EQ(PlotCellAt(map, x, y), 0x80 | 30) << x << "," << y;
    map.ReleasePlot(2, 4, 48, 0); // even row
    EXPECT_EQ(PlotCellAt(map, 2, 4), 0x80 | 28);
    for (auto [x, y] : Cells{{2, 3}, {2, 2}, {1, 3}})
        EXPECT_EQ(PlotCellAt(map, x, y), 0x80 | 30) << x << "," << y;

    // A gate gives back its passage: ground, square, gate road, gate road, square, ground.
    CPlotMap gate = MakePlotMap(8, 20, 0x80 | 5);
    PlotCellAt(gate, 1, 13) = 0x80 | 17; // margin before the first line
    PlotCellAt(gate, 2, 14) = 0x80 | 17; // margin elsewhere
    gate.ReleasePlot(2, 12, 55, 32);
    const uint8_t line[6] = {0xA0, 0x84, 0x83, 0x83, 0x84, 0xA0};
    // The walk goes up-right: (2, 12), (2, 11), (3, 10), (3, 9), (4, 8), (4, 7). x grows only when
    // leaving an odd row.
    int x = 2, y = 12;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(PlotCellAt(gate, x, y), line[i]) << i;
        if (y & 1) ++x;
        --y;
    }
    EXPECT_EQ(PlotCellAt(gate, 2, 14), 0x80 | 17) << "not at a line's end";
    EXPECT_EQ(PlotCellAt(gate, 1, 13), 0xA0) << "margin at the first line's end";
}

TEST(PlotPlacementTest, WallPieceReleaseClosesTheWallLine) {
    // A wall running up-right along row pairs; a 2 x 2 piece in it is released.
    CPlotMap map = MakePlotMap(8, 16, 0xA0);
    // The line passes (2, 8) and (2, 7), so two of the piece's four cells lie on it and must
    // become wall (13) again when the piece is released; the other two turn to ground.
    for (int x = 0, y = 12; y >= 0; --y) {
        PlotCellAt(map, x, y) = 13;
        if (y & 1) ++x;
    }
    // Cells (2, 8), its up-left (1, 7), up-right (2, 7) and the top (2, 6) hold the piece.
    for (auto [x, y] : Cells{{2, 8}, {1, 7}, {2, 7}, {2, 6}})
        PlotCellAt(map, x, y) = 5;
    map.ReleasePlot(2, 8, 54, 0);
    EXPECT_EQ(PlotCellAt(map, 2, 8), 13);
    EXPECT_EQ(PlotCellAt(map, 2, 7), 13);
    EXPECT_EQ(PlotCellAt(map, 1, 7) & 0x3F, 0x20) << "beside the line it stays ground";
    EXPECT_EQ(PlotCellAt(map, 2, 6) & 0x3F, 0x20);
}

TEST(PlotPlacementTest, PavingStopsAtSixteenCells) {
    CPlotMap map = MakePlotMap(10, 20, 130);
    map.marketSquare = {4, 10};
    // Each call turns at most 16 cells from 130 to 129, beginning at the market square. The map
    // filled with 3 further down has nothing to pave and gives 0.
    EXPECT_EQ(map.PaveRoads(true), 16u);
    EXPECT_EQ(std::count(map.cells.begin(), map.cells.end(), 129), 16);
    EXPECT_EQ(PlotCellAt(map, 4, 10), 129) << "the centre first";
    EXPECT_EQ(map.PaveRoads(false), 16u);
    CPlotMap outside = MakePlotMap(4, 4, 3);
    outside.marketSquare = {1, 1};
    EXPECT_EQ(outside.PaveRoads(false), 0u);
}

TEST(PlotPlacementTest, LandingCellNeedsThreeSquaresOnADiagonal) {
    CPlotMap map = MakePlotMap(10, 20, 0xA0);
    PlotCellAt(map, 2, 4) = 132; // alone
    PlotCellAt(map, 6, 14) = 132;
    PlotCellAt(map, 5, 13) = 132; // its up-left
    PlotCellAt(map, 6, 15) = 132; // its down-right
    uint32_t x = 2, y = 4;
    map.FindLandingCell(x, y);
    EXPECT_EQ(x, 6u);
    EXPECT_EQ(y, 14u);
    // The extra bit 0x40 makes the cell 0xC4 instead of 132, so it no longer counts as a square;
    // with the diagonal broken the start comes back unchanged.
    PlotCellAt(map, 6, 15) = 0x80 | 4 | 0x40;
    x = 2;
    y = 4;
    map.FindLandingCell(x, y);
    EXPECT_EQ(x, 2u);
    EXPECT_EQ(y, 4u);
}

TEST(PlotPlacementTest, MineSiteIsTheNearestWithTheLaterCellOnATie) {
    CPlotMap map = MakePlotMap(10, 20, 0xA0);
    map.marketSquare = {4, 10};
    uint32_t x = 0, y = 0, variant = 0;
    map.FindMineSite(x, y, variant);
    EXPECT_EQ(x, 255u);
    EXPECT_EQ(y, 255u);
    // (4, 8) and (4, 12) are both two rows from the market square, so the later of the two wins.
    // Bit 7 does not keep a 15 from counting.
    PlotCellAt(map, 4, 8) = 15;
    PlotCellAt(map, 4, 12) = 0x80 | 15;
    PlotCellAt(map, 9, 19) = 15;
    map.FindMineSite(x, y, variant);
    EXPECT_EQ(x, 4u);
    EXPECT_EQ(y, 12u);
    EXPECT_EQ(variant, 96u);
    PlotCellAt(map, 5, 10) = 13;
    map.FindMineSite(x, y, variant);
    EXPECT_EQ(variant, 160u);
}

TEST(PlotPlacementTest, SecondFarmClaimsTheFieldBetweenBuildings) {
    // A farm at (10, 20) gets the free field up-right of it when the two positions before that
    // field around the farm are built over.
    CPlotMap map = MakePlotMap(24, 48, 0xA0);
    ComputeAllFitBits(map);
    const int x = 10, y = 20;
    PlotCellAt(map, x, y - 9) = 11;     // N7
    PlotCellAt(map, x - 2, y - 4) = 11; // N6
    // Cells written directly do not update their neighbours' fit bits, so everything is computed
    // again. The field at (12, 15) must come out as free ground (0x20) with bit 4 (0x10) set, or
    // there would be nothing to claim.
    ComputeAllFitBits(map);
    ASSERT_EQ(PlotCellAt(map, x + 2, y - 5) & 0x30, 0x30);
    map.OccupyPlot(x, y, false, 9, 0);
    // The claimed field is built but its anchor stays a plot for another farm.
    EXPECT_EQ(PlotCellAt(map, x + 2, y - 5), 0xB0);
    // The next cell up-right of the field's anchor is built, 0x80 | 11, while the anchor's 0xB0
    // still reads as ground with fit bit 4 alone.
    EXPECT_EQ(PlotCellAt(map, x + 3, y - 6), 0x8B);
}

} // namespace
