// What the program holds in memory in the town view beside what it holds in its main menu, and
// whether that stays flat over a year of play there. Each place is measured in a child process
// of its own (korvadine_memory_probe, built beside the benchmark), three times, and the median
// of the three kept: resident memory, in MB. With a display (run under xvfb-run) the menu and
// the hub are shown in windows, as the program shows them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "Library.h"

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    bool ok = false;
    std::map<std::string, long> figures; // name -> kB
    std::vector<long> days;              // the year's resident memory at each day's end, kB
};

// Runs the probe for `place` in `folder`; a run that fails or outlasts a quarter of an hour
// is not ok.
ProbeRun RunProbe(const std::string& place, const fs::path& folder) {
    ProbeRun run;
    const std::string command = "cd '" + folder.string() + "' && exec timeout 900 '" +
                                plat::ExecutableFolder() + "/korvadine_memory_probe' " + place +
                                " 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return run;
    char name[64];
    long a = 0, b = 0;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        if (std::sscanf(line, "day %ld %ld", &a, &b) == 2)
            run.days.push_back(b);
        else if (std::sscanf(line, "%63s %ld", name, &a) == 2)
            run.figures[name] = a;
    }
    run.ok = ::pclose(out) == 0;
    return run;
}

double MedianMB(std::vector<long> kb) {
    if (kb.empty()) return 0;
    std::nth_element(kb.begin(), kb.begin() + kb.size() / 2, kb.end());
    return double(kb[kb.size() / 2]) / 1024.0;
}

// The main menu, then the town view of the loaded ten-year game and of a new game, and each
// town view's ratio to the main menu.
void BM_TownViewMemoryBesideMainMenu(benchmark::State& state) {
    const fs::path folder = MakeGameFolder("memory");
    std::vector<long> menu, ten, tenFirst, fresh;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const ProbeRun m = RunProbe("menu", folder), t = RunProbe("town-ten", folder),
                           n = RunProbe("town-new", folder);
            if (!m.ok || !t.ok || !n.ok) {
                state.SkipWithError("a child process did not reach its place");
                break;
            }
            menu.push_back(m.figures.at("main_menu"));
            ten.push_back(t.figures.at("town_view"));
            tenFirst.push_back(t.figures.at("first_frame"));
            fresh.push_back(n.figures.at("town_view"));
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (menu.empty()) return;
    const double menuMB = MedianMB(menu), tenMB = MedianMB(ten), newMB = MedianMB(fresh);
    state.counters["main_menu_MB"] = menuMB;
    state.counters["town_ten_years_MB"] = tenMB;
    state.counters["town_ten_years_first_frame_MB"] = MedianMB(tenFirst);
    state.counters["town_new_game_MB"] = newMB;
    state.counters["ten_years_to_menu"] = tenMB / menuMB;
    state.counters["new_game_to_menu"] = newMB / menuMB;
}
BENCHMARK(BM_TownViewMemoryBesideMainMenu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A year of the ten-year game played at the top speed in the town view (other towns and the
// chart now and then): resident memory at its start, its highest, at the year's end, and the
// largest rise from one day to the next, beside the main menu's.
void BM_TownViewMemoryOverAYear(benchmark::State& state) {
    const fs::path folder = MakeGameFolder("memory_year");
    ProbeRun year;
    long menu = 0;
    for (auto _ : state) {
        const ProbeRun m = RunProbe("menu", folder);
        year = RunProbe("year", folder);
        if (!m.ok || !year.ok || year.days.empty()) {
            state.SkipWithError("the year was not played through");
            break;
        }
        menu = m.figures.at("main_menu");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!year.ok || year.days.empty()) return;
    long rise = 0;
    size_t riseDay = 0;
    for (size_t d = 1; d < year.days.size(); ++d)
        if (year.days[d] - year.days[d - 1] > rise) {
            rise = year.days[d] - year.days[d - 1];
            riseDay = d + 1;
        }
    const long start = year.figures["town_view"];
    const long highest = *std::max_element(year.days.begin(), year.days.end());
    state.counters["main_menu_MB"] = double(menu) / 1024.0;
    state.counters["start_MB"] = double(start) / 1024.0;
    state.counters["highest_MB"] = double(highest) / 1024.0;
    state.counters["end_MB"] = double(year.days.back()) / 1024.0;
    state.counters["largest_day_rise_MB"] = double(rise) / 1024.0;
    state.counters["largest_rise_day"] = double(riseDay);
    state.counters["highest_to_menu"] = double(highest) / double(menu);
    state.counters["heap_in_use_MB"] = double(year.figures["heap_in_use"]) / 1024.0;
}
BENCHMARK(BM_TownViewMemoryOverAYear)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
