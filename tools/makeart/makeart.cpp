// Draws the pictures of the project's data set that are made at build time, with the shared
// drawing kit: every registered family writes its files below the output folder and a contact
// sheet of itself into the sheets folder.
//
// Usage: makeart OUT_FOLDER [SHEETS_FOLDER]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fontconfig/fontconfig.h>

#include "DrawKit.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: makeart OUT_FOLDER [SHEETS_FOLDER]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "makeart: cannot create %s\n", out.c_str());
        return 1;
    }
    // A fixed order whatever order the families registered in.
    std::vector<RegisteredArt> families = ArtFamilies();
    std::sort(families.begin(), families.end(),
              [](const RegisteredArt& a, const RegisteredArt& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const RegisteredArt& family : families) {
        ContactSheet sheet;
        if (!family.make(out, sheet)) {
            std::fprintf(stderr, "makeart: the family %s failed\n", family.name);
            return 1;
        }
        if (argc == 3 && !sheet.Write(std::filesystem::path(argv[2]) / (std::string(family.name) + ".png")))
            return 1;
    }
    // Cairo's and the font library's caches go, so that leak checks see only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
