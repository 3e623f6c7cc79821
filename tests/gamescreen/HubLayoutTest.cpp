// The hub at every display size a player can choose, with the project's own pictures: where the
// frame pieces go, that the side column has no hole, where the town view draws, and the pixels
// of a whole frame (nothing left of an earlier picture, texts that do not smear).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Bank.h"
#include "sidemenus/SideMenu_Build.h"
#include "sidemenus/SideMenu_Church.h"
#include "sidemenus/SideMenu_Guild.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "sidemenus/SideMenu_Smithy.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "world/MerchantWorldSupport.h"
#include "world/Kontor.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "gamescreen/ParchmentDrawing.h"
#include "support/FleetBuilders.h"
#include "support/LayoutCheck.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHubLayout = "./scripts/screengame.ini";

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct DisplaySize {
    int32_t w, h;
};
const DisplaySize kSizes[] = {{800, 600},  {1024, 768},  {1280, 720},  {1280, 1024}, {1366, 768},
                              {1600, 900}, {1920, 1080}, {1920, 1200}, {2560, 1440}};

class HubLayoutTest : public ScreenSystemTest {
protected:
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
        const fs::path data = KORVADINE_DATA_DIR;
        fs::create_directories("scripts");
        for (const char* file : {"screengame.ini", "default.ini", "sidemenu.ini"})
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        for (CRynFont& f : g_Fonts)
            f.Free();
        delete hub;
        g_pGameScreen = nullptr;
        g_Session.Reset();
        g_GameSettings = GameSettings{};
        ResetParchments();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }

    // The hub's objects made with the scripts given beside the layout's own and every font
    // loaded, so that texts are measured as the program measures them.
    void CreateMeasuredHub(std::initializer_list<const char*> scripts) {
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : scripts)
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        fs::create_directory_symlink(data / "fonts", "fonts");
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].Load("./scripts/fonts.ini", i)) << i;
        ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
    }
    // Presses a tab of the ship menu as the pointer does and lets the menu take it.
    static void Press(CMenuBase& menu, CQuorlenButton& tab) {
        tab.MouseEnter(0);
        tab.ButtonDown(1);
        tab.OnMouseEvent(POINT{tab.GetX() + 3, tab.GetY() + 3}, kMouseLeftDown);
        tab.ButtonUp(-2);
        tab.OnMouseEvent(POINT{tab.GetX() + 3, tab.GetY() + 3}, kMouseLeftUp);
        for (int32_t i = 0; i < 3; ++i)
            menu.Update();
    }
    // The boxes of a menu's layout check: the menu, then each control shown, which must stand
    // inside it.
    struct MenuBoxes {
        // The menu itself stands on the w x h display.
        MenuBoxes(const CDrawable& menu, int32_t w, int32_t h)
            : area(LayoutRectOf(menu)), boxes{{"the menu", area}} {
            EXPECT_LE(area.right, w);
            EXPECT_LE(area.bottom, h);
        }
        void Add(const CDrawable& d, const std::string& name) {
            if (!d.IsVisible()) return;
            const RynRect r = LayoutRectOf(d);
            EXPECT_TRUE(LayoutContains(area, r)) << name << " at " << LayoutRect(r);
            boxes.push_back({name, r});
        }
        RynRect area;
        std::vector<LayoutBox> boxes;
    };
    // Rolls the side menus on until `menu` stands open.
    static void RollIn(CMenuBase& menu) {
        for (int32_t i = 0; i < 200 && menu.GetMenuState() != kMenuOpen; ++i) {
            g_FrameClock.frameTime += 20;
            if (CMenuBase* current = CMenuBase::GetCurrent()) current->Update();
        }
        ASSERT_EQ(menu.GetMenuState(), kMenuOpen);
    }

    static Rect Shown(const CDrawable& d) {
        const Point3 p = CGameScreen::ShownAt(d);
        return Rect{p.x, p.y, d.GetWidth(), d.GetHeight()};
    }
    // Every frame piece that is a child of the hub, copies included.
    std::vector<Rect> ShownPieces() {
        std::vector<Rect> pieces;
        for (int32_t i = 0; i < kHubFrameCount; ++i)
            if (hub->FindChild(&hub->GetFramePiece(i)) >= 0) pieces.push_back(Shown(hub->GetFramePiece(i)));
        for (int32_t i = 0; i < hub->GetFrameCopyCount(); ++i) {
            EXPECT_GE(hub->FindChild(&hub->GetFrameCopy(i)), 0);
            pieces.push_back(Shown(hub->GetFrameCopy(i)));
        }
        return pieces;
    }

    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

