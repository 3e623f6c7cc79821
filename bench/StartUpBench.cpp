// Program start to the first finished frame of the main menu, headless: the start-up sequence
// the program runs (display modes, graphics, window, archives, fonts, cursors, the hub), then
// the main menu loaded, entered and drawn once, in a folder of its own holding the game's
// archive and the program's configuration files.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "Library.h"
#include "ProcessMemory.h"
#include "app/Application.h"
#include "app/MainMenuScreen.h"
#include "app/Variant.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/StandardGame.h"

namespace {

namespace fs = std::filesystem;

// Every global the start leaves behind, back to the state of a fresh program.
void ResetShell() {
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
}

void BM_StartUpToMainMenuFrame(benchmark::State& state) {
    const std::string game = plat::ExecutableFolder() + "/game";
    const fs::path folder = fs::temp_directory_path() / ("korvadine_startup_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::create_symlink(game + "/q9arch0_eng.cpr", folder / "q9arch0_eng.cpr", ec);
    std::ofstream(folder / "gl.cfg") << "DLL=" << game << "/rynblit.dll\n";
    std::ofstream(folder / "game.ini") << "FullScreen=0\n";
    ScopedWorkingFolder inFolder(folder);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        bool shown = false;
        {
            CGameApp app(g_VariantMode1);
            CGameWindow& window = app.GetWindow();
            if (window.StartUp("/norescheck /nointro")) {
                CMainMenuScreen& menu = window.GetMainMenu();
                menu.SetMainWindow(&window);
                menu.SetNoResCheck(true);
                if (menu.Load("./scripts/options.ini", 0)) {
                    menu.Enter();
                    g_ScreenList.Frame();
                    shown = true;
                    // What the program holds in its main menu (run alone, in its own process).
                    state.counters["main_menu_rss_MB"] = double(ReadProcessMemory().now) / 1024.0;
                }
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                menu.Close();
            }
            window.ShutDown();
            window.DestroyWindow();
        }
        ResetShell();
        if (!shown) {
            state.SkipWithError("the program did not reach its main menu");
            break;
        }
    }
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_StartUpToMainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: the least a program of this kind does before its first frame, the graphics
// module loaded and started at the menu's size, one frame filled and shown.
void BM_StartUpReferenceFirstFrame(benchmark::State& state) {
    const std::string library = plat::ExecutableFolder() + "/game/rynblit.dll";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        const RynDisplayMode mode{800, 600, 32};
        if (!LoadGraphicsLibrary(library.c_str()) || !ryn_InitHardware() ||
            !ryn_InitScreen(nullptr, 0, "", &mode)) {
            state.SkipWithError("the graphics library did not start");
            break;
        }
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_FillSolidRect(0, 0, 800, 600);
        ryn_SetRenderSource(RYN_BACK_BUFFER);
        ryn_SetRenderDest(RYN_FRONT_BUFFER);
        ryn_Blt_RC(0);
        ryn_SwapBuffer(2);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ryn_CleanUp();
        UnloadGraphicsLibrary();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}
BENCHMARK(BM_StartUpReferenceFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
