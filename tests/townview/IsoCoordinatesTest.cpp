// Cells, view tiles and scene pixels of the town view, and its scrolling, on a plain map.
#include <gtest/gtest.h>

#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "support/TempDir.h"
#include "townview/LightningView.h"

namespace {

class IsoCoordinatesTest : public testing::Test {
protected:
    void SetUp() override {
        g_pLightningView = &view;
        view.SetPosition(0, 40, 0);
        view.SetSize(800, 560, 0);
        TownMapFile map;
        map.cols = 60;
        map.rows = 120;
        map.ground.assign(static_cast<size_t>(map.cols * map.rows), IsoCell{});
        map.build = map.ground;
        view.SetMap(map, 255);
    }
    void TearDown() override { g_pLightningView = nullptr; }
    CLightningView view;
};

TEST_F(IsoCoordinatesTest, StepsMoveOnTheStaggeredGridAndTellTheMapEdge) {
    struct Case {
        int32_t c, r;
        uint32_t dir;
        int32_t wc, wr;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, 224, -1, -1, false}, // past the top-left corner
        {0, 1, 224, 0, 0, true},    // an odd row keeps its column going north-west
        {59, 4, 64, 60, 4, false},  // east from the last column
        {5, 4, 0, 5, 2, true},      {5, 4, 128, 5, 6, true}, {5, 4, 32, 5, 3, true},  {5, 3, 32, 6, 2, true},
        {5, 4, 96, 5, 5, true},     {5, 3, 96, 6, 4, true},  {5, 4, 160, 4, 5, true}, {5, 3, 160, 5, 4, true},
        {5, 4, 192, 4, 4, true},    {5, 4, 7, 5, 4, true}, // not a direction: no move
    };
    for (const Case& k : cases) {
        int32_t c = k.c, r = k.r;
        EXPECT_EQ(view.StepTile(c, r, k.dir), k.inside) << k.c << "," << k.r << " dir " << k.dir;
        EXPECT_EQ(c, k.wc);
        EXPECT_EQ(r, k.wr);
    }
}

TEST_F(IsoCoordinatesTest, EveryScenePixelFindsTheTileWhoseDiamondHoldsIt) {
    // Over a block of tiles, each pixel's tile (from the detect codes) must be the one whose
    // diamond centre (TileToScreen) is nearest in the diamond metric.
    for (int32_t y = 30; y < 120; ++y)
        for (int32_t x = 40; x < 200; ++x) {
            int32_t c, r;
            ASSERT_TRUE(view.ScreenToTile(x, y, c, r));
            int32_t cx, cy;
            view.TileToScreen(c, r, cx, cy);
            const double d = std::abs(x + 0.5 - cx) / 17.0 + std::abs(y + 0.5 - (cy + 1)) / 11.0;
            EXPECT_LE(d, 1.0 + 1e-9) << x << "," << y << " -> " << c << "," << r;
        }
}

TEST_F(IsoCoordinatesTest, PixelsOutsideTheSceneAreClampedAndReported) {
    int32_t c, r;
    EXPECT_FALSE(view.ScreenToTile(100, -5, c, r));
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(view.ScreenToTile(60 * 34, 200, c, r));
    EXPECT_EQ(c, 59);
    EXPECT_TRUE(view.ScreenToTile(60 * 34 - 18, 200, c, r));
}

TEST_F(IsoCoordinatesTest, ScrollingStaysOnTheMapOnEvenRows) {
    const int32_t vc = view.VisibleCols(), vr = view.VisibleRows();
    EXPECT_EQ(vc, 25); // ceil((17 + 800) / 34)
    EXPECT_EQ(vr, 52); // ceil(2 * (11 + 560) / 22)
    EXPECT_TRUE(view.ScrollTo(3, 7));
    EXPECT_EQ(view.GetScrollRow(), 6);
    EXPECT_EQ(view.GetScrollCol(), 3);
    EXPECT_EQ(view.GetSceneOriginX(), 4 * 34 - 17);
    EXPECT_EQ(view.GetSceneOriginY(), 3 * 22 + 21 - 11);
    // The same place again changes nothing and asks for no redraw.
    EXPECT_FALSE(view.ScrollTo(3, 6));
    EXPECT_TRUE(view.ScrollTo(-5, -5));
    EXPECT_EQ(view.GetScrollCol(), 0);
    EXPECT_EQ(view.GetScrollRow(), 0);
    EXPECT_TRUE(view.ScrollTo(1000, 1000));
    EXPECT_EQ(view.GetScrollCol(), 60 - vc);
    EXPECT_EQ(view.GetScrollRow(), 120 - vr);
    // One row short of the bottom also lands on the bottom.
    view.ScrollTo(0, 0);
    view.ScrollTo(0, 120 - vr - 1);
    EXPECT_EQ(view.GetScrollRow(), (120 - vr) & ~1);
    // Steps: the edges hold.
    view.ScrollTo(0, 0);
    EXPECT_FALSE(view.ScrollStep(0));
    EXPECT_FALSE(view.ScrollStep(192));
    EXPECT_TRUE(view.ScrollStep(64));
    EXPECT_TRUE(view.ScrollStep(128));
    EXPECT_EQ(view.GetScrollRow(), 2);
    EXPECT_EQ(view.GetScrollCol(), 1);
}

