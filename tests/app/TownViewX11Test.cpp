// The real program in a real window: a new game shows the home town in the town view, and the
// Right arrow key scrolls it by whole tiles; Space opens the trade window; a click on the market
// hall, found in the scene built here from the game's save, opens the market hall's side menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <SDL.h>

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "gamescreen/WindowNotices.h"
#include "support/ProgramSaves.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

namespace {

using namespace program_test;

// The town view's part of the 800 x 600 hub: left of the side column, below the top bar.
constexpr int32_t kViewLeft = 0, kViewTop = 40, kViewRight = 510, kViewBottom = 600;
// Where the hub lays its view out, exactly: 520 x 564 below the 36-pixel top bar.
constexpr int32_t kHubViewLeft = 0, kHubViewTop = 36, kHubViewRight = 520, kHubViewBottom = 600;
// The side menus' area below the hub's town map.
constexpr int32_t kMenuLeft = 544, kMenuTop = 260, kMenuRight = 800, kMenuBottom = 600;

namespace fs = std::filesystem;

class TownViewX11 : public SavingProgramTest {
protected:
    void SetUp() override {
        PrepareGameFolder(Maps::OwnFolder);
    }
    void TearDown() override {
        SavingProgramTest::TearDown();
        if (HasFailure()) std::fprintf(stderr, "%s\n", Capture("cat townview.log 2>/dev/null").c_str());
    }
};

// The market hall's point on the program's screen right after a new game entered the home town:
// the town of the loaded save is entered by a view of our own, laid out where the 800 x 600 hub
// puts its view, and picked pixel by pixel. The hall's pixel nearest the middle of all its
// pixels, so that a passer-by's figure is unlikely to stand in front of it; empty when none.
std::string FindMarketHall(uint16_t player, int32_t& x, int32_t& y) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return "no dummy video";
    std::string why;
    ResetScreenSystem();
    ResetDisplaySize();
    if (!LoadGraphicsLibrary((kGameDir + "/rynblit.dll").c_str())) why = "no graphics module";
    const RynDisplayMode mode{kWidth, kHeight, 32};
    if (why.empty() && (!ryn_InitHardware() || !ryn_InitScreen(nullptr, 0, "", &mode))) why = "no screen";
    if (why.empty()) {
        SetAppliedModeSize(kWidth, kHeight);
        // The archive opens only while the graphics library counts as started.
        g_DisplaySettings.started = 1;
        OpenSingleArchive((kGameDir + "/q9arch0_eng.cpr").c_str());
        g_Session.localMerchantIndex = player;
        CWindowNotices notices;
        SetViewNotify(&notices);
        {
            CLightningView view;
            g_pLightningView = &view;
            view.SetPosition(kHubViewLeft, kHubViewTop, 0);
            view.SetSize(kHubViewRight - kHubViewLeft, kHubViewBottom - kHubViewTop, 0);
            const uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
            if (!view.LoadScene()) why = "the scene did not load";
            view.ApplyOptions(details);
            view.EnterTown(g_World.merchants[player].homeTown, true, false, true, true);
            int64_t sx = 0, sy = 0, n = 0;
            std::vector<std::pair<int32_t, int32_t>> hall;
            for (int32_t py = kHubViewTop; py < kHubViewBottom; ++py)
                for (int32_t px = kHubViewLeft; px < kHubViewRight; ++px) {
                    int32_t c, r;
                    if (view.PickBuilding(px, py, c, r) != 1) continue;
                    const IsoCell* cell = view.Cell(1, c, r);
                    const CIsoObject* o = cell ? view.GetObject(cell->let) : nullptr;
                    if (!o || o->GetTypeCode() != 0) continue;
                    hall.emplace_back(px, py);
                    sx += px, sy += py, ++n;
                }
            if (why.empty() && n == 0) why = "no market hall in the view at entry";
            int64_t best = -1;
            for (const auto& [px, py] : hall) {
                const int64_t d = (px - sx / n) * (px - sx / n) + (py - sy / n) * (py - sy / n);
                if (best < 0 || d < best) best = d, x = px, y = py;
            }
            g_pLightningView = nullptr;
        }
        ReleaseIsoTextures();
        ClearClassLooks();
        SetViewNotify(nullptr);
        CloseArchives();
        g_DisplaySettings.started = 0;
    }
    ResetScreenSystem();
    ResetDisplaySize();
    UnloadGraphicsLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return why;
}

