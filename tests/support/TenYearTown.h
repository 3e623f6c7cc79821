#pragma once
// The ten-year town: the renderer at a frame's size with the data archive open, then a game
// (the ten-year save kept in bench/saves, or a new standard game) in the hub over its largest
// town with every detail of the view on. The benchmarks measure its frames; the tests compare
// them against fresh draws.
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "Library.h"
#include "app/SessionLoop.h"
#include "commands/ByteStream.h"
#include "commands/SaveGame.h"
#include "commands/StandardGame.h"
#include "commands/StatHistory.h"
#include "gamescreen/GameScreen.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace ten_year_town {

inline const char* DataFolder() {
    const char* dir = std::getenv("KORVADINE_DATA_DIR");
    return dir ? dir : KORVADINE_DATA_DIR;
}

// The ten-year game into a program that has read the standard game's data.
inline bool LoadTenYearGame() {
    const std::string folder = KORVADINE_BENCH_SAVES;
    std::vector<uint8_t> game, stats;
    if (!ReadPackedFile(folder + "/TenYears.kvd", kMaxGameStateImageSize, game, nullptr) ||
        !ReadPackedFile(folder + "/TenYears.kvs", kMaxStatImageSize, stats, nullptr))
        return false;
    ClockSpeeds speeds;
    if (!ReadGameState(game.data(), game.size(), false, speeds)) return false;
    ByteReader in(stats.data(), stats.size());
    return g_StatHistory.Load(in);
}

// The merchant a player ran in the loaded game: the first after the Hanse's twenty that no
// computer runs.
inline const CMerchant* SavedPlayerMerchant() {
    for (uint32_t i = 20; i < g_World.merchantCount; ++i)
        if (const uint16_t kind = g_World.merchants[i].aiKind; kind == 0 || (kind & 0x8000) != 0)
            return &g_World.merchants[i];
    return nullptr;
}

// The town of the game with the most inhabitants.
inline int32_t LargestTown() {
    int32_t best = 0;
    for (uint32_t t = 1; t < g_World.GetTownCount(); ++t)
        if (g_World.towns[t].population > g_World.towns[best].population) best = int32_t(t);
    return best;
}

// The renderer at the frame's size and the data archive open, as the program stands before a
// game; then, by Open, a game in the hub over its largest town. `shown`: on a real window when
// a display is there, else on the dummy driver.
enum class Game { TenYears, New };
struct TownScene {
    ScopedWorkingFolder folder{DataFolder()};
    CMapDefinition map;
    SDL_Window* window = nullptr;
    CGameScreen* hub = nullptr;
    int32_t width, height;
    int32_t town = -1;
    bool up = false, ok = false;

    TownScene(int32_t w, int32_t h, bool shown) : width(w), height(h) {
        const bool onDisplay = shown && std::getenv("DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, onDisplay ? "x11" : "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        const std::string game = plat::ExecutableFolder() + "/game";
        if (!folder.ok || !LoadGraphicsLibrary((game + "/rynblit.dll").c_str()) || !ryn_InitHardware())
            return;
        const RynDisplayMode mode{width, height, 32};
        if (onDisplay)
            window =
                SDL_CreateWindow("town", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
        if (!ryn_InitScreen(window, 0, "", &mode)) return;
        ResetScreenSystem();
        SetAppliedModeSize(width, height);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
        g_FrameClock.SetManualTime(100000);
        g_FrameClock.Reset();
        g_IniCache.Clear();
        g_IniCache.SetEnabled(true);
        // The archive opens only while the graphics library counts as started.
        g_DisplaySettings.started = 1;
        OpenSingleArchive((game + "/q9arch0_eng.cpr").c_str());
        up = LoadStandardGameData(map);
    }
    ~TownScene() {
        if (hub) {
            hub->DestroyObjects();
            delete hub;
        }
        g_pGameScreen = nullptr;
        g_TextureList.FreeAll();
        ResetScreenSystem();
        ResetDisplaySize();
        g_FrameClock.ResetAll();
        ReleaseStandardGame();
        CloseArchives();
        g_DisplaySettings.started = 0;
        ryn_CleanUp();
        UnloadGraphicsLibrary();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The game loaded or started, the hub built over the largest town with every detail of
    // the view on, and its first frame drawn. `Place::Home`: the hub as a start or a load
    // shows it, over the player's home town; `HomeEntered` the same with its pictures named
    // only when the town is entered, without the view made ahead.
    enum class Place { Largest, Home, HomeEntered };
    bool Open(Game game, Place place = Place::Largest) {
        if (!up) return false;
        const bool home = place != Place::Largest, ahead = place == Place::Home;
        // The program has its hub from the start; a start and a load have it make the home
        // town's view ahead, the start before its lead days, the load before the hub's objects.
        if (home) {
            hub = new CGameScreen();
            g_pGameScreen = hub;
        }
        if (game == Game::TenYears) {
            if (!LoadTenYearGame()) return false;
            if (const CMerchant* m = SavedPlayerMerchant(); m && ahead) hub->PrepareTownView(m->homeTown);
        } else if (!StartStandardGame(map, 31, 0, 1, [this, ahead] {
                       // The town the player's merchant command names.
                       if (ahead) hub->PrepareTownView(0);
                   })) {
            return false;
        }
        // The details the options give the game as a new install has them: every one on.
        if (home) g_GameSettings.options[5] = 3;
        if (!hub) {
            hub = new CGameScreen();
            g_pGameScreen = hub;
        }
        if (!hub->CreateObjects("./scripts/screengame.ini", 0)) return false;
        g_ScreenList.PushScreen(hub);
        PrepareGame(*hub);
        if (!g_pLightningView) return false;
        if (home) {
            // A load takes over the player's merchant and enters his town.
            const CMerchant* m = GetLocalMerchant();
            if (!m && (m = SavedPlayerMerchant()) != nullptr) {
                g_pLightningView->EnterTown(m->homeTown, true, true, true, true);
                g_pLightningView->SetVisible(true);
                g_pLightningView->Enable(true);
            }
            if (m) town = m->homeTown;
            g_ScreenList.Frame();
            ok = town >= 0;
            return ok;
        }
        const uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
        g_pLightningView->ApplyOptions(details);
        town = LargestTown();
        g_pLightningView->EnterTown(town, true, false, true, true);
        g_pLightningView->SetVisible(true);
        g_pLightningView->Enable(true);
        g_ScreenList.Frame();
        ok = true;
        return true;
    }

    // One frame as the session loop runs it: a frame's time passes (16 ms) and the screen
    // stack draws what changed.
    void Frame() {
        g_FrameClock.SetManualTime(g_FrameClock.Now() + 16);
        g_ScreenList.Frame();
    }
};

} // namespace ten_year_town
