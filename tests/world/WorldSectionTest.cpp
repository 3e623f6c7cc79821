// The world section of the save game: a full round trip of the standard world set up town by
// town, and sections whose chains or indices leave their arrays.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2DLib/IniCache.h"
#include "commands/ByteStream.h"
#include "commands/MapDefinition.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/TownSetup.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

// Tests compare worlds through these bytes, so a field that Save does not write never shows up in
// a comparison.
std::vector<uint8_t> SaveWorld() {
    ByteWriter out;
    g_World.Save(out);
    return out.Data();
}

// Loads straight into g_World and hands back Load's verdict. An empty vector is allowed too: its
// data pointer may be null, but then the size is 0.
bool LoadWorld(const std::vector<uint8_t>& bytes) {
    ByteReader in(bytes.data(), bytes.size());
    return g_World.Load(in, SAVE_VERSION);
}

// Reads the game data once per suite and resets the world before each test. Only the
// standard-world test asserts dataLoaded; the others build their worlds by hand or leave them
// empty.
class WorldSectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The loaders run with the data folder as working directory. The old path is put back
        // afterwards, so later suites in the same process start where they expect to.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        g_IniCache.Clear();
        ResetSeaNavigation();
        // The chain stops at the first loader that fails and leaves dataLoaded false.
        dataLoaded = CreateSeaNavigation()->Load() && LoadTownMapInfoTable() && map.Load("Standard24");
        g_IniCache.Clear();
        std::filesystem::current_path(previous);
    }
    static void TearDownTestSuite() {
        ResetSeaNavigation();
        ResetTownMapInfoTable();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        ResetWorldSingletons();
    }
    void SetUp() override { ResetWorldSingletons(GetTickFromDate(1, 0, 1300)); }

    // The standard world as the new-game set-up makes it: the map's towns from the last to the
    // first, the whole distance matrix, then merchants with kontors and production.
    static void BuildStandardWorld() {
        // ResetWorldSingletons touches neither the event queue nor the fleet, so both are emptied
        // here. The world itself must already be fresh, which SetUp sees to.
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        // The counter is signed so that the loop can end below slot 0. The last argument differs
        // per slot but repeats from run to run: 13 for slot 0, 990 for slot 1.
        for (int32_t slot = int32_t(map.count) - 1; slot >= 0; --slot)
            ASSERT_TRUE(
                g_World.AddTown(MakeFoundingRecord(map, uint32_t(slot), 977u * uint32_t(slot) + 13u)));
        // Comes after the last AddTown, because the matrix needs both towns of every pair.
        g_World.RebuildDistances();
        for (uint8_t home : {0, 5, 9})
            g_World.AddMerchant(home, home == 0 ? 0 : 1, 2, 3);
        // Steps of 7 give merchant 0 the towns 0, 7, 14 and 21, merchant 1 the towns 1, 8, 15 and
        // 22, and merchant 2 the towns 2, 9, 16 and 23. That makes twelve kontors, no two in the
        // same town.
        for (uint32_t m = 0; m < 3; ++m)
            for (uint32_t t = m; t < 24; t += 7) {
                CKontor* k = g_World.GetOrCreateKontor(m, t, true);
                ASSERT_NE(k, nullptr);
                // Each kontor gets its own amount, up to 2302 for merchant 2 in town 23, so
                // kontors that change places alter the saved bytes.
                k->goods.stock[3] = int32_t(100 * t + m);
                // Two production slots on the kontor's chain.
                for (uint8_t business : {6, 11}) {
                    // Allocation can enlarge the slot array, so the reference below is taken only
                    // once the index is known.
                    const uint16_t s = g_World.AllocProductionSlot();
                    ASSERT_LT(s, g_World.productionSlotCapacity);
                    ProductionSlot& slot = g_World.productionSlots[s];
                    slot.Init(uint8_t(t), business, 1);
                    slot.workers = uint16_t(t + business);
                    // Pushes the slot at the head: business 11 ends up first and points to
                    // business 6, whose next is the head the kontor had before.
                    slot.next = k->productionHead;
                    k->productionHead = s;
                }
            }
        g_World.knowledge.Reset();
        // One day is 256 ticks, as a year of 93440 ticks is 365 of them.
        g_World.tick += 256;
        g_World.knowledge.DailyUpdate(g_World.tick);
    }

    // A small world with every kind of chain: free kontors, kontors of two merchants in two
    // towns, a kontor's production chain and a free slot list.
    static void BuildSmallWorld() {
        // Resets for itself, unlike the standard world, because the corruption test calls it again
        // for every case.
        ResetWorldSingletons(GetTickFromDate(1, 0, 1300));
        ASSERT_TRUE(g_World.CreateTowns(3));
        for (uint32_t t = 0; t < 3; ++t) {
            // A town's letter is kept in two places, which have to agree: the letter table and the
            // town itself.
            g_World.townLetters[t] = uint8_t(t + 4);
            g_World.towns[t].letter = uint8_t(t + 4);
            g_World.towns[t].ComputeThresholds(false);
        }
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(2, 1, 0, 0);
        // New kontors go to the head of both their chains. Merchant 0 therefore runs from town 1
        // to town 0, and town 1 runs from merchant 1's kontor to merchant 0's. The corruption
        // cases below rely on this order.
        g_World.GetOrCreateKontor(0, 0, true);
        g_World.GetOrCreateKontor(0, 1, true);
        CKontor* k = g_World.GetOrCreateKontor(1, 1, true);
        const uint16_t s = g_World.AllocProductionSlot();
        g_World.productionSlots[s].Init(1, 9, 1);
        k->productionHead = s;
    }

    static inline bool dataLoaded = false;
    static inline CMapDefinition map;
};

