// The options screen: options read from and written to the configuration file, the arrows'
// rules (game speed wrap, ends, network client), Cancel and Escape, and the buttons a game
// adds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2DLib/DisplayModeTable.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "app/ConfigFile.h"
#include "app/OptionsScreen.h"
#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "townview/LightningView.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLayout = "./scripts/options.ini";

std::string ReadFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of a key of the OPTIONS section as written.
std::string WrittenValue(const std::string& text, const std::string& key) {
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "(missing)";
    const size_t start = at + key.size() + 2;
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

class OptionsScreenTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        const fs::path data = KORVADINE_DATA_DIR;
        fs::create_directories("scripts");
        for (const char* file : {"options.ini", "default.ini"})
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
        g_Session.Reset();
        g_GameSettings.Reset();
        g_TooltipsEnabled = 1;
    }
    void TearDown() override {
        g_Session.Reset();
        g_GameSettings.Reset();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }

    static void WriteConfig(const std::string& options) {
        std::ofstream("Q9.CFG", std::ios::binary) << "[OPTIONS]\n" << options;
        g_IniCache.Clear();
    }

    // A click as the screen routes it: only an enabled button gets one.
    static void Click(CQuorlenButton& button) {
        if (!button.IsEnabled() || !button.IsVisible()) return;
        button.MouseEnter();
        button.OnMouseEvent(POINT{1, 1}, kMouseLeftDown);
        button.OnMouseEvent(POINT{1, 1}, kMouseLeftUp);
    }

    // The screen loaded from the project's layout, all modes of the display test working.
    void LoadScreen() {
        modes.SetAllStates(CDisplayModeTable::kWorking);
        screen.SetDisplayModeTable(&modes);
        ASSERT_TRUE(screen.Load(kLayout, 0));
    }

    CDisplayModeTable modes{VariantSize{1024, 768}};
    COptionsScreen screen;
};

} // namespace

TEST_F(OptionsScreenTest, LoadReadsTheConfigurationAndSetsTheControls) {
    WriteConfig("AUFLOESUNG=2\nFARBTIEFE=1\nDETAILS=0\nLSMUSIK=300\nLSSOUND=40\nLSVIDEO=127\nVIDEOS=0\n"
                "TOOLTIPS=0\nSWAPSPEAKER=7\nORLOGONLY=1\nWEATHER=-1\nAUTOSAVE=1\n");
    LoadScreen();
    EXPECT_EQ(screen.GetID(), 2);
    const struct {
        OptionIndex option;
        int32_t expected;
    } cases[] = {{OPT_AUFLOESUNG, 2},  {OPT_FARBTIEFE, 1}, {OPT_DETAILS, 0}, {OPT_LSMUSIK, 80},
                 {OPT_LSSOUND, 40},    {OPT_LSVIDEO, 127}, {OPT_VIDEOS, 0},  {OPT_TOOLTIPS, 0},
                 {OPT_SWAPSPEAKER, 1}, {OPT_ORLOGONLY, 1}, {OPT_WEATHER, 3}, {OPT_AUTOSAVE, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(screen.GetOption(c.option), c.expected) << g_OptionKeys[c.option];
    EXPECT_EQ(g_TooltipsEnabled, 0);
    EXPECT_EQ(g_Session.GetAutosaveInterval(), 3u * 60u * 1000u);
    // Sliders: the layout's "Musik" of 100 gives the music slider a top of 127.
    EXPECT_EQ(screen.GetSlider(SLIDER_MUSIC).GetValue(), 80);
    EXPECT_EQ(screen.GetSlider(SLIDER_SOUND).GetValue(), 40);
    int32_t low = -1, high = -1;
    screen.GetSlider(SLIDER_MUSIC).GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 127);
    // Arrows at a reached end are disabled; the convoy row's left arrow means "don't show".
    const struct {
        OptionsArrowRow row;
        bool leftEnabled, rightEnabled;
    } arrows[] = {{ROW_DETAILS, false, true},     {ROW_WEATHER, true, false}, {ROW_VIDEOS, false, true},
                  {ROW_SWAPSPEAKER, true, false}, {ROW_CONVOY, false, true},  {ROW_AUTOSAVE, true, true},
                  {ROW_RESOLUTION, true, false},  {ROW_DEPTH, true, false}};
    for (const auto& a : arrows) {
        EXPECT_EQ(screen.GetArrow(a.row, false).IsEnabled(), a.leftEnabled) << a.row;
        EXPECT_EQ(screen.GetArrow(a.row, true).IsEnabled(), a.rightEnabled) << a.row;
    }
    EXPECT_STREQ(screen.GetRowText(ROW_CONVOY), "don't show");
    EXPECT_STREQ(screen.GetRowText(ROW_RESOLUTION), "1280 x 1024");
}

TEST_F(OptionsScreenTest, GameSpeedArrowsWrapThroughSlowdown) {
    WriteConfig("");
    LoadScreen();
    const struct {
        int32_t start;
        bool right;
        int32_t expected;
        bool leftEnabled, rightEnabled;
    } cases[] = {
        {0, false, 5, false, true}, // slower at "very slow" gives "slowdown"
        {5, true, 0, true, true},   // faster at "slowdown" gives "very slow"
        {3, true, 4, true, false},  // reaching "very fast" disables the faster arrow
        {2, false, 1, true, true},
    };
    for (const auto& c : cases) {
        g_GameSettings.gameSpeed = static_cast<uint32_t>(c.start);
        screen.Prepare();
        Click(screen.GetArrow(ROW_SPEED, c.right));
        EXPECT_EQ(screen.GetModalResult(), -1);
        EXPECT_EQ(screen.GetOption(OPT_ZEIT), c.expected) << c.start;
        EXPECT_STREQ(screen.GetRowText(ROW_SPEED), GetOptionValueText(ROW_SPEED, c.expected));
        EXPECT_EQ(screen.GetArrow(ROW_SPEED, false).IsEnabled(), c.leftEnabled) << c.start;
        EXPECT_EQ(screen.GetArrow(ROW_SPEED, true).IsEnabled(), c.rightEnabled) << c.start;
        // Nothing reaches the game before the options are applied.
        EXPECT_EQ(g_GameSettings.gameSpeed, static_cast<uint32_t>(c.start));
    }
    // At "very fast" the faster arrow is disabled, so a click changes nothing.
    g_GameSettings.gameSpeed = 4;
    screen.Prepare();
    Click(screen.GetArrow(ROW_SPEED, true));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetOption(OPT_ZEIT), 4);
}

