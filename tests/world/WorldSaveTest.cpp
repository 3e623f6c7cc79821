#include <gtest/gtest.h>

#include <bit>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "commands/ByteStream.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TradeOffer.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

std::vector<uint8_t> SaveWorld() {
    ByteWriter out;
    g_World.Save(out);
    return out.Data();
}

// The first offset at which two saves differ, for a readable failure.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? SIZE_MAX : n;
}

void BuildBusyWorld() {
    ResetWorldSingletons(1300u * 93440u + 77u * 256u + 5u);
    ASSERT_TRUE(g_World.CreateTowns(3));
    for (uint32_t t = 0; t < 3; ++t) {
        g_World.townLetters[t] = static_cast<uint8_t>(10 + t);
        g_World.towns[t].letter = static_cast<uint8_t>(10 + t);
        g_World.towns[t].population = 1000 * (t + 1);
        // The town loader derives the thresholds again; start from derived ones.
        g_World.towns[t].ComputeThresholds(false);
        for (uint32_t u = 0; u < 3; ++u)
            g_World.distances[t * 3 + u] = static_cast<uint8_t>(t * 10 + u);
    }
    g_World.AddMerchant(0, 0, 0, 0);
    g_World.AddMerchant(1, 1, 3, 4);
    g_World.merchants[1].cash = -500;
    g_World.GetOrCreateKontor(0, 0, true);
    g_World.GetOrCreateKontor(1, 0, true);
    g_World.GetOrCreateKontor(1, 2, true)->goods.stock[7] = 1234;
    uint16_t slot = g_World.AllocProductionSlot();
    g_World.productionSlots[slot].business = 6;
    g_World.productionSlots[slot].rate = 1100;
    g_World.productionSlots[slot].staffing = 0.5f;
    g_World.alderman = 1;
    g_World.leagueSlots[2] = {1, 2, 3, 4, 5, 6};
    g_World.fairTown = 2;
    g_World.gameWon = 1;
    g_World.tradingCentres[3].kind = 1;
    g_World.tradingCentres[3].contracts.push_back({1, 2, 3, 4, 5, 6});
    g_World.tradingCentres[3].contractCount = 1;
    g_World.offers = new TradeOffer{nullptr, 77, 1000, 0, 1, 2, 0, 5, 10};
    g_World.offers->next = new TradeOffer{nullptr, 78, 0, 1, 0, 0, 2, 0x1234, 0x0001};
    g_World.knowledge.DailyUpdate(g_World.tick); // gives the human a slot
}

TEST(WorldSaveTest, EmptyWorldHasHeaderAndMarker) {
    ResetWorldSingletons();
    std::vector<uint8_t> bytes = SaveWorld();
    // 198 header bytes, the marker, the knowledge, 15 empty centres, the offers flag, fairTown,
    // the next feast's stamp and town, and which plans the towns stand on.
    EXPECT_EQ(bytes.size(), 198u + 4u + 2568u + 15u * 30u + 1u + 1u + 5u + 1u);
    EXPECT_EQ(bytes[198], 241);
    EXPECT_EQ(bytes[201], 244);
    EXPECT_LE(bytes.size(), g_World.GetSaveSize());
}

TEST(WorldSaveTest, SaveLoadSaveIsIdentical) {
    BuildBusyWorld();
    std::vector<uint8_t> first = SaveWorld();
    EXPECT_LE(first.size(), g_World.GetSaveSize());
    ResetWorldSingletons();
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(FirstDifference(SaveWorld(), first), SIZE_MAX);
    EXPECT_EQ(g_World.townCount, 3u);
    EXPECT_EQ(g_World.merchantCapacity, 2);
    EXPECT_EQ(g_World.merchants[1].cash, -500);
    EXPECT_EQ(g_World.towns[2].index, 2);
    EXPECT_EQ(g_World.GetTownDistance(2, 1), 21);
    ASSERT_NE(g_World.offers, nullptr);
    ASSERT_NE(g_World.offers->next, nullptr);
    EXPECT_EQ(g_World.offers->next->key, 78u);
    EXPECT_EQ(g_World.tradingCentres[3].contracts.size(), 1u);
    EXPECT_EQ(g_World.fairTown, 2);
    EXPECT_EQ(g_World.startedWithDate, 1);
}

