// The shipyard and the repair dock in the town view stand as the town's water lies: with the sea
// beyond the up-left edge of the home town's square they show their first look, on the plan
// mirrored across the screen (its sea beyond the up-right edge) their turned look at the mirrored
// sites, covering their turned footprints, and a click on the turned shipyard opens the shipyard.
// Dummy video driver, the real graphics module and data archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <stb_image_write.h>

#include "2DLib/DoubleClick.h"
#include "commands/ByteStream.h"
#include "2DLib/ScreenTestSupport.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "support/ShownTown.h"
#include "support/TownArtFiles.h"
#include "world/PlotGeometry.h"
#include "world/PlotMapTestSupport.h"
#include "world/PlotYards.h"

namespace {

constexpr uint32_t kShipyardLook = 1, kRepairDockLook = 27;

class TownYardTest : public ShownTownTest {
protected:
    void SetUp() override {}

    // The home town with both yards standing, its sea beyond the up-right edge of its square or
    // beyond the up-left one: on its own plan or on the plan's mirror image, as it needs.
    void ShowTown(bool waterUpRight) {
        SetUpShownWorld();
        CTown& town = g_World.towns[0];
        town.buildingFlags |= 0x80 | TB_SHIPYARD_DONE;
        if (PlanWaterLiesUpRight(town.plotMap) != waterUpRight)
            town.plotMap = TransposedPlotMap(town.plotMap);
        ASSERT_NO_FATAL_FAILURE(OpenView(600));
        view->CDrawable::SetVisible(true);
        view->EnterTown(0, true, false, true, false);
    }

    // The view object whose anchor is the plot cell, or null.
    const CIsoObject* ObjectAt(PlotSite site, int32_t& c, int32_t& r) {
        c = site.x + view->GetOriginCol();
        r = site.y + view->GetOriginRow();
        const IsoCell* cell = view->Cell(1, c, r);
        return cell && cell->let ? view->GetObject(cell->let) : nullptr;
    }

    // The view cells whose object's anchor is (c, r).
    std::set<std::pair<int32_t, int32_t>> CellsOf(int32_t c, int32_t r) {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int32_t y = 0; y < view->GetRows(); ++y)
            for (int32_t x = 0; x < view->GetCols(); ++x) {
                const IsoCell* cell = view->Cell(1, x, y);
                if (!cell || !cell->let) continue;
                int32_t ac = x, ar = y;
                view->GetBuildingAnchor(ac, ar, 1);
                if (ac == c && ar == r) out.insert({x, y});
            }
        return out;
    }

    // The view cells of a block of `right` up-right by `left` up-left plot cells from the site.
    std::set<std::pair<int32_t, int32_t>> Footprint(PlotSite site, int32_t right, int32_t left) {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int32_t k = 0; k < left; ++k)
            for (int32_t j = 0; j < right; ++j) {
                const PlotCell p = PlotStep(site.x, site.y, j, k);
                out.insert({p.x + view->GetOriginCol(), p.y + view->GetOriginRow()});
            }
        return out;
    }
};

struct YardCase {
    const char* what;
    bool waterUpRight;
    uint8_t look;
    int32_t right, left;
};

void PrintTo(const YardCase& c, std::ostream* os) {
    *os << c.what;
}

class TownYardLookTest : public TownYardTest, public ::testing::WithParamInterface<YardCase> {};

TEST_P(TownYardLookTest, TheYardsStandAsTheTownsWaterLies) {
    const YardCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowTown(c.waterUpRight));
    const CPlotMap& plot = g_World.towns[0].plotMap;
    for (uint32_t kind : {kShipyardLook, kRepairDockLook}) {
        SCOPED_TRACE(kind);
        const PlotSite site = kind == kShipyardLook ? plot.shipyardSite : plot.repairDockSite;
        int32_t ac = 0, ar = 0;
        const CIsoObject* o = ObjectAt(site, ac, ar);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->GetTypeCode(), kind);
        EXPECT_EQ(GetLookIndex(o), c.look);
        EXPECT_EQ(CellsOf(ac, ar), Footprint(site, c.right, c.left));
        // The build cursor's preview of the yard, looked up by the town's orientation, shows the
        // same look.
        const uint16_t preview =
            view->FindLetIndex(kind, static_cast<int32_t>(uint32_t{YardOrientation(plot)} << 16), 1);
        ASSERT_NE(preview, 0);
        EXPECT_EQ(GetLookIndex(view->GetObject(preview)), c.look);
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, TownYardLookTest,
                         ::testing::Values(YardCase{"SeaUpLeft", false, 0, 6, 4},
                                           YardCase{"SeaUpRight", true, 1, 4, 6}),
                         [](const ::testing::TestParamInfo<YardCase>& i) {
                             return std::string(i.param.what);
                         });

