// One game year of a full world: 40 towns and 64 merchants with a kontor each, advanced by
// the clock tick by tick as the session's clock commands do.
#include <benchmark/benchmark.h>

#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kTowns = 40;
constexpr uint32_t kMerchants = 64;
// The benchmark's clock targets count up from this tick, so it is both the world's reset time and
// the base of the measured year.
constexpr uint32_t kStartTick = 1300u * TICKS_PER_YEAR;

// Rebuilds the whole world from resets of the three globals, so each iteration plays the same
// year. False means a town, merchant or kontor could not be made.
bool BuildWorld() {
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_World.Reset(kStartTick);
    g_World.startedWithDate = 0;
    if (!g_World.CreateTowns(kTowns)) return false;
    for (uint32_t t = 0; t < kTowns; ++t) {
        CTown& town = g_World.towns[t];
        // Rich citizens vary by town, from 300 in town 0 to 573 in town 39. The classes are
        // written directly, so RecountPopulation has to follow them.
        town.classes[CLASS_RICH] = 300 + 7 * static_cast<int32_t>(t);
        town.classes[CLASS_WEALTHY] = 900;
        town.classes[CLASS_POOR] = 2500;
        town.classes[CLASS_BEGGARS] = 200;
        town.RecountPopulation();
        town.taxRate = 10;
        town.tradeTax = 5;
        town.buildingFlags |= TB_MARKET_OPEN;
        for (int32_t g = 0; g < kGoodCount; ++g)
            town.goods.stock[g] = 40000 + 1000 * g;
        town.ComputeThresholds(true);
        for (uint32_t u = 0; u < kTowns; ++u)
            g_World.distances[t * kTowns + u] = static_cast<uint8_t>(t > u ? t - u : u - t);
    }
    for (uint32_t m = 0; m < kMerchants; ++m) {
        // Homes wrap round: merchants 0 to 39 take one town each, 40 to 63 share towns 0 to 23.
        uint8_t home = static_cast<uint8_t>(m % kTowns);
        // The returned index must equal m, because the kontor below is requested by m.
        if (g_World.AddMerchant(home, m == 0 ? 0 : 1, 100, 100) != m) return false;
        CKontor* kontor = g_World.GetOrCreateKontor(m, home, true);
        if (!kontor) return false;
        kontor->tenants[2] = 100;
        kontor->guards = 1;
    }
    return true;
}

void BM_WorldYear(benchmark::State& state) {
    uint64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!BuildWorld()) {
            state.SkipWithError("world set-up failed");
            return;
        }
        // Room for 65536 messages is reserved while timing is paused, so growing the queue up to
        // that size costs no measured time.
        g_MessageQueue.posted.reserve(1 << 16);
        state.ResumeTiming();
        // One clock command per 64 ticks, as a session at top speed issues them.
        for (uint32_t target = kStartTick + 64; target <= kStartTick + TICKS_PER_YEAR; target += 64)
            g_World.AdvanceToTick(target, 0);
        ticks += TICKS_PER_YEAR;
        benchmark::DoNotOptimize(g_World.merchants[0].cash);
    }
    state.counters["ticks_per_second"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldYear)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
