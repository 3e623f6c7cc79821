// The real program as a new player first meets it on a 1920 x 1200 desktop: the display test
// has run, the options default to the desktop's size, and a new game opens the hub there. Its
// picture must show every frame piece where the hub's layout puts it at that size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/HubPicture.h"
#include "support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

constexpr int32_t kDesktopWidth = 1920;
constexpr int32_t kDesktopHeight = 1200;

class HubDesktopX11 : public ProgramTest {
protected:
    void SetUp() override {
        PrepareGameFolder(Maps::Left);
        if (IsSkipped()) return;
        const std::string size = Capture("xdpyinfo 2>/dev/null | grep dimensions");
        if (!size.empty() && size.find("1920x1200") == std::string::npos)
            GTEST_SKIP() << "the display is not 1920 x 1200: " << size;
        // What scripts/run.sh does on a first start: the display test writes the working modes.
        (void)std::system("SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./displaytest >/dev/null 2>&1");
        if (!fs::exists("registry.ini")) GTEST_SKIP() << "the display test wrote no results";
    }
    void TearDown() override {
        ShowLogIfFailed("program.log");
    }

    // Share in percent of the piece's opaque sample points that the picture shows unchanged
    // with the piece's corner at (x, y); points outside the picture are left out.
    static int32_t PercentShown(const Picture& p, const HubPicture& piece, int32_t x, int32_t y) {
        int32_t samples = 0, same = 0;
        for (int32_t py = 1; py < piece.height; py += 5)
            for (int32_t px = 1; px < piece.width; px += 7) {
                const uint32_t want = piece.At(px, py);
                if (want >> 24 != 0xff) continue;
                const int32_t sx = x + px, sy = y + py;
                if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) continue;
                ++samples;
                if (p.At(sx, sy) == (want & 0xffffff)) ++same;
            }
        return samples ? same * 100 / samples : 0;
    }
};

TEST_F(HubDesktopX11, NewGameShowsTheWholeFrameAtTheDesktopSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch("program.log", {"/nointro"}));
    Picture menu, newGame, hub;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    const auto [newGameX, newGameY] = FrontEnd(240, 251);
    const auto [startX, startY] = FrontEnd(634, 556);
    ASSERT_TRUE(ClickUntil(newGameX, newGameY, newGame,
                           [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
        << "the new-game screen did not open: " << program.Describe();
    // Start: the game opens at the size the options chose, the desktop's.
    ASSERT_TRUE(ClickUntil(startX, startY, hub, [&](const Picture& p) { return p.width == kDesktopWidth; }))
        << "the game did not start at the desktop size: " << program.Describe();
    // A few frames later, so that the whole frame stands.
    Pause(2000);
    ASSERT_TRUE(Grab(hub));
    ASSERT_EQ(hub.width, kDesktopWidth);
    ASSERT_EQ(hub.height, kDesktopHeight);

    const HubPicture topLeft("top_left_wide.png"), corner("top_right.png"), bar("bar_vertical.png"),
        rail("bar_horizontal.png"), planks("bottom_right_wide.png"), compass("bottom_right_1024.png"),
        borderTop("border_top.png"),
        borderLeft("border_left.png"), borderBottom("border_bottom.png");
    ASSERT_GT(corner.width, 0);
    const int32_t side = kDesktopWidth - corner.width;
    // The rail stands below the town map's borders.
    const int32_t railY = corner.height + borderTop.height + borderLeft.height + borderBottom.height;
    // The layout at 1920 x 1200: the wide top bar up to the corner, the column at the right
    // edge, planks below the bar down to the bottom with the compass centred on them. Buttons
    // and texts stand on some of the pieces' points.
    const int32_t columnBottom = corner.height + bar.height;
    const int32_t compassY = columnBottom + (kDesktopHeight - columnBottom - compass.height) / 2;
    struct Expect {
        const HubPicture* piece;
        const char* name;
        int32_t x, y, atLeast;
    };
    const Expect expects[] = {
        {&topLeft, "top left", side - topLeft.width, 0, 80},
        {&corner, "top right", side, 0, 60},
        {&bar, "vertical bar", side, corner.height, 80},
        {&rail, "rail", side + bar.width, railY, 15}, // its six buttons cover most of it
        // The compass covers the middle of the planks.
        {&planks, "planks below the column", side, columnBottom, 50},
        {&compass, "compass", side, compassY, 80},
    };
    for (const Expect& e : expects)
        EXPECT_GE(PercentShown(hub, *e.piece, e.x, e.y), e.atLeast) << e.name;

    program.Signal(SIGTERM);
    if (!program.WaitExit(60000)) {
        program.Signal(SIGKILL);
        program.WaitExit(5000);
        FAIL() << "the program did not end after the window was closed";
    }
}

} // namespace
