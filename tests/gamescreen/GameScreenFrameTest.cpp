// The hub's frame with the project's own pictures: the texture list it holds while a game runs,
// where the frame pieces, the purse, the clock and the houses button land for each screen width,
// the pixels the pieces draw there, and the game speed the options see after the speed keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "2DLib/DisplayModeTable.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "support/HubPicture.h"
#include "app/OptionsScreen.h"
#include "app/Variant.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "seabattle/BattleTable.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "world/MerchantWorldSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHubLayout = "./scripts/screengame.ini";
// The first and last texture of the hub's list in the layout file.
constexpr int32_t kFirstHubTexture = 29801;
constexpr int32_t kLastHubTexture = 29815;

struct Rect {
    int32_t x, y, w, h;
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

class GameScreenFrameTest : public ScreenSystemTest {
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
        for (const char* file : {"screengame.ini", "default.ini", "options.ini"})
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        delete hub;
        g_pGameScreen = nullptr;
        g_pOptionsScreen = nullptr;
        g_Session.Reset();
        g_GameSettings = GameSettings{};
        ResetParchments();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }

    Rect Shown(const CDrawable& d) const {
        const Point3 p = CGameScreen::ShownAt(d);
        return Rect{p.x, p.y, d.GetWidth(), d.GetHeight()};
    }
    // The hub draws a child where its table entry says; the entry must be the child's own offset.
    void ExpectDrawnAtOwnOffset(CDrawable& d, const char* what) const {
        Point3 entry, own;
        ASSERT_TRUE(hub->GetChildOffset(&d, entry)) << what;
        d.GetOffset(own);
        EXPECT_EQ(entry.x, own.x) << what;
        EXPECT_EQ(entry.y, own.y) << what;
    }

    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

TEST_F(GameScreenFrameTest, HoldsItsOwnTextureListBesideTheFrontEndScreens) {
    // The message box and the game end keep their list 0 of the menus' layout loaded meanwhile.
    ASSERT_TRUE(g_TextureList.Load("./scripts/options.ini", 0));
    ASSERT_NE(g_TextureList.FindTexture(101), nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
        EXPECT_EQ(hub->GetTextureList(), kHubTextureOwner);
        EXPECT_EQ(g_TextureList.GetListRefCount(kHubTextureOwner), 1) << round;
        for (int32_t t = kFirstHubTexture; t <= kLastHubTexture; ++t)
            EXPECT_NE(g_TextureList.FindTexture(t), nullptr) << t;
        ASSERT_TRUE(hub->DestroyObjects());
        EXPECT_EQ(g_TextureList.GetListRefCount(kHubTextureOwner), 0) << round;
        for (int32_t t = kFirstHubTexture; t <= kLastHubTexture; ++t)
            EXPECT_EQ(g_TextureList.FindTexture(t), nullptr) << t;
        EXPECT_EQ(g_TextureList.GetListRefCount(0), 1) << round;
        EXPECT_NE(g_TextureList.FindTexture(101), nullptr) << round;
    }
}

TEST_F(GameScreenFrameTest, FramePiecesDrawTheirPicturesWhereTheLayoutPutsThem) {
    const HubPicture left("top_left_800.png"), corner("top_right.png"), vbar("bar_vertical.png"),
        rail("bar_horizontal.png"), borderTop("border_top_800.png"), borderLeft("border_left_800.png"),
        borderBottom("border_bottom_800.png");
    ASSERT_GT(left.width, 0);
    ASSERT_EQ(left.width + corner.width, 800);
    ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));

    // A colour none of the pictures has, so that a piece that is not drawn shows.
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    const uint32_t previous = ryn_SetConstantColor(0xffff00ff);
    ryn_FillSolidRect(0, 0, 800, 600);
    ryn_SetConstantColor(previous);
    hub->Draw(RYN_BACK_BUFFER);
    const int32_t side = 800 - corner.width;
    const int32_t railY = corner.height + borderTop.height + borderLeft.height + borderBottom.height;
    // Image points clear of the buttons, the purse and the clock standing on the pieces.
    struct Sample {
        const HubPicture* image;
        const char* name;
        int32_t atX, atY; // where the picture's corner belongs on the screen
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    const Sample samples[] = {
        {&left, "top left", 0, 0, {{3, 3}, {left.width / 2, 18}, {left.width - 3, 33}}},
        {&corner, "top right", side, 0, {{3, 2}, {140, 2}, {corner.width - 2, 34}}},
        {&vbar,
         "vertical bar",
         side,
         corner.height,
         // The bar runs on below the 600 lines, down to where the full sea map leaves the menus.
         {{3, 100}, {12, 300}, {vbar.width - 2, 600 - corner.height - 2}}},
        {&rail, "rail", side + vbar.width, railY, {{2, rail.height - 2}, {rail.width - 3, rail.height - 3}}},
    };
    for (const Sample& s : samples)
        for (const auto& [x, y] : s.points) {
            const uint32_t want = s.image->At(x, y);
            ASSERT_EQ(want >> 24, 0xffu) << s.name;
            EXPECT_EQ(Pixel(RYN_BACK_BUFFER, s.atX + x, s.atY + y) & 0xffffff, want & 0xffffff)
                << s.name << " at " << x << "," << y;
        }

    // The purse and the clock show their own pictures at their places in the corner.
    const Rect purse = Shown(*hub->GetPurse()), clock = Shown(*hub->GetClock());
    const HubPicture purseImage("purse_in_0.png"), clockImage("clock_00.png");
    for (const auto& [r, image, name] :
         {std::tuple{purse, &purseImage, "purse"}, std::tuple{clock, &clockImage, "clock"}}) {
        const int32_t cx = r.w / 2, cy = r.h / 2;
        ASSERT_EQ(image->At(cx, cy) >> 24, 0xffu) << name;
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, r.x + cx, r.y + cy) & 0xffffff, image->At(cx, cy) & 0xffffff)
            << name;
    }
}

