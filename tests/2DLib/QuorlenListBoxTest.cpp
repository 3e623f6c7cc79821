/*
 * Tests the list box, its scroll bar and the combo list box built on it. Rows are made by filling
 * column 0, and size, row height and row count determine the page and range of the bar. Mouse and
 * key input goes either to the bar, which scrolls, or to the rows, which select; the Take calls
 * report such a change once and then forget it. Double-clicks and arrow repeats follow
 * g_FrameClock, which the tests set by hand. Drawing is checked by reading pixels back from the
 * render target.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "2DLib/ComboListBox.h"
#include "2DLib/DoubleClick.h"
#include "2DLib/FrameClock.h"
#include "2DLib/QuorlenListBox.h"
#include "2DLib/Ryn2DScrollbar.h"
#include "2DLib/FilledRect.h"
#include "2DLib/TextureList.h"
#include "WidgetTestSupport.h"

namespace {

class QuorlenListBoxTest : public WidgetTest {
protected:
    // A list of the given size and row height with `columns` columns and `rows` rows whose
    // first cell reads "row N".
    void Build(CQuorlenListBox& lb, int32_t width, int32_t height, int32_t rowHeight, int32_t columns,
               int32_t rows) {
        // Row height and size come first, since a column added with width 0 takes its share of the
        // list's width. The second SetSize lays the list out again with its rows in place.
        lb.SetRowHeight(rowHeight);
        lb.SetSize(width, height, 0);
        for (int32_t c = 0; c < columns; ++c)
            lb.AddColumn(nullptr, 0, -1);
        for (int32_t r = 0; r < rows; ++r)
            AddRow(lb, "row " + std::to_string(r));
        lb.SetSize(width, height, 0);
    }
    // Filling column 0 is what makes a row. The list gets a pointer to an entry that the fixture
    // keeps, not to a local one.
    void AddRow(CQuorlenListBox& lb, const std::string& text, uint32_t value = 0) {
        CTextEntry& e = entries.emplace_back();
        e.SetText(text.c_str());
        e.SetValue(value);
        lb.AddRow(0, &e, -1, -1);
    }
    static void Click(CQuorlenListBox& lb, int32_t x, int32_t y) {
        lb.OnMouseEvent(POINT{x, y}, kMouseLeftDown);
        lb.OnMouseEvent(POINT{x, y}, kMouseLeftUp);
    }

    // Rows are handed pointers to these entries. A deque does not move its elements when more are
    // added at the end, as a vector would, and as a fixture member it outlives the lists declared
    // inside the tests.
    std::deque<CTextEntry> entries;
};

// The page is 100 / 20 = 5 rows and the range 12 - 5 = 7, the highest first row. A first row of 9
// is refused, not clamped to 7. From 7 on, the last visible row is 7 + 5 - 1 = 11.
TEST_F(QuorlenListBoxTest, PageAndRangeFollowSizeAndRows) {
    CQuorlenListBox lb;
    Build(lb, 200, 100, 20, 1, 12);
    EXPECT_EQ(lb.GetScrollBar().GetPage(), 5);
    EXPECT_EQ(lb.GetScrollBar().GetRange(), 7);
    lb.SetFirstVisibleRow(9); // beyond the range: refused by the bar
    EXPECT_EQ(lb.GetFirstVisibleRow(), 0);
    lb.SetFirstVisibleRow(7);
    EXPECT_EQ(lb.GetFirstVisibleRow(), 7);
    EXPECT_EQ(lb.GetLastVisibleRow(), 11);
    EXPECT_TRUE(lb.TakeScrollChanged());
    EXPECT_FALSE(lb.TakeScrollChanged());
    // Rows above the first visible one are hidden, the visible ones placed from the top.
    EXPECT_FALSE(lb.GetCell(6, 0)->IsVisible());
    EXPECT_TRUE(lb.GetCell(7, 0)->IsVisible());
    EXPECT_EQ(lb.GetCell(7, 0)->GetY(), 0);
    // Placed relative to the first visible row: (9 - 7) * 20 = 40.
    EXPECT_EQ(lb.GetCell(9, 0)->GetY(), 40);
}

TEST_F(QuorlenListBoxTest, ColumnsShareTheWidthAndTheirBorderPixel) {
    CQuorlenListBox lb;
    Build(lb, 300, 100, 20, 3, 2);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(lb.GetColumnWidth(c), 100) << c;
    }
    // Build fills column 0 alone. The other two need cells, here without data, before their width
    // and place can be read, and the SetSize below lays them out.
    for (int32_t r = 0; r < 2; ++r) {
        lb.SetCell(r, 1, nullptr, -1, -1);
        lb.SetCell(r, 2, nullptr, -1, -1);
    }
    lb.SetSize(300, 100, 0);
    // A cell is one pixel narrower than its column of 100, and the next one starts right after it,
    // so x goes up in steps of 99.
    const int32_t xs[3] = {0, 99, 198};
    for (int32_t c = 0; c < 3; ++c) {
        ASSERT_NE(lb.GetCell(1, c), nullptr);
        EXPECT_EQ(lb.GetCell(1, c)->GetWidth(), 99) << c;
        EXPECT_EQ(lb.GetCell(1, c)->GetX(), xs[c]) << c;
    }
}

// The total stays 300: widening column 0 to 200 leaves 100, which the other two share. The call
// returns the column, or -1 when it does not exist.
TEST_F(QuorlenListBoxTest, WideningAColumnShrinksTheOthers) {
    CQuorlenListBox lb;
    Build(lb, 300, 100, 20, 3, 0);
    EXPECT_EQ(lb.SetColumnWidth(0, nullptr, 0, 200), 0);
    EXPECT_EQ(lb.GetColumnWidth(0), 200);
    EXPECT_EQ(lb.GetColumnWidth(1), 50);
    EXPECT_EQ(lb.GetColumnWidth(2), 50);
    EXPECT_EQ(lb.SetColumnWidth(3, nullptr, 0, 10), -1);
}

TEST_F(QuorlenListBoxTest, RemovingAColumnSpreadsItsWidth) {
    CQuorlenListBox lb;
    Build(lb, 300, 100, 20, 3, 0);
    lb.RemoveColumn(0, true);
    ASSERT_EQ(lb.GetColumnCount(), 2);
    // The 100 pixels set free go to the two remaining columns in proportion to their widths, 50
    // each.
    EXPECT_EQ(lb.GetColumnWidth(0), 150);
    EXPECT_EQ(lb.GetColumnWidth(1), 150);
    lb.RemoveColumn(5, true); // no such column
    EXPECT_EQ(lb.GetColumnCount(), 2);

    // With the scroll bar shown the columns share the width left of it (94 each); the removed
    // width is spread over the whole list and the last column gives the bar's width back.
    CQuorlenListBox barred;
    barred.ShowScrollBar(true);
    barred.SetScrollWidth(16);
    Build(barred, 300, 100, 20, 3, 0);
    ASSERT_EQ(barred.GetColumnWidth(0), 94);
    barred.RemoveColumn(0, true);
    // In whole numbers 94 * 94 / 206 is 42, where 206 is the list's 300 less the removed 94. The
    // columns become 136 wide and, after giving back the bar's 16, 120.
    EXPECT_EQ(barred.GetColumnWidth(0), 94 + 94 * 94 / 206);
    EXPECT_EQ(barred.GetColumnWidth(1), 94 + 94 * 94 / 206 - 16);
}

// Out-of-range rows are clamped, even in an empty list. In highlight mode the list colours the
// rows itself, giving the old row its normal colour back, so setting a cell's colour by hand is
// refused until that mode is off.
TEST_F(QuorlenListBoxTest, SelectRowClampsAndHighlights) {
    CQuorlenListBox lb;
    lb.SetColors(0xff111111, 0xffeeeeee);
    EXPECT_EQ(lb.SelectRow(-5), 0); // also without rows
    Build(lb, 200, 100, 20, 1, 4);
    EXPECT_EQ(lb.SelectRow(99), 3);
    EXPECT_EQ(lb.GetSelectedRow(), 3);
    EXPECT_EQ(lb.GetCellTextColor(3, 0), 0xffeeeeeeu);
    lb.SelectRow(1);
    EXPECT_EQ(lb.GetCellTextColor(3, 0), 0xff111111u);
    EXPECT_EQ(lb.GetCellTextColor(1, 0), 0xffeeeeeeu);
    EXPECT_FALSE(lb.SetCellTextColor(1, 0, 0xff000000)); // refused in highlight mode
    EXPECT_TRUE(lb.SetHighlightMode(false));
    EXPECT_TRUE(lb.SetCellTextColor(1, 0, 0xff000000));
    // There is no row 7, and the answer is the value 0x80000000 rather than a real cell's colour.
    EXPECT_EQ(lb.GetCellTextColor(7, 0), 0x80000000u);
}

TEST_F(QuorlenListBoxTest, PressSelectsOnceAndReleaseSelectsItsRow) {
    CQuorlenListBox lb;
    Build(lb, 200, 100, 20, 1, 4);
    // Throws away any change reported while the list was built, so the checks below see just the
    // clicks.
    lb.TakeSelectionChanged();
    // With rows of 20 pixels, y = 25 is row 1 and y = 45 is row 2. The later click at 95 would be
    // row 4, which a list of rows 0 to 3 does not have.
    lb.OnMouseEvent(POINT{10, 25}, kMouseLeftDown);
    EXPECT_EQ(lb.GetSelectedRow(), 1);
    EXPECT_TRUE(lb.TakeSelectionChanged());
    EXPECT_FALSE(lb.TakeSelectionChanged());
    // Held and moved onto another row: no new selection until the release.
    lb.OnMouseEvent(POINT{10, 45}, kMouseLeftDown);
    EXPECT_EQ(lb.GetSelectedRow(), 1);
    EXPECT_FALSE(lb.TakeSelectionChanged());
    lb.OnMouseEvent(POINT{10, 45}, kMouseLeftUp);
    EXPECT_EQ(lb.GetSelectedRow(), 2);
    EXPECT_TRUE(lb.TakeSelectionChanged());
    // Below the last row: nothing.
    Click(lb, 10, 95);
    EXPECT_EQ(lb.GetSelectedRow(), 2);
}

// A held button sends the same code as a new press, so the code alone cannot tell a double-click.
// NoteButtonPress marks the real presses, and the helper for held events leaves it out on purpose.
TEST_F(QuorlenListBoxTest, OnlyTwoRealPressesWithinTheTimeMakeADoubleClick) {
    CQuorlenListBox lb;
    Build(lb, 200, 100, 20, 1, 4);
    // A press as the window reports it: the message first, then the event reaching the list.
    auto press = [&](int32_t x, int32_t y, uint32_t time) {
        // The clock is set before the press is noted, so that the press counts at the intended
        // time.
        g_FrameClock.frameTime = time;
        NoteButtonPress();
        lb.OnMouseEvent(POINT{x, y}, kMouseLeftDown);
    };
    auto held = [&](int32_t x, int32_t y, uint32_t time) {
        g_FrameClock.frameTime = time;
        lb.OnMouseEvent(POINT{x, y}, kMouseLeftDown);
    };
    auto release = [&](int32_t x, int32_t y) { lb.OnMouseEvent(POINT{x, y}, kMouseLeftUp); };

    // One press held for a while, moving on the row: no double-click.
    press(10, 25, 1000);
    for (uint32_t t = 1020; t < 1400; t += 20)
        held(12, 26, t);
    release(12, 26);
    EXPECT_EQ(lb.TakeDoubleClickedRow(), -1);

    // The expected value is the double-clicked row, or -1 for none. A gap equal to kDoubleClickMs
    // still counts. The place matters just by its row: (60, 33) is row 1 like (10, 25), but y = 45
    // is row 2.
    struct Case {
        const char* what;
        int32_t secondX, secondY;
        uint32_t gap;
        int32_t want;
    };
    const Case cases[] = {
        {"second click in time", 10, 25, 300, 1},
        {"exactly the double-click time", 10, 25, kDoubleClickMs, 1},
        {"too slow", 10, 25, kDoubleClickMs + 1, -1},
        {"other row", 10, 45, 100, -1},
        {"elsewhere on the same row", 60, 33, 100, 1},
    };
    uint32_t t = 10000;
    for (const Case& c : cases) {
        // Puts the rounds far apart, so that the first press of one cannot pair with the last
        // press of the round before.
        t += 5000;
        press(10, 25, t);
        release(10, 25);
        press(c.secondX, c.secondY, t + c.gap);
        release(c.secondX, c.secondY);
        EXPECT_EQ(lb.TakeDoubleClickedRow(), c.want) << c.what;
        EXPECT_EQ(lb.TakeDoubleClickedRow(), -1) << c.what;
    }

    // A third quick click starts a new pair rather than making a second double-click.
    t += 5000;
    press(10, 25, t);
    press(10, 25, t + 100);
    EXPECT_EQ(lb.TakeDoubleClickedRow(), 1);
    // Just 100 ms after the second press, so the two would pair if that press had not been used up
    // already.
    press(10, 25, t + 200);
    EXPECT_EQ(lb.TakeDoubleClickedRow(), -1);
}

// Three moves down from row 0 end at row 2, the last one: the selection stops there and does not
// wrap round.
TEST_F(QuorlenListBoxTest, ArrowKeysMoveTheSelection) {
    CQuorlenListBox lb;
    Build(lb, 200, 100, 20, 1, 3);
    lb.SelectRow(0);
    Press(lb, VK_DOWN);
    Press(lb, VK_DOWN);
    Press(lb, VK_DOWN);
    EXPECT_EQ(lb.GetSelectedRow(), 2);
    Press(lb, VK_UP);
    EXPECT_EQ(lb.GetSelectedRow(), 1);
    EXPECT_TRUE(lb.TakeSelectionChanged());
}

// In column 0 SetCell inserts a row and pushes the later ones down; in another column it fills a
// cell of a row that must exist. It returns the row, or -1 when the row or the column does not
// exist.
TEST_F(QuorlenListBoxTest, InsertingAtColumnZeroMovesRowsDown) {
    CQuorlenListBox lb;
    Build(lb, 200, 100, 20, 2, 3);
    CTextEntry& e = entries.emplace_back();
    e.SetText("new");
    EXPECT_EQ(lb.SetCell(1, 0, &e, -1, -1), 1);
    EXPECT_EQ(lb.GetRowCount(), 4);
    EXPECT_EQ(lb.GetCellData(1, 0)->text, CString("new"));
    EXPECT_EQ(lb.GetCellData(2, 0)->text, CString("row 1"));
    EXPECT_EQ(lb.GetCell(2, 0)->GetY(), 40);
    // A later column needs an existing row.
    EXPECT_EQ(lb.SetCell(4, 1, &e, -1, -1), -1);
    EXPECT_EQ(lb.SetCell(0, 2, &e, -1, -1), -1);
    EXPECT_EQ(lb.SetCell(3, 1, &e, -1, -1), 3);
    // Removing a cell of column 0 takes the whole row away, so "new" moves up to row 0. Clear
    // removes the columns as well as the rows.
    lb.RemoveCell(0, 0);
    EXPECT_EQ(lb.GetRowCount(), 3);
    EXPECT_EQ(lb.GetCellData(0, 0)->text, CString("new"));
    lb.Clear();
    EXPECT_EQ(lb.GetRowCount(), 0);
    EXPECT_EQ(lb.GetColumnCount(), 0);
    EXPECT_EQ(lb.GetSelectedRow(), 0);
}

// The frame depends on the place on the page, not in the list: with a page of 3, row 2 gets the
// closing frame although five rows exist. Type 127 gives even the middle row both end bits, 0x0120
// | 0x2020 = 0x2120. Types 5 and 128 are refused.
TEST_F(QuorlenListBoxTest, CellTypesSetTheFrames) {
    CQuorlenListBox lb;
    Build(lb, 200, 60, 20, 1, 5); // page 3
    EXPECT_TRUE(lb.SetListType(1, -1));
    EXPECT_EQ(lb.GetCell(0, 0)->GetDecoration(), 0x0120);
    EXPECT_EQ(lb.GetCell(1, 0)->GetDecoration(), 0x0020);
    EXPECT_EQ(lb.GetCell(2, 0)->GetDecoration(), 0x2020);
    EXPECT_TRUE(lb.SetListType(127, -1));
    EXPECT_EQ(lb.GetCell(1, 0)->GetDecoration(), 0x2120);
    EXPECT_FALSE(lb.SetListType(5, -1));
    EXPECT_FALSE(lb.SetListType(128, -1));
    // The alignment word: horizontal low, vertical high.
    EXPECT_TRUE(lb.SetListType(0, 0x40001));
    EXPECT_EQ(lb.GetCell(0, 0)->GetHAlign(), 1);
    EXPECT_EQ(lb.GetCell(0, 0)->GetVAlign(), kVAlignTop);
    EXPECT_EQ(lb.GetCell(0, 0)->GetDecoration(), 0);
}

// The second column holds each row's value as text. Once the names are sorted it must read 1, 2,
// 3, 4, which shows that the cells of a row move together.
TEST_F(QuorlenListBoxTest, SortByColumnMovesWholeRows) {
    CQuorlenListBox lb;
    Build(lb, 200, 100, 20, 2, 0);
    const char* names[] = {"Riga", "Bergen", "Visby", "Danzig"};
    const uint32_t values[] = {3, 1, 4, 2};
    for (int32_t i = 0; i < 4; ++i) {
        AddRow(lb, names[i], values[i]);
        CTextEntry& second = entries.emplace_back();
        second.SetText(std::to_string(values[i]).c_str());
        lb.SetCell(i, 1, &second, -1, -1);
    }
    EXPECT_EQ(lb.SortByColumn(0, ListCompareTextAscending, 0, -1), 4);
    const char* sorted[] = {"Bergen", "Danzig", "Riga", "Visby"};
    const char* seconds[] = {"1", "2", "3", "4"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lb.GetCellData(i, 0)->text, CString(sorted[i]));
        EXPECT_EQ(lb.GetCellData(i, 1)->text, CString(seconds[i]));
    }
    // The selection reads row 0 after the sort, although "Riga", which stood there, is now in row
    // 2.
    EXPECT_EQ(lb.GetSelectedRow(), 0);
    // Sorts rows 1 to 10, cut to the last row, so three rows take part. "Bergen" stays on top
    // although its value, 1, is the smallest. A start beyond the end, as in the last call, sorts
    // nothing and returns 0.
    EXPECT_EQ(lb.SortByColumn(0, ListCompareValueDescending, 1, 10), 3);
    EXPECT_EQ(lb.GetCellData(0, 0)->text, CString("Bergen"));
    EXPECT_EQ(lb.GetCellData(1, 0)->text, CString("Visby"));
    EXPECT_EQ(lb.GetCellData(3, 0)->text, CString("Danzig"));
    EXPECT_EQ(lb.SortByColumn(0, ListCompareValueDescending, 9, 1), 0);
}

// The first section shows the defaults and the second the keys. "Scroll= YES " is taken despite
// its blanks and capitals, and BarFGColor ends up as the colour of the bar's thumb.
TEST_F(QuorlenListBoxTest, SectionWithoutKeysTakesTheDefaults) {
    WriteFile("scripts/ui.ini", "[ListBox2]\n[ListBox3]\nScroll= YES \nSize=120 80\nPos=7 8\nScrollWidth=12\n"
                                "HeaderHeight=16\nColorLines=-4\nBarFGColor=0xFF010203\n");
    CQuorlenListBox lb;
    EXPECT_TRUE(lb.Load("./scripts/ui.ini", 2));
    EXPECT_EQ(lb.GetForegroundColor(), 2u);
    EXPECT_EQ(lb.GetHighlightColor(), 1u);
    EXPECT_EQ(lb.GetRowHeight(), 10);
    EXPECT_FALSE(lb.IsScrollBarShown());
    EXPECT_EQ(lb.GetWidth(), 0);
    EXPECT_EQ(lb.GetID(), 2);
    EXPECT_TRUE(lb.IsVisible());
    EXPECT_EQ(lb.GetClassName(), CString("CQuorlenListBox"));

    CQuorlenListBox other;
    other.Load("./scripts/ui.ini", 3);
    EXPECT_TRUE(other.IsScrollBarShown());
    EXPECT_EQ(other.GetOffsetX(), 7);
    EXPECT_EQ(other.GetOffsetY(), 8);
    EXPECT_EQ(other.GetScrollBar().GetWidth(), 12);
    EXPECT_EQ(other.GetScrollHeight(), 80);
    EXPECT_EQ(other.GetScrollBar().GetPage(), 5);
    EXPECT_EQ(other.GetScrollBar().GetThumbColor(), 0xFF010203u);
    // Placed by the y offset rule: one pixel in from the right edge.
    EXPECT_EQ(other.GetScrollBar().GetX(), 120 - 12 - 1);
}

TEST_F(QuorlenListBoxTest, ClicksOnTheScrollBarScrollAndSelectNothing) {
    CQuorlenListBox lb;
    // The bar is shown and given its width before Build, so the columns are laid out in the 184
    // pixels left of it.
    lb.ShowScrollBar(true);
    lb.SetScrollWidth(16);
    Build(lb, 200, 100, 20, 1, 12);
    lb.SelectRow(0);
    lb.TakeSelectionChanged();
    // Below the thumb: one page down.
    Click(lb, 190, 90);
    EXPECT_EQ(lb.GetFirstVisibleRow(), 5);
    EXPECT_TRUE(lb.TakeScrollChanged());
    EXPECT_FALSE(lb.TakeSelectionChanged());
    // The last column stops at the bar.
    EXPECT_LE(lb.GetCell(5, 0)->GetX() + lb.GetCell(5, 0)->GetWidth(), 200 - 16);
    // The top line of the list is row 5 after scrolling by a page, so the click selects row 5 and
    // not row 0.
    Click(lb, 10, 5);
    EXPECT_EQ(lb.GetSelectedRow(), 5);
}

// The list covers (10, 10) to (209, 109). One point near its lower left corner must show the
// background, one outside it the clear colour, and the strip of the first row must hold some other
// pixels, its text.
TEST_F(QuorlenListBoxTest, DrawsTheVisibleRows) {
    CQuorlenListBox lb;
    lb.SetID(0);
    lb.SetCellFont(1);
    lb.SetColors(0xffffffff, 0xffffff00);
    lb.SetBackground(0xff000080);
    Build(lb, 200, 100, 20, 1, 8);
    ryn_AddClipRect_4i(0, 0, 800, 600);
    ryn_SetRenderDest(-1);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff203040, 1.0f);
    lb.Draw(-1, 10, 10, 0);
    EXPECT_EQ(Pixel(-1, 12, 105), 0xff000080u);
    EXPECT_EQ(Pixel(-1, 5, 5), 0xff203040u);
    int32_t lit = 0;
    for (int32_t y = 10; y < 30; ++y)
        for (int32_t x = 10; x < 210; ++x)
            lit += Pixel(-1, x, y) != 0xff000080u ? 1 : 0;
    EXPECT_GT(lit, 0);
}

TEST_F(QuorlenListBoxTest, BackgroundFillsChooseTheTwoTextures) {
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    // The pixels of the 200 x 100 area at (10, 10) after `draw`, on a cleared buffer.
    auto area = [this](const std::function<void()>& draw) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff203040, 1.0f);
        draw();
        std::vector<uint32_t> pixels;
        for (int32_t y = 12; y < 108; y += 4)
            for (int32_t x = 12; x < 208; x += 4)
                pixels.push_back(Pixel(RYN_BACK_BUFFER, x, y));
        return pixels;
    };
    // Draws a filled rectangle by itself as the reference; a list with the same fill has to match
    // it at each sampled point.
    auto lone = [&](uint32_t fill, int32_t rings) {
        return area([&] {
            CFilledRect r;
            r.SetFill(fill);
            r.SetRingCount(rings);
            r.SetRingColors(0, 0x2222);
            r.SetSize(200, 100, 0);
            r.Draw(RYN_BACK_BUFFER, 10, 10, 0);
        });
    };
    // A half-dark solid colour, which the list used to paint for both values.
    const std::vector<uint32_t> solid = area([] {
        ryn_SetConstantColor(0x80000000);
        ryn_SetBlendMode(RYN_BLEND_NORMAL);
        ryn_FillSolidRect(10, 10, 200, 100);
        // Sets the constant colour back to white, so that the half-dark one does not carry over
        // into the drawings that follow.
        ryn_SetConstantColor(0xffffffff);
    });
    for (uint32_t fill : {kFillSelectTexture0, kFillSelectTexture1}) {
        const std::vector<uint32_t> expected = lone(fill, 0);
        // Checks the reference itself: if it looked like the solid colour, a match with the list
        // would prove nothing about the texture.
        EXPECT_NE(expected, solid) << std::hex << fill;
        CQuorlenListBox lb;
        lb.SetID(0);
        lb.SetBackground(fill);
        // Built without rows, so no text covers the background being compared.
        Build(lb, 200, 100, 20, 1, 0);
        EXPECT_EQ(area([&] { lb.Draw(RYN_BACK_BUFFER, 10, 10, 0); }), expected) << std::hex << fill;
    }
    // The drop-down shows its own background: the second picture inside a black ring.
    CComboListBox combo;
    ASSERT_TRUE(combo.Load("./scripts/default.ini", 0));
    combo.SetID(0);
    combo.SetSize(200, 100, 0);
    // Left of its scroll bar, where no row stands.
    const std::vector<uint32_t> ringed = lone(kFillSelectTexture1, 2);
    const std::vector<uint32_t> shown = area([&] { combo.Draw(RYN_BACK_BUFFER, 10, 10, 0); });
    ASSERT_EQ(shown.size(), ringed.size());
    int32_t same = 0;
    // The remainder of i by 49 is the sample's column. The first 30 columns reach x = 128, well to
    // the left of the scroll bar.
    for (size_t i = 0; i < shown.size(); ++i)
        same += shown[i] == ringed[i] && (i % 49) < 30 ? 1 : 0;
    // More than 25 of the 30 compared points per line must agree on average, 600 of 720 in all,
    // which leaves room for small differences.
    EXPECT_GT(same, static_cast<int32_t>(shown.size() / 49) * 25);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff203040, 1.0f);
    combo.Draw(RYN_BACK_BUFFER, 10, 10, 0);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 10, 40), 0xff000000u);
}

// ---- Scroll bar ---------------------------------------------------------------------------

class CountingListener : public IScrollListener {
public:
    // Counting the calls lets a test tell a real change of position from a request that had no
    // effect.
    void OnScrollChanged() override { ++calls; }
    int32_t calls = 0;
};

class Ryn2DScrollbarTest : public WidgetTest {
protected:
    // The bar is 200 high with two arrows of 16 and a thumb of 20. The thumb starts at y = 16 and
    // has 200 - 32 - 20 = 148 pixels to move in. The listener comes last, so the count starts with
    // the test's own actions.
    void SetUp() override {
        WidgetTest::SetUp();
        bar.SetSize(16, 200, 0);
        bar.SetArrowSize(Point3{16, 16, 0});
        bar.SetThumbSize(Point3{16, 20, 0});
        bar.SetListener(&listener);
    }
    CRyn2DScrollbar bar;
    CountingListener listener;
};

// With nothing to scroll, a full click on the down arrow neither moves the bar nor calls the
// listener. A negative range is refused.
TEST_F(Ryn2DScrollbarTest, RangeZeroKeepsThePositionAtZero) {
    Point3 thumb;
    bar.GetThumbPos(thumb);
    EXPECT_EQ(thumb.y, 16);
    EXPECT_FALSE(bar.SetScrollPos(1));
    bar.OnMouseEvent(POINT{8, 190}, kMouseLeftDown);
    bar.OnMouseEvent(POINT{8, 190}, kMouseLeftUp);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_FALSE(bar.SetRange(-1));
}

// The press on the arrow steps at once. Five updates of 20 ms make exactly 100 and do not step
// yet; the sixth does, so the wait must be longer than 100 ms. The release stops the repeat.
TEST_F(Ryn2DScrollbarTest, HeldArrowRepeatsEveryHundredMilliseconds) {
    bar.SetRange(20);
    bar.OnMouseEvent(POINT{8, 195}, kMouseLeftDown);
    EXPECT_EQ(bar.GetScrollPos(), 1);
    EXPECT_TRUE(bar.IsRepeating());
    g_FrameClock.frameDelta = 20;
    for (int32_t i = 0; i < 5; ++i)
        bar.Update();
    EXPECT_EQ(bar.GetScrollPos(), 1);
    bar.Update();
    EXPECT_EQ(bar.GetScrollPos(), 2);
    for (int32_t i = 0; i < 6; ++i)
        bar.Update();
    EXPECT_EQ(bar.GetScrollPos(), 3);
    bar.OnMouseEvent(POINT{8, 195}, kMouseLeftUp);
    EXPECT_FALSE(bar.IsRepeating());
    for (int32_t i = 0; i < 20; ++i)
        bar.Update();
    EXPECT_EQ(bar.GetScrollPos(), 3);
    EXPECT_EQ(listener.calls, 3);
    // The up arrow goes back.
    bar.OnMouseEvent(POINT{8, 3}, kMouseLeftDown);
    EXPECT_EQ(bar.GetScrollPos(), 2);
}

TEST_F(Ryn2DScrollbarTest, PageClicksAndDrags) {
    bar.SetRange(10);
    bar.SetPage(3);
    EXPECT_FALSE(bar.SetPage(0));
    EXPECT_EQ(bar.GetPage(), 3);
    EXPECT_EQ(bar.HitTestPart(POINT{8, 150}), kScrollHitBelow);
    // A page move needs no more than the release: from 0 it goes down by the page of 3.
    bar.OnMouseEvent(POINT{8, 150}, kMouseLeftUp);
    EXPECT_EQ(bar.GetScrollPos(), 3);
    Point3 thumb;
    bar.GetThumbPos(thumb);
    // The place of the thumb is 3 * 148 / 10 = 44, plus the arrow's 16, so it begins at 60. That
    // puts y = 20 above the thumb, and x = 30 is outside the bar's width of 16.
    EXPECT_EQ(thumb.y, 3 * (200 - 32 - 20) / 10 + 16);
    EXPECT_EQ(bar.HitTestPart(POINT{8, 20}), kScrollHitAbove);
    EXPECT_EQ(bar.HitTestPart(POINT{8, thumb.y + 5}), kScrollHitThumb);
    EXPECT_EQ(bar.HitTestPart(POINT{30, 20}), kScrollHitNone);
    // A drag moves with the mouse; its release adds no page.
    bar.OnMouseEvent(POINT{8, thumb.y + 5}, kMouseLeftDown);
    EXPECT_TRUE(bar.IsDragging());
    bar.OnMouseEvent(POINT{8, thumb.y + 5 + 84}, kMouseLeftDown);
    const int32_t dragged = bar.GetScrollPos();
    // Dragged by 84, the thumb's top is at 144, and 144 * 10 / 168 gives position 8. The divisor
    // is the height between the arrows, 200 - 32, without taking off the thumb.
    EXPECT_EQ(dragged, (thumb.y + 84) * 10 / 168);
    // Released over the down arrow, which must not add a step to the dragged position.
    bar.OnMouseEvent(POINT{8, 190}, kMouseLeftUp);
    EXPECT_EQ(bar.GetScrollPos(), dragged);
    EXPECT_FALSE(bar.IsDragging());
}

// Setting the position it already has succeeds but does not call the listener, so an owner that
// sets the position again in reply starts no loop.
TEST_F(Ryn2DScrollbarTest, SettingTheSamePositionDoesNotNotify) {
    bar.SetRange(5);
    EXPECT_TRUE(bar.SetScrollPos(2));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(bar.SetScrollPos(2));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(bar.GetPageStart(), 2);
    bar.SetPage(2);
    EXPECT_EQ(bar.GetPageStart(), 2);
    EXPECT_EQ(bar.GetPageEnd(), 4);
    EXPECT_EQ(bar.SetLastFirst(9), 3);
}

TEST_F(Ryn2DScrollbarTest, ArrowKeysStepWithinTheRange) {
    bar.SetRange(1);
    KeyPressed(VK_DOWN);
    bar.OnKey(VK_DOWN, 1, 0);
    EXPECT_EQ(bar.GetScrollPos(), 1);
    // OnKey takes the low bit of the key's entry with it, so a press is used once. The second
    // call, with the key still down, would also lead beyond the range of 1 and changes nothing.
    EXPECT_EQ(g_KeyTable[VK_DOWN] & 1, 0);
    bar.OnKey(VK_DOWN, 1, 0); // still held: beyond the range, ignored
    EXPECT_EQ(bar.GetScrollPos(), 1);
    KeyReleased(VK_DOWN);
    // Resets the entry by hand, so that nothing of the down key remains when the up key is tested.
    g_KeyTable[VK_DOWN] = 0;
    KeyPressed(VK_UP);
    bar.OnKey(VK_UP, 1, 0);
    EXPECT_EQ(bar.GetScrollPos(), 0);
}

// The combo list box loads through the same call as a plain list but reports its own class name,
// and its section shows the scroll bar.
TEST_F(QuorlenListBoxTest, ComboListBoxIsAListBox) {
    CComboListBox lb;
    EXPECT_EQ(lb.GetClassName(), CString("CComboListBox"));
    EXPECT_TRUE(lb.Load("./scripts/default.ini", 0));
    EXPECT_TRUE(lb.IsScrollBarShown());
    EXPECT_EQ(lb.GetRowHeight(), 16);
    EXPECT_EQ(lb.GetScrollBar().GetPage(), 10);
}

} // namespace
