// The tiles a picture keeps of what must be drawn again: marks cover whole tiles, the rectangles
// handed to the redraw region join runs along rows and equal runs across rows and stay inside
// the picture, and marks moved with the picture stay where they were too.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "townview/DirtyTiles.h"

namespace {

constexpr int32_t T = CDirtyTiles::kTile;

using Box = std::array<int32_t, 4>;

std::vector<Box> RectsOf(const CDirtyTiles& tiles) {
    std::vector<RECT> rects;
    tiles.Rects(rects);
    std::vector<Box> out;
    for (const RECT& r : rects)
        out.push_back(Box{r.left, r.top, r.right, r.bottom});
    return out;
}

TEST(DirtyTilesTest, MarksBecomeFewRectanglesOfWholeTilesInsideThePicture) {
    struct Case {
        const char* what;
        std::vector<RECT> marks;
        std::vector<Box> rects;
    };
    // A picture of 5 x 3 tiles, the last column and row cut short.
    const int32_t w = 4 * T + 10, h = 2 * T + 20;
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{70, 70, 71, 71}}, {{T, T, 2 * T, 2 * T}}},
        {"across a tile edge", {{T - 1, 5, T + 1, 6}}, {{0, 0, 2 * T, T}}},
        {"two far corners stay apart",
         {{0, 0, 4, 4}, {w - 4, h - 4, w, h}},
         {{0, 0, T, T}, {4 * T, 2 * T, w, h}}},
        {"a column of equal runs is one rectangle", {{T, 0, T + 2, h}}, {{T, 0, 2 * T, h}}},
        {"runs that differ by row stay apart",
         {{0, 0, 2 * T, 1}, {0, T, T, T + 1}},
         {{0, 0, 2 * T, T}, {0, T, T, 2 * T}}},
        {"outside the picture", {{-50, -50, -1, -1}, {w, 0, w + 9, 9}}, {}},
        {"the whole picture", {{-5, -5, w + 5, h + 5}}, {{0, 0, w, h}}},
    };
    for (const Case& c : cases) {
        CDirtyTiles tiles;
        tiles.SetSize(w, h);
        EXPECT_TRUE(tiles.Any()) << "a new size marks everything";
        tiles.Clear();
        for (const RECT& m : c.marks)
            tiles.Mark(m);
        EXPECT_EQ(RectsOf(tiles), c.rects) << c.what;
        EXPECT_EQ(tiles.Any(), !c.rects.empty()) << c.what;
    }
}

TEST(DirtyTilesTest, MarksMovedWithThePictureStayWhereTheyWereToo) {
    CDirtyTiles tiles;
    tiles.SetSize(6 * T, 4 * T);
    tiles.Clear();
    tiles.Mark(RECT{T + 3, T + 3, T + 9, T + 9});
    // Moved by less than a tile it reaches into the next tiles; a move off the picture is lost.
    tiles.Spread(10, -T);
    EXPECT_TRUE(tiles.IsMarked(T, T));
    EXPECT_TRUE(tiles.IsMarked(2 * T + 10, 0));
    EXPECT_TRUE(tiles.IsMarked(T + 10, 0));
    EXPECT_FALSE(tiles.IsMarked(3 * T, T));
    EXPECT_FALSE(tiles.IsMarked(T, 2 * T));
    tiles.Clear();
    tiles.Mark(RECT{0, 0, 1, 1});
    tiles.Spread(-T, 0);
    EXPECT_EQ(RectsOf(tiles), std::vector<Box>({{0, 0, T, T}}));
}

} // namespace
