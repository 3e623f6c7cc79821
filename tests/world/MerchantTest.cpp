/*
 * Checks a merchant's starting values, its binary save record and its ledgers for sailors, trade
 * and plunder. The record tests go through MakeBusyMerchant and SaveOf: a filled merchant becomes
 * bytes, the bytes are cut or read back, and the result is compared. Fixed offsets tie these tests
 * to the layout of the record. Tests that need towns, a fleet or a date reset the shared world
 * singletons first, since what an earlier test left there could change their results.
 */
#include <gtest/gtest.h>

#include <bit>

#include <vector>

#include "commands/ByteStream.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

// A merchant with every saved field away from its construction value.
CMerchant MakeBusyMerchant() {
    CMerchant m;
    m.cash = -12345;
    m.aiKind = 1;
    m.kontorHead = 3;
    m.birthTick = 1234567;
    m.tradePoints = 0x1234;
    m.standingAdjust = -77;
    m.homeTown = 4;
    m.battleScore = -9;
    m.esteem = 0x1234;
    m.weeklyFlag = 1;
    m.familyNotBefore = 99;
    m.childCount = 2;
    m.letterOptions[7] = 5;
    m.sailorsAvailable[39] = 7;
    m.townProduction[12] = -8;
    m.personWordD = 0x4242;
    m.electionCandidate = 0;
    // The factors are binary fractions, so the floats are exact and can be compared with plain
    // equality after loading.
    for (uint32_t t = 0; t < MERCHANT_TOWNS; ++t) {
        m.reputationParts[t] = {0.5f * t, 0.25f * t, -0.125f * t};
        m.reputation[t] = 1.5f * t;
        m.reputationYesterday[t] = 2.5f * t;
        m.careerStage[t] = static_cast<uint8_t>(t % 8);
    }
    m.reputationFactor = 1.3f;
    m.residenceMask = 0x80000011u;
    m.companyValue = 777777;
    m.fleetCondition = 812;
    m.totalKontorSales = 31;
    m.weeklyHouseCosts = 12;
    m.exploration.explored[11] = 0xDEADBEEF;
    m.exploration.surveyed[0] = 5;
    m.exploration.centres = 0x7FFF;
    m.aiTargetCapacity = 5000;
    m.aiCaution = 200;
    m.tradeBanMask = 0x00F0F0F0;
    m.tradePriceA[3][1] = -2;
    // Prices are pairs of 16-bit values, so the 96 bytes of this table hold 24 goods and index 23
    // is the last; 31000 lies close to the limit of 32767.
    m.tradePriceB[23][0] = 31000;
    return m;
}

std::vector<uint8_t> SaveOf(const CMerchant& m) {
    ByteWriter out;
    m.Save(out);
    return out.Data();
}

TEST(MerchantTest, ConstructionAndCareerSetUp) {
    CMerchant m;
    EXPECT_EQ(m.homeTown, 255);
    EXPECT_EQ(m.kontorHead, 0xFFFF);
    EXPECT_EQ(m.letterOption9, 63);
    EXPECT_EQ(m.sailorsAvailable[17], 50);
    // Grain is counted by the load, beer by the barrel.
    EXPECT_EQ(m.tradePriceA[GOOD_GRAIN][0], static_cast<int16_t>(g_goods[GOOD_GRAIN].basePrice * 2000.0f));
    EXPECT_EQ(m.tradePriceB[GOOD_BEER][1], static_cast<int16_t>(g_goods[GOOD_BEER].basePrice * 200.0f));
    // Three values are put out of place so that the reset shows. Reputation and wages go back to
    // 0, the factor to 1.
    m.reputation[3] = 5.0f;
    m.totalWages = 99;
    m.reputationFactor = 0.7f;
    m.SetupCareer();
    EXPECT_EQ(m.reputation[3], 0.0f);
    EXPECT_EQ(m.totalWages, 0);
    EXPECT_FLOAT_EQ(m.reputationFactor, 1.0f);
}

TEST(MerchantTest, InitPersonAges) {
    // 93440 is 365 days of 256 ticks, so the clock stands at the first tick of year 1300.
    ResetWorldSingletons(1300u * 93440u);
    CMerchant m;
    m.homeTown = 6;
    m.InitPerson(400, 30, 0, true, false);
    // Day 400 wraps to day 35 of the birth year (400 - 365) and does not move the year, which
    // stays 1300 - 30 = 1270.
    EXPECT_EQ(m.birthTick, static_cast<int32_t>(((1300 - 30) * 365 + 35) * 256));
    EXPECT_EQ(m.birthTown, 6);
    EXPECT_EQ(m.male, 0);
    EXPECT_EQ(m.sailorDraw, 15);
    EXPECT_EQ(m.spouseTown, 255);
    m.InitPerson(0, 40, 0, false, true);
    // With the two flags swapped, 40 is not taken as the age in years: the birth lies 8 + 25 = 33
    // years back.
    EXPECT_EQ(m.birthTick, static_cast<int32_t>((1300 - 8 - 25) * 365 * 256));
}

