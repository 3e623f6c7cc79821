// An in-game frame at 1920 x 1200 drawn headless: the hub with its windows over the standard
// game just handed to the player, its town view showing the largest town with the pictures of
// the data archive, the screen stack drawn whole into the back buffer and shown, beside copying
// the frame alone.
#include <benchmark/benchmark.h>

#include "TownScene.h"

namespace {

using namespace bench_scene;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1200;

void CopyToFront() {
    ryn_SetRenderSource(RYN_BACK_BUFFER);
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_Blt_RC(0);
}

// 0: the whole frame as the program draws it (the screen stack drawn in full into the back
// buffer and shown); 1: copying a frame to the front alone.
void BM_HubFrame(benchmark::State& state) {
    TownScene scene(kWidth, kHeight, false);
    if (!scene.Open(Game::New)) {
        state.SkipWithError("the hub did not start");
        return;
    }
    g_DisplaySettings.forceRedraw = 1;
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            g_ScreenList.Frame();
        } else {
            CopyToFront();
            ryn_SwapBuffer(2);
        }
    }
    g_DisplaySettings.forceRedraw = 0;
}
BENCHMARK(BM_HubFrame)->ArgName("0frame1copy")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
