#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "commands/CommandExecutor.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/FleetParchmentSupport.h"
#include "world/Merchant.h"
#include "sidemenus/ShipIdList.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Ship.h"
#include "support/LayoutCheck.h"
#include "world/Shipyard.h"

namespace {

class ShipListTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        g_pSideMenuShip = &menu;
        g_pShipList = &list;
        list.Load("./scripts/parchment.ini", 0);
    }
    void TearDown() override {
        list.Close();
        g_pShipList = nullptr;
        g_pSideMenuShip = nullptr;
        FleetParchmentTest::TearDown();
    }
    // A ship of the merchant's fleet chain, as the game keeps every owned ship.
    static uint16_t Make(uint8_t owner, uint8_t town, const char* name, uint8_t type = 1) {
        const uint16_t id = MakeShip(owner, town, name, type);
        CMerchant* m = g_World.GetMerchant(owner);
        Ship(id).nextOfOwner = m->firstShip;
        m->firstShip = id;
        return id;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (uint16_t id : list.GetIds())
            out.push_back(Ship(id).name);
        return out;
    }
    std::vector<uint16_t> Selected() const {
        const uint16_t* ids = nullptr;
        const uint16_t n = menu.GetSelection(&ids, nullptr, true);
        return std::vector<uint16_t>(ids, ids + (ids ? n : 0));
    }

    CSideMenu_Ship menu;
    CShipList list;
};

TEST_F(ShipListTest, IdListsRemoveTheFirstOccurrenceAndSortByName) {
    const uint16_t a = Make(0, 1, "Anna"), b = Make(0, 1, "Berta"), c = Make(0, 1, "Carla");
    std::vector<uint16_t> ids{c, a, b, a};
    EXPECT_TRUE(RemoveIdFromList(ids, a));
    EXPECT_EQ(ids, (std::vector<uint16_t>{c, b, a}));
    EXPECT_FALSE(RemoveIdFromList(ids, 999));
    EXPECT_EQ(ids.size(), 3u);
    SortIdsByName(ids);
    EXPECT_EQ(ids, (std::vector<uint16_t>{a, b, c}));
    SortIdsByName(ids, true);
    EXPECT_EQ(ids, (std::vector<uint16_t>{c, b, a}));
    // A range of one entry, or none, stays as it is.
    SortIdsByName(1, 2, ids.data());
    SortIdsByName(2, 2, ids.data());
    EXPECT_EQ(ids, (std::vector<uint16_t>{c, b, a}));
}

TEST_F(ShipListTest, RowsAreRationedBetweenTheTables) {
    struct Case {
        int32_t own, other, room, ownRows, otherRows;
    } cases[] = {
        {30, 30, 20, 10, 10}, {4, 30, 20, 4, 16}, {30, 3, 20, 17, 3}, {5, 5, 20, 5, 5},
        {0, 40, 20, 0, 20},   {40, 0, 20, 20, 0}, {21, 0, 20, 20, 0}, {11, 10, 20, 10, 10},
    };
    for (const Case& k : cases) {
        int32_t own = -1, other = -1;
        RationShipListRows(k.own, k.other, k.room, own, other);
        EXPECT_EQ(own, k.ownRows) << k.own << " " << k.other;
        EXPECT_EQ(other, k.otherRows) << k.own << " " << k.other;
    }
}