TEST_F(HubLayoutTest, EverySizeGetsACompleteFrame) {
    ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
    C2DAnimation& corner = hub->GetFramePiece(kObenRechts);
    C2DAnimation& vbar = hub->GetFramePiece(kVertikalRechtsBalken);
    ASSERT_GT(corner.GetWidth(), 0);
    ASSERT_GT(vbar.GetHeight(), 0);
    for (const DisplaySize& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        SetAppliedModeSize(s.w, s.h);
        hub->ArrangeForResolution();
        const HubLayout& layout = hub->GetLayout();
        const int32_t side = s.w - corner.GetWidth();
        EXPECT_EQ(layout.columnX, side);
        EXPECT_EQ(hub->GetX(), 0);
        EXPECT_EQ(hub->GetY(), 0);
        EXPECT_EQ(hub->GetWidth(), s.w);
        EXPECT_EQ(hub->GetHeight(), s.h);
        // The sizes the pieces were made for keep their own pieces.
        const int32_t own = s.w == 800 ? kObenLinks800 : s.w == 1024 ? kObenLinks1024 : kObenLinks1280;
        EXPECT_EQ(layout.topLeft, own);

        // Every piece shows on the display, none reaches past its right or top edge.
        const std::vector<Rect> pieces = ShownPieces();
        for (const Rect& r : pieces) {
            EXPECT_GT(r.w, 0);
            EXPECT_LE(r.x + r.w, s.w) << r.x << "," << r.y;
            EXPECT_GE(r.y, 0) << r.x << "," << r.y;
            EXPECT_LT(r.x, s.w) << r.x << "," << r.y;
            EXPECT_LT(r.y, s.h) << r.x << "," << r.y;
            EXPECT_GT(r.x + r.w, 0) << r.x << "," << r.y;
        }

        // The top bar runs from the left edge to the corner without a gap.
        const int32_t barHeight = hub->GetFramePiece(kObenLinks800).GetHeight();
        for (int32_t x = 0; x < side; ++x) {
            bool covered = false;
            for (const Rect& r : pieces)
                covered = covered || (r.y == 0 && r.h >= barHeight && r.Contains(x, 0));
            ASSERT_TRUE(covered) << "top bar open at x " << x;
        }

        // The side column, top to bottom: corner, bars, the map area inside its borders, the
        // side menus' strip and area, and the pieces below.
        std::vector<Rect> column = pieces;
        const Rect top = Shown(hub->GetFramePiece(kObererRandKarte));
        const Rect bottom = Shown(hub->GetFramePiece(kUntererRandKarte));
        column.push_back(Rect{top.x, top.y, top.w, bottom.y + bottom.h - top.y});
        column.push_back(Shown(g_MenuBase.strip));
        ASSERT_NE(g_pSideMenuShip, nullptr);
        column.push_back(Shown(*g_pSideMenuShip));
        const int32_t vw = vbar.GetWidth();
        for (int32_t y = 0; y < s.h; ++y)
            for (int32_t x : {side, side + vw - 1, side + vw, (side + vw + s.w) / 2, s.w - 1}) {
                bool covered = false;
                for (const Rect& r : column)
                    covered = covered || r.Contains(x, y);
                ASSERT_TRUE(covered) << "side column open at " << x << "," << y;
            }
        // The town map fills the area its borders frame.
        ASSERT_NE(g_pTownMap, nullptr);
        const Rect left = Shown(hub->GetFramePiece(kLinkerRandKarte));
        const Rect right = Shown(hub->GetFramePiece(kRechterRandKarte));
        const Rect townMap = Shown(*g_pTownMap);
        EXPECT_EQ(townMap.x, left.x + left.w);
        EXPECT_EQ(townMap.y, top.y + top.h);
        EXPECT_EQ(townMap.x + townMap.w, right.x);
        EXPECT_EQ(townMap.y + townMap.h, bottom.y);
        // The side menus stay inside the column and above the piece below it.
        const Rect menu = Shown(*g_pSideMenuShip);
        EXPECT_LE(menu.x + menu.w, s.w);
        const int32_t columnBottom = Shown(vbar).y + vbar.GetHeight();
        EXPECT_LE(menu.y + menu.h, columnBottom);
        // The compass below them shows whole wherever there is room for it, else not at all.
        C2DAnimation& compass = hub->GetFramePiece(kRechtsUnten1024);
        const bool room = s.h - columnBottom >= compass.GetHeight();
        EXPECT_EQ(layout.bottomRight >= 0, room);
        EXPECT_EQ(hub->FindChild(&compass) >= 0, room);
        if (room) {
            const Rect c = Shown(compass);
            EXPECT_EQ(c.x, side);
            EXPECT_GE(c.y, columnBottom);
            EXPECT_LE(c.y + c.h, s.h);
        }

        // The town view fills the rest: below the top bar, left of the column, to the bottom.
        const RECT& view = hub->GetTownViewRect();
        EXPECT_EQ(view.left, 0);
        EXPECT_EQ(view.top, barHeight);
        EXPECT_EQ(view.right, side);
        EXPECT_EQ(view.bottom, s.h);
        EXPECT_EQ(view.right, Shown(vbar).x);
        for (const CDrawable* d :
             {static_cast<const CDrawable*>(g_pLightningView), static_cast<const CDrawable*>(g_pNavMap)}) {
            const Rect r = Shown(*d);
            EXPECT_EQ(r.x, view.left);
            EXPECT_EQ(r.y, view.top);
            EXPECT_EQ(r.x + r.w, view.right);
            EXPECT_EQ(r.y + r.h, view.bottom);
        }
        // The top-bar buttons stay on the top bar, the rail's buttons on the rail.
        for (int32_t b : {kBtnShipsAnchor, kBtnShipsSea, kBtnConvoysAnchor, kBtnConvoysSea, kBtnCitizens}) {
            const Rect r = Shown(hub->GetButton(b));
            EXPECT_GE(r.x, 0) << b;
            EXPECT_LE(r.x + r.w, side) << b;
        }
        const Rect rail = Shown(hub->GetFramePiece(kHorizontalRechtsBalken));
        for (int32_t b :
             {kBtnShipList, kBtnFastForward, kBtnMessages, kBtnBuild, kBtnTownQuit, kBtnOptions}) {
            const Rect r = Shown(hub->GetButton(b));
            EXPECT_GE(r.x, rail.x) << b;
            EXPECT_LE(r.x + r.w, rail.x + rail.w) << b;
        }
    }
}

