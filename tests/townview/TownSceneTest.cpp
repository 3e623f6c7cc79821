// The home town in the town view, with the game's own drawn looks and town maps: every
// building the world placed stands at its plot cell plus the map's origin, picking is pixel
// exact, tooltips name buildings, the keys scroll by whole tiles, winter shows, and the
// picture has the town in it. Dummy video driver, the real graphics module and data archive.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/DoubleClick.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScreenTestSupport.h"
#include "gamescreen/WindowNotices.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "seabattle/HarbourScene.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/CreatureArray.h"
#include "townview/IsoShip.h"
#include "townview/IsoBuildings.h"
#include "world/ProductionSlot.h"
#include "2DLib/TextureList.h"
#include "townview/LightningView.h"
#include "townview/TownAtmosphere.h"
#include "townview/TownMap.h"
#include "support/ShownTown.h"
#include "support/TenYearTown.h"
#include "support/SimulationBytes.h"
#include "commands/SaveCompare.h"
#include "Rand.h"
#include "townview/TownPopulation.h"
#include "townview/Mauer.h"
#include "townview/SceneBackground.h"
#include "townview/WaterSurface.h"
#include "commands/ByteStream.h"
#include "2DLib/FrameClock.h"
#include "world/MerchantWorldSupport.h"
#include "world/TownConstructionSupport.h"
#include "world/BuildRules.h"

namespace {

class TownSceneTest : public ShownTownTest {
protected:
    void SetUp() override {
        SetUpShownWorld();
        map = new CTownMap();
        g_pTownMap = map;
        map->SetSize(176, 128, 0);
        map->SetPosition(600, 40, 0);
        ASSERT_NO_FATAL_FAILURE(OpenView(600));
        view->EnterTown(0, true, false, true, false);
        view->CDrawable::SetVisible(true);
    }
    void TearDown() override {
        g_pTownMap = nullptr;
        CloseView();
        delete map;
        TearDownShownWorld();
    }

    // Scrolls the anchor cell of a building into view and finds the topmost opaque pixel of
    // its anchor strip on the screen.
    bool TopPixelOf(int32_t c, int32_t r, int32_t& x, int32_t& y) {
        view->CenterOnTile(c, r);
        const IsoCell* cell = view->Cell(1, c, r);
        const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
        if (!o) return false;
        const CIsoGraphic* g = o->GetGraphic();
        const int32_t part = cell->part;
        if (!g || part < 0 || static_cast<size_t>(part) >= g->strips.size()) return false;
        int32_t tx, ty;
        view->GetTileViewPos(c - view->GetScrollCol(), r - view->GetScrollRow(), tx, ty);
        const IsoRect& s = g->strips[part];
        const int32_t left = part < g->tilesW ? tx : tx + s.w;
        for (int32_t py = 0; py < s.h; ++py)
            for (int32_t px = s.w / 2; px < s.w; ++px)
                if (o->IsStripPixelOpaque(part, px, py)) {
                    x = left + px;
                    y = ty - s.h + py;
                    return y >= view->GetY();
                }
        return false;
    }

    CTownMap* map = nullptr;
};

TEST_F(TownSceneTest, EveryBuildingOfTheTownStandsAtItsPlotCellPlusTheOrigin) {
    const CTown& town = g_World.towns[0];
    ASSERT_GT(view->GetCols(), 0);
    EXPECT_GT(view->GetOriginCol(), 0);
    EXPECT_GT(view->GetOriginRow(), 0);
    int32_t shown = 0;
    for (uint16_t head : {town.townBuildingsHead, town.defencesHead, town.constructionQueueHead})
        construction::ForEachInChain(town, head, [&](uint16_t, const BuildingEntry& e) {
            const uint32_t kind = construction::SceneKind(town, e);
            const IsoCell* cell = view->Cell(1, e.x + view->GetOriginCol(), e.y + view->GetOriginRow());
            const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            EXPECT_TRUE(o) << "type " << int(e.type) << " at " << int(e.x) << "," << int(e.y);
            if (o) {
                EXPECT_EQ(o->GetTypeCode(), kind) << "type " << int(e.type);
                // The plot cell is the building's anchor.
                int32_t c = e.x + view->GetOriginCol(), r = e.y + view->GetOriginRow();
                view->GetBuildingAnchor(c, r, 1);
                EXPECT_EQ(c, e.x + view->GetOriginCol());
                EXPECT_EQ(r, e.y + view->GetOriginRow());
                ++shown;
            }
            return true;
        });
    EXPECT_GT(shown, 10);
}

TEST_F(TownSceneTest, PickingATallTowerHitsItsBaseAndTheTooltipNamesIt) {
    const CTown& town = g_World.towns[0];
    int32_t churchC = -1, churchR = -1;
    construction::ForEachInChain(town, town.townBuildingsHead, [&](uint16_t, const BuildingEntry& e) {
        if (e.type == 31) {
            churchC = e.x + view->GetOriginCol();
            churchR = e.y + view->GetOriginRow();
        }
        return true;
    });
    ASSERT_GE(churchC, 0) << "the town has no church";
    int32_t x = 0, y = 0;
    ASSERT_TRUE(TopPixelOf(churchC, churchR, x, y));
    // The spire's tip lies many rows north of the church's cell.
    int32_t tc, tr;
    view->ScreenToTile(x + 34 - view->GetX() - 17, y + 21 - view->GetY() - 11, tc, tr);
    EXPECT_LT(tr + view->GetScrollRow(), churchR - 6);
    int32_t c, r;
    EXPECT_EQ(view->PickBuilding(x, y, c, r), 1);
    view->GetBuildingAnchor(c, r, 1);
    EXPECT_EQ(c, churchC);
    EXPECT_EQ(r, churchR);
    g_MousePos = POINT{x, y};
    EXPECT_EQ(view->GetCurrentTooltipId(), 30004);
    CString text;
    view->GetTooltipText(text, 0);
    EXPECT_STREQ(static_cast<const char*>(text), "Church");
    // Just above the tip nothing of the church is hit.
    EXPECT_TRUE(view->PickBuilding(x, y - 2, c, r) == 0 || c != churchC || r != churchR);
}

// A town entered before the hub takes the game's size (a load, a campaign's start) opens
// centred where it was entered, as a new game does, not pinned at its left edge.
TEST_F(TownSceneTest, AResizedViewKeepsTheCellInItsMiddle) {
    struct Case {
        int32_t width, height;
    };
    const Case sizes[] = {{1240, 844}, {1080, 664}, {1186, 712}, {1760, 1024}, {600, 560}};
    for (const Case& c : sizes) {
        view->SetSize(600, 560, 0);
        view->EnterTown(0, true, false, true, true);
        const int32_t midCol = view->GetScrollCol() + view->VisibleCols() / 2;
        const int32_t midRow = view->GetScrollRow() + view->VisibleRows() / 2;
        view->SetSize(c.width, c.height, 0);
        EXPECT_NEAR(view->GetScrollCol() + view->VisibleCols() / 2, midCol, 1) << c.width;
        EXPECT_NEAR(view->GetScrollRow() + view->VisibleRows() / 2, midRow, 2) << c.height;
    }
}

// The hub enters a loaded game's town while it still has the menus' size and grows to the
// game's size afterwards: the town then shows exactly as when entered at that size (before, the
// old size's rounded scroll moved it a tile up at some sizes, 1920x1200 among them, so that the
// cells stood a tile off from where a view of that size puts them). Scrolled meanwhile, the view
// keeps its own middle cell instead.
TEST_F(TownSceneTest, ATownEnteredAtTheMenusSizeShowsAtTheGamesSizeAsIfEnteredThere) {
    struct Case {
        int32_t width, height; // the display; the view is left of the side menu, under the bar
    };
    const Case sizes[] = {{800, 600},  {1024, 768},  {1280, 720}, {1366, 768},
                          {1440, 900}, {1920, 1080}, {1920, 1200}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const int32_t w = c.width - 280, h = c.height - 36;
        view->SetSize(w, h, 0);
        view->EnterTown(0, true, false, true, true);
        const int32_t col = view->GetScrollCol(), row = view->GetScrollRow();
        view->SetSize(520, 564, 0);
        view->EnterTown(0, true, false, true, true);
        view->SetSize(w, h, 0);
        EXPECT_EQ(view->GetScrollCol(), col);
        EXPECT_EQ(view->GetScrollRow(), row);
        // A step down is the player's own scroll: the middle stays where he left it.
        view->SetSize(520, 564, 0);
        view->EnterTown(0, true, false, true, true);
        view->ScrollStep(128);
        const int32_t midRow = view->GetScrollRow() + view->VisibleRows() / 2;
        view->SetSize(w, h, 0);
        EXPECT_NEAR(view->GetScrollRow() + view->VisibleRows() / 2, midRow, 1);
    }
}

TEST_F(TownSceneTest, ArrowKeysScrollByWholeTilesAndTheMapFollows) {
    view->ScrollTo(10, 10);
    const int32_t col = view->GetScrollCol(), row = view->GetScrollRow();
    map->Update();
    const RECT before = map->Frame();
    g_KeyTable[VK_RIGHT] = 3;
    g_FrameClock.frameTotal += 1000;
    view->Update();
    g_KeyTable[VK_RIGHT] = 0;
    EXPECT_GT(view->GetScrollCol(), col);
    EXPECT_EQ(view->GetScrollRow(), row);
    EXPECT_EQ(view->GetSceneOriginX(), (view->GetScrollCol() + 1) * 34 - 17);
    map->Update();
    EXPECT_GT(map->Frame().left, before.left);
    // Up and down together cancel.
    g_KeyTable[VK_UP] = 3;
    g_KeyTable[VK_DOWN] = 3;
    g_FrameClock.frameTotal += 1000;
    view->Update();
    EXPECT_EQ(view->GetScrollRow(), row);
    g_KeyTable[VK_UP] = g_KeyTable[VK_DOWN] = 0;
    // While an edit box holds the keys they are the text's: neither the arrows nor the pointer
    // at the edge scroll.
    g_TextInputActive = true;
    g_KeyTable[VK_DOWN] = 3;
    g_FrameClock.frameTotal += 1000;
    view->Update();
    EXPECT_EQ(view->GetScrollRow(), row);
    g_TextInputActive = false;
    g_KeyTable[VK_DOWN] = 0;
    // While the town map is dragged it alone scrolls the view.
    map->OnMouseEvent(POINT{map->OriginX() + map->MapWidth() / 2, map->OriginY() + map->MapHeight() / 2}, 1);
    ASSERT_TRUE(map->IsPressed());
    const int32_t dragged = view->GetScrollCol();
    g_KeyTable[VK_RIGHT] = 3;
    g_FrameClock.frameTotal += 1000;
    view->Update();
    EXPECT_EQ(view->GetScrollCol(), dragged);
    map->OnMouseEvent(POINT{0, 0}, -2);
    g_KeyTable[VK_RIGHT] = 3;
    g_FrameClock.frameTotal += 1000;
    view->Update();
    g_KeyTable[VK_RIGHT] = 0;
    EXPECT_GT(view->GetScrollCol(), dragged);
}

TEST_F(TownSceneTest, WinterSwitchesTheLooksAndTheMapShowsWaterAndBuildings) {
    const IsoCell* cell = nullptr;
    const CTown& town = g_World.towns[0];
    construction::ForEachInChain(town, town.townBuildingsHead, [&](uint16_t, const BuildingEntry& e) {
        if (e.type == 32) cell = view->Cell(1, e.x + view->GetOriginCol(), e.y + view->GetOriginRow());
        return true;
    });
    ASSERT_TRUE(cell);
    CIsoObject* hall = view->GetObject(cell->let);
    const uint32_t summer = hall->GetTexture();
    view->SetWinterStage(5);
    EXPECT_NE(hall->GetTexture(), summer);
    view->SetWinterStage(0);
    EXPECT_EQ(hall->GetTexture(), summer);

    // The cells' own colours, without the ground's picture over them.
    view->ReleaseBackgroundTexture();
    map->Rebuild();
    ASSERT_GT(map->MapWidth(), 0);
    int32_t water = 0, owned = 0;
    for (uint32_t p : map->Pixels()) {
        water += p == 0xFF226192;
        owned += p == 0xFF004841;
    }
    EXPECT_GT(water, 100);
    EXPECT_GT(owned, 10);
}

TEST(WaterSurfaceTest, TheWinterStageChoosesTheWaterLookFromTheTable) {
    // Day water 100, cold 101, floes 102, ice 103; without a cold look the table shifts.
    struct Case {
        int32_t stage, month;
        bool cold;
        int32_t index;
        uint32_t texture;
    };
    const Case cases[] = {{0, 7, true, 0, 100},   {1, 11, true, 1, 101}, {2, 4, true, 3, 103},
                          {2, 8, true, 1, 101},   {2, 4, false, 0, 100}, {3, 12, true, 3, 103},
                          {3, 12, false, 2, 102}, {4, 2, true, 3, 103},  {5, 1, true, 3, 103},
                          {6, 3, true, 2, 102},   {6, 3, false, 1, 100}};
    for (const Case& k : cases) {
        CWaterSurface w;
        CIsoGraphic& g = *w.GetGraphicMutable();
        g.mainTexture = g.texture = 100;
        g.winter = {100, k.cold ? 101u : 0u, 102, 103, 0};
        w.AfterLoad();
        w.SelectWinterStage(k.stage, k.month);
        EXPECT_EQ(w.WinterIndex(), k.index) << k.stage << " " << k.month;
        EXPECT_EQ(w.GetTexture(), k.texture) << k.stage << " " << k.month;
    }
    // Without a winter table nothing changes.
    CWaterSurface plain;
    plain.GetGraphicMutable()->texture = 7;
    plain.SelectWinterStage(5, 1);
    EXPECT_EQ(plain.GetTexture(), 7u);
    EXPECT_EQ(plain.WinterIndex(), -1);
}

TEST_F(TownSceneTest, TheHarbourWaterWavesOutOfStepAndFreezesInWinter) {
    // A water cell in view carries the moving surface over its ground water.
    int32_t wc = -1, wr = -1;
    for (int32_t j = 2; j < view->VisibleRows() - 2 && wc < 0; ++j)
        for (int32_t i = 2; i < view->VisibleCols() - 2 && wc < 0; ++i) {
            const int32_t c = view->GetScrollCol() + i, r = view->GetScrollRow() + j;
            const IsoCell* cell = view->Cell(1, c, r);
            const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            if (o && o->GetTypeCode() == CWaterSurface::kType && view->GroundKind(c, r) == 14) wc = c, wr = r;
        }
    ASSERT_GE(wc, 0) << "no water surface in view";
    auto* w = dynamic_cast<CWaterSurface*>(view->GetObject(view->Cell(1, wc, wr)->let));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsAnimated());
    const uint32_t frames = static_cast<uint32_t>(w->Offsets().frames.size());
    ASSERT_GT(frames, 2u);
    // Neighbouring cells (numbers 4 apart) show different frames.
    EXPECT_NE(w->FrameFor(400), w->FrameFor(404));

    ryn_SetClipRect(0, 0, 800, 600);
    int32_t tx, ty;
    view->GetTileViewPos(wc - view->GetScrollCol(), wr - view->GetScrollRow(), tx, ty);
    auto grab = [&] {
        view->Invalidate();
        view->Draw(RYN_BACK_BUFFER);
        RynLockInfo info{};
        std::vector<uint32_t> px;
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return px;
        for (int32_t y = ty - 20; y < ty - 2; ++y)
            for (int32_t x = tx + 4; x < tx + 30; ++x)
                px.push_back(info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x]);
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return px;
    };
    auto changed = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int32_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    uint32_t now = 1000000;
    const std::vector<uint32_t> before = grab();
    EXPECT_TRUE(w->AdvancePhase(now));
    EXPECT_FALSE(w->AdvancePhase(now + 1)) << "a phase lasts its time";
    EXPECT_GT(changed(before, grab()), 4) << "the glints moved";

    // With the surface switch off the water stands still.
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 0, 1, 1, 1};
    view->ApplyOptions(details);
    EXPECT_FALSE(w->IsAnimated());
    const std::vector<uint32_t> still = grab();
    now += 10000;
    EXPECT_FALSE(w->AdvancePhase(now));
    EXPECT_EQ(changed(still, grab()), 0);
    details[3] = 1;
    view->ApplyOptions(details);
    EXPECT_TRUE(w->IsAnimated());

    // Deep winter: a sheet of ice that does not move; the thaw brings moving floes back.
    const uint32_t summer = w->GetTexture();
    view->SetWinterStage(5);
    EXPECT_FALSE(w->IsAnimated());
    EXPECT_EQ(w->WinterIndex(), 3);
    EXPECT_NE(w->GetTexture(), summer);
    const std::vector<uint32_t> ice = grab();
    int32_t pale = 0;
    for (uint32_t p : ice)
        pale += ((p >> 16) & 0xFF) > 170 && ((p >> 8) & 0xFF) > 190 && (p & 0xFF) > 200;
    EXPECT_GT(pale, static_cast<int32_t>(ice.size()) / 2) << "the water is white with ice";
    view->SetWinterStage(6);
    EXPECT_TRUE(w->IsAnimated());
    EXPECT_EQ(w->WinterIndex(), 2);
    view->SetWinterStage(0);
    EXPECT_EQ(w->GetTexture(), summer);
    EXPECT_TRUE(w->IsAnimated());
}