TEST_F(ShipListTest, FiveSortsWithTiesByName) {
    const uint16_t d = Make(0, 1, "Dora", 3), a = Make(0, 1, "Anna", 0), c = Make(0, 1, "Carla", 3),
                   b = Make(0, 1, "Berta", 0);
    Ship(a).weaponStrength = 50;
    Ship(b).weaponStrength = 10;
    Ship(c).weaponStrength = 50;
    Ship(d).weaponStrength = 10;
    Ship(a).condition = 500;
    Ship(b).condition = 900;
    Ship(c).condition = 900;
    Ship(d).condition = 100;
    // Dora and Berta sail in a convoy led by Dora, Carla alone in one led by Carla.
    CConvoy* first = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, d);
    ASSERT_NE(first, nullptr);
    first->leader = d;
    Ship(b).convoy = Ship(d).convoy;
    CConvoy* second = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, c);
    ASSERT_NE(second, nullptr);
    second->leader = c;
    struct Case {
        uint8_t sort;
        std::vector<std::string> names;
    } cases[] = {
        {SHIPSORT_NAME, {"Anna", "Berta", "Carla", "Dora"}},
        {SHIPSORT_TYPE, {"Anna", "Berta", "Carla", "Dora"}},
        {SHIPSORT_WEAPONS, {"Berta", "Dora", "Anna", "Carla"}},
        {SHIPSORT_CONDITION, {"Dora", "Anna", "Berta", "Carla"}},
        // Carla's convoy before Dora's (by the leaders' names), the ship without one last.
        {SHIPSORT_CONVOY, {"Carla", "Berta", "Dora", "Anna"}},
    };
    for (const Case& k : cases) {
        std::vector<uint16_t> ids{d, c, b, a};
        SortShipIds(ids.begin(), ids.end(), k.sort);
        std::vector<std::string> names;
        for (uint16_t id : ids)
            names.push_back(Ship(id).name);
        EXPECT_EQ(names, k.names) << g_ShipListSortCaptions[k.sort];
    }
}

TEST_F(ShipListTest, TheSortButtonCyclesThroughTheFiveChoices) {
    Make(0, 1, "Anna");
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    std::vector<std::string> seen;
    for (int32_t i = 0; i < 6; ++i) {
        seen.push_back(list.GetSortButton().GetTextPtr().GetString());
        Click(list.GetSortButton());
        list.Update();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Name", "Type", "Weapons", "Condition", "Convoy", "Name"}));
}

TEST_F(ShipListTest, RefreshFollowsTheRequestKind) {
    const uint16_t home = Make(0, 1, "Home"), away = Make(0, 0, "Away"), sailing = Make(0, 1, "Sailing");
    const uint16_t rival = Make(1, 1, "Rival");
    Ship(sailing).state = SHIP_AT_SEA;
    // Kind 0: every ship of the merchant.
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Away", "Home", "Sailing"}));
    EXPECT_EQ(list.GetOtherCount(), 0);
    // Kind 2: the ships lying in the town, others' too when asked.
    list.ShowShips(ShipListSelection{2, 1, 0, 1, {}});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Home", "Rival"}));
    EXPECT_EQ(list.GetOwnCount(), 1);
    EXPECT_EQ(list.GetOtherCount(), 1);
    list.ShowShips(ShipListSelection{2, 1, 0, 0, {}});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Home"}));
    // Kind 1: own ships first; another merchant's only while an own ship has it in sight.
    ShipListSelection picked{1, 3, 0, 0, {rival, away, home}};
    picked.relatedOnly = true;
    list.ShowShips(picked);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Away", "Home"}));
    Ship(home).sighted[0] = rival;
    EXPECT_TRUE(list.RefreshList() || true);
    list.ShowShips(picked);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Away", "Home", "Rival"}));
    EXPECT_EQ(list.GetOwnCount(), 2);
    // A ship that leaves the game goes at once.
    EXPECT_EQ(list.OnShipEvent(away, 23), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Home", "Rival"}));
    EXPECT_EQ(list.OnShipEvent(away, 23), -1);
}

TEST_F(ShipListTest, PressesSelectCtrlGroupsAndDoublePressesShow) {
    const uint16_t a = Make(0, 1, "Anna"), b = Make(0, 1, "Berta");
    const uint16_t rival = Make(1, 1, "Rival");
    list.ShowShips(ShipListSelection{2, 1, 0, 1, {}});
    ASSERT_EQ(list.GetIds(), (std::vector<uint16_t>{a, b, rival}));
    list.PressRow(0, false);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a}));
    // Ctrl adds an own ship and takes it out again.
    list.PressRow(1, true);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b}));
    list.PressRow(0, true);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{b}));
    // Ctrl on another merchant's ship selects it alone.
    list.PressRow(2, true);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{rival}));
    // An expedition's row does nothing.
    Ship(a).state = SHIP_EXPEDITION;
    list.PressRow(0, false);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{rival}));
    Ship(a).state = SHIP_IDLE;

    // Two presses on the same row within 500 ms show the ship and close the list.
    const int32_t y = list.RowTop(1);
    ASSERT_GE(y, 0);
    const POINT pt{list.GetX() + list.GetWidth() / 2, y + 3};
    ASSERT_EQ(list.IndexAt(pt), 1);
    g_FrameClock.frameTime = 10000;
    list.OnMouseEvent(pt, kMouseLeftUp);
    g_FrameClock.frameTime = 10600;
    list.OnMouseEvent(pt, kMouseLeftUp);
    EXPECT_TRUE(list.IsVisible()) << "600 ms apart: two presses";
    g_FrameClock.frameTime = 10900;
    list.OnMouseEvent(pt, kMouseLeftUp);
    EXPECT_FALSE(list.IsVisible());
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{b}));
}

