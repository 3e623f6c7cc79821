// The main menu: the entry under the mouse from the hit map, the press-and-release choice,
// the fade of a left entry, quitting, and the loading of the front-end screens from the
// project's own layout file.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "app/CampaignScreen.h"
#include "app/CreditsScreen.h"
#include "app/GameEndScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/MainMenuScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MissionScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/OptionsScreen.h"
#include "support/CaptionContrast.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLayout = "./scripts/options.ini";

// The project's layout files and pictures, copied into the test's working folder.
void CopyDataSet() {
    const fs::path data = KORVADINE_DATA_DIR;
    fs::create_directories("scripts");
    for (const char* file : {"options.ini", "default.ini", "sound.ini", "fonts.ini"})
        if (fs::exists(data / "scripts" / file))
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
    fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
    // The pictures drawn at build time lie over the data set, as in the packed game.
    const fs::path art = fs::path(KORVADINE_GAME_DIR).parent_path() / "art" / "gfx";
    fs::copy(art, "gfx", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

class MainMenuScreenTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        CopyDataSet();
        // The menu's own texture list, as its load takes it.
        ASSERT_TRUE(g_TextureList.Load(kLayout, kScreenIdMainMenu));
    }
    void TearDown() override {
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }

    // A point inside an entry's plaque, at its highlight position.
    static POINT Inside(int32_t entry) {
        const POINT at = CMainMenuScreen::GetHighlightPosition(entry);
        return POINT{at.x + 60, at.y + 12};
    }
};

} // namespace

