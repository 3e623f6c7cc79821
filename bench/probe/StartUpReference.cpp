// The least a program of this kind does before its first frame, as a process of its own: SDL's
// video started, a window of the menu's size, one frame filled on the window's own surface and
// shown. Writes one byte to the file descriptor given as its argument once the frame is shown.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const int fd = argc > 1 ? std::atoi(argv[1]) : -1;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("reference", 0, 0, 800, 600, 0);
    if (!window) return 1;
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0x20, 0x30, 0x40));
        SDL_UpdateWindowSurface(window);
    } else {
        // The dummy driver has no surface to show on: the frame is only drawn.
        static uint32_t frame[800 * 600];
        std::memset(frame, 0x20, sizeof frame);
    }
    const char shown = 1;
    if (fd >= 0 && ::write(fd, &shown, 1) != 1) return 1;
    std::_Exit(0);
}
