// The frame shown in a real window, read back from the X server's own screen: written on the
// window's surface or through SDL's renderer, the window shows the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "support/OwnDisplay.h"
#include "support/ProgramProcess.h"
#include "support/TempDir.h"
#include "support/X11Lock.h"

namespace {

using program_test::Picture;
using program_test::ReadScreenFile;

const char* const kLibrary = KORVADINE_GAME_DIR "/rynblit.dll";
constexpr int32_t kFrameWidth = 64;
constexpr int32_t kFrameHeight = 48;

void Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kFrameWidth, kFrameHeight);
    ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, width, height);
}

void FillBack(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kFrameWidth, kFrameHeight);
    ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, width, height);
}

// The program's end of a frame: the back buffer copied to the front one inside the clip
// rectangle, then shown.
void ShowBack(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(left, top, right, bottom);
    ryn_SetRenderSource(RYN_BACK_BUFFER);
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_Blt_RC(0);
    ryn_SwapBuffer(2);
}

uint32_t FrontPixel(int32_t x, int32_t y) {
    RynLockInfo info{};
    if (ryn_LockTexture(RYN_FRONT_BUFFER, &info) != 1) return 0xDEADBEEFu;
    const uint32_t p = info.pixels[y * (info.pitch / 4) + x] & 0xFFFFFFu;
    ryn_UnlockTexture(RYN_FRONT_BUFFER);
    return p;
}

// Events handled (a resize reaches the presenter through them) and the X server given time.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
}

struct Probe {
    int32_t x, y;
    uint32_t colour;
};

// Waits until the screen shows every probe's colour.
::testing::AssertionResult Shows(const std::string& folder, std::initializer_list<Probe> probes) {
    Picture screen;
    for (int attempt = 0; attempt < 100; ++attempt) {
        Settle();
        if (!ReadScreenFile(folder, screen)) continue;
        bool all = true;
        for (const Probe& p : probes)
            all = all && p.x < screen.width && p.y < screen.height && screen.At(p.x, p.y) == p.colour;
        if (all) return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    for (const Probe& p : probes) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d,%d) shows %06x, not %06x; ", p.x, p.y,
                      p.x < screen.width && p.y < screen.height ? screen.At(p.x, p.y) : 0u, p.colour);
        failure << text;
    }
    return failure;
}

} // namespace

// "0": the window's surface where the window has the frame's size; "1": always the renderer.
class RynPresentX11 : public testing::TestWithParam<const char*> {};

TEST_P(RynPresentX11, TheWindowShowsTheFrameOnEitherPath) {
    TempDir dir;
    const std::string folder = dir.Path() + "/screen";
    OwnDisplay display(320, 240, folder.c_str());
    X11Lock lock;
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = previous ? previous : "";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, GetParam());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("ryn", 0, 0, kFrameWidth, kFrameHeight, SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(LoadGraphicsLibrary(kLibrary), nullptr);
    ASSERT_EQ(ryn_InitHardware(), 1);
    const RynDisplayMode mode{kFrameWidth, kFrameHeight, 32};
    ASSERT_NE(ryn_InitScreen(window, 0, "", &mode), 0u);
    Settle();

    Fill(0, 0, kFrameWidth, kFrameHeight, 0xFFCC2200u);
    ryn_Flip(0);
    EXPECT_TRUE(Shows(folder, {{0, 0, 0xCC2200}, {63, 47, 0xCC2200}}));

    // Only the changed corner is sent; the rest stays as shown.
    Fill(40, 30, 10, 10, 0xFF336699u);
    ryn_Flip(0);
    EXPECT_TRUE(
        Shows(folder, {{40, 30, 0x336699}, {49, 39, 0x336699}, {39, 30, 0xCC2200}, {50, 40, 0xCC2200}}));

    // A frame with nothing changed shows as before.
    ryn_Flip(0);
    EXPECT_TRUE(Shows(folder, {{45, 35, 0x336699}, {10, 10, 0xCC2200}}));

    // Alpha left in the frame does not darken what shows.
    RynLockInfo info{};
    ASSERT_EQ(ryn_LockTexture(RYN_FRONT_BUFFER, &info), 1);
    for (int32_t y = 44; y < 48; ++y)
        for (int32_t x = 0; x < 4; ++x)
            info.pixels[y * (info.pitch / 4) + x] = 0x00112233u;
    ryn_UnlockTexture(RYN_FRONT_BUFFER);
    ryn_Flip(0);
    EXPECT_TRUE(Shows(folder, {{1, 45, 0x112233}, {45, 35, 0x336699}, {10, 10, 0xCC2200}}));

    // A window twice the frame's size shows it scaled.
    SDL_SetWindowSize(window, 2 * kFrameWidth, 2 * kFrameHeight);
    Settle();
    ryn_Flip(0);
    EXPECT_TRUE(Shows(folder, {{90, 70, 0x336699}, {127, 95, 0xCC2200}, {20, 20, 0xCC2200}}));

    // Back at the frame's size, after a change drawn meanwhile.
    Fill(0, 0, 8, 8, 0xFF00AA00u);
    SDL_SetWindowSize(window, kFrameWidth, kFrameHeight);
    Settle();
    ryn_Flip(0);
    EXPECT_TRUE(Shows(folder, {{0, 0, 0x00AA00}, {45, 35, 0x336699}, {63, 47, 0xCC2200}}));

    ryn_CleanUp();
    UnloadGraphicsLibrary();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (previous)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
}

