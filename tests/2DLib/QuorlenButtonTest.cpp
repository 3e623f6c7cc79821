/*
 * Exercises the button widgets through their public calls, from loading an ini section to drawing
 * and copying. A button is loaded or given a type, then the mouse calls arm it, and a release over
 * it leaves one click that WasClicked hands out and forgets. Check buttons keep their state in an
 * attached text entry, and permanent buttons time their reports by g_FrameClock, so those tests
 * move the clock by hand. Two closing tests cover what the image and scroll buttons do
 * differently.
 */
#include <gtest/gtest.h>

#include <vector>

#include "2DLib/ImageButton.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/ScrollButton.h"
#include "2DLib/TextEntry.h"
#include "WidgetTestSupport.h"

namespace {

// The helpers pair the two ways a button hears of the mouse: the ButtonDown and ButtonUp calls and
// the event that carries a point. A test that needs a release elsewhere makes these calls itself,
// with MouseLeave in between.
class QuorlenButtonTest : public WidgetTest {
protected:
    // A button loaded from the data set's Button0, shown and enabled, 128 x 32 at (0, 0).
    void LoadDefault(CQuorlenButton& b) { ASSERT_TRUE(b.Load("./scripts/default.ini", 0)); }

    // Enters the button just when the pointer is not over it yet, so a second press in the same
    // test does not enter twice, while a press after MouseLeave enters again. The point (5, 5)
    // lies inside the 128 x 32 button.
    static void PressOn(CQuorlenButton& b) {
        if (!b.IsMouseOver()) b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(POINT{5, 5}, kMouseLeftDown);
    }
    // Leaves the pointer over the button, so the next PressOn goes straight to the press.
    static void ReleaseOn(CQuorlenButton& b) {
        b.ButtonUp(-2);
        b.OnMouseEvent(POINT{5, 5}, kMouseLeftUp);
    }
};

// An empty section is enough for a usable button: each absent key has a default, and the ID is the
// section number passed to Load.
TEST_F(QuorlenButtonTest, SectionWithoutKeysTakesTheDefaults) {
    WriteFile("scripts/ui.ini", "[Button7]\n");
    CQuorlenButton b;
    EXPECT_TRUE(b.Load("./scripts/ui.ini", 7));
    // Motion 0 and animation 0 of every state come from the default file, which has them.
    EXPECT_TRUE(b.IsVisible());
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_NE(b.GetPicture(s), nullptr) << s;
    EXPECT_EQ(b.GetWidth(), 1);
    EXPECT_EQ(b.GetHeight(), 1);
    EXPECT_EQ(b.GetRepeatInterval(), 70);
    EXPECT_EQ(b.GetFirstRepeatDelay(), 380);
    EXPECT_EQ(b.GetAlign(), kAlignCentre);
    EXPECT_EQ(b.GetTextColor(), 0x80000000u);
    EXPECT_EQ(b.GetHighlightColor(), 0x80000000u);
    EXPECT_EQ(b.GetDisabledColor(), 0x80000000u);
    EXPECT_EQ(b.GetType(), kButtonNormal);
    EXPECT_EQ(b.GetID(), 7);
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_EQ(b.GetClassName(), CString("CQuorlenButton"));
}

// MFile names a file that has no motion 3. Load still returns true, so the failure shows in
// IsVisible and in the null pictures. Pos is taken all the same, while Size=50 20 is not: the size
// reads 1 in all three axes.
TEST_F(QuorlenButtonTest, MissingMotionSectionHidesTheButtonWithoutPictures) {
    WriteFile("scripts/ui.ini", "[Button1]\nMFile=./scripts/ui.ini\nMotion=3\nSize=50 20\nPos=4 5\n");
    CQuorlenButton b;
    EXPECT_TRUE(b.Load("./scripts/ui.ini", 1));
    EXPECT_FALSE(b.IsVisible());
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_EQ(b.GetPicture(s), nullptr);
    Point3 size;
    b.GetSize(size);
    EXPECT_EQ(size, (Point3{1, 1, 1}));
    EXPECT_EQ(b.GetX(), 4);
    EXPECT_EQ(b.GetY(), 5);
}

// Mixes good, odd and unreadable values in one section. Sizes may be hexadecimal (0x20 is 32), an
// unreadable Pos gives (1, 1), and the caption "#20001" is replaced by string 20001 of texts.ini.
TEST_F(QuorlenButtonTest, LoadReadsTheKeysOfItsSection) {
    WriteFile("scripts/texts.ini", "[STRINGS]\n20001=Sail\n");
    WriteFile("scripts/ui.ini",
              "[Button2]\nMotion=-1\nNeutral=1\nPressed=-1\nHover=x\nDisable=-1\nSize=0x20 16\nPos=bad\n"
              "Delay=50\nStartDelay=200\nAlign=RIGHT\nFontID=4\nTextCL=0xFF112233\nTextOffs=3 -2\n"
              "Type=  Push CHECK \nText=\"#20001\"\n");
    CQuorlenButton b;
    b.Load("./scripts/ui.ini", 2);
    EXPECT_TRUE(b.IsVisible());
    // Motion=-1 asks for no motion: the button stays visible with a motion of no waypoints. A
    // motion number that cannot be found hides the button instead, as the previous test shows.
    EXPECT_EQ(b.GetMotion()->GetWaypointCount(), 0u);
    EXPECT_NE(b.GetPicture(kStateNormal), nullptr);
    // A picture number of -1 leaves that state without a picture and does not affect visibility.
    EXPECT_EQ(b.GetPicture(kStatePressed), nullptr);
    EXPECT_EQ(b.GetPicture(kStateDisabled), nullptr);
    // A number that does not parse counts as animation 0 of the default file.
    EXPECT_NE(b.GetPicture(kStateHover), nullptr);
    EXPECT_EQ(b.GetWidth(), 32);
    EXPECT_EQ(b.GetHeight(), 16);
    EXPECT_EQ(b.GetX(), 1);
    EXPECT_EQ(b.GetY(), 1);
    EXPECT_EQ(b.GetRepeatInterval(), 50);
    EXPECT_EQ(b.GetFirstRepeatDelay(), 200);
    EXPECT_EQ(b.GetAlign(), kAlignRight);
    EXPECT_EQ(b.GetFontId(), 4);
    EXPECT_EQ(b.GetTextColor(), 0xFF112233u);
    EXPECT_EQ(b.GetTextOffset(), (Point3{3, -2, 0}));
    // The type word is found inside "  Push CHECK " whatever its case, and the blanks and the
    // other word around it do not matter.
    EXPECT_EQ(b.GetType(), kButtonCheck);
    EXPECT_EQ(b.GetTextPtr(), CString("Sail"));
    // A check button without its own check caption shows the caption in both states.
    EXPECT_EQ(b.GetCheckTextPtr(), CString("Sail"));
}

// The value is searched for a type word anywhere inside it, so "abnormality" counts as normal.
// "normal check" gives 0 because normal is looked for before check, and a value with no known
// word, such as "toggle", also gives 0.
TEST_F(QuorlenButtonTest, TypeWordsAreSearchedInOrder) {
    const struct {
        const char* value;
        int32_t type;
    } cases[] = {{"normal", 0},    {"check", 1},        {"permanent", 2}, {"abnormality", 0},
                 {"big check", 1}, {"normal check", 0}, {"PERMANENT", 2}, {"toggle", 0}};
    for (const auto& c : cases) {
        // Each round rewrites the same path, so the cached file has to go before the next Load or
        // the earlier Type could be read again.
        g_IniCache.Clear();
        WriteFile("scripts/ui.ini", std::string("[Button0]\nType=") + c.value + "\n");
        CQuorlenButton b;
        b.Load("./scripts/ui.ini", 0);
        EXPECT_EQ(b.GetType(), c.type) << c.value;
    }
}

// The press arms the button but reports nothing; the click exists from the release on. Reading it
// consumes it, hence the second WasClicked is false.
TEST_F(QuorlenButtonTest, PressAndReleaseReportOneClick) {
    CQuorlenButton b;
    LoadDefault(b);
    PressOn(b);
    EXPECT_EQ(b.GetState(), kStatePressed);
    EXPECT_TRUE(b.IsArmed());
    EXPECT_FALSE(b.WasClicked());
    ReleaseOn(b);
    EXPECT_FALSE(b.IsArmed());
    EXPECT_TRUE(b.WasClicked());
    EXPECT_FALSE(b.WasClicked());
}

TEST_F(QuorlenButtonTest, ReleaseAwayFromTheButtonIsNoClick) {
    CQuorlenButton normal;
    LoadDefault(normal);
    CQuorlenButton check;
    LoadDefault(check);
    check.SetType(kButtonCheck);
    CTextEntry entry;
    // With an entry attached the check button is able to toggle, so the later IsChecked test means
    // that the release was ignored, not that there was nothing to check.
    check.SetUserData(&entry);
    for (CQuorlenButton* b : {&normal, &check}) {
        PressOn(*b);
        b->MouseLeave(0);
        b->ButtonUp(-2);
        b->OnMouseEvent(POINT{500, 500}, kMouseLeftUp);
        EXPECT_FALSE(b->WasClicked());
    }
    EXPECT_FALSE(check.IsChecked());
    // A move with no button held also disarms.
    PressOn(normal);
    // The disarming event is a plain move. The release that follows is over the button, yet it
    // finds nothing armed.
    normal.OnMouseEvent(POINT{6, 6}, kMouseMove);
    ReleaseOn(normal);
    EXPECT_FALSE(normal.WasClicked());
}

// The checked state lives in entry.flag, so without an entry SetChecked has no effect. While
// checked, the button shows its pressed picture even though nobody holds it.
TEST_F(QuorlenButtonTest, CheckButtonTogglesItsEntry) {
    CQuorlenButton b;
    LoadDefault(b);
    b.SetType(kButtonCheck);
    EXPECT_FALSE(b.SetChecked(true)); // no entry: nothing to check
    EXPECT_FALSE(b.IsChecked());
    CTextEntry entry;
    b.SetUserData(&entry);
    PressOn(b);
    ReleaseOn(b);
    EXPECT_TRUE(b.IsChecked());
    EXPECT_EQ(entry.flag, 1);
    EXPECT_EQ(b.GetVisualState(), kStatePressed);
    PressOn(b);
    ReleaseOn(b);
    EXPECT_FALSE(b.IsChecked());
    // SetChecked returns the state from before the call: false on the first call, because the
    // second click had unchecked the button, then true.
    EXPECT_FALSE(b.SetChecked(true));
    EXPECT_TRUE(b.SetChecked(true));
}

TEST_F(QuorlenButtonTest, PermanentButtonRepeatsOnTheFrameClock) {
    CQuorlenButton b;
    LoadDefault(b);
    b.SetType(kButtonPermanent);
    // The arguments are the interval between repeats, 70 ms, and the delay before the first one,
    // 380 ms.
    b.SetRepeat(70, 380);
    const uint32_t start = 100000;
    g_FrameClock.frameTime = start;
    PressOn(b);
    std::vector<uint32_t> reports;
    for (uint32_t t = 0; t <= 700; t += 20) {
        g_FrameClock.frameTime = start + t;
        // The held mouse keeps sending code 1 while it moves.
        b.OnMouseEvent(POINT{5, 5}, kMouseLeftDown);
        if (b.WasClicked()) reports.push_back(t);
    }
    // The frame at 380 does not report, as the wait must be longer than the delay; 400 does. Later
    // waits count from the frame that reported: 400 + 70 = 470 is seen at 480, then 550 at 560 and
    // 630 at 640. The next would be due at 710, after the loop.
    EXPECT_EQ(reports, (std::vector<uint32_t>{0, 400, 480, 560, 640}));

    ReleaseOn(b);
    // A full second exceeds both delays, so silence here means that the run has ended, not that
    // the next report is still to come.
    g_FrameClock.frameTime += 1000;
    EXPECT_FALSE(b.WasClicked());

    // Leaving the button drops the pressed look and stops the reports; coming back while
    // still held starts over with an immediate report.
    PressOn(b);
    EXPECT_TRUE(b.WasClicked());
    b.MouseLeave(0);
    g_FrameClock.frameTime += 1000;
    EXPECT_FALSE(b.WasClicked());
    PressOn(b);
    EXPECT_TRUE(b.WasClicked());
}

TEST_F(QuorlenButtonTest, PermanentButtonKeepsAQuickClickUntilRead) {
    CQuorlenButton b;
    LoadDefault(b);
    b.SetType(kButtonPermanent);
    b.SetRepeat(70, 380);
    g_FrameClock.frameTime = 5000;
    // Press and release between two frames: the owner still sees exactly one click.
    PressOn(b);
    ReleaseOn(b);
    EXPECT_TRUE(b.WasClicked());
    g_FrameClock.frameTime += 1000;
    EXPECT_FALSE(b.WasClicked());

    // Two quick clicks in two frames are two reports, not a repeat run.
    for (int32_t i = 0; i < 2; ++i) {
        // Twenty milliseconds is less than either delay, so a report here can come from the new
        // press and not from the repeat timer.
        g_FrameClock.frameTime += 20;
        PressOn(b);
        ReleaseOn(b);
        EXPECT_TRUE(b.WasClicked()) << i;
    }
    EXPECT_FALSE(b.WasClicked());

    // Disabling drops the unread press.
    PressOn(b);
    ReleaseOn(b);
    // Enabled again before the read, so the false result shows that the press was dropped and not
    // merely hidden while disabled.
    b.Enable(false);
    b.Enable(true);
    EXPECT_FALSE(b.WasClicked());
}

TEST_F(QuorlenButtonTest, DisablingDropsAWaitingClick) {
    CQuorlenButton b;
    LoadDefault(b);
    PressOn(b);
    ReleaseOn(b);
    b.Enable(false);
    EXPECT_EQ(b.GetVisualState(), kStateDisabled);
    EXPECT_FALSE(b.WasClicked());
}

// A value outside 0 to 2 leaves the type as it was. The -1 case also tells this from clamping,
// which would have given 0.
TEST_F(QuorlenButtonTest, SetTypeIgnoresValuesOutsideTheThreeTypes) {
    CQuorlenButton b;
    b.SetType(kButtonPermanent);
    b.SetType(3);
    EXPECT_EQ(b.GetType(), kButtonPermanent);
    b.SetType(-1);
    EXPECT_EQ(b.GetType(), kButtonPermanent);
}

// The copy has to own its pictures and motion: with shared pointers, changing or destroying one
// button would reach into the other.
TEST_F(QuorlenButtonTest, CopyToMakesOwnPicturesAndMotion) {
    CQuorlenButton a;
    LoadDefault(a);
    a.SetText("Go");
    CQuorlenButton b;
    a.CopyTo(b);
    EXPECT_EQ(b.GetTextPtr(), CString("Go"));
    for (int32_t s = 0; s < 4; ++s) {
        ASSERT_NE(b.GetPicture(s), nullptr);
        EXPECT_NE(b.GetPicture(s), a.GetPicture(s));
    }
    EXPECT_NE(b.GetMotion(), a.GetMotion());
    EXPECT_EQ(b.GetWidth(), 128);
}

// Drawn at (10, 10), the 128 x 32 button has its middle at (74, 26), the point tested below. Draw
// also clears the dirty flag.
TEST_F(QuorlenButtonTest, DrawsItsPictureAndCaption) {
    g_DisplaySettings.forceRedraw = 1;
    CQuorlenButton b;
    LoadDefault(b);
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    b.SetText("OK");
    ryn_SetRenderDest(-1);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff123456, 1.0f);
    b.Draw(-1, 10, 10, 0);
    // The face covers the button's area; outside it the clear colour stays.
    EXPECT_NE(Pixel(-1, 74, 26), 0xff123456u);
    EXPECT_EQ(Pixel(-1, 200, 200), 0xff123456u);
    EXPECT_FALSE(b.IsDirty());
}