TEST_F(HubLayoutTest, WholeFrameDrawsTheTopBarAndTheSideColumnAtLargeDisplays) {
    // A colour none of the pictures has, so that a place no piece covers shows.
    constexpr uint32_t kUnpainted = 0xffff00ff;
    ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
    for (const DisplaySize& s : {DisplaySize{800, 600}, DisplaySize{1024, 768}, DisplaySize{1600, 900},
                                 DisplaySize{1920, 1200}, DisplaySize{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const RynDisplayMode mode{s.w, s.h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
        SetAppliedModeSize(s.w, s.h);
        hub->ArrangeForResolution();
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, s.w, s.h);
        const uint32_t previous = ryn_SetConstantColor(kUnpainted);
        ryn_FillSolidRect(0, 0, s.w, s.h);
        ryn_SetConstantColor(previous);
        hub->Draw(RYN_BACK_BUFFER);

        RynLockInfo info{};
        ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info));
        const auto at = [&](int32_t x, int32_t y) { return info.pixels[size_t(y) * (info.pitch / 4) + x]; };
        const int32_t side = hub->GetLayout().columnX;
        const int32_t barHeight = hub->GetFramePiece(kObenLinks800).GetHeight();
        // The top bar over its whole length, the pieces of the side column over their height.
        int32_t open = 0;
        for (int32_t x = 0; x < s.w; ++x)
            for (int32_t y : {1, barHeight / 2, barHeight - 2})
                open += at(x, y) == kUnpainted ? 1 : 0;
        const Rect rail = Shown(hub->GetFramePiece(kHorizontalRechtsBalken));
        const Rect bar = Shown(hub->GetFramePiece(kVertikalRechtsBalken));
        for (int32_t y = 0; y < s.h; ++y) {
            // The vertical bar and what lies below it; the rail; the corner.
            open += at(side + bar.w / 2, y) == kUnpainted ? 1 : 0;
            const bool mapOrMenus = y >= barHeight && y < bar.y + bar.h;
            if (!mapOrMenus) open += at(s.w - 2, y) == kUnpainted ? 1 : 0;
        }
        for (int32_t x = rail.x; x < rail.x + rail.w; ++x)
            open += at(x, rail.y + rail.h / 2) == kUnpainted ? 1 : 0;
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        EXPECT_EQ(open, 0);
    }
}

// In the town the top bar names the town in its middle and shows the citizens and the houses on
// its paper: no letter reaches onto the wood around it.
TEST_F(HubLayoutTest, TopBarTextsStandOnThePaper) {
    const fs::path data = KORVADINE_DATA_DIR;
    fs::copy_file(data / "scripts" / "fonts.ini", "scripts/fonts.ini");
    fs::copy(data / "fonts", "fonts", fs::copy_options::recursive);
    for (int32_t f = 0; f < kFontCount; ++f)
        g_Fonts[f].Load("./scripts/fonts.ini", f);
    const char* const saved = g_NameLists.townNameOf[0];
    g_NameLists.townNameOf[0] = "Lubeck";
    ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
    // The top bar's paper, 10 pixels in from the ends of the piece left of the corner.
    constexpr int32_t kPaperTop = 9, kPaperBottom = 27, kPaperInset = 10;
    for (const DisplaySize& s : {DisplaySize{800, 600}, DisplaySize{1366, 768}, DisplaySize{1920, 1200}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const RynDisplayMode mode{s.w, s.h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
        SetAppliedModeSize(s.w, s.h);
        hub->ArrangeForResolution();
        hub->ShowTown(0);
        EXPECT_EQ(hub->TopBarCaption(), "Lubeck");
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, s.w, s.h);
        hub->Draw(RYN_BACK_BUFFER);

        const int32_t side = hub->GetLayout().columnX;
        const int32_t barHeight = hub->GetFramePiece(kObenLinks800).GetHeight();
        int32_t onWood = 0, inMiddle = 0, leftOfCorner = 0;
        // Counts the ink of the bar's texts: the bar's pictures are nowhere nearly black.
        const auto countInk = [&] {
            onWood = inMiddle = leftOfCorner = 0;
            RynLockInfo info{};
            ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info));
            for (int32_t y = 0; y < barHeight; ++y)
                for (int32_t x = 0; x < side; ++x) {
                    const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + x];
                    if ((p >> 16 & 0xff) >= 40 || (p >> 8 & 0xff) >= 40 || (p & 0xff) >= 40) continue;
                    bool onButton = false;
                    for (int32_t b :
                         {kBtnCitizens, kBtnShipsAnchor, kBtnShipsSea, kBtnConvoysAnchor, kBtnConvoysSea})
                        onButton = onButton ||
                                   (hub->GetButton(b).IsVisible() && Shown(hub->GetButton(b)).Contains(x, y));
                    if (onButton) continue;
                    const bool paper =
                        y >= kPaperTop && y < kPaperBottom && x >= kPaperInset && x < side - kPaperInset;
                    if (!paper) ++onWood;
                    if (std::abs(x - g_pLightningView->GetWidth() / 2) < 60) ++inMiddle;
                    if (x >= side - 60) ++leftOfCorner;
                }
            ryn_UnlockTexture(RYN_BACK_BUFFER);
        };
        ASSERT_NO_FATAL_FAILURE(countInk());
        EXPECT_EQ(onWood, 0);
        EXPECT_GT(inMiddle, 10) << "no town name";
        EXPECT_GT(leftOfCorner, 3) << "no count of houses";
        // On the sea map the bar counts ships and convoys beside their buttons.
        hub->ShowSeaMap();
        g_FleetManager.localShipsInPort = 12;
        g_FleetManager.localShipsAtSea = 3;
        g_FleetManager.localConvoysInPort = 40;
        g_FleetManager.localConvoysAtSea = 5;
        hub->RefreshFleetCounts();
        hub->Draw(RYN_BACK_BUFFER);
        ASSERT_NO_FATAL_FAILURE(countInk());
        EXPECT_EQ(onWood, 0) << "sea map";
    }
    g_NameLists.townNameOf[0] = saved;
}

