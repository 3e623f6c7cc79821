/*
 * Tests the text box and its numeric variant by sending keys and mouse events to a focused box. A
 * key passes the character, length and width checks before it changes the text at the caret, and a
 * refused one sets a flag. Taking the focus turns on g_TextInputActive and remembers the text for
 * Escape; Return, Escape, KillFocus or destruction bear on that state again. The numeric box adds
 * limits and keeps its text a valid number after each edit.
 */
#include <gtest/gtest.h>

#include "2DLib/QuorlenEditBox.h"
#include "WidgetTestSupport.h"

namespace {

// Delivers key messages the way the window layer does, with the character SDL's text input
// produced for the press.
class KeyWindow : public CWnd {
public:
    explicit KeyWindow(CDrawable& target) : m_target(target) {}
    // Passes on the key code and the high word of lParam with a repeat count of 1. The character
    // is not among the arguments; it travels in the MSG given to DispatchMessage.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            m_target.OnKey(static_cast<UINT>(wParam), 1, static_cast<UINT>(lParam >> 16));
        return 0;
    }

private:
    CDrawable& m_target;
};

class QuorlenEditBoxTest : public WidgetTest {
protected:
    // Font and size go in before SetFocus, which places the caret in the text. The width is a
    // parameter for the scrolling test, which needs a box narrower than its text.
    void Focus(CQuorlenEditBox& box, int32_t width = 200) {
        box.SetFont(1);
        box.SetSize(width, 20, 0);
        box.Enable(true);
        box.SetFocus();
    }
    // Key code and character are given separately, so a test can deliver bytes such as 0x9A that
    // have no key code of their own. The window lives as long as the dispatch needs it.
    static void TypeCharacter(CDrawable& target, int32_t vk, uint8_t character) {
        KeyWindow window(target);
        MSG msg{};
        msg.hwnd = &window;
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(vk);
        msg.character = character;
        DispatchMessage(&msg);
    }
};

// Section 3 asks for a caret 99 high in a box 30 high. Section 4 gives one number where two are
// needed, so the whole key is dropped and the width stays 1, not 3.
TEST_F(QuorlenEditBoxTest, LoadReadsTheTextBoxSectionAndCaretKeys) {
    WriteFile("scripts/ui.ini", "[TextBox3]\nSize=100 30\nFont=1\nCursorCol=0x80FF0000\nCursorSize=2 99\n"
                                "[TextBox4]\nSize=100 30\nFont=1\nCursorSize=3\n");
    CQuorlenEditBox box;
    EXPECT_TRUE(box.Load("./scripts/ui.ini", 3));
    EXPECT_EQ(box.GetCursorColor(), 0x80FF0000u);
    EXPECT_EQ(box.GetCursorAlpha(), 0x80);
    Point3 caret;
    box.GetCursorSize(caret);
    // Higher than the box: the font's height.
    EXPECT_EQ(caret.x, 2);
    EXPECT_EQ(caret.y, g_Fonts[1].GetHeight());
    EXPECT_TRUE(box.IsEnabled());
    EXPECT_EQ(box.widthFont, 1);
    // -1 means that the caret has not been placed yet; the focus or the first key does that.
    EXPECT_EQ(box.GetCaretIndex(), -1);
    EXPECT_EQ(box.GetClassName(), CString("CQuorlenEditBox"));

    CQuorlenEditBox other;
    other.Load("./scripts/ui.ini", 4);
    EXPECT_EQ(other.GetCursorColor(), 0xffaaaaaau);
    other.GetCursorSize(caret);
    EXPECT_EQ(caret.x, 1); // one number only: the key is not taken
}

// The fourth character is dropped and sets the refused flag. Backspace clears the flag and still
// removes a character, leaving "ab" with the caret at 2.
TEST_F(QuorlenEditBoxTest, LengthLimitRefusesAndBackspaceClearsRefused) {
    CQuorlenEditBox box;
    Focus(box);
    box.maxLength = 3;
    Type(box, "abc");
    EXPECT_EQ(box.GetText(), CString("abc"));
    EXPECT_FALSE(box.IsRefused());
    Type(box, "d");
    EXPECT_EQ(box.GetText(), CString("abc"));
    EXPECT_TRUE(box.IsRefused());
    Press(box, VK_BACK);
    EXPECT_FALSE(box.IsRefused());
    EXPECT_EQ(box.GetText(), CString("ab"));
    EXPECT_EQ(box.GetCaretIndex(), 2);
}

TEST_F(QuorlenEditBoxTest, WidthLimitRefusesInTheWidthFont) {
    CQuorlenEditBox box;
    Focus(box);
    box.widthLimit = true;
    box.widthFont = 1;
    // The limit is exactly as wide as "www", and the third w is refused: a text has to stay
    // narrower than maxWidth.
    box.maxWidth = g_Fonts[1].GetTextWidth("www");
    Type(box, "ww");
    EXPECT_FALSE(box.IsRefused());
    Type(box, "w");
    EXPECT_TRUE(box.IsRefused());
    EXPECT_EQ(box.GetText(), CString("ww"));
}

