#pragma once
// Runs the built program as a child process on the X display and reads the screen pictures it
// writes: shared by the tests that drive the real program with xdotool.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/OwnDisplay.h"
#include "support/TempDir.h"
#include "support/X11Lock.h"

extern char** environ;

namespace program_test {

using Clock = std::chrono::steady_clock;

inline void Pause(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Standard output of a shell command.
inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

inline bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture the program wrote.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Share of sampled pixels that differ from `other`, in percent.
    int32_t PercentDifferent(const Picture& other) const {
        if (other.width != width || other.height != height || pixels.empty()) return 100;
        int32_t samples = 0, differ = 0;
        for (int32_t y = 0; y < height; y += 7)
            for (int32_t x = 0; x < width; x += 7) {
                ++samples;
                if (At(x, y) != other.At(x, y)) ++differ;
            }
        return differ * 100 / samples;
    }
    // The same within the rectangle [x0, x1) x [y0, y1), in percent of its pixels.
    int32_t PercentDifferentIn(const Picture& other, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        if (other.width != width || other.height != height || pixels.empty()) return 100;
        int32_t samples = 0, differ = 0;
        for (int32_t y = y0; y < y1 && y < height; ++y)
            for (int32_t x = x0; x < x1 && x < width; ++x) {
                ++samples;
                if (At(x, y) != other.At(x, y)) ++differ;
            }
        return samples ? differ * 100 / samples : 0;
    }
    int32_t DistinctColours() const {
        std::set<uint32_t> colours;
        for (size_t i = 0; i < pixels.size() && colours.size() < 1000; i += 13)
            colours.insert(pixels[i]);
        return static_cast<int32_t>(colours.size());
    }
};

inline bool LoadPicture(const std::string& path, Picture& picture) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] =
            (uint32_t{data[i * 3]} << 16) | (uint32_t{data[i * 3 + 1]} << 8) | data[i * 3 + 2];
    stbi_image_free(data);
    return true;
}

// The program as a child process; still running at the end, it is killed.
class Program {
public:
    ~Program() { Kill(); }

    // `folder`, when given, is the program's working folder; the log is written there.
    bool Start(const std::string& exe, const std::vector<std::string>& args, const char* log = "program.log",
               const std::string& folder = {}) {
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0) continue;
            env.push_back(entry);
        }
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore = {exe};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = ::posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }
    bool Poll() {
        if (m_exited || m_pid <= 0) return m_exited;
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_exited = true;
        return m_exited;
    }
    bool WaitExit(int32_t ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!Poll() && Clock::now() < end)
            Pause(50);
        return m_exited;
    }
    bool ExitedWithZero() const { return m_exited && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0; }
    std::string Describe() const {
        if (!m_exited) return "still running";
        if (WIFEXITED(m_status)) return "exit code " + std::to_string(WEXITSTATUS(m_status));
        if (WIFSIGNALED(m_status)) return "killed by signal " + std::to_string(WTERMSIG(m_status));
        return "ended";
    }
    pid_t Pid() const { return m_pid; }
    void Signal(int sig) const {
        if (m_pid > 0 && !m_exited) ::kill(m_pid, sig);
    }
    void Kill() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &m_status, 0);
            m_exited = true;
        }
    }
    // Ready for another start.
    void Reset() {
        Kill();
        m_pid = -1;
        m_status = 0;
        m_exited = false;
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_exited = false;
};

// The size the program's window opens at.
// The screen of an own display started with a screen folder, as it is now (the file holds it in
// the X window dump format).
inline bool ReadScreenFile(const std::string& folder, Picture& picture) {
    std::ifstream in(folder + "/Xvfb_screen0", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](size_t i) {
        const size_t at = i * 4;
        return at + 4 <= bytes.size() ? uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
                                            uint32_t{bytes[at + 2]} << 8 | bytes[at + 3]
                                      : 0u;
    };
    const uint32_t header = word(0), width = word(4), height = word(5), bits = word(11), line = word(12),
                   colours = word(19);
    if (bits != 32 || width == 0 || height == 0) return false;
    const size_t start = size_t{header} + size_t{colours} * 12;
    if (start + size_t{line} * height > bytes.size()) return false;
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.pixels.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &bytes[start + size_t{y} * line + size_t{x} * 4];
            picture.pixels[size_t{y} * width + x] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    return true;
}

inline constexpr int32_t kWidth = 800;
inline constexpr int32_t kHeight = 600;
inline const std::string kGameDir = KORVADINE_GAME_DIR;

// One running program the test drives: its working folder (empty: the test's own), the process,
// its window and the number of screen pictures taken.
struct ProgramSeat {
    std::filesystem::path folder;
    Program program;
    std::string window;
    int32_t grabs = 0;
};

