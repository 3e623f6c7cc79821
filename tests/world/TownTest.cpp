/*
 * Fills towns with distinctive figures, writes them with Save, reads them back with Load and
 * compares, so the byte layout of the save is pinned down field by field. Two towns count as equal
 * when SaveTown gives the same bytes for both. Blocks in older layouts are made by cutting or
 * splicing the current bytes, or by writing them out by hand, and are then loaded under their own
 * version number. Other tests cover cut-off input, an oversized order count, smithy figures and
 * the values a new town starts with. The fixture resets the world for each test because loading a
 * town also writes into g_World.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/ByteStream.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

// Tests of older layouts pass a literal version such as 133, 107 or 88 to the loader instead.
constexpr uint32_t kVersion = SAVE_VERSION;

// Comparing two towns through these bytes covers exactly what Save writes; a field that Save
// leaves out cannot make a comparison fail.
std::vector<uint8_t> SaveTown(const CTown& town) {
    ByteWriter out;
    town.Save(out);
    return out.Data();
}

// The figures differ from field to field and from good to good, so a value read back into the
// wrong place changes the second save. Several are negative, to show that signs survive the trip.
CTown MakeBusyTown() {
    CTown t;
    t.index = 3;
    t.letter = 17;
    t.region = 9;
    for (int g = 0; g < kGoodCount; ++g) {
        // Good 0 gets -3 and good 1 gets 997, so the table holds both signs.
        t.goods.stock[g] = 1000 * g - 3;
        t.goods.demand[g] = g;
        t.goods.produced[g] = 2 * g;
        // Good g fills column g % 8 only, for example good 9 column 1, so a swap of rows and
        // columns would show.
        t.goods.history[g][g % 8] = static_cast<uint16_t>(100 + g);
        t.consumedToday[g] = 7 * g;
        t.incomingAll[g] = -g;
        t.averageTrade[g] = 3 * g;
    }
    t.goods.shipWeapons[2] = 2999;
    t.goods.handWeapons = 44;
    t.flags = TOWN_HANSEATIC | TOWN_WINTER;
    t.classes[CLASS_POOR] = 1000;
    t.classes[CLASS_BEGGARS] = 30;
    t.population = 1030;
    t.satisfaction[2] = -12;
    t.buildingFlags = TB_MARKET_OPEN | TB_TOWN_HALL;
    t.treasury = 123456;
    t.thisMonth[10] = -5;
    t.lastMonth[3] = 77;
    t.taxRate = 0x00012300 | 12;
    t.lordMayor = 254;
    t.councilFirstNames[2] = 33;
    t.skill = 1.5f;
    t.buildLevel[1] = -1;
    t.captainHead = 12;
    t.unrest = 4;
    for (uint32_t i = 0; i < kTownBusinessCount; ++i) {
        t.slots[i].town = 3;
        t.slots[i].baseValue = static_cast<uint16_t>(100 + i);
        t.slots[i].workers = static_cast<uint16_t>(i);
        t.slots[i].leaveFraction = 0.25f;
    }
    t.hiredShip = 0xFFFF;
    t.guardUnits[1] = 2;
    t.formedGuardUnits[3] = 1;
    t.beggarDeltas[4] = -7;
    t.frostLevel = 5;
    t.iceState = 1;
    t.iceTicks = 99;
    t.eventMarks = 1;
    t.bankOffers[1] = {3, 4, 5, 6, 7000};
    t.loanRequests[2] = {1, 2, 3, 4, 500};
    t.church.poorFund = 900;
    // The orders are pushed at the head, so the list reads 12, 9, 6 afterwards. Three different
    // businesses make its order visible.
    for (uint8_t b : {6, 9, 12}) {
        ProductionOrder o;
        o.Init();
        o.Set(b * 10u, 3, b);
        o.worldUse = b * 1000;
        t.PushProductionOrder(o);
    }
    const uint16_t e = t.AllocBuildingEntry();
    // The fields are x, y, owner, type, next, work and variant. The entry takes the old head as
    // its next before the head moves to it; the other way round the entry would link to itself.
    t.buildings[e] = {4, 5, 255, 35, t.townBuildingsHead, 0, 0};
    t.townBuildingsHead = e;
    t.buildingFlags |= TB_MARKET_HALL;
    // A monument already stands, so loading adds none.
    const uint16_t m = t.AllocBuildingEntry();
    t.buildings[m] = {6, 6, 255, 45, t.townBuildingsHead, 0, 0};
    t.townBuildingsHead = m;
    t.plotMap.width = 4;
    t.plotMap.height = 2;
    // Eight cells for the 4 x 2 map set just above; the count has to match width times height.
    t.plotMap.cells = {0x80, 0x81, 0x20, 11, 0x83, 0x84, 0, 1};
    t.plotMap.marketSquare = {1, 1};
    // Thresholds as the loader derives them from the loaded figures.
    t.ComputeThresholds(true);
    return t;
}

class TownTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorldSingletons(1300u * 93440u); }
};

// Covers the whole round trip: the size announced by GetSaveSize, the reader used up to the last
// byte, and equal bytes on a second save.
TEST_F(TownTest, SaveLoadSaveIsIdentical) {
    const CTown town = MakeBusyTown();
    const std::vector<uint8_t> first = SaveTown(town);
    EXPECT_EQ(first.size(), town.GetSaveSize());
    CTown loaded;
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.Load(in, kVersion));
    EXPECT_EQ(in.Remaining(), 0u);
    // The order list comes back reversed, so a second save differs only there: reverse it again.
    ASSERT_EQ(loaded.orders.size(), 3u);
    EXPECT_EQ(loaded.orders[0].business, town.orders[2].business);
    EXPECT_EQ(loaded.orders[2].business, town.orders[0].business);
    // The saved list 12, 9, 6 comes back as 6, 9, 12. Swapping the two ends is a full reversal for
    // three orders, since the middle one keeps its place.
    std::swap(loaded.orders[0], loaded.orders[2]);
    EXPECT_EQ(SaveTown(loaded), first);
    // Loading also enters the town's letter and region into the world's tables, at the town's own
    // index 3.
    EXPECT_EQ(g_World.townLetters[3], 17);
    EXPECT_EQ(g_World.townRegions[3], 9);
}

// The reversal belongs to the format: one round of save and load turns the list around and a
// second round restores it. Code that relies on the order of the list must allow for this.
TEST_F(TownTest, OrdersReverseOnEveryLoad) {
    CTown town;
    for (uint8_t b : {4, 5, 6}) { // pushed at the head: the list reads 6, 5, 4
        ProductionOrder o;
        o.Init();
        o.Set(10, 0, b);
        town.PushProductionOrder(o);
    }
    const std::vector<uint8_t> bytes = SaveTown(town);
    CTown loaded;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in, kVersion));
    ASSERT_EQ(loaded.orders.size(), 3u);
    EXPECT_EQ(loaded.orders[0].business, 4);
    EXPECT_EQ(loaded.orders[1].business, 5);
    EXPECT_EQ(loaded.orders[2].business, 6);
}

// The buildings block is the only part of the head whose size is asked for; the rest is fixed at 6
// + 1748 + 20 + 26 + 136 + 336 = 2272 bytes. The 97 bytes hold for an empty order list only, as
// each order adds a record.
TEST_F(TownTest, TailWithoutOrdersIs97Bytes) {
    CTown town;
    const std::vector<uint8_t> bytes = SaveTown(town);
    // Everything before the tail: six markers, the blocks and the slots.
    const size_t head = 6 + 1748 + 20 + town.GetBuildingsSaveSize() + 26 + 136 + 21 * 16;
    // 85 bytes, then the three tavern accusation stamps.
    EXPECT_EQ(bytes.size() - head, 97u);
    EXPECT_EQ(bytes.size(), town.GetSaveSize());
}

// The stamps are the last 12 bytes of the save, three words of 4 bytes, and come after the orders.
// That is why cutting 12 bytes off the end gives a valid save for version 133 even with three
// orders in the town.
TEST_F(TownTest, TavernAccusationStampsTravelWithTheSave) {
    CTown town = MakeBusyTown();
    town.tavernAccusationStamps[0] = 0x01020304;
    town.tavernAccusationStamps[2] = 77;
    const std::vector<uint8_t> bytes = SaveTown(town);
    CTown loaded;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in, kVersion));
    EXPECT_EQ(loaded.tavernAccusationStamps[0], 0x01020304u);
    EXPECT_EQ(loaded.tavernAccusationStamps[1], 0u);
    EXPECT_EQ(loaded.tavernAccusationStamps[2], 77u);
    // A save of the version before has no stamps: they load as zeros.
    const std::vector<uint8_t> old(bytes.begin(), bytes.end() - 12);
    CTown fromOld;
    // A value set beforehand shows that loading the older save clears the stamp rather than
    // leaving it alone.
    fromOld.tavernAccusationStamps[2] = 5;
    ByteReader oldIn(old.data(), old.size());
    ASSERT_TRUE(fromOld.Load(oldIn, 133));
    EXPECT_EQ(oldIn.Remaining(), 0u);
    for (uint32_t stamp : fromOld.tavernAccusationStamps)
        EXPECT_EQ(stamp, 0u);
}

// Load must be all or nothing: when it returns false, the town still saves to the same bytes as
// before.
TEST_F(TownTest, TruncatedInputFailsAndChangesNothing) {
    const CTown town = MakeBusyTown();
    const std::vector<uint8_t> bytes = SaveTown(town);
    CTown target;
    // Both values differ from those in the busy town, so a partly applied load would show in the
    // comparison.
    target.treasury = 42;
    target.index = 7;
    const std::vector<uint8_t> before = SaveTown(target);
    // The cuts run from no input at all to a save that lacks only the last byte of the last stamp.
    // In that last case nearly everything has been read before the failure, and still nothing may
    // reach the target.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{700}, size_t{1749}, bytes.size() / 2, bytes.size() - 1}) {
        ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(target.Load(in, kVersion)) << cut;
        EXPECT_EQ(SaveTown(target), before) << cut;
    }
}

// The two bytes in front of the 12 stamp bytes become 0xFFFF, that is 65535 orders. At 16 bytes
// each they would need 1048560 bytes where 12 are left, so Load has to return false and leave the
// order list empty.
TEST_F(TownTest, HugeStoredCountsFailCleanly) {
    CTown town;
    std::vector<uint8_t> bytes = SaveTown(town);
    // The order count is the last word of an order-less town before the accusation stamps.
    bytes[bytes.size() - 14] = 0xFF;
    bytes[bytes.size() - 13] = 0xFF;
    CTown target;
    ByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(target.Load(in, kVersion));
    EXPECT_TRUE(target.orders.empty());
}

// The block grew over time: 688 bytes at version 90, 700 at 95 and 704 at 100. Load must read
// exactly the size that goes with the version, or every block after it would start at the wrong
// byte.
TEST_F(TownTest, GoodsBlockOlderVersions) {
    GoodsBlock g;
    g.Clear();
    for (int i = 0; i < kGoodCount; ++i)
        g.stock[i] = i + 1;
    g.shipWeapons[0] = 5;
    g.handWeapons = 9;
    ByteWriter out;
    g.Save(out);
    EXPECT_EQ(out.Size(), 704u);

    const struct {
        uint32_t version;
        size_t size;
    } cases[] = {{90, 688}, {95, 700}, {100, 704}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.size, 0);
        ByteWriter w;
        // The 73 words are one shortage figure and three tables of 24 goods. Word i holds i + 1,
        // so shortage is 1 and stock[0] is 2.
        for (int i = 0; i < 73; ++i)
            w.Put(static_cast<int32_t>(i + 1)); // shortage, stock, demand, produced
        // Fills the block up to the size of the version under test, whatever the words above have
        // used.
        w.PutZeros(c.size - w.Size());
        GoodsBlock loaded;
        loaded.Clear();
        ByteReader in(w.Data().data(), w.Size());
        ASSERT_TRUE(loaded.Load(in, c.version)) << c.version;
        EXPECT_EQ(in.Remaining(), 0u) << c.version;
        EXPECT_EQ(loaded.stock[0], 2);
        if (c.version < 100) {
            EXPECT_EQ(loaded.handWeapons, 0);
        }
        if (c.version < 91) {
            EXPECT_EQ(loaded.shipWeapons[0], 0);
        }
    }
}

// The current tail keeps its first 36 bytes and everything from byte 47 on; the 11 bytes between
// are replaced by the 4 that version 107 had. The result is 36 + 4 + 38 = 78 bytes.
TEST_F(TownTest, OlderTailLeavesIceAndMarksZero) {
    CTown town;
    town.iceTicks = 1234;
    town.frostLevel = 5;
    town.eventMarks = 1;
    ByteWriter out;
    town.SaveTail(out);
    // Without the accusation stamps that later versions append.
    const std::vector<uint8_t> bytes(out.Data().begin(), out.Data().end() - 12);
    ASSERT_EQ(bytes.size(), 85u);
    // The tail of version 107: no frost, ice states and marks, but the 4 bytes of iceTicks.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 36);
    // 0x04D2 is 1234, low byte first. The loader must step over these bytes without keeping the
    // value, so iceTicks ends as 0.
    old.insert(old.end(), {0xD2, 0x04, 0, 0});              // iceTicks, dropped
    old.insert(old.end(), bytes.begin() + 47, bytes.end()); // offers, requests, count
    CTown loaded;
    ByteReader in(old.data(), old.size());
    ASSERT_TRUE(loaded.LoadTail(in, 107));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.iceTicks, 0);
    EXPECT_EQ(loaded.frostLevel, 0);
    EXPECT_EQ(loaded.eventMarks, 0);
}

// A record is 16 bytes. Both efficiency figures are stored high byte first: 1024 is 0x0400 and
// gives 04 00 at bytes 8 and 9, and 0x0102 gives 01 02 at bytes 10 and 11.
TEST_F(TownTest, ProductionOrderFormats) {
    ProductionOrder o;
    o.Init();
    o.Set(2000, 4, 13);
    EXPECT_EQ(o.maxEfficiency, 1024);
    o.delivered = 0x01020304;
    o.worldUse = 77;
    o.efficiency = 0x0102;
    ByteWriter out;
    o.Save(out);
    ASSERT_EQ(out.Size(), 16u);
    EXPECT_EQ(out.Data()[8], 0x04); // maxEfficiency high byte first
    EXPECT_EQ(out.Data()[9], 0x00);
    EXPECT_EQ(out.Data()[10], 0x01);
    EXPECT_EQ(out.Data()[11], 0x02);

    // Version 127: 12 bytes, no worldUse.
    std::vector<uint8_t> old(out.Data().begin(), out.Data().begin() + 4);
    // Bytes 4 to 7 hold worldUse and are left out, which gives 4 + 8 = 12 bytes.
    old.insert(old.end(), out.Data().begin() + 8, out.Data().end());
    ProductionOrder loaded;
    ByteReader in(old.data(), old.size());
    ASSERT_TRUE(loaded.Load(in, 127));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.worldUse, 0);
    EXPECT_EQ(loaded.efficiency, 0x0102);
    EXPECT_EQ(loaded.town, 4);
}

// Ship weapons are stored in finer units than the smithy counts, and a remainder is dropped: 2999
// gives 1. Hand weapons are counted as they are, and an index far past the table, such as 200,
// falls back to them.
TEST_F(TownTest, SmithyStockAndPrices) {
    CTown town;
    town.goods.shipWeapons[2] = 2999;
    town.goods.handWeapons = 17;
    EXPECT_EQ(town.GetSmithyStock(2), 1);
    EXPECT_EQ(town.GetSmithyStock(6), 17);
    EXPECT_EQ(town.GetSmithyStock(200), 17);
    EXPECT_EQ(town.GetSmithyPrice(9), 100);
    town.index = 2;
    g_World.dayOfYear = 1;
    // For town 2 on day 1 this is 2282 + 9 = 2291, so the index and the day are set before the
    // call.
    EXPECT_EQ(town.GetSmithyPrice(5), 163 * 14 + 3 * 3);
}

// In a new town 0xFFFF ends a chain or stands for no entry, so these fields must not start at 0,
// which is a valid index. The defence strength starts at 1 because it multiplies the cap on wall
// contributions.
TEST_F(TownTest, ConstructionDefaults) {
    CTown town;
    EXPECT_EQ(town.auctionEvent, 0xFFFF);
    EXPECT_EQ(town.hiredShip, 0xFFFF);
    EXPECT_EQ(town.councilByte, 255);
    EXPECT_EQ(town.lordMayor, 255);
    EXPECT_EQ(town.kontorChainHead, 0xFFFF);
    EXPECT_EQ(town.defenceStrength, 1);
    EXPECT_EQ(town.church.daysSinceLevel, 255);
    EXPECT_EQ(town.traveller, 255);
    for (uint32_t i = 0; i < kTownBusinessCount; ++i) {
        EXPECT_EQ(town.slots[i].business, i);
        EXPECT_EQ(town.slots[i].town, 0);
    }
}

// Loading an old buildings block changes it in two ways: type 50 becomes 55 while 251 stays, and a
// monument of type 45 is put on the market square and linked as head of the town buildings.
TEST_F(TownTest, OldBuildingTypesAreRenumberedAndMonumentAdded) {
    CTown town;
    town.buildingFlags = TB_MARKET_HALL;
    const uint16_t e = town.AllocBuildingEntry();
    town.buildings[e] = {1, 1, 255, 50, 0xFFFF, 0, 0};
    const uint16_t f = town.AllocBuildingEntry();
    town.buildings[f] = {1, 1, 255, 251, 0xFFFF, 0, 0};
    town.plotMap.marketSquare = {7, 8};
    // Write the buildings block as version 88 reads it: two-byte flags, no chapel and hospital
    // counts of their own, no weaponsmith bytes, no house capacity; then the older plot map.
    ByteWriter out;
    out.Put(town.buildingCount);
    out.Put(town.freeBuildingHead);
    // All five chain heads are written as empty, so neither building is linked anywhere. The
    // renumbering must therefore go through the pool itself and not along the chains.
    for (int i = 0; i < 5; ++i)
        out.Put(static_cast<uint16_t>(0xFFFF));
    out.Put(static_cast<int8_t>(0));
    out.Put(static_cast<uint8_t>(2)); // chapelsBuilt
    out.Put(static_cast<uint16_t>(TB_MARKET_HALL));
    out.Put(static_cast<uint16_t>(0xFFFF));
    out.Put(static_cast<uint8_t>(1)); // hospitalsBuilt
    out.PutZeros(3 + 10 + 6);
    town.church.Save(out);
    // The pool is written whole and in index order, so e and f are still valid indices in the
    // loaded town.
    for (const BuildingEntry& b : town.buildings) {
        out.Put(b.x);
        out.Put(b.y);
        out.Put(b.owner);
        out.Put(b.type);
        out.Put(b.next);
        out.Put(b.work);
        out.Put(b.variant);
    }
    out.PutZeros(8 + 32 + 12 + 16); // size, stages, markers, stalls, old sites, eight decor pairs
    // The market square, where the loader is expected to put the monument.
    out.Put(static_cast<uint8_t>(7));
    out.Put(static_cast<uint8_t>(8));
    out.PutZeros(6);
    CTown loaded;
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(loaded.LoadBuildings(in, 88));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.buildings[e].type, 55);
    EXPECT_EQ(loaded.buildings[f].type, 251);
    EXPECT_EQ(loaded.chapelCount, 2);
    EXPECT_EQ(loaded.hospitalCount, 1);
    // An empty chain would have 0xFFFF here, so the check has to come before the head is used as
    // an index.
    ASSERT_LT(loaded.townBuildingsHead, loaded.buildingCount);
    const BuildingEntry& monument = loaded.buildings[loaded.townBuildingsHead];
    EXPECT_EQ(monument.type, 45);
    EXPECT_EQ(monument.x, 7);
    EXPECT_EQ(monument.y, 8);
}

} // namespace
