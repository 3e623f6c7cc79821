/*
 * Takes the program from its argument text to a running main window and back down again.
 * CGameApp::InitInstance hands the text to CGameWindow::StartUp, which parses it and then brings
 * up display modes, configuration, graphics, window, archives, fonts and the hub in a fixed order,
 * noting each finished step in m_stage. A step that cannot go on returns through Fail, which shuts
 * down, shows the message and sets exit code 1. After a good start RunSession takes over, and
 * ShutDown follows unless a fatal error has already run it.
 */
#include "app/Application.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "File.h"
#include "Library.h"
#include "MessageBox.h"
#include "Rand.h"
#include "Time.h"
#include "app/ConfigFile.h"
#include "app/SessionLoop.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "debug/DebugWnd.h"
#include "fleet/SeaNavigation.h"
#include "gamescreen/GameScreen.h"

extern char** environ;

namespace {

constexpr const char* kIntroPlayer = "binkplay.exe";
constexpr const char* kIntroFilms[3] = {"Intro_1.bik", "Intro_2.bik", "Intro_3.bik"};
// The films run a few minutes; a player that hangs must not hold the start for ever.
constexpr uint32_t kIntroTimeoutMs = 10u * 60u * 1000u;
// Copied from the command line by StartUp, so that IsLowIntro can answer without a window object.
bool g_lowIntro = false;

// The value of a name or password switch: quoted up to the closing quote, unquoted up to the
// next blank; at most `limit` characters.
std::string SwitchValue(const std::string& text, size_t start, size_t limit) {
    // The opening quote is skipped and does not count towards the limit. Unquoted, Red Fox gives
    // only Red; in quotes it gives all seven characters. A quote also ends an unquoted value.
    std::string value;
    if (start >= text.size()) return value;
    const bool quoted = text[start] == '"';
    size_t i = quoted ? start + 1 : start;
    for (; i < text.size() && value.size() < limit; ++i) {
        const char c = text[i];
        if (c == '"') break;
        if (!quoted && std::isspace(static_cast<unsigned char>(c))) break;
        value += c;
    }
    return value;
}

// The token after a switch, up to the next blank.
std::string Token(const std::string& text, size_t start) {
    size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    // A switch at the very end of the text gives start equal to the size, for which substr returns
    // an empty string; a larger start would throw.
    return text.substr(start, end - start);
}

bool ParseAddress(const std::string& value, uint32_t& address) {
    if (value.size() < 7 || value.size() > 15) return false;
    uint32_t part[4];
    char extra = 0;
    if (std::sscanf(value.c_str(), "%u.%u.%u.%u%c", &part[0], &part[1], &part[2], &part[3], &extra) != 4)
        return false;
    for (uint32_t p : part)
        if (p > 255) return false;
    address = part[0] | (part[1] << 8) | (part[2] << 16) | (part[3] << 24);
    return true;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

// ---- Command line ----------------------------------------------------------------------------

CommandLine ParseCommandLine(const std::string& text) {
    // Switches are searched for anywhere in the text, so their order does not matter. With both
    // /server and /ip: present, the host mode wins because it is tested first.
    CommandLine cl;
    size_t at;
    if (text.find("/server") != std::string::npos) {
        cl.netMode = 1;
        cl.hostAddress = 0;
    } else if ((at = text.find("/ip:")) != std::string::npos) {
        cl.netMode = 2;
        if (!ParseAddress(Token(text, at + 4), cl.hostAddress)) cl.badAddress = true;
    }
    if ((at = text.find("/name:")) != std::string::npos) {
        // The limit of 12 characters leaves room for the terminator in the 13 bytes of playerName.
        const std::string name = SwitchValue(text, at + 6, kPlayerNameChars);
        std::memcpy(cl.playerName, name.data(), name.size());
        cl.playerName[name.size()] = '\0';
    }
    if ((at = text.find("/players:")) != std::string::npos) {
        int32_t count = 0;
        char extra = 0;
        // A value of 4 is taken; 4x converts two items and, like 0, leaves the default in place.
        const std::string value = Token(text, at + 9);
        // A session has room for eight players; anything else keeps the default.
        if (std::sscanf(value.c_str(), "%d%c", &count, &extra) == 1 && count >= 1 &&
            count <= static_cast<int32_t>(SESSION_PLACES))
            cl.playerCount = count;
    }
    if (cl.netMode != 0 && (at = text.find("/password:")) != std::string::npos)
        cl.password = SwitchValue(text, at + 10, kPasswordChars);
    // The mode drops to 0 only after the password test above has used it; badAddress keeps the
    // reason.
    if (cl.badAddress) cl.netMode = 0;

    // Only this copy is lowered, so the name and password taken above keep their case.
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    cl.noResCheck = lower.find("/norescheck") != std::string::npos;
    cl.noIntro = lower.find("/nointro") != std::string::npos;
    cl.lowIntro = lower.find("/lowintro") != std::string::npos;
    cl.debugWindow = lower.find("/debug") != std::string::npos;
    return cl;
}

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!line.empty()) line += ' ';
        std::string arg = argv[i];
        // "/name:Hans Berg" arrives as one argument; quote its value as the shell had.
        const size_t colon = arg.find(':');
        // Only the part after the first colon is quoted: /name:Red Fox becomes /name:"Red Fox",
        // which SwitchValue then reads whole. Arguments without a colon, or already quoted there,
        // pass unchanged.
        if (arg.find(' ') != std::string::npos && colon != std::string::npos && arg[colon + 1] != '"')
            arg = arg.substr(0, colon + 1) + '"' + arg.substr(colon + 1) + '"';
        line += arg;
    }
    return line;
}

