/*
 * Drives timers, animations and motions by setting the shared frame clock by hand, so expected
 * values are exact and no test waits. A timer turns a time into the index of the next key and a
 * percentage of the way to it; an animation picks its frame from that, and a motion its place
 * between two waypoints. The clock has to be set before a start, or before loading a motion that
 * starts itself, because that moment becomes time zero. Most objects are read from small ini
 * sections, the others are built by calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/2DMotion.h"
#include "2DLib/Timer.h"
#include "TextureTestEnv.h"

namespace {

class TimerTest : public TextureTestEnv {
protected:
    static void At(int32_t ms) { g_FrameClock.frameTotal = ms; }
};

TEST_F(TimerTest, KeyTimesFillGapsWithTheLastStep) {
    // Key 0 is implied, so Count intervals give Count + 1 keys. Times 100 and 300 end with a step
    // of 200, which continues to 500 and 700. An unreadable time leaves a step of 1000, and tabs
    // separate as blanks do.
    struct Case {
        const char* section;
        std::vector<float> keys;
    } cases[] = {
        {"Count=4\nTimes=100 300", {0, 100, 300, 500, 700}},
        {"Count=2\nTimes=x", {0, 1000, 2000}},
        {"Count=0\nTimes=5", {0}},
        {"Count=3\nTimes=\t50\t\t60", {0, 50, 60, 70}},
    };
    for (const Case& c : cases) {
        TempDir::Write("t.ini", std::string("[TIMER3]\n") + c.section + "\n");
        g_IniCache.Clear();
        CTimer t;
        ASSERT_TRUE(t.Load("./t.ini", 3)) << c.section;
        EXPECT_EQ(t.GetKeyTimes(), c.keys) << c.section;
        EXPECT_EQ(t.GetTotal(), c.keys.back());
        EXPECT_EQ(t.GetNumber(), 3);
    }
    // Timer 1 lacks its count, timer 2 has an empty list of times, timer 4 asks for far too many
    // and -1 is no valid number. An empty list fails, unlike the unreadable "x" above.
    TempDir::Write("bad.ini", "[TIMER1]\nTimes=100\n[TIMER2]\nCount=2\nTimes=\n[TIMER4]\nCount=99999999\n");
    for (int32_t n : {1, 2, 4, -1}) {
        CTimer t;
        EXPECT_FALSE(t.Load("./bad.ini", n)) << n;
        EXPECT_EQ(t.GetNumber(), -1);
        EXPECT_EQ(t.GetKeyCount(), 0u);
    }
}

TEST_F(TimerTest, EvaluationFindsTheIntervalAndStopsAtTheEnd) {
    CTimer t;
    const float keys[] = {0, 100, 300, 1000};
    ASSERT_TRUE(t.SetKeyTimes(4, keys));
    t.SetNumber(1);
    At(5000);
    // The negative last argument makes the timer start at the clock's present time, 5000.
    t.Start(true, false, -1.0f);
    EXPECT_TRUE(t.IsRunning());
    // Time 5200 is 200 ms after the start, halfway from key 100 to key 300, hence next 2 and 50
    // percent. Time 5650 is 350 of the 700 ms after key 300. Time 4000 lies before the start and
    // counts as the beginning.
    struct Probe {
        float at;
        uint32_t next;
        float percent;
    } probes[] = {{5000, 1, 0}, {5050, 1, 50}, {5200, 2, 50}, {5650, 3, 50}, {4000, 1, 0}};
    for (const Probe& p : probes) {
        uint32_t next = 0;
        float percent = -1;
        EXPECT_TRUE(t.EvaluateAt(p.at, next, percent)) << p.at;
        EXPECT_EQ(next, p.next) << p.at;
        EXPECT_FLOAT_EQ(percent, p.percent) << p.at;
    }
    // Past the end a non-looping timer stops on its last interval.
    uint32_t next = 0;
    float percent = -1;
    At(6500);
    // Evaluating is what stops the timer: 1500 ms exceed the total of 1000. The percentage is then
    // 0, not 100, so a caller cannot read the end from it.
    EXPECT_TRUE(t.EvaluateNow(next, percent));
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(percent, 0.0f);
    EXPECT_FALSE(t.IsRunning());
    At(9000);
    EXPECT_TRUE(t.EvaluateNow(next, percent));
    EXPECT_EQ(next, 3u);

    // A looping timer of total 1000 is, 2500 ms after its start, at 500 ms.
    t.Start(true, true, -1.0f);
    // The time wraps to 2500 - 2 * 1000 = 500, which is 200 ms into the 700 ms between keys 300
    // and 1000, about 28.57 percent.
    ASSERT_TRUE(t.EvaluateAt(9000 + 2500, next, percent));
    EXPECT_EQ(next, 3u);
    EXPECT_NEAR(percent, 200.0f / 700.0f * 100.0f, 0.01f);
}

TEST_F(TimerTest, KeyTimesMustRise) {
    CTimer t;
    t.MakeDefault();
    EXPECT_EQ(t.GetKeyCount(), 2u);
    // The timer runs first so that the check after the next call shows that adding a key stops it.
    t.Start(true, true, -1.0f);
    EXPECT_TRUE(t.AddKeyTime(1500));
    EXPECT_FALSE(t.IsRunning());
    // Times must rise strictly: a time equal to the last key is refused just as an earlier one is.
    EXPECT_FALSE(t.AddKeyTime(1500));
    EXPECT_FALSE(t.AddKeyTime(200));
    EXPECT_EQ(t.GetKeyCount(), 3u);
    EXPECT_EQ(t.GetTotal(), 1500.0f);
    EXPECT_FALSE(t.SetKeyTimes(0, nullptr));
    EXPECT_FALSE(t.SetNumber(-3));
    CTimer empty;
    uint32_t next = 0;
    float percent = 0;
    EXPECT_FALSE(empty.EvaluateAt(0, next, percent));
    // The outputs are written even when the result is false, so only the return value tells
    // whether they mean anything.
    EXPECT_EQ(next, 1u);
    CTimer copy;
    t.CopyTo(copy);
    EXPECT_EQ(copy.GetKeyTimes(), t.GetKeyTimes());
}

TEST_F(TimerTest, AnimationShowsTheFrameOfTheNearestKeyTime) {
    TempDir::Write("a.ini", "[ANIM7]\nCount=4\n"
                            "FrameCount0=1\nFrame0=1 0 0 0 0 10 10 0\n"
                            "FrameCount1=2\nFrame1=1 0 0 0 0 10 10 0, 1 0 10 0 0 10 20 0\n"
                            "FrameCount2=1\nFrame2=1 0 0 0 0 30 10 0\n"
                            "FrameCount3=1\nFrame3=1 0 0 0 0 5 5 0\n"
                            "TimerCount=1\nTimers=\"./a.ini\"\nTimerIDs=7\nPos=3 4\n"
                            "[TIMER7]\nCount=3\nTimes=100 200 300\n");
    C2DAnimation a;
    At(1000);
    ASSERT_TRUE(a.Load("./a.ini", 7));
    EXPECT_EQ(a.GetID(), 7);
    EXPECT_TRUE(a.IsVisible());
    EXPECT_EQ(a.GetOffsetX(), 3);
    EXPECT_EQ(a.GetFrameCount(), 4);
    EXPECT_EQ(a.GetElementCount(1), 2);
    int32_t w = 0, h = 0;
    // Frame 1 has a 10 by 10 element at the origin and one at x = 10 that is 10 wide and 20 high,
    // which together cover 20 by 20.
    ASSERT_TRUE(a.GetFrameExtent(1, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    EXPECT_FALSE(a.GetFrameExtent(4, w, h));
    // Stopped at load: the frame of the stopped timer.
    EXPECT_FALSE(a.IsRunning());
    a.Start(true, false);
    // The frame changes halfway between keys, not on them. With keys at 0, 100, 200 and 300 after
    // a start at 1000, time 1049 still shows frame 0 and 1050 shows frame 1.
    struct Probe {
        int32_t at;
        int32_t frame;
    } probes[] = {{1000, 0}, {1049, 0}, {1050, 1}, {1149, 1}, {1150, 2}, {1249, 2}, {1250, 3}, {1299, 3}};
    for (const Probe& p : probes) {
        At(p.at);
        EXPECT_EQ(a.GetCurrentFrame(), p.frame) << p.at;
    }
    // After the end: the last frame, not running.
    At(1400);
    EXPECT_EQ(a.GetCurrentFrame(), 3);
    EXPECT_FALSE(a.IsRunning());
    // GetSize follows the current frame, here the 5 by 5 one. The stored size takes its width of
    // 30 from frame 2 and its height of 20 from frame 1.
    Point3 size;
    a.GetSize(size);
    EXPECT_EQ(size.x, 5);
    // The stored size covers every frame, for the redraw region.
    EXPECT_EQ(a.GetWidth(), 30);
    EXPECT_EQ(a.GetHeight(), 20);
}

TEST_F(TimerTest, AFrameIndexBelowZeroIsClampedToTheFirstFrame) {
    TempDir::Write("a.ini",
                   "[ANIM2]\nCount=2\nFrameCount0=1\nFrame0=1 0 0 0 0 8 8 0\n"
                   "FrameCount1=1\nFrame1=1 0 0 0 0 16 16 0\n"
                   "TimerCount=1\nTimers=./a.ini\nTimerIDs=2\n[TIMER2]\nCount=3\nTimes=100 200 300\n");
    C2DAnimation a;
    ASSERT_TRUE(a.Load("./a.ini", 2));
    At(0);
    a.Start(true, true);
    At(10); // first half of the first interval: the rule gives -1
    EXPECT_EQ(a.GetCurrentFrame(), 0);
    Point3 size;
    // The size is looked up by the current frame, so it needs the clamped index too; 8 is the
    // width of frame 0, 16 that of frame 1.
    a.GetSize(size);
    EXPECT_EQ(size.x, 8);
}

TEST_F(TimerTest, FailedAnimationLoadsLeaveItResetAndHidden) {
    // Section 1 lacks its count, 2 has a negative timer count, 3 names a timer that is not there,
    // and 4 and 5 ask for too many frames or elements. Timer 0 is good, so it is not what fails
    // the last two.
    TempDir::Write("a.ini", "[ANIM1]\nFrameCount0=1\n"
                            "[ANIM2]\nCount=1\nTimerCount=-1\n"
                            "[ANIM3]\nCount=1\nTimerCount=1\nTimers=./a.ini\nTimerIDs=99\n"
                            "[ANIM4]\nCount=100000\nTimerCount=1\nTimers=./a.ini\nTimerIDs=0\n"
                            "[ANIM5]\nCount=1\nFrameCount0=5000\nTimerCount=1\nTimers=./a.ini\nTimerIDs=0\n"
                            "[TIMER0]\nCount=1\nTimes=10\n");
    for (int32_t n : {1, 2, 3, 4, 5, -1}) {
        C2DAnimation a;
        EXPECT_FALSE(a.Load("./a.ini", n)) << n;
        EXPECT_FALSE(a.IsVisible()) << n;
        EXPECT_EQ(a.GetID(), -1);
        EXPECT_EQ(a.GetFrameCount(), 0);
        // Frame 0 is also the answer when there are no frames, so the index alone does not prove
        // that a frame exists.
        EXPECT_EQ(a.GetCurrentFrame(), 0);
    }
}

TEST_F(TimerTest, PiecesThatAreNotLoadedDrawAsOutlines) {
    WriteImage("img/red.png", 4, 4, 0xFFFF0000);
    // The first element names texture 51, which is in no list; the second names 50, which is. The
    // animation loads all the same, and the gap shows only when drawing.
    TempDir::Write("a.ini", "[TEXLIST1]\nCount=1\nFiles=./a.ini\nIDs=50\n"
                            "[TEX50]\nTextureFile=img/red.png\nCount=1\nOffsetNSize0=0 0 4 4\n"
                            "[ANIM1]\nCount=1\nFrameCount0=2\nFrame0=51 0 2 2 0 10 8 0, 50 0 20 2 0 4 4 0\n"
                            "TimerCount=1\nTimers=./a.ini\nTimerIDs=0\n[TIMER0]\nCount=1\nTimes=10\n");
    ASSERT_TRUE(g_TextureList.Load("./a.ini", 1));
    C2DAnimation a;
    ASSERT_TRUE(a.Load("./a.ini", 1));
    const uint32_t target = ryn_CreateMemoryTexture(32, 16, 3);
    ASSERT_NE(target, 0u);
    // The position is added to each element's offset: (1, 1) plus (2, 2) gives (3, 3), and plus
    // (20, 2) gives (21, 3).
    a.SetPosition(1, 1, 0);
    a.Draw(static_cast<int32_t>(target));
    RynLockInfo lock{};
    ASSERT_TRUE(ryn_LockTexture(static_cast<int32_t>(target), &lock));
    // The pitch is in bytes and a pixel takes four, hence the division.
    auto pixel = [&](int x, int y) { return lock.pixels[y * (lock.pitch / 4) + x]; };
    // Element 0 at (3, 3), 10 x 8: grey left and top, black right and bottom.
    EXPECT_EQ(pixel(3, 6), 0xFFAAAAAAu);
    EXPECT_EQ(pixel(7, 3), 0xFFAAAAAAu);
    EXPECT_EQ(pixel(12, 6), 0xFF000000u);
    EXPECT_EQ(pixel(7, 10), 0xFF000000u);
    // Alpha 0 in the middle shows that the outline is not filled.
    EXPECT_EQ(pixel(7, 6) >> 24, 0u);
    // Element 1: the red texture at (21, 3).
    EXPECT_EQ(pixel(22, 4), 0xFFFF0000u);
    ryn_UnlockTexture(static_cast<int32_t>(target));
    EXPECT_EQ(a.GetLastDrawnFrame(), 0);
    // The library's state is given back.
    EXPECT_EQ(ryn_GetConstantColor(), 0xFFFFFFFFu);
    ryn_FreeMemoryTexture(target);
}

TEST_F(TimerTest, TheDataSetCursorsLoad) {
    // Animations load without their textures, so the list comes first to give the check below a
    // texture to find.
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    C2DAnimation arrow, busy;
    ASSERT_TRUE(arrow.Load("./scripts/default.ini", 15000));
    ASSERT_TRUE(busy.Load("./scripts/default.ini", 15001));
    EXPECT_EQ(busy.GetFrameCount(), 4);
    CPackedTexture* texture = nullptr;
    int32_t piece = -1;
    ASSERT_TRUE(busy.GetElementTexture(3, 0, texture, piece));
    EXPECT_NE(texture, nullptr);
    EXPECT_EQ(piece, 4);
    for (int32_t n : {0, 1, 2, 3, 4}) {
        C2DAnimation a;
        EXPECT_TRUE(a.Load("./scripts/default.ini", n)) << n;
    }
    C2DMotion m;
    EXPECT_TRUE(m.Load("./scripts/default.ini", 0));
}

TEST_F(TimerTest, MotionsInterpolateBetweenWaypoints) {
    TempDir::Write("m.ini",
                   "[MOTION2D1]\nCount=3\nWayPoints=0 0 0  100 50 0  100 150 9\nTimer=1\n"
                   "TimerFile=\"./m.ini\"\nAutoStart=1\n"
                   "[TIMER1]\nCount=2\nTimes=1000 2000\n"
                   "[MOTION2D2]\nCount=1\nWayPoints=7 8 9\nTimer=1\nTimerFile=./m.ini\n"
                   "[MOTION2D3]\nCount=4\nWayPoints=1 2 3 4 5\nTimer=1\nTimerFile=./m.ini\nAutoStart=1\n"
                   "[MOTION2D4]\nCount=2\nWayPoints=0 0 0 0 0 0\nTimerFile=./m.ini\n");
    // Motion 1 starts itself while loading, so the clock is set first and its time zero is 100.
    At(100);
    C2DMotion m;
    ASSERT_TRUE(m.Load("./m.ini", 1));
    ASSERT_EQ(m.GetWaypointCount(), 3u);
    Point3 p;
    // Time 600 is 500 ms in, half of the first leg. Time 1600 is halfway through the second, where
    // the depth 4.5 is cut to 4.
    ASSERT_TRUE(m.PositionAt(600, p));
    EXPECT_EQ(p, (Point3{50, 25, 0}));
    ASSERT_TRUE(m.PositionAt(1600, p));
    EXPECT_EQ(p, (Point3{100, 100, 4}));
    At(600);
    EXPECT_TRUE(m.Update());
    EXPECT_EQ(m.GetLastPosition(), (Point3{50, 25, 0}));
    // Update reports a change since its last call; the clock has not moved, so there is none.
    EXPECT_FALSE(m.Update());

    // One waypoint: always that one.
    C2DMotion one;
    ASSERT_TRUE(one.Load("./m.ini", 2));
    for (int32_t t : {0, 500, 5000}) {
        At(t);
        ASSERT_TRUE(one.PositionNow(p));
        EXPECT_EQ(p, (Point3{7, 8, 9})) << t;
    }
    // Tokens are taken in whole waypoints.
    C2DMotion partial;
    // Five numbers make one waypoint of three, and the two left over are dropped although Count
    // asks for four.
    ASSERT_TRUE(partial.Load("./m.ini", 3));
    EXPECT_EQ(partial.GetWaypointCount(), 1u);
    C2DMotion noTimer;
    EXPECT_FALSE(noTimer.Load("./m.ini", 4));
}

TEST_F(TimerTest, MotionUpdateIgnoresAChangeOfDepthAlone) {
    C2DMotion m;
    At(0);
    // Both points share x and y, so only the depth moves, from 0 to 100.
    const Point3 points[] = {{5, 5, 0}, {5, 5, 100}};
    const float keys[] = {0, 1000};
    ASSERT_TRUE(m.SetWaypoints(2, points, keys));
    m.GetTimer()->SetNumber(1);
    m.Start(true, false);
    EXPECT_TRUE(m.Update());
    At(500);
    Point3 p;
    ASSERT_TRUE(m.PositionNow(p));
    EXPECT_EQ(p.z, 50);
    // The depth has reached 50, yet Update looks at x and y only and reports no change.
    EXPECT_FALSE(m.Update());
    EXPECT_FALSE(m.SetWaypoints(0, nullptr, nullptr));
    // Even a refused call drops the earlier timer, so a pointer from GetTimer must not be kept
    // across SetWaypoints.
    EXPECT_EQ(m.GetTimer(), nullptr);

    // A waypoint at a time that does not rise is dropped.
    C2DMotion built;
    built.MakeDefault();
    EXPECT_EQ(built.GetWaypointCount(), 2u);
    // AddWaypoint returns true here as well as for the point that is taken; only the count tells
    // them apart.
    EXPECT_TRUE(built.AddWaypoint(500, Point3{1, 1, 1}));
    EXPECT_EQ(built.GetWaypointCount(), 2u);
    EXPECT_TRUE(built.AddWaypoint(1500, Point3{1, 1, 1}));
    EXPECT_EQ(built.GetWaypointCount(), 3u);
    C2DMotion copy;
    built.CopyTo(copy);
    EXPECT_EQ(copy.GetWaypointCount(), 3u);
    ASSERT_NE(copy.GetTimer(), nullptr);
    // The copy needs a timer of its own, or starting one motion would also restart the other.
    EXPECT_NE(copy.GetTimer(), built.GetTimer());
}

} // namespace