// A test that starts the built program in a working folder of its own and drives its window with
// xdotool. The display lock comes first, so it is held until the program is gone. A test of
// several programs gives each a seat of its own and points `seat` at the one it drives.
class ProgramTest : public testing::Test {
protected:
    // What a test's game folder holds of the built world maps: none, the built folder, or a
    // folder of the test's own with the built maps linked in one by one.
    enum class Maps { Left, Linked, OwnFolder };

    // The test skips without a display, xdotool or the built program. Otherwise its working
    // folder becomes a game folder of its own: the built data linked in, the player's files
    // (settings, saves, pictures, logs) written here, or in `into` when given.
    void PrepareGameFolder(Maps maps, const std::filesystem::path& into = ".") {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
        if (!std::filesystem::exists(kGameDir + "/korvadine3")) GTEST_SKIP() << "the program is not built";
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(kGameDir)) {
            const std::string name = e.path().filename().string();
            if (name == "Q9.CFG" || name == "save" || name == "Save" || name == "grabs" ||
                name == "registry.ini" || name.rfind("program", 0) == 0 ||
                name.find(".log") != std::string::npos)
                continue;
            if (name == "maps" && maps != Maps::Linked) {
                if (maps == Maps::Left) continue;
                std::filesystem::create_directory(into / name);
                for (const std::filesystem::directory_entry& m :
                     std::filesystem::directory_iterator(e.path()))
                    std::filesystem::create_symlink(m.path(), into / name / m.path().filename());
                continue;
            }
            std::filesystem::create_symlink(e.path(), into / name);
        }
    }

    // The player's options for a walk that leaves the game running: event videos off, so that
    // an event (a fire in any town can break out in the game's first seconds) is a news line,
    // not a window that stops the clock and covers the view until someone closes it. `more`
    // adds option lines. Written into the seat's folder.
    void PlayWithoutEventVideos(const std::string& more = "") const {
        const std::filesystem::path file = seat->folder.empty() ? "Q9.CFG" : seat->folder / "Q9.CFG";
        std::ofstream(file) << "[OPTIONS]\nVIDEOS=0\n" << more;
    }
    // The same, unless the seat's folder holds the player's options already.
    void PlayWithoutEventVideosByDefault() const {
        const std::filesystem::path file = seat->folder.empty() ? "Q9.CFG" : seat->folder / "Q9.CFG";
        if (!std::filesystem::exists(file)) PlayWithoutEventVideos();
    }

    // Starts the program (again), or another of its builds, and waits for its window.
    void Launch(const char* log = "program.log",
                const std::vector<std::string>& args = {"/nointro", "/norescheck"},
                const std::string& build = "korvadine3") {
        Program& started = seat->program;
        started.Reset();
        seat->window.clear();
        ASSERT_TRUE(started.Start(kGameDir + "/" + build, args, log, seat->folder.string()));
        const auto end = Clock::now() + std::chrono::seconds(90);
        // The window the program first makes can be replaced by another as its renderer starts:
        // a test that kept the first one would move the pointer over nothing.
        int32_t sameFor = 0;
        while (sameFor < 3 && Clock::now() < end) {
            ASSERT_FALSE(started.Poll()) << "the program ended before its window: " << started.Describe();
            const std::string previous = seat->window;
            FindWindow();
            sameFor = !seat->window.empty() && seat->window == previous ? sameFor + 1 : 0;
            Pause(200);
        }
        ASSERT_FALSE(seat->window.empty()) << "no window appeared";
    }
    // The program's shown window, if it has one now; the last one found stays otherwise.
    void FindWindow() {
        const std::string found =
            Capture("xdotool search --all --onlyvisible --pid " + std::to_string(seat->program.Pid()) +
                    " --name 'Korvadine 3' 2>/dev/null");
        const size_t last = found.find_last_not_of("\n ");
        if (last == std::string::npos) return;
        const size_t start = found.find_last_of('\n', last);
        seat->window = found.substr(start == std::string::npos ? 0 : start + 1,
                                    last + 1 - (start == std::string::npos ? 0 : start + 1));
    }

    // The window's place and size on the display.
    bool WindowGeometry(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
        FindWindow();
        const std::string g = Capture("xdotool getwindowgeometry " + seat->window);
        const size_t p = g.find("Position: "), s = g.find("Geometry: ");
        return p != std::string::npos && s != std::string::npos &&
               std::sscanf(g.c_str() + p, "Position: %d,%d", &left, &top) == 2 &&
               std::sscanf(g.c_str() + s, "Geometry: %dx%d", &width, &height) == 2;
    }

    void Xdo(const std::string& commands) const {
        (void)std::system(("xdotool " + commands + " >/dev/null 2>&1").c_str());
    }
    void MoveTo(int32_t x, int32_t y) const {
        Xdo("mousemove --window " + seat->window + " " + std::to_string(x) + " " + std::to_string(y));
    }
    // `hold` grows with retries: under load a frame can outlast a short press and release.
    // Button 1 is the left, 3 the right.
    void ClickAt(int32_t x, int32_t y, int32_t holdMs = 250, int32_t button = 1) const {
        // Two moves, so that the screen sees the pointer arrive over the spot.
        MoveTo(x - 3, y);
        Pause(150);
        MoveTo(x, y);
        Pause(300);
        // Held for a while: a slow frame would otherwise see neither the press nor the release.
        const std::string b = std::to_string(button);
        Xdo("mousedown " + b + " sleep " + std::to_string(holdMs / 1000.0) + " mouseup " + b);
    }
    // A key held for a while, with the window focused and the pointer in a quiet corner.
    void Key(const std::string& key) const {
        MoveTo(kWidth - 4, kHeight - 4);
        Xdo("windowfocus " + seat->window);
        Xdo("keydown " + key + " sleep 0.2 keyup " + key);
        Pause(250);
    }

    // Asks the program for a picture of its screen (Ctrl+S) until a new one is written. A slow
    // program may answer a request that was repeated twice: the pictures already written when
    // the request goes out are older than it and are passed over, so that what a test sees
    // never lags behind what it did.
    bool Grab(Picture& picture) {
        FindWindow();
        const auto grabFile = [&](int32_t n) {
            char file[48];
            std::snprintf(file, sizeof file, "grabs/grab%04d.png", n);
            return (seat->folder.empty() ? std::filesystem::path(file) : seat->folder / file).string();
        };
        const auto end = Clock::now() + std::chrono::seconds(45);
        while (Clock::now() < end && !seat->program.Poll()) {
            while (std::filesystem::exists(grabFile(seat->grabs)))
                ++seat->grabs;
            const std::string name = grabFile(seat->grabs);
            // The pointer over a quiet corner gives the window the keys.
            MoveTo(kWidth - 4, kHeight - 4);
            Xdo("windowfocus " + seat->window);
            Xdo("keydown ctrl keydown s sleep 0.3 keyup s keyup ctrl");
            for (int32_t i = 0; i < 30; ++i) {
                if (std::filesystem::exists(name)) {
                    Pause(300); // written in one go, but give the file time to be complete
                    if (LoadPicture(name, picture)) {
                        ++seat->grabs;
                        return true;
                    }
                }
                Pause(100);
            }
        }
        return false;
    }

    // The saved game's file "<name>.kvd" in the seat's folder or below it, found without regard
    // to case; symbolic links to the built data are not followed.
    bool FindSave(const std::string& name, std::filesystem::path& found) const {
        auto lower = [](std::string text) {
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        const std::string wanted = lower(name + ".kvd");
        std::error_code ec;
        const std::filesystem::path root = seat->folder.empty() ? std::filesystem::path(".") : seat->folder;
        for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_symlink(ec)) {
                it.disable_recursion_pending();
                continue;
            }
            if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec)) {
                found = it->path();
                return true;
            }
        }
        return false;
    }
    // A point of the front end's 800 x 600 screens in the window, which has the game's size
    // from the first menu on and shows them scaled and centred as the renderer does.
    std::pair<int32_t, int32_t> FrontEnd(int32_t x, int32_t y) {
        int32_t left = 0, top = 0, width = 0, height = 0;
        if (!WindowGeometry(left, top, width, height) || width <= 0 || height <= 0) return {x, y};
        const double scale = std::min(width / double(kWidth), height / double(kHeight));
        const double x0 = (width - kWidth * scale) / 2, y0 = (height - kHeight * scale) / 2;
        return {static_cast<int32_t>(x0 + x * scale), static_cast<int32_t>(y0 + y * scale)};
    }
    // A point of the 800 x 600 screens that open in the running game (options, save, load), in
    // the window: their picture is scaled into the game's window of `gameWidth` x `gameHeight`.
    std::pair<int32_t, int32_t> InGameFrontEnd(int32_t x, int32_t y) const {
        const double scale = std::min(gameWidth / double(kWidth), gameHeight / double(kHeight));
        const double left = (gameWidth - kWidth * scale) / 2, top = (gameHeight - kHeight * scale) / 2;
        return {static_cast<int32_t>(left + x * scale), static_cast<int32_t>(top + y * scale)};
    }
    int32_t gameWidth = kWidth, gameHeight = kHeight;

    // Escape opens the options, "Save game" the save screen with its name field in focus;
    // Enter saves under the typed name. The save is a game command: its file appears once the
    // game runs again. Each step waits for the screen to show that it was taken (a loaded
    // machine can take long), and the whole is tried again, after closing what is open, while
    // no file appears and the program runs; true once the file is there.
    bool SaveThroughOptions(const std::string& name, std::filesystem::path& found) {
        const auto [kSaveX, kSaveY] = InGameFrontEnd(256, 546);
        for (int32_t attempt = 0; attempt < 3 && !FindSave(name, found); ++attempt) {
            if (seat->program.Poll()) break;
            Picture game, options, saving;
            if (!Grab(game)) break;
            // A window open over the game takes an Escape itself: the options come with the
            // next one.
            bool opened = false;
            for (int32_t press = 0; press < 3 && !opened && !seat->program.Poll(); ++press) {
                Key("Escape");
                opened = WaitForScreen(
                    options, [&](const Picture& p) { return p.PercentDifferent(game) > kFrontEndChange; },
                    40);
                if (!opened && !Grab(game)) break;
            }
            if (!opened) continue;
            if (!ClickUntil(kSaveX, kSaveY, saving, [&](const Picture& p) {
                    return p.PercentDifferent(options) > kSaveScreenChange;
                })) {
                Key("Escape");
                WaitForScreen(
                    game, [&](const Picture& p) { return p.PercentDifferent(options) > kFrontEndChange; },
                    40);
                continue;
            }
            // The field offers the newest save's name: clear it first.
            for (int32_t i = 0; i < 14; ++i)
                Xdo("key BackSpace");
            Xdo("type --delay 120 " + name);
            Pause(300);
            Key("Return");
            if (WaitForSave(name, found, 90)) return true;
            // Back to the game: whatever is still open closes.
            for (int32_t press = 0; press < 2; ++press) {
                Key("Escape");
                Pause(1500);
            }
        }
        return FindSave(name, found);
    }
    // How much of the screen changes when a front-end screen opens over the game, and when the
    // save screen replaces the options, in percent of the sampled pixels.
    static constexpr int32_t kFrontEndChange = 40;
    static constexpr int32_t kSaveScreenChange = 10;
    // Takes pictures while the program runs, at most `seconds`, until one is as `done` wants.
    template <typename Done> bool WaitForScreen(Picture& now, Done done, int32_t seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end && !seat->program.Poll()) {
            if (Grab(now) && done(now)) return true;
            Pause(500);
        }
        return false;
    }
    // Waits while the program runs, at most `seconds`, for the save to appear.
    bool WaitForSave(const std::string& name, std::filesystem::path& found, int32_t seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end && !seat->program.Poll()) {
            if (FindSave(name, found)) {
                Pause(500); // both files are written in the same step
                return true;
            }
            Pause(250);
        }
        return FindSave(name, found);
    }

    // For a look after a run: the program's log printed when the test failed.
    void ShowLogIfFailed(const std::string& log) const {
        if (HasFailure()) std::fprintf(stderr, "%s\n", Capture("cat " + log + " 2>/dev/null").c_str());
    }
    // The screen pictures taken, copied into the folder the environment variable names when set.
    void KeepGrabs(const char* variable) const {
        if (const char* keep = std::getenv(variable))
            (void)std::system((std::string("cp grabs/*.png ") + keep + " 2>/dev/null").c_str());
    }

    // Presses the key until the screen answers as `changed` within `seconds`: a press the game
    // missed is repeated once.
    template <typename Changed>
    bool KeyUntil(const std::string& key, Picture& after, Changed changed, int32_t seconds = 30) {
        for (int32_t press = 0; press < 2 && !seat->program.Poll(); ++press) {
            Key(key);
            if (WaitForScreen(after, changed, seconds)) return true;
        }
        return false;
    }

    // Clicks at the point until the screen answers as `changed` says.
    template <typename Changed> bool ClickUntil(int32_t x, int32_t y, Picture& after, Changed changed) {
        for (int32_t attempt = 0; attempt < 8 && !seat->program.Poll(); ++attempt) {
            if (attempt > 0) FindWindow();
            ClickAt(x, y, 250 * (attempt + 1));
            for (int32_t look = 0; look < 8; ++look) {
                Pause(750);
                if (!Grab(after)) return false;
                if (changed(after)) return true;
            }
        }
        return false;
    }

    OwnDisplay display; // first: the lock, the program and xdotool take its name
    X11Lock lock;
    TempDir dir;
    ProgramSeat own;
    ProgramSeat* seat = &own;
    Program& program = own.program;
    std::string& window = own.window;
};

} // namespace program_test
