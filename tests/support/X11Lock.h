#pragma once
// Real-window tests share the one X display of the test run and move its one pointer, so they
// must not overlap; ctest runs tests in parallel, so each takes this lock for its lifetime.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class X11Lock {
public:
    X11Lock() {
        const char* display = std::getenv("DISPLAY");
        std::string name = "/tmp/korvadine-x11-lock";
        for (const char* p = display ? display : ""; *p; ++p)
            name += (*p == '/' ? '_' : *p);
        m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0) (void)::flock(m_fd, LOCK_EX);
    }
    ~X11Lock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    X11Lock(const X11Lock&) = delete;
    X11Lock& operator=(const X11Lock&) = delete;

private:
    int m_fd = -1;
};
