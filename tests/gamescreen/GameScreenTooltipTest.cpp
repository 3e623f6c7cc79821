// The hub's buttons show their tooltips, with the project's own layout and string table: the
// mouse resting on a button long enough brings up its text at the pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextureList.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "seabattle/BattleTable.h"
#include "world/MerchantWorldSupport.h"

namespace fs = std::filesystem;

namespace {

// Two tests share a fixture that builds a small merchant world, copies the project's scripts and
// pictures into the working directory and publishes one hub through g_pGameScreen. The first test
// reads only the layout and the string table. The second creates the hub's objects at two display
// sizes, then drives them with a pointer and a clock that it moves by hand. Time passes only
// through Wait, so the tooltip delay does not depend on how fast the test runs.
constexpr int32_t kTooltipsOption = 6;

class GameScreenTooltipTest : public ScreenSystemTest {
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
        // This has to follow the assignment of a fresh GameSettings, which would overwrite the
        // option.
        g_GameSettings.options[kTooltipsOption] = 1;
        g_BattleTable.shownBattle = BATTLE_NONE;
        const fs::path data = KORVADINE_DATA_DIR;
        // The layout is opened by a path relative to the working directory, so the scripts must
        // lie there under the same folder name.
        fs::create_directories("scripts");
        for (const char* file : {"screengame.ini", "default.ini", "options.ini", "texts.ini"})
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        // The hub goes while the parchments, textures and base fixture still stand; those are
        // released after it.
        delete hub;
        g_pGameScreen = nullptr;
        g_Session.Reset();
        g_GameSettings = GameSettings{};
        ResetParchments();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }
    // As the window reports a move: the pointer's place, then the message.
    void MoveMouse(int32_t x, int32_t y) {
        // The global position is set before the message, so code that reads either one during the
        // call finds the same point.
        g_MousePos = POINT{x, y};
        hub->OnMouseMove(0, x, y);
    }
    // Frames pass with the mouse still.
    void Wait(int32_t ms) {
        // Time moves in whole frames of 50 ms, so a wait is rounded up: 100 gives two updates, 120
        // would give three.
        for (int32_t t = 0; t < ms; t += 50) {
            g_FrameClock.frameDelta = 50;
            g_FrameClock.frameTotal += 50;
            hub->Update();
        }
    }

    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

} // namespace

TEST_F(GameScreenTooltipTest, EveryHubButtonOfTheLayoutHasATextInTheStringTable) {
    std::set<std::string> texts;
    for (int32_t id = 200; id <= 219; ++id) {
        const std::string section = "Button" + std::to_string(id);
        // The default of -1 marks a missing key, which ends the test before the cast to unsigned.
        const int32_t tip = g_IniCache.GetInt(section.c_str(), "ToolTip", -1, "./scripts/screengame.ini");
        ASSERT_NE(tip, -1) << section;
        CString text;
        EXPECT_TRUE(LoadTableString(static_cast<uint32_t>(tip), text)) << section;
        EXPECT_FALSE(text.IsEmpty()) << section;
        // The set drops duplicates: two buttons sharing one text would leave 19 entries, not 20.
        texts.insert(text.GetString());
    }
    // Each button says what it is.
    EXPECT_EQ(texts.size(), 20u);
}

TEST_F(GameScreenTooltipTest, RestingOnAButtonShowsItsTooltipAndMovingAwayHidesIt) {
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
        ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
        SetAppliedModeSize(w, h);
        hub->SetSize(w, h, 0);
        hub->ArrangeForResolution();
        struct Case {
            int32_t button;
            const char* text;
        };
        const Case cases[] = {
            {kBtnOptions, "Options"}, {kBtnMessages, "Messages"}, {kBtnShipList, "Ship list"}};
        for (const Case& c : cases) {
            CQuorlenButton& b = hub->GetButton(c.button);
            ASSERT_GE(hub->FindChild(&b), 0) << c.text;
            ASSERT_TRUE(b.IsVisible()) << c.text;
            // The pointer works in display coordinates, so the button's centre is taken from its
            // shown position.
            const Point3 at = CGameScreen::ShownAt(b);
            const int32_t x = at.x + b.GetWidth() / 2, y = at.y + b.GetHeight() / 2;
            MoveMouse(x, y);
            Wait(100);
            EXPECT_FALSE(hub->IsTooltipShown()) << c.text << " too soon";
            // With the earlier 100 ms the pointer has now rested for 500 ms, so the delay must end
            // between those two marks.
            Wait(400);
            ASSERT_TRUE(hub->IsTooltipShown()) << c.text << " at " << w;
            EXPECT_STREQ(hub->GetTooltipString().GetString(), c.text);
            RECT r{};
            hub->GetTooltipRect(r);
            EXPECT_GT(r.right - r.left, 0) << c.text;
            EXPECT_GE(r.left, 0) << c.text;
            EXPECT_LE(r.right, w) << c.text;

            // Drawn on top of the screen (the test's back buffer has the first mode's size): the
            // tooltip's box changes the pixels under it.
            if (w == 800) {
                // Pixels are stored row by row, and the later loop must walk the box in the same
                // order for its running index to match.
                std::vector<uint32_t> before;
                for (int32_t py = r.top; py < r.bottom; ++py)
                    for (int32_t px = r.left; px < r.right; ++px)
                        before.push_back(Pixel(RYN_BACK_BUFFER, px, py));
                // The clip area is opened to the whole display so that no earlier clipping cuts
                // the box.
                ryn_SetActiveClipper(0);
                ryn_SetClipRect(0, 0, w, h);
                hub->DrawTooltip(RYN_BACK_BUFFER);
                size_t changed = 0, i = 0;
                for (int32_t py = r.top; py < r.bottom; ++py)
                    for (int32_t px = r.left; px < r.right; ++px)
                        changed += Pixel(RYN_BACK_BUFFER, px, py) != before[i++];
                // A box of 100 by 20 has 2000 pixels, so more than 500 must differ. An empty box
                // fails too, as 0 is not above 0.
                EXPECT_GT(changed, before.size() / 4) << c.text;
            }

            // Off the button, over the empty view: gone.
            MoveMouse(5, h - 5);
            Wait(100);
            EXPECT_FALSE(hub->IsTooltipShown()) << c.text;
        }
        // The objects are created anew for each size, so this round's must go first.
        ASSERT_TRUE(hub->DestroyObjects());
    }
}