TEST_F(GameScreenFrameTest, SideColumnEndsAtTheRightEdgeForEveryWideMode) {
    ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
    CAnimButton& purseButton = *hub->GetPurse();
    CAnimButton& clockButton = *hub->GetClock();
    Point3 purseOffset, clockOffset;
    purseButton.GetOffset(purseOffset);
    clockButton.GetOffset(clockOffset);
    // The layout file places both inside the corner, apart.
    ASSERT_NE(purseOffset.x, clockOffset.x);

    struct Case {
        int32_t w, h, left, right;
    };
    const Case cases[] = {{800, 600, kObenLinks800, -1},
                          {1024, 768, kObenLinks1024, kRechtsUnten1024},
                          {1280, 1024, kObenLinks1280, kRechtsUnten1280},
                          {g_VariantMode1.width, g_VariantMode1.height, kObenLinks1280, kRechtsUnten1280}};
    for (const Case& c : cases) {
        SetAppliedModeSize(c.w, c.h);
        hub->ArrangeForResolution();
        C2DAnimation& corner = hub->GetFramePiece(kObenRechts);
        C2DAnimation& vbar = hub->GetFramePiece(kVertikalRechtsBalken);
        C2DAnimation& rail = hub->GetFramePiece(kHorizontalRechtsBalken);
        const int32_t side = c.w - corner.GetWidth();
        const Rect top = Shown(corner), bar = Shown(vbar), railRect = Shown(rail),
                   left = Shown(hub->GetFramePiece(c.left));
        EXPECT_EQ(top.x, side) << c.w;
        EXPECT_EQ(top.y, 0) << c.w;
        EXPECT_EQ(hub->GetTopLeftWidth(), side) << c.w;
        // The top-left piece reaches the corner and starts at or left of the screen's edge.
        EXPECT_EQ(left.x + left.w, side) << c.w;
        EXPECT_LE(left.x, 0) << c.w;
        EXPECT_EQ(bar.x, side) << c.w;
        EXPECT_EQ(bar.y, top.h) << c.w;
        EXPECT_EQ(railRect.x, side + bar.w) << c.w;
        EXPECT_EQ(railRect.x + railRect.w, c.w) << c.w;
        if (c.right >= 0) {
            const Rect below = Shown(hub->GetFramePiece(c.right));
            EXPECT_EQ(below.x, side) << c.w;
            EXPECT_EQ(below.y, bar.y + bar.h) << c.w;
            ExpectDrawnAtOwnOffset(hub->GetFramePiece(c.right), "bottom right");
        }
        EXPECT_EQ(g_pLightningView->GetWidth(), side) << c.w;

        // Purse and clock stand in the corner at their offsets; the houses button at its start.
        const Rect purse = Shown(purseButton), clock = Shown(clockButton),
                   houses = Shown(hub->GetButton(kBtnHouses));
        EXPECT_EQ(purse.x, side + purseOffset.x) << c.w;
        EXPECT_EQ(clock.x, side + clockOffset.x) << c.w;
        EXPECT_EQ(houses.x, side) << c.w;
        EXPECT_FALSE(purse.Overlaps(clock)) << c.w;
        EXPECT_FALSE(purse.Overlaps(houses)) << c.w;
        EXPECT_FALSE(clock.Overlaps(houses)) << c.w;
        EXPECT_LE(clock.x + clock.w, c.w) << c.w;
        // The side-menu area lies below the rail, where the rail is drawn.
        EXPECT_EQ(g_pSideMenuShip->GetY(), railRect.y + railRect.h + CMenuBase::GetStripHeight()) << c.w;
        EXPECT_EQ(hub->GetButton(kBtnMessages).GetY(), railRect.y) << c.w;
        const Rect strip = Shown(g_MenuBase.strip);
        EXPECT_EQ(strip.x, railRect.x) << c.w;
        EXPECT_EQ(strip.y, railRect.y + railRect.h) << c.w;

        for (CDrawable* d :
             {static_cast<CDrawable*>(&corner), static_cast<CDrawable*>(&vbar),
              static_cast<CDrawable*>(&rail), static_cast<CDrawable*>(&hub->GetFramePiece(c.left)),
              static_cast<CDrawable*>(&purseButton), static_cast<CDrawable*>(&clockButton),
              static_cast<CDrawable*>(&hub->GetButton(kBtnMessages))})
            ExpectDrawnAtOwnOffset(*d, "piece");
    }
}

