#pragma once
// The scenes of the in-game benchmarks: the ten-year town of the tests' support, and what a
// benchmark reports of it.
#include <benchmark/benchmark.h>

#include "support/TenYearTown.h"

namespace bench_scene {

using namespace ten_year_town;

inline void Count(benchmark::State& state, const TownScene& scene) {
    state.counters["town"] = scene.town;
    state.counters["inhabitants"] = g_World.towns[scene.town].population;
}

} // namespace bench_scene