int32_t DistinctColours(const Picture& p) {
    std::vector<uint32_t> seen;
    for (int32_t y = kHubViewTop; y < kHubViewBottom; y += 5)
        for (int32_t x = kHubViewLeft; x < kHubViewRight; x += 5)
            if (std::find(seen.begin(), seen.end(), p.At(x, y)) == seen.end()) seen.push_back(p.At(x, y));
    return static_cast<int32_t>(seen.size());
}

// Percent of the band's pixels where `after` shows what `before` showed `shift` pixels to the right.
int32_t ShiftedMatch(const Picture& before, const Picture& after, int32_t shift) {
    int32_t samples = 0, same = 0;
    for (int32_t y = 120; y < 520; y += 3)
        for (int32_t x = 40; x + shift < kHubViewRight - 20; x += 3) {
            ++samples;
            if (after.At(x, y) == before.At(x + shift, y)) ++same;
        }
    return samples ? same * 100 / samples : 0;
}

TEST_F(TownViewX11, ANewGameShowsTheHomeTownAndTheArrowKeysScrollIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch("townview.log"));
    Picture menu, newGame, town, scrolled;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ASSERT_TRUE(
        ClickUntil(240, 251, newGame, [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
        << "the new-game screen did not open: " << program.Describe();
    ASSERT_TRUE(ClickUntil(634, 556, town,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(newGame, 0, 0, 130, 30) > 50 &&
                                      p.PercentDifferent(menu) > 30;
                           }))
        << "the game did not start: " << program.Describe();
    Pause(2000);
    ASSERT_TRUE(Grab(town));
    // Ground, water, walls and roofs: the view is a picture of many colours, not one fill.
    EXPECT_GT(DistinctColours(town), 80) << program.Describe();

    Key("Right");
    Pause(1000);
    ASSERT_TRUE(Grab(scrolled));
    ASSERT_GT(scrolled.PercentDifferentIn(town, kViewLeft, kViewTop, kViewRight, kViewBottom), 10)
        << "the view did not move";
    // What was there moved left by whole tiles.
    int32_t best = 0, bestShift = 0;
    for (int32_t shift = 34; shift <= 34 * 12; shift += 34)
        if (const int32_t m = ShiftedMatch(town, scrolled, shift); m > best) {
            best = m;
            bestShift = shift;
        }
    EXPECT_GT(best, 80) << "best shift " << bestShift;

    // Space trades: the player's trading office in the home town opens its trade window over
    // the view.
    Picture trade;
    Key("space");
    Pause(1500);
    ASSERT_TRUE(Grab(trade));
    EXPECT_GT(trade.PercentDifferentIn(scrolled, kViewLeft, kViewTop, kViewRight, kViewBottom), 60);
}

TEST_F(TownViewX11, AClickOnTheMarketHallOpensItsSideMenu) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub, town, open;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub, "townview.log"));
    Pause(2000);
    // The clock stopped, the game is saved as the view shows it.
    Key("Pause");
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Markt"));
    SavedGame saved;
    ASSERT_EQ(ReadSave("Markt", saved), "");
    int32_t x = 0, y = 0;
    ASSERT_EQ(FindMarketHall(static_cast<uint16_t>(saved.player), x, y), "");

    ASSERT_TRUE(Grab(town));
    ASSERT_TRUE(ClickUntil(x, y, open,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(town, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 20;
                           }))
        << "no side menu opened on a click on the market hall at " << x << "," << y;
    if (const char* keep = std::getenv("TOWNVIEW_GRABS"))
        (void)std::system((std::string("cp grabs/*.png ") + keep + " 2>/dev/null").c_str());
}

} // namespace
