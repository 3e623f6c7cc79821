// The program's start to its first presented main-menu frame, as a process of its own: what
// the program's entry does (SDL started, the window, archives, fonts, cursors, the hub), then
// the main menu loaded, entered and drawn once. Run in a game folder; writes one byte to the
// file descriptor given as its argument once that frame is shown, and ends.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>

#include "2DLib/ScreenList.h"
#include "app/Application.h"
#include "app/MainMenuScreen.h"
#include "app/Variant.h"

int main(int argc, char** argv) {
    const int fd = argc > 1 ? std::atoi(argv[1]) : -1;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
    CGameApp app(g_VariantMode1);
    CGameWindow& window = app.GetWindow();
    if (!window.StartUp("/norescheck /nointro")) return 1;
    CMainMenuScreen& menu = window.GetMainMenu();
    menu.SetMainWindow(&window);
    menu.SetNoResCheck(true);
    if (!menu.Load("./scripts/options.ini", 0)) return 1;
    menu.Enter();
    g_ScreenList.Frame();
    const char shown = 1;
    if (fd >= 0 && ::write(fd, &shown, 1) != 1) return 1;
    // What is left is the program's end, not its start.
    std::_Exit(0);
}