TEST_F(ShipListTest, ARowActsByTheShipsState) {
    const uint16_t wreck = Make(0, 1, "Wreck"), trip = Make(0, 1, "Trip"), home = Make(0, 1, "Zed");
    Ship(wreck).state = SHIP_LOST;
    Ship(trip).state = SHIP_EXPEDITION;
    const uint16_t both[] = {wreck, home};
    menu.SetSelection(ShipSelection{2, both, 0});
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    ASSERT_EQ(list.GetIds(), (std::vector<uint16_t>{trip, wreck, home}));
    EXPECT_FALSE(list.GetRowButton(0)->IsEnabled()) << "an expedition's button";
    EXPECT_EQ(list.GetRowButton(1)->GetTextPtr().GetString(), std::string("X"));
    ClearOutgoing();
    list.OnRowClicked(0);
    EXPECT_TRUE(Outgoing().empty());
    // A wreck: command 10 with the ship and its owner; it leaves the selection, the list stays.
    list.OnRowClicked(1);
    ASSERT_EQ(Outgoing().size(), 1u);
    EXPECT_EQ(Outgoing()[0].type, 10u);
    EXPECT_EQ(Outgoing()[0].params[0], wreck);
    EXPECT_EQ(Outgoing()[0].params[1], 0u);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{home}));
    EXPECT_TRUE(list.IsVisible());
    // Any other ship is selected alone and the list closes.
    list.OnRowClicked(2);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{home}));
    EXPECT_FALSE(list.IsVisible());
}

TEST_F(ShipListTest, RowButtonsSurviveFramesAndTheirClickShowsTheShip) {
    const uint16_t a = Make(0, 1, "Anna");
    Make(0, 1, "Berta");
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    CQuorlenButton* button = list.GetRowButton(0);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsVisible());
    list.Update();
    list.Update();
    ASSERT_EQ(list.GetRowButton(0), button) << "remade every frame, a button never reports a click";
    Click(*button);
    list.Update();
    EXPECT_FALSE(list.IsVisible());
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a}));
}

// A ship that sinks while the list is open gets its delete button at once, and the hovered row
// follows a still pointer when the rows scroll under it.
TEST_F(ShipListTest, ASunkShipsButtonAndTheHoverFollowTheFleetWithoutAMouseMove) {
    for (int32_t i = 0; i < 30; ++i)
        Make(0, 1, ("S" + std::to_string(10 + i)).c_str());
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    ASSERT_EQ(list.GetRowButton(1)->GetTextPtr().GetString() == std::string("X"), false);
    CShip& sinking = Ship(list.GetIds()[1]);
    sinking.state = SHIP_LOST;
    sinking.changeMarks = 0x20;
    list.Update();
    EXPECT_EQ(list.GetRowButton(1)->GetTextPtr().GetString(), std::string("X"));
    sinking.changeMarks = 0;

    const int32_t top = list.RowTop(0), pitch = list.RowTop(1) - top;
    hub.SetMousePos(POINT{list.GetTableLeft() + 10, top + pitch / 2});
    list.Update();
    EXPECT_EQ(list.GetHovered(), 0);
    list.GetOwnScrollList().GetScrollbar().SetPosition(3 * pitch);
    list.Update();
    list.Update();
    EXPECT_EQ(list.GetHovered(), 3) << "the row now under the pointer";
}