TEST_F(TownSceneTest, ThePictureShowsTheTown) {
    ryn_SetClipRect(0, 0, 800, 600);
    view->Draw(RYN_BACK_BUFFER);
    RynLockInfo info{};
    ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info));
    // Many colours: ground, water, roofs and walls, not one fill.
    std::vector<uint32_t> seen;
    int32_t background = 0;
    for (int32_t y = 40; y < 600; y += 7)
        for (int32_t x = 0; x < 600; x += 7) {
            const uint32_t p = info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] | 0xFF000000u;
            background += p == 0xFF0C2830u;
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
        }
    if (const char* out = std::getenv("TOWNVIEW_PICTURE")) {
        std::vector<uint8_t> rgba;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) {
                const uint32_t p = info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x];
                rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
            }
        stbi_write_png(out, 800, 600, 4, rgba.data(), 800 * 4);
    }
    auto whites = [&] {
        int32_t n = 0;
        for (int32_t y = 40; y < 600; y += 3)
            for (int32_t x = 0; x < 600; x += 3) {
                const uint32_t p = info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x];
                n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
            }
        return n;
    };
    const int32_t summerWhite = whites();
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    EXPECT_GT(seen.size(), 60u);
    EXPECT_EQ(background, 0);

    // Deep winter: snow on the roofs and the ground.
    view->SetWinterStage(5);
    view->Draw(RYN_BACK_BUFFER);
    ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info));
    EXPECT_GT(whites(), summerWhite * 3 + 100);
    if (const char* out = std::getenv("TOWNVIEW_WINTER")) {
        std::vector<uint8_t> rgba;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) {
                const uint32_t p = info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x];
                rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
            }
        stbi_write_png(out, 800, 600, 4, rgba.data(), 800 * 4);
    }
    ryn_UnlockTexture(RYN_BACK_BUFFER);
}

} // namespace

namespace {

TEST_F(TownSceneTest, EveryKindAndValueTheWorldHandsOverFindsALook) {
    struct Case {
        uint32_t kind;
        std::vector<int32_t> values;
    };
    std::vector<Case> cases;
    for (uint32_t t = 0; t < kBuildingTypeCount; ++t) {
        const uint32_t kind = kBuildingTypes[t].sceneKind;
        std::vector<int32_t> values{0};
        if (t >= 21 && t <= 29)
            values = {32 * 65536, 32 * 65536 + 1, 32 * 65536 + 2, 224 * 65536, 224 * 65536 + 2};
        else if (t == 31 || t == 32)
            values = {0, 1, 2, 3};
        else if (t == 30)
            values = {32, 224};
        else if (t == 47)
            values = {96, 160};
        else if (t == 54)
            values = {0, 64, 128, 192, 32, 224, 33, 97, 161, 225};
        else if (t == 55 || t == 56)
            values = {32 * 65536 + 255, 224 * 65536 + 255};
        else if (t == 52 || t == 53)
            values = {32 * 65536 + 511, 224 * 65536 + 511};
        else if (t == 45)
            values = {0, 7, 19};
        else if (t == 48 || t == 50)
            values = {0};
        else if (t == 49 || t == 51)
            values = {1};
        else if (t == 1 || t == 46)
            values = {0, 32 * 65536, 224 * 65536};
        else if (IsFarmType(t))
            values = {0, 1, 5, -1};
        cases.push_back({kind, values});
    }
    cases.push_back({21, {0}});
    cases.push_back({22, {0}});
    cases.push_back({6, {0, 15}});
    cases.push_back({44, {0, 4}});
    cases.push_back({45, {0}});
    cases.push_back({27, {0, 25, 224 * 65536 + 25}});
    cases.push_back({1, {0, 224 * 65536}});
    cases.push_back({23, {0, 1234}});
    cases.push_back({10, {0, 19}});
    for (const Case& c : cases)
        for (int32_t v : c.values) {
            EXPECT_TRUE(view->PlaceBuilding(20, 40, c.kind, v, 255)) << "kind " << c.kind << " value " << v;
            const IsoCell* cell =
                view->Cell(c.kind == 23 ? 0 : 1, 20 + view->GetOriginCol(), 40 + view->GetOriginRow());
            const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            ASSERT_TRUE(o) << "kind " << c.kind << " value " << v;
            EXPECT_EQ(o->GetTypeCode(), c.kind);
        }
}

TEST_F(TownSceneTest, TheMapAgreesWithThePlanWhereTheWaterIs) {
    const CPlotMap& plot = g_World.towns[0].plotMap;
    int32_t water = 0;
    for (int32_t x = 0; x < plot.width; ++x)
        for (int32_t y = 0; y < plot.height; ++y) {
            if ((plot.cells[static_cast<size_t>(plot.CellIndex(x, y))] & 0x3F) != 6 ||
                (plot.cells[static_cast<size_t>(plot.CellIndex(x, y))] & 0x20))
                continue;
            const IsoCell* cell = view->Cell(0, x + view->GetOriginCol(), y + view->GetOriginRow());
            const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            ASSERT_TRUE(o);
            EXPECT_EQ(o->GetTypeCode(), 14) << x << "," << y;
            ++water;
        }
    EXPECT_GT(water, 50);
}

TEST(ClickTableTest, BuildingsOpenTheirMenusAndDialogs) {
    const std::pair<uint32_t, const char*> table[] = {
        {0, "CSideMenu_MarketHall"}, {1, "CSideMenu_Shipyard"},
        {27, "CSideMenu_Shipyard"},  {2, "CSideMenu_Tavern"},
        {3, "CSideMenu_TownHall"},   {4, "CSideMenu_Church"},
        {5, "CSideMenu_Bank"},       {6, "CCelebrationDialog"},
        {7, "CSideMenu_Guild"},      {8, "CSideMenu_Smithy"},
        {9, "CSideMenu_BathHouse"},  {10, "CTownInfoDialog"},
        {55, "CTownInfoDialog"},     {11, "CArsenalDialog"},
        {21, "CShipList"},           {22, "Trade"},
        {42, "CSideMenu_Dwelling"},  {80, "CSideMenu_Dwelling"},
        {81, "CSideMenu_Dwelling"},  {44, "CSideMenu_Kontor"},
        {45, "CRivalKontorDialog"},  {47, "CSideMenu_TownGate"},
        {51, "CSideMenu_LandTrade"}, {82, "CWellDialog"},
        {83, "CSideMenu_Business"},  {94, "CSideMenu_Business"},
        {96, "CSideMenu_Business"},  {100, "CSideMenu_Business"},
        {101, "CHospitalDialog"},    {102, "CSideMenu_Warehouse"},
        {103, "CMintDialog"},        {104, "CSchoolDialog"},
        {105, "CChapelDialog"},
    };
    for (const auto& [type, target] : table)
        EXPECT_STREQ(CLightningView::ClickTarget(type), target) << type;
    // The mine, walls, ground and water open nothing.
    for (uint32_t type : {95u, 46u, 14u, 16u, 40u, 23u, 41u})
        EXPECT_EQ(CLightningView::ClickTarget(type), nullptr) << type;
}

} // namespace

namespace {

TEST_F(TownSceneTest, APressOnTheTownMapScrollsTheViewThere) {
    ASSERT_GT(map->MapWidth(), 0);
    // A larger map than the window is shrunk to it.
    EXPECT_LE(map->MapWidth(), 176);
    EXPECT_LE(map->MapHeight(), 128);
    map->OnMouseEvent(POINT{map->OriginX(), map->OriginY()}, 1);
    EXPECT_TRUE(map->IsPressed());
    EXPECT_EQ(view->GetScrollCol(), 0);
    EXPECT_EQ(view->GetScrollRow(), 0);
    map->OnMouseEvent(POINT{map->OriginX() + map->MapWidth() - 1, map->OriginY() + map->MapHeight() - 1}, 1);
    EXPECT_EQ(view->GetScrollCol(), view->GetCols() - view->VisibleCols());
    EXPECT_EQ(view->GetScrollRow(), view->GetRows() - view->VisibleRows());
    map->OnMouseEvent(POINT{0, 0}, -2);
    EXPECT_FALSE(map->IsPressed());
    // A press whose release went to another window ends when the map loses the focus.
    map->OnMouseEvent(POINT{map->OriginX(), map->OriginY()}, 1);
    map->KillFocus();
    EXPECT_FALSE(map->IsPressed());
}

// The map lays the view's picture of the ground, toned into the middle tones, over the
// ground's colours and under the buildings' colours: from the town's entry on.
TEST_F(TownSceneTest, TheTownMapShowsTheGroundsPictureTonedUnderTheBuildings) {
    ASSERT_NE(view->GetBackgroundTexture(), 0u);
    const std::vector<uint32_t> entered = map->Pixels();
    map->Rebuild();
    EXPECT_EQ(entered, map->Pixels()) << "the picture was there when the town was entered";
    // Large enough to hold the map unshrunk: a pixel pair a cell.
    map->SetSize(1200, 1200, 0);
    map->Rebuild();
    const std::vector<uint32_t> toned = map->Pixels();
    view->ReleaseBackgroundTexture();
    map->Rebuild();
    const std::vector<uint32_t> bare = map->Pixels();
    const int32_t w = map->MapWidth(), h = map->MapHeight();
    ASSERT_EQ(w, 2 * view->GetCols() + 1);
    ASSERT_EQ(toned.size(), bare.size());
    ASSERT_EQ(bare.size(), size_t(w) * size_t(h));
    // Which pixels a building (or another object of the upper layer) paints.
    std::vector<bool> upper(bare.size(), false);
    for (int32_t r = 0; r < view->GetRows(); ++r)
        for (int32_t c = 0; c < view->GetCols(); ++c) {
            const IsoCell* cell = view->Cell(1, c, r);
            const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            bool keep = false;
            if (!o || o->GetTypeCode() == 20) continue;
            CTownMap::CellColor(o->GetTypeCode(), view->OwnerAt(c, r), true, keep);
            if (keep) continue;
            const size_t x = size_t(2 * c + (r & 1)), at = size_t(r) * size_t(w);
            upper[at + x] = upper[at + x + 1] = true;
            if ((r & 1) && c == 0) upper[at] = true;
            if (!(r & 1) && c == view->GetCols() - 1) upper[at + size_t(w) - 1] = true;
        }
    // The toned picture is opaque once: 172 of 255 over the ground, its channels 86..172.
    const double a = 173.0 / 256;
    int32_t buildings = 0, buildingsChanged = 0, outOfBand = 0, changed = 0, outside = 0;
    for (size_t i = 0; i < bare.size(); ++i) {
        if (upper[i]) {
            ++buildings;
            buildingsChanged += toned[i] != bare[i];
            continue;
        }
        bool far = false, out = false;
        for (int shift = 0; shift < 24; shift += 8) {
            const double b = (bare[i] >> shift) & 0xFF, t = (toned[i] >> shift) & 0xFF;
            out |= t < b * (1 - a) + 86 * a - 2 || t > b * (1 - a) + 172 * a + 2;
            far |= b < 80 || b > 180;
        }
        outOfBand += out;
        outside += far;
        changed += far && toned[i] != bare[i];
    }
    EXPECT_GT(buildings, 10);
    EXPECT_EQ(buildingsChanged, 0) << "the buildings keep their colours";
    EXPECT_EQ(outOfBand, 0) << "the ground lies between its own colour and the middle tones";
    EXPECT_GT(outside, 100);
    EXPECT_EQ(changed, outside) << "every ground pixel outside the middle tones is toned";
}

TEST(TownMapColourTest, KindsAndOwnersHaveTheirColours) {
    struct Case {
        uint32_t type;
        uint8_t owner;
        bool town;
        uint32_t colour;
        bool keep;
    };
    const Case cases[] = {
        {14, 255, true, 0xFF226192, false},  {15, 255, true, 0, true},
        {16, 255, true, 0xFFAB9F8C, false},  {18, 255, true, 0xFF226192, false},
        {18, 255, false, 0xFF828282, false}, {19, 255, false, 0xFFFFFF00, false},
        {20, 255, true, 0xFF1C5D19, false},  {0, 255, true, 0xFF004841, false},
        {47, 255, true, 0xFF004841, false},  {44, 3, true, 0xFF0A0099, false},
        {45, 255, true, 0xFF930012, false},  {42, 255, true, 0xFF39342D, false},
        {40, 255, true, 0xFF5A832D, false},
    };
    for (const Case& c : cases) {
        bool keep = false;
        const uint32_t colour = CTownMap::CellColor(c.type, c.owner, c.town, keep);
        EXPECT_EQ(keep, c.keep) << c.type;
        if (!c.keep) {
            EXPECT_EQ(colour, c.colour) << c.type;
        }
    }
}

// Another player's buildings are red and a computer trader's white, whatever bits its trader
// kind has: players' merchants have no kind.
TEST(TownMapColourTest, OtherOwnersAreToldApartByWhetherAPlayerRunsThem) {
    g_World.Reset(0);
    const uint16_t local = g_World.AddMerchant(0, 0, 0, 0);
    const uint16_t player = g_World.AddMerchant(0, 0, 0, 0);
    const uint16_t plain = g_World.AddMerchant(0, 0, 0, 0);
    const uint16_t restricted = g_World.AddMerchant(0, 0, 0, 0);
    ASSERT_LT(restricted, g_World.merchantCount);
    g_World.merchants[local].aiKind = 0;
    g_World.merchants[player].aiKind = 0;
    g_World.merchants[plain].aiKind = 1;
    g_World.merchants[restricted].aiKind = 4;
    const uint16_t was = g_Session.localMerchantIndex;
    g_Session.localMerchantIndex = local;
    const struct {
        uint16_t owner;
        uint32_t colour;
    } cases[] = {{local, 0xFF0A0099}, {player, 0xFF93000A}, {plain, 0xFFFFFFFF}, {restricted, 0xFFFFFFFF}};
    for (const auto& c : cases)
        for (uint32_t type : {42u, 83u, 105u}) {
            bool keep = true;
            EXPECT_EQ(CTownMap::CellColor(type, static_cast<uint8_t>(c.owner), true, keep), c.colour)
                << c.owner << " " << type;
        }
    g_Session.localMerchantIndex = was;
    g_World.Reset(0);
}

} // namespace

namespace {

TEST_F(TownSceneTest, AWorkshopAnimatesOnlyOnTheDaysItsBusinessRan) {
    const uint16_t owner = g_World.AddMerchant(0, 0, 0, 0);
    ASSERT_LT(owner, g_World.merchantCount);
    ASSERT_TRUE(view->PlaceBuilding(20, 40, 88, 0, owner));
    const IsoCell* cell = view->Cell(1, 20 + view->GetOriginCol(), 40 + view->GetOriginRow());
    ASSERT_TRUE(cell);
    const CIsoObject* brewery = view->GetObject(cell->let);
    ASSERT_TRUE(brewery);
    g_World.merchants[owner].townProduction[0] = 0;
    EXPECT_FALSE(brewery->IsAnimating());
    g_World.merchants[owner].townProduction[0] = 1 << 6;
    EXPECT_TRUE(brewery->IsAnimating());
    // Without the effects detail nothing animates.
    const uint8_t none[kViewDetailFlags] = {};
    view->ApplyOptions(none);
    EXPECT_FALSE(brewery->IsAnimating());
}

} // namespace