TEST_F(TownYardTest, AClickOnTheTurnedShipyardOpensTheShipyard) {
    ASSERT_NO_FATAL_FAILURE(ShowTown(true));
    const PlotSite site = g_World.towns[0].plotMap.shipyardSite;
    int32_t ac = 0, ar = 0;
    ASSERT_TRUE(ObjectAt(site, ac, ar));
    view->CenterOnTile(ac, ar);
    if (const char* out = std::getenv("TOWNVIEW_YARD_PICTURE")) {
        // The turned yards as drawn, for a look at them.
        ryn_SetClipRect(0, 0, 800, 600);
        view->Draw(RYN_BACK_BUFFER);
        RynLockInfo info{};
        ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info));
        std::vector<uint8_t> rgba;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) {
                const uint32_t p = info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x];
                rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
            }
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        stbi_write_png(out, 800, 600, 4, rgba.data(), 800 * 4);
    }
    // A pixel the view picks as the shipyard, searched over the view.
    int32_t x = -1, y = -1;
    for (int32_t py = view->GetY(); py < view->GetY() + view->GetHeight() && x < 0; py += 2)
        for (int32_t px = view->GetX(); px < view->GetX() + view->GetWidth() && x < 0; px += 2) {
            int32_t c = 0, r = 0;
            if (view->PickBuilding(px, py, c, r) != 1 || view->PickCreature(px, py)) continue;
            view->GetBuildingAnchor(c, r, 1);
            if (c == ac && r == ar) x = px, y = py;
        }
    ASSERT_GE(x, 0) << "no pixel of the shipyard in view";
    CSideMenu_Shipyard menu;
    g_pSideMenu_Shipyard = &menu;
    g_MousePos = g_LastPressPos = POINT{x, y};
    NoteButtonPress(100000);
    view->OnMouseEvent(g_MousePos, kMouseLeftDown);
    view->OnMouseEvent(g_MousePos, kMouseLeftUp);
    EXPECT_TRUE(CMenuBase::GetCurrent() == &menu || CMenuBase::GetRequested() == &menu);
    ResetMenuBase();
    g_pSideMenu_Shipyard = nullptr;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every town map lays land under its plan's yards, as they stand there, and water just beyond
// their far side, where their slips run down: a ship's way to its berth never crosses a yard.
TEST(TownYardMapTest, EveryTownMapHasLandUnderItsYardsAndWaterBeyondThem) {
    const std::set<uint16_t> water = WaterTileIndices();
    ASSERT_FALSE(water.empty());
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> planBytes =
            ReadFile(std::string(KORVADINE_DATA_DIR) + "/iso/towns/stadtplatz" + (n < 10 ? "0" : "") +
                     std::to_string(n) + ".tow");
        ByteReader in(planBytes.data(), planBytes.size());
        CPlotMap plan;
        ASSERT_TRUE(plan.Load(in, 133));
        const std::vector<uint8_t> mapBytes = ReadArt("iso/towns/" + std::to_string(n) + ".twn");
        TownMapFile map;
        ASSERT_TRUE(ParseTownMap(mapBytes.data(), mapBytes.size(), map));
        const bool turned = YardOrientation(plan) == kYardTurned;
        const int32_t right = turned ? 4 : 6, left = turned ? 6 : 4;
        auto isWater = [&](PlotCell p) {
            const int32_t c = p.x + map.originCol, r = p.y + map.originRow;
            if (c < 0 || r < 0 || c >= map.cols || r >= map.rows) return true;
            return water.count(map.ground[static_cast<size_t>(r) * map.cols + c].let) != 0;
        };
        for (const PlotSite site : {plan.shipyardSite, plan.repairDockSite}) {
            for (int32_t k = 0; k < left; ++k)
                for (int32_t j = 0; j < right; ++j)
                    EXPECT_FALSE(isWater(PlotStep(site.x, site.y, j, k))) << j << "," << k;
            // The row beyond the far side: up-left of a plain yard, up-right of a turned one.
            for (int32_t i = 0; i < (turned ? left : right); ++i)
                EXPECT_TRUE(
                    isWater(turned ? PlotStep(site.x, site.y, right, i) : PlotStep(site.x, site.y, i, left)))
                    << "beyond, " << i;
        }
    }
}

} // namespace