TEST_F(QuorlenEditBoxTest, AllowedCharactersAndMovementKeys) {
    CQuorlenEditBox box;
    Focus(box);
    box.SetAllowedChars("0123456789");
    // The 5 is allowed already, so just the point is added and no character appears twice in the
    // list.
    box.AddAllowedChars(".5");
    EXPECT_EQ(box.GetAllowedChars(), CString("0123456789."));
    Type(box, "1a2.3");
    EXPECT_EQ(box.GetText(), CString("12.3"));
    Press(box, VK_HOME);
    EXPECT_EQ(box.GetCaretIndex(), 0);
    // Typed with the caret at 0, so the digit goes in front of the text instead of at its end.
    Type(box, "9");
    EXPECT_EQ(box.GetText(), CString("912.3"));
    Press(box, VK_END);
    EXPECT_EQ(box.GetCaretIndex(), 5);
    // From 5 the caret goes to 3, in front of the point of "912.3". Delete removes the point and
    // leaves the caret there. Of the two moves right the second has no effect, as the text now
    // ends at 4.
    Press(box, VK_LEFT);
    Press(box, VK_LEFT);
    Press(box, VK_DELETE);
    EXPECT_EQ(box.GetText(), CString("9123"));
    Press(box, VK_RIGHT);
    Press(box, VK_RIGHT);
    EXPECT_EQ(box.GetCaretIndex(), 4);
    EXPECT_TRUE(g_TextInputActive);
    Press(box, VK_RETURN);
    EXPECT_FALSE(box.HasFocus());
    EXPECT_FALSE(g_TextInputActive);
    // Keys without the focus change nothing.
    Type(box, "7");
    EXPECT_EQ(box.GetText(), CString("9123"));
}

TEST_F(QuorlenEditBoxTest, TakesCodePage1252CharactersAndRefusesUndefinedBytes) {
    CQuorlenEditBox box;
    Focus(box);
    TypeCharacter(box, 'E', 0xE9); // e acute
    TypeCharacter(box, 'S', 0x9A); // s caron, in the 0x80 block
    TypeCharacter(box, 'Q', 0x81); // no character in code page 1252
    TypeCharacter(box, 'Q', 0x9D);
    EXPECT_EQ(box.GetText(), CString("\xE9\x9A"));
    // Bytes 0x81 and 0x9D are skipped without setting the refused flag, which is thus not raised
    // by every dropped character.
    EXPECT_FALSE(box.IsRefused());
}

// The text is set before the focus, so "Visby" is what the box remembers and what Escape brings
// back. In this box Escape also gives up the focus; the numeric box keeps it.
TEST_F(QuorlenEditBoxTest, EscapeRestoresTheTextOfTheFocusAndDropsIt) {
    CQuorlenEditBox box;
    box.SetText("Visby");
    Focus(box);
    EXPECT_EQ(box.GetEntryAtFocus().text, CString("Visby"));
    Type(box, "xy");
    EXPECT_EQ(box.GetText(), CString("Visbyxy"));
    Press(box, VK_ESCAPE);
    EXPECT_EQ(box.GetText(), CString("Visby"));
    EXPECT_FALSE(box.HasFocus());
    EXPECT_FALSE(g_TextInputActive);
}

// The inner scope destroys the box while it has the focus. The flag is global and outlives the
// box, so the destructor has to reset it.
TEST_F(QuorlenEditBoxTest, DestroyingTheFocusedBoxEndsTextInput) {
    {
        CQuorlenEditBox box;
        Focus(box);
        EXPECT_TRUE(g_TextInputActive);
    }
    EXPECT_FALSE(g_TextInputActive);
}

TEST_F(QuorlenEditBoxTest, FirstKeyPlacesAnUnplacedCaretAtTheEnd) {
    CQuorlenEditBox box;
    box.SetFont(1);
    box.SetSize(200, 20, 0);
    box.Enable(true);
    box.GetOwnEntry().SetText("Reval");
    box.SetFocus(); // places the caret at the end
    EXPECT_EQ(box.GetCaretIndex(), 5);
    CQuorlenEditBox other;
    other.SetFont(1);
    other.SetSize(200, 20, 0);
    other.GetOwnEntry().SetText("Kalmar");
    // The qualified call goes past the edit box's own SetFocus, so the caret is still unplaced
    // when the key arrives. The key then puts it at the end, giving "Kalmarx" and not "xKalmar".
    other.CDrawable::SetFocus(); // focus without caret placement
    Type(other, "x");
    EXPECT_EQ(other.GetText(), CString("Kalmarx"));
    EXPECT_EQ(other.GetEntryBeforeEditing().text, CString("Kalmar"));
}

