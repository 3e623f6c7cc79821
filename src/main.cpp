// The program's entry: SDL's video and timers for the window layer, then the application
// object's whole life. The exit status is 0, or 1 after a failed start.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Variant.h"

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "%s: no display: %s\n", kProgramTitle, SDL_GetError());
        return 1;
    }
    int32_t exitCode = 1;
    {
        // The main window and its screens go before SDL does.
        auto app = std::make_unique<CGameApp>(g_VariantMode1);
        app->InitInstance(JoinArguments(argc, argv));
        exitCode = app->GetExitCode();
        app->GetWindow().DestroyWindow();
    }
    SDL_Quit();
    return exitCode;
}
