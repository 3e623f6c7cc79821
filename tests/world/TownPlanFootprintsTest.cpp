// The data set's town plans keep a site for each public building that its own footprint fills
// exactly, on every plan: also on those laid out the other way round, whose coast lies on the
// other side and whose sites had to be turned to keep their buildings' footprints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "world/PlotGeometry.h"
#include "world/PlotMap.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kBuiltCode = 11, kSiteMarginCode = 30;

bool LoadPlan(unsigned n, CPlotMap& map) {
    char name[32];
    std::snprintf(name, sizeof name, "stadtplatz%.2u.tow", n);
    std::ifstream f(fs::path(KORVADINE_DATA_DIR) / "iso" / "towns" / name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ByteReader in(bytes.data(), bytes.size());
    return !bytes.empty() && map.Load(in, 133);
}

uint8_t CodeAt(const CPlotMap& map, int32_t x, int32_t y) {
    return map.cells[static_cast<size_t>(map.CellIndex(x, y))];
}

// Whether the footprint of `type` from (x, y) lies wholly on the site: the anchor and the
// reserved cells around it, none of them free ground.
::testing::AssertionResult FootprintOnSite(const CPlotMap& map, int32_t x, int32_t y, uint32_t type,
                                           uint8_t reserved) {
    const PlotFootprint f = GetPlotFootprint(GetTypeFootprintClass(type, 0));
    for (int32_t r = 0; r < f.rows; ++r)
        for (int32_t c = 0; c < f.cols; ++c) {
            const PlotCell p = PlotStep(x, y, c, r);
            if (!map.IsInGrid(p.x, p.y))
                return ::testing::AssertionFailure()
                       << "cell " << c << " right, " << r << " left is off the grid";
            const uint8_t code = CodeAt(map, p.x, p.y);
            if ((code & kPlotFree) || ((c || r) && (code & 0x3F) != reserved))
                return ::testing::AssertionFailure() << "cell " << c << " right, " << r << " left of (" << x
                                                     << ", " << y << ") holds " << int(code);
        }
    return ::testing::AssertionSuccess();
}

TEST(TownPlanFootprintsTest, EveryPublicBuildingsFootprintFillsItsSiteOnEveryPlan) {
    const struct {
        const char* what;
        uint8_t code;
        uint32_t type;
        uint8_t reserved;
    } sites[] = {
        {"church", 25, 31, kBuiltCode},       {"town hall", 27, 32, kBuiltCode},
        {"market hall", 22, 35, kBuiltCode},  {"guild hall", 26, 34, kBuiltCode},
        {"tavern", 23, 36, kBuiltCode},       {"lender", 21, 37, kBuiltCode},
        {"armoury", 20, 33, kBuiltCode},      {"weaponsmith", 29, 3, kBuiltCode},
        {"trade office", 24, 39, kBuiltCode}, {"fisherman", 14, 5, kSiteMarginCode},
    };
    for (unsigned n = 0; n < 20; ++n) {
        SCOPED_TRACE("plan " + std::to_string(n));
        CPlotMap map;
        ASSERT_TRUE(LoadPlan(n, map));
        for (const auto& s : sites) {
            SCOPED_TRACE(s.what);
            bool found = false;
            for (int32_t x = 0; x < map.width; ++x)
                for (int32_t y = 0; y < map.height; ++y) {
                    const uint8_t code = CodeAt(map, x, y);
                    if ((code & kPlotFree) || (code & 0x3F) != s.code) continue;
                    found = true;
                    EXPECT_TRUE(FootprintOnSite(map, x, y, s.type, s.reserved));
                }
            EXPECT_TRUE(found) << "the plan has no site";
        }
        // The kontors' sites, given by the plan's own table.
        for (const PlotSite& k : {map.kontorSite, map.otherKontorSite}) {
            SCOPED_TRACE("kontor at " + std::to_string(k.x) + ", " + std::to_string(k.y));
            ASSERT_TRUE(map.IsInGrid(k.x, k.y));
            EXPECT_TRUE(FootprintOnSite(map, k.x, k.y, 0, kBuiltCode));
            EXPECT_EQ(CodeAt(map, k.x, k.y) & 0x3F, kBuiltCode);
        }
    }
}

} // namespace
