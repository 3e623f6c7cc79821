/*
 * Checks how a drawable turns mouse, button, focus and ini input into states, sounds, tooltips,
 * dirty areas and redraw regions. The fixture puts RecordSound in place of the interface sound
 * player, so sounds played by a drawable land in g_played, where tests compare the ids in order.
 * Several tests clear g_played or the dirty area between steps, so that a check sees only what the
 * last step did. The states also appear as plain numbers: 0 disabled, 1 normal, 2 pressed, 3
 * hover.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScreenTestSupport.h"

namespace {

// Shared by the whole file because RecordSound has no object to write to; SetUp must empty it, or
// ids from an earlier test would count.
std::vector<int32_t> g_played;
void RecordSound(int32_t id) {
    g_played.push_back(id);
}

class DrawableTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        g_played.clear();
        SetInterfaceSoundPlayer(RecordSound);
    }
};

} // namespace

// The enabled flag and the state are separate: a new drawable is enabled, yet stays in the
// disabled state until OnMouseEvent works out a state. The event need not hit it, as (50, 50) lies
// outside the 10 by 10 area.
TEST_F(DrawableTest, NewDrawableIsDisabledStateUntilFirstEvent) {
    TestDrawable d(0, 0, 10, 10);
    EXPECT_EQ(d.GetState(), kStateDisabled);
    EXPECT_TRUE(d.IsEnabled());
    EXPECT_EQ(d.GetZ(), 10);
    EXPECT_EQ(d.GetID(), -1);
    d.OnMouseEvent(POINT{50, 50}, kMouseMove);
    EXPECT_EQ(d.GetState(), kStateNormal);
}

TEST_F(DrawableTest, SetStateRefusesOutOfRangeAndRepeatsNothing) {
    TestDrawable d(0, 0, 10, 10);
    d.SetSound(kStateHover, 4);
    EXPECT_FALSE(d.SetState(4));
    EXPECT_FALSE(d.SetState(-1));
    EXPECT_EQ(d.GetState(), kStateDisabled);
    EXPECT_FALSE(d.IsDirty());

    EXPECT_TRUE(d.SetState(kStateHover));
    EXPECT_EQ(g_played, std::vector<int32_t>{4});
    // Setting the state marked the drawable dirty. Clearing that here lets the check below show
    // that the second, equal SetState leaves it clean.
    d.ClearDirty();
    // Repeating the current state counts as success but has no effect: no second sound, no dirty
    // area, and the previous state remains disabled instead of becoming hover.
    EXPECT_TRUE(d.SetState(kStateHover));
    EXPECT_EQ(g_played.size(), 1u);
    EXPECT_FALSE(d.IsDirty());
    EXPECT_EQ(d.GetPrevState(), kStateDisabled);
}

TEST_F(DrawableTest, LeavingPressedPlaysNothingAndDoubleSoundsAreKept) {
    TestDrawable d(0, 0, 10, 10);
    d.SetSound(kStateHover, 3);
    d.SetSound(kStatePressed, 7);
    // Leaves the initial disabled state first, so that only the sounds of the following steps are
    // counted.
    d.SetState(kStateNormal);
    g_played.clear();
    // Entering: once by MouseEnter, once by SetState(3).
    d.MouseEnter();
    EXPECT_EQ(g_played, (std::vector<int32_t>{3, 3}));
    g_played.clear();
    // The event sets the pressed state and plays 7; ButtonDown then plays it again.
    d.OnMouseEvent(POINT{1, 1}, kMouseLeftDown);
    d.ButtonDown(1);
    EXPECT_EQ(g_played, (std::vector<int32_t>{7, 7}));
    g_played.clear();
    // The argument is a mask of the buttons to keep: -2 is ~1, so only bit 0 is cleared. No button
    // is left and the mouse is still over, so the state goes back to hover, without sound 3
    // although hover has one.
    d.ButtonUp(-2);
    EXPECT_EQ(d.GetState(), kStateHover);
    EXPECT_TRUE(g_played.empty());
}

TEST_F(DrawableTest, MouseEventTable) {
    struct Case {
        bool over, enabled, focused;
        int32_t code, start, expected;
    };
    // Over an enabled drawable, releasing a button gives hover (2 to 3), the left button presses
    // (3 to 2), the right one gives normal (3 to 1), and the unknown code 7 keeps the state.
    // Disabled always ends in 0 here. Away from the mouse, focus keeps hover, while without focus
    // it falls back to normal.
    const Case cases[] = {
        {true, true, false, kMouseMove, 1, 3},      {true, true, false, kMouseLeftUp, 2, 3},
        {true, true, false, kMouseRightUp, 2, 3},   {true, true, false, kMouseLeftDown, 3, 2},
        {true, true, false, kMouseRightDown, 3, 1}, {true, true, false, 7, 2, 2},
        {true, false, false, kMouseMove, 3, 0},     {false, true, true, kMouseMove, 3, 3},
        {false, true, false, kMouseMove, 3, 1},     {false, false, false, kMouseMove, 1, 0},
    };
    for (const Case& c : cases) {
        TestDrawable d(0, 0, 10, 10);
        d.SetState(c.start);
        if (c.over) d.MouseEnter();
        // MouseEnter itself switches to hover, so the starting state has to be set again.
        d.SetState(c.start);
        // The comma keeps both calls under the one condition; the start state is restored after
        // disabling, so that the change to 0 must come from OnMouseEvent.
        if (!c.enabled) d.CDrawable::Enable(false), d.SetState(c.start);
        if (c.focused) d.SetFocus();
        d.OnMouseEvent(POINT{0, 0}, c.code);
        EXPECT_EQ(d.GetState(), c.expected)
            << "over " << c.over << " enabled " << c.enabled << " code " << c.code;
    }
}

TEST_F(DrawableTest, ButtonsAndPositions) {
    TestDrawable d(0, 0, 10, 10);
    d.ButtonDown(1);
    d.ButtonDown(2);
    // Buttons 1 and 2 together give 3, and 3 & -2 leaves 2.
    d.ButtonUp(-2);
    EXPECT_EQ(d.GetButtons(), 2u);
    d.SetPosition(Point3{1, 2, 3});
    // The three-number form keeps the old z: 99 is not stored and z remains 3.
    d.SetPosition(5, 6, 99);
    Point3 p;
    d.GetPosition(p);
    EXPECT_EQ(p, (Point3{5, 6, 3}));
    int32_t before = 0;
    EXPECT_FALSE(d.SetUserData(nullptr));
    EXPECT_TRUE(d.SetUserData(&before));
    // Null is refused even when a pointer is already set, and the earlier pointer stays.
    EXPECT_FALSE(d.SetUserData(nullptr));
    EXPECT_EQ(d.GetUserData(), &before);
    EXPECT_FALSE(d.SetID(-2));
    EXPECT_FALSE(d.SetTooltipId(5, 20000));
    // Index -1 fills all four slots, 0 to 3. Other indexes outside that range are refused when
    // setting and read back as -1.
    EXPECT_TRUE(d.SetTooltipId(-1, 20000));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(d.GetTooltipId(i), 20000);
    EXPECT_EQ(d.GetTooltipId(4), -1);
    EXPECT_FALSE(d.SetSound(0, 20));
    EXPECT_FALSE(d.SetSound(4, 1));
    EXPECT_TRUE(d.SetSound(0, -1));
}

TEST_F(DrawableTest, ValidateShrinksAndEmptiesBelowZero) {
    TestDrawable d(0, 0, 40, 30);
    d.Invalidate();
    // The four numbers are amounts to take off the edges, not a rectangle: left 0 + 5 = 5, right
    // 40 - 10 = 30, bottom 30 - 10 = 20.
    RECT shrink{5, 5, 10, 10};
    d.ValidateRect(&shrink);
    RECT r;
    d.GetDirtyRect(r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);
    // Takes the right edge from 30 to -1, which drops the whole dirty area rather than leaving a
    // reversed rectangle.
    RECT tooMuch{0, 0, 31, 0};
    d.ValidateRect(&tooMuch);
    EXPECT_FALSE(d.IsDirty());
    d.Invalidate();
    // Taking off exactly the full size brings right and bottom to 0, equal to left and top, and
    // that counts as empty too.
    RECT whole{0, 0, 40, 30};
    d.ValidateRect(&whole);
    EXPECT_FALSE(d.IsDirty());
}

TEST_F(DrawableTest, DirtyRectPassesToLinkedAndHidingReleasesEverything) {
    TestDrawable d(0, 0, 40, 30), mirror(0, 0, 1, 1);
    d.SetLinked(&mirror);
    // The rectangle reaches the linked drawable unchanged, even though it is larger than that
    // drawable's 1 by 1 area.
    d.SetDirtyRect(RECT{1, 2, 3, 4});
    RECT r;
    mirror.GetDirtyRect(r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);

    d.MouseEnter();
    d.ButtonDown(3);
    d.SetFocus();
    // A hidden drawable must not hold on to input, so hiding drops mouse, buttons and focus
    // together and marks it changed. Contains then refuses even (1, 1), which lies inside its
    // bounds.
    EXPECT_TRUE(d.SetVisible(false));
    EXPECT_FALSE(d.IsMouseOver());
    EXPECT_EQ(d.GetButtons(), 0u);
    EXPECT_FALSE(d.HasFocus());
    EXPECT_TRUE(d.IsChanged());
    EXPECT_FALSE(d.Contains(Point3{1, 1, 0}));
}

TEST_F(DrawableTest, RedrawRegionWholeOnceThenDirtyOnly) {
    TestDrawable d(10, 20, 30, 40);
    // Taking the bounds also empties the region, so this discards anything collected before the
    // test.
    TakeRegionBounds();
    d.AddToRedrawRegion(Point3{100, 200, 0});
    RynRect r = TakeRegionBounds();
    // The drawable's own position is added to the given origin: 100 + 10 = 110 and 200 + 20 = 220,
    // then the size 30 by 40 gives 140 and 260.
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 220);
    EXPECT_EQ(r.right, 140);
    EXPECT_EQ(r.bottom, 260);
    // Not dirty: nothing more.
    d.AddToRedrawRegion(Point3{100, 200, 0});
    r = TakeRegionBounds();
    EXPECT_EQ(r.right - r.left, 0);
    // Dirty: only the dirty part, one greater on the right and bottom.
    d.SetDirtyRect(RECT{2, 3, 5, 6});
    d.AddToRedrawRegion(Point3{100, 200, 0});
    r = TakeRegionBounds();
    // Left is 110 + 2 = 112, and right is 110 + 5 + 1 = 116.
    EXPECT_EQ(r.left, 112);
    EXPECT_EQ(r.top, 223);
    EXPECT_EQ(r.right, 116);
    EXPECT_EQ(r.bottom, 227);
    // After the reset the next call adds the whole area again although nothing is dirty; with a
    // zero origin the right edge is 10 + 30 = 40.
    d.ResetRedrawCount();
    d.ClearDirty();
    d.AddToRedrawRegion(Point3{});
    r = TakeRegionBounds();
    EXPECT_EQ(r.right, 40);
}

TEST_F(DrawableTest, ContentIsCentred) {
    TestDrawable outer(0, 0, 101, 50), inner(0, 0, 20, 60);
    outer.SetContent(&inner);
    // Horizontally (101 - 20) / 2 is cut to 40. The content is taller than its holder, 60 against
    // 50, so the vertical offset stops at 0 instead of going negative.
    EXPECT_EQ(outer.GetContentOffset(), (Point3{40, 0, 0}));
}

TEST_F(DrawableTest, TooltipKeysFromIni) {
    // Section A shows that one numbered key serves all four slots, B that a numbered key wins over
    // the plain ToolTip, and C that the plain key alone fills everything.
    TempDir::Write("t.ini", "[A]\nToolTip1=20005\n[B]\nToolTip=20001\nToolTip2=20002\n[C]\nToolTip=20001\n"
                            "[D]\nHSoundID=5\nPSoundID=25\n[E]\nToolTip0=1\nToolTip3=9\n");
    struct Case {
        const char* section;
        int32_t expected;
    };
    for (const Case& c : {Case{"A", 20005}, Case{"B", 20002}, Case{"C", 20001}}) {
        TestDrawable d(0, 0, 1, 1);
        d.LoadTooltips("t.ini", c.section);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(d.GetTooltipId(i), c.expected) << c.section << i;
    }
    TestDrawable none(0, 0, 1, 1);
    none.LoadTooltips("t.ini", "D");
    EXPECT_EQ(none.GetTooltipId(0), kNoTooltip);
    TestDrawable both(0, 0, 1, 1);
    both.LoadTooltips("t.ini", "E");
    EXPECT_EQ(both.GetTooltipId(0), 1);
    // Slot 1 has no key of its own and takes 9 from ToolTip3, not 1 from ToolTip0.
    EXPECT_EQ(both.GetTooltipId(1), 9);
    EXPECT_EQ(both.GetTooltipId(3), 9);

    TestDrawable sounds(0, 0, 1, 1);
    sounds.SetSound(kStatePressed, 2);
    sounds.LoadSounds("t.ini", "D");
    EXPECT_EQ(sounds.GetSound(kStateHover), 5);
    EXPECT_EQ(sounds.GetSound(kStatePressed), 2); // 25 is out of range
}

TEST_F(DrawableTest, TooltipTextComesFromStringTable) {
    TempDir::Write("scripts/texts.ini", "[STRINGS]\n20001=Open the map\n20002=\"  quoted \"\n");
    TestDrawable d(0, 0, 1, 1);
    d.SetTooltipId(-1, 20001);
    // Must follow the call with -1, which would otherwise overwrite slot 2 again.
    d.SetTooltipId(2, kNoTooltip);
    CString text;
    d.GetTooltipText(text, 1);
    EXPECT_STREQ(text, "Open the map");
    // The string still holds the text of slot 1, so an empty result shows that a slot without a
    // tooltip clears it.
    d.GetTooltipText(text, 2);
    EXPECT_TRUE(text.IsEmpty());
    d.GetTooltipText(text, 7);
    EXPECT_TRUE(text.IsEmpty());
    d.SetTooltipId(0, 20002);
    d.GetTooltipText(text, 0);
    // Quotes around the value are removed, but the blanks inside them are kept.
    EXPECT_STREQ(text, "  quoted ");
}

TEST_F(DrawableTest, StringFormatsTakeTheirFormatFromTheStringTable) {
    TempDir::Write("scripts/texts.ini", "[STRINGS]\n20003=%s owes %d gold\n");
    CString text;
    EXPECT_TRUE(text.LoadString(20003));
    EXPECT_STREQ(text, "%s owes %d gold");
    // The unsigned argument is a string id, and the text stored under it becomes the format.
    text.Format(20003u, "Visby", 250);
    EXPECT_STREQ(text, "Visby owes 250 gold");
    // A missing id also empties the string, which held the formatted text until now.
    EXPECT_FALSE(text.LoadString(20099));
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(DrawableTest, CopyFromLeavesTransientFlags) {
    TestDrawable a(1, 2, 3, 4), b(0, 0, 0, 0);
    a.SetID(7);
    a.MouseEnter();
    a.SetChanged(true);
    a.SetTooltipId(-1, 5);
    b.CopyFrom(a);
    EXPECT_EQ(b.GetID(), 7);
    EXPECT_EQ(b.GetWidth(), 3);
    // The hover state is copied but the mouse-over flag behind it is not, so the copy shows hover
    // until something updates its state.
    EXPECT_EQ(b.GetState(), kStateHover);
    EXPECT_FALSE(b.IsMouseOver());
    EXPECT_FALSE(b.IsChanged());
    EXPECT_EQ(b.GetTooltipId(3), 5);
}
