// Assembles every mission source "*.mis" of a folder into "<name>.msn" files of another.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "MissionAssembler.h"

namespace fs = std::filesystem;

// Collects the sources directly inside the first folder, assembles them one after another and
// writes each result under the source's stem. The first source that fails to assemble, or whose
// output stream reports failure, ends the program with 1; files written before it remain.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: missionasm SOURCE_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(argv[1]))
        if (entry.path().extension() == ".mis") sources.push_back(entry.path());
    // Directory order is unspecified; sorting makes the same source the first to be reported on
    // every run.
    std::sort(sources.begin(), sources.end());
    std::error_code ec;
    fs::create_directories(argv[2], ec);
    for (const fs::path& source : sources) {
        std::ifstream in(source, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const MissionAssembly result = AssembleMission(text);
        if (!result.ok) {
            std::fprintf(stderr, "%s: %s\n", source.string().c_str(), result.error.c_str());
            return 1;
        }
        const fs::path target = fs::path(argv[2]) / (source.stem().string() + ".msn");
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(result.bytes.data()),
                  static_cast<std::streamsize>(result.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", target.string().c_str());
            return 1;
        }
    }
    return 0;
}
