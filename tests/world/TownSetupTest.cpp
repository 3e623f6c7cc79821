// Towns entering the world: the founding record, the set-up of a town at the start of a game
// and of a settlement founded during play.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "commands/ByteStream.h"
#include "events/EventQueue.h"
#include "fleet/PrinceRelations.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/TownSetup.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

// The tests begin on the first of January of this year. The staff numbers and the election dates
// expected below hold for this year.
constexpr uint16_t kYear = 1300;

// Follows towns into the world, either through AddTown with a founding record or by calling the
// set-up methods directly. Record builds the input, and EventsOfType and SaveTown read the outcome
// from the event queue and the saved form of a town. World, queue, fleet and map table are shared
// by the whole program, so they are reset before each test, and the date must be in place before a
// town is added.
class TownSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons(GetTickFromDate(1, 0, kYear));
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        ResetTownMapInfoTable();
        ResetSeaNavigation();
    }
    void TearDown() override {
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        // The river test marks an entry of this table, which would otherwise still be marked for
        // whatever runs next.
        ResetTownMapInfoTable();
    }

    // An initial value of 1 stands for a town present at the start of the game, 0 for a settlement
    // founded during play. The default masks leave every business unset.
    static TownFoundingRecord Record(uint8_t index, uint8_t initial, uint32_t flags = 0x20,
                                     uint32_t businesses = 0, uint32_t secondary = 0) {
        TownFoundingRecord r;
        r.flags = flags;
        r.businesses = businesses;
        r.secondary = secondary;
        // The letter is kept apart from the index, so mixing up the two shows: town 0 has letter
        // 3.
        r.letter = static_cast<uint8_t>(index + 3);
        r.region = static_cast<uint8_t>(index % 20);
        r.index = index;
        r.initial = initial;
        return r;
    }

    // Follows the queue from its head through the next links until no event is found. The pointers
    // lead to the queue's own entries, not to copies.
    static std::vector<const ScheduledEvent*> EventsOfType(uint16_t type) {
        std::vector<const ScheduledEvent*> out;
        uint16_t s = g_EventQueue.GetHead();
        // Slots are 16-bit numbers, so a sound chain can't be longer than this; the limit ends the
        // walk if the links form a ring.
        for (uint32_t steps = 0; steps < 0x10000; ++steps) {
            const ScheduledEvent* e = g_EventQueue.GetEvent(s);
            if (!e) break;
            if (e->type == type) out.push_back(e);
            s = e->next;
        }
        return out;
    }

    // The saved bytes allow a whole town to be compared at once, including fields that no test
    // names.
    static std::vector<uint8_t> SaveTown(const CTown& t) {
        ByteWriter out;
        t.Save(out);
        return out.Data();
    }
};