TEST_F(OptionsScreenTest, OkWritesTheConfigurationInItsOrderAndFillsTheGameSettings) {
    WriteConfig("WEATHER=2\nDETAILS=2\nAUTOSAVE=3\n");
    LoadScreen();
    screen.Prepare();
    Click(screen.GetArrow(ROW_DETAILS, true));
    screen.GetModalResult();
    Click(screen.GetArrow(ROW_TOOLTIPS, false));
    screen.GetModalResult();
    EXPECT_EQ(g_TooltipsEnabled, 0);
    // The slider buttons repeat while held: one frame down is one step.
    CQuorlenButton& minus = screen.GetSliderButton(SLIDER_SOUND, false);
    minus.MouseEnter();
    minus.OnMouseEvent(POINT{1, 1}, kMouseLeftDown);
    screen.GetModalResult();
    minus.OnMouseEvent(POINT{1, 1}, kMouseLeftUp);
    Click(screen.GetOkButton());
    EXPECT_EQ(screen.GetModalResult(), -3);

    const std::string text = ReadFile("Q9.CFG");
    EXPECT_EQ(WrittenValue(text, "DETAILS"), "3");
    EXPECT_EQ(WrittenValue(text, "TOOLTIPS"), "0");
    EXPECT_EQ(WrittenValue(text, "LSSOUND"), "79");
    EXPECT_EQ(WrittenValue(text, "WEATHER"), "2");
    // The keys in the write order.
    size_t last = 0;
    for (OptionIndex key : g_OptionWriteOrder) {
        const size_t at = text.find(std::string("\n") + g_OptionKeys[key] + "=");
        ASSERT_NE(at, std::string::npos) << g_OptionKeys[key];
        EXPECT_GT(at, last) << g_OptionKeys[key];
        last = at;
    }
    // Bytes 31 to 38 of the game settings record.
    const uint8_t expected[8] = {1, 0, 80, 80, 79, 3, 0, 1};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(g_GameSettings.options[i], expected[i]) << 31 + i;
}