namespace {

TEST_F(TownSceneTest, TheStripsOfEveryLookReassembleItsSprite) {
    int32_t looks = 0;
    for (uint16_t let = 1; let < view->GetBaseCount(); ++let) {
        const CIsoObject* o = view->GetObject(let);
        const CIsoGraphic* g = o ? o->GetGraphic() : nullptr;
        if (!g || !g->IsLoaded()) continue;
        ++looks;
        const int32_t w = g->tilesW, h = g->tilesH;
        ASSERT_EQ(g->strips.size(), static_cast<size_t>(w + h - 1)) << let;
        // Side by side from the sprite's left edge to its right edge, each strip ending at the
        // bottom corner of its own tile.
        int32_t x = 0;
        for (int32_t i = 0; i < w + h - 1; ++i) {
            const IsoRect& s = g->strips[static_cast<size_t>(i)];
            EXPECT_EQ(s.x, x) << let << " strip " << i;
            x += s.w;
            const int32_t rowsUp = i < w ? w - 1 - i : i - w + 1;
            EXPECT_EQ(s.h, g->sprite[3] - 11 * rowsUp) << let << " strip " << i;
        }
        EXPECT_EQ(x, g->sprite[2]) << let;
    }
    EXPECT_GT(looks, 300);
}

TEST_F(TownSceneTest, ALateFrameMakesTheDueScrollStepsAndNoMore) {
    view->ScrollTo(0, 20);
    g_KeyTable[VK_RIGHT] = 3;
    g_FrameClock.frameTotal = 50000;
    view->Update(); // catches up with the clock
    const int32_t col = view->GetScrollCol();
    // The next step was due at 50100; 260 ms past it three intervals are due: 3 + 1 steps.
    g_FrameClock.frameTotal = 50100 + 260;
    view->Update();
    EXPECT_EQ(view->GetScrollCol(), col + 4);
    // Far behind, at most six steps a frame.
    g_FrameClock.frameTotal += 5000;
    const int32_t before = view->GetScrollCol();
    view->Update();
    EXPECT_EQ(view->GetScrollCol(), before + 6);
    g_KeyTable[VK_RIGHT] = 0;
}

TEST_F(TownSceneTest, ThePointerAtAnEdgeScrollsOnlyWhileItIsOverTheWindow) {
    WindowMessages messages;
    view->ScrollTo(20, 20);
    g_FrameClock.frameTotal = 60000;
    view->Update();
    // At the left edge the view scrolls left.
    messages.Send(WM_MOUSEMOVE, MAKELPARAM(0, 300));
    view->OnMouseEvent(g_MousePos, kMouseMove);
    int32_t col = view->GetScrollCol();
    g_FrameClock.frameTotal += 300;
    view->Update();
    EXPECT_LT(view->GetScrollCol(), col);
    // The pointer leaves the window there: the last position seen still names the edge, but the
    // view stays where it is.
    messages.Send(WM_MOUSELEAVE, 0);
    EXPECT_EQ(g_MousePos.x, 0);
    col = view->GetScrollCol();
    for (int32_t frame = 0; frame < 5; ++frame) {
        g_FrameClock.frameTotal += 300;
        view->Update();
    }
    EXPECT_EQ(view->GetScrollCol(), col);
    // Back over the window at the edge it scrolls again.
    messages.Send(WM_MOUSEMOVE, MAKELPARAM(0, 300));
    g_FrameClock.frameTotal += 300;
    view->Update();
    EXPECT_LT(view->GetScrollCol(), col);
}

TEST_F(TownSceneTest, OnlyTheViewsOwnClicksOpenABuilding) {
    // The market hall in view and a pixel of it; entering the town again scrolls the view.
    int32_t x = -1, y = -1;
    auto find = [&] {
        x = -1;
        for (int32_t r = 0; r < view->GetRows() && x < 0; ++r)
            for (int32_t c = 0; c < view->GetCols() && x < 0; ++c) {
                const IsoCell* cell = view->Cell(1, c, r);
                const CIsoObject* o = cell && cell->let ? view->GetObject(cell->let) : nullptr;
                if (o && o->GetTypeCode() == 0 && !TopPixelOf(c, r, x, y)) x = -1;
            }
        y += 2;
        // Down the hall's front past any passer-by in front of it, whose click is his own.
        int32_t pc = 0, pr = 0;
        while (x >= 0 && view->PickCreature(x, y) && view->PickBuilding(x, y + 1, pc, pr) == 1)
            ++y;
    };
    find();
    ASSERT_GE(x, 0) << "no market hall in the town";
    CSideMenu_MarketHall menu;
    g_pSideMenu_MarketHall = &menu;
    auto opened = [&] {
        const bool shown = CMenuBase::GetCurrent() == &menu || CMenuBase::GetRequested() == &menu;
        ResetMenuBase();
        return shown;
    };
    uint32_t now = 100000;
    // A press as the screen reports it: counted, at the pointer's place.
    auto press = [&](uint32_t at) {
        g_MousePos = g_LastPressPos = POINT{x, y};
        NoteButtonPress(at);
        view->OnMouseEvent(g_MousePos, kMouseLeftDown);
    };
    auto release = [&] { view->OnMouseEvent(g_MousePos, kMouseLeftUp); };

    press(now);
    release();
    EXPECT_TRUE(opened()) << "a click of the view's own";
    // A release whose press closed another screen (a message box's Yes over the town).
    g_MousePos = POINT{x, y};
    NoteButtonPress(now += 2000);
    release();
    EXPECT_FALSE(opened()) << "a release without its press";
    // A double click whose first click brought the town: its second click is no click here.
    NoteButtonPress(now += 2000);
    view->EnterTown(0, true, false, true, false);
    find();
    ASSERT_GE(x, 0);
    press(now + 200);
    release();
    EXPECT_FALSE(opened()) << "the second click of the double click that entered the town";
    // A later click acts again, and so does one well after the entering click.
    press(now += 1000);
    release();
    EXPECT_TRUE(opened());
    NoteButtonPress(now += 2000);
    view->EnterTown(0, true, false, true, false);
    find();
    press(now + kDoubleClickMs + 100);
    release();
    EXPECT_TRUE(opened()) << "a click long after the one that entered";
    g_pSideMenu_MarketHall = nullptr;
}
} // namespace

namespace {

// The view's pixels as drawn now.
std::vector<uint32_t> Grab(CLightningView* view) {
    ryn_SetClipRect(0, 0, 800, 600);
    view->Draw(RYN_BACK_BUFFER);
    RynLockInfo info{};
    std::vector<uint32_t> out;
    if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return out;
    for (int32_t y = view->GetY(); y < view->GetY() + view->GetHeight(); ++y)
        for (int32_t x = view->GetX(); x < view->GetX() + view->GetWidth(); ++x)
            out.push_back(info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] | 0xFF000000u);
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    return out;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The ground the view keeps in its layer between frames looks exactly as the ground drawn
// straight: drawn into the layer, kept from frame to frame, after scrolls, and after a
// building was being placed (which dims the ground; it is drawn straight meanwhile).
TEST_F(TownSceneTest, TheKeptGroundLooksAsTheGroundDrawnStraight) {
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
    // Without the layer there is no background picture either: the ground is compared bare.
    view->ReleaseBackgroundTexture();
    auto straight = [&] {
        details[2] = 0;
        view->ApplyOptions(details);
        const std::vector<uint32_t> p = Grab(view);
        details[2] = 1;
        view->ApplyOptions(details);
        view->ReleaseBackgroundTexture();
        return p;
    };
    const int32_t c0 = view->GetScrollCol(), r0 = view->GetScrollRow();
    const struct { int32_t dc, dr; } steps[] = {{0, 0}, {1, 0}, {1, 2}, {-2, 1}, {-2, -3}};
    for (const auto& step : steps) {
        view->ScrollTo(c0 + step.dc, r0 + step.dr);
        const std::vector<uint32_t> drawn = Grab(view), kept = Grab(view);
        ASSERT_FALSE(drawn.empty());
        const std::vector<uint32_t> expected = straight();
        EXPECT_EQ(Differing(drawn, expected), 0u) << "drawn into the layer at " << step.dc << "," << step.dr;
        EXPECT_EQ(Differing(kept, expected), 0u) << "kept in the layer at " << step.dc << "," << step.dr;
    }
    // Frames go by: the quay wall's pulse sweeps over its strips, water moves; the kept layer
    // (with its picture of the town) shows what a layer drawn afresh shows.
    view->LoadBackgroundTexture();
    ASSERT_NE(view->GetBackgroundTexture(), 0u);
    for (int32_t k = 0; k < 40; ++k) {
        g_FrameClock.frameTotal += 40;
        view->Update();
        const std::vector<uint32_t> kept = Grab(view);
        view->Redraw(true);
        EXPECT_EQ(Differing(kept, Grab(view)), 0u) << "frame " << k;
    }
    const std::vector<uint32_t> before = Grab(view);
    uint16_t let = 0;
    for (int32_t r = r0; r < r0 + view->VisibleRows() && !let; ++r)
        for (int32_t c = c0; c < c0 + view->VisibleCols() && !let; ++c)
            if (const IsoCell* cell = view->Cell(1, c, r)) let = cell->let;
    ASSERT_NE(let, 0);
    view->SetPlacementObject(let);
    EXPECT_GT(Differing(before, Grab(view)), 1000u) << "placing dims the scene";
    view->SetPlacementObject(0);
    EXPECT_EQ(Differing(before, Grab(view)), 0u);
}

// Scrolled a tile or a row at a time, the layer keeps what stays in view (its wrap point
// moving round the texture) and draws only the strip that came into view; what it shows is
// still exactly the ground drawn straight there, also after the wrap point went once round,
// and when the ground changed just before or just after a scroll.
TEST_F(TownSceneTest, AScrolledKeptGroundLooksAsTheGroundDrawnStraight) {
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
    auto layer = [&] { return dynamic_cast<const CScrollingSceneBackground*>(view->GetBackground()); };
    // Without the walls' pulse and the water's waves only the scrolls mark the layer; the
    // ground is compared bare, without the layer's picture.
    details[3] = details[6] = 0;
    view->ApplyOptions(details);
    view->ScrollTo(view->GetCols() / 3, view->GetRows() / 3);
    view->Update(); // the first frame in the town settles it (its winter look, its shore)
    view->ReleaseBackgroundTexture();
    Grab(view);
    ASSERT_NE(layer(), nullptr);
    ASSERT_TRUE(layer()->IsClean());
    const int32_t W = view->GetWidth(), H = view->GetHeight(), tileW = view->GetTileW();
    const struct {
        uint32_t direction;
        int64_t area;
    } strips[] = {{64, int64_t{tileW} * H},
                  {192, int64_t{tileW} * H},
                  {128, int64_t{W} * (view->GetTileH() + 1)},
                  {0, int64_t{W} * (view->GetTileH() + 1)}};
    struct Seen {
        int32_t col, row;
        std::vector<uint32_t> pixels;
    };
    std::vector<Seen> seen;
    auto step = [&](uint32_t direction) {
        ASSERT_TRUE(view->ScrollStep(direction));
        view->Update();
    };
    for (const auto& s : strips) {
        ASSERT_NO_FATAL_FAILURE(step(s.direction));
        int64_t area = 0;
        for (const LayerRect& r : layer()->DirtyRects())
            area += int64_t{r.w} * r.h;
        EXPECT_EQ(area, s.area) << "direction " << s.direction;
        seen.push_back({view->GetScrollCol(), view->GetScrollRow(), Grab(view)});
    }
    bool wrapped = false;
    const uint32_t path[] = {64, 128, 192};
    for (uint32_t direction : path)
        for (int32_t k = 0; k < (direction == 128 ? 3 : W / tileW + 2); ++k) {
            const int32_t before = layer()->OffsetX();
            ASSERT_NO_FATAL_FAILURE(step(direction));
            wrapped |= direction == 64 && layer()->OffsetX() < before;
            seen.push_back({view->GetScrollCol(), view->GetScrollRow(), Grab(view)});
        }
    EXPECT_TRUE(wrapped);
    details[2] = 0;
    view->ApplyOptions(details);
    for (const Seen& s : seen) {
        view->ScrollTo(s.col, s.row);
        EXPECT_EQ(Differing(s.pixels, Grab(view)), 0u) << "at " << s.col << "," << s.row;
    }

    // The ground moves by itself: the water's waves change in the frame of the scroll or
    // before it.
    std::fill(std::begin(details), std::end(details), uint8_t{1});
    view->ApplyOptions(details);
    view->ReleaseBackgroundTexture();
    for (int32_t k = 0; k < 6; ++k) {
        Grab(view);
        g_FrameClock.frameTotal += 200;
        if (k % 2) view->Update();
        ASSERT_TRUE(view->ScrollStep(k < 3 ? 64 : 128));
        if (k % 2 == 0) view->Update();
        const std::vector<uint32_t> kept = Grab(view);
        details[2] = 0;
        view->ApplyOptions(details);
        EXPECT_EQ(Differing(kept, Grab(view)), 0u) << "step " << k;
        details[2] = 1;
        view->ApplyOptions(details);
        view->ReleaseBackgroundTexture();
    }

    // The layer's picture of the town moves with the ground it lies on.
    view->LoadBackgroundTexture();
    ASSERT_NE(view->GetBackgroundTexture(), 0u);
    Grab(view);
    for (uint32_t direction : {64u, 128u, 192u, 0u}) {
        ASSERT_TRUE(view->ScrollStep(direction));
        view->Update();
        const std::vector<uint32_t> kept = Grab(view);
        view->Redraw(true);
        EXPECT_EQ(Differing(kept, Grab(view)), 0u) << "with the picture, direction " << direction;
    }
}

// Only the marked rectangles of the kept ground are drawn again, and there they show exactly
// the ground drawn whole: whatever the layer held before is spoiled first, and the marks lie at
// the view's edges and corners, across its wrap point, thin, outside it, or several at once.
TEST_F(TownSceneTest, AMarkedStripOfTheKeptGroundIsDrawnAsTheWholeGround) {
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
    auto layer = [&] { return dynamic_cast<const CScrollingSceneBackground*>(view->GetBackground()); };
    // Without the walls' pulse and the water's waves only the marks here dirty the layer.
    details[3] = details[6] = 0;
    view->ApplyOptions(details);
    const int32_t c0 = view->GetCols() / 3, r0 = view->GetRows() / 3;
    view->ScrollTo(c0, r0);
    view->Update();
    view->ReleaseBackgroundTexture();
    Grab(view);
    for (uint32_t direction : {64u, 128u}) {
        ASSERT_TRUE(view->ScrollStep(direction));
        view->Update();
    }
    const int32_t col = view->GetScrollCol(), row = view->GetScrollRow();
    details[2] = 0;
    view->ApplyOptions(details);
    const std::vector<uint32_t> whole = Grab(view);
    details[2] = 1;
    view->ApplyOptions(details);
    view->ReleaseBackgroundTexture();
    // The layer drawn whole one tile and one row back, then scrolled: its wrap point lies inside.
    view->ScrollTo(c0, r0);
    Grab(view);
    view->ScrollTo(col, row);
    Grab(view);
    ASSERT_NE(layer(), nullptr);
    ASSERT_TRUE(layer()->IsClean());
    ASSERT_EQ(Differing(Grab(view), whole), 0u);
    const int32_t W = view->GetWidth(), H = view->GetHeight();
    const int32_t wx = W - layer()->OffsetX(), wy = H - layer()->OffsetY();
    ASSERT_GT(wx, 0);
    ASSERT_LT(wx, W);
    ASSERT_GT(wy, 0);
    ASSERT_LT(wy, H);
    const struct {
        const char* what;
        std::vector<LayerRect> marks; // in view pixels
    } cases[] = {
        {"top left corner", {{0, 0, 40, 30}}},
        {"right edge", {{W - 25, H / 3, 25, 60}}},
        {"bottom edge", {{W / 4, H - 12, 200, 12}}},
        {"bottom right corner", {{W - 30, H - 30, 30, 30}}},
        {"across the wrap sideways", {{wx - 20, 100, 40, 50}}},
        {"across the wrap downwards", {{100, wy - 15, 60, 30}}},
        {"across the wrap point", {{wx - 17, wy - 9, 34, 18}}},
        {"one pixel wide, top to bottom", {{W / 2, 0, 1, H}}},
        {"one pixel high, side to side", {{0, H / 2, W, 1}}},
        {"partly left of the view", {{-20, 50, 50, 40}}},
        {"partly below the view", {{W / 3, H - 8, 70, 40}}},
        {"several in different quarters",
         {{10, 10, 30, 20}, {wx + 5, wy + 5, 24, 16}, {wx + 40, 12, 20, 30}}},
        {"the whole view", {{0, 0, W, H}}},
    };
    for (const auto& c : cases) {
        // Spoil all the layer holds, then mark only the case's rectangles.
        const int32_t dest = ryn_SetRenderDest(static_cast<int32_t>(layer()->Texture()));
        const uint32_t colour = ryn_SetConstantColor(0xFFFF00FFu);
        ryn_FillSolidRect(0, 0, W, H);
        ryn_SetConstantColor(colour);
        ryn_SetRenderDest(dest);
        for (const LayerRect& m : c.marks)
            view->InvalidateBackgroundRect(RECT{view->GetX() + m.x, view->GetY() + m.y,
                                                view->GetX() + m.x + m.w, view->GetY() + m.y + m.h});
        const std::vector<uint32_t> drawn = Grab(view);
        ASSERT_EQ(drawn.size(), whole.size());
        size_t inside = 0, wrong = 0;
        for (const LayerRect& m : c.marks)
            for (int32_t y = std::max(m.y, 0); y < std::min(m.y + m.h, H); ++y)
                for (int32_t x = std::max(m.x, 0); x < std::min(m.x + m.w, W); ++x) {
                    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x);
                    ++inside;
                    wrong += drawn[i] != whole[i];
                }
        EXPECT_GT(inside, 0u) << c.what;
        EXPECT_EQ(wrong, 0u) << c.what;
        EXPECT_TRUE(layer()->IsClean()) << c.what;
    }
}

TEST_F(TownSceneTest, AHouseRisesFromItsSiteAndBurnsWithMovingFlames) {
    const uint16_t owner = g_World.AddMerchant(0, 0, 0, 0);
    ASSERT_TRUE(view->PlaceBuilding(20, 40, 42, 0, owner));
    const int32_t c = 20 + view->GetOriginCol(), r = 40 + view->GetOriginRow();
    view->CenterOnTile(c, r);
    const std::vector<uint32_t> complete = Grab(view);
    ASSERT_FALSE(complete.empty());

    // A site with the lower fifth of the house: another picture.
    view->SetBuildingProgress(20, 40, 30, 100, 0);
    const std::vector<uint32_t> site = Grab(view);
    EXPECT_GT(Differing(complete, site), 300u);
    view->SetBuildingProgress(20, 40, 70, 100, 0);
    const std::vector<uint32_t> higher = Grab(view);
    EXPECT_GT(Differing(site, higher), 100u);
    // Complete again: exactly the finished house.
    view->SetBuildingProgress(20, 40, 100, 100, 0);
    EXPECT_EQ(Differing(complete, Grab(view)), 0u);

    // Fire: the house darkens and its flames move from frame to frame.
    view->SetBuildingProgress(20, 40, 20, 50, 1);
    const std::vector<uint32_t> burning = Grab(view);
    EXPECT_GT(Differing(complete, burning), 300u);
    for (int32_t k = 1; k <= 3; ++k) {
        g_FrameClock.frameTotal += 200;
        view->Update();
    }
    EXPECT_GT(Differing(burning, Grab(view)), 20u);
}

} // namespace

