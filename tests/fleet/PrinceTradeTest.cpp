#include <gtest/gtest.h>

#include <vector>

#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PrinceRelations.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownDistances.h"
#include "world/World.h"

namespace {

constexpr uint8_t kTown = 1;

class PrinceTradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_MessageQueue.Reset();
        g_World.tick = 400 * 256;
        for (uint32_t m = 0; m < 3; ++m)
            g_World.merchants[m].cash = 1000;
        p.town = kTown;
        p.goodwill = 1000;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    static size_t LettersTo(int32_t merchant, uint8_t type) {
        size_t n = 0;
        for (const PostedMessage& m : g_MessageQueue.posted)
            n += m.recipient == merchant && m.letter.type == type;
        return n;
    }
    TempDir dir;
    CPrinceRelations p;
};

TEST_F(PrinceTradeTest, AgreementsDeliverOnSixDatesAndBrokenOnesCostGoodwill) {
    CKontor* k = g_World.GetOrCreateKontor(1, kTown, true);
    k->goods.stock[GOOD_GRAIN] = 11 * 2000; // five deliveries of two loads and one load over
    ASSERT_EQ(p.AddDeliveryAgreement(GOOD_GRAIN, 1, 2, 500, false), 0);
    ASSERT_EQ(p.AddDeliveryAgreement(GOOD_BEER, 2, 3, 40, true), 1); // merchant 2 has no kontor here
    for (int date = 1; date <= 5; ++date) {
        p.ServeDeliveryAgreements();
        EXPECT_EQ(p.goodwill, 1000 + date * 204) << date; // 2 loads count 10 trade units
        EXPECT_EQ(g_World.merchants[1].cash, 1000 + date * 1000);
    }
    EXPECT_EQ(p.DeliveryAgreementCount(), 2u);
    EXPECT_EQ(p.DeliveryAgreement(1)[AGREEMENT_DELIVERED], 0);
    p.ServeDeliveryAgreements(); // the sixth date: one load short
    EXPECT_EQ(p.goodwill, 1000 + 5 * 204 - 410);
    EXPECT_EQ(k->goods.stock[GOOD_GRAIN], 2000);
    EXPECT_EQ(g_World.merchants[1].totalPaymentsReceived, 5000);
    // Both ended after six dates, the one that skipped its first date as well.
    EXPECT_EQ(p.DeliveryAgreementCount(), 0u);
    EXPECT_EQ(g_World.merchants[2].cash, 1000);
}

