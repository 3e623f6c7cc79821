/*
 * Drives the auto-trade parchment through its real widgets on the screen hub: mouse and key events
 * go in, and widget texts, visibility, positions and posted route commands are checked. Events
 * take effect in two stages, as the widgets receive them first and the parchment acts on them in
 * its next Update, so the tests call Update between an event and the checks. Each test starts with
 * the parchment open on a one-stop route where merchant 0 buys beer and trades nothing else. The
 * layout tests close it, change the window size and open it again, since positions are checked for
 * a freshly opened window.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "FleetParchmentSupport.h"
#include "commands/handlers/RouteCommands.h"
#include "fleet/AutoRoute.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/DialogBackground.h"
#include "support/LayoutCheck.h"
#include "support/OrdersWindowClicks.h"
#include "world/Goods.h"
#include "world/Merchant.h"

namespace {

// Amount stands before price here, the reverse of the command's own order. The defaulted
// comparison lets a test check a whole command at once.
struct Sent {
    uint16_t stop, merchant, good, row;
    int32_t amount, price;
    friend bool operator==(const Sent&, const Sent&) = default;
};

class AutoTradeParchmentWidgetsTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        // A fatal assertion in the base SetUp ends just that function, so the failure has to be
        // checked here before its results are used.
        if (HasFatalFailure()) return;
        // Puts the game's own autotrade.ini where the relative script path finds it, so the
        // positions checked below come from the real layout. It must happen before Load, and the
        // call throws if the link cannot be made.
        std::filesystem::create_symlink(
            std::filesystem::path(KORVADINE_DATA_DIR) / "scripts" / "autotrade.ini", "scripts/autotrade.ini");
        SetDisplaySize(1024, 768);
        hub.SetSize(1024, 768, 0);
        g_RouteStore.Free();
        ship = MakeShip(0, 1, "Trader");
        CMerchant& m = *g_World.GetMerchant(0);
        for (uint32_t g = 0; g < kTradeGoodCount; ++g) {
            m.tradePriceA[g][0] = 120;
            m.tradePriceA[g][1] = 150;
        }
        stop = g_RouteStore.AllocStop();
        AutoRouteStop& s = g_RouteStore.stops[stop];
        s.town = 1;
        // The stop is its own successor: a closed route of one stop, on which the previous and
        // next buttons have nowhere to go.
        s.next = stop;
        for (uint32_t i = 0; i < ROUTE_GOODS; ++i) {
            s.order[i] = static_cast<uint8_t>(i);
            s.amount[i] = 0;
            s.price[i] = 0;
        }
        // Beer bought at no more than 90, four barrels.
        s.amount[GOOD_BEER] = 4 * 200;
        s.price[GOOD_BEER] = -90;
        ASSERT_TRUE(parchment.Load("./scripts/parchment.ini", 0));
        ASSERT_TRUE(parchment.HasWidgets());
        // Open comes last because it fills the rows from the stop; the beer order must already be
        // stored.
        ASSERT_TRUE(parchment.Open(stop, ship, false));
    }
    void TearDown() override {
        // Closing takes the widgets off the hub before the base class tears its world down.
        parchment.Close();
        g_RouteStore.Free();
        FleetParchmentTest::TearDown();
    }

    static std::vector<Sent> Posted() {
        std::vector<Sent> out;
        for (const GameCommand& c : Outgoing()) {
            EXPECT_EQ(c.type, CMD_ROUTE_GOOD_ORDER);
            // params[3] is the amount and params[2] the price, swapped here to fit the fields of
            // Sent.
            out.push_back(Sent{c.GetU16(4), c.GetU16(6), c.GetU16(8), c.GetU16(10),
                               static_cast<int32_t>(c.params[3]), static_cast<int32_t>(c.params[2])});
        }
        return out;
    }
    // The widgets belong to the row and not to the good: after a drag the same row number shows
    // another good. `r` must be an existing row, as the pointer is not checked.
    AutoTradeRowWidgets& Row(int32_t r) { return *parchment.GetRowWidgets(r); }
    bool OnHub(CDrawable& d) const { return hub.FindChild(&d) >= 0; }
    // The centre of a drawable, in display coordinates.
    static POINT Centre(const CDrawable& d) {
        return POINT{d.GetX() + d.GetWidth() / 2, d.GetY() + d.GetHeight() / 2};
    }

    CAutoTradeParchment parchment;
    uint16_t ship = 0;
    uint16_t stop = 0;
};

TEST_F(AutoTradeParchmentWidgetsTest, RowWidgetsShowEachGoodsStateAndLeaveWithTheParchment) {
    const int32_t beer = parchment.RowOfGood(GOOD_BEER);
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
        AutoTradeRowWidgets& w = Row(r);
        const uint8_t action = parchment.GetRow(r)->action;
        std::string name = g_goods[parchment.GetRow(r)->good].name;
        // The goods table holds the names in lower case and the parchment shows them with a
        // capital. The cast is needed because toupper is undefined for negative values, which a
        // plain char can hold for letters beyond ASCII.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        EXPECT_STREQ(w.drag.GetTextPtr(), name.c_str()) << r;
        // A row has one button for each action, and just the one for its present action is
        // visible.
        for (uint32_t a = 0; a < AUTOTRADE_ACTIONS; ++a)
            EXPECT_EQ(w.action[a].IsVisible(), a == action) << r << " " << a;
        EXPECT_EQ(w.amountBox.IsVisible(), action != AUTOTRADE_NOTHING) << r;
        // A price makes sense for trade with the town alone, so the price box is hidden for kontor
        // moves as well as for idle rows.
        EXPECT_EQ(w.priceBox.IsVisible(), action == AUTOTRADE_FROM_TOWN || action == AUTOTRADE_TO_TOWN) << r;
        EXPECT_TRUE(OnHub(w.drag));
        // Every widget stands in the chart row of its good.
        RECT cell;
        ASSERT_TRUE(parchment.GetChart().GetCellRect(0, static_cast<uint32_t>(r), cell));
        EXPECT_GE(w.drag.GetY(), cell.top);
        EXPECT_LT(w.drag.GetY(), cell.bottom);
    }
    EXPECT_STREQ(Row(beer).amountBox.GetText(), "4");
    EXPECT_STREQ(Row(beer).priceBox.GetText(), "90");
    // Picks a row that is not beer's. Its good does nothing, and its hidden price box holds a
    // dash.
    EXPECT_STREQ(Row(beer == 0 ? 1 : 0).priceBox.GetText(), "-");
    // A one-stop route cannot step; the column button starts at "---".
    EXPECT_FALSE(parchment.GetPrevButton().IsEnabled());
    EXPECT_FALSE(parchment.GetNextButton().IsEnabled());
    // The column button starts at "nothing" even though beer is already being bought: it has a
    // state of its own and does not sum up the rows.
    EXPECT_TRUE(parchment.GetColumnButton(AUTOTRADE_NOTHING).IsVisible());
    EXPECT_STREQ(parchment.GetColumnButton(AUTOTRADE_NOTHING).GetTextPtr(), "---");
    // The bottom line keeps its buttons apart.
    const CQuorlenButton* line[] = {
        &parchment.GetPrevButton(), &parchment.GetNextButton(), &parchment.GetColumnButton(AUTOTRADE_NOTHING),
        &parchment.GetMaxButton(),  &parchment.GetZeroButton(), &parchment.GetUndoButton(),
        &parchment.GetCloseButton()};
    for (size_t i = 1; i < std::size(line); ++i)
        EXPECT_GE(line[i]->GetX(), line[i - 1]->GetX() + line[i - 1]->GetWidth()) << i;
    EXPECT_LE(parchment.GetCloseButton().GetX() + parchment.GetCloseButton().GetWidth(),
              parchment.GetX() + parchment.GetWidth());

    Click(parchment.GetCloseButton());
    // The click is noticed here; the widgets leave the hub during this Update. Closing posts
    // nothing.
    parchment.Update();
    EXPECT_FALSE(parchment.IsOpenStop());
    EXPECT_FALSE(OnHub(Row(0).drag));
    EXPECT_FALSE(OnHub(Row(beer).amountBox));
    EXPECT_FALSE(OnHub(parchment.GetCloseButton()));
    EXPECT_FALSE(OnHub(parchment));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(AutoTradeParchmentWidgetsTest, ClicksOnRowButtonsPostTheRowsChange) {
    const int32_t beer = parchment.RowOfGood(GOOD_BEER);
    const int32_t salt = parchment.RowOfGood(GOOD_SALT);
    // The steps build on each other: beer goes from 4 to 5 barrels, which is 1000 units, and later
    // steps keep that amount. `button` is a function that picks the widget when the step runs. For
    // an action it names the button of the state the row has before the click, because that is the
    // one on show.
    struct Step {
        const char* what;
        int32_t row;
        CQuorlenButton* (*button)(AutoTradeRowWidgets&);
        int32_t amount, price;
    } steps[] = {
        {"beer amount +", beer, [](AutoTradeRowWidgets& w) { return &w.amountPlus; }, 5 * 200, -90},
        {"beer price +", beer, [](AutoTradeRowWidgets& w) { return &w.pricePlus; }, 5 * 200, -91},
        {"beer price -", beer, [](AutoTradeRowWidgets& w) { return &w.priceMinus; }, 5 * 200, -90},
        // Buying becomes selling at the remembered sale price.
        {"beer action", beer, [](AutoTradeRowWidgets& w) { return &w.action[AUTOTRADE_FROM_TOWN]; }, 5 * 200,
         150},
        // Nothing becomes buying at the remembered purchase price, with an amount of 0.
        {"salt action", salt, [](AutoTradeRowWidgets& w) { return &w.action[AUTOTRADE_NOTHING]; }, 0, -120},
        // "-" on 0 gives "Max".
        {"salt amount -", salt, [](AutoTradeRowWidgets& w) { return &w.amountMinus; }, AUTOTRADE_MAX_UNITS,
         -120},
    };
    for (const Step& s : steps) {
        ClearOutgoing();
        // Brings visibility and enabled state up to date with the previous step before the button
        // is tested and clicked.
        parchment.Update();
        CQuorlenButton* b = s.button(Row(s.row));
        ASSERT_TRUE(b->IsVisible()) << s.what;
        ASSERT_TRUE(b->IsEnabled()) << s.what;
        Click(*b);
        parchment.Update();
        const std::vector<Sent> sent = Posted();
        // Exactly one command for each click; a second one would mean that refreshing the boxes
        // was taken for a new input.
        ASSERT_EQ(sent.size(), 1u) << s.what;
        const uint8_t good = parchment.GetRow(s.row)->good;
        EXPECT_EQ(sent[0], (Sent{stop, 0, good, static_cast<uint16_t>(s.row), s.amount, s.price})) << s.what;
    }
    // The boxes show what was sent; a "Max" box is locked until "+" frees it.
    EXPECT_STREQ(Row(salt).amountBox.GetText(), "Max");
    // "Max" is not a number that could be edited, so the row leaves that state through its "+"
    // button.
    EXPECT_FALSE(Row(salt).amountBox.IsEnabled());
    EXPECT_STREQ(Row(salt).priceBox.GetText(), "120");
    EXPECT_STREQ(Row(beer).priceBox.GetText(), "150");
    EXPECT_TRUE(Row(beer).action[AUTOTRADE_TO_TOWN].IsVisible());
    EXPECT_FALSE(Row(beer).action[AUTOTRADE_FROM_TOWN].IsVisible());
}

// A player clears the price box with backspace and types a new price: the box and the order
// take what was typed, whether the frames run between the keys or after all of them.
TEST_F(AutoTradeParchmentWidgetsTest, APriceTypedIntoTheClearedBoxIsThePriceTyped) {
    const int32_t beer = parchment.RowOfGood(GOOD_BEER);
    // The first round starts from "90", the second from the "110" the first one left. The second
    // types the price the order already has, and a command is still expected.
    for (const bool frameAfterEachKey : {true, false}) {
        CNumericEditBox& box = Row(beer).priceBox;
        box.SetFocus();
        // With a frame after each key the parchment sees the box empty for a while. If it wrote
        // its lowest price of 1 into the box at that moment, the typed digits would join it and
        // the text would no longer be 110.
        const auto key = [&](int32_t vk) {
            Press(box, vk);
            if (frameAfterEachKey) parchment.Update();
        };
        // Four backspaces are more than either text needs, so pressing on in an empty box must do
        // no harm. The key codes of the digits equal their characters; the casts give the list one
        // element type.
        for (int32_t vk : {VK_BACK, VK_BACK, VK_BACK, VK_BACK, int32_t('1'), int32_t('1'), int32_t('0')})
            key(vk);
        EXPECT_STREQ(box.GetText(), "110") << frameAfterEachKey;
        // Leaving the box ends the typing. The Update after it must keep the text and post the
        // price, negative because beer is bought.
        box.KillFocus();
        parchment.Update();
        EXPECT_STREQ(box.GetText(), "110") << frameAfterEachKey;
        const std::vector<Sent> sent = Posted();
        ASSERT_FALSE(sent.empty()) << frameAfterEachKey;
        // Just the last command is compared, since the frames between the keys may have posted
        // prices on the way.
        EXPECT_EQ(sent.back().price, -110) << frameAfterEachKey;
        // Without this the second round could pass on the commands of the first.
        ClearOutgoing();
    }
}

TEST_F(AutoTradeParchmentWidgetsTest, TypedAmountAndColumnButtonPost) {
    const int32_t beer = parchment.RowOfGood(GOOD_BEER);
    CNumericEditBox& box = Row(beer).amountBox;
    box.SetFocus();
    // One backspace clears the "4", so the box holds "7" and the order becomes 7 * 200 = 1400
    // units.
    Press(box, VK_BACK);
    Type(box, "7");
    box.KillFocus();
    parchment.Update();
    std::vector<Sent> sent = Posted();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (Sent{stop, 0, GOOD_BEER, static_cast<uint16_t>(beer), 7 * 200, -90}));
    // Nothing more is sent while nothing changes.
    ClearOutgoing();
    // Guards against a parchment that posts its boxes again in every frame.
    parchment.Update();
    EXPECT_TRUE(Posted().empty());

    // The column button moves every row one step along the cycle: 20 commands.
    Click(parchment.GetColumnButton(AUTOTRADE_NOTHING));
    parchment.Update();
    sent = Posted();
    ASSERT_EQ(sent.size(), AUTOTRADE_ROWS);
    for (const Sent& s : sent)
        EXPECT_EQ(DecodeAutoTradeAction(s.amount == 0 ? 1 : s.amount, s.price), AUTOTRADE_FROM_TOWN)
            << s.good;
    EXPECT_TRUE(parchment.GetColumnButton(AUTOTRADE_FROM_TOWN).IsVisible());
    EXPECT_FALSE(parchment.GetColumnButton(AUTOTRADE_NOTHING).IsVisible());
}

TEST_F(AutoTradeParchmentWidgetsTest, DraggingANameReordersTheRowsAndPostsTheNewPlace) {
    // The drags follow one another on the same parchment, so `from` means the row in the order the
    // earlier drags left. Letting go above the chart moves the good to the top row; letting go
    // beside it leaves the good where it was.
    struct Case {
        const char* what;
        int32_t from;
        int32_t toRow; // the chart row the mouse is let go over; -2 above the chart, -3 beside it
        int32_t expected;
    } cases[] = {
        {"down", 2, 6, 6},
        {"up", 9, 3, 3},
        {"above the chart", 5, -2, 0},
        {"beside the chart", 7, -3, 7},
    };
    for (const Case& c : cases) {
        ClearOutgoing();
        parchment.Update();
        const uint8_t good = parchment.GetRow(c.from)->good;
        // The goods from top to bottom before the drag, from which the expected result is worked
        // out below.
        std::vector<uint8_t> order;
        for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r)
            order.push_back(parchment.GetRow(r)->good);
        CScrollButton& drag = Row(c.from).drag;
        const POINT grab = Centre(drag);
        RECT target{};
        POINT drop{};
        const RECT chart = parchment.GetChart().GetBounds();
        if (c.toRow >= 0) {
            ASSERT_TRUE(parchment.GetChart().GetCellRect(0, static_cast<uint32_t>(c.toRow), target));
            // The mouse stays in the name's column and aims at the middle of the target row, away
            // from the borders where a pixel would decide between two rows.
            drop = POINT{grab.x, (target.top + target.bottom) / 2};
        } else if (c.toRow == -2) {
            drop = POINT{grab.x, chart.top - 10};
        } else {
            drop = POINT{chart.right + 40, grab.y};
        }
        // Press on the name, pull it, and let go: the screen drags the button, the parchment
        // follows the press and the release.
        hub.OnMouseMove(0, grab.x, grab.y);
        hub.OnLButtonDown(1, grab.x, grab.y);
        // The parchment learns of the press in this Update and starts the drag; without it the row
        // would not yet count as dragged.
        parchment.Update();
        EXPECT_EQ(parchment.GetDraggedRow(), c.from) << c.what;
        // A short pull towards the target comes before the long move, so the button is dragged in
        // more than one step.
        hub.OnMouseMove(1, grab.x, grab.y + (drop.y > grab.y ? 5 : -5));
        hub.OnMouseMove(1, drop.x, drop.y);
        parchment.Update();
        hub.OnLButtonUp(0, drop.x, drop.y);
        // The release is handled here: the row is dropped, the rows change places and the command
        // is posted.
        parchment.Update();
        EXPECT_EQ(parchment.GetDraggedRow(), AUTOTRADE_NO_ROW) << c.what;
        EXPECT_EQ(parchment.RowOfGood(good), c.expected) << c.what;
        const std::vector<Sent> sent = Posted();
        // A drop in the old place changes nothing, so no command may go out.
        if (c.expected == c.from) {
            EXPECT_TRUE(sent.empty()) << c.what;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.what;
            EXPECT_EQ(sent[0].good, good) << c.what;
            EXPECT_EQ(sent[0].row, c.expected) << c.what;
        }
        // The rows between moved by one towards the old place; the widgets follow the rows.
        order.erase(order.begin() + c.from);
        // The insertion works on the shortened list, which gives the parchment's own meaning of a
        // row. Moving row 2 to row 6 shifts the old rows 3 to 6 up to 2 to 5 and puts the good at
        // 6.
        order.insert(order.begin() + c.expected, good);
        for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
            EXPECT_EQ(parchment.GetRow(r)->good, order[static_cast<size_t>(r)]) << c.what << " " << r;
            RECT cell;
            ASSERT_TRUE(parchment.GetChart().GetCellRect(0, static_cast<uint32_t>(r), cell));
            EXPECT_GE(Row(r).drag.GetY(), cell.top) << c.what << " " << r;
            EXPECT_LT(Row(r).drag.GetY(), cell.bottom) << c.what << " " << r;
        }
    }
}

// Every row's boxes and steps stand on the paper, not on its shaded rim, at every window size;
// the hub loads the parchment before the shared dialog style, as here.
TEST_F(AutoTradeParchmentWidgetsTest, TheRowsWidgetsStandInsideThePaper) {
    // The fixture's parchment gives up the hub so that the second one can be opened alone.
    parchment.Close();
    const int32_t tileSize = g_DialogStyle.tileSize, alphaPixels = g_DialogStyle.alphaPixels;
    // With both values at 0, Load runs as it does before the shared style is read. They are
    // restored before Open, so the rim must be taken into account when the window opens; a width
    // worked out in Load would ignore it.
    g_DialogStyle.tileSize = g_DialogStyle.alphaPixels = 0;
    CAutoTradeParchment early;
    ASSERT_TRUE(early.Load("./scripts/parchment.ini", 0));
    g_DialogStyle.tileSize = tileSize;
    g_DialogStyle.alphaPixels = alphaPixels;
    const POINT sizes[] = {{800, 600}, {1280, 720}, {1366, 768}, {1920, 1200}};
    for (const POINT size : sizes) {
        SetDisplaySize(size.x, size.y);
        hub.SetSize(size.x, size.y, 0);
        ASSERT_TRUE(early.Open(stop, ship, false));
        const RECT paper = early.GetOpaqueRect();
        for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
            AutoTradeRowWidgets& w = *early.GetRowWidgets(r);
            // Just the left and right edges are compared here; the heights are the subject of the
            // next test.
            for (CDrawable* d : {static_cast<CDrawable*>(&w.drag), static_cast<CDrawable*>(&w.amountMinus),
                                 static_cast<CDrawable*>(&w.amountBox), static_cast<CDrawable*>(&w.amountPlus),
                                 static_cast<CDrawable*>(&w.priceMinus), static_cast<CDrawable*>(&w.priceBox),
                                 static_cast<CDrawable*>(&w.pricePlus)}) {
                EXPECT_GE(d->GetX(), paper.left) << size.x << "x" << size.y << " row " << r;
                EXPECT_LE(d->GetX() + d->GetWidth(), paper.right) << size.x << "x" << size.y << " row " << r;
            }
        }
        early.Close();
    }
}

// The whole window, its bottom line and legends stand on the screen and on the paper, below the
// chart's last row, at every window size: the full layout is taller than 800 x 600.
TEST_F(AutoTradeParchmentWidgetsTest, TheWindowAndItsBottomLineFitTheScreen) {
    for (const auto& [width, height] : kLayoutSizes) {
        // The window is closed and opened again around the change of size, so each pass checks a
        // complete new layout.
        parchment.Close();
        SetDisplaySize(width, height);
        hub.SetSize(width, height, 0);
        ASSERT_TRUE(parchment.Open(stop, ship, false));
        const std::string at = std::to_string(width) + "x" + std::to_string(height);
        EXPECT_GE(parchment.GetY(), 0) << at;
        EXPECT_LE(parchment.GetY() + parchment.GetHeight(), height) << at;
        EXPECT_LE(parchment.GetX() + parchment.GetWidth(), width) << at;
        const RECT paper = parchment.GetOpaqueRect();
        const int32_t chartBottom = parchment.GetChart().GetBounds().bottom;
        // The buttons carry a name for the failure message. The column button for "nothing" is the
        // one on show after opening.
        std::vector<std::pair<std::string, CDrawable*>> line = {
            {"<", &parchment.GetPrevButton()},
            {">", &parchment.GetNextButton()},
            {"Max", &parchment.GetMaxButton()},
            {"0", &parchment.GetZeroButton()},
            {"Undo", &parchment.GetUndoButton()},
            {"close", &parchment.GetCloseButton()},
            {"column action", &parchment.GetColumnButton(AUTOTRADE_NOTHING)}};
        for (auto& [name, d] : line) {
            EXPECT_GE(d->GetY(), chartBottom) << at << " " << name;
            EXPECT_LE(d->GetY() + d->GetHeight(), paper.bottom) << at << " " << name;
            EXPECT_LE(d->GetX() + d->GetWidth(), paper.right) << at << " " << name;
        }
        // The two legends stand between the chart and the bottom line: they start no higher than
        // the chart's end and above the close button's top.
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_GE(parchment.GetLegend(i).GetY(), chartBottom) << at << " legend " << i;
            EXPECT_LT(parchment.GetLegend(i).GetY(), parchment.GetCloseButton().GetY())
                << at << " legend " << i;
        }
        // Every row keeps its buttons whole inside its own band.
        const int32_t rowHeight = parchment.GetChart().GetRowHeight();
        for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
            AutoTradeRowWidgets& w = Row(r);
            Point3 cell;
            ASSERT_TRUE(parchment.GetChart().GetCellOrigin(0, static_cast<uint32_t>(r), cell));
            // The action button checked is the visible one of the row. The price box is checked
            // even where it is hidden, since it keeps its place and appears once the row trades
            // with the town.
            for (CDrawable* d : {static_cast<CDrawable*>(&w.drag), static_cast<CDrawable*>(&w.amountPlus),
                                 static_cast<CDrawable*>(&w.priceBox),
                                 static_cast<CDrawable*>(&w.action[parchment.GetRow(r)->action])}) {
                EXPECT_GE(d->GetY(), cell.y) << at << " row " << r;
                EXPECT_LE(d->GetY() + d->GetHeight(), cell.y + rowHeight) << at << " row " << r;
            }
        }
    }
}

// The convoy walk presses beer's action and price box, "Max" and the close button where this
// window puts them at 800 x 600.
TEST_F(AutoTradeParchmentWidgetsTest, TheConvoyWalksPressesHitTheirButtonsAndBoxes) {
    parchment.Close();
    SetDisplaySize(800, 600);
    hub.SetSize(800, 600, 0);
    ASSERT_TRUE(parchment.Open(stop, ship, false));
    // The left and top edges belong to the widget, the right and bottom ones do not: a button at x
    // 100 with width 20 is hit from 100 to 119.
    const auto hits = [](const CDrawable& b, int32_t x, int32_t y) {
        return x >= b.GetX() && x < b.GetX() + b.GetWidth() && y >= b.GetY() && y < b.GetY() + b.GetHeight();
    };
    // Used in the failure messages: when the layout moves, the printed span shows where the shared
    // click positions have to go.
    const auto span = [](const CDrawable& b) {
        return std::to_string(b.GetX()) + ".." + std::to_string(b.GetX() + b.GetWidth()) + " x " +
               std::to_string(b.GetY()) + ".." + std::to_string(b.GetY() + b.GetHeight());
    };
    // The click positions are fixed numbers for the fourth row, so they hold just as long as beer
    // stands there.
    ASSERT_EQ(parchment.RowOfGood(GOOD_BEER), 3);
    AutoTradeRowWidgets& beer = Row(3);
    const uint8_t action = parchment.GetRow(3)->action;
    EXPECT_TRUE(hits(beer.action[action], orders_window::kBeerActionX, orders_window::kBeerY))
        << "beer's action spans " << span(beer.action[action]);
    EXPECT_TRUE(hits(beer.priceBox, orders_window::kBeerPriceX, orders_window::kBeerY))
        << "beer's price box spans " << span(beer.priceBox);
    const CQuorlenButton& max = parchment.GetMaxButton();
    const CQuorlenButton& close = parchment.GetCloseButton();
    EXPECT_TRUE(hits(max, orders_window::kMaxX, orders_window::kBottomY))
        << "\"Max\" spans " << max.GetX() << ".." << max.GetX() + max.GetWidth() << " x " << max.GetY()
        << ".." << max.GetY() + max.GetHeight();
    EXPECT_TRUE(hits(close, orders_window::kCloseX, orders_window::kBottomY))
        << "the close button spans " << close.GetX() << ".." << close.GetX() + close.GetWidth() << " x "
        << close.GetY() << ".." << close.GetY() + close.GetHeight();
}

TEST_F(AutoTradeParchmentWidgetsTest, HoveredRowIsHighlightedAndDrawn) {
    const int32_t beer = parchment.RowOfGood(GOOD_BEER);
    // Pointing at the price box is enough to light up the whole row: the name on the other widget
    // must change colour too.
    const POINT over = Centre(Row(beer).priceBox);
    hub.OnMouseMove(0, over.x, over.y);
    parchment.Update();
    EXPECT_EQ(parchment.GetHighlightedRow(), beer);
    EXPECT_EQ(Row(beer).drag.GetTextColor(), parchment.GetHighlightColour());
    EXPECT_EQ(Row(beer).priceBox.GetTextColor(), parchment.GetHighlightColour());
    // A point near the corner of the screen, outside the rows. Name and boxes go back to their own
    // colours, which are separate constants.
    hub.OnMouseMove(0, 2, 2);
    parchment.Update();
    EXPECT_EQ(parchment.GetHighlightedRow(), AUTOTRADE_NO_ROW);
    EXPECT_EQ(Row(beer).drag.GetTextColor(), AUTOTRADE_NAME_COLOUR);
    EXPECT_EQ(Row(beer).priceBox.GetTextColor(), AUTOTRADE_TEXT_COLOUR);

    // The buying row shows the barrel icon beside its amount box.
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    ryn_SetConstantColor(0xff00ff00u);
    // The fill is pure green with no red in it, so a pixel the parchment leaves undrawn cannot
    // pass the test for the barrel's colour.
    ryn_FillSolidRect(0, 0, 1024, 768);
    parchment.Draw(RYN_BACK_BUFFER);
    Point3 icon;
    // Column 4 of the chart holds the icon. The scan covers 16 by 20 pixels from the cell's
    // origin, and one matching pixel is enough.
    ASSERT_TRUE(parchment.GetChart().GetCellOrigin(4, static_cast<uint32_t>(beer), icon));
    bool iconInk = false;
    for (int32_t y = icon.y; y < icon.y + 20; ++y)
        for (int32_t x = icon.x; x < icon.x + 16; ++x) {
            const uint32_t p = Pixel(RYN_BACK_BUFFER, x, y);
            // The barrel's wood: red well above blue, unlike the paper and the green fill.
            iconInk |= ((p >> 16) & 0xff) > 100 && (p & 0xff) < 80 && ((p >> 8) & 0xff) < 120;
        }
    EXPECT_TRUE(iconInk);
}

} // namespace
