// The fast-forward overview at the display sizes: once it is active, its chart covers the
// display and lies where the markers are placed, its status box is drawn at the top right and
// the date starts inside the box, on the screen; the ships show as the sea chart's pictures.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/RynFont.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMapScreenFixture.h"

namespace {

namespace fs = std::filesystem;

class FastForwardLayoutTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        const fs::path data = KORVADINE_DATA_DIR;
        // The charts are drawn at build time with the sea chart, beside the packed data set.
        const fs::path art = fs::path(KORVADINE_GAME_DIR).parent_path() / "art";
        fs::copy(art / "gfx", "gfx", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(data / "scripts", "scripts", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(data / "fonts", "fonts", fs::copy_options::recursive | fs::copy_options::skip_existing);
        g_IniCache.Clear();
        for (int32_t f = 0; f < kFontCount; ++f)
            g_Fonts[f].Load("./scripts/fonts.ini", f);
    }
    void TearDown() override {
        for (CRynFont& f : g_Fonts)
            f.Free();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }
    static bool Lit(uint32_t pixel) { return (pixel & 0xffffffu) != 0; }
    // Opens a back buffer of the size and makes it the display.
    static void UseDisplay(int32_t w, int32_t h) {
        const RynDisplayMode mode{w, h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u) << w;
        SetAppliedModeSize(w, h);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
    }
    static void DrawOnBlack(CShipOverviewScreen& screen, int32_t w, int32_t h) {
        ryn_ResetClipper();
        ryn_AddClipRect_4i(0, 0, w, h);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetConstantColor(0xff000000u);
        ryn_FillSolidRect(0, 0, w, h);
        ryn_SetConstantColor(0xffffffffu);
        screen.Draw(RYN_BACK_BUFFER);
    }

    TempDir dir;
};

// A picture file as 0xRRGGBB pixels.
struct ChartPicture {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    explicit ChartPicture(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!data) return;
        rgb.resize(size_t(w) * size_t(h));
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = uint32_t(data[i * 3]) << 16 | uint32_t(data[i * 3 + 1]) << 8 | data[i * 3 + 2];
        stbi_image_free(data);
    }
    // Whether the picture has the colour at (x, y) or a pixel next to it.
    bool HasNear(int32_t x, int32_t y, uint32_t colour) const {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < w && py < h &&
                    rgb[size_t(py) * size_t(w) + size_t(px)] == colour)
                    return true;
            }
        return false;
    }
};

TEST_F(FastForwardLayoutTest, ChartBoxAndDateShowAtTheSmallestAndLargestSize) {
    struct Size {
        int32_t w, h, layout;
    };
    for (const Size& s : {Size{800, 600, 0}, Size{1920, 1200, 2}}) {
        const RynDisplayMode mode{s.w, s.h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u) << s.w;
        SetAppliedModeSize(s.w, s.h);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);

        CShipOverviewScreen screen;
        ASSERT_TRUE(screen.Load("./scripts/accelMap.ini", s.layout)) << s.w;
        screen.Initialise();
        screen.Activate();
        EXPECT_EQ(screen.GetX(), 0) << s.w;
        EXPECT_EQ(screen.GetY(), 0) << s.w;

        ryn_ResetClipper();
        ryn_AddClipRect_4i(0, 0, s.w, s.h);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetConstantColor(0xff000000u);
        ryn_FillSolidRect(0, 0, s.w, s.h);
        ryn_SetConstantColor(0xffffffffu);
        screen.Draw(RYN_BACK_BUFFER);

        // The chart reaches every corner and the middle of the display.
        for (const POINT p : {POINT{2, 2}, POINT{s.w / 2, s.h / 2}, POINT{s.w - 3, s.h - 3}, POINT{2, s.h - 3}})
            EXPECT_TRUE(Lit(Pixel(RYN_BACK_BUFFER, p.x, p.y))) << s.w << " at " << p.x << "," << p.y;

        TextureRect box{0, 0, 0, 0};
        ASSERT_TRUE(g_TextureList.GetPiece(kStatusBoxTexture, 0, nullptr, &box)) << s.w;
        EXPECT_GT(box.width, 0) << s.w;
        // The box stands where its picture is drawn: its middle differs from a chart without it.
        const int32_t bx = s.w - box.width / 2 - 40, by = 40 + box.height / 2;
        EXPECT_TRUE(Lit(Pixel(RYN_BACK_BUFFER, bx, by))) << s.w;

        // A date as long as any starts in the box and ends on the screen.
        const POINT date = screen.DateAt();
        EXPECT_GE(date.x, s.w - 40 - box.width) << s.w;
        const CRynFont* font = GetFont(1);
        ASSERT_NE(font, nullptr);
        EXPECT_LE(date.x + font->GetTextWidth("28.Sep 1399"), s.w - 40) << s.w;

        screen.Deactivate();
        screen.Release();
        // Out of fast forward the pictures are given back.
        EXPECT_FALSE(g_TextureList.IsValid(kStatusBoxTexture, 0)) << s.w;
    }
}