TEST_F(WorldSectionTest, StandardWorldRoundTripsByteForByte) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_EQ(map.count, 24u);
    BuildStandardWorld();
    ASSERT_EQ(g_World.townCount, 24u);

    // Every town holds its map slot's record: letter, group, flags.
    uint32_t farApart = 0;
    for (uint32_t t = 0; t < 24; ++t) {
        EXPECT_EQ(g_World.towns[t].index, t);
        EXPECT_EQ(g_World.towns[t].letter, map.townRecord[t]);
        EXPECT_EQ(g_World.townRegions[t], map.group[t]);
        // Both sides are reduced to a bool, so the two flag bits need not have the same value.
        EXPECT_EQ((g_World.towns[t].flags & TOWN_HANSEATIC) != 0, (map.flags[t] & 0x40) != 0);
        for (uint32_t u = 0; u < 24; ++u) {
            EXPECT_EQ(g_World.GetTownDistance(t, u), g_World.GetTownDistance(u, t));
            // Counts ordered pairs more than 2 apart. A matrix of zeros would pass the symmetry
            // and diagonal checks, and this count is what exposes it.
            farApart += g_World.GetTownDistance(t, u) > 2;
        }
        EXPECT_EQ(g_World.GetTownDistance(t, t), 0);
    }
    EXPECT_GT(farApart, 0u) << "the sea routes gave no distances";

    const std::vector<uint8_t> first = SaveWorld();
    // GetSaveSize is an upper bound here, not the exact length.
    EXPECT_LE(first.size(), g_World.GetSaveSize());
    // With the routes gone before loading, the count checked afterwards can only come from the
    // loader.
    g_SeaNavigation->ClearTownRoutes();
    ASSERT_EQ(g_SeaNavigation->townRouteCount, 0);

    ResetWorldSingletons();
    ASSERT_TRUE(LoadWorld(first));
    EXPECT_EQ(g_World.townCount, 24u);
    // The loader plans the town-pair routes of the loaded towns.
    EXPECT_EQ(g_SeaNavigation->townRouteCount, 24);
    EXPECT_NE(g_SeaNavigation->GetTownRoute(0, 1), nullptr);
    const std::vector<uint8_t> second = SaveWorld();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first);
}

TEST_F(WorldSectionTest, EmptyWorldIsHeaderAndMarkers) {
    const std::vector<uint8_t> bytes = SaveWorld();
    // knowledge, centres, offer flag, fair town, the next feast's stamp and town, the towns' plans
    const size_t fixedTail = 2568 + 15 * 30 + 1 + 1 + 5 + 1;
    // The tail adds up to 3026 bytes, 3228 in all. This has to be an ASSERT, since the next check
    // reads up to byte 202.
    ASSERT_EQ(bytes.size(), 198u + 4u + fixedTail);
    // With no records to write, the four markers follow the header directly, one after another.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 198, bytes.begin() + 202),
              (std::vector<uint8_t>{241, 242, 243, 244}));
    ASSERT_TRUE(LoadWorld(bytes));
    EXPECT_EQ(SaveWorld(), bytes);
}