namespace {

TEST_F(TownSceneTest, SpawnPointsLieOnFreeGroundOnTheirSideOfTheWall) {
    const CTown& town = g_World.towns[0];
    for (int32_t list : {0, 1})
        for (bool away : {false, true})
            for (int32_t k = 0; k < 20; ++k) {
                int32_t c = -1, r = -1;
                if (!view->FindSpawnPoint(c, r, list, away, true)) continue;
                const int32_t px = c - view->GetOriginCol(), py = r - view->GetOriginRow();
                const bool inside =
                    town.plotMap.IsInGrid(px, py) &&
                    (town.plotMap.cells[static_cast<size_t>(town.plotMap.CellIndex(px, py))] & 0x80);
                EXPECT_EQ(inside, list == 1) << c << "," << r;
                EXPECT_TRUE(view->CanEnterTile(c, r, 255)) << c << "," << r;
                const IsoCell* building = view->Cell(1, c, r);
                ASSERT_TRUE(building);
                EXPECT_EQ(building->let, 0) << c << "," << r;
                if (away) {
                    int32_t x, y;
                    view->TileToScreen(c, r, x, y);
                    const int32_t sx = view->GetSceneOriginX(), sy = view->GetSceneOriginY();
                    const bool outside = x < sx - 50 || x > sx + view->GetWidth() + 50 || y < sy - 50 ||
                                         y > sy + view->GetHeight() + 50;
                    EXPECT_TRUE(outside) << c << "," << r;
                }
            }
    // Off the map, out of a list's range: no point.
    int32_t c, r;
    EXPECT_FALSE(view->FindSpawnPoint(c, r, 5, false, true));
    EXPECT_FALSE(view->CanEnterTile(-1, 0, 0));
}

TEST_F(TownSceneTest, EnteringAndPopulatingATownLeavesTheWorldUnchanged) {
    g_World.towns[0].flags |= kCrisisPlague;
    g_World.towns[0].classes[2] = 1234;
    ByteWriter before, after;
    g_World.Save(before);
    const int32_t population = g_World.towns[0].population;
    const uint32_t flags = g_World.towns[0].flags;
    view->EnterTown(0, true, false, true, false);
    for (int32_t k = 0; k < 20; ++k) {
        g_FrameClock.frameTotal += 1600;
        view->Update();
    }
    view->ClearScene();
    g_World.Save(after);
    EXPECT_EQ(before.Data(), after.Data());
    EXPECT_EQ(g_World.towns[0].population, population);
    EXPECT_EQ(g_World.towns[0].flags, flags);
    EXPECT_EQ(view->CountChildren(), 0u);
}

} // namespace

namespace {

int64_t Brightness(const std::vector<uint32_t>& p) {
    int64_t sum = 0;
    for (uint32_t v : p)
        sum += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF);
    return sum;
}

TEST_F(TownSceneTest, TheShownTownsFogStormAndIceBecomeItsWeather) {
    struct Case {
        uint8_t marks;
        int32_t mode;
    } cases[] = {{0x1, ATMO_FOG}, {0x2, ATMO_RAIN_SNOW}, {0x4, ATMO_RAIN_SNOW}, {0x0, ATMO_CLEAR}};
    for (const Case& c : cases) {
        g_World.towns[0].eventMarks = c.marks;
        view->Update();
        EXPECT_EQ(view->GetAtmosphereMode(), c.mode) << int(c.marks);
    }
    g_World.towns[0].eventMarks = 0x4;
    view->Update();
    EXPECT_FALSE(view->IsRainShown()); // ice shows snow, not rain
    g_World.towns[0].eventMarks = 0;
}

TEST_F(TownSceneTest, AtNightTheTavernShipyardAndQuayLightUp) {
    // The world's clock brings the night: the last part of every day.
    for (uint32_t t : {0u, 207u, 256u + 100u})
        EXPECT_FALSE(TownAtmosphere::IsNight(t)) << t;
    for (uint32_t t : {208u, 255u, 256u * 40 + 230u})
        EXPECT_TRUE(TownAtmosphere::IsNight(t)) << t;
    g_World.tick = 256 * 3 + 230;
    view->Update();
    EXPECT_EQ(view->GetAtmosphereMode(), ATMO_DARK);
    EXPECT_GE(view->LightLayerAlpha(), 128);

    // A lit building in view.
    CIsoObject* lit = nullptr;
    for (int32_t r = 0; r < view->GetRows() && !lit; ++r)
        for (int32_t c = 0; c < view->GetCols() && !lit; ++c) {
            const IsoCell* cell = view->Cell(1, c, r);
            CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            if (o && CLightningView::IsLitAtNight(o->GetTypeCode()) && o->GetGraphic()->fogMask &&
                cell->part == 0) {
                lit = o;
                view->CenterOnTile(c, r);
            }
        }
    ASSERT_NE(lit, nullptr) << "no lit building in the home town";
    auto warm = [](const std::vector<uint32_t>& p) {
        int32_t n = 0;
        for (uint32_t v : p)
            n += ((v >> 16) & 0xFF) > 150 && ((v >> 8) & 0xFF) > 100 && (v & 0xFF) < 120;
        return n;
    };
    view->Invalidate();
    const std::vector<uint32_t> night = Grab(view);
    const int32_t withLights = warm(night);
    if (const char* out = std::getenv("TOWNVIEW_NIGHT")) {
        std::vector<uint8_t> rgb;
        for (uint32_t p : night)
            rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        stbi_write_png(out, view->GetWidth(), view->GetHeight(), 3, rgb.data(), view->GetWidth() * 3);
    }
    const uint32_t mask = lit->GetGraphic()->fogMask;
    for (uint16_t let : view->TypeList(lit->GetTypeCode()))
        if (CIsoObject* o = view->GetObject(let)) o->GetGraphicMutable()->fogMask = 0;
    view->Invalidate();
    const int32_t without = warm(Grab(view));
    EXPECT_GT(withLights, without + 10) << "windows and lanterns glow over the dark town";
    lit->GetGraphicMutable()->fogMask = mask;

    // Morning: the lights go out with the darkness.
    g_World.tick = 256 * 4 + 10;
    view->ShowWeather(0, 0, true);
    view->Update();
    EXPECT_EQ(view->GetAtmosphereMode(), ATMO_CLEAR);
    g_World.tick = 0;
}

namespace {

int32_t WarmPixels(const std::vector<uint32_t>& p) {
    int32_t n = 0;
    for (uint32_t v : p)
        n += ((v >> 16) & 0xFF) > 150 && ((v >> 8) & 0xFF) > 100 && (v & 0xFF) < 120;
    return n;
}

} // namespace

TEST_F(TownSceneTest, AtNightTheHousesShowTheirLitWindows) {
    const uint16_t owner = g_World.AddMerchant(0, 0, 0, 0);
    ASSERT_TRUE(view->PlaceBuilding(20, 40, 42, 0, owner));
    const int32_t c = 20 + view->GetOriginCol(), r = 40 + view->GetOriginRow();
    view->CenterOnTile(c, r);
    CIsoObject* house = view->GetObject(view->Cell(1, c, r)->let);
    ASSERT_NE(house, nullptr);
    CIsoGraphic* look = house->GetGraphicMutable();
    ASSERT_NE(look->fogMask, 0u) << "the house has its lit-window mask";
    g_World.tick = 256 * 3 + 230;
    view->Update();
    ASSERT_GE(view->LightLayerAlpha(), 128);
    // Only the houses' masks count: the lanterns of the quay and tavern are put out.
    for (uint32_t type : {1u, 2u, 21u})
        for (uint16_t let : view->TypeList(type))
            if (CIsoObject* o = view->GetObject(let)) o->GetGraphicMutable()->fogMask = 0;
    auto houseMasks = [&](bool on, std::vector<uint32_t>& kept) {
        size_t k = 0;
        for (uint32_t type : {42u, 80u, 81u})
            for (uint16_t let : view->TypeList(type))
                if (CIsoObject* o = view->GetObject(let)) {
                    CIsoGraphic* g = o->GetGraphicMutable();
                    if (!on) {
                        kept.push_back(g->fogMask);
                        g->fogMask = 0;
                    } else if (k < kept.size()) {
                        g->fogMask = kept[k++];
                    }
                }
    };
    const std::vector<uint32_t> lit = Grab(view);
    if (const char* out = std::getenv("TOWNVIEW_NIGHT_HOUSES")) {
        std::vector<uint8_t> rgb;
        for (uint32_t p : lit)
            rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        stbi_write_png(out, view->GetWidth(), view->GetHeight(), 3, rgb.data(), view->GetWidth() * 3);
    }
    std::vector<uint32_t> kept;
    houseMasks(false, kept);
    const std::vector<uint32_t> dark = Grab(view);
    EXPECT_GT(WarmPixels(lit), WarmPixels(dark) + 20) << "the houses' windows glow in the dark town";

    // A rising house lights only the windows already built; its site lights through the
    // site's own mask, which here is the site picture itself.
    houseMasks(true, kept);
    ASSERT_TRUE(look->hasFrameSet1);
    const uint32_t siteMask = look->frameSet1Mask;
    view->SetBuildingProgress(20, 40, 30, 100, 0);
    look->frameSet1Mask = 0;
    const std::vector<uint32_t> siteDark = Grab(view);
    look->frameSet1Mask = look->frameSet1.texture;
    const std::vector<uint32_t> siteLit = Grab(view);
    EXPECT_GT(Differing(siteDark, siteLit), 100u) << "the site is drawn through its mask";
    look->frameSet1Mask = siteMask;
    view->SetBuildingProgress(20, 40, 100, 100, 0);
    const int32_t whole = WarmPixels(Grab(view));
    bool builtRowsLit = false, upperRowsDark = false;
    for (int32_t done : {25, 40, 55, 70, 85}) {
        view->SetBuildingProgress(20, 40, done, 100, 0);
        const int32_t rising = WarmPixels(Grab(view));
        kept.clear();
        houseMasks(false, kept);
        const int32_t risingDark = WarmPixels(Grab(view));
        houseMasks(true, kept);
        builtRowsLit |= rising > risingDark;
        upperRowsDark |= rising < whole;
    }
    EXPECT_TRUE(builtRowsLit) << "the built rows show their windows";
    EXPECT_TRUE(upperRowsDark) << "the rows still to come stay dark";
    g_World.tick = 0;
}

TEST_F(TownSceneTest, AtNightTheWaterLightsThroughItsOwnMaskAtItsWavesPhase) {
    int32_t wc = -1, wr = -1;
    for (int32_t j = 2; j < view->VisibleRows() - 2 && wc < 0; ++j)
        for (int32_t i = 2; i < view->VisibleCols() - 2 && wc < 0; ++i) {
            const int32_t c = view->GetScrollCol() + i, r = view->GetScrollRow() + j;
            const IsoCell* cell = view->Cell(1, c, r);
            const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            if (o && o->GetTypeCode() == CWaterSurface::kType && view->GroundKind(c, r) == 14) wc = c, wr = r;
        }
    ASSERT_GE(wc, 0) << "no water surface in view";
    auto* w = dynamic_cast<CWaterSurface*>(view->GetObject(view->Cell(1, wc, wr)->let));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsAnimated());
    // A summer night: the harbour is open water.
    g_World.tick = 256 * 200 + 230;
    view->Update();
    ASSERT_TRUE(w->IsAnimated());
    ASSERT_GT(view->LightLayerAlpha(), 0);
    int32_t tx, ty;
    view->GetTileViewPos(wc - view->GetScrollCol(), wr - view->GetScrollRow(), tx, ty);
    auto grab = [&] {
        const std::vector<uint32_t> all = Grab(view);
        std::vector<uint32_t> px;
        for (int32_t y = ty - 20; y < ty - 2; ++y)
            for (int32_t x = tx + 4; x < tx + 30; ++x)
                px.push_back(
                    all[static_cast<size_t>(y - view->GetY()) * view->GetWidth() + (x - view->GetX())]);
        return px;
    };
    CIsoGraphic& g = *w->GetGraphicMutable();
    const uint32_t mask = g.fogMask, day = g.texture;
    // The day picture as the mask, with the plain surface left out: what shows is the light.
    g.texture = 0;
    g.fogMask = 0;
    const std::vector<uint32_t> unlit = grab();
    g.fogMask = day;
    const std::vector<uint32_t> lit = grab();
    EXPECT_GT(Differing(unlit, lit), 20u) << "the surface draws through its mask";
    bool stepped = false;
    for (uint32_t k = 1; k < 40 && !stepped; ++k)
        stepped = w->AdvancePhase(k * 50000000u);
    EXPECT_TRUE(stepped);
    EXPECT_GT(Differing(lit, grab()), 4u) << "the light moves with the waves";
    g.texture = day;
    g.fogMask = mask;
    g_World.tick = 0;
}

TEST_F(TownSceneTest, ABuildingInvalidatedWholeTakesItsPlayersFramesWithIt) {
    // A one-tile look whose only clip is shown well to the right of the sprite.
    std::vector<CIsoGraphic> looks(1);
    CIsoGraphic& g = looks[0];
    g.tilesW = g.tilesH = 1;
    g.sprite[2] = 40;
    g.sprite[3] = 60;
    g.strips = {IsoRect{0, 0, 40, 60}};
    g.channels.resize(1);
    CAnimFrameSet clip;
    clip.header = {100, 0};
    clip.frames = {IsoRect{0, 0, 12, 12}};
    clip.offX = 200;
    clip.offY = 10;
    g.channels[0].clips.push_back(clip);
    CIsoBuilding b;
    b.table = &looks;
    b.look = 0;
    b.CreatePlayers(&g);
    ASSERT_EQ(b.Players().size(), 1u);
    ASSERT_NE(b.Players()[0], nullptr);
    const int32_t x = view->GetX() + 100, y = view->GetY() + 200;
    const int32_t fx = x + 200 + 6 - view->GetX(), fy = y + 10 - 60 + 6 - view->GetY();
    struct Case {
        bool shown;
        bool marked;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        b.Players()[0]->flags = c.shown ? 0 : CAnimPlayer::kHidden;
        view->ClearDirty();
        ASSERT_FALSE(view->GetDirtyTiles().IsMarked(fx, fy));
        b.Invalidate(x, y);
        EXPECT_TRUE(view->GetDirtyTiles().IsMarked(x + 20 - view->GetX(), y - 30 - view->GetY()))
            << "the sprite";
        EXPECT_EQ(view->GetDirtyTiles().IsMarked(fx, fy), c.marked) << "the clip's frame, shown " << c.shown;
    }
    b.table = nullptr;
}

TEST_F(TownSceneTest, PickingAFigureSearchesStripsAsTallAsTheIniSays) {
    // iso.ini: MaxCreatureStripHeight=6. Five strips from the west, north-west, north, north-east
    // and east neighbours, running south over 7, 8, 9, 8 and 7 cells.
    const int32_t c0 = view->GetCols() / 2, r0 = view->GetRows() / 2 & ~1;
    std::vector<std::pair<int32_t, int32_t>> cells;
    view->PickStripCells(c0, r0, cells);
    ASSERT_EQ(cells.size(), 7u + 8u + 9u + 8u + 7u);
    const uint32_t starts[5] = {192, 224, 0, 32, 64};
    const int32_t lengths[5] = {7, 8, 9, 8, 7};
    size_t k = 0;
    for (int32_t strip = 0; strip < 5; ++strip) {
        int32_t c = c0, r = r0;
        view->StepTile(c, r, starts[strip]);
        for (int32_t n = 0; n < lengths[strip]; ++n, ++k) {
            EXPECT_EQ(cells[k], std::make_pair(c, r)) << "strip " << strip << " cell " << n;
            view->StepTile(c, r, 128);
        }
    }
    // The middle strip reaches well below the point: a tall figure standing there is picked.
    int32_t lowest = r0;
    for (const auto& cell : cells)
        lowest = std::max(lowest, cell.second);
    EXPECT_GE(lowest - r0, 14);
}

TEST_F(TownSceneTest, NightDarkensTheTownAtOnceOrStepByStep) {
    view->Update(); // the season's looks
    const int64_t day = Brightness(Grab(view));
    view->ShowWeather(0, kStateDark, true);
    EXPECT_EQ(view->GetAtmosphereMode(), ATMO_DARK);
    EXPECT_TRUE(view->IsAtmosphereTinted());
    const int64_t night = Brightness(Grab(view));
    EXPECT_LT(night, day * 8 / 10);
    // Daybreak fades: after one step the scene is still darker than by day, and the tint
    // reaches clear in 200-ms steps.
    view->ShowWeather(0, 0);
    g_FrameClock.frameTotal += 200;
    view->Update();
    EXPECT_TRUE(view->IsAtmosphereTinted());
    const uint32_t alpha = view->GetAtmosphereColours().current[0] >> 24;
    int32_t frames = 0;
    for (; frames < 5000 && view->IsAtmosphereTinted(); ++frames) {
        g_FrameClock.frameTotal += 20;
        view->Update();
    }
    // About 80 steps of 200 ms.
    EXPECT_GT(frames, 60 * 10);
    EXPECT_GT(alpha, 0u);
    EXPECT_FALSE(view->IsAtmosphereTinted());
    // As by day, but for the chimneys' smoke that moved meanwhile.
    EXPECT_NEAR(static_cast<double>(Brightness(Grab(view))), static_cast<double>(day), day * 0.002);
}

} // namespace

namespace {

TEST_F(TownSceneTest, AGateReportedOnceBuildsItsOuterPartsFirst) {
    ASSERT_TRUE(view->PlaceBuilding(30, 60, 47, 255 | (32 << 16), 255));
    // The three parts: two and four tiles along the wall.
    std::vector<const CIsoBuilding*> parts;
    int32_t c = 30 + view->GetOriginCol(), r = 60 + view->GetOriginRow();
    for (int32_t k = 0; k <= 4; ++k) {
        if (k % 2 == 0) {
            int32_t ac = c, ar = r;
            view->GetBuildingAnchor(ac, ar, 1);
            const IsoCell* cell = view->Cell(1, ac, ar);
            parts.push_back(cell ? dynamic_cast<const CIsoBuilding*>(view->GetObject(cell->let)) : nullptr);
        }
        view->StepTile(c, r, 32);
    }
    ASSERT_EQ(parts.size(), 3u);
    for (const CIsoBuilding* p : parts)
        ASSERT_TRUE(p);
    const struct {
        int32_t day;
        bool outerDone, middleDone;
    } days[] = {{0, false, false}, {5, true, false}, {8, true, false}, {10, true, true}};
    for (const auto& d : days) {
        view->SetBuildingProgress(30, 60, d.day, 10, 0);
        EXPECT_EQ(parts[0]->GetBuildPhase() == 0, d.outerDone) << d.day;
        EXPECT_EQ(parts[2]->GetBuildPhase() == 0, d.outerDone) << d.day;
        EXPECT_EQ(parts[1]->GetBuildPhase() == 0, d.middleDone) << d.day;
    }
}

} // namespace

