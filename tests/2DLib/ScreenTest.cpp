/*
 * Drives screens through direct mouse, key, wheel and frame calls and checks which child ends up
 * hovered, focused, dragged, scrolled or explained by a tooltip. The recording children and screen
 * keep what reached them, so the checks cover both the screen's own indices and the events
 * delivered. Those indices are places in the child list, so they have to shift when a child is
 * inserted, removed or moved. Interaction tests move the mouse before they press, because the move
 * sets the hovered child. Tooltip tests first write the text file and give a child a text number,
 * then either step frames past the delay or call ShowTooltip directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenTestSupport.h"
#include "WidgetTestSupport.h"

namespace {

// A wheel target whose scroll area is separate from its own 10 x 10 box. The screen asks for the
// area through GetWheelRect, so a test can place the pointer far outside the drawable and still
// expect notches here.
class WheelBar : public TestDrawable, public IWheelTarget {
public:
    WheelBar() : TestDrawable(0, 0, 10, 10) {}
    void GetWheelRect(RECT& rect) override { rect = area; }
    void ScrollByNotches(int32_t notches) override { scrolled.push_back(notches); }
    RECT area{0, 0, 800, 600};
    std::vector<int32_t> scrolled;
};

class ScreenTest : public WidgetTest {
protected:
    // A full-display screen at (0, 0) with two children side by side, active; the data set's
    // fonts loaded for the tooltips.
    void SetUp() override {
        WidgetTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built environment.
        if (HasFatalFailure()) return;
        screen.SetSize(800, 600, 1);
        screen.SetPosition(Point3{0, 0, 800});
        // With 50 x 50 children, a covers x 100 to 149 and b x 300 to 349, both at y 100 to 149.
        // The tests rely on this: (120, 120) hits a, (320, 120) hits b and (5, 5) hits neither.
        screen.AddChild(&a, 100, 100, 0);
        screen.AddChild(&b, 300, 100, 0);
        screen.Activate();
    }
    void TearDown() override {
        screen.Deactivate();
        WidgetTest::TearDown();
    }
    // Pacing makes every frame exactly 20 ms on the manual clock.
    void Frame() { g_ScreenList.Frame(); }

    TestScreen screen;
    TestDrawable a{0, 0, 50, 50};
    TestDrawable b{0, 0, 50, 50};
};

} // namespace

TEST_F(ScreenSystemTest, LoadCentresAndReadsTooltipLook) {
    TempDir::Write("s.ini",
                   "[SCREEN3]\nSize=600 400\nTTPos=900 10\nTTLayout=0x11\nTTDelay=500\nBGThemes=\"B C\"\n"
                   "[SCREEN4]\nSize=800 600\nTTPos=20 30\n[SCREEN0]\nSize=nonsense\n");
    CScreen s;
    EXPECT_TRUE(s.Load("s.ini", 3));
    EXPECT_EQ(s.GetWidth(), 600);
    // Centred on the 800 x 600 display: (800 - 600) / 2 = 100 across and (600 - 400) / 2 = 100
    // down.
    EXPECT_EQ(s.GetX(), 100);
    EXPECT_EQ(s.GetY(), 100);
    EXPECT_EQ(s.GetZ(), 800);
    EXPECT_EQ(s.GetID(), 3);
    // The x of 900 alone is out of range, yet the whole point is dropped: the valid y of 10 is not
    // kept either.
    EXPECT_EQ(s.GetTTPos(), (Point3{0, 0, 0})); // larger than the screen: ignored
    EXPECT_EQ(s.GetTTLayout(), 0x11u);
    EXPECT_EQ(s.GetTTDelay(), 500);
    // The section sets no background colour, so this is the default.
    EXPECT_EQ(s.GetTTBgColour(), 0xc8ffffffu);
    EXPECT_STREQ(s.GetIniFile(), "s.ini");

    // The same object is loaded again, so values of the first section must give way: a full-size
    // screen centres at 0, and this time the tooltip position fits.
    EXPECT_TRUE(s.Load("s.ini", 4));
    EXPECT_EQ(s.GetX(), 0);
    EXPECT_EQ(s.GetY(), 0);
    EXPECT_EQ(s.GetTTPos(), (Point3{20, 30, 0}));

    // A negative number ends as ID 0. The size in [SCREEN0] cannot be read, which gives a 1 x 1
    // screen while Load still reports success.
    EXPECT_TRUE(s.Load("s.ini", -1));
    EXPECT_EQ(s.GetID(), 0);
    EXPECT_EQ(s.GetWidth(), 1);
    EXPECT_EQ(s.GetHeight(), 1);
}

TEST_F(ScreenTest, RemovingAndInsertingKeepIndicesOnTheirChildren) {
    TestDrawable c(0, 0, 10, 10);
    // b moves down from index 1 to index 0, which the tooltip index below depends on.
    screen.RemoveChild(&a);
    EXPECT_EQ(screen.GetChildCount(), 1);
    EXPECT_EQ(screen.GetChild(0), &b);
    EXPECT_EQ(screen.FindChild(&a), -1);

    TempDir::Write("scripts/texts.ini", "[STRINGS]\n1=Tip\n");
    b.SetTooltipId(-1, 1);
    g_MousePos = POINT{310, 110};
    screen.OnMouseMove(0, 310, 110);
    // The result does not tell whether a tooltip came up: ShowTooltip returns false here although
    // b's tooltip is now the current one, as the next check shows.
    EXPECT_TRUE(screen.ShowTooltip(true) == false);
    EXPECT_EQ(screen.GetTooltipIndex(), 0);
    // Inserting in front pushes b from 0 to 1. The tooltip and hover indices must move along, or
    // they would point at c.
    screen.InsertChildAt(0, &c, Point3{700, 500, 0});
    EXPECT_EQ(screen.GetTooltipIndex(), 1);
    EXPECT_EQ(screen.GetHoverChild(), 1);
    EXPECT_EQ(screen.GetChild(1), &b);
    // Removing a child that is not there changes nothing.
    screen.RemoveChild(&a);
    EXPECT_EQ(screen.GetChildCount(), 2);
}

TEST_F(ScreenTest, HoverFollowsMouseAndSkipsDisabledChildren) {
    screen.OnMouseMove(0, 120, 120);
    EXPECT_EQ(screen.GetHoverChild(), 0);
    EXPECT_TRUE(a.IsMouseOver());
    EXPECT_EQ(a.GetState(), kStateHover);
    // The child sees the point relative to its entry.
    EXPECT_EQ(a.points.back().x, 20);
    screen.OnMouseMove(0, 320, 120);
    EXPECT_EQ(screen.GetHoverChild(), 1);
    EXPECT_FALSE(a.IsMouseOver());
    EXPECT_EQ(a.GetState(), kStateNormal);
    // Update takes no position, so the global pointer is set to the same point before hover is
    // worked out again.
    g_MousePos = POINT{320, 120};
    b.Enable(false);
    EXPECT_TRUE(screen.IsMouseDirty());
    // No mouse event follows the disabling: the dirty mark makes Update drop the hover by itself.
    screen.Update();
    EXPECT_EQ(screen.ChildAtPoint(POINT{320, 120}), -1);
    EXPECT_EQ(screen.GetHoverChild(), -1);
    // The screen gets its own events in display coordinates.
    EXPECT_EQ(screen.ownPoints.back().x, 320);
}

TEST_F(ScreenTest, PressFocusesAndEmptySpaceDropsFocus) {
    screen.OnMouseMove(0, 120, 120);
    screen.OnLButtonDown(MK_LBUTTON, 120, 120);
    EXPECT_EQ(screen.GetFocusChild(), &a);
    EXPECT_TRUE(a.HasFocus());
    EXPECT_EQ(a.GetState(), kStatePressed);
    EXPECT_EQ(a.GetButtons(), 1u);
    screen.OnLButtonUp(0, 120, 120);
    EXPECT_EQ(a.GetButtons(), 0u);
    EXPECT_EQ(a.events.back(), kMouseLeftUp);
    // Releasing the button does not end the focus, so the key still reaches a.
    screen.OnKey('X', 1, 0);
    EXPECT_EQ(a.keys.size(), 1u);

    screen.OnMouseMove(0, 5, 5);
    screen.OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(screen.GetFocusChild(), nullptr);
    EXPECT_FALSE(a.HasFocus());
    screen.OnLButtonUp(0, 5, 5);
    screen.OnKey('Y', 1, 0);
    // The count stays at 1 because 'Y' was sent after the press on empty space had cleared the
    // focus.
    EXPECT_EQ(a.keys.size(), 1u);
    EXPECT_EQ(screen.ownEvents.back(), kMouseLeftUp);
}

TEST_F(ScreenTest, HeldButtonKeepsHoverButLosesLook) {
    screen.OnMouseMove(0, 120, 120);
    screen.OnLButtonDown(MK_LBUTTON, 120, 120);
    // While the button is down the hover index stays with the pressed child. Only the mouse-over
    // look follows the pointer, and b must not take it although the pointer is on it.
    screen.OnMouseMove(MK_LBUTTON, 320, 120);
    EXPECT_EQ(screen.GetHoverChild(), 0);
    EXPECT_FALSE(a.IsMouseOver());
    EXPECT_FALSE(b.IsMouseOver());
    screen.OnMouseMove(MK_LBUTTON, 121, 120);
    EXPECT_TRUE(a.IsMouseOver());
    screen.OnLButtonUp(0, 121, 120);
    EXPECT_EQ(a.GetState(), kStateHover);
}

TEST_F(ScreenTest, DragStartsBeyondThresholdAndMovesChild) {
    a.SetDraggable(true);
    screen.OnMouseMove(0, 120, 120);
    screen.OnLButtonDown(MK_LBUTTON, 120, 120);
    // Exactly 10 pixels on both axes is not yet a drag, though the diagonal is about 14: each axis
    // is compared by itself. The next move, 11 pixels in x, starts it.
    screen.OnMouseMove(MK_LBUTTON, 130, 110);
    EXPECT_EQ(screen.GetDragIndex(), -1);
    screen.OnMouseMove(MK_LBUTTON, 131, 120);
    EXPECT_EQ(screen.GetDragIndex(), 0);
    EXPECT_TRUE(a.IsCaptured());
    // The child keeps its place under the pointer: moved by the mouse's way since the press.
    EXPECT_EQ(a.GetX(), 11);
    EXPECT_EQ(a.GetY(), 0);
    screen.OnMouseMove(MK_LBUTTON, 150, 140);
    // The distance counts from the press and is not summed per move: 150 - 120 = 30 and 140 - 120
    // = 20.
    EXPECT_EQ(a.GetX(), 30);
    EXPECT_EQ(a.GetY(), 20);
    screen.OnLButtonUp(0, 150, 140);
    EXPECT_EQ(screen.GetDragIndex(), -1);
    EXPECT_FALSE(a.IsCaptured());
    EXPECT_FALSE(screen.IsDragging());

    // A child that is not draggable never drags.
    screen.OnMouseMove(0, 320, 120);
    screen.OnLButtonDown(MK_LBUTTON, 320, 120);
    // 25 pixels is well past the threshold, so it is the missing draggable flag that prevents the
    // drag.
    screen.OnMouseMove(MK_LBUTTON, 345, 120);
    EXPECT_EQ(screen.GetDragIndex(), -1);
    EXPECT_EQ(b.GetX(), 0);
    screen.OnLButtonUp(0, 345, 120);
}

TEST_F(ScreenTest, WheelNotchesGoToTheLastTargetUnderTheMouse) {
    WheelBar first, second;
    second.area = RECT{0, 0, 100, 100};
    screen.AddChild(&first, 0, 0, 0);
    screen.AddChild(&second, 0, 0, 0);
    // Both areas contain (50, 50). The target added later wins there, so the order of these calls
    // decides the expected receiver.
    screen.AddWheelTarget(&first);
    screen.AddWheelTarget(&second);
    screen.AddWheelTarget(&a); // not a wheel target: refused
    screen.OnMouseMove(0, 50, 50);
    // A notch is 120 units. Half a notch scrolls nothing but is kept, so the second 60 completes
    // one; -240 then gives -2 in a single call.
    screen.OnMouseWheel(0, 60);
    EXPECT_TRUE(second.scrolled.empty());
    screen.OnMouseWheel(0, 60);
    EXPECT_EQ(second.scrolled, std::vector<int32_t>{1});
    screen.OnMouseWheel(0, -240);
    EXPECT_EQ(second.scrolled.back(), -2);
    screen.OnMouseMove(0, 500, 500);
    screen.OnMouseWheel(0, 120);
    EXPECT_EQ(first.scrolled, std::vector<int32_t>{1});
    // A hidden target is passed over, and the notch falls to the earlier one whose area also holds
    // the pointer.
    second.SetVisible(false);
    screen.OnMouseMove(0, 50, 50);
    screen.OnMouseWheel(0, 120);
    EXPECT_EQ(first.scrolled.size(), 2u);
    // Removing the child also ends its role as wheel target. With second still hidden, the next
    // notch reaches nobody.
    screen.RemoveChild(&first);
    screen.OnMouseWheel(0, 120);
    EXPECT_EQ(first.scrolled.size(), 2u);
    // The screen keeps the child's address and outlives this local, so the child is taken out
    // before it is destroyed.
    screen.RemoveChild(&second);
}

TEST_F(ScreenTest, TooltipAppearsAfterDelayAndInputHidesIt) {
    TempDir::Write("scripts/texts.ini", "[STRINGS]\n20001=Open the map\n");
    a.SetTooltipId(-1, 20001);
    g_MousePos = POINT{120, 120};
    screen.OnMouseMove(0, 120, 120);
    EXPECT_EQ(screen.GetTooltipCountdown(), 250);
    // Twelve frames make 240 ms, still short of the 250 ms delay.
    for (int32_t i = 0; i < 12; ++i) {
        Frame();
        EXPECT_FALSE(screen.IsTooltipShown()) << i;
    }
    Frame(); // 13 frames of 20 ms: 260 ms
    EXPECT_TRUE(screen.IsTooltipShown());
    EXPECT_STREQ(screen.GetTooltipString(), "Open the map");
    RECT r;
    screen.GetTooltipRect(r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.bottom, 120); // above the pointer
    EXPECT_GT(r.right - r.left, 4);

    // The drawn box: the border in black at its corner.
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, r.left, r.top) & 0xffffff, 0u);

    screen.OnKey('A', 1, 0);
    Frame();
    EXPECT_FALSE(screen.IsTooltipShown());
    // A key stops the delay: resting does not bring it back until the mouse moves.
    for (int32_t i = 0; i < 20; ++i)
        Frame();
    EXPECT_FALSE(screen.IsTooltipShown());
    // One pixel of movement is enough to start the delay afresh.
    screen.OnMouseMove(0, 121, 120);
    for (int32_t i = 0; i < 13; ++i)
        Frame();
    EXPECT_TRUE(screen.IsTooltipShown());
    // A held button keeps it away.
    screen.OnLButtonDown(MK_LBUTTON, 121, 120);
    screen.OnLButtonUp(0, 121, 120);
    // The second press is left held, and 30 frames are 600 ms, more than twice the delay.
    screen.OnLButtonDown(MK_LBUTTON, 121, 120);
    for (int32_t i = 0; i < 30; ++i)
        Frame();
    EXPECT_FALSE(screen.IsTooltipShown());
}

// A greyed child says why it is greyed when it has a text for that state; without one the
// pointer rests on nothing, as for a click.
TEST_F(ScreenTest, AGreyedChildShowsTheTooltipOfItsGreyedState) {
    TempDir::Write("scripts/texts.ini",
                   "[STRINGS]\n20002=Shut: only the mayor opens it\n20003=Open the gate\n");
    // State -1 gives the general text. It does not stand in for a missing greyed text: the third
    // case expects no tooltip although this one is set.
    b.SetTooltipId(-1, 20003);
    b.SetTooltipId(kStateDisabled, 20002);
    struct Case {
        bool enabled;
        bool greyedText;
        const char* shown; // null: no tooltip
    };
    const Case cases[] = {{true, true, "Open the gate"},
                          {false, true, "Shut: only the mayor opens it"},
                          {false, false, nullptr}};
    int32_t x = 320;
    for (const Case& c : cases) {
        b.Enable(c.enabled);
        b.SetTooltipId(kStateDisabled, c.greyedText ? 20002 : -1);
        // Each case moves the pointer by one pixel, to 321, 322 and 323, so that the delay starts
        // again. The 14 frames below are 280 ms.
        g_MousePos = POINT{++x, 120};
        screen.OnMouseMove(0, x, 120);
        for (int32_t i = 0; i < 14; ++i)
            Frame();
        ASSERT_EQ(screen.IsTooltipShown(), c.shown != nullptr) << c.enabled << c.greyedText;
        if (c.shown) {
            EXPECT_STREQ(screen.GetTooltipString(), c.shown);
        }
        // A click still passes a greyed child by.
        EXPECT_EQ(screen.ChildAtPoint(POINT{x, 120}), c.enabled ? 1 : -1);
    }
}

TEST_F(ScreenTest, TooltipMeasuresAndDrawsInItsOwnFont) {
    TempDir::Write("scripts/texts.ini", "[STRINGS]\n20001=Open the map of the Baltic\n");
    a.SetTooltipId(-1, 20001);
    screen.OnMouseMove(0, 120, 120);
    int32_t widths[kFontCount] = {};
    for (int32_t font = 0; font < kFontCount; ++font) {
        screen.SetTTFont(font);
        EXPECT_FALSE(screen.ShowTooltip(true));
        ASSERT_TRUE(screen.IsTooltipShown());
        RECT r;
        screen.GetTooltipRect(r);
        const CRynFont& f = g_Fonts[font];
        // The box adds 2 pixels on each side of the text, hence 4 in both directions.
        EXPECT_EQ(r.right - r.left, f.GetTextWidth("Open the map of the Baltic") + 4) << font;
        EXPECT_EQ(r.bottom - r.top, f.GetHeight() + 4) << font;
        widths[font] = r.right - r.left;
        screen.ShowTooltip(false);
    }
    // The fonts differ, so the library's one built-in font would not give these.
    EXPECT_NE(*std::min_element(widths, widths + kFontCount), *std::max_element(widths, widths + kFontCount));

    // The text is drawn: inside the box some pixel takes the text colour over the background.
    screen.SetTTFont(0);
    screen.ShowTooltip(true);
    Frame();
    RECT r;
    screen.GetTooltipRect(r);
    int32_t textPixels = 0;
    // The border is black like the text, so the 2 pixel margin is left out; otherwise the count
    // would be above zero without any text drawn.
    for (int32_t y = r.top + 2; y < r.bottom - 2; ++y)
        for (int32_t x = r.left + 2; x < r.right - 2; ++x)
            if ((Pixel(RYN_FRONT_BUFFER, x, y) & 0xffffff) == 0) ++textPixels;
    EXPECT_GT(textPixels, 0);
}

TEST_F(ScreenTest, TooltipAtTopEdgeStaysOnScreen) {
    TempDir::Write("scripts/texts.ini", "[STRINGS]\n5=A rather long tooltip text at the edge\n");
    TestDrawable top(0, 0, 50, 50);
    screen.AddChild(&top, 700, 0, 0);
    top.SetTooltipId(-1, 5);
    // A box normally starts at the pointer's x and ends at its y. Here that would put it above the
    // display and leave 55 pixels of width, so it is pushed down to 0 and left to end at 800.
    screen.OnMouseMove(0, 745, 0);
    EXPECT_FALSE(screen.ShowTooltip(true));
    EXPECT_TRUE(screen.IsTooltipShown());
    RECT r;
    screen.GetTooltipRect(r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 800);
    // The tooltip goes with its child at once, without waiting for a frame.
    screen.RemoveChild(&top);
    EXPECT_FALSE(screen.IsTooltipShown());
}

TEST_F(ScreenTest, MoveToTopSwapsIndices) {
    screen.OnMouseMove(0, 120, 120);
    // The top is the end of the list: a goes from 0 to 1, b drops to 0, and the hover index
    // follows a.
    EXPECT_EQ(screen.MoveChildToTop(0), &a);
    EXPECT_EQ(screen.GetChild(0), &b);
    EXPECT_EQ(screen.GetHoverChild(), 1);
    EXPECT_TRUE(screen.SetChildOffset(&a, Point3{0, 0, 0}));
    // An index beyond the list is refused with false.
    EXPECT_FALSE(screen.SetChildOffset(5, 0, 0, 0));
    Point3 o;
    EXPECT_TRUE(screen.GetChildOffset(&a, o));
    EXPECT_EQ(o, Point3{});
}
