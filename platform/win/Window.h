#pragma once
// The window layer: the program's one top-level window is an SDL window, and SDL's events
// become the window messages the game handles (mouse, keys, characters, activation, close),
// queued for the game thread and taken with PeekMessage. Game thread only.
#include "WinTypes.h"

struct SDL_Window;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right; // exclusive
    LONG bottom;
};

class CWnd;
using HWND = CWnd*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // For WM_KEYDOWN and WM_SYSKEYDOWN: the character SDL's text input produced for this
    // press (code page 1252), 0 when none; KeyToChar answers with it.
    uint8_t character;
    // The press typed text outside code page 1252: KeyToChar answers 0 rather than guess.
    bool textRefused;
};

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;

// WM_ACTIVATE states.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;

// Mouse message key flags.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr int32_t WHEEL_DELTA = 120;

// PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// Virtual-key codes; letters and digits are their upper-case ASCII codes.
inline constexpr int32_t VK_LBUTTON = 0x01;
inline constexpr int32_t VK_RBUTTON = 0x02;
inline constexpr int32_t VK_MBUTTON = 0x04;
inline constexpr int32_t VK_BACK = 0x08;
inline constexpr int32_t VK_TAB = 0x09;
inline constexpr int32_t VK_RETURN = 0x0D;
inline constexpr int32_t VK_SHIFT = 0x10;
inline constexpr int32_t VK_CONTROL = 0x11;
inline constexpr int32_t VK_MENU = 0x12;
inline constexpr int32_t VK_PAUSE = 0x13;
inline constexpr int32_t VK_CAPITAL = 0x14;
inline constexpr int32_t VK_ESCAPE = 0x1B;
inline constexpr int32_t VK_SPACE = 0x20;
inline constexpr int32_t VK_PRIOR = 0x21;
inline constexpr int32_t VK_NEXT = 0x22;
inline constexpr int32_t VK_END = 0x23;
inline constexpr int32_t VK_HOME = 0x24;
inline constexpr int32_t VK_LEFT = 0x25;
inline constexpr int32_t VK_UP = 0x26;
inline constexpr int32_t VK_RIGHT = 0x27;
inline constexpr int32_t VK_DOWN = 0x28;
inline constexpr int32_t VK_SNAPSHOT = 0x2C;
inline constexpr int32_t VK_INSERT = 0x2D;
inline constexpr int32_t VK_DELETE = 0x2E;
inline constexpr int32_t VK_NUMPAD0 = 0x60;
inline constexpr int32_t VK_MULTIPLY = 0x6A;
inline constexpr int32_t VK_ADD = 0x6B;
inline constexpr int32_t VK_SEPARATOR = 0x6C;
inline constexpr int32_t VK_SUBTRACT = 0x6D;
inline constexpr int32_t VK_DECIMAL = 0x6E;
inline constexpr int32_t VK_DIVIDE = 0x6F;
inline constexpr int32_t VK_F1 = 0x70; // VK_F1 + n for F(n+1), up to F12
inline constexpr int32_t VK_NUMLOCK = 0x90;
inline constexpr int32_t VK_SCROLL = 0x91;
inline constexpr int32_t VK_OEM_1 = 0xBA;      // ;
inline constexpr int32_t VK_OEM_PLUS = 0xBB;   // =
inline constexpr int32_t VK_OEM_COMMA = 0xBC;  // ,
inline constexpr int32_t VK_OEM_MINUS = 0xBD;  // -
inline constexpr int32_t VK_OEM_PERIOD = 0xBE; // .
inline constexpr int32_t VK_OEM_2 = 0xBF;      // /
inline constexpr int32_t VK_OEM_3 = 0xC0;      // `
inline constexpr int32_t VK_OEM_4 = 0xDB;      // [
inline constexpr int32_t VK_OEM_5 = 0xDC;      // backslash
inline constexpr int32_t VK_OEM_6 = 0xDD;      // ]
inline constexpr int32_t VK_OEM_7 = 0xDE;      // '

inline constexpr LPARAM MAKELPARAM(int32_t lo, int32_t hi) {
    return static_cast<LPARAM>(static_cast<int32_t>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi))));
}
inline constexpr int32_t GET_X_LPARAM(LPARAM l) {
    return static_cast<int16_t>(LOWORD(static_cast<DWORD>(l)));
}
inline constexpr int32_t GET_Y_LPARAM(LPARAM l) {
    return static_cast<int16_t>(HIWORD(static_cast<DWORD>(l)));
}
inline constexpr int32_t GET_WHEEL_DELTA_WPARAM(WPARAM w) {
    return static_cast<int16_t>(HIWORD(static_cast<DWORD>(w)));
}
inline constexpr UINT GET_KEYSTATE_WPARAM(WPARAM w) {
    return LOWORD(static_cast<DWORD>(w));
}