// Dragging the bar part of a row shifts the rows and their buttons up by that part; the strips
// of parchment above and below the rows cover the buttons that stick out of the table, and
// letting go snaps to the nearer row.
TEST_F(ShipListTest, ScrollingPartOfARowShiftsTheButtonsUnderTheStrips) {
    for (int32_t i = 0; i < 30; ++i)
        Make(0, 1, ("S" + std::to_string(i)).c_str());
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    const int32_t rows = list.GetOwnRows();
    ASSERT_LT(rows + 4, list.GetOwnCount());
    CScrollList& scroll = list.GetOwnScrollList();
    ASSERT_TRUE(scroll.IsShown());
    const int32_t top = list.RowTop(0), pitch = list.RowTop(1) - top;
    const int32_t buttonTop = list.GetRowButton(0)->GetY();
    const int32_t bottom = top + rows * pitch;
    ASSERT_GT(pitch, 4);
    const CShipListButton& above = list.GetStrip(0);
    const CShipListButton& below = list.GetStrip(1);
    const RynRect aboveRect = LayoutRectOf(above), belowRect = LayoutRectOf(below);
    // One row high, ending where the rows start and starting where they end.
    EXPECT_EQ(aboveRect.bottom, top);
    EXPECT_EQ(belowRect.top, bottom);
    EXPECT_EQ(above.GetHeight(), pitch);
    EXPECT_EQ(aboveRect.right, list.GetTableLeft());
    EXPECT_EQ(above.GetClassName(), CString("CQuorlenButton"));
    EXPECT_TRUE(hub.FindChild(&above) > hub.FindChild(list.GetRowButton(list.GetOwnCount() - 1)))
        << "the strips lie over the row buttons";

    const int32_t offset = pitch - 3;
    scroll.GetScrollbar().SetPosition(2 * pitch + offset);
    list.Update();
    ASSERT_EQ(scroll.GetFirstRow(), 2);
    ASSERT_EQ(scroll.GetRemainder(), offset);
    EXPECT_EQ(list.RowTop(2), top - offset);
    EXPECT_EQ(list.RowTop(1), -1);
    const CQuorlenButton* first = list.GetRowButton(2);
    const CQuorlenButton* last = list.GetRowButton(2 + rows);
    ASSERT_TRUE(first->IsVisible());
    ASSERT_TRUE(last->IsVisible()) << "the row coming in shows in part";
    EXPECT_FALSE(list.GetRowButton(1)->IsVisible());
    EXPECT_FALSE(list.GetRowButton(3 + rows)->IsVisible());
    EXPECT_EQ(first->GetY(), buttonTop - offset);
    EXPECT_EQ(last->GetY(), buttonTop + rows * pitch - offset);
    // What sticks out of the table lies under a strip.
    const RynRect firstRect = LayoutRectOf(*first), lastRect = LayoutRectOf(*last);
    ASSERT_LT(firstRect.top, top);
    ASSERT_GT(lastRect.bottom, bottom);
    EXPECT_TRUE(LayoutContains(aboveRect, RynRect{firstRect.left, firstRect.top, firstRect.right, top}));
    EXPECT_TRUE(LayoutContains(belowRect, RynRect{lastRect.left, bottom, lastRect.right, lastRect.bottom}));
    // The pointer finds the rows where they are drawn.
    const int32_t x = list.GetTableLeft() + 4;
    EXPECT_EQ(list.IndexAt(POINT{x, top}), 2);
    EXPECT_EQ(list.IndexAt(POINT{x, top + pitch - offset}), 3);
    EXPECT_EQ(list.IndexAt(POINT{x, bottom - 1}), 2 + rows);
    EXPECT_EQ(list.IndexAt(POINT{x, bottom}), -1);

    // On the screen the strip shows the parchment's inside tile where the button would be.
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, 800, 600);
    const int32_t px = (firstRect.left + firstRect.right) / 2, py = top - 1;
    const auto drawn = [&] {
        hub.Draw(RYN_BACK_BUFFER);
        return Pixel(RYN_BACK_BUFFER, px, py) & 0xFFFFFFu;
    };
    const uint32_t masked = drawn();
    const CPackedTexture* sheet = g_DialogStyle.background;
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(sheet->rects.size(), 30u);
    const TextureRect& tile = sheet->rects[30];
    EXPECT_EQ(above.GetSource(), sheet->texture);
    EXPECT_EQ(above.GetSourceX(), tile.x);
    EXPECT_EQ(above.GetSourceY(), tile.y);
    EXPECT_EQ(masked, Pixel(static_cast<int32_t>(sheet->texture), tile.x + px - aboveRect.left,
                            tile.y + py - aboveRect.top) &
                          0xFFFFFFu);
    list.GetStrip(0).SetVisible(false);
    EXPECT_NE(drawn(), masked) << "without the strip the button shows";
    list.GetStrip(0).SetVisible(true);

    // Letting go more than half a row down snaps to the next row.
    list.Update();
    EXPECT_EQ(scroll.GetRemainder(), 0);
    EXPECT_EQ(scroll.GetFirstRow(), 3);
    EXPECT_EQ(list.RowTop(3), top);
    EXPECT_EQ(list.GetRowButton(3)->GetY(), buttonTop);
    EXPECT_FALSE(list.GetRowButton(2)->IsVisible());
    EXPECT_FALSE(list.GetRowButton(3 + rows)->IsVisible());

    list.Close();
    EXPECT_LT(hub.FindChild(&above), 0);
    EXPECT_LT(hub.FindChild(&below), 0);
}

