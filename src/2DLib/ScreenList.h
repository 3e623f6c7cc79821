#pragma once
// The screen manager: the stack of active screens (the last pushed is on top and gets all
// input), the mouse cursor, the redraw region and the frame: draining the window messages,
// pacing, the top screen's update and modal result, drawing the stack bottom to top with
// the tooltip and the cursor, and the flip with screenshots on Ctrl+S.
#include <cstdint>
#include <memory>
#include <vector>

#include "Drawable.h"
#include "FrameClock.h"
#include "NamedObject.h"
#include "Window.h"

class CScreen;

// The frame state shared by the screen list, the render window and the widgets.
struct FrameState {
    // A quit message was taken from the queue; never cleared (but by a reset).
    bool quitting = false;
    // One redraw region per buffer that must be redrawn: rectangle clippers of the graphics
    // library, created by the application at start-up.
    uint32_t redrawClippers[kRedrawRegionCount] = {};
    int32_t currentClipper = 0;
};
extern FrameState g_FrameState;

// Key table: 256 entries by virtual-key code (1 and 2 the mouse buttons). Bit 1: held;
// bit 0: went down and was not consumed yet.
extern uint8_t g_KeyTable[256];
// The mouse in display coordinates, and where the left button last went down ((-1, -1)
// after any other button message).
extern POINT g_MousePos;
extern POINT g_LastPressPos;

inline void KeyPressed(int32_t vk) {
    g_KeyTable[vk & 0xff] |= 3;
}
inline void KeyReleased(int32_t vk) {
    g_KeyTable[vk & 0xff] &= static_cast<uint8_t>(~2u);
}
// True when the key went down since the last call; consumes the press.
inline bool ConsumeKeyPress(int32_t vk) {
    uint8_t& v = g_KeyTable[vk & 0xff];
    const bool pressed = (v & 1) != 0;
    v = static_cast<uint8_t>(((v >> 1) & 0x7e) | (v & 0xfe));
    return pressed;
}

// A cursor's drawable draws itself at the mouse minus its hotspot.
class CScreenList : public CNamedObject {
public:
    CScreenList();
    ~CScreenList() override;
    CScreenList(const CScreenList&) = delete;
    CScreenList& operator=(const CScreenList&) = delete;

    CString GetClassName() const override;

    CScreen* PushScreen(CScreen* screen, int32_t ownerId = 0);
    CScreen* RemoveScreen(CScreen* screen);
    CScreen* GetActiveScreen() const;
    int32_t GetScreenCount() const { return static_cast<int32_t>(m_screens.size()); }
    CScreen* GetScreen(int32_t index) const;
    void MarkActiveMouseDirty();

    void OnKeyDown(UINT character, UINT repeat, UINT flags);
    void OnKeyUp(UINT character, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, int32_t x, int32_t y);
    void OnLButtonUp(UINT flags, int32_t x, int32_t y);
    void OnRButtonDown(UINT flags, int32_t x, int32_t y);
    void OnRButtonUp(UINT flags, int32_t x, int32_t y);
    void OnMouseMove(UINT flags, int32_t x, int32_t y);
    void OnMouseWheel(UINT flags, int16_t delta);

    // Adds / cuts the rectangle to / from every redraw region.
    void InvalidateRect(const RECT& rect);
    void ExcludeRect(const RECT& rect);
    void AddToRedraw(const Point3& origin, CDrawable* drawable);
    // For a drawable whose picture scrolled by (dx, dy) display pixels within `area`, which it
    // covers whole (`owner`, a child of the top screen): moves what the back buffer shows there
    // by that much in both buffers and adds to the redraw region the strips that came into view
    // and whatever is drawn over the owner (the screen's later children and its own overlays,
    // the tooltip, the cursor), where it stands and where the move took its pixels. False, and
    // nothing moved, when the picture is not to be kept (everything is redrawn this frame, the
    // owner under another screen or moved by all of its size).
    bool MoveDrawnArea(const CDrawable* owner, const RECT& area, int32_t dx, int32_t dy);

    // One frame; -2 without a screen or once quitting, else the top screen's modal result.
    int32_t Frame();
    bool PumpAndWait();
    bool PumpMessages();
    void DrainMouseMessages();
    void Begin3DPass();
    void End3DPass();
    void Flip();
    bool Set3DMode(bool on);
    bool Is3DMode() const { return m_mode3D; }
    void SetInputLocked(bool locked) { m_inputLocked = locked; }
    bool IsInputLocked() const { return m_inputLocked; }

    // Built-in cursors: animations of the file's sections id + 0 and id + 1.
    bool LoadCursors(const char* file, int32_t id);
    CDrawable* SetCursor(int32_t index, CDrawable* cursor);
    CDrawable* ResetCursor(int32_t index);
    bool SetHotspot(int32_t index, const Point3& hotspot);
    bool GetHotspot(int32_t index, Point3& hotspot) const;
    bool SelectCursor(int32_t index);
    CDrawable* GetCursor(int32_t index) const;
    CDrawable* GetCurrentCursor() const { return GetCursor(m_currentCursor); }
    void GetLastCursorPos(Point3* pos) const;

    bool Load(const char* file, int32_t number);
    void Free();

    // The in-game hub screen, whose update also runs in a frame in which it became the top
    // screen; set by the hub when it is built.
    void SetHubScreen(CScreen* hub) { m_hubScreen = hub; }

    // Back to the state after construction (tests).
    void Reset();

private:
    void DrainQueue(bool setQuitting, bool* quitSeen);
    void PrepareClipping();
    // Paints the redraw region black before the stack draws over it.
    void ClearRedrawRegion();

    std::vector<CScreen*> m_screens;
    // The built-in cursors, owned; set by LoadCursors.
    std::unique_ptr<CDrawable> m_cursorAnims[2];
    Point3 m_savedHotspots[2]{};
    CDrawable* m_cursors[2] = {nullptr, nullptr};
    Point3 m_hotspots[2]{};
    Point3 m_lastCursorPos{-1, -1, -1};
    // Where the last frame drew the cursor and the tooltip (empty: nowhere).
    RECT m_drawnCursor{0, 0, 0, 0}, m_drawnTooltip{0, 0, 0, 0};
    int32_t m_currentCursor = 0;
    bool m_mode3D = true;
    bool m_inputLocked = false;
    CScreen* m_hubScreen = nullptr;
    // A screen came or went: the next frame redraws the whole display.
    bool m_redrawAll = true;
};

extern CScreenList g_ScreenList;

// Every frame global back to its start: screen list, frame state, key table, mouse.
void ResetScreenSystem();
