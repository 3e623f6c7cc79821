// Tests the display modes the program offers against the desktop SDL reports and writes
// the results into registry.ini in the working folder, where the program reads them.
// With "--best-variant" it writes nothing and prints the name of the program's build whose
// display mode 1 fits the desktop best, which the launcher starts.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {
// Every build offers 800x600 and 1280x1024; display mode 1 is one of these sizes.
const std::pair<int, int> kSizes[] = {{800, 600},   {1280, 1024}, {1920, 1200}, {1280, 720},  {1200, 900},
                                      {1600, 1200}, {1280, 800},  {1366, 768},  {1600, 900},  {1152, 864},
                                      {1440, 900},  {1280, 960},  {1920, 1080}, {1680, 1050}, {1280, 900}};

// The builds and their display mode 1; the first is the plain program.
struct Variant {
    const char* name;
    int width, height;
};
const Variant kVariants[] = {{"korvadine3", 1920, 1200},           {"korvadine3_1280x720", 1280, 720},
                             {"korvadine3_1200x900", 1200, 900},   {"korvadine3_1600x1200", 1600, 1200},
                             {"korvadine3_1280x800", 1280, 800},   {"korvadine3_1366x768", 1366, 768},
                             {"korvadine3_1600x900", 1600, 900},   {"korvadine3_1152x864", 1152, 864},
                             {"korvadine3_1440x900", 1440, 900},   {"korvadine3_1280x960", 1280, 960},
                             {"korvadine3_1920x1080", 1920, 1080}, {"korvadine3_1680x1050", 1680, 1050},
                             {"korvadine3_1280x900", 1280, 900}};

// The largest mode 1 the desktop holds; on a desktop that holds none every build plays at
// 800 x 600 alike, and the plain program is as good as any.
const char* BestVariant(int desktopW, int desktopH) {
    const Variant* best = &kVariants[0];
    long bestArea = 0;
    for (const Variant& v : kVariants) {
        const long area = long{v.width} * v.height;
        if (v.width <= desktopW && v.height <= desktopH && area > bestArea) {
            best = &v;
            bestArea = area;
        }
    }
    return best->name;
}
} // namespace

int main(int argc, char** argv) {
    const bool bestVariant = argc > 1 && std::strcmp(argv[1], "--best-variant") == 0;
    const char* out = argc > 1 && !bestVariant ? argv[1] : "registry.ini";
    int desktopW = 0, desktopH = 0;
    std::string adapter = "none";
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            desktopW = mode.w;
            desktopH = mode.h;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        adapter = std::string("SDL ") + (driver ? driver : "unknown");
        SDL_Quit();
    } else {
        std::fprintf(stderr, "displaytest: no display: %s\n", SDL_GetError());
    }
    if (bestVariant) {
        std::printf("%s\n", BestVariant(desktopW, desktopH));
        return 0;
    }

    std::FILE* f = std::fopen(out, "w");
    if (!f) {
        std::fprintf(stderr, "displaytest: cannot write %s\n", out);
        return 1;
    }
    std::fprintf(f, "[SOFTWARE\\Orvanta\\Zolvarine 2]\n");
    std::fprintf(f, "Adapter=%s\n", adapter.c_str());
    std::set<std::pair<int, int>> seen;
    for (const auto& size : kSizes) {
        if (!seen.insert(size).second) continue;
        // Both depths are drawn on 32-bit surfaces, so they share a result.
        const bool fits = size.first <= desktopW && size.second <= desktopH;
        for (int depth : {16, 32})
            std::fprintf(f, "%dx%dx%d=%s\n", size.first, size.second, depth, fits ? "OK" : "INAVAILABLE");
    }
    const bool ok = std::fclose(f) == 0;
    std::printf("displaytest: desktop %dx%d, results in %s\n", desktopW, desktopH, out);
    return ok ? 0 : 1;
}