TEST_F(OptionsScreenTest, CancelAndEscapeRestoreEveryOptionTheAutosaveIntervalToo) {
    WriteConfig("DETAILS=1\nAUTOSAVE=3\nVIDEOS=1\n");
    LoadScreen();
    for (bool escape : {false, true}) {
        screen.Prepare();
        Click(screen.GetArrow(ROW_DETAILS, true));
        screen.GetModalResult();
        Click(screen.GetArrow(ROW_VIDEOS, false));
        screen.GetModalResult();
        Click(screen.GetArrow(ROW_AUTOSAVE, true));
        screen.GetModalResult();
        EXPECT_EQ(screen.GetOption(OPT_DETAILS), 2);
        const int32_t autosave = screen.GetOption(OPT_AUTOSAVE);
        EXPECT_EQ(autosave, 4);
        EXPECT_EQ(g_Session.GetAutosaveInterval(), 15u * 60u * 1000u)
            << "the arrow sets the interval at once";
        if (escape)
            KeyPressed(VK_ESCAPE);
        else
            Click(screen.GetCancelButton());
        EXPECT_EQ(screen.GetModalResult(), -3);
        EXPECT_EQ(screen.GetOption(OPT_DETAILS), 1) << escape;
        EXPECT_EQ(screen.GetOption(OPT_VIDEOS), 1) << escape;
        EXPECT_TRUE(screen.GetArrow(ROW_VIDEOS, false).IsEnabled());
        EXPECT_FALSE(screen.GetArrow(ROW_VIDEOS, true).IsEnabled());
        // The autosave change goes as well, in the options and in the session.
        EXPECT_EQ(screen.GetOption(OPT_AUTOSAVE), 3) << escape;
        EXPECT_EQ(g_Session.GetAutosaveInterval(), 10u * 60u * 1000u) << escape;
    }
    // Kept with OK.
    screen.Prepare();
    Click(screen.GetArrow(ROW_AUTOSAVE, false));
    screen.GetModalResult();
    Click(screen.GetOkButton());
    EXPECT_EQ(screen.GetModalResult(), -3);
    EXPECT_EQ(screen.GetOption(OPT_AUTOSAVE), 2);
    EXPECT_EQ(g_Session.GetAutosaveInterval(), 5u * 60u * 1000u);
    EXPECT_FALSE(fs::exists("Q9.CFG") && ReadFile("Q9.CFG").find("DETAILS=2") != std::string::npos);
}

TEST_F(OptionsScreenTest, GameSpeedBelongsToTheHostOrTheSinglePlayer) {
    WriteConfig("");
    LoadScreen();
    const struct {
        int32_t player;
        uint8_t kind;
        bool inGame;
        bool changes;
        bool posts;
    } cases[] = {
        {PLAYER_NONE, GAMEKIND_SINGLE, true, true, false}, // no session player: no message
        {0, GAMEKIND_SINGLE, true, true, true},            // the host posts the tick length
        {0, GAMEKIND_CAMPAIGN, true, true, true},
        {2, GAMEKIND_SINGLE, true, false, false},    // a network client
        {0, GAMEKIND_NETWORK_A, true, false, false}, // a multiplayer game
        {0, GAMEKIND_HOTSEAT, true, false, false},
        // In the main menu the kind is what start-up or the last game left: the speed is the next
        // game's, which the new-game screen takes from the record.
        {PLAYER_NONE, GAMEKIND_HOTSEAT, false, true, false},
        {PLAYER_NONE, GAMEKIND_NETWORK_B, false, true, false},
    };
    for (const auto& c : cases) {
        g_Session.Reset();
        g_GameSettings.Reset();
        g_GameSettings.gameKind = c.kind;
        if (c.inGame) g_Session.localMerchantIndex = 1;
        g_GameSettings.gameSpeed = 2;
        g_Session.localPlayerId = c.player;
        screen.Prepare();
        const bool client = c.player != 0 && c.player != PLAYER_NONE;
        EXPECT_EQ(screen.GetArrow(ROW_SPEED, false).IsEnabled(), !client);
        screen.SetGameSpeed(3);
        EXPECT_EQ(g_GameSettings.gameSpeed, c.changes ? 3u : 2u) << c.player << "/" << int(c.kind);
        ASSERT_EQ(g_Session.outgoing.count, c.posts ? 1 : 0) << c.player << "/" << int(c.kind);
        if (c.posts) {
            EXPECT_EQ(g_Session.outgoing.commands[0].type, uint32_t(MSG_TIME_FLOW));
            EXPECT_EQ(g_Session.outgoing.commands[0].params[0], 117u);
            EXPECT_EQ(g_Session.outgoing.commands[0].params[1], TIME_FLOW_KEEP);
        }
        // Applying keeps a client's speed too.
        g_GameSettings.gameSpeed = 2;
        screen.GetOptions()[OPT_ZEIT] = 5;
        screen.Apply();
        EXPECT_EQ(g_GameSettings.gameSpeed, c.changes ? 5u : 2u);
    }
    EXPECT_EQ(GetSpeedTickMs(5), 3515);
    EXPECT_EQ(GetSpeedTickMs(0), 468);
}