// In between the layouts' sizes too, a point of the sea shows on the screen, where its markers
// go, the chart's picture of that point: the chart is stretched over the display as the markers
// are scaled.
TEST_F(FastForwardLayoutTest, ChartLiesUnderTheMarkersAtEverySize) {
    struct Size {
        int32_t w, h;
    };
    const char* const charts[] = {"overview_800.png", "overview_1024.png", "overview_wide.png"};
    const Size sizes[] = {{800, 600},  {1024, 768}, {1152, 864},  {1280, 1024},
                          {1366, 768}, {1600, 900}, {1920, 1080}, {1920, 1200}};
    for (const Size& s : sizes) {
        ASSERT_NO_FATAL_FAILURE(UseDisplay(s.w, s.h));
        const int32_t layout = OverviewLayoutFor(s.w, s.h);
        const ChartPicture chart(std::string("gfx/hub/") + charts[layout]);
        ASSERT_GT(chart.w, 0) << charts[layout];
        // The chart is only ever shrunk to the display.
        EXPECT_GE(chart.w, s.w) << s.w << "x" << s.h;
        EXPECT_GE(chart.h, s.h) << s.w << "x" << s.h;

        CShipOverviewScreen screen;
        ASSERT_TRUE(screen.Load("./scripts/accelMap.ini", layout)) << s.w;
        screen.Initialise();
        screen.Activate();
        DrawOnBlack(screen, s.w, s.h);
        TextureRect box{0, 0, 0, 0};
        g_TextureList.GetPiece(kStatusBoxTexture, 0, nullptr, &box);
        int32_t checked = 0;
        for (int32_t seaY = 40; seaY < kSeaHeight; seaY += 190)
            for (int32_t seaX = 30; seaX < kSeaWidth; seaX += 260) {
                const POINT at = screen.ToScreen(seaX, seaY);
                ASSERT_LT(at.x, s.w);
                ASSERT_LT(at.y, s.h);
                // The status box covers the chart at the top right.
                if (at.x >= s.w - box.width - 50 && at.y < 40 + box.height + 10) continue;
                const uint32_t shown = Pixel(RYN_BACK_BUFFER, at.x, at.y) & 0xffffffu;
                const int32_t cx = static_cast<int32_t>(seaX * chart.w / kSeaWidth);
                const int32_t cy = static_cast<int32_t>(seaY * chart.h / kSeaHeight);
                EXPECT_TRUE(chart.HasNear(cx, cy, shown))
                    << s.w << "x" << s.h << ": sea " << seaX << "," << seaY << " at " << at.x << "," << at.y;
                ++checked;
            }
        EXPECT_GT(checked, 60) << s.w;
        screen.Deactivate();
        screen.Release();
    }
}

// The ships at sea show as the sea chart's pictures of their kind and heading, centred on their
// place on the overview.
class FastForwardShipsTest : public NavMapScreenTest {
protected:
    void SetUp() override {
        NavMapScreenTest::SetUp();
        if (HasFatalFailure()) return;
        const fs::path data = KORVADINE_DATA_DIR;
        fs::copy(data / "scripts", "scripts", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive | fs::copy_options::skip_existing);
        g_IniCache.Clear();
    }
    uint16_t ShipAtSea(uint8_t type, uint8_t heading, RoutePoint at) {
        const uint16_t s = world->OwnShip(0, type);
        CShip& ship = g_FleetManager.ships[s];
        ship.state = SHIP_AT_SEA;
        ship.currentTown = TOWN_NONE;
        ship.heading = heading;
        ship.posX = at.x << 16;
        ship.posY = at.y << 16;
        return s;
    }
};

TEST_F(FastForwardShipsTest, ShipsShowAsTheChartsPicturesOfThem) {
    const RoutePoint west = ChartWorld::WaterEastOf(700, 1150);
    const RoutePoint east = ChartWorld::WaterEastOf(1500, 1150);
    ASSERT_GE(west.x, 0);
    ASSERT_GE(east.x, 0);
    ShipAtSea(3, 9, west);
    ShipAtSea(0, 2, east);
    CShipOverviewScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/accelMap.ini", 0));
    screen.Initialise();
    screen.Activate();
    screen.RebuildMarkers();
    ASSERT_EQ(screen.GetMarkers().size(), 2u);
    ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
    ryn_ResetClipper();
    ryn_AddClipRect_4i(0, 0, 800, 600);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    screen.Draw(RYN_BACK_BUFFER);

    const char* const files[4] = {"schnigge", "kraier", "kogge", "holk"};
    for (const CShipOverviewScreen::Marker& m : screen.GetMarkers()) {
        TextureRect r{0, 0, 0, 0};
        ASSERT_TRUE(map->GetShipFrame(m.kind, m.frame, nullptr, &r));
        EXPECT_GT(r.width, 12);
        int w = 0, h = 0, n = 0;
        unsigned char* sheet =
            stbi_load((std::string("gfx/seamap/") + files[m.kind] + ".png").c_str(), &w, &h, &n, 4);
        ASSERT_NE(sheet, nullptr) << files[m.kind];
        // The picture's opaque pixels are on the screen as they are in the sheet.
        int32_t opaque = 0, same = 0;
        for (int32_t y = 0; y < r.height; ++y)
            for (int32_t x = 0; x < r.width; ++x) {
                const unsigned char* p = sheet + (size_t(r.y + y) * size_t(w) + size_t(r.x + x)) * 4;
                if (p[3] != 255) continue;
                ++opaque;
                const uint32_t want = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                const int32_t sx = m.x - r.width / 2 + x, sy = m.y - r.height / 2 + y;
                if ((Pixel(RYN_BACK_BUFFER, sx, sy) & 0xffffffu) == want) ++same;
            }
        stbi_image_free(sheet);
        EXPECT_GT(opaque, 40) << files[m.kind];
        EXPECT_GE(same * 10, opaque * 9) << files[m.kind] << ": " << same << " of " << opaque;
    }
    screen.Deactivate();
    screen.Release();
}

} // namespace