TEST_F(QuorlenEditBoxTest, MousePlacesTheCaret) {
    CQuorlenEditBox box;
    Focus(box);
    box.SetHAlign(1);
    box.SetText("abcdef");
    box.SetPosition(50, 0, 0);
    // Mouse points include the box's own position, while GetTextPos is relative to the box, hence
    // the added 50.
    const int32_t start = 50 + box.GetTextPos().x;
    box.OnMouseEvent(POINT{start - 5, 5}, kMouseLeftDown);
    EXPECT_EQ(box.GetCaretIndex(), 0);
    box.OnMouseEvent(POINT{start + 500, 5}, kMouseLeftDown);
    EXPECT_EQ(box.GetCaretIndex(), 6);
    const int32_t abc = g_Fonts[1].GetTextWidth("abc");
    // One pixel past the end of "abc" still counts as the gap before d, index 3. Points left or
    // right of the whole text go to its nearer end.
    box.OnMouseEvent(POINT{start + abc + 1, 5}, kMouseLeftDown);
    EXPECT_EQ(box.GetCaretIndex(), 3);
}

TEST_F(QuorlenEditBoxTest, LongTextScrollsLeftToKeepTheCaretVisible) {
    CQuorlenEditBox box;
    Focus(box, 60);
    box.SetHAlign(1);
    Type(box, "wwwwwwwwwwww");
    // Makes sure that the text really is wider than the box; otherwise the checks below would say
    // nothing about scrolling.
    ASSERT_GT(g_Fonts[1].GetTextWidth("wwwwwwwwwwww"), 60);
    // The caret sits at the right edge, the text starts left of the box.
    EXPECT_EQ(box.GetCursorPos().x, 60 - box.GetVerticalLineCount());
    EXPECT_LT(box.GetTextPos().x, 0);
    // The caret stands behind the last character, so the end of the text and the caret share one
    // x. The start of the text follows from it by subtracting the text width, which makes it
    // negative.
    EXPECT_EQ(box.GetTextPos().x + g_Fonts[1].GetTextWidth("wwwwwwwwwwww"), 60 - box.GetVerticalLineCount());
}

TEST_F(QuorlenEditBoxTest, CaretFadesAndStaysDirtyWhileFocused) {
    CQuorlenEditBox box;
    Focus(box);
    box.SetCursorColor(0xffffffff);
    // The period is kept between 100 and 2000 ms, and SetBlinkPeriod returns the value that it
    // really took.
    box.SetBlinkPeriod(50);
    EXPECT_EQ(box.GetBlinkPeriod(), 100);
    EXPECT_EQ(box.SetBlinkPeriod(5000), 2000);
    box.SetBlinkPeriod(1000);
    g_FrameClock.frameDelta = 100;
    box.Draw(-1, 0, 0, 0);
    // step = (100 * 1000 / 1000) * 255 / 1000 = 25: 255 - 25 - 1.
    EXPECT_EQ(box.GetCursorAlpha(), 229);
    // While the box has the focus ClearDirty does not last, because the fading caret needs a new
    // drawing each frame. Without the focus the box can become idle.
    box.ClearDirty();
    EXPECT_TRUE(box.IsDirty());
    box.KillFocus();
    box.ClearDirty();
    EXPECT_FALSE(box.IsDirty());
}

// A width below 1 becomes 1. A height that is negative or greater than the box, here 31 against
// 30, becomes the font's height, so font and size must be set first.
TEST_F(QuorlenEditBoxTest, CursorSizeRules) {
    CQuorlenEditBox box;
    box.SetFont(1);
    box.SetSize(100, 30, 0);
    const int32_t fh = g_Fonts[1].GetHeight();
    Point3 s;
    box.SetCursorSize(-1, -1);
    box.GetCursorSize(s);
    EXPECT_EQ(s, (Point3{1, fh, 0}));
    box.SetCursorSize(-5, 31);
    box.GetCursorSize(s);
    EXPECT_EQ(s, (Point3{1, fh, 0}));
    box.SetCursorSize(3, 12);
    box.GetCursorSize(s);
    EXPECT_EQ(s, (Point3{3, 12, 0}));
}

// ---- Numeric ------------------------------------------------------------------------------

class NumericEditBoxTest : public QuorlenEditBoxTest {
protected:
    // The text is written straight into the entry, without SetValue, and the focus comes last. The
    // caret and the text remembered for Escape therefore belong to the prepared text.
    void Prepare(CNumericEditBox& box, const char* text, int32_t minimum, int32_t maximum) {
        box.SetLimits(minimum, maximum);
        box.GetOwnEntry().SetText(text);
        Focus(box);
    }
};

