#pragma once
// The program's entry: the application object, the main window with its start-up and
// shutdown sequences, and the command line. Every failed start-up step ends through one
// path that shows its message and leaves the program with exit code 1.
#include <cstdint>
#include <string>

#include "2DLib/DisplayModeTable.h"
#include "app/MainMenuScreen.h"
#include "2DLib/RenderWindow.h"
#include "world/Goods.h"

inline constexpr const char* kProgramTitle = "Korvadine 3";

// Start-up messages, one per failing step.
inline constexpr const char* kMsgNoModeTested =
    "Please run \"Q9Setup.exe\" to test your video card prior to starting the game.";
inline constexpr const char* kMsgFirstModeFailed = "The resolution (800x600x16) could not be initialised. "
                                                   "Please install the latest driver for your video card "
                                                   "and then start the \"Q9Setup.exe\" program.";
inline constexpr const char* kMsgDisplayConfig = "Error loading Ryn settings.";
inline constexpr const char* kMsgGraphics = "Error initialising Ryn.";
inline constexpr const char* kMsgMainWindow = "Error setting up the main window.";
inline constexpr const char* kMsgFont = "Error loading font.";
inline constexpr const char* kMsgDefaults = "Error loading standard settings.";
inline constexpr const char* kMsgMainMenu = "Error loading the main menu.";

inline constexpr int32_t kDefaultPlayerCount = 8;
inline constexpr int32_t kPlayerNameChars = 12;
inline constexpr int32_t kPasswordChars = 99;

// What the command line asks for.
struct CommandLine {
    int32_t netMode = 0; // 0 alone, 1 host ("/server"), 2 join ("/ip:")
    int32_t playerCount = kDefaultPlayerCount;
    uint32_t hostAddress = 0; // first number of the address in the lowest byte
    char playerName[kPlayerNameChars + 1] = {};
    std::string password; // never printed
    bool badAddress = false;
    bool noResCheck = false;
    bool noIntro = false;
    bool lowIntro = false;
    bool debugWindow = false; // "/debug": the debug window beside the game
};

// Reads the switches of the text after the program name. The network switches are case
// sensitive; the others are found in any case. A bad "/ip:" address leaves the net mode 0.
CommandLine ParseCommandLine(const std::string& text);
// The arguments after the program name joined by blanks; an argument holding a blank is
// quoted so that quoted switch values survive.
std::string JoinArguments(int argc, char** argv);

// The order in which lists of goods are shown: the trade goods and then the weapons, each
// group by name. Sorted once at start-up.
extern uint8_t GoodsDisplayOrder[kGoodCount];
void SortGoodsDisplayOrder();

// The start-up steps, in order; the window remembers the last one that completed.
enum StartupStage : int32_t {
    STAGE_NONE = 0,
    STAGE_COMMAND_LINE,
    STAGE_DISPLAY_TEST,
    STAGE_FOLDERS,
    STAGE_DISPLAY_CONFIG,
    STAGE_GRAPHICS,
    STAGE_MAIN_WINDOW,
    STAGE_INTRO,
    STAGE_ARCHIVES,
    STAGE_CLIPPERS,
    STAGE_DISPLAY_MODE,
    STAGE_FONTS,
    STAGE_DEFAULTS,
    STAGE_CLOCK,
    STAGE_HUB,
    STAGE_GAME_SETTINGS,
    STAGE_GOODS_ORDER,
    STAGE_DONE,
};

class CGameApp;
class CGameWindow;

// The main window's main menu, set at start-up; the options screen reads its display modes.
extern CMainMenuScreen* g_pMainMenu;

class CGameWindow : public CRenderWindow {
public:
    // mode1: this build's display mode 1.
    CGameWindow(CGameApp* app, VariantSize mode1);
    ~CGameWindow() override;

    // The start-up sequence; false after the fatal message was shown.
    bool StartUp(const std::string& commandLine);
    // The shutdown sequence, harmless on whatever was never started; always true.
    bool ShutDown();
    // The loop between start-up and shutdown (SessionLoop.cpp).
    int32_t RunSession();

    // True, with `path` set to the name, when a file of exactly that name is in the working
    // folder.
    static bool FindMediaFile(const char* name, std::string& path);

    const CommandLine& GetCommandLine() const { return m_commandLine; }
    CommandLine& GetCommandLine() { return m_commandLine; }
    void SetNetMode(int32_t mode) { m_commandLine.netMode = mode; }
    CDisplayModeTable& GetDisplayModes() { return m_mainMenu.GetDisplayModes(); }
    CMainMenuScreen& GetMainMenu() { return m_mainMenu; }
    VariantSize GetMode1() const { return m_mode1; }
    StartupStage GetStartupStage() const { return m_stage; }
    // Ends the start through the application's fatal path with the message; always false.
    bool Fail(const char* message);

private:
    void PlayIntro();

    CGameApp* m_app;
    VariantSize m_mode1;
    CommandLine m_commandLine;
    // Holds the display modes the display test found working.
    CMainMenuScreen m_mainMenu;
    StartupStage m_stage = STAGE_NONE;
    bool m_timerPeriodRaised = false;
};

class CGameApp {
public:
    explicit CGameApp(VariantSize mode1);
    ~CGameApp();
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // The whole life of the program; false when start-up failed.
    bool InitInstance(const std::string& commandLine);
    // Reports a failed start-up: shuts down, shows the message, exit code 1.
    void FatalStartError(const char* message);

    const std::string& GetLastErrorText() const { return m_lastError; }
    bool IsFatal() const { return m_fatal != 0; }
    int32_t GetExitCode() const { return m_exitCode; }
    CGameWindow& GetWindow() { return m_window; }

private:
    std::string m_lastError;
    uint8_t m_fatal = 0;
    int32_t m_exitCode = 0;
    CGameWindow m_window;
};

// The outside player of the intro films: only from the program's own folder, by its full
// path. Empty when there is none.
std::string FindIntroPlayer();
// Starts the player with the arguments and waits for it at most `timeoutMs`; a player still
// running then is ended. False when it could not be started.
bool RunIntroPlayer(const std::string& player, const char* const* args, uint32_t timeoutMs);
// The program was started with "/lowintro": the outside player shows its films smaller.
bool IsLowIntro();