TEST_F(OptionsScreenTest, GameButtonsFollowTheGameKindAndTutorial) {
    WriteConfig("");
    LoadScreen();
    // From the main menu: no game buttons.
    screen.Prepare();
    EXPECT_FALSE(screen.GetLoadButton().IsVisible());
    EXPECT_FALSE(screen.GetSaveButton().IsVisible());
    EXPECT_FALSE(screen.GetQuitButton().IsVisible());
    const struct {
        uint8_t kind;
        bool tutorial;
        bool load, save;
    } cases[] = {{GAMEKIND_SINGLE, false, true, true},
                 {GAMEKIND_CAMPAIGN, false, true, true},
                 {GAMEKIND_MISSION, false, false, true},
                 {GAMEKIND_HOTSEAT, false, false, true},
                 {GAMEKIND_SINGLE, true, false, false}};
    for (const auto& c : cases) {
        g_GameSettings.gameKind = c.kind;
        screen.SetGameContext(true, c.tutorial);
        screen.Prepare();
        EXPECT_TRUE(screen.GetQuitButton().IsVisible());
        EXPECT_EQ(screen.GetLoadButton().IsEnabled(), c.load) << int(c.kind) << c.tutorial;
        EXPECT_EQ(screen.GetSaveButton().IsEnabled(), c.save) << int(c.kind) << c.tutorial;
    }
}