// "50" plus 0 is 500, exactly the maximum. One more 0 would make 5000, which is cut back to 500
// with the caret still at the end.
TEST_F(NumericEditBoxTest, DigitsAreClampedToTheMaximum) {
    CNumericEditBox box;
    Prepare(box, "50", 1, 500);
    Type(box, "0");
    EXPECT_EQ(box.GetText(), CString("500"));
    EXPECT_EQ(box.GetValue(), 500);
    Type(box, "0");
    EXPECT_EQ(box.GetText(), CString("500"));
    EXPECT_EQ(box.GetCaretIndex(), 3);
    EXPECT_TRUE(box.changed);
}

// Typing 7 behind "0" would give "07"; the zero is dropped, so text and value agree.
TEST_F(NumericEditBoxTest, LeadingZeroIsDropped) {
    CNumericEditBox box;
    Prepare(box, "0", 0, 1000);
    Type(box, "7");
    EXPECT_EQ(box.GetText(), CString("7"));
    EXPECT_EQ(box.GetValue(), 7);
    Type(box, "a"); // not a digit: nothing
    EXPECT_EQ(box.GetText(), CString("7"));
}

// Deleting the last digit leaves "0", and deleting that zero gives "0" again, so there is a number
// to read after each key.
TEST_F(NumericEditBoxTest, RemovingKeysNeverLeaveTheTextEmpty) {
    CNumericEditBox box;
    Prepare(box, "5", 0, 100);
    Press(box, VK_BACK);
    EXPECT_EQ(box.GetText(), CString("0"));
    EXPECT_EQ(box.GetValue(), 0);
    Press(box, VK_HOME);
    Press(box, VK_DELETE);
    EXPECT_EQ(box.GetText(), CString("0"));

    CNumericEditBox limited;
    // Backspace turns "25" into "2", which is raised to 10 at once; the caret moves to the end of
    // the longer text.
    Prepare(limited, "25", 10, 100);
    Press(limited, VK_BACK);
    // 2 is below the minimum.
    EXPECT_EQ(limited.GetText(), CString("10"));
    EXPECT_EQ(limited.GetCaretIndex(), 2);
}

// Unlike the plain box, this one keeps the focus on Escape, and its value is read again from the
// restored text. Return is the key that ends the editing.
TEST_F(NumericEditBoxTest, EscapeRestoresAndKeepsTheFocus) {
    CNumericEditBox box;
    Prepare(box, "12", 0, 999);
    Type(box, "3");
    EXPECT_EQ(box.GetText(), CString("123"));
    Press(box, VK_ESCAPE);
    EXPECT_EQ(box.GetText(), CString("12"));
    EXPECT_TRUE(box.HasFocus());
    EXPECT_EQ(box.GetValue(), 12);
    Press(box, VK_RETURN);
    EXPECT_FALSE(box.HasFocus());
    EXPECT_FALSE(g_TextInputActive);
}

TEST_F(NumericEditBoxTest, KillFocusRemovesLeadingZeros) {
    CNumericEditBox box;
    Prepare(box, "1", 0, 999);
    box.GetOwnEntry().SetText("007");
    box.SetCaretIndex(3);
    EXPECT_TRUE(box.KillFocus());
    EXPECT_EQ(box.GetText(), CString("7"));
    // The caret was at 3 and must not stay beyond the shortened text, so it moves to 1.
    EXPECT_EQ(box.GetCaretIndex(), 1);
    // Zeros alone shrink to a single "0", not to an empty text. The trimming also happens here,
    // where the box did not take the focus again after the first KillFocus.
    box.GetOwnEntry().SetText("000");
    box.KillFocus();
    EXPECT_EQ(box.GetText(), CString("0"));
}

TEST_F(NumericEditBoxTest, SetValueClampsAndReportsChanges) {
    CNumericEditBox box;
    box.SetLimits(5, 50);
    box.SetValue(70);
    EXPECT_EQ(box.GetValue(), 50);
    EXPECT_EQ(box.GetText(), CString("50"));
    EXPECT_TRUE(box.changed);
    // The flag stays set until the caller resets it. Setting 50 again then leaves it false,
    // because the value did not change.
    box.changed = false;
    box.SetValue(50);
    EXPECT_FALSE(box.changed);
    box.SetValue(-3);
    EXPECT_EQ(box.GetValue(), 5);
    EXPECT_TRUE(box.changed);
}

TEST_F(NumericEditBoxTest, HugeOwnerTextGivesABoundedValue) {
    CNumericEditBox box;
    Prepare(box, "1", 0, 10);
    // Twenty digits do not fit into int32_t. The value read from them stops at INT32_MAX instead
    // of wrapping round to some other number.
    box.GetOwnEntry().SetText("99999999999999999999");
    Press(box, VK_END);
    EXPECT_EQ(box.GetValue(), INT32_MAX);
}

} // namespace