namespace {

TEST_F(TownSceneTest, TownsfolkRemarksComeFromTheShownTown) {
    CTown& town = g_World.towns[0];
    town.flags = (town.flags & ~0x7C0000u) | (31u << 18);
    EXPECT_EQ(view->CrierRemarkText(), "We have enough goods");
    town.flags = (town.flags & ~0x7C0000u) | (2u << 18);
    const std::string crier = view->CrierRemarkText();
    EXPECT_NE(crier.find("fish"), std::string::npos) << crier;
    town.satisfaction[2] = 11;
    EXPECT_EQ(view->JugglerRemarkText(), "This is a very satisfied town");
    // A town in famine: its citizens speak of it or of the player, never of nothing.
    town.flags |= 0x1000;
    bool famine = false;
    for (int32_t k = 0; k < 40; ++k) {
        const std::string s = view->CitizenRemarkText(k % 3);
        EXPECT_FALSE(s.empty());
        famine = famine || s == "The famine is causing us a lot of problems";
    }
    EXPECT_TRUE(famine);
    EXPECT_EQ(view->CitizenRemarkText(3), "");
    // The soldiers speak of the shown town's beer and guard.
    auto soldierSays = [&](const char* text) {
        for (int32_t k = 0; k < 60; ++k)
            if (view->SoldierRemarkText() == text) return true;
        return false;
    };
    town.goods.stock[GOOD_BEER] = 0;
    town.consumedToday[GOOD_BEER] = 50;
    town.population = 1000;
    town.guardUnits[0] = 0;
    EXPECT_TRUE(soldierSays("There is not enough beer"));
    EXPECT_TRUE(soldierSays("We are too few"));
    town.goods.stock[GOOD_BEER] = 50;
    town.guardUnits[0] = 10;
    EXPECT_FALSE(soldierSays("There is not enough beer"));
    EXPECT_FALSE(soldierSays("We are too few"));
    // A bubble per speaker.
    view->ShowRemark("Fire! Fire!", 7);
    view->ShowRemark("again", 7);
    EXPECT_EQ(view->GetBubbles().All()[0].text, "Fire! Fire!");
    EXPECT_EQ(view->GetBubbles().All()[1].figure, 0u);
}

} // namespace

namespace {

// A production building of `type` placed for a new merchant in sight, found back in the view.
// (The variant word of a farm beyond the map's cells gives its first look, with its workers.)
template <class T>
T* PlaceWorkshop(CLightningView* view, uint32_t type, uint16_t& owner, int32_t variant = 0) {
    owner = g_World.AddMerchant(0, 0, 0, 0);
    if (!view->PlaceBuilding(20, 40, type, variant, owner)) return nullptr;
    const int32_t c = 20 + view->GetOriginCol(), r = 40 + view->GetOriginRow();
    view->CenterOnTile(c, r);
    const IsoCell* cell = view->Cell(1, c, r);
    return cell ? dynamic_cast<T*>(view->GetObject(cell->let)) : nullptr;
}

// Frames until `done` holds, the frame clock 50 ms on each time; false after `most`.
bool StepUntil(CLightningView* view, const std::function<bool()>& done, int most = 4000) {
    for (int i = 0; i < most; ++i) {
        if (done()) return true;
        g_FrameClock.frameTotal += 50;
        g_FrameClock.frameTime += 50;
        view->Update();
    }
    return done();
}

TEST_F(TownSceneTest, AGrainFarmsFieldsGrowWhileItWorksAndLieBareWhenItStops) {
    uint16_t owner = 0;
    const CFarm* farm = PlaceWorkshop<CFarm>(view, 83, owner);
    ASSERT_TRUE(farm);
    ASSERT_TRUE(farm->FieldClip());
    EXPECT_EQ(farm->GrowthDays(), 2u);
    g_World.merchants[owner].townProduction[0] = 1 << 9;
    view->Update();
    EXPECT_GE(farm->GetFieldStage(), 0) << "a new farm's field is sown";
    // Its first stage ends within one growth period, then a stage every 2 days (512 ticks).
    for (int i = 0; i < 40 && farm->GetFieldStage() == 0; ++i) {
        g_World.tick += 16;
        view->Update();
    }
    const int8_t first = farm->GetFieldStage();
    ASSERT_EQ(first, 1);
    const std::vector<uint32_t> sown = Grab(view);
    g_World.tick += 511;
    view->Update();
    EXPECT_EQ(farm->GetFieldStage(), first);
    g_World.tick += 1;
    view->Update();
    EXPECT_EQ(farm->GetFieldStage(), first + 1);
    EXPECT_GT(Differing(sown, Grab(view)), 50u);
    // The business stopped: bare at once.
    g_World.merchants[owner].townProduction[0] = 0;
    view->Update();
    EXPECT_EQ(farm->GetFieldStage(), -1);
}

TEST_F(TownSceneTest, TheGrainFarmersSowTheBareFieldAndReapTheRipeOne) {
    uint16_t owner = 0;
    const CFarm* farm = PlaceWorkshop<CFarm>(view, 83, owner, -1);
    ASSERT_TRUE(farm && farm->FieldClip() && farm->Workers(4) && farm->Workers(5));
    ASSERT_EQ(farm->look, 0);
    const int32_t frames = static_cast<int32_t>(farm->FieldClip()->frames.size());
    CMerchant& m = g_World.merchants[owner];
    m.townProduction[0] = 0;
    view->Update();
    ASSERT_EQ(farm->GetFieldStage(), -1);
    // Working again: the sower walks out and the field is sown when he is through.
    m.townProduction[0] = 1 << 9;
    bool sowerSeen = false;
    EXPECT_TRUE(StepUntil(view, [&] {
        sowerSeen = sowerSeen || !farm->Worker().IsHidden();
        return farm->GetFieldStage() == 0;
    }));
    EXPECT_TRUE(sowerSeen) << "somebody sows it";
    // It grows to ripe with the days, and waits there for the reapers.
    for (int i = 0; i < 200 && farm->GetFieldStage() < frames - 2; ++i) {
        g_World.tick += 64;
        view->Update();
    }
    ASSERT_EQ(farm->GetFieldStage(), frames - 2);
    g_World.tick += 512;
    EXPECT_TRUE(StepUntil(view, [&] { return farm->GetFieldStage() == frames - 1; })) << "reaped";
    EXPECT_FALSE(farm->Worker().IsHidden());
    // The stubble lies bare after its period, and is sown anew.
    g_World.tick += 512;
    EXPECT_TRUE(StepUntil(view, [&] { return farm->GetFieldStage() == -1; }));
    EXPECT_TRUE(StepUntil(view, [&] { return farm->GetFieldStage() == 0; }));
}

TEST_F(TownSceneTest, AHempFieldLoopsWhileItWorksAndItsWorkerGoesWhenItStops) {
    uint16_t owner = 0;
    const CFarm* farm = PlaceWorkshop<CFarm>(view, 84, owner, -1);
    ASSERT_TRUE(farm && farm->FieldClip() && farm->Workers(4));
    const int32_t frames = static_cast<int32_t>(farm->FieldClip()->frames.size());
    g_World.merchants[owner].townProduction[0] = 1 << 20;
    bool workerSeen = false;
    for (int i = 0; i < 3 * frames; ++i) {
        g_World.tick += 512;
        StepUntil(
            view, [&] { return false; }, 20);
        workerSeen = workerSeen || !farm->Worker().IsHidden();
        EXPECT_GE(farm->GetFieldStage(), 0) << "never bare while it works";
    }
    EXPECT_TRUE(workerSeen);
    g_World.merchants[owner].townProduction[0] = 0;
    view->Update();
    EXPECT_EQ(farm->GetFieldStage(), -1);
    EXPECT_TRUE(farm->Worker().IsHidden());
}

TEST_F(TownSceneTest, ADefenceGunFliesTheLordMayorsColourOnlyWhileItIsComplete) {
    uint16_t owner = 0;
    CDefenceGun* gun = PlaceWorkshop<CDefenceGun>(view, CDefenceGun::kType, owner);
    ASSERT_TRUE(gun);
    ASSERT_TRUE(gun->FlagFigure()) << "a complete gun raises its flag";
    view->SetBuildingProgress(20, 40, 30, 100, 0);
    EXPECT_FALSE(gun->FlagFigure()) << "none while it is built";
    gun->ShowTargetMarker(400, 300);
    EXPECT_FALSE(gun->Marker().IsShown());
    view->SetBuildingProgress(20, 40, 100, 100, 0);
    ASSERT_TRUE(gun->FlagFigure());
    // The flag's colour: the local player's blue, another player's red, a trader's white.
    CTown& town = g_World.towns[0];
    const uint16_t keep = g_Session.localMerchantIndex;
    g_Session.localMerchantIndex = owner;
    const uint16_t rival = g_World.AddMerchant(0, 0, 0, 0);
    struct {
        uint16_t mayor;
        uint8_t kind;
        uint32_t tint;
    } cases[] = {
        {g_Session.localMerchantIndex, 0, 0xFF0000FFu}, {rival, 0, 0xFFFF0000u}, {rival, 3, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        town.lordMayor = static_cast<uint8_t>(c.mayor);
        g_World.merchants[rival].aiKind = c.kind;
        view->Update();
        EXPECT_EQ(gun->FlagColour(), c.tint) << c.mayor << " " << int(c.kind);
    }
    g_Session.localMerchantIndex = keep;
    // The target marker rises and falls in steps of 30 every 20 ms and goes.
    gun->ShowTargetMarker(400, 300);
    std::vector<int> seen;
    for (int i = 0; i < 20 && gun->Marker().IsShown(); ++i) {
        g_FrameClock.frameTime += 20;
        gun->StepTargetMarker();
        seen.push_back(gun->Marker().alpha);
    }
    EXPECT_EQ(seen, (std::vector<int>{29, 59, 89, 119, 149, 179, 149, 119, 89, 59, 29}));
    EXPECT_FALSE(gun->Marker().IsShown());
    // Gone with its building.
    view->ShowBuildingCollapse(20, 40);
    EXPECT_TRUE(std::find(CDefenceGun::All().begin(), CDefenceGun::All().end(), gun) ==
                CDefenceGun::All().end());
}

TEST_F(TownSceneTest, AGunsMarkerStandsAboveItsTowerAndItsFlagRisesHalfATileWhenRebuilt) {
    uint16_t owner = 0;
    CDefenceGun* gun = PlaceWorkshop<CDefenceGun>(view, CDefenceGun::kType, owner);
    ASSERT_TRUE(gun);
    const CIsoGraphic* g = gun->GetGraphic();
    ASSERT_NE(g, nullptr);
    // The marker's foot a marker's height above the whole tower strip.
    gun->ShowTargetMarker(400, 300);
    ASSERT_TRUE(gun->Marker().IsShown());
    const RECT r = gun->TargetMarkerRect();
    const int32_t toScreen = view->GetY() - view->GetSceneOriginY();
    EXPECT_EQ(r.top - toScreen, 300 - CDefenceGun::kMarkerH - g->strips[size_t(g->tilesW - 1)].h);
    // Placed, the flag stands (W - 2) half tiles up; raised again after a rebuild, (W - 1).
    CCreature* placed = gun->FlagFigure();
    ASSERT_NE(placed, nullptr);
    const int32_t x0 = placed->IntX(), y0 = placed->IntY();
    view->SetBuildingProgress(20, 40, 30, 100, 0);
    ASSERT_FALSE(gun->FlagFigure());
    view->SetBuildingProgress(20, 40, 100, 100, 0);
    CCreature* raised = gun->FlagFigure();
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->IntX(), x0 - view->GetTileW() / 2);
    EXPECT_EQ(raised->IntY(), y0 - (view->GetTileH() + 1) / 2);
}

TEST_F(TownSceneTest, AtNightTheGunsFlagsStillShowTheirOwnersColour) {
    uint16_t owner = 0;
    CDefenceGun* gun = PlaceWorkshop<CDefenceGun>(view, CDefenceGun::kType, owner);
    ASSERT_TRUE(gun && gun->FlagFigure());
    CTown& town = g_World.towns[0];
    const uint16_t keep = g_Session.localMerchantIndex;
    g_Session.localMerchantIndex = owner;
    view->ShowWeather(0, kStateDark, true);
    ASSERT_GE(view->LightLayerAlpha(), 128);
    auto blue = [&](uint8_t mayor) {
        town.lordMayor = mayor;
        view->UpdateOwnerTint();
        view->Invalidate();
        int32_t n = 0;
        for (uint32_t v : Grab(view))
            n += (v & 0xFF) > 200 && ((v >> 16) & 0xFF) < 80 && ((v >> 8) & 0xFF) < 80;
        return n;
    };
    // The local player's blue flag over the dark town, against a trader's white one.
    const int32_t own = blue(static_cast<uint8_t>(owner));
    const int32_t trader = blue(255);
    EXPECT_GT(own, trader + 8) << "the flag is drawn again over the darkness";
    g_Session.localMerchantIndex = keep;
}

TEST_F(TownSceneTest, TheRepairDockShowsAHullWhileTheTownRepairsAndScaffoldingByItsHands) {
    uint16_t owner = 0;
    const CRepairDock* dock = PlaceWorkshop<CRepairDock>(view, CRepairDock::kType, owner);
    ASSERT_TRUE(dock);
    CTown& town = g_World.towns[0];
    g_FleetManager.Reset(0, 0);
    uint16_t ship = 0;
    ASSERT_TRUE(g_FleetManager.CreateShip(ship, 0, SHIPKIND_IN_PORT));
    // The new convoy's index comes back as the head of its chain.
    uint16_t convoy = 0xFFFF;
    ASSERT_TRUE(g_FleetManager.CreateConvoy(convoy, ship));
    auto yardHolds = [&](uint16_t building, uint16_t repairing, uint16_t convoys) {
        town.constructionChain = building;
        town.repairChain = repairing;
        town.parkedConvoys = convoys;
        view->Update();
        return dock->IsBusy();
    };
    town.slots[BUSINESS_REPAIR_DOCK].workers = 15;
    EXPECT_FALSE(yardHolds(0xFFFF, 0xFFFF, 0xFFFF));
    EXPECT_EQ(dock->ActivityFrame(), 0) << "15 hands put up no scaffolding";
    const std::vector<uint32_t> idle = Grab(view);
    // A ship on the slip, a ship under repair and a convoy parked for repair each keep it busy.
    EXPECT_TRUE(yardHolds(ship, 0xFFFF, 0xFFFF));
    EXPECT_TRUE(yardHolds(0xFFFF, 0xFFFF, convoy));
    EXPECT_FALSE(yardHolds(0xFFFF, 0xFFFF, 0xFFFF));
    town.slots[BUSINESS_REPAIR_DOCK].workers = 40;
    EXPECT_TRUE(yardHolds(0xFFFF, ship, 0xFFFF));
    EXPECT_EQ(dock->ActivityFrame(), 5) << "(40 - 10) / 6";
    EXPECT_GT(Differing(idle, Grab(view)), 100u) << "the hull and the scaffolding are drawn";
}

TEST_F(TownSceneTest, TheAnimatedLayerLaysTheTownsPictureForTheSeasonOverTheGround) {
    const std::string base = "iso/towns/" + std::to_string(view->GetLocationMapNumber(0));
    ASSERT_NE(view->GetBackgroundTexture(), 0u);
    // Winter: deep snow from the third stage, the stages without a picture of their own falling
    // back to the one below, late autumn and the thaw the plain one.
    const struct {
        int32_t stage;
        const char* suffix;
    } seasons[] = {{1, ""},          {2, "_Winter_1"}, {3, "_Winter_1"}, {4, "_Winter_3"},
                   {5, "_Winter_3"}, {6, ""},          {0, ""}};
    for (const auto& s : seasons) {
        view->SetWinterStage(s.stage);
        EXPECT_EQ(view->GetBackgroundTextureName(), base + s.suffix + ".png") << s.stage;
        EXPECT_NE(view->GetBackgroundTexture(), 0u) << s.stage;
    }
    const std::vector<uint32_t> shaded = Grab(view);
    // Without the animated layer there is no picture, and the ground shows its tiles alone.
    uint8_t details[kViewDetailFlags] = {1, 1, 0, 1, 1, 1, 1};
    view->ApplyOptions(details);
    EXPECT_EQ(view->GetBackgroundTexture(), 0u);
    EXPECT_TRUE(view->GetBackgroundTextureName().empty());
    EXPECT_GT(Differing(shaded, Grab(view)), shaded.size() / 4);
    details[2] = 1;
    view->ApplyOptions(details);
    EXPECT_EQ(view->GetBackgroundTextureName(), base + ".png");
    // The open sea shows one of its own pictures by the game's tick.
    for (uint32_t tick : {0u, 1u}) {
        g_World.tick = tick;
        view->EnterOpenSeaBattle(1600, 1200);
        EXPECT_EQ(view->GetBackgroundTextureName(), "iso/towns/" + std::to_string(201 + tick) + ".png");
    }
    g_World.tick = 0;
}

TEST_F(TownSceneTest, FogHangsOverTheTownInBanksOfItsTexture) {
    view->ShowWeather(kWeatherFog, 0, true);
    ASSERT_EQ(view->GetAtmosphereMode(), ATMO_FOG);
    const std::vector<uint32_t> even = Grab(view);
    // With the hub's textures the fog is drawn from its sheets: patchy, not an even veil.
    ASSERT_TRUE(g_TextureList.Load("./scripts/screengame.ini", 1000));
    EXPECT_TRUE(view->DrawFogTexture(view->GetX(), view->GetY()));
    const std::vector<uint32_t> banks = Grab(view);
    g_TextureList.Unload("./scripts/screengame.ini", 1000);
    EXPECT_GT(Differing(even, banks), even.size() / 4);
    EXPECT_FALSE(view->DrawFogTexture(view->GetX(), view->GetY())) << "no texture, no fog sheet";
}

TEST_F(TownSceneTest, WaterGlintsOnlyOnOpenWater) {
    ASSERT_TRUE(view->GetOptions()[3]) << "the water surfaces' detail";
    // Open water in sight.
    bool found = false;
    for (int32_t r = 0; r < view->GetRows() && !found; ++r)
        for (int32_t c = 0; c < view->GetCols() && !found; ++c) {
            const IsoCell* cell = view->Cell(0, c, r);
            const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
            if (o && o->GetTypeCode() == 14) {
                view->CenterOnTile(c, r);
                found = true;
            }
        }
    ASSERT_TRUE(found);
    ASSERT_TRUE(g_TextureList.Load("./scripts/screengame.ini", 1000));
    int32_t glints = 0;
    bool ran = false;
    uint32_t now = 10000;
    for (int i = 0; i < 300; ++i) {
        now += 100;
        view->UpdateWaterSparkles(now);
        for (const CLightningView::Sparkle& s : view->GetSparkles()) {
            if (s.frame == 255) continue;
            ++glints;
            ran = ran || s.frame > 0;
            int32_t c, r;
            ASSERT_TRUE(view->ScreenToTile(s.x, s.y, c, r));
            const IsoCell* cell = view->Cell(0, c, r);
            ASSERT_TRUE(cell && view->GetObject(cell->let));
            EXPECT_EQ(view->GetObject(cell->let)->GetTypeCode(), 14);
        }
    }
    g_TextureList.Unload("./scripts/screengame.ini", 1000);
    EXPECT_GT(glints, 0);
    EXPECT_TRUE(ran) << "a glint runs through its frames";
}

TEST_F(TownSceneTest, TheSmelterTapsItsFurnaceAndTheSawmillsSawComesToRest) {
    uint16_t owner = 0;
    const CIronSmelter* smelter = PlaceWorkshop<CIronSmelter>(view, 96, owner);
    ASSERT_TRUE(smelter);
    g_World.merchants[owner].townProduction[0] = 1 << 14;
    // The worker's tapping clip (5) pours the furnace (its clip 1).
    EXPECT_TRUE(StepUntil(view, [&] { return smelter->furnace.clip == 1; }));
    EXPECT_FALSE(smelter->Worker().IsHidden());
    g_World.merchants[owner].townProduction[0] = 0;
    view->Update();
    EXPECT_TRUE(smelter->Worker().IsHidden());

    CSawmill* mill = PlaceWorkshop<CSawmill>(view, 100, owner);
    ASSERT_TRUE(mill);
    ASSERT_TRUE(mill->Clip(3));
    g_World.merchants[owner].townProduction[0] = 1 << 11;
    bool sawing = false;
    EXPECT_TRUE(StepUntil(
        view, [&] { return sawing = sawing || mill->trackB.clip == 4, sawing && !mill->trackA.IsIdle(); },
        20000));
    g_World.merchants[owner].townProduction[0] = 0;
    view->Update();
    EXPECT_TRUE(mill->trackA.IsIdle() && mill->trackB.IsIdle()) << "stopped, the saw rests";
}

} // namespace