// The merchants' plunder totals are saved at the world's end; a save from before kept each one
// where the fleet's load sum belongs, and it moves to its own field.
TEST(WorldSaveTest, ThePlunderTotalsHaveTheirOwnFieldAndOlderSavesMoveThemThere) {
    BuildBusyWorld();
    ASSERT_GE(g_World.merchantCount, 2u);
    g_World.merchants[0].TakePlunder(2500);
    g_World.merchants[1].aiValueA = std::bit_cast<int32_t>(1.5f);
    std::vector<uint8_t> bytes = SaveWorld();
    ResetWorldSingletons();
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(g_World.merchants[0].GetPlunderTotal(), 2500);
    EXPECT_EQ(std::bit_cast<float>(g_World.merchants[1].aiValueA), 1.5f);
    EXPECT_EQ(g_World.merchants[1].GetPlunderTotal(), 0);

    // Version 139: no totals (nor the plans) at the end; the load sum's field held the plunder.
    g_World.merchants[0].aiValueA = 7000;
    g_World.merchants[0].plunderTotal = 0;
    bytes = SaveWorld();
    const size_t n = g_World.merchantCount;
    std::vector<uint8_t> v139(bytes.begin(), bytes.end() - 1 - 4 * static_cast<ptrdiff_t>(n));
    ResetWorldSingletons();
    ByteReader old(v139.data(), v139.size());
    ASSERT_TRUE(g_World.Load(old, SAVE_VERSION_PLUNDER_TOTAL - 1));
    EXPECT_EQ(old.Remaining(), 0u);
    EXPECT_EQ(g_World.merchants[0].GetPlunderTotal(), 7000);
    EXPECT_EQ(g_World.merchants[0].aiValueA, 0);
}

// The next feast's town and time are drawn from the shared generator once a feast round has
// run; a game loaded after the draw must hold the same feast, or it draws again and every later
// draw of the generator parts from the saved game's.
TEST(WorldSaveTest, TheNextFeastSurvivesTheLoad) {
    BuildBusyWorld();
    g_World.feastTown = 7;
    g_World.feastStamp = 0x01234567;
    std::vector<uint8_t> bytes = SaveWorld();
    ResetWorldSingletons();
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(g_World.feastTown, 7);
    EXPECT_EQ(g_World.feastStamp, 0x01234567u);

    // A save of version 136 ends at the fair's town: the feast is drawn afresh, whatever the
    // running game held.
    std::vector<uint8_t> v136(bytes.begin(),
                              bytes.end() - 1 - 5 - 4 * static_cast<ptrdiff_t>(g_World.merchantCount));
    ByteReader old(v136.data(), v136.size());
    ASSERT_TRUE(g_World.Load(old, 136));
    EXPECT_EQ(old.Remaining(), 0u);
    EXPECT_EQ(g_World.feastTown, 255);
    EXPECT_EQ(g_World.feastStamp, 0u);

    // A feast town no draw gives is a damaged file.
    ByteReader again(bytes.data(), bytes.size());
    ASSERT_TRUE(g_World.Load(again, SAVE_VERSION));
    const std::vector<uint8_t> before = SaveWorld();
    std::vector<uint8_t> bad = bytes;
    bad[bad.size() - 2 - 4 * g_World.merchantCount] = kFeastTownDraws;
    ByteReader damaged(bad.data(), bad.size());
    EXPECT_FALSE(g_World.Load(damaged, SAVE_VERSION));
    EXPECT_EQ(FirstDifference(SaveWorld(), before), SIZE_MAX);
}