// A window: owns its SDL window; messages for it reach WindowProc through DispatchMessage.
class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creates the SDL window with its client area of width x height at (x, y) of the desktop;
    // `borderless` leaves out caption and frame. SDL's video must be initialised. False when
    // SDL refuses; true at once when the window exists.
    bool CreateWnd(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, bool borderless);
    // A further top-level window beside the main one: framed and resizable. Its own input,
    // paint, size and close messages reach it, never the main window.
    bool CreateSideWnd(const char* title, int32_t x, int32_t y, int32_t width, int32_t height);
    void DestroyWindow();
    HWND GetSafeHwnd() { return m_window ? this : nullptr; }
    SDL_Window* GetSDLWindow() const { return m_window; }

    void ShowWindow(bool show);
    // Puts the window above the others and gives it the input focus.
    void BringToTop();
    // Full-screen placement: no frame, on top, at (0, 0) with the size given.
    void SetBorderlessTopmost(int32_t width, int32_t height);
    // Moves and sizes the client area.
    void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    void GetClientRect(RECT* rect) const;

    // Keeps the mouse inside the window (SDL's grab); ReleaseCapture lets it go.
    void SetCapture();
    void ReleaseCapture();

    // Shows ARGB32 pixels (rows `pitch` bytes apart) as the window's client area, scaled to it.
    // Nothing happens without a real display (dummy and offscreen drivers).
    void PresentPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
    // The title as SDL holds it; empty without a window.
    const char* GetTitle() const;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What the system does with a message nobody handled: nothing here.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool Create(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    void ReleasePresenter();

    SDL_Window* m_window = nullptr;
    struct SDL_Renderer* m_renderer = nullptr;
    struct SDL_Texture* m_texture = nullptr;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
};

// Timers: every `periodMs` a WM_TIMER (wParam = id) is queued for the window, at most one of
// each timer waiting at a time. SetTimer answers the id (0 for no window or a zero id).
UINT SetTimer(HWND hwnd, UINT id, UINT periodMs);
BOOL KillTimer(HWND hwnd, UINT id);
// Queues the timer messages that are due at `nowMs` (PumpWindowEvents calls it with SDL's clock).
void PostDueTimers(uint32_t nowMs);

// The message queue of the game thread. PeekMessage first turns every pending SDL event
// into messages, then takes the first message in [filterMin, filterMax] (both 0: any).
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Hands the message to its window's WindowProc; 0 for a message without a window.
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int32_t exitCode);
// Translates the pending SDL events into queued messages.
void PumpWindowEvents();
// Empties the queue and forgets the window layer's input state (tests, shutdown).
void ResetWindowMessages();

// The window that receives SDL's input events (the main window), null for none.
HWND GetMainWnd();
void SetMainWnd(HWND wnd);

// The character of the key press being dispatched, if the key is that press's key; else the
// key translated with the current shift and caps-lock state on a US layout; 0 when none.
WORD KeyToChar(UINT virtualKey, UINT scanCode);

// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) is held: the high bit set when down;
// for VK_CAPITAL the low bit set while Caps Lock is on.
int16_t GetKeyState(int32_t virtualKey);

// The system cursor: ShowCursor returns the new display count (shown while >= 0).
int32_t ShowCursor(BOOL show);
// Moves the mouse to a point of the main window's client area.
BOOL SetCursorPos(int32_t x, int32_t y);
// The desktop's size, 0 x 0 without video.
void GetDesktopSize(int32_t* width, int32_t* height);
// The height of a caption bar and the width and height of a dialog frame, as the window
// layer lays windows out (the window manager draws the real ones).
int32_t GetCaptionHeight();
int32_t GetDialogFrameWidth();
int32_t GetDialogFrameHeight();

// A quit on SIGTERM: the window layer posts WM_QUIT at its next pump.
void InstallQuitSignal();
// A SIGTERM came that no pump has turned into WM_QUIT yet.
bool TermSignalPending();
// While one lives, a SIGTERM ends the program at once: the thread waits where no message is
// pumped (a message box), so WM_QUIT would never be seen.
class ScopedWaitWithoutPump {
public:
    ScopedWaitWithoutPump();
    ~ScopedWaitWithoutPump();
    ScopedWaitWithoutPump(const ScopedWaitWithoutPump&) = delete;
    ScopedWaitWithoutPump& operator=(const ScopedWaitWithoutPump&) = delete;
};

// Converts UTF-8 to code page 1252. Characters outside it, and broken sequences, are left
// out rather than turned into other characters; returns how many were left out. Bounded by
// `maxBytes` of input.
uint32_t Utf8ToCp1252(const char* utf8, uint32_t maxBytes, char* out, uint32_t outSize);
