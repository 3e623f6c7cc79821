// The real program in a real window: the credits play and give way to the menu again; the
// tutorial's first chapter starts with its strip along the bottom and pages on into the
// next chapter's game; a campaign starts from its prepared game and, saved at once, reads
// back through the core library as campaign 1; a single-player mission chosen after the
// tutorial's chapters starts and saves as a campaign game of its own section.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "support/ProgramProcess.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

// The main menu's entries (800 x 600) and the choice screens' Start button.
constexpr int32_t kMenuTutorialX = 327, kMenuTutorialY = 197;
constexpr int32_t kMenuCampaignX = 300, kMenuCampaignY = 224;
constexpr int32_t kMenuCreditsX = 133, kMenuCreditsY = 391;
constexpr int32_t kStartX = 676, kStartY = 542;
// The fourth row of the quest list.
constexpr int32_t kQuestListX = 414, kFourthQuestY = 209;

// The mean brightness of a band of rows.
int32_t Brightness(const Picture& p, int32_t y0, int32_t y1) {
    uint64_t sum = 0, n = 0;
    for (int32_t y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int32_t x = 0; x < p.width / 2; ++x) {
            const uint32_t c = p.At(x, y);
            sum += ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255);
            ++n;
        }
    return n ? static_cast<int32_t>(sum / (3 * n)) : 0;
}

class ProgramCampaignX11 : public ProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        program.Kill();
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        if (HasFailure())
            std::fprintf(stderr, "--- program.log\n%s\n", Capture("cat program*.log 2>/dev/null").c_str());
    }
};

TEST_F(ProgramCampaignX11, CreditsTutorialAndCampaignStart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch("program1.log"));
    Picture menu, credits, later, back;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";

    // The credits: their lines fade in over the picture, Escape returns to the menu.
    ASSERT_TRUE(ClickUntil(kMenuCreditsX, kMenuCreditsY, credits,
                           [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
        << "the credits did not open: " << program.Describe();
    // Seven seconds on, the title has given way to the next ensemble.
    Pause(7000);
    ASSERT_TRUE(Grab(later));
    EXPECT_GT(later.PercentDifferentIn(credits, 100, 150, 700, 450), 0) << "nothing moved in the credits";
    Key("Escape");
    Pause(2500);
    ASSERT_TRUE(Grab(back));
    EXPECT_LT(back.PercentDifferent(menu), 10) << "the menu did not come back";

    // The tutorial's first chapter: the white strip along the bottom of the game.
    Picture choice, tutorial;
    ASSERT_TRUE(ClickUntil(kMenuTutorialX, kMenuTutorialY, choice,
                           [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
        << "the tutorial choice did not open: " << program.Describe();
    ASSERT_TRUE(
        ClickUntil(kStartX, kStartY, tutorial,
                   [&](const Picture& p) { return p.PercentDifferentIn(choice, 0, 0, 256, 16) > 50; }))
        << "the tutorial did not start: " << program.Describe();
    Pause(3000);
    ASSERT_TRUE(Grab(tutorial));
    const int32_t h = tutorial.height;
    EXPECT_GT(Brightness(tutorial, h - 60, h - 4), 170) << "no strip along the bottom";
    // The strip spans the town view: it ends where the dark side column begins.
    int32_t stripWidth = 0;
    while (stripWidth < tutorial.width && Brightness(tutorial, h - 5, h - 4) > 0) {
        const uint32_t c = tutorial.At(stripWidth, h - 5);
        if (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 3 * 120) break;
        ++stripWidth;
    }
    ASSERT_GT(stripWidth, 300);
    // "Next" pages on: the strip's text changes.
    // On a busy machine the first click can be lost, so it is repeated until the text changes.
    Picture page;
    EXPECT_TRUE(ClickUntil(stripWidth - 90, h - 22, page,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(tutorial, 0, h - 70, stripWidth - 160, h) > 0;
                           }))
        << "the strip did not page";
    // On through the chapter's last window into chapter 1's game, whose strip stays.
    for (int32_t i = 0; i < 4; ++i) {
        ClickAt(stripWidth - 90, h - 22);
        Pause(2000);
    }
    Pause(5000);
    ASSERT_FALSE(program.Poll()) << program.Describe();
    Picture next;
    ASSERT_TRUE(Grab(next));
    EXPECT_GT(Brightness(next, h - 60, h - 4), 170) << "the strip went with the chapter change";
    EXPECT_GT(next.PercentDifferentIn(page, 0, h - 70, stripWidth - 160, h), 0);
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitExit(60000));

    // Campaign 1 starts from its prepared game; saved at once it is campaign 1 of kind 5.
    ASSERT_NO_FATAL_FAILURE(Launch("program2.log"));
    Picture menu2, campaign, game;
    ASSERT_TRUE(Grab(menu2));
    ASSERT_TRUE(ClickUntil(kMenuCampaignX, kMenuCampaignY, campaign,
                           [&](const Picture& p) { return p.PercentDifferent(menu2) > 30; }))
        << "the campaign choice did not open: " << program.Describe();
    ASSERT_TRUE(
        ClickUntil(kStartX, kStartY, game,
                   [&](const Picture& p) { return p.PercentDifferentIn(campaign, 0, 0, 256, 16) > 50; }))
        << "the campaign did not start: " << program.Describe();
    Pause(3000);
    fs::path saved;
    ASSERT_TRUE(SaveThroughOptions("Kampagne", saved)) << "no save was written: " << program.Describe();
    Pause(1000);
    program.Signal(SIGTERM);
    program.WaitExit(60000);

    g_World.Reset(0);
    g_GameSettings.Reset();
    GameSettings header;
    ASSERT_TRUE(ReadSaveGameHeader("Kampagne", header, GAMEKIND_CAMPAIGN));
    EXPECT_EQ(header.gameKind, GAMEKIND_CAMPAIGN);
    EXPECT_EQ(header.byte20, 1);

    // The wedding feast, the first single-player mission after the tutorial's three chapters,
    // starts from the same choice as the tutorial; saved, it is a campaign game of its own section.
    ASSERT_NO_FATAL_FAILURE(Launch("program3.log"));
    Picture menu3, missions, selected, mission;
    ASSERT_TRUE(Grab(menu3));
    ASSERT_TRUE(ClickUntil(kMenuTutorialX, kMenuTutorialY, missions,
                           [&](const Picture& p) { return p.PercentDifferent(menu3) > 30; }))
        << "the mission choice did not open: " << program.Describe();
    ASSERT_TRUE(ClickUntil(kQuestListX, kFourthQuestY, selected,
                           [&](const Picture& p) { return p.PercentDifferent(missions) > 1; }))
        << "the mission was not selected: " << program.Describe();
    ASSERT_TRUE(
        ClickUntil(kStartX, kStartY, mission,
                   [&](const Picture& p) { return p.PercentDifferentIn(selected, 0, 0, 256, 16) > 50; }))
        << "the mission did not start: " << program.Describe();
    Pause(3000);
    ASSERT_TRUE(SaveThroughOptions("Hochzeit", saved)) << "no save was written: " << program.Describe();
    Pause(1000);
    program.Signal(SIGTERM);
    program.WaitExit(60000);
    g_World.Reset(0);
    g_GameSettings.Reset();
    ASSERT_TRUE(ReadSaveGameHeader("Hochzeit", header, GAMEKIND_CAMPAIGN));
    EXPECT_EQ(header.gameKind, GAMEKIND_CAMPAIGN);
    EXPECT_EQ(header.byte20, 104);
}

} // namespace