TEST_F(WorldSectionTest, CorruptChainsAndIndicesAreRefused) {
    BuildSmallWorld();
    const std::vector<uint8_t> good = SaveWorld();
    // The undamaged section must load first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(LoadWorld(good));
    ASSERT_EQ(SaveWorld(), good);

    CWorld& w = g_World;
    // Looks up without creating, so it gives null for a pair that was not built. The cases may use
    // only (0,0), (0,1) and (1,1).
    auto kontorOf = [&](uint32_t merchant, uint32_t town) {
        return w.GetOrCreateKontor(merchant, town, false);
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    // The lambdas find their kontors when they run, after the world has been rebuilt, so no
    // pointer outlives a rebuild. Free kontors are linked through nextOfMerchant as well, which is
    // why a merchant chain can run into the free list. With three towns, index 3 is the first one
    // out of range.
    const Case cases[] = {
        {"free kontor list loops",
         [&] { w.kontors[w.kontorCapacity - 1].nextOfMerchant = w.kontorFreeHead; }},
        {"merchant chain loops", [&] { kontorOf(0, 0)->nextOfMerchant = w.merchants[0].kontorHead; }},
        {"merchant chain runs into the free list",
         [&] { kontorOf(0, 0)->nextOfMerchant = w.kontorFreeHead; }},
        {"merchant chain holds another's kontor",
         [&] { w.merchants[0].kontorHead = w.GetKontorIndex(kontorOf(1, 1)); }},
        {"town chain holds a kontor of another town",
         [&] { w.towns[2].kontorChainHead = w.GetKontorIndex(kontorOf(0, 0)); }},
        {"town chain loops", [&] { kontorOf(1, 1)->nextInTown = w.towns[1].kontorChainHead; }},
        {"kontor in a town beyond the count", [&] { kontorOf(0, 0)->town = 3; }},
        {"kontor of a merchant beyond the count", [&] { kontorOf(0, 1)->owner = 7; }},
        {"production chain loops",
         [&] {
             // The chain holds a single slot, so pointing it at the head makes it follow itself.
             ProductionSlot& s = w.productionSlots[kontorOf(1, 1)->productionHead];
             s.next = kontorOf(1, 1)->productionHead;
         }},
        {"production chain runs into the free list",
         [&] { w.productionSlots[kontorOf(1, 1)->productionHead].next = w.productionSlotFreeHead; }},
        {"production slot of an unknown business",
         [&] { w.productionSlots[kontorOf(1, 1)->productionHead].business = kBusinessTypeCount; }},
        {"production slot in a town beyond the count",
         [&] { w.productionSlots[kontorOf(1, 1)->productionHead].town = 200; }},
        {"free slot list loops",
         [&] { w.productionSlots[w.productionSlotCapacity - 1].next = w.productionSlotFreeHead; }},
        {"town letter beyond the town data", [&] { w.townLetters[1] = w.towns[1].letter = TOWN_SLOTS; }},
        {"merchant's home town beyond the count", [&] { w.merchants[1].homeTown = 3; }},
        {"Alderman's seat beyond the count", [&] { w.aldermanSeatTown = 3; }},
    };
    for (const Case& c : cases) {
        BuildSmallWorld();
        c.spoil();
        const std::vector<uint8_t> bad = SaveWorld();
        // Puts an intact world in place before the bad bytes are tried, so the comparison below
        // starts from a known state and not from the spoiled one.
        ASSERT_TRUE(LoadWorld(good));
        const std::vector<uint8_t> before = SaveWorld();
        EXPECT_FALSE(LoadWorld(bad)) << c.name;
        EXPECT_EQ(SaveWorld(), before) << c.name << ": the running world changed";
    }
}

TEST_F(WorldSectionTest, CutSectionsAreRefused) {
    BuildSmallWorld();
    const std::vector<uint8_t> good = SaveWorld();
    ASSERT_TRUE(LoadWorld(good));
    const std::vector<uint8_t> before = SaveWorld();
    // 197 and 198 lie on either side of the header's end, and the last length drops a single byte.
    for (size_t length : {size_t(0), size_t(17), size_t(197), size_t(198), good.size() / 3, good.size() / 2,
                          good.size() - 2700, good.size() - 1}) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + long(length));
        EXPECT_FALSE(LoadWorld(cut)) << length;
        // The world is not rebuilt between lengths: each refusal must leave it untouched, so one
        // snapshot serves them all.
        EXPECT_EQ(SaveWorld(), before) << length;
    }
    // A town count the stream cannot hold.
    std::vector<uint8_t> many = good;
    // Only the count is raised; the bytes behind it still describe three towns.
    many[6] = 41;
    EXPECT_FALSE(LoadWorld(many));
    EXPECT_EQ(SaveWorld(), before);
}

} // namespace
