/*
 * Tests how the slider converts between hot spot position and value, and how releases, drags,
 * arrow keys and drawing act on it. SetUp writes an ini file and loads its first section, then
 * sets a range of 0 to 10, so value v puts the hot spot centre at x = 5 + 10 * v. Most expected
 * positions follow from that formula. The fade test also fixes the frame delta, since drawing is
 * what advances the fade.
 */
#include <gtest/gtest.h>

#include "2DLib/QuorlenSlider.h"
#include "WidgetTestSupport.h"

namespace {

// A slider 110 wide with a hot spot 10 wide: b = 5 and the track W - 2b is 100 pixels.
const char kSliderIni[] = "[Button1]\nNeutral=1\nPressed=2\nHover=3\nDisable=4\nMotion=0\nSize=10 20\n"
                          "[Slider1]\nLeftBG=1\nRightBG=1\nHotspot=1\nHotspotFile=\"./scripts/s.ini\"\n"
                          "Text=left\nTextType=normal\nFontID=1\nSize=110 20\nActiveArea=50 0 60 20\n"
                          "[Slider2]\nLeftBG=1\nRightBG=1\nHotspot=1\nHotspotFile=./scripts/s.ini\n"
                          "Text=Right\nTextType=PERCENT\nSize=110 20\n"
                          "[Slider3]\nLeftBG=4711\nHotspot=1\nHotspotFile=./scripts/s.ini\nSize=110 20\n";

class QuorlenSliderTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        WriteFile("scripts/s.ini", kSliderIni);
        ASSERT_TRUE(slider.Load("./scripts/s.ini", 1));
        // The ends are given in reverse; GetRange later reports them in order as 0 and 10.
        slider.SetRange(10, 0);
    }
    void Release(int32_t x) { slider.OnMouseEvent(POINT{x, 10}, kMouseLeftUp); }

    CQuorlenSlider slider;
};

} // namespace

TEST_F(QuorlenSliderTest, LoadReadsTheSection) {
    EXPECT_TRUE(slider.IsVisible());
    EXPECT_EQ(slider.GetID(), 1);
    EXPECT_EQ(slider.GetWidth(), 110);
    EXPECT_EQ(slider.GetTextSide(), 1);
    EXPECT_EQ(slider.GetTextType(), 1);
    EXPECT_EQ(slider.GetLeftTextColor() >> 24, 0xffu);
    EXPECT_EQ(slider.GetRightTextColor() >> 24, 0u);
    // ActiveArea runs from x = 50 to x = 60, which makes it 10 wide.
    EXPECT_EQ(slider.GetActiveWidth(), 10);
    int32_t lo = 0, hi = 0;
    slider.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    CQuorlenSlider percent;
    // This section spells its keywords as Right and PERCENT where the first uses lower case, so
    // both spellings must be understood.
    percent.Load("./scripts/s.ini", 2);
    EXPECT_EQ(percent.GetTextSide(), 2);
    EXPECT_EQ(percent.GetTextType(), 2);
    CQuorlenSlider broken;
    // An unknown background picture does not make Load fail; the slider is just left invisible.
    EXPECT_TRUE(broken.Load("./scripts/s.ini", 3));
    EXPECT_FALSE(broken.IsVisible());
}

TEST_F(QuorlenSliderTest, StoredValueTruncatesWhileGetValueRounds) {
    // Centre 50 is (50 - 5) / 100 of the track, or 4.5 in a range of 10: stored as 4, reported as
    // 5.
    slider.MoveHotspot(50.0f, -1.0f, -1.0f);
    EXPECT_EQ(slider.GetStoredValue(), 4);
    EXPECT_EQ(slider.GetValue(), 5);
    EXPECT_STREQ(slider.GetValueText(), "5");
}

TEST_F(QuorlenSliderTest, SetValueClampsToTheEnds) {
    struct Case {
        int32_t set;
        float x;
        int32_t value;
    };
    // Values 15 and -3 stop at the track ends, 105 and 5, while 5 lands at 5 + 50 = 55.
    for (const Case c : {Case{15, 105.0f, 10}, Case{-3, 5.0f, 0}, Case{5, 55.0f, 5}}) {
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.GetHotspotX(), c.x) << c.set;
        EXPECT_EQ(slider.GetValue(), c.value) << c.set;
    }
}

