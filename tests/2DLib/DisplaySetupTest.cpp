/*
 * Exercises the display layer from its settings files to pixels on the back buffer. Configuration
 * text is read into settings, the settings start the graphics library, and a window mode is then
 * applied, which fixes the display size and the mouse area. These steps share global state: the
 * display settings, frame clock, frame state, mouse position and loaded library. The fixture
 * therefore resets much of it on both sides of a test. Later tests cover frame colours, line
 * drawing, ini values, and loading objects and textures from plain files or an archive.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "Archiver.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

// Path of the real module, joined at compile time, so the macro must be a string literal. Tests
// that need a working library name it explicitly, because the temporary folder holds none.
const char* const kModule = KORVADINE_GAME_DIR "/rynblit.dll";

// Gives tests a known start and undoes their global changes. The graphics library is not started
// here: tests that need it call StartGraphics or StartWithScreen themselves.
class DisplaySetupTest : public testing::Test {
protected:
    void SetUp() override {
        // The hint has to be set before the video subsystem starts, as SDL picks its driver then.
        // The dummy driver needs no real display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // A failure is remembered instead of ending the test: window tests skip themselves, and
        // others check the screen saver only when video is up.
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        UnloadGraphicsLibrary();
        ResetDisplaySetup();
        ResetScreenSystem();
        ResetDisplaySize();
        // Tests reuse file names such as game.ini for different contents, so cached text must not
        // pass from one test to the next.
        g_IniCache.Clear();
    }
    void TearDown() override {
        // Archives and graphics go while the library is still loaded, and the library is unloaded
        // after them. Video comes last, since stopping graphics restores SDL's screen saver state.
        CloseArchives();
        StopGraphics();
        ResetDisplaySetup();
        ResetScreenSystem();
        ResetDisplaySize();
        // Undoes a manual time set by a test, which would otherwise hold the clock still for the
        // tests that follow.
        g_FrameClock.ResetAll();
        g_IniCache.Clear();
        UnloadGraphicsLibrary();
        // SDL counts subsystem starts, so one quit matches one successful start and none follows a
        // failed one.
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // game.ini with the given lines and a gl.cfg naming the real module.
    static void WriteConfig(const std::string& gameIni) {
        TempDir::Write("gl.cfg", std::string("DLL=") + kModule + "\n");
        TempDir::Write("game.ini", gameIni);
    }

    // Starts from fresh settings, so a key that the text leaves out shows its default. It uses
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    static DisplaySettings Read(const std::string& gameIni) {
        WriteConfig(gameIni);
        DisplaySettings settings;
        EXPECT_TRUE(ReadDisplayConfig(".", settings));
        return settings;
    }

    // Started library with a screen of 800 x 600 on no window (headless drawing).
    void StartWithScreen() {
        g_DisplaySettings.dllName = kModule;
        ASSERT_TRUE(StartGraphics(g_DisplaySettings));
        const RynDisplayMode mode{800, 600, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
        // The screen was made directly through the library and not through ApplyWindowMode, so the
        // display size has to be recorded separately.
        SetAppliedModeSize(800, 600);
    }

    // Returns 0 when the back buffer cannot be locked. That differs from the opaque colours the
    // tests look for, so a failed lock shows up as a failed comparison.
    static uint32_t Pixel(int32_t x, int32_t y) {
        RynLockInfo info{};
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info) || !info.pixels) return 0;
        // The pitch counts bytes and the pixels are 4 bytes wide. With a pitch of 3200, pixel (10,
        // 20) is element 20 * 800 + 10 = 16010. Using the width in place of the pitch would go
        // wrong on padded rows.
        const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + x];
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return p;
    }

    TempDir dir;
    bool videoUp = false;
};

} // namespace

TEST_F(DisplaySetupTest, SwitchValuesOfGameIni) {
    // A switch is off when its key is absent, has no value, or says off, no or 0. Other words and
    // numbers turn it on, even 2, -1 or ja. Key names ignore case, and a tab or spaces may stand
    // around or in place of the equals sign.
    struct Case {
        const char* line;
        int32_t expected;
    } cases[] = {
        {"FullScreen=off\n", 0},  {"FullScreen = 0\n", 0}, {"Other=1\n", 0},       {"FullScreen=Yes\n", 1},
        {"fullscreen\tYES\n", 1}, {"FullScreen=2\n", 1},   {"FullScreen=ja\n", 1}, {"FullScreen=TRUE\n", 1},
        {"FullScreen\n", 0},      {"FullScreen=-1\n", 1},
    };
    for (const Case& c : cases) {
        const DisplaySettings s = Read(c.line);
        EXPECT_EQ(s.fullScreen, c.expected) << c.line;
        EXPECT_EQ(s.forceRedraw, 0) << c.line;
    }
    // Each key is searched from the file's start; the first line holding it wins.
    const DisplaySettings s = Read("; settings\nUseFlip=on\nForceRedraw=1\nUseFlip=0\nFullScreen=no\n");
    // UseFlip=on comes before UseFlip=0, so the switch is on. ForceRedraw is found although it
    // stands between the two.
    EXPECT_EQ(s.useFlip, 1);
    EXPECT_EQ(s.forceRedraw, 1);
    EXPECT_EQ(s.fullScreen, 0);
}

TEST_F(DisplaySetupTest, SoundFormatIsClampedToWhatTheMixerTakes) {
    // Rates fall to the next lower of 11025, 22050 and 44100, with 11025 as the floor: 30000
    // becomes 22050 and -5 becomes 11025. More than 8 bits gives 16, otherwise 8. Channels are
    // held between 1 and 2. The empty row shows the defaults.
    struct Case {
        const char* section;
        int32_t rate, bits, channels;
    } cases[] = {
        {"", 22050, 16, 2},
        {"SmpRate=48000\n", 44100, 16, 2},
        {"SmpRate=30000\n", 22050, 16, 2},
        {"SmpRate=8000\n", 11025, 16, 2},
        {"SmpRate=11025\n", 11025, 16, 2},
        {"SmpRate=44100\n", 44100, 16, 2},
        {"SmpRate=-5\n", 11025, 16, 2},
        {"SmpBits=12\n", 22050, 16, 2},
        {"SmpBits=4\n", 22050, 8, 2},
        {"SmpBits=8\n", 22050, 8, 2},
        {"SmpBits=32\n", 22050, 16, 2},
        {"SmpChannels=6\n", 22050, 16, 2},
        {"SmpChannels=0\n", 22050, 16, 1},
        {"SmpChannels=1\n", 22050, 16, 1},
    };
    for (const Case& c : cases) {
        // The sound keys are written under the [Ryn] section, unlike the switches above, which
        // need no section.
        const DisplaySettings s = Read(std::string("[Ryn]\n") + c.section);
        EXPECT_EQ(s.sampleRate, c.rate) << c.section;
        EXPECT_EQ(s.sampleBits, c.bits) << c.section;
        EXPECT_EQ(s.channels, c.channels) << c.section;
    }
}

TEST_F(DisplaySetupTest, DisplaySizeAndDepthFromRynSection) {
    DisplaySettings s = Read("[Ryn]\nSize=1024 768\nColDepth=16\n");
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
    EXPECT_EQ(s.colourDepth, 16);
    // Without the keys the size is 800 x 600 and the depth 32 bits.
    s = Read("[Ryn]\n");
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.colourDepth, 32);
    // Sizes that do not parse, or that no display has, leave the size as it was.
    for (const char* bad :
         {"Size=wide\n", "Size=1024\n", "Size=0 600\n", "Size=-800 600\n", "Size=99999 600\n"}) {
        // Read is not used here because it returns settings that started from the defaults.
        // Starting from 640 x 480 shows that a rejected size is left alone and not replaced by 800
        // x 600.
        WriteConfig(std::string("[Ryn]\n") + bad);
        DisplaySettings settings;
        settings.width = 640;
        settings.height = 480;
        ReadDisplayConfig(".", settings);
        // For Size=1024 the width alone would parse, but it must not be stored without a height.
        EXPECT_EQ(settings.width, 640) << bad;
        EXPECT_EQ(settings.height, 480) << bad;
    }
}

TEST_F(DisplaySetupTest, LibraryNameFromGlCfg) {
    // Missing file: the default name (which this test folder does not hold).
    DisplaySettings s;
    // The result tells whether the library could be started, so it is false here even though the
    // settings are filled in.
    EXPECT_FALSE(ReadDisplayConfig(".", s));
    EXPECT_EQ(s.dllName, "rynblit.dll");
    EXPECT_EQ(s.started, 0);

    // The comment line and the DLL line without a value are passed over. The third line then wins:
    // its key matches in lower case, and the name ends at the first space, giving other.dll.
    TempDir::Write("gl.cfg", "; graphics\nDLL\ndll = other.dll extra\nDLL=third.dll\n");
    EXPECT_FALSE(ReadDisplayConfig(".", s));
    EXPECT_EQ(s.dllName, "other.dll");

    TempDir::Write("gl.cfg", "Renderer=soft\n");
    ReadDisplayConfig(".", s);
    // The same settings object still held other.dll from the read before, so a file without the
    // key has to set the default name again.
    EXPECT_EQ(s.dllName, "rynblit.dll");
}

TEST_F(DisplaySetupTest, ConfigReadOnlyProbesTheLibrary) {
    WriteConfig("FullScreen=1\n");
    TempDir::Write("sub/dummy", "");
    // Taken before the read, since the probe itself changes the screen saver.
    const bool saverBefore = SDL_IsScreenSaverEnabled();
    DisplaySettings s;
    ASSERT_TRUE(ReadDisplayConfig(dir.Path().c_str(), s));
    EXPECT_EQ(s.dllName, kModule);
    EXPECT_EQ(s.fullScreen, 1);
    // Started and released again: nothing stays loaded.
    EXPECT_EQ(s.started, 0);
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
    // The screen saver's state as it was before the probe switched it off.
    EXPECT_EQ(s.savedScreenSaver, videoUp ? int32_t{saverBefore} : -1);
}

TEST_F(DisplaySetupTest, StartAndStopGraphics) {
    // With the clock held at a manual time, the frame values checked below come from StartGraphics
    // and not from time passing. The odd totals prove that they are overwritten.
    g_FrameClock.SetManualTime(5000);
    g_FrameClock.frameTotal = 1234;
    g_FrameClock.frameDelta = 77;
    g_DisplaySettings.dllName = kModule;
    // Marks the screen saver as enabled before the start, so that StopGraphics has to switch it on
    // again at the end.
    g_DisplaySettings.savedScreenSaver = 1;
    ASSERT_TRUE(StartGraphics(g_DisplaySettings));
    EXPECT_EQ(g_DisplaySettings.started, 1);
    EXPECT_NE(GetGraphicsLibrary(), nullptr);
    EXPECT_EQ(g_FrameClock.frameTotal, 0);
    EXPECT_EQ(g_FrameClock.frameDelta, 10);
    if (videoUp) {
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    }

    // A second start releases the first library and starts again.
    ASSERT_TRUE(StartGraphics(g_DisplaySettings));
    // This is a flag and not a count: it is still 1 after two starts, and a single StopGraphics
    // below ends both.
    EXPECT_EQ(g_DisplaySettings.started, 1);

    const RynDisplayMode mode{800, 600, 32};
    ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
    g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
    ASSERT_NE(g_FrameState.redrawClippers[0], 0u);

    StopGraphics();
    EXPECT_EQ(g_DisplaySettings.started, 0);
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
    EXPECT_EQ(GetGraphicsScreen(), 0u);
    // The handles belong to the library that has just been released, so they must be zeroed. A
    // stale one would be passed to a library started later.
    for (uint32_t clipper : g_FrameState.redrawClippers)
        EXPECT_EQ(clipper, 0u);
    if (videoUp) {
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    }
    // Stopping twice is harmless.
    StopGraphics();
}

TEST_F(DisplaySetupTest, StartFailsWithoutLibrary) {
    g_DisplaySettings.dllName = "no-such-renderer.dll";
    g_FrameClock.SetManualTime(100);
    g_FrameClock.frameTotal = 55;
    EXPECT_FALSE(StartGraphics(g_DisplaySettings));
    EXPECT_EQ(g_DisplaySettings.started, 0);
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
    // A failed start must leave the frame clock untouched, so the reset may happen only after the
    // library has loaded.
    EXPECT_EQ(g_FrameClock.frameTotal, 55);
}

TEST_F(DisplaySetupTest, ApplyWindowModeCreatesThenSwitches) {
    if (!videoUp) GTEST_SKIP() << "no SDL video";
    CWnd window;
    ASSERT_TRUE(window.CreateWnd("display", 0, 0, 640, 480, false));
    g_DisplaySettings.dllName = kModule;
    ASSERT_TRUE(StartGraphics(g_DisplaySettings));
    g_DisplaySettings.window = window.GetSDLWindow();
    g_DisplaySettings.width = 800;
    g_DisplaySettings.height = 600;
    g_DisplaySettings.colourDepth = 32;
    // The point lies outside the coming 800 x 600 screen on both axes. Applying the mode has to
    // pull it to (799, 0), the nearest pixel.
    g_MousePos = POINT{900, -20};

    ASSERT_TRUE(ApplyWindowMode(&window, g_DisplaySettings));
    EXPECT_NE(GetGraphicsScreen(), 0u);
    EXPECT_EQ(GetDisplayWidth(), 800);
    EXPECT_EQ(GetDisplayHeight(), 600);
    RECT clip{};
    GetMouseClipRect(&clip);
    // Right and bottom lie one past the last pixel here: the area ends at 800 while the mouse
    // stops at 799.
    EXPECT_EQ(clip.right, 800);
    EXPECT_EQ(clip.bottom, 600);
    EXPECT_EQ(g_MousePos.x, 799);
    EXPECT_EQ(g_MousePos.y, 0);
    RynLockInfo info{};
    // Locking the back buffer shows the size the library really draws at, apart from the size
    // recorded on the display side.
    ASSERT_NE(ryn_LockTexture(RYN_BACK_BUFFER, &info), 0);
    EXPECT_EQ(info.width, 800);
    ryn_UnlockTexture(RYN_BACK_BUFFER);

    // A later call switches the mode and empties the redraw regions.
    g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
    ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
    ryn_AddClipRect_4i(0, 0, 50, 50);
    // A value other than 0 lets the test see that the mode switch goes back to the first clipper.
    g_FrameState.currentClipper = 3;
    const uint32_t screen = GetGraphicsScreen();
    g_DisplaySettings.width = 1024;
    g_DisplaySettings.height = 768;
    ASSERT_TRUE(ApplyWindowMode(&window, g_DisplaySettings));
    // The second call must switch the existing screen and not create another, so the handle stays
    // the same.
    EXPECT_EQ(GetGraphicsScreen(), screen);
    EXPECT_EQ(GetDisplayWidth(), 1024);
    EXPECT_EQ(g_FrameState.currentClipper, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window.GetSDLWindow(), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    RynRect bounds{1, 1, 1, 1};
    ryn_GetActiveClipperInfo(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 0);

    // Full screen keeps the desktop's mode: the window covers the desktop.
    g_DisplaySettings.fullScreen = 1;
    ASSERT_TRUE(ApplyWindowMode(&window, g_DisplaySettings));
    EXPECT_NE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    g_DisplaySettings.fullScreen = 0;
    ASSERT_TRUE(ApplyWindowMode(&window, g_DisplaySettings));
    // SDL's desktop full screen flag includes the plain full screen bit, so a zero here rules out
    // both kinds.
    EXPECT_EQ(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN, 0u);

    // A mode the library refuses changes nothing.
    g_DisplaySettings.width = 0;
    EXPECT_FALSE(ApplyWindowMode(&window, g_DisplaySettings));
    // The refused width of 0 must not reach the recorded size, which stays at the last mode that
    // was applied.
    EXPECT_EQ(GetDisplayWidth(), 1024);
    // The window is destroyed when the test body ends, before TearDown runs. Clearing the pointer
    // keeps the global settings from naming a destroyed window.
    g_DisplaySettings.window = nullptr;
}

TEST_F(DisplaySetupTest, AModeSwitchKeepsTheWindowInPlace) {
    if (!videoUp) GTEST_SKIP() << "no SDL video";
    CWnd window;
    ASSERT_TRUE(window.CreateWnd("display", 0, 0, 640, 480, false));
    g_DisplaySettings.dllName = kModule;
    ASSERT_TRUE(StartGraphics(g_DisplaySettings));
    g_DisplaySettings.window = window.GetSDLWindow();
    g_DisplaySettings.width = 640;
    g_DisplaySettings.height = 480;
    ASSERT_TRUE(ApplyWindowMode(&window, g_DisplaySettings));
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);

    // The window is put at x, y, the mode is applied, and wantX, wantY is where it must be
    // afterwards. In the last case, on a usable area of 1024 x 768 at the origin, x starts at 324
    // and must become 224 less the two frame widths.
    struct Case {
        int32_t width, height;
        int x, y;
        int wantX, wantY;
    };
    // The window stays where it was; a bigger mode moves it only as far as the display needs.
    const Case cases[] = {
        {800, 600, usable.x + 100, usable.y + 50, usable.x + 100, usable.y + 50},
        {640, 480, usable.x + 30, usable.y + 20, usable.x + 30, usable.y + 20},
        {800, 600, usable.x + usable.w - 700, usable.y + usable.h - 500,
         usable.x + usable.w - 800 - 2 * GetDialogFrameWidth(),
         usable.y + usable.h - 600 - GetCaptionHeight() - 2 * GetDialogFrameHeight()},
    };
    for (const Case& c : cases) {
        // The position is set again for each case, because the switch before it may have moved the
        // window.
        SDL_SetWindowPosition(window.GetSDLWindow(), c.x, c.y);
        g_DisplaySettings.width = c.width;
        g_DisplaySettings.height = c.height;
        ASSERT_TRUE(ApplyWindowMode(&window, g_DisplaySettings));
        int x = -1, y = -1;
        SDL_GetWindowPosition(window.GetSDLWindow(), &x, &y);
        EXPECT_EQ(x, c.wantX) << c.width << "x" << c.height;
        EXPECT_EQ(y, c.wantY) << c.width << "x" << c.height;
    }
    g_DisplaySettings.window = nullptr;
}

// The screens of 800 x 600 that open in a running game keep the game's window and fill it:
// the picture is scaled into the window as a monitor shows a smaller mode. Going back to the
// game's mode, and any mode that follows, sizes the window again.
TEST_F(DisplaySetupTest, AKeptWindowShowsTheSmallerModeScaledIntoIt) {
    if (!videoUp) GTEST_SKIP() << "no SDL video";
    CWnd window;
    ASSERT_TRUE(window.CreateWnd("display", 0, 0, 800, 600, false));
    g_DisplaySettings.dllName = kModule;
    ASSERT_TRUE(StartGraphics(g_DisplaySettings));
    g_DisplaySettings.window = window.GetSDLWindow();
    // Follow sizes the window to the mode plus its frame, while Keep leaves the window as it is.
    // The third step therefore draws 800 x 600 but still expects the 1600 x 900 window from the
    // step before.
    struct Step {
        int32_t width, height;
        WindowFit fit;
        int wantW, wantH;
    };
    const int frameW = 2 * GetDialogFrameWidth(), frameH = GetCaptionHeight() + 2 * GetDialogFrameHeight();
    const Step steps[] = {
        {800, 600, WindowFit::Follow, 800 + frameW, 600 + frameH},
        {1600, 900, WindowFit::Follow, 1600 + frameW, 900 + frameH},
        {800, 600, WindowFit::Keep, 1600 + frameW, 900 + frameH},
        {1600, 900, WindowFit::Follow, 1600 + frameW, 900 + frameH},
        {800, 600, WindowFit::Keep, 1600 + frameW, 900 + frameH},
        {1024, 768, WindowFit::Follow, 1024 + frameW, 768 + frameH},
    };
    for (const Step& s : steps) {
        // A copy carries the size of the step, so the global settings are not changed by the loop.
        DisplaySettings mode = g_DisplaySettings;
        mode.width = s.width;
        mode.height = s.height;
        ASSERT_TRUE(ApplyWindowMode(&window, mode, s.fit));
        int w = 0, h = 0;
        SDL_GetWindowSize(window.GetSDLWindow(), &w, &h);
        EXPECT_EQ(w, s.wantW) << s.width << " kept " << (s.fit == WindowFit::Keep);
        EXPECT_EQ(h, s.wantH) << s.width << " kept " << (s.fit == WindowFit::Keep);
        // The game draws at the mode's size whatever the window's.
        EXPECT_EQ(GetDisplayWidth(), s.width);
        EXPECT_EQ(GetDisplayHeight(), s.height);
        RynLockInfo info{};
        ASSERT_NE(ryn_LockTexture(RYN_BACK_BUFFER, &info), 0);
        // The back buffer has the mode's width even with Keep, so scaling happens after drawing
        // and must not change the coordinates the game uses.
        EXPECT_EQ(info.width, s.width);
        ryn_UnlockTexture(RYN_BACK_BUFFER);
    }
    g_DisplaySettings.window = nullptr;
}

TEST_F(DisplaySetupTest, ApplyWindowModeNeedsAWindow) {
    g_DisplaySettings.width = 800;
    g_DisplaySettings.height = 600;
    EXPECT_FALSE(ApplyWindowMode(nullptr, g_DisplaySettings));
    // This object exists, but CreateWnd was not called on it, so there is no SDL window to apply a
    // mode to.
    CWnd none;
    EXPECT_FALSE(ApplyWindowMode(&none, g_DisplaySettings));
    EXPECT_EQ(GetGraphicsScreen(), 0u);
}

TEST_F(DisplaySetupTest, MouseClipRectIsCutToTheDisplay) {
    // The mouse area needs nothing but a recorded display size, so no library or window is started
    // here.
    SetAppliedModeSize(800, 600);
    struct Case {
        RECT in;
        RECT expected;
    } cases[] = {
        {{-5, -5, 2000, 2000}, {0, 0, 799, 599}},
        {{10, 20, 300, 200}, {10, 20, 300, 200}},
        {{10, 20, 800, 600}, {10, 20, 799, 600}},
        {{10, 20, -1, -1}, {10, 20, 799, 599}},
    };
    for (const Case& c : cases) {
        // Puts the mouse one pixel inside the left edge, but at least at 1: a left edge of 10
        // gives 11 and one of -5 gives 1.
        g_MousePos = POINT{c.in.left + 1 > 0 ? c.in.left + 1 : 1, 50};
        EXPECT_TRUE(SetMouseClipRect(c.in));
        RECT r{};
        GetMouseClipRect(&r);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        // The edges are cut differently: a right edge of 800 becomes 799, while a bottom edge of
        // 600 is kept. Negative edges stand for the end of the display.
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    // The mouse outside the new area goes to its nearest point inside.
    g_MousePos = POINT{1000, 5};
    SetMouseClipRect(RECT{100, 100, 2000, 400});
    // The right edge 2000 is first cut to 799. It is exclusive for the mouse, so x ends at 798,
    // and y rises from 5 to the top edge 100.
    EXPECT_EQ(g_MousePos.x, 798);
    EXPECT_EQ(g_MousePos.y, 100);
    g_MousePos = POINT{-40, 700};
    ClampMouse();
    EXPECT_EQ(g_MousePos.x, 100);
    // The bottom edge of 400 is exclusive too, so 700 comes down to 399.
    EXPECT_EQ(g_MousePos.y, 399);
    // Inside: left alone.
    g_MousePos = POINT{250, 250};
    ClampMouse();
    EXPECT_EQ(g_MousePos.x, 250);
    EXPECT_EQ(g_MousePos.y, 250);
}

TEST_F(DisplaySetupTest, MouseClipAreaFromSize) {
    SetAppliedModeSize(800, 600);
    // The far edges are start + size - 1, so 100 with a width of 200 gives 299. A size of -1
    // reaches to the display's end. A negative start moves to 0 before the size is added: -10 with
    // 50 gives 49, not 39.
    struct Case {
        int32_t x, y, w, h;
        RECT expected;
    } cases[] = {
        {100, 50, 200, 100, {100, 50, 299, 149}},
        {100, 50, -1, -1, {100, 50, 799, 599}},
        {700, 500, 500, 500, {700, 500, 799, 599}},
        {-10, -10, 50, 50, {0, 0, 49, 49}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SetMouseClipArea(c.x, c.y, c.w, c.h));
        RECT r{};
        GetMouseClipRect(&r);
        EXPECT_EQ(r.left, c.expected.left) << c.x;
        EXPECT_EQ(r.top, c.expected.top) << c.x;
        EXPECT_EQ(r.right, c.expected.right) << c.x;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.x;
        EXPECT_GE(g_MousePos.x, r.left);
        // Setting an area also moves the mouse into it, with the right edge excluded.
        EXPECT_LT(g_MousePos.x, r.right);
    }
    g_MousePos = POINT{10, 10};
    ResetMouseClip();
    RECT r{};
    GetMouseClipRect(&r);
    // The full area ends at 800 x 600, not at the 799 x 599 that a cut rectangle gets, so the
    // mouse can reach the last pixel.
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_EQ(g_MousePos.x, 10);
}

TEST_F(DisplaySetupTest, NoDisplayLeavesTheMouseAlone) {
    // SetUp has cleared the display size. Clamping to an empty area would drag the mouse to the
    // corner, so the reset must leave it where it is.
    g_MousePos = POINT{300, 200};
    ResetMouseClip();
    EXPECT_EQ(g_MousePos.x, 300);
    EXPECT_EQ(g_MousePos.y, 200);
}

TEST_F(DisplaySetupTest, FrameColourWords) {
    // 0x1212: black in the left and top fields, grey in the right and bottom ones.
    EXPECT_EQ(GetFrameColour(0xf, 0x1212), 0xff000000u);
    // The mask picks one 4-bit field of the word, and the field's value is a colour index: 0 is
    // none, 1 grey, 2 black and 3 white. Here 0xf0 picks the 1 in 0x1212, which is grey.
    EXPECT_EQ(GetFrameColour(0xf0, 0x1212), 0xffaaaaaau);
    EXPECT_EQ(GetFrameColour(0xf00, 0x1212), 0xff000000u);
    EXPECT_EQ(GetFrameColour(0xf000, 0x1212), 0xffaaaaaau);
    EXPECT_EQ(GetFrameColour(0xf000, 0x3000), 0xffffffffu);
    EXPECT_EQ(GetFrameColour(0xf000, 0x0fff), 0x00000000u);
    // A mask must select exactly one field. One that spans two fields, or none as below, yields no
    // colour.
    EXPECT_EQ(GetFrameColour(0xff, 0x1212), 0x00000000u);
    EXPECT_EQ(GetFrameColour(0x0, 0xffff), 0x00000000u);
    // Indices beyond the palette (from a bad ini value) are no colour.
    EXPECT_EQ(GetFrameColour(0xf, 0x0009), 0x00000000u);

    // Replaces the one field and keeps the rest: the second field from the right turns from 1 to
    // 3, so 0x1212 becomes 0x1232.
    EXPECT_EQ(SetFrameColourIndex(0xf0, 3, 0x1212), 0x1232);
    EXPECT_EQ(SetFrameColourIndex(0xf000, 0, 0x1212), 0x0212);
    EXPECT_EQ(SetFrameColourIndex(0xf, 1, 0x0000), 0x0001);
    // A mask over two fields is refused, and the word comes back unchanged.
    EXPECT_EQ(SetFrameColourIndex(0xff, 3, 0x1212), 0x1212);
    // Each preset selects grey or black in its own fields and nothing else.
    for (uint16_t word : kFrameColourPresets)
        for (uint32_t mask : {0xfu, 0xf0u, 0xf00u, 0xf000u}) {
            const uint32_t colour = GetFrameColour(mask, word);
            // A result of 0 is allowed because a preset may leave a side without colour. White
            // would fail here.
            EXPECT_TRUE(colour == 0 || colour == 0xffaaaaaau || colour == 0xff000000u) << word;
        }
    EXPECT_EQ(kFrameColourPresets[0], 0x0001);
    EXPECT_EQ(kFrameColourPresets[kFrameColourPresetCount - 1], 0x1212);
}

TEST_F(DisplaySetupTest, DrawLine2DIncludesBothEnds) {
    StartWithScreen();
    // Drawing must go to the back buffer, because that is the surface Pixel reads.
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetConstantColor(0xff00ff00u);
    ryn_FillSolidRect(0, 0, 800, 600);
    ryn_SetConstantColor(0xffff0000u);
    DrawLine2D(10, 30, 10, 20); // vertical, drawn from its upper end
    DrawLine2D(60, 5, 40, 5);   // horizontal, right to left
    for (int32_t y = 20; y <= 30; ++y)
        EXPECT_EQ(Pixel(10, y), 0xffff0000u) << y;
    // The pixels just past both ends and beside the line must keep the green background, so the
    // line is one pixel wide and exactly 11 pixels long.
    EXPECT_EQ(Pixel(10, 19), 0xff00ff00u);
    EXPECT_EQ(Pixel(10, 31), 0xff00ff00u);
    EXPECT_EQ(Pixel(11, 25), 0xff00ff00u);
    for (int32_t x = 40; x <= 60; ++x)
        EXPECT_EQ(Pixel(x, 5), 0xffff0000u) << x;
    EXPECT_EQ(Pixel(39, 5), 0xff00ff00u);
    EXPECT_EQ(Pixel(61, 5), 0xff00ff00u);
    EXPECT_EQ(Pixel(50, 6), 0xff00ff00u);
    // A slanted line goes to the library's line drawing.
    DrawLine2D(100, 100, 120, 120);
    // Just the middle of the slanted line is checked, as its end pixels are left to the library.
    EXPECT_EQ(Pixel(110, 110), 0xffff0000u);
}

TEST_F(DisplaySetupTest, ReadIniTriple) {
    TempDir::Write("triple.ini", "[S]\nfull=1 2 3\npart=7\nword=x 5\n");
    // The start value of -1 appears in none of the ini lines, so it shows which outputs were left
    // unwritten.
    int32_t a = -1, b = -1, c = -1;
    EXPECT_TRUE(ReadIniTriple(a, b, c, "S", "full", "./triple.ini"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    a = b = c = -1;
    // One number is enough for success: the first output gets 7 and the other two keep what they
    // held.
    EXPECT_TRUE(ReadIniTriple(a, b, c, "S", "part", "./triple.ini"));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -1);
    a = -1;
    // The result says that the key exists, not that a number was read. Reading stops at the word
    // x, so the 5 after it is not taken either.
    EXPECT_TRUE(ReadIniTriple(a, b, c, "S", "word", "./triple.ini"));
    EXPECT_EQ(a, -1);
    EXPECT_FALSE(ReadIniTriple(a, b, c, "S", "missing", "./triple.ini"));
    EXPECT_EQ(a, -1);
}

TEST_F(DisplaySetupTest, ObjectLoadsTryPlainFilesThenTheContainer) {
    StartWithScreen();
    const std::string object = "rynobject 1\nradius 2\nposition 0 0 10\n";
    // The entry is stored with a backslash and in lower case. The load of OBJ/Boat.txt below must
    // still find it, so neither case nor slash direction may matter.
    ASSERT_TRUE(WriteZip("objects.cpr", {{"obj\\boat.txt", object}}));
    TempDir::Write("plain.txt", object);
    ASSERT_NE(OpenSingleArchive("objects.cpr"), 1u);
    const uint32_t container = GetCurrentArchive();
    ASSERT_NE(container, 0u);
    // The library's archive for its own loads is switched off meanwhile.
    ryn_SetArchive(0);

    EXPECT_NE(ArchiveLoadObject("plain.txt", 0), nullptr);
    // This name exists in the container alone, so success proves the second step of the search.
    EXPECT_NE(ArchiveLoadObject("obj\\boat.txt", 0), nullptr);
    EXPECT_NE(ArchiveLoadZObject("OBJ/Boat.txt", 0), nullptr);
    EXPECT_EQ(ArchiveLoadObject("obj\\none.txt", 0), nullptr);
    // The setting is back as it was.
    EXPECT_EQ(ryn_SetArchive(0), 0u);

    // Without a current container only plain files are tried.
    SetCurrentArchive(0);
    // The same name loaded above. The container is still open but no longer current, so it is not
    // searched.
    EXPECT_EQ(ArchiveLoadObject("obj\\boat.txt", 0), nullptr);
    // The container is released through its own handle, because the current one was set to 0
    // above.
    arc_ReleaseContainer(container);
}

TEST_F(DisplaySetupTest, TextureImageIsFreedOnce) {
    StartWithScreen();
    // One white pixel as a PNG written by the library itself.
    const uint32_t texture = ryn_CreateMemoryTexture(1, 1, 3);
    ASSERT_NE(texture, 0u);
    ASSERT_NE(ryn_SaveTexture(texture, "dot.png"), 0);
    // Loading the file creates a separate texture, so freeing the image must not affect the
    // texture it was saved from.
    const uint32_t image = ArchiveLoadTextureImage("dot.png", 3);
    ASSERT_NE(image, 0u);
    RynTextureInfo info{};
    EXPECT_NE(ryn_GetTextureInfo(image, &info), 0);
    FreeArchiveTextureImage(image);
    // The library no longer knows the handle, which shows that the texture itself was released.
    EXPECT_EQ(ryn_GetTextureInfo(image, &info), 0);
    // A second free and a foreign handle are left alone.
    FreeArchiveTextureImage(image);
    // This handle came from ryn_CreateMemoryTexture and not from ArchiveLoadTextureImage, so the
    // free has to ignore it.
    FreeArchiveTextureImage(texture);
    EXPECT_NE(ryn_GetTextureInfo(texture, &info), 0);
    EXPECT_EQ(ArchiveLoadTextureImage("missing.png", 3), 0u);
}

TEST_F(DisplaySetupTest, ShippedSettingsFiles) {
    DisplaySettings s;
    // The result is not checked, since it depends on whether the library can be started. The
    // settings are filled in either way.
    ReadDisplayConfig(KORVADINE_DATA_DIR, s);
    EXPECT_EQ(s.dllName, "rynblit.dll");
    EXPECT_EQ(s.fullScreen, 0);
    EXPECT_EQ(s.forceRedraw, 0);
    // The default rate is 22050, so this value must come from the settings files.
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.sampleBits, 16);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.colourDepth, 32);
}
