/*
 * Runs the screen list frame by frame and checks what reaches the message queue, the screens, the
 * cursor and the front buffer. Frame returns -1 to go on and -2 when quitting or when no screen is
 * left, and the modal loop builds on that. The clock tests use a manual time, so pacing is exact
 * and needs no waiting. Screens and cursors are local objects registered with a global list, so
 * the tests take them off again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ScreenTestSupport.h"

namespace {

// Records where the screen list adds a cursor to the redraw region.
class CursorProbe : public TestDrawable {
public:
    CursorProbe() : TestDrawable(0, 0, 8, 8, 0xffff0000) {}
    void AddToRedrawRegion(const Point3& origin) override {
        origins.push_back(origin);
        TestDrawable::AddToRedrawRegion(origin);
    }
    std::vector<Point3> origins;
};

// A window that counts what is dispatched to it.
class CountingWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        seen.push_back(message);
        return CWnd::WindowProc(message, w, l);
    }
    std::vector<UINT> seen;
};

class ScreenListTest : public ScreenSystemTest {};

} // namespace

TEST(FrameClockTest, PacingKeepsFramesTwentyMillisecondsApart) {
    CFrameClock clock;
    clock.SetManualTime(5000);
    clock.Reset();
    // Before the first tick there is no earlier frame to measure from, so the step starts at 10.
    // It is not added to frameTotal.
    EXPECT_EQ(clock.frameDelta, 10);
    clock.Tick();
    EXPECT_EQ(clock.frameDelta, 20);
    // Tick waits out the rest of the 20 ms, moving the manual clock from 5000 to 5020.
    EXPECT_EQ(clock.Now(), 5020u);
    clock.Tick();
    EXPECT_EQ(clock.frameDelta, 20);
    // A frame whose work took 35 ms: only the 1 ms yield, which counts toward the next one.
    clock.AdvanceManualTime(35);
    clock.Tick();
    EXPECT_EQ(clock.frameDelta, 35);
    // The clock stood at 5040. The work brings it to 5075, which becomes the frame time, and the
    // yield adds 1. The next tick counts from 5075, so it lands on 5095 with a step of 20 again.
    EXPECT_EQ(clock.Now(), 5076u);
    clock.Tick();
    EXPECT_EQ(clock.frameDelta, 20);
    // 20 + 20 + 35 + 20 = 95.
    EXPECT_EQ(clock.frameTotal, 95);
    // Screenshot time stays out of the clock.
    clock.pausedTime = 500;
    clock.AdvanceManualTime(500);
    clock.Tick();
    // The 500 ms that passed are cancelled by pausedTime. Otherwise they would count as a very
    // long frame.
    EXPECT_EQ(clock.frameDelta, 20);
}

TEST(FrameClockTest, WrapsAroundTheThirtyTwoBitCounter) {
    CFrameClock clock;
    clock.SetManualTime(0xFFFFFFF0u);
    clock.Reset();
    clock.Tick();
    EXPECT_EQ(clock.frameDelta, 20);
    // 0xFFFFFFF0 + 20 passes 2^32 and leaves 4. The step is still 20, because unsigned subtraction
    // wraps the same way.
    EXPECT_EQ(clock.frameTime, 4u);
}

TEST_F(ScreenListTest, QuitMakesEveryFrameReturnMinusTwo) {
    TestScreen s;
    s.SetSize(800, 600, 1);
    s.Activate();
    EXPECT_EQ(g_ScreenList.Frame(), -1);
    PostQuitMessage(0);
    EXPECT_EQ(g_ScreenList.Frame(), -2);
    EXPECT_TRUE(g_FrameState.quitting);
    TestScreen later;
    later.Activate();
    // Quitting persists: a screen opened afterwards ends at once, before it is even asked for its
    // result.
    EXPECT_EQ(later.RunModal(), -2);
    EXPECT_EQ(later.resultCalls, 0);
    later.Deactivate();
    s.Deactivate();
}

TEST_F(ScreenListTest, RunModalLoopsUntilResultChanges) {
    class CountdownScreen : public TestScreen {
    public:
        int32_t GetModalResult() override { return ++calls < 5 ? -1 : 7; }
        int32_t calls = 0;
    } s;
    EXPECT_EQ(s.DoModal(), 7);
    EXPECT_EQ(s.calls, 5);
    // DoModal takes the screen off the list itself, so no Deactivate is needed.
    EXPECT_EQ(g_ScreenList.GetScreenCount(), 0);
    // Five paced frames on the manual clock.
    EXPECT_EQ(g_FrameClock.frameTotal, 100);
}

TEST_F(ScreenListTest, PushDiscardsQueuedClicksButKeepsTheWheel) {
    // The messages are queued before the screen is activated, as a click left over from the
    // previous screen would be.
    CountingWindow wnd;
    PostMessage(&wnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessage(&wnd, WM_MOUSEWHEEL, MAKELONG(0, 120), 0);
    PostMessage(&wnd, WM_KEYDOWN, 'A', 1);
    TestScreen s;
    s.Activate();
    g_ScreenList.PumpMessages();
    EXPECT_EQ(wnd.seen, (std::vector<UINT>{WM_MOUSEWHEEL, WM_KEYDOWN}));
    // Locked input is taken from the queue but not dispatched.
    g_ScreenList.SetInputLocked(true);
    PostMessage(&wnd, WM_KEYDOWN, 'B', 1);
    g_ScreenList.PumpMessages();
    EXPECT_EQ(wnd.seen.size(), 2u);
    MSG msg;
    // PM_NOREMOVE only looks, so a false result shows that the locked key message has already left
    // the queue.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    s.Deactivate();
}

TEST_F(ScreenListTest, WithoutScreensAFrameStillDrawsTheCursor) {
    CursorProbe cursor;
    g_ScreenList.SetCursor(0, &cursor);
    g_ScreenList.SetHotspot(0, Point3{5, 5, 0});
    // Mouse (2, 3) minus hotspot (5, 5) puts the 8 x 8 cursor at (-3, -2). It still covers the
    // display up to (4, 5), so the corner pixel belongs to it.
    g_MousePos = POINT{2, 3};
    // With no screen the result is -2, although nobody asked to quit.
    EXPECT_EQ(g_ScreenList.Frame(), -2);
    EXPECT_EQ(cursor.draws, 1);
    // Near the top-left corner the cursor's rectangle starts at 0.
    ASSERT_FALSE(cursor.origins.empty());
    for (const Point3& o : cursor.origins) {
        EXPECT_GE(o.x, 0);
        EXPECT_GE(o.y, 0);
    }
    // Drawn at mouse - hotspot, clipped at the edge: the pixel at (0, 0) is the cursor's.
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 0, 0), 0xffff0000u);
    Point3 last;
    g_ScreenList.GetLastCursorPos(&last);
    // The stored position is the mouse point, before the hotspot is taken off.
    EXPECT_EQ(last, (Point3{2, 3, 0}));
    EXPECT_EQ(g_ScreenList.SetCursor(2, &cursor), nullptr);
    // The old cursor is handed back. Clearing the slot matters because the cursor is a local
    // object.
    EXPECT_EQ(g_ScreenList.SetCursor(0, nullptr), &cursor);
}

TEST_F(ScreenListTest, OnlyTheRedrawRegionReachesTheFrontBuffer) {
    TestScreen s;
    s.SetSize(800, 600, 1);
    s.SetPosition(Point3{0, 0, 800});
    TestDrawable a(0, 0, 40, 40, 0xff0000ff), b(0, 0, 40, 40, 0xff00ff00);
    TestDrawable backdrop(0, 0, 800, 600, 0xff101010);
    // The backdrop lies under the children, so its colour appears wherever one of them is removed.
    s.SetContent(&backdrop);
    s.AddChild(&a, 100, 100, 0);
    s.AddChild(&b, 300, 100, 0);
    s.Activate();
    g_ScreenList.Frame();
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 110, 110), 0xff0000ffu);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 310, 110), 0xff00ff00u);

    // Changed without telling anybody: the front buffer keeps the old picture.
    a.colour = 0xffffffff;
    b.colour = 0xffffffff;
    g_ScreenList.Frame();
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 110, 110), 0xff0000ffu);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 310, 110), 0xff00ff00u);

    // A dirty child is copied, the other is not.
    b.Invalidate();
    g_ScreenList.Frame();
    // The first child has changed too but did not report it, so its old colour stays in front.
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 110, 110), 0xff0000ffu);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 310, 110), 0xffffffffu);

    // Force-redraw mode copies everything.
    g_DisplaySettings.forceRedraw = 1;
    g_ScreenList.Frame();
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 110, 110), 0xffffffffu);
    // The setting is global, so it is put back before partial redraw is tested again.
    g_DisplaySettings.forceRedraw = 0;

    // Removing a child redraws its old area.
    s.RemoveChild(&b);
    g_ScreenList.Frame();
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 310, 110), 0xff101010u);
    // Still white from the forced copy, since removing the other child does not touch this area.
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 110, 110), 0xffffffffu);
    s.Deactivate();
}

TEST_F(ScreenListTest, UpdateRunsOnlyOnTheTopScreen) {
    TestScreen bottom, top;
    TestDrawable below(0, 0, 5, 5), above(0, 0, 5, 5);
    bottom.AddChild(&below, 0, 0, 0);
    top.AddChild(&above, 0, 0, 0);
    bottom.Activate();
    top.Activate();
    EXPECT_EQ(g_ScreenList.GetActiveScreen(), &top);
    g_ScreenList.Frame();
    EXPECT_EQ(above.updates, 1);
    // A covered screen is drawn but not updated, so its children stand still under a dialog.
    EXPECT_EQ(below.updates, 0);
    EXPECT_EQ(above.draws, 1);
    EXPECT_EQ(below.draws, 1);
    top.Deactivate();
    EXPECT_TRUE(bottom.IsMouseDirty());
    // Deactivate has already taken the screen off, and removing it a second time yields null.
    EXPECT_EQ(g_ScreenList.RemoveScreen(&top), nullptr);
    bottom.Deactivate();
}

TEST_F(ScreenListTest, ControlSTakesAScreenshotIntoGrabs) {
    TestScreen s;
    s.Activate();
    KeyPressed(VK_CONTROL);
    g_ScreenList.Frame();
    EXPECT_FALSE(std::filesystem::exists("grabs"));
    EXPECT_EQ(g_KeyTable[VK_CONTROL], 2); // the press is consumed, the key still held
    // Control needs only its held bit by now, so the two keys may go down in different frames.
    KeyPressed('S');
    const uint32_t before = g_FrameClock.frameTime;
    g_ScreenList.Frame();
    EXPECT_TRUE(std::filesystem::exists("grabs/grab0000.png"));
    // Both entries are cleared completely, held bits included, so the same key press does not lead
    // to another grab.
    EXPECT_EQ(g_KeyTable[VK_CONTROL], 0);
    EXPECT_EQ(g_KeyTable['S'], 0);
    // The time spent writing the picture does not count: the game clock moves by one normal frame.
    EXPECT_EQ(g_FrameClock.frameTime - before, 20u);
    s.Deactivate();
}

TEST(KeyTableTest, ConsumingKeepsTheHeldBit) {
    // The table is global and may still hold a press from another test.
    g_KeyTable[VK_ESCAPE] = 0;
    KeyPressed(VK_ESCAPE);
    EXPECT_EQ(g_KeyTable[VK_ESCAPE], 3);
    EXPECT_TRUE(ConsumeKeyPress(VK_ESCAPE));
    // Consuming takes away the press bit, 3 - 1 = 2. A second attempt therefore fails while the
    // key is still down.
    EXPECT_EQ(g_KeyTable[VK_ESCAPE], 2);
    EXPECT_FALSE(ConsumeKeyPress(VK_ESCAPE));
    KeyReleased(VK_ESCAPE);
    EXPECT_EQ(g_KeyTable[VK_ESCAPE], 0);
}
