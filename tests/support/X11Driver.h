#pragma once
// Switches SDL to the X display for one real-window test and back to the dummy driver the
// other tests name in the environment. Ok() is false (the test skips) without a display.
#include <SDL.h>

#include "support/OwnDisplay.h"
#include "support/X11Lock.h"

#include <cstdlib>
#include <string>

class X11Driver {
public:
    X11Driver() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            m_why = "no X display";
            return;
        }
        const char* previous = std::getenv("SDL_VIDEODRIVER");
        m_had = previous != nullptr;
        if (m_had) m_saved = previous;
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        m_ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!m_ok) m_why = SDL_GetError();
    }
    ~X11Driver() {
        if (m_ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (m_had)
            ::setenv("SDL_VIDEODRIVER", m_saved.c_str(), 1);
        else
            ::unsetenv("SDL_VIDEODRIVER");
    }
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }

private:
    OwnDisplay m_display; // first: the lock and SDL take its name
    X11Lock m_lock;       // held for all the rest
    bool m_ok = false;
    bool m_had = false;
    std::string m_saved;
    std::string m_why;
};