TEST(MerchantTest, SaveLoadSaveIsIdentical) {
    CMerchant m = MakeBusyMerchant();
    std::vector<uint8_t> first = SaveOf(m);
    ASSERT_EQ(first.size(), m.GetSaveSize());
    EXPECT_EQ(first.size(), 1552u);
    // Esteem is stored high byte first.
    EXPECT_EQ(first[34], 0x12);
    EXPECT_EQ(first[35], 0x34);
    CMerchant loaded;
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.Load(in, SAVE_VERSION));
    // Load must consume exactly what Save wrote, or data stored after the merchant would be read
    // from the wrong place.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(SaveOf(loaded), first);
    EXPECT_EQ(loaded.esteem, 0x1234);
    EXPECT_EQ(loaded.exploration.explored[11], 0xDEADBEEFu);
}

TEST(MerchantTest, TruncatedRecordFailsAndChangesNothing) {
    std::vector<uint8_t> bytes = SaveOf(MakeBusyMerchant());
    // The cuts leave nothing, split the two-byte esteem at 34, end inside reputationYesterday, and
    // drop just the last byte. Load has to be all or nothing, so the target is saved before and
    // after and a half-read record would show as a difference.
    for (size_t cut : {size_t{0}, size_t{35}, size_t{1000}, bytes.size() - 1}) {
        CMerchant target;
        target.cash = 42;
        std::vector<uint8_t> before = SaveOf(target);
        ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(target.Load(in, SAVE_VERSION)) << cut;
        EXPECT_EQ(SaveOf(target), before) << cut;
    }
}

TEST(MerchantTest, OldVersionFillsMissingFields) {
    CMerchant m = MakeBusyMerchant();
    std::vector<uint8_t> full = SaveOf(m);
    // A version-100 record lacks reputationYesterday (160 bytes at 912), the second half of the
    // exploration mask (48 bytes at 1276), tradeBanMask and tradePriceA (100 bytes at 1336) and
    // tradePriceB (96 bytes at 1436).
    std::vector<uint8_t> old;
    auto take = [&](size_t from, size_t to) {
        old.insert(old.end(), full.begin() + from, full.begin() + to);
    };
    // The kept ranges add up to 912 + 204 + 12 + 20 = 1,148 bytes, the 1,552 less the 404 listed
    // above. A change to the record's layout moves these bounds.
    take(0, 912);
    take(1072, 1276);
    take(1324, 1336);
    take(1532, full.size());
    CMerchant loaded;
    ByteReader in(old.data(), old.size());
    ASSERT_TRUE(loaded.Load(in, 100));
    EXPECT_EQ(in.Remaining(), 0u);
    // Yesterday's reputation is filled from today's, not with zeros, so no sudden change appears
    // between the two days.
    for (uint32_t t = 0; t < MERCHANT_TOWNS; ++t)
        EXPECT_EQ(loaded.reputationYesterday[t], m.reputation[t]);
    EXPECT_EQ(loaded.exploration.surveyed[0], 0u);
    EXPECT_EQ(loaded.tradeBanMask, 0);
    // Neither price table is in the old record. The test fixes their relation, B equal to A, and
    // not the prices themselves.
    for (uint32_t g = 0; g < MERCHANT_GOODS; ++g) {
        EXPECT_EQ(loaded.tradePriceB[g][0], loaded.tradePriceA[g][0]);
        EXPECT_EQ(loaded.tradePriceB[g][1], loaded.tradePriceA[g][1]);
    }
    EXPECT_EQ(loaded.aiCaution, 200);
}

TEST(MerchantTest, ShipGroupListsKeepOnlyOwnShips) {
    ResetWorldSingletons();
    g_World.AddMerchant(0, 0, 0, 0);
    CMerchant& m = g_World.merchants[0];
    const uint16_t ships[] = {1, 2, 3};
    // The fleet has no ships yet, so none belongs to the merchant.
    m.SetShipGroupList(2, 3, ships, true, false);
    const uint16_t* entries = nullptr;
    // Starts as true, so the false below must have been written by the call.
    bool flag = true;
    EXPECT_EQ(m.GetShipGroupList(2, &entries, &flag), 0);
    EXPECT_EQ(entries, nullptr);
    EXPECT_FALSE(flag);
    // A group left without ships adds nothing to the record, which keeps its plain size.
    EXPECT_EQ(m.GetSaveSize(), 1552u);
}

