// What the program holds in memory at one place of play, as a process of its own, so that no
// place inherits what another left in the allocator. Its argument names the place:
//   menu      the program's start to its main menu (in the game folder it is run in), which
//             then runs for two and a half seconds of frames;
//   town-ten  the ten-year game loaded into the hub at 1920x1200, its player's home town
//             shown with every detail on, after two and a half seconds of frames;
//   town-new  the same with a new standard game;
//   year      town-ten, then a year of play at the top speed: the home town's view most of
//             the time, every eleventh day another town, every month a day on the chart.
// Each figure is written to standard output as "name value" (resident memory in kB), the
// year's as one "day N kB" line per day. With a display (DISPLAY set) the hub is shown in a
// window; the main menu then is too.
#include <SDL.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "../ProcessMemory.h"
#include "2DLib/ScreenList.h"
#include "app/Application.h"
#include "app/MainMenuScreen.h"
#include "app/Variant.h"
#include "commands/Session.h"
#include "support/TenYearTown.h"
#include "Window.h"

namespace {

using namespace ten_year_town;

// Two and a half seconds of frames: long enough for the pictures decoded ahead that nothing
// drew to be let go.
constexpr int kSettleFrames = 150;

void Report(const char* name, long kb) {
    std::printf("%s %ld\n", name, kb);
    std::fflush(stdout);
    // For a look at where it goes: the process's map copied beside each figure.
    if (const char* to = std::getenv("KORVADINE_PROBE_SMAPS")) {
        std::ifstream in("/proc/self/smaps");
        std::ofstream(std::string(to) + "." + name) << in.rdbuf();
    }
}

int MainMenu() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
    CGameApp app(g_VariantMode1);
    CGameWindow& window = app.GetWindow();
    if (!window.StartUp("/norescheck /nointro")) return 1;
    CMainMenuScreen& menu = window.GetMainMenu();
    menu.SetMainWindow(&window);
    menu.SetNoResCheck(true);
    if (!menu.Load("./scripts/options.ini", 0)) return 1;
    menu.Enter();
    g_FrameClock.SetManualTime(100000);
    for (int i = 0; i < kSettleFrames; ++i) {
        g_FrameClock.AdvanceManualTime(16);
        g_ScreenList.Frame();
    }
    Report("main_menu", ReadProcessMemory().now);
    std::_Exit(0);
}

// The game's clock running as fast as the frames let it: eight ticks a frame.
void RunClock() {
    g_Session.timeMode = TIME_FLOW_NORMAL;
    g_Session.normalMsPerTick = 2;
    g_Session.lastClockTime = uint32_t(g_FrameClock.frameTotal);
    g_Session.clockRunning = 1;
}

// A town the player would sail to: the towns in turn, the home town left out.
int32_t NextTown(int32_t& last, int32_t home) {
    const int32_t count = int32_t(g_World.GetTownCount());
    do
        last = (last + 1) % count;
    while (last == home && count > 1);
    return last;
}

void ShowTown(TownScene& scene, int32_t town) {
    g_pLightningView->EnterTown(town, true, false, true, true);
    g_pLightningView->SetVisible(true);
    g_pLightningView->Enable(true);
    scene.hub->ShowTown(uint16_t(town));
}

int Town(Game game, bool year) {
    const bool shown = std::getenv("DISPLAY") != nullptr;
    TownScene scene(1920, 1200, shown);
    if (!scene.Open(game, TownScene::Place::Home)) return 1;
    Report("first_frame", ReadProcessMemory().now);
    for (int i = 0; i < kSettleFrames; ++i)
        scene.Frame();
    Report("town_view", ReadProcessMemory().now);
    if (!year) std::_Exit(0);

    const int32_t home = scene.town;
    int32_t visited = home;
    RunClock();
    const uint32_t start = g_World.tick;
    for (uint32_t day = 1; day <= 365; ++day) {
        const bool chart = day % 30 == 15, away = day % 11 == 0;
        if (chart) {
            // The chart, as the town's key to the sea map opens it, and back the next day.
            KeyPressed(VK_F1 + 4);
        } else if (away) {
            ShowTown(scene, NextTown(visited, home));
        } else if (day % 30 == 16 || day % 11 == 1) {
            if (day % 30 == 16) KeyPressed(VK_F1 + 4);
            ShowTown(scene, home);
        }
        const uint32_t end = start + day * TICKS_PER_DAY;
        // A day that does not come (a modal box waiting for a click) ends the walk.
        for (int frames = 0; g_World.tick < end; ++frames) {
            if (frames > 4 * int(TICKS_PER_DAY)) {
                std::printf("stopped %u\n", day);
                std::_Exit(2);
            }
            scene.Frame();
        }
        std::printf("day %u %ld\n", day, ReadProcessMemory().now);
    }
    std::fflush(stdout);
    const struct mallinfo2 mi = mallinfo2();
    Report("heap_in_use", long(mi.uordblks / 1024));
    Report("heap_free", long(mi.fordblks / 1024));
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const std::string place = argc > 1 ? argv[1] : "";
    if (place == "menu") return MainMenu();
    if (place == "town-ten") return Town(Game::TenYears, false);
    if (place == "town-new") return Town(Game::New, false);
    if (place == "year") return Town(Game::TenYears, true);
    std::fprintf(stderr, "usage: %s menu|town-ten|town-new|year\n", argv[0]);
    return 1;
}
