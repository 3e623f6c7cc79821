// The small sea map: its scale, the towns it hits, what its clicks do to the chart and the
// selected ships, and its flashes.
#include <gtest/gtest.h>

#include <filesystem>

#include "2DLib/ScreenTestSupport.h"
#include "buildings/TownInfoDialog.h"
#include "commands/Session.h"
#include "maps/NavMapTestSupport.h"
#include "maps/SeaMap.h"
#include "world/Kontor.h"

namespace {

class SeaMapTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        world = std::make_unique<ChartWorld>();
        sea = new CSeaMap();
        g_pSeaMap = sea;
        namespace fs = std::filesystem;
        const fs::path art = fs::path(KORVADINE_GAME_DIR).parent_path() / "art";
        fs::create_directories("gfx/maps");
        fs::copy_file(art / "gfx" / "maps" / "seamap.png", "gfx/maps/seamap.png");
        TempDir::Write("scripts/sea.ini", "[SEAMAP0]\nBGTexFile=gfx\\maps\\seamap.png\n");
        g_IniCache.Clear();
        ASSERT_TRUE(sea->Load("./scripts/sea.ini", 0));
        sea->SetPosition(544, 36, 0);
        sea->InitTownMarkers();
        sea->CDrawable::SetVisible(true);
    }
    void TearDown() override {
        delete sea;
        g_pSeaMap = nullptr;
        world.reset();
        ScreenSystemTest::TearDown();
    }
    // The screen point over a map point on the sea map.
    POINT Over(int32_t x, int32_t y) const {
        const SeaMapPoint p = sea->FromMap(x, y);
        return POINT{sea->GetX() + 7 + p.x, sea->GetY() + 8 + p.y};
    }
    POINT OverTown(uint8_t t) const { return Over(townMapInfoTable[t].symbolX, townMapInfoTable[t].symbolY); }

    std::unique_ptr<ChartWorld> world;
    CSeaMap* sea = nullptr;
};

TEST_F(SeaMapTest, TheWholeChartFitsTheSeaMap) {
    struct Case {
        int32_t x, y, sx, sy;
    };
    // 9.23077 map pixels across and 7.92952 down to one, rounded; the chart's middle falls just
    // short of 114 at these very factors.
    const Case cases[] = {{0, 0, 0, 0}, {2399, 1799, 260, 227}, {923, 1273, 100, 161}, {4, 3, 0, 0},
                          {5, 4, 1, 1}, {13, 11, 1, 1},         {14, 12, 2, 2},        {1200, 900, 130, 113}};
    for (const Case& c : cases) {
        const SeaMapPoint p = sea->FromMap(c.x, c.y);
        EXPECT_EQ(p.x, c.sx) << c.x;
        EXPECT_EQ(p.y, c.sy) << c.y;
    }
    // The window holds the picture with the margin the hub's borders fill.
    EXPECT_EQ(sea->GetWidth(), 260 + 19);
    EXPECT_EQ(sea->GetHeight(), 227 + 23);
    ASSERT_EQ(sea->GetMarkerCount(), ChartWorld::kTowns);
    EXPECT_EQ(sea->GetTownMarkers()[0].x, 100);
    EXPECT_EQ(sea->GetTownMarkers()[0].value, -10);
}

// The smaller map of short displays names its own scale and the picture's place in its window;
// the chart's view rectangle and a click follow that scale.
TEST_F(SeaMapTest, TheSmallerMapKeepsItsOwnScaleAndPlace) {
    namespace fs = std::filesystem;
    const fs::path art = fs::path(KORVADINE_GAME_DIR).parent_path() / "art";
    fs::copy_file(art / "gfx" / "maps" / "seamap_800.png", "gfx/maps/seamap_800.png");
    TempDir::Write("scripts/sea.ini", "[SEAMAP0]\nBGTexFile=gfx\\maps\\seamap.png\n"
                                      "[SEAMAP1]\nBGTexFile=gfx\\maps\\seamap_800.png\nScale=10 11.25\n"
                                      "PictureAt=8 8\nMargin=16 16\n");
    g_IniCache.Clear();
    ASSERT_TRUE(sea->Load("./scripts/sea.ini", 1));
    EXPECT_EQ(sea->GetWidth(), 240 + 16);
    EXPECT_EQ(sea->GetHeight(), 160 + 16);
    EXPECT_EQ(sea->GetPictureX(), 8);
    EXPECT_EQ(sea->GetPictureY(), 8);
    EXPECT_EQ(sea->FromMap(2399, 1799).x, 240);
    EXPECT_EQ(sea->FromMap(2399, 1799).y, 160);
    sea->InitTownMarkers();
    EXPECT_EQ(sea->GetTownMarkers()[0].x, sea->FromMap(townMapInfoTable[0].symbolX, 0).x);
    world->map->CDrawable::SetVisible(false);
    sea->OnMouseEvent(POINT{sea->GetX() + 8 + 150, sea->GetY() + 8 + 62}, kMouseLeftDown);
    EXPECT_NEAR(world->map->GetCentreX(), 1500, 10);
    EXPECT_NEAR(world->map->GetCentreY(), 697, 10);
    const RECT view = sea->GetViewRect();
    EXPECT_EQ(view.left, world->map->GetScrollX() / 10);
    EXPECT_EQ(view.top, static_cast<int32_t>(world->map->GetScrollY() / 11.25));

    // Back to the full map and its scale.
    ASSERT_TRUE(sea->Load("./scripts/sea.ini", 0));
    EXPECT_EQ(sea->GetWidth(), 260 + 19);
    EXPECT_EQ(sea->FromMap(2399, 1799).x, 260);
    EXPECT_EQ(sea->GetPictureX(), 7);
}

