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

// Both planes as they stand: the current one and the one drawn.
std::vector<uint8_t> Field(const CWaterRipples& w) {
    std::vector<uint8_t> f;
    for (int32_t y = 0; y < w.Height(); ++y)
        for (int32_t x = 0; x < w.Width(); ++x) {
            f.push_back(w.CurrentAt(x, y));
            f.push_back(w.DrawnAt(x, y));
        }
    return f;
}

// Scrolled while rings spread, the whole field moves by the whole blocks of the scroll, every
// height of both planes with it, and what comes in is flat: also heights dropped past the cap
// of moving blocks, heights moved into the edge a width not a multiple of 8 leaves, scrolls
// back over them, and a scroll past the whole field.
TEST(WaterRipplesTest, AScrollMovesEveryHeightOfTheFieldAndBringsInFlatWater) {
    struct Case {
        const char* what;
        int32_t w, h;
        bool fill; // drops on every block, past the cap
    };
    const Case cases[] = {{"rings in a field of whole blocks", 160, 120, false},
                          {"rings in a field with an edge", 157, 123, false},
                          {"drops past the cap", 8 * 80, 8 * 60, true}};
    const struct {
        int32_t dx, dy;
    } scrolls[] = {{13, 0},  {0, 9},   {-21, -3}, {40, 17}, {-3, 40}, {64, -64},
                   {-90, 5}, {7, -33}, {0, 0},    {150, 0}, {-150, 8}};
    for (const Case& c : cases) {
        CWaterRipples w;
        w.Resize(c.w, c.h);
        if (c.fill)
            for (int32_t by = 0; by < c.h / 8; ++by)
                for (int32_t bx = 0; bx < c.w / 8; ++bx)
                    w.Disturb(bx * 8 + 3, by * 8 + 3, 100);
        uint32_t seed = 7;
        auto next = [&seed](int32_t n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int32_t>((seed >> 16) % static_cast<uint32_t>(n));
        };
        bool moved = false;
        for (const auto& sc : scrolls) {
            for (int32_t k = 0; k < 3; ++k)
                w.Disturb(next(c.w), next(c.h), static_cast<uint8_t>(60 + next(120)));
            for (int32_t k = 0; k < 4; ++k)
                w.Step();
            const std::vector<uint8_t> before = Field(w);
            const int32_t X = (w.RemainderX() + sc.dx) & ~7, Y = (w.RemainderY() + sc.dy) & ~7;
            w.Scroll(sc.dx, sc.dy);
            const std::vector<uint8_t> after = Field(w);
            size_t wrong = 0, kept = 0;
            for (int32_t y = 0; y < c.h; ++y)
                for (int32_t x = 0; x < c.w; ++x)
                    for (int32_t plane = 0; plane < 2; ++plane) {
                        const int32_t fx = x + X, fy = y + Y;
                        const bool inside = fx >= 0 && fy >= 0 && fx < c.w && fy < c.h;
                        const uint8_t want =
                            inside ? before[(static_cast<size_t>(fy) * c.w + fx) * 2 + plane] : uint8_t{0};
                        const uint8_t got = after[(static_cast<size_t>(y) * c.w + x) * 2 + plane];
                        wrong += got != want;
                        kept += want != 0;
                    }
            moved |= kept > 0 && (X != 0 || Y != 0);
            EXPECT_EQ(wrong, 0u) << c.what << ", scroll " << sc.dx << "," << sc.dy;
        }
        EXPECT_TRUE(moved) << c.what;
    }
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
