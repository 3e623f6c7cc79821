// The game a player plays: a new game on the standard map with the new-game defaults (24 towns,
// their merchants and ships), run headless for a year; the save and load of that game; the
// town-pair routes of the standard map; and the compressor on that save's images, each beside
// zlib's fastest level where zlib does the same work. Every benchmark sets up its own state.
// Reads the data folder named by KORVADINE_DATA_DIR (the source tree's data folder by default).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "2DLib/CurrentArchive.h"
#include "DeflateReference.h"
#include "Archiver.h"
#include "commands/ByteStream.h"
#include "commands/Compressor.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StandardGame.h"
#include "commands/StatHistory.h"
#include "seabattle/BattleTable.h"
#include "support/BattleClock.h"
#include "world/Merchant.h"

namespace {

const char* DataFolder() {
    const char* dir = std::getenv("KORVADINE_DATA_DIR");
    return dir ? dir : KORVADINE_DATA_DIR;
}

constexpr uint32_t kSeed = 31;
constexpr uint32_t kYearDays = 365;

// The standard game's data read and a new game handed over to the player.
bool NewStandardGame(CMapDefinition& map) {
    return LoadStandardGameData(map) && StartStandardGame(map, kSeed);
}

// CPU time of the calling thread.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<uint8_t> GameImage() {
    ByteWriter out;
    out.Data().reserve(GetGameStateSize());
    WriteGameState(out, ClockSpeeds{});
    return out.Data();
}

std::vector<uint8_t> StatImage() {
    ByteWriter out;
    g_StatHistory.Save(out);
    return out.Data();
}

// The game and its statistics read from their images into the running program.
bool ReadImages(const std::vector<uint8_t>& game, const std::vector<uint8_t>& stats) {
    ClockSpeeds speeds;
    if (!ReadGameState(game.data(), game.size(), false, speeds)) return false;
    ByteReader statReader(stats.data(), stats.size());
    return g_StatHistory.Load(statReader);
}

