// The real program as a new player leaves it running: a new game at the top speed brings the
// player's first letters within a game week, and the hub announces them with its news line and
// the flashing messages button.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/ProgramSaves.h"

namespace {

using namespace program_test;

class LetterNewsX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        ShowLogIfFailed("program.log");
    }
};

TEST_F(LetterNewsX11, ANewGameAtTopSpeedShowsLetterNewsInTheHub) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub, "program.log"));
    Pause(3000);
    // Numpad plus four times: from "very slow" to the top speed.
    for (int32_t i = 0; i < 4; ++i)
        Key("KP_Add");
    Picture calm;
    ASSERT_TRUE(Grab(calm));
    // The messages button in the side column's row of six stays as it is until a letter makes
    // it flash; the letter's news line stands in dark letters at the town view's top right,
    // where the view itself has no such dark pixels.
    constexpr int32_t kButtonX0 = 636, kButtonY0 = 212, kButtonX1 = 668, kButtonY1 = 244;
    constexpr int32_t kNewsX0 = 200, kNewsY0 = 36, kNewsX1 = 516, kNewsY1 = 56;
    const auto darkInNewsLine = [&](const Picture& p) {
        int32_t n = 0;
        for (int32_t y = kNewsY0; y < kNewsY1; ++y)
            for (int32_t x = kNewsX0; x < kNewsX1; ++x) {
                const uint32_t c = p.At(x, y);
                n += (c >> 16 & 0xff) < 40 && (c >> 8 & 0xff) < 40 && (c & 0xff) < 40;
            }
        return n;
    };
    ASSERT_LT(darkInNewsLine(calm), 50) << "the news line is not empty before any letter";
    bool flashed = false, newsLine = false;
    // The first letters (the month's tax bill, the week's costs) come within a game week: two
    // and a half minutes at the top speed on an idle machine, longer when other programs share it.
    for (int32_t i = 0; i < 150 && !(flashed && newsLine); ++i) {
        Picture p;
        ASSERT_TRUE(Grab(p)) << "the running game stopped answering";
        flashed |= p.PercentDifferentIn(calm, kButtonX0, kButtonY0, kButtonX1, kButtonY1) > 10;
        newsLine |= darkInNewsLine(p) > 200;
        if (!(flashed && newsLine)) Pause(2000);
    }
    EXPECT_TRUE(flashed) << "no letter notice flashed the messages button";
    EXPECT_TRUE(newsLine) << "no letter's news line appeared over the town view";
    program.Signal(SIGTERM);
    if (!program.WaitExit(60000)) {
        program.Kill();
        FAIL() << "the program did not end when its window was closed";
    }
}

} // namespace
