/*
 * Checks how a merchant rises: rank, standing in a town, offices, family, fleet and company value,
 * all against a small world of four towns built anew for the test. The tests write the merchant's
 * fields directly, call one update such as UpdateTownStanding or UpdateDaily, and then read back
 * the fields, the letters sent and the commands posted. Much of the state is global (world,
 * session, fleet manager, event queue, view), so several tests empty the fleet themselves and one
 * has to unhook its view. The human's home is town 0 and the computer trader's is town 1, which
 * decides whether a town counts as foreign.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rand.h"
#include "commands/GameCommand.h"
#include "events/MessageQueue.h"
#include "world/ViewNotify.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/MerchantWorldSupport.h"

namespace {

class MerchantCareerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(4);
        human = g_World.AddMerchant(0, 0, 0, 0);
        trader = g_World.AddMerchant(1, 1, 10, 20);
    }
    void TearDown() override { TearDownMerchantWorld(); }

    // Looks the merchant up in the world at each call, so changes made through the reference are
    // what the world's own code sees.
    CMerchant& M(uint16_t i) { return g_World.merchants[i]; }

    TempDir dir;
    uint16_t human = 0;
    uint16_t trader = 0;
};

// The rank comes from whichever track is further along, trade points out of 200 or political
// points out of 120. Company value adds one trade point per 40,000, so 8,000,000 alone gives 200
// points and rank 7. At 200 and 120 both tracks are full, and the tie goes to the trade rank, 7
// instead of 14.
TEST(MerchantRankTest, TradeAndPoliticalRanks) {
    struct Case {
        uint8_t tradePoints;
        int32_t companyValue;
        uint8_t political;
        uint8_t rank;
    };
    const Case cases[] = {
        {150, 0, 100, 13}, // 100/120 > 150/200: the political rank
        {3, 0, 4, 0},      // political below 5
        {0, 39999, 0, 0},  // a company value below 40,000 adds nothing
        {9, 40000, 0, 1},  // 9 + 1
        {29, 0, 0, 2},     {30, 0, 0, 3},      {99, 0, 0, 4},     {100, 0, 0, 5},
        {149, 0, 0, 5},    {0, 8000000, 0, 7}, {150, 0, 120, 14}, {150, 0, 119, 13},
        {200, 0, 120, 7},  {150, 0, 5, 6}, // 5/120 < 150/200
        {0, 0, 5, 8},      {0, 0, 64, 11},
    };
    for (const Case& c : cases) {
        CMerchant m;
        // Whole points sit in the high byte: 9 points are stored as 2304. The largest uint8_t,
        // 255, still fits in 16 bits after the shift.
        m.tradePoints = static_cast<uint16_t>(c.tradePoints << 8);
        m.companyValue = c.companyValue;
        m.politicalPoints = c.political;
        EXPECT_EQ(m.GetRank(), c.rank)
            << int(c.tradePoints) << " " << c.companyValue << " " << int(c.political);
    }
}

// A promotion needs both reputation and company value, and moves one stage at a time: 7 and
// 100,000 lead from 0 to 1, 12 and 200,000 from 1 to 2. Beyond stage 2 residence is required as
// well. Stages 6 and 7 belong to offices, so without the office a resident drops to 5 and a
// non-resident to 2, whatever his reputation.
TEST_F(MerchantCareerTest, StageTableInAForeignTown) {
    struct Case {
        uint8_t from;
        bool resident;
        float reputation;
        int32_t companyValue;
        uint8_t to;
    };
    const Case cases[] = {
        {0, false, 7.0f, 100000, 1},    {0, false, 7.5f, 99999, 0},    {0, false, 6.9f, 5000000, 0},
        {1, false, 12.0f, 200000, 2},   {2, false, 99.0f, 9000000, 2}, {2, true, 20.0f, 300000, 3},
        {3, true, 39.9f, 500000, 3},    {3, true, 40.0f, 500000, 4},   {4, true, 60.0f, 900000, 5},
        {5, true, 999.0f, 99000000, 5}, {6, true, 0.0f, 0, 5},         {7, true, 0.0f, 0, 5},
        {7, false, 0.0f, 0, 2},
    };
    const uint32_t town = 2;
    for (const Case& c : cases) {
        CMerchant& m = M(trader);
        m.careerStage[town] = c.from;
        m.reputation[town] = c.reputation;
        m.companyValue = c.companyValue;
        // One bit per town, so town 2 is the value 4. Assigning the whole mask clears what the
        // previous row left behind.
        m.residenceMask = c.resident ? (1u << town) : 0;
        m.UpdateTownStanding(town);
        EXPECT_EQ(m.careerStage[town], c.to) << int(c.from) << " " << c.reputation << " " << c.companyValue;
    }
}

// Reputation 7.5 is enough for the first stage, but 99,999 is one short of the needed company
// value. The refusal writes two letters, and the second call must not repeat them although the
// merchant is still refused.
TEST_F(MerchantCareerTest, NoPromotionLettersAreWrittenOncePerStage) {
    CMerchant& m = M(human);
    m.reputation[0] = 7.5f;
    m.companyValue = 99999;
    m.UpdateTownStanding(0);
    m.UpdateTownStanding(0);
    EXPECT_EQ(m.careerStage[0], 0);
    EXPECT_EQ(CountLetters(94), 1u);
    EXPECT_EQ(CountLetters(95), 1u);
    // Computer traders and foreign towns get none.
    M(trader).reputation[1] = 7.5f;
    M(trader).companyValue = 99999;
    M(trader).UpdateTownStanding(1);
    m.reputation[2] = 7.5f;
    m.UpdateTownStanding(2);
    EXPECT_EQ(CountLetters(94), 1u);
}

// Reputation 8 and a value of 150,000 pass both limits for stage 1, and town 3 is not the human's
// home, so the foreign counter and its letter apply.
TEST_F(MerchantCareerTest, FirstPromotionAbroadIsCountedAndAnnounced) {
    CMerchant& m = M(human);
    m.reputation[3] = 8.0f;
    m.companyValue = 150000;
    m.UpdateTownStanding(3);
    EXPECT_EQ(m.careerStage[3], 1);
    EXPECT_EQ(m.foreignPromotions, 1);
    EXPECT_EQ(CountLetters(130), 1u);
}

TEST_F(MerchantCareerTest, MayorAndAldermanStages) {
    g_World.towns[1].lordMayor = static_cast<uint8_t>(trader);
    M(trader).UpdateTownStanding(1);
    EXPECT_EQ(M(trader).careerStage[1], 6);
    // 255 means that no merchant holds the office. The former mayor keeps stage 5 and does not
    // return to the 0 he started from.
    g_World.towns[1].lordMayor = 255;
    M(trader).UpdateTownStanding(1);
    EXPECT_EQ(M(trader).careerStage[1], 5);

    // The alderman's rank is not tied to one town: a single update for town 2 has to write stage 7
    // into all of them.
    g_World.alderman = static_cast<uint8_t>(human);
    M(human).UpdateTownStanding(2);
    for (uint32_t t = 0; t < MERCHANT_TOWNS; ++t)
        EXPECT_EQ(M(human).careerStage[t], 7);
}

TEST_F(MerchantCareerTest, AMerchantWithoutKontorIsJudgedAsHimself) {
    // Guards the premise: had the trader a kontor already, the checks below would pass without
    // touching the case of a merchant who has none.
    ASSERT_EQ(M(trader).kontorHead, 0xFFFF);
    // Merchant 0 is the Lord Mayor; merchant 1 without a kontor must not inherit that.
    g_World.towns[2].lordMayor = static_cast<uint8_t>(human);
    M(trader).UpdateTownStanding(2);
    EXPECT_EQ(M(trader).careerStage[2], 0);
    g_World.towns[2].lordMayor = static_cast<uint8_t>(trader);
    M(trader).UpdateTownStanding(2);
    EXPECT_EQ(M(trader).careerStage[2], 6);
    // With a kontor the owner field speaks.
    ASSERT_NE(g_World.GetOrCreateKontor(trader, 2, true), nullptr);
    M(trader).UpdateTownStanding(2);
    EXPECT_EQ(M(trader).careerStage[2], 6);
}

// The limit is a total of 120. Setting reputation equal to the base part keeps the day's gain at
// 0, so the total is just the base of town 0: 119 fails and 120 passes. The last update shows that
// a merchant already eligible gets no second letter.
TEST_F(MerchantCareerTest, AldermanEligibilityNeedsTotalReputation) {
    CMerchant& m = M(human);
    g_World.towns[0].lordMayor = static_cast<uint8_t>(human);
    g_World.towns[0].flags |= TOWN_HANSEATIC;
    // The total counts town 0's day gain twice: with nothing but the base part it is 0.
    m.reputationParts[0].base = 119.0f;
    m.reputation[0] = 119.0f;
    m.UpdateTownStanding(0);
    EXPECT_EQ(m.aldermanEligible, 0);
    m.reputationParts[0].base = 120.0f;
    m.reputation[0] = 120.0f;
    m.UpdateTownStanding(0);
    EXPECT_EQ(m.aldermanEligible, 1);
    EXPECT_EQ(CountLetters(109), 1u);
    m.UpdateTownStanding(0);
    EXPECT_EQ(CountLetters(109), 1u);
}

TEST_F(MerchantCareerTest, TotalAndClampedReputation) {
    CMerchant& m = M(human);
    g_World.towns[1].flags |= TOWN_HANSEATIC;
    // Towns 1 and 2 now add their base and decaying parts, 3 each. Towns 0 and 3 do not, though
    // their trade part still counts, which makes 28 in total.
    g_World.towns[2].flags |= 0x80;
    for (uint32_t t = 0; t < 4; ++t)
        m.reputationParts[t] = {1.0f, 2.0f, 4.0f};
    m.reputation[0] = 10.0f; // 3 of the day's own gain in town 0
    // 2 x 3 + trade 4 x 4 + (base + decaying) 3 in towns 1 and 2.
    EXPECT_EQ(m.GetTotalReputation(), 6 + 16 + 6);

    struct Case {
        float reputation;
        int16_t clamped;
    };
    // The fraction is cut off, not rounded: 12.9 becomes 12. 32758 still passes unchanged, while
    // 32759.5 already jumps to the top of int16_t, 32767.
    for (const Case& c : {Case{32759.5f, 32767}, Case{12.9f, 12}, Case{32758.0f, 32758}, Case{0.0f, 0}}) {
        m.reputation[1] = c.reputation;
        EXPECT_EQ(m.GetTownReputationClamped(1), c.clamped) << c.reputation;
    }
    // The world has towns 0 to 3, so 4 is the first index out of range; such an index gives 0.
    EXPECT_EQ(m.GetTownReputationClamped(4), 0);
    EXPECT_EQ(m.GetTownReputationClamped(200), 0);
}

TEST_F(MerchantCareerTest, HomeStandingFoldsTheStage) {
    // Eight stages fold into five standings: 3 and 4 share standing 3, and 5 to 7 share standing
    // 4.
    const uint8_t folded[8] = {0, 1, 2, 3, 3, 4, 4, 4};
    for (uint8_t s = 0; s < 8; ++s) {
        M(human).careerStage[0] = s;
        EXPECT_EQ(M(human).GetHomeTownStanding(), folded[s]);
    }
}

TEST_F(MerchantCareerTest, ElectionCandidatesAndFactors) {
    CMerchant& h = M(human);
    CMerchant& c = M(trader);
    // The return value is 0 for the human and the trader alike, so it does not tell whether the
    // candidacy was taken; IsElectionCandidate does.
    EXPECT_EQ(h.SetElectionCandidate(0), 0);
    EXPECT_FALSE(h.IsElectionCandidate());
    EXPECT_EQ(c.SetElectionCandidate(0), 0);
    EXPECT_EQ(c.electionCandidate, 1);
    // Kind 4 hides the candidacy without clearing it: once the kind is 2 again, the trader counts
    // as a candidate with no new call.
    c.aiKind = 4;
    EXPECT_FALSE(c.IsElectionCandidate());
    c.aiKind = 2;
    EXPECT_TRUE(c.IsElectionCandidate());

    const float factors[3] = {1.3f, 1.0f, 0.7f};
    // Levels repeat after three, so level 3 gives 1.3 again. The trader's 2.0 below must survive,
    // because the setter leaves a computer trader's factor alone.
    for (uint32_t level = 0; level < 6; ++level) {
        h.SetReputationFactorByLevel(level);
        EXPECT_FLOAT_EQ(h.reputationFactor, factors[level % 3]);
    }
    c.reputationFactor = 2.0f;
    c.SetReputationFactorByLevel(0);
    EXPECT_FLOAT_EQ(c.reputationFactor, 2.0f);
}

TEST_F(MerchantCareerTest, BecomingAResident) {
    CMerchant& m = M(human);
    m.cash = 10000;
    // 20,000 is more than the 10,000 in cash, so nothing is granted. The later price of 4,000
    // leaves 6,000 and is booked as a miscellaneous expense.
    m.BecomeResident(human, 2, 20000);
    EXPECT_EQ(m.residenceMask & 4u, 0u);
    m.BecomeResident(human, 2, 4000);
    EXPECT_NE(m.residenceMask & 4u, 0u);
    EXPECT_EQ(m.cash, 6000);
    EXPECT_EQ(m.totalMiscExpenses, 4000);
    EXPECT_FLOAT_EQ(m.reputationParts[2].decaying, m.reputationFactor);
    EXPECT_EQ(CountLetters(12), 1u);
    m.BecomeResident(human, 2, 4000); // already resident
    // The price here is 0, so cash could not reveal a wrongly accepted town; the letter count can.
    m.BecomeResident(human, 9, 0);    // no such town
    EXPECT_EQ(m.cash, 6000);
    EXPECT_EQ(CountLetters(12), 1u);
}

// The towns a merchant is at home in: his home, his kontors' towns and where his ships lie.
TEST_F(MerchantCareerTest, TheTownMaskHoldsHomeKontorsAndShipsInPort) {
    CMerchant& m = M(human);
    ASSERT_NE(g_World.GetOrCreateKontor(human, 2, true), nullptr);
    g_FleetManager.Reset(0, 0);
    struct Lying {
        uint8_t town;
        uint16_t state;
    };
    for (const Lying& l : {Lying{3, SHIP_IDLE}, Lying{1, SHIP_BOUGHT}}) {
        uint16_t i;
        CShip* s = g_FleetManager.CreateShip(i, l.town, SHIPKIND_IN_PORT);
        ASSERT_NE(s, nullptr);
        s->owner = static_cast<uint8_t>(human);
        s->currentTown = l.town;
        s->state = l.state;
        // Puts the new ship at the head of the owner's chain: it must take over the old head
        // before firstShip is overwritten, or the earlier ship would be lost from the chain.
        s->nextOfOwner = m.firstShip;
        m.firstShip = i;
    }
    // 1 + 4 + 8 = 13. Town 1 is missing because the only ship there is in state SHIP_BOUGHT.
    EXPECT_EQ(m.GetTownMask(), (1u << 0) | (1u << 2) | (1u << 3)) << "a ship at auction does not count";
    g_FleetManager.Reset(0, 0);
}

TEST_F(MerchantCareerTest, DailyUpdateRebuildsReputationAndPromotesOnTheFirst) {
    // A machine that shows event videos: the step stops the time for the player.
    // The home town is on screen with the player's kontor in it.
    struct Videos : CViewNotify {
        bool EventVideosShown() const override { return true; }
        void EventVideo(uint32_t kind, uint32_t, uint32_t) override { seen.push_back(kind); }
        uint8_t ShownTown() const override { return 0; }
        void ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value,
                                 uint32_t owner) override {
            if (kind == 44) kontors.push_back({x, y, static_cast<uint32_t>(value), owner});
        }
        std::vector<uint32_t> seen;
        std::vector<std::vector<uint32_t>> kontors;
    } videos;
    SetViewNotify(&videos);
    g_Session.localMerchantIndex = human;
    g_World.towns[0].plotMap.kontorSite = PlotSite{30, 31};
    ASSERT_NE(g_World.GetOrCreateKontor(human, 0, true), nullptr);
    // Drops whatever creating the kontor reported, so that the list holds placements made by the
    // daily update alone.
    videos.kontors.clear();
    g_Session.timeMode = TIME_FLOW_FAST;
    CMerchant& m = M(human);
    m.cash = 600000;
    m.reputationParts[0].base = 10.0f;
    // Even with the day's 5.0 added this stays far below zero, and the resulting reputation must
    // stop at 0.
    m.reputationParts[3].decaying = -500.0f;
    g_World.day = 1;
    g_World.dayOfYear = 0;
    g_World.tick = TICKS_PER_DAY; // not the first day of a week
    m.UpdateDaily(human);
    // Company value 600,000 gives the full 5.0, and no ships give no capacity share.
    EXPECT_FLOAT_EQ(m.reputation[1], 5.0f);
    EXPECT_FLOAT_EQ(m.reputation[0], 15.0f);
    EXPECT_EQ(m.reputation[3], 0.0f);
    // With no ships there is no average to take, and the condition reads as the full 1000.
    EXPECT_EQ(m.fleetCondition, 1000);
    EXPECT_EQ(m.careerStage[0], 1);
    EXPECT_EQ(CountLetters(6), 1u);
    EXPECT_EQ(videos.seen, std::vector<uint32_t>{0});
    EXPECT_EQ(g_Session.TakeNews(), std::vector<std::string>{"Increase in social standing"});
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_NORMAL);
    // The kontor on screen is placed again in the look of the new stage (stage 1 is look 1).
    const std::vector<std::vector<uint32_t>> replaced = {{30, 31, 1, human}};
    EXPECT_EQ(videos.kontors, replaced);
    // Not the first of the month: the home town waits.
    g_World.day = 2;
    // With reputation 15 and 600,000 he would also meet the second step of the foreign-town table,
    // so a stage still at 1 shows that the date held him back.
    m.UpdateDaily(human);
    EXPECT_EQ(m.careerStage[0], 1);
    EXPECT_EQ(videos.kontors, replaced) << "no stage changed, nothing placed again";
    // The view object lives on this test's stack, so the global pointer must be cleared before it
    // goes out of scope.
    SetViewNotify(nullptr);
}

TEST_F(MerchantCareerTest, TheFamilyEventPostsTheBirthAsACommand) {
    CMerchant& m = M(human);
    m.spouseTown = 1;
    m.familyNotBefore = 0;
    m.lastChildTick = -1;
    g_World.tick = 100000;
    // A fixed seed makes the drawn name repeatable, which the second-child check below relies on.
    crt::srand(5);
    const uint16_t before = g_Session.outgoing.count;
    ASSERT_TRUE(m.UpdateFamilyEvent(human));
    ASSERT_EQ(g_Session.outgoing.count, before + 1);
    const GameCommand& c = g_Session.outgoing.commands[before];
    EXPECT_EQ(c.type, CMD_CHILD_BIRTH);
    EXPECT_EQ(c.GetByte(4), human);
    const uint8_t name = c.GetByte(5);
    // The high bit marks a girl's name and the low seven bits are the index, so each sex is
    // checked against its own name list.
    if (name & 0x80)
        EXPECT_LT(name & 0x7F, g_NameLists.femaleCount);
    else
        EXPECT_LT(name, g_NameLists.maleCount);
    for (uint32_t i = 6; i < 10; ++i)
        EXPECT_LT(c.GetByte(i), 128);
    // The decision changes nothing by itself.
    EXPECT_EQ(m.childCount, 0);

    struct Case {
        const char* why;
        void (*change)(CMerchant&);
    };
    // Each row spoils one condition of a merchant who otherwise passes. The limits are strict:
    // familyNotBefore equal to the current tick of 100000 still refuses, and so does a last child
    // born 71423 ticks ago.
    const Case refusals[] = {
        {"no spouse", [](CMerchant& x) { x.spouseTown = 255; }},
        {"too early", [](CMerchant& x) { x.familyNotBefore = 100000; }},
        {"a child too recently", [](CMerchant& x) { x.lastChildTick = 100000 - 71423; }},
        // "ManAa" has five letters: at most 5 mod 3 + 2 = 4 children.
        {"family complete", [](CMerchant& x) { x.childCount = 4; }},
    };
    for (const Case& r : refusals) {
        // Works on a copy, so one refusal does not carry over into the next row or into the checks
        // after the loop.
        CMerchant copy = m;
        r.change(copy);
        EXPECT_FALSE(copy.UpdateFamilyEvent(human)) << r.why;
    }
    // Only the machine of player 0 decides on a birth; on another one the call refuses and posts
    // nothing.
    g_Session.localPlayerId = 1;
    EXPECT_FALSE(m.UpdateFamilyEvent(human));
    EXPECT_EQ(g_Session.outgoing.count, before + 1);
    g_Session.localPlayerId = 0;

    // A second child never gets the first one's name; a child within the spacing stops it.
    g_FleetManager.Reset(0, 0);
    const uint16_t first = g_FleetManager.CreatePirate(1);
    g_FleetManager.pirates[first].firstName = name;
    // Born 99,000 ticks ago, long enough for another child. Further down the birth moves to 1,000
    // ticks ago, and that alone blocks the event, since lastChildTick is still -1.
    g_FleetManager.pirates[first].birthTick = 1000;
    g_FleetManager.pirates[first].next = m.firstChild;
    m.firstChild = first;
    m.childCount = 1;
    crt::srand(5); // the same draw as before
    ASSERT_TRUE(m.UpdateFamilyEvent(human));
    EXPECT_NE(g_Session.outgoing.commands[g_Session.outgoing.count - 1].GetByte(5), name);
    g_FleetManager.pirates[first].birthTick = 100000 - 1000;
    EXPECT_FALSE(m.UpdateFamilyEvent(human));
    g_FleetManager.Reset(0, 0);
}

TEST_F(MerchantCareerTest, TheDailyUpdateCountsTheFleet) {
    g_FleetManager.Reset(0, 0);
    CMerchant& m = M(human);
    uint16_t a = 0, b = 0, c = 0;
    CShip* ships[3] = {g_FleetManager.CreateShip(a, 0, SHIPKIND_IN_PORT),
                       g_FleetManager.CreateShip(b, 1, SHIPKIND_IN_PORT),
                       g_FleetManager.CreateShip(c, 2, SHIPKIND_IN_PORT)};
    const uint16_t order[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(ships[i], nullptr);
        ships[i]->owner = static_cast<uint8_t>(human);
        // Links a to b to c in the order of creation; 0xFFFF ends the chain that the daily update
        // walks from firstShip.
        ships[i]->nextOfOwner = i < 2 ? order[i + 1] : 0xFFFF;
        ships[i]->capacity = 100000;
        ships[i]->maxCondition = 1000;
        ships[i]->condition = 500;
        ships[i]->state = 0;
    }
    ships[2]->state = 14; // counted, not active
    m.firstShip = a;
    m.UpdateDaily(human);
    EXPECT_EQ(m.shipCount, 3);
    EXPECT_EQ(m.activeShips, 2);
    // The two active ships carry 100,000 each; the third adds to shipCount but not to capacity.
    // Condition is in thousandths of the maximum, so 500 of 1000 gives 500.
    EXPECT_EQ(m.fleetCapacity, 200000);
    EXPECT_EQ(m.fleetCondition, 500);
    g_FleetManager.Reset(0, 0);
}

TEST_F(MerchantCareerTest, TheNewAldermanCandidateGetsATaskDrawnOnTheHostOnly) {
    // Player 0 is the host. Both machines must reach the same eligibility, as that is shared
    // state, but a task drawn on each would differ, so the other one posts no command.
    for (int32_t player : {1, 0}) {
        CMerchant& m = M(human);
        // Eligibility has to be withdrawn before each pass, because the task is drawn when a
        // merchant becomes eligible.
        m.aldermanEligible = 0;
        g_Session.localPlayerId = player;
        g_World.towns[0].lordMayor = static_cast<uint8_t>(human);
        g_World.towns[0].flags |= TOWN_HANSEATIC;
        m.reputationParts[0].base = 130.0f;
        m.reputation[0] = 130.0f;
        const uint32_t before = g_Session.outgoing.count;
        m.UpdateTownStanding(0);
        EXPECT_EQ(m.aldermanEligible, 1);
        if (player == 0) {
            EXPECT_GT(g_Session.outgoing.count, before);
        } else {
            EXPECT_EQ(g_Session.outgoing.count, before);
        }
    }
}

TEST_F(MerchantCareerTest, CompanyValueCountsLoansAndTheShipsWorth) {
    g_FleetManager.Reset(0, 0);
    CMerchant& m = M(human);
    m.cash = 1000;
    uint16_t index = 0;
    CShip* ship = g_FleetManager.CreateShip(index, 0, SHIPKIND_IN_PORT);
    ASSERT_NE(ship, nullptr);
    ship->owner = static_cast<uint8_t>(human);
    ship->nextOfOwner = 0xFFFF;
    ship->state = 0;
    ship->type = 1;
    ship->capacity = 100000;
    ship->maxCondition = ship->condition = 1000;
    ship->cargo[GOOD_SALT] = 2000;
    m.firstShip = index;
    // Writes a loan as a scheduled event: amount at offset 8, lender at 16, borrower at 17. A
    // failed ASSERT inside returns from the lambda only, not from the test.
    auto loan = [](uint32_t amount, uint8_t lender, uint8_t borrower) {
        ScheduledEvent* e = g_EventQueue.Schedule(5000, EREIGNIS_KREDITE);
        ASSERT_NE(e, nullptr);
        e->SetU32(8, amount);
        e->SetU8(16, lender);
        e->SetU8(17, borrower);
    };
    loan(500, static_cast<uint8_t>(human), static_cast<uint8_t>(trader));
    // The lender 255 is no merchant, so this loan weighs on the human's side alone.
    loan(2000, 255, static_cast<uint8_t>(human));
    const int32_t shipValue = g_World.towns[m.homeTown].GetShipValue(g_FleetManager.ships[index]);
    ASSERT_GT(shipValue, 0);
    // The product is cut to a whole number just once, after multiplying, so the expected sum can
    // be compared exactly.
    const int32_t salt = static_cast<int32_t>(2000.0f * GetBasePrice(GOOD_SALT));
    m.UpdateDaily(human);
    EXPECT_EQ(m.loanDebt, 2000);
    // Money lent counts as wealth and money owed is taken off: 1000 + 500 - 2000 is -500 before
    // the cargo and the ship. loanDebt holds the owed 2000 alone and is not reduced by the 500
    // lent.
    EXPECT_EQ(m.companyValue, 1000 + 500 - 2000 + salt + shipValue);
    g_FleetManager.Reset(0, 0);
}

} // namespace
