/*
 * Runs the program in rounds of main menu or lobby, then game, until the player quits.
 * CGameWindow::RunSession passes the command-line values and a CShellScreens to RunSessionLoop,
 * which reaches menu, lobby, hub and display mode through the CSessionScreens interface. A round
 * resets the game state, lets the player start a game, turns the chosen options into a display
 * mode and game settings, and then runs the hub. The menu has to load before the first round, and
 * the game objects are torn down before the next one begins.
 */
#include "app/SessionLoop.h"

#include <cstdio>

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "MessageBox.h"
#include "app/Application.h"
#include "app/CampaignScreen.h"
#include "app/MainMenuScreen.h"
#include "app/MissionScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

// The option copied into each byte from 31 on.
constexpr OptionIndex kCopiedOptions[8] = {OPT_AUFLOESUNG, OPT_FARBTIEFE, OPT_LSMUSIK,  OPT_LSVIDEO,
                                           OPT_LSSOUND,    OPT_DETAILS,   OPT_TOOLTIPS, OPT_VIDEOS};

// The screens that start a game; the hub takes their place on the stack.
void RemoveStartScreens() {
    CScreen* const screens[] = {g_pNewGameScreen, g_pMultiplayerScreen, g_pMissionScreen, g_pCampaignScreen};
    for (CScreen* s : screens)
        if (s) g_ScreenList.RemoveScreen(s);
}

// The session's real screens.
class CShellScreens : public CSessionScreens {
public:
    // Keeps references to the window and its menu, so both must outlive this object; RunSession
    // creates it on the stack for a single call.
    explicit CShellScreens(CGameWindow& window) : m_window(window), m_menu(window.GetMainMenu()) {}

    bool LoadMainMenu() override {
        m_menu.SetMainWindow(&m_window);
        m_menu.SetNoResCheck(m_window.GetCommandLine().noResCheck);
        // A menu that cannot be shown or used ends the program with a message naming the file.
        return m_menu.Load("./scripts/options.ini", 0) || m_window.Fail(kMsgMainMenu);
    }
    void EnterMainMenu() override { m_menu.Enter(); }
    int32_t RunMainMenu() override { return m_menu.RunModal(); }
    void CloseMainMenu() override { m_menu.Close(); }
    void RemoveOptionsScreen() override {
        if (g_pOptionsScreen) g_ScreenList.RemoveScreen(g_pOptionsScreen);
    }
    void SetNewGamePlayerName(const char* name) override {
        if (!g_pNewGameScreen) return;
        // Only what the name gives replaces the stored names.
        const PlayerNameParts parts = SplitPlayerName(name);
        if (!parts.first.empty()) g_pNewGameScreen->GetFirstNameField().SetText(parts.first.c_str());
        if (!parts.family.empty()) g_pNewGameScreen->GetSurnameField().SetText(parts.family.c_str());
    }
    int32_t RunLobby(int32_t netMode, int32_t playerCount, uint32_t hostAddress) override {
        if (!g_pMultiplayerScreen) return -2;
        // A client's lobby asks for his name; the one the command line gave is filled in.
        const PlayerNameParts parts = SplitPlayerName(m_window.GetCommandLine().playerName);
        g_pMultiplayerScreen->SetGivenName(parts.first, parts.family);
        g_pMultiplayerScreen->Reset(netMode, playerCount, hostAddress);
        return g_pMultiplayerScreen->DoModal();
    }
    bool HasLobby() override { return g_pMultiplayerScreen != nullptr; }
    // The loop writes through this reference: after a failed mode switch it zeroes two options,
    // and that change lands in the options screen itself. m_noOptions gives it something valid to
    // refer to when there is no such screen.
    OptionValues& Options() override {
        return g_pOptionsScreen ? g_pOptionsScreen->GetOptions() : m_noOptions;
    }
    bool ApplyDisplayMode(DisplaySettings& settings) override { return ApplyWindowMode(&m_window, settings); }
    void ShowModeError() override {
        MessageBoxA(m_window.GetSafeHwnd(), kModeErrorText, kModeErrorCaption, MB_OK);
    }
    void FocusMainWindow() override {}
    int32_t RunHub(int32_t width, int32_t height) override {
        CGameScreen* hub = g_pGameScreen;
        // Without a hub the round counts as finished, so the session loop goes back to the menu
        // instead of ending the program.
        if (!hub) {
            g_ScreenList.RemoveScreen(&m_menu);
            return kResultDone;
        }
        // Has to come first, so that the in-game objects exist when the hub is arranged and sized.
        PrepareGame(*hub);
        hub->ArrangeForResolution();
        hub->SetSize(width, height, 0);
        hub->Invalidate();
        g_ScreenList.RemoveScreen(&m_menu);
        // Exactly once on the stack, on top.
        g_ScreenList.RemoveScreen(hub);
        g_ScreenList.PushScreen(hub);
        return hub->RunModal();
    }
    void DestroyGameObjects() override {
        // The check makes this harmless after a round in which no game objects were built.
        if (g_pGameScreen && g_pGameScreen->HasObjects()) g_pGameScreen->DestroyObjects();
    }
    void RemoveGameScreens() override {
        if (g_pGameScreen) g_ScreenList.RemoveScreen(g_pGameScreen);
        RemoveOptionsScreen();
    }
    void SendQuitToMatcher() override {
        if (g_pMultiplayerScreen) g_pMultiplayerScreen->SendToMatcher(1, false, "QUIT");
    }

private:
    CGameWindow& m_window;
    CMainMenuScreen& m_menu;
    OptionValues m_noOptions;
};

} // namespace