TEST_F(TownSetupTest, ShipyardFollowsTheYear) {
    struct Case {
        uint32_t year;
        uint32_t experience;
        int8_t levels[4];
    };
    // Thresholds in units of 2800: {0,100,300,1050} {0,100,600,900} {0,200,400,800} {300,500,600,1200}.
    const Case cases[] = {
        {1340, 0, {0, 0, 0, -1}},      {1350, 0, {0, 0, 0, -1}},      {1360, 280000, {1, 1, 0, -1}},
        {1390, 1120000, {2, 1, 2, 0}}, {1400, 1400000, {2, 1, 2, 1}}, {1450, 1400000, {2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        CTown t;
        // Leftover values, so that the checks below can tell a reset from fields that were never
        // touched.
        t.sizeBonus[2] = 9;
        t.constructionChain = 3;
        t.SetUpShipyard(c.year);
        EXPECT_EQ(t.experience, c.experience) << c.year;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(t.buildLevel[k], c.levels[k]) << c.year << " type " << k;
            EXPECT_EQ(t.sizeBonus[k], 0);
        }
        // 0xFFFF is the mark of an empty chain; 0 would be a valid slot number.
        EXPECT_EQ(t.constructionChain, 0xFFFF);
        EXPECT_EQ(t.repairChain, 0xFFFF);
    }
}

TEST_F(TownSetupTest, BaseValuesWhalingAndOrdersFromTheMasks) {
    struct Case {
        uint32_t businesses;
        uint32_t secondary;
        int32_t whaling;
        uint16_t fishery;
        uint16_t brewery; // business 6 = bit 2
        uint16_t sawmill; // business 11 = bit 7
        bool extraFlag;
        size_t orders;
    };
    // Bit n stands for business n + 4. The first mask gives the full base of 1024, the second
    // three quarters of it, 768. Whaling holds the fishery at 768, even if the fishery's own bit
    // asks for the full value, and gives it that much if the bit is missing.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, false, 0},
        {1u << 2, 1u << 7, 0, 0, 1024, 768, false, 0},
        {(1u << 2) | (1u << 1), 1u << 2, 0, 1024, 1024, 0, false, 0}, // full wins over three quarters
        {FOUNDING_WHALING | (1u << 1), 0, 1024, 768, 0, 0, false, 0},
        {0, FOUNDING_WHALING, 768, 768, 0, 0, false, 0},
        {FOUNDING_ORDER_HUNTING | FOUNDING_ORDER_VINEYARD | FOUNDING_ORDER_SALTWORKS | FOUNDING_EXTRA_FLAG, 0,
         0, 0, 0, 0, true, 3},
    };
    // Orders need six towns or more to have a share of the world.
    ASSERT_TRUE(g_World.CreateTowns(8));
    for (const Case& c : cases) {
        CTown& t = g_World.towns[7];
        // One town serves all the cases, so orders and flags from the case before have to go
        // first.
        t.orders.clear();
        t.flags = 0;
        t.SetUpTown(false, c.businesses, c.secondary);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(t.slots[i].baseValue, 1024);
        EXPECT_EQ(t.whaling, c.whaling);
        EXPECT_EQ(t.slots[BUSINESS_FISHERY].baseValue, c.fishery);
        EXPECT_EQ(t.slots[BUSINESS_BREWERY].baseValue, c.brewery);
        EXPECT_EQ(t.slots[BUSINESS_SAWMILL].baseValue, c.sawmill);
        EXPECT_EQ((t.flags & TOWN_FOUNDING_EXTRA) != 0, c.extraFlag);
        ASSERT_EQ(t.orders.size(), c.orders);
        if (c.orders == 3) {
            // Pushed at the head: the last one added comes first.
            EXPECT_EQ(t.orders[0].business, BUSINESS_SALTWORKS);
            EXPECT_EQ(t.orders[1].business, BUSINESS_VINEYARD);
            EXPECT_EQ(t.orders[2].business, BUSINESS_HUNTING_LODGE);
        }
        // Settlement rates: base x factor / 1024; the fishery with whaling keeps its base.
        for (uint32_t i = 4; i < kTownBusinessCount; ++i) {
            // Multiplied before dividing, in whole numbers, so the remainder is dropped once at
            // the end.
            uint32_t expected = uint32_t(t.slots[i].baseValue) * g_BusinessRateFactor[i] / 1024;
            if (i == BUSINESS_FISHERY && c.whaling != 0) expected = t.slots[i].baseValue;
            EXPECT_EQ(t.slots[i].rate, expected) << "business " << i;
        }
        EXPECT_EQ(t.guardLimit, 10);
        EXPECT_EQ(t.tradeTax, 40);
    }
}

