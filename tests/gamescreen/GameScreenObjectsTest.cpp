/*
 * Checks the life of the objects around the hub: creation sets a large group of globals, the hub
 * works with them, and DestroyObjects clears them again. SetUp makes a bare hub and a small layout
 * file; a test then calls CreateGameObjects, or StartGame to have the hub on the screen stack with
 * a town shown as well. From there the tests drive the hub through FrameStep, OnKey and the
 * notices, and read the result from the globals, the stack and the frame clock. Tests that start
 * several games take the hub off the stack and destroy its objects before the next round.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScreenTestSupport.h"
#include "app/AnimationPopup.h"
#include "app/GameEndScreen.h"
#include "app/InteriorAnimation.h"
#include "app/VideoParchment.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BankParchment.h"
#include "buildings/BathHouseParchment.h"
#include "buildings/CelebrationDialog.h"
#include "buildings/ChapelDialog.h"
#include "buildings/ChurchParchment.h"
#include "buildings/ExpeditionParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/HospitalDialog.h"
#include "buildings/KontorParchment.h"
#include "buildings/LandTradeParchment.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/MintDialog.h"
#include "buildings/RivalKontorDialog.h"
#include "buildings/SchoolDialog.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/SmithyParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/TownGateParchment.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownInfoDialog.h"
#include "buildings/WellDialog.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/WindowNotices.h"
#include "gamescreen/CitizenStatsParchment.h"
#include "gamescreen/CreateConvoyParchment.h"
#include "gamescreen/CrewTransferParchment.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/ShipNamingDialog.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/BattleTable.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Bank.h"
#include "sidemenus/SideMenu_BathHouse.h"
#include "sidemenus/SideMenu_Build.h"
#include "sidemenus/SideMenu_Business.h"
#include "sidemenus/SideMenu_Church.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "sidemenus/SideMenu_Guild.h"
#include "sidemenus/SideMenu_Infos.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "sidemenus/SideMenu_Ship.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "sidemenus/SideMenu_Smithy.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "sidemenus/SideMenu_TownGate.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "sidemenus/SideMenu_Warehouse.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "world/MerchantWorldSupport.h"

namespace {

// The in-game globals by name, read afresh each time.
struct GlobalEntry {
    const char* name;
    // A function and not a stored pointer, because the table is built once while the globals
    // change with each game. Returning const void* lets globals of unrelated types share one
    // table.
    const void* (*get)();
};

// Turns HUB_GLOBAL(g_pSeaMap) into the pair "g_pSeaMap" and a lambda returning g_pSeaMap. The
// lambda captures nothing, which is what lets it convert to the plain function pointer in
// GlobalEntry.
#define HUB_GLOBAL(g)                                                                                        \
    GlobalEntry {                                                                                            \
#g, []() -> const void* { return g; }                                                                \
    }
// A global is covered by the set and cleared checks only if it has an entry here, so a new in-game
// object needs a line of its own.
const GlobalEntry kGlobals[] = {
    HUB_GLOBAL(g_pLightningView),
    HUB_GLOBAL(g_pSeaMap),
    HUB_GLOBAL(g_pTownMap),
    HUB_GLOBAL(g_pDialogParchment),
    HUB_GLOBAL(g_pAutoTradeParchment),
    HUB_GLOBAL(g_pTradeParchment),
    HUB_GLOBAL(g_pCreateConvoyParchment),
    HUB_GLOBAL(g_pCrewTransferParchment),
    HUB_GLOBAL(g_pCitizenStatsParchment),
    HUB_GLOBAL(g_pShipList),
    HUB_GLOBAL(g_pNavMap),
    HUB_GLOBAL(g_pShipOverviewScreen),
    HUB_GLOBAL(g_pClose2DOffs),
    HUB_GLOBAL(g_pSideMenu_Build),
    HUB_GLOBAL(g_pSideMenu_Shipyard),
    HUB_GLOBAL(g_pSideMenu_Dwelling),
    HUB_GLOBAL(g_pSideMenu_Kontor),
    HUB_GLOBAL(g_pSideMenu_Business),
    HUB_GLOBAL(g_pSideMenu_MarketHall),
    HUB_GLOBAL(g_pSideMenu_Tavern),
    HUB_GLOBAL(g_pSideMenu_Guild),
    HUB_GLOBAL(g_pSideMenu_Bank),
    HUB_GLOBAL(g_pSideMenu_TownHall),
    HUB_GLOBAL(g_pSideMenu_BathHouse),
    HUB_GLOBAL(g_pSideMenu_Smithy),
    HUB_GLOBAL(g_pSideMenu_Church),
    HUB_GLOBAL(g_pSideMenu_TownGate),
    HUB_GLOBAL(g_pSideMenu_LandTrade),
    HUB_GLOBAL(g_pSideMenuShip),
    HUB_GLOBAL(g_pSideMenu_Warehouse),
    HUB_GLOBAL(g_pShipyardParchment),
    HUB_GLOBAL(g_pChurchParchment),
    HUB_GLOBAL(g_pTavernParchment),
    HUB_GLOBAL(g_pRivalKontorDialog),
    HUB_GLOBAL(g_pMarketHallParchment),
    HUB_GLOBAL(g_pKontorParchment),
    HUB_GLOBAL(g_pBankParchment),
    HUB_GLOBAL(g_pExpeditionParchment),
    HUB_GLOBAL(g_pGuildParchment),
    HUB_GLOBAL(g_pTownHallParchment),
    HUB_GLOBAL(g_pBathHouseParchment),
    HUB_GLOBAL(g_pSmithyParchment),
    HUB_GLOBAL(g_pArsenalDialog),
    HUB_GLOBAL(g_pTownInfoDialog),
    HUB_GLOBAL(g_pTownGateParchment),
    HUB_GLOBAL(g_pLandTradeParchment),
    HUB_GLOBAL(g_pCelebrationDialog),
    HUB_GLOBAL(g_pHospitalDialog),
    HUB_GLOBAL(g_pWellDialog),
    HUB_GLOBAL(g_pShipNamingDialog),
    HUB_GLOBAL(g_pSchoolDialog),
    HUB_GLOBAL(g_pChapelDialog),
    HUB_GLOBAL(g_pMintDialog),
    HUB_GLOBAL(g_pAnimationPopup),
    HUB_GLOBAL(g_pVideoParchment),
    HUB_GLOBAL(g_pInteriorAnimation),
};
#undef HUB_GLOBAL

// Delivers posted key presses to the key table, as the main window does.
class KeyWindow : public CWnd {
public:
    // The key code is cut to its low byte before it goes to the key table, and the base still gets
    // the whole message afterwards.
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message == WM_KEYDOWN) KeyPressed(static_cast<int32_t>(w & 0xff));
        return CWnd::WindowProc(message, w, l);
    }
};

class GameScreenObjectsTest : public ScreenSystemTest {
protected:
    // Makes the hub but not its objects, so that a test can first look at the empty state or write
    // further layout files before calling CreateGameObjects.
    void SetUp() override {
        ScreenSystemTest::SetUp();
        SetUpMerchantWorld(4);
        merchant = g_World.AddMerchant(0, 0, 0, 0);
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_Session.localPlayerId = 0;
        g_Session.localMerchantIndex = merchant;
        g_GameSettings = GameSettings{};
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_TextInputActive = false;
        // The same path is handed to CreateGameObjects later, so the file has to be in place
        // before a test creates anything.
        TempDir::Write("scripts/screengame.ini", "[Gamescreen0]\nMoneyUpdateMS=50\nTopFontID=0\n"
                                                 "TownMapSize=120 90\n[SCREEN0]\nSize=800 600\n");
        hub = new CGameScreen();
        // CreateGameObjects is not handed a hub, yet the tests look for its results on this one;
        // the global is therefore set before any test body runs.
        g_pGameScreen = hub;
    }
    void TearDown() override {
        delete hub;
        g_pGameScreen = nullptr;
        // The game end test allocates this screen. Where it is null the delete does nothing.
        delete g_pGameEndScreen;
        g_pGameEndScreen = nullptr;
        g_Session.Reset();
        ResetSeaNavigation();
        ResetParchments();
        ScreenSystemTest::TearDown();
    }
    // The hub on the screen stack as during a game, its objects created.
    void StartGame() {
        // A second call in the same test needs the first undone: RemoveScreen, then
        // DestroyObjects, as the looping tests do at the end of each round.
        ASSERT_TRUE(CreateGameObjects("./scripts/screengame.ini", 0));
        g_ScreenList.PushScreen(hub);
        hub->ShowTown(0);
    }
    // Names the globals that are set, or with false those that are null. An empty answer to
    // Globals(false) thus means that every listed global is set, and comparing with an empty list
    // makes a failure print the names that are wrong.
    static std::vector<std::string> Globals(bool set) {
        std::vector<std::string> names;
        for (const GlobalEntry& g : kGlobals)
            if ((g.get() != nullptr) == set) names.push_back(g.name);
        return names;
    }
    // Looks through the whole stack and not just at the active screen, comparing addresses only.
    static bool OnStack(CScreen* screen) {
        for (int32_t i = 0; i < g_ScreenList.GetScreenCount(); ++i)
            if (g_ScreenList.GetScreen(i) == screen) return true;
        return false;
    }

    // Owned by the fixture from SetUp to TearDown. Tests destroy the hub's objects, not the hub
    // itself, which is why it can serve several rounds.
    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

TEST_F(GameScreenObjectsTest, EveryGlobalIsSetDuringAGameAndClearedAfterIt) {
    // Starting from all null is what gives the later checks their meaning: a pointer left from an
    // earlier game would pass as set.
    ASSERT_EQ(Globals(true), std::vector<std::string>{});
    // Repeated games start from scratch each time; the sanitizer build checks that nothing leaks.
    for (int round = 0; round < 3; ++round) {
        CreateGameObjects("./scripts/screengame.ini", 0);
        EXPECT_EQ(Globals(false), std::vector<std::string>{}) << "round " << round;
        // The messages menu has no entry in kGlobals, so it is looked at here, together with the
        // letter settings it must hold.
        EXPECT_NE(g_pSideMenuInfos->GetLetterSettings(), nullptr);
        ASSERT_TRUE(hub->DestroyObjects());
        EXPECT_EQ(Globals(true), std::vector<std::string>{}) << "round " << round;
        // State that the table does not cover has to go as well: the hub's children, the sea
        // navigation, open parchments and the current side menu.
        EXPECT_EQ(hub->GetChildCount(), 0);
        EXPECT_EQ(g_SeaNavigation, nullptr);
        EXPECT_FALSE(CParchmentBase::IsAnyOpen());
        EXPECT_EQ(CMenuBase::GetCurrent(), nullptr);
    }
}

TEST_F(GameScreenObjectsTest, SideMenusFillTheAreaAndTheShipMenuStartsCurrent) {
    // Written ahead of CreateGameObjects, so that the file is there while the menus are being
    // made.
    TempDir::Write("scripts/sidemenu.ini", "[SIDEMENU_STATISTIK]\nHeadlFont=2\n");
    ASSERT_TRUE(CreateGameObjects("./scripts/screengame.ini", 0));
    C2DAnimation& hbar = hub->GetFramePiece(kHorizontalRechtsBalken);
    C2DAnimation& vbar = hub->GetFramePiece(kVertikalRechtsBalken);
    const std::vector<CMenuBase*> menus = HubSideMenus();
    // Fifteen building menus, build, ship, messages and statistics.
    ASSERT_EQ(menus.size(), 19u);
    // The menu area starts below the horizontal bar and the strip under it, and reaches down to
    // the lower end of the vertical bar.
    const int32_t top = hbar.GetY() + hbar.GetHeight() + CMenuBase::GetStripHeight();
    for (CMenuBase* m : menus) {
        EXPECT_EQ(m->GetX(), hbar.GetX());
        EXPECT_EQ(m->GetY(), top);
        EXPECT_EQ(m->GetWidth(), hbar.GetWidth());
        // With the bar ending at 600 and the area starting at 250 the height is 350; if the bar
        // ended at 200 the difference would be -50, and the height is held at 0.
        EXPECT_EQ(m->GetHeight(), std::max(0, vbar.GetY() + vbar.GetHeight() - top));
        EXPECT_GE(hub->FindChild(m), 0);
    }
    EXPECT_EQ(CMenuBase::GetCurrent(), g_pSideMenuShip);
    EXPECT_TRUE(g_pSideMenuShip->IsVisible());
    // The building menus carry their page buttons with their captions.
    EXPECT_EQ(g_pSideMenu_TownGate->GetButtonCount(), 8);
    EXPECT_STREQ(g_pSideMenu_Kontor->GetButton(6).GetTextPtr(), "Move");
    EXPECT_EQ(g_pSideMenu_Kontor->GetButton(0).GetType(), kButtonCheck);
    // The warehouse menu has no page buttons: it shows its own lines only.
    EXPECT_EQ(dynamic_cast<CBuildingSideMenu*>(static_cast<CMenuBase*>(g_pSideMenu_Warehouse)), nullptr);
    EXPECT_FALSE(g_pSideMenu_Warehouse->GetDemolish().IsVisible());

    // A later display mode moves the area; every menu follows it.
    hbar.SetPosition(hbar.GetX(), hbar.GetY() + 20, 0);
    hub->ArrangeForResolution();
    // The bar's place is read again after the arranging, so the check compares the menus with
    // where the bar stands now.
    for (CMenuBase* m : HubSideMenus())
        EXPECT_EQ(m->GetY(), hbar.GetY() + hbar.GetHeight() + CMenuBase::GetStripHeight());
}

TEST_F(GameScreenObjectsTest, BuildingScreensAreSizedAndHiddenAsCreated) {
    ASSERT_TRUE(CreateGameObjects("./scripts/screengame.ini", 0));
    struct Case {
        const char* name;
        CBuildingScreen* screen;
        // The drawable's own flag straight after creation. True does not mean that the player sees
        // the screen, since none of these is a child of the hub yet.
        bool visible;
    };
    const Case cases[] = {
        {"shipyard", g_pShipyardParchment, false},   {"church", g_pChurchParchment, false},
        {"tavern", g_pTavernParchment, false},       {"market hall", g_pMarketHallParchment, false},
        {"kontor", g_pKontorParchment, false},       {"bank", g_pBankParchment, false},
        {"guild", g_pGuildParchment, true},          {"town hall", g_pTownHallParchment, true},
        {"bath house", g_pBathHouseParchment, true}, {"smithy", g_pSmithyParchment, true},
        {"town gate", g_pTownGateParchment, true},   {"land trade", g_pLandTradeParchment, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.screen->GetWidth(), kBuildingScreenWidth) << c.name;
        EXPECT_EQ(c.screen->GetHeight(), kBuildingScreenHeight) << c.name;
        EXPECT_EQ(c.screen->IsVisible(), c.visible) << c.name;
        EXPECT_EQ(c.screen->GetPage(), kNoPage) << c.name;
        // Answers the base's class name.
        EXPECT_STREQ(c.screen->GetClassName(), "CParchmentBase") << c.name;
        // None is on the hub before its side menu opens it.
        EXPECT_LT(hub->FindChild(c.screen), 0) << c.name;
    }
    EXPECT_FALSE(g_pExpeditionParchment->IsVisible());
    // The casts bring four dialog types to their common base, as a braced list needs a single
    // element type.
    for (CInfoDialog* d :
         {static_cast<CInfoDialog*>(g_pArsenalDialog), static_cast<CInfoDialog*>(g_pWellDialog),
          static_cast<CInfoDialog*>(g_pMintDialog), static_cast<CInfoDialog*>(g_pTownInfoDialog)})
        EXPECT_FALSE(d->IsVisible());
    // Unlike the building screens, the popup and the video window are children of the hub from the
    // start; the popup is kept out of sight by its visible flag alone.
    EXPECT_GE(hub->FindChild(g_pAnimationPopup), 0);
    EXPECT_FALSE(g_pAnimationPopup->IsVisible());
    EXPECT_EQ(g_pAnimationPopup->GetWidth(), kPopupWidth);
    EXPECT_GE(hub->FindChild(g_pVideoParchment), 0);
    EXPECT_EQ(g_pVideoParchment->GetHeight(), kVideoHeight);
    EXPECT_FALSE(g_pVideoParchment->CanClose());
}

TEST_F(GameScreenObjectsTest, BuildingScreenOpensCentredAndClosesTheSideMenu) {
    StartGame();
    // The view is given an offset and a size of its own, so that centring in the view can be told
    // from centring on the 800 by 600 display.
    g_pLightningView->SetPosition(0, 40, 0);
    g_pLightningView->SetSize(1024, 700, 0);
    // StartGame showed town 0. Entering town 2 here shows that the screen takes its town from the
    // view when it opens.
    g_pLightningView->EnterTown(2, true, false, true, false);
    CBuildingScreen& screen = *g_pMarketHallParchment;
    screen.Open();
    // 1024 - 425 is 599, and halving it as an integer gives 299. The view starts at x 0, so
    // nothing is added.
    EXPECT_EQ(screen.GetX(), (1024 - 425) / 2);
    // 700 - 510 leaves 190, half of it is 95, and with the view's top at 40 the screen opens at y
    // 135.
    EXPECT_EQ(screen.GetY(), 40 + (700 - 510) / 2);
    EXPECT_EQ(screen.GetTown(), 2);
    EXPECT_EQ(screen.GetPage(), kNoPage);
    EXPECT_TRUE(screen.IsOpen());
    EXPECT_GE(hub->FindChild(&screen.GetCloseButton()), 0);
    // A page is chosen so that finding kNoPage after the closing proves a reset and not merely the
    // starting value.
    screen.ShowPage(1);
    EXPECT_EQ(screen.GetPage(), 1);

    // Closing it by force (as every opened menu does) takes it and its button off the hub.
    CParchmentBase::CloseAll(true);
    // The object itself outlives the closing, so the reference stays good: the screen only leaves
    // the hub, hidden and without a page.
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_FALSE(screen.IsVisible());
    EXPECT_EQ(screen.GetPage(), kNoPage);
    EXPECT_LT(hub->FindChild(&screen), 0);
    EXPECT_LT(hub->FindChild(&screen.GetCloseButton()), 0);
}

TEST_F(GameScreenObjectsTest, FastForwardRunsTheOverviewInPlaceOfTheHub) {
    struct Case {
        bool navMapShown;
    };
    // Both cases are needed: the sea chart must be redrawn in full after the overview if it was on
    // show, and must be left alone if it was not.
    for (const Case c : {Case{false}, Case{true}}) {
        StartGame();
        g_pLightningView->SetSize(600, 400, 0);
        hub->PostWrappedNews("old news");
        ASSERT_EQ(hub->GetEventNews().GetCount(), 1);
        g_pNavMap->SetVisible(c.navMapShown);
        // Cleared beforehand, so that a set flag after the frame can only come from FrameStep.
        g_pNavMap->SetFullRefresh(false);
        g_Session.timeMode = TIME_FLOW_FAST;
        // The overview ends at the first frame in which Escape is down.
        g_KeyTable[VK_ESCAPE] = 3;
        const uint32_t before = static_cast<uint32_t>(g_FrameClock.frameTotal);

        // The whole overview runs inside this one call. The result -1 means that the game goes on,
        // as against the -3 for leaving in the game end test.
        EXPECT_EQ(hub->FrameStep(), -1);
        // The overview ran its frames on the clock, then gave the stack back to the hub.
        EXPECT_GT(static_cast<uint32_t>(g_FrameClock.frameTotal), before);
        EXPECT_EQ(g_ScreenList.GetActiveScreen(), hub);
        EXPECT_FALSE(OnStack(g_pShipOverviewScreen));
        EXPECT_FALSE(g_pShipOverviewScreen->IsVisible());
        // The news posted before the overview is gone after it, while a frame at normal speed
        // keeps it, as the next test shows.
        EXPECT_EQ(hub->GetEventNews().GetCount(), 0);
        EXPECT_EQ(g_pNavMap->IsFullRefresh(), c.navMapShown);

        // Back to normal before the objects go, so that the fast mode does not reach into the next
        // round.
        g_Session.timeMode = TIME_FLOW_NORMAL;
        g_ScreenList.RemoveScreen(hub);
        hub->DestroyObjects();
    }
}

TEST_F(GameScreenObjectsTest, NormalTimeFlowLeavesTheHubOnTop) {
    StartGame();
    g_pLightningView->SetSize(600, 400, 0);
    hub->PostWrappedNews("stays");
    const uint32_t before = static_cast<uint32_t>(g_FrameClock.frameTotal);
    EXPECT_EQ(hub->FrameStep(), -1);
    // FrameStep does not move the clock by itself. That is why a clock that has advanced can serve
    // elsewhere as the sign that another screen ran its own frames.
    EXPECT_EQ(static_cast<uint32_t>(g_FrameClock.frameTotal), before);
    EXPECT_EQ(hub->GetEventNews().GetCount(), 1);
    g_ScreenList.RemoveScreen(hub);
}

TEST_F(GameScreenObjectsTest, WorldEventNoticesReachTheHubsWindows) {
    StartGame();
    g_pLightningView->SetSize(600, 400, 0);
    CWindowNotices notices;
    notices.AddEventNews("The port of Lubeck is frozen.");
    EXPECT_EQ(hub->GetEventNews().GetCount(), 1);
    // An event video shows in the video window at once; kinds it does not know are dropped.
    g_GameSettings.options[7] = 1;
    notices.EventVideo(18, 2, 0);
    notices.EventVideo(200, 2, 0);
    EXPECT_TRUE(g_pVideoParchment->IsShown());
    // Still 18: the unknown kind 200 neither replaced the film on show nor, as the count further
    // down confirms, joined the queue.
    EXPECT_EQ(g_pVideoParchment->GetKind(), 18);
    // The end of the game waits behind the film on show, and its window hands the player's
    // choice to the hub: closed without one, the game goes on after the end screen.
    notices.EventVideo(15, 2, 0);
    notices.GameEnded(true, 2);
    EXPECT_FALSE(hub->IsGameEndPending());
    // The one entry is film 15. The call to GameEnded adds none of its own, and the end becomes
    // pending only once the window of film 15 is closed.
    EXPECT_EQ(g_pVideoParchment->GetQueuedCount(), 1u);
    // Closing film 18 and starting the next are two steps. The end must still not be pending while
    // film 15 is showing.
    g_pVideoParchment->Close();
    g_pVideoParchment->PlayQueued();
    EXPECT_EQ(g_pVideoParchment->GetKind(), 15);
    EXPECT_FALSE(hub->IsGameEndPending());
    g_pVideoParchment->Close();
    EXPECT_TRUE(hub->IsGameEndPending());
    hub->RequestGameEnd(false, 0, false, false);
    g_ScreenList.RemoveScreen(hub);
    hub->DestroyObjects();
}

TEST_F(GameScreenObjectsTest, EscapeClosesTheEventWindowLikeOtherNewsWindows) {
    StartGame();
    g_pLightningView->SetSize(600, 400, 0);
    g_GameSettings.options[7] = 1;
    CWindowNotices notices;
    // A pirate's raid shows its picture in the event window.
    notices.EventVideo(20, 3, 0);
    ASSERT_TRUE(g_pVideoParchment->IsShown());
    ASSERT_FALSE(g_pVideoParchment->IsPlaying());
    // A parchment opened over it goes first; the event window stays.
    struct PlainParchment : CParchmentBase {
        // Empty overrides are enough, as only opening and closing matter here. The object lives on
        // the test's stack, so it has to be closed before the test ends; the first Escape sees to
        // that.
        bool Load(const char*, int32_t) override { return true; }
        bool Save(const char*) override { return true; }
        void Clip() override {}
    } over;
    over.Open();
    hub->OnKey(VK_ESCAPE, 0, 0);
    EXPECT_FALSE(over.IsOpen());
    EXPECT_TRUE(g_pVideoParchment->IsShown());
    // Checked after each press, because one Escape must do one thing: the first closes the
    // parchment, the second the event window, and the third asks for the options.
    EXPECT_FALSE(hub->IsOptionsRequested());
    // Then the event window itself closes, without asking for the options.
    hub->OnKey(VK_ESCAPE, 0, 0);
    EXPECT_FALSE(g_pVideoParchment->IsShown());
    EXPECT_FALSE(CParchmentBase::IsAnyOpen());
    EXPECT_FALSE(hub->IsOptionsRequested());
    // With nothing open, Escape asks for the options again.
    hub->OnKey(VK_ESCAPE, 0, 0);
    EXPECT_TRUE(hub->IsOptionsRequested());
    // Still, closing all parchments on the game's behalf leaves the event window alone.
    notices.EventVideo(20, 3, 0);
    ASSERT_TRUE(g_pVideoParchment->IsShown());
    // Without force the call reports false and passes over the event window, so the window is
    // closed through its own Close before the objects are destroyed.
    EXPECT_FALSE(CParchmentBase::CloseAll(false));
    EXPECT_TRUE(g_pVideoParchment->IsShown());
    g_pVideoParchment->Close();
    g_ScreenList.RemoveScreen(hub);
    hub->DestroyObjects();
}

TEST_F(GameScreenObjectsTest, GameEndRunsTheEndScreenAndLeavesOnlyWhenAsked) {
    // One end screen serves all three cases, since DestroyObjects does not touch it; TearDown
    // deletes it.
    g_pGameEndScreen = new CGameEndScreen();
    // Declared outside the loop because posted messages keep its address until the end screen's
    // run delivers them.
    KeyWindow window;
    struct Case {
        bool leave, cont;
        // What FrameStep must return: -3 to leave the game, -1 to go on.
        int32_t result;
    };
    // Leaving and continuing both show the end screen and differ in the result. With neither
    // chosen the request is dropped without showing it, and the game goes on.
    const Case cases[] = {{true, false, -3}, {false, true, -1}, {false, false, -1}};
    for (const Case& c : cases) {
        StartGame();
        hub->RequestGameEnd(true, 2, c.leave, c.cont);
        // The end screen takes its key after the hub has cleared the key table.
        if (c.leave || c.cont) PostMessage(&window, WM_KEYDOWN, VK_ESCAPE, 1);
        const uint32_t before = static_cast<uint32_t>(g_FrameClock.frameTotal);

        EXPECT_EQ(hub->FrameStep(), c.result) << c.leave << c.cont;
        const bool ran = c.leave || c.cont;
        // The clock must have moved exactly when the end screen ran, so the third case also proves
        // that it was skipped.
        EXPECT_EQ(static_cast<uint32_t>(g_FrameClock.frameTotal) > before, ran);
        // The request is used up in all three cases, even where no end screen was shown; otherwise
        // the following frame would take it up again.
        EXPECT_FALSE(hub->IsGameEndPending());
        EXPECT_EQ(g_ScreenList.GetActiveScreen(), hub);
        EXPECT_FALSE(OnStack(g_pGameEndScreen));
        // A following frame does not show the end again.
        EXPECT_EQ(hub->FrameStep(), -1);

        // The hub leaves the stack before its objects go, so that the next StartGame pushes it
        // once more onto a stack that no longer holds it.
        g_ScreenList.RemoveScreen(hub);
        hub->DestroyObjects();
    }
}

} // namespace