TEST_F(HubLayoutTest, NewsLinesStandOnTheirBannersJoinedToTheLineAbove) {
    const fs::path data = KORVADINE_DATA_DIR;
    fs::copy_file(data / "scripts" / "fonts.ini", "scripts/fonts.ini");
    fs::copy(data / "fonts", "fonts", fs::copy_options::recursive);
    for (int32_t f = 0; f < kFontCount; ++f)
        g_Fonts[f].Load("./scripts/fonts.ini", f);
    ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
    const auto paper = [](uint32_t p) {
        return (p >> 16 & 0xff) > 200 && (p >> 8 & 0xff) > 180 && (p & 0xff) > 120;
    };
    for (const DisplaySize& s : {DisplaySize{800, 600}, DisplaySize{1366, 768}, DisplaySize{1920, 1200}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const RynDisplayMode mode{s.w, s.h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
        SetAppliedModeSize(s.w, s.h);
        hub->ArrangeForResolution();
        hub->ShowTown(0);
        hub->PostWrappedNews("The port of Lubeck is frozen.");
        hub->PostWrappedNews("Fog.");
        hub->AddNewsLine("A letter from Visby has arrived");
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, s.w, s.h);
        hub->Draw(RYN_BACK_BUFFER);

        const int32_t bar = hub->GetFramePiece(kObenLinks800).GetHeight();
        const CDynamicTextBox& first = hub->GetNewsBox(0, 0);
        const CDynamicTextBox& second = hub->GetNewsBox(0, 1);
        const CDynamicTextBox& letter = hub->GetNewsBox(1, 0);
        ASSERT_TRUE(first.IsVisible());
        ASSERT_GT(first.GetHeight(), 0) << "the banner has its five pieces";
        EXPECT_EQ(first.text, "The port of Lubeck is frozen.");
        EXPECT_EQ(first.GetY(), bar);
        EXPECT_EQ(first.GetWidth(), g_Fonts[0].GetTextWidth(first.text) + kNewsMargin);
        EXPECT_EQ(second.GetY(), bar + first.GetHeight());
        EXPECT_FALSE(hub->GetNewsBox(0, 2).IsVisible());
        EXPECT_EQ(letter.GetX() + letter.GetWidth(), g_pLightningView->GetWidth())
            << "letters stand at the right";

        RynLockInfo info{};
        ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info));
        const auto at = [&](int32_t x, int32_t y) { return info.pixels[size_t(y) * (info.pitch / 4) + x]; };
        int32_t onPaper = 0, ink = 0, area = 0;
        for (int32_t y = first.GetY() + 2; y < first.GetY() + first.GetHeight() - 2; ++y)
            for (int32_t x = first.GetX() + 8; x < first.GetX() + first.GetWidth() - 8; ++x) {
                const uint32_t p = at(x, y);
                ++area;
                onPaper += paper(p);
                ink += (p >> 16 & 0xff) < 60 && (p >> 8 & 0xff) < 60 && (p & 0xff) < 60;
            }
        // The second, shorter line: its banner ends where its text does, the town shows beside it.
        int32_t besideSecond = 0;
        const int32_t y2 = second.GetY() + second.GetHeight() / 2;
        for (int32_t x = second.GetX() + second.GetWidth() + 4; x < first.GetX() + first.GetWidth() - 4; ++x)
            besideSecond += paper(at(x, y2));
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        EXPECT_GT(onPaper, area / 2) << "the line stands on its banner";
        EXPECT_GT(ink, 10) << "the text is written on it";
        EXPECT_LT(besideSecond, 3);
        while (hub->GetEventNews().GetCount() > 0)
            const_cast<CNewsStack&>(hub->GetEventNews()).Age(0xFFFFFFFFu);
        while (hub->GetLetterNews().GetCount() > 0)
            hub->RemoveNewsLine();
        hub->Draw(RYN_BACK_BUFFER);
        EXPECT_FALSE(hub->GetNewsBox(0, 0).IsVisible()) << "a line gone takes its banner with it";
        EXPECT_FALSE(hub->GetNewsBox(1, 0).IsVisible());
    }
}

