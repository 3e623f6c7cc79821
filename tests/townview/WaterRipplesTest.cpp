// The moving water: a drop makes a ring that spreads block by block and dies away, the
// active list is capped, drops outside land on the edge, scrolling moves the field by whole
// blocks, and the refraction bends and shades only where the water moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "townview/WaterRipples.h"

namespace {

int32_t MaxDistanceMoving(const CWaterRipples& w, int32_t cx, int32_t cy) {
    int32_t d = 0;
    for (int32_t y = 0; y < w.Height(); ++y)
        for (int32_t x = 0; x < w.Width(); ++x)
            if (w.CurrentAt(x, y)) d = std::max(d, std::max(std::abs(x - cx), std::abs(y - cy)));
    return d;
}

TEST(WaterRipplesTest, ADropMakesARingThatSpreadsAndDiesAway) {
    CWaterRipples w;
    w.Resize(160, 120);
    w.Disturb(80, 60, 200);
    ASSERT_EQ(w.ActiveBlocks().size(), 1u);
    int32_t reach = 0, steps = 0;
    std::vector<int32_t> reaches;
    size_t calmedSeen = 0;
    while (!w.ActiveBlocks().empty() && steps < 5000) {
        w.Step();
        ++steps;
        calmedSeen += w.CalmedBlocks().size();
        reaches.push_back(MaxDistanceMoving(w, 80, 60));
        reach = std::max(reach, reaches.back());
    }
    // It spread over several blocks, then every height went back to 0.
    EXPECT_GT(reach, 16);
    EXPECT_LT(steps, 5000);
    EXPECT_TRUE(w.ActiveBlocks().empty());
    EXPECT_GT(calmedSeen, 0u);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x)
            ASSERT_EQ(w.CurrentAt(x, y), 0) << x << "," << y;
    // The ring grows outwards in its first steps.
    EXPECT_LT(reaches[1], reaches[6]);
    // A calm field: the next step lists no calmed blocks.
    w.Step();
    EXPECT_TRUE(w.CalmedBlocks().empty());
}

TEST(WaterRipplesTest, DropsOutsideLandOnTheNearestEdgePixel) {
    struct Case {
        int32_t x, y, atX, atY;
    } cases[] = {{-5, 10, 0, 10}, {500, 10, 159, 10}, {10, -1, 10, 0}, {10, 999, 10, 119}, {-9, -9, 0, 0}};
    for (const Case& c : cases) {
        CWaterRipples w;
        w.Resize(160, 120);
        w.Disturb(c.x, c.y, 77);
        EXPECT_EQ(w.CurrentAt(c.atX, c.atY), 77) << c.x << "," << c.y;
    }
}

TEST(WaterRipplesTest, NoMoreThan4000BlocksMove) {
    CWaterRipples w;
    w.Resize(8 * 80, 8 * 60); // 4800 blocks
    for (int32_t by = 0; by < 60; ++by)
        for (int32_t bx = 0; bx < 80; ++bx)
            w.Disturb(bx * 8 + 3, by * 8 + 3, 100);
    EXPECT_EQ(w.ActiveBlocks().size(), 4000u);
    for (int32_t k = 0; k < 5; ++k) {
        w.Step();
        EXPECT_LE(w.ActiveBlocks().size(), 4000u);
    }
}

TEST(WaterRipplesTest, ScrollingMovesTheFieldByWholeBlocks) {
    CWaterRipples w;
    w.Resize(160, 120);
    w.Disturb(40, 40, 90);
    w.Scroll(13, 0);
    EXPECT_EQ(w.RemainderX(), 5);
    EXPECT_EQ(w.RemainderY(), 0);
    // The height moved one block to the left with the view.
    EXPECT_EQ(w.CurrentAt(32, 40), 90);
    EXPECT_EQ(w.CurrentAt(40, 40), 0);
    ASSERT_EQ(w.ActiveBlocks().size(), 1u);
    EXPECT_EQ(w.ActiveBlocks()[0].bx, 4);
    // Back again: remainder -13 + 5 = -8 is exactly one block.
    w.Scroll(-13, 0);
    EXPECT_EQ(w.RemainderX(), 0);
    EXPECT_EQ(w.CurrentAt(40, 40), 90);
    // A scroll of the whole width clears the field and drops the blocks that left it.
    w.Scroll(160, 0);
    EXPECT_TRUE(w.ActiveBlocks().empty());
    for (int32_t x = 0; x < 160; ++x)
        EXPECT_EQ(w.CurrentAt(x, 40), 0);
}

TEST(WaterRipplesTest, AWidthNotAMultipleOf8KeepsEveryBlockInside) {
    CWaterRipples w;
    w.Resize(1366, 21);
    for (int32_t k = 0; k < 50; ++k) {
        w.Disturb(1365, 20, 180);
        w.Disturb(0, 0, 180);
        w.Step();
        for (const CWaterRipples::Active& a : w.ActiveBlocks()) {
            ASSERT_LT(a.bx, 1366 / 8);
            ASSERT_LT(a.by, 21 / 8);
        }
    }
}

TEST(WaterRipplesTest, TheRefractionTouchesOnlyMovingBlocksAndKeepsAlpha) {
    CWaterRipples w;
    w.Resize(64, 64);
    std::vector<uint32_t> pixels(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            pixels[static_cast<size_t>(y * 64 + x)] =
                0x11000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
    const std::vector<uint32_t> before = pixels;
    const int32_t view[4] = {0, 0, 64, 64};
    w.Disturb(20, 20, 120);
    w.Step();
    w.Step();
    w.Render(reinterpret_cast<uint8_t*>(pixels.data()), 0, 0, view, 64 * 4);
    size_t changed = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const size_t i = static_cast<size_t>(y * 64 + x);
            EXPECT_EQ(pixels[i] >> 24, 0x11u);
            if (pixels[i] == before[i]) continue;
            ++changed;
            bool inActive = false;
            for (const CWaterRipples::Active& a : w.ActiveBlocks())
                inActive = inActive || (x / 8 == a.bx && y / 8 == a.by);
            EXPECT_TRUE(inActive) << x << "," << y;
        }
    EXPECT_GT(changed, 0u);
    // The dirty rectangles cover the moving blocks.
    int32_t area = 0;
    w.AddDirtyRects(0, 0, view,
                    [&](int32_t l, int32_t t, int32_t r, int32_t b) { area += (r - l) * (b - t); });
    EXPECT_GE(area, static_cast<int32_t>(w.ActiveBlocks().size()) * 64);
}

} // namespace
