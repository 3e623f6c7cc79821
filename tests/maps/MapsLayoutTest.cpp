// The chart and the sea map in the hub at every screen size from 800 x 600 to 1920 x 1200: the
// chart fills the area left of the side column below the top bar, the sea map lies whole on the
// screen beside it, and both draw their pictures there. With KORVADINE_MAP_SHOTS set to a folder,
// each size's screen is written there as a PNG to look at.
#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "app/OptionsScreen.h"
#include "commands/GameSettings.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMapTestSupport.h"
#include "maps/SeaMap.h"
#include "seabattle/BattleTable.h"
#include "support/LayoutCheck.h"
#include "townview/LightningView.h"
#include "world/NameLists.h"

namespace {

namespace fs = std::filesystem;

class MapsLayoutTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        world = std::make_unique<ChartWorld>();
        delete world->map;
        world->map = nullptr;
        g_pNavMap = nullptr;
        delete world->menu;
        world->menu = nullptr;
        g_pSideMenuShip = nullptr;
        const fs::path data = KORVADINE_DATA_DIR;
        const fs::path art = fs::path(KORVADINE_GAME_DIR).parent_path() / "art";
        for (const fs::directory_entry& e : fs::directory_iterator(data / "scripts"))
            fs::copy_file(e.path(), fs::path("scripts") / e.path().filename(),
                          fs::copy_options::skip_existing);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(data / "fonts", "fonts", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(art, ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        g_IniCache.Clear();
        for (int32_t f = 0; f < kFontCount; ++f)
            g_Fonts[f].Load("./scripts/fonts.ini", f);
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        delete hub;
        g_pGameScreen = nullptr;
        g_pOptionsScreen = nullptr;
        world.reset();
        for (CRynFont& f : g_Fonts)
            f.Free();
        g_TextureList.FreeAll();
        ResetParchments();
        ScreenSystemTest::TearDown();
    }

    // A pixel of the sea map's picture, 0xRRGGBB.
    static uint32_t SeaMapPixel(const char* file, int32_t x, int32_t y) {
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(file, &w, &h, &n, 4);
        if (!data || x >= w || y >= h) {
            stbi_image_free(data);
            return 0xDEADu;
        }
        const unsigned char* p = data + (size_t(y) * w + x) * 4;
        const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        stbi_image_free(data);
        return rgb;
    }

    static void Shot(int32_t w, int32_t h) {
        const char* folder = std::getenv("KORVADINE_MAP_SHOTS");
        if (!folder || !*folder) return;
        RynLockInfo info{};
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info) || !info.pixels) return;
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + x];
                uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
                o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p), o[3] = 255;
            }
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        const std::string name =
            std::string(folder) + "/maps_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        stbi_write_png(name.c_str(), w, h, 4, rgba.data(), w * 4);
    }

    std::unique_ptr<ChartWorld> world;
    CGameScreen* hub = nullptr;
};

