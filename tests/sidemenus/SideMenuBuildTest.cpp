/*
 * Tests the build menu from its lists of buildings to the commands it posts. The fixture makes a
 * small world in which merchant 0 is the local player with money and a kontor in one town, and
 * puts that town into the view. A test opens the menu, chooses an entry to reach the plan page,
 * changes the world and runs a frame to see the menu follow. For changes to money, materials or
 * buildings the tests raise g_World.tick before that frame. Orders are read from the outgoing
 * command queue, which SetUp empties last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <memory>
#include <vector>

#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/FrameClock.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/ConstructionCommands.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Build.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "support/CaptionContrast.h"

namespace {

constexpr uint8_t kTown = 1;
constexpr int32_t kSize = 40;

class SideMenuBuildTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        g_Session.Reset();
        g_FleetManager.Reset();
        // 93440 is 365 * 256, a year of days with 256 ticks each, so the world starts 1320 years
        // into the count.
        g_World.Reset(1320u * 93440u);
        ASSERT_TRUE(g_World.CreateTowns(3));
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 1000000;
        CTown& t = T();
        t.flags = 0x40;
        t.buildingFlags = 0x110;
        t.plotMap.width = t.plotMap.height = kSize;
        t.plotMap.cells.assign(static_cast<size_t>(kSize) * kSize, 0xBF);
        t.plotMap.marketSquare = {20, 20};
        t.plotMap.changed = 0;
        // Gives each threshold row the rising steps 100000, 200000, 300000 and 400000.
        for (auto& th : t.thresholds)
            for (int k = 0; k < 4; ++k)
                th[k] = 100000 * (k + 1);
        // The last argument asks for a kontor to be founded if there is none; with false the call
        // only looks and may return null.
        g_World.GetOrCreateKontor(0, kTown, true);
        view.SetMap(TownMapFile{}, kTown);
        ResetMenuBase();
        // No roll time, so the menu opens within a few frames instead of following the clock.
        g_MenuBase.scrollMs = 0;
        CMenuBase::SetBasePosition(600, 40, 256);
        menu = std::make_unique<CSideMenu_Build>();
        menu->Load("./scripts/sidemenu.ini", 0);
        // GetOrigin depends on the base position set above, so the order matters. The qualified
        // name calls the CDrawable version itself, whatever an override would do.
        menu->CDrawable::SetPosition(CMenuBase::GetOrigin());
        menu->SetSize(256, 520, 0);
        ClearOutgoing();
    }
    void TearDown() override {
        // The list buttons are children of the hub while the menu is in use, so the controls are
        // released while the menu still exists.
        menu->ReleaseControls();
        menu.reset();
        ResetMenuBase();
        ClearOutgoing();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    static CTown& T() { return g_World.towns[kTown]; }
    // Adds exactly what one building of the type needs. The table counts materials in units, and
    // kMaterialUnits turns each count into the stock's own measure. It adds to the stock, so
    // calling it twice supplies two buildings.
    static void GiveMaterials(GoodsBlock& goods, uint32_t type) {
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            goods.stock[kMaterialGoods[m]] += kBuildingTypes[type].material[m] * kMaterialUnits[m];
    }
    // Looks up the current menu anew in each round, because an update may hand over to another
    // one. Each frame moves the clock on by 50 ms.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            g_FrameClock.frameTime += 50;
            if (CMenuBase* m = CMenuBase::GetCurrent()) m->Update();
        }
    }
    // Runs several frames because a roll without duration still reaches its full offset on one
    // update and opens on a later one. The ASSERT ends only this helper, not the test that called
    // it.
    void OpenMenu() {
        menu->Show(0);
        Frames(3);
        ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    }
    // A negative code marks the end of the filled entries, so the result holds just the listed
    // ones, in button order.
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < kBuildListButtons && menu->GetListCode(i) >= 0; ++i)
            out.push_back(menu->GetListCode(i));
        return out;
    }
    // Returns -1 for a code that is not listed. Where the listing itself is in question, check for
    // that before passing the result on as an index.
    int32_t IndexOf(int32_t code) const {
        for (int32_t i = 0; i < kBuildListButtons; ++i)
            if (menu->GetListCode(i) == code) return i;
        return -1;
    }
    // Copies the matching commands in the order they were queued. The queue is not emptied between
    // clicks, so a size of 1 also shows that no earlier step posted the same type.
    std::vector<GameCommand> Posted(uint32_t type) const {
        std::vector<GameCommand> out;
        for (const GameCommand& c : Outgoing())
            if (c.type == type) out.push_back(c);
        return out;
    }

    std::unique_ptr<CSideMenu_Build> menu;
};

TEST_F(SideMenuBuildTest, OpensOnTheOfficeTabAndChoosesAHouse) {
    OpenMenu();
    EXPECT_EQ(menu->GetCurrentTab(), 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{30, 27, 24, 21}));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(menu->GetListButton(i).IsVisible()) << i;
        EXPECT_TRUE(menu->GetListButton(i).IsEnabled()) << i;
        EXPECT_GE(hub.FindChild(&menu->GetListButton(i)), 0) << i;
    }
    // Four codes fill buttons 0 to 3; the fifth button has no entry and is hidden.
    EXPECT_FALSE(menu->GetListButton(4).IsVisible());
    EXPECT_STREQ(static_cast<const char*>(menu->GetListButton(1).GetTextPtr()), "Half-timbered House");
    // The tabs stand in a row inside the menu, the military tab last.
    EXPECT_LT(menu->GetTab(4).GetX(), menu->GetTab(2).GetX());
    EXPECT_LE(menu->GetTab(2).GetX() + menu->GetTab(2).GetWidth(), menu->GetX() + menu->GetWidth());
    EXPECT_TRUE(menu->GetTab(0).IsEnabled());
    // The military tab is closed to a player who is not lord mayor, even with a kontor in the
    // town.
    EXPECT_FALSE(menu->GetTab(2).IsEnabled());

    Click(menu->GetListButton(IndexOf(27)));
    Frames(1);
    ASSERT_TRUE(menu->IsPlacementMode());
    EXPECT_EQ(menu->GetChosenType(), 27);
    EXPECT_EQ(menu->GetCaption(), "build Half-timbered House");
    EXPECT_FALSE(menu->GetListButton(0).IsVisible());
    EXPECT_TRUE(menu->GetAction(kBuildBack).IsVisible());
    // Missing materials do not keep the player off the plan page; they only set the status. The
    // site check below passes all the same, as it looks at the ground and not at the stock.
    EXPECT_EQ(menu->GetStatusText(), "Not enough materials!");
    // The placing is asked of the menu by the view.
    EXPECT_TRUE(menu->CanPlaceAt(kTown, 5, 5));
    // 0x3F differs from the 0xBF around it only in the bit 0x80, and losing that bit on this one
    // cell is enough to refuse the site.
    T().plotMap.cells[5 * kSize + 5] = 0x3F;
    EXPECT_FALSE(menu->CanPlaceAt(kTown, 5, 5));
    // Town 7 is not the town in the view, so no site is offered there.
    EXPECT_FALSE(menu->CanPlaceAt(7, 5, 5));
    EXPECT_FALSE(menu->BuildSiteMask(kTown).empty());

    Click(menu->GetAction(kBuildBack));
    Frames(1);
    EXPECT_FALSE(menu->IsPlacementMode());
    EXPECT_FALSE(menu->GetAction(kBuildBack).IsVisible());
    EXPECT_TRUE(menu->GetListButton(0).IsVisible());
    // Choosing a house and going back orders nothing.
    EXPECT_TRUE(Outgoing().empty());
}

TEST_F(SideMenuBuildTest, NoTownShownListsAndPostsNothing) {
    // Only three towns exist, so 200 stands for a view without a town.
    view.SetMap(TownMapFile{}, 200);
    OpenMenu();
    EXPECT_TRUE(Codes().empty());
    for (int32_t i = 0; i < kBuildTabs; ++i)
        EXPECT_FALSE(menu->GetTab(i).IsEnabled()) << i;
    // The list is empty, so this index has no entry behind it and the call must change nothing.
    menu->ChooseEntry(0);
    Frames(2);
    EXPECT_FALSE(menu->IsPlacementMode());
    EXPECT_TRUE(Outgoing().empty());
}

TEST_F(SideMenuBuildTest, ReputationNoticeWithoutKontorOrStanding) {
    T().lordMayor = 2;
    // Merchant 0 already has a kontor from SetUp, so a second merchant without one becomes the
    // local player.
    const uint16_t newcomer = g_World.AddMerchant(0, 0, 0, 0);
    g_Session.localMerchantIndex = newcomer;
    ASSERT_EQ(g_World.GetOrCreateKontor(newcomer, kTown, false), nullptr);
    OpenMenu();
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(menu->IsReputationNotice());
    EXPECT_FALSE(menu->GetTab(1).IsEnabled());
    // A kontor founded meanwhile opens the other tabs on the next frame.
    g_World.GetOrCreateKontor(newcomer, kTown, true);
    Frames(1);
    EXPECT_TRUE(menu->GetTab(1).IsEnabled());
    EXPECT_TRUE(menu->GetTab(3).IsEnabled());
    EXPECT_TRUE(menu->GetTab(4).IsEnabled());
}

TEST_F(SideMenuBuildTest, PlanTextsAndStatusPrecedence) {
    // Ten days are still given in days. Longer times are rounded up to whole weeks: 11 and 14 days
    // make 2 weeks, 15 days make 3.
    EXPECT_EQ(CSideMenu_Build::FormatDuration(10), "10 days");
    EXPECT_EQ(CSideMenu_Build::FormatDuration(11), "2 weeks");
    EXPECT_EQ(CSideMenu_Build::FormatDuration(14), "2 weeks");
    EXPECT_EQ(CSideMenu_Build::FormatDuration(15), "3 weeks");

    CTown& t = T();
    // The kontor gets exactly the need of type 30, so need and stock both read 40 and the amount
    // to buy stays blank.
    GiveMaterials(g_World.GetOrCreateKontor(0, kTown, false)->goods, 30);
    OpenMenu();
    menu->ChooseEntry(IndexOf(30));
    ASSERT_TRUE(menu->IsPlacementMode());
    const BuildPlanTexts& texts = menu->GetPlanTexts();
    EXPECT_STREQ(texts.need[0], "40");
    EXPECT_STREQ(texts.stock[0], "40");
    EXPECT_STREQ(texts.buy[0], "");
    EXPECT_STREQ(texts.duration, "3 weeks"); // 20 days
    EXPECT_EQ(menu->GetStatusText(), "");
    EXPECT_TRUE(menu->IsPreviewShown());
    // Too little money on the next tick.
    g_World.merchants[0].cash = 10;
    // The plan is worked out again for a new tick; the frame alone is not what brings the change
    // in.
    ++g_World.tick;
    Frames(1);
    EXPECT_EQ(menu->GetStatusText(), "Not enough money!");
    EXPECT_FALSE(menu->IsPreviewShown());
    EXPECT_TRUE(menu->IsPlacementMode());
    // A missing material comes before the money.
    g_World.GetOrCreateKontor(0, kTown, false)->goods.stock[kMaterialGoods[0]] = 0;
    // The town's stock is emptied as well, so that the goods are missing everywhere. The cash is
    // still 10, so both shortages hold and the status shows which one wins.
    t.goods.stock[kMaterialGoods[0]] = 0;
    ++g_World.tick;
    Frames(1);
    EXPECT_EQ(menu->GetStatusText(), "Not enough materials!");
}

TEST_F(SideMenuBuildTest, TheViewShowsTheSitesAnewWhenABuildingChangesThePlots) {
    // Clears the global pointer on every way out of the test, also when an ASSERT returns early.
    // It runs at the end of the test body, before TearDown destroys the menu.
    struct Unset {
        ~Unset() { g_pSideMenu_Build = nullptr; }
    } unset;
    g_pSideMenu_Build = menu.get();
    CTown& t = T();
    GiveMaterials(g_World.GetOrCreateKontor(0, kTown, false)->goods, 30);
    OpenMenu();
    menu->ChooseEntry(IndexOf(30));
    ASSERT_TRUE(menu->IsPreviewShown());
    // Held as a copy, since the view's own mask is about to be replaced.
    const std::vector<uint8_t> before = view.GetSiteMask();
    ASSERT_FALSE(before.empty());
    // Buildings go up on a corner of free ground: the view takes the new sites on its own
    // frame (making the mask takes the plot map's mark).
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            t.plotMap.cells[static_cast<size_t>(y * kSize + x)] = 0;
    t.plotMap.changed = 1;
    view.Update();
    EXPECT_EQ(t.plotMap.changed, 0);
    const std::vector<uint8_t> shown = view.GetSiteMask();
    EXPECT_NE(shown, before);
    // Called only after the view's update. BuildSiteMask takes the mark, so an earlier call here
    // would have hidden the change from the view.
    EXPECT_EQ(shown, menu->BuildSiteMask(kTown));
    // Without the mark the sites stay as they were given.
    for (int32_t x = 10; x < 20; ++x)
        t.plotMap.cells[static_cast<size_t>(x)] = 0;
    // Ten more cells are blocked but changed is still 0, so the view keeps its old mask.
    view.Update();
    EXPECT_EQ(view.GetSiteMask(), shown);
}

TEST_F(SideMenuBuildTest, ARefusedPlanReturnsToTheList) {
    CTown& t = T();
    // Merchant 0 is the local player, so this makes the player lord mayor. The town's treasury and
    // stock are filled to cover what the mayor builds.
    t.lordMayor = 0;
    t.treasury = 100000;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m)
        t.goods.stock[kMaterialGoods[m]] = 100000;
    OpenMenu();
    menu->SelectTab(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 40, 35}));
    menu->ChooseEntry(IndexOf(35));
    ASSERT_TRUE(menu->IsPlacementMode());
    EXPECT_TRUE(menu->IsPreviewShown());
    // Somebody else builds the market hall first.
    t.buildingFlags |= TB_MARKET_HALL;
    ++g_World.tick;
    Frames(1);
    EXPECT_FALSE(menu->IsPlacementMode());
    EXPECT_FALSE(menu->IsPreviewShown());
    // The refusal outlasts the return to the list, while entry 35 has given way to 32.
    EXPECT_EQ(menu->GetPlanTexts().refusal, 1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 40, 32}));
    EXPECT_TRUE(menu->GetListButton(0).IsVisible());
}

TEST_F(SideMenuBuildTest, StreetWellAndWallButtonsPostTheirOrders) {
    CTown& t = T();
    t.lordMayor = 0;
    t.treasury = 1000000; // the town pays for its wall
    // With these figures a road and a well are still open to be built; both action buttons are
    // expected to be enabled further down.
    t.roadCells = 10;
    t.pavedRoads = 4;
    t.population = 5000;
    t.wellCount = 2;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m)
        t.goods.stock[kMaterialGoods[m]] = 100000;
    t.plotMap.cells[3 * kSize + 4] = 132; // a well site
    OpenMenu();
    menu->SelectTab(1);
    menu->ChooseEntry(IndexOf(2));
    EXPECT_EQ(menu->GetCaption(), "build Road");
    ASSERT_TRUE(menu->GetAction(kBuildStreet).IsEnabled());
    // A road has no site to point at, so the page offers a button instead of a preview.
    EXPECT_FALSE(menu->IsPreviewShown());
    Click(menu->GetAction(kBuildStreet));
    Frames(1);
    std::vector<GameCommand> streets = Posted(CMD_SUPPLY_CONSTRUCTION);
    // The size is asserted first, because reading element 0 of an empty vector is undefined.
    ASSERT_EQ(streets.size(), 1u);
    EXPECT_EQ(streets[0].params[0], kTown);
    EXPECT_EQ(streets[0].params[1], 0u);

    Click(menu->GetAction(kBuildBack));
    Frames(1);
    menu->ChooseEntry(IndexOf(40));
    ASSERT_TRUE(menu->GetAction(kBuildWell).IsEnabled());
    Click(menu->GetAction(kBuildWell));
    Frames(1);
    std::vector<GameCommand> wells = Posted(CMD_CONSTRUCT_BY_TYPE);
    ASSERT_EQ(wells.size(), 1u);
    // Byte 5 holds the town and byte 8 the building type, 40 for the well.
    EXPECT_EQ(wells[0].GetByte(4), 0);
    EXPECT_EQ(wells[0].GetByte(5), kTown);
    EXPECT_EQ(wells[0].GetByte(8), 40);
    EXPECT_EQ(wells[0].GetByte(9), 0);

    // A queued wall piece: the wall button orders it, a gate as a gate.
    Click(menu->GetAction(kBuildBack));
    Frames(1);
    const uint16_t gate = t.AllocBuildingEntry();
    t.buildings[gate] = BuildingEntry{10, 10, 255, 55, 0xFFFF, 10, 0x20};
    t.wallPlanHead = gate;
    menu->SelectTab(2);
    // The list has one wall entry, code 54, for whatever piece is queued. The type chosen comes
    // from the head of the queue, so with a gate in front it becomes 55.
    ASSERT_NE(IndexOf(54), -1);
    menu->ChooseEntry(IndexOf(54));
    EXPECT_EQ(menu->GetChosenType(), 55);
    EXPECT_EQ(menu->GetCaption(), "build Town gate");
    ASSERT_TRUE(menu->GetAction(kBuildWall).IsVisible());
    Click(menu->GetAction(kBuildWall));
    Frames(1);
    std::vector<GameCommand> walls = Posted(CMD_START_NEXT_CONSTRUCTION);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].params[0], 0u);
    EXPECT_EQ(walls[0].params[1], kTown);
    EXPECT_EQ(walls[0].params[2], 1u);
    // The last queued piece done: the page goes back to the list by itself.
    t.wallPlanHead = 0xFFFF;
    // A head of 0xFFFF means an empty queue, which leaves the wall page nothing to order.
    ++g_World.tick;
    Frames(1);
    EXPECT_FALSE(menu->IsPlacementMode());
}

TEST_F(SideMenuBuildTest, ABesiegedTownDisablesTheGateGunsAndTheWall) {
    CTown& t = T();
    t.lordMayor = 0;
    t.buildingFlags = 0x118;
    // The bit 0x10 in flags puts the town under siege.
    t.flags |= 0x10;
    const uint16_t piece = t.AllocBuildingEntry();
    t.buildings[piece] = BuildingEntry{10, 10, 255, 54, 0xFFFF, 10, 0};
    t.wallPlanHead = piece;
    OpenMenu();
    menu->SelectTab(2);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{48, 50, 54}));
    EXPECT_TRUE(menu->GetListButton(IndexOf(48)).IsEnabled());
    // 50 and 54 stay in the list but cannot be pressed, while 48 is not affected.
    EXPECT_FALSE(menu->GetListButton(IndexOf(50)).IsEnabled());
    EXPECT_FALSE(menu->GetListButton(IndexOf(54)).IsEnabled());
    EXPECT_TRUE(menu->GetListButton(IndexOf(54)).IsVisible());
    // Anybody but the mayor gets the raw materials.
    t.lordMayor = 2;
    menu->SelectTab(2);
    EXPECT_EQ(menu->GetCurrentTab(), 3);
}

// The menu draws its list and its plan page at the smallest and the largest screens.
TEST_F(SideMenuBuildTest, DrawsListAndPlanPage) {
    OpenMenu();
    for (const int32_t height : {520, 1100}) {
        menu->SetSize(256, height, 0);
        // The buttons have to be laid out again after the size changes, or the checks below would
        // measure the places of the former height.
        menu->LayoutButtons();
        EXPECT_LE(menu->GetAction(kBuildBack).GetY() + menu->GetAction(kBuildBack).GetHeight(),
                  menu->GetY() + height);
        EXPECT_GE(menu->GetListButton(7).GetY(), menu->GetY());
        menu->Draw(0);
        menu->ChooseEntry(IndexOf(30));
        menu->Draw(0);
        // Leaves the plan page, so that the next height begins on the list again.
        menu->SelectTab(0);
    }
}

// Every tab's caption reads on its face in each state: black on the plain face, its highlight
// on the pressed (darker) and the hovered (lighter) face.
TEST_F(SideMenuBuildTest, TabCaptionsReadOnTheirFacesInEveryState) {
    for (int32_t i = 0; i < kBuildTabs; ++i)
        ExpectCaptionReadsInEveryState(menu->GetTab(i));
}

} // namespace