// The pure layout: copies of a piece fill what one piece cannot.
TEST(HubLayoutFunctionTest, CopiesFillWhereOnePieceFallsShort) {
    HubPieceSize sizes[kHubFrameCount];
    sizes[kObenRechts] = {280, 36};
    sizes[kObenLinks800] = {520, 36};
    sizes[kObenLinks1024] = {744, 36};
    sizes[kObenLinks1280] = {1640, 36};
    sizes[kVertikalRechtsBalken] = {24, 564};
    sizes[kHorizontalRechtsBalken] = {256, 36};
    sizes[kRechtsUnten1024] = {280, 168};
    sizes[kRechtsUnten1280] = {280, 600};
    struct Case {
        int32_t w, h;
        int32_t topLeft, topCopies;
    };
    const Case cases[] = {
        {800, 600, kObenLinks800, 1},    {1024, 768, kObenLinks1024, 1}, {900, 900, kObenLinks1024, 1},
        {800, 700, kObenLinks800, 1},    {1600, 900, kObenLinks1280, 1}, {1920, 1200, kObenLinks1280, 1},
        {2560, 1440, kObenLinks1280, 2}, // 2280 wide top bar, 840 below
        {4000, 600, kObenLinks1280, 3},
    };
    for (const Case& c : cases) {
        const HubLayout l = ComputeHubLayout(c.w, c.h, sizes, 212);
        int32_t tops = 0, left = c.w;
        for (const HubPiecePlace& p : l.places) {
            if (p.piece != c.topLeft) continue;
            ++tops;
            EXPECT_LE(p.x + sizes[p.piece].width, l.columnX) << c.w;
            left = std::min(left, p.x);
        }
        EXPECT_EQ(l.topLeft, c.topLeft) << c.w;
        EXPECT_EQ(tops, c.topCopies) << c.w;
        EXPECT_LE(left, 0) << c.w;
    }

    // Below the column, at every display height: nothing left open, and the compass panel once,
    // whole and centred, exactly where there is room for it.
    constexpr int32_t kColumnBottom = 36 + 564;
    for (int32_t w : {800, 1024, 1600, 1920, 2560})
        for (int32_t h = 600; h <= 1440; ++h) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            const HubLayout l = ComputeHubLayout(w, h, sizes, 212);
            std::vector<bool> covered(size_t(h - kColumnBottom), false);
            int32_t compasses = 0;
            for (const HubPiecePlace& p : l.places) {
                if (p.piece != kRechtsUnten1024 && p.piece != kRechtsUnten1280) continue;
                EXPECT_EQ(p.x, l.columnX);
                EXPECT_GE(p.y, kColumnBottom);
                EXPECT_LT(p.y, h);
                for (int32_t y = p.y; y < std::min(h, p.y + sizes[p.piece].height); ++y)
                    covered[size_t(y - kColumnBottom)] = true;
                if (p.piece != kRechtsUnten1024) continue;
                ++compasses;
                EXPECT_LE(p.y + 168, h);
                EXPECT_LE(std::abs((p.y - kColumnBottom) - (h - p.y - 168)), 1);
            }
            const bool room = h - kColumnBottom >= 168;
            EXPECT_EQ(compasses, room ? 1 : 0);
            EXPECT_EQ(l.bottomRight, room ? kRechtsUnten1024 : -1);
            EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);
        }
}

// The building menus' columns in the side-menu area of every display size: each button stands
// inside the menu below its headline, holds its caption, and the rows follow the menu's step
// without touching.
TEST_F(HubLayoutTest, BuildingMenuColumnsFitTheSideMenuAreaAtEverySize) {
    // The menus' buttons and the fonts their headlines and captions are measured in.
    ASSERT_NO_FATAL_FAILURE(CreateMeasuredHub({"buttons.ini", "fonts.ini"}));
    // Every button takes part: the town builds ships and holds a market.
    g_World.towns[0].buildingFlags |= TB_SHIPYARD_DONE | TB_MARKET_OPEN;
    struct MenuCase {
        const char* name;
        CBuildingSideMenu* menu;
        // The step between rows, as a share of the buttons' height; 0 for the menus' own rules.
        int32_t quarters;
        int32_t less;
    };
    const MenuCase cases[] = {
        {"bank", g_pSideMenu_Bank, 6, 0},
        {"church", g_pSideMenu_Church, 6, 0},
        {"guild", g_pSideMenu_Guild, 5, 0},
        {"trading office", g_pSideMenu_Kontor, 5, 0},
        {"land trade", g_pSideMenu_LandTrade, 0, 0},
        {"market hall", g_pSideMenu_MarketHall, 6, 0},
        {"shipyard", g_pSideMenu_Shipyard, 5, 2},
        {"smithy", g_pSideMenu_Smithy, 0, 0},
        {"town hall", g_pSideMenu_TownHall, 5, 0},
    };
    const int32_t headlineBottom = 10 + FontHeight(kHeadlineFont) - 2;
    for (const auto& [w, h] : kLayoutSizes) {
        SetAppliedModeSize(w, h);
        hub->ArrangeForResolution();
        for (const MenuCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(w) + "x" + std::to_string(h));
            ASSERT_NE(c.menu, nullptr);
            CBuildingSideMenu& menu = *c.menu;
            menu.Relayout();
            const Point3 origin = CMenuBase::GetOrigin();
            ASSERT_GT(menu.GetButton(0).GetHeight(), 1);
            const int32_t bh = menu.GetButton(0).GetHeight();
            if (c.quarters == 5) {
                EXPECT_EQ(menu.GetRowStep(), bh + bh / 4 - c.less);
            } else if (c.quarters == 6) {
                EXPECT_EQ(menu.GetRowStep(), bh + bh / 2);
            }
            // Top to bottom: the bank keeps rows of its own order.
            std::vector<CQuorlenButton*> rows;
            for (int32_t i = 0; i < menu.GetButtonCount(); ++i)
                rows.push_back(&menu.GetButton(i));
            std::sort(rows.begin(), rows.end(),
                      [](const CQuorlenButton* a, const CQuorlenButton* b) { return a->GetY() < b->GetY(); });
            int32_t previousBottom = origin.y + headlineBottom;
            for (CQuorlenButton* b : rows) {
                const char* caption = b->GetTextPtr().GetString();
                EXPECT_GE(b->GetX(), menu.GetX()) << caption;
                EXPECT_LE(b->GetX() + b->GetWidth(), menu.GetX() + menu.GetWidth()) << caption;
                EXPECT_GE(b->GetY(), previousBottom) << caption;
                EXPECT_LE(b->GetY() + b->GetHeight(), menu.GetY() + menu.GetHeight()) << caption;
                previousBottom = b->GetY() + b->GetHeight();
                EXPECT_LE(ParchmentTextWidth(b->GetFontId(), caption), b->GetWidth()) << caption;
            }
        }
    }
}

