/*
 * Tests the scrollbar from its layout and input to the pixels it draws. The fixture loads pictures
 * and settings, activates a screen and sets the bar up on it; the tests then scroll by wheel,
 * track click, thumb or direct call and compare the position and the thumb's place. Positions run
 * from 0 to the content height less the page, here 300 - 100 = 200.
 */
#include <gtest/gtest.h>

#include "2DLib/Q9Scrollbar.h"
#include "WidgetTestSupport.h"

namespace {

// A bar of 100 pixels beside a 300-pixel list scrolled in 20-pixel lines; arrows and thumb
// are 16 pixels high, so the track is 68 and the thumb travels 52.
class Q9ScrollbarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A failed assertion in the base SetUp leaves only that function, so it has to be noticed
        // here before anything is loaded.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
        ASSERT_TRUE(bar.Load("./scripts/default.ini", 0));
        screen.SetSize(800, 600, 1);
        screen.SetPosition(Point3{0, 0, 800});
        screen.Activate();
        bar.Setup(RECT{100, 50, 116, 150}, 300, 20, nullptr);
    }
    void TearDown() override {
        // The bar leaves the screen while both still exist and before the screen is deactivated.
        bar.RemoveFromScreen();
        screen.Deactivate();
        WidgetTest::TearDown();
    }
    // The mouse enters first, then the left button is released at x 105, inside the bar's columns
    // 100 to 115. The event goes straight to the bar, so even a y over an arrow counts as a click
    // on the track.
    void ClickTrack(int32_t y) {
        bar.MouseEnter(0);
        bar.OnMouseEvent(POINT{105, y}, kMouseLeftUp);
    }

    TestScreen screen;
    CQ9Scrollbar bar;
};

} // namespace

TEST_F(Q9ScrollbarTest, SetupLaysOutPageTrackAndParts) {
    EXPECT_EQ(bar.GetPage(), 100);
    // The page of 100 pixels holds five lines of 20.
    EXPECT_EQ(bar.GetPageInSteps(), 5);
    EXPECT_EQ(bar.GetTrack(), 68);
    EXPECT_TRUE(bar.IsScrollable());
    EXPECT_EQ(bar.GetX(), 100);
    EXPECT_EQ(bar.GetY(), 50);
    EXPECT_EQ(bar.GetHeight(), 100);
    // The thumb rests right below the up arrow, 50 + 16 = 66, and the down arrow ends with the
    // bar, 150 - 16 = 134.
    EXPECT_EQ(bar.GetThumb().GetY(), 66);
    EXPECT_EQ(bar.GetUpButton().GetY(), 50);
    EXPECT_EQ(bar.GetDownButton().GetY(), 134);
    // Setup again does not add the parts twice.
    const int32_t children = screen.GetChildCount();
    bar.Setup(RECT{100, 50, 116, 150}, 300, 20, nullptr);
    EXPECT_EQ(screen.GetChildCount(), children);
    EXPECT_EQ(children, 4);
}

TEST_F(Q9ScrollbarTest, WheelThenTrackClicksPageDownToTheEnd) {
    screen.SetMousePos(POINT{105, 60});
    // Two notches down move two lines, 2 * 20 = 40. The click below the thumb adds a page, giving
    // 140; the next would reach 240 and stops at 200.
    screen.OnMouseWheel(0, -2 * WHEEL_DELTA);
    EXPECT_EQ(bar.GetPositionValue(), 40);
    ClickTrack(140);
    EXPECT_EQ(bar.GetPositionValue(), 140);
    ClickTrack(149);
    EXPECT_EQ(bar.GetPositionValue(), 200);
    EXPECT_EQ(bar.GetThumb().GetY(), 50 + 16 + 52);
    ClickTrack(149);
    EXPECT_EQ(bar.GetPositionValue(), 200);
    // A click above the thumb pages back; one on the thumb changes nothing.
    ClickTrack(55);
    EXPECT_EQ(bar.GetPositionValue(), 100);
    // At position 100 the thumb has moved half its travel, to 66 + 26 = 92, so this click at 94
    // hits it.
    ClickTrack(bar.GetThumb().GetY() + 2);
    EXPECT_EQ(bar.GetPositionValue(), 100);
    // The wheel outside the bar's rectangle does nothing.
    screen.SetMousePos(POINT{300, 60});
    screen.OnMouseWheel(0, WHEEL_DELTA);
    EXPECT_EQ(bar.GetPositionValue(), 100);
}

TEST_F(Q9ScrollbarTest, PositionAndContentChangesAreBounded) {
    struct Case {
        int32_t set;
        int32_t expected;
    };
    for (const Case c : {Case{-5, 0}, Case{1000, 200}, Case{70, 70}}) {
        bar.SetPosition(c.set);
        EXPECT_EQ(bar.GetPositionValue(), c.expected) << c.set;
    }
    bar.SetPosition(100);
    // The limit falls to 120 - 100 = 20 and pulls the position down with it. Content shorter than
    // the page leaves only position 0.
    bar.SetContentHeight(120);
    EXPECT_EQ(bar.GetPositionValue(), 20);
    bar.SetContentHeight(50);
    EXPECT_EQ(bar.GetPositionValue(), 0);
    EXPECT_FALSE(bar.IsScrollable());
}