void PrepareGame(CGameScreen& hub) {
    // Every door into a game builds the in-game objects; one that has not is covered here, so
    // the hub never runs without its windows.
    if (!hub.HasObjects()) CreateGameObjects(kHubLayoutFile, 0);
    RemoveStartScreens();
    // A hub that already has a mode keeps the place it shows.
    if (hub.GetMode() != kHubModeNone) return;
    // Nothing has shown a place yet: the player starts in the home town.
    const CMerchant* merchant = GetLocalMerchant();
    // homeTown is an index, so a value equal to the town count is already out of range: with 24
    // towns, 23 is accepted and 24 leaves the hub without a town chosen here.
    if (!merchant || merchant->homeTown >= g_World.GetTownCount()) return;
    if (g_pLightningView) {
        g_pLightningView->EnterTown(merchant->homeTown, true, true, true, true);
        g_pLightningView->SetVisible(true);
        g_pLightningView->Enable(true);
    } else {
        hub.ShowTown(merchant->homeTown);
    }
}

// Changes just the fields whose index is known; the rest keep what the caller put in. Resolution 2
// with depth 7 gives 1280 x 1024 at the previous colour depth. Callers must therefore fill
// settings with a usable mode first.
void ApplyModeIndices(DisplaySettings& settings, int32_t resolution, int32_t depth, VariantSize mode1) {
    switch (resolution) {
    case 0:
        settings.width = 800;
        settings.height = 600;
        break;
    case 1:
        settings.width = mode1.width;
        settings.height = mode1.height;
        break;
    case 2:
        settings.width = 1280;
        settings.height = 1024;
        break;
    default:
        break;
    }
    if (depth == 0)
        settings.colourDepth = 16;
    else if (depth == 1)
        settings.colourDepth = 32;
}

// The first word becomes the first name and the remainder, inner blanks included, the family name.
// "  Anna von Berg " gives start 2, blank 6, rest 7 and end 14, hence "Anna" and the 8 characters
// "von Berg". Null, empty or blank-only text gives two empty parts, and a single word leaves the
// family name empty.
PlayerNameParts SplitPlayerName(const char* name) {
    PlayerNameParts parts;
    const std::string text = name ? name : "";
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return parts;
    const size_t blank = text.find(' ', start);
    parts.first = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    if (blank == std::string::npos) return parts;
    const size_t rest = text.find_first_not_of(' ', blank);
    if (rest == std::string::npos) return parts;
    const size_t end = text.find_last_not_of(' ');
    parts.family = text.substr(rest, end + 1 - rest);
    return parts;
}

// Takes the options by value, so clamping them to the available modes does not alter the caller's
// copy. An unknown resolution index falls back to 800 x 600.
VariantSize GameWindowSize(OptionValues options, CDisplayModeTable& modes, VariantSize mode1) {
    ClampDisplayOptions(options, modes);
    DisplaySettings mode;
    mode.width = 800;
    mode.height = 600;
    ApplyModeIndices(mode, options[OPT_AUFLOESUNG], options[OPT_FARBTIEFE], mode1);
    return VariantSize{mode.width, mode.height};
}