TEST_F(GameScreenFrameTest, SpeedChosenWithTheKeysIsWhatTheOptionsKeep) {
    CDisplayModeTable modes{g_VariantMode1};
    modes.SetAllStates(CDisplayModeTable::kWorking);
    COptionsScreen options;
    options.SetDisplayModeTable(&modes);
    ASSERT_TRUE(options.Load("./scripts/options.ini", 0));
    g_pOptionsScreen = &options;
    g_Session.Host(1, false, "", false);
    g_Session.localMerchantIndex = merchant;
    ASSERT_TRUE(hub->CreateObjects(kHubLayout, 0));
    g_GameSettings.gameSpeed = 2;
    options.SetGameContext(true, false);
    options.Prepare();
    ASSERT_EQ(options.GetOption(OPT_ZEIT), 2);

    for (const auto& [key, want] : {std::pair{VK_ADD, 3}, std::pair{VK_ADD, 4}, std::pair{VK_SUBTRACT, 3}}) {
        hub->OnKey(static_cast<UINT>(key), 0, 0);
        g_Session.RunLockstep(0);
        g_Session.RunLockstep(0);
        ASSERT_EQ(FindGameSpeed(g_Session.normalMsPerTick), want);
        hub->FrameStep();
        EXPECT_EQ(g_GameSettings.gameSpeed, static_cast<uint32_t>(want));

        // Opening the options shows that speed, and leaving them (as a save does) keeps it.
        options.Prepare();
        EXPECT_EQ(options.GetOption(OPT_ZEIT), want);
        options.Apply();
        g_Session.RunLockstep(0);
        g_Session.RunLockstep(0);
        EXPECT_EQ(FindGameSpeed(g_Session.normalMsPerTick), want);
        options.RestoreSaved();
        EXPECT_EQ(options.GetOption(OPT_ZEIT), want);
    }
    options.SetGameContext(false, false);
}

} // namespace