TEST_F(Q9ScrollbarTest, PollReportsEachChangeOnce) {
    int32_t p = -1;
    // The position is written even when the answer is false, so p changes from -1 to 0.
    EXPECT_FALSE(bar.PollPosition(p));
    EXPECT_EQ(p, 0);
    bar.ScrollDown(20);
    EXPECT_TRUE(bar.PollPosition(p));
    EXPECT_EQ(p, 20);
    EXPECT_FALSE(bar.PollPosition(p));
    // Direct scrolling is not rounded to whole lines: 20 - 5 = 15.
    bar.ScrollUp(5);
    EXPECT_TRUE(bar.PollPosition(p));
    EXPECT_EQ(p, 15);
}

TEST_F(Q9ScrollbarTest, ShortContentDoesNotScroll) {
    // Content of 80 fits in the page of 100, so every way of scrolling must leave the position at
    // 0 and the thumb at its top.
    bar.Setup(RECT{100, 50, 116, 150}, 80, 20, nullptr);
    EXPECT_FALSE(bar.IsScrollable());
    bar.ScrollDown(20);
    ClickTrack(149);
    screen.SetMousePos(POINT{105, 60});
    screen.OnMouseWheel(0, -WHEEL_DELTA);
    EXPECT_EQ(bar.GetPositionValue(), 0);
    EXPECT_EQ(bar.GetThumb().GetY(), 66);
}

TEST_F(Q9ScrollbarTest, DraggedThumbSetsThePosition) {
    CScrollButton& thumb = bar.GetThumb();
    // The qualified call uses CDrawable's own SetPosition. Moving the thumb 26 of its 52 pixels is
    // half the travel, so Update must turn it into half of 200, but only while the thumb is
    // captured.
    thumb.CDrawable::SetPosition(thumb.GetX(), 66 + 26, 0);
    thumb.SetCaptured(true);
    bar.Update();
    EXPECT_EQ(bar.GetPositionValue(), 100);
    thumb.SetCaptured(false);
    EXPECT_FALSE(bar.IsBusy());
}

TEST_F(Q9ScrollbarTest, DrawsTrackAndSurvivesAFreedPicture) {
    ryn_ResetClipper();
    ryn_AddClipRect_4i(0, 0, 800, 600);
    bar.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    g_TextureList.FreeAll();
    bar.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    // There is no value to compare: reaching this point without a crash after the pictures were
    // freed is the result.
    SUCCEED();
}

// The track is a picture of the bar's own width repeated down to the down arrow: nothing of it
// lands beside the bar, over the list or text it scrolls.
TEST_F(Q9ScrollbarTest, TheTrackStaysWithinTheBarsColumn) {
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    // A solid fill in one known colour, with clipping off, lets any pixel that differs later count
    // as drawn.
    ryn_SetConstantColor(0xff00ff00u);
    ryn_FillSolidRect(0, 0, 800, 600);
    ryn_ResetClipper();
    // The clip rectangle covers the whole screen, so the clipper cannot hide pixels drawn beside
    // the bar.
    ryn_AddClipRect_4i(0, 0, 800, 600);
    bar.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    int32_t beside = 0, inside = 0;
    for (int32_t y = 40; y < 160; ++y)
        for (int32_t x = 0; x < 300; ++x) {
            const bool drawn = Pixel(RYN_BACK_BUFFER, x, y) != 0xff00ff00u;
            // The down arrow's rows are left out: the bar's own Draw must not touch them, and a
            // pixel there counts as beside.
            const bool inBar = x >= 100 && x < 116 && y >= 50 && y < 150 - bar.GetDownButton().GetHeight();
            if (drawn && !inBar) ++beside;
            if (drawn && inBar) ++inside;
        }
    EXPECT_EQ(beside, 0);
    // Every pixel of the column down to the arrow must be covered: 16 * (100 - 16) = 1344.
    EXPECT_EQ(inside, 16 * (100 - bar.GetDownButton().GetHeight()));
}

TEST(Q9ScrollbarLoad, EmptyFilesOrUnknownPictureFails) {
    TempDir dir;
    // The second argument of Load picks the section: 1 reads the one with an empty Files entry, 2
    // the one naming a picture that is not known.
    TempDir::Write("bar.ini", "[Q9SCROLLBAR1]\nFiles=\n[Q9SCROLLBAR2]\nBackgroundTexID=4711\n");
    // This test has no fixture to empty the cache, so it does so itself, before loading and again
    // at the end, so that bar.ini is not remembered.
    g_IniCache.Clear();
    CQ9Scrollbar bar;
    EXPECT_FALSE(bar.Load("bar.ini", 1));
    EXPECT_FALSE(bar.Load("bar.ini", 2));
    g_IniCache.Clear();
}
