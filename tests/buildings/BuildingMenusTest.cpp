/*
 * Drives the side menus of the market hall, the trading office and the houses through simulated
 * frames, then checks the parchment, the interior picture and the posted commands that follow. The
 * fixture builds a small world with one local merchant. Tests change state by a click, a direct
 * call or a write to the world, then run frames on a hand-set clock so that the menus can react.
 * Parchments live on a test's stack and are reached through global pointers, which must be set
 * before the menu is shown and cleared before the test ends. The last test steps an interior film
 * on the same clock without any menu.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "buildings/KontorParchment.h"
#include "buildings/MarketHallParchment.h"
#include "commands/GameSettings.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/TradeCommands.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class BuildingMenusTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A failed ASSERT leaves only the function it stands in, so a fatal failure in the base
        // SetUp has to be looked for here before the rest builds on it.
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        // The links are created relative to the working folder, which needs a scripts folder
        // without these two names: create_symlink throws when the link already exists.
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : {"BuildingParchment.ini", "animation.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        g_Session.Reset();
        g_FleetManager.Reset();
        // 93440 is 365 * 256, a year of 365 days at 256 ticks a day, so the world starts 1320 such
        // years after tick 0.
        g_World.Reset(1320u * 93440u);
        // Three towns give the indices 0 to 2, which makes kTown = 1 a valid one.
        ASSERT_TRUE(g_World.CreateTowns(3));
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        view.SetMap(TownMapFile{}, kTown);
        popup = SetUpMenusAndPicture();
        ASSERT_TRUE(popup);
        g_GameSettings.options[kGameDetailsOption] = 3;
        ClearOutgoing();
    }
    // Undoes SetUp while the base fixture still stands. The global popup pointer is nulled before
    // the popup is destroyed, so it never points at a dead object, and the base TearDown comes
    // last.
    void TearDown() override {
        ResetMenuBase();
        g_pAnimationPopup = nullptr;
        popup.reset();
        g_GameSettings = GameSettings{};
        ClearOutgoing();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    // Sets the frame clock to an absolute time. The base of 700000 keeps the clock well away from
    // 0 while the tests count from 0.
    static void At(uint32_t ms) { g_FrameClock.frameTime = 700000 + ms; }
    // A menu laid into the side-menu area as the hub does it.
    template <typename T> std::unique_ptr<T> MakeMenu(int32_t width = 200, int32_t height = 520) {
        auto m = std::make_unique<T>();
        m->Load("./scripts/sidemenu.ini", 0);
        // The qualified name calls the base version directly and passes by any override of
        // SetPosition in the menu classes. The origin has to be set up already, which SetUp's menu
        // preparation comes before.
        m->CDrawable::SetPosition(CMenuBase::GetOrigin());
        m->SetSize(width, height, 0);
        return m;
    }
    // Frames until the current menu settles, `ms` apart.
    void Frames(int n, uint32_t& now, uint32_t ms = 100) {
        for (int i = 0; i < n; ++i) {
            now += ms;
            At(now);
            if (CMenuBase* m = CMenuBase::GetCurrent()) m->Update();
            for (CDrawable* d : std::initializer_list<CDrawable*>{g_pMarketHallParchment, g_pKontorParchment})
                if (d && static_cast<CBuildingScreen*>(d)->IsOpen()) d->Update();
            popup->Update();
        }
    }

    std::unique_ptr<CAnimationPopup> popup;
};

TEST_F(BuildingMenusTest, TheMarketHallMenuOpensItsScreenPictureAndPages) {
    CMarketHallParchment screen;
    screen.Load("./scripts/BuildingParchment.ini", 0);
    screen.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    // The menu finds its screen through this pointer, so it is set before Show.
    g_pMarketHallParchment = &screen;
    auto menu = MakeMenu<CSideMenu_MarketHall>();
    menu->InvalidateLayout();
    menu->Show(0);
    uint32_t now = 0;
    // The screen, the picture of set 5 with its first animation and the rows come with it.
    EXPECT_TRUE(screen.IsOpen());
    EXPECT_EQ(screen.GetPage(), kNoPage);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(popup->GetCurrentSet(), 5);
    EXPECT_TRUE(popup->IsRunning(1));
    EXPECT_TRUE(menu->IsPopupOwned());
    // (800 - 425) / 2 is 187 in integers, so the picture is expected at 10 + 187 - 12 = 185, 12
    // pixels left of the centred parchment.
    EXPECT_EQ(popup->GetX(), 10 + (800 - 425) / 2 - 12);
    Frames(5, now);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    // Button 0 supplies the size for all three rows. Rows are one and a half button heights apart,
    // with the half rounded down: a height of 25 would give a step of 25 + 12 = 37.
    const int32_t bw = menu->GetButton(0).GetWidth(), bh = menu->GetButton(0).GetHeight();
    for (int32_t i = 0; i < 3; ++i) {
        CQuorlenButton& b = menu->GetButton(i);
        EXPECT_TRUE(b.IsVisible()) << i;
        EXPECT_TRUE(b.IsEnabled()) << i;
        // FindChild gives a negative index for a drawable the hub does not hold. Open buttons must
        // be registered there, and after closing the same lookup has to fail.
        EXPECT_GE(hub.FindChild(&b), 0) << i;
        EXPECT_EQ(b.GetX(), menu->GetX() + (200 - bw) / 2) << i;
        EXPECT_EQ(b.GetY(), menu->GetFirstRowY() + i * (bh + bh / 2)) << i;
    }

    // Choosing a page shows it once and hands the picture's lower part to the text.
    Click(menu->GetButton(1));
    Frames(1, now);
    EXPECT_EQ(screen.GetPage(), 1);
    EXPECT_EQ(menu->GetActiveButton(), 1);
    EXPECT_FALSE(menu->IsPopupOwned());
    EXPECT_EQ(popup->GetPictureOnly(), 0);
    // Another button becomes the only checked one; the active one clicked again changes nothing.
    Click(menu->GetButton(2));
    Frames(1, now);
    EXPECT_EQ(screen.GetPage(), 2);
    EXPECT_FALSE(menu->GetButton(1).IsChecked());
    EXPECT_TRUE(menu->GetButton(2).IsChecked());

    // Showing it again while open keeps the page.
    menu->Show(0);
    Frames(1, now);
    EXPECT_EQ(screen.GetPage(), 2);

    // The screen's close button rolls the menu out and takes the picture away.
    Click(screen.GetCloseButton());
    Frames(6, now);
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_EQ(menu->GetMenuState(), kMenuClosed);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_LT(hub.FindChild(&menu->GetButton(0)), 0);
    // The screen is a local object, so the global pointer must not outlive it: Frames in a later
    // test would call through it.
    g_pMarketHallParchment = nullptr;
}

TEST_F(BuildingMenusTest, ButtonsFollowTheAreaAtEveryDisplaySize) {
    CMarketHallParchment screen;
    screen.Load("./scripts/BuildingParchment.ini", 0);
    screen.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    g_pMarketHallParchment = &screen;
    auto menu = MakeMenu<CSideMenu_MarketHall>();
    struct Case {
        int32_t x, y, width;
    };
    // The menu itself is not moved here, only the base position changes. The expected X is
    // therefore worked out from GetOrigin, and Relayout has to pick up the new origin and width by
    // itself.
    for (const Case& c : {Case{544, 40, 256}, Case{1664, 60, 256}, Case{1024, 32, 200}}) {
        CMenuBase::SetBasePosition(c.x, c.y, c.width);
        menu->SetSize(c.width, 500, 0);
        menu->Relayout();
        const Point3 o = CMenuBase::GetOrigin();
        const int32_t bw = menu->GetButton(0).GetWidth();
        EXPECT_EQ(menu->GetButton(0).GetX(), o.x + (c.width - bw) / 2) << c.x;
        EXPECT_EQ(menu->GetButton(2).GetY(), menu->GetButton(1).GetY() + menu->GetRowStep()) << c.x;
    }
    // The screen over a view lower than itself starts at the view's top, below the hub's bar.
    view.CDrawable::SetPosition(Point3{0, 40, 0});
    view.SetSize(544, 460, 0);
    const Point3 p = CBuildingScreen::CentreOnView(kBuildingScreenWidth, kBuildingScreenHeight);
    EXPECT_EQ(p.x, (544 - 425) / 2);
    EXPECT_EQ(p.y, 40);
    view.SetSize(1024, 700, 0);
    EXPECT_EQ(CBuildingScreen::CentreOnView(kBuildingScreenWidth, kBuildingScreenHeight).x, 299);
    g_pMarketHallParchment = nullptr;
}

TEST_F(BuildingMenusTest, TheKontorMenuWaitsForItsOfficeAndOffersMoveOnlyInTheLeague) {
    CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
    ASSERT_NE(k, nullptr);
    k->constructionDaysLeft = 3;
    CKontorParchment screen;
    screen.Load("./scripts/BuildingParchment.ini", 0);
    screen.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    g_pKontorParchment = &screen;
    auto menu = MakeMenu<CSideMenu_Kontor>();
    menu->InvalidateLayout();
    menu->Show(0);
    uint32_t now = 0;
    Frames(5, now);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    EXPECT_TRUE(menu->IsUnderConstruction());
    EXPECT_EQ(menu->GetRemainingDays(), 3);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_FALSE(menu->GetButton(i).IsVisible()) << i;

    // Finished while open: the buttons appear unchecked; "Move" only in a Hanseatic town.
    k->constructionDaysLeft = 0;
    Frames(1, now);
    EXPECT_FALSE(menu->IsUnderConstruction());
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_TRUE(menu->GetButton(i).IsVisible()) << i;
    EXPECT_FALSE(menu->GetButton(6).IsEnabled());
    g_World.towns[kTown].flags |= TOWN_HANSEATIC;
    // Called directly so that the new town flag is read at once, without running a frame.
    menu->SetButtonStates(false);
    EXPECT_TRUE(menu->GetButton(6).IsEnabled());

    // Stock page; closing the screen closes the menu too.
    Click(menu->GetButton(1));
    Frames(1, now);
    EXPECT_EQ(screen.GetPage(), 1);
    // Closes the screen from code and not by its button. The menu has to see this in its following
    // frames and roll itself out.
    screen.Close();
    Frames(6, now);
    EXPECT_EQ(menu->GetMenuState(), kMenuClosed);
    g_pKontorParchment = nullptr;
}

TEST_F(BuildingMenusTest, TheHouseMenuSetsTheRentLevelThroughItsCommand) {
    CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
    ASSERT_NE(k, nullptr);
    CTown& town = g_World.towns[kTown];
    // One finished half-timbered house of the player at (20, 30).
    const uint16_t e = town.AllocBuildingEntry();
    ASSERT_NE(e, 0xFFFF);
    BuildingEntry& b = town.buildings[e];
    b.x = 20;
    b.y = 30;
    b.owner = 0;
    // Type 27 belongs to house kind 2, which is why tenants, places and rent level are all written
    // at index 2.
    b.type = 27;
    b.work = 0;
    b.next = 0xFFFF;
    k->firstHouse = e;
    k->tenants[2] = 100;
    k->housePlaces[2] = 280;
    k->rentLevel[2] = 2;
    auto menu = MakeMenu<CSideMenu_Dwelling>();
    // The cell is packed into one number, x in the low 16 bits and y in the high 16: 20 | (30 <<
    // 16) = 0x001E0014.
    menu->Show(20u | (30u << 16));
    uint32_t now = 0;
    Frames(5, now);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    EXPECT_EQ(menu->GetOwner(), 0);
    EXPECT_FALSE(menu->IsUnderConstruction());
    EXPECT_EQ(menu->GetOwnerHouses(2), 1);
    EXPECT_EQ(menu->GetRentLevel(), 2);
    ASSERT_TRUE(menu->GetPlus().IsVisible());

    Click(menu->GetPlus());
    Frames(1, now);
    // The command is only read here, not run. It carries the new level 3 itself and not a step of
    // +1.
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_KONTOR_AUTO_TRADE));
    EXPECT_EQ(posted[0].params[2], 3u);
    EXPECT_EQ(posted[0].params[3], 2u);
    // The shown level follows once the command ran.
    EXPECT_EQ(menu->GetRentLevel(), 2);
    // Runs the copy, then drops the queued original so that it cannot be taken for a later post.
    posted[0].Execute();
    ClearOutgoing();
    Frames(1, now);
    EXPECT_EQ(menu->GetRentLevel(), 3);

    // At the ends the buttons stop.
    struct Case {
        uint8_t level;
        bool minus, plus;
    };
    // Rent levels run from 0 to 4. The level is written straight into the office, and one frame is
    // enough for the buttons to follow.
    for (const Case& c : {Case{0, false, true}, Case{4, true, false}, Case{2, true, true}}) {
        k->rentLevel[2] = c.level;
        Frames(1, now);
        EXPECT_EQ(menu->GetMinus().IsEnabled(), c.minus) << int(c.level);
        EXPECT_EQ(menu->GetPlus().IsEnabled(), c.plus) << int(c.level);
    }
}

TEST_F(BuildingMenusTest, AFilmStepsOnItsClockAndStopsOrLoops) {
    CInteriorAnimation film;
    ASSERT_EQ(film.GetKindCount(), 19);
    ASSERT_EQ(film.GetFrameCount(0), 6);
    CMarketHallParchment screen;
    screen.SetPosition(100, 50, 0);
    screen.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    // The clock is set before Select because the film's timer starts from it.
    At(0);
    film.Select(0, screen);
    EXPECT_EQ(film.GetCurrentKind(), 0);
    // 425 / 2 is 212 in integers, so X is 100 + 212 - 109 = 203.
    EXPECT_EQ(film.GetX(), 100 + 425 / 2 - 109);
    EXPECT_EQ(film.GetY(), 50 + 55);
    // The bitmaps are not in this folder: no frame counts as loaded and none is drawn.
    film.LoadFrames(0);
    EXPECT_EQ(film.GetLoadedCount(), 0);
    film.Draw();
    const uint32_t t = film.GetFrameTime(0);
    uint32_t now = 0;
    // Each step comes one millisecond after the frame time has run out, so it moves one frame at
    // most. Five of the eight steps lead from frame 0 to 5 and the other three must stay there.
    // The film advances although no bitmap is loaded.
    for (int i = 0; i < 8; ++i) {
        now += t + 1;
        At(now);
        film.Step(0, false, false);
    }
    // Without loop and ping-pong the sequence stops on its last frame.
    EXPECT_EQ(film.GetCurrentFrame(), 5);
    now += t + 1;
    At(now);
    film.Step(0, true, false);
    EXPECT_EQ(film.GetCurrentFrame(), 0);
    // Selecting the kind shown again only restarts the timer.
    film.Select(0, screen);
    EXPECT_EQ(film.GetCurrentFrame(), 0);
    // Ping-pong turns at the last frame.
    for (int i = 0; i < 6; ++i) {
        now += t + 1;
        At(now);
        film.Step(0, false, true);
    }
    EXPECT_EQ(film.GetCurrentFrame(), 4);
    // Valid kinds are 0 to 18. A kind outside them is ignored and the film keeps the one it has.
    film.Select(25, screen);
    EXPECT_EQ(film.GetCurrentKind(), 0);
}

} // namespace
