/*
 * Checks the background shared by the dialogs: a map of tile codes, its resizing, the opaque
 * rectangle inside the soft rim, and the clipping that keeps a view from painting over an open
 * dialog. BuildTileMap picks the codes by place and style, with random variants along edges and
 * inside, so most tests compare ranges instead of single codes. Position and size are set
 * separately from the map and determine the opaque rectangle. The drawing tests fill the back
 * buffer with plain colours and read single pixels back. Style values and render settings are
 * global and shared by all dialogs.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ParchmentTestSupport.h"
#include "gamescreen/DialogBackground.h"

namespace {

// The smallest dialog that can be created: loading and saving do nothing, and Clip takes the
// dialog's opaque rectangle out of the area others may draw in.
class TestDialog : public CDialogBG {
public:
    TestDialog() : CDialogBG("TestDialog") {}
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
    void Clip() override { CutOpaqueRect(); }
};

class DialogBackgroundTest : public ParchmentTest {};

// Both ends belong to the range, so a base code and base + 2 cover three variants.
bool InRange(uint8_t code, uint8_t low, uint8_t high) {
    return code >= low && code <= high;
}

TEST_F(DialogBackgroundTest, StyleComesFromTheParchmentScript) {
    EXPECT_EQ(g_DialogStyle.tileSize, 32);
    EXPECT_EQ(g_DialogStyle.alphaPixels, 4);
    ASSERT_NE(g_DialogStyle.background, nullptr);
    EXPECT_EQ(g_DialogStyle.background->rects.size(), 39u);
    EXPECT_EQ(g_DialogStyle.backgroundRect.width, 16); // side piece 0
    EXPECT_NE(g_DialogStyle.shadowRight, nullptr);
    EXPECT_EQ(g_DialogStyle.shadowBottomRect.height, 12);
}

TEST_F(DialogBackgroundTest, MapsHaveCornersEdgesAndInsideOfTheirStyle) {
    // Corners have one fixed code each. The edges have three variants from the given code on, for
    // example 10 to 12 along the top of the plain style and 5 to 7 along that of the bordered one.
    struct Case {
        uint8_t style;
        uint8_t corners[4]; // top-left, top-right, bottom-left, bottom-right
        uint8_t topEdge, bottomEdge;
    };
    const Case cases[] = {{kDialogStylePlain, {9, 13, 20, 24}, 10, 21},
                          {kDialogStyleBordered, {4, 8, 25, 29}, 5, 26}};
    for (const Case& c : cases) {
        TestDialog d;
        std::srand(7);
        // The request is 191 by 133 pixels. Divided by 32 that gives 5 columns and 4 rows, with 31
        // and 5 pixels left over.
        d.BuildTileMap(5 * 32 + 31, 4 * 32 + 5, c.style); // remainders are dropped
        ASSERT_EQ(d.GetTileColumns(), 5);
        ASSERT_EQ(d.GetTileRows(), 4);
        EXPECT_EQ(d.GetStyle(), c.style);
        EXPECT_EQ(d.GetTile(0, 0), c.corners[0]);
        EXPECT_EQ(d.GetTile(4, 0), c.corners[1]);
        EXPECT_EQ(d.GetTile(0, 3), c.corners[2]);
        EXPECT_EQ(d.GetTile(4, 3), c.corners[3]);
        for (int32_t col = 1; col < 4; ++col) {
            EXPECT_TRUE(InRange(d.GetTile(col, 0), c.topEdge, c.topEdge + 2));
            EXPECT_TRUE(InRange(d.GetTile(col, 3), c.bottomEdge, c.bottomEdge + 2));
        }
        for (int32_t row = 1; row < 3; ++row) {
            // The left edge, the right edge and the inside use the same codes in both styles, so
            // these ranges are not part of the case.
            EXPECT_TRUE(InRange(d.GetTile(0, row), 14, 16));
            EXPECT_TRUE(InRange(d.GetTile(4, row), 17, 19));
            for (int32_t col = 1; col < 4; ++col)
                EXPECT_TRUE(InRange(d.GetTile(col, row), 30, 38));
        }
    }
}

TEST_F(DialogBackgroundTest, SmallRequestLosesTheRemainder) {
    TestDialog d;
    // 100 / 32 is 3 and 70 / 32 is 2; nothing is rounded up.
    d.BuildTileMap(100, 70, kDialogStylePlain);
    EXPECT_EQ(d.GetTileColumns(), 3);
    EXPECT_EQ(d.GetTileRows(), 2);
}

TEST_F(DialogBackgroundTest, SameStyleKeepsTilesOtherStyleStartsAfresh) {
    TestDialog d;
    std::srand(1);
    d.BuildTileMap(8 * 32, 6 * 32, kDialogStylePlain);
    std::vector<uint8_t> before;
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 8; ++c)
            before.push_back(d.GetTile(c, r));
    // A different seed would give a new map other variants, so equal tiles show that the second
    // call kept the old map.
    std::srand(99);
    d.BuildTileMap(8 * 32, 6 * 32, kDialogStylePlain);
    size_t i = 0;
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 8; ++c)
            EXPECT_EQ(d.GetTile(c, r), before[i++]);
    d.BuildTileMap(8 * 32, 6 * 32, kDialogStyleBordered);
    EXPECT_EQ(d.GetStyle(), kDialogStyleBordered);
    // 4 is the top left corner of the bordered style; the plain one has 9 there.
    EXPECT_EQ(d.GetTile(0, 0), 4);
}

TEST_F(DialogBackgroundTest, ResizingKeepsRowsAndMovesTheBottomRow) {
    TestDialog d;
    std::srand(3);
    d.BuildTileMap(6 * 32, 6 * 32, kDialogStylePlain);
    // Reads a whole row of six columns, so it may be used only while the map is six wide, which
    // ends with the last resize below.
    auto row = [&](int32_t r) {
        std::vector<uint8_t> v;
        for (int32_t c = 0; c < 6; ++c)
            v.push_back(d.GetTile(c, r));
        return v;
    };
    std::vector<std::vector<uint8_t>> old;
    for (int32_t r = 0; r < 6; ++r)
        old.push_back(row(r));

    d.ResizeTileMap(6 * 32, 5 * 32); // one row less
    ASSERT_EQ(d.GetTileRows(), 5);
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(row(r), old[size_t(r)]) << r;
    // The old bottom row moves up to index 4, and it is the old row 4 that is dropped. This keeps
    // the lower edge and its corners at the bottom.
    EXPECT_EQ(row(4), old[5]);

    d.ResizeTileMap(6 * 32, 8 * 32); // three rows more, above the bottom row
    ASSERT_EQ(d.GetTileRows(), 8);
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(row(r), old[size_t(r)]) << r;
    // Rows 4 to 6 are new, so just their kind can be checked: left edge codes in column 0 and
    // inside codes in column 2.
    for (int32_t r = 4; r < 7; ++r) {
        EXPECT_TRUE(InRange(d.GetTile(0, r), 14, 16)) << r;
        EXPECT_TRUE(InRange(d.GetTile(2, r), 30, 38)) << r;
    }
    EXPECT_EQ(row(7), old[5]);

    d.ResizeTileMap(4 * 32, 8 * 32); // another width builds anew
    EXPECT_EQ(d.GetTileColumns(), 4);
    // 13 is the plain top right corner, now in column 3, so the style outlived the rebuild.
    EXPECT_EQ(d.GetTile(3, 0), 13);
}

TEST_F(DialogBackgroundTest, OpaqueRectLeavesTheSoftRimAndSidePieces) {
    // The rim is taken off in full at the left, right and bottom, but only by half at the top.
    // Plain with 4 gives 100 + 4, 50 + 2, 420 - 4 and 210 - 4. Bordered with 5 also loses a side
    // piece on either side: 100 + 16 + 5 is 121 and 420 - 16 - 5 is 399, while the top is 50 + 5 /
    // 2, which is 52.
    struct Case {
        uint8_t style;
        int32_t alpha;
        RECT expected;
    };
    // Position (100, 50), size 320 x 160; side pieces 16 wide.
    const Case cases[] = {
        {kDialogStylePlain, 4, RECT{104, 52, 416, 206}},
        {kDialogStylePlain, 0, RECT{100, 50, 420, 210}},
        {kDialogStyleBordered, 5, RECT{121, 52, 399, 205}},
    };
    for (const Case& c : cases) {
        g_DialogStyle.alphaPixels = c.alpha;
        TestDialog d;
        d.BuildTileMap(320, 160, c.style);
        d.SetPosition(Point3{100, 50, 0});
        d.SetSize(320, 160, 0);
        const RECT r = d.GetOpaqueRect();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(DialogBackgroundTest, BorderedTilesStartAfterTheLeftSidePiece) {
    TestDialog d;
    d.BuildTileMap(4 * 32, 3 * 32, kDialogStyleBordered);
    d.SetPosition(Point3{0, 0, 0});
    // Four tiles of 32 and two side pieces of 16 make 160 pixels, so the right one covers x 144 to
    // 159.
    d.SetSize(4 * 32 + 32, 3 * 32, 0);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetConstantColor(0xff00ff00u);
    // The plain green ground shows later which pixels the dialog left alone.
    ryn_FillSolidRect(0, 0, 400, 200);
    ryn_SetConstantColor(0xffffffffu);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    d.DrawBackground(Point3{0, 0, 0});
    // The side piece (a dark rod) at x 0..15, paper tiles from 16 on, the right rod at the end.
    const uint32_t rod = Pixel(RYN_BACK_BUFFER, 7, 40);
    const uint32_t paper = Pixel(RYN_BACK_BUFFER, 40, 40);
    EXPECT_LT((rod >> 16) & 0xff, 170u);
    EXPECT_GT((paper >> 16) & 0xff, 200u);
    // x is 152, in the middle of the right side piece; the last check at 168 is already past the
    // dialog.
    EXPECT_LT((Pixel(RYN_BACK_BUFFER, 4 * 32 + 24, 40) >> 16) & 0xff, 170u);
    // Nothing drawn beyond the drawable.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 4 * 32 + 40, 40), 0xff00ff00u);
}

// A view drawn under an open dialog leaves the dialog's opaque rectangle alone, and the frame's
// region still holds it for the dialog drawn after the view.
TEST_F(DialogBackgroundTest, AViewDrawnUnderAnOpenDialogLeavesItsRectangleToTheDialog) {
    TestDialog d;
    d.BuildTileMap(320, 160, kDialogStylePlain);
    d.SetPosition(Point3{100, 50, 0});
    d.SetSize(320, 160, 0);
    // The rectangle is kept free for open dialogs only, so the dialog must be open before the view
    // is drawn.
    d.Open();
    const RECT opaque = d.GetOpaqueRect();
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_REGION);
    ryn_SetClipRect(0, 0, 800, 600);
    ryn_AddClipRect_4i(0, 0, 800, 600);
    const auto fill = [](uint32_t colour) {
        ryn_SetConstantColor(colour);
        ryn_FillSolidRect(0, 0, 800, 600);
    };
    fill(0xff00ff00u);
    {
        // The clip lasts as long as this object, and the block ends it: the blue fill afterwards
        // reaches the dialog's rectangle again.
        const CParchmentFreeClip view(RECT{0, 0, 800, 600});
        fill(0xffff0000u);
    }
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, opaque.left + 1, opaque.top + 1), 0xff00ff00u);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, opaque.right - 2, opaque.bottom - 2), 0xff00ff00u);
    // One pixel to the left is the soft rim, which does not count as opaque, so the view has to
    // paint beneath it.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, opaque.left - 1, opaque.top + 1), 0xffff0000u);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 10, 590), 0xffff0000u);
    fill(0xff0000ffu);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, opaque.left + 1, opaque.top + 1), 0xff0000ffu) << "the dialog's turn";
    d.Close();
    // With no parchment open the view draws everywhere.
    {
        const CParchmentFreeClip view(RECT{0, 0, 800, 600});
        fill(0xffff0000u);
    }
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, opaque.left + 1, opaque.top + 1), 0xffff0000u);
    // The constant colour is global render state, so it goes back to white.
    ryn_SetConstantColor(0xffffffffu);
}

TEST_F(DialogBackgroundTest, CloseFreesTheMapAndLeavesTheOpenList) {
    TestDialog d;
    d.BuildTileMap(4 * 32, 3 * 32, kDialogStylePlain);
    d.Open();
    EXPECT_TRUE(d.IsOpen());
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    // Closing gives the tile map up along with the open state, so a dialog has to build it anew
    // before it is shown again.
    EXPECT_FALSE(d.HasTileMap());
    EXPECT_EQ(d.GetTileColumns(), 0);
}

} // namespace
