// The scrolling ground layer: wrap offsets, the strips a scroll uncovers, full redraws.
#include <gtest/gtest.h>

#include <vector>

#include "townview/SceneBackground.h"

namespace {

bool Has(const std::vector<LayerRect>& rects, LayerRect r) {
    for (const LayerRect& x : rects)
        if (x.x == r.x && x.y == r.y && x.w == r.w && x.h == r.h) return true;
    return false;
}

TEST(SceneBackgroundTest, AScrollMovesTheWrapAndDirtiesOnlyTheUncoveredStrip) {
    CScrollingSceneBackground layer;
    layer.SetSize(300, 200, 0, 40);
    EXPECT_FALSE(layer.IsClean());
    layer.ResetDirty();
    EXPECT_TRUE(layer.IsClean());
    EXPECT_FALSE(layer.BeginRender());
    // To ox = W - 4, then 10 more to the right: ox = 6, columns W-4..W-1 and 0..5 dirty.
    layer.Scroll(150, 0);
    layer.Scroll(146, 0);
    EXPECT_EQ(layer.OffsetX(), 296);
    layer.ResetDirty();
    layer.Scroll(10, 0);
    EXPECT_EQ(layer.OffsetX(), 6);
    EXPECT_TRUE(Has(layer.DirtyRects(), {296, 0, 4, 200}));
    EXPECT_TRUE(Has(layer.DirtyRects(), {0, 0, 6, 200}));
    EXPECT_EQ(layer.DirtyRects().size(), 2u);
    // Something to draw again (drawing itself needs the graphics library's texture).
    EXPECT_FALSE(layer.IsClean());
}

TEST(SceneBackgroundTest, AScrollOfMoreThanTwoThirdsRedrawsEverything) {
    CScrollingSceneBackground layer;
    layer.SetSize(300, 200, 0, 0);
    layer.Scroll(30, 20);
    layer.ResetDirty();
    layer.Scroll(0, 134);
    EXPECT_EQ(layer.OffsetX(), 0);
    EXPECT_EQ(layer.OffsetY(), 0);
    ASSERT_EQ(layer.DirtyRects().size(), 1u);
    EXPECT_TRUE(Has(layer.DirtyRects(), {0, 0, 300, 200}));
    // Upwards and to the left the strips start at the new offsets.
    layer.ResetDirty();
    layer.Scroll(-10, -5);
    EXPECT_EQ(layer.OffsetX(), 290);
    EXPECT_EQ(layer.OffsetY(), 195);
    EXPECT_TRUE(Has(layer.DirtyRects(), {290, 0, 10, 200}));
}

TEST(SceneBackgroundTest, ComposingAcrossTheWrapPointTakesFourPieces) {
    CScrollingSceneBackground layer;
    layer.SetSize(300, 200, 0, 0);
    layer.Scroll(100, 50);
    const std::vector<LayerRect> pieces = layer.ComposePieces({0, 0, 300, 200});
    ASSERT_EQ(pieces.size(), 4u);
    int32_t area = 0;
    for (const LayerRect& p : pieces)
        area += p.w * p.h;
    EXPECT_EQ(area, 300 * 200);
    EXPECT_EQ(layer.ComposePieces({0, 0, 50, 50}).size(), 1u);
    // The plain layer draws straight away and never holds anything.
    CSceneBackground plain;
    EXPECT_TRUE(plain.BeginRender());
    EXPECT_FALSE(plain.IsClean());
}

} // namespace