TEST_F(MapsLayoutTest, ChartAndSeaMapFitEveryScreenSize) {
    struct Size {
        int32_t w, h;
    };
    const Size sizes[] = {{800, 600},  {1024, 768}, {1280, 720}, {1280, 1024},
                          {1366, 768}, {1600, 900}, {1920, 1200}};
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    ASSERT_NE(g_pNavMap, nullptr);
    ASSERT_NE(g_pSeaMap, nullptr);
    const uint16_t ship = world->OwnShip(3);
    ChartWorld::Select({ship});
    for (const Size& s : sizes) {
        const RynDisplayMode mode{s.w, s.h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u) << s.w;
        SetAppliedModeSize(s.w, s.h);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
        hub->ArrangeForResolution();
        hub->ShowSeaMap();
        g_pNavMap->SetVisible(true);
        g_pNavMap->Enable(true);
        if (g_pLightningView) g_pLightningView->SetVisible(false);
        g_pSeaMap->SetVisible(true);
        g_pNavMap->CenterOn(1100, 1250);

        const C2DAnimation& vbar = hub->GetFramePiece(kVertikalRechtsBalken);
        const int32_t top = hub->GetFramePiece(kObenLinks800).GetHeight();
        EXPECT_EQ(g_pNavMap->GetX(), 0) << s.w;
        EXPECT_EQ(g_pNavMap->GetY(), top) << s.w;
        EXPECT_EQ(g_pNavMap->GetWidth(), CGameScreen::ShownAt(vbar).x) << s.w;
        EXPECT_EQ(g_pNavMap->GetHeight(), s.h - top) << s.w;
        // The sea map stands at the side column's right end beside the chart, framed by the map
        // borders: its window is the picture and the margin they fill, its picture fills what
        // they frame, and the rail with its buttons lies below it.
        const C2DAnimation& left = hub->GetFramePiece(kLinkerRandKarte);
        const C2DAnimation& right = hub->GetFramePiece(kRechterRandKarte);
        const C2DAnimation& upper = hub->GetFramePiece(kObererRandKarte);
        const C2DAnimation& lower = hub->GetFramePiece(kUntererRandKarte);
        EXPECT_GE(g_pSeaMap->GetX(), g_pNavMap->GetWidth()) << s.w;
        EXPECT_EQ(g_pSeaMap->GetX(), left.GetX()) << s.w;
        EXPECT_EQ(g_pSeaMap->GetY(), upper.GetY()) << s.w;
        EXPECT_EQ(g_pSeaMap->GetWidth(), upper.GetWidth()) << s.w;
        EXPECT_EQ(g_pSeaMap->GetHeight(), lower.GetY() + lower.GetHeight() - upper.GetY()) << s.w;
        // The full map wherever the column leaves the side menus their room below it; on a
        // shorter display (800 x 600) the smaller one in the map area right of the bar.
        const bool full = s.h >= hub->GetFramePiece(kObenRechts).GetHeight() + vbar.GetHeight();
        EXPECT_EQ(full, s.h > 600) << s.w;
        const int32_t pictureW = full ? 260 : 240, pictureH = full ? 227 : 160;
        const int32_t pictureX = full ? 7 : 8, pictureY = 8;
        EXPECT_EQ(g_pSeaMap->GetX() + g_pSeaMap->GetWidth(), s.w) << s.w;
        EXPECT_EQ(g_pSeaMap->GetWidth(), pictureW + (full ? 19 : 16)) << s.w;
        EXPECT_EQ(g_pSeaMap->GetHeight(), pictureH + (full ? 23 : 16)) << s.w;
        EXPECT_EQ(g_pSeaMap->GetScaleX(), full ? 9.23077 : 2400.0 / 240) << s.w;
        EXPECT_EQ(g_pSeaMap->GetScaleY(), full ? 7.92952 : 1800.0 / 160) << s.w;
        if (!full) {
            EXPECT_EQ(g_pSeaMap->GetX(), CGameScreen::ShownAt(vbar).x + vbar.GetWidth()) << s.w;
        }
        EXPECT_EQ(left.GetX() + left.GetWidth(), g_pSeaMap->GetX() + pictureX) << s.w;
        EXPECT_EQ(upper.GetY() + upper.GetHeight(), g_pSeaMap->GetY() + pictureY) << s.w;
        EXPECT_EQ(right.GetX() - (left.GetX() + left.GetWidth()), pictureW) << s.w;
        EXPECT_EQ(left.GetHeight(), pictureH) << s.w;
        const C2DAnimation& rail = hub->GetFramePiece(kHorizontalRechtsBalken);
        EXPECT_EQ(g_pSeaMap->GetY() + g_pSeaMap->GetHeight(), CGameScreen::ShownAt(rail).y) << s.w;

        g_pNavMap->Update();
        g_pSeaMap->Update();
        ryn_ResetClipper();
        ryn_AddClipRect_4i(0, 0, s.w, s.h);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        hub->Draw(RYN_BACK_BUFFER);
        // The chart is drawn over the whole window: its far corner holds a picture, not the fill.
        const int32_t cx = g_pNavMap->GetWidth() - 3, cy = s.h - 3;
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, cx, cy) >> 24, 0xFFu) << s.w;
        // The sea map's picture shows whole, edge to edge, over the bar it covers (away from
        // the chart's view rectangle drawn on it).
        const int32_t px = g_pSeaMap->GetX() + pictureX, py = g_pSeaMap->GetY() + pictureY;
        const char* picture = full ? "gfx/maps/seamap.png" : "gfx/maps/seamap_800.png";
        const int32_t r = pictureW - 1, b = pictureH - 1;
        for (auto [x, y] : {std::pair{0, b / 2}, {r, b / 2}, {r / 2, 0}, {r, b}, {1, 1}, {r - 1, b - 1}})
            EXPECT_EQ(Pixel(RYN_BACK_BUFFER, px + x, py + y) & 0xFFFFFF, SeaMapPixel(picture, x, y))
                << s.w << " " << x << "," << y;
        Shot(s.w, s.h);
    }
}

