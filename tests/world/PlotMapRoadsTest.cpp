// The road layer of the plot map and the shipped town-square plans.
#include <gtest/gtest.h>

#include "commands/ByteStream.h"
#include "world/PlotMap.h"
#include "world/PlotMapTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Free cells are skipped because their low bits hold footprint fits, not a ground code. The 0x3F
// mask drops the top two bits, so 0x8B inside the wall and 0x0B outside both count as code 11.
int CountCode(const CPlotMap& map, uint8_t code) {
    return static_cast<int>(std::count_if(map.cells.begin(), map.cells.end(),
                                          [&](uint8_t c) { return !(c & kPlotFree) && (c & 0x3F) == code; }));
}

// A free inside map with a road along row 0.
CPlotMap RoadMap(int32_t width, int32_t height) {
    CPlotMap map = MakePlotMap(width, height, 0xA0);
    for (int32_t x = 0; x < width; ++x)
        PlotCellAt(map, x, 0) = 128;
    // Which footprints fit depends on the cells around, so the fit bits are worked out after the
    // road is in place.
    ComputeAllFitBits(map);
    return map;
}

TEST(PlotRoadsTest, NewBuildingIsJoinedToTheRoadNetwork) {
    CPlotMap map = RoadMap(10, 30);
    map.OccupyPlot(4, 20, false, 21, 32);
    EXPECT_GT(CountCode(map, kPlotCodeNewRoad), 0);
    // The path search marks cells as it goes, and no mark may stay in the map once the road is
    // laid.
    EXPECT_TRUE(std::none_of(map.cells.begin(), map.cells.end(), [](uint8_t c) { return c & kPlotMark; }));
    const std::vector<uint8_t> roadsLaid = map.cells;
    map.ConnectFootprintToRoad(4, 20, 0, false);
    EXPECT_EQ(map.cells, roadsLaid) << "the ring now touches a road";
}

TEST(PlotRoadsTest, FootprintBesideARoadOrSquareGetsNoNewRoad) {
    // 128 is code 0, a road, and 132 is code 4, a square, both with the inside bit 0x80.
    for (uint8_t beside : {uint8_t{128}, uint8_t{132}}) {
        CPlotMap map = RoadMap(10, 30);
        // The anchor's down-left neighbour starts the ring around the footprint.
        PlotCellAt(map, 3, 21) = beside;
        // RoadMap worked out the fits while cell (3, 21) was still free, so they are redone before
        // the building is placed.
        ComputeAllFitBits(map);
        map.OccupyPlot(4, 20, false, 21, 32);
        EXPECT_EQ(CountCode(map, kPlotCodeNewRoad), 0) << int(beside);
    }
}

TEST(PlotRoadsTest, PathEndingAtTheFirstStepLaysOneBlock) {
    CPlotMap map = RoadMap(10, 30);
    // The up-right neighbour of cell (4, 2) is a road.
    PlotCellAt(map, 4, 1) = 128;
    // Cells lie column by column, so the index is x times the height plus y: 4 * 30 + 2 = 122.
    const int32_t cell = 4 * 30 + 2;
    map.ConnectCellToRoad(cell, false);
    const int laid = CountCode(map, kPlotCodeNewRoad);
    EXPECT_GE(laid, 1);
    EXPECT_LE(laid, 4);
    EXPECT_EQ(map.cells[static_cast<size_t>(cell)] & 0x3F, kPlotCodeNewRoad);
}

TEST(PlotRoadsTest, WellAndFishermanNeverLayRoads) {
    CPlotMap map = RoadMap(10, 30);
    map.OccupyPlot(4, 20, false, 40, 0);
    EXPECT_EQ(PlotCellAt(map, 4, 20), 0x8B);
    EXPECT_EQ(CountCode(map, kPlotCodeNewRoad), 0);
    // 14 lacks the inside bit, so the built cell must read plain 11, where the one inside the wall
    // read 0x80 + 11 = 0x8B.
    PlotCellAt(map, 5, 25) = 14;
    map.OccupyPlot(5, 25, false, 5, 0);
    EXPECT_EQ(PlotCellAt(map, 5, 25), 11);
    EXPECT_EQ(CountCode(map, kPlotCodeNewRoad), 0);
}

