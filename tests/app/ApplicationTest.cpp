/*
 * Drives the game's shell from the outside: command-line parsing, the display order of the goods,
 * the external intro player, and start-up with its matching shutdown. The first two groups need no
 * set-up and check results against tables. The intro tests and the start-up tests each work in a
 * temporary working folder, so relative file names lead into it. Start-up leaves its results in
 * global objects, so the start-up fixture resets these before and after each test and runs SDL on
 * dummy drivers. ExpectAllDown is the common end check, used after failed starts as well as after
 * full runs.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/Application.h"
#include "app/SoundSystem.h"
#include "app/Variant.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

// ---- Command line ----

TEST(CommandLineTest, NetworkSwitches) {
    // netMode is 1 for a host, 2 for a client with a valid address and 0 for neither. A bad
    // address sets only the bad flag and leaves mode and address at 0.
    struct Case {
        const char* line;
        int32_t netMode;
        uint32_t address;
        bool bad;
    };
    const Case cases[] = {
        {"", 0, 0, false},
        {"/server /ip:10.0.0.1", 1, 0, false},
        {"/ip:1.2.3.4", 2, 0x04030201u, false},
        {"/ip:192.168.10.200 /nointro", 2, 0xC80AA8C0u, false},
        {"/ip:1.2.3", 0, 0, true},
        {"/ip:a.b.c.d", 0, 0, true},
        {"/ip:300.1.1.1", 0, 0, true},
        {"/ip:1.2.3.4.5", 0, 0, true},
        {"/SERVER", 0, 0, false},
        {"/IP:1.2.3.4", 0, 0, false},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.line);
        EXPECT_EQ(cl.netMode, c.netMode) << c.line;
        EXPECT_EQ(cl.hostAddress, c.address) << c.line;
        EXPECT_EQ(cl.badAddress, c.bad) << c.line;
    }
}

TEST(CommandLineTest, NamePlayersAndPassword) {
    struct Case {
        const char* line;
        const char* name;
        int32_t players;
        // A string of its own, not a pointer: the last row fills it from the temporary that substr
        // returns.
        std::string password;
    };
    const std::string longPassword(120, 'p');
    // Needs a name of its own because the table keeps only the pointer from c_str(), which must
    // stay valid through the loop.
    const std::string longLine = "/server /password:\"" + longPassword + "\"";
    // An unquoted value ends at the first blank, a quoted one keeps its blanks. Names are cut to
    // 12 characters and passwords to 99, so 120 letters come back as 99. A player count that is
    // missing, not a number, 0 or 99 falls back to 8. A password counts only together with /server
    // or /ip; given alone it is dropped.
    const Case cases[] = {
        {"/name:\"Hansestadt\"", "Hansestadt", 8, ""},
        {"/name:Hansestadt /server", "Hansestadt", 8, ""},
        {"/name:\"Abcdefghijklmnopqrst\"", "Abcdefghijkl", 8, ""},
        {"/name:\"Hans Berg\" /players:4", "Hans Berg", 4, ""},
        {"/name:", "", 8, ""},
        {"/players:x", "", 8, ""},
        {"/players:", "", 8, ""},
        {"/players:99", "", 8, ""},
        {"/players:0", "", 8, ""},
        {"/password:\"geheim\"", "", 8, ""},
        {"/server /password:\"geheim\"", "", 8, "geheim"},
        {"/ip:1.2.3.4 /password:geheim /nointro", "", 8, "geheim"},
        {longLine.c_str(), "", 8, longPassword.substr(0, 99)},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.line);
        EXPECT_STREQ(cl.playerName, c.name) << c.line;
        EXPECT_EQ(cl.playerCount, c.players) << c.line;
        EXPECT_EQ(cl.password, c.password) << c.line;
    }
}

TEST(CommandLineTest, StartSwitchesInAnyCase) {
    const CommandLine a = ParseCommandLine("/NOINTRO /NoResCheck /lowINTRO");
    EXPECT_TRUE(a.noIntro);
    EXPECT_TRUE(a.noResCheck);
    EXPECT_TRUE(a.lowIntro);
    const CommandLine b = ParseCommandLine("/server");
    EXPECT_FALSE(b.noIntro || b.noResCheck || b.lowIntro);
}

TEST(CommandLineTest, JoinedArgumentsKeepAValueWithBlanks) {
    // a1 holds a blank without quotes, as a shell passes an argument after taking its quotes away.
    // If JoinArguments put the pieces together with bare blanks, the parser would end the name at
    // "Hans". a3 still carries its own quotes, and these must not end up in the password.
    char a0[] = "korvadine3", a1[] = "/name:Hans Berg", a2[] = "/server", a3[] = "/password:\"x y\"";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    const std::string line = JoinArguments(4, argv);
    const CommandLine cl = ParseCommandLine(line);
    EXPECT_STREQ(cl.playerName, "Hans Berg");
    EXPECT_EQ(cl.netMode, 1);
    EXPECT_EQ(cl.password, "x y");
}

// ---- Goods order ----

TEST(GoodsDisplayOrderTest, TradeGoodsAndWeaponsSortedByName) {
    // Fills in each index once, so the result does not depend on an order left by an earlier test.
    for (int32_t i = 0; i < kGoodCount; ++i)
        GoodsDisplayOrder[i] = static_cast<uint8_t>(i);
    SortGoodsDisplayOrder();
    // Twenty trade goods by name, then the four weapons by name. One alphabetical list would put
    // "bow" between "beer" and "bricks"; here it follows "wool".
    const char* const expected[kGoodCount] = {
        "beer",    "bricks",    "cloth",    "fish",  "grain",   "hemp",    "honey",    "iron goods",
        "leather", "meat",      "pig iron", "pitch", "pottery", "salt",    "skins",    "spices",
        "timber",  "whale oil", "wine",     "wool",  "bow",     "carbine", "crossbow", "sword"};
    for (int32_t i = 0; i < kGoodCount; ++i)
        EXPECT_STREQ(g_goods[GoodsDisplayOrder[i]].name, expected[i]) << i;
    // Sorting again changes nothing.
    uint8_t before[kGoodCount];
    std::memcpy(before, GoodsDisplayOrder, sizeof before);
    SortGoodsDisplayOrder();
    EXPECT_EQ(std::memcmp(before, GoodsDisplayOrder, sizeof before), 0);
}

// ---- Intro player ----

class IntroTest : public testing::Test {
protected:
    // Made anew for each test. Its path and the working folder are the same place: files written
    // by relative name are found again under dir.Path().
    TempDir dir;
};

TEST_F(IntroTest, MediaFilesOnlyFromTheWorkingFolder) {
    TempDir::Write("Intro_1.bik", "x");
    TempDir::Write("sub/Intro_2.bik", "x");
    std::string path = "unchanged";
    // A file that exists only in a subfolder is not found by its bare name, nor by a name that
    // includes the folder, and a folder is not taken for a file. A failed search must leave the
    // caller's path untouched.
    EXPECT_FALSE(CGameWindow::FindMediaFile("Intro_2.bik", path));
    EXPECT_EQ(path, "unchanged");
    EXPECT_FALSE(CGameWindow::FindMediaFile("sub/Intro_2.bik", path));
    EXPECT_FALSE(CGameWindow::FindMediaFile("sub", path));
    EXPECT_TRUE(CGameWindow::FindMediaFile("Intro_1.bik", path));
    EXPECT_EQ(path, "Intro_1.bik");
    // Nothing beside the test program plays films.
    EXPECT_EQ(FindIntroPlayer(), "");
}

TEST_F(IntroTest, PlayerRunsByAbsolutePathAndIsNotWaitedForEver) {
    const std::string player = dir.Path() + "/player.sh";
    // The script writes its arguments to a file, which can be read as soon as RunIntroPlayer
    // returns because that call waits for the player to finish.
    TempDir::Write("player.sh", "#!/bin/sh\necho \"$@\" > args.txt\n");
    ::chmod("player.sh", 0755);
    // Holds the arguments alone, without the program's own name, and ends with a null pointer.
    const char* args[] = {"Intro_1.bik", "/d508", nullptr};
    ASSERT_TRUE(RunIntroPlayer(player, args, 10000));
    std::ifstream in("args.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Intro_1.bik /d508");

    // Never through the search path or the working folder.
    EXPECT_FALSE(RunIntroPlayer("player.sh", args, 10000));
    EXPECT_FALSE(RunIntroPlayer("", args, 10000));
    EXPECT_FALSE(RunIntroPlayer(dir.Path() + "/missing.sh", args, 10000));

    TempDir::Write("hang.sh", "#!/bin/sh\nsleep 30\n");
    ::chmod("hang.sh", 0755);
    const auto start = std::chrono::steady_clock::now();
    // A player that started counts as success even when the wait for it runs out. The bound of ten
    // seconds lies far below the script's thirty, so the test fails if the limit of 300 is
    // ignored, yet a slow machine has room to spare.
    EXPECT_TRUE(RunIntroPlayer(dir.Path() + "/hang.sh", args, 300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// ---- Start-up and shutdown ----

const std::string kGameDir = KORVADINE_GAME_DIR;
constexpr VariantSize kMode1 = {1920, 1200};

// The program's archive without the members named.
bool CopyArchiveWithout(const std::vector<std::string>& left, const std::string& target) {
    int error = 0;
    zip_t* src = zip_open((kGameDir + "/q9arch0_eng.cpr").c_str(), ZIP_RDONLY, &error);
    if (!src) return false;
    ZipMembers members;
    const zip_int64_t n = zip_get_num_entries(src, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // Raw names come back as stored, without conversion, so they match the backslash names of
        // the test cases byte for byte. A name in the list that matches no member has no effect.
        const char* name = zip_get_name(src, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        bool skip = false;
        for (const std::string& l : left)
            skip = skip || l == name;
        if (skip) continue;
        zip_stat_t st;
        zip_stat_index(src, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(src, static_cast<zip_uint64_t>(i), 0);
        if (!f) continue;
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        members.emplace_back(name, bytes);
    }
    zip_close(src);
    return WriteZip(target, members);
}

// Brings the global objects back to a state from which a start can run. It is called before and
// after each start-up test, and also between the cases of the table test, which starts the program
// several times in one process.
void ResetShellState() {
    ResetScreenSystem();
    ResetDisplaySize();
    ResetDisplaySetup();
    ResetWindowMessages();
    g_IniCache.Clear();
    g_IniCache.SetEnabled(false);
    g_Session.Reset();
    g_GameSettings.Reset();
    g_FrameClock.ResetAll();
    for (CRynFont& font : g_Fonts)
        font.Free();
    if (g_pSoundSystem) ResetSoundSystem();
}

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        // The driver must be chosen before SDL_InitSubSystem, which reads the hint when it opens
        // the video system.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        ASSERT_TRUE(videoUp);
        ResetShellState();
        TempDir::Write("gl.cfg", "DLL=" + kGameDir + "/rynblit.dll\n");
        TempDir::Write("game.ini", "FullScreen=0\n[Ryn]\nSize=800 600\n");
    }
    // GoogleTest calls this even when SetUp failed at its assertion, so videoUp decides whether
    // there is a video system to quit. The globals are reset first, while SDL is still up.
    void TearDown() override {
        ResetShellState();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    static void LinkArchive() {
        std::filesystem::create_symlink(kGameDir + "/q9arch0_eng.cpr", "q9arch0_eng.cpr");
    }
    // Everything start-up brings up is down again.
    static void ExpectAllDown() {
        EXPECT_EQ(g_DisplaySettings.started, 0);
        EXPECT_EQ(GetCurrentArchive(), 0u);
        for (uint32_t clipper : g_FrameState.redrawClippers)
            EXPECT_EQ(clipper, 0u);
        for (const CRynFont& font : g_Fonts)
            EXPECT_EQ(font.GetHandle(), 0u);
        EXPECT_EQ(g_ScreenList.GetScreenCount(), 0);
        // SetEnabled returns the previous setting, so this asks whether the cache was already off.
        EXPECT_FALSE(g_IniCache.SetEnabled(false));
        EXPECT_EQ(g_pSoundSystem, nullptr);
        EXPECT_EQ(g_pGameScreen, nullptr);
        EXPECT_EQ(g_GameSettings.gameKind, GAMEKIND_SINGLE); // the reset record
    }

    TempDir dir;
    bool videoUp = false;
};

TEST_F(StartupTest, EveryFailingStepShowsItsMessageAndShutsDown) {
    struct Case {
        const char* name;
        std::string registry; // empty: no registry.ini
        std::string commandLine;
        std::string glCfg;                // empty: the working one
        std::vector<std::string> leftOut; // archive members missing
        const char* message;
        // The last stage completed, not the one that failed: a font failure leaves
        // STAGE_DISPLAY_MODE, while missing defaults, which come after the fonts, leave
        // STAGE_FONTS. It can still be read after the shutdown.
        StartupStage reached;
        bool foldersMade;
        const char* named = nullptr; // the file the message names on its second line
    };
    const std::string reg = "[SOFTWARE\\Orvanta\\Zolvarine 2]\n";
    // The rows follow the order of start-up. Without /norescheck the registry must report
    // 800x600x16 as OK; a good result for 32 bits does not make up for a failed 16. Both of those
    // failures come before the save and maps folders are made, the later ones after.
    const Case cases[] = {
        {"no test results", "", "/nointro", "", {}, kMsgNoModeTested, STAGE_COMMAND_LINE, false},
        {"800x600x16 failed",
         reg + "800x600x16=INAVAILABLE\n800x600x32=OK\n",
         "/nointro",
         "",
         {},
         kMsgFirstModeFailed,
         STAGE_COMMAND_LINE,
         false},
        {"graphics settings",
         "",
         "/norescheck /nointro",
         "DLL=missing.dll\n",
         {},
         kMsgDisplayConfig,
         STAGE_FOLDERS,
         true},
        {"fonts.ini missing",
         "",
         "/norescheck /nointro",
         "",
         {"scripts\\fonts.ini"},
         kMsgFont,
         STAGE_DISPLAY_MODE,
         true,
         "./scripts/fonts.ini"},
        {"one font picture missing",
         "",
         "/norescheck /nointro",
         "",
         {"fonts\\font2.png"},
         kMsgFont,
         STAGE_DISPLAY_MODE,
         true,
         "fonts\\font2.png"},
        {"defaults missing",
         reg + "800x600x16=OK\n",
         "/nointro",
         "",
         {"scripts\\default.ini"},
         kMsgDefaults,
         STAGE_FONTS,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh working folder for each case, since save and maps folders left by an earlier
        // case would spoil the check for their absence. The configuration files therefore have to
        // be written again.
        TempDir caseDir;
        TempDir::Write("gl.cfg", c.glCfg.empty() ? "DLL=" + kGameDir + "/rynblit.dll\n" : c.glCfg);
        TempDir::Write("game.ini", "FullScreen=0\n");
        if (!c.registry.empty()) TempDir::Write("registry.ini", c.registry);
        ASSERT_TRUE(CopyArchiveWithout(c.leftOut, "q9arch0_eng.cpr"));
        {
            CGameApp app(kMode1);
            EXPECT_FALSE(app.InitInstance(c.commandLine));
            EXPECT_TRUE(app.IsFatal());
            EXPECT_EQ(app.GetExitCode(), 1);
            // The step's own text, then the missing file named where the start found it.
            const std::string own = std::string("Korvadine 3: ") + c.message;
            EXPECT_EQ(app.GetLastErrorText(),
                      c.named ? own + "\n\"" + c.named + "\" is missing or damaged." : own);
            EXPECT_EQ(app.GetWindow().GetStartupStage(), c.reached);
            ExpectAllDown();
            app.GetWindow().DestroyWindow();
        }
        struct stat st {};
        // Compares in both directions: the folder has to exist in the later cases and be absent in
        // the early ones. st_mode is read only when stat succeeded.
        EXPECT_EQ(::stat("save", &st) == 0 && S_ISDIR(st.st_mode), c.foldersMade);
        EXPECT_EQ(::stat("maps", &st) == 0 && S_ISDIR(st.st_mode), c.foldersMade);
        ResetShellState();
    }
}

TEST_F(StartupTest, FullStartRunsTheSessionAndShutsDownInOrder) {
    LinkArchive();
    std::filesystem::create_directory("save"); // an existing folder is no failure
    CGameApp app(kMode1);
    CGameWindow& window = app.GetWindow();
    // Calls StartUp directly instead of InitInstance, which would also run the program to its end,
    // so that the running state can be examined before ShutDown.
    ASSERT_TRUE(window.StartUp("/norescheck /nointro /server /players:3 /password:\"geheim\""));
    EXPECT_EQ(window.GetStartupStage(), STAGE_DONE);
    EXPECT_EQ(app.GetLastErrorText(), "");
    EXPECT_EQ(g_DisplaySettings.started, 1);
    EXPECT_EQ(g_DisplaySettings.width, 800);
    EXPECT_EQ(g_DisplaySettings.height, 600);
    EXPECT_EQ(g_DisplaySettings.colourDepth, 16);
    EXPECT_NE(GetCurrentArchive(), 0u);
    EXPECT_NE(g_FrameState.redrawClippers[0], 0u);
    for (const CRynFont& font : g_Fonts)
        EXPECT_NE(font.GetHandle(), 0u);
    EXPECT_NE(g_ScreenList.GetCursor(0), nullptr);
    // Passes the value that should already be set, so the check reads the setting without changing
    // it.
    EXPECT_TRUE(g_IniCache.SetEnabled(true));
    EXPECT_EQ(g_Session.password, "geheim");
    EXPECT_EQ(window.GetCommandLine().netMode, 1);
    EXPECT_EQ(window.GetCommandLine().playerCount, 3);
    // Differs from the single-player kind of the reset record, so the check in ExpectAllDown can
    // show that shutdown reset the settings.
    EXPECT_EQ(g_GameSettings.gameKind, GAMEKIND_HOTSEAT);
    EXPECT_EQ(g_GameSettings.startYear, 1345u);
    // The hub is there for the whole run, without a game's objects yet.
    ASSERT_NE(g_pGameScreen, nullptr);
    EXPECT_FALSE(g_pGameScreen->HasObjects());
    EXPECT_EQ(g_pGameScreen->GetMode(), kHubModeNone);
    EXPECT_STREQ(g_goods[GoodsDisplayOrder[0]].name, "beer");
    // A default configuration is there after the first start.
    std::ifstream cfg("Q9.CFG");
    std::stringstream text;
    text << cfg.rdbuf();
    EXPECT_NE(text.str().find("AUFLOESUNG=0"), std::string::npos);

    EXPECT_TRUE(window.ShutDown());
    ExpectAllDown();
    // A second shutdown finds nothing to do.
    EXPECT_TRUE(window.ShutDown());
    window.DestroyWindow();
}

TEST_F(StartupTest, InitInstanceEndsWithExitCodeZeroWhenTheWindowCloses) {
    LinkArchive();
    CGameApp app(kMode1);
    // The window is closed before the menu is shown.
    PostQuitMessage(0);
    // The waiting quit message ends the run at once, so this one call covers start, message loop
    // and shutdown. A normal close counts as success.
    EXPECT_TRUE(app.InitInstance("/norescheck /nointro"));
    EXPECT_FALSE(app.IsFatal());
    EXPECT_EQ(app.GetExitCode(), 0);
    // After StartUp alone the text is empty; this wording appears once a whole run has ended
    // without a failure.
    EXPECT_EQ(app.GetLastErrorText(), "No errors.");
    ExpectAllDown();
    app.GetWindow().DestroyWindow();
}

} // namespace
