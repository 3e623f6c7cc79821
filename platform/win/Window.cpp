/*
 * Turns SDL events, due timers and a termination signal into one queue of Windows-style messages,
 * and wraps SDL windows and their drawing. PeekMessage pumps first, which translates waiting
 * events into queue entries, then searches the queue; DispatchMessage hands an entry to its
 * window's WindowProc. Typed text is tied back to the key press queued before it, so KeyToChar can
 * answer with it during dispatch. The queue, timers and window lists have no lock and must stay on
 * one thread; just the signal flag and the wait count are atomic.
 */
#include "Window.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// In order of arrival; a filtered PeekMessage may take an entry from the middle.
std::deque<MSG> g_queue;
// Not owned. DestroyWindow clears it when the window it points to goes.
HWND g_mainWnd = nullptr;
// The cursor shows while this is 0 or more.
int32_t g_cursorCount = 0;
// The close request of the window manager: a second one within this time quits.
constexpr uint32_t kSecondCloseMs = 2000;
// Needed beside the time: with g_lastCloseTime still 0, a single request in the first two seconds
// of SDL's clock would otherwise count as the second.
bool g_closeSeen = false;
uint32_t g_lastCloseTime = 0;
// The character of the key press being dispatched.
UINT g_dispatchKey = 0;
uint8_t g_dispatchChar = 0;
// The press typed something code page 1252 lacks; KeyToChar then answers 0 instead of falling back
// to the US layout.
bool g_dispatchRefused = false;
// Index in the queue of the last key press, whose text input may follow; -1 none.
bool g_keyAwaitingText = false;

// Set in the signal handler and consumed by the next pump, which turns it into WM_QUIT.
std::atomic<bool> g_termSignal{false};
// Waits that pump no messages (a message box) in progress: a SIGTERM then ends the program.
std::atomic<int> g_waitsWithoutPump{0};

// Windows beside the main one, and the window the SDL event being translated belongs to.
std::vector<CWnd*> g_sideWnds;
// Set by Translate for each event before a key, text or mouse message is posted.
HWND g_eventTarget = nullptr;

// `due` is a time on SDL's millisecond clock, which wraps, so it has to be compared by difference.
struct TimerEntry {
    HWND hwnd;
    UINT id;
    UINT period;
    uint32_t due;
};
std::vector<TimerEntry> g_timers;

// Null for the main window as well as for an unknown id; callers then take the main window.
HWND SideWindowOf(uint32_t windowId) {
    for (CWnd* w : g_sideWnds)
        if (w->GetSDLWindow() && SDL_GetWindowID(w->GetSDLWindow()) == windowId) return w;
    return nullptr;
}

// As if there were no handler: the process ends of the signal.
void EndOfTermSignal() {
    // Inside the handler SIGTERM is blocked, so the raised signal takes effect when the handler
    // returns; elsewhere it ends the process at once.
    signal(SIGTERM, SIG_DFL);
    raise(SIGTERM);
}

void OnTermSignal(int) {
    if (g_waitsWithoutPump.load() > 0) EndOfTermSignal();
    g_termSignal.store(true);
}

// `character` stays 0 for a key press until TranslateText fills it in.
void Post(HWND hwnd, UINT message, WPARAM w, LPARAM l, uint8_t character = 0) {
    g_queue.push_back(MSG{hwnd, message, w, l, SDL_GetTicks(), character, false});
}

int32_t VirtualKeyOf(SDL_Keycode key) {
    // SDL names letter keys by their lower-case character, Windows by the capital: 'a' (97)
    // becomes 65.
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= '0' && key <= '9') return key;
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    // SDL's keypad codes run from 1 to 9 with 0 after them, so 0 has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    // Left and right modifiers share one code, so the game cannot tell them apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    // The punctuation codes follow the US layout, and UsLayoutChar maps them back the same way.
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        // 0 means no counterpart; TranslateKey posts nothing for such a key.
        return 0;
    }
}

