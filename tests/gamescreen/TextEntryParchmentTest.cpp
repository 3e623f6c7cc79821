/*
 * Checks the one-line text entry that opens across the bottom of the town view: its place, its
 * focus, the characters it accepts and how long its text lives. Key presses go through
 * DispatchMessage to a small window that hands them to the edit box, so the character filter sees
 * them as it would in play.
 */
#include <gtest/gtest.h>

#include "ParchmentTestSupport.h"
#include "gamescreen/TextEntryParchment.h"

namespace {

// Delivers a key press with the character SDL's text input produced for it.
class KeyWindow : public CWnd {
public:
    explicit KeyWindow(CDrawable& target) : m_target(target) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            m_target.OnKey(static_cast<UINT>(wParam), 1, static_cast<UINT>(lParam >> 16));
        return 0;
    }

private:
    CDrawable& m_target;
};

class TextEntryParchmentTest : public ParchmentTest {
protected:
    static void TypeCharacter(CDrawable& target, uint8_t character) {
        KeyWindow window(target);
        MSG msg{};
        msg.hwnd = &window;
        msg.message = WM_KEYDOWN;
        // The key code is the same for each character typed, so the text that appears can come
        // only from the character field.
        msg.wParam = static_cast<WPARAM>('A');
        msg.character = character;
        DispatchMessage(&msg);
    }
};

TEST_F(TextEntryParchmentTest, OpensAcrossTheBottomOfTheViewAndClosesAgain) {
    CTextEntryParchment entry;
    ASSERT_TRUE(entry.Load("./scripts/default.ini", 0));
    EXPECT_FALSE(entry.IsVisible());
    entry.Open();
    // View at (10, 20), 800 x 600: the line starts at the screen's left edge.
    EXPECT_EQ(entry.GetX(), 0);
    // The line is 18 pixels high and ends on the view's lower edge, which lies at 20 + 600, so it
    // starts at 602.
    EXPECT_EQ(entry.GetY(), 20 + 600 - 18);
    EXPECT_EQ(entry.GetZ(), 100);
    EXPECT_EQ(entry.GetWidth(), 800);
    EXPECT_EQ(entry.GetHeight(), 18);
    CQuorlenEditBox& box = entry.GetEditBox();
    EXPECT_EQ(box.GetX(), 0);
    EXPECT_EQ(box.GetWidth(), 800);
    EXPECT_EQ(box.GetHAlign(), 1);
    EXPECT_TRUE(box.HasFocus());
    EXPECT_TRUE(entry.IsOpen());
    EXPECT_GE(hub.FindChild(&box), 0);

    entry.Close();
    EXPECT_FALSE(entry.IsOpen());
    EXPECT_FALSE(entry.IsVisible());
    EXPECT_FALSE(box.HasFocus());
    EXPECT_FALSE(g_TextInputActive);
    EXPECT_LT(hub.FindChild(&box), 0);
    EXPECT_LT(hub.FindChild(&entry), 0);
}

TEST_F(TextEntryParchmentTest, TakesNameCharactersAndPunctuationOnly) {
    CTextEntryParchment entry;
    ASSERT_TRUE(entry.Load("./scripts/default.ini", 0));
    entry.Open();
    CQuorlenEditBox& box = entry.GetEditBox();
    for (uint8_t ch : {uint8_t('H'), uint8_t('i'), uint8_t('{'), uint8_t(0xA7), uint8_t('^'), uint8_t(0xC4),
                       uint8_t('\\'), uint8_t('@'), uint8_t('}'), uint8_t(0xE9)})
        TypeCharacter(box, ch);
    // Seven of the ten characters stay, in typing order; '^', '@' and 0xE9 are dropped.
    EXPECT_EQ(entry.GetText(), CString("Hi{\xA7\xC4\\}"));
}

TEST_F(TextEntryParchmentTest, EveryOpeningStartsWithAnEmptyLine) {
    CTextEntryParchment entry;
    ASSERT_TRUE(entry.Load("./scripts/default.ini", 0));
    entry.Open();
    TypeCharacter(entry.GetEditBox(), 'x');
    entry.Close();
    EXPECT_EQ(entry.GetText(), CString("x")); // the hub reads it after closing
    // Clearing belongs to Open, not Close, because the text is still needed after closing.
    entry.Open();
    EXPECT_EQ(entry.GetText(), CString(""));
}

} // namespace
