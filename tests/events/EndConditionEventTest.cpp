// The end condition of a game with a goal, and the score that decides some of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/WorldEventNotices.h"
#include "support/TempDir.h"
#include "world/GameScore.h"
#include "world/MerchantWorldSupport.h"

namespace {

constexpr uint32_t kYear = TICKS_PER_YEAR;

class EndConditionEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(4);
        // Merchants 0 to 19 are run by the computer and 20 to 23 are players. The expected winners
        // 21 and 22 depend on this split.
        for (uint32_t m = 0; m < 24; ++m)
            g_World.AddMerchant(static_cast<uint8_t>(m % 4), m < 20 ? 1 : 0, 0, 0);
        g_GameSettings.Reset();
        g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
        g_World.startTick = 10 * kYear;
        g_World.tick = g_World.startTick + 256;
        // Merchant 21 is the local one, so his victory is recorded as "won21", while a victory of
        // merchant 22 reads "ended22".
        g_Session.localMerchantIndex = 21;
        SetViewNotify(&notices);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        g_GameSettings.Reset();
        TearDownMerchantWorld();
    }
    // Puts the goal kind at offset 8 and the limit code at 10. The slot goes into m_slot, through
    // which Live, Due and Step find the event later.
    void Start(uint16_t goal, uint16_t limit) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ENDBEDINGUNG, &m_slot);
        e->SetU16(8, goal);
        e->SetU16(10, limit);
    }
    // A freed slot stays readable but loses its type, so the type tells whether the event still
    // exists.
    bool Live() const { return g_EventQueue.GetEvent(m_slot)->type == EREIGNIS_ENDBEDINGUNG; }
    uint32_t Due() const { return g_EventQueue.GetEvent(m_slot)->due; }
    // Runs the event at its next due tick, the clock following.
    void Step() {
        // The clock lands exactly on the due tick, so tests can compare a new due tick with
        // g_World.tick after the step.
        g_World.tick = Due();
        g_EventQueue.Dispatch(g_World.tick);
    }
    std::vector<std::string> Endings() const {
        std::vector<std::string> out;
        // Drops other notices such as "video16:22:1" and keeps the verdicts in the order they
        // came.
        for (const std::string& s : notices.seen)
            if (s.rfind("won", 0) == 0 || s.rfind("ended", 0) == 0) out.push_back(s);
        return out;
    }

    TempDir dir;
    RecordingWorldNotices notices;
    uint16_t m_slot = EVENT_NONE;
};

TEST_F(EndConditionEventTest, AGoalKindOutOfRangeFreesTheEventWithoutAVerdict) {
    // The values 0 and 7 lie just outside the goal kinds 1 to 6.
    for (uint16_t goal : {0, 7, 200}) {
        Start(goal, 0);
        Step();
        EXPECT_FALSE(Live()) << goal;
    }
    EXPECT_TRUE(Endings().empty());
}

TEST_F(EndConditionEventTest, CareerGoalGoesToTheLowestCandidateAtStageFourExactly) {
    Start(1, 0);
    g_World.merchants[22].careerStage[g_World.merchants[22].homeTown] = 5; // above the goal
    Step();
    EXPECT_TRUE(Live());
    const uint32_t after = Due();
    EXPECT_GT(after, g_World.tick);
    // Both players reach stage 4 before the same check, and the lower index 22 wins. Merchant 5
    // has a lower one still but is passed over as a computer merchant.
    g_World.merchants[23].careerStage[g_World.merchants[23].homeTown] = 4;
    g_World.merchants[22].careerStage[g_World.merchants[22].homeTown] = 4;
    g_World.merchants[5].careerStage[g_World.merchants[5].homeTown] = 4; // a computer merchant
    Step();
    EXPECT_FALSE(Live());
    EXPECT_EQ(Endings(), std::vector<std::string>{"ended22"});
    EXPECT_EQ(notices.seen.front(), "video16:22:1");
    EXPECT_EQ(g_Session.clockRunning, 0u);
}

TEST_F(EndConditionEventTest, CareerGoalEndsWithoutWinnerAtItsDeadline) {
    Start(1, 0); // one year
    // The cap of 20 steps keeps the test from hanging if the event never ends.
    for (int i = 0; i < 20 && Live(); ++i)
        Step();
    EXPECT_FALSE(Live());
    EXPECT_EQ(g_World.tick, g_World.startTick + kYear);
    // With no winner the merchant count stands in for an index, which gives "ended24" here.
    EXPECT_EQ(Endings(), std::vector<std::string>{"ended" + std::to_string(g_World.merchantCount)});
}

