#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "2DLib/IniCache.h"
#include "gamescreen/Chart.h"
#include "support/TempDir.h"

namespace {

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override { g_IniCache.Clear(); }
    void TearDown() override { g_IniCache.Clear(); }

    // Loads chart 0 from an ini section body.
    void Load(const std::string& body) {
        std::ofstream("chart.ini") << "[Chart0]\n" << body;
        g_IniCache.Clear();
        ASSERT_TRUE(chart.Load("./chart.ini", 0));
    }

    TempDir dir;
    CChart chart;
};

TEST_F(ChartTest, SizesFromColumnsSpacingsRowsAndHead) {
    // The spacing after the last column is never part of the width.
    Load("Pos=100 50\nColumns=6\nRows=3\nRowHeight=20\nRowSpacing=2\nHeadFontID=1\nHeadHeight=18\n"
         "ColumnSize=10 20 30 40 50 60\nColumnSpacing=1\t2 3 4 5 99\n");
    EXPECT_EQ(chart.GetWidth(), 225);
    EXPECT_EQ(chart.GetHeight(), 3 * 20 + 2 * 2 + 18);
    EXPECT_EQ(chart.GetPosition(), (Point3{100, 50, 0}));
    EXPECT_EQ(chart.GetColumnSpacing(4), 5);
    EXPECT_EQ(chart.GetColumnSpacing(5), 0);
    EXPECT_EQ(chart.GetColumnWidth(6), 0);
    EXPECT_EQ(chart.GetColumnWidth(-1), 0);
    const RECT b = chart.GetBounds();
    EXPECT_EQ(b.right, 325);
    EXPECT_EQ(b.bottom, 50 + 82);
}

TEST_F(ChartTest, MissingWidthsStayZeroAndANewChartIsEmpty) {
    EXPECT_EQ(chart.GetHeadFont(), -1);
    RECT r{};
    EXPECT_FALSE(chart.GetCellRect(0, 0, r));
    Load("Columns=4\nRows=1\nRowHeight=10\nColumnSize=7 8\n");
    EXPECT_EQ(chart.GetColumnWidth(1), 8);
    EXPECT_EQ(chart.GetColumnWidth(2), 0);
    EXPECT_EQ(chart.GetColumnWidth(3), 0);
    EXPECT_EQ(chart.GetWidth(), 15);
    chart.Clear();
    EXPECT_EQ(chart.GetHeadFont(), -1);
    EXPECT_EQ(chart.GetColumnCount(), 0);
    EXPECT_FALSE(chart.GetCellRect(0, 0, r));
}

TEST_F(ChartTest, CellsSitBelowTheHeadOnlyWhenAHeadingIsDrawn) {
    struct Case {
        const char* what;
        int32_t headFont;
        int32_t top;
    };
    for (const Case c : {Case{"heading", 2, 10 + 18 + 1 * 22}, Case{"no heading", -1, 10 + 1 * 22}}) {
        Load("Pos=5 10\nColumns=3\nRows=4\nRowHeight=20\nRowSpacing=2\nHeadHeight=18\nHeadFontID=" +
             std::to_string(c.headFont) + "\nColumnSize=30 40 50\nColumnSpacing=3 4\n");
        RECT r{};
        ASSERT_TRUE(chart.GetCellRect(2, 1, r)) << c.what;
        EXPECT_EQ(r.left, 5 + 30 + 3 + 40 + 4) << c.what;
        EXPECT_EQ(r.top, c.top) << c.what;
        EXPECT_EQ(r.right, r.left + 50) << c.what;
        EXPECT_EQ(r.bottom, r.top + 20) << c.what;
        Point3 o;
        ASSERT_TRUE(chart.GetCellOrigin(2, 1, o)) << c.what;
        EXPECT_EQ(o, (Point3{r.left, r.top, 0})) << c.what;
        ASSERT_TRUE(chart.GetColumnOrigin(1, o)) << c.what;
        EXPECT_EQ(o, (Point3{5 + 33, 10, 0})) << c.what;
        EXPECT_FALSE(chart.GetCellRect(3, 0, r)) << c.what;
        EXPECT_FALSE(chart.GetCellRect(0, 4, r)) << c.what;
        EXPECT_FALSE(chart.GetColumnOrigin(3, o)) << c.what;
    }
}

TEST_F(ChartTest, RowCountChangesTheHeightWithTheHeadOnlyForAHeading) {
    Load("Columns=1\nRows=2\nRowHeight=20\nRowSpacing=2\nHeadHeight=18\nHeadFontID=-1\nColumnSize=9\n");
    // Loading always counts the head; a later row count only with a heading.
    EXPECT_EQ(chart.GetHeight(), 2 * 20 + 2 + 18);
    chart.SetRowCount(5);
    EXPECT_EQ(chart.GetRowCount(), 5);
    EXPECT_EQ(chart.GetHeight(), 5 * 20 + 4 * 2);
    Load("Columns=1\nRows=2\nRowHeight=20\nRowSpacing=2\nHeadHeight=18\nHeadFontID=0\nColumnSize=9\n");
    chart.SetRowCount(5);
    EXPECT_EQ(chart.GetHeight(), 5 * 20 + 4 * 2 + 18);
    chart.SetPosition(7, 8);
    EXPECT_EQ(chart.GetPosition(), (Point3{7, 8, 0}));
}

TEST_F(ChartTest, HitTestFindsCellsAndLeavesGapsEmpty) {
    // Columns 10 | 5 gap | 20 | 3 gap | 30 at x 100; head 10 at y 50; rows 8 high, 4 apart.
    Load("Pos=100 50\nColumns=3\nRows=3\nRowHeight=8\nRowSpacing=4\nHeadFontID=1\nHeadHeight=10\n"
         "ColumnSize=10 20 30\nColumnSpacing=5 3\n");
    struct Case {
        int32_t x, y;
        bool inside;
        int32_t column, row;
    };
    const Case cases[] = {
        {100, 60, true, 0, 0},    // first pixel of the first cell
        {109, 67, true, 0, 0},    // last pixel of it
        {112, 60, true, -1, 0},   // 3 pixels into the gap after column 0
        {115, 72, true, 1, 1},    // column 1, second row
        {140, 68, true, 2, -1},   // row gap
        {167, 91, true, 2, 2},    // last pixel of the last cell
        {168, 92, true, -1, -1},  // the right and bottom edges are inside but in no cell
        {169, 70, false, -1, -1}, // right of the chart
        {120, 55, false, -1, -1}, // in the head band
        {99, 60, false, -1, -1},  {120, 93, false, -1, -1},
    };
    for (const Case& c : cases) {
        int32_t column = 7, row = 7;
        EXPECT_EQ(chart.HitTest(POINT{c.x, c.y}, column, row), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST_F(ChartTest, HeadBandIsNotHitEvenWithoutAHeading) {
    Load("Pos=0 0\nColumns=1\nRows=2\nRowHeight=10\nHeadFontID=-1\nHeadHeight=6\nColumnSize=10\n");
    int32_t column = 0, row = 0;
    EXPECT_FALSE(chart.HitTest(POINT{5, 3}, column, row));
    // Without a heading the rows start at the top, so y 8 is the first row.
    EXPECT_TRUE(chart.HitTest(POINT{5, 8}, column, row));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
}

} // namespace
