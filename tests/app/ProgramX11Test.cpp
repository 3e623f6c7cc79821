// The real program in a real window on the X display: started as a player starts it, driven
// with xdotool, checked through the screen pictures it writes (Ctrl+S) and its exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "support/X11Lock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kGameDir = KORVADINE_GAME_DIR;
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

void Pause(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Standard output of a shell command.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

bool HaveTool(const char* name) {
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

bool LoadPicture(const std::string& path, Picture& picture) {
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

// The program as a child process; still running at the end of the test, it is killed.
class Program {
public:
    ~Program() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    bool Start(const std::string& exe, const std::vector<std::string>& args) {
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
        posix_spawn_file_actions_addopen(&actions, 1, "program.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = ::posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }

    // True once the process has ended.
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

private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_exited = false;
};

class ProgramX11 : public testing::Test {
protected:
    X11Lock lock;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
        if (!fs::exists(kGameDir + "/korvadine3")) GTEST_SKIP() << "the program is not built";
        // A game folder of our own: the built data linked in, the player's files written here.
        for (const fs::directory_entry& e : fs::directory_iterator(kGameDir)) {
            const std::string name = e.path().filename().string();
            if (name == "Q9.CFG" || name == "save" || name == "maps" || name == "grabs" ||
                name == "registry.ini" || name == "program.log")
                continue;
            fs::create_symlink(e.path(), name);
        }
    }
    void TearDown() override {
        // What the program said helps when a step failed.
        if (HasFailure()) std::fprintf(stderr, "%s\n", Capture("cat program.log 2>/dev/null").c_str());
    }

    void Launch() {
        ASSERT_TRUE(program.Start(kGameDir + "/korvadine3", {"/nointro", "/norescheck"}));
        const auto end = Clock::now() + std::chrono::seconds(90);
        while (window.empty() && Clock::now() < end) {
            ASSERT_FALSE(program.Poll()) << "the program ended before its window: " << program.Describe();
            const std::string found = Capture("xdotool search --all --pid " + std::to_string(program.Pid()) +
                                              " --name 'Korvadine 3' 2>/dev/null");
            const size_t last = found.find_last_not_of("\n ");
            if (last != std::string::npos) {
                const size_t start = found.find_last_of('\n', last);
                window = found.substr(start == std::string::npos ? 0 : start + 1,
                                      last + 1 - (start == std::string::npos ? 0 : start + 1));
            }
            if (window.empty()) Pause(200);
        }
        ASSERT_FALSE(window.empty()) << "no window appeared";
    }

    void Xdo(const std::string& commands) const {
        (void)std::system(("xdotool " + commands + " >/dev/null 2>&1").c_str());
    }
    void MoveTo(int32_t x, int32_t y) const {
        Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void ClickAt(int32_t x, int32_t y) const {
        // Two moves, so that the screen sees the pointer arrive over the spot.
        MoveTo(x - 3, y);
        Pause(150);
        MoveTo(x, y);
        Pause(300);
        // Held for a while: a slow frame would otherwise see neither the press nor the release.
        Xdo("mousedown 1 sleep 0.25 mouseup 1");
    }

    // Asks the program for a picture of its screen until a new one is written.
    bool Grab(Picture& picture) {
        const auto end = Clock::now() + std::chrono::seconds(45);
        while (Clock::now() < end && !program.Poll()) {
            char name[32];
            std::snprintf(name, sizeof name, "grabs/grab%04d.png", grabs);
            // The pointer over a quiet corner gives the window the keys.
            MoveTo(kWidth - 4, kHeight - 4);
            Xdo("windowfocus " + window);
            Xdo("keydown ctrl keydown s sleep 0.3 keyup s keyup ctrl");
            for (int32_t i = 0; i < 30; ++i) {
                if (fs::exists(name)) {
                    Pause(300); // written in one go, but give the file time to be complete
                    if (LoadPicture(name, picture)) {
                        ++grabs;
                        return true;
                    }
                }
                Pause(100);
            }
        }
        return false;
    }

    // Clicks at the point until the screen answers as `changed` says.
    template <typename Changed> bool ClickUntil(int32_t x, int32_t y, Picture& after, Changed changed) {
        for (int32_t attempt = 0; attempt < 8 && !program.Poll(); ++attempt) {
            ClickAt(x, y);
            for (int32_t look = 0; look < 8; ++look) {
                Pause(750);
                if (!Grab(after)) return false;
                if (changed(after)) return true;
            }
        }
        return false;
    }

    static void ExpectShown(const Picture& p, const char* what) {
        EXPECT_EQ(p.width, kWidth) << what;
        EXPECT_EQ(p.height, kHeight) << what;
        // Not a blank or single-coloured screen.
        EXPECT_GT(p.DistinctColours(), 16) << what;
    }

    TempDir dir;
    Program program;
    std::string window;
    int32_t grabs = 0;
};

TEST_F(ProgramX11, ShowsTheMainMenuAndQuitsFromIt) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Picture menu;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ExpectShown(menu, "main menu");

    // The menu's last entry ends the program.
    for (int32_t attempt = 0; attempt < 10 && !program.Poll(); ++attempt) {
        ClickAt(60, 424);
        program.WaitExit(3000);
    }
    if (!program.WaitExit(30000)) {
        program.Signal(SIGKILL);
        program.WaitExit(5000);
        FAIL() << "the program did not end after Quit";
    }
    EXPECT_TRUE(program.ExitedWithZero()) << program.Describe();
    EXPECT_TRUE(fs::exists("Q9.CFG"));
}

TEST_F(ProgramX11, NewGameRunsTheHubAndEndsCleanly) {
#if defined(__SANITIZE_ADDRESS__)
    // Its steps wait in real time for screens the sanitized program builds several times slower.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch());
    Picture menu, newGame, hub, later;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ExpectShown(menu, "main menu");

    // "New game" opens the settings page.
    ASSERT_TRUE(
        ClickUntil(240, 251, newGame, [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
        << "the new-game screen did not open: " << program.Describe();
    ExpectShown(newGame, "new-game screen");
    // Its Start button enters the game: the hub draws its purse and day clock in the top bar,
    // over the corner of the settings page, and the main menu does not come back.
    const auto inGame = [&](const Picture& p) {
        return p.PercentDifferentIn(newGame, 0, 0, 130, 30) > 50 && p.PercentDifferent(menu) > 30;
    };
    ASSERT_TRUE(ClickUntil(634, 556, hub, inGame)) << "the game did not start: " << program.Describe();

    // The game runs on: the program keeps answering.
    Pause(5000);
    ASSERT_FALSE(program.Poll()) << program.Describe();
    ASSERT_TRUE(Grab(later)) << "the running game stopped answering";
    EXPECT_TRUE(inGame(later));

    // Closing the window in the middle of the game ends the program normally.
    program.Signal(SIGTERM);
    if (!program.WaitExit(60000)) {
        program.Signal(SIGKILL);
        program.WaitExit(5000);
        FAIL() << "the program did not end after the window was closed";
    }
    EXPECT_TRUE(program.ExitedWithZero()) << program.Describe();
}

} // namespace
