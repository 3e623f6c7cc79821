// An in-game frame at 1920 x 1200 drawn headless: the hub with its windows over the standard
// game just handed to the player, in its home town, the screen stack drawn whole into the back
// buffer and shown, beside copying the frame alone.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "Library.h"
#include "app/SessionLoop.h"
#include "commands/StandardGame.h"
#include "gamescreen/GameScreen.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1200;

const char* DataFolder() {
    const char* dir = std::getenv("KORVADINE_DATA_DIR");
    return dir ? dir : KORVADINE_DATA_DIR;
}

// The renderer at the frame's size on SDL's dummy driver, the standard game and its hub.
struct HubScene {
    ScopedWorkingFolder folder{DataFolder()};
    CMapDefinition map;
    CGameScreen* hub = nullptr;
    bool ok = false;

    HubScene() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        // The module lies in the working folder "game" beside the benchmark.
        const std::string library = plat::ExecutableFolder() + "/game/rynblit.dll";
        if (!folder.ok || !LoadGraphicsLibrary(library.c_str()) || !ryn_InitHardware()) return;
        const RynDisplayMode mode{kWidth, kHeight, 32};
        if (!ryn_InitScreen(nullptr, 0, "", &mode)) return;
        ResetScreenSystem();
        SetAppliedModeSize(kWidth, kHeight);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
        g_FrameClock.SetManualTime(100000);
        g_FrameClock.Reset();
        g_DisplaySettings.forceRedraw = 1;
        g_IniCache.Clear();
        g_IniCache.SetEnabled(true);
        if (!LoadStandardGameData(map) || !StartStandardGame(map, 31)) return;
        hub = new CGameScreen();
        g_pGameScreen = hub;
        if (!hub->CreateObjects("./scripts/screengame.ini", 0)) return;
        // As the session loop enters the game: the player in his home town.
        g_ScreenList.Set3DMode(false);
        g_ScreenList.PushScreen(hub);
        PrepareGame(*hub);
        ok = true;
    }
    ~HubScene() {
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
        ryn_CleanUp();
        UnloadGraphicsLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

void CopyToFront() {
    ryn_SetRenderSource(RYN_BACK_BUFFER);
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_Blt_RC(0);
}

// 0: the whole frame as the program draws it (the screen stack drawn in full into the back
// buffer and shown); 1: copying a frame to the front alone.
void BM_HubFrame(benchmark::State& state) {
    HubScene scene;
    if (!scene.ok) {
        state.SkipWithError("the hub did not start");
        return;
    }
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            g_ScreenList.Frame();
        } else {
            CopyToFront();
            ryn_SwapBuffer(2);
        }
    }
}
BENCHMARK(BM_HubFrame)->ArgName("0frame1copy")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