TEST_F(IsoCoordinatesTest, ViewTilesSitOnTheStaggeredRows) {
    int32_t x, y;
    view.GetTileViewPos(0, 1, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 40 + 22);
    view.GetTileViewPos(0, 0, x, y);
    EXPECT_EQ(x, -17);
    EXPECT_EQ(y, 40 + 11);
    view.GetTileViewPos(2, 4, x, y);
    EXPECT_EQ(x, 17 + 34);
    EXPECT_EQ(y, 40 + 44 + 11);
}

} // namespace

namespace {

TEST(LightningViewSettingsTest, EmptyPathsAndNoTileRefuseTheSettings) {
    TempDir dir;
    g_IniCache.Clear();
    const std::string good = "[LIGHTNINGVIEW0]\nTilePath=iso/let/\nTileFormat=let\nShaderFormat=png\n"
                             "CreaturePath=iso/lcr/\nCreatureFormat=lcr\nSpawnFormat=spn\nNodesFormat=nod\n"
                             "TownFormat=twn\nTownPath=iso/towns/\nSampleTile=a.png\nTileSize=34 21 0\n"
                             "DownVector=17 11 0\nScrollDelay=0\n";
    TempDir::Write("good.ini", good);
    TempDir::Write("empty.ini", "[LIGHTNINGVIEW0]\nTilePath=\n");
    TempDir::Write("absent.ini", "[LIGHTNINGVIEW0]\nTileSize=34 21 0\n");
    std::string noTile = good;
    noTile.replace(noTile.find("TileSize=34"), 11, "TileSize=0 ");
    TempDir::Write("notile.ini", noTile);
    CLightningView view;
    EXPECT_TRUE(view.LoadSettings("./good.ini", 0));
    // A delay of 0 counts as 1.
    EXPECT_EQ(view.GetScrollDelay(), 1);
    EXPECT_FALSE(view.LoadSettings("./empty.ini", 0));
    // An absent key gives the cache's default text, which is no failure.
    EXPECT_TRUE(view.LoadSettings("./absent.ini", 0));
    EXPECT_EQ(view.GetTilePath(), "./scripts/default.ini");
    g_IniCache.Clear();
    EXPECT_FALSE(view.LoadSettings("./notile.ini", 0));
    g_IniCache.Clear();
}

TEST(LightningViewSettingsTest, AMissingTownMapGivesTheFallbackMap) {
    CLightningView view;
    g_pLightningView = &view;
    view.SetPosition(0, 40, 0);
    view.SetSize(800, 560, 0);
    view.EnterTown(255, true, false, true, false);
    EXPECT_EQ(view.GetLocation(), 255);
    EXPECT_EQ(view.GetCols(), 64);
    EXPECT_EQ(view.GetRows(), 128);
    EXPECT_FALSE(view.IsTownShown());
    // Nothing can be placed outside it.
    EXPECT_FALSE(view.PlaceBuilding(200, 10, 42, 0, 0));
    g_pLightningView = nullptr;
}

} // namespace

namespace {

TEST_F(IsoCoordinatesTest, SceneRectanglesAreClippedToTheViewAndKeptRelativeToIt) {
    view.ClearDirty();
    EXPECT_FALSE(view.InvalidateSceneRect(RECT{900, 100, 950, 150}));
    EXPECT_FALSE(view.InvalidateSceneRect(RECT{10, 0, 50, 40}));
    EXPECT_FALSE(view.IsDirty());
    EXPECT_TRUE(view.InvalidateSceneRect(RECT{-20, 30, 30, 60}));
    RECT d;
    view.GetDirtyRect(d);
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.top, 0);
    EXPECT_EQ(d.right, 30);
    EXPECT_EQ(d.bottom, 20);
    // A second one widens it.
    EXPECT_TRUE(view.InvalidateSceneRect(RECT{100, 100, 120, 130}));
    view.GetDirtyRect(d);
    EXPECT_EQ(d.right, 120);
    EXPECT_EQ(d.bottom, 90);
}

} // namespace
