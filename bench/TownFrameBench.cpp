// The town view a player looks at: the ten-year game kept in bench/saves loaded, the hub shown
// over its largest town with every detail of the view on (figures, water, weather), and the
// frames the program draws there, each beside copying one frame with memcpy on one thread.
// The draw runs on SDL's dummy driver (nothing is shown); the whole frame runs in a real window
// when a display is there (DISPLAY set: run under xvfb-run), so it holds the present too.
#include <benchmark/benchmark.h>

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Archiver.h"
#include "ProcessMemory.h"
#include "TownScene.h"

namespace {

using namespace bench_scene;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU column holds the benchmark's thread alone; the renderer's workers draw bands of the
// frame beside it. This is the frame's CPU time over every thread of the process.
class AllThreadsCpu {
public:
    explicit AllThreadsCpu(benchmark::State& state) : state_(state), start_(ProcessCpuSeconds()) {}
    ~AllThreadsCpu() {
        if (state_.iterations() > 0)
            state_.counters["all_threads_cpu_ms"] =
                (ProcessCpuSeconds() - start_) * 1e3 / double(state_.iterations());
    }

private:
    benchmark::State& state_;
    double start_;
};

// Each frame's time on the benchmark's thread (CPU) and on the clock, so that the slow frames
// show beside the mean: the median and the 90th percentile as counters.
class FrameTimes {
public:
    explicit FrameTimes(benchmark::State& state) : m_state(state) {}
    ~FrameTimes() {
        Report("cpu", m_cpu);
        Report("wall", m_wall);
    }
    template <typename Frame> void Time(Frame&& frame) {
        const double cpu = CpuMs();
        const auto wall = std::chrono::steady_clock::now();
        frame();
        m_cpu.push_back(CpuMs() - cpu);
        m_wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
    }

private:
    static double CpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    void Report(const char* what, std::vector<double>& v) {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
        m_state.counters[std::string(what) + "_p50_ms"] = at(0.5);
        m_state.counters[std::string(what) + "_p90_ms"] = at(0.9);
    }
    benchmark::State& m_state;
    std::vector<double> m_cpu, m_wall;
};

// 0: the town view's frame drawn (dummy driver: the screen stack drawn and copied to the front
// buffer, nothing shown); 1: the whole frame, drawn and shown in a window.
void BM_TownViewFrame(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    TownScene scene(width, height, state.range(2) == 1);
    if (!scene.Open(Game::TenYears)) {
        state.SkipWithError("the town view did not open");
        return;
    }
    {
        const AllThreadsCpu cpu(state);
        FrameTimes times(state);
        for (auto _ : state)
            times.Time([&] { scene.Frame(); });
    }
    Count(state, scene);
}
BENCHMARK(BM_TownViewFrame)
    ->ArgNames({"w", "h", "0draw1shown"})
    ->Args({1920, 1200, 0})
    ->Args({1920, 1200, 1})
    ->Args({800, 600, 0})
    ->Args({800, 600, 1})
    ->Unit(benchmark::kMillisecond);

// Frames while the player scrolls: each frame one step of the keys' scrolling, eight tiles
// to the right and back, then two rows down and back, so that the view keeps scrolling
// inside the town.
void BM_TownViewScrollFrame(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    TownScene scene(width, height, state.range(2) == 1);
    if (!scene.Open(Game::TenYears)) {
        state.SkipWithError("the town view did not open");
        return;
    }
    static const uint32_t kSteps[] = {64,  64,  64,  64,  64,  64,  64,  64,  192, 192,
                                      192, 192, 192, 192, 192, 192, 128, 128, 0,   0};
    size_t k = 0;
    {
        const AllThreadsCpu cpu(state);
        FrameTimes times(state);
        for (auto _ : state)
            times.Time([&] {
                g_pLightningView->ScrollStep(kSteps[k]);
                k = (k + 1) % std::size(kSteps);
                scene.Frame();
            });
    }
    Count(state, scene);
}
BENCHMARK(BM_TownViewScrollFrame)
    ->ArgNames({"w", "h", "0draw1shown"})
    ->Args({1920, 1200, 0})
    ->Args({1920, 1200, 1})
    ->Args({800, 600, 0})
    ->Unit(benchmark::kMillisecond);

// The present alone in a window: the whole back buffer changed by a pixel, copied to the
// front and shown, as after a frame that changed everywhere.
void BM_TownViewPresent(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    TownScene scene(width, height, true);
    if (!scene.Open(Game::TenYears)) {
        state.SkipWithError("the town view did not open");
        return;
    }
    uint32_t colour = 0;
    for (auto _ : state) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetConstantColor(0xFF000000u | (++colour & 0xFF));
        ryn_FillSolidRect(0, 0, 1, 1);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, width, height);
        ryn_SetRenderSource(RYN_BACK_BUFFER);
        ryn_SetRenderDest(RYN_FRONT_BUFFER);
        ryn_Blt_RC(0);
        ryn_SwapBuffer(2);
    }
}
BENCHMARK(BM_TownViewPresent)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1200})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond);

