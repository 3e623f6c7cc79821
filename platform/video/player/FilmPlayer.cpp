// The outside film player the game starts for its full-screen films: plays each film named on
// the command line (arguments starting with '/' are the game's switches and are ignored) in
// a borderless window filling the desktop, scaled to fit. A key or a click ends the showing.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Video.h"

namespace {

// The frame buffer that Play sizes for the current film, Lock hands to the video library and Play
// then uploads to the SDL texture.
std::vector<uint32_t> g_pixels;
int32_t g_width = 0;
int32_t g_height = 0;

// Ignores the texture number, as there is a single target. The pitch is in bytes, four for each
// ARGB pixel, and an empty buffer makes the lock fail.
bool Lock(uint32_t, uint32_t** pixels, int32_t* w, int32_t* h, int32_t* pitch) {
    *pixels = g_pixels.data();
    *w = g_width;
    *h = g_height;
    *pitch = g_width * 4;
    return !g_pixels.empty();
}
void Unlock(uint32_t) {}

uint32_t Ticks() {
    return SDL_GetTicks();
}

// False when the viewer asked to stop.
bool Play(SDL_Renderer* renderer, const std::string& file) {
    MAVQ_Video* video = MAVQ_InitVideo(file.c_str(), 0, 0);
    MAVQ_Info info{};
    if (!video || MAVQ_GetVideoInfos(video, &info) != 0) {
        MAVQ_CloseVideo(video);
        // A film that cannot be opened does not count as a stop by the viewer, so main goes on to
        // the next one.
        return true;
    }
    g_width = info.width;
    g_height = info.height;
    // The buffer must have the film's size before the first render call, because Lock gives out
    // its pointer and dimensions. It starts as opaque black.
    g_pixels.assign(static_cast<size_t>(g_width) * static_cast<size_t>(g_height), 0xFF000000u);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, g_width, g_height);
    bool go_on = texture != nullptr;
    MAVQ_StartVideo(video, 0, 0);
    while (go_on) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN) go_on = false;
        const int32_t result = MAVQ_RenderVideoFrame(video, 1);
        // Leaves go_on true, so a finished or broken film is followed by the next one, while a key
        // or click ends the whole showing.
        if (result == MAVQ_ENDED || result == MAVQ_ERROR) break;
        if (result == MAVQ_NEW_FRAME) {
            SDL_UpdateTexture(texture, nullptr, g_pixels.data(), g_width * 4);
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
            // The smaller ratio keeps the whole picture visible: 640x480 on 1920x1080 gives min(3,
            // 2.25) = 2.25, so a 1440x1080 picture at x = 240 with black bars beside it.
            const double scale = std::min(double(ow) / g_width, double(oh) / g_height);
            const SDL_Rect target{static_cast<int>((ow - g_width * scale) / 2),
                                  static_cast<int>((oh - g_height * scale) / 2),
                                  static_cast<int>(g_width * scale), static_cast<int>(g_height * scale)};
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, &target);
            SDL_RenderPresent(renderer);
        }
        // Gives up the processor between polls; at 15 frames a second a frame stays for about 66
        // ms, so 5 ms delays it little.
        SDL_Delay(5);
    }
    if (texture) SDL_DestroyTexture(texture);
    MAVQ_CloseVideo(video);
    return go_on;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> films;
    // An argument starting with '/' is still taken as a film when it contains a dot, which lets
    // absolute paths through: "/films/a.kvf" is played, "/w" is skipped.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '/' || std::string(argv[i]).find('.') != std::string::npos)
            films.push_back(argv[i]);
    if (films.empty()) return 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    MAVQ_Init(nullptr);
    MAVQ_TextureAccess access;
    access.lock = Lock;
    access.unlock = Unlock;
    MAVQ_SetTextureAccess(access);
    MAVQ_SetClock(Ticks);
    SDL_Window* window = SDL_CreateWindow("Film", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 500,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (renderer)
        for (const std::string& film : films)
            if (!Play(renderer, film)) break;
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
