// Every town of the standard map stands on its own plan: set up as a new game sets it up, the
// towns' church, town hall and market hall stand in places of their own, so a player knows which
// town he is in from the first frame of its view.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "support/PreparedWorld.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

using namespace program_test;

constexpr uint8_t kChurch = 31, kTownHall = 32, kMarketHall = 35;

// The plot cell of the town's first building of that type, or (-1, -1).
std::array<int32_t, 2> SiteOf(const CTown& t, uint8_t type) {
    for (uint32_t e = t.townBuildingsHead, steps = 0; e < t.buildingCount && steps < t.buildingCount;
         e = t.buildings[e].next, ++steps)
        if (t.buildings[e].type == type) return {t.buildings[e].x, t.buildings[e].y};
    return {-1, -1};
}

std::string Where(const std::array<int32_t, 2>& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ")";
}

class TownPlanSitesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.Start(1, 1, 1300)); }
    // The town of the chart's record `letter` (0 Luebeck, 8 Kolberg), or null.
    static const CTown* TownOfLetter(uint8_t letter) {
        for (uint32_t t = 0; t < g_World.townCount; ++t)
            if (g_World.towns[t].letter == letter) return &g_World.towns[t];
        return nullptr;
    }
    PreparedWorld world;
};

TEST_F(TownPlanSitesTest, LuebeckAndKolbergHaveTheirChurchTownHallAndMarketHallInOtherPlaces) {
    const CTown* luebeck = TownOfLetter(0);
    const CTown* kolberg = TownOfLetter(8);
    ASSERT_NE(luebeck, nullptr);
    ASSERT_NE(kolberg, nullptr);
    for (uint8_t type : {kChurch, kTownHall, kMarketHall}) {
        const auto a = SiteOf(*luebeck, type), b = SiteOf(*kolberg, type);
        ASSERT_GE(a[0], 0) << "Luebeck has no building of type " << int(type);
        ASSERT_GE(b[0], 0) << "Kolberg has no building of type " << int(type);
        EXPECT_NE(a, b) << "type " << int(type) << " stands at " << Where(a) << " in both towns";
    }
}

TEST_F(TownPlanSitesTest, NoTwoPlansOfTheMapPutChurchTownHallAndMarketHallInTheSamePlaces) {
    // Towns that share a plan number share their plan; every other pair differs.
    std::map<std::array<int32_t, 6>, uint32_t> planOfSites;
    for (uint32_t t = 0; t < g_World.townCount; ++t) {
        const CTown& town = g_World.towns[t];
        const auto c = SiteOf(town, kChurch), h = SiteOf(town, kTownHall), m = SiteOf(town, kMarketHall);
        if (c[0] < 0 || h[0] < 0 || m[0] < 0) continue; // a small town without all three
        const std::array<int32_t, 6> sites{c[0], c[1], h[0], h[1], m[0], m[1]};
        const auto [at, fresh] = planOfSites.emplace(sites, town.region);
        EXPECT_TRUE(fresh || at->second == town.region)
            << "town " << t << " (plan " << int(town.region) << ") has the church at " << Where(c)
            << ", the town hall at " << Where(h) << " and the market hall at " << Where(m) << " as plan "
            << at->second;
    }
}

} // namespace
