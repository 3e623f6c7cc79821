// Program start to the first finished frame of the main menu: the start-up sequence the program
// runs (display modes, graphics, window, archives, fonts, cursors, the hub), then the main menu
// loaded, entered and drawn once, in a folder of its own holding the game's archive and the
// program's configuration files. From exec to the frame shown, in a process of its own beside a
// minimal SDL program doing the same (in a window when a display is there: run under
// xvfb-run); and in this process, headless, beside the graphics library started alone.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "GameFolder.h"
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

// Seconds from the start of `program` (built beside the benchmark) in `folder` to the byte it
// writes once its first frame is shown; negative when it failed or took over a minute.
double SecondsToFirstFrame(const std::string& program, const fs::path& folder) {
    using Clock = std::chrono::steady_clock;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const std::string path = plat::ExecutableFolder() + "/" + program;
    const std::string fd = std::to_string(pipeEnds[1]);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execl(path.c_str(), path.c_str(), fd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    double seconds = -1;
    pollfd p{pipeEnds[0], POLLIN, 0};
    char shown = 0;
    if (pid > 0 && ::poll(&p, 1, 60000) == 1 && ::read(pipeEnds[0], &shown, 1) == 1)
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(pipeEnds[0]);
    if (pid > 0) {
        if (seconds < 0) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1;
    }
    return seconds;
}

// 0: the program (to its main menu's first frame); 1: the reference, a minimal SDL program.
// With a display the first frame is shown in a window, else on SDL's dummy driver.
void RunToFirstFrame(benchmark::State& state, const char* program) {
    const fs::path folder = MakeGameFolder("startup");
    const char* display = std::getenv("DISPLAY");
    const bool window = display && *display;
    // The children take SDL's driver from the environment.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string savedDriver = driver ? driver : "";
    ::setenv("SDL_VIDEODRIVER", window ? "x11" : "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        const double seconds = SecondsToFirstFrame(program, folder);
        if (seconds < 0) {
            state.SkipWithError("the child process showed no first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    if (driver)
        ::setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
    state.counters["in_window"] = window ? 1 : 0;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void BM_StartUpToMainMenuFrame(benchmark::State& state) {
    RunToFirstFrame(state, "korvadine_startup_probe");
}
BENCHMARK(BM_StartUpToMainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpReferenceFirstFrame(benchmark::State& state) {
    RunToFirstFrame(state, "korvadine_startup_reference");
}
BENCHMARK(BM_StartUpReferenceFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same start in this process, headless, after the process and SDL's first start.
void BM_StartUpInProcessToMainMenuFrame(benchmark::State& state) {
    const fs::path folder = MakeGameFolder("startup");
    std::error_code ec;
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
BENCHMARK(BM_StartUpInProcessToMainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Its reference: the graphics module loaded and started at the menu's size, one frame filled
// and shown.
void BM_StartUpInProcessReferenceFirstFrame(benchmark::State& state) {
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
BENCHMARK(BM_StartUpInProcessReferenceFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
