#pragma once
// The program's one top-level window. Its message handling turns the window messages into
// the key table, the mouse position in display coordinates and calls into the screen list,
// which routes them to the active screen. The main window of the application derives from it
// and adds the game loop.
#include <cstdint>

#include "DisplaySetup.h"
#include "Window.h"

class CRenderWindow : public CWnd {
public:
    CRenderWindow() = default;
    ~CRenderWindow() override = default;

    // Creates the window centred on the desktop with a client area of width x height (0 x 0:
    // the whole desktop, full-screen) and stores it in the settings. True at once when the
    // window exists.
    bool CreateMainWindow(DisplaySettings& settings, int32_t width, int32_t height, const char* title);
    // Drains the window queue, dispatching every message; false on a quit message.
    bool PumpMessages();
    bool IsQuitSeen() const { return m_quitSeen; }
    bool IsMouseCaptured() const { return m_mouseCaptured; }

    virtual bool OnIdleCheck() { return true; }
    virtual void OnFrameHook() {}
    virtual bool OnExitCheck() { return false; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnMouseMoveMessage(WPARAM flags, LPARAM point);

    bool m_quitSeen = false;
    bool m_mouseCaptured = false;
    int32_t m_reserved = 0;
};

// The display size that mouse positions are scaled to, and the size of the last display
// mode applied. CreateMainWindow sets the first; applying a mode sets both.
void SetDisplaySize(int32_t width, int32_t height);
void SetAppliedModeSize(int32_t width, int32_t height);
int32_t GetDisplayWidth();
int32_t GetDisplayHeight();
void ResetDisplaySize();
// Whether the pointer is over the window: false from the moment it leaves until it moves over
// the window again. The stored position then still names the edge it crossed, which must not
// scroll the views on.
bool IsMouseInWindow();
