// Speaks the tutorial: every window of the tutorial's ini file that names a speech file
// ("WindowMp3_<n>" of a section "GameTutorialBase<c>") gets its text read aloud by the speech
// synthesiser into that file, laid under the output folder. The synthesiser has no randomness:
// the same texts give the same files.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Loads the whole ini into nested maps, then walks it chapter by chapter and window by window,
// starting one synthesiser process for each window that has both a speech file name and a text.
// Each text travels through one scratch file, speech.txt in the output folder, which is rewritten
// before every run, so the runs have to follow one another. The first unusable name or failed run
// ends the program with 1 and leaves the scratch file and the speech files made so far in place.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using Section = std::map<std::string, std::string>;

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A section enters the map only with its first key, so a header with nothing under it reads as
// missing. A file that cannot be opened gives an empty map and no error of its own. A key given
// twice keeps its last value, and a section that appears twice is merged.
std::map<std::string, Section> ReadIni(const fs::path& file) {
    std::map<std::string, Section> sections;
    std::ifstream in(file, std::ios::binary);
    std::string line, current;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        // Only the first '=' separates: "A=b=c" gives key "A" and value "b=c".
        if (eq != std::string::npos) sections[current][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return sections;
}

// What is read aloud: the text without its font codes ("\f4_"), line breaks as pauses.
std::string Spoken(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += ' ';
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'f') {
            // i lands on the '_' and the loop's ++i steps past it, so "\f4_Set\nsail" becomes "Set
            // sail". A code without its '_' drops the rest of the text.
            const size_t end = text.find('_', i);
            if (end == std::string::npos) break;
            i = end;
        } else if (text[i] == '"') {
            continue; // the button names read as words
        } else {
            out += text[i];
        }
    }
    return Trim(out);
}

// A speech file name from the ini, as a path below the output folder; empty when it would
// leave the folder.
fs::path Target(const std::string& name) {
    std::string path = name;
    // Must come before the split into parts: POSIX paths divide only at '/', so "a\..\b" would
    // otherwise count as one part and its ".." would go unnoticed.
    for (char& c : path)
        if (c == '\\') c = '/';
    const fs::path p(path);
    if (p.empty() || p.is_absolute()) return {};
    for (const fs::path& part : p)
        if (part == ".." || part == ".") return {};
    return p;
}

bool Run(const std::vector<std::string>& args) {
    // These pointers reach into the strings of args, which stay alive until the child has been
    // waited for. The list must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up in PATH and passes the arguments without a shell, so spaces in a path
    // need no quoting.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makespeech SYNTHESISER TUTORIAL_INI OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string synthesiser = argv[1];
    const fs::path out = argv[3];
    const std::map<std::string, Section> ini = ReadIni(argv[2]);
    auto base = ini.find("GameTutorialBase");
    if (base == ini.end()) {
        std::fprintf(stderr, "makespeech: %s has no tutorial\n", argv[2]);
        return 1;
    }
    // A missing or non-numeric count reads as 0, which skips the loop; WindowCnt below works the
    // same way.
    auto count = base->second.find("TutorialCount");
    const int chapters = count == base->second.end() ? 0 : std::atoi(count->second.c_str());
    std::error_code ec;
    fs::create_directories(out, ec);
    const fs::path textFile = out / "speech.txt";
    int spoken = 0;
    for (int c = 0; c < chapters; ++c) {
        auto section = ini.find("GameTutorialBase" + std::to_string(c));
        if (section == ini.end()) continue;
        const Section& keys = section->second;
        auto windowCount = keys.find("WindowCnt");
        const int windows = windowCount == keys.end() ? 0 : std::atoi(windowCount->second.c_str());
        for (int w = 0; w < windows; ++w) {
            auto speech = keys.find("WindowMp3_" + std::to_string(w));
            auto text = keys.find("WindowText" + std::to_string(w));
            if (speech == keys.end() || speech->second.empty() || text == keys.end()) continue;
            const fs::path target = Target(speech->second);
            if (target.empty()) {
                std::fprintf(stderr, "makespeech: %s leaves the data folder\n", speech->second.c_str());
                return 1;
            }
            fs::create_directories((out / target).parent_path(), ec);
            {
                // The inner block closes the stream, and so flushes the text to disk, before the
                // synthesiser opens the file.
                std::ofstream t(textFile, std::ios::binary | std::ios::trunc);
                t << Spoken(text->second) << '\n';
            }
            if (!Run({synthesiser, "-v", "en-gb", "-s", "150", "-w", (out / target).string(), "-f",
                      textFile.string()})) {
                std::fprintf(stderr, "makespeech: %s could not speak %s\n", synthesiser.c_str(),
                             speech->second.c_str());
                return 1;
            }
            ++spoken;
        }
    }
    fs::remove(textFile, ec);
    // Only a notice: the exit code is still 0.
    if (spoken == 0) std::fprintf(stderr, "makespeech: no window names a speech file\n");
    return 0;
}
