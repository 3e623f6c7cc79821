/*
 * Exercises CKontor through its saved record, its stock and average prices, its daily and weekly
 * bookkeeping, and the recount of its owner's buildings in a town. The early tests use
 * free-standing kontors. The two fixtures reset the global world in SetUp, create towns and
 * merchants, and let the kontor book costs on its owner and town. Building tests link entries into
 * chains by index, newest entry first, and then call RecountBuildings or a query that walks those
 * chains, so the order of insertion decides several expected results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/ByteStream.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"
#include "world/ProductionSlot.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "commands/Session.h"

namespace {

// Fills a kontor with values that differ from the defaults the tests below expect, so a field lost
// on the way through Save and Load shows up. The owner must not be 0xFFFF: that marks a free
// kontor, which is saved as a 6-byte stub without the other fields. Negative settings and a mask
// with bits 0 and 23 also exercise signs and high bits.
CKontor MakeBusyKontor() {
    CKontor k;
    k.owner = 2;
    k.goods.stock[5] = 4000;
    k.goods.history[3][7] = 9;
    k.goods.handWeapons = 11;
    k.createdTick = 4321;
    k.nextOfMerchant = 7;
    k.town = 3;
    k.guards = 2;
    k.nextInTown = 0xFFFF;
    k.productionHead = 12;
    k.buildingCount = 4;
    k.houseCount = 1;
    k.tenants[2] = 80;
    k.housePlaces[1] = 140;
    k.rentLevel[0] = 4;
    k.rentLevel[3] = 1;
    k.tradeFlags = 3;
    k.administrator = 0xFFFF;
    k.tradeSetting[6] = -55;
    k.stockLimit[23] = 100;
    k.averagePrice[1] = 0.75f;
    k.sellMask = 0x800001;
    k.weekTradeBalance = -600;
    k.lastWeekAdministratorCosts = 70;
    k.lastWeekOther = 3;
    k.staffCount = 5;
    k.deliveryCapacity = 9;
    k.extraStoredUnits = 2000;
    return k;
}

// Kontors are compared through their saved bytes, so a difference counts only if Save writes the
// field. For a free kontor that means the 6 bytes of the short record.
std::vector<uint8_t> SaveOf(const CKontor& k) {
    ByteWriter out;
    k.Save(out);
    return out.Data();
}

TEST(KontorTest, ResetForConstruction) {
    CKontor k;
    EXPECT_EQ(k.owner, 0xFFFF);
    EXPECT_EQ(k.storageCapacity, 50);
    EXPECT_EQ(k.rentLevel[3], 2);
    // Reset(true) starts a kontor that is still being built: the 50 loads a new object has at once
    // move to capacityUnderConstruction, and 40 days remain until they become usable.
    k.Reset(true);
    EXPECT_EQ(k.storageCapacity, 0);
    EXPECT_EQ(k.capacityUnderConstruction, 50);
    EXPECT_EQ(k.constructionDaysLeft, 40);
}

TEST(KontorTest, SaveLoadSaveIsIdentical) {
    CKontor k = MakeBusyKontor();
    std::vector<uint8_t> first = SaveOf(k);
    // The record length is part of the save format. GetSaveSize must give the same 1100 as the
    // bytes really written, and Load must consume exactly that many, or whatever follows the
    // kontor in a save would be read from the wrong place.
    ASSERT_EQ(first.size(), 1100u);
    EXPECT_EQ(k.GetSaveSize(), 1100u);
    CKontor loaded;
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.Load(in, SAVE_VERSION));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(SaveOf(loaded), first);

    // A free kontor keeps only its place in the chains: 6 bytes instead of 1100. Both lengths must
    // be told apart from the record itself, since Load gets no other hint.
    CKontor free;
    free.nextOfMerchant = 9;
    free.nextInTown = 0xFFFF;
    std::vector<uint8_t> freeBytes = SaveOf(free);
    ASSERT_EQ(freeBytes.size(), 6u);
    // The target starts out busy, with owner 2 and nextOfMerchant 7, so the values read back can
    // only come from the short record and not from a fresh object's defaults.
    CKontor loadedFree = MakeBusyKontor();
    ByteReader freeIn(freeBytes.data(), freeBytes.size());
    ASSERT_TRUE(loadedFree.Load(freeIn, SAVE_VERSION));
    EXPECT_EQ(loadedFree.owner, 0xFFFF);
    EXPECT_EQ(loadedFree.nextOfMerchant, 9);
}

TEST(KontorTest, TruncatedRecordFailsAndChangesNothing) {
    std::vector<uint8_t> bytes = SaveOf(MakeBusyKontor());
    // The cuts fall at the very start, inside the body, shortly after the rent levels at 736 to
    // 739, and one byte before the end. Load has to report failure for these lengths and leave the
    // target's saved form as it was, so a caller never sees a half-read kontor.
    for (size_t cut : {size_t{1}, size_t{300}, size_t{745}, bytes.size() - 1}) {
        CKontor target;
        std::vector<uint8_t> before = SaveOf(target);
        ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(target.Load(in, SAVE_VERSION)) << cut;
        EXPECT_EQ(SaveOf(target), before) << cut;
    }
}

TEST(KontorTest, OldVersionsLackLaterFields) {
    CKontor k = MakeBusyKontor();
    std::vector<uint8_t> full = SaveOf(k);
    // Version 101: no rent levels (4 at 736), no sell mask (4 at 1040), no administrator pair
    // (8 at 1068), no extra stored units (4 at 1096); the goods block of version 101 is whole.
    std::vector<uint8_t> old;
    // Copies the half-open range [from, to) of the full record. The four calls below leave out
    // 736-739, 1040-1043, 1068-1075 and 1096-1099, 20 bytes in total, so the version 101 record is
    // 1080 bytes long.
    auto take = [&](size_t from, size_t to) {
        old.insert(old.end(), full.begin() + from, full.begin() + to);
    };
    take(0, 736);
    take(740, 1040);
    take(1044, 1068);
    take(1076, 1096);
    CKontor loaded;
    ByteReader in(old.data(), old.size());
    ASSERT_TRUE(loaded.Load(in, 101));
    EXPECT_EQ(in.Remaining(), 0u);
    // The source kontor had rent levels 4 and 1 in places 0 and 3, so a 2 in all places proves
    // that Load supplies the default for a field the old version lacks. The mask, the
    // administrator costs and the extra units were non-zero too, and must come back as 0.
    for (uint8_t level : loaded.rentLevel)
        EXPECT_EQ(level, 2);
    EXPECT_EQ(loaded.sellMask, 0u);
    EXPECT_EQ(loaded.lastWeekAdministratorCosts, 0);
    EXPECT_EQ(loaded.extraStoredUnits, 0);
    // These fields exist in version 101 and must keep their values. A loader that skipped too few
    // or too many bytes at one of the gaps would read shifted data here.
    EXPECT_EQ(loaded.lastWeekOther, 3);
    EXPECT_EQ(loaded.deliveryCapacity, 9);
    EXPECT_EQ(loaded.tradeFlags, 3);
}

TEST(KontorTest, StockWithAveragePrice) {
    CKontor k;
    // Adding nothing to an empty stock is the edge case of a weighted average: 0 units divided by
    // 0 units. Were the result stored as not-a-number, it would spoil the 2.0 expected after the
    // next delivery.
    k.AddStock(1, 0, 5.0f);
    EXPECT_EQ(k.goods.stock[1], 0);
    k.AddStock(1, 100, 2.0f);
    EXPECT_EQ(k.goods.stock[1], 100);
    EXPECT_FLOAT_EQ(k.averagePrice[1], 2.0f);
    // The average is weighted by units: (100 * 2.0 + 300 * 4.0) / 400 = 3.5.
    k.AddStock(1, 300, 4.0f);
    EXPECT_FLOAT_EQ(k.averagePrice[1], 3.5f);
    // AddStockAveraging takes the total paid, not a price per unit. 1000 gold for 100 units on top
    // of 400 units at 3.5 gives 2400 / 500 = 4.8 per unit.
    k.AddStockAveraging(1, 100, 1000);
    EXPECT_EQ(k.goods.stock[1], 500);
    EXPECT_FLOAT_EQ(k.averagePrice[1], (1000.0f + 400.0f * 3.5f) / 500.0f);
    int32_t prices[kGoodCount];
    k.averagePrice[GOOD_BEER] = 0.1234f;
    k.averagePrice[GOOD_SWORD] = 1.26f;
    // Averages are kept per stored unit but shown per trading unit, rounded to the nearest gold:
    // times 200 for beer, times 10 for swords and times 2000 for good 1, where 4.8 becomes 9600.
    k.GetAveragePrices(prices);
    EXPECT_EQ(prices[GOOD_BEER], 25);  // 24.68 per barrel
    EXPECT_EQ(prices[GOOD_SWORD], 13); // 12.6 per ten
    EXPECT_EQ(prices[1], static_cast<int32_t>(k.averagePrice[1] * 2000.0f + 0.5f));
}

TEST(KontorTest, SellableStockNeedsAnAdministrator) {
    CKontor k;
    k.goods.stock[4] = 1000;
    k.stockLimit[4] = 300;
    k.sellMask = 1u << 4;
    // The limit of 300 is already set, yet without an administrator (0xFFFF) the whole 1000 may be
    // sold. Once one is employed the limit is held back: 1000 - 300 = 700. A limit above the stock
    // yields 0, not a negative amount.
    EXPECT_EQ(k.GetSellableStock(4), 1000);
    k.administrator = 3;
    EXPECT_EQ(k.GetSellableStock(4), 700);
    k.stockLimit[4] = 5000;
    EXPECT_EQ(k.GetSellableStock(4), 0);
}

TEST(KontorTest, MaterialComesFromStock) {
    CKontor k;
    k.goods.stock[GOOD_TIMBER] = 5000;
    int32_t need = 3000;
    // The need is passed by reference and reduced by what was found, so the caller reads the
    // missing rest from it. First 3000 of 5000 are taken and nothing is missing; then only 2000
    // are left for a need of 7000, and 5000 stays open.
    k.WithdrawMaterial(GOOD_TIMBER, need);
    EXPECT_EQ(need, 0);
    EXPECT_EQ(k.goods.stock[GOOD_TIMBER], 2000);
    need = 7000;
    k.WithdrawMaterial(GOOD_TIMBER, need);
    EXPECT_EQ(need, 5000);
    EXPECT_EQ(k.goods.stock[GOOD_TIMBER], 0);
}

class KontorDayTest : public ::testing::Test {
protected:
    // Builds the smallest world in which a daily run can book anything: one town, a human merchant
    // 0 at home there, and his kontor. The reset must come first, since merchants and towns live
    // in globals shared with other tests. If an ASSERT fails here, GoogleTest does not run the
    // test body.
    void SetUp() override {
        ResetWorldSingletons();
        ASSERT_TRUE(g_World.CreateTowns(1));
        g_World.AddMerchant(0, 0, 0, 0);
        kontor = g_World.GetOrCreateKontor(0, 0, true);
        ASSERT_NE(kontor, nullptr);
    }
    CMerchant& Owner() { return g_World.merchants[0]; }
    CKontor* kontor = nullptr;
};

TEST_F(KontorDayTest, StoragePastCapacityCostsAGoldAPerLoad) {
    // 120000 units at 2000 per load are 60 loads, 10 more than the 50 the kontor holds, hence 10
    // gold for the day.
    kontor->goods.stock[GOOD_TIMBER] = 120000;
    kontor->RunDaily();
    EXPECT_EQ(Owner().weeklyStorageCosts, 10);
    EXPECT_EQ(Owner().totalStorageCosts, 10);
}

TEST_F(KontorDayTest, RentGuardsAndHumanLosesComputerTrade) {
    kontor->tenants[0] = 80;
    kontor->rentLevel[0] = 4;
    // 100 tenants at rent level 0 pay nothing, so the income expected below comes from the first
    // class alone.
    kontor->tenants[2] = 100;
    kontor->rentLevel[2] = 0;
    kontor->guards = 3;
    kontor->tradeFlags = KONTOR_TRADE_COMPUTER;
    kontor->RunDaily();
    // The rent is fixed-point arithmetic with 15 fractional bits: 166 * 274 * 80 = 3638720, plus
    // 15000 is 3653720, and shifted right by 15 gives 111. The same amount must reach both the
    // merchant's and the kontor's weekly books.
    int32_t rent = (166 * 274 * 80 + 15000) >> 15;
    EXPECT_EQ(Owner().weeklyRentIncome, rent);
    EXPECT_EQ(kontor->weekRentIncome, rent);
    EXPECT_EQ(Owner().weeklyWages, 30);
    EXPECT_EQ(kontor->weekGuardCosts, 30);
    EXPECT_EQ(kontor->staffCount, 3);
    // The owner is human, so the daily run strips the flag for computer trade. The three guards
    // cost 10 gold each and make up the whole staff, as there are no businesses.
    EXPECT_EQ(kontor->tradeFlags, 0);
    EXPECT_EQ(kontor->deliveryCapacity, 2);
}

TEST_F(KontorDayTest, ConstructionEndsOnceWithALetter) {
    kontor->Reset(true);
    // Owner and town are entered again after Reset, because RunDaily books on them and they must
    // name merchant 0 and town 0.
    kontor->owner = 0;
    kontor->town = 0;
    kontor->constructionDaysLeft = 2;
    kontor->RunDaily();
    EXPECT_EQ(kontor->storageCapacity, 0);
    // The day count goes from 2 to 1 to 0. Only on the second run do the 50 loads move over from
    // capacityUnderConstruction. The third run guards against finishing twice: capacity stays at
    // 50 and letter 96 is not sent again.
    kontor->RunDaily();
    EXPECT_EQ(kontor->storageCapacity, 50);
    EXPECT_EQ(kontor->capacityUnderConstruction, 0);
    kontor->RunDaily();
    EXPECT_EQ(kontor->storageCapacity, 50);
    EXPECT_EQ(CountLetters(96), 1u);
}

TEST_F(KontorDayTest, DailyCostsAndWeeklyClosing) {
    CTown& town = g_World.towns[0];
    town.tradeTax = 7;
    town.treasury = 0;
    town.thisMonth[0] = 0;
    kontor->buildingCount = 2;
    kontor->houseCount = 1;
    kontor->goods.shortage = 0x00000001;
    // Each call books 28 for the kontor and 7 for the one house, so two days make 56 and 14. House
    // costs stay out of weekRunningCosts, which holds only the 56.
    kontor->PayDailyCosts();
    kontor->PayDailyCosts();
    EXPECT_EQ(Owner().weeklyKontorCosts, 56);
    EXPECT_EQ(Owner().weeklyHouseCosts, 14);
    EXPECT_EQ(kontor->weekRunningCosts, 56);
    kontor->weekRentIncome = 9;
    // Closing the week moves the current counters into their last-week fields and zeroes them;
    // copying must precede clearing. The town ends up with 28, half of the 56, in its treasury and
    // its month's account. The shortage bit of good 0 moves from bit 0 to bit 16, the upper half
    // of the mask.
    kontor->CloseWeek();
    EXPECT_EQ(kontor->lastWeekRunningCosts, 56);
    EXPECT_EQ(kontor->lastWeekRentIncome, 9);
    EXPECT_EQ(kontor->weekRunningCosts, 0);
    EXPECT_EQ(kontor->weekRentIncome, 0);
    EXPECT_EQ(town.thisMonth[0], 28);
    EXPECT_EQ(town.treasury, 28);
    EXPECT_EQ(kontor->goods.shortage, 0x00010000u);
}

TEST_F(KontorDayTest, StoredGoodsLostWhenFull) {
    kontor->goods.stock[GOOD_TIMBER] = 100000; // exactly the capacity of 50 loads
    kontor->LoseStoredGoods();
    int32_t total = 0;
    for (int32_t s : kontor->goods.stock)
        total += s;
    // 200 units spread over the three largest stocks: only timber has any, and 200 units
    // make no whole load of it, so nothing is lost.
    EXPECT_EQ(total, 100000);
    EXPECT_EQ(CountLetters(117), 0u);
    // Just below capacity the loss jumps to 400,000 units, spread over the three largest stocks.
    kontor->goods.stock[GOOD_BEER] = 4000;
    kontor->goods.stock[GOOD_SALT] = 5000;
    kontor->goods.stock[GOOD_TIMBER] = 90000;
    kontor->goods.stock[GOOD_WINE] = 200;
    // The kontor now holds 99200 units, just under 100000. A third of the 400,000 exceeds each of
    // the three largest stocks, so timber, salt and beer drop to 0 rather than below it. Wine is
    // the fourth largest and is left alone.
    kontor->LoseStoredGoods();
    EXPECT_EQ(CountLetters(117), 1u);
    EXPECT_EQ(kontor->goods.stock[GOOD_BEER], 0);
    EXPECT_EQ(kontor->goods.stock[GOOD_SALT], 0);
    EXPECT_EQ(kontor->goods.stock[GOOD_TIMBER], 0);
    EXPECT_EQ(kontor->goods.stock[GOOD_WINE], 200);
}

} // namespace

// ---- Buildings of the owner in the town ----

class KontorBuildingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons();
        ASSERT_TRUE(g_World.CreateTowns(2));
        g_World.AddMerchant(1, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        ASSERT_NE(g_World.GetOrCreateKontor(0, 0, true), nullptr);
        // The index is kept instead of a pointer, and K() looks the kontor up anew on each use, so
        // the tests stay right even if the kontor array moves.
        kontorIndex = g_World.merchants[0].kontorHead;
        K().Reset(false);
        K().owner = 0;
        K().town = 0;
        CPlotMap& map = Town().plotMap;
        map.width = 64;
        map.height = 64;
        map.cells.assign(64 * 64, 0x0B); // built over
    }
    CTown& Town() { return g_World.towns[0]; }
    CKontor& K() { return g_World.kontors[kontorIndex]; }
    // Cells are stored column by column, at x * height + y. The 64 must match the map size set in
    // SetUp.
    void SetCell(int x, int y, uint8_t v) { Town().plotMap.cells[static_cast<size_t>(x) * 64 + y] = v; }
    // A new entry pushed on the front of a chain.
    uint16_t Add(uint16_t& head, uint8_t x, uint8_t y, uint8_t type, uint8_t owner = 0, uint8_t work = 0) {
        // The entry is allocated before a reference to it is taken, so the reference cannot be
        // left behind if the allocation grows the array. The old head becomes the new entry's
        // next, and only then is the head overwritten. A non-zero work means unfinished, and 255
        // means no variant.
        const uint16_t e = Town().AllocBuildingEntry();
        BuildingEntry& b = Town().buildings[e];
        b = BuildingEntry{x, y, owner, type, head, work, 255};
        head = e;
        return e;
    }
    // Follows the kontor's slot chain until an index lies outside the slot table, which is how the
    // end is marked. Returns nullptr if the kontor runs no business of that type.
    const ProductionSlot* SlotOf(uint8_t type) {
        for (uint16_t s = K().productionHead; s < g_World.productionSlotCapacity;
             s = g_World.productionSlots[s].next)
            if (g_World.productionSlots[s].business == type) return &g_World.productionSlots[s];
        return nullptr;
    }
    uint16_t kontorIndex = 0;
};

TEST_F(KontorBuildingsTest, RecountSetsStorageHousesFarmsAndSlots) {
    Add(K().firstBusiness, 40, 40, 30, 0, 7); // warehouse still marked as under construction
    Add(K().firstBusiness, 44, 40, 30);
    const uint16_t farmA = Add(K().firstBusiness, 10, 10, 9);
    const uint16_t farmB = Add(K().firstBusiness, 11, 16, 9); // (x + 1, y + 6) of farm A
    const uint16_t lone = Add(K().firstBusiness, 30, 30, 20);
    Add(K().firstBusiness, 50, 20, 11);
    Add(K().firstHouse, 20, 20, 21, 9);
    Add(K().firstHouse, 22, 20, 21, 9, 50); // not finished
    Add(K().firstHouse, 24, 20, 27, 9);
    Add(Town().constructionQueueHead, 60, 60, 30, 0, 100);
    Add(Town().constructionQueueHead, 60, 50, 30, 1, 100); // another merchant's
    K().RecountBuildings();

    // Both warehouses in the business chain count as 200 each, even the one still marked with work
    // 7, since being in that chain means it is finished; the mark is cleared to 0. Of the two in
    // the construction queue only the owner's own adds to the capacity under construction.
    EXPECT_EQ(K().storageCapacity, 50 + 2 * 200);
    EXPECT_EQ(K().capacityUnderConstruction, 200);
    EXPECT_EQ(K().buildingCount, 6);
    EXPECT_EQ(K().houseCount, 2);
    EXPECT_EQ(K().housePlaces[0], 160);
    EXPECT_EQ(K().housePlaces[1], 0);
    EXPECT_EQ(K().housePlaces[2], 280);
    // The houses were entered with owner 9. The recount corrects this to the kontor's owner, as
    // the chain and not the entry decides whom a house belongs to.
    for (uint16_t e = K().firstHouse; e < Town().buildingCount; e = Town().buildings[e].next)
        EXPECT_EQ(Town().buildings[e].owner, 0);
    for (uint16_t e = K().firstBusiness; e < Town().buildingCount; e = Town().buildings[e].next)
        if (Town().buildings[e].type == 30) {
            EXPECT_EQ(Town().buildings[e].work, 0);
        }
    // Neighbouring farms of a kind point at each other; a lone farm at none.
    EXPECT_EQ(Town().buildings[farmA].variant, farmB & 0x7F);
    EXPECT_EQ(Town().buildings[farmB].variant, farmA & 0x7F);
    EXPECT_EQ(Town().buildings[lone].variant, 255);

    ASSERT_NE(SlotOf(9), nullptr);
    EXPECT_EQ(SlotOf(9)->GetBuildingCount(), 2u);
    ASSERT_NE(SlotOf(11), nullptr);
    ASSERT_NE(SlotOf(20), nullptr);
    EXPECT_EQ(SlotOf(30), nullptr);
    // Slots are made from the highest type down, each at the head: the lowest type leads.
    EXPECT_EQ(g_World.productionSlots[K().productionHead].business, 9);

    // The sawmill is pulled down: its slot goes, the others stay where they are.
    const ProductionSlot* grain = SlotOf(9);
    // A pointer to the link itself lets the head and a later entry be unlinked in the same way.
    // The loop has no end check and relies on the type 11 entry being in the chain.
    uint16_t* link = &K().firstBusiness;
    while (Town().buildings[*link].type != 11)
        link = &Town().buildings[*link].next;
    *link = Town().buildings[*link].next;
    K().RecountBuildings();
    EXPECT_EQ(SlotOf(11), nullptr);
    // The slot must be the same object as before: a recount may remove slots of vanished
    // businesses but must not rebuild those that remain, or data kept in them would be lost.
    EXPECT_EQ(SlotOf(9), grain);
    EXPECT_EQ(K().buildingCount, 5);
}

TEST_F(KontorBuildingsTest, KontorUnderConstructionHasNoUsableStorage) {
    K().constructionDaysLeft = 10;
    Add(K().firstBusiness, 44, 40, 30);
    K().RecountBuildings();
    EXPECT_EQ(K().storageCapacity, 200);
    EXPECT_EQ(K().capacityUnderConstruction, 50);
}

TEST_F(KontorBuildingsTest, FindBuildingPrefersABusinessWithFreeGround) {
    g_World.tick = 0;
    Add(K().firstBusiness, 10, 10, 9); // no free ground beside it
    Add(K().firstBusiness, 20, 10, 9);
    SetCell(22, 14, 0x3F); // (+2, +4) of the farm at (20, 10)
    Add(K().firstHouse, 30, 30, 24);
    Add(K().firstHouse, 32, 30, 24);
    // n is how many matches to skip, type the building sought. For a business, skipping past the
    // best site still returns it; for houses, running out of matches returns false. The chain is
    // newest first, so house 0 is the one at (32, 30).
    struct Case {
        uint32_t n, type;
        bool found;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, 9, true, 20, 10},  // the one with free ground
        {1, 9, true, 20, 10},  // skipped, but still the best there is
        {0, 24, true, 32, 30}, // houses by their place in the chain
        {1, 24, true, 30, 30}, {2, 24, false, 0, 0}, {0, 11, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(K().FindBuilding(x, y, c.n, c.type), c.found) << c.n << " " << c.type;
        if (c.found) {
            EXPECT_EQ(x, c.x) << c.n << " " << c.type;
            EXPECT_EQ(y, c.y) << c.n << " " << c.type;
        }
    }
}

TEST_F(KontorBuildingsTest, FindBuildingFallsBackToTheTownGate) {
    Add(K().firstBusiness, 10, 10, 9);
    Add(Town().defencesHead, 30, 20, 54, 255);
    Add(Town().defencesHead, 40, 20, 55, 255);
    SetCell(41, 12, 0x30); // (+1, -8) of the gate
    int32_t x = 0, y = 0;
    ASSERT_TRUE(K().FindBuilding(x, y, 0, 9));
    // The result is the free cell beside the gate, (40 + 1, 20 - 8), and not the gate itself. When
    // that cell no longer qualifies, the search settles for the position of the farm.
    EXPECT_EQ(x, 41);
    EXPECT_EQ(y, 12);
    // Ground that does not fit the large footprints is no free field.
    SetCell(41, 12, 0x20);
    ASSERT_TRUE(K().FindBuilding(x, y, 0, 9));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
}

TEST_F(KontorBuildingsTest, BuildingValueAndTheKontorsShare) {
    const uint16_t fishery = Add(K().firstBusiness, 10, 10, 5);
    const uint16_t smith = Add(Town().townBuildingsHead, 12, 10, 3, 255);
    // Each good is cut to whole gold on its own before the sum, because rounding the total once
    // could differ by a coin from the value being checked.
    auto materials = [](int timber, int iron, int bricks) {
        return static_cast<int32_t>(static_cast<float>(timber * 2000) * GetBasePrice(GOOD_TIMBER)) +
               static_cast<int32_t>(static_cast<float>(iron * 200) * GetBasePrice(GOOD_IRON_GOODS)) +
               static_cast<int32_t>(static_cast<float>(bricks * 2000) * GetBasePrice(GOOD_BRICKS));
    };
    const int32_t hemp20 = static_cast<int32_t>(40000.0f * GetBasePrice(GOOD_HEMP));
    Town().whaling = 5;
    EXPECT_EQ(Town().GetBuildingValue(fishery), materials(5, 5, 40) + hemp20 + 5000);
    // Without whaling the house needs less money and hemp.
    Town().whaling = 0;
    EXPECT_EQ(Town().GetBuildingValue(fishery), materials(5, 5, 40) + 7400);
    EXPECT_EQ(Town().GetBuildingValue(smith), materials(20, 20, 50) + 4000);
    // buildingCount is the first index past the last entry, so an invalid building is worth 0.
    EXPECT_EQ(Town().GetBuildingValue(Town().buildingCount), 0);

    K().goods.stock[GOOD_BEER] = 1000;
    const int32_t beer = static_cast<int32_t>(1000.0f * GetBasePrice(GOOD_BEER));
    // Town 0 is not the home town (1): the kontor itself counts 23,201.
    EXPECT_EQ(K().GetCompanyValueShare(1), 23201 + Town().GetBuildingValue(fishery) + beer);
    EXPECT_EQ(K().GetCompanyValueShare(0), Town().GetBuildingValue(fishery) + beer);
}

TEST_F(KontorBuildingsTest, BuildersServeTheQueueInOrder) {
    Town().slots[BUSINESS_ROAD].workers = 12;
    const uint16_t a = Add(Town().constructionQueueHead, 10, 10, 9, 0, 50);
    const uint16_t b = Add(Town().constructionQueueHead, 12, 10, 9, 0, 50);
    const uint16_t c = Add(Town().constructionQueueHead, 14, 10, 9, 0, 50);
    const uint16_t d = Add(Town().constructionQueueHead, 16, 10, 9, 0, 50);
    // The queue runs d, c, b, a: d and c take five builders each, b works with the last two.
    EXPECT_EQ(Town().IsBuildingWorking(d), static_cast<int32_t>(g_World.GetTownUpdateDay(0, 10)));
    EXPECT_EQ(Town().IsBuildingWorking(b), static_cast<int32_t>(g_World.GetTownUpdateDay(0, 25)));
    // A negative result is the place among the waiting. With 12 builders only a waits, at -1; with
    // 10, b waits at -1 and a at -2. Finished work gives 0, and an entry outside the queue gives
    // 0x10000000.
    EXPECT_EQ(Town().IsBuildingWorking(a), -1);
    Town().slots[BUSINESS_ROAD].workers = 10;
    EXPECT_EQ(Town().IsBuildingWorking(b), -1);
    EXPECT_EQ(Town().IsBuildingWorking(a), -2);
    Town().buildings[c].work = 0;
    EXPECT_EQ(Town().IsBuildingWorking(c), 0);
    const uint16_t loose = Town().AllocBuildingEntry();
    Town().buildings[loose] = BuildingEntry{1, 1, 0, 9, 0xFFFF, 5, 255};
    EXPECT_EQ(Town().IsBuildingWorking(loose), 0x10000000);
}

TEST_F(KontorBuildingsTest, BuildingInfoForKontorAndTownBuildings) {
    Add(K().firstBusiness, 10, 10, 9);
    Add(K().firstBusiness, 20, 10, 9);
    const uint16_t queued = Add(Town().constructionQueueHead, 30, 10, 9, 0, 50);
    Add(Town().constructionQueueHead, 40, 10, 9, 1, 50); // another merchant's
    Add(Town().townBuildingsHead, 50, 10, 13, 255);
    Add(Town().townBuildingsHead, 52, 10, 13, 255);
    Add(Town().townBuildingsHead, 54, 10, 36, 255);
    Town().slots[BUSINESS_ROAD].workers = 10;
    // The recount creates the slot for the farms, so it must run before workers can be entered.
    // Type 9 is the only business here, which makes its slot the head.
    K().RecountBuildings();
    g_World.productionSlots[K().productionHead].workers = 17;

    BuildingInfo info;
    ASSERT_TRUE(Town().GetBuildingInfo(info, 20, 10));
    EXPECT_EQ(info.kind, 9);
    EXPECT_EQ(info.owner, 0);
    EXPECT_EQ(info.kindCount, 2);
    EXPECT_EQ(info.workers, 17);
    EXPECT_EQ(info.constructionState, 0);

    ASSERT_TRUE(Town().GetBuildingInfo(info, 30, 10));
    EXPECT_EQ(info.constructionState, Town().IsBuildingWorking(queued));

    ASSERT_TRUE(Town().GetBuildingInfo(info, 52, 10));
    EXPECT_EQ(info.kind, 13);
    EXPECT_EQ(info.owner, 255);
    EXPECT_EQ(info.kindCount, 2);
    ASSERT_TRUE(Town().GetBuildingInfo(info, 54, 10));
    EXPECT_EQ(info.kindCount, 0);

    // Another merchant's site in the queue is treated like empty ground: the call returns false
    // but still fills in kind 27 and owner 255.
    for (auto cell : {std::pair{40, 10}, std::pair{5, 5}}) {
        EXPECT_FALSE(Town().GetBuildingInfo(info, cell.first, cell.second));
        EXPECT_EQ(info.kind, 27);
        EXPECT_EQ(info.owner, 255);
    }
}

TEST_F(KontorBuildingsTest, MaterialComesFromTheOwnersShipsInTownFirst) {
    g_FleetManager.Reset(0, 0);
    uint16_t indices[3] = {};
    for (uint16_t& index : indices)
        ASSERT_NE(g_FleetManager.CreateShip(index, 0, SHIPKIND_IN_PORT), nullptr);
    const uint8_t towns[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        CShip& ship = g_FleetManager.ships[indices[i]];
        ship.owner = 0;
        ship.currentTown = towns[i];
        ship.state = 0;
        ship.cargo[GOOD_TIMBER] = 5000;
        // The owner's chain runs through the ship in town 1 as well, so the search must pass over
        // it and go on to the third ship instead of stopping.
        ship.nextOfOwner = i < 2 ? indices[i + 1] : 0xFFFF;
    }
    g_World.merchants[0].firstShip = indices[0];
    K().goods.stock[GOOD_TIMBER] = 4000;
    int32_t need = 7000;
    K().WithdrawMaterial(GOOD_TIMBER, need);
    EXPECT_EQ(need, 0);
    // 5000 from the first ship, 2000 from the third (its 3000 left stay one whole load), none
    // from the ship in the other town and none from the stock.
    EXPECT_EQ(g_FleetManager.ships[indices[0]].cargo[GOOD_TIMBER], 0);
    EXPECT_EQ(g_FleetManager.ships[indices[1]].cargo[GOOD_TIMBER], 5000);
    EXPECT_EQ(g_FleetManager.ships[indices[2]].cargo[GOOD_TIMBER], 2000);
    EXPECT_EQ(K().goods.stock[GOOD_TIMBER], 4000);
    // The fleet is global and this fixture has no TearDown, so the ships are removed here.
    g_FleetManager.Reset(0, 0);
}

TEST_F(KontorBuildingsTest, NavigationMarksShowTheLocalMerchantsKontorTowns) {
    ASSERT_NE(g_World.GetOrCreateKontor(1, 1, true), nullptr);
    // The array is filled with 7 and is longer than the two towns, so the zeros prove that entries
    // without a kontor, and those past the last town, are written too. Merchant 1's kontor in town
    // 1 must not show up for merchant 0.
    uint8_t marks[4] = {7, 7, 7, 7};
    g_Session.localMerchantIndex = 0;
    g_Session.MarkKontorTowns(marks, 4);
    EXPECT_EQ(marks[0], 1);
    EXPECT_EQ(marks[1], 0);
    EXPECT_EQ(marks[2], 0);
    ASSERT_NE(g_World.GetOrCreateKontor(0, 1, true), nullptr);
    g_Session.MarkKontorTowns(marks, 4);
    EXPECT_EQ(marks[1], 1);
    g_Session.localMerchantIndex = 0xFFFF;
    g_Session.MarkKontorTowns(marks, 4);
    EXPECT_EQ(marks[0], 0);
}