// Frames drawn into the back buffer and copied to the front one, as the program ends each
// frame: the window shows each, and the front buffer holds what was shown, also while the next
// frame is being drawn and after the window's surface was made again.
TEST_P(RynPresentX11, FramesCopiedFromTheBackBufferShowAndStayInTheFrontBuffer) {
    TempDir dir;
    const std::string folder = dir.Path() + "/screen";
    OwnDisplay display(320, 240, folder.c_str());
    X11Lock lock;
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = previous ? previous : "";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, GetParam());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("ryn", 0, 0, kFrameWidth, kFrameHeight, SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(LoadGraphicsLibrary(kLibrary), nullptr);
    ASSERT_EQ(ryn_InitHardware(), 1);
    const RynDisplayMode mode{kFrameWidth, kFrameHeight, 32};
    ASSERT_NE(ryn_InitScreen(window, 0, "", &mode), 0u);
    Settle();

    FillBack(0, 0, kFrameWidth, kFrameHeight, 0xFFCC2200u);
    ShowBack(0, 0, kFrameWidth, kFrameHeight);
    EXPECT_TRUE(Shows(folder, {{0, 0, 0xCC2200}, {63, 47, 0xCC2200}}));
    FillBack(0, 0, kFrameWidth, kFrameHeight, 0xFF0000FFu);
    ShowBack(0, 0, kFrameWidth, kFrameHeight);
    EXPECT_TRUE(Shows(folder, {{0, 0, 0x0000FF}, {63, 47, 0x0000FF}}));

    // Only the redrawn corner is copied; the rest stays as it was shown.
    FillBack(0, 0, kFrameWidth, kFrameHeight, 0xFF00AA00u);
    FillBack(40, 30, 10, 10, 0xFF336699u);
    ShowBack(40, 30, 50, 40);
    EXPECT_TRUE(
        Shows(folder, {{40, 30, 0x336699}, {49, 39, 0x336699}, {39, 30, 0x0000FF}, {63, 47, 0x0000FF}}));
    // The next frame drawn but not yet copied: the front buffer holds the one shown.
    FillBack(0, 0, kFrameWidth, kFrameHeight, 0xFFFFFF00u);
    EXPECT_EQ(FrontPixel(45, 35), 0x336699u);
    EXPECT_EQ(FrontPixel(10, 10), 0x0000FFu);
    ShowBack(0, 0, 20, 20);
    EXPECT_TRUE(Shows(folder, {{10, 10, 0xFFFF00}, {45, 35, 0x336699}, {63, 47, 0x0000FF}}));
    EXPECT_EQ(FrontPixel(10, 10), 0xFFFF00u);
    EXPECT_EQ(FrontPixel(45, 35), 0x336699u);

    // Resized and back: the window's new surface is given the whole frame.
    SDL_SetWindowSize(window, 2 * kFrameWidth, 2 * kFrameHeight);
    Settle();
    SDL_SetWindowSize(window, kFrameWidth, kFrameHeight);
    Settle();
    FillBack(20, 20, 4, 4, 0xFF00AA00u);
    ShowBack(20, 20, 24, 24);
    EXPECT_TRUE(
        Shows(folder, {{21, 21, 0x00AA00}, {10, 10, 0xFFFF00}, {45, 35, 0x336699}, {63, 47, 0x0000FF}}));
    EXPECT_EQ(FrontPixel(63, 47), 0x0000FFu);

    ryn_CleanUp();
    UnloadGraphicsLibrary();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (previous)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
}

INSTANTIATE_TEST_SUITE_P(Paths, RynPresentX11, testing::Values("0", "1"));