// Which plans the towns stand on ends the world: a save from before it was kept was laid out on
// the plans every town shared, one of 142 on those or on the towns' own of that time, a current
// one names its set, and any other value is damage.
TEST(WorldSaveTest, TheTownsPlansAreKeptAndOlderSavesStandOnTheSharedOnes) {
    BuildBusyWorld();
    struct Case {
        const char* what;
        uint8_t saved;
        size_t cut;
        uint32_t version;
        bool loads;
        uint8_t loaded;
    } cases[] = {{"current plans, current", TOWN_PLANS_CURRENT, 0, SAVE_VERSION, true, TOWN_PLANS_CURRENT},
                 {"shared plans, current", TOWN_PLANS_SHARED, 0, SAVE_VERSION, true, TOWN_PLANS_SHARED},
                 {"the plans of 142, current", TOWN_PLANS_142, 0, SAVE_VERSION, true, TOWN_PLANS_142},
                 {"no such set", TOWN_PLAN_SETS, 0, SAVE_VERSION, false, 0},
                 {"own plans at 142", 0, 0, SAVE_VERSION_TOWN_PLANS, true, TOWN_PLANS_142},
                 {"shared plans at 142", 1, 0, SAVE_VERSION_TOWN_PLANS, true, TOWN_PLANS_SHARED},
                 {"no such set at 142", 2, 0, SAVE_VERSION_TOWN_PLANS, false, 0},
                 {"before the field", 0, 1, SAVE_VERSION_TOWN_PLANS - 1, true, TOWN_PLANS_SHARED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildBusyWorld();
        g_World.townPlanSet = TOWN_PLANS_CURRENT;
        const std::vector<uint8_t> before = SaveWorld();
        std::vector<uint8_t> bytes = before;
        bytes.back() = c.saved;
        bytes.resize(bytes.size() - c.cut);
        ByteReader in(bytes.data(), bytes.size());
        EXPECT_EQ(g_World.Load(in, c.version), c.loads);
        if (c.loads) {
            EXPECT_EQ(in.Remaining(), 0u);
            EXPECT_EQ(g_World.townPlanSet, c.loaded);
        } else {
            EXPECT_EQ(FirstDifference(SaveWorld(), before), SIZE_MAX);
        }
    }
    g_World.townPlanSet = TOWN_PLANS_CURRENT;
}

TEST(WorldSaveTest, FreeKontorsSaveAsFree) {
    BuildBusyWorld();
    // A free entry that still carries an owner is written as free all the same.
    uint16_t freeHead = g_World.kontorFreeHead;
    g_World.kontors[freeHead].owner = 1;
    std::vector<uint8_t> first = SaveWorld();
    EXPECT_EQ(g_World.kontors[freeHead].owner, 0xFFFF);
    ResetWorldSingletons();
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
    EXPECT_EQ(g_World.kontorFreeHead, freeHead);
    EXPECT_EQ(g_World.kontors[freeHead].nextOfMerchant, freeHead + 1);
    EXPECT_EQ(g_World.kontors[63].owner, 0xFFFF);
}

TEST(WorldSaveTest, TruncatedSectionFailsAndChangesNothing) {
    BuildBusyWorld();
    std::vector<uint8_t> bytes = SaveWorld();
    std::vector<uint8_t> before = SaveWorld();
    for (size_t cut : {size_t{0}, size_t{100}, size_t{197}, size_t{198}, size_t{2000}, bytes.size() / 2,
                       bytes.size() - 3000, bytes.size() - 20, bytes.size() - 1}) {
        ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(g_World.Load(in, SAVE_VERSION)) << cut;
        EXPECT_EQ(FirstDifference(SaveWorld(), before), SIZE_MAX) << cut;
    }
}

TEST(WorldSaveTest, CountsThatDoNotFitAreRefused) {
    BuildBusyWorld();
    std::vector<uint8_t> bytes = SaveWorld();
    std::vector<uint8_t> before = SaveWorld();
    struct Patch {
        size_t offset;
        uint8_t value;
    };
    for (Patch p :
         {Patch{6, 41}, Patch{9, 1}, Patch{13, 0xF0}, Patch{15, 0x7F}, Patch{11, 0xFF}, Patch{1, 12}}) {
        std::vector<uint8_t> bad = bytes;
        bad[p.offset] = p.value;
        ByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(g_World.Load(in, SAVE_VERSION)) << p.offset;
        EXPECT_EQ(FirstDifference(SaveWorld(), before), SIZE_MAX) << p.offset;
    }
}

TEST(WorldSaveTest, StartedWithDateOnlyFrom127) {
    ResetWorldSingletons();
    std::vector<uint8_t> bytes = SaveWorld();
    for (uint8_t stored : {uint8_t{0}, uint8_t{1}, uint8_t{126}, uint8_t{127}, uint8_t{255}}) {
        bytes[18] = stored;
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
        EXPECT_EQ(g_World.startedWithDate, stored == 127 ? 1 : 0);
    }
}

TEST(WorldSaveTest, OldTradingCentreCountsAndFairTown) {
    ResetWorldSingletons();
    g_World.tradingCentres[14].kind = 2;
    std::vector<uint8_t> bytes = SaveWorld();
    bytes.resize(bytes.size() - 1 - 5); // without the feast and the plans, which these versions lack
    size_t centres = bytes.size() - 2 - 15 * 30;
    std::vector<uint8_t> centre(30, 0);
    centre[5] = 1; // kind
    // Version 120: three more records follow the fifteen and are dropped.
    std::vector<uint8_t> v120(bytes.begin(), bytes.end() - 2);
    for (int i = 0; i < 3; ++i)
        v120.insert(v120.end(), centre.begin(), centre.end());
    v120.push_back(0);
    v120.push_back(1); // fairTown
    g_World.fairTown = 9;
    ByteReader in(v120.data(), v120.size());
    ASSERT_TRUE(g_World.Load(in, 120));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(g_World.tradingCentres[14].kind, 2);
    EXPECT_EQ(g_World.tradingCentres[15].kind, 0);
    EXPECT_EQ(g_World.fairTown, 1);
    // Version 108: 16 records of 28 bytes, no contract counts, no fairTown.
    std::vector<uint8_t> v108(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(centres));
    for (int i = 0; i < 16; ++i)
        v108.insert(v108.end(), centre.begin(), centre.begin() + 28);
    v108.push_back(0);
    // Version 108 also stores the goods blocks and merchants of its time; this world has none.
    ByteReader old(v108.data(), v108.size());
    ASSERT_TRUE(g_World.Load(old, 108));
    EXPECT_EQ(old.Remaining(), 0u);
    EXPECT_EQ(g_World.tradingCentres[15].kind, 1);
    EXPECT_EQ(g_World.fairTown, 1);
}

} // namespace
