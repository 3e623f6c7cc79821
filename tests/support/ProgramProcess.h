#pragma once
// Runs the built program as a child process on the X display and reads the screen pictures it
// writes: shared by the tests that drive the real program with xdotool.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

    bool Start(const std::string& exe, const std::vector<std::string>& args,
               const char* log = "program.log") {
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

} // namespace program_test
