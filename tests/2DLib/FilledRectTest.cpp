/*
 * Draws filled rectangles into the back buffer and reads pixels back, then checks the arithmetic
 * and loading of status bars. The fixture clears the buffer to green and places a 40 by 30
 * rectangle at (10, 10), so pixel positions in the tests follow from those numbers.
 */
#include <gtest/gtest.h>

#include "2DLib/FilledRect.h"
#include "2DLib/Ryn2DStatusBar.h"
#include "WidgetTestSupport.h"

namespace {

class FilledRectTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // here before the drawing calls.
        if (HasFatalFailure()) return;
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff00ff00u, 1.0f);
        rect.SetPosition(Point3{10, 10, 0});
        rect.SetSize(40, 30, 0);
    }
    CFilledRect rect;
};

} // namespace

TEST_F(FilledRectTest, FreedTextureIsNotDrawnAgain) {
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    EXPECT_EQ(rect.GetFillMode(), 0);
    EXPECT_NE(rect.GetFillTexture(0), nullptr);
    rect.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    g_TextureList.FreeAll();
    EXPECT_EQ(rect.GetFillTexture(0), nullptr);
    // Removes what the first Draw left behind, so that the pixel below can only come from drawing
    // without the texture.
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff00ff00u, 1.0f);
    rect.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    // Without its texture the rectangle is filled black.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 30, 25), 0xff000000u);
}

TEST_F(FilledRectTest, RingsAndSolidFill) {
    rect.SetFill(0xff0000ffu);
    EXPECT_EQ(rect.GetFillMode(), -1);
    // Two rings are the limit; the refused 3 leaves both in place for the drawing below.
    ASSERT_TRUE(rect.SetRingCount(2));
    EXPECT_FALSE(rect.SetRingCount(3));
    rect.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 30, 25), 0xff0000ffu);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 10, 20), 0xffaaaaaau); // ring 0 left: grey
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 50, 20), 0xff000000u); // ring 0 right: black
    // Ring 1 lies one pixel inside ring 0: 11 instead of 10 on the left, 49 instead of 50 on the
    // right.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 11, 20), 0xffffffffu); // ring 1: white
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 49, 20), 0xffffffffu);
}

TEST_F(FilledRectTest, TransparentEdgeIsNotDrawn) {
    rect.SetFill(0xff0000ffu);
    rect.SetRing0Colors(0x2120); // left edge index 0
    rect.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    // Colour index 0, the lowest hex digit, leaves the left edge unpainted, so the blue fill shows
    // through.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 10, 20), 0xff0000ffu);
    EXPECT_FALSE(rect.IsEnabled());
    EXPECT_FALSE(rect.Load("x.ini", 0));
}

TEST_F(FilledRectTest, StatusBarFillsItsShareOfTheRange) {
    CRyn2DStatusBar bar;
    bar.SetSize(200, 10, 0);
    ASSERT_TRUE(bar.SetType(kBarHorizontal));
    ASSERT_TRUE(bar.SetRange(0, 100));
    ASSERT_TRUE(bar.SetValue(25));
    // 25 of 100 over a width of 200 gives 50.
    EXPECT_EQ(bar.GetFillSize().x, 50);
    // A value outside the range is refused and the old one stays.
    EXPECT_FALSE(bar.SetValue(101));
    EXPECT_EQ(bar.GetValue(), 25);
    EXPECT_FALSE(bar.SetRange(5, 4));
    bar.SetType(kBarVertical);
    // A vertical bar fills from the bottom: 25% of 10 is cut to 2, so the fill starts at 10 - 2 =
    // 8.
    EXPECT_EQ(bar.GetFillOrigin().y, 10 - 2);
    EXPECT_EQ(bar.GetFillSize().y, 2);
    // Narrowing the range pulls the value in.
    bar.SetRange(30, 40);
    EXPECT_EQ(bar.GetValue(), 30);
}

TEST_F(FilledRectTest, StatusBarLoadsItsSection) {
    WriteFile("scripts/bar.ini",
              "[STATUSBAR3]\nSize=200 12\nPos=4 5\nType=horizontalleft\nRange=10 60\nColor1=0xff112233\n"
              "[STATUSBAR4]\nSize=200 12\nAnimID0=4711\n");
    CRyn2DStatusBar bar;
    ASSERT_TRUE(bar.Load("./scripts/bar.ini", 3));
    EXPECT_EQ(bar.GetType(), kBarHorizontalLeft);
    // Without a value in the section, the bar starts at the lower end of its range.
    EXPECT_EQ(bar.GetValue(), 10);
    EXPECT_EQ(bar.GetStateColor(1), 0xff112233u);
    EXPECT_EQ(bar.GetStateColor(0), 2u);
    EXPECT_EQ(bar.GetOffsetX(), 4);
    bar.SetValue(35);
    bar.SetState(kStateNormal);
    bar.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    EXPECT_FALSE(bar.Load("./scripts/bar.ini", 4));
}
