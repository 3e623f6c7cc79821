/*
 * Checks the elections of Lord Mayor and Alderman, from the naming of the councils to the letters
 * and chronicle entries that announce a result. A candidate list is built from merchants and
 * councillors and sorted, votes are shared out by reputation after bought votes are counted, and
 * the winner's career stage and the town's office change. Results are read back from the town, the
 * merchant and the global message queue. Reputation is rebuilt by the daily updates, so tests that
 * let days pass set its base part and advance the clock before they vote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "Rand.h"
#include "events/MessageQueue.h"
#include "world/MerchantWorldSupport.h"

namespace {

class TownElectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(4);
        // Town 0 is the seat, which gives it the larger treasury checked below. Each town gets its
        // own seed, so the councils differ from the start.
        for (uint32_t t = 0; t < 4; ++t)
            g_World.towns[t].SetUpCouncil(t == 0, 1234 + 77 * t, 99);
    }
    void TearDown() override { TearDownMerchantWorld(); }

    // A merchant who stands in town 0: resident, at home there, stage 5.
    uint16_t AddCandidate(float reputation, uint16_t kind = 0) {
        uint16_t i = g_World.AddMerchant(0, kind, 0, 0);
        CMerchant& m = g_World.merchants[i];
        // Residence in town 0 and stage 5 are both needed to stand;
        // CandidatesAreSortedByReputation removes one or the other to keep a merchant off the
        // list.
        m.residenceMask |= 1;
        m.careerStage[0] = 5;
        m.reputation[0] = reputation;
        // The names derive from the index, so candidates added one after another can be told apart
        // in lists and letters.
        m.firstName = static_cast<uint8_t>(i + 1);
        m.familyName = static_cast<uint8_t>(i + 2);
        return i;
    }

    // Searches from the newest message back, so an older one of the same type doesn't hide the
    // latest. Returns null if the type was not posted; callers assert on that before reading the
    // letter.
    const PostedMessage* LastPosted(uint8_t type) const {
        for (auto it = g_MessageQueue.posted.rbegin(); it != g_MessageQueue.posted.rend(); ++it)
            if (it->letter.type == type) return &*it;
        return nullptr;
    }

    TempDir dir;
};

TEST_F(TownElectionTest, SetUpGivesEveryTownItsOwnCouncil) {
    std::set<std::pair<int, int>> everyone;
    for (uint32_t t = 0; t < 4; ++t) {
        const CTown& town = g_World.towns[t];
        std::set<int> firsts(town.councilFirstNames, town.councilFirstNames + 4);
        EXPECT_EQ(firsts.size(), 4u) << t;
        std::set<int> families(town.councilFamilyNames, town.councilFamilyNames + 4);
        families.insert(town.spareFamilyNamesA, town.spareFamilyNamesA + 4);
        families.insert(town.spareFamilyNamesB, town.spareFamilyNamesB + 4);
        // The four councillors and both spare sets must share no family name within a town: 4 + 4
        // + 4 = 12.
        EXPECT_EQ(families.size(), 12u) << t;
        for (uint32_t j = 0; j < 4; ++j) {
            EXPECT_LT(town.councilFirstNames[j], g_NameLists.maleCount);
            EXPECT_LT(town.councilFamilyNames[j], g_NameLists.familyCount);
            everyone.insert({town.councilFirstNames[j], town.councilFamilyNames[j]});
            // 255 marks a councillor whose vote is unsold. A sale stores the buyer's merchant
            // index here.
            EXPECT_EQ(town.boughtVotes[j], 255);
        }
        EXPECT_EQ(std::vector<uint8_t>(town.councilRanks, town.councilRanks + 4),
                  (std::vector<uint8_t>{3, 2, 2, 2}));
        EXPECT_EQ(town.GetTaxRate(), 10);
        EXPECT_EQ(town.treasury, t == 0 ? 250000 : 0);
    }
    // Sixteen different pairs mean that no full name repeats among the four councils.
    EXPECT_EQ(everyone.size(), 16u);
    // Every member starts at stage 5, the Lord Mayor (member 0) and the members 2 and 3 as well.
    for (uint32_t t = 0; t < 4; ++t)
        EXPECT_EQ(std::vector<uint8_t>(g_World.towns[t].councilStages, g_World.towns[t].councilStages + 4),
                  (std::vector<uint8_t>{5, 5, 5, 5}))
            << t;
}

TEST_F(TownElectionTest, TwinCouncilsAreRenamed) {
    // The same seed twice would name the same four men; the second town gets others.
    g_World.towns[2].SetUpCouncil(false, 1234, 99);
    // The seed is repeated on purpose. A first name or a family name may still occur in both
    // towns; only the same pair of the two is ruled out.
    g_World.towns[3].SetUpCouncil(false, 1234, 99);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            EXPECT_FALSE(g_World.towns[2].councilFirstNames[i] == g_World.towns[3].councilFirstNames[j] &&
                         g_World.towns[2].councilFamilyNames[i] == g_World.towns[3].councilFamilyNames[j]);
}

TEST_F(TownElectionTest, CandidatesAreSortedByReputation) {
    MayorCandidateList list;
    g_World.towns[0].ListMayorCandidates(list);
    // Councillors are listed as 255 minus their seat, so 252 is member 3, the strongest, and 255
    // is member 0.
    EXPECT_EQ(std::vector<uint8_t>(list.ids, list.ids + 4), (std::vector<uint8_t>{252, 253, 254, 255}));
    EXPECT_EQ(list.firstNames[0], g_World.towns[0].councilFirstNames[3]);

    // His 80 equals the reputation of member 3, and the councillor stays ahead of him in the list.
    uint16_t equal = AddCandidate(80.0f);
    uint16_t strong = AddCandidate(90.0f);
    // With 500 he would lead the list if he were allowed to stand.
    uint16_t away = AddCandidate(500.0f);
    g_World.merchants[away].residenceMask = 0; // not a resident: does not stand
    uint16_t low = AddCandidate(60.0f);
    g_World.merchants[low].careerStage[0] = 4; // stage too low
    g_World.towns[0].ListMayorCandidates(list);
    // The list has four places. The two merchants who stand push members 1 and 0, ids 254 and 255,
    // off its end.
    EXPECT_EQ(std::vector<uint8_t>(list.ids, list.ids + 4),
              (std::vector<uint8_t>{static_cast<uint8_t>(strong), 252, static_cast<uint8_t>(equal), 253}));
    EXPECT_EQ(list.firstNames[0], g_World.merchants[strong].firstName);
    EXPECT_EQ(list.stages[0], 5);
}

TEST_F(TownElectionTest, CouncilAloneElectsItsStrongestMember) {
    // The councillors' strength depends on the tick, so it is fixed here for the 80 + 31 below.
    g_World.tick = 0;
    CTown& t = g_World.towns[1];
    t.HoldMayorElection();
    EXPECT_EQ(t.lordMayor, 252); // member 3 with 80 + 31
    // Only the winner rises to stage 6; member 0 stays at 5.
    EXPECT_EQ(t.councilStages[3], 6);
    EXPECT_EQ(t.councilStages[0], 5);
    const PostedMessage* chronicle = LastPosted(85);
    ASSERT_NE(chronicle, nullptr);
    EXPECT_EQ(chronicle->recipient, MESSAGE_TO_NEWS);
    // Words, as the chronicle reads them: first and family name, the winner's votes, all votes.
    EXPECT_EQ(chronicle->letter.U16(8), t.councilFirstNames[3]);
    EXPECT_EQ(chronicle->letter.U16(10), t.councilFamilyNames[3]);
    // 120 x 111 / (111 + 70 + 65 + 59) = 43 of 117 shared votes.
    EXPECT_EQ(chronicle->letter.U16(12), 43);
    // Each share of the 120 votes is cut to a whole number: 120 x 70 / 305 gives 27, not 27.5. The
    // four shares therefore add up to 118.
    EXPECT_EQ(chronicle->letter.U16(14), 43 + 27 + 25 + 23);
}

TEST_F(TownElectionTest, BoughtVotesCountThreeEachBeforeTheShare) {
    uint16_t m = AddCandidate(100.0f);
    CTown& t = g_World.towns[0];
    // Two sold seats give the buyer 3 votes each. These 6 come off the 120, which leaves 114 to
    // share by reputation.
    t.boughtVotes[0] = static_cast<uint8_t>(m);
    t.boughtVotes[2] = static_cast<uint8_t>(m);
    t.HoldMayorElection();
    EXPECT_EQ(t.lordMayor, m);
    // The election uses up the sales: both seats are unsold again afterwards.
    EXPECT_EQ(t.boughtVotes[0], 255);
    EXPECT_EQ(t.boughtVotes[2], 255);
    const PostedMessage* chronicle = LastPosted(85);
    ASSERT_NE(chronicle, nullptr);
    // 6 bought, then 114 x 100 / (100 + 80 + 70 + 65).
    EXPECT_EQ(chronicle->letter.U16(12), 6 + 114 * 100 / 315);
    EXPECT_EQ(g_World.merchants[m].careerStage[0], 6);
    // The winner, a human at home in the town, gets the letter.
    const PostedMessage* letter = LastPosted(71);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->recipient, m);
}

TEST_F(TownElectionTest, AnElectionRunOverTheDays) {
    uint16_t m = AddCandidate(0.0f);
    CMerchant& merchant = g_World.merchants[m];
    // The base has to be set, not the reputation itself, because the daily update would overwrite
    // the zero or any other value given to AddCandidate.
    merchant.reputationParts[0].base = 150.0f;
    // Days pass: the daily updates rebuild the reputation the election reads.
    g_World.AdvanceToTick(g_World.tick + 3 * TICKS_PER_DAY, 0);
    EXPECT_GT(merchant.reputation[0], 150.0f);
    CTown& t = g_World.towns[0];
    t.HoldMayorElection();
    ASSERT_EQ(t.lordMayor, m);
    // A first win isn't a re-election, so the counter starts at 0 and reaches 1 only when the same
    // merchant wins again.
    EXPECT_EQ(t.reelections, 0);
    const size_t events = g_EventQueue.CountActive();
    g_World.AdvanceToTick(g_World.tick + 2 * TICKS_PER_DAY, 0);
    t.HoldMayorElection();
    EXPECT_EQ(t.lordMayor, m);
    EXPECT_EQ(t.reelections, 1);
    // The first re-election of a merchant schedules the monument decision.
    EXPECT_EQ(g_EventQueue.CountActive(), events + 1);
    // Losing the office brings him back to stage 5.
    merchant.reputationParts[0].base = -1000.0f;
    // A day must pass before the vote. Until the daily update has run, the election would still
    // see the old, high reputation.
    g_World.AdvanceToTick(g_World.tick + TICKS_PER_DAY, 0);
    t.HoldMayorElection();
    EXPECT_EQ(t.lordMayor, 252);
    EXPECT_EQ(merchant.careerStage[0], 5);
    EXPECT_EQ(t.reelections, 0);
}

TEST_F(TownElectionTest, ElectionLetterText) {
    CTown& t = g_World.towns[1];
    MayorCandidateList list;
    t.ListMayorCandidates(list);
    // The votes are made up: the letter prints the numbers it is given and doesn't count them
    // again. The last argument is the winner's place in the list.
    const uint32_t votes[4] = {50, 30, 20, 20};
    const std::string text = t.FormatMayorElectionLetter(list, votes, 0);
    std::string expected = std::string("\\cLord Mayor's election in ") + g_NameLists.townNameOf[1] +
                           "\n\\l\nThe votes cast are divided as follows among the councillors standing for "
                           "election:\n\n";
    for (int s = 0; s < 4; ++s)
        expected += std::string("\\l") + g_NameLists.GetFirstName(list.firstNames[s]) + " " +
                    g_NameLists.GetFamilyName(list.familyNames[s]) + ":\n\\c" + std::to_string(votes[s]) +
                    " votes\n";
    expected += std::string("\\l\nTherefore, ") + g_NameLists.GetFirstName(list.firstNames[0]) + " " +
                g_NameLists.GetFamilyName(list.familyNames[0]) + " has been elected as Lord Mayor.";
    EXPECT_EQ(text, expected);
}

TEST_F(TownElectionTest, ElectionLetterStaysBoundedAndFreeOfForeignMarkup) {
    // A town renamed by a player with a huge, marked-up name.
    g_World.townLetters[1] = 1;
    // The name consists of markup only. None of it may reach the letter, or a player could change
    // the layout of a text others read.
    g_NameLists.SetTownName(1, "\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b");
    CTown& t = g_World.towns[1];
    MayorCandidateList list;
    t.ListMayorCandidates(list);
    // Ten digits are the most an unsigned 32-bit vote count can have, so these numbers take up the
    // greatest possible width.
    const uint32_t votes[4] = {4000000000u, 4000000000u, 4000000000u, 4000000000u};
    const std::string text = t.FormatMayorElectionLetter(list, votes, 3);
    EXPECT_LT(text.size(), ELECTION_LETTER_MAX);
    EXPECT_EQ(text.find("\\b"), std::string::npos);
    // Only our own markup remains.
    for (size_t p = text.find('\\'); p != std::string::npos; p = text.find('\\', p + 1))
        EXPECT_TRUE(text[p + 1] == 'c' || text[p + 1] == 'l') << text.substr(p, 4);
}

TEST_F(TownElectionTest, VotePricesAndTheirCheck) {
    uint16_t m = AddCandidate(10.0f, 1);
    CTown& t = g_World.towns[0];
    g_World.merchants[m].careerStage[0] = 7;
    crt::srand(7);
    for (int i = 0; i < 50; ++i) {
        // The price is random, so it is drawn 50 times. Each quoted price must also pass the check
        // that BuyCouncillorVote's range relies on.
        uint32_t price = t.GetCouncillorVotePrice(m, 1);
        EXPECT_GE(price, 38000u);
        EXPECT_LE(price, 43000u);
        EXPECT_TRUE(t.IsValidCouncillorVotePrice(m, 1, static_cast<int32_t>(price)));
    }
    // Seats run from 0 to 3 and there is no merchant 99. Both calls return 0x80000000, far outside
    // the range of real prices.
    EXPECT_EQ(t.GetCouncillorVotePrice(m, 4), 0x80000000u);
    EXPECT_EQ(t.GetCouncillorVotePrice(99, 0), 0x80000000u);
    struct Case {
        int32_t price;
        bool valid;
    };
    // Valid prices go in steps of 500 from 38000 to 43000, both ends included. 38250 lies in the
    // range but off the step, and 76000 fails because the vote is still unsold.
    for (Case c :
         {Case{38000, true}, Case{43000, true}, Case{38500, true}, Case{38250, false}, Case{37500, false},
          Case{43500, false}, Case{1, false}, Case{-38000, false}, Case{76000, false}})
        EXPECT_EQ(t.IsValidCouncillorVotePrice(m, 1, c.price), c.valid) << c.price;

    g_World.merchants[m].cash = 40000;
    EXPECT_FALSE(t.BuyCouncillorVote(m, 1, 1000));  // below the range
    EXPECT_FALSE(t.BuyCouncillorVote(m, 1, 43000)); // cannot pay
    EXPECT_TRUE(t.BuyCouncillorVote(m, 1, 39000));
    // 40000 - 39000 = 1000 also shows that the two refused purchases cost nothing.
    EXPECT_EQ(g_World.merchants[m].cash, 1000);
    EXPECT_EQ(t.boughtVotes[1], m);
    // A sold vote costs double.
    uint32_t price = t.GetCouncillorVotePrice(m, 1);
    EXPECT_GE(price, 76000u);
    EXPECT_LE(price, 86000u);
    EXPECT_TRUE(t.IsValidCouncillorVotePrice(m, 1, 76000));
    // After the sale the old price no longer passes, so a price quoted earlier cannot be used for
    // the doubled vote.
    EXPECT_FALSE(t.IsValidCouncillorVotePrice(m, 1, 38000));
}

TEST_F(TownElectionTest, AldermanCandidatesAndConference) {
    for (uint32_t t = 0; t < 4; ++t)
        g_World.towns[t].flags |= TOWN_HANSEATIC;
    g_World.towns[1].population = 5000;
    g_World.towns[2].population = 9000;
    g_World.towns[3].lordMayor = 0; // a merchant Lord Mayor: his town does not enter
    uint16_t m = AddCandidate(300.0f);
    g_World.merchants[m].aldermanEligible = 4;
    g_World.merchants[m].reputationParts[0].base = 300.0f; // total 300 with town 0 Hanseatic
    AldermanCandidateList list;
    ListAldermanCandidates(list);
    EXPECT_EQ(list.ids[0], m);
    EXPECT_EQ(list.towns[0], 0);
    // The places hold the merchant first, then the Alderman in office, then the Lord Mayors of the
    // other towns by population: 9000 before 5000. Town 3 is left out.
    EXPECT_EQ(list.towns[1], 0); // the Alderman in office: the seat's member 0
    EXPECT_EQ(list.ids[1], 255);
    EXPECT_EQ(list.stages[1], 7);
    EXPECT_EQ(list.towns[2], 2); // larger town first
    EXPECT_EQ(list.towns[3], 1);
    EXPECT_EQ(list.stages[2], 6);
    EXPECT_EQ(list.firstNames[2], g_World.towns[2].councilFirstNames[0]);
    EXPECT_EQ(GetAldermanRank(), 3);

    // A byte with the top bit set is a merchant index; without it, the byte is a town number. The
    // order is that of the list built above.
    const uint8_t candidates[4] = {static_cast<uint8_t>(0x80 | m), 0, 2, 1};
    const uint32_t votes[4] = {10, 5, 3, 2};
    g_World.alderman = static_cast<uint8_t>(m);
    HoldAldermanElection(candidates, votes, 2, 0);
    const PostedMessage* letter = LastPosted(71);
    ASSERT_NE(letter, nullptr);
    // Unlike the mayor's letter, which goes to the winner, this one goes to everyone. Its subject
    // is the third argument, 2.
    EXPECT_EQ(letter->recipient, MESSAGE_TO_ALL);
    EXPECT_EQ(letter->letter.subject, 2);
    const PostedMessage* chronicle = LastPosted(87);
    ASSERT_NE(chronicle, nullptr);
    // Town, sex, rank, then the names where the chronicle reads them, the stage last.
    EXPECT_EQ(chronicle->letter.payload[3], g_World.merchants[m].firstName);
    EXPECT_EQ(chronicle->letter.payload[4], g_World.merchants[m].familyName);
    const std::string text = FormatAldermanElectionLetter(candidates, votes, 2, 0);
    const CMerchant& winner = g_World.merchants[m];
    const std::string ending = std::string("\\l\nTherefore ") + g_NameLists.GetFirstName(winner.firstName) +
                               " " + g_NameLists.GetFamilyName(winner.familyName) + " has been elected.";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    // Town 2 stands in the third place of the candidates, so it is shown with the third vote
    // count, 3.
    EXPECT_NE(text.find(std::string("from ") + g_NameLists.townNameOf[2] + ":\n\\c3 votes"),
              std::string::npos);
}

TEST_F(TownElectionTest, NextElectionDateComesFromTheTownsEvent) {
    // With no election event queued, the date falls back to 31 December of the current year.
    g_EventQueue.Clear();
    CTown& t = g_World.towns[2];
    g_World.year = 1412;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    t.GetNextElectionDate(day, month, year);
    EXPECT_EQ(day, 31);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(year, 1412);
    // This earlier event belongs to town 1. It must be passed over, although it comes first in
    // time.
    ScheduledEvent* other = g_EventQueue.Schedule(100, EREIGNIS_BM_WAHL);
    other->SetU8(14, 1);
    ScheduledEvent* e = g_EventQueue.Schedule(200, EREIGNIS_BM_WAHL);
    // The day of the year counts from zero: January to March have 90 days, so 10 April is number
    // 99. Day and month are stored separately below.
    e->SetU16(8, 99); // 10 April
    e->SetU8(14, 2);
    e->SetU8(15, 10);
    e->SetU8(16, 4);
    struct Case {
        uint16_t today;
        uint16_t year;
    };
    // On the election day itself the date still lies in 1412. One day later, 100 is past 99 and
    // the year moves on to 1413.
    for (const Case& c : {Case{50, 1412}, Case{99, 1412}, Case{100, 1413}}) {
        g_World.dayOfYear = c.today;
        t.GetNextElectionDate(day, month, year);
        EXPECT_EQ(day, 10) << c.today;
        EXPECT_EQ(month, 4) << c.today;
        EXPECT_EQ(year, c.year) << c.today;
    }
}

} // namespace