// ---- Goods order -----------------------------------------------------------------------------

void SortGoodsDisplayOrder() {
    // An exchange sort over the index table; g_goods itself stays untouched. After each pass of j,
    // slot i holds the smallest name left. With goods 0 Wool, 1 Beer and 2 Iron, the order 2,0,1
    // becomes 1,0,2 and then 1,2,0.
    auto sortGroup = [](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i)
            for (int32_t j = i + 1; j < end; ++j)
                if (std::strcmp(g_goods[GoodsDisplayOrder[j]].name, g_goods[GoodsDisplayOrder[i]].name) < 0) {
                    const uint8_t t = GoodsDisplayOrder[i];
                    GoodsDisplayOrder[i] = GoodsDisplayOrder[j];
                    GoodsDisplayOrder[j] = t;
                }
    };
    sortGroup(0, kTradeGoodCount);
    // Sorting the two ranges separately keeps each group inside its own slots, whatever the names
    // are.
    sortGroup(kTradeGoodCount, kGoodCount);
}

// ---- Intro films -----------------------------------------------------------------------------

std::string FindIntroPlayer() {
    const std::string folder = plat::ExecutableFolder();
    // Without this test an unknown folder would turn the path into one directly under the root.
    if (folder.empty()) return "";
    const std::string path = folder + "/" + kIntroPlayer;
    return IsExecutableFile(path) ? path : "";
}

bool IsLowIntro() {
    return g_lowIntro;
}

