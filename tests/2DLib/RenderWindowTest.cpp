/*
 * Drives the window layer from a queued message or SDL event up to the screen, child or key table
 * that it changes. The fixture tests post to a window object that was never opened and pump the
 * queue through g_ScreenList, while the plain tests cover text conversion, typed characters and a
 * real X window running a modal screen. Mouse position, key table, display size and quit state are
 * globals, so a test that depends on one of them sets or resets it first.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScreenTestSupport.h"
#include "support/X11Driver.h"

namespace {

class RenderWindowTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        screen.SetSize(800, 600, 1);
        screen.SetPosition(Point3{0, 0, 800});
        screen.AddChild(&child, 100, 100, 0);
        screen.Activate();
    }
    void TearDown() override {
        // The screen is a member of the fixture, so it has to leave the screen list here, before
        // the fixture is destroyed.
        screen.Deactivate();
        ScreenSystemTest::TearDown();
    }
    // PostMessage only queues. Pumping at once lets a test check the effect as soon as Send
    // returns.
    void Send(UINT message, WPARAM w, LPARAM l) {
        PostMessage(&window, message, w, l);
        g_ScreenList.PumpMessages();
    }

    CRenderWindow window;
    TestScreen screen;
    TestDrawable child{0, 0, 50, 50};
};

} // namespace

TEST_F(RenderWindowTest, MessagesFillKeyTableAndReachTheScreen) {
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(120, 130));
    EXPECT_EQ(g_MousePos.x, 120);
    EXPECT_EQ(g_MousePos.y, 130);
    EXPECT_EQ(screen.GetHoverChild(), 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1)); // the stored position counts
    // An entry has two bits: 2 while the key is held and 1 for a press that nobody has consumed.
    // Pressing gives 3, and the release below leaves 1, so a short click is not lost.
    EXPECT_EQ(g_KeyTable[VK_LBUTTON], 3);
    EXPECT_EQ(g_LastPressPos.x, 120);
    EXPECT_EQ(child.events.back(), kMouseLeftDown);
    // The child sits at x 100, so it receives 120 - 100 = 20.
    EXPECT_EQ(child.points.back().x, 20);
    Send(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(g_KeyTable[VK_LBUTTON], 1);
    EXPECT_EQ(g_LastPressPos.x, -1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 0);
    // A second button going down while the first is held cancels the stored press position, just
    // as a release does.
    EXPECT_EQ(g_LastPressPos.x, -1);
    EXPECT_EQ(g_LastPressPos.y, -1);

    Send(WM_KEYDOWN, 'Q', 1);
    EXPECT_EQ(g_KeyTable['Q'], 3);
    EXPECT_EQ(child.keys.back(), UINT('Q'));
    Send(WM_KEYUP, 'Q', 1);
    EXPECT_EQ(g_KeyTable['Q'], 1);
    // Alt alone is not routed; releasing it reaches the screen as a key press.
    const size_t keys = child.keys.size();
    Send(WM_SYSKEYDOWN, VK_MENU, 1);
    EXPECT_EQ(child.keys.size(), keys);
    Send(WM_SYSKEYUP, VK_MENU, 1);
    EXPECT_EQ(child.keys.size(), keys + 1);
    EXPECT_EQ(child.keys.back(), UINT(VK_MENU));

    Send(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-120)), 0);
    // Both flags are cleared first, so a dirty screen afterwards can only come from the paint
    // message.
    child.ClearDirty();
    screen.ClearDirty();
    Send(WM_PAINT, 0, 0);
    EXPECT_TRUE(screen.IsDirty());
}

TEST_F(RenderWindowTest, MouseMoveBeforeAModeLeavesThePositionAlone) {
    // Without a display size there is nothing to scale by, so the move must be dropped and the old
    // position kept.
    ResetDisplaySize();
    g_MousePos = POINT{7, 8};
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    EXPECT_EQ(g_MousePos.x, 7);
    EXPECT_EQ(g_MousePos.y, 8);
    // Display 800 x 600 shown in a 1600 x 1200 mode: positions are scaled.
    SetAppliedModeSize(1600, 1200);
    SetDisplaySize(800, 600);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(301, 301));
    // 301 * 800 / 1600 is 150.5, and the fraction is cut off.
    EXPECT_EQ(g_MousePos.x, 150);
    EXPECT_EQ(g_MousePos.y, 150);
}

TEST_F(RenderWindowTest, CloseIsIgnoredButAskingTwiceOrSigtermQuits) {
    Send(WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.PumpMessages());
    EXPECT_FALSE(g_FrameState.quitting);

    // SDL's close event: once is ignored, twice within two seconds quits.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // SDL events go to the main window, so it has to be set before the next frame reads them.
    SetMainWnd(&window);
    SDL_PushEvent(&e);
    // -1 means the loop goes on, -2 that the program is quitting.
    EXPECT_EQ(g_ScreenList.Frame(), -1);
    SDL_PushEvent(&e);
    EXPECT_EQ(g_ScreenList.Frame(), -2);
    EXPECT_TRUE(g_FrameState.quitting);
    SetMainWnd(nullptr);

    // The quit state left by the first half has to go, or the failing pump below would say nothing
    // about the signal.
    ResetScreenSystem();
    // The handler holds for the whole process, which is why the test ends by restoring the default
    // one.
    InstallQuitSignal();
    ::raise(SIGTERM);
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_TRUE(window.IsQuitSeen());
    ::signal(SIGTERM, SIG_DFL);
}

TEST(WindowLayerTest, Utf8BecomesCodePage1252) {
    struct Case {
        const char* utf8;
        const char* expected;
    };
    // Letters such as U+00E4 keep their number as a single byte, while the euro sign and the curly
    // quote land between 0x80 and 0x9F, where code page 1252 differs from Latin-1. Bytes that do
    // not decode, or have no place in the code page, add nothing, and conversion goes on behind
    // them.
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xE4\xF6\xFC\xDF"}, // äöüß
        {"\xE2\x82\xAC", "\x80"},                                 // euro sign
        {"\xE2\x80\x9C", "\x93"},                                 // left double quotation mark
        {"\xE4\xB8\xAD", ""},                                     // outside the code page
        {"a\xE4\xB8\xAD?", "a?"},                                 // left out, not made a '?'
        {"\xC3", ""},                                             // truncated
        {"\x80x", "x"},                                           // stray continuation byte
        {"\xF0\x9F\x98\x80!", "!"},                               // four-byte sequence
    };
    for (const Case& c : cases) {
        char out[16];
        Utf8ToCp1252(c.utf8, 32, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.utf8;
    }
    // Three bytes hold two characters and the terminator, so the output is cut but still ends
    // properly.
    char small[3];
    Utf8ToCp1252("abcdef", 32, small, sizeof small);
    EXPECT_STREQ(small, "ab");
}

TEST(WindowLayerTest, KeyToCharUsesTheTypedCharacter) {
    // After the reset no typed text is waiting, so the character comes from the key itself: a
    // letter without shift is lower case, and an arrow key gives 0.
    ResetWindowMessages();
    EXPECT_EQ(KeyToChar('A', 0), WORD('a'));
    EXPECT_EQ(KeyToChar(VK_OEM_MINUS, 0), WORD('-'));
    EXPECT_EQ(KeyToChar(VK_LEFT, 0), WORD(0));
}

// Opens the real window under X (test.sh runs the tests inside xvfb-run), runs a screen for a
// few frames and grabs it.
TEST(RenderWindowX11, RealWindowRunsAScreenAndGrabsIt) {
    TempDir dir;
    X11Driver x11;
    // A machine without a usable X server skips the test instead of failing it.
    if (!x11.Ok()) GTEST_SKIP() << x11.Why();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    ResetScreenSystem();
    ResetDisplaySize();
    g_FrameClock.ResetAll();
    g_FrameClock.Reset();
    {
        // The inner block ends the window's life before the globals are reset, and the graphics
        // library is unloaded while the window still exists.
        CRenderWindow window;
        DisplaySettings settings;
        ASSERT_TRUE(window.CreateMainWindow(settings, 640, 480, "korvadine test"));
        // CreateMainWindow fills settings.window, which ryn_InitScreen needs below, so the window
        // has to come first.
        EXPECT_EQ(settings.window, window.GetSDLWindow());
        ASSERT_NE(LoadGraphicsLibrary(kRendererModule), nullptr);
        ASSERT_NE(ryn_InitHardware(), 0);
        const RynDisplayMode mode{640, 480, 32};
        ASSERT_NE(ryn_InitScreen(settings.window, 0, "", &mode), 0u);
        SetAppliedModeSize(640, 480);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        g_ScreenList.Set3DMode(false);

        class FewFrames : public CScreen {
        public:
            // Calls one to four return -1 and the fifth returns 1, so the modal loop runs five
            // frames.
            int32_t GetModalResult() override { return ++frames < 5 ? -1 : 1; }
            int32_t frames = 0;
        } screen;
        screen.SetSize(640, 480, 1);
        screen.SetPosition(Point3{0, 0, 800});
        TestDrawable box(0, 0, 64, 48, 0xff3366cc);
        screen.AddChild(&box, 10, 10, 0);
        // Both presses are in the key table before the loop starts, so a frame of the loop finds
        // the combination and writes the grab.
        KeyPressed(VK_CONTROL);
        KeyPressed('S');
        EXPECT_EQ(screen.DoModal(), 1);
        EXPECT_TRUE(std::filesystem::exists("grabs/grab0000.png"));
        EXPECT_GE(box.draws, 5);
        UnloadGraphicsLibrary();
    }
    ResetScreenSystem();
    ResetDisplaySize();
}

// A key whose typed text lies outside code page 1252 types nothing: no '?' and no guess from
// the key's place on a US keyboard.
TEST(WindowLayerTest, KeyTypingOutsideTheCodePageTypesNothing) {
    struct KeyWindow : CWnd {
        std::vector<WORD> chars;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            // The character is asked for while the key message is being handled, as a widget would
            // do it.
            if (message == WM_KEYDOWN) chars.push_back(KeyToChar(static_cast<UINT>(wParam), 0));
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } window;
    // The dummy driver lets SDL's event queue work without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0);
    ResetWindowMessages();
    SetMainWnd(&window);
    // SDL reports a key first and its text after it. Both events are queued before the loop below
    // reads any, so the key message can already find its text.
    auto type = [](SDL_Keycode key, const char* text) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.sym = key;
        down.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&down);
        SDL_Event input{};
        input.type = SDL_TEXTINPUT;
        std::snprintf(input.text.text, sizeof input.text.text, "%s", text);
        SDL_PushEvent(&input);
    };
    type(SDLK_a, "\xE4\xB8\xAD"); // a CJK character
    type(SDLK_a, "\xC3\xA4");     // a-umlaut exists in the code page
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT)
        DispatchMessage(&msg);
    SetMainWnd(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The first key is also SDLK_a, yet it gives 0 and not 'a'. The second gives 0xE4, the code
    // page's own byte for the umlaut.
    EXPECT_EQ(window.chars, (std::vector<WORD>{0, 0xE4}));
}