void CopyOptionsToGameSettings(const OptionValues& options) {
    // The order of kCopiedOptions fixes the slots: music lands in 2 and sound in 4, where
    // RunSessionLoop reads them back. Only the low byte survives, so 256 would be stored as 0.
    for (int32_t i = 0; i < 8; ++i)
        g_GameSettings.options[i] = static_cast<uint8_t>(options[kCopiedOptions[i]] & 0xff);
}

// netMode is read and written: it selects lobby or menu for the first round and is then set to 0.
// The return value is 0 on each path, whether the menu failed to load or the player quit.
int32_t RunSessionLoop(int32_t& netMode, int32_t playerCount, uint32_t hostAddress, const char* playerName,
                       VariantSize mode1, CSessionScreens& screens) {
    if (!g_pSoundSystem) {
        g_pSoundSystem = new CSoundSystem();
        g_pSoundSystem->LoadMusicSettings();
        // Without an output device the sound system stays silent and the game goes on.
        g_pSoundSystem->Startup();
    }
    if (!screens.LoadMainMenu()) return 0;

    bool quit = false;
    while (!quit) {
        g_Session.ResetGameState();
        screens.EnterMainMenu();
        if (netMode == 0) {
            // A closed window ends the program whatever the screen answered.
            if (screens.RunMainMenu() == kResultQuit || g_FrameState.quitting) {
                screens.CloseMainMenu();
                return 0;
            }
            screens.RemoveOptionsScreen();
        } else {
            if (netMode == 1) screens.SetNewGamePlayerName(playerName ? playerName : "");
            const bool started = screens.RunLobby(netMode, playerCount, hostAddress) == kResultDone;
            // Leaving the lobby without starting a game falls back to the main menu. The order of
            // the tests matters: a closed window must not open the menu, a started game skips it,
            // and the window may also be closed while the menu runs.
            if (g_FrameState.quitting ||
                (!started && (screens.RunMainMenu() == kResultQuit || g_FrameState.quitting))) {
                screens.CloseMainMenu();
                return 0;
            }
        }

        OptionValues& options = screens.Options();
        DisplaySettings mode = g_DisplaySettings;
        // With both indices 0 no switch is made and the hub gets the current size. Resolution 0
        // with depth 1 does switch, to 800 x 600 at 32 bits.
        if (options[OPT_AUFLOESUNG] != 0 || options[OPT_FARBTIEFE] != 0) {
            ApplyModeIndices(mode, options[OPT_AUFLOESUNG], options[OPT_FARBTIEFE], mode1);
            if (!screens.ApplyDisplayMode(mode)) {
                screens.ShowModeError();
                // Zeroed before the options are copied below, so the game settings agree with the
                // mode still in use. The local mode was already overwritten and is restored for
                // the same reason.
                options[OPT_AUFLOESUNG] = 0;
                options[OPT_FARBTIEFE] = 0;
                mode = g_DisplaySettings;
            } else {
                g_DisplaySettings = mode;
            }
        }
        screens.CloseMainMenu();
        screens.FocusMainWindow();

        CopyOptionsToGameSettings(options);
        if (g_pSoundSystem) {
            // Reads the bytes just written by CopyOptionsToGameSettings, so that call must stay
            // ahead of this block.
            g_pSoundSystem->SetMusicVolume(g_GameSettings.options[2]);
            g_pSoundSystem->SetSoundVolume(g_GameSettings.options[4]);
            if (options[OPT_SWAPSPEAKER] == 1) g_pSoundSystem->SetSpeakersSwapped(true);
        }

        const int32_t result = screens.RunHub(mode.width, mode.height);
        // An automatic save still being written ends before the game is left.
        g_Session.FinishSaves();
        // Quitting is only noted here, so the teardown below runs for a final round as well.
        quit = result == kResultQuit || g_FrameState.quitting;
        screens.DestroyGameObjects();
        screens.RemoveGameScreens();
        // The command line's network mode counts for one round; later rounds start at the main
        // menu.
        netMode = 0;
    }
    if (screens.HasLobby()) screens.SendQuitToMatcher();
    return 0;
}

int32_t CGameWindow::RunSession() {
    CShellScreens screens(*this);
    // A reference, so the loop's reset of netMode reaches the window's own command line.
    CommandLine& cl = GetCommandLine();
    return RunSessionLoop(cl.netMode, cl.playerCount, cl.hostAddress, cl.playerName, m_mode1, screens);
}
