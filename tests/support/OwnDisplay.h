#pragma once
// An X server of the test's own (Xvfb) at a size the test chooses, made the test process's
// DISPLAY for its lifetime: real-window tests then neither share a pointer nor wait for each
// other, and can ask for the display sizes a player has. Without Xvfb the previous DISPLAY stays.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

class OwnDisplay {
public:
    // With a folder, the server also keeps its screen in a file there (Xvfb_screen0, in the X
    // window dump format), which a test can read without pressing a key.
    explicit OwnDisplay(int width = 1920, int height = 1200, const char* screenFolder = nullptr) {
        const char* previous = std::getenv("DISPLAY");
        m_had = previous != nullptr;
        if (m_had) m_saved = previous;
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        if (screenFolder) {
            std::error_code ec;
            std::filesystem::create_directories(screenFolder, ec);
        }
        // Without a folder the list ends before "-fbdir".
        const char* argv[] = {
            "Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
            screen.c_str(), "-nolisten",  "tcp",      "-noreset", screenFolder ? "-fbdir" : nullptr,
            screenFolder,   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // The server's own output would only clutter the test's.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            m_pid = -1;
            ::close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 20000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number.push_back(c);
        }
        ::close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        m_name = ":" + number;
        ::setenv("DISPLAY", m_name.c_str(), 1);
    }
    ~OwnDisplay() {
        Stop();
        if (m_name.empty()) return;
        if (m_had)
            ::setenv("DISPLAY", m_saved.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    bool Ok() const { return !m_name.empty(); }
    const std::string& Name() const { return m_name; }

private:
    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_name;
    std::string m_saved;
    bool m_had = false;
};
