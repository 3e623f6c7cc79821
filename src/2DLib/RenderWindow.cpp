/*
 * Creates the application's top-level window and turns its messages into input for the screens.
 * PumpMessages dispatches queued messages to WindowProc, which updates the key table or the mouse
 * position first and then calls the screen list, so a screen handler sees the new state. Only a
 * mouse move computes the mouse position here; button messages pass on the stored one. That
 * position is scaled by the display and mode sizes held at file scope, which stay zero until they
 * are set.
 */
#include "RenderWindow.h"

#include "DisplaySetup.h"

#include "Screen.h"
#include "ScreenList.h"

namespace {
// Display size over mode size is the mouse scale. A zero in any of the four means that no scale is
// known yet, and OnMouseMoveMessage then leaves the position unscaled.
int32_t g_displayWidth = 0;
int32_t g_displayHeight = 0;
int32_t g_modeWidth = 0;
int32_t g_modeHeight = 0;
bool g_mouseInWindow = true;
} // namespace

bool IsMouseInWindow() {
    return g_mouseInWindow;
}

void SetDisplaySize(int32_t width, int32_t height) {
    g_displayWidth = width;
    g_displayHeight = height;
}

// Sets both sizes alike, so the scale becomes one to one; a later SetDisplaySize alone changes it.
void SetAppliedModeSize(int32_t width, int32_t height) {
    g_modeWidth = width;
    g_modeHeight = height;
    SetDisplaySize(width, height);
}

int32_t GetDisplayWidth() {
    return g_displayWidth;
}

int32_t GetDisplayHeight() {
    return g_displayHeight;
}

void ResetDisplaySize() {
    g_displayWidth = g_displayHeight = g_modeWidth = g_modeHeight = 0;
    g_mouseInWindow = true;
}

bool CRenderWindow::CreateMainWindow(DisplaySettings& settings, int32_t width, int32_t height,
                                     const char* title) {
    // With a window already there, the size and title arguments have no effect and the stored
    // display size stays as it was.
    if (GetSDLWindow()) return true;
    SetDisplaySize(width, height);
    const bool fullScreen = width == 0 && height == 0;
    int32_t desktopWidth = 0, desktopHeight = 0;
    GetDesktopSize(&desktopWidth, &desktopHeight);
    // The frame counts on both sides but the caption once: a client width of 800 with a frame of 3
    // gives a window 806 wide.
    int32_t w = width + 2 * GetDialogFrameWidth();
    int32_t h = height + GetCaptionHeight() + 2 * GetDialogFrameHeight();
    if (fullScreen) {
        w = desktopWidth;
        h = desktopHeight;
    }
    if (!CreateWnd(title, (desktopWidth - w) / 2, (desktopHeight - h) / 2, w, h, fullScreen)) return false;
    SetMainWnd(this);
    // The renderer presents into the SDL window.
    settings.window = GetSDLWindow();
    ShowCursor(FALSE);
    // The flag goes down together with the cursor, so the next mouse move does not hide it a
    // second time.
    settings.cursorVisible = 0;
    if (fullScreen) SetBorderlessTopmost(w, h);
    // A window the window manager closes, or SIGTERM, must still end the program cleanly.
    InstallQuitSignal();
    ShowWindow(true);
    return true;
}

bool CRenderWindow::PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is not dispatched, and whatever is queued behind it stays there.
        if (msg.message == WM_QUIT) {
            m_quitSeen = true;
            return false;
        }
        DispatchMessage(&msg);
    }
    return true;
}

void CRenderWindow::OnMouseMoveMessage(WPARAM flags, LPARAM point) {
    const int32_t px = GET_X_LPARAM(point), py = GET_Y_LPARAM(point);
    g_mouseInWindow = true;
    // Client points are scaled to display coordinates; before a mode is applied the stored
    // position is left alone.
    if (g_displayWidth != 0 && g_displayHeight != 0 && g_modeWidth != 0 && g_modeHeight != 0) {
        // The 64-bit product cannot overflow before the division. With display width 640 and mode
        // width 1280, client x 301 becomes 150, the fraction being dropped.
        g_MousePos.x = static_cast<LONG>(int64_t(g_displayWidth) * px / g_modeWidth);
        g_MousePos.y = static_cast<LONG>(int64_t(g_displayHeight) * py / g_modeHeight);
    }
    ClampMouse();
    // The flag is set in a window too, although only full-screen mode really takes the capture.
    // The test uses raw client points, not the scaled position.
    if (!m_mouseCaptured) {
        RECT client;
        GetClientRect(&client);
        if (px >= client.left && px < client.right && py >= client.top && py < client.bottom) {
            if (g_DisplaySettings.fullScreen) SetCapture();
            m_mouseCaptured = true;
        }
    }
    if (g_DisplaySettings.cursorVisible) {
        ShowCursor(FALSE);
        g_DisplaySettings.cursorVisible = 0;
    }
    g_ScreenList.OnMouseMove(static_cast<UINT>(flags), g_MousePos.x, g_MousePos.y);
}