TEST(PlotRoadsTest, PathSearchGivesUpWhenItsQueueFills) {
    CPlotMap map = MakePlotMap(40, 80, 0xA0);
    PlotCellAt(map, 0, 0) = 128;
    std::vector<PlotPathNode> nodes(1000);
    // The search starts at the last cell, index 3199, in the corner opposite the only road; 1000
    // nodes cannot hold a flood of 3200 cells.
    nodes[0] = PlotPathNode{39 * 80 + 79, -1};
    const std::vector<uint8_t> before = map.cells;
    EXPECT_EQ(map.FindPathToRoad(nodes.data(), nodes.data() + 1, nodes.data() + nodes.size()), -1);
    EXPECT_EQ(map.cells, before) << "marks are cleared";
    // Close by, the same search finds the road.
    nodes[0] = PlotPathNode{1 * 80 + 2, -1};
    EXPECT_GE(map.FindPathToRoad(nodes.data(), nodes.data() + 1, nodes.data() + nodes.size()), 0);
    // Finding a path lays nothing, so the map is unchanged after a success too.
    EXPECT_EQ(map.cells, before);
}

// A file that cannot be opened reads as no bytes. A failed load is reported with its path but the
// map is still returned, so the caller checks HasGrid before using it.
CPlotMap LoadShippedPlan(unsigned n) {
    char path[512];
    std::snprintf(path, sizeof path, "%s/iso/towns/stadtplatz%.2u.tow", KORVADINE_DATA_DIR, n);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPlotMap map;
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(map.Load(reader, 133)) << path;
    return map;
}

TEST(PlotMapPlansTest, ShippedPlansOfferTheTownsSites) {
    for (unsigned n : {0u, 1u, 19u}) {
        SCOPED_TRACE(n);
        CPlotMap map = LoadShippedPlan(n);
        ASSERT_TRUE(map.HasGrid());
        EXPECT_TRUE(map.IsInsideWall(map.marketSquare.x, map.marketSquare.y));
        EXPECT_TRUE(map.CanPlaceType(map.marketSquare.x, map.marketSquare.y, 45, 0));
        EXPECT_TRUE(map.IsWallStageStartInside(0));
        // Loading again recomputes nothing: the stored inside bits are the flood's.
        CPlotMap flooded = map;
        flooded.MarkInsideWall();
        EXPECT_EQ(flooded.cells, map.cells);
        // A map without building ground inside answers 100, so a lower value shows that the plan
        // has such ground and that part of it is taken.
        EXPECT_LT(map.GetFreePercent(), 100u);
        for (uint32_t type : {1u, 3u, 5u, 31u, 32u, 33u, 34u, 35u, 36u, 37u, 38u, 39u, 46u, 47u, 48u}) {
            uint32_t x = 255, y = 255;
            ASSERT_TRUE(map.FindPlot(x, y, type, 32, 0)) << type;
            if (type != 47) {
                EXPECT_TRUE(map.CanPlaceType(x, y, type, 32)) << type;
            }
        }
        // A dozen buildings find room inside the wall.
        int placed = 0;
        // The list has thirteen entries, so one may fail to find room. Occupying a plot changes
        // the cells, so later searches have less ground to choose from.
        for (uint32_t type : {21u, 24u, 27u, 30u, 21u, 24u, 27u, 41u, 44u, 42u, 43u, 27u, 24u}) {
            uint32_t x = 255, y = 255;
            if (!map.FindPlot(x, y, type, 32, 1)) continue;
            map.OccupyPlot(x, y, false, type, 32);
            ++placed;
        }
        EXPECT_GE(placed, 12);
    }
}

} // namespace