// The two images of the game saved after its first year, made once by whichever benchmark
// needs them first.
struct YearOldSave {
    std::vector<uint8_t> game;
    std::vector<uint8_t> stats;
    bool ok = false;
};
const YearOldSave& YearOldGame() {
    static const YearOldSave save = [] {
        YearOldSave s;
        ScopedWorkingFolder folder(DataFolder());
        CMapDefinition map;
        if (folder.ok && NewStandardGame(map)) {
            for (uint32_t d = 0; d < kYearDays; ++d)
                RunStandardDay();
            s.game = GameImage();
            s.stats = StatImage();
            s.ok = true;
        }
        ReleaseStandardGame();
        return s;
    }();
    return save;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> packed(image.size() + 4);
    CCompressor c;
    packed.resize(c.Pack(image.data(), packed.data(), uint32_t(image.size())));
    return packed;
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed) {
    const int32_t size = CCompressor::UnpackedSize(packed.data(), uint32_t(packed.size()));
    std::vector<uint8_t> image(size_t(std::max(size, 0)));
    CCompressor c;
    c.Unpack(packed.data(), uint32_t(packed.size()), image.data(), uint32_t(image.size()));
    return image;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& image) {
    uLongf size = compressBound(uLong(image.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, image.data(), uLong(image.size()), 1);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& deflated, size_t size) {
    std::vector<uint8_t> out(size);
    uLongf n = uLongf(size);
    uncompress(out.data(), &n, deflated.data(), uLong(deflated.size()));
    return out;
}

// One game year headless, tick by tick, with what the computer merchants post executed at each
// day's end; ticks per second, the multiple of real time and the slowest tick, and the year's
// CPU time beside a zlib level-1 deflate of the fixed 4 MiB buffer timed in the same run.
void BM_StandardGameYear(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    using Clock = std::chrono::steady_clock;
    uint64_t ticks = 0;
    double seconds = 0, worst = 0, cpu = 0;
    size_t events = 0, years = 0;
    std::vector<double> tickTimes;
    tickTimes.reserve(size_t(kYearDays) * TICKS_PER_DAY);
    for (auto _ : state) {
        state.PauseTiming();
        if (!folder.ok || !NewStandardGame(map)) {
            state.SkipWithError("the standard game did not start");
            break;
        }
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        const double cpuStart = ThreadCpuSeconds();
        for (uint32_t d = 0; d < kYearDays; ++d)
            RunStandardDay([&](uint32_t end) {
                while (g_World.tick < end) {
                    const Clock::time_point t0 = Clock::now();
                    g_World.AdvanceToTick(g_World.tick + 1, 0);
                    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
                    tickTimes.push_back(t);
                    worst = std::max(worst, t);
                }
            });
        cpu += ThreadCpuSeconds() - cpuStart;
        ++years;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        ticks += uint64_t(kYearDays) * TICKS_PER_DAY;
        events = g_EventQueue.CountActive();
        benchmark::DoNotOptimize(g_World.merchants[0].cash);
    }
    ReleaseStandardGame();
    if (ticks == 0) return;
    std::nth_element(tickTimes.begin(), tickTimes.begin() + tickTimes.size() / 2, tickTimes.end());
    state.counters["ticks_per_s"] = double(ticks) / seconds;
    // A tick lasts 234 ms of real time at the normal clock speed.
    state.counters["x_real_time"] = double(ticks) * 0.234 / seconds;
    state.counters["median_tick_us"] = tickTimes[tickTimes.size() / 2] * 1e6;
    state.counters["worst_tick_ms"] = worst * 1e3;
    // The scheduled events a new event is sorted in among, at the year's end.
    state.counters["events"] = double(events);
    const double reference = DeflateReferenceCpuSeconds();
    state.counters["year_cpu_ms"] = cpu / double(years) * 1e3;
    state.counters["zlib1_4MiB_cpu_ms"] = reference * 1e3;
    if (reference > 0) state.counters["x_zlib1"] = cpu / double(years) / reference;
}
BENCHMARK(BM_StandardGameYear)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same year as the program plays it at top speed: frame by frame, 20 ms of play each, the
// session's lockstep driving the clock and running what is posted, the autosave off (0) or on
// every fifteen minutes of play (1: packed and written beside the game, as the program does;
// 2: packed and written in the frame, as before), written into a folder of the benchmark's own.
// The slowest frame beside the median one; an autosave's frame is among them. Each also in CPU
// time of the frame's thread (the writer's own thread not counted), which a shared machine
// disturbs less than the clock on the wall.
void BM_StandardGameYearFrames(benchmark::State& state) {
    namespace fs = std::filesystem;
    const bool autosave = state.range(0) != 0;
    g_Session.autosaveInBackground = state.range(0) == 2 ? 0 : 1;
    // The data folder's entries linked into a folder of its own, where the saves go.
    const fs::path play = fs::temp_directory_path() / ("korvadine_year_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(play, ec);
    fs::create_directories(play, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(DataFolder(), ec))
        fs::create_symlink(e.path(), play / e.path().filename(), ec);
    ScopedWorkingFolder folder(play);
    CMapDefinition map;
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kFrameMs = 20;
    double worst = 0, worstCpu = 0;
    std::vector<double> frameTimes, frameCpuTimes;
    uint32_t saves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!folder.ok || !NewStandardGame(map)) {
            state.SkipWithError("the standard game did not start");
            break;
        }
        fs::remove_all(play / "Save", ec);
        uint32_t now = 1000;
        g_Session.SetAutosaveInterval(autosave ? 4 : 0);
        g_Session.MarkRunning(now);
        g_Session.lastClockTime = now;
        g_Session.timeMode = TIME_FLOW_FAST;
        g_Session.clockRunning = 1;
        const uint32_t end = g_World.tick + kYearDays * TICKS_PER_DAY;
        uint32_t nextSave = g_Session.nextAutosaveTime;
        state.ResumeTiming();
        while (g_World.tick < end) {
            now += kFrameMs;
            const double c0 = ThreadCpuSeconds();
            const Clock::time_point t0 = Clock::now();
            g_Session.RunLockstep(now);
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            const double c = ThreadCpuSeconds() - c0;
            frameTimes.push_back(t);
            frameCpuTimes.push_back(c);
            worst = std::max(worst, t);
            worstCpu = std::max(worstCpu, c);
            if (g_Session.nextAutosaveTime != nextSave) {
                saves += nextSave < now;
                nextSave = g_Session.nextAutosaveTime;
            }
        }
        benchmark::DoNotOptimize(g_World.merchants[0].cash);
        // The last save written out before its folder goes.
        g_Session.FinishSaves();
    }
    ReleaseStandardGame();
    g_Session.autosaveInBackground = 1;
    fs::remove_all(play, ec);
    if (frameTimes.empty()) return;
    std::nth_element(frameTimes.begin(), frameTimes.begin() + frameTimes.size() / 2, frameTimes.end());
    std::nth_element(frameCpuTimes.begin(), frameCpuTimes.begin() + frameCpuTimes.size() / 2,
                     frameCpuTimes.end());
    state.counters["median_frame_us"] = frameTimes[frameTimes.size() / 2] * 1e6;
    state.counters["worst_frame_ms"] = worst * 1e3;
    state.counters["median_frame_cpu_us"] = frameCpuTimes[frameCpuTimes.size() / 2] * 1e6;
    state.counters["worst_frame_cpu_ms"] = worstCpu * 1e3;
    state.counters["autosaves"] = double(saves) / double(state.iterations());
}
BENCHMARK(BM_StandardGameYearFrames)
    ->ArgName("0autosaveOff1on2inFrame")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The year-old game loaded from its images, as the save benchmarks start from it; false, with the