// Every town's name on the chart reads whole at every screen size: it runs into no other name
// and lies under no town's button, its own included.
TEST_F(MapsLayoutTest, TownNamesOnTheChartKeepClearOfEachOtherAndOfTheButtons) {
    // Every town of the data set, with its own name.
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "NamenStaedte_eng.txt",
                  "scripts/NamenStaedte_eng.txt", fs::copy_options::overwrite_existing);
    g_NameLists.Reset();
    g_NameLists.LoadAll();
    constexpr uint32_t kAllTowns = TOWN_SLOTS;
    ASSERT_TRUE(g_World.CreateTowns(kAllTowns));
    for (uint32_t t = 0; t < kAllTowns; ++t)
        g_World.townLetters[t] = static_cast<uint8_t>(t);
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    ASSERT_NE(g_pNavMap, nullptr);
    for (const auto& [w, h] : kLayoutSizes) {
        const RynDisplayMode mode{w, h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u) << w;
        SetAppliedModeSize(w, h);
        hub->ArrangeForResolution();
        for (uint32_t town = 0; town < kAllTowns; ++town) {
            const TownMapInfo& site = townMapInfoTable[town];
            g_pNavMap->CenterOn(site.symbolX, site.symbolY);
            TextRecorder recorder;
            NavMapTestAccess::DrawTownNames(*g_pNavMap);
            // Only what stands whole in the window: names at its edges are cut by scrolling.
            const RynRect window = LayoutRectOf(*g_pNavMap);
            std::vector<DrawnText> texts;
            for (const DrawnText& t : recorder.Texts())
                if (LayoutContains(window, t.box)) texts.push_back(t);
            std::vector<LayoutBox> buttons;
            for (uint32_t other = 0; other < kAllTowns; ++other) {
                const POINT p =
                    g_pNavMap->ToWindow(townMapInfoTable[other].symbolX, townMapInfoTable[other].symbolY);
                const RynRect r{p.x, p.y, p.x + 22, p.y + 22};
                if (LayoutOverlaps(window, r))
                    buttons.push_back({"the button of town " + std::to_string(other), r});
            }
            const std::vector<std::string> faults = LayoutFaults(texts, buttons, w, h, 1);
            EXPECT_TRUE(faults.empty()) << w << "x" << h << " around town " << town << LayoutReport(faults);
        }
    }
}

