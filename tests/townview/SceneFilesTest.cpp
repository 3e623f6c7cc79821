// The town view's files read from the data: LET looks, town maps, spawn and node lists. Every
// count is checked against the bytes there are; a bad file is refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "townview/IsoBuildings.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

namespace {

void Put(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void PutName(std::vector<uint8_t>& b, const char* name) {
    Put(b, static_cast<int32_t>(std::strlen(name) + 1));
    b.insert(b.end(), name, name + std::strlen(name) + 1);
}

struct Block {
    int32_t type;
    std::vector<int32_t> header;
    int32_t frames;
    const char* texture; // nullptr: the look's own
};

// A LET of a w x h footprint with the given parameters and blocks.
std::vector<uint8_t> Let(uint16_t index, uint32_t type, int32_t w, int32_t h, std::vector<int32_t> params,
                         std::vector<Block> blocks = {}) {
    std::vector<uint8_t> b = {0, 'R', static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
    Put(b, static_cast<int32_t>(type));
    Put(b, 0);
    Put(b, 0);
    Put(b, 0);
    Put(b, 17 * (w + h));
    Put(b, 100);
    Put(b, w);
    Put(b, h);
    Put(b, static_cast<int32_t>(params.size()));
    for (int32_t p : params)
        Put(b, p);
    for (int32_t i = 0; i < w + h - 1; ++i) {
        Put(b, 17 * i);
        Put(b, 0);
        Put(b, 17);
        Put(b, 90 + i);
    }
    PutName(b, "iso/gfx/none.png");
    Put(b, static_cast<int32_t>(blocks.size()));
    for (const Block& k : blocks) {
        Put(b, k.type);
        Put(b, static_cast<int32_t>(k.header.size()));
        for (int32_t v : k.header)
            Put(b, v);
        Put(b, 3);
        Put(b, -4);
        Put(b, k.frames);
        for (int32_t f = 0; f < k.frames; ++f) {
            Put(b, f * 10);
            Put(b, 0);
            Put(b, 10);
            Put(b, 12);
        }
        if (k.texture) {
            PutName(b, k.texture);
            Put(b, 0);
        } else {
            Put(b, 0);
        }
    }
    return b;
}

TEST(LetFileTest, TheHeaderStripsAndBlocksAreRead) {
    // The texture names no member here, so the look reports the missing texture, with
    // everything else of the file read.
    const std::vector<uint8_t> file = Let(7, 88, 2, 3, {1},
                                          {{0, {5}, 2, nullptr},
                                           {2, {3}, 1, "iso/gfx/none_w3.png"},
                                           {2, {9}, 1, "iso/gfx/bad.png"}, // no such winter variant
                                           {40, {1, 2}, 1, nullptr},       // a block type of its own
                                           {4, {120, 0}, 6, nullptr}});
    uint16_t index = 0;
    uint32_t type = 0;
    ASSERT_TRUE(ReadLetIndex(file.data(), file.size(), index));
    ASSERT_TRUE(ReadLetType(file.data(), file.size(), type));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(type, 88u);
    CIsoScenery object;
    CIsoGraphic& g = *object.GetGraphicMutable();
    EXPECT_FALSE(object.LoadLetBytes(file.data(), file.size(), g));
    EXPECT_EQ(g.letIndex, 7);
    EXPECT_EQ(g.tilesW, 2);
    EXPECT_EQ(g.tilesH, 3);
    EXPECT_EQ(g.snow, 1);
    ASSERT_EQ(g.strips.size(), 4u);
    EXPECT_EQ(g.strips[3].h, 93);
    EXPECT_TRUE(g.hasFrameSet0);
    EXPECT_EQ(g.frameSet0.offX, 3);
    EXPECT_EQ(g.frameSet0.offY, -4);
    EXPECT_EQ(g.frameSet0.frames.size(), 2u);
    // Winter variants: 3 named, 9 dropped. Block 40 lies past the channels and is skipped;
    // the block after it fills channel 1.
    ASSERT_EQ(g.winter.size(), 5u);
    ASSERT_EQ(g.channels.size(), 2u);
    EXPECT_TRUE(g.channels[0].clips.empty());
    ASSERT_EQ(g.channels[1].clips.size(), 1u);
    EXPECT_EQ(g.channels[1].clips[0].frames.size(), 6u);
    EXPECT_EQ(g.channels[1].clips[0].header, (std::vector<int32_t>{120, 0}));
}

TEST(LetFileTest, EveryCutOfAFileIsRefusedWithoutReadingPastIt) {
    const std::vector<uint8_t> file =
        Let(3, 40, 2, 2, {1}, {{0, {1}, 3, "iso/gfx/clip.png"}, {5, {100, 1}, 4, nullptr}});
    for (size_t n = 0; n < file.size(); ++n) {
        // A copy of exactly n bytes, so that the sanitizer sees any read past it.
        std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        CIsoScenery object;
        EXPECT_FALSE(object.LoadLetBytes(cut.data(), cut.size(), *object.GetGraphicMutable())) << n;
    }
}

TEST(LetFileTest, BadHeadersAndHugeCountsAreRefused) {
    std::vector<uint8_t> file = Let(3, 40, 1, 1, {1});
    file[1] = 'X';
    CIsoScenery a;
    EXPECT_FALSE(a.LoadLetBytes(file.data(), file.size(), *a.GetGraphicMutable()));
    EXPECT_TRUE(a.GetGraphic()->strips.empty());

    // A parameter count far past the file.
    std::vector<uint8_t> huge = Let(3, 40, 1, 1, {1});
    huge[36] = 0xFF;
    huge[37] = 0xFF;
    huge[38] = 0xFF;
    huge[39] = 0x7F;
    CIsoScenery b;
    EXPECT_FALSE(b.LoadLetBytes(huge.data(), huge.size(), *b.GetGraphicMutable()));
    std::vector<int32_t> params;
    EXPECT_FALSE(ReadLetParams(huge.data(), huge.size(), params));
    EXPECT_TRUE(params.empty());

    // A footprint of no tiles has no strips to draw.
    std::vector<uint8_t> empty = Let(3, 40, 1, 1, {1});
    empty[28] = 0;
    CIsoScenery c;
    EXPECT_FALSE(c.LoadLetBytes(empty.data(), empty.size(), *c.GetGraphicMutable()));
}

TEST(LetFileTest, ClassesRefuseFilesWithTooFewParameters) {
    // A monument reads its kind byte as the second parameter.
    CIsoObject* monument = CreateIsoObject(55, 0, true);
    ASSERT_NE(monument, nullptr);
    const std::vector<uint8_t> shortFile = Let(9, 55, 2, 2, {1});
    EXPECT_FALSE(monument->LoadLetBytes(shortFile.data(), shortFile.size(), *monument->GetGraphicMutable()));
    const std::vector<uint8_t> good = Let(9, 55, 2, 2, {1, 12});
    monument->LoadLetBytes(good.data(), good.size(), *monument->GetGraphicMutable());
    EXPECT_EQ(dynamic_cast<CIsoScenery*>(monument)->kind, 12);
    DestroyIsoObject(monument);
    EXPECT_EQ(monument, nullptr);
    // Scenery exists only as a loaded template.
    EXPECT_EQ(CreateIsoObject(55, 0, false), nullptr);
    EXPECT_EQ(CreateIsoObject(82, 0, false), nullptr);
}

TEST(SnowPaletteTest, OnlyTheTopEntriesWhitenAndZeroRestores) {
    uint32_t in[256], out[256];
    for (uint32_t i = 0; i < 256; ++i)
        in[i] = 0xFF000000u | (i << 16) | ((i / 2) << 8) | (i / 4);
    SnowPalette(in, 0, out);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
    SnowPalette(in, 110, out);
    for (uint32_t i = 0; i < 224; ++i)
        EXPECT_EQ(out[i], in[i]) << i;
    // Entry 230: every channel gains 110, up to its brightest channel plus 20 (250).
    EXPECT_EQ(out[230], 0xFF000000u | (250u << 16) | (225u << 8) | (57u + 110u));
    // Entries 240..246 gain 1.8 times as much, 224..229 0.7 times.
    EXPECT_EQ((out[224] >> 8) & 0xFF, 112u + 77u);
    EXPECT_EQ((out[240] >> 8) & 0xFF, std::min(120u + 198u, 240u));
}

// ---- town maps ----

std::vector<uint8_t> MapFile(int32_t c, int32_t r, bool origin, int32_t oc = 4, int32_t orow = 6) {
    std::vector<uint8_t> b = {1, 0};
    Put(b, c);
    Put(b, r);
    for (int32_t layer = 0; layer < 2; ++layer)
        for (int32_t i = 0; i < c * r; ++i) {
            b.push_back(static_cast<uint8_t>(layer ? 0 : 1 + i % 3));
            b.push_back(0);
            b.push_back(layer ? 255 : 0);
            b.push_back(0);
        }
    Put(b, 2);
    Put(b, 3);
    if (origin) {
        Put(b, oc);
        Put(b, orow);
    }
    return b;
}

TEST(TownMapFileTest, CellsStartAndOptionalOriginAreRead) {
    TownMapFile map;
    const std::vector<uint8_t> full = MapFile(5, 8, true);
    ASSERT_TRUE(ParseTownMap(full.data(), full.size(), map));
    EXPECT_EQ(map.cols, 5);
    EXPECT_EQ(map.rows, 8);
    EXPECT_EQ(map.ground[4].let, 2);
    EXPECT_EQ(map.build[4].part, 255);
    EXPECT_EQ(map.startCol, 2);
    EXPECT_EQ(map.startRow, 3);
    EXPECT_EQ(map.originCol, 4);
    EXPECT_EQ(map.originRow, 6);
    // A file that ends right after the start has origin 0, 0; one outside the map too.
    const std::vector<uint8_t> bare = MapFile(5, 8, false);
    ASSERT_TRUE(ParseTownMap(bare.data(), bare.size(), map));
    EXPECT_EQ(map.originCol, 0);
    const std::vector<uint8_t> outside = MapFile(5, 8, true, 5, 100);
    ASSERT_TRUE(ParseTownMap(outside.data(), outside.size(), map));
    EXPECT_EQ(map.originCol, 0);
    EXPECT_EQ(map.originRow, 0);
}

TEST(TownMapFileTest, ShortAndOversizedMapsAreRefused) {
    const std::vector<uint8_t> full = MapFile(5, 8, false);
    TownMapFile map;
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ParseTownMap(cut.data(), cut.size(), map)) << n;
        EXPECT_EQ(map.cols, 0);
    }
    std::vector<uint8_t> huge = full;
    huge[2] = 0xFF;
    huge[3] = 0xFF;
    huge[4] = 0xFF;
    huge[5] = 0x7F;
    EXPECT_FALSE(ParseTownMap(huge.data(), huge.size(), map));
    std::vector<uint8_t> negative = full;
    negative[9] = 0x80;
    EXPECT_FALSE(ParseTownMap(negative.data(), negative.size(), map));
}

TEST(TownMapFileTest, SpawnAndNodeListsAreWholeOrEmpty) {
    std::vector<uint8_t> spawn;
    Put(spawn, 1);
    Put(spawn, 2);
    for (int32_t v : {10, 11, 12, 13})
        Put(spawn, v);
    Put(spawn, 4);
    Put(spawn, 0);
    std::array<std::vector<std::array<int32_t, 2>>, 5> lists;
    ASSERT_TRUE(ParseSpawnFile(spawn.data(), spawn.size(), lists));
    ASSERT_EQ(lists[1].size(), 2u);
    EXPECT_EQ(lists[1][1][0], 12);
    for (size_t n = 1; n < spawn.size() - 8; ++n) {
        if (n == 8 + 16) continue; // a whole first record
        EXPECT_FALSE(ParseSpawnFile(spawn.data(), n, lists)) << n;
        EXPECT_TRUE(lists[1].empty());
    }
    std::vector<uint8_t> bad;
    Put(bad, 7); // no such list
    Put(bad, 0);
    EXPECT_FALSE(ParseSpawnFile(bad.data(), bad.size(), lists));

    std::vector<uint8_t> nodes;
    Put(nodes, 4);
    Put(nodes, 2);
    Put(nodes, 1);
    Put(nodes, 5);
    Put(nodes, 6);
    Put(nodes, 0);
    std::array<std::vector<std::vector<std::array<int32_t, 2>>>, 6> paths;
    ASSERT_TRUE(ParseNodeFile(nodes.data(), nodes.size(), paths));
    ASSERT_EQ(paths[4].size(), 2u);
    EXPECT_EQ(paths[4][0][0][1], 6);
    EXPECT_TRUE(paths[4][1].empty());
    for (size_t n = 1; n < nodes.size(); ++n) {
        EXPECT_FALSE(ParseNodeFile(nodes.data(), n, paths)) << n;
        EXPECT_TRUE(paths[4].empty());
    }
}

TEST(SceneFilesTest, TheSiegePlacesOfTheNodeFileAreBounded) {
    // Kind 5: a list of 100 camp sites and a marker line.
    std::vector<uint8_t> nodes;
    Put(nodes, 5);
    Put(nodes, 2);
    Put(nodes, 100);
    for (int i = 0; i < 100; ++i) {
        Put(nodes, 10 * i);
        Put(nodes, 20);
    }
    Put(nodes, 2);
    for (int v : {40, 50, 74, 61})
        Put(nodes, v);
    std::array<std::vector<std::vector<std::array<int32_t, 2>>>, 6> paths;
    ASSERT_TRUE(ParseNodeFile(nodes.data(), nodes.size(), paths));
    CLightningView view;
    view.SetNodePaths(paths);
    EXPECT_EQ(view.CampSites().size(), CLightningView::kMaxCampSites) << "no more camp sites than the scene looks at";
    std::array<int32_t, 2> from{}, to{};
    ASSERT_TRUE(view.MarkerLine(from, to));
    EXPECT_EQ(from, (std::array<int32_t, 2>{40, 50}));
    EXPECT_EQ(to, (std::array<int32_t, 2>{74, 61}));
    // A marker line of one point, or none at all, is no marker line.
    paths[5][1].resize(1);
    view.SetNodePaths(paths);
    EXPECT_FALSE(view.MarkerLine(from, to));
    paths[5].resize(1);
    view.SetNodePaths(paths);
    EXPECT_FALSE(view.MarkerLine(from, to));
    EXPECT_FALSE(view.CampSites().empty());
    paths[5].clear();
    view.SetNodePaths(paths);
    EXPECT_TRUE(view.CampSites().empty());
}

} // namespace
