// The final scores of the game-end screen: who is ranked, in which order, and the figures of
// each merchant's offices.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameEndScreen.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "world/GameScore.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

// Every test starts from a fresh world built by SetUp. Merchants 0 to 19 get no row among the
// eleven scores, 20 to 27 have aiKind 1 and 28 to 30 have aiKind 0. The tests address merchants by
// these indices, so changing the counts here shifts the expectations below.
class GameEndScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_World.Reset(1320u * 93440u);
        ASSERT_TRUE(g_World.CreateTowns(2));
        // Twenty town merchants first, then eight computer traders and three players.
        for (uint32_t i = 0; i < 31; ++i)
            g_World.AddMerchant(static_cast<uint8_t>(i % 2), 0, 0, 0);
        // The next loop writes straight to indices up to 30, so a shorter merchant list has to
        // stop the test here.
        ASSERT_EQ(g_World.merchantCount, 31u);
        for (uint32_t i = 20; i < 31; ++i) {
            CMerchant& m = g_World.merchants[i];
            m.aiKind = i < 28 ? 1 : 0;
            // The remainder by 23 gives the eleven merchants eleven different values that do not
            // follow the index: 200000 for merchant 20, 900000 for 21, 0 for 23.
            m.companyValue = static_cast<int32_t>((i * 7919) % 23) * 100000;
        }
    }
    void TearDown() override {
        // These globals outlive the fixture; left as they are, they would leak into the next test
        // of the same process.
        g_World.Reset(0);
        g_GameSettings = GameSettings{};
        g_Session.Reset();
    }
};

TEST_F(GameEndScreenTest, RanksThePlayersAndTheBestComputerTradersByPoints) {
    const std::vector<EndScoreRow> rows = CGameEndScreen::ComputeScores(false);
    ASSERT_EQ(rows.size(), 11u);
    std::vector<uint8_t> shown;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].shown) continue;
        EXPECT_LT(i, 8u) << "ranked rows come first";
        shown.push_back(rows[i].merchant);
        EXPECT_EQ(rows[i].points, ComputeMerchantPoints(rows[i].merchant, false));
        if (i > 0) {
            EXPECT_LE(rows[i].points, rows[i - 1].points);
        }
    }
    // Eight ranked rows that include all three players leave five places for the eight computer
    // traders, so three of those go unranked.
    ASSERT_EQ(shown.size(), 8u);
    for (uint8_t player : {28, 29, 30})
        EXPECT_NE(std::find(shown.begin(), shown.end(), player), shown.end()) << int(player);
    // The two computer traders left out have no more points than any ranked one.
    int32_t lowestShownComputer = INT32_MAX;
    for (const EndScoreRow& r : rows)
        if (r.shown && r.computer) lowestShownComputer = std::min(lowestShownComputer, r.points);
    // Unranked rows are measured against the ranked computer traders only: the test lets a player
    // hold a place with fewer points than a trader left out.
    for (const EndScoreRow& r : rows)
        if (!r.shown) {
            EXPECT_LE(r.points, lowestShownComputer);
        }
    EXPECT_EQ(CGameEndScreen::GetWinner(), rows.front().merchant);
}

TEST_F(GameEndScreenTest, WealthAndTheWinnersBonusMoveThePoints) {
    CMerchant& m = g_World.merchants[28];
    // SetUp gave this merchant 1200000, so the value is cleared first to get a base without
    // wealth.
    m.companyValue = 0;
    const int32_t base = ComputeMerchantPoints(28, false);
    m.companyValue = 40000;
    // 40000 of company value brings 20 points, one for every 2000.
    EXPECT_EQ(ComputeMerchantPoints(28, false), base + 20);
    m.companyValue = 0;
    EXPECT_EQ(ComputeMerchantPoints(28, true), base + m.GetTotalReputation());
}

TEST_F(GameEndScreenTest, OfficesBuildingsAndEmployeesAddUpAlongTheChain) {
    CKontor* first = g_World.GetOrCreateKontor(29, 0, true);
    CKontor* second = g_World.GetOrCreateKontor(29, 1, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->buildingCount = 2;
    first->houseCount = 3;
    first->staffCount = 7;
    second->buildingCount = 1;
    second->houseCount = 0;
    second->staffCount = 4;
    g_World.merchants[29].shipCount = 5;
    for (const EndScoreRow& r : CGameEndScreen::ComputeScores(false)) {
        if (r.merchant != 29) {
            EXPECT_EQ(r.offices, 0) << int(r.merchant);
            continue;
        }
        EXPECT_EQ(r.offices, 2);
        // Buildings and houses of both offices are added: 2 + 3 in the first town and 1 + 0 in the
        // second.
        EXPECT_EQ(r.buildings, 6);
        EXPECT_EQ(r.employees, 11);
        EXPECT_EQ(r.ships, 5);
        EXPECT_FALSE(r.computer);
    }
}

TEST_F(GameEndScreenTest, TheObjectiveLineNamesTheWinner) {
    CGameEndScreen screen;
    struct Case {
        uint8_t gameKind;
        uint8_t goalKind;
        uint8_t won;
        bool named;
        bool empty;
    } cases[] = {
        {GAMEKIND_CAMPAIGN, 0, 1, true, false}, {GAMEKIND_CAMPAIGN, 0, 0, false, false},
        {GAMEKIND_SINGLE, 0, 1, false, true},   {GAMEKIND_SINGLE, 2, 1, true, false},
        {GAMEKIND_SINGLE, 2, 0, false, false},
    };
    // One screen serves all the cases, so the row count of 11 also shows that a repeated Begin
    // does not pile up rows.
    for (const Case& c : cases) {
        g_GameSettings.gameKind = c.gameKind;
        g_GameSettings.goalKind = c.goalKind;
        screen.Begin(c.won, 29);
        const std::string line = screen.ObjectiveLine();
        EXPECT_EQ(line.empty(), c.empty);
        if (c.empty) continue;
        if (c.named)
            EXPECT_NE(line.find(" has achieved the game objective."), std::string::npos) << line;
        else
            EXPECT_EQ(line, "The game objective was not achieved.");
        EXPECT_EQ(screen.GetRows().size(), 11u);
    }
}

} // namespace
