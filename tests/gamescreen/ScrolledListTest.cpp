/*
 * Checks how a CScrollList turns the pixel position of its scroll bar into rows: which rows are in
 * view, when the bar shows and where a position between two rows comes to rest. The tests move the
 * bar directly and then call Update, which takes over the position on one call and snaps it on the
 * next. The expected numbers follow from the geometry that Lay gives the list.
 */
#include <gtest/gtest.h>

#include "ParchmentTestSupport.h"
#include "gamescreen/ScrolledList.h"

namespace {

class ScrolledListTest : public ParchmentTest {
protected:
    // A list of 20-pixel rows, 5 visible rows (100 pixels), n rows.
    void Lay(CScrollList& list, int32_t rows) {
        ASSERT_TRUE(list.GetScrollbar().Load("./scripts/parchment.ini", 0));
        list.GetScrollbar().Setup(RECT{100, 100, 300, 200}, rows * 20, 20, &hub);
        // The bar starts hidden, so a bar found visible afterwards was shown by SetRowCount.
        list.GetScrollbar().SetVisible(false);
        list.SetRowCount(rows);
    }
};

TEST_F(ScrolledListTest, BarOnlyWhenMoreRowsThanFit) {
    for (const auto& [rows, shown] : {std::pair{4, false}, {5, false}, {6, true}, {40, true}}) {
        CScrollList list;
        Lay(list, rows);
        EXPECT_EQ(list.IsShown(), shown) << rows;
        EXPECT_EQ(list.GetScrollbar().IsVisible(), shown) << rows;
        EXPECT_EQ(list.GetTotalRows(), rows);
        EXPECT_EQ(list.GetEndRow(), std::min(rows, 5));
    }
}

TEST_F(ScrolledListTest, LettingGoBetweenRowsSnapsToTheNearerRow) {
    struct Case {
        int32_t position;
        int32_t snapped;
    };
    // Position 51 is first taken over as row 2 with 11 pixels left. That is more than half a row,
    // so the next Update moves on by 9 to 60. Exactly half a row, as at 10, goes back.
    for (const Case c : {Case{11, 20}, Case{10, 0}, Case{45, 40}, Case{51, 60}}) {
        CScrollList list;
        Lay(list, 12);
        list.GetScrollbar().SetPosition(c.position);
        ASSERT_TRUE(list.Update());
        EXPECT_EQ(list.GetLastMove(), c.position);
        EXPECT_EQ(list.GetFirstRow(), c.position / 20);
        EXPECT_EQ(list.GetRemainder(), c.position % 20);
        EXPECT_EQ(list.GetEndRow(), c.position / 20 + 6); // a partly visible row more
        ASSERT_TRUE(list.Update());
        EXPECT_EQ(list.GetScrollPos(), c.snapped) << c.position;
        EXPECT_EQ(list.GetScrollbar().GetPositionValue(), c.snapped);
        EXPECT_EQ(list.GetLastMove(), c.snapped - c.position);
        EXPECT_EQ(list.GetRemainder(), 0);
        EXPECT_FALSE(list.Update()); // at rest
    }
}

TEST_F(ScrolledListTest, WithoutSnappingAnyPixelPositionStays) {
    CScrollList list;
    list.SetSnap(false);
    Lay(list, 12);
    list.GetScrollbar().SetPosition(13);
    ASSERT_TRUE(list.Update());
    EXPECT_FALSE(list.Update());
    EXPECT_EQ(list.GetScrollPos(), 13);
    EXPECT_EQ(list.GetRemainder(), 13);
}

TEST_F(ScrolledListTest, ShrinkingHidesTheBarAndClampsThePosition) {
    CScrollList list;
    Lay(list, 20);
    list.GetScrollbar().SetPosition(200);
    ASSERT_TRUE(list.Update());
    list.SetRowCount(8); // 160 pixels: the bar can show rows 3..7 at most
    EXPECT_TRUE(list.IsShown());
    EXPECT_EQ(list.GetScrollPos(), 60);
    EXPECT_EQ(list.GetFirstRow(), 3);
    list.SetRowCount(3);
    EXPECT_FALSE(list.IsShown());
    EXPECT_FALSE(list.GetScrollbar().IsVisible());
    EXPECT_EQ(list.GetScrollPos(), 0);
    EXPECT_EQ(list.GetEndRow(), 3);
}

TEST_F(ScrolledListTest, HiddenFromOutsideIsNoticed) {
    CScrollList list;
    Lay(list, 12);
    ASSERT_TRUE(list.IsShown());
    list.GetScrollbar().SetVisible(false);
    // Thirteen rows overflow just as twelve did. A list that relied on its remembered state would
    // see no change here and leave the bar hidden.
    list.SetRowCount(13);
    EXPECT_TRUE(list.IsShown());
    EXPECT_TRUE(list.GetScrollbar().IsVisible());
}

} // namespace