TEST_F(TownSetupTest, TownAtGameStartHoldsItsFirstThresholdAndWeapons) {
    // Bits 2, 7 and 14 are businesses 6, 11 and 18, and bit 9 of the second mask is business 13.
    // Together with the weaponsmith, which runs without a bit, they make up the running list
    // below.
    const uint32_t businesses = (1u << 2) | (1u << 7) | (1u << 14);
    const uint32_t secondary = 1u << 9;
    ASSERT_TRUE(g_World.AddTown(Record(0, 1, 0x20 | TOWN_HANSEATIC, businesses, secondary)));
    const CTown& t = g_World.towns[0];

    for (int g = 0; g < 20; ++g) {
        EXPECT_EQ(t.goods.stock[g], t.thresholds[g][0]) << "good " << g;
        EXPECT_EQ(t.stockBeforeTrade[g], t.thresholds[g][0]);
        EXPECT_EQ(t.averageTrade[g], 0);
    }
    EXPECT_EQ(t.goods.stock[GOOD_SWORD], 300);
    EXPECT_EQ(t.goods.stock[GOOD_BOW], 200);
    EXPECT_EQ(t.goods.stock[GOOD_CROSSBOW], 0);
    EXPECT_EQ(t.goods.stock[GOOD_CARBINE], 0);
    // A day of plenty gives the thresholds: the first one is more than the reset's 1.
    EXPECT_GT(t.thresholds[GOOD_GRAIN][0], 1);

    // Staff: the guard, the dock and the road fixed; the running businesses share 250 at 1300.
    EXPECT_EQ(t.slots[BUSINESS_ARMOURY].workers, 10);
    EXPECT_EQ(t.slots[BUSINESS_REPAIR_DOCK].workers, 10);
    EXPECT_EQ(t.slots[BUSINESS_ROAD].workers, 5);
    const uint32_t running[] = {BUSINESS_WEAPONSMITH, 6, 11, 18, 13};
    uint32_t s = 0;
    for (uint32_t b : running)
        s += WorkersPerBuilding[b];
    // Scales the workers per building so that they add up to 250. Adding 0.9999 below rounds each
    // share up, so the true total can lie a few above 250.
    const float c = 250.0f / static_cast<float>(s);
    // Starts with the fixed staff: 10 + 10 + 5.
    int32_t workers = 25;
    for (uint32_t b : running) {
        const uint16_t expected =
            static_cast<uint16_t>(static_cast<float>(WorkersPerBuilding[b]) * c + 0.9999f);
        EXPECT_EQ(t.slots[b].workers, expected) << "business " << b;
        workers += expected;
    }
    // Its bit is in neither mask, so it gets no workers.
    EXPECT_EQ(t.slots[BUSINESS_HUNTING_LODGE].workers, 0);
    // Four inhabitants for each worker. The poor take what the divisions leave over, and the
    // beggars come on top. With 276 workers, w would be 1104: 110 rich, 330 wealthy, 664 poor and
    // 64 beggars, 1168 in all.
    const int32_t w = 4 * workers;
    EXPECT_EQ(t.classes[CLASS_RICH], w / 10);
    EXPECT_EQ(t.classes[CLASS_WEALTHY], 3 * (w / 10));
    EXPECT_EQ(t.classes[CLASS_POOR], w - 4 * (w / 10));
    EXPECT_EQ(t.classes[CLASS_BEGGARS], w / 17);
    EXPECT_EQ(t.population, w + w / 17);
    EXPECT_EQ(t.guardUnits[0], 1);
    EXPECT_EQ(t.guardUnits[1], 1);

    EXPECT_TRUE(t.buildingFlags & TB_MARKET_OPEN);
    EXPECT_TRUE(t.buildingFlags & TB_WALL_STAGE_DONE);
    EXPECT_EQ(g_World.townLetters[0], 3);
    EXPECT_EQ(g_World.townRegions[0], 0);
    // A town present from the start gets no such event; the settlement in the next test does.
    EXPECT_TRUE(EventsOfType(EREIGNIS_DARLEHENGEBERCONTROL).empty());
}

TEST_F(TownSetupTest, SettlementStartsSmallAndKeepsTheOtherTowns) {
    // Town 1 is added before town 0, so a town's place has to follow from its index and not from
    // the order of adding.
    ASSERT_TRUE(g_World.AddTown(Record(1, 1, 0x20, 1u << 3)));
    ASSERT_TRUE(g_World.AddTown(Record(0, 1, 0x20, 1u << 5)));
    ASSERT_EQ(g_World.townCount, 2u);
    // The table is flat with one row per town, two wide at this point. A third town changes the
    // layout, and the distance must still be found for the same pair afterwards.
    g_World.distances[0 * 2 + 1] = g_World.distances[1 * 2 + 0] = 17;
    // Unusual values, so that a town or prince set up afresh by the third founding would be
    // noticed.
    g_World.towns[1].treasury = 4321;
    g_World.princeRelations[1].goodwill = 1234;
    const std::vector<uint8_t> town0 = SaveTown(g_World.towns[0]);
    const std::vector<uint8_t> town1 = SaveTown(g_World.towns[1]);
    // Time moves on so that the opening event can be seen to count from the founding and not from
    // the start of the game.
    g_World.tick += 1000;

    ASSERT_TRUE(g_World.AddTown(Record(2, 0)));
    ASSERT_EQ(g_World.townCount, 3u);
    EXPECT_EQ(SaveTown(g_World.towns[0]), town0);
    EXPECT_EQ(SaveTown(g_World.towns[1]), town1);
    EXPECT_EQ(g_World.towns[1].index, 1);
    EXPECT_EQ(g_World.princeRelations[1].goodwill, 1234);
    EXPECT_EQ(g_World.princeRelations[2].town, 2);
    EXPECT_EQ(g_World.GetTownDistance(0, 1), 17);
    EXPECT_EQ(g_World.GetTownDistance(1, 0), 17);
    EXPECT_EQ(g_World.GetTownDistance(2, 2), 0);

    const CTown& s = g_World.towns[2];
    EXPECT_EQ(s.index, 2);
    // The sum of the four classes below: 4 + 8 + 16 + 10.
    EXPECT_EQ(s.population, 38);
    EXPECT_EQ(s.classes[CLASS_RICH], 4);
    EXPECT_EQ(s.classes[CLASS_WEALTHY], 8);
    EXPECT_EQ(s.classes[CLASS_POOR], 16);
    EXPECT_EQ(s.classes[CLASS_BEGGARS], 10);
    for (int g = 0; g < kGoodCount; ++g)
        EXPECT_EQ(s.goods.stock[g], 0);
    EXPECT_FALSE(s.buildingFlags & TB_MARKET_OPEN);
    EXPECT_EQ(s.slots[BUSINESS_ROAD].workers, 5);
    EXPECT_EQ(s.slots[BUSINESS_WEAPONSMITH].workers, 2);
    EXPECT_EQ(s.slots[BUSINESS_ARMOURY].workers, 0);
    EXPECT_EQ(s.experience, 0u); // a settlement's yard starts as in year 0
    // Two captains wait in the tavern.
    ASSERT_NE(g_FleetManager.GetPerson(s.captainHead), nullptr);
    EXPECT_NE(g_FleetManager.GetPerson(g_FleetManager.GetPerson(s.captainHead)->next), nullptr);

    const auto opening = EventsOfType(EREIGNIS_DARLEHENGEBERCONTROL);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0]->due, g_World.tick + 46080);
    // The event carries the new town's index at offset 12 and the tick of its founding at offset
    // 20.
    EXPECT_EQ(opening[0]->U32(12), 2u);
    EXPECT_EQ(opening[0]->U32(20), g_World.tick);
}