TEST(MerchantTest, SailorsAreBoundByBeggars) {
    ResetWorldSingletons();
    ASSERT_TRUE(g_World.CreateTowns(2));
    CMerchant m;
    m.sailorsAvailable[0] = 50;
    m.sailorsAvailable[1] = 50;
    g_World.towns[0].classes[CLASS_BEGGARS] = 1;
    g_World.towns[1].classes[CLASS_BEGGARS] = 30;
    // One beggar is held back: min(50, 1 - 1) = 0 here and min(50, 30 - 1) = 29 in the next town.
    EXPECT_EQ(m.GetSailorsAvailable(0), 0);
    EXPECT_EQ(m.GetSailorsAvailable(1), 29);
    // Taking 60 from 50 stops at 0 and does not go negative.
    m.TakeSailors(1, 60);
    EXPECT_EQ(m.sailorsAvailable[1], 0);
    m.sailorDraw = 24;
    m.UpdateSailorsAvailable();
    // The update lowers the draw from 24 to 20, yet the towns gain by the old value: 24 / 4 = 6,
    // where the new one would give 5.
    EXPECT_EQ(m.sailorDraw, 20);
    EXPECT_EQ(m.sailorsAvailable[1], 6); // min(0 + 24 / 4, 30 * 20 / 20)
    EXPECT_EQ(m.sailorsAvailable[0], 1); // min(50 + 6, 1 * 20 / 20)
}

TEST(MerchantTest, TradeReputationFollowsShortage) {
    ResetWorldSingletons();
    ASSERT_TRUE(g_World.CreateTowns(1));
    CTown& t = g_World.towns[0];
    t.population = 1000;
    t.classes[CLASS_RICH] = 100;
    t.classes[CLASS_WEALTHY] = 300;
    t.classes[CLASS_POOR] = 600;
    t.thresholds[GOOD_GRAIN][1] = 10000;
    t.goods.stock[GOOD_GRAIN] = 10000;
    t.flags = 0;
    CMerchant m;
    m.RecordSale(0, GOOD_GRAIN, 500, 2000, false);
    EXPECT_EQ(m.totalSales, 500);
    EXPECT_EQ(m.reputationParts[0].trade, 0.0f); // no shortage: ledger only
    // Stock is now 4,000 below the threshold of 10,000, so the same sale earns reputation as well.
    // The last argument makes it count as a kontor sale; the first sale did not, hence 500 and not
    // 1,000.
    t.goods.stock[GOOD_GRAIN] = 6000;
    m.RecordSale(0, GOOD_GRAIN, 500, 2000, true);
    EXPECT_EQ(m.totalKontorSales, 500);
    // x is 0.2 / 1000 = 0.0002 and the weighted citizens come to about 4,133, which gives roughly
    // 0.83. The poor weigh most per head.
    float x = 1.0f * (2000.0f / 10000.0f) / 1000.0f;
    EXPECT_FLOAT_EQ(m.reputationParts[0].trade, x * (100 * 1.333f + 300 * 2.667f + 600 * 5.333f));
    // Adding 100 here would overflow a signed 32-bit sum, so the ledger must stop at the maximum.
    m.totalPurchases = INT32_MAX - 1;
    m.RecordPurchase(0, GOOD_GRAIN, 100, 2000, false);
    EXPECT_EQ(m.totalPurchases, INT32_MAX);
}

} // namespace

// The attack town is kept in the record and the plunder total beside it (the world saves the
// totals at its end); a fresh merchant has neither. The plunder leaves the fleet's load sum alone.
TEST(MerchantTest, AttackTownAndPlunderTotalAreKeptInTheRecord) {
    CMerchant fresh;
    EXPECT_EQ(fresh.GetAttackTown(), 255);
    EXPECT_EQ(fresh.GetPlunderTotal(), 0);
    CMerchant m;
    m.knownNestByte = 17;
    m.cash = 100;
    // Plunder goes to two places at once: cash rises from 100 to 2,600 and the total from 0 to
    // 2,500.
    m.TakePlunder(2500);
    m.TakePlunder(-7); // nothing is taken back
    EXPECT_EQ(m.cash, 2600);
    EXPECT_EQ(m.GetPlunderTotal(), 2500);
    EXPECT_EQ(m.aiValueA, 0) << "the load sum is left alone";
    // The integer field carries the bits of a float, so the record must keep it bit for bit,
    // without a numeric conversion.
    m.aiValueA = std::bit_cast<int32_t>(3.5f);
    const std::vector<uint8_t> bytes = SaveOf(m);
    EXPECT_EQ(bytes.size(), 1552u);
    EXPECT_EQ(bytes[264], 17); // the attack town's byte
    CMerchant loaded;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in, SAVE_VERSION));
    EXPECT_EQ(loaded.GetAttackTown(), 17);
    EXPECT_EQ(std::bit_cast<float>(loaded.aiValueA), 3.5f) << "the load sum is the record's own";
    // Out of range is none; the total saturates.
    m.knownNestByte = 40;
    EXPECT_EQ(m.GetAttackTown(), 255);
    m.cash = INT32_MAX - 5;
    m.TakePlunder(INT32_MAX);
    EXPECT_EQ(m.cash, INT32_MAX);
    EXPECT_EQ(m.GetPlunderTotal(), INT32_MAX);
}
