// Runs every input of the fuzz corpora through its target: the seeds (corpus/<target>/) and the
// inputs that once found a fault (regressions/<target>/). Each target runs in a fresh working
// folder. With --make-seeds FOLDER it writes the seed inputs instead.
//
// Usage: fuzz_replay FUZZ_FOLDER | fuzz_replay --make-seeds FOLDER
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

namespace {
// A temporary working folder for the length of one target's inputs.
class WorkFolder {
public:
    WorkFolder() {
        char pattern[] = "/tmp/korvadine-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) return;
        m_path = made;
        m_previous = fs::current_path();
        fs::current_path(m_path);
    }
    ~WorkFolder() {
        if (m_path.empty()) return;
        std::error_code ec;
        fs::current_path(m_previous, ec);
        fs::remove_all(m_path, ec);
    }
    bool Ok() const { return !m_path.empty(); }

private:
    fs::path m_path;
    fs::path m_previous;
};

std::vector<fs::path> Inputs(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-seeds") == 0) {
        const fs::path out = fs::absolute(argv[2]);
        WorkFolder work;
        return work.Ok() && WriteFuzzSeeds(out) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_replay FUZZ_FOLDER | fuzz_replay --make-seeds FOLDER\n");
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]);
    size_t total = 0;
    for (const FuzzTarget& target : FuzzTargets()) {
        WorkFolder work;
        if (!work.Ok()) return 1;
        size_t n = 0;
        for (const char* kind : {"corpus", "regressions"}) {
            for (const fs::path& file : Inputs(root / kind / target.name)) {
                std::ifstream in(file, std::ios::binary);
                const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>());
                target.run(bytes.data(), bytes.size());
                ++n;
            }
        }
        if (n == 0) {
            std::fprintf(stderr, "fuzz_replay: no inputs for %s\n", target.name);
            return 1;
        }
        std::printf("%s: %zu inputs\n", target.name, n);
        total += n;
    }
    std::printf("%zu inputs replayed\n", total);
    return 0;
}