TEST_F(TownSetupTest, HanseaticTownsGetSpreadOutElections) {
    // Both draw 0: town 0 wants day 3, town 1 day 6, which is within 4 days, so it moves to 15.
    ASSERT_TRUE(g_World.AddTown(Record(0, 1, 0x20 | TOWN_HANSEATIC)));
    ASSERT_TRUE(g_World.AddTown(Record(1, 1, 0x20 | TOWN_HANSEATIC)));
    ASSERT_TRUE(g_World.AddTown(Record(2, 1, 0x20))); // not Hanseatic: no election
    const auto elections = EventsOfType(EREIGNIS_BM_WAHL);
    ASSERT_EQ(elections.size(), 2u);
    const uint32_t yearStart = kYear * TICKS_PER_YEAR;
    // The queue need not hold the towns in their own order: town 0 votes a year later than its
    // early day suggests, after town 1. The town is therefore read from the event.
    for (const ScheduledEvent* e : elections) {
        const uint8_t town = e->U8(14);
        ASSERT_LT(town, 2);
        const uint32_t day = town == 0 ? 3 : 15;
        EXPECT_EQ(e->U16(8), day);
        // Day 3 is less than ten days ahead of the first of January: it waits a year.
        const uint32_t due = yearStart + day * TICKS_PER_DAY + (day < 10 ? TICKS_PER_YEAR : 0);
        EXPECT_EQ(e->due, due) << "town " << int(town);
        // The event also stores day and month, and both must agree with the tick at which it falls
        // due.
        const GameDate date = GetDateFromTick(due);
        EXPECT_EQ(e->U8(15), date.day);
        EXPECT_EQ(e->U8(16), date.month);
    }
}

TEST_F(TownSetupTest, RiverTownsAndRefusedRecords) {
    // Entry 3 belongs to the letter of record 0. It has to be marked before the town is added,
    // since the river flag is taken over at that moment.
    townMapInfoTable[3].onRiver = 1;
    ASSERT_TRUE(g_World.AddTown(Record(0, 1)));
    EXPECT_TRUE(g_World.towns[0].flags & TOWN_RIVER);

    TownFoundingRecord badIndex = Record(0, 1);
    badIndex.index = MAX_TOWNS;
    TownFoundingRecord badLetter = Record(1, 1);
    badLetter.letter = TOWN_SLOTS;
    // Each record breaks one limit by the smallest step and is otherwise valid. Refusal must leave
    // the number of towns as it was.
    for (const TownFoundingRecord& r : {badIndex, badLetter}) {
        EXPECT_FALSE(g_World.AddTown(r));
        EXPECT_EQ(g_World.townCount, 1u);
    }
}

} // namespace
