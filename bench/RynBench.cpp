// The software renderer's cost of a full frame: a full-screen opaque blit, a full-screen
// alpha blit and 2,000 small colour-keyed sprites at 1920 x 1200, beside one frame copied.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "2DLib/GraphicsBinding.h"
#include "Library.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1200;
constexpr int32_t kSprite = 32;
constexpr int32_t kSprites = 2000;

uint32_t MakeTexture(int32_t w, int32_t h, uint32_t (*pixel)(int32_t, int32_t)) {
    const uint32_t texture = ryn_CreateMemoryTexture(w, h, 3);
    RynLockInfo info{};
    if (!texture || !ryn_LockTexture(static_cast<int32_t>(texture), &info)) return 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            info.pixels[y * (info.pitch / 4) + x] = pixel(x, y);
    ryn_UnlockTexture(static_cast<int32_t>(texture));
    return texture;
}

struct Scene {
    uint32_t opaque = 0;
    uint32_t alpha = 0;
    uint32_t sprite = 0;
    std::vector<int32_t> positions;
    bool ok = false;

    Scene() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // SDL's own handler would turn SIGTERM into a quit event nothing here reads: the
        // benchmark ends of it as any program does.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        // The module lies in the working folder "game" beside the benchmark.
        const std::string library = plat::ExecutableFolder() + "/game/rynblit.dll";
        if (!LoadGraphicsLibrary(library.c_str()) || !ryn_InitHardware()) return;
        const RynDisplayMode mode{kWidth, kHeight, 32};
        if (!ryn_InitScreen(nullptr, 0, "", &mode)) return;
        opaque =
            MakeTexture(kWidth, kHeight, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x ^ y); });
        alpha = MakeTexture(kWidth, kHeight, [](int32_t x, int32_t y) {
            return (uint32_t((x + y) & 0xFF) << 24) | 0x00406080u;
        });
        // A disc on a transparent ground, as a colour key leaves it.
        sprite = MakeTexture(kSprite, kSprite, [](int32_t x, int32_t y) {
            const int32_t dx = x - kSprite / 2, dy = y - kSprite / 2;
            return dx * dx + dy * dy < kSprite * kSprite / 4 ? 0xFFC08040u : 0x00FF00FFu;
        });
        uint32_t seed = 12345;
        for (int32_t i = 0; i < kSprites * 2; ++i) {
            seed = seed * 1103515245u + 12345u;
            positions.push_back(static_cast<int32_t>((seed >> 8) % (i % 2 ? kHeight : kWidth)));
        }
        ok = opaque && alpha && sprite;
    }
    ~Scene() {
        ryn_CleanUp();
        UnloadGraphicsLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

void BM_RynFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("the graphics library did not start");
        return;
    }
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetRenderSource(static_cast<int32_t>(scene.opaque));
        ryn_DrawBitmapRect(0, 0, 0, 0, kWidth, kHeight);
        ryn_SetRenderSource(static_cast<int32_t>(scene.alpha));
        ryn_DrawBitmapRect(0, 0, 0, 0, kWidth, kHeight);
        ryn_SetRenderSource(static_cast<int32_t>(scene.sprite));
        for (int32_t i = 0; i < kSprites; ++i)
            ryn_DrawBitmapRect(0, 0, scene.positions[size_t(2 * i)], scene.positions[size_t(2 * i + 1)],
                               kSprite, kSprite);
        ryn_SetRenderSource(RYN_BACK_BUFFER);
        ryn_SetRenderDest(RYN_FRONT_BUFFER);
        ryn_Blt_RC(0);
        ryn_SwapBuffer(2);
    }
}
BENCHMARK(BM_RynFrame)->Unit(benchmark::kMillisecond);

// The parts of the frame alone: 0 opaque blit, 1 alpha blit, 2 sprites, 3 copy to the front.
void BM_RynFramePart(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("the graphics library did not start");
        return;
    }
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kWidth, kHeight);
    const int64_t part = state.range(0);
    for (auto _ : state) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        switch (part) {
        case 0:
            ryn_SetRenderSource(static_cast<int32_t>(scene.opaque));
            ryn_DrawBitmapRect(0, 0, 0, 0, kWidth, kHeight);
            break;
        case 1:
            ryn_SetRenderSource(static_cast<int32_t>(scene.alpha));
            ryn_DrawBitmapRect(0, 0, 0, 0, kWidth, kHeight);
            break;
        case 2:
            ryn_SetRenderSource(static_cast<int32_t>(scene.sprite));
            for (int32_t i = 0; i < kSprites; ++i)
                ryn_DrawBitmapRect(0, 0, scene.positions[size_t(2 * i)], scene.positions[size_t(2 * i + 1)],
                                   kSprite, kSprite);
            break;
        default:
            ryn_SetRenderSource(RYN_BACK_BUFFER);
            ryn_SetRenderDest(RYN_FRONT_BUFFER);
            ryn_Blt_RC(0);
            break;
        }
        // Draws of pictures only wait in a queue until something reads or changes pixels: an
        // empty fill draws them, so that each round times its own draws (and the queue does
        // not grow round after round, to be drawn all at once at the end).
        ryn_FillSolidRect(0, 0, 0, 0);
    }
}
BENCHMARK(BM_RynFramePart)
    ->ArgName("0opaque1alpha2sprites3copy")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

// The reference beside them: one frame of the size copied with memcpy on one thread.
void BM_RynFrameCopyReference(benchmark::State& state) {
    std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0xFF102030u), to(from.size(), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RynFrameCopyReference)->Unit(benchmark::kMillisecond);

} // namespace