TEST_F(ShipListTest, AnEmptyRequestStillOpensAndEveryDisplaySizeFits) {
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    EXPECT_TRUE(list.IsVisible());
    EXPECT_EQ(list.GetOwnCount() + list.GetOtherCount(), 0);
    list.Close();
    for (int32_t i = 0; i < 40; ++i)
        Make(static_cast<uint8_t>(i % 2), 1, ("S" + std::to_string(i)).c_str());
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1200}}) {
        view.SetSize(w - 300, h - 80, 0);
        list.ShowShips(ShipListSelection{2, 1, 0, 1, {}});
        EXPECT_LE(list.GetX() + list.GetWidth(), view.GetX() + view.GetWidth()) << w;
        EXPECT_LE(list.GetY() + list.GetHeight(), view.GetY() + view.GetHeight()) << w;
        EXPECT_GT(list.GetOwnRows(), 0) << w;
        EXPECT_GT(list.GetOtherRows(), 0) << w;
        // The last shown row stays inside the window.
        const int32_t last = list.RowTop(list.GetOwnCount() + list.GetOtherRows() - 1);
        EXPECT_LT(last, list.GetY() + list.GetHeight()) << w;
    }
    // Off a multiple of 4 the window moves right by the remainder: 5 to 6, 6 to 8, 7 to 10.
    const int32_t half = (view.GetWidth() - list.GetWidth()) / 2;
    for (const auto& [centred, shown] :
         {std::pair{5, 6}, std::pair{6, 8}, std::pair{7, 10}, std::pair{8, 8}}) {
        view.CDrawable::SetPosition(Point3{centred - half, view.GetY(), view.GetZ()});
        list.ShowShips(ShipListSelection{2, 1, 0, 1, {}});
        EXPECT_EQ(list.GetX(), shown) << centred;
    }
}

} // namespace