LRESULT CRenderWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // In key messages the low word of lParam is the repeat count and the high word holds the scan
    // code and key flags. Other messages use these bits differently, so their cases must not read
    // them.
    const UINT vk = static_cast<UINT>(wParam & 0xff);
    const UINT repeat = static_cast<UINT>(lParam & 0xffff);
    const UINT keyFlags = static_cast<UINT>((static_cast<uint32_t>(lParam) >> 16) & 0xffff);
    const UINT mouseFlags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CLOSE:
        // The system close command does not close the game's window.
        return 0;
    case WM_KEYDOWN:
        KeyPressed(static_cast<int32_t>(vk));
        g_ScreenList.OnKeyDown(vk, repeat, keyFlags);
        break;
    case WM_KEYUP:
        KeyReleased(static_cast<int32_t>(vk));
        g_ScreenList.OnKeyUp(vk, repeat, keyFlags);
        break;
    case WM_SYSKEYDOWN:
        // A system key only updates the key table; no screen is told of the press.
        KeyPressed(static_cast<int32_t>(vk));
        break;
    case WM_SYSKEYUP:
        KeyReleased(static_cast<int32_t>(vk));
        // Releasing Alt after a system-key combination reaches the screen as a key press.
        g_ScreenList.OnKeyDown(vk, repeat, keyFlags);
        break;
    case WM_LBUTTONDOWN:
        KeyPressed(VK_LBUTTON);
        // Remembers where the left button went down. Its release, and either right-button message,
        // resets the point to -1, -1.
        g_LastPressPos = g_MousePos;
        g_ScreenList.OnLButtonDown(mouseFlags, g_MousePos.x, g_MousePos.y);
        break;
    case WM_LBUTTONUP:
        KeyReleased(VK_LBUTTON);
        g_LastPressPos = POINT{-1, -1};
        g_ScreenList.OnLButtonUp(mouseFlags, g_MousePos.x, g_MousePos.y);
        break;
    case WM_RBUTTONDOWN:
        KeyPressed(VK_RBUTTON);
        g_LastPressPos = POINT{-1, -1};
        g_ScreenList.OnRButtonDown(mouseFlags, g_MousePos.x, g_MousePos.y);
        break;
    case WM_RBUTTONUP:
        KeyReleased(VK_RBUTTON);
        g_LastPressPos = POINT{-1, -1};
        g_ScreenList.OnRButtonUp(mouseFlags, g_MousePos.x, g_MousePos.y);
        break;
    case WM_MOUSEMOVE:
        OnMouseMoveMessage(wParam, lParam);
        break;
    case WM_MOUSELEAVE:
        g_mouseInWindow = false;
        break;
    case WM_SIZE:
        break;
    case WM_SETCURSOR:
        if (!m_mouseCaptured) {
            if (g_DisplaySettings.fullScreen) SetCapture();
            m_mouseCaptured = true;
        }
        break;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining the capture, so taking it ourselves does not clear the
        // flag.
        if (reinterpret_cast<HWND>(lParam) != this) m_mouseCaptured = false;
        break;
    case WM_ACTIVATE:
        if ((wParam & 0xffff) != WA_INACTIVE)
            if (CScreen* screen = g_ScreenList.GetActiveScreen()) screen->Invalidate();
        break;
    case WM_PAINT:
        if (CScreen* screen = g_ScreenList.GetActiveScreen()) screen->Invalidate();
        break;
    case WM_MOUSEWHEEL:
        g_ScreenList.OnMouseWheel(GET_KEYSTATE_WPARAM(wParam),
                                  static_cast<int16_t>(GET_WHEEL_DELTA_WPARAM(wParam)));
        break;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}