// The route editor of the ship menu at every display size: the heading's buttons, every shown
// row's town, goods and docking buttons and the scroll bar stand inside the menu and on the
// screen without covering each other, and the editor's texts read.
TEST_F(HubLayoutTest, TheRouteEditorFitsTheSideMenuAreaAtEverySize) {
    ASSERT_NO_FATAL_FAILURE(CreateMeasuredHub({"buttons.ini", "fonts.ini", "parchment.ini"}));
    CSideMenu_Ship& menu = *g_pSideMenuShip;
    const uint16_t ship = MakePortShip(static_cast<uint8_t>(merchant), 0);
    std::strncpy(g_FleetManager.ships[ship].name, "Seagull", SHIP_NAME_SIZE - 1);
    // A ring of stops the length asked for, the ship at its second stop.
    const auto route = [&](int32_t stops) {
        g_RouteStore.Free();
        std::vector<uint16_t> ring;
        for (int32_t i = 0; i < stops; ++i) {
            ring.push_back(g_RouteStore.AllocStop());
            g_RouteStore.GetStop(ring.back())->town = static_cast<uint8_t>(i % 4);
            g_RouteStore.GetStop(ring.back())->flags = i % 3 == 1 ? 8 : 0;
        }
        for (size_t i = 0; i < ring.size(); ++i)
            g_RouteStore.GetStop(ring[i])->next = ring[(i + 1) % ring.size()];
        g_RouteStore.GetStop(ring[0])->flags |= ROUTESTOP_FIRST;
        g_FleetManager.ships[ship].routeStop = ring[1];
    };
    for (const auto& [w, h] : kLayoutSizes) {
        SetAppliedModeSize(w, h);
        hub->ArrangeForResolution();
        // A short route, a full one, and the full one scrolled to its last stop.
        for (const auto& [stops, scrolled] : {std::pair{3, false}, {kRouteRows, false}, {kRouteRows, true}}) {
            SCOPED_TRACE(std::to_string(stops) + " stops at " + std::to_string(w) + "x" + std::to_string(h) +
                         (scrolled ? ", scrolled" : ""));
            route(stops);
            menu.ClearSelection();
            menu.SetSelection(ShipSelection{1, &ship, 0});
            ASSERT_NO_FATAL_FAILURE(RollIn(menu));
            Press(menu, menu.GetTab(SHIPTAB_AUTO_TRADE));
            ASSERT_EQ(menu.GetPage(), SHIPPAGE_ROUTE);
            if (scrolled) {
                menu.GetRouteList().GetScrollbar().SetPosition(100000);
                menu.Update();
                ASSERT_EQ(menu.GetFirstRouteRow() + menu.GetRouteVisibleRows(), kRouteRows);
            }
            MenuBoxes check(menu, w, h);
            std::vector<LayoutBox>& boxes = check.boxes;
            check.Add(menu.GetStartStop(), "start/stop");
            check.Add(menu.GetFileButton(), "File");
            const int32_t rows = menu.GetRouteVisibleRows();
            int32_t shownRows = 0;
            for (int32_t r = 0; r < kRouteRows; ++r) {
                const std::string row = "row " + std::to_string(r);
                check.Add(menu.GetRouteTownButton(r), row + " town");
                check.Add(menu.GetRouteGoodsButton(r), row + " goods");
                check.Add(menu.GetRouteDockButton(r), row + " docking");
                shownRows += menu.GetRouteTownButton(r).IsVisible() ? 1 : 0;
            }
            // Every stop and the row that adds one, as far as the rows shown reach.
            EXPECT_EQ(shownRows, std::min(stops < kRouteRows ? stops + 1 : stops, rows));
            // The rows stand in the route chart's columns, one chart pitch apart; each stop's
            // number keeps inside its own column.
            const CChart& chart = menu.GetRouteChart();
            ASSERT_EQ(chart.GetColumnCount(), 4);
            Point3 column[4];
            for (uint32_t c = 0; c < 4; ++c)
                ASSERT_TRUE(chart.GetColumnOrigin(c, column[c]));
            EXPECT_EQ(menu.RoutePitch(), chart.GetRowHeight() + chart.GetRowSpacing());
            const int32_t first = menu.GetFirstRouteRow();
            for (int32_t r = first; r < first + rows && r < stops; ++r) {
                const std::string row = "row " + std::to_string(r);
                EXPECT_EQ(menu.GetRouteTownButton(r).GetX(), column[1].x) << row;
                EXPECT_EQ(menu.GetRouteGoodsButton(r).GetX(), column[2].x) << row;
                EXPECT_EQ(menu.GetRouteDockButton(r).GetX(), column[3].x) << row;
                EXPECT_EQ(menu.GetRouteTownButton(r).GetY(),
                          menu.RouteRowTop(first) + (r - first) * menu.RoutePitch());
                const int32_t top = menu.RouteRowTop(r);
                boxes.push_back(
                    {row + " number", RynRect{column[0].x, top, column[0].x + chart.GetColumnWidth(0),
                                              top + chart.GetRowHeight()}});
            }
            EXPECT_GE(rows, 4) << "a route reads at least four stops at once";
            const CQ9Scrollbar& bar = menu.GetRouteList().GetScrollbar();
            EXPECT_EQ(bar.IsVisible(), stops + (stops < kRouteRows ? 1 : 0) > rows);
            if (bar.IsVisible()) check.Add(bar, "the scroll bar");
            TextRecorder recorder;
            menu.Draw(RYN_BACK_BUFFER);
            const std::vector<std::string> faults = LayoutFaults(recorder.Texts(), boxes, w, h);
            EXPECT_TRUE(faults.empty()) << LayoutReport(faults);
        }
    }
    g_RouteStore.Free();
}