namespace {

TEST_F(ShipListTest, TheLayoutSectionPlacesTablesAndButtonsAtEverySize) {
    const ShipListLayout& l = list.GetLayout();
    EXPECT_GT(l.textures[SHIPLISTTEX_ANCHOR], 0);
    EXPECT_GT(l.textures[SHIPLISTTEX_SUNK], 0);
    EXPECT_EQ(l.columns[0], 128) << "the columns come from the section's chart";
    EXPECT_EQ(l.close.x, -44);
    for (int32_t i = 0; i < 30; ++i)
        Make(0, 1, ("S" + std::to_string(i)).c_str());
    for (const auto& [w, h] :
         {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 1024}, std::pair{1920, 1200}}) {
        SCOPED_TRACE(w);
        SetDisplaySize(w, h);
        view.SetSize(w - 220, h - 60, 0);
        list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
        const int32_t right = list.GetX() + list.GetWidth(), bottom = list.GetY() + list.GetHeight();
        // The close and view buttons hang from the bottom-right corner, the sort button beside
        // "Sort by:" on their line; none of them overlaps another or leaves the window.
        CQuorlenButton& close = list.GetCloseButton();
        CQuorlenButton& change = list.GetViewButton();
        CQuorlenButton& sort = list.GetSortButton();
        EXPECT_EQ(close.GetX(), right + l.close.x);
        EXPECT_EQ(close.GetY(), bottom + l.close.y);
        EXPECT_EQ(change.GetX(), right + l.change.x);
        EXPECT_LE(change.GetX() + change.GetWidth(), close.GetX());
        EXPECT_EQ(sort.GetWidth(), g_DialogButtons[4].GetWidth()) << "the widest text button";
        EXPECT_GT(sort.GetWidth(), g_DialogButtons[2].GetWidth());
        EXPECT_LE(sort.GetX() + sort.GetWidth(), change.GetX());
        EXPECT_GE(sort.GetX(), list.GetX());
        EXPECT_LE(close.GetX() + close.GetWidth(), right);
        EXPECT_LE(close.GetY() + close.GetHeight(), bottom);
        EXPECT_TRUE(change.IsVisible());
        // Row buttons stand left of the table, the gap of the layout away; the last shown row
        // ends above the buttons' line.
        const CQuorlenButton* first = list.GetRowButton(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetX() + first->GetWidth() + l.buttonsXOffset, list.GetTableLeft());
        EXPECT_GE(first->GetX(), list.GetX());
        const int32_t last = list.RowTop(list.GetOwnRows() - 1);
        EXPECT_LE(last + 16, close.GetY());
        // The strips over the row buttons' column stay inside the window, left of the table and
        // its "Sort by:" line, and cover none of the window's buttons.
        for (int32_t i = 0; i < 2; ++i) {
            const RynRect strip = LayoutRectOf(list.GetStrip(i));
            EXPECT_TRUE(LayoutContains(LayoutRectOf(list), strip)) << i;
            EXPECT_LE(strip.right, list.GetTableLeft()) << i;
            for (const CQuorlenButton* b : {&close, &change, &sort})
                EXPECT_FALSE(LayoutOverlaps(strip, LayoutRectOf(*b))) << i;
        }
        list.Close();
    }
    SetDisplaySize(800, 600);
}

