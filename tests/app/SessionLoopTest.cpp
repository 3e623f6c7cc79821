/*
 * Drives the session loop with scripted screens, then prepares a real hub, and last checks how the
 * window size and the player's name are worked out. In the loop tests a fake takes the place of
 * the menus, lobby, display and hub: it hands back queued results and logs the calls, and a test
 * compares that log with the expected order. The hub tests use real screen objects over a small
 * merchant world instead. Both fixtures work on global state such as the session, the game
 * settings and the screen list, so they reset it around a test, and objects must be torn down
 * before the state they stand on.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "2DLib/DisplayModeTable.h"
#include "2DLib/DisplaySetup.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScreenTestSupport.h"
#include "app/NewGameScreen.h"
#include "app/SessionLoop.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "seabattle/BattleTable.h"
#include "townview/LightningView.h"
#include "world/MerchantWorldSupport.h"

namespace {

// The size that resolution index 1 stands for in these tests. It differs from 800x600 and from the
// 1280x1024 of index 2, so a mix-up of indices shows in the result.
constexpr VariantSize kMode1 = {1920, 1200};

// Answers the loop from scripted results and records every call in order.
class ScriptedScreens : public CSessionScreens {
public:
    bool LoadMainMenu() override {
        calls.push_back("load");
        return loadOk;
    }
    void EnterMainMenu() override { calls.push_back("enter"); }
    int32_t RunMainMenu() override { return Next("menu", menuResults); }
    void CloseMainMenu() override { calls.push_back("close"); }
    void RemoveOptionsScreen() override { calls.push_back("remove-options"); }
    void SetNewGamePlayerName(const char* name) override { calls.push_back(std::string("name:") + name); }
    // The arguments go into the log as decimal numbers, so the address 0x04030201 appears there as
    // 67305985.
    int32_t RunLobby(int32_t netMode, int32_t players, uint32_t address) override {
        calls.push_back("lobby:" + std::to_string(netMode) + "," + std::to_string(players) + "," +
                        std::to_string(address));
        // The call is already logged with its arguments, so no name is passed and it is not logged
        // twice.
        return Next(nullptr, lobbyResults);
    }
    bool HasLobby() override { return hasLobby; }
    // Handed out by reference: what the loop writes back, as after a failed mode switch, can be
    // read from the fake afterwards.
    OptionValues& Options() override { return options; }
    // The settings are logged but left unchanged even on failure, so going back to the old size is
    // up to the loop.
    bool ApplyDisplayMode(DisplaySettings& s) override {
        calls.push_back("mode:" + std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
                        std::to_string(s.colourDepth));
        return modeOk;
    }
    void ShowModeError() override { calls.push_back("mode-error"); }
    void FocusMainWindow() override { calls.push_back("focus"); }
    // Sizes are kept apart from the call log, so the expected call orders need not name them. The
    // option bytes are copied here, at the start of the game, which proves they were in place
    // before the hub ran and not just when the loop returned.
    int32_t RunHub(int32_t w, int32_t h) override {
        hubSizes.push_back(std::to_string(w) + "x" + std::to_string(h));
        std::copy(g_GameSettings.options, g_GameSettings.options + 8, hubBytes);
        return Next("hub", hubResults);
    }
    void DestroyGameObjects() override { calls.push_back("destroy"); }
    void RemoveGameScreens() override { calls.push_back("remove-game"); }
    void SendQuitToMatcher() override { calls.push_back("quit-matcher"); }

    // Takes the oldest queued result. An empty queue answers kResultQuit, so a test that queues
    // too few results comes to an end instead of going round for ever.
    int32_t Next(const char* name, std::deque<int32_t>& results) {
        if (name) calls.push_back(name);
        if (results.empty()) return kResultQuit;
        const int32_t r = results.front();
        results.pop_front();
        return r;
    }

    bool loadOk = true;
    bool modeOk = true;
    bool hasLobby = false;
    OptionValues options;
    std::deque<int32_t> menuResults, lobbyResults, hubResults;
    std::vector<std::string> calls;
    std::vector<std::string> hubSizes;
    uint8_t hubBytes[8] = {};
};

class SessionLoopTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before the loop makes the sound system, so that SDL needs no real audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ResetDisplaySetup();
        ResetScreenSystem();
        g_GameSettings.Reset();
        g_Session.Reset();
        // The display the loop starts from: with both option indices at 0 no mode switch is
        // expected and the hub gets 800x600.
        g_DisplaySettings.width = 800;
        g_DisplaySettings.height = 600;
        g_DisplaySettings.colourDepth = 16;
        screens.options[OPT_AUFLOESUNG] = 0;
        screens.options[OPT_FARBTIEFE] = 0;
    }
    void TearDown() override {
        // The loop leaves its sound system behind when it returns; it is removed here so that the
        // next test does not inherit it.
        if (g_pSoundSystem) ResetSoundSystem();
        ResetDisplaySetup();
        ResetScreenSystem();
        g_GameSettings.Reset();
        g_Session.Reset();
    }
    // The loop takes the net mode by reference and sets it to 0 once it is used up, so it needs a
    // variable and not a bare number. The member keeps the value after the call.
    int32_t Run(int32_t netMode = 0) {
        this->netMode = netMode;
        return RunSessionLoop(this->netMode, 3, 0x04030201u, "Greta", kMode1, screens);
    }

    ScriptedScreens screens;
    int32_t netMode = 0;
};

TEST_F(SessionLoopTest, QuitFromTheFirstMenuTouchesNothingElse) {
    screens.menuResults = {kResultQuit};
    // A resolution that would need a switch, yet no mode call may follow: the options take effect
    // when a game starts, not when the menu is left by quitting.
    screens.options[OPT_AUFLOESUNG] = 2;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"load", "enter", "menu", "close"}));
    EXPECT_TRUE(screens.hubSizes.empty());
    for (uint8_t b : g_GameSettings.options)
        EXPECT_EQ(b, 0);
    // The sound system is made even when no game is played.
    ASSERT_NE(g_pSoundSystem, nullptr);
}

// After a failed load the menu is neither entered nor closed.
TEST_F(SessionLoopTest, MenuThatCannotLoadEndsAtOnce) {
    screens.loadOk = false;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"load"}));
}

TEST_F(SessionLoopTest, GamesRepeatUntilTheHubQuits) {
    screens.menuResults = {kResultDone, kResultDone};
    screens.hubResults = {kResultDone, kResultQuit};
    // With a lobby present two more calls are expected: the options screen is removed between the
    // menu's answer and its closing, and the matcher is told once, after the last game. The passes
    // without a lobby in the next test have neither.
    screens.hasLobby = true;
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string> pass = {"enter", "menu", "remove-options", "close",
                                           "focus", "hub",  "destroy",        "remove-game"};
    // Loading stands outside the repeated pass: the menu is loaded once and entered again for the
    // second game.
    std::vector<std::string> expected = {"load"};
    expected.insert(expected.end(), pass.begin(), pass.end());
    expected.insert(expected.end(), pass.begin(), pass.end());
    expected.push_back("quit-matcher");
    EXPECT_EQ(screens.calls, expected);
    EXPECT_EQ(screens.hubSizes, (std::vector<std::string>{"800x600", "800x600"}));
}

TEST_F(SessionLoopTest, CommandLineGameOpensTheLobbyInTheFirstPassOnly) {
    struct Case {
        int32_t netMode;
        int32_t lobbyResult;
        std::deque<int32_t> menuResults;
        std::vector<std::string> firstPass;
    };
    // A finished lobby goes straight to the hub without the menu. The result -2 falls back to the
    // menu, whose own kResultDone then starts the game. Net mode 2 opens the lobby without handing
    // over the player's name first.
    const Case cases[] = {
        {1,
         kResultDone,
         {kResultQuit},
         {"load", "enter", "name:Greta", "lobby:1,3,67305985", "close", "focus", "hub"}},
        {1,
         -2,
         {kResultDone, kResultQuit},
         {"load", "enter", "name:Greta", "lobby:1,3,67305985", "menu", "close", "focus", "hub"}},
        {2, kResultDone, {kResultQuit}, {"load", "enter", "lobby:2,3,67305985", "close", "focus", "hub"}},
    };
    for (const Case& c : cases) {
        ScriptedScreens s;
        s.options[OPT_AUFLOESUNG] = 0;
        s.options[OPT_FARBTIEFE] = 0;
        s.lobbyResults = {c.lobbyResult};
        s.menuResults = c.menuResults;
        s.hubResults = {kResultDone};
        int32_t mode = c.netMode;
        EXPECT_EQ(RunSessionLoop(mode, 3, 0x04030201u, "Greta", kMode1, s), 0);
        // The mode is cleared after its one use; otherwise the second pass would open the lobby
        // again instead of the menu.
        EXPECT_EQ(mode, 0);
        std::vector<std::string> expected = c.firstPass;
        for (const char* call : {"destroy", "remove-game", "enter", "menu", "close"})
            expected.push_back(call);
        EXPECT_EQ(s.calls, expected) << c.netMode << " " << c.lobbyResult;
    }
}

TEST_F(SessionLoopTest, LeavingTheLobbyAndQuittingFromTheMenuEnds) {
    screens.lobbyResults = {-2};
    screens.menuResults = {kResultQuit};
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"load", "enter", "name:Greta", "lobby:1,3,67305985",
                                                       "menu", "close"}));
}

TEST_F(SessionLoopTest, ModeIndicesSwitchTheDisplayBeforeTheGame) {
    struct Case {
        int32_t resolution, depth;
        bool applyOk;
        const char* modeCall; // null: no switch
        const char* hubSize;
        uint8_t byte31, byte32;
    };
    // Index 0 for both keeps the display untouched. A change of depth alone still switches, at the
    // old size: {0, 1} asks for 800x600x32. The unknown index 7 also asks for a switch but keeps
    // 800x600, and its byte still reaches the settings as 7. When the switch fails, the hub runs
    // at 800x600 and both bytes are 0.
    const Case cases[] = {
        {0, 0, true, nullptr, "800x600", 0, 0},
        {2, 0, true, "mode:1280x1024x16", "1280x1024", 2, 0},
        {1, 1, true, "mode:1920x1200x32", "1920x1200", 1, 1},
        {0, 1, true, "mode:800x600x32", "800x600", 0, 1},
        {2, 1, false, "mode:1280x1024x32", "800x600", 0, 0},
        {7, 0, true, "mode:800x600x16", "800x600", 7, 0},
    };
    for (const Case& c : cases) {
        ScriptedScreens s;
        s.options[OPT_AUFLOESUNG] = c.resolution;
        s.options[OPT_FARBTIEFE] = c.depth;
        s.modeOk = c.applyOk;
        s.menuResults = {kResultDone};
        s.hubResults = {kResultQuit};
        // Set anew for each case, because a successful switch in the case before may have left
        // another size or depth.
        g_DisplaySettings.width = 800;
        g_DisplaySettings.height = 600;
        g_DisplaySettings.colourDepth = 16;
        int32_t mode = 0;
        RunSessionLoop(mode, 8, 0, "", kMode1, s);
        std::vector<std::string> modeCalls;
        // The prefix catches both the switch itself and "mode-error", so their order is checked
        // too; "menu" does not match it.
        for (const std::string& call : s.calls)
            if (call.rfind("mode", 0) == 0) modeCalls.push_back(call);
        std::vector<std::string> expected;
        if (c.modeCall) expected.push_back(c.modeCall);
        if (!c.applyOk) expected.push_back("mode-error");
        EXPECT_EQ(modeCalls, expected) << c.resolution << "/" << c.depth;
        ASSERT_EQ(s.hubSizes.size(), 1u);
        EXPECT_EQ(s.hubSizes[0], c.hubSize);
        EXPECT_EQ(s.hubBytes[0], c.byte31);
        EXPECT_EQ(s.hubBytes[1], c.byte32);
        // A refused mode is also taken out of the options, so the next game would not ask for it
        // again.
        if (!c.applyOk) {
            EXPECT_EQ(s.options[OPT_AUFLOESUNG], 0);
            EXPECT_EQ(s.options[OPT_FARBTIEFE], 0);
        }
    }
}

TEST_F(SessionLoopTest, EightOptionsGoIntoTheGameSettingsAsLowBytes) {
    screens.options[OPT_LSMUSIK] = 300; // low byte 44
    screens.options[OPT_LSVIDEO] = 70;
    screens.options[OPT_LSSOUND] = 90;
    screens.options[OPT_DETAILS] = 2;
    screens.options[OPT_TOOLTIPS] = 0;
    screens.options[OPT_VIDEOS] = 1;
    screens.menuResults = {kResultDone};
    screens.hubResults = {kResultQuit};
    Run();
    // The order is resolution, depth, music, video, sound, details, tooltips, videos. 300 is 256 +
    // 44, so 44 is left in the third byte.
    const uint8_t expected[8] = {0, 0, 44, 70, 90, 2, 0, 1};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(screens.hubBytes[i], expected[i]) << "byte " << kOptionsCopyFirstByte + i;
    // The encoded record must carry the same eight bytes in a row from kOptionsCopyFirstByte on.
    uint8_t record[GAME_SETTINGS_SIZE];
    g_GameSettings.Encode(record);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(record[kOptionsCopyFirstByte + i], expected[i]);
}

TEST_F(SessionLoopTest, AClosedWindowEndsTheLoop) {
    // The menu answers "go on", but the window is gone.
    screens.menuResults = {-2};
    // Set before the loop starts, yet the menu is still entered, run and closed once; the flag
    // keeps the hub from following.
    g_FrameState.quitting = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"load", "enter", "menu", "close"}));
}

// ---- the hub made ready for its run ----

class PrepareGameTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        SetUpMerchantWorld(4);
        // The first argument is the home town, which the cases below expect as place 2.
        merchant = g_World.AddMerchant(2, 0, 0, 0);
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_Session.localPlayerId = 0;
        g_Session.localMerchantIndex = merchant;
        g_GameSettings = GameSettings{};
        g_BattleTable.shownBattle = BATTLE_NONE;
        TempDir::Write("scripts/screengame.ini", "[Gamescreen0]\nMoneyUpdateMS=50\nTopFontID=0\n"
                                                 "TownMapSize=120 90\n[SCREEN0]\nSize=800 600\n");
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        // The hub goes before the base class takes down the screen system it was built on.
        delete hub;
        g_pGameScreen = nullptr;
        g_Session.Reset();
        ResetParchments();
        ScreenSystemTest::TearDown();
    }

    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

TEST_F(PrepareGameTest, BuildsWhatTheDoorLeftOutAndShowsTheHomeTown) {
    struct Case {
        const char* name;
        bool doorBuilt;     // the screen that started the game made the objects
        uint16_t shownTown; // a place the door already showed, or kHubNoPlace
        bool localMerchant;
        uint8_t mode;
        uint16_t place;
    };
    // The third case matters most: a town the door already showed, 1, must not be replaced by the
    // home town, 2. Without a local merchant the objects are still built, but no place is chosen.
    const Case cases[] = {
        {"nothing built", false, kHubNoPlace, true, kHubModeTown, 2},
        {"built, no place yet", true, kHubNoPlace, true, kHubModeTown, 2},
        {"built and in a town", true, 1, true, kHubModeTown, 1},
        {"no local merchant", false, kHubNoPlace, false, kHubModeNone, kHubNoPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Session.localMerchantIndex = c.localMerchant ? merchant : SESSION_MERCHANT_NONE;
        CLightningView* view = nullptr;
        if (c.doorBuilt) {
            ASSERT_TRUE(CreateGameObjects(kHubLayoutFile, 0));
            view = g_pLightningView;
            if (c.shownTown != kHubNoPlace) hub->ShowTown(c.shownTown);
        }
        // The new-game screen is still on the stack under the hub's place.
        CNewGameScreen start;
        // This screen lives on the stack of the loop body. PrepareGame has to take it off the
        // screen list, which the count of 0 below confirms, or the list would keep a pointer to a
        // dead object.
        g_pNewGameScreen = &start;
        g_ScreenList.PushScreen(&start);

        PrepareGame(*hub);
        EXPECT_TRUE(hub->HasObjects());
        ASSERT_NE(g_pLightningView, nullptr);
        // Objects the door made are kept, not built twice.
        if (view) {
            EXPECT_EQ(g_pLightningView, view);
        }
        EXPECT_EQ(g_ScreenList.GetScreenCount(), 0);
        EXPECT_EQ(hub->GetMode(), c.mode);
        EXPECT_EQ(hub->GetPlace(), c.place);
        // A start in the home town shows it in the view as well.
        if (c.shownTown == kHubNoPlace && c.localMerchant) {
            EXPECT_EQ(g_pLightningView->GetTownIndex(), c.place);
        }

        g_pNewGameScreen = nullptr;
        // Takes the objects down so that the next case starts with nothing built.
        ASSERT_TRUE(hub->DestroyObjects());
        EXPECT_EQ(g_pLightningView, nullptr);
    }
}

TEST_F(PrepareGameTest, AMerchantIndexBeyondTheWorldShowsNoTown) {
    // The merchant count itself is the first index past the end; 0xFFFE lies far beyond it. Both
    // must be turned away before the merchant's home town is looked up.
    for (uint16_t index : {static_cast<uint16_t>(g_World.merchantCount), static_cast<uint16_t>(0xFFFE)}) {
        g_Session.localMerchantIndex = index;
        PrepareGame(*hub);
        EXPECT_EQ(hub->GetMode(), kHubModeNone) << index;
        hub->DestroyObjects();
    }
}

} // namespace

// The program's one window opens at the size the game will play at, so that starting a game
// from the first menu keeps it; a mode the display test did not pass is not opened.
TEST(GameWindowSize, IsTheSizeTheOptionsChooseForTheGame) {
    struct Case {
        int32_t resolution;
        int32_t state; // of every mode
        int32_t width, height;
    };
    // Index 1 gives the size passed in, here 1366x768. The unknown index 5 gives 1280x1024 like
    // index 2, unlike the session loop, where an unknown index keeps the current size.
    const Case cases[] = {
        {0, CDisplayModeTable::kWorking, 800, 600},
        {1, CDisplayModeTable::kWorking, 1366, 768},
        {2, CDisplayModeTable::kWorking, 1280, 1024},
        {5, CDisplayModeTable::kWorking, 1280, 1024},
    };
    for (const Case& c : cases) {
        CDisplayModeTable modes(VariantSize{1366, 768});
        modes.SetAllStates(c.state);
        OptionValues options;
        options[OPT_AUFLOESUNG] = c.resolution;
        const VariantSize size = GameWindowSize(options, modes, VariantSize{1366, 768});
        EXPECT_EQ(size.width, c.width) << c.resolution;
        EXPECT_EQ(size.height, c.height) << c.resolution;
    }
}

// "/name:" gives a first name, and a surname after a blank; a lone word is the first name and
// leaves the surname the player keeps.
TEST(SplitPlayerName, TheFirstWordIsTheFirstName) {
    struct Case {
        const char* name;
        const char* first;
        const char* family;
    };
    // Blanks around the name are dropped, and the split falls at the first blank between words, so
    // "Anna von Berg" keeps "von Berg" whole. An empty or null name gives two empty parts.
    const Case cases[] = {
        {"Hanna", "Hanna", ""},         {"Hans Berg", "Hans", "Berg"}, {" Bernd  ", "Bernd", ""},
        {"Anna von Berg", "Anna", "von Berg"}, {"", "", ""},           {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        const PlayerNameParts parts = SplitPlayerName(c.name);
        EXPECT_EQ(parts.first, c.first) << (c.name ? c.name : "(none)");
        EXPECT_EQ(parts.family, c.family) << (c.name ? c.name : "(none)");
    }
}