// A town whose button shows on the chart keeps its name whole inside the window wherever the
// player scrolls it, where the chart alone would cut it: written leftward of its town (Lübeck)
// at the left edge, rightward (Bremen, Kolberg, and Wismar and Greifswald crowded by their
// neighbours) at the right, and under the top (Stralsund, written above its button). The name
// covers no button, its own included, and no other name the window shows.
TEST_F(MapsLayoutTest, ATownAtTheChartsEdgeKeepsItsNameWholeInsideIt) {
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "NamenStaedte_eng.txt",
                  "scripts/NamenStaedte_eng.txt", fs::copy_options::overwrite_existing);
    g_NameLists.Reset();
    g_NameLists.LoadAll();
    constexpr uint32_t kAllTowns = TOWN_SLOTS;
    ASSERT_TRUE(g_World.CreateTowns(kAllTowns));
    for (uint32_t t = 0; t < kAllTowns; ++t)
        g_World.townLetters[t] = static_cast<uint8_t>(t);
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    ASSERT_NE(g_pNavMap, nullptr);
    const CPackedTexture* chart = NavMapTestAccess::Background(*g_pNavMap);
    ASSERT_TRUE(chart && !chart->rects.empty());
    const int32_t chartW = chart->rects[0].width, chartH = chart->rects[0].height;
    // Only where the names are written counts here, so their letters are not painted: the
    // sweep draws the chart's names some ten thousand times.
    struct Unpainted {
        ryn_DrawText_t* draw = pfn_ryn_DrawText;
        Unpainted() {
            pfn_ryn_DrawText = [](int32_t, int32_t, const char*) { return 0; };
        }
        ~Unpainted() { pfn_ryn_DrawText = draw; }
    } unpainted;
    enum Edge { kLeft, kRight, kTop, kBottom };
    for (const auto& [w, h] : kLayoutSizes) {
        const RynDisplayMode mode{w, h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u) << w;
        SetAppliedModeSize(w, h);
        hub->ArrangeForResolution();
        const RynRect window = LayoutRectOf(*g_pNavMap);
        const int32_t mw = g_pNavMap->GetWidth(), mh = g_pNavMap->GetHeight();
        std::set<std::pair<int32_t, int32_t>> seen;
        int32_t failures = 0;
        for (uint32_t town = 0; town < kAllTowns && failures < 8; ++town) {
            const TownMapInfo& site = townMapInfoTable[town];
            for (const Edge edge : {kLeft, kRight, kTop, kBottom}) {
                // The button from one row or column showing at the edge to well inside it, at
                // either end of the edge and half way along it; only scrolls the player can reach.
                for (int32_t in = -21; in <= 160; in += 3) {
                    for (const int32_t along : {0, 1, 2}) {
                        int32_t x = site.symbolX + 11 - mw / 2, y = site.symbolY + 11 - mh / 2;
                        if (edge == kLeft || edge == kRight)
                            y = along == 0 ? site.symbolY - 1 : along == 1 ? y : site.symbolY + 23 - mh;
                        else
                            x = along == 0 ? site.symbolX - 1 : along == 1 ? x : site.symbolX + 23 - mw;
                        if (edge == kLeft) x = site.symbolX - in;
                        if (edge == kRight) x = site.symbolX + 22 + in - mw;
                        if (edge == kTop) y = site.symbolY - in;
                        if (edge == kBottom) y = site.symbolY + 22 + in - mh;
                        x = std::clamp(x, 0, chartW - mw);
                        y = std::clamp(y, 0, chartH - mh);
                        if (!seen.insert({x, y}).second) continue;
                        NavMapTestAccess::SetScroll(*g_pNavMap, static_cast<int16_t>(x),
                                                    static_cast<int16_t>(y));
                        TextRecorder recorder;
                        NavMapTestAccess::DrawTownNames(*g_pNavMap);
                        // Each name's ink: its letters and their four outline copies.
                        std::map<std::string, std::pair<RynRect, int32_t>> ink;
                        for (const DrawnText& t : recorder.Texts()) {
                            auto [it, fresh] = ink.try_emplace(t.text, t.box, 0);
                            RynRect& r = it->second.first;
                            r = RynRect{std::min(r.left, t.box.left), std::min(r.top, t.box.top),
                                        std::max(r.right, t.box.right), std::max(r.bottom, t.box.bottom)};
                            ++it->second.second;
                        }
                        std::vector<RynRect> buttons;
                        for (uint32_t other = 0; other < kAllTowns; ++other) {
                            const POINT p = g_pNavMap->ToWindow(townMapInfoTable[other].symbolX,
                                                                townMapInfoTable[other].symbolY);
                            buttons.push_back(RynRect{p.x, p.y, p.x + 22, p.y + 22});
                        }
                        for (uint32_t shown = 0; shown < kAllTowns; ++shown) {
                            if (!LayoutOverlaps(window, buttons[shown])) continue;
                            const std::string name = g_NameLists.townNameOf[shown];
                            const auto found = ink.find(name);
                            ASSERT_NE(found, ink.end()) << name;
                            const RynRect box = found->second.first;
                            std::string fault;
                            if (found->second.second != 5)
                                fault += " written " + std::to_string(found->second.second) + " times";
                            if (!LayoutContains(window, box)) fault += " cut by the window";
                            for (uint32_t other = 0; other < kAllTowns; ++other)
                                if (LayoutOverlaps(window, buttons[other]) &&
                                    LayoutOverlaps(box, buttons[other]))
                                    fault +=
                                        " over the button of " + std::string(g_NameLists.townNameOf[other]);
                            for (const auto& [otherName, otherInk] : ink)
                                if (otherName != name && LayoutOverlaps(window, otherInk.first) &&
                                    LayoutOverlaps(box, otherInk.first))
                                    fault += " over " + otherName;
                            if (!fault.empty()) {
                                ++failures;
                                ADD_FAILURE() << w << "x" << h << " scrolled to " << x << "," << y << ": "
                                              << name << " at " << box.left << "," << box.top << "-"
                                              << box.right << "," << box.bottom << fault;
                            }
                        }
                    }
                }
            }
        }
    }
}