namespace {

TEST_F(TownSceneTest, ACollapseTakesAFinishedBuildingAndLeavesASiteOnFire) {
    const uint16_t owner = g_World.AddMerchant(0, 0, 0, 0);
    ASSERT_TRUE(view->PlaceBuilding(20, 40, 42, 0, owner));
    ASSERT_TRUE(view->PlaceBuilding(26, 48, 42, 0, owner));
    const int32_t oc = view->GetOriginCol(), orow = view->GetOriginRow();
    // A burning house still being built: construction and fire make phase 2.
    view->SetBuildingProgress(26, 48, 60, 100, 0);
    view->SetBuildingProgress(26, 48, 20, 50, 1);
    const IsoCell* site = view->Cell(1, 26 + oc, 48 + orow);
    ASSERT_TRUE(site && site->let);
    ASSERT_EQ(view->GetObject(site->let)->GetBuildPhase(), 2);
    view->ShowBuildingCollapse(26, 48);
    EXPECT_NE(view->Cell(1, 26 + oc, 48 + orow)->let, 0);
    view->ShowBuildingCollapse(20, 40);
    EXPECT_EQ(view->Cell(1, 20 + oc, 40 + orow)->let, 0);
    EXPECT_TRUE(view->IsLayoutChanged());
    // Off the map: nothing.
    view->ShowBuildingCollapse(5000, 5000);
}

TEST(ShipCycleTest, TheNextShipWrapsRoundBothWays) {
    const std::vector<uint16_t> ships{4, 9, 2};
    struct Case {
        uint16_t current;
        bool backwards;
        uint16_t expected;
    } cases[] = {
        {4, false, 9},      {2, false, 4}, // wraps to the first
        {4, true, 2},       {9, true, 4},  // wraps to the last
        {77, false, 4},     {77, true, 2}, // nothing of these selected: the first or the last
        {0xFFFF, false, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextShipInCycle(ships, c.current, c.backwards), c.expected)
            << c.current << " " << c.backwards;
    EXPECT_EQ(NextShipInCycle({}, 4, false), 0xFFFF);
    EXPECT_EQ(NextShipInCycle({5}, 5, false), 5);
}

} // namespace

namespace {

// The town wall chosen in the build menu: the stage the town would order stands over the town
// in the site colour, every piece where it would be built and a gate as its three parts; the
// pieces planned but not yet ordered show the same way; an empty list takes them away.
TEST_F(TownSceneTest, APlannedWallStageShowsItsPiecesOverTheTown) {
    CTown& town = g_World.towns[0];
    uint32_t stage = 0;
    while (stage < 4 && !town.plotMap.IsWallStageStartInside(stage))
        ++stage;
    ASSERT_LT(stage, 4u) << "the home town's plan has no wall stage";
    WallPieceList list;
    CPlotMap copy = town.plotMap;
    copy.TraceWallStage(stage, list);
    ASSERT_GT(list.count, 0u);
    uint32_t gates = 0;
    for (uint32_t i = 0; i < list.count; ++i)
        gates += list.pieces[i].kind != 54;

    ryn_SetClipRect(0, 0, 800, 600);
    const WallPiece& first = list.pieces[0];
    view->CenterOnTile(first.x + view->GetOriginCol(), first.y + view->GetOriginRow());
    auto picture = [&] {
        view->Draw(RYN_BACK_BUFFER);
        RynLockInfo info{};
        std::vector<uint32_t> pixels;
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return pixels;
        for (int32_t y = 40; y < 600; ++y)
            for (int32_t x = 0; x < 600; ++x)
                pixels.push_back(info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x]);
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return pixels;
    };
    const std::vector<uint32_t> bare = picture();

    ConstructionQuote quote{};
    quote.type = static_cast<uint16_t>(54 + stage);
    town.PlanTownWall(quote);
    EXPECT_EQ(view->SiteMarkerCount(), list.count + 2 * gates);
    const std::vector<uint32_t> planned = picture();
    ASSERT_EQ(planned.size(), bare.size());
    size_t changed = 0;
    for (size_t i = 0; i < bare.size(); ++i)
        changed += planned[i] != bare[i];
    EXPECT_GT(changed, 200u);

    view->SetSiteMarkers({});
    EXPECT_EQ(view->SiteMarkerCount(), 0u);
    EXPECT_EQ(picture(), bare);

    ASSERT_TRUE(town.PlanWallStage(stage));
    town.ShowWallPlanMarkers();
    EXPECT_EQ(view->SiteMarkerCount(), list.count + 2 * gates);
    // A town not shown hands nothing over.
    view->SetSiteMarkers({});
    g_World.towns[1].ShowWallPlanMarkers();
    EXPECT_EQ(view->SiteMarkerCount(), 0u);
}

} // namespace

namespace {

// While a building is placed the town map marks the cells it may take, in the site colour, at
// the cells' places on the map; no mask, no marks.
TEST_F(TownSceneTest, TheTownMapMarksTheCellsABuildingMayTake) {
    const CTown& town = g_World.towns[0];
    const int32_t width = town.plotMap.width, height = town.plotMap.height;
    ASSERT_GT(width, 20);
    ASSERT_GT(height, 20);
    std::vector<uint8_t> mask(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t y = 10; y < 16; ++y)
        for (int32_t x = 10; x < 16; ++x)
            mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1;
    view->SetSiteMask(mask, width);
    const std::vector<uint32_t>& overlay = map->OverlayPixels();
    ASSERT_EQ(overlay.size(), map->Pixels().size());
    int32_t px, py;
    map->MapPixel(12 + view->GetOriginCol(), 12 + view->GetOriginRow(), px, py);
    const int32_t ox = px - map->OriginX(), oy = py - map->OriginY();
    ASSERT_TRUE(ox >= 0 && oy >= 0 && ox < map->MapWidth() && oy < map->MapHeight());
    EXPECT_NE(
        overlay[static_cast<size_t>(oy) * static_cast<size_t>(map->MapWidth()) + static_cast<size_t>(ox)],
        0u);
    // Far from the marked cells the map stays clear.
    EXPECT_EQ(overlay[0], 0u);
    size_t marked = 0;
    for (uint32_t p : overlay)
        marked += p != 0;
    EXPECT_GT(marked, 10u);
    EXPECT_LT(marked, overlay.size() / 10);

    view->SetSiteMask({}, 0);
    EXPECT_TRUE(map->OverlayPixels().empty());
}

} // namespace

TEST_F(TownSceneTest, TheBattleBeforeTheTownShowsItsBuildingsOnTheShoreOfTheOpenSea) {
    const CTown& town = g_World.towns[0];
    view->EnterTownSeaBattle(0);
    EXPECT_EQ(view->GetLocation(), 0x80);
    EXPECT_FALSE(view->IsTownShown());
    // The battle's water covers its whole area, and the town's plot map begins where the
    // battle reads it begins.
    EXPECT_GE(view->GetCols() * 34, 4352);
    EXPECT_GE(view->GetRows() / 2 * 22, 3842 * 11 / 17);
    int32_t oc = -1, orow = -1;
    townbattle::ReadTownMapOrigin(townbattle::BattleMapNumber(0), oc, orow);
    EXPECT_EQ(oc, view->GetOriginCol());
    EXPECT_EQ(orow, view->GetOriginRow());
    EXPECT_GT(oc, 0);
    EXPECT_EQ(view->GroundKind(view->GetCols() - 1, view->GetRows() - 1), 14);
    EXPECT_EQ(view->GroundKind(0, 0), 14);
    int32_t shown = 0, missing = 0;
    for (uint16_t head : {town.townBuildingsHead, town.defencesHead})
        construction::ForEachInChain(town, head, [&](uint16_t, const BuildingEntry& e) {
            const IsoCell* cell = view->Cell(1, e.x + oc, e.y + orow);
            (cell && view->GetObject(cell->let) ? shown : missing) += 1;
            return true;
        });
    EXPECT_GT(shown, 10);
    EXPECT_EQ(missing, 0);
    // Back in the town, its harbour is shown again.
    view->EnterTown(0, true, false, true, false);
    EXPECT_EQ(view->GetLocation(), 0);
    EXPECT_GE(view->NodeList(0).size(), 4u);
}

// A battle before a pirates' nest shows the nest's buildings on its plan as the view objects of
// the building types the plan placed them as: the towers as a town's harbour guns (a
// strengthened one with the cannon's look), the treasure house, and the huts turned as laid out.
TEST_F(TownSceneTest, TheBattleBeforeANestShowsItsTowersTreasureHouseAndHuts) {
    CFleetManager& fm = g_FleetManager;
    struct Forget {
        ~Forget() { g_FleetManager.townAttacks[1].reset(); }
    } forget;
    fm.townAttacks[1] = std::make_unique<CPirateNest>();
    CPirateNest& nest = *fm.townAttacks[1];
    nest.Setup(7, 2, 0);
    nest.Start();
    ASSERT_NE(nest.plotMap, nullptr);
    nest.units[2].kind = NEST_UNIT_STRONG_TOWER;
    view->EnterTownSeaBattle(253);
    const int32_t oc = view->GetOriginCol(), orow = view->GetOriginRow();
    int32_t towers = 0, huts = 0, treasures = 0;
    for (uint16_t i = 0, guard = 0; i < nest.units.size() && guard++ <= nest.units.size();
         i = nest.units[i].next) {
        const NestUnit& u = nest.units[i];
        if (u.x == 255) continue;
        SCOPED_TRACE(testing::Message() << "unit " << i << " kind " << int(u.kind));
        const IsoCell* cell = view->Cell(1, u.x + oc, u.y + orow);
        const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
        ASSERT_NE(o, nullptr) << "not shown";
        if (u.kind == NEST_UNIT_TOWER || u.kind == NEST_UNIT_STRONG_TOWER) {
            EXPECT_EQ(o->GetTypeCode(), 41);
            EXPECT_EQ(GetLookIndex(o) >= 5, u.kind == NEST_UNIT_STRONG_TOWER);
            ++towers;
        } else if (u.kind == NEST_UNIT_HUT) {
            EXPECT_EQ(o->GetTypeCode(), 42);
            EXPECT_EQ(GetHouseDirection(o), u.orientation == 224 ? 224 : 32);
            ++huts;
        } else {
            EXPECT_EQ(o->GetTypeCode(), 2);
            ++treasures;
        }
    }
    EXPECT_EQ(towers, 2);
    EXPECT_EQ(treasures, 1);
    EXPECT_GE(huts, 2);
}

// A new fleet with one ship of the local player sailing into town 0, which the view enters.
static void EnterWithAShipSailingIn(CLightningView& view, uint16_t& index) {
    g_FleetManager.Reset(0, 0);
    CShip* s = g_FleetManager.CreateShip(index, 0, SHIPKIND_IN_PORT);
    ASSERT_NE(s, nullptr);
    s->owner = static_cast<uint8_t>(g_Session.localMerchantIndex);
    s->convoy = 0xFFFF;
    s->currentTown = 0;
    s->state = 3; // sailing in
    s->stateCounter = 50;
    view.EnterTown(0, true, false, true, false);
}

// The whole display after a frame of the screen list, and after everything drawn afresh over
// black in the same state (the tooltip and the cursor last, as the frame draws them).
std::vector<uint32_t> DisplayPixels() {
    RynLockInfo info{};
    std::vector<uint32_t> out;
    if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return out;
    for (int32_t y = 0; y < info.height; ++y)
        for (int32_t x = 0; x < info.width; ++x)
            out.push_back(info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] | 0xFF000000u);
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    return out;
}

// The whole screen stack drawn afresh over black, as a frame draws it (the tooltip and the
// cursor last), and what the display then shows.
std::vector<uint32_t> StackDrawnAfresh(CScreen& top, int32_t width, int32_t height) {
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, width, height);
    const int32_t dest = ryn_SetRenderDest(RYN_BACK_BUFFER);
    const uint32_t colour = ryn_SetConstantColor(0xFF000000u);
    ryn_FillSolidRect(0, 0, width, height);
    ryn_SetConstantColor(colour);
    top.Draw(RYN_BACK_BUFFER);
    top.DrawTooltip(RYN_BACK_BUFFER);
    if (CDrawable* cursor = g_ScreenList.GetCurrentCursor())
        cursor->Draw(RYN_BACK_BUFFER, g_MousePos.x, g_MousePos.y, 0);
    ryn_SetRenderDest(dest);
    return DisplayPixels();
}

// The view on a screen of the screen list with a picture over it and a pointer, each frame a
// frame of the list.
struct ViewOnScreen {
    explicit ViewOnScreen(CLightningView* view) {
        hub.SetSize(800, 600, 0);
        hub.AddChild(view);
        hub.AddChild(&over);
        g_ScreenList.SetCursor(0, &cursor);
        g_ScreenList.SetCursor(1, &cursor);
        g_ScreenList.PushScreen(&hub);
    }
    ~ViewOnScreen() { g_ScreenList.Reset(); }
    void Frame(int32_t ms) {
        g_FrameClock.SetManualTime(g_FrameClock.Now() + ms);
        g_ScreenList.Frame();
    }
    std::vector<uint32_t> DrawnAfresh() { return StackDrawnAfresh(hub, 800, 600); }
    TestScreen hub;
    TestDrawable over{420, 300, 90, 70, 0xFF8040C0u}, cursor{0, 0, 14, 20, 0xFFF0F0F0u};
};

