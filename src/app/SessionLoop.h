#pragma once
// The loop between start-up and shutdown: one pass per game, from the main menu (or the
// lobby of a game named on the command line) through the in-game screen and back. The
// screens it runs are reached through CSessionScreens, so that the loop's own rules (mode
// switch, options copied into the game settings, when to quit) stay in one place.
#include <cstdint>
#include <string>

#include "app/ConfigFile.h"
#include "app/Variant.h"

struct DisplaySettings;
class CGameScreen;
class CGameWindow;
class CDisplayModeTable;

inline constexpr int32_t kResultQuit = -5;
inline constexpr int32_t kResultDone = -3;

inline constexpr const char* kModeErrorText =
    "Der eingestellte Grafikmodus ist ung\xFCltig. Bitte starten Sie MODECHK erneut!";
inline constexpr const char* kModeErrorCaption = "Fehler beim Start von Zolvarine II";

// The hub's layout; every door into a game builds the in-game objects from it.
inline constexpr const char* kHubLayoutFile = "./scripts/screengame.ini";

// Byte 31 of the game settings record holds the first of the eight copied options.
inline constexpr int32_t kOptionsCopyFirstByte = 31;

// The screens of one session and what the loop asks of them.
class CSessionScreens {
public:
    virtual ~CSessionScreens() = default;
    // Loads the main menu and every front-end screen; false when it cannot.
    virtual bool LoadMainMenu() = 0;
    // Activates the main menu and starts its music.
    virtual void EnterMainMenu() = 0;
    virtual int32_t RunMainMenu() = 0;
    // Releases the main menu's hit map.
    virtual void CloseMainMenu() = 0;
    virtual void RemoveOptionsScreen() = 0;
    virtual void SetNewGamePlayerName(const char* name) = 0;
    // Resets the lobby with the command line's values and runs it modally.
    virtual int32_t RunLobby(int32_t netMode, int32_t playerCount, uint32_t hostAddress) = 0;
    virtual bool HasLobby() = 0;
    // The options the player chose (the options screen's values).
    virtual OptionValues& Options() = 0;
    // Applies the mode to the main window; false when it cannot be set.
    virtual bool ApplyDisplayMode(DisplaySettings& settings) = 0;
    virtual void ShowModeError() = 0;
    virtual void FocusMainWindow() = 0;
    // Lays the hub out for the size, removes the main menu from the stack and runs the hub.
    virtual int32_t RunHub(int32_t width, int32_t height) = 0;
    virtual void DestroyGameObjects() = 0;
    // Takes the hub and the options screen off the screen stack.
    virtual void RemoveGameScreens() = 0;
    virtual void SendQuitToMatcher() = 0;
};

// Makes the hub ready for its run: its in-game objects exist (built here when the door into
// the game did not), the screens that started the game are off the stack, and when nothing
// has shown a place yet the local player's home town is shown.
void PrepareGame(CGameScreen& hub);
// Sets the width and height of `settings` for a resolution index and its colour depth for a
// depth index; other indices keep what the settings hold.
void ApplyModeIndices(DisplaySettings& settings, int32_t resolution, int32_t depth,
                      VariantSize mode1 = g_VariantMode1);
// A name given on the command line ("/name:Hanna", "/name:Hans Berg"): its first word is the
// first name, the rest, when there is one, the surname. Blanks around the words are dropped.
struct PlayerNameParts {
    std::string first, family;
};
PlayerNameParts SplitPlayerName(const char* name);
// The size of the program's one window: the display mode the options choose for the game,
// checked against the tested modes. The front end's 800 x 600 screens are shown scaled into it.
VariantSize GameWindowSize(OptionValues options, CDisplayModeTable& modes, VariantSize mode1 = g_VariantMode1);
// The eight options into bytes 31 to 38 of the game settings record, each its low byte.
void CopyOptionsToGameSettings(const OptionValues& options);

// The whole loop; returns 0. `netMode` is the command line's, used for the first pass only
// (it is set to 0 afterwards).
int32_t RunSessionLoop(int32_t& netMode, int32_t playerCount, uint32_t hostAddress, const char* playerName,
                       VariantSize mode1, CSessionScreens& screens);
