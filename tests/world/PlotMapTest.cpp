// The plot map's record: town-square files, older save records, whole-map queries and masks.
#include <gtest/gtest.h>

#include "commands/ByteStream.h"
#include "support/TempDir.h"
#include "world/PlotMap.h"
#include "world/PlotMapTestSupport.h"

#include <string>
#include <vector>

namespace {

// A town-square file: the fixed 100 bytes with every site 255 but the market square, then cells.
std::string TownSquareFile(uint32_t width, uint32_t height, uint8_t fill, size_t cellBytes) {
    ByteWriter out;
    out.Put(width);
    out.Put(height);
    for (int i = 0; i < 80; ++i)
        out.Put(uint8_t{255});
    out.Put(uint8_t{1}); // market square
    out.Put(uint8_t{2});
    for (int i = 0; i < 10; ++i)
        out.Put(uint8_t{255});
    out.PutBytes(std::vector<uint8_t>(cellBytes, fill).data(), cellBytes);
    return std::string(out.Data().begin(), out.Data().end());
}

TEST(PlotMapFileTest, ShortFileIsRejectedAndOneOf108BytesAccepted) {
    TempDir dir;
    // 2 x 4 cells make a 108-byte file; one byte less is refused and leaves an empty map.
    TempDir::Write("iso/towns/stadtplatz05.tow", TownSquareFile(2, 4, 0xA0, 7));
    TempDir::Write("iso/towns/stadtplatz06.tow", TownSquareFile(2, 4, 0xA0, 8));
    CPlotMap map = MakePlotMap(3, 3, 0);
    map.LoadTownSquare(5);
    EXPECT_EQ(map.width, 0);
    EXPECT_EQ(map.height, 0);
    EXPECT_FALSE(map.HasGrid());
    EXPECT_EQ(map.GetFreePercent(), 100u);
    uint32_t x = 255, y = 255;
    EXPECT_FALSE(map.FindPlot(x, y, 21, 32, 0));

    map.LoadTownSquare(6);
    EXPECT_EQ(map.width, 2);
    EXPECT_EQ(map.height, 4);
    ASSERT_EQ(map.cells.size(), 8u);
    EXPECT_EQ(map.cells[7], 0xA0);
    EXPECT_EQ(map.marketSquare.x, 1);
    EXPECT_EQ(map.marketSquare.y, 2);
}

TEST(PlotMapFileTest, MissingPlanFallsBackToPlanZeroAndLongNumbersKeepTheirDigits) {
    TempDir dir;
    TempDir::Write("iso/towns/stadtplatz00.tow", TownSquareFile(2, 4, 0x21, 8));
    TempDir::Write("iso/towns/stadtplatz251.tow", TownSquareFile(3, 4, 0x22, 12));
    CPlotMap map;
    map.LoadTownSquare(17);
    EXPECT_EQ(map.width, 2);
    EXPECT_EQ(map.cells[0], 0x21);
    map.LoadTownSquare(251);
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.cells[0], 0x22);
}

TEST(PlotMapFileTest, NoPlanAtAllEmptiesTheMapAndItsSiteTables) {
    TempDir dir;
    CPlotMap map = MakePlotMap(4, 4, 0xA0);
    map.wallStageStart[0] = {1, 1};
    map.decorVariant[3] = 7;
    map.decorVariant[14] = 9;
    map.marketSquare = {2, 2};
    map.LoadTownSquare(3);
    EXPECT_FALSE(map.HasGrid());
    EXPECT_EQ(map.wallStageStart[0].x, 255);
    EXPECT_FALSE(map.IsWallStageStartInside(0));
    // The first twelve variant bytes are cleared as if they were site pairs; the rest stay.
    EXPECT_EQ(map.decorVariant[3], 255);
    EXPECT_EQ(map.decorVariant[14], 9);
}

