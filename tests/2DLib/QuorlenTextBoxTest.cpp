/*
 * Follows a text box from its ini section to the pixels it draws, checking defaults, parsed words,
 * alignment, refused setter values and text measuring on the way. Each test builds its own box and
 * reads the outcome back through getters or, in the drawing test, from the render target. No test
 * here loads fonts, so the fixture has to have filled g_Fonts before a test body runs.
 */
#include <gtest/gtest.h>

#include "2DLib/QuorlenTextBox.h"
#include "WidgetTestSupport.h"

namespace {

using QuorlenTextBoxTest = WidgetTest;

TEST_F(QuorlenTextBoxTest, SectionWithoutKeysTakesTheDefaults) {
    WriteFile("scripts/ui.ini", "[TextBox4]\n");
    CQuorlenTextBox box;
    EXPECT_TRUE(box.Load("./scripts/ui.ini", 4));
    for (int32_t side = 0; side < 4; ++side)
        EXPECT_EQ(box.GetFrameColor(side), 0xffaaaaaau) << side;
    EXPECT_EQ(box.GetVerticalLineCount(), 2);
    EXPECT_EQ(box.GetHorizontalLineCount(), 2);
    EXPECT_EQ(box.GetBackground(), 0x80000000u);
    EXPECT_EQ(box.GetTextColor(), 0xffaaaaaau);
    EXPECT_EQ(box.GetTextHLColor(), 0xffffffffu);
    EXPECT_EQ(box.GetHAlign(), 3);
    EXPECT_EQ(box.GetVAlign(), kVAlignCentre);
    EXPECT_EQ(box.GetSpecial(), kSpecialNone);
    EXPECT_EQ(box.GetWidth(), 1);
    EXPECT_FALSE(box.IsEnabled());
    EXPECT_TRUE(box.IsVisible());
    EXPECT_EQ(box.GetID(), 4);
    // The box's own entry is its user data.
    EXPECT_EQ(box.GetUserData(), &box.GetOwnEntry());
}

TEST_F(QuorlenTextBoxTest, LoadReadsWordsAndText) {
    WriteFile("scripts/texts.ini", "[STRINGS]\n30000=Harbour\n");
    WriteFile("scripts/ui.ini", "[TextBox1]\nDecoration=0 2 0 2\nSize=120 30\nPos=5 6\nText=#30000\nFont=1\n"
                                "HAlign=LEFT\nVAlign=top\nSpecial=Outline\n"
                                "[TextBox2]\nHAlign=middle\nVAlign=down\nSpecial=glow\nText=\"  quoted \"\n");
    CQuorlenTextBox box;
    box.Load("./scripts/ui.ini", 1);
    EXPECT_EQ(box.GetText(), CString("Harbour"));
    // The ini order differs from the side index. The 2s stand second and fourth in "0 2 0 2" but
    // come back as sides 2 and 3, the horizontal lines, while both vertical sides, 0 and 1, stay
    // colourless and are not counted.
    EXPECT_EQ(box.GetFrameColor(0), 0u);
    EXPECT_EQ(box.GetFrameColor(1), 0u);
    EXPECT_EQ(box.GetFrameColor(2), 0xff000000u);
    EXPECT_EQ(box.GetFrameColor(3), 0xff000000u);
    EXPECT_EQ(box.GetVerticalLineCount(), 0);
    EXPECT_EQ(box.GetHorizontalLineCount(), 2);
    EXPECT_EQ(box.GetHAlign(), 1);
    EXPECT_EQ(box.GetVAlign(), kVAlignTop);
    EXPECT_EQ(box.GetSpecial(), kSpecialOutline);
    // A top-aligned text starts below both horizontal lines.
    EXPECT_EQ(box.GetTextPos().y, 2);
    EXPECT_EQ(box.GetTextPos().x, 0);
    EXPECT_EQ(box.GetX(), 5);

    CQuorlenTextBox other;
    other.Load("./scripts/ui.ini", 2);
    // These three results equal the defaults of an empty section, so "down" and "glow" leave the
    // default standing instead of failing the load.
    EXPECT_EQ(other.GetHAlign(), 3);
    EXPECT_EQ(other.GetVAlign(), kVAlignCentre);
    EXPECT_EQ(other.GetSpecial(), kSpecialNone);
    // The quotes are taken off, but the blanks inside them stay.
    EXPECT_EQ(other.GetText(), CString("  quoted "));
}

TEST_F(QuorlenTextBoxTest, LayoutPlacesTheTextByAlignment) {
    CQuorlenTextBox box;
    box.SetFont(1);
    // The height is read from the loaded font, so the expected positions hold for any font size. A
    // height of 12 would give y = (40 - 12) / 2 = 14 when centred.
    const int32_t fh = g_Fonts[1].GetHeight();
    ASSERT_GT(fh, 0);
    box.SetSize(100, 40, 0);
    box.SetDecoration(0x1111); // light grey on all sides
    ASSERT_TRUE(box.SetHAlign(1));
    // Left: in by the count of vertical lines, not only the left one.
    EXPECT_EQ(box.GetTextPos().x, 2);
    EXPECT_EQ(box.GetTextPos().y, (40 - fh) / 2);
    box.SetHAlign(2);
    // No text is set here, so no text width enters x. Right alignment gives the full box width
    // and, unlike left alignment, leaves the frame lines out.
    EXPECT_EQ(box.GetTextPos().x, 100);
    box.SetHAlign(3);
    EXPECT_EQ(box.GetTextPos().x, 49);
    box.SetVAlign(kVAlignBottom);
    // Bottom alignment takes off both horizontal lines, not only the lower one.
    EXPECT_EQ(box.GetTextPos().y, 40 - 2 - fh);
    // A font higher than the box: clamped to the top.
    box.SetSize(100, 4, 0);
    EXPECT_EQ(box.GetTextPos().y, 0);
    box.SetVAlign(kVAlignCentre);
    EXPECT_EQ(box.GetTextPos().y, 0);
}

TEST_F(QuorlenTextBoxTest, SettersRefuseValuesOutsideTheirRange) {
    CQuorlenTextBox box;
    // Neither value is the default, so a refused call that fell back to the default would show in
    // the getters below.
    box.SetHAlign(1);
    box.SetVAlign(kVAlignTop);
    EXPECT_FALSE(box.SetHAlign(0));
    EXPECT_FALSE(box.SetHAlign(4));
    EXPECT_FALSE(box.SetVAlign(7));
    EXPECT_FALSE(box.SetVAlign(3));
    EXPECT_FALSE(box.SetSpecial(3));
    EXPECT_EQ(box.GetHAlign(), 1);
    EXPECT_EQ(box.GetVAlign(), kVAlignTop);
    EXPECT_TRUE(box.SetSpecial(kSpecialShadow));
}

TEST_F(QuorlenTextBoxTest, SetTextMeasuresOnlyAChangedText) {
    CQuorlenTextBox box;
    box.SetFont(1);
    // The literal is split because a hex escape takes in every hex digit after it, and b, e and c
    // would all become part of \xfc.
    box.SetText("L\xfc"
                "beck");
    const int32_t width = box.GetTextWidth();
    EXPECT_GT(width, 0);
    EXPECT_EQ(width, g_Fonts[1].GetTextWidth("L\xfc"
                                             "beck"));
    // The same text with another font is not measured again.
    box.SetFont(3);
    box.SetText("L\xfc"
                "beck");
    EXPECT_EQ(box.GetTextWidth(), width);
    box.SetText("Riga");
    // A new text is measured with the font now set, number 3.
    EXPECT_EQ(box.GetTextWidth(), g_Fonts[3].GetTextWidth("Riga"));
}

TEST_F(QuorlenTextBoxTest, DrawsBackgroundFrameAndText) {
    CQuorlenTextBox box;
    box.SetSize(60, 20, 0);
    box.SetPosition(10, 10, 0);
    box.SetBackground(0xff0000ff);
    box.SetDecoration(0x2020); // black right and bottom
    box.SetTextColor(0xffffffff);
    box.SetFont(1);
    box.SetHAlign(1);
    box.SetText("WW");
    ryn_SetRenderDest(-1);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff102030, 1.0f);
    // An unusual constant colour is put in force so that the next check can tell whether Draw
    // restores what it found.
    const uint32_t colour = ryn_SetConstantColor(0xff556677);
    box.Draw(-1, 0, 0, 0);
    EXPECT_EQ(ryn_GetConstantColor(), 0xff556677u);
    ryn_SetConstantColor(colour);
    // The box covers x 10 to 69 and y 10 to 29. This point lies inside it, to the right of the
    // short text, so only the background can show.
    EXPECT_EQ(Pixel(-1, 55, 12), 0xff0000ffu);
    EXPECT_EQ(Pixel(-1, 70, 15), 0xff000000u); // right line at x + width
    EXPECT_EQ(Pixel(-1, 40, 30), 0xff000000u); // bottom line at y + height
    EXPECT_EQ(Pixel(-1, 10, 5), 0xff102030u);
    // The search stays clear of the frame lines at x 70 and y 30, so a pixel that differs from the
    // background can only belong to the text.
    bool textSeen = false;
    for (int32_t y = 10; y < 30 && !textSeen; ++y)
        for (int32_t x = 10; x < 40 && !textSeen; ++x)
            textSeen = Pixel(-1, x, y) != 0xff0000ffu;
    EXPECT_TRUE(textSeen);
}

} // namespace