// A scrolled frame keeps the picture on the screen, moved by the scroll, and draws again only
// what came into view and what changed: with townsfolk walking, a ship sailing in, rings
// spreading on the water, a picture over the view and the pointer moving, each frame shows
// exactly what drawing everything afresh shows.
TEST_F(TownSceneTest, AScrolledFrameShowsWhatAFreshDrawShows) {
    uint16_t ship = 0;
    ASSERT_NO_FATAL_FAILURE(EnterWithAShipSailingIn(*view, ship));
    // Open water in the middle of the view.
    int32_t wc = -1, wr = -1;
    for (int32_t r = view->GetRows() / 3; r < view->GetRows() && wc < 0; ++r)
        for (int32_t c = view->GetCols() / 4; c < view->GetCols() && wc < 0; ++c)
            if (view->GroundKind(c, r) == 14) wc = c, wr = r;
    ASSERT_GE(wc, 0);
    view->CenterOnTile(wc, wr);
    ViewOnScreen screen(view);
    g_MousePos = POINT{300, 200};
    for (int32_t k = 0; k < 10; ++k)
        screen.Frame(40);
    const struct {
        uint32_t direction;
        int32_t steps, pointerX;
    } path[] = {{64, 1, 300}, {64, 1, 300}, {128, 1, 310}, {0, 0, 310},   {192, 2, 360},
                {0, 1, 360},  {64, 3, 40},  {128, 1, 40},  {192, 1, 580}, {0, 1, 580},
                {64, 1, 250}, {0, 0, 250},  {128, 2, 250}, {192, 1, 470}, {64, 1, 470}};
    int32_t moved = 0;
    size_t rings = 0;
    for (size_t k = 0; k < 3 * std::size(path); ++k) {
        const auto& p = path[k % std::size(path)];
        for (int32_t s = 0; s < p.steps; ++s)
            moved += view->ScrollStep(p.direction) ? 1 : 0;
        g_MousePos = POINT{p.pointerX, 200 + static_cast<int32_t>(k % 7) * 40};
        // A drop on the water where the view's middle is.
        if (k % 4 == 0) view->DisturbWater(view->GetSceneOriginX() + 300, view->GetSceneOriginY() + 280, 200);
        screen.Frame(k % 3 == 0 ? 16 : 40);
        rings = std::max(rings, view->GetRipples().ActiveBlocks().size());
        const std::vector<uint32_t> shown = DisplayPixels();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(Differing(shown, screen.DrawnAfresh()), 0u) << "frame " << k;
    }
    EXPECT_GT(moved, 30);
    EXPECT_GT(rings, 0u) << "the water moved";
}

// Two figures moving at opposite corners of the view have only the tiles under them drawn
// again, not the rectangle that holds both; a whole-view change still takes all of it.
TEST_F(TownSceneTest, ChangesFarApartRedrawOnlyTheTilesUnderThem) {
    const int32_t T = CDirtyTiles::kTile;
    const uint32_t clipper = ryn_CreateClipper();
    auto region = [&](const std::function<void()>& change) {
        ryn_SetActiveClipper(clipper);
        // Past the frames in which a drawable is drawn whole, the view's picture standing.
        do
            view->AddToRedrawRegion(Point3{});
        while (view->GetFullRedrawCount() < kRedrawRegionCount);
        view->ClearDirty();
        change();
        ryn_ResetClipper();
        view->AddToRedrawRegion(Point3{});
        ryn_Set2dClippingMode(RYN_CLIP_REGION);
        ryn_SetClipRect(0, 0, 800, 600);
    };
    const int32_t x = view->GetX(), y = view->GetY(), w = view->GetWidth(), h = view->GetHeight();
    auto shown = [](int32_t px, int32_t py) {
        return ryn_IsRectInClippingRegion_4i(px, py, px + 1, py + 1) != 0;
    };
    region([&] {
        view->InvalidateSceneRect(RECT{x + 5, y + 5, x + 25, y + 45});
        view->InvalidateSceneRect(RECT{x + w - 30, y + h - 20, x + w - 2, y + h - 2});
    });
    EXPECT_TRUE(shown(x + 5, y + 5));
    EXPECT_TRUE(shown(x + w - 3, y + h - 3));
    EXPECT_TRUE(shown(x + T - 1, y + T - 1)) << "the whole tile";
    EXPECT_FALSE(shown(x + w / 2, y + h / 2)) << "between them";
    EXPECT_FALSE(shown(x + T + 1, y + 5));
    EXPECT_FALSE(shown(x + 5, y + h - 3));
    region([&] { view->Redraw(true); });
    for (const auto& [px, py] :
         {std::pair{x, y}, std::pair{x + w / 2, y + h / 2}, std::pair{x + w - 1, y + h - 1}})
        EXPECT_TRUE(shown(px, py)) << px << "," << py;
    ryn_SetActiveClipper(0);
    ryn_FreeClipper(clipper);
}

// In a large town after ten years of play, at the largest and the smallest screen: hundreds
// of townsfolk, carts and ships, the water and the weather, the view scrolled about and the
// pointer moving over it; every frame shows what a fresh draw shows, the view's bottom edge and
// the water included.
TEST(TenYearTownSceneTest, EveryFrameShowsWhatAFreshDrawShows) {
    for (const auto& [width, height] : {std::pair{1920, 1200}, std::pair{800, 600}}) {
        ten_year_town::TownScene scene(width, height, false);
        ASSERT_TRUE(scene.Open(ten_year_town::Game::TenYears)) << width;
        CLightningView& view = *g_pLightningView;
        const struct {
            uint32_t direction;
            int32_t steps;
        } path[] = {{0, 0}, {64, 1}, {0, 0}, {128, 1}, {0, 0}, {0, 0}, {192, 2}, {0, 1}, {0, 0}, {64, 3}};
        for (size_t k = 0; k < 6 * std::size(path); ++k) {
            for (int32_t s = 0; s < path[k % std::size(path)].steps; ++s)
                view.ScrollStep(path[k % std::size(path)].direction);
            g_MousePos = POINT{width / 4 + static_cast<int32_t>(k % 5) * width / 10,
                               height / 3 + static_cast<int32_t>(k % 7) * height / 12};
            scene.Frame();
            const std::vector<uint32_t> shown = DisplayPixels();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(Differing(shown, StackDrawnAfresh(*scene.hub, width, height)), 0u)
                << width << "x" << height << ", frame " << k;
        }
    }
}

// A start and a load have the home town's view made and its first pictures decoding ahead:
// the start before its lead days, the load before the hub's other objects. The game plays out
// the same, to the generator's state, and its first frames show what they show when the
// pictures are named only as the town is entered. Each flow runs in a child of this process,
// so that both begin from the same state of the view's own generators.
TEST(TenYearTownSceneTest, AViewMadeAheadChangesNeitherTheGameNorItsFirstFrames) {
    using ten_year_town::Game;
    using Place = ten_year_town::TownScene::Place;
    // What a flow showed, one hash each: the world's bytes, the generator, the town, four frames.
    const auto seen = [](Game game, Place place) {
        std::vector<uint64_t> out;
        int pipe[2];
        if (::pipe(pipe) != 0) return out;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            std::vector<uint64_t> hashes;
            {
                ten_year_town::TownScene scene(1920, 1200, false);
                if (scene.Open(game, place)) {
                    hashes.push_back(Digest(SimulationBytes()));
                    hashes.push_back(crt::rand_state());
                    hashes.push_back(static_cast<uint64_t>(scene.town));
                    for (int32_t k = 0; k < 4; ++k) {
                        if (k > 0) scene.Frame();
                        const std::vector<uint32_t> frame = DisplayPixels();
                        const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
                        hashes.push_back(frame.empty() ? 0 : Digest({bytes, bytes + frame.size() * 4}));
                    }
                }
            }
            const size_t bytes = hashes.size() * sizeof(uint64_t);
            const bool written = ::write(pipe[1], hashes.data(), bytes) == static_cast<ssize_t>(bytes);
            ::_exit(written ? 0 : 1);
        }
        ::close(pipe[1]);
        uint64_t h = 0;
        while (child > 0 && ::read(pipe[0], &h, sizeof h) == static_cast<ssize_t>(sizeof h))
            out.push_back(h);
        ::close(pipe[0]);
        int status = 0;
        if (child > 0) ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
        return out;
    };
    for (const Game game : {Game::New, Game::TenYears}) {
        SCOPED_TRACE(game == Game::New ? "start" : "load");
        const std::vector<uint64_t> entered = seen(game, Place::HomeEntered), ahead = seen(game, Place::Home);
        ASSERT_EQ(entered.size(), 7u) << "the town view did not open";
        ASSERT_EQ(ahead.size(), 7u) << "the town view did not open";
        const char* const what[] = {"world", "generator", "town", "frame 0", "frame 1", "frame 2", "frame 3"};
        for (size_t k = 0; k < entered.size(); ++k)
            EXPECT_EQ(ahead[k], entered[k]) << what[k];
    }
}

// With next to nothing moving, a scroll of one column draws again only the column that came into
// view and the little that changed: most of what the screen showed stays, moved along.
TEST_F(TownSceneTest, AStillViewScrolledByAColumnDrawsOnlyTheColumnThatCameIntoView) {
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
    details[3] = details[5] = details[6] = 0; // no waves, birds or pulse
    view->ApplyOptions(details);
    view->Creatures().RemoveAll(true);
    view->ScrollTo(view->GetCols() / 3, view->GetRows() / 3);
    ViewOnScreen screen(view);
    screen.over.SetVisible(false);
    screen.cursor.SetSize(0, 0, 0);
    g_MousePos = POINT{790, 20};
    for (int32_t k = 0; k < 4; ++k)
        screen.Frame(0);
    // A mark on every pixel of the view: what the frame does not draw keeps it.
    constexpr uint32_t kMark = 0xFF123456u;
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, 800, 600);
    const uint32_t colour = ryn_SetConstantColor(kMark);
    ryn_FillSolidRect(0, 40, 600, 560);
    ryn_SetConstantColor(colour);
    ASSERT_TRUE(view->ScrollStep(64));
    screen.Frame(0);
    const std::vector<uint32_t> shown = DisplayPixels();
    int64_t kept = 0;
    for (int32_t y = 40; y < 600; ++y)
        for (int32_t x = 0; x < 600; ++x)
            kept += shown[static_cast<size_t>(y) * 800 + x] == kMark;
    EXPECT_GT(kept, int64_t{600 - view->GetTileW()} * 560 * 3 / 4);
    EXPECT_LE(kept, int64_t{600 - view->GetTileW()} * 560);
    // Where the frame drew, it drew what a fresh draw shows.
    const std::vector<uint32_t> fresh = screen.DrawnAfresh();
    size_t wrong = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        wrong += shown[i] != kMark && shown[i] != fresh[i];
    EXPECT_EQ(wrong, 0u);
}

TEST_F(TownSceneTest, EnteringTheTownShowsAShipSailingInAlongItsHarbourRoute) {
    uint16_t index = 0;
    ASSERT_NO_FATAL_FAILURE(EnterWithAShipSailingIn(*view, index));
    ASSERT_GE(g_HarbourScene.RouteCount(), 4u);
    CShipActor* a = g_HarbourScene.FindActorOfShip(index);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, HARBOUR_SAILING_IN);
    // The ship figure stands on the harbour's water.
    EXPECT_NE(FigureOfHandle(view->Creatures(), a->figure, 13), nullptr);
    auto onWater = [&] {
        int32_t c, r;
        return view->ScreenToTile(a->motion.IntX(), a->motion.IntY() * 22 / 34, c, r) &&
               view->GroundKind(c, r) == 14;
    };
    EXPECT_TRUE(onWater());
    const int32_t x0 = a->motion.IntX(), y0 = a->motion.IntY();
    // A few ticks on it has sailed nearer its berth, still on the water.
    g_FleetManager.GetShip(index)->stateCounter = 58;
    g_FrameClock.AdvanceManualTime(500);
    g_HarbourScene.Tick();
    g_HarbourScene.UpdateFrame();
    const auto& berth = g_HarbourScene.GetRoute(a->actorNo).back();
    auto toBerth = [&](int32_t x, int32_t y) {
        const int64_t dx = x - berth[0], dy = y * 22 / 34 - berth[1];
        return dx * dx + dy * dy;
    };
    EXPECT_LT(toBerth(a->motion.IntX(), a->motion.IntY()), toBerth(x0, y0));
    EXPECT_TRUE(onWater());
    EXPECT_NE(FigureOfHandle(view->Creatures(), a->figure, 13), nullptr);
    g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 0);
    g_FleetManager.Reset(0, 0);
}

// A harbour ship's figure is kept as a battle's ship figure is: a badly damaged ship smokes, the
// worse the damage the quicker, and the figure turns only past two units of heading.
TEST_F(TownSceneTest, ADamagedHarbourShipSmokesAndItsFigureTurnsOnlyPastTwoUnits) {
    uint16_t index = 0;
    ASSERT_NO_FATAL_FAILURE(EnterWithAShipSailingIn(*view, index));
    CShipActor* a = g_HarbourScene.FindActorOfShip(index);
    ASSERT_NE(a, nullptr);
    CShip& ship = *g_FleetManager.GetShip(index);
    auto effects = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < view->Creatures().Capacity(); ++i)
            if (CCreature* c = view->Creatures().Get(static_cast<uint32_t>(i)); c && c->GetType() == 18) ++n;
        return n;
    };
    struct Case {
        int32_t condition; // of a maximum of 300
        bool smokes;
    };
    for (const Case c : {Case{300, false}, Case{201, false}, Case{200, true}, Case{30, true}}) {
        ship.maxCondition = 300;
        ship.condition = c.condition;
        const int32_t before = effects();
        for (int32_t frame = 0; frame < 40; ++frame) {
            g_FrameClock.AdvanceManualTime(50);
            g_HarbourScene.UpdateFrame();
        }
        EXPECT_EQ(effects() > before, c.smokes) << c.condition << " of 300";
    }
    // The figure keeps its direction while the ship's heading is within two units of it.
    const int32_t shown = ViewNotify().FigureDirection(a->figure);
    ASSERT_GE(shown, 0);
    for (const auto& [turn, follows] : {std::pair{2, false}, std::pair{3, true}}) {
        a->motion.heading = static_cast<uint16_t>(static_cast<uint8_t>(shown + turn) << 8);
        a->UpdateFigure();
        EXPECT_EQ(ViewNotify().FigureDirection(a->figure),
                  follows ? static_cast<uint8_t>(shown + turn) : shown)
            << "a turn of " << turn;
        a->motion.heading = static_cast<uint16_t>(static_cast<uint8_t>(shown) << 8);
        a->UpdateFigure();
    }
    g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 0);
    g_FleetManager.Reset(0, 0);
}

// The harbour's ships are chosen in the view: a band drawn round the player's ship or a click on
// it makes it the ship menu's selection; a band takes no other merchant's ship, a click takes it
// alone, and Ctrl with a click takes a chosen ship out again.
TEST_F(TownSceneTest, TheHarbourShipsAreChosenByABandOrAClick) {
    const uint16_t local = g_Session.localMerchantIndex;
    g_Session.localMerchantIndex = 1;
    CSideMenu_Ship menu;
    g_pSideMenuShip = &menu;
    uint16_t index = 0;
    ASSERT_NO_FATAL_FAILURE(EnterWithAShipSailingIn(*view, index));
    CShipActor* a = g_HarbourScene.FindActorOfShip(index);
    ASSERT_NE(a, nullptr);
    auto* figure = dynamic_cast<CIsoShip*>(FigureOfHandle(view->Creatures(), a->figure, 13));
    ASSERT_NE(figure, nullptr);
    RECT r;
    figure->GetSpriteRect(r);
    auto chosen = [&] {
        const uint16_t* ships = nullptr;
        const uint16_t n = menu.GetSelection(&ships, nullptr, true);
        return std::vector<uint16_t>(ships, ships + n);
    };
    // A band over the ship's middle, drawn either way.
    const int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    view->SelectShipsInRect(RECT{mx + 3, my + 3, mx - 3, my - 3});
    EXPECT_EQ(chosen(), std::vector<uint16_t>{index});
    view->SelectShipsInRect(RECT{r.right + 40, r.bottom + 40, r.right + 60, r.bottom + 60});
    EXPECT_TRUE(chosen().empty()) << "a band over open water chooses nothing";
    EXPECT_TRUE(view->OnShipFigureClick(figure, -2));
    EXPECT_EQ(chosen(), std::vector<uint16_t>{index});
    g_KeyTable[VK_CONTROL & 0xFF] |= 2;
    EXPECT_TRUE(view->OnShipFigureClick(figure, -2));
    g_KeyTable[VK_CONTROL & 0xFF] &= static_cast<uint8_t>(~2);
    EXPECT_TRUE(chosen().empty()) << "Ctrl takes a chosen ship out";
    EXPECT_EQ(figure->selection, 2) << "and its marker flashes once";
    EXPECT_EQ(figure->markerAlpha, 50);
    // Another merchant's ship: a click shows it alone, a band leaves it.
    g_FleetManager.GetShip(index)->owner = static_cast<uint8_t>(g_Session.localMerchantIndex + 1);
    view->SelectShipsInRect(r);
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(view->OnShipFigureClick(figure, -2));
    EXPECT_EQ(chosen(), std::vector<uint16_t>{index});
    g_pSideMenuShip = nullptr;
    g_Session.localMerchantIndex = local;
    g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 0);
    g_FleetManager.Reset(0, 0);
}

namespace {

// The quay of the home town: a wall cell in view and its object.
CMauer* QuayInView(CLightningView* view, int32_t& qc, int32_t& qr) {
    for (int32_t r = 0; r < view->GetRows(); ++r)
        for (int32_t c = 0; c < view->GetCols(); ++c) {
            const IsoCell* cell = view->Cell(0, c, r);
            CIsoObject* o = cell && cell->let ? view->GetObject(cell->let) : nullptr;
            if (o && o->GetTypeCode() == CMauer::kType) {
                qc = c;
                qr = r;
                view->CenterOnTile(c, r);
                return dynamic_cast<CMauer*>(o);
            }
        }
    return nullptr;
}

} // namespace

