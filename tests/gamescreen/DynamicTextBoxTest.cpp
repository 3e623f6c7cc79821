/*
 * Draws text boxes and text blocks into the back buffer and reads pixels back to see where they
 * landed. SetUp paints a small banner texture whose five pieces each have one plain colour, writes
 * an ini file that describes it and blackens the buffer. PieceAt can then name the piece under a
 * pixel, which turns the box's layout into simple x positions. The text tests use the same black
 * buffer but compare returned heights or look for white pixels.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <vector>

#include "ParchmentTestSupport.h"
#include "gamescreen/DynamicTextBox.h"
#include "gamescreen/TextBlockView.h"

namespace {

// Pieces of the banner texture: left cap 10, left joint 6, middle 8, right joint 6, right
// cap 10 pixels wide, 10 high, each in its own colour.
constexpr uint32_t kColours[5] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u, 0xffff00ffu};
constexpr int32_t kWidths[5] = {10, 6, 8, 6, 10};

class DynamicTextBoxTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<uint8_t> rgba(40 * 10 * 4);
        std::string rects;
        int32_t x0 = 0;
        for (int32_t p = 0; p < 5; ++p) {
            for (int32_t y = 0; y < 10; ++y)
                for (int32_t x = x0; x < x0 + kWidths[p]; ++x) {
                    // The colours are held as 0xAARRGGBB while the PNG wants the bytes in the
                    // order red, green, blue, alpha, hence the shifts.
                    uint8_t* px = &rgba[size_t(y * 40 + x) * 4];
                    px[0] = uint8_t(kColours[p] >> 16);
                    px[1] = uint8_t(kColours[p] >> 8);
                    px[2] = uint8_t(kColours[p]);
                    px[3] = 0xff;
                }
            // x0 runs on by each width, which gives the pieces starts of 0, 10, 16, 24 and 30 and
            // fills the 40 pixels exactly. Piece 1 becomes "OffsetNSize1=10 0 6 10".
            rects += "OffsetNSize" + std::to_string(p) + "=" + std::to_string(x0) + " 0 " +
                     std::to_string(kWidths[p]) + " 10\n";
            x0 += kWidths[p];
        }
        std::filesystem::create_directories("art");
        stbi_write_png("art/banner.png", 40, 10, 4, rgba.data(), 40 * 4);
        // One file serves as texture list, texture description and box description, so the list's
        // Files entry names the file itself.
        WriteFile("scripts/banner.ini", "[TEXLIST900]\nCount=1\nFiles=\"./scripts/banner.ini\"\nIDs=901\n"
                                        "[TEX901]\nTextureFile=art\\banner.png\nUseAlpha=true\nCount=5\n" +
                                            rects + "[DYNGFXTEXTBOX2]\nTexID=901\n");
        ASSERT_TRUE(g_TextureList.Load("./scripts/banner.ini", 900));
        // Black is none of the piece colours, so an untouched pixel gives -1 in PieceAt.
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_SetConstantColor(0xff000000u);
        ryn_FillSolidRect(0, 0, 800, 600);
    }
    // The colour index of the piece seen at x on row 55, or -1.
    static int32_t PieceAt(int32_t x) {
        // Row 55 lies inside a box drawn at y 50 with a height of 10. The top byte is forced to
        // 0xff so that only the colour is compared.
        const uint32_t p = Pixel(RYN_BACK_BUFFER, x, 55) | 0xff000000u;
        for (int32_t i = 0; i < 5; ++i)
            if (p == kColours[i]) return i;
        return -1;
    }
};

TEST_F(DynamicTextBoxTest, ShortBoxIsStillFourJointsWide) {
    CDynamicTextBox box;
    ASSERT_TRUE(box.Load("./scripts/banner.ini", 2));
    EXPECT_EQ(box.GetWidth(), 4 * 6);
    EXPECT_EQ(box.GetHeight(), 10);
    // The width has a floor of 4 x 6 = 24, so 10 is raised to it and 200 is kept. The height of 99
    // has no effect, since the box stays as high as its texture pieces.
    box.SetSize(10, 99, 0);
    EXPECT_EQ(box.GetWidth(), 24);
    box.SetSize(200, 99, 0);
    EXPECT_EQ(box.GetWidth(), 200);
    EXPECT_EQ(box.GetHeight(), 10);
}

TEST_F(DynamicTextBoxTest, JointsStandWhereTheLineAboveEndsClampedToItsOwnEdges) {
    struct Case {
        int32_t left, right;
        int32_t leftJoint, rightJoint; // x of the joints
    };
    // The box spans 100..300.
    const Case cases[] = {{0, 1000, 110, 284}, {150, 250, 160, 234}};
    for (const Case& c : cases) {
        // The box of the previous case is still in the buffer and has to be painted over.
        ryn_SetConstantColor(0xff000000u);
        ryn_FillSolidRect(0, 0, 800, 600);
        CDynamicTextBox box;
        ASSERT_TRUE(box.Load("./scripts/banner.ini", 2));
        box.SetSize(200, 0, 0);
        box.CDrawable::SetPosition(Point3{100, 50, 0});
        box.DrawWithExtent(RYN_BACK_BUFFER, 0, 0, 0, c.left, c.right);
        EXPECT_EQ(PieceAt(100), 0);
        EXPECT_EQ(PieceAt(c.leftJoint), 1) << c.left;
        // A joint at its outermost place touches the cap. Further in, the middle piece fills the
        // gap between the two.
        EXPECT_EQ(PieceAt(c.leftJoint - 1), c.leftJoint == 110 ? 0 : 2);
        EXPECT_EQ(PieceAt(c.leftJoint + 6), 2);
        EXPECT_EQ(PieceAt(c.rightJoint), 3) << c.right;
        EXPECT_EQ(PieceAt(c.rightJoint + 6), c.rightJoint == 284 ? 4 : 2);
        EXPECT_EQ(PieceAt(299), 4);
        EXPECT_EQ(PieceAt(300), -1);
    }
}

TEST_F(DynamicTextBoxTest, HiddenBoxDrawsNothing) {
    CDynamicTextBox box;
    ASSERT_TRUE(box.Load("./scripts/banner.ini", 2));
    box.SetSize(200, 0, 0);
    box.CDrawable::SetPosition(Point3{100, 50, 0});
    box.SetVisible(false);
    box.DrawWithExtent(RYN_BACK_BUFFER, 0, 0, 0, 0, 1000);
    // x 105 would lie in the left cap if the box were drawn.
    EXPECT_EQ(PieceAt(105), -1);
}

TEST_F(DynamicTextBoxTest, TextBlockViewEndsBelowItsText) {
    CTextBlockView view;
    // Empty text takes no height, so the y comes back unchanged.
    EXPECT_EQ(view.Draw("", 30, 77, 200, 0xff000000u), 77);
    CTextBlock laid;
    // Laid out at the same width of 200 as the view uses, so that its total height can serve as
    // the expected one.
    laid.SetText("one\ntwo\nthree", 200, 0);
    ASSERT_EQ(laid.GetLineCount(), 3);
    EXPECT_EQ(view.Draw("one\ntwo\nthree", 30, 77, 200, 0xffffffffu), 77 + laid.totalHeight);
    EXPECT_EQ(view.GetLineCount(), 0); // freed again
}

TEST_F(DynamicTextBoxTest, RightAlignedLineEndsAtTheGivenX) {
    CTextBlockView view;
    // The doubled backslash sends a backslash and the letter r to the view, not a carriage return.
    view.Draw("\\rWWWW", 400, 100, 200, 0xffffffffu);
    // White text ends at x 400: nothing white to the right of it on its rows.
    bool whiteLeft = false, whiteRight = false;
    const int32_t h = g_Fonts[0].GetHeight();
    for (int32_t y = 100; y < 100 + h; ++y) {
        // Only pure white counts, so blended glyph edges are ignored. Column 400 itself is left
        // out of both scans.
        for (int32_t x = 330; x < 400; ++x)
            whiteLeft |= (Pixel(RYN_BACK_BUFFER, x, y) & 0xffffff) == 0xffffff;
        for (int32_t x = 401; x < 460; ++x)
            whiteRight |= (Pixel(RYN_BACK_BUFFER, x, y) & 0xffffff) == 0xffffff;
    }
    EXPECT_TRUE(whiteLeft);
    EXPECT_FALSE(whiteRight);
}

} // namespace
