#pragma once
// Shared set-up of the screen tests: the real graphics module on SDL's dummy driver with an
// 800 x 600 back buffer and one redraw clipper, the frame globals reset and a manual clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/Drawable.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "support/TempDir.h"

inline const char* const kRendererModule = KORVADINE_GAME_DIR "/rynblit.dll";

// A drawable that records what reaches it and fills its area in its colour.
class TestDrawable : public CDrawable {
public:
    TestDrawable(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour = 0xff00ff00) : colour(colour) {
        SetPosition(x, y, 0);
        SetSize(w, h, 0);
    }
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return true; }
    void OnMouseEvent(POINT pt, int32_t code) override {
        events.push_back(code);
        points.push_back(pt);
        CDrawable::OnMouseEvent(pt, code);
    }
    void OnKey(UINT character, UINT, UINT) override { keys.push_back(character); }
    void Draw(int32_t dest, int32_t x, int32_t y, int32_t z) override {
        CDrawable::Draw(dest, x, y, z);
        if (!IsVisible()) return;
        const uint32_t previous = ryn_SetConstantColor(colour);
        ryn_FillSolidRect(x + GetX(), y + GetY(), GetWidth(), GetHeight());
        ryn_SetConstantColor(previous);
        ++draws;
    }
    void Update() override { ++updates; }

    uint32_t colour;
    std::vector<int32_t> events;
    std::vector<POINT> points;
    std::vector<UINT> keys;
    int32_t draws = 0;
    int32_t updates = 0;
};

// A screen with a fixed modal result and a record of its own mouse events.
class TestScreen : public CScreen {
public:
    int32_t GetModalResult() override {
        ++resultCalls;
        return result;
    }
    void OnMouseEvent(POINT pt, int32_t code) override {
        ownEvents.push_back(code);
        ownPoints.push_back(pt);
    }
    int32_t result = -1;
    int32_t resultCalls = 0;
    std::vector<int32_t> ownEvents;
    std::vector<POINT> ownPoints;
};

class ScreenSystemTest : public testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ResetScreenSystem();
        ResetDisplaySize();
        g_IniCache.Clear();
        g_IniCache.SetEnabled(true);
        g_DisplaySettings.forceRedraw = 0;
        UnloadGraphicsLibrary();
        library = LoadGraphicsLibrary(kRendererModule);
        ASSERT_NE(library, nullptr);
        ASSERT_NE(ryn_InitHardware(), 0);
        const RynDisplayMode mode{800, 600, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
        SetAppliedModeSize(800, 600);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        ASSERT_NE(g_FrameState.redrawClippers[0], 0u);
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
        g_FrameClock.SetManualTime(100000);
        g_FrameClock.Reset();
        g_ScreenList.Set3DMode(false);
    }
    void TearDown() override {
        ResetScreenSystem();
        ResetDisplaySize();
        g_FrameClock.ResetAll();
        g_IniCache.Clear();
        UnloadGraphicsLibrary();
        SetInterfaceSoundPlayer(nullptr);
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The bounds of the redraw region, emptied afterwards.
    static RynRect TakeRegionBounds() {
        RynRect r{0, 0, 0, 0};
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
        ryn_GetActiveClipperInfo(&r);
        ryn_ResetClipper();
        return r;
    }

    static uint32_t Pixel(int32_t target, int32_t x, int32_t y) {
        RynLockInfo info{};
        if (!ryn_LockTexture(target, &info) || !info.pixels) return 0;
        const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + x];
        ryn_UnlockTexture(target);
        return p;
    }

    TempDir dir;
    HMODULE library = nullptr;
    bool videoUp = false;
};

// The main window's messages as the platform posts them, over an 800 x 600 mode: a test moves
// the pointer over the window and lets it leave.
class WindowMessages {
public:
    WindowMessages() {
        SetAppliedModeSize(800, 600);
        ResetMouseClip();
    }
    ~WindowMessages() { ResetDisplaySize(); }
    WindowMessages(const WindowMessages&) = delete;
    WindowMessages& operator=(const WindowMessages&) = delete;

    void Send(UINT message, LPARAM l) {
        PostMessage(&m_window, message, 0, l);
        g_ScreenList.PumpMessages();
    }

private:
    CRenderWindow m_window;
};