// A ship of the player's lying just off a town does not hide the town's name under its flag:
// the names stand over the ships.
TEST_F(MapsLayoutTest, AShipOffATownLeavesItsNameReadable) {
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "NamenStaedte_eng.txt",
                  "scripts/NamenStaedte_eng.txt", fs::copy_options::overwrite_existing);
    g_NameLists.Reset();
    g_NameLists.LoadAll();
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    ASSERT_NE(g_pNavMap, nullptr);
    const RynDisplayMode mode{800, 600, 32};
    ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
    SetAppliedModeSize(800, 600);
    g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
    ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
    hub->ArrangeForResolution();
    hub->ShowSeaMap();
    g_pNavMap->SetVisible(true);
    g_pNavMap->Enable(true);
    if (g_pLightningView) g_pLightningView->SetVisible(false);
    constexpr uint8_t kRostock = 3;
    const TownMapInfo& site = townMapInfoTable[kRostock];
    g_pNavMap->CenterOn(site.symbolX, site.symbolY);
    ChartWorld::Select({});
    // The name's letters, counted in its ink where it is written.
    const std::string name = g_NameLists.townNameOf[kRostock];
    auto letters = [&](RynRect& box) {
        g_pNavMap->Update();
        ryn_ResetClipper();
        ryn_AddClipRect_4i(0, 0, 800, 600);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        TextRecorder recorder;
        hub->Draw(RYN_BACK_BUFFER);
        for (const DrawnText& t : recorder.Texts())
            if (t.text == name) box = t.box;
        int32_t ink = 0;
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x)
                ink += (Pixel(RYN_BACK_BUFFER, x, y) & 0xFFFFFF) == 0xFFE288;
        return ink;
    };
    RynRect box{0, 0, 0, 0};
    const int32_t alone = letters(box);
    ASSERT_GT(alone, 30);
    // A ship whose flag (at its sprite's top-left corner, 18 x 13) lies on the name's middle.
    const int32_t mx = (box.left + box.right) / 2, my = (box.top + box.bottom) / 2;
    const RoutePoint at = g_pNavMap->ToMap(mx + 26 - 9, my + 28 - 6);
    const uint16_t ship = world->OwnShip(kRostock);
    ChartWorld::PutAtSea(ship, at);
    g_pNavMap->BuildVisibleShipList();
    ASSERT_EQ(g_pNavMap->GetVisibleShips().size(), 1u);
    RynRect again{0, 0, 0, 0};
    EXPECT_EQ(letters(again), alone);
}

} // namespace