TEST(OptionsTextTest, DetailFlagsAndRowTexts) {
    const struct {
        int32_t level;
        uint8_t flags[7];
    } cases[] = {{0, {0, 0, 0, 0, 0, 0, 0}},
                 {1, {1, 1, 1, 0, 0, 1, 0}},
                 {2, {1, 1, 1, 0, 1, 1, 0}},
                 {3, {1, 1, 1, 1, 1, 1, 1}},
                 {9, {0, 0, 0, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        uint8_t flags[7] = {9, 9, 9, 9, 9, 9, 9};
        GetDetailFlags(c.level, flags);
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(flags[i], c.flags[i]) << c.level << ":" << i;
    }
    EXPECT_STREQ(GetOptionValueText(ROW_AUTOSAVE, 0), "off");
    EXPECT_STREQ(GetOptionValueText(ROW_AUTOSAVE, 5), "30 minutes");
    EXPECT_STREQ(GetOptionValueText(ROW_SPEED, 5), "slowdown");
    EXPECT_STREQ(GetOptionValueText(ROW_SPEED, 6), "");
    EXPECT_STREQ(GetOptionValueText(ROW_DEPTH, 1), "32 bit");
}

// Shown through the screen list as the program shows it: the sliders draw under a clip
// rectangle of their own, which must not confine the rest of the frame or later frames.
TEST_F(OptionsScreenTest, FramesShowTheWholePageAndRedrawItLater) {
    WriteConfig("");
    LoadScreen();
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    // Black pixels on a grid over the page, as the player sees it.
    auto blackOnGrid = [&] {
        int32_t black = 0;
        for (int32_t y = 5; y < 600; y += 10)
            for (int32_t x = 5; x < 800; x += 10)
                black += (Pixel(RYN_FRONT_BUFFER, x, y) & 0xffffff) == 0;
        return black;
    };
    auto clear = [] {
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        for (int32_t target : {RYN_BACK_BUFFER, RYN_FRONT_BUFFER}) {
            ryn_SetRenderDest(target);
            ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff000000u, 1.0f);
        }
        ryn_SetRenderDest(RYN_BACK_BUFFER);
    };
    clear();
    screen.Activate();
    screen.Prepare();
    g_ScreenList.Frame();
    // The page's own dark lines are few; before the fix only the sliders came through.
    EXPECT_LT(blackOnGrid(), 100) << "the first frame shows the page";
    const Point3 arrow{screen.GetArrow(ROW_AUTOSAVE, false).GetX() + 12,
                       screen.GetArrow(ROW_AUTOSAVE, false).GetY() + 12, 0};
    EXPECT_NE(Pixel(RYN_FRONT_BUFFER, arrow.x, arrow.y), Pixel(RYN_FRONT_BUFFER, 300, arrow.y))
        << "the autosave row's arrow stands out from the page";

    // A later frame redraws what was invalidated, anywhere on the page.
    g_ScreenList.Frame();
    clear();
    screen.Invalidate();
    g_ScreenList.Frame();
    EXPECT_LT(blackOnGrid(), 100) << "a later frame redraws the page";
    screen.Deactivate();
}

TEST_F(OptionsScreenTest, OkInAGameRestartsTheMusicChoiceWhenTheMusicGoesOffOrOn) {
    LoadScreen();
    CGameScreen hub;
    CNavMap nav;
    g_pGameScreen = &hub;
    g_pNavMap = &nav;
    const uint16_t merchants = g_World.merchantCount;
    g_World.merchantCount = 1;
    g_Session.localMerchantIndex = 0;
    const uint32_t now = g_FrameClock.frameTime;
    struct Case {
        const char* what;
        uint8_t before; // the game settings' music volume
        int32_t slider;
        uint32_t nextTitle, ambienceCheck;
    };
    const Case cases[] = {
        {"switched off", 80, 0, now, now - 1000},
        {"switched on", 0, 40, now, now},
        {"left on", 80, 40, 7, 9},
    };
    for (const Case& c : cases) {
        hub.GetMusicChoice().SetTimes(7, 9);
        g_GameSettings.options[2] = c.before;
        screen.Prepare();
        screen.GetSlider(SLIDER_MUSIC).SetValue(c.slider);
        Click(screen.GetOkButton());
        EXPECT_EQ(screen.GetModalResult(), -3) << c.what;
        EXPECT_EQ(hub.GetMusicChoice().GetNextTitleTime(), c.nextTitle) << c.what;
        EXPECT_EQ(hub.GetMusicChoice().GetAmbienceCheckTime(), c.ambienceCheck) << c.what;
    }
    g_World.merchantCount = merchants;
    g_pNavMap = nullptr;
    g_pGameScreen = nullptr;
}

TEST_F(OptionsScreenTest, OkInAGameHandsTheTownViewTheNewDetails) {
    WriteConfig("DETAILS=0\n");
    LoadScreen();
    CLightningView view;
    g_pLightningView = &view;
    struct Case {
        bool effects, water, ambient;
    };
    // Levels 1 to 3, one step up each time.
    const Case cases[] = {{true, false, true}, {true, true, true}, {true, true, true}};
    int32_t level = 0;
    for (const Case& c : cases) {
        ++level;
        screen.Prepare();
        Click(screen.GetArrow(ROW_DETAILS, true));
        screen.GetModalResult();
        Click(screen.GetOkButton());
        EXPECT_EQ(screen.GetModalResult(), -3) << level;
        EXPECT_EQ(view.BuildingEffects(), c.effects) << level;
        EXPECT_EQ(view.IsWaterEffectOn(), c.water) << level;
        EXPECT_EQ(view.GetDetailFlag(), c.ambient) << level;
    }
    // Cancel leaves the view as the last OK set it.
    screen.Prepare();
    for (int32_t i = 0; i < 3; ++i) {
        Click(screen.GetArrow(ROW_DETAILS, false));
        screen.GetModalResult();
    }
    Click(screen.GetCancelButton());
    screen.GetModalResult();
    EXPECT_TRUE(view.IsWaterEffectOn());
    g_pLightningView = nullptr;
}
