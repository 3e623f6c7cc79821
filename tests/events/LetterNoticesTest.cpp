/*
 * Checks when a posted letter is announced by sound, flash and news line, and when it waits
 * instead. A recording view stands in for the windows and notes the calls in order, while the
 * tests change the view's state, the session's hotseat clock and the merchant's letter options
 * before posting. A letter that waits carries LETTER_NOTICE_PENDING in its month byte until
 * ShowUnreadNotices announces it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../world/WorldTestSupport.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "seabattle/BattleTable.h"
#include "world/Merchant.h"
#include "world/ViewNotify.h"

namespace {

// What the windows were told, in order.
class RecordingView : public CViewNotify {
public:
    bool LetterNoticesShown() const override { return shown; }
    bool SeaBattleShown() const override { return battle; }
    void PlayLetterSound() override { seen.push_back("sound"); }
    void AddLetterNews(const char* text) override { seen.push_back(std::string("news:") + text); }
    void FlashNews() override { seen.push_back("flash"); }
    // By default the view lets notices through, so a test changes just the condition it is about.
    bool shown = true;
    bool battle = false;
    std::vector<std::string> seen;
};

PlayerMessage Letter(uint8_t type) {
    PlayerMessage l;
    l.type = type;
    l.subject = 0;
    return l;
}

class LetterNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons(3 * TICKS_PER_YEAR + 40 * TICKS_PER_DAY);
        g_MessageQueue.Clear();
        ASSERT_TRUE(g_World.CreateTowns(4));
        local = g_World.AddMerchant(0, 0, 0, 0);
        other = g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = local;
        // With the hotseat clock at 0 a letter is announced at once or not at all; the hotseat
        // test sets it to 1.
        g_Session.hotseatClock = 0;
        // Sounds and news lines for all three categories.
        const uint8_t options[8] = {};
        g_MessageQueue.SetLetterOptions(options, local, 0x3F);
        g_MessageQueue.SetLetterOptions(options, other, 0x3F);
        SetViewNotify(&view);
    }
    void TearDown() override {
        // The view is a member of the fixture, so the global pointer to it must be dropped before
        // the fixture is destroyed.
        SetViewNotify(nullptr);
        g_MessageQueue.Clear();
        g_Session.Reset();
    }
    // The head of the merchant's list is his newest letter. The month is returned raw, with the
    // pending bit still in it. He must have at least one letter.
    uint8_t NewestMonth(uint32_t merchant) const {
        return g_MessageQueue.GetMessage(g_World.merchants[merchant].letterListHead)->month;
    }
    RecordingView view;
    uint16_t local = 0, other = 0;
};

TEST_F(LetterNoticesTest, EachCategoryGivesItsSoundNewsLineAndFlash) {
    struct Case {
        uint8_t type;
        uint8_t flags;
        std::vector<std::string> expected;
    };
    // The flash goes with the news line, not with the sound: 0x08 gives the official letter flash
    // and line, 0x02 gives the personal one its sound alone.
    const Case cases[] = {
        {BRIEFSINN_HANSETAG, 0x3F, {"sound", "flash", "news:Official writing: Hanse Day"}},
        {BRIEFSINN_NEUESHAUS, 0x3F, {"sound", "flash", "news:Personal letter: Completion"}},
        {BRIEFSINN_MONATSTEUERN, 0x3F, {"sound", "flash", "news:Trading information: Tax Bill"}},
        // The merchant's flags choose: a news line without sound, a sound without line.
        {BRIEFSINN_HANSETAG, 0x08, {"flash", "news:Official writing: Hanse Day"}},
        {BRIEFSINN_NEUESHAUS, 0x02, {"sound"}},
        // Category 4 letters are delivered without notice.
        {BRIEFSINN_HUNGERSNOT, 0x3F, {}},
    };
    for (const Case& c : cases) {
        view.seen.clear();
        const uint8_t options[8] = {};
        g_MessageQueue.SetLetterOptions(options, local, c.flags);
        g_MessageQueue.Post(local, Letter(c.type));
        EXPECT_EQ(view.seen, c.expected) << int(c.type);
    }
}

TEST_F(LetterNoticesTest, OnlyTheMerchantAtThisMachineHearsOfHisLetters) {
    g_MessageQueue.Post(other, Letter(BRIEFSINN_HANSETAG));
    EXPECT_TRUE(view.seen.empty());
    // Outside hotseat play the letter is not marked for later either.
    EXPECT_FALSE(NewestMonth(other) & LETTER_NOTICE_PENDING);
}

TEST_F(LetterNoticesTest, NoNoticeWithoutTheTownViewOrDuringABattle) {
    // Each obstacle is lifted before the next is set, so each must hold back its letter alone; the
    // one check at the end covers all three posts.
    view.shown = false;
    g_MessageQueue.Post(local, Letter(BRIEFSINN_HANSETAG));
    view.shown = true;
    view.battle = true;
    g_MessageQueue.Post(local, Letter(BRIEFSINN_HANSETAG));
    view.battle = false;
    g_BattleTable.shownBattle = 2; // chosen, its screen not yet open
    g_MessageQueue.Post(local, Letter(BRIEFSINN_HANSETAG));
    // TearDown does not reset the battle table, so the choice is undone here for the tests that
    // follow.
    g_BattleTable.shownBattle = BATTLE_NONE;
    EXPECT_TRUE(view.seen.empty());
}

TEST_F(LetterNoticesTest, HotseatLettersWaitMarkedWithOrWithoutAView) {
    g_Session.hotseatClock = 1;
    g_Session.clockStep = 0;
    // Two rounds leave two official letters waiting for the other merchant, which explains the
    // repeated line in the announcement below.
    for (bool shown : {true, false}) {
        view.shown = shown;
        g_MessageQueue.Post(other, Letter(BRIEFSINN_HANSETAG));
        EXPECT_TRUE(NewestMonth(other) & LETTER_NOTICE_PENDING) << shown;
        // While the clock advances the world, even the player at the machine hears later.
        g_Session.clockStep = 1;
        g_MessageQueue.Post(local, Letter(BRIEFSINN_HANSETAG));
        EXPECT_TRUE(NewestMonth(local) & LETTER_NOTICE_PENDING) << shown;
        g_Session.clockStep = 0;
    }
    EXPECT_TRUE(view.seen.empty());

    // On his turn the waiting letters are announced: one sound, one flash, lines oldest first.
    view.shown = true;
    // This third letter waits as well, since the hotseat clock is still 1; the view being shown
    // again does not announce it.
    g_MessageQueue.Post(other, Letter(BRIEFSINN_NEUESHAUS));
    g_MessageQueue.ShowUnreadNotices(other);
    // Three letters share one sound and one flash. The local merchant's two waiting letters do not
    // appear, as only the other's are asked for.
    EXPECT_EQ(view.seen, (std::vector<std::string>{"sound", "flash", "news:Official writing: Hanse Day",
                                                   "news:Official writing: Hanse Day",
                                                   "news:Personal letter: Completion"}));
    EXPECT_FALSE(NewestMonth(other) & LETTER_NOTICE_PENDING);
}

} // namespace
