// The sea chart drawn at build time: water where the map sends expeditions and where its river
// rules apply, the sea map at the size its scale expects, and ship atlases of sixteen headings.
#include <gtest/gtest.h>

#include "ArtImage.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Image : ArtImage {
    using ArtImage::ArtImage;
    bool IsWater(int x, int y) const {
        const unsigned char* p = At(x, y);
        return p[2] > p[0] + 20;
    }
    // Water pixels inside the box, bounds excluded.
    int WaterIn(int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int y = y0 + 1; y < y1; ++y)
            for (int x = x0 + 1; x < x1; ++x)
                n += IsWater(x, y) ? 1 : 0;
        return n;
    }
};

const fs::path kArt = kArtDir;

TEST(SeaArtTest, TheChartHasWaterInTheExpeditionExitAndTheRiverRegions) {
    const Image chart(kArt / "maps" / "seekarte.png");
    ASSERT_NE(chart.data, nullptr);
    ASSERT_EQ(chart.width, 2400);
    ASSERT_EQ(chart.height, 1800);
    struct Box {
        const char* what;
        int x0, x1, y0, y1;
    };
    const Box boxes[] = {{"expedition exit", 68, 118, 1483, 1736},
                         {"river west", 442, 658, 1521, 1691},
                         {"river north-east", 2265, 2332, 147, 453},
                         {"river south-east", 1497, 1578, 1263, 1444}};
    for (const Box& b : boxes)
        EXPECT_GT(chart.WaterIn(b.x0, b.x1, b.y0, b.y1), 200) << b.what;
    // The passage runs through the whole exit box from north to south.
    for (int y = 1490; y < 1730; y += 10) {
        bool water = false;
        for (int x = 69; x < 118 && !water; ++x)
            water = chart.IsWater(x, y);
        EXPECT_TRUE(water) << "row " << y;
    }
}

TEST(SeaArtTest, SeaMapAndShipAtlasesHaveTheirSizes) {
    const Image sea(kArt / "gfx" / "maps" / "seamap.png");
    ASSERT_NE(sea.data, nullptr);
    EXPECT_EQ(sea.width, 260);
    EXPECT_EQ(sea.height, 227);
    const Image shorter(kArt / "gfx" / "maps" / "seamap_800.png");
    ASSERT_NE(shorter.data, nullptr);
    EXPECT_EQ(shorter.width, 240);
    EXPECT_EQ(shorter.height, 160);
    for (const char* name : {"schnigge", "kraier", "kogge", "holk"}) {
        const Image atlas(kArt / "gfx" / "seamap" / (std::string(name) + ".png"));
        ASSERT_NE(atlas.data, nullptr) << name;
        EXPECT_EQ(atlas.width, 256) << name;
        EXPECT_EQ(atlas.height, 4 * 56) << name;
        // Every heading's frame holds a ship in its middle and nothing at its corners.
        for (int h = 0; h < 16; ++h) {
            const int fx = (h % 4) * 52, fy = (h / 4) * 56;
            EXPECT_EQ(atlas.Alpha(fx + 26, fy + 28), 255) << name << " heading " << h;
            EXPECT_EQ(atlas.Alpha(fx + 1, fy + 1), 0) << name << " heading " << h;
        }
    }
}

} // namespace