TEST_F(PrinceTradeTest, GoodsLoansAreSettledWhenDue) {
    g_World.towns[kTown].population = 3000;
    const uint32_t now = g_World.tick;
    struct Case {
        const char* name;
        uint8_t agreed, delivered, freed, besieged;
        uint32_t due;
        int32_t repaid;
        uint16_t goodwill;
        bool removed;
        uint16_t letterWord;
    };
    const Case cases[] = {
        {"no besieged town: the value", 1, 1, 0, 255, now - 1, 17140, 1000, true, 0},
        {"the town bought its freedom", 1, 1, 1, 2, now - 1, 17140 + 8570 + 3000 % 3428, 1000, true, 0},
        {"the siege ended otherwise", 1, 1, 0, 2, now - 1, 17140 - 3000 % 5142, 1000, true, 1},
        {"agreed but never delivered", 1, 0, 0, 2, now - 1, 0, 590, true, 0},
        {"never agreed", 0, 0, 0, 2, now - 1, 0, 1000, true, 0},
        {"not yet due", 1, 1, 0, 2, now, 0, 1000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.goodsLoans.clear();
        p.goodwill = 1000;
        g_World.merchants[1].cash = 1000;
        g_MessageQueue.Reset();
        ASSERT_TRUE(p.AddGoodsLoan(1, 40, 40, 20, 40, 20, c.besieged, c.due));
        uint8_t* l = p.GoodsLoan(0);
        l[LOAN_AGREED] = c.agreed;
        l[LOAN_DELIVERED] = c.delivered;
        l[LOAN_TOWN_FREED] = c.freed;
        p.SettleGoodsLoans();
        EXPECT_EQ(p.GoodsLoanCount(), c.removed ? 0u : 1u);
        EXPECT_EQ(g_World.merchants[1].cash, 1000 + c.repaid);
        EXPECT_EQ(p.goodwill, c.goodwill);
        ASSERT_EQ(LettersTo(1, 133), c.repaid ? 1u : 0u);
        if (c.repaid) {
            const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
            EXPECT_EQ(letter.U16(8), c.letterWord);
            EXPECT_EQ(letter.U16(10), c.repaid);
            EXPECT_EQ(letter.subject, g_World.merchants[1].homeTown);
        }
    }
}

TEST_F(PrinceTradeTest, TheLoansDueFirstAreSettledFirst) {
    p.AddGoodsLoan(0, 1, 1, 1, 1, 1, 255, g_World.tick + 500);
    p.AddGoodsLoan(1, 1, 1, 1, 1, 1, 255, g_World.tick - 5);
    p.AddGoodsLoan(2, 1, 1, 1, 1, 1, 255, g_World.tick - 9);
    p.SettleGoodsLoans();
    ASSERT_EQ(p.GoodsLoanCount(), 1u);
    EXPECT_EQ(p.GoodsLoan(0)[LOAN_MERCHANT], 0);
}

TEST_F(PrinceTradeTest, ThePrinceBuysTheTownsSurplusOfWhatHeWants) {
    CTown& t = g_World.towns[kTown];
    p.wantedGoods[0] = GOOD_WINE;  // counted by the barrel
    p.wantedGoods[1] = GOOD_GRAIN; // counted by the load, but not in surplus
    t.thresholds[GOOD_WINE][0] = 1000;
    t.thresholds[GOOD_WINE][1] = 3000;
    t.thresholds[GOOD_GRAIN][0] = 10000;
    t.thresholds[GOOD_GRAIN][1] = 30000;
    t.goods.stock[GOOD_WINE] = 3150;
    t.goods.stock[GOOD_GRAIN] = 30000;
    p.purchaseWait = 2;
    p.BuyTownSurplus();
    p.BuyTownSurplus();
    EXPECT_EQ(p.purchaseWait, 0);
    EXPECT_EQ(t.goods.stock[GOOD_WINE], 3150); // still waiting
    p.goodwill = 0x2000;
    p.BuyTownSurplus();
    EXPECT_EQ(t.goods.stock[GOOD_WINE], 3150); // goodwill high enough: he buys nothing
    p.goodwill = 1000;
    p.BuyTownSurplus();
    EXPECT_EQ(t.goods.stock[GOOD_WINE], 3150 - 10 * 200);
    EXPECT_EQ(t.goods.stock[GOOD_GRAIN], 30000);
    EXPECT_EQ(p.goodwill, 1000 + 10 * 512 / 25);
    EXPECT_EQ(p.purchaseWait, 12);
    // A town where no human merchant lives never sells.
    p.purchaseWait = 255;
    p.BuyTownSurplus();
    EXPECT_EQ(p.purchaseWait, 255);
}

TEST_F(PrinceTradeTest, WantedGoodsFollowTheWorldsStocksAndKeepTheirLevels) {
    for (uint32_t t = 0; t < g_World.townCount; ++t) {
        CTown& town = g_World.towns[t];
        for (int g = 0; g < kGoodCount; ++g) {
            town.goods.stock[g] = 0;
            town.goods.demand[g] = 0;
            town.consumedToday[g] = 0;
        }
    }
    for (uint32_t k = 0; k < g_World.kontorCapacity; ++k)
        for (int g = 0; g < kGoodCount; ++g)
            g_World.kontors[k].goods.demand[g] = 0;
    // Without any need the value is the stock left after the reserves, in fourteenths.
    auto give = [](uint32_t good, int32_t value) {
        g_World.towns[0].goods.stock[good] =
            14 * value + g_BuildingReserve[good] * static_cast<int32_t>(g_World.townCount);
    };
    give(GOOD_WINE, 3000);
    give(GOOD_GRAIN, 2000);
    give(GOOD_SALT, 1000);
    give(GOOD_FISH, 200);   // too little to be wanted
    give(GOOD_SWORD, 9000); // weapons never are
    p.wantedGoods[0] = GOOD_GRAIN;
    p.wantedLevels[0] = 3;
    p.wantedGoods[1] = GOOD_SALT;
    p.wantedLevels[1] = 1;
    p.wantedGoods[2] = GOOD_BEER;
    p.wantedLevels[2] = 2;
    p.RenewWantedGoods();
    const uint8_t goods[4] = {GOOD_WINE, GOOD_GRAIN, GOOD_SALT, 255};
    const uint8_t levels[4] = {1, 3, 2, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.wantedGoods[k], goods[k]) << k;
        EXPECT_EQ(p.wantedLevels[k], levels[k]) << k;
    }

    // From an empty list he takes the first good he hardly wants and none after it.
    for (uint8_t& g : p.wantedGoods)
        g = 255;
    give(GOOD_GRAIN, 50);
    give(GOOD_SALT, 0);
    p.RenewWantedGoods();
    const uint8_t fromEmpty[4] = {GOOD_WINE, GOOD_FISH, 255, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(p.wantedGoods[k], fromEmpty[k]) << k;

    // Above 0x800000 units the stock and the need are counted in 512ths, also where the
    // town's population is added to the stock: 16400 and 1205 give (16400 % 102 + 204) x
    // 16400 / 1205 / 14 = 276, a wanted good (the undivided stock's remainder gave 254).
    for (int g = 0; g < kGoodCount; ++g)
        give(static_cast<uint32_t>(g), 0);
    g_World.towns[kTown].population = 0;
    g_World.towns[0].goods.stock[GOOD_WINE] =
        16400 * 512 + g_BuildingReserve[GOOD_WINE] * static_cast<int32_t>(g_World.townCount);
    g_World.towns[0].goods.demand[GOOD_WINE] = 1205 * 512;
    p.wantedGoods[0] = GOOD_SALT;
    p.wantedLevels[0] = 1;
    p.RenewWantedGoods();
    const uint8_t large[4] = {GOOD_WINE, 255, 255, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(p.wantedGoods[k], large[k]) << k;
    EXPECT_EQ(p.wantedLevels[0], 1);
}

} // namespace

namespace {
TEST_F(PrinceTradeTest, AMerchantsAgreedLoansAreFoundInTurn) {
    // Loans in due order: merchant 1's at 100 (asked only), 200 (agreed), 300 (agreed and
    // delivered), and merchant 2's at 250 (agreed).
    p.AddGoodsLoan(1, 1, 1, 1, 1, 1, 255, g_World.tick + 100);
    p.AddGoodsLoan(1, 1, 1, 1, 1, 1, 3, g_World.tick + 200);
    p.AddGoodsLoan(1, 1, 1, 1, 1, 1, 2, g_World.tick + 300);
    p.AddGoodsLoan(2, 1, 1, 1, 1, 1, 255, g_World.tick + 250);
    ASSERT_EQ(p.GoodsLoanCount(), 4u);
    EXPECT_EQ(p.FindOpenGoodsLoan(1), -1); // nothing agreed yet
    p.GoodsLoan(1)[LOAN_AGREED] = 1;
    p.GoodsLoan(2)[LOAN_AGREED] = 1;
    p.GoodsLoan(3)[LOAN_AGREED] = 1;
    p.GoodsLoan(3)[LOAN_DELIVERED] = 1;
    ASSERT_EQ(p.GoodsLoan(2)[LOAN_MERCHANT], 2);
    EXPECT_EQ(p.FindOpenGoodsLoan(1), 1);
    EXPECT_EQ(p.NextGoodsLoan(1, -1), 1);
    EXPECT_EQ(p.NextGoodsLoan(1, 1), 3); // delivered, still agreed
    EXPECT_EQ(p.NextGoodsLoan(1, 3), -1);
    EXPECT_EQ(p.NextGoodsLoan(2, -1), 2);
    EXPECT_EQ(p.FindOpenGoodsLoan(0), -1);
}

TEST_F(PrinceTradeTest, TheOfferedGoodTakesTurnsAmongTheTopLevel) {
    const uint8_t goods[4] = {4, 9, 12, 17};
    std::copy(goods, goods + 4, p.wantedGoods);
    const uint8_t none[4] = {1, 2, 0, 2};
    std::copy(none, none + 4, p.wantedLevels);
    EXPECT_EQ(p.PickOfferSlot(), 255);
    // Slots 1 and 3 at the top: k = 1 always passes, k = 2 when town + month is even.
    p.wantedLevels[1] = p.wantedLevels[3] = 3;
    struct Row {
        uint8_t month;
        uint8_t good;
    };
    for (const Row& r : {Row{1, 17}, Row{2, 9}, Row{11, 17}, Row{12, 9}}) {
        g_World.month = r.month;
        EXPECT_EQ(p.PickOfferSlot(), r.good) << int(r.month);
    }
}
} // namespace