// A save record of an older version with distinct site bytes.
std::vector<uint8_t> OldRecord(uint32_t version) {
    ByteWriter out;
    out.Put(uint32_t{2});
    out.Put(uint32_t{2});
    for (int i = 0; i < 32; ++i)
        out.Put(uint8_t{1});
    if (version < 105) {
        out.Put(uint8_t{9});
        out.Put(uint8_t{8});
        for (int i = 0; i < 10; ++i)
            out.Put(uint8_t{0});
    }
    for (int i = 0; i < 16; ++i)
        out.Put(uint8_t{3}); // the first eight decor pairs
    if (version == 124)
        for (int i = 0; i < 8; ++i)
            out.Put(uint8_t{5});
    for (int i = 0; i < 8; ++i)
        out.Put(uint8_t{0});
    if (version > 104) {
        out.Put(uint8_t{0});
        out.Put(uint8_t{1});
        out.Put(uint8_t{1});
        out.Put(uint8_t{0});
    }
    for (int i = 0; i < 4; ++i)
        out.Put(uint8_t{0xA0});
    return out.Data();
}

TEST(PlotMapFileTest, OlderSaveRecordsFillTheMissingSites) {
    struct Case {
        uint32_t version;
        uint8_t variant0;
        uint8_t shipyardX, repairX;
    };
    for (const Case& c : {Case{104, 0, 9, 9}, Case{123, 0, 0, 1}, Case{124, 5, 0, 1}}) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = OldRecord(c.version);
        ByteReader in(bytes.data(), bytes.size());
        CPlotMap map;
        ASSERT_TRUE(map.Load(in, c.version));
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(map.shipyardSite.x, c.shipyardX);
        EXPECT_EQ(map.repairDockSite.x, c.repairX);
        EXPECT_EQ(map.decorSites[7].x, 3);
        EXPECT_EQ(map.decorSites[8].x, 255);
        EXPECT_EQ(map.decorSites[15].y, 255);
        EXPECT_EQ(map.decorVariant[0], c.variant0);
        EXPECT_EQ(map.decorVariant[8], 0);
        EXPECT_EQ(map.cells.size(), 4u);
    }
}

TEST(PlotMapFileTest, SaveWritesWhatLoadReadsAndItsStatedSize) {
    CPlotMap map = MakePlotMap(3, 4, 0xA3);
    map.cells[5] = 0x8B;
    map.decorSites[12] = {2, 3};
    map.decorVariant[12] = 6;
    map.repairDockSite = {1, 0};
    ByteWriter out;
    map.Save(out);
    EXPECT_EQ(out.Data().size(), map.GetSaveSize());
    ByteReader in(out.Data().data(), out.Data().size());
    CPlotMap copy;
    ASSERT_TRUE(copy.Load(in, 133));
    EXPECT_EQ(copy.cells, map.cells);
    EXPECT_EQ(copy.decorSites[12].y, 3);
    EXPECT_EQ(copy.decorVariant[12], 6);
    EXPECT_EQ(copy.repairDockSite.x, 1);
}

TEST(PlotMapQueryTest, FreePercentCountsFreeAmongBuildingGroundInside) {
    CPlotMap roads = MakePlotMap(2, 4, 128);
    PlotCellAt(roads, 1, 1) = 131;
    PlotCellAt(roads, 1, 2) = 0x21; // free ground outside does not count
    EXPECT_EQ(roads.GetFreePercent(), 100u);

    CPlotMap mixed = MakePlotMap(2, 4, 128);
    PlotCellAt(mixed, 0, 0) = 0xA0;
    PlotCellAt(mixed, 0, 1) = 0x8B;      // built
    PlotCellAt(mixed, 0, 2) = 0x80 | 25; // church site
    PlotCellAt(mixed, 0, 3) = 0x80 | 14; // fisherman's site is not building ground
    EXPECT_EQ(mixed.GetFreePercent(), 33u);
}

