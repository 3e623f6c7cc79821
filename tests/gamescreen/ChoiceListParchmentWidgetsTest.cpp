/*
 * Runs the same choice list with its real widgets: buttons, edit box, scroll list and confirmation
 * dialog, all attached to a hub. Input arrives as mouse events or widget clicks, Update then
 * carries it into the list, and the answer lands in the fixture's variables. The tests also check
 * which widgets are on the hub while the list is open and that they leave it on closing. One test
 * draws into the back buffer and judges the rows by their pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FleetParchmentSupport.h"
#include "gamescreen/ChoiceListParchment.h"
#include "world/Goods.h"

namespace {

class ChoiceListParchmentWidgetsTest : public FleetParchmentTest {
protected:
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // checked here before the list is loaded.
    void SetUp() override {
        FleetParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(list.Load("./scripts/parchment.ini", 0));
    }
    // Closing comes first, so the list takes its widgets off the hub before the base class tears
    // its world down.
    void TearDown() override {
        list.Close();
        FleetParchmentTest::TearDown();
    }
    void Request(uint16_t kind, std::vector<uint8_t> entries) {
        list.kind = kind;
        list.entries = std::move(entries);
        list.result = &result;
        list.output = &chosen;
        list.outputName = &name;
    }
    // The middle of a shown row, in display coordinates.
    POINT RowPoint(int32_t shownRow) const {
        // Rows are counted from the top of the visible part, not from the start of the list.
        // Scrolled down by three, shown row 1 is list row 4. Half a row height is added to stay
        // clear of the row edges.
        const RECT r = list.GetRowsRect();
        return POINT{r.left + 4, r.top + shownRow * list.GetRowHeight() + list.GetRowHeight() / 2};
    }
    // FindChild gives an index, and a negative one means the widget is not attached.
    bool OnHub(CDrawable& d) const { return hub.FindChild(&d) >= 0; }

    CChoiceListParchment list;
    int32_t result = 99;
    uint8_t chosen = 77;
    std::string name;
};

TEST_F(ChoiceListParchmentWidgetsTest, LongGoodsListScrollsInWholeRowsAndFreesItsWidgets) {
    // The low display is set before Open, so that 24 goods cannot all fit and the list has to
    // scroll.
    SetDisplaySize(800, 300);
    std::vector<uint8_t> goods;
    for (uint8_t g = 0; g < 24; ++g)
        goods.push_back(g);
    Request(CHOICE_GOODS, goods);
    list.Open();
    ASSERT_TRUE(list.IsListOpen());
    const int32_t T = g_DialogStyle.tileSize;
    // The tile size is a divisor below, so zero must stop the test here.
    ASSERT_GT(T, 0);
    EXPECT_LE(list.GetHeight(), 300);
    EXPECT_EQ(list.GetHeight() % T, 0);
    EXPECT_GT(list.GetRowsShown(), 0);
    EXPECT_LT(list.GetRowsShown(), 24);
    const RECT rows = list.GetRowsRect();
    // The row area is an exact multiple of the row height, so no row is cut off at the bottom.
    EXPECT_EQ(rows.bottom - rows.top, list.GetRowsShown() * list.GetRowHeight());
    EXPECT_LE(rows.bottom, list.GetY() + list.GetHeight());
    EXPECT_TRUE(list.GetScrollList().GetScrollbar().IsVisible());
    EXPECT_EQ(list.GetScrollList().GetTotalRows(), 24);
    EXPECT_TRUE(OnHub(list.GetCloseButton()));
    EXPECT_FALSE(OnHub(list.GetSortButton())); // no sort values
    EXPECT_FALSE(OnHub(list.GetEditBox()));

    // Scrolled by three rows, a click chooses the row under the pointer.
    list.GetScrollList().GetScrollbar().SetPosition(3 * list.GetRowHeight());
    list.Update();
    EXPECT_EQ(list.GetScrollList().GetFirstRow(), 3);
    list.OnMouseEvent(RowPoint(1), kMouseMove);
    EXPECT_EQ(list.GetHoverRow(), 4);
    // The text is read before the click, because choosing closes the list and empties its entries.
    const std::string expected = list.GetRowText(4);
    list.OnMouseEvent(RowPoint(1), kMouseLeftUp);
    EXPECT_EQ(result, CHOICE_RESULT_CHOSEN);
    // chosen indexes g_goods next, so a wrong value such as the initial 77 or CHOICE_NONE has to
    // end the test first.
    ASSERT_LT(chosen, kGoodCount);
    EXPECT_EQ(std::string(g_goods[chosen].name), expected);
    EXPECT_FALSE(list.IsListOpen());
    EXPECT_FALSE(OnHub(list.GetCloseButton()));
    EXPECT_FALSE(OnHub(list));
}

TEST_F(ChoiceListParchmentWidgetsTest, RowsAreDrawnWithTheHoveredOneHighlighted) {
    Request(CHOICE_GOODS, {GOOD_SALT, GOOD_BEER, GOOD_WINE});
    list.noneRow = true;
    list.Open();
    ASSERT_TRUE(list.IsListOpen());
    EXPECT_FALSE(list.GetScrollList().GetScrollbar().IsVisible());
    // Within the display, the heading band above the rows.
    EXPECT_GE(list.GetX(), 0);
    EXPECT_LE(list.GetX() + list.GetWidth(), GetDisplayWidth());
    EXPECT_GT(list.GetRowsRect().top, list.GetY());
    // The hover is set before drawing, since Draw only shows the state the list already has.
    list.OnMouseEvent(RowPoint(1), kMouseMove);
    ASSERT_EQ(list.GetHoverRow(), 1);

    ryn_SetRenderDest(RYN_BACK_BUFFER);
    // With clipping off, the fill covers the whole 800 by 600 area, so pixels left by earlier
    // drawing cannot be counted.
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    ryn_SetConstantColor(0xff00ff00u);
    ryn_FillSolidRect(0, 0, 800, 600);
    list.Draw(RYN_BACK_BUFFER);
    // Count the inked pixels of each row: all four rows carry text, only row 1 in the hover blue.
    const RECT r = list.GetRowsRect();
    for (int32_t row = 0; row < 4; ++row) {
        int32_t ink = 0, hover = 0;
        for (int32_t y = r.top + row * list.GetRowHeight(); y < r.top + (row + 1) * list.GetRowHeight(); ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                // Red is bits 16 to 23 and blue bits 0 to 7. A pixel of 0xff2040c0 has red 32 and
                // blue 192, so it counts as ink and as hover; black counts as ink only. More than
                // ten pixels are asked for, so a few stray ones do not decide.
                const uint32_t p = Pixel(RYN_BACK_BUFFER, x, y);
                const int32_t red = (p >> 16) & 0xff, blue = p & 0xff;
                ink += red < 100;
                hover += blue > red + 60;
            }
        EXPECT_GT(ink, 10) << row;
        EXPECT_EQ(hover > 10, row == 1) << row;
    }
    // Three goods make rows 0 to 2, so row 3 is the none row. The button release alone picks it,
    // although the hover was last on row 1.
    list.OnMouseEvent(RowPoint(3), kMouseLeftUp);
    EXPECT_EQ(result, CHOICE_RESULT_CHOSEN);
    EXPECT_EQ(chosen, CHOICE_NONE);
}

TEST_F(ChoiceListParchmentWidgetsTest, SortButtonSwitchesTheOrderAndItsCaption) {
    // Values by entry: wine 10, beer 20, salt 30.
    Request(CHOICE_GOODS, {GOOD_WINE, GOOD_BEER, GOOD_SALT});
    list.sortValues = {10, 20, 30};
    list.criterion = 3;
    list.Open();
    ASSERT_TRUE(OnHub(list.GetSortButton()));
    EXPECT_STREQ(list.GetSortButton().GetTextPtr(), "stock");
    struct Step {
        std::vector<std::string> rows;
        const char* caption;
    } steps[] = {{{"salt", "beer", "wine"}, "according to name"}, {{"beer", "salt", "wine"}, "stock"}};
    // The first click sorts by value, largest first: salt 30, beer 20, wine 10. The second returns
    // to the name order, and the caption again offers the other one.
    for (const Step& s : steps) {
        Click(list.GetSortButton());
        list.Update();
        std::vector<std::string> rows;
        for (int32_t r = 0; r < list.GetRowCount(); ++r)
            rows.push_back(list.GetRowText(r));
        EXPECT_EQ(rows, s.rows);
        EXPECT_STREQ(list.GetSortButton().GetTextPtr(), s.caption);
    }
    Click(list.GetCloseButton());
    list.Update();
    EXPECT_FALSE(list.IsListOpen());
    EXPECT_EQ(result, CHOICE_RESULT_CLOSED);
}

// Route answers arrive as text through outputName, so no output is set, and the rows come from the
// folder rather than from entries.
TEST_F(ChoiceListParchmentWidgetsTest, RouteNameFieldButtonsAndTheOverwriteQuestion) {
    std::filesystem::create_directories("save/AutoRoute");
    WriteFile("save/AutoRoute/Baltic.rou", "x");
    list.kind = CHOICE_ROUTE;
    list.result = &result;
    list.outputName = &name;
    // "North" has no file, so as a title it can be saved but not loaded or deleted, even though it
    // is the current name.
    list.currentName = "North";
    list.Open();
    ASSERT_TRUE(OnHub(list.GetEditBox()));
    ASSERT_TRUE(OnHub(list.GetLoadButton()));
    EXPECT_EQ(list.GetRowCount(), 1);
    struct Case {
        const char* text;
        bool load, save, del;
    } cases[] = {{"Baltic", true, true, true}, {"North", false, true, false}, {"", false, false, false}};
    for (const Case& c : cases) {
        // The text goes straight into the widget, and Update is what brings the three buttons in
        // line with it.
        list.GetEditBox().SetText(c.text);
        list.Update();
        EXPECT_EQ(list.GetLoadButton().IsEnabled(), c.load) << c.text;
        EXPECT_EQ(list.GetSaveButton().IsEnabled(), c.save) << c.text;
        EXPECT_EQ(list.GetDeleteButton().IsEnabled(), c.del) << c.text;
    }
    // A click on the listed file puts its title into the field.
    list.OnMouseEvent(RowPoint(0), kMouseLeftUp);
    EXPECT_STREQ(list.GetEditBox().GetText(), "Baltic");
    list.Update();

    // "Save" over it asks first; "No" keeps the list open with result 0.
    Click(list.GetSaveButton());
    list.Update();
    ASSERT_TRUE(list.IsConfirmationPending());
    // The same dialog object serves both questions below, so one reference is enough.
    CDialogParchment& ask = list.GetConfirmation();
    ASSERT_TRUE(ask.IsShowing());
    EXPECT_FALSE(list.GetLoadButton().IsEnabled());
    // Button 0 is "Yes" and button 1 is "No". The count is asserted first because GetButton's
    // result is dereferenced.
    ASSERT_EQ(ask.GetButtonCount(), 2);
    Click(*ask.GetButton(1));
    // The dialog is updated before the list, so its answer is ready when the list looks for it.
    ask.Update();
    list.Update();
    EXPECT_FALSE(list.IsConfirmationPending());
    EXPECT_TRUE(list.IsListOpen());
    EXPECT_EQ(result, CHOICE_RESULT_OPEN);
    EXPECT_TRUE(list.GetLoadButton().IsEnabled());

    // "Yes" saves under the name.
    Click(list.GetSaveButton());
    list.Update();
    ASSERT_TRUE(ask.IsShowing());
    Click(*ask.GetButton(0));
    ask.Update();
    list.Update();
    EXPECT_FALSE(list.IsListOpen());
    EXPECT_EQ(result, CHOICE_RESULT_SAVE);
    EXPECT_EQ(name, "Baltic");
    EXPECT_FALSE(OnHub(list.GetEditBox()));
}

} // namespace