TEST_F(TownSceneTest, TheQuayGlistensInASlowPulseSweptAFewStripsAFrame) {
    int32_t qc = -1, qr = -1;
    CMauer* quay = QuayInView(view, qc, qr);
    ASSERT_NE(quay, nullptr) << "no quay in the home town";
    ASSERT_NE(quay->Overlay(0), 0u);
    ASSERT_NE(quay->Overlay(1), 0u);
    ASSERT_NE(quay->Overlay(3), 0u);
    EXPECT_EQ(quay->CurrentOverlay(), quay->Overlay(0));
    ASSERT_TRUE(CMauer::PulseEnabled());

    // Drawing registers the quay's strips in drawing order; a second frame adds none.
    const std::vector<uint32_t> plain = Grab(view);
    const size_t count = CMauer::Strips().size();
    ASSERT_GT(count, 3u);
    Grab(view);
    EXPECT_EQ(CMauer::Strips().size(), count);
    for (size_t i = 1; i < count; ++i)
        ASSERT_LE(CMauer::Strips()[i - 1].y, CMauer::Strips()[i].y);
    EXPECT_EQ(CMauer::Phase(), 6);

    // One phase: the sweep redraws at most three strips a frame, and the strips it has not
    // reached keep the previous phase's blend.
    uint32_t now = 5000000;
    auto runPhase = [&] {
        int32_t frames = 0;
        while (CMauer::Cursor() < CMauer::Strips().size()) {
            const size_t before = CMauer::Cursor();
            now += 16;
            CMauer::StepPulse(0, 0, now);
            EXPECT_LE(CMauer::Cursor() - before, 3u);
            if (++frames > 10000) break;
        }
        now += CMauer::kPhaseTime;
        CMauer::StepPulse(0, 0, now);
    };
    runPhase();
    ASSERT_EQ(CMauer::Phase(), 7);
    EXPECT_EQ(CMauer::PreviousPhase(), 6);
    // The first phase after the switch rebuilds the list as the strips are drawn again.
    EXPECT_TRUE(CMauer::Strips().empty());
    Grab(view);
    ASSERT_EQ(CMauer::Strips().size(), count);
    runPhase();
    ASSERT_EQ(CMauer::Phase(), 8);
    ASSERT_EQ(CMauer::Strips().size(), count);
    const CMauer::Entry first = CMauer::Strips().front(), last = CMauer::Strips().back();
    EXPECT_EQ(CMauer::AlphaAt(first.x, first.y), CMauer::kAlpha[7]);
    now += 200;
    CMauer::StepPulse(0, 0, now);
    EXPECT_EQ(CMauer::Cursor(), 3u);
    EXPECT_EQ(CMauer::AlphaAt(first.x, first.y), CMauer::kAlpha[8]);
    if (count > 6) {
        EXPECT_EQ(CMauer::AlphaAt(last.x, last.y), CMauer::kAlpha[7]);
    }

    // The alphas run through their table and back to the plain wall.
    std::vector<uint8_t> seen;
    size_t changed = 0;
    for (int32_t n = 0; n < CMauer::kPhases - 2; ++n) {
        runPhase();
        seen.push_back(CMauer::kAlpha[CMauer::Phase()]);
        if (CMauer::Phase() == 0) {
            // Fully glistening: every swept strip shows the overlay alone.
            while (CMauer::Cursor() < CMauer::Strips().size())
                CMauer::StepPulse(0, 0, now += 16);
            changed = Differing(plain, Grab(view));
        }
    }
    EXPECT_EQ(seen.back(), 255);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0), seen.end());
    EXPECT_GT(changed, count * 20) << "the quay's planks glisten at the pulse's height";
    while (CMauer::Cursor() < CMauer::Strips().size())
        CMauer::StepPulse(0, 0, now += 16);
    EXPECT_EQ(Differing(plain, Grab(view)), 0u) << "phase 6 is the plain quay";

    // A scroll moves the registered strips with the scene and rebuilds the list at the next
    // phase.
    runPhase();
    CMauer::StepPulse(34, 0, now);
    EXPECT_EQ(CMauer::Strips().front().x, first.x - 34);
    runPhase();
    EXPECT_TRUE(CMauer::Strips().empty());

    // Switched off, the quay draws plainly and registers nothing.
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 0};
    view->ApplyOptions(details);
    EXPECT_FALSE(CMauer::PulseEnabled());
    EXPECT_EQ(CMauer::Phase(), 6);
    EXPECT_EQ(Differing(plain, Grab(view)), 0u);
    EXPECT_TRUE(CMauer::Strips().empty());

    // Winter shows the snowy quay's overlay; a variant without one borrows the one below.
    details[6] = 1;
    view->ApplyOptions(details);
    view->SetWinterStage(2);
    EXPECT_EQ(quay->CurrentOverlay(), quay->Overlay(1));
    view->SetWinterStage(4);
    EXPECT_EQ(quay->CurrentOverlay(), quay->Overlay(3));
    view->SetWinterStage(5);
    EXPECT_EQ(quay->CurrentOverlay(), quay->Overlay(3));
    view->SetWinterStage(0);
    EXPECT_EQ(quay->CurrentOverlay(), quay->Overlay(0));
}

TEST_F(TownSceneTest, AQuayOfManyStripsStillSweepsAtMostThreeAFrame) {
    int32_t qc = -1, qr = -1;
    CMauer* quay = QuayInView(view, qc, qr);
    ASSERT_NE(quay, nullptr);
    // More strips than the phase has milliseconds: they stay a millisecond apart.
    for (int32_t i = 0; i < 300; ++i)
        quay->Update(i, i, 0);
    ASSERT_EQ(CMauer::Strips().size(), 300u);
    uint32_t now = 7000000;
    CMauer::StepPulse(0, 0, now);
    ASSERT_EQ(CMauer::Cursor(), 3u);
    CMauer::StepPulse(0, 0, now += 1);
    EXPECT_EQ(CMauer::Cursor(), 4u);
    CMauer::StepPulse(0, 0, now += 50);
    EXPECT_EQ(CMauer::Cursor(), 7u);
    CMauer::StepPulse(0, 0, now);
    EXPECT_EQ(CMauer::Cursor(), 7u) << "no time, no strips";

    // A wall file without overlays never takes part in the pulse.
    CMauer bare;
    bare.Update(1, 1, 0);
    EXPECT_EQ(CMauer::Strips().size(), 300u);
}

TEST_F(TownSceneTest, AtNightTheTavernsPlayersMoveToTheLightLayer) {
    // The tavern of the home town, its anchor strip in view.
    int32_t tc = -1, tr = -1;
    CIsoObject* tavern = nullptr;
    for (int32_t r = 0; r < view->GetRows() && !tavern; ++r)
        for (int32_t c = 0; c < view->GetCols() && !tavern; ++c) {
            const IsoCell* cell = view->Cell(1, c, r);
            CIsoObject* o = cell && cell->let ? view->GetObject(cell->let) : nullptr;
            if (o && o->GetTypeCode() == 2 && cell->part == o->GetTilesW() - 1) tavern = o, tc = c, tr = r;
        }
    ASSERT_NE(tavern, nullptr);
    EXPECT_NE(dynamic_cast<CTavern*>(tavern), nullptr);
    for (uint16_t let : view->TypeList(1))
        EXPECT_NE(dynamic_cast<CShipyard*>(view->GetObject(let)), nullptr);
    for (uint16_t let : view->TypeList(21))
        EXPECT_NE(dynamic_cast<CHarbour*>(view->GetObject(let)), nullptr);
    view->CenterOnTile(tc, tr);
    const int32_t part = view->Cell(1, tc, tr)->part;
    int32_t x, y;
    view->GetTileViewPos(tc - view->GetScrollCol(), tr - view->GetScrollRow(), x, y);

    // What a drawing call leaves on a black screen around the tavern.
    ryn_SetClipRect(0, 0, 800, 600);
    auto inked = [&](const std::function<void()>& draw) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        const uint32_t c = ryn_SetConstantColor(0xFF000000);
        ryn_FillSolidRect(0, 0, 800, 600);
        ryn_SetConstantColor(0xFFFFFFFF);
        draw();
        ryn_SetConstantColor(c);
        RynLockInfo info{};
        int32_t n = 0;
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return n;
        for (int32_t py = std::max(0, y - 200); py < std::min(600, y + 10); ++py)
            for (int32_t px = std::max(0, x - 100); px < std::min(800, x + 150); ++px)
                n += (info.pixels[static_cast<size_t>(py) * (info.pitch / 4) + px] & 0xFFFFFF) != 0;
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return n;
    };
    // By day: step the tavern until its players show.
    int32_t day = 0;
    for (int32_t k = 0; k < 400 && day == 0; ++k) {
        g_FrameClock.frameTotal += 50;
        tavern->Update(x, y, part);
        day = inked([&] { tavern->DrawPlayers(x, y, part); });
    }
    ASSERT_GT(day, 0) << "the tavern's players never showed";
    EXPECT_EQ(inked([&] { tavern->DrawLitPlayers(x, y, part, 0); }), 0) << "no light layer by day";

    // At night the scene pass leaves them out and the light layer draws them, opaque.
    g_World.tick = 256 * 3 + 230;
    view->Update();
    ASSERT_GE(view->LightLayerAlpha(), 128);
    EXPECT_EQ(inked([&] { tavern->DrawPlayers(x, y, part); }), 0);
    EXPECT_EQ(inked([&] { tavern->DrawLitPlayers(x, y, part, view->LightLayerAlpha()); }), day);
    // A weak light layer adds them faintly over the scene pass's.
    EXPECT_EQ(inked([&] { tavern->DrawLitPlayers(x, y, part, 60); }), day);
    g_World.tick = 0;
    view->ShowWeather(0, 0, true);
    view->Update();
}

TEST_F(TownSceneTest, AWinterChangeReloadsTheLitWindowsForTheLookShown) {
    const std::vector<uint16_t>& taverns = view->TypeList(2);
    ASSERT_FALSE(taverns.empty());
    CIsoGraphic* g = view->GetObject(taverns[0])->GetGraphicMutable();
    const uint32_t summer = g->fogMask;
    ASSERT_NE(summer, 0u);
    // The snowy look lights the windows of its own picture.
    view->SetWinterStage(4);
    EXPECT_NE(g->texture, g->mainTexture);
    EXPECT_NE(g->fogMask, 0u);
    EXPECT_NE(g->fogMask, summer);
    // Back in summer the mask is the summer texture's, whatever the look held.
    g->fogMask = 0;
    view->SetWinterStage(0);
    EXPECT_EQ(g->texture, g->mainTexture);
    EXPECT_EQ(g->fogMask, summer);
    // A look whose texture has no mask keeps none.
    CIsoGraphic bare;
    EXPECT_FALSE(ReloadFogMask(bare));
    EXPECT_EQ(bare.fogMask, 0u);
}

namespace {

// The world changes a town while the view shows it: the player's new kontor stands on its site
// at once, without the town being entered again.
TEST_F(TownSceneTest, ANewKontorStandsInTheShownTownAtOnce) {
    const uint16_t me = g_World.AddMerchant(0, 0, 0, 0);
    g_Session.localMerchantIndex = me;
    const CTown& t = g_World.towns[0];
    ASSERT_LT(t.plotMap.kontorSite.x, t.plotMap.width);
    int32_t c = -1, r = -1;
    EXPECT_FALSE(view->FindBuildingCell(44, c, r)) << "no kontor before";
    ASSERT_NE(g_World.GetOrCreateKontor(me, 0, true), nullptr);
    ASSERT_TRUE(view->FindBuildingCell(44, c, r));
    // The first of its cells met, row by row from the top: a few cells above its anchor.
    EXPECT_LE(std::abs(c - (t.plotMap.kontorSite.x + view->GetOriginCol())), 2);
    EXPECT_LE(std::abs(r - (t.plotMap.kontorSite.y + view->GetOriginRow())), 8);
}

} // namespace

namespace {

// The cells the build menu marks while a building is placed are the view's cells of the same
// plots: none of them lies on the water before the town or on the beach along it.
TEST_F(TownSceneTest, TheCellsABuildingMayTakeLieOnTheTownsGround) {
    CTown& town = g_World.towns[0];
    const int32_t width = town.plotMap.width;
    ASSERT_GT(width, 0);
    for (const int32_t type : {4, 6, 9, 10, 15, 20}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> mask = buildrules::BuildSiteMask(town, type);
        int32_t marked = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            if (!mask[i]) continue;
            ++marked;
            const int32_t c = static_cast<int32_t>(i) % width + view->GetOriginCol();
            const int32_t r = static_cast<int32_t>(i) / width + view->GetOriginRow();
            const uint8_t kind = view->GroundKind(c, r);
            EXPECT_TRUE(kind != 0 && kind != 14 && kind != 19 && kind != 23)
                << "ground kind " << int{kind} << " at plot " << i % width << "," << i / width;
        }
        EXPECT_GT(marked, 0);
    }
}

} // namespace

namespace {

// Whether the map's dirty rectangle (its own) covers a window rectangle.
bool DirtyCovers(const CTownMap& map, const RECT& r) {
    RECT d;
    map.GetDirtyRect(d);
    return !IsRectEmpty(r) && d.left <= r.left - map.GetX() && d.top <= r.top - map.GetY() &&
           d.right >= r.right - map.GetX() && d.bottom >= r.bottom - map.GetY();
}

TEST_F(TownSceneTest, TheTownMapShowsTheShipsAsSquaresRedrawnWhereTheyMoveChangeHandsAndBlink) {
    map->Rebuild();
    map->SetVisible(true);
    uint16_t index = 0;
    CShip* record = ShipForTheHarbour(index);
    ASSERT_NE(record, nullptr);
    const uint16_t keep = g_Session.localMerchantIndex;
    g_Session.localMerchantIndex = 0;
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 8, view->GetScrollRow() + 12, x, y);
    auto* s = dynamic_cast<CIsoShip*>(view->SpawnCreature(x << 16, y << 16, 13, index | 2u << 16, 96));
    ASSERT_NE(s, nullptr);
    RECT mark;
    map->GetMarkerRect(*s, mark);
    ASSERT_EQ(mark.right - mark.left, 3);
    ASSERT_EQ(mark.bottom - mark.top, 3);

    // Drawn in the ship's colour at its map pixel.
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetClipRect(0, 0, 800, 600);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xFF000000, 1.0f);
    map->Draw(RYN_BACK_BUFFER);
    RynLockInfo info{};
    ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info) && info.pixels);
    const uint32_t centre = info.pixels[size_t(mark.top + 1) * (info.pitch / 4) + size_t(mark.left + 1)];
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    EXPECT_EQ(centre & 0xFFFFFF, s->nameColour & 0xFFFFFF);

    // The ship changes hands: its square is redrawn in the new colour.
    map->ClearDirty();
    record->owner = 1;
    record->changeMarks |= 0x400;
    s->Update();
    record->changeMarks = 0;
    EXPECT_TRUE(DirtyCovers(*map, mark));
    // It sails on: the square where it was and where it is now.
    map->ClearDirty();
    int32_t fx, fy;
    view->TileToScreen(view->GetScrollCol() + 16, view->GetScrollRow() + 20, fx, fy);
    s->MoveTo(fx, fy, 96, 0);
    RECT moved;
    map->GetMarkerRect(*s, moved);
    EXPECT_NE(moved.left * 1000 + moved.top, mark.left * 1000 + mark.top);
    EXPECT_TRUE(DirtyCovers(*map, mark));
    EXPECT_TRUE(DirtyCovers(*map, moved));
    // A selected ship's square blinks: redrawn as the grey steps on.
    s->selection = 1;
    map->ClearDirty();
    const uint8_t grey = map->BlinkGrey();
    g_FrameClock.frameTime += 1000;
    map->Update();
    EXPECT_NE(map->BlinkGrey(), grey);
    EXPECT_TRUE(DirtyCovers(*map, moved));
    // Hidden, the map takes no marks.
    map->SetVisible(false);
    map->ClearDirty();
    s->MoveTo(x, y, 96, 0);
    RECT d;
    map->GetDirtyRect(d);
    EXPECT_TRUE(IsRectEmpty(d));
    view->Creatures().Remove(static_cast<uint16_t>(s->index));
    g_Session.localMerchantIndex = keep;
}

} // namespace

namespace {

// A click on an own ship's name label finds that ship, and so does a click inside the picture
// where it is drawn; beside them there is none.
TEST_F(TownSceneTest, AShipIsFoundByItsNameLabelAndWhereItIsDrawn) {
    uint16_t index = 0;
    CShip* record = ShipForTheHarbour(index);
    ASSERT_NE(record, nullptr);
    std::memcpy(record->name, "Grey Star", 9);
    const uint16_t keep = g_Session.localMerchantIndex;
    g_Session.localMerchantIndex = 0;
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 8, view->GetScrollRow() + 12, x, y);
    auto* s = dynamic_cast<CIsoShip*>(view->SpawnCreature(x << 16, y << 16, 13, index | 2u << 16, 96));
    ASSERT_NE(s, nullptr);
    const RECT label = s->NameLabelRect();
    ASSERT_LT(label.left, label.right);
    struct Case {
        int32_t x, y;
        bool found;
    };
    const Case cases[] = {{(label.left + label.right) / 2, (label.top + label.bottom) / 2, true},
                          {label.left - 40, label.top - 40, false}};
    for (const Case& c : cases)
        EXPECT_EQ(view->ShipLabelledAt(c.x, c.y) == s, c.found) << c.x << "," << c.y;
    RECT drawn;
    s->GetSpriteRect(drawn);
    ASSERT_LT(drawn.left, drawn.right);
    EXPECT_EQ(view->ShipDrawnAt((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2), s);
    EXPECT_EQ(view->ShipDrawnAt(drawn.right + 50, drawn.bottom + 50), nullptr);
    g_Session.localMerchantIndex = keep;
}

} // namespace
