/*
 * Tests the combo box as a field, a drop button and a list that act as one widget. Most tests send
 * mouse events straight to the box in its own coordinates; the focus test goes through a screen
 * that holds it. A click on the button opens or closes the list, and a release on a row selects
 * the entry and closes it. Opening the list also enlarges the reported size, which the screen's
 * hover test depends on.
 */
#include <gtest/gtest.h>

#include <string>

#include "2DLib/QuorlenComboBox.h"
#include "WidgetTestSupport.h"

namespace {

class QuorlenComboBoxTest : public WidgetTest {
protected:
    // ComboBox0 of the data set: a 128 x 24 field, a 16 x 16 drop button at its right end and
    // a list of 16-pixel rows, 128 x 120 with a 14-pixel scroll bar, below the field.
    void LoadDefault(CQuorlenComboBox& combo, int32_t entries) {
        // A failed ASSERT inside a helper leaves just the helper, so the calling test runs on with
        // a box that did not load.
        ASSERT_TRUE(combo.Load("./scripts/default.ini", 0));
        for (int32_t i = 0; i < entries; ++i) {
            // This entry dies at the end of each round, so the box has to keep its own copy. Its
            // number equals its index, which lets a test tell which entry was selected.
            CTextEntry e;
            e.SetText(("Town " + std::to_string(i)).c_str());
            e.SetNumber(i);
            combo.AddEntry(e);
        }
    }
    static void Click(CQuorlenComboBox& combo, int32_t x, int32_t y) {
        combo.OnMouseEvent(POINT{x, y}, kMouseLeftDown);
        combo.OnMouseEvent(POINT{x, y}, kMouseLeftUp);
    }
    // A point on a list row, in the combo box's space.
    static POINT RowPoint(int32_t row) { return POINT{20, 24 + row * 16 + 5}; }
};

TEST_F(QuorlenComboBoxTest, LoadPlacesTheButtonAndClosesTheList) {
    CQuorlenComboBox combo;
    LoadDefault(combo, 0);
    EXPECT_TRUE(combo.IsVisible());
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_TRUE(combo.GetList().IsEnabled());
    EXPECT_EQ(combo.GetFontId(), 1);
    EXPECT_EQ(combo.GetTextColor(), 0xFF000000u);
    // m = (24 - 16) / 2 = 4: the button sits 4 pixels in from the right and bottom.
    EXPECT_EQ(combo.GetButton().GetX(), 108);
    EXPECT_EQ(combo.GetButton().GetY(), 4);
    // Moving the button to the left keeps the same margin m, so its x becomes 4.
    combo.SetHotSpotLeft(true);
    EXPECT_EQ(combo.GetButton().GetX(), 4);
    Point3 size;
    // While closed the box reports the field alone, 128 x 24; the list is not counted.
    combo.GetSize(size);
    EXPECT_EQ(size.x, 128);
    EXPECT_EQ(size.y, 24);
    EXPECT_EQ(combo.GetClassName(), CString("CQuorlenComboBox"));
}

// FontID=9 is brought down to 5, the highest font accepted here.
TEST_F(QuorlenComboBoxTest, SectionWithoutKeysAndFontLimit) {
    WriteFile("scripts/ui.ini", "[ComboBox3]\nFontID=9\n[ComboBox4]\nBackground=999\n");
    CQuorlenComboBox combo;
    EXPECT_TRUE(combo.Load("./scripts/ui.ini", 3));
    // List 0, button 0 and animation 0 of the default file: all there.
    EXPECT_TRUE(combo.IsVisible());
    EXPECT_EQ(combo.GetFontId(), 5);
    EXPECT_EQ(combo.GetTextColor(), 0x80000000u);
    EXPECT_FALSE(combo.IsHotSpotLeft());
    CQuorlenComboBox broken;
    // The background number 999 does not exist. As with the buttons, Load returns true and the
    // failure shows as an invisible box.
    EXPECT_TRUE(broken.Load("./scripts/ui.ini", 4));
    EXPECT_FALSE(broken.IsVisible());
}

// The point (115, 10) lies on the drop button, which covers x 108 to 123 and y 4 to 19. Open, the
// height is the field's 24 plus the list's 120.
TEST_F(QuorlenComboBoxTest, ButtonClicksOpenAndClose) {
    CQuorlenComboBox combo;
    LoadDefault(combo, 3);
    Click(combo, 115, 10);
    EXPECT_TRUE(combo.IsOpen());
    Point3 size;
    combo.GetSize(size);
    EXPECT_EQ(size.y, 24 + 120);
    Click(combo, 115, 10);
    EXPECT_FALSE(combo.IsOpen());
    // A click on the field itself does nothing.
    Click(combo, 50, 10);
    EXPECT_FALSE(combo.IsOpen());
}

// Twelve rows of 16 pixels need 192 of the list's 120, so there is something to scroll. The bar
// takes the rightmost 14 pixels, where x = 120 falls.
TEST_F(QuorlenComboBoxTest, ReleaseOnARowSelectsAndCloses) {
    CQuorlenComboBox combo;
    LoadDefault(combo, 12);
    Click(combo, 115, 10);
    ASSERT_TRUE(combo.IsOpen());
    // On the list's scroll bar: it scrolls, the list stays open.
    Click(combo, 120, 24 + 110);
    EXPECT_TRUE(combo.IsOpen());
    EXPECT_GT(combo.GetList().GetFirstVisibleRow(), 0);
    // Back to the top, so that the third visible row is entry 2 again; RowPoint counts visible
    // rows, not entries.
    combo.GetList().SetFirstVisibleRow(0);
    const POINT row = RowPoint(2);
    Click(combo, row.x, row.y);
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_EQ(combo.GetSelected(), 2);
    EXPECT_EQ(combo.GetEntry(combo.GetSelected())->number, 2);
}

TEST_F(QuorlenComboBoxTest, LosingTheFocusClosesTheList) {
    CQuorlenComboBox combo;
    LoadDefault(combo, 3);
    TestScreen screen;
    screen.SetSize(800, 600, 1);
    // With the box at (100, 100), the screen point (215, 110) is the drop button's (115, 10).
    screen.AddChild(&combo, 100, 100, 0);
    screen.OnMouseMove(0, 215, 110);
    screen.OnLButtonDown(MK_LBUTTON, 215, 110);
    screen.OnLButtonUp(0, 215, 110);
    EXPECT_TRUE(combo.IsOpen());
    EXPECT_TRUE(combo.HasFocus());
    // The open list belongs to the combo box's area.
    screen.OnMouseMove(0, 120, 100 + RowPoint(1).y);
    EXPECT_EQ(screen.GetHoverChild(), 0);
    // Far outside both field and list, so this press takes the focus away, and losing it closes
    // the list.
    screen.OnMouseMove(0, 600, 500);
    screen.OnLButtonDown(MK_LBUTTON, 600, 500);
    screen.OnLButtonUp(0, 600, 500);
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_FALSE(combo.HasFocus());
    // The box is a local of this test, so it is taken out of the screen before both are destroyed.
    screen.RemoveChild(&combo);
}

// The calls treat a bad index differently: GetEntry uses the last entry for 99 and gives null when
// the box is empty, whereas SetEntry and Select refuse index 4 of four entries with -1.
TEST_F(QuorlenComboBoxTest, EntriesAreCopiedAndFound) {
    CQuorlenComboBox combo;
    EXPECT_EQ(combo.GetEntry(0), nullptr);
    LoadDefault(combo, 3);
    CTextEntry first;
    first.SetText("Lubeck");
    EXPECT_EQ(combo.InsertEntry(0, first), 0);
    first.SetText("changed"); // the combo box keeps its own copy
    EXPECT_EQ(combo.GetEntryCount(), 4);
    EXPECT_EQ(combo.GetList().GetColumnCount(), 1);
    EXPECT_EQ(combo.GetEntry(0)->text, CString("Lubeck"));
    EXPECT_EQ(combo.GetList().GetCellData(1, 0)->text, CString("Town 0"));
    // Inserting at 0 moved the towns up by one, so "Town 2" is now at index 3.
    EXPECT_EQ(combo.FindEntry("Town 2"), 3);
    EXPECT_EQ(combo.FindEntry("Nowhere"), -1);
    EXPECT_EQ(combo.GetEntry(99)->text, CString("Town 2"));
    EXPECT_EQ(combo.SetEntry(4, first), -1);
    EXPECT_EQ(combo.SetEntry(1, first), 1);
    EXPECT_EQ(combo.GetList().GetCellData(1, 0)->text, CString("changed"));
    EXPECT_EQ(combo.Select(4), -1);
    EXPECT_EQ(combo.Select(3), 3);
    EXPECT_EQ(combo.GetSelected(), 3);
    EXPECT_EQ(combo.GetChosen(), 3);
    combo.Clear();
    EXPECT_EQ(combo.GetEntryCount(), 0);
    EXPECT_EQ(combo.GetChosen(), -1);
    EXPECT_EQ(combo.GetEntry(0), nullptr);
}

TEST_F(QuorlenComboBoxTest, FieldShowsTheChosenEntryOnlyWhileClosed) {
    CQuorlenComboBox combo;
    LoadDefault(combo, 3);
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    ryn_AddClipRect_4i(0, 0, 800, 600);
    ryn_SetRenderDest(-1);
    // Counts black pixels, the text colour, in the part of the field left of the drop button.
    // Black that belongs to the field itself is in the first count too, so the tests compare
    // counts rather than expect zero.
    auto countBlack = [&]() {
        int32_t n = 0;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 10; x < 100; ++x)
                n += Pixel(-1, x, y) == 0xFF000000u ? 1 : 0;
        return n;
    };
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xffffffff, 1.0f);
    combo.Draw(-1, 0, 0, 0);
    const int32_t withoutChoice = countBlack();
    combo.Select(1);
    // Cleared before each drawing, or the caption drawn earlier would still be counted.
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xffffffff, 1.0f);
    combo.Draw(-1, 0, 0, 0);
    EXPECT_GT(countBlack(), withoutChoice);
    combo.Open(true);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xffffffff, 1.0f);
    combo.Draw(-1, 0, 0, 0);
    // With the list open the count falls back to the one without a choice. The list starts at y =
    // 24, below the counted strip, so its own text cannot add to it.
    EXPECT_EQ(countBlack(), withoutChoice);
}

} // namespace