TEST(HitMapEntryAtTest, ReadsTheLowByteWithinTheMap) {
    // 4 x 2 map with a pitch of 5 pixels: the fifth pixel of each row lies outside the map.
    const std::vector<uint32_t> map = {0xFF000000, 0xFF010101, 0xFF070707, 0xFFFFFFFF, 0xFF000003,
                                       0xFF050505, 0xFF000008, 0xFF0000FF, 0xFF060606, 0xFF000002};
    const struct {
        int32_t x, y, pitch, expected;
    } cases[] = {
        {0, 0, 20, 0},   {1, 0, 20, 1},    {2, 0, 20, 7},   {3, 0, 20, 255},  // 255 is no entry
        {0, 1, 20, 5},   {1, 1, 20, 255},  {3, 1, 20, 6},   {2, 1, 20, 255},  // 8 names no entry
        {4, 0, 20, 255}, {-1, 0, 20, 255}, {0, 2, 20, 255}, {0, -1, 20, 255}, // outside the map
        {0, 1, 12, 255},                                                      // pitch below a row
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitMapEntryAt(map.data(), 4, 2, c.pitch, c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(HitMapEntryAt(nullptr, 4, 2, 20, 0, 0), kMainMenuNoEntry);
}

TEST_F(MainMenuScreenTest, GeneratedHitMapNamesEachEntryAtItsHighlight) {
    CMainMenuScreen menu;
    menu.Enter();
    ASSERT_TRUE(menu.IsHitMapLocked());
    for (int32_t entry = 0; entry < kMainMenuEntryCount; ++entry) {
        menu.OnMouseEvent(Inside(entry), kMouseMove);
        EXPECT_EQ(menu.GetCurrentEntry(), entry);
        // Each entry has its highlighted look.
        EXPECT_TRUE(g_TextureList.IsValid(14, entry)) << entry;
    }
    // The sea beside the entries and the empty left corner name none.
    for (POINT p : {POINT{420, 560}, POINT{10, 200}, POINT{400, 420}}) {
        menu.OnMouseEvent(p, kMouseMove);
        EXPECT_EQ(menu.GetCurrentEntry(), kMainMenuNoEntry) << p.x << "," << p.y;
    }
    menu.Close();
    EXPECT_FALSE(menu.IsHitMapLocked());
}

TEST_F(MainMenuScreenTest, ReleaseChoosesOnlyTheLatchedEntry) {
    CMainMenuScreen menu;
    menu.Enter();
    // Pressed on entry 3, released on entry 5: nothing is chosen.
    menu.OnMouseEvent(Inside(3), kMouseLeftDown);
    EXPECT_TRUE(menu.IsLatched());
    EXPECT_EQ(menu.GetLatchedEntry(), 3);
    menu.OnMouseEvent(Inside(5), kMouseMove);
    menu.OnMouseEvent(Inside(5), kMouseLeftUp);
    EXPECT_FALSE(menu.IsChosen());
    EXPECT_FALSE(menu.IsLatched());
    EXPECT_EQ(menu.GetModalResult(), -1);

    // The next press latches again; released on the same entry it is chosen.
    menu.OnMouseEvent(Inside(kMainMenuQuitEntry), kMouseLeftDown);
    EXPECT_EQ(menu.GetLatchedEntry(), kMainMenuQuitEntry);
    menu.OnMouseEvent(Inside(kMainMenuQuitEntry), kMouseLeftUp);
    EXPECT_TRUE(menu.IsChosen());
    // Quitting opens nothing and ends the program.
    EXPECT_EQ(menu.GetModalResult(), -5);
    EXPECT_EQ(g_ScreenList.GetActiveScreen(), &menu);
}

TEST_F(MainMenuScreenTest, LeavingTheMenuAreaFadesTheLastEntry) {
    CMainMenuScreen menu;
    menu.Enter();
    const uint32_t now = g_FrameClock.frameTime;
    menu.OnMouseEvent(Inside(2), kMouseMove);
    EXPECT_EQ(menu.GetCurrentEntry(), 2);
    // Moving onto another entry starts the first one's fade.
    menu.OnMouseEvent(Inside(4), kMouseMove);
    EXPECT_EQ(menu.GetFadeDeadline(2), now + kMainMenuFadeMs);
    // Out of the menu area (right of x 427): the entry fades and none is current.
    menu.OnMouseEvent(POINT{600, 300}, kMouseMove);
    EXPECT_EQ(menu.GetCurrentEntry(), kMainMenuNoEntry);
    EXPECT_EQ(menu.GetFadeDeadline(4), now + kMainMenuFadeMs);
    // Above y 186 is outside too; with no entry current nothing more fades.
    menu.OnMouseEvent(POINT{100, 100}, kMouseMove);
    EXPECT_EQ(menu.GetFadeDeadline(0), 0u);
    // A right press drops the current entry and a press without an entry latches nothing.
    menu.OnMouseEvent(Inside(6), kMouseRightDown);
    EXPECT_EQ(menu.GetCurrentEntry(), kMainMenuNoEntry);
    menu.OnMouseEvent(POINT{600, 300}, kMouseLeftDown);
    EXPECT_FALSE(menu.IsLatched());
}

TEST_F(MainMenuScreenTest, DrawLightsTheEntryUnderTheMouseAndFadesTheLeftOne) {
    CMainMenuScreen menu;
    menu.Enter();
    TextureRect lit{};
    uint32_t litTexture = 0;
    ASSERT_TRUE(g_TextureList.GetPiece(14, 2, &litTexture, &lit));
    // A pixel inside entry 2's plaque, in the lit picture and on the screen.
    const int32_t dx = 20, dy = 5;
    const uint32_t litPixel = Pixel(static_cast<int32_t>(litTexture), lit.x + dx, lit.y + dy);
    const POINT at = CMainMenuScreen::GetHighlightPosition(2);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    auto drawnChannel = [&]() {
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff000000u, 1.0f);
        menu.Draw(RYN_BACK_BUFFER, 0, 0, 0);
        return static_cast<int32_t>((Pixel(RYN_BACK_BUFFER, at.x + dx, at.y + dy) >> 16) & 0xFF);
    };
    const int32_t full = static_cast<int32_t>((litPixel >> 16) & 0xFF);
    ASSERT_GT(full, 100);
    EXPECT_EQ(drawnChannel(), 0) << "nothing lit before the mouse comes";

    menu.OnMouseEvent(Inside(2), kMouseMove);
    EXPECT_EQ(drawnChannel(), full);

    // Left: half way through the fade the highlight is drawn at about half strength.
    menu.OnMouseEvent(POINT{600, 300}, kMouseMove);
    g_FrameClock.frameTime += kMainMenuFadeMs / 2;
    const int32_t half = drawnChannel();
    EXPECT_GT(half, full * 35 / 100);
    EXPECT_LT(half, full * 65 / 100);
    g_FrameClock.frameTime += kMainMenuFadeMs / 2;
    EXPECT_EQ(drawnChannel(), 0);
}

// The command buttons of the screens the menu loads (the game end's "OK", the options' five, the
// campaign and mission choices' Start, Back and Details) show white and orange captions that
// read on their dark faces in every state.
TEST_F(MainMenuScreenTest, TheCommandCaptionsReadOnTheirFacesInEveryState) {
    CMainMenuScreen menu;
    ASSERT_TRUE(menu.Load(kLayout, 0));
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    ASSERT_NE(g_pGameEndScreen, nullptr);
    std::vector<CImageButton*> buttons = {
        &g_pGameEndScreen->GetOkButton(),     &g_pOptionsScreen->GetOkButton(),
        &g_pOptionsScreen->GetCancelButton(), &g_pOptionsScreen->GetLoadButton(),
        &g_pOptionsScreen->GetSaveButton(),   &g_pOptionsScreen->GetQuitButton()};
    for (CQuestChoiceScreen* choice : {static_cast<CQuestChoiceScreen*>(g_pCampaignScreen),
                                       static_cast<CQuestChoiceScreen*>(g_pMissionScreen)})
        for (CImageButton* b :
             {&choice->GetStartButton(), &choice->GetBackButton(), &choice->GetDetailsButton()})
            buttons.push_back(b);
    for (CImageButton* b : buttons) {
        EXPECT_EQ(b->GetTextColor(), 0xFFFFFFFFu);
        EXPECT_EQ(b->GetHighlightColor(), 0xFFF16800u);
        ExpectCommandCaptionReadsInEveryState(*b);
    }
}

TEST_F(MainMenuScreenTest, LoadBuildsEveryFrontEndScreenFromTheLayout) {
    {
        CMainMenuScreen menu;
        ASSERT_TRUE(menu.Load(kLayout, 0));
        EXPECT_EQ(menu.GetID(), kScreenIdMainMenu);
        EXPECT_EQ(menu.GetPendingEntry(), -1);
        ASSERT_NE(g_pOptionsScreen, nullptr);
        EXPECT_EQ(g_pOptionsScreen->GetID(), kScreenIdOptions);
        EXPECT_EQ(g_pOptionsScreen->GetDisplayModeTable(), &menu.GetDisplayModes());
        EXPECT_NE(g_pLoadSaveScreen, nullptr);
        EXPECT_NE(g_pCreditsScreen, nullptr);
        EXPECT_NE(g_pMissionScreen, nullptr);
        EXPECT_NE(g_pCampaignScreen, nullptr);
        EXPECT_NE(g_pGameEndScreen, nullptr);
        EXPECT_NE(g_pMultiplayerScreen, nullptr);
        ASSERT_NE(g_pMessageBoxScreen, nullptr);
        // The sections the screens use are in the layout: pictures and buttons have sizes.
        EXPECT_EQ(g_pMessageBoxScreen->GetBackground().GetWidth(), 420);
        EXPECT_EQ(g_pOptionsScreen->GetOkButton().GetWidth(), 128);
        EXPECT_EQ(g_pOptionsScreen->GetArrow(ROW_SPEED, true).GetWidth(), 24);
        EXPECT_TRUE(g_pOptionsScreen->GetSlider(SLIDER_MUSIC).IsVisible());
        EXPECT_EQ(g_pMissionScreen->GetBackButton().GetWidth(), 128);
    }
    // Destroyed with the menu, pointers cleared.
    EXPECT_EQ(g_pOptionsScreen, nullptr);
    EXPECT_EQ(g_pLoadSaveScreen, nullptr);
    EXPECT_EQ(g_pMessageBoxScreen, nullptr);
    EXPECT_EQ(g_pMultiplayerScreen, nullptr);
}