TEST_F(SeaMapTest, ARightClickOnATownSendsTheSelectedShipToItsAnchor) {
    const uint16_t s = world->OwnShip(0);
    ChartWorld::Select({s});
    const POINT p = OverTown(3);
    sea->OnMouseEvent(p, kMouseRightUp);
    const RoutePoint anchor = ChartWorld::Anchor(3);
    EXPECT_EQ(ChartWorld::Posted(),
              (std::vector<GameCommand>{ChartWorld::Cmd(CMD_SAIL_SHIP, s, 3, anchor.x, anchor.y)}));
    EXPECT_EQ(sea->GetTownMarkers()[3].flashing, 1);
    EXPECT_EQ(sea->GetTownMarkers()[3].value, 255);
    EXPECT_EQ(world->map->GetHoverTown(), kNoHoverTown);

    // Without a selection, a town without the player's kontor: nothing.
    ChartWorld::Select({});
    sea->OnMouseEvent(OverTown(5), kMouseRightUp);
    EXPECT_TRUE(ChartWorld::Posted().empty());
}

TEST_F(SeaMapTest, ALeftClickCentresTheChartUnlessTheTownIsThePlayers) {
    world->map->CDrawable::SetVisible(false);
    const POINT p = Over(1500, 700);
    sea->OnMouseEvent(p, kMouseLeftDown);
    EXPECT_TRUE(sea->IsPressed());
    EXPECT_TRUE(world->map->IsVisible()) << "the chart is shown";
    EXPECT_NEAR(world->map->GetCentreX(), 1500, 10);
    EXPECT_NEAR(world->map->GetCentreY(), 700, 10);
    // The next event clears the press flag, and so does the release of the latch alone.
    sea->OnMouseEvent(p, kMouseMove);
    EXPECT_FALSE(sea->IsPressed());
    sea->OnMouseEvent(p, kMouseLeftDown);
    ASSERT_TRUE(sea->IsPressed());
    sea->ButtonUp(-2);
    EXPECT_FALSE(sea->IsPressed());

    // A town where the player has a ship: the press does not move the chart.
    world->OwnShip(4);
    world->map->CenterOn(1200, 900);
    sea->OnMouseEvent(OverTown(4), kMouseLeftDown);
    EXPECT_FALSE(sea->IsPressed());
    EXPECT_EQ(world->map->GetCentreX(), 1200);
}

TEST_F(SeaMapTest, ALeftClickOnTheKnownNestShowsItsDefences) {
    CTownInfoDialog dialog;
    g_pTownInfoDialog = &dialog;
    constexpr uint8_t kNestSite = ChartWorld::kTowns;
    const TownMapInfo& nest = townMapInfoTable[kNestSite];
    const POINT at = Over(nest.symbolX, nest.symbolY);
    // Unknown to the player, the place is open sea: the chart centres, nothing more.
    sea->OnMouseEvent(at, kMouseLeftDown);
    sea->OnMouseEvent(at, kMouseLeftUp);
    EXPECT_FALSE(dialog.IsHideoutView());
    g_World.GetMerchant(g_Session.localMerchantIndex)->knownNestSite = kNestSite;
    sea->OnMouseEvent(at, kMouseLeftDown);
    sea->OnMouseEvent(at, kMouseLeftUp);
    // The dialog was asked for the nest's hideout view (this world has no dialog frames).
    EXPECT_TRUE(dialog.IsHideoutView());
    EXPECT_TRUE(world->map->IsVisible()) << "the chart is shown beside it";
    dialog.Close();
    g_pTownInfoDialog = nullptr;
}

TEST_F(SeaMapTest, FlashesMarkOnePixelOnceAndNotInFastTime) {
    sea->AddEventMarker(1000, 1000);
    sea->AddEventMarker(1001, 1001); // the same sea-map pixel
    EXPECT_EQ(sea->GetEventMarkers().size(), 1u);
    sea->AddEventMarker(1100, 1000);
    EXPECT_EQ(sea->GetEventMarkers().size(), 2u);
    g_Session.timeMode = 1;
    sea->AddEventMarker(1500, 1000);
    EXPECT_EQ(sea->GetEventMarkers().size(), 2u) << "nothing flashes in fast time";
    g_Session.timeMode = TIME_FLOW_NORMAL;

    // A town's flash counts down by 10 a drawing: 26 drawings from 255 to below 0.
    sea->FlashTownMarker(2);
    int32_t draws = 0;
    ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
    ryn_AddClipRect_4i(0, 0, 800, 600);
    while (sea->GetTownMarkers()[2].value >= 0 && draws < 100) {
        sea->Draw(RYN_BACK_BUFFER);
        ++draws;
    }
    EXPECT_EQ(draws, 26);
}

} // namespace