// The ship menu's goods, crew and deck pages (the deck in a shown battle, with its sail icons
// and the fire button under the tabs at the right of the name line) at every display size: the
// controls stand inside the menu, none under another, and the pages' texts read, the longest
// ship name's too.
TEST_F(HubLayoutTest, TheShipMenusPagesFitTheSideMenuAreaAtEverySize) {
    ASSERT_NO_FATAL_FAILURE(CreateMeasuredHub({"buttons.ini", "fonts.ini", "parchment.ini"}));
    CSideMenu_Ship& menu = *g_pSideMenuShip;
    uint16_t ship = MakePortShip(static_cast<uint8_t>(merchant), 0);
    CShip& s = g_FleetManager.ships[ship];
    std::strncpy(s.name, "Saint Bartholomaeus", SHIP_NAME_SIZE - 1);
    s.crew = 40;
    s.weaponStrength = 80;
    for (int32_t g = 0; g < 5; ++g)
        s.cargo[g] = 2000;
    const uint8_t battle = g_BattleTable.CreateBattle();
    CSeaBattle* b = g_BattleTable.GetBattle(battle);
    ASSERT_NE(b, nullptr);
    b->AllocateSlots(8);
    b->actors[0] = std::make_unique<CShipActor>(ship, b, b, 0, 0);
    b->actorCount = 1;
    uint16_t pirate = MakePortShip(static_cast<uint8_t>(g_World.AddMerchant(1, 0, 0, 0)), 0);
    std::strncpy(g_FleetManager.ships[pirate].name, "Black Gull", SHIP_NAME_SIZE - 1);
    g_FleetManager.ships[pirate].privateer = 1;
    for (const auto& [w, h] : kLayoutSizes) {
        SetAppliedModeSize(w, h);
        hub->ArrangeForResolution();
        for (const int32_t page : {SHIPPAGE_GOODS, SHIPPAGE_CREW, SHIPPAGE_DECK}) {
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(w) + "x" +
                         std::to_string(h));
            g_BattleTable.shownBattle = page == SHIPPAGE_DECK ? battle : BATTLE_NONE;
            menu.ClearSelection();
            menu.SetSelection(ShipSelection{1, &ship, 0});
            ASSERT_NO_FATAL_FAILURE(RollIn(menu));
            Press(menu, menu.GetTab(page == SHIPPAGE_CREW   ? SHIPTAB_CREW
                                    : page == SHIPPAGE_DECK ? SHIPTAB_DECK
                                                            : SHIPTAB_GOODS));
            ASSERT_EQ(menu.GetPage(), page);
            MenuBoxes check(menu, w, h);
            const RynRect& area = check.area;
            std::vector<LayoutBox>& boxes = check.boxes;
            for (int32_t t = 0; t < SHIPTAB_COUNT; ++t)
                check.Add(menu.GetTab(t), "tab " + std::to_string(t));
            check.Add(menu.GetMinus(), "-");
            check.Add(menu.GetPlus(), "+");
            check.Add(menu.GetDismissBox(), "the sailors' box");
            check.Add(menu.GetDismissSailors(), "dismiss sailors");
            check.Add(menu.GetDismissCaptain(), "dismiss captain");
            check.Add(menu.GetPirate(), "Pirate");
            check.Add(menu.GetFireButton(), "Fire");
            if (page == SHIPPAGE_DECK) {
                ASSERT_TRUE(menu.GetFireButton().IsVisible());
                // 84 pixels in from the menu's right edge, one header (the tabs) below its top.
                EXPECT_EQ(menu.GetFireButton().GetX(), area.right - 84);
                EXPECT_EQ(menu.GetFireButton().GetY(), area.top + menu.HeaderHeight());
                for (int32_t t = 0; t < SHIPTAB_COUNT; ++t)
                    EXPECT_LE(menu.GetTab(t).GetY() + menu.GetTab(t).GetHeight(), menu.GetFireButton().GetY())
                        << "tab " << t;
                const RECT icons = menu.GetIconArea();
                const RynRect r{icons.left, icons.top, icons.right, icons.bottom};
                EXPECT_TRUE(LayoutContains(area, r)) << "the sail icons at " << LayoutRect(r);
                boxes.push_back({"the sail icons", r});
            }
            TextRecorder recorder;
            menu.Draw(RYN_BACK_BUFFER);
            const std::vector<std::string> faults = LayoutFaults(recorder.Texts(), boxes, w, h);
            EXPECT_TRUE(faults.empty()) << LayoutReport(faults);
        }
        // A foreign pirate: the framed picture the ship rocks in, the flag over its middle,
        // stands inside the menu, clear of the header's lines.
        SCOPED_TRACE("a foreign pirate at " + std::to_string(w) + "x" + std::to_string(h));
        g_BattleTable.shownBattle = BATTLE_NONE;
        menu.ClearSelection();
        menu.SetSelection(ShipSelection{1, &pirate, 0});
        ASSERT_NO_FATAL_FAILURE(RollIn(menu));
        ASSERT_EQ(menu.GetShownView(), SHIPVIEW_FOREIGN_SHIP);
        MenuBoxes check(menu, w, h);
        const RECT p = menu.GetShipPictureArea();
        const RynRect framed{p.left - 8, p.top - 4, p.right + 8, p.bottom + 4};
        EXPECT_TRUE(LayoutContains(check.area, framed)) << "the picture at " << LayoutRect(framed);
        check.boxes.push_back({"the picture", framed});
        TextRecorder recorder;
        menu.Draw(RYN_BACK_BUFFER);
        const std::vector<std::string> faults = LayoutFaults(recorder.Texts(), check.boxes, w, h);
        EXPECT_TRUE(faults.empty()) << LayoutReport(faults);
    }
    g_BattleTable.shownBattle = BATTLE_NONE;
    g_BattleTable.Reset();
}