TEST_F(QuorlenSliderTest, ReleaseBesideTheHotspotStepsByOne) {
    slider.SetValue(5); // hot spot centre at 55, covering 50 to 59
    // The step to 6 moves the centre to 65, so 20 lies to its left and steps back to 5. The
    // release at 55 then hits the hot spot itself and changes nothing.
    Release(80);
    EXPECT_EQ(slider.GetValue(), 6);
    Release(20);
    EXPECT_EQ(slider.GetValue(), 5);
    Release(55);
    EXPECT_EQ(slider.GetValue(), 5);
}

TEST_F(QuorlenSliderTest, DragFollowsThePointerWithinTheTrack) {
    slider.SetValue(5);
    slider.OnMouseEvent(POINT{55, 10}, kMouseLeftDown);
    EXPECT_TRUE(slider.IsDragging());
    // During a drag, further left-down events act as pointer moves. 300 is held at the track end
    // 105, and -40 at the other end.
    slider.OnMouseEvent(POINT{300, 10}, kMouseLeftDown);
    EXPECT_FLOAT_EQ(slider.GetHotspotX(), 105.0f);
    EXPECT_EQ(slider.GetValue(), 10);
    slider.OnMouseEvent(POINT{-40, 10}, kMouseLeftDown);
    EXPECT_EQ(slider.GetValue(), 0);
    slider.OnMouseEvent(POINT{-40, 10}, kMouseLeftUp);
    EXPECT_FALSE(slider.IsDragging());
    // A press off the hot spot starts no drag.
    slider.OnMouseEvent(POINT{90, 10}, kMouseLeftDown);
    EXPECT_FALSE(slider.IsDragging());
}

TEST_F(QuorlenSliderTest, ArrowKeysStep) {
    slider.SetValue(5);
    Press(slider, VK_LEFT);
    EXPECT_EQ(slider.GetValue(), 4);
    Press(slider, VK_RIGHT);
    Press(slider, VK_RIGHT);
    EXPECT_EQ(slider.GetValue(), 6);
}

TEST_F(QuorlenSliderTest, TextFadesAcrossTheActiveArea) {
    g_FrameClock.frameDelta = 10;
    // 80 is right of the active area, which calls for the left text. That text is already fully
    // opaque, so a single draw ends the fade.
    slider.MoveHotspot(80.0f, -1.0f, -1.0f);
    EXPECT_EQ(slider.GetFadeDirection(), 1);
    slider.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    EXPECT_EQ(slider.GetFadeDirection(), 0);
    EXPECT_EQ(slider.GetLeftTextColor() >> 24, 0xffu);
    EXPECT_EQ(slider.GetRightTextColor() >> 24, 0u);

    slider.MoveHotspot(20.0f, -1.0f, -1.0f);
    EXPECT_EQ(slider.GetFadeDirection(), 2);
    slider.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    // One draw at a frame delta of 10 moves the alpha by 20: 255 - 20 = 235 on the left, 0 + 20 on
    // the right.
    EXPECT_EQ(slider.GetLeftTextColor() >> 24, 235u);
    EXPECT_EQ(slider.GetRightTextColor() >> 24, 20u);
    // A full fade takes 13 steps of 20 to cover 255, so the limit of 20 draws is enough and only
    // guards against a fade that never ends.
    for (int32_t i = 0; i < 20 && slider.GetFadeDirection() != 0; ++i)
        slider.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    EXPECT_EQ(slider.GetFadeDirection(), 0);
    EXPECT_EQ(slider.GetLeftTextColor() >> 24, 0u);
    EXPECT_EQ(slider.GetRightTextColor() >> 24, 0xffu);
    // The text colour's RGB is taken over, the alpha kept.
    EXPECT_EQ(slider.GetRightTextColor() & 0xffffffu, 0xaaaaaau);
}

TEST_F(QuorlenSliderTest, PercentAndStringTexts) {
    CQuorlenSlider percent;
    percent.Load("./scripts/s.ini", 2);
    percent.SetRange(20, 120);
    percent.SetValue(70);
    EXPECT_EQ(percent.GetValue(), 70);
    // The text shows the value itself with a percent sign, not its share of the range, which would
    // be 50 for 70 between 20 and 120.
    EXPECT_STREQ(percent.GetValueText(), " 70 %");
    // A range of zero width has no meaningful position, and the text comes out empty.
    percent.SetRange(5, 5);
    EXPECT_STREQ(percent.GetValueText(), "");
}