TEST(PlotMapQueryTest, InsideFloodStopsAtWallsAndPassesBuildings) {
    // Column 2 is a wall; the flood from (0, 4) fills columns 0 and 1 through a building.
    CPlotMap map = MakePlotMap(4, 8, 0x20);
    for (int y = 0; y < 8; ++y)
        PlotCellAt(map, 2, y) = 13;
    PlotCellAt(map, 1, 3) = 11;
    PlotCellAt(map, 3, 0) = 0xA0; // a stale inside bit beyond the wall is cleared
    map.marketSquare = {0, 4};
    map.MarkInsideWall();
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 8; ++y) {
            // Odd rows reach one column further right: column 1's odd cells touch the wall's.
            const bool inside = x < 2;
            EXPECT_EQ(map.IsInsideWall(x, y), inside) << x << "," << y;
        }

    CPlotMap outside = MakePlotMap(2, 2, 0xA0);
    outside.marketSquare = {5, 0};
    outside.MarkInsideWall();
    EXPECT_EQ(outside.cells, std::vector<uint8_t>(4, 0xA0));
}

TEST(PlotMapQueryTest, WallStagesAndFreeFields) {
    CPlotMap map = MakePlotMap(4, 4, 0x30);
    map.wallStageStart[3] = {3, 3};
    map.wallStageStart[1] = {4, 0};
    EXPECT_TRUE(map.IsWallStageStartInside(3));
    EXPECT_FALSE(map.IsWallStageStartInside(1));
    EXPECT_FALSE(map.IsWallStageStartInside(4));
    EXPECT_TRUE(map.IsFieldFree(0, 0));
    PlotCellAt(map, 0, 0) = 0x2F;
    EXPECT_FALSE(map.IsFieldFree(0, 0));
    EXPECT_FALSE(map.IsFieldFree(4, 0));
}

TEST(PlotMapQueryTest, CanPlaceReportsBothHouseOrientations) {
    CPlotMap map = MakePlotMap(2, 4, 0xA3);
    PlotCellAt(map, 0, 1) = 0xA1;
    PlotCellAt(map, 0, 2) = 0x23; // outside
    EXPECT_EQ(map.CanPlace(21, 0, 0, 0), 3u);
    EXPECT_EQ(map.CanPlace(27, 0, 1, 0), 1u);
    EXPECT_EQ(map.CanPlace(24, 0, 2, 0), 0u);
    // A class-0 type outside the wall passes only without the inside requirement.
    EXPECT_EQ(map.CanPlace(36, 0, 2, 0), 1u);
    EXPECT_EQ(map.CanPlace(36, 0, 2, 1), 0u);
    EXPECT_EQ(map.CanPlace(31, 0, 0, 0), 0u); // class 10 never
    EXPECT_EQ(map.CanPlace(21, 5, 0, 0), 0u);
}

TEST(PlotMapQueryTest, MasksMarkWholeFootprintsInRowMajorOrder) {
    CPlotMap map = MakePlotMap(6, 10, 0x80 | 4);
    // One house plot at (2, 7) in the first orientation.
    PlotCellAt(map, 2, 7) = 0xA1;
    map.changed = 1;
    const std::vector<uint8_t> houses = map.BuildHousePlotMask();
    ASSERT_EQ(houses.size(), 60u);
    EXPECT_EQ(map.changed, 0);
    // Anchor (2,7), up-right (3,6), (3,5); up-left row (2,6), (3,5)... collected by index.
    std::vector<std::pair<int, int>> marked;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 6; ++x)
            if (houses[static_cast<size_t>(x + y * 6)]) marked.push_back({x, y});
    const std::vector<std::pair<int, int>> expected = {{3, 4}, {2, 5}, {3, 5}, {2, 6}, {3, 6}, {2, 7}};
    EXPECT_EQ(marked, expected);

    EXPECT_TRUE(map.BuildPlacementMask(21, 0).empty());
    EXPECT_TRUE(map.BuildPlacementMask(40, 0).empty());
    PlotCellAt(map, 3, 9) = 0x80 | 25; // church site
    const std::vector<uint8_t> church = map.BuildPlacementMask(31, 0);
    ASSERT_EQ(church.size(), 60u);
    int count = 0;
    for (uint8_t m : church)
        count += m;
    EXPECT_EQ(count, 24); // 6 x 4, all in the grid
}

} // namespace
