/*
 * Game commands are executed against a small world of 6 towns and 3 merchants, and their effect is
 * read back from the global state they change: town, merchant and kontor fields, weather cells or
 * the event queue. The fixture rebuilds that world and its date before each test, so expected
 * ticks can be worked out by hand. An accepted command is checked field by field or through the
 * event it schedules. For a refused one, the simulation's bytes are taken before and after and
 * must be equal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/handlers/BuildingCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Shipyard.h"
#include "support/SimulationBytes.h"

namespace {

// The events of the type in queue order.
std::vector<ScheduledEvent> EventsOfType(uint16_t type) {
    // The result holds copies, so it can still be read after the queue is cleared or changed.
    std::vector<ScheduledEvent> out;
    uint32_t guard = 0;
    // The guard ends the walk after 100000 steps, so links that form a ring give a wrong result
    // instead of a hanging test.
    for (uint16_t i = g_EventQueue.GetHead(); i != EVENT_NONE && guard++ < 100000;) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(i);
        if (!e) break;
        if (e->type == type) out.push_back(*e);
        i = e->next;
    }
    return out;
}

// The state under test is global, so both ends of a test reset it and nothing queued by one test
// reaches the next.
class BuildingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        g_RouteStore.Free();
        g_MessageQueue.Reset();
        g_World.SetDate(100, 60); // day 100 of year 60
        // A day is 256 ticks and a year 365 days, so this is (21900 + 100) * 256 + 40 = 5632040,
        // which is 40 ticks into the day set above. Date and tick are set separately and must
        // agree, because the plague cases derive their expected ticks from both.
        g_World.tick = (60 * 365 + 100) * 256 + 40;
        for (uint32_t t = 0; t < 6; ++t)
            g_World.towns[t].flags = TOWN_HANSEATIC;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    TempDir dir;
};

// Most cases use the first index past a range: 6 for a town, 3 for a merchant, the ship capacity
// for a ship. Loan slots end at 5, so 6 and 7 are refused. A freeze whose end is the current tick
// already counts as over.
TEST_F(BuildingCommandsTest, RefusedTownCommandsChangeNothing) {
    CTown& t = g_World.towns[2];
    t.tavernPerson = 1; // a traveller bound to merchant 1
    const uint32_t towns = g_World.GetTownCount();
    const uint32_t ships = g_FleetManager.shipCapacity;
    const GameCommand cases[] = {
        MakeAddBuildingMaterialsCommand(static_cast<uint8_t>(towns), true, 10, 10, 10),
        MakeOrderShipCommand(0, 0, towns),
        MakeOrderShipCommand(4, 0, 1),
        MakeOrderShipCommand(0, 3, 1), // merchant count
        MakeCancelShipyardJobCommand(0, towns, 0),
        MakeCancelShipyardJobCommand(3, 1, 0),
        MakeCancelShipyardJobCommand(0, 1, ships),
        MakeGuardUnitCommand(true, 4, 1),
        MakeGuardUnitCommand(false, 0, towns),
        MakeSmithyGoodCommand(towns, 20),
        MakeTavernVisitorCommand(2, 3, 500, 7), // bound to a merchant
        MakeTavernVisitorCommand(1, towns, 500, 7),
        MakeTavernVisitorCommand(towns, 1, 500, 7),
        MakeBankLoanRequestCommand(1, 6, 1, 2, 3, 4, 500),
        MakeBankLoanRequestCommand(1, 7, 1, 2, 3, 4, 500),
        MakeBankLoanRequestCommand(static_cast<uint8_t>(towns), 0, 1, 2, 3, 4, 500),
        command_detail::Make(CMD_START_PLAGUE, 1, 0, 0, 730), // beyond next year
        MakeFreezeHarboursCommand(1, 2, 3, g_World.tick),     // already over
        MakeFreezeHarboursCommand(1, 2, 3, g_World.tick - 5), // long over
    };
    // Taken after the traveller is bound, so that the preparation does not count as a change.
    const std::vector<uint8_t> before = SimulationBytes();
    for (const GameCommand& c : cases) {
        SCOPED_TRACE(c.type);
        GameCommand copy = c;
        copy.Execute();
        // One image serves all cases, so the test stops at the first difference; later cases would
        // otherwise fail for a change they did not make.
        ASSERT_EQ(SimulationBytes(), before);
    }
}

// Amounts are added to the stock and capped at the largest int32: INT32_MAX - 5 plus 100 stays at
// INT32_MAX instead of wrapping to a negative stock. A negative amount takes away, so 50 with -20
// leaves 30.
TEST_F(BuildingCommandsTest, MaterialsRaiseTheStockWithoutOverflow) {
    CTown& t = g_World.towns[3];
    t.goods.stock[GOOD_BRICKS] = 100;
    t.goods.stock[GOOD_TIMBER] = INT32_MAX - 5;
    t.goods.stock[GOOD_IRON_GOODS] = 50;
    t.goods.stock[GOOD_HEMP] = 7;
    GameCommand c = MakeAddBuildingMaterialsCommand(3, false, 2000, 100, -20);
    c.Execute();
    EXPECT_EQ(t.goods.stock[GOOD_BRICKS], 2100);
    EXPECT_EQ(t.goods.stock[GOOD_TIMBER], INT32_MAX);
    EXPECT_EQ(t.goods.stock[GOOD_IRON_GOODS], 30);
    EXPECT_EQ(t.goods.stock[GOOD_HEMP], 7);
    // With zero amounts the flag alone acts, adding EXTRA_HEMP; the command above had it off and
    // left the hemp at 7.
    GameCommand hemp = MakeAddBuildingMaterialsCommand(3, true, 0, 0, 0);
    hemp.Execute();
    EXPECT_EQ(t.goods.stock[GOOD_HEMP], 7 + EXTRA_HEMP);
}

// Goods 20 and 23 are the accepted ends of the range. Their neighbours 19 and 24 are not ignored
// but store 0, as does the largest uint32.
TEST_F(BuildingCommandsTest, SmithyTakesOnlyAHandWeapon) {
    const std::pair<uint32_t, uint32_t> cases[] = {{19, 0}, {20, 20}, {23, 23}, {24, 0}, {0xFFFFFFFF, 0}};
    for (const auto& [good, expect] : cases) {
        // 21 is none of the expected results, so a command that wrote nothing would show.
        g_World.towns[1].weaponsmithProduct = 21;
        GameCommand c = MakeSmithyGoodCommand(1, good);
        c.Execute();
        EXPECT_EQ(g_World.towns[1].weaponsmithProduct, expect) << good;
    }
}

// Town and value are paired by position. Towns 9, 255 and 6 do not exist, so 12, 14 and 16 go
// nowhere. Town 1 is named twice and the later pair wins: 11 is overwritten by 18.
TEST_F(BuildingCommandsTest, TavernSellersSkipPairsWithoutATown) {
    // 200 is not among the values sent, so it marks the towns no pair reached, here 2 and 4.
    for (uint32_t t = 0; t < 6; ++t)
        g_World.towns[t].traveller = 200;
    const uint8_t towns[8] = {1, 9, 3, 255, 5, 6, 0, 1};
    const uint8_t values[8] = {11, 12, 13, 14, 15, 16, 17, 18};
    GameCommand c = MakeTavernSellersCommand(towns, values);
    c.Execute();
    const uint8_t expect[6] = {17, 18, 200, 13, 200, 15};
    for (uint32_t t = 0; t < 6; ++t)
        EXPECT_EQ(g_World.towns[t].traveller, expect[t]) << t;
}

// Bindings 0, 255 and 3 let the command through, while 1, a merchant's binding, is refused in
// RefusedTownCommandsChangeNothing. Afterwards the binding is 255 whatever it was before.
TEST_F(BuildingCommandsTest, VisitorIsFreedAndSentOn) {
    const uint8_t bindings[] = {0, 255, 3};
    for (uint8_t binding : bindings) {
        CTown& t = g_World.towns[2];
        t.tavernPerson = binding;
        GameCommand c = MakeTavernVisitorCommand(2, 4, 123456, 0xBEEF);
        c.Execute();
        EXPECT_EQ(t.tavernPerson, 255);
        EXPECT_EQ(t.personStamp, 123456u);
        EXPECT_EQ(t.tavernWordC, 0xBEEF);
        EXPECT_EQ(t.tavernByteA, 4);
    }
}

// One slot number covers two arrays: 0 to 2 are the bank offers and 3 to 5 the loan requests, so
// slot 5 is loanRequests[2]. The cases take both ends of each array.
TEST_F(BuildingCommandsTest, LoanRequestFillsItsSlot) {
    CTown& t = g_World.towns[1];
    struct Case {
        uint8_t slot;
        LoanEntry* entry;
    };
    const Case cases[] = {
        {0, &t.bankOffers[0]}, {2, &t.bankOffers[2]}, {3, &t.loanRequests[0]}, {5, &t.loanRequests[2]}};
    for (const Case& k : cases) {
        GameCommand c = MakeBankLoanRequestCommand(1, k.slot, 6, 7, 8, 12, 4321);
        c.Execute();
        EXPECT_EQ(k.entry->standing, 6);
        EXPECT_EQ(k.entry->firstName, 7);
        EXPECT_EQ(k.entry->familyName, 8);
        EXPECT_EQ(k.entry->term, 12);
        EXPECT_EQ(k.entry->amount, 4321);
        // A record of zeros is accepted too and empties the slot's amount.
        GameCommand empty = MakeBankLoanRequestCommand(1, k.slot, 0, 0, 0, 0, 0);
        empty.Execute();
        EXPECT_EQ(k.entry->amount, 0);
    }
}

// The day is the low half of the last word and counts from the start of the current year. A day
// already past moves to the start of tomorrow: yesterday's request at tick 5632040 is due at 22001
// * 256 = 5632256. Today's own day is kept, although its first tick is already 40 ticks back.
TEST_F(BuildingCommandsTest, PlagueFallsOnItsDayOrTheNextDay) {
    struct Case {
        uint16_t day;
        uint32_t due;
    };
    const uint32_t today = g_World.dayOfYear;
    const Case cases[] = {
        {static_cast<uint16_t>(today + 30), (60 * 365 + today + 30) * 256},
        {static_cast<uint16_t>(today), (60 * 365 + today) * 256},
        {static_cast<uint16_t>(today - 1), (g_World.tick / 256 + 1) * 256},
        // Asked for on the year's last days, it falls early in the next year.
        {static_cast<uint16_t>(366), (60 * 365 + 366) * 256},
    };
    for (const Case& k : cases) {
        // Without this the event of the previous case would still be counted and the size check
        // below would fail.
        g_EventQueue.Clear();
        GameCommand c =
            command_detail::Make(CMD_START_PLAGUE, 0x04030201, 0x08070605, 0x0C0B0A09, 0x00AB0000u | k.day);
        c.Execute();
        const std::vector<ScheduledEvent> e = EventsOfType(EREIGNIS_SEUCHEINDERSTADT);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].due, k.due) << k.day;
        // The event carries the command's words unchanged from offset 8 on, so the last word sits
        // at 20 with its upper half 0x00AB intact, even when the due day was moved.
        EXPECT_EQ(e[0].U32(8), 0x04030201u);
        EXPECT_EQ(e[0].U32(20), 0x00AB0000u | k.day);
    }
    g_EventQueue.Clear();
    // Day 730 would be the first day of the year after next, so no event is made.
    GameCommand far = command_detail::Make(CMD_START_PLAGUE, 0, 0, 0, 2 * 365);
    far.Execute();
    EXPECT_TRUE(EventsOfType(EREIGNIS_SEUCHEINDERSTADT).empty());
}

// Days run from 0 to 364, so day 365 asked for on day 364 is tomorrow. It must count on into year
// 61 as 60 * 365 + 365 = 61 * 365, not be taken for a day that is out of range.
TEST_F(BuildingCommandsTest, PlagueForTomorrowOnAYearsLastDayFallsOnNewYear) {
    g_World.SetDate(364, 60);
    g_World.tick = (60 * 365 + 364) * 256 + 40;
    g_EventQueue.Clear();
    GameCommand c = command_detail::Make(CMD_START_PLAGUE, 0, 0, 0, 0x00AB0000u | 365);
    c.Execute();
    const std::vector<ScheduledEvent> e = EventsOfType(EREIGNIS_SEUCHEINDERSTADT);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].due, (61u * 365) * 256);
}

// The due tick is the later of the requested tick and now. The event still carries the tick as
// requested: for now - 100 it is due now but holds now - 100 at offset 8.
TEST_F(BuildingCommandsTest, FireNeverLiesInThePast) {
    const uint32_t now = g_World.tick;
    const std::pair<uint32_t, uint32_t> cases[] = {{now - 100, now}, {now + 700, now + 700}};
    for (const auto& [tick, due] : cases) {
        g_EventQueue.Clear();
        GameCommand c = command_detail::Make(CMD_START_FIRE, tick, 77, 5, 6);
        c.Execute();
        const std::vector<ScheduledEvent> e = EventsOfType(EREIGNIS_FEUERINDERSTADT);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].due, due);
        EXPECT_EQ(e[0].U32(8), tick);
        EXPECT_EQ(e[0].U32(12), 77u);
    }
}

// Towns 2 and 5 lose their flags and so form the list, which fills eight bytes padded with zeros.
// A clear low bit of the first word causes a swap: with 6 just bit 0 is clear, and town 2 moves
// from place 0 to place 4.
TEST_F(BuildingCommandsTest, TownLogicListsAndShufflesTheForeignTowns) {
    g_World.towns[2].flags = 0;
    g_World.towns[5].flags = 0;
    struct Case {
        uint32_t a;
        uint16_t dayOfYear;
        uint8_t bytes[8];
        uint32_t yearShift;
    };
    const Case cases[] = {
        {0x0007, 100, {2, 5, 0, 0, 0, 0, 0, 0}, 1}, // all bits set: the list as found
        {0x0000, 40, {0, 0, 0, 0, 2, 0, 0, 5}, 0},  // every swap of word A
        {0x0006, 40, {0, 5, 0, 0, 2, 0, 0, 0}, 0},  // only the first swap
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.a);
        g_EventQueue.Clear();
        // The day decides the year of the event: on day 100 it goes to the next year, on day 40 it
        // stays in this one.
        g_World.dayOfYear = k.dayOfYear;
        // Adding 0x20 leaves the low four bits as they are, so shuffle and day offset do not
        // change, yet the byte at offset 16 shows that the word itself is carried.
        GameCommand c = command_detail::Make(CMD_SCHEDULE_TOWN_LOGIC, k.a + 0x20, 0x0107, 0x0207, 0x0307);
        c.Execute();
        const std::vector<ScheduledEvent> e = EventsOfType(EREIGNIS_STADTLOGIK);
        ASSERT_EQ(e.size(), 1u);
        const uint32_t year = g_World.year + k.yearShift;
        // For the first case: 0x27 % 16 = 7, the year is 61, and (7 + 22265 + 59) * 256 + 7 =
        // 5716743. The last 7 is the low byte shared by the other three words.
        EXPECT_EQ(e[0].due, (((k.a + 0x20) % 16) + year * 365 + 59) * 256 + 7);
        for (uint32_t i = 0; i < 8; ++i)
            EXPECT_EQ(e[0].U8(8 + i), k.bytes[i]) << i;
        EXPECT_EQ(e[0].U8(16), static_cast<uint8_t>(k.a + 0x20));
        EXPECT_EQ(e[0].U8(17), 0);
        EXPECT_EQ(e[0].U8(18), 7);
        EXPECT_EQ(e[0].U8(19), 1);
        EXPECT_EQ(e[0].U8(22), 7);
        EXPECT_EQ(e[0].U8(23), 3);
    }
}

// Town 40 does not exist and is passed over without spoiling the other two. Each frozen town gets
// its own thaw event at the end tick, with the town at offset 8, in the order of the command.
TEST_F(BuildingCommandsTest, FreezeMarksEachValidTownAndSchedulesItsThaw) {
    const uint32_t end = g_World.tick + 5000;
    GameCommand c = MakeFreezeHarboursCommand(1, 40, 4, end);
    c.Execute();
    EXPECT_TRUE(g_World.towns[1].flags & TOWN_FLAG_HARBOUR_FROZEN);
    EXPECT_TRUE(g_World.towns[4].flags & TOWN_FLAG_HARBOUR_FROZEN);
    EXPECT_FALSE(g_World.towns[2].flags & TOWN_FLAG_HARBOUR_FROZEN);
    const std::vector<ScheduledEvent> e = EventsOfType(EREIGNIS_EISFELDENDE);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].due, end);
    EXPECT_EQ(e[0].U32(8), 1u);
    EXPECT_EQ(e[1].U32(8), 4u);
}

TEST_F(BuildingCommandsTest, PepperEventCarriesTickValueAndByte) {
    GameCommand c = MakePepperEventCommand(g_World.tick + 999, 0xCAFE, 9);
    c.Execute();
    const std::vector<ScheduledEvent> e = EventsOfType(EREIGNIS_PFEFFER);
    ASSERT_FALSE(e.empty());
    // The queue is not cleared first, so the last pepper event is taken rather than a count
    // expected.
    const ScheduledEvent& p = e.back();
    EXPECT_EQ(p.due, g_World.tick + 999);
    EXPECT_EQ(p.U32(8), g_World.tick + 999);
    EXPECT_EQ(p.U32(12), 0xCAFEu);
    EXPECT_EQ(p.U8(16), 9);
}

// The record's pay-anyway byte builds no ship: an order from any machine is paid, so a merchant
// short of cash gets none however the byte is set; with the price at hand the order goes in.
TEST_F(BuildingCommandsTest, AnOrderedShipIsAlwaysPaidFor) {
    CTown& t = g_World.towns[1];
    // Yard, workers and a hundred sale units of each building good are provided, so that cash is
    // the one thing lacking in the first half.
    t.buildingFlags |= TB_SHIPYARD_DONE;
    t.slots[BUSINESS_REPAIR_DOCK].workers = 10;
    for (uint8_t g : g_YardBuildGoods)
        t.goods.stock[g] = 100 * GetSaleUnit(g);
    g_World.merchants[0].cash = 0;

    const std::vector<uint8_t> before = SimulationBytes();
    for (uint32_t byte : {0u, 1u}) {
        GameCommand order = MakeOrderShipCommand(0, 0, 1);
        order.params[3] = byte;
        order.Execute();
        EXPECT_EQ(SimulationBytes(), before) << "pay-anyway byte " << byte;
    }

    g_World.merchants[0].cash = 10000000;
    // The same order as before but with cash at hand, which shows that the refusals came from the
    // missing money.
    GameCommand paid = MakeOrderShipCommand(0, 0, 1);
    paid.Execute();
    // The town's construction chain now starts with a real ship index; a value at or above the
    // capacity would mean an empty chain.
    EXPECT_LT(t.constructionChain, g_FleetManager.shipCapacity);
}

} // namespace

TEST_F(BuildingCommandsTest, ChurchGiftsReachTheChurchOnlyWithValidParameters) {
    CTown& t = g_World.towns[1];
    t.church.Init();
    CMerchant& m = g_World.merchants[0];
    m.cash = 30000;
    const uint16_t food[5] = {1, 0, 0, 0, 0};
    // Merchant 3 and town 6 are one past their ranges. A negative gift to the poor is refused, and
    // so is a gift of 0 to the extension.
    const GameCommand refused[] = {
        MakeChurchGiftCommand(false, 3, 1, 500),  MakeChurchGiftCommand(false, 0, 6, 500),
        MakeChurchGiftCommand(false, 0, 1, -500), MakeChurchGiftCommand(true, 3, 1, 500),
        MakeChurchGiftCommand(true, 0, 1, 0),     MakeDonateFoodCommand(3, 1, 60, food),
        MakeDonateFoodCommand(0, 6, 60, food),
    };
    const std::vector<uint8_t> before = SimulationBytes();
    for (const GameCommand& c : refused) {
        GameCommand copy = c;
        copy.Execute();
        ASSERT_EQ(SimulationBytes(), before) << copy.type;
    }
    GameCommand poor = MakeChurchGiftCommand(false, 0, 1, 500);
    poor.Execute();
    EXPECT_EQ(t.church.poorFund, 500);
    GameCommand ext = MakeChurchGiftCommand(true, 0, 1, 700);
    ext.Execute();
    EXPECT_EQ(t.church.extensionFund, 700);
    // Both gifts come out of the same purse: 500 + 700 = 1200.
    EXPECT_EQ(m.cash, 30000 - 1200);
    CKontor& k = *g_World.GetOrCreateKontor(0, 1, true);
    k.goods.stock[GOOD_GRAIN] = 5000;
    GameCommand gift = MakeDonateFoodCommand(0, 1, 60, food);
    gift.Execute();
    // One unit of grain is 2000 in stock, taken from the merchant's kontor in the same town: 5000
    // - 2000 = 3000.
    EXPECT_EQ(k.goods.stock[GOOD_GRAIN], 3000);
    EXPECT_NE(t.flags & 0x800000u, 0u);
    // Amounts above a byte travel whole, each in its own 16 bits of the record.
    k.goods.stock[GOOD_GRAIN] = 70000 * 2000;
    k.goods.stock[GOOD_WINE] = 300 * 100;
    const uint16_t large[5] = {65535, 0, 0, 0, 300};
    GameCommand more = MakeDonateFoodCommand(0, 1, 0, large);
    EXPECT_EQ(more.GetU16(8), 65535);
    // The five amounts start at offset 8 with two bytes each, so the last one, wine, is at 8 + 4 *
    // 2 = 16.
    EXPECT_EQ(more.GetU16(16), 300);
    more.Execute();
    EXPECT_EQ(k.goods.stock[GOOD_GRAIN], (70000 - 65535) * 2000);
    EXPECT_EQ(k.goods.stock[GOOD_WINE], 0);
}

// The first command takes cell 0, and the loop fills the remaining cells. With none left, a
// further command is dropped and no running cell is replaced.
TEST_F(BuildingCommandsTest, WeatherCellTakesTheCommandValuesUntilAllAreInUse) {
    GameCommand c = MakePlaceWeatherCommand(1, 3000, 700, 900);
    c.Execute();
    const WeatherCell& w = g_FleetManager.weatherCells[0];
    EXPECT_EQ(w.kind, 1);
    EXPECT_EQ(w.lifetime, 3000);
    EXPECT_EQ(w.x, 700);
    EXPECT_EQ(w.y, 900);
    for (uint32_t n = 1; n < WEATHER_CELL_COUNT; ++n) {
        GameCommand more = MakePlaceWeatherCommand(0, 2600, static_cast<uint16_t>(n), 5);
        more.Execute();
    }
    const std::vector<uint8_t> full = SimulationBytes();
    GameCommand extra = MakePlaceWeatherCommand(0, 2600, 1, 1);
    extra.Execute();
    EXPECT_EQ(SimulationBytes(), full);
}