bool RunIntroPlayer(const std::string& player, const char* const* args, uint32_t timeoutMs) {
    // A relative path would depend on the working folder, so only an absolute one is accepted.
    if (player.empty() || player[0] != '/') return false;
    // The list starts with the program's own path and must end with a null pointer. It only
    // borrows the strings, which stay alive because this function does not return before the wait
    // is over.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(player.c_str()));
    for (const char* const* a = args; a && *a; ++a)
        argv.push_back(const_cast<char*>(*a));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: the player is never looked up on the search path.
    if (::posix_spawn(&pid, player.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The elapsed time is an unsigned difference, so it stays right when the millisecond counter
    // wraps to zero.
    const DWORD start = timeGetTime();
    for (;;) {
        int status = 0;
        // WNOHANG answers 0 while the player still runs, which lets the loop look at the time
        // limit and the termination signal between polls.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // An error other than an interrupted call means there is no child left to wait for. True
        // says that the player was started, not that it ended well.
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        // A SIGTERM ends the films too; the program then ends at its next pump.
        if (timeGetTime() - start >= timeoutMs || TermSignalPending()) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            return true;
        }
        Sleep(20);
    }
}

// ---- Main window -----------------------------------------------------------------------------

CGameWindow::CGameWindow(CGameApp* app, VariantSize mode1) : m_app(app), m_mode1(mode1) {}

CGameWindow::~CGameWindow() {
    // Cleared only if it still points at this window's menu, so a pointer set by another window
    // survives.
    if (g_pMainMenu == &m_mainMenu) g_pMainMenu = nullptr;
}

bool CGameWindow::FindMediaFile(const char* name, std::string& path) {
    // A name with a separator of either kind is refused, which confines the search to the working
    // folder.
    if (!name || !*name || std::strchr(name, '/') || std::strchr(name, '\\')) return false;
    struct stat st {};
    if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    path = name;
    return true;
}

bool CGameWindow::Fail(const char* message) {
    // By the time this returns, ShutDown has run and the message was shown, so StartUp must leave
    // at once with the false given here. Without an application object there is only the false.
    if (m_app) m_app->FatalStartError(message);
    return false;
}

void CGameWindow::PlayIntro() {
    // The films are played as one set: if one of the three is missing, none is shown.
    std::string films[3];
    for (int32_t i = 0; i < 3; ++i)
        if (!FindMediaFile(kIntroFilms[i], films[i])) return;
    const std::string player = FindIntroPlayer();
    // Without a configured player beside the program the films are skipped.
    if (player.empty()) return;
    // The pointers refer to the strings in films, which outlive the blocking call below; the
    // closing null ends the list for RunIntroPlayer.
    const char* args[] = {films[0].c_str(),
                          films[1].c_str(),
                          films[2].c_str(),
                          "/b2",
                          "/k",
                          "/r",
                          "/c",
                          "/z",
                          "/i101",
                          "/x0",
                          "/y0",
                          "/w-1",
                          "/h-1",
                          "/e10000000",
                          "/u1",
                          m_commandLine.lowIntro ? "/d408" : "/d508",
                          nullptr};
    // The answer is ignored, so a player that fails to start does not stop the game from starting.
    RunIntroPlayer(player, args, kIntroTimeoutMs);
}

bool CGameWindow::StartUp(const std::string& commandLine) {
    // Raised after each completed step, so after a failure it names the last step that worked.
    m_stage = STAGE_NONE;
    // A start names only the files it found missing itself.
    ClearFaultyDataFiles();
    // Parsed before everything else because later steps depend on the switches, from the display
    // test to the debug window.
    m_commandLine = ParseCommandLine(commandLine);
    g_lowIntro = m_commandLine.lowIntro;
    g_Session.password = m_commandLine.password;
    m_stage = STAGE_COMMAND_LINE;

    g_pMainMenu = &m_mainMenu;
    if (m_commandLine.noResCheck) GetDisplayModes().SetAllStates(CDisplayModeTable::kWorking);
    GetDisplayModes().Init(nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (!GetDisplayModes().AnyStateKnown()) return Fail(kMsgNoModeTested);
    if (!GetDisplayModes().IsFirstModeOK()) return Fail(kMsgFirstModeFailed);
    m_stage = STAGE_DISPLAY_TEST;

    // The results are ignored, since the call also fails in the normal case that the folder
    // already exists.
    CreateDirectoryA("save", nullptr);
    CreateDirectoryA("maps", nullptr);
    OptionDefaults defaults;
    defaults.noResCheck = m_commandLine.noResCheck;
    // Not fatal: the player merely loses the options at the end; the write reported it.
    CreateDefaultConfigFile(defaults);
    // Must be paired with timeEndPeriod; the flag tells ShutDown whether there is a raised period
    // to end.
    timeBeginPeriod(1);
    m_timerPeriodRaised = true;
    m_stage = STAGE_FOLDERS;

    g_DisplaySettings.adapterName = GetDisplayModes().GetAdapterName();
    if (!ReadDisplayConfig(".", g_DisplaySettings)) return Fail(kMsgDisplayConfig);
    m_stage = STAGE_DISPLAY_CONFIG;

    // The front end draws at 800 x 600 x 16, scaled into a window that has the game's size
    // from the first menu on, so that starting or loading a game never resizes it; full screen
    // or a window is game.ini's choice.
    g_DisplaySettings.width = 800;
    g_DisplaySettings.height = 600;
    g_DisplaySettings.colourDepth = 16;
    if (!StartGraphics(g_DisplaySettings)) return Fail(kMsgGraphics);
    m_stage = STAGE_GRAPHICS;

    // In full screen the window is requested as 0 by 0 and the computed size goes unused.
    const bool full = g_DisplaySettings.fullScreen != 0;
    const VariantSize window = GameWindowSize(ReadOptionsSection(defaults), GetDisplayModes(), m_mode1);
    if (!CreateMainWindow(g_DisplaySettings, full ? 0 : window.width, full ? 0 : window.height, kProgramTitle))
        return Fail(kMsgMainWindow);
    m_stage = STAGE_MAIN_WINDOW;

    // Hosting or joining skips the films. A refused /ip: address has already set the mode back to
    // 0, so they play in that case.
    if (!m_commandLine.noIntro && m_commandLine.netMode == 0) PlayIntro();
    m_stage = STAGE_INTRO;

    OpenArchives("q9arch%d_eng.cpr");
    m_stage = STAGE_ARCHIVES;

    // Slots that already hold a clipper keep it. The array must be filled before the active
    // clipper is picked from it below.
    for (uint32_t& clipper : g_FrameState.redrawClippers)
        if (!clipper) clipper = ryn_GetRectClipper();
    m_stage = STAGE_CLIPPERS;

    if (!ApplyWindowMode(this, g_DisplaySettings)) return Fail(kMsgFirstModeFailed);
    ryn_SetActiveClipper(g_FrameState.redrawClippers[g_FrameState.currentClipper]);
    m_stage = STAGE_DISPLAY_MODE;

    // Every font is needed by some screen, so any missing one ends the start.
    bool fontsOk = true;
    // Load stands left of the && so that it runs for every font, even after one has failed.
    for (int32_t i = 0; i < kFontCount; ++i)
        fontsOk = g_Fonts[i].Load("./scripts/fonts.ini", i) && fontsOk;
    if (!fontsOk) return Fail(kMsgFont);
    m_stage = STAGE_FONTS;

    // A developer's window beside the game; it draws with the fonts just loaded.
    if (m_commandLine.debugWindow) OpenDebugWnd();

    if (!g_ScreenList.LoadCursors("./scripts/default.ini", 15000)) return Fail(kMsgDefaults);
    m_stage = STAGE_DEFAULTS;

    g_FrameClock.frameTime = g_FrameClock.Now();
    // The seed is the clock value just read, so the random sequence depends on the moment of the
    // start.
    crt::srand(g_FrameClock.frameTime);
    m_stage = STAGE_CLOCK;

    // The hub lives until shutdown; each game only builds and frees its in-game objects.
    if (!g_pGameScreen) g_pGameScreen = new CGameScreen();
    m_stage = STAGE_HUB;

    // Reset comes first; the other way round it could wipe the game kind set next.
    g_GameSettings.Reset();
    g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
    m_stage = STAGE_GAME_SETTINGS;

    SortGoodsDisplayOrder();
    m_stage = STAGE_GOODS_ORDER;

    g_IniCache.SetEnabled(true);
    m_stage = STAGE_DONE;
    return true;
}

bool CGameWindow::ShutDown() {
    // Runs after a session as well as after a start that failed at some stage, so it tests or
    // tolerates what was not created.
    if (m_timerPeriodRaised) timeEndPeriod(1);
    m_timerPeriodRaised = false;
    g_IniCache.SetEnabled(false);
    for (CRynFont& font : g_Fonts)
        font.Free();
    g_ScreenList.Free();
    g_TextureList.FreeAll();
    // Deleting a null pointer does nothing, and clearing the pointer afterwards keeps a second
    // call from freeing the hub twice.
    delete g_pGameScreen;
    g_pGameScreen = nullptr;
    g_GameSettings.Reset();
    delete g_SeaNavigation;
    g_SeaNavigation = nullptr;
    if (g_pSoundSystem) ResetSoundSystem();
    CloseDebugWnd();
    CloseArchives();
    // Graphics stop last, after the fonts, screens, textures and debug window have been dealt
    // with.
    StopGraphics(g_DisplaySettings);
    return true;
}

// ---- Application -----------------------------------------------------------------------------

CGameApp::CGameApp(VariantSize mode1) : m_window(this, mode1) {}

CGameApp::~CGameApp() = default;

bool CGameApp::InitInstance(const std::string& commandLine) {
    m_lastError = "No errors.";
    m_fatal = 0;
    m_exitCode = 0;
    if (!m_window.StartUp(commandLine)) return false;
    SetMainWnd(&m_window);
    m_window.RunSession();
    // A fatal error during the session has already shut down and posted exit code 1, which must
    // not be overwritten with 0. The function still returns true then, because only a failed start
    // answers false.
    if (!m_fatal) {
        m_window.ShutDown();
        m_exitCode = 0;
        PostQuitMessage(0);
    }
    return true;
}

void CGameApp::FatalStartError(const char* message) {
    m_lastError = std::string(kProgramTitle) + ": " + (message ? message : "");
    // The file to blame, where one of the data set was missing or damaged.
    if (FaultyDataFileCount() > 0)
        m_lastError += "\n\"" + FirstFaultyDataFile() + "\" is missing or damaged.";
    m_fatal = 1;
    // Shut down before the box opens, so the message does not have to compete with the game's own
    // display.
    m_window.ShutDown();
    MessageBoxA(nullptr, m_lastError.c_str(), kProgramTitle,
                MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    m_exitCode = 1;
    PostQuitMessage(1);
}
