// The picture of a map letter drawn from the project's own sea chart on the real graphics
// module: the excerpt lies around the letter's point (inside the chart near its edges), the
// point carries the mark and the pieces the player lacks are cut away.
#include <gtest/gtest.h>

#include <cstdlib>

#include "events/PlayerMessage.h"
#include "maps/MapExcerpt.h"
#include "maps/NavMapScreenFixture.h"

namespace {

struct Pixels {
    std::vector<uint32_t> data;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t At(int32_t x, int32_t y) const { return data[size_t(y) * width + x]; }
};

Pixels Read(uint32_t texture) {
    Pixels p;
    RynLockInfo info{};
    if (!ryn_LockTexture(static_cast<int32_t>(texture), &info) || !info.pixels) return p;
    p.width = info.width;
    p.height = info.height;
    for (int32_t y = 0; y < info.height; ++y)
        for (int32_t x = 0; x < info.width; ++x)
            p.data.push_back(info.pixels[size_t(y) * (info.pitch / 4) + x]);
    ryn_UnlockTexture(static_cast<int32_t>(texture));
    return p;
}

PlayerMessage MapLetter(uint8_t type, uint16_t mask, uint16_t x, uint16_t y) {
    PlayerMessage letter;
    letter.type = type;
    letter.SetU16(10, mask);
    letter.SetU16(12, x);
    letter.SetU16(14, y);
    return letter;
}

} // namespace

class MapExcerptTest : public NavMapScreenTest {
protected:
    Pixels Chart() {
        const CPackedTexture* chart = g_TextureList.FindTexture(30001);
        return chart ? Read(chart->texture) : Pixels{};
    }
};

TEST_F(MapExcerptTest, ExcerptLiesAroundTheLetterPointWithItsMark) {
    const Pixels chart = Chart();
    ASSERT_EQ(chart.width, 2400);
    ASSERT_EQ(chart.height, 1800);
    struct Case {
        uint8_t type;
        uint16_t mask;
        uint16_t x, y;
    };
    // Treasure points of the mission table, a nest far east, and points on every edge.
    const Case cases[] = {
        {BRIEFSINN_MISSIONSKARTE, 0x1FF, 84, 330},   {BRIEFSINN_MISSIONSKARTE, 0xFFFF, 867, 720},
        {BRIEFSINN_PIRATENNESTPOS, 0xFFFF, 1500, 900}, {BRIEFSINN_PIRATENNESTPOS, 0xFFFF, 3, 2},
        {BRIEFSINN_MISSIONSKARTE, 0x1FF, 2399, 1799}, {BRIEFSINN_PIRATENNESTPOS, 0xFFFF, 2340, 40},
        {BRIEFSINN_MISSIONSKARTE, 0x1FF, 30, 1790},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " at " << c.x << "," << c.y);
        const uint32_t picture = DrawMapExcerpt(MapLetter(c.type, c.mask, c.x, c.y));
        ASSERT_NE(picture, 0u);
        const Pixels p = Read(picture);
        ryn_FreeMemoryTexture(picture);
        ASSERT_EQ(p.width, kExcerptWidth);
        ASSERT_EQ(p.height, kExcerptHeight);

        const MapExcerptPlace place = PlaceMapExcerpt(c.x, c.y, chart.width, chart.height);
        EXPECT_GE(place.left, 0);
        EXPECT_GE(place.top, 0);
        EXPECT_LE(place.left + kExcerptChartWidth, chart.width);
        EXPECT_LE(place.top + kExcerptChartHeight, chart.height);
        // Away from the edge the point is the excerpt's centre.
        if (c.x >= 68 && c.x <= 2332 && c.y >= 66 && c.y <= 1734) {
            EXPECT_EQ(place.left, c.x - 68);
            EXPECT_EQ(place.top, c.y - 66);
        }

        // Every pixel is the aged chart pixel three times enlarged, except those of the mark,
        // which sit on the letter's point.
        int32_t marked = 0, strays = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                const uint32_t expected =
                    AgedMapColour(chart.At(place.left + x / kExcerptScale, place.top + y / kExcerptScale));
                if (p.At(x, y) == expected) continue;
                ++marked;
                if (std::abs(x - (c.x - place.left) * kExcerptScale) > 20 ||
                    std::abs(y - (c.y - place.top) * kExcerptScale) > 20)
                    ++strays;
            }
        EXPECT_GT(marked, 20);
        EXPECT_EQ(strays, 0);
    }
}

TEST_F(MapExcerptTest, PiecesTheLetterLacksAreCutAway) {
    // The used-up bits above the nine pieces change nothing of the picture.
    for (uint16_t mask : {uint16_t(0x155), uint16_t(0x155 | 0xFE00), uint16_t(0x001), uint16_t(0x100)}) {
        SCOPED_TRACE(testing::Message() << "mask " << mask);
        const uint32_t picture = DrawMapExcerpt(MapLetter(BRIEFSINN_MISSIONSKARTE, mask, 1200, 900));
        ASSERT_NE(picture, 0u);
        const Pixels p = Read(picture);
        ryn_FreeMemoryTexture(picture);
        for (int32_t piece = 0; piece < 9; ++piece) {
            const int32_t left = (piece % 3) * kExcerptPieceWidth, top = (piece / 3) * kExcerptPieceHeight;
            const bool shown = (mask >> piece) & 1;
            // The piece's corners and a point inside it, away from the mark in the centre.
            for (auto [x, y] : {std::pair{left, top}, std::pair{left + kExcerptPieceWidth - 1, top},
                                std::pair{left + 5, top + kExcerptPieceHeight - 1}})
                EXPECT_EQ((p.At(x, y) >> 24) != 0, shown) << "piece " << piece << " at " << x << "," << y;
        }
    }
}

TEST_F(MapExcerptTest, DrawsWhenTheNavigationMapHoldsNoPicturesAndLeavesNoneBehind) {
    map->UnloadTextures();
    ASSERT_EQ(g_TextureList.FindTexture(30001), nullptr);
    const uint32_t picture = DrawMapExcerpt(MapLetter(BRIEFSINN_PIRATENNESTPOS, 0xFFFF, 700, 600));
    ASSERT_NE(picture, 0u);
    const Pixels p = Read(picture);
    ryn_FreeMemoryTexture(picture);
    EXPECT_EQ(g_TextureList.FindTexture(30001), nullptr);
    // The chart came through, and so did the mark at the centre.
    EXPECT_NE(p.At(10, 10) >> 24, 0u);
    EXPECT_NE(p.At(kExcerptWidth / 2, kExcerptHeight / 2), p.At(kExcerptWidth / 2 - 40, kExcerptHeight / 2));
}

TEST(MapExcerptColour, ChartColoursAgeIntoBrownsThatKeepTheirLightness) {
    const uint32_t sea = AgedMapColour(0xFF2850A0u), land = AgedMapColour(0xFFC8C896u);
    for (uint32_t c : {sea, land}) {
        const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        EXPECT_EQ(c >> 24, 0xFFu);
        EXPECT_GT(r, g);
        EXPECT_GE(g, b);
    }
    // Light land stays lighter than dark sea; alpha passes unchanged.
    EXPECT_GT(((land >> 8) & 0xFF), ((sea >> 8) & 0xFF));
    EXPECT_EQ(AgedMapColour(0x00FFFFFFu) >> 24, 0u);
}
