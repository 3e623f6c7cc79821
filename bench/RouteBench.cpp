// Sea routes between every pair of the 40 towns on the project's own chart, found afresh
// (no town-pair shortcut), and the whole town-pair table with the cruising points. Reads the
// data folder named by KORVADINE_DATA_DIR, else ./data.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "2DLib/IniCache.h"
#include "fleet/SeaNavigation.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

// Loads the sea chart once for both benchmarks, which then time single route searches and the
// building of the full table. The first result is remembered, failure included, so a second call
// does not try again. The working folder is moved to the data folder while the tables load, so
// that relative paths resolve there, and then put back. The town count and letters in g_World are
// filled here too, before either benchmark uses g_SeaNavigation.
bool LoadChart() {
    static bool tried = false, ok = false;
    if (tried) return ok;
    tried = true;
    const char* dir = std::getenv("KORVADINE_DATA_DIR");
    std::error_code ec;
    const std::filesystem::path previous = std::filesystem::current_path(ec);
    std::filesystem::current_path(dir ? dir : "data", ec);
    if (ec) return false;
    g_IniCache.Clear();
    ok = CreateSeaNavigation()->Load() && LoadTownMapInfoTable();
    g_IniCache.Clear();
    std::filesystem::current_path(previous, ec);
    g_World.townCount = TOWN_SLOTS;
    // Slot and letter are made equal, so Anchor can index townMapInfoTable by slot.
    for (uint32_t t = 0; t < TOWN_SLOTS; ++t)
        g_World.townLetters[t] = uint8_t(t);
    return ok;
}

RoutePoint Anchor(uint32_t slot) {
    return {int16_t(townMapInfoTable[slot].approachX), int16_t(townMapInfoTable[slot].approachY)};
}

void BM_RouteBetweenTowns(benchmark::State& state) {
    if (!LoadChart()) {
        state.SkipWithError("chart data not found (set KORVADINE_DATA_DIR)");
        return;
    }
    // Runs on over all rounds, because the inverted rate divides the total time by it: 1,560
    // routes in 0.78 s come to 0.0005 s each.
    uint32_t routes = 0;
    for (auto _ : state) {
        for (uint32_t a = 0; a < TOWN_SLOTS; ++a)
            for (uint32_t b = 0; b < TOWN_SLOTS; ++b) {
                // Both directions of a pair are searched, so 40 towns give 40 * 39 = 1,560 routes
                // a round.
                if (a == b) continue;
                const RoutePoint ends[2] = {Anchor(a), Anchor(b)};
                SeaRoute* route = nullptr;
                g_SeaNavigation->ComputeRoute(ends, 2, route);
                benchmark::DoNotOptimize(route);
                // The loop owns the route it is handed; the pointer starts as null, so the delete
                // is harmless if none was set.
                delete route;
                ++routes;
            }
    }
    // Reported per route.
    state.counters["us_per_route"] =
        benchmark::Counter(double(routes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.SetItemsProcessed(routes);
}
BENCHMARK(BM_RouteBetweenTowns)->Unit(benchmark::kMillisecond);

void BM_BuildTownRoutes(benchmark::State& state) {
    if (!LoadChart()) {
        state.SkipWithError("chart data not found (set KORVADINE_DATA_DIR)");
        return;
    }
    for (auto _ : state)
        g_SeaNavigation->BuildTownRoutes();
}
BENCHMARK(BM_BuildTownRoutes)->Unit(benchmark::kMillisecond);

} // namespace