// The build menu's plan page at every display size: the tabs, the headline of the building
// being placed, the cost lines and the buttons stand inside the menu, none under another.
TEST_F(HubLayoutTest, TheBuildMenusPlanPageFitsTheSideMenuAreaAtEverySize) {
    ASSERT_NO_FATAL_FAILURE(CreateMeasuredHub({"buttons.ini", "fonts.ini", "parchment.ini"}));
    CTown& town = g_World.towns[0];
    town.flags |= TOWN_HANSEATIC;
    town.buildingFlags |= TB_MARKET_OPEN;
    ASSERT_NE(g_World.GetOrCreateKontor(merchant, 0, true), nullptr);
    g_World.merchants[merchant].cash = 1000000;
    g_pLightningView->SetMap(TownMapFile{}, 0);
    CSideMenu_Build& menu = *g_pSideMenu_Build;
    for (const auto& [w, h] : kLayoutSizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SetAppliedModeSize(w, h);
        hub->ArrangeForResolution();
        CMenuBase::Request(&menu, 0);
        ASSERT_NO_FATAL_FAILURE(RollIn(menu));
        // The half-timbered house, whose headline is the longest of the houses'.
        int32_t entry = -1;
        for (int32_t tab = 0; tab < kBuildTabs && entry < 0; ++tab) {
            menu.SelectTab(tab);
            for (int32_t i = 0; i < kBuildListButtons && entry < 0; ++i)
                if (menu.GetListCode(i) == 27) entry = i;
        }
        ASSERT_GE(entry, 0);
        menu.ChooseEntry(entry);
        menu.Update();
        ASSERT_TRUE(menu.IsPlacementMode());
        const RynRect area = LayoutRectOf(menu);
        EXPECT_LE(area.right, w);
        EXPECT_LE(area.bottom, h);
        std::vector<LayoutBox> boxes{{"the menu", area}};
        for (int32_t i = 0; i < kBuildTabs; ++i)
            if (menu.GetTab(i).IsVisible())
                boxes.push_back({"tab " + std::to_string(i), LayoutRectOf(menu.GetTab(i))});
        for (int32_t i = 0; i < kBuildActionButtons; ++i)
            if (menu.GetAction(i).IsVisible()) {
                const RynRect r = LayoutRectOf(menu.GetAction(i));
                EXPECT_TRUE(LayoutContains(area, r)) << "action " << i << " at " << LayoutRect(r);
                boxes.push_back({"action " + std::to_string(i), r});
            }
        TextRecorder recorder;
        menu.Draw(RYN_BACK_BUFFER);
        const std::vector<std::string> faults = LayoutFaults(recorder.Texts(), boxes, w, h);
        EXPECT_TRUE(faults.empty()) << LayoutReport(faults);
        bool headline = false;
        for (const DrawnText& t : recorder.Texts())
            headline = headline || t.text == "build Half-timbered House";
        EXPECT_TRUE(headline);
        menu.SelectTab(0);
    }
}

} // namespace