// Init sets the text colour back to black but must keep the disabled colour given before it. The
// class name stays that of the base button.
TEST_F(QuorlenButtonTest, ImageButtonKeepsItsDisabledColour) {
    CImageButton b;
    EXPECT_EQ(b.GetPressedShiftX(), 1);
    EXPECT_EQ(b.GetPressedShiftY(), 1);
    b.SetTextColors(1, 2, 0xff445566);
    b.Init();
    EXPECT_EQ(b.GetDisabledColor(), 0xff445566u);
    EXPECT_EQ(b.GetTextColor(), 0xff000000u);
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_EQ(b.GetClassName(), CString("CQuorlenButton"));
}

// The position set before SetTarget is the start of the track, so with a length of 100 the y range
// is 40 to 140. A captured button is pulled back to x = 10 and to the nearer end: 300 becomes 140
// and 0 becomes 40.
TEST_F(QuorlenButtonTest, ScrollButtonStaysOnItsTrackWhileDragged) {
    CScrollButton b;
    b.Load("./scripts/default.ini", 0);
    b.SetPosition(10, 40, 0);
    b.SetTarget(100);
    b.SetCaptured(true);
    b.SetPosition(25, 300, 0);
    b.OnMouseEvent(POINT{0, 0}, kMouseLeftDown);
    EXPECT_EQ(b.GetX(), 10);
    EXPECT_EQ(b.GetY(), 140);
    b.SetPosition(25, 0, 0);
    b.OnMouseEvent(POINT{0, 0}, kMouseLeftDown);
    EXPECT_EQ(b.GetY(), 40);
    // Not dragged: left where it is put.
    b.SetCaptured(false);
    b.SetPosition(25, 0, 0);
    b.OnMouseEvent(POINT{0, 0}, kMouseLeftDown);
    EXPECT_EQ(b.GetX(), 25);
    CScrollButton copy;
    b.CopyTo(copy);
    EXPECT_EQ(copy.GetTrackLength(), 100);
    EXPECT_EQ(b.GetClassName(), CString("CScrollButton"));
}

} // namespace