// benchmark marked, when it did not load.
bool LoadYearOldGame(benchmark::State& state, CMapDefinition& map) {
    const YearOldSave& save = YearOldGame();
    if (save.ok && LoadStandardGameData(map) && ReadImages(save.game, save.stats)) return true;
    state.SkipWithError("the standard game did not load");
    ReleaseStandardGame();
    return false;
}

// Saving the year-old game: both images written and packed as a save writes them.
void BM_StandardGameSave(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    if (!LoadYearOldGame(state, map)) return;
    const YearOldSave& save = YearOldGame();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> game = Pack(GameImage());
        const std::vector<uint8_t> stats = Pack(StatImage());
        bytes = game.size() + stats.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["image_bytes"] = double(save.game.size() + save.stats.size());
    state.counters["packed_bytes"] = double(bytes);
    ReleaseStandardGame();
}
BENCHMARK(BM_StandardGameSave)->Unit(benchmark::kMillisecond);

// What an automatic save still takes from the frame: the year-old game's state image taken,
// unpacked, and its statistics history copied, as the step hands them to the writer (into the
// buffer and the copy of the save before, as the writer keeps them).
void BM_StandardGameSaveSnapshot(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    if (!LoadYearOldGame(state, map)) return;
    const ClockSpeeds speeds;
    size_t bytes = 0;
    SaveSnapshot snapshot;
    for (auto _ : state) {
        if (!TakeSaveSnapshot("AUTO", speeds, snapshot)) {
            state.SkipWithError("no snapshot");
            break;
        }
        bytes = snapshot.gameState.size() + snapshot.history->GetSaveSize();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["image_bytes"] = double(bytes);
    ReleaseStandardGame();
}
BENCHMARK(BM_StandardGameSaveSnapshot)->Unit(benchmark::kMillisecond);

// The reference of the save: zlib level 1 on the same two images.
void BM_StandardGameSaveZlibReference(benchmark::State& state) {
    const YearOldSave& save = YearOldGame();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = Deflate(save.game).size() + Deflate(save.stats).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["packed_bytes"] = double(bytes);
}
BENCHMARK(BM_StandardGameSaveZlibReference)->Unit(benchmark::kMillisecond);

// Loading the year-old game into a program that has its data but no game yet: unpacking both
// images, reading the statistics and the game, and the work after the load (the town routes,
// taken from the route file the build makes, as the program's data set holds it; without that
// file they are found anew, and the counter routes_from_file says so).
void BM_StandardGameLoad(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    const YearOldSave& save = YearOldGame();
    if (!save.ok || !LoadStandardGameData(map)) {
        state.SkipWithError("the standard game's data did not load");
        ReleaseStandardGame();
        return;
    }
    {
        std::ifstream in(std::string(KORVADINE_MISSION_DIR) + "/navigation/townroutes.dat", std::ios::binary);
        const std::vector<uint8_t> routes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
        const bool fromFile = g_SeaNavigation && g_SeaNavigation->ReadTownRouteFile(routes) &&
                              g_SeaNavigation->UsesTownRouteFile();
        state.counters["routes_from_file"] = fromFile ? 1 : 0;
    }
    const std::vector<uint8_t> packedGame = Pack(save.game), packedStats = Pack(save.stats);
    for (auto _ : state) {
        state.PauseTiming();
        // As the program holds it before its first load: the chart, no towns' routes.
        g_SeaNavigation->ClearTownRoutes();
        state.ResumeTiming();
        const std::vector<uint8_t> game = Unpack(packedGame), stats = Unpack(packedStats);
        ByteReader statReader(stats.data(), stats.size());
        CStatHistory history;
        ClockSpeeds speeds;
        if (!history.Load(statReader) || !ReadGameState(game.data(), game.size(), false, speeds)) {
            state.SkipWithError("the standard game did not load");
            break;
        }
        g_StatHistory = std::move(history);
    }
    ReleaseStandardGame();
}
BENCHMARK(BM_StandardGameLoad)->Unit(benchmark::kMillisecond);

// The reference of the load: inflating the same two images with zlib.
void BM_StandardGameLoadZlibReference(benchmark::State& state) {
    const YearOldSave& save = YearOldGame();
    const std::vector<uint8_t> game = Deflate(save.game), stats = Deflate(save.stats);
    for (auto _ : state) {
        const size_t n = Inflate(game, save.game.size()).size() + Inflate(stats, save.stats.size()).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_StandardGameLoadZlibReference)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ten-year game kept in bench/saves: its two images as the save files hold them packed.
struct TenYearSave {
    std::vector<uint8_t> gameFile, statFile; // the files' bytes
    std::vector<uint8_t> game, stats;        // unpacked
    bool ok = false;
};
const TenYearSave& TenYearGame() {
    static const TenYearSave save = [] {
        TenYearSave s;
        const std::string folder = KORVADINE_BENCH_SAVES;
        s.ok = ReadPackedFile(folder + "/TenYears.kvd", kMaxGameStateImageSize, s.game, &s.gameFile) &&
               ReadPackedFile(folder + "/TenYears.kvs", kMaxStatImageSize, s.stats, &s.statFile);
        return s;
    }();
    return save;
}

// The kept save read and the standard game's data loaded; otherwise the benchmark is skipped.
// The sea chart read again as the program reads it, from the data set the build lays out: so
// with the town-pair routes found when the data set was made.
bool ChartFromTheDataSet() {
    const uint32_t archive = cpr_OpenArchiveRO(KORVADINE_GAME_DIR "/q9arch0_eng.cpr");
    if (!archive) return false;
    SetCurrentArchiveHandle(archive);
    const bool ok = g_SeaNavigation && g_SeaNavigation->Load();
    SetCurrentArchiveHandle(0);
    arc_ReleaseContainer(archive);
    return ok;
}

bool TenYearDataLoaded(benchmark::State& state, const TenYearSave& save, CMapDefinition& map) {
    if (save.ok && LoadStandardGameData(map) && ChartFromTheDataSet()) return true;
    state.SkipWithError("the ten-year game's data did not load");
    ReleaseStandardGame();
    return false;
}

// Saving the ten-year game (0) and zlib level 1 on the same two images (1).
void BM_TenYearSave(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    const TenYearSave& save = TenYearGame();
    if (!save.ok || !LoadStandardGameData(map) || !ReadImages(save.game, save.stats)) {
        state.SkipWithError("the ten-year game did not load");
        ReleaseStandardGame();
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        if (state.range(0) == 0)
            bytes = Pack(GameImage()).size() + Pack(StatImage()).size();
        else
            bytes = Deflate(save.game).size() + Deflate(save.stats).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["image_bytes"] = double(save.game.size() + save.stats.size());
    state.counters["packed_bytes"] = double(bytes);
    ReleaseStandardGame();
}
BENCHMARK(BM_TenYearSave)->ArgName("0save1zlib")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Loading the ten-year game as a load does (0: both files unpacked, the statistics and the
// game read, with all a load rebuilds) and its reference (1: the files' bytes read from the
// kept save and inflated with zlib, deflated beforehand at level 1).
void BM_TenYearLoad(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    const TenYearSave& save = TenYearGame();
    if (!TenYearDataLoaded(state, save, map)) return;
    const std::string saves = KORVADINE_BENCH_SAVES;
    const std::vector<uint8_t> game = Deflate(save.game), stats = Deflate(save.stats);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            std::vector<uint8_t> gameImage, statImage;
            ClockSpeeds speeds;
            CStatHistory history;
            bool ok = ReadPackedFile(saves + "/TenYears.kvd", kMaxGameStateImageSize, gameImage, nullptr) &&
                      ReadPackedFile(saves + "/TenYears.kvs", kMaxStatImageSize, statImage, nullptr);
            ByteReader statReader(statImage.data(), statImage.size());
            ok = ok && history.Load(statReader) &&
                 ReadGameState(gameImage.data(), gameImage.size(), false, speeds);
            if (!ok) {
                state.SkipWithError("the ten-year game did not load");
                break;
            }
            g_StatHistory = std::move(history);
        } else {
            // The same bytes read from disk as the load reads them, then inflated.
            size_t n = ReadFile(saves + "/TenYears.kvd").size() + ReadFile(saves + "/TenYears.kvs").size();
            n += Inflate(game, save.game.size()).size() + Inflate(stats, save.stats.size()).size();
            benchmark::DoNotOptimize(n);
        }
    }
    state.counters["file_bytes"] = double(save.gameFile.size() + save.statFile.size());
    ReleaseStandardGame();
}
BENCHMARK(BM_TenYearLoad)->ArgName("0load1readzlib")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The year after the ten-year save headless, the battle clock driven by game time so that the
// sea battles that break out start, advance and end; the battles seen running at day ends.
void BM_TenYearGameYearWithBattles(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    const TenYearSave& save = TenYearGame();
    if (!TenYearDataLoaded(state, save, map)) return;
    uint32_t battleDays = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClockSpeeds speeds;
        if (!ReadGameState(save.game.data(), save.game.size(), false, speeds)) {
            state.SkipWithError("the ten-year game did not load");
            break;
        }
        state.ResumeTiming();
        battleDays = 0;
        for (uint32_t d = 0; d < kYearDays; ++d) {
            RunStandardDay(AdvanceWithBattleClock);
            battleDays += g_BattleTable.slotsInUse > 0;
        }
        benchmark::DoNotOptimize(g_World.merchants[0].cash);
    }
    state.counters["days_with_battles"] = battleDays;
    ReleaseStandardGame();
}
BENCHMARK(BM_TenYearGameYearWithBattles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The town-to-town sea routes of the standard map's towns, every ordered pair found afresh.
void BM_StandardTownRoutes(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    if (!folder.ok || !NewStandardGame(map)) {
        state.SkipWithError("the standard game did not start");
        ReleaseStandardGame();
        return;
    }
    const uint32_t n = g_World.townCount;
    uint32_t routes = 0;
    for (auto _ : state) {
        routes = 0;
        for (uint32_t a = 0; a < n; ++a)
            for (uint32_t b = 0; b < n; ++b) {
                if (a == b) continue;
                const RoutePoint ends[2] = {{int16_t(townMapInfoTable[g_World.townLetters[a]].approachX),
                                             int16_t(townMapInfoTable[g_World.townLetters[a]].approachY)},
                                            {int16_t(townMapInfoTable[g_World.townLetters[b]].approachX),
                                             int16_t(townMapInfoTable[g_World.townLetters[b]].approachY)}};
                SeaRoute* route = nullptr;
                g_SeaNavigation->ComputeRoute(ends, 2, route);
                benchmark::DoNotOptimize(route);
                delete route;
                ++routes;
            }
    }
    state.counters["routes"] = routes;
    ReleaseStandardGame();
}
BENCHMARK(BM_StandardTownRoutes)->Unit(benchmark::kMillisecond);

// The whole town-pair table as a game builds it: the routes and each town's cruising points.
void BM_StandardBuildTownRoutes(benchmark::State& state) {
    ScopedWorkingFolder folder(DataFolder());
    CMapDefinition map;
    if (!folder.ok || !NewStandardGame(map)) {
        state.SkipWithError("the standard game did not start");
        ReleaseStandardGame();
        return;
    }
    for (auto _ : state) {
        g_SeaNavigation->ClearTownRoutes();
        g_SeaNavigation->BuildTownRoutes();
    }
    ReleaseStandardGame();
}
BENCHMARK(BM_StandardBuildTownRoutes)->Unit(benchmark::kMillisecond);

// The compressor on the year-old game's images (0 packs, 1 unpacks), and zlib level 1 doing
// the same (2 deflates, 3 inflates).
void BM_StandardSaveCompressor(benchmark::State& state) {
    const YearOldSave& save = YearOldGame();
    if (!save.ok) {
        state.SkipWithError("the standard game did not start");
        return;
    }
    const std::vector<uint8_t>& image = save.game;
    const std::vector<uint8_t> packed = Pack(image), deflated = Deflate(image);
    std::vector<uint8_t> out(compressBound(uLong(image.size())) + 4);
    size_t packedSize = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: {
            CCompressor c;
            packedSize = c.Pack(image.data(), out.data(), uint32_t(image.size()));
            break;
        }
        case 1: {
            CCompressor c;
            if (c.Unpack(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size())) !=
                int32_t(image.size()))
                state.SkipWithError("unpack failed");
            packedSize = packed.size();
            break;
        }
        case 2: {
            uLongf size = uLongf(out.size());
            compress2(out.data(), &size, image.data(), uLong(image.size()), 1);
            packedSize = size;
            break;
        }
        default: {
            uLongf size = uLongf(out.size());
            if (uncompress(out.data(), &size, deflated.data(), uLong(deflated.size())) != Z_OK)
                state.SkipWithError("inflate failed");
            packedSize = deflated.size();
            break;
        }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
    state.counters["ratio"] = double(image.size()) / double(packedSize);
}
BENCHMARK(BM_StandardSaveCompressor)
    ->ArgName("0pack1unpack2zlib1deflate3inflate")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

} // namespace
