/*
 * Collects debts from merchants and puts new traders in the place of bankrupt ones. CollectDebt
 * lowers the debt it is handed by what it finds: cash first, then goods in the merchant's kontor
 * in that town, then cargo of his ships lying there. What was taken from a human is reported in a
 * letter of type 19. ReplaceBankruptTrader works on the same merchant slot: it resets the person
 * and his money, keeps the kontors and clears up offices and loans. All of this acts on the global
 * world, fleet and queues, so the fixture builds the world anew for each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "events/MessageQueue.h"
#include "world/Kontor.h"
#include "world/MerchantWorldSupport.h"
#include "world/PriceTable.h"

namespace {

// Keeps the merchants as indices and looks them up through M() at each use. The human gets a
// letter about impounded goods and is never replaced, while the trader stands for the computer
// players.
class DebtCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(3);
        human = g_World.AddMerchant(0, 0, 0, 0);
        trader = g_World.AddMerchant(1, 1, 0, 0);
        CTown& t = g_World.towns[1];
        t.buildingFlags |= TB_MARKET_OPEN;
        // Sets the four thresholds of each good to 20000, 40000, 60000 and 80000, in town 1 only,
        // where the tests sell the impounded goods.
        for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
            for (uint32_t i = 0; i < 4; ++i)
                t.thresholds[g][i] = 20000 * static_cast<int32_t>(i + 1);
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }

    CMerchant& M(uint16_t i) { return g_World.merchants[i]; }

    // A ship of the merchant lying in the town, put at the head of his chain.
    CShip& GiveShip(uint16_t merchant, uint8_t town) {
        uint16_t index = 0;
        CShip* ship = g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->owner = static_cast<uint8_t>(merchant);
        ship->currentTown = town;
        ship->state = 0;
        ship->nextOfOwner = M(merchant).firstShip;
        M(merchant).firstShip = index;
        // Empties the hold, so that only what a test loads can be impounded.
        for (int32_t& c : ship->cargo)
            c = 0;
        return *ship;
    }

    const PostedMessage* LastLetter(uint8_t type) const {
        // Searches from the newest letter backwards and gives null when none of the type was
        // posted, so a caller has to check before reading it.
        for (auto it = g_MessageQueue.posted.rbegin(); it != g_MessageQueue.posted.rend(); ++it)
            if (it->letter.type == type) return &*it;
        return nullptr;
    }

    TempDir dir;
    uint16_t human = 0;
    uint16_t trader = 0;
};

TEST_F(DebtCollectionTest, CashCoversTheDebt) {
    M(human).cash = 800;
    int32_t debt = 500;
    M(human).CollectDebt(debt, human, 1);
    EXPECT_EQ(debt, 0);
    EXPECT_EQ(M(human).cash, 300);
    ASSERT_EQ(CountLetters(19), 1u);
    const PostedMessage* letter = LastLetter(19);
    EXPECT_EQ(letter->recipient, human);
    EXPECT_EQ(letter->letter.subject, 1);
    // Bytes 12 to 15 hold the amount taken. Byte 10 names the source, 0 for cash, 1 for the kontor
    // and 2 for a ship, and byte 11 is 1 when the debt is settled in full.
    EXPECT_EQ(letter->letter.U32(12), 500u);
    EXPECT_EQ(letter->letter.U8(10), 0); // from his cash
    EXPECT_EQ(letter->letter.U8(11), 1);
}

TEST_F(DebtCollectionTest, NothingOwedNothingTaken) {
    M(human).cash = 800;
    // A negative debt must be stopped early: simply subtracting -5 from the cash would turn 800
    // into 805.
    for (int32_t debt : {0, -5}) {
        M(human).CollectDebt(debt, human, 1);
        EXPECT_EQ(M(human).cash, 800);
    }
    EXPECT_EQ(CountLetters(19), 0u);
}

TEST_F(DebtCollectionTest, KontorGoodsAreImpoundedAndTheExcessReturned) {
    CKontor* k = g_World.GetOrCreateKontor(human, 1, true);
    ASSERT_NE(k, nullptr);
    k->goods.stock[GOOD_SALT] = 40000;
    // Priced before the collection, because the goods move into the town's stock and the price
    // depends on the state of the town.
    const int32_t value = g_priceTable.GetSaleRevenue(GOOD_SALT, g_World.towns[1], 40000);
    // The 1000 in cash goes first and leaves 4000 owing, so the salt has to be worth more than
    // that for an excess to exist.
    ASSERT_GT(value, 4000);
    const int32_t townStock = g_World.towns[1].goods.stock[GOOD_SALT];
    M(human).cash = 1000;
    int32_t debt = 5000;
    M(human).CollectDebt(debt, human, 1);
    EXPECT_EQ(debt, 0);
    EXPECT_EQ(k->goods.stock[GOOD_SALT], 0);
    EXPECT_EQ(g_World.towns[1].goods.stock[GOOD_SALT], townStock + 40000);
    // The whole stock is sold, not just enough for the debt, and what exceeds the remaining 4000
    // is paid out to him.
    EXPECT_EQ(M(human).cash, value - 4000);
    const PostedMessage* letter = LastLetter(19);
    ASSERT_NE(letter, nullptr);
    // The letter names the full 5000, cash and goods together, although its source is the kontor.
    EXPECT_EQ(letter->letter.U32(12), 5000u);
    EXPECT_EQ(letter->letter.U8(10), 1); // from his trading office
    EXPECT_EQ(letter->letter.U8(11), 1);
}

TEST_F(DebtCollectionTest, GoodsShortOfTheDebtLeaveTheRest) {
    CKontor* k = g_World.GetOrCreateKontor(trader, 1, true);
    ASSERT_NE(k, nullptr);
    k->goods.stock[GOOD_SALT] = 200;
    const int32_t value = g_priceTable.GetSaleRevenue(GOOD_SALT, g_World.towns[1], 200);
    M(trader).cash = 0;
    int32_t debt = 1000000;
    M(trader).CollectDebt(debt, trader, 1);
    // All 200 units go and the debt falls by exactly their value; the rest stays in the caller's
    // variable.
    EXPECT_EQ(debt, 1000000 - value);
    EXPECT_EQ(M(trader).cash, 0);
    // A computer trader gets no letter for impounded goods.
    EXPECT_EQ(CountLetters(19), 0u);
}

TEST_F(DebtCollectionTest, AShipInTownGivesCargoBelowTheLimit) {
    g_FleetManager.Reset(0, 0);
    GiveShip(human, 2); // elsewhere: untouched
    CShip& ship = GiveShip(human, 1);
    const CTown& town = g_World.towns[1];
    // Salt worth more than the limit stays aboard; cheaper goods further down still go.
    int32_t big = 2000;
    // Doubles the load until it brings at least 65000, so the test does not depend on the price of
    // salt.
    while (g_priceTable.GetSaleRevenue(GOOD_SALT, town, big) < 65000)
        big *= 2;
    ship.cargo[GOOD_SALT] = big;
    ship.cargo[GOOD_GRAIN] = 2000;
    const int32_t grainValue = g_priceTable.GetSaleRevenue(GOOD_GRAIN, town, 2000);
    ASSERT_GT(grainValue, 0);
    ASSERT_LT(grainValue, 65000);
    M(human).cash = 0;
    // Far more than the cargo is worth, so the salt cannot have stayed aboard merely because the
    // debt was already covered.
    int32_t debt = 1000000;
    M(human).CollectDebt(debt, human, 1);
    EXPECT_EQ(ship.cargo[GOOD_SALT], big);
    EXPECT_EQ(ship.cargo[GOOD_GRAIN], 0);
    EXPECT_EQ(debt, 1000000 - grainValue);
    EXPECT_NE(ship.changeMarks & 4, 0);
    const PostedMessage* letter = LastLetter(19);
    ASSERT_NE(letter, nullptr);
    // Only the grain was taken, so the letter gives its value alone, and bytes 8 and 9 tell which
    // ship it came from.
    EXPECT_EQ(letter->letter.U32(12), static_cast<uint32_t>(grainValue));
    EXPECT_EQ(letter->letter.U16(8), ship.nameIndex);
    EXPECT_EQ(letter->letter.U8(10), 2); // from a ship
}

TEST_F(DebtCollectionTest, PartPaymentFromCashIsReported) {
    M(human).cash = 300;
    int32_t debt = 1000;
    M(human).CollectDebt(debt, human, 2);
    // All 300 go towards the 1000, and byte 11 of the letter is 0 because 700 are still owed.
    EXPECT_EQ(debt, 700);
    EXPECT_EQ(M(human).cash, 0);
    const PostedMessage* letter = LastLetter(19);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->letter.U32(12), 300u);
    EXPECT_EQ(letter->letter.U8(11), 0);
}

TEST_F(DebtCollectionTest, ReplacingAHumanChangesNothing) {
    ByteWriter before;
    // Comparing the saved bytes covers everything Save writes, not just a few chosen fields.
    M(human).Save(before);
    M(human).ReplaceBankruptTrader();
    ByteWriter after;
    M(human).Save(after);
    EXPECT_EQ(before.Data(), after.Data());
}

TEST_F(DebtCollectionTest, ABankruptTraderMakesRoomForANewOne) {
    CMerchant& m = M(trader);
    ASSERT_NE(g_World.GetOrCreateKontor(trader, 2, true), nullptr);
    const uint16_t kontor = m.kontorHead;
    m.cash = -70000;
    m.reputationParts[1].base = 50.0f;
    m.careerStage[1] = 5;
    m.familyName = 3;
    g_World.towns[1].lordMayor = static_cast<uint8_t>(trader);
    // The 37 ticks beyond a hundred whole days become the boldness. Caution is seven times that,
    // cut to a byte: 259 becomes 3.
    g_World.tick = 100 * TICKS_PER_DAY + 37;
    g_World.dayOfYear = 100;
    // The search for a family name starts at a place given by the head of the port ships and the
    // day of the year. Giving that name to the human forces the search one step on, with a wrap at
    // the end of the list.
    const uint32_t start = (g_FleetManager.portShipsHead + 100u) % g_NameLists.familyCount;
    M(human).familyName = static_cast<uint8_t>(start);
    m.ReplaceBankruptTrader();
    EXPECT_EQ(m.cash, 1000000);
    EXPECT_EQ(m.aiTargetCapacity, 800000);
    EXPECT_EQ(m.aiBoldness, 37);
    EXPECT_EQ(m.aiCaution, static_cast<uint8_t>(7 * 37));
    EXPECT_FLOAT_EQ(m.reputationFactor, 2.0f);
    EXPECT_EQ(m.reputationParts[1].base, 0.0f);
    EXPECT_EQ(m.careerStage[1], 0);
    EXPECT_EQ(m.firstName, 100 % g_NameLists.maleCount);
    // The day's family name is the human's: the next free one is taken.
    EXPECT_EQ(m.familyName, (start + 1) % g_NameLists.familyCount);
    // The old trader was lord mayor of town 1, and his successor does not inherit the office: 255
    // means nobody holds it.
    EXPECT_EQ(g_World.towns[1].lordMayor, 255);
    EXPECT_EQ(m.kontorHead, kontor); // the business passes on
    for (uint8_t option : m.letterOptions)
        EXPECT_EQ(option, 5);
}

TEST_F(DebtCollectionTest, WithEveryFamilyNameTakenTheNamesRepeatInOrder) {
    // Fill the world with merchants wearing every ordinary family name.
    const uint32_t names = g_NameLists.familyCount;
    // With at least two merchants more than there are names, and the names dealt out by i % names,
    // each name has a wearer.
    for (uint32_t i = 0; g_World.merchantCount < names + 2; ++i)
        g_World.AddMerchant(0, 1, 0, 0);
    for (uint32_t i = 0; i < g_World.merchantCount; ++i)
        M(static_cast<uint16_t>(i)).familyName = static_cast<uint8_t>(i % names);
    g_World.dayOfYear = 7;
    M(trader).ReplaceBankruptTrader();
    // No name is free, so the search has to end after one round and settle for the name it started
    // with.
    EXPECT_EQ(M(trader).familyName, (g_FleetManager.portShipsHead + 7u) % names);
    // Bounded: the next replacement finishes as well and keeps the fixed order.
    g_World.dayOfYear = 8;
    M(trader).ReplaceBankruptTrader();
    EXPECT_EQ(M(trader).familyName, (g_FleetManager.portShipsHead + 8u) % names);
}

TEST_F(DebtCollectionTest, AReplacedTraderLeavesTheLoans) {
    const uint8_t t = static_cast<uint8_t>(trader);
    // Each row is a lender and a borrower: the trader lends to the human, the town side 255 lends
    // to the trader, and the trader lends to himself.
    const uint8_t lenderBorrower[3][2] = {{t, static_cast<uint8_t>(human)}, {255, t}, {t, t}};
    uint16_t slots[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The slot numbers are kept so that the same events can be looked up again after the
        // replacement.
        ScheduledEvent* e = g_EventQueue.Schedule(9000, EREIGNIS_KREDITE, &slots[i]);
        ASSERT_NE(e, nullptr);
        e->SetU32(8, 1000);
        e->SetU8(16, lenderBorrower[i][0]);
        e->SetU8(17, lenderBorrower[i][1]);
    }
    M(trader).ReplaceBankruptTrader();
    // Where he was the lender, 255 takes his place and the borrower still owes. The loan he only
    // borrowed is struck out, with 255 in all three bytes. His loan to himself counts as one he
    // lent, so he remains its borrower.
    const uint8_t expected[3][3] = {{255, static_cast<uint8_t>(human), 0}, {255, 255, 255}, {255, t, 0}};
    for (int i = 0; i < 3; ++i) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(slots[i]);
        EXPECT_EQ(e->U8(16), expected[i][0]) << i;
        EXPECT_EQ(e->U8(17), expected[i][1]) << i;
        EXPECT_EQ(e->U8(18), expected[i][2]) << i;
    }
    int32_t balance = 0, debt = 0;
    g_EventQueue.SumLoansOfMerchant(trader, balance, debt);
    EXPECT_EQ(debt, 1000); // only as borrower of his own loan, which he no longer lends
}

} // namespace