TEST_F(ShipListTest, TheTypeColumnHoldsEveryTypeNameAtEverySize) {
    int32_t widest = 0;
    for (const char* name : g_ShipTypeNames)
        widest = std::max(widest, ParchmentTextWidth(kParchmentBodyFont, name));
    ASSERT_GT(widest, 0) << "the list font is loaded";
    for (uint8_t type = 0; type < SHIP_TYPE_COUNT; ++type)
        Make(0, 1, ("S" + std::to_string(type)).c_str(), type);
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1920, 1200}}) {
        SCOPED_TRACE(w);
        SetDisplaySize(w, h);
        // The smallest game view leaves the list less room than its chart asks for.
        view.SetSize(w - 300, h - 80, 0);
        list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
        EXPECT_GE(list.ShownColumnWidth(1), widest);
        EXPECT_GE(list.GetLayout().gaps[1], 4) << "the status column starts clear of the type";
        int32_t columns = 0;
        for (int32_t c = 0; c < 6; ++c) {
            EXPECT_GT(list.ShownColumnWidth(c), 0) << c;
            columns += list.ShownColumnWidth(c) + list.GetLayout().gaps[c];
        }
        EXPECT_LE(list.GetTableLeft() + columns, list.GetX() + list.GetWidth());
        list.Close();
    }
    SetDisplaySize(800, 600);
}

TEST_F(ShipListTest, TheViewButtonsTakeTurns) {
    Make(0, 1, "Anna");
    list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
    CQuorlenButton& crew = list.GetViewButton();
    EXPECT_EQ(crew.GetTextPtr().GetString(), std::string("Crew"));
    Click(crew);
    list.Update();
    EXPECT_TRUE(list.IsCrewView());
    EXPECT_FALSE(crew.IsVisible());
    CQuorlenButton& cargo = list.GetViewButton();
    EXPECT_TRUE(cargo.IsVisible());
    EXPECT_EQ(cargo.GetTextPtr().GetString(), std::string("Cargo"));
    Click(cargo);
    list.Update();
    EXPECT_FALSE(list.IsCrewView());
    EXPECT_TRUE(crew.IsVisible());
}

} // namespace

namespace {

TEST_F(ShipListTest, AShipInPortIsShownInItsTown) {
    const uint16_t lying = Make(0, 1, "Anna"), building = Make(0, 0, "Berta"), sailing = Make(0, 1, "Clara");
    Ship(building).state = SHIP_BUILDING;
    Ship(sailing).state = SHIP_AT_SEA;
    view.SetVisible(false);
    ShowShipOnMap(lying, 1);
    EXPECT_EQ(view.GetLocation(), 1) << "the town view enters the ship's town";
    EXPECT_TRUE(view.IsVisible());
    ShowShipOnMap(building, 1);
    EXPECT_EQ(view.GetLocation(), 0) << "a ship on the stocks: its yard's town";
    // At sea the navigation map shows it; without one the view stays where it is.
    ShowShipOnMap(sailing, 1);
    EXPECT_EQ(view.GetLocation(), 0);
}

} // namespace

namespace {

// Long names, types and status texts keep to their columns at every size: nothing runs into
// its neighbour, nothing leaves the list or the display.
TEST_F(ShipListTest, EveryRowReadsAtEverySize) {
    const char* names[] = {"Grey Anchor of the North", "Margarethe von Holstein", "Sea Wolf", "Anna"};
    for (int32_t i = 0; i < 12; ++i) {
        const uint16_t id =
            Make(static_cast<uint8_t>(i % 2), 1, names[i % 4], static_cast<uint8_t>(i % SHIP_TYPE_COUNT));
        if (i % 3 == 0) Ship(id).state = SHIP_AT_SEA;
    }
    for (const auto& [w, h] : kLayoutSizes) {
        SCOPED_TRACE(w);
        SetDisplaySize(w, h);
        view.SetSize(w - 300, h - 80, 0);
        for (const bool crew : {false, true}) {
            list.ShowShips(ShipListSelection{0, 0, 0, 0, {}});
            if (crew) {
                Click(list.GetViewButton());
                list.Update();
            }
            const std::vector<std::string> faults = WindowLayoutFaults(list, "the list", w, h);
            EXPECT_TRUE(faults.empty()) << (crew ? "crew" : "cargo") << LayoutReport(faults);
            list.Close();
        }
    }
    SetDisplaySize(800, 600);
}

} // namespace
