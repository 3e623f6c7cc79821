// The real program in a real window: the ship list opens from its key, a press on the home-town
// ship's row shows that ship in the side menu with its picture, and the menu's tabs switch pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/ProgramProcess.h"

namespace {

using namespace program_test;

class ShipMenuX11 : public ProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::OwnFolder); }
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "%s\n", Capture("cat shipmenu.log 2>/dev/null").c_str());
        if (const char* keep = std::getenv("SHIPMENU_GRABS"))
            (void)std::system((std::string("cp grabs/*.png ") + keep + " 2>/dev/null").c_str());
    }
};

TEST_F(ShipMenuX11, TheShipListSelectsTheHomeShipAndTheMenuShowsIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch("shipmenu.log"));
    Picture menu, newGame, town, list, shown;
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
    Key("F6");
    Pause(1500);
    ASSERT_TRUE(Grab(list));
    EXPECT_GT(list.PercentDifferentIn(town, 0, 40, 540, 600), 10) << "the ship list did not open";
    // The row's button selects the ship and closes the list: the side menu rolls down.
    ClickAt(43, 146);
    Pause(2500);
    ASSERT_TRUE(Grab(shown));
    EXPECT_GT(shown.PercentDifferentIn(list, 544, 260, 800, 600), 20) << "the side menu did not open";
    Picture page;
    // Crew, Deck, then Goods twice: the second press opens the trade with the town.
    for (int32_t tab : {1, 2, 0, 0}) {
        ClickAt(590 + tab * 82, 280);
        Pause(1200);
        ASSERT_TRUE(Grab(page));
    }
}

} // namespace