// The reference: one frame of the size copied with memcpy on one thread. 0: the same two
// frames each time (both stay in the processor's cache); 1: each copy from and to frames not
// touched since the last round over 96 MB, as a frame the program has not just drawn.
void BM_FrameCopyReference(benchmark::State& state) {
    const size_t pixels = size_t(state.range(0)) * size_t(state.range(1));
    const size_t frames = state.range(2) == 0 ? 1 : std::max<size_t>(2, (size_t(96) << 20) / (pixels * 8));
    std::vector<std::vector<uint32_t>> from(frames, std::vector<uint32_t>(pixels, 0xFF102030u));
    std::vector<std::vector<uint32_t>> to(frames, std::vector<uint32_t>(pixels, 0));
    size_t i = 0;
    {
        FrameTimes times(state);
        for (auto _ : state)
            times.Time([&] {
                std::memcpy(to[i].data(), from[i].data(), pixels * 4);
                benchmark::DoNotOptimize(to[i].data());
                benchmark::ClobberMemory();
                i = (i + 1) % frames;
            });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels * 4));
}
BENCHMARK(BM_FrameCopyReference)
    ->ArgNames({"w", "h", "0cached1cold"})
    ->Args({1920, 1200, 0})
    ->Args({1920, 1200, 1})
    ->Args({800, 600, 0})
    ->Args({800, 600, 1})
    ->Unit(benchmark::kMillisecond);

// What the program holds with the town view of the ten-year game shown at 1920x1200, every
// figure and the water on: after its first frame, and after two and a half seconds of frames,
// when pictures decoded ahead that nothing drew have been let go (run it alone, in its own
// process; BM_StartUpInProcessToMainMenuFrame, alone too, gives what the main menu holds). 0: on the
// dummy driver, as the main menu is measured; 1: shown in a window (when a display is there),
// with what the window's renderer holds besides.
void BM_TownViewMemory(benchmark::State& state) {
    for (auto _ : state) {
        TownScene scene(1920, 1200, state.range(0) == 1);
        if (!scene.Open(Game::TenYears)) {
            state.SkipWithError("the town view did not open");
            return;
        }
        state.counters["first_frame_rss_MB"] = double(ReadProcessMemory().now) / 1024.0;
        for (int i = 0; i < 150; ++i)
            scene.Frame();
        const ProcessMemory m = ReadProcessMemory();
        state.counters["town_view_rss_MB"] = double(m.now) / 1024.0;
        state.counters["peak_rss_MB"] = double(m.peak) / 1024.0;
        Count(state, scene);
    }
}
BENCHMARK(BM_TownViewMemory)
    ->ArgName("0dummy1shown")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// "Start" of a new game (its lead days run) or the load of the ten-year save, to the first
// frame of the town view over the player's home town, with the program at the new-game or
// load screen: graphics started, archive open, the standard game's data read. 1: as the
// program does it, the home town's view made ahead; 0: its pictures named only when the town
// is entered (before the view was made ahead).
void BM_ToFirstTownFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const TownScene::Place place =
        state.range(1) == 1 ? TownScene::Place::Home : TownScene::Place::HomeEntered;
    for (auto _ : state) {
        TownScene scene(1920, 1200, false);
        const Clock::time_point start = Clock::now();
        if (!scene.Open(state.range(0) == 0 ? Game::New : Game::TenYears, place)) {
            state.SkipWithError("the town view did not open");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        Count(state, scene);
    }
}
BENCHMARK(BM_ToFirstTownFrame)
    ->ArgNames({"0start1load", "ahead"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The reference of the first frame: every picture of the data set decoded on one thread.
void BM_DecodeEveryPictureReference(benchmark::State& state) {
    TownScene scene(800, 600, false);
    const std::string archive = plat::ExecutableFolder() + "/game/q9arch0_eng.cpr";
    const uint32_t container = arc_CreateContainerEx("bench", 0);
    if (!scene.up || !container || !arc_AppendArchive(container, archive.c_str())) {
        state.SkipWithError("the archive did not open");
        return;
    }
    std::vector<std::string> names;
    const uint32_t e = arc_GetFirstFileStart(container);
    for (const char* name = arc_GetNextFileName(container, e); name && *name;
         name = arc_GetNextFileName(container, e)) {
        const std::string n = name;
        if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".png") == 0) names.push_back(n);
    }
    arc_GetFileNameEnd(container, e);
    size_t pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (const std::string& name : names) {
            const void* data = nullptr;
            uint32_t size = 0;
            const uint32_t mapping = arc_CreateMemMapped(container, name.c_str(), &data, &size);
            if (!mapping) continue;
            const uint32_t texture = ryn_LoadTextureFromMem(data, size, 1 | RYN_TEX_ALPHA);
            arc_ReleaseMemMapped(container, mapping);
            RynTextureInfo info{};
            if (texture && ryn_GetTextureInfo(texture, &info)) pixels += size_t(info.width) * info.height;
            ryn_FreeTexture(texture);
        }
    }
    arc_ReleaseContainer(container);
    state.counters["pictures"] = double(names.size());
    state.counters["decoded_MB"] = double(pixels) * 4 / 1e6;
}
BENCHMARK(BM_DecodeEveryPictureReference)->Iterations(1)->Unit(benchmark::kMillisecond);

// The hub over the sea map of the ten-year game, one frame drawn (dummy driver).
void BM_SeaMapFrame(benchmark::State& state) {
    TownScene scene(int32_t(state.range(0)), int32_t(state.range(1)), false);
    if (!scene.Open(Game::TenYears)) {
        state.SkipWithError("the hub did not open");
        return;
    }
    scene.hub->ShowSeaMap();
    scene.Frame();
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_SeaMapFrame)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1200})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond);

} // namespace