TEST_F(EndConditionEventTest, MayorGoalWithoutLimitNeverTimesOutAndLooksDaily) {
    Start(2, 14);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_TRUE(Live());
    // The limit code 14 sets no deadline for this goal, so the event is still alive after 30
    // checks and comes back 256 ticks later.
    EXPECT_EQ(Due(), g_World.tick + TICKS_PER_DAY) << "no election queued: tomorrow";
    g_World.towns[3].lordMayor = 21;
    Step();
    EXPECT_FALSE(Live());
    EXPECT_EQ(Endings(), std::vector<std::string>{"won21"});
    EXPECT_EQ(notices.seen.front(), "video15:21:0");
}

TEST_F(EndConditionEventTest, MayorGoalChecksAfterTheNextElection) {
    g_EventQueue.Schedule(g_World.tick + 5000, EREIGNIS_BM_WAHL);
    Start(2, 14);
    Step();
    // The first step leaves the clock where it was, so the election is still 5000 ticks away. The
    // extra tick lets it finish before the mayors are looked at.
    EXPECT_EQ(Due(), g_World.tick + 5000 + 1);
}

TEST_F(EndConditionEventTest, VerdictGoalsWaitForTheirDeadline) {
    struct Case {
        uint16_t goal, limit;
        bool ends;
    };
    // Limit code 1 means two years and code 0 one year. Code 14 for goal 4 and code 15 for goal 5
    // set no limit, and such an event is freed at its first run.
    for (const Case c : {Case{4, 1, true}, Case{5, 1, true}, Case{4, 14, false}, Case{5, 15, false}}) {
        notices.seen.clear();
        // An earlier case has moved the clock two years on, so it is set back before the next one
        // starts.
        g_World.tick = g_World.startTick + 256;
        Start(c.goal, c.limit);
        Step();
        if (!c.ends) {
            EXPECT_FALSE(Live()) << "no limit, no verdict: " << c.goal;
            EXPECT_TRUE(Endings().empty());
            continue;
        }
        EXPECT_TRUE(Live());
        EXPECT_EQ(Due(), g_World.startTick + 2 * kYear);
        Step();
        EXPECT_FALSE(Live());
        EXPECT_EQ(Endings().size(), 1u);
    }
}

TEST_F(EndConditionEventTest, CompanyValueGoalWithoutCandidateHasNoWinner) {
    // With players 20 to 23 turned into computer merchants, nobody is left to win.
    for (uint32_t m = 20; m < g_World.merchantCount; ++m)
        g_World.merchants[m].aiKind = 1;
    Start(5, 0);
    Step();
    Step();
    EXPECT_EQ(Endings(), std::vector<std::string>{"ended" + std::to_string(g_World.merchantCount)});
}

TEST_F(EndConditionEventTest, CompanyValueGoalTakesTheRichest) {
    // Equal values make a tie, which goes to the lower index. The first step sets the deadline and
    // the second gives the verdict.
    g_World.merchants[22].companyValue = 500000;
    g_World.merchants[23].companyValue = 500000;
    Start(5, 0);
    Step();
    Step();
    EXPECT_EQ(Endings(), std::vector<std::string>{"ended22"});
}

TEST_F(EndConditionEventTest, PopulationGoalEndsAtTheFirstDayStartWithEnoughCitizens) {
    Start(6, 16);
    Step();
    EXPECT_TRUE(Live());
    EXPECT_EQ(Due() % TICKS_PER_DAY, 0u);
    // With 3000 citizens in each of the other three towns, 61000 here make exactly 70000, so
    // reaching the goal exactly is enough.
    g_World.towns[1].population = 70000 - 3 * 3000;
    Step();
    EXPECT_FALSE(Live());
    EXPECT_EQ(Endings().size(), 1u);
}

TEST_F(EndConditionEventTest, ScoreCountsCareerRankReputationAndWealth) {
    CMerchant& m = g_World.merchants[22];
    // The high career stage leaves the score room to fall, so the loss from negative wealth shows
    // in full: 40000 adds 20 points and -40000 takes 20 away.
    m.careerStage[m.homeTown] = 5; // 30 points to lose from
    m.companyValue = 40000;
    const int32_t rich = ComputeMerchantPoints(22, false);
    m.companyValue = -40000;
    const int32_t poor = ComputeMerchantPoints(22, false);
    EXPECT_EQ(rich - poor, 40) << "20 points gained, 20 lost";
    m.companyValue = 4000000;
    EXPECT_EQ(GetScoreWinner(), 22u);
}

} // namespace