// Reads the state SDL holds at translation time, since the events translated here are not asked
// for it.
WPARAM MouseKeyFlags() {
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    const SDL_Keymod mods = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mods & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

// lParam of a key message: repeat count, scan code, previous state and transition bits.
LPARAM KeyLParam(const SDL_KeyboardEvent& k, bool down) {
    // SDL's scan code for A is 4: its first press gives 0x00040001, its release 0xC0040001.
    uint32_t l = 1u | ((static_cast<uint32_t>(k.keysym.scancode) & 0xff) << 16);
    if (k.repeat || !down) l |= 1u << 30;
    if (!down) l |= 1u << 31;
    // Passing through int32_t extends bit 31 over a 64-bit LPARAM, so a release is negative as it
    // is with 32-bit messages.
    return static_cast<LPARAM>(static_cast<int32_t>(l));
}

void TranslateKey(const SDL_KeyboardEvent& k, bool down) {
    const int32_t vk = VirtualKeyOf(k.keysym.sym);
    if (vk == 0) return;
    // With Alt held (or for Alt itself) the system sees system keys.
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    Post(g_eventTarget, message, static_cast<WPARAM>(vk), KeyLParam(k, down));
    // A press opens the chance for text to follow; a release closes it, so later text is not
    // credited to that key.
    g_keyAwaitingText = down;
}

void TranslateText(const char* utf8) {
    // SDL delivers typed text as UTF-8; the program's text is code page 1252.
    char text[SDL_TEXTINPUTEVENT_TEXT_SIZE + 1];
    const uint32_t refused = Utf8ToCp1252(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE, text, sizeof text);
    // If part of the text could be converted, that part is delivered and the press is not marked.
    if (refused != 0 && text[0] == '\0' && g_keyAwaitingText) {
        // Nothing of what the key typed exists in the code page: the press types nothing.
        for (auto it = g_queue.rbegin(); it != g_queue.rend(); ++it) {
            // Searched from the back, because the newest press is the one that typed the text.
            if (it->message == WM_KEYDOWN || it->message == WM_SYSKEYDOWN) {
                it->textRefused = true;
                break;
            }
        }
    }
    for (const char* p = text; *p; ++p) {
        const uint8_t ch = static_cast<uint8_t>(*p);
        // A press holds one character, so only the first is attached; the others arrive just as
        // WM_CHAR.
        if (p == text && g_keyAwaitingText) {
            // The text of the key press just queued: KeyToChar answers with it.
            for (auto it = g_queue.rbegin(); it != g_queue.rend(); ++it) {
                if (it->message == WM_KEYDOWN || it->message == WM_SYSKEYDOWN) {
                    it->character = ch;
                    break;
                }
            }
        }
        // An lParam of 1 is a repeat count of one, with no scan code.
        Post(g_eventTarget, WM_CHAR, ch, 1);
    }
    g_keyAwaitingText = false;
}

void TranslateSideWindowEvent(HWND side, const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // A side window's close request is its own affair; it never quits the game.
        Post(side, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(side, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(side, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Post(side, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Post(side, WM_SIZE, 0, MAKELPARAM(w.data1, w.data2));
        break;
    case SDL_WINDOWEVENT_ENTER:
        // The game draws its own cursor; over a side window the system's shows.
        SDL_ShowCursor(SDL_ENABLE);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // Back over the game, the cursor returns to what ShowCursor's count asks for.
        SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
        break;
    default:
        break;
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    // Side windows are sorted out first; what remains is taken as the main window's.
    if (HWND side = SideWindowOf(w.windowID)) {
        TranslateSideWindowEvent(side, w);
        return;
    }
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: {
        const uint32_t now = SDL_GetTicks();
        // WM_CLOSE goes in ahead of a possible WM_QUIT, so the game sees the request first.
        // Requests at 10000 and 11500 ms are 1500 apart and quit; at 10000 and 12500 they do not.
        // The unsigned difference also holds when the tick count wraps.
        Post(g_mainWnd, WM_CLOSE, 0, 0);
        // The game ignores the close command; asking twice quits, so a user can always leave.
        if (g_closeSeen && now - g_lastCloseTime <= kSecondCloseMs) PostQuitMessage(0);
        g_closeSeen = true;
        g_lastCloseTime = now;
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(g_mainWnd, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(g_mainWnd, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Post(g_mainWnd, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Post(g_mainWnd, WM_SIZE, 0, MAKELPARAM(w.data1, w.data2));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // The last position seen stays at the edge the pointer crossed.
        Post(g_mainWnd, WM_MOUSELEAVE, 0, 0);
        break;
    default:
        break;
    }
}

uint32_t EventWindowId(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        // SDL does not use 0 as a window id, so it can stand for "no particular window".
        return 0;
    }
}

void Translate(const SDL_Event& e) {
    const uint32_t id = EventWindowId(e);
    HWND side = id ? SideWindowOf(id) : nullptr;
    // With no main window either, the target is null and DispatchMessage drops the message.
    g_eventTarget = side ? side : g_mainWnd;
    switch (e.type) {
    case SDL_QUIT:
        PostQuitMessage(0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
        TranslateKey(e.key, true);
        break;
    case SDL_KEYUP:
        TranslateKey(e.key, false);
        break;
    case SDL_TEXTINPUT:
        TranslateText(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        Post(g_eventTarget, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Stays 0 for buttons other than these three, which are then dropped.
        UINT message = 0;
        if (e.button.button == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (e.button.button == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (e.button.button == SDL_BUTTON_MIDDLE) message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        if (message) Post(g_eventTarget, message, MouseKeyFlags(), MAKELPARAM(e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int32_t notches = e.wheel.y;
        // Under reversed scrolling SDL reports the opposite sign; this undoes it.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;
        // Clamped before multiplying, because the delta has to fit a signed 16-bit word. With a
        // WHEEL_DELTA of 120, 300 notches are cut to 273, giving 32760.
        const int32_t delta =
            std::max(-32768 / WHEEL_DELTA, std::min(32767 / WHEEL_DELTA, notches)) * WHEEL_DELTA;
        int32_t x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Motion and buttons arrive in the picture's coordinates where the renderer scales it
        // into the window; the wheel's point is brought to the same.
        if (SDL_Window* window = SDL_GetWindowFromID(e.wheel.windowID)) {
            if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
                float lx = 0, ly = 0;
                SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
                x = static_cast<int32_t>(lx);
                y = static_cast<int32_t>(ly);
            }
        }
        // The delta travels in the high word: -120 becomes 0xFF88 there, and the cast to WORD
        // keeps its sign bits out of the flags.
        const WPARAM w =
            MAKELONG(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<int16_t>(delta)));
        Post(g_eventTarget, WM_MOUSEWHEEL, w, MAKELPARAM(x, y));
        break;
    }
    default:
        break;
    }
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    // Two zeros mean no filter, as on Windows.
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

// Fallback for KeyToChar when no typed text is known for a key; the result is 0 for a key without
// a character.
char UsLayoutChar(UINT vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    // The string lists the shifted digits from 0 up, so Shift+2 picks index 2, '@'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
    if (vk >= static_cast<UINT>(VK_NUMPAD0) && vk <= static_cast<UINT>(VK_NUMPAD0 + 9))
        return static_cast<char>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return shift ? ':' : ';';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    case VK_OEM_2:
        return shift ? '?' : '/';
    case VK_OEM_3:
        return shift ? '~' : '`';
    case VK_OEM_4:
        return shift ? '{' : '[';
    case VK_OEM_5:
        return shift ? '|' : '\\';
    case VK_OEM_6:
        return shift ? '}' : ']';
    case VK_OEM_7:
        return shift ? '"' : '\'';
    default:
        return 0;
    }
}

// Code page 1252's characters 0x80..0x9F and the Unicode code points they stand for.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code page byte of a code point, 0 when the code page has none.
char ToCp1252(uint32_t cp) {
    // These ranges are the same in both sets. Code point 0 is left out, since 0 is the answer for
    // "none".
    if ((cp > 0 && cp < 0x80) || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // The position gives the byte: 0x2019 stands at index 18 and becomes 0x92. Zero entries are
    // bytes the code page leaves undefined.
    for (int32_t i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
    return 0;
}

} // namespace

CWnd::~CWnd() {
    DestroyWindow();
}

bool CWnd::Create(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    // Creating twice keeps the first window and counts as success.
    if (m_window) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || width <= 0 || height <= 0) return false;
    // Closing the window must reach the game as a close request, not as a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Hidden at first, so nothing appears until ShowWindow and the caller can still move or size
    // it.
    m_window = SDL_CreateWindow(title ? title : "", x, y, width, height, flags | SDL_WINDOW_HIDDEN);
    return m_window != nullptr;
}

bool CWnd::CreateWnd(const char* title, int32_t x, int32_t y, int32_t width, int32_t height,
                     bool borderless) {
    if (m_window) return true;
    if (!Create(title, x, y, width, height, borderless ? SDL_WINDOW_BORDERLESS : 0)) return false;
    // The first window created this way becomes the main one; later ones do not displace it.
    if (!g_mainWnd) g_mainWnd = this;
    // SDL sends the text events that TranslateText relies on only while text input is on.
    SDL_StartTextInput();
    return true;
}

bool CWnd::CreateSideWnd(const char* title, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (m_window) return true;
    if (!Create(title, x, y, width, height, SDL_WINDOW_RESIZABLE)) return false;
    // From here on SideWindowOf finds the window, and its events stop going to the main one.
    g_sideWnds.push_back(this);
    return true;
}

const char* CWnd::GetTitle() const {
    return m_window ? SDL_GetWindowTitle(m_window) : "";
}

void CWnd::ReleasePresenter() {
    // Once SDL's video has shut down its objects must not be touched, so the pointers are merely
    // forgotten.
    if (m_window && SDL_WasInit(SDL_INIT_VIDEO)) {
        // The texture goes first, because destroying a renderer also frees its textures.
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
    }
    m_texture = nullptr;
    m_renderer = nullptr;
    m_textureWidth = m_textureHeight = 0;
}

// Pixels are 32-bit ARGB and `pitch` is the length of a row in bytes, which may exceed width * 4.
void CWnd::PresentPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    if (!m_window || !pixels || width <= 0 || height <= 0 || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers show nothing on a screen, so the drawing is skipped.
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return;
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) return;
    // The texture is kept from frame to frame and rebuilt only for a new picture size. After a
    // failed attempt it is null, so the next frame tries again whatever the stored size says.
    if (!m_texture || m_textureWidth != width || m_textureHeight != height) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
        if (!m_texture) return;
        m_textureWidth = width;
        m_textureHeight = height;
    }
    SDL_UpdateTexture(m_texture, nullptr, pixels, pitch);
    SDL_RenderClear(m_renderer);
    // Without rectangles the whole picture is stretched over the whole window.
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

// Runs from the destructor too; a second call finds no window and does nothing.
void CWnd::DestroyWindow() {
    if (!m_window) return;
    // Must precede SDL_DestroyWindow, since the renderer draws into that window.
    ReleasePresenter();
    // A timer left behind would keep posting messages to a deleted window.
    KillTimer(this, 0);
    g_sideWnds.erase(std::remove(g_sideWnds.begin(), g_sideWnds.end(), this), g_sideWnds.end());
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (g_mainWnd == this) g_mainWnd = nullptr;
    // Messages for a window that is gone go nowhere.
    for (MSG& m : g_queue)
        if (m.hwnd == this) m.hwnd = nullptr;
}

void CWnd::ShowWindow(bool show) {
    if (!m_window) return;
    if (show)
        SDL_ShowWindow(m_window);
    else
        SDL_HideWindow(m_window);
}

void CWnd::BringToTop() {
    if (m_window) SDL_RaiseWindow(m_window);
}

void CWnd::SetBorderlessTopmost(int32_t width, int32_t height) {
    if (!m_window) return;
    SDL_SetWindowBordered(m_window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(m_window, SDL_TRUE);
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, 0, 0);
}

void CWnd::MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_window) return;
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, x, y);
}

// A window not yet created gives an empty rectangle.
void CWnd::GetClientRect(RECT* rect) const {
    if (!rect) return;
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    *rect = RECT{0, 0, w, h};
}

void CWnd::SetCapture() {
    // SDL's grab confines the pointer to the window, so a drag cannot leave it.
    if (m_window) SDL_SetWindowGrab(m_window, SDL_TRUE);
}

void CWnd::ReleaseCapture() {
    if (m_window) SDL_SetWindowGrab(m_window, SDL_FALSE);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) {
    // Nothing has a default action here: a WM_CLOSE left unhandled does not destroy the window.
    return 0;
}

UINT SetTimer(HWND hwnd, UINT id, UINT periodMs) {
    // Id 0 is refused because KillTimer takes it to mean all of a window's timers.
    if (!hwnd || id == 0) return 0;
    const uint32_t now = SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
    for (TimerEntry& t : g_timers)
        if (t.hwnd == hwnd && t.id == id) {
            // Setting an existing timer restarts it with the new period instead of adding a second
            // one.
            t.period = periodMs;
            t.due = now + periodMs;
            return id;
        }
    g_timers.push_back(TimerEntry{hwnd, id, periodMs, now + periodMs});
    return id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    // Id 0 stops every timer of the window (its destruction).
    const size_t before = g_timers.size();
    g_timers.erase(
        std::remove_if(g_timers.begin(), g_timers.end(),
                       [&](const TimerEntry& t) { return t.hwnd == hwnd && (id == 0 || t.id == id); }),
        g_timers.end());
    return g_timers.size() != before ? TRUE : FALSE;
}

void PostDueTimers(uint32_t nowMs) {
    for (TimerEntry& t : g_timers) {
        // The signed difference survives the wrap of the clock: with nowMs 5 and due 0xFFFFFFF0 it
        // is 21, so the timer is due.
        if (static_cast<int32_t>(nowMs - t.due) < 0) continue;
        // Counted from now and not from the missed time, so a long pause yields one message rather
        // than a burst. The minimum of 1 covers a period of 0.
        t.due = nowMs + std::max<UINT>(t.period, 1);
        // At most one WM_TIMER per timer waits in the queue, so a slow game is not flooded.
        const bool waiting = std::any_of(g_queue.begin(), g_queue.end(), [&](const MSG& m) {
            return m.hwnd == t.hwnd && m.message == WM_TIMER && m.wParam == t.id;
        });
        if (!waiting) Post(t.hwnd, WM_TIMER, t.id, 0);
    }
}

void PumpWindowEvents() {
    // Comes before the video check, so a termination request also works without SDL's video. The
    // exchange clears the flag, so one signal posts one quit.
    if (g_termSignal.exchange(false)) PostQuitMessage(0);
    if (!g_timers.empty()) PostDueTimers(SDL_GetTicks());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    // Bounded, so a flood of events cannot hold the frame forever.
    for (int32_t i = 0; i < 4096 && SDL_PollEvent(&e); ++i)
        Translate(e);
}

// Finds the oldest message that fits both filters. Without PM_REMOVE it stays queued and the next
// call finds it again.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    PumpWindowEvents();
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (hwnd && it->hwnd != hwnd) continue;
        // WM_QUIT passes every filter of the game's own loops but the mouse filters.
        if (!InRange(it->message, filterMin, filterMax)) continue;
        if (msg) *msg = *it;
        // The erase invalidates the iterator, which is why the message is copied before it and the
        // loop is left right after.
        if (removeFlags & PM_REMOVE) g_queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    const bool isKey = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    // A window procedure may run a message loop of its own and dispatch further keys; saving these
    // lets the outer key press answer KeyToChar correctly afterwards.
    const UINT previousKey = g_dispatchKey;
    const uint8_t previousChar = g_dispatchChar;
    const bool previousRefused = g_dispatchRefused;
    // Other messages leave the current key alone, so a nested one does not hide it.
    if (isKey) {
        g_dispatchKey = static_cast<UINT>(msg->wParam);
        g_dispatchChar = msg->character;
        g_dispatchRefused = msg->textRefused;
    }
    const LRESULT result = msg->hwnd->WindowProc(msg->message, msg->wParam, msg->lParam);
    if (isKey) {
        g_dispatchKey = previousKey;
        g_dispatchChar = previousChar;
        g_dispatchRefused = previousRefused;
    }
    return result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(hwnd, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int32_t exitCode) {
    // Bound to no window: it is for the message loop to notice, and DispatchMessage ignores it.
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// Drops queued input, close and key state and a pending termination request; windows, timers and
// the cursor count stay.
void ResetWindowMessages() {
    g_queue.clear();
    g_closeSeen = false;
    g_lastCloseTime = 0;
    g_dispatchKey = 0;
    g_dispatchChar = 0;
    g_dispatchRefused = false;
    g_keyAwaitingText = false;
    g_termSignal.store(false);
}

HWND GetMainWnd() {
    return g_mainWnd;
}

void SetMainWnd(HWND wnd) {
    g_mainWnd = wnd;
}

WORD KeyToChar(UINT virtualKey, UINT /*scanCode*/) {
    if (g_dispatchKey != 0 && virtualKey == g_dispatchKey) {
        if (g_dispatchRefused) return 0;
        // Checked before the modifiers below, so a Ctrl or Alt combination that did type a
        // character still answers with it.
        if (g_dispatchChar != 0) return g_dispatchChar;
    }
    const SDL_Keymod mods = SDL_GetModState();
    if (mods & (KMOD_CTRL | KMOD_ALT)) return 0;
    bool shift = (mods & KMOD_SHIFT) != 0;
    // Caps Lock reverses Shift for letters alone: with both on, A gives 'a', while 1 still gives
    // '!'.
    if ((mods & KMOD_CAPS) && virtualKey >= 'A' && virtualKey <= 'Z') shift = !shift;
    return static_cast<uint8_t>(UsLayoutChar(virtualKey, shift));
}

// Covers Shift, Control, Alt and Caps Lock; other keys read as up.
int16_t GetKeyState(int32_t virtualKey) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    const SDL_Keymod mods = SDL_GetModState();
    bool down = false;
    if (virtualKey == VK_SHIFT) down = (mods & KMOD_SHIFT) != 0;
    if (virtualKey == VK_CONTROL) down = (mods & KMOD_CTRL) != 0;
    if (virtualKey == VK_MENU) down = (mods & KMOD_ALT) != 0;
    // A lock key answers in the low bit whether it is switched on.
    if (virtualKey == VK_CAPITAL) return (mods & KMOD_CAPS) != 0 ? 1 : 0;
    // Bit 15 makes the result negative, so a test for less than 0 works as on Windows.
    return down ? static_cast<int16_t>(0x8000) : 0;
}

int32_t ShowCursor(BOOL show) {
    // Calls are counted: after two hides (0, -1, -2) a single show gives -1 and the cursor stays
    // hidden.
    g_cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

BOOL SetCursorPos(int32_t x, int32_t y) {
    if (!g_mainWnd || !g_mainWnd->GetSDLWindow()) return FALSE;
    // The position is relative to the main window, not to the screen.
    SDL_WarpMouseInWindow(g_mainWnd->GetSDLWindow(), x, y);
    return TRUE;
}

void GetDesktopSize(int32_t* width, int32_t* height) {
    SDL_DisplayMode mode{};
    // Asks for display 0; without video, or if the query fails, both sizes become 0.
    const bool ok = SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (width) *width = ok ? mode.w : 0;
    if (height) *height = ok ? mode.h : 0;
}

int32_t GetCaptionHeight() {
    // SDL window sizes leave out the frame, so a caller that adds this to a client size changes
    // nothing.
    return 0;
}

int32_t GetDialogFrameWidth() {
    return 0;
}

int32_t GetDialogFrameHeight() {
    return 0;
}

void InstallQuitSignal() {
    // The flags are zero, so system calls in progress are interrupted by the signal rather than
    // restarted.
    struct sigaction action {};
    action.sa_handler = OnTermSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

bool TermSignalPending() {
    return g_termSignal.load();
}

ScopedWaitWithoutPump::ScopedWaitWithoutPump() {
    // Raised before the flag is tested: a signal in between finds the count and ends the program
    // itself, and an earlier one is caught by the test.
    g_waitsWithoutPump.fetch_add(1);
    // One that came just before would otherwise wait for the next pump, after the wait.
    if (g_termSignal.load()) EndOfTermSignal();
}

ScopedWaitWithoutPump::~ScopedWaitWithoutPump() {
    // A count and not a flag, so the end of an inner wait leaves the outer one in force.
    g_waitsWithoutPump.fetch_sub(1);
}

uint32_t Utf8ToCp1252(const char* utf8, uint32_t maxBytes, char* out, uint32_t outSize) {
    if (!out || outSize == 0) return 0;
    uint32_t o = 0, refused = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    // Reads at most maxBytes, so the input need not be terminated within them.
    const auto* end = p + strnlen(reinterpret_cast<const char*>(p), maxBytes);
    // One byte is kept for the terminator; when the output is full the rest is dropped without
    // being counted as refused.
    while (p < end && o + 1 < outSize) {
        uint32_t cp = *p;
        int32_t extra = 0;
        // The lead byte tells how many bytes follow, and its mask keeps the payload bits. E2 82 AC
        // gives 2, then 0x82, then 0x20AC, which is written as the byte 0x80.
        if (cp >= 0xF0 && cp <= 0xF4) {
            cp &= 0x07;
            extra = 3;
        } else if (cp >= 0xE0 && cp < 0xF0) {
            cp &= 0x0F;
            extra = 2;
        } else if (cp >= 0xC2 && cp <= 0xDF) {
            cp &= 0x1F;
            extra = 1;
        } else if (cp >= 0x80) {
            // A stray continuation or invalid lead byte.
            ++refused;
            ++p;
            continue;
        }
        ++p;
        // A sequence cut off by the end of the input is refused before its missing bytes are read.
        bool valid = end - p >= extra;
        for (int32_t i = 0; valid && i < extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Only the lead byte is skipped, so a good character behind it survives: C3 41 counts one
        // refusal and still writes 'A'.
        if (!valid) {
            ++refused;
            continue;
        }
        p += extra;
        const char c = ToCp1252(cp);
        // A valid character that the code page lacks counts once, however many bytes it took.
        if (c == 0) {
            ++refused;
            continue;
        }
        out[o++] = c;
    }
    out[o] = '\0';
    return refused;
}
