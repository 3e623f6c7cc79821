/*
 * Drives the tavern part of a town: its saved block, its daily update and the people met there
 * with their prices and offers. Towns, merchants, fleet and events are global, so a test writes
 * fields, calls a method of town 1 and reads the fields back. Several fields share one scheme: 255
 * is someone free to deal with, and a merchant's number means he is bound to that merchant. The
 * local player is merchant 1 and the town is also number 1, so a bare 1 in an expectation can mean
 * either.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/ByteStream.h"
#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Tavern.h"

namespace {

class TavernTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_Session.localMerchantIndex = 1;
        g_World.day = 10;
        // The tick stands on day 40 while g_World.day is 10. The two are set apart, and the tests
        // steer the daily chances through the day alone.
        g_World.tick = 256 * 40 + 100;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }
    static CTown& T() { return g_World.towns[1]; }
    // Gives merchants 0 to n - 1 a kontor in town 1, so the local player has one only from n = 2
    // on. A failed ASSERT leaves this helper, not the test that called it.
    static void Kontors(uint32_t n) {
        for (uint32_t m = 0; m < n; ++m)
            ASSERT_NE(g_World.GetOrCreateKontor(m, 1, true), nullptr);
    }
    TempDir dir;
};

TEST_F(TavernTest, BlockResetsSavesAndLoads) {
    CTown& t = T();
    t.ResetTavern();
    // The resting values differ by field: 0 for the burglar and the person is nobody there, 255
    // for the two dealers is free to deal, and 0xFFFF is an empty chain or order slot.
    EXPECT_EQ(t.traveller, 255);
    EXPECT_EQ(t.captainHead, 0xFFFF);
    EXPECT_EQ(t.deliveryOrders[0], 0xFFFF);
    EXPECT_EQ(t.tavernByteB, 255);
    EXPECT_EQ(t.burglar, 0);
    EXPECT_EQ(t.weaponsDealer, 255);
    EXPECT_EQ(t.surplusTrader, 255);
    EXPECT_EQ(t.tavernPerson, 0);

    t.traveller = 7;
    t.tavernByteA = 1;
    t.captainHead = 0x1234;
    t.deliveryOrders[1] = 0x0506;
    t.unrest = 4;
    t.tavernWordC = 0xBEEF;
    t.personStamp = 0x01020304;
    t.burglar = 2;
    t.weaponsDealer = 1;
    ByteWriter out;
    t.SaveTavern(out);
    std::vector<uint8_t> bytes = out.Data();
    // The size must be right before the fixed offsets below are read.
    ASSERT_EQ(bytes.size(), CTown::GetTavernSaveSize());
    EXPECT_EQ(bytes[2], 0x34); // little-endian chain head
    EXPECT_EQ(bytes[12], 0x04);

    CTown u;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(u.LoadTavern(in, SAVE_VERSION));
    EXPECT_EQ(u.captainHead, 0x1234);
    EXPECT_EQ(u.deliveryOrders[1], 0x0506);
    EXPECT_EQ(u.tavernWordC, 0xBEEF);
    EXPECT_EQ(u.personStamp, 0x01020304u);
    EXPECT_EQ(u.burglar, 2);
    EXPECT_EQ(u.weaponsDealer, 1);
    ByteReader shortIn(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(u.LoadTavern(shortIn, SAVE_VERSION));
}

TEST_F(TavernTest, UnrestFollowsTheBeer) {
    // An empty or negative stock raises the unrest by one, up to 9; a stock of 1 is already enough
    // to lower it by one, down to 0.
    const struct {
        int32_t beer;
        uint8_t before, after;
    } cases[] = {{0, 0, 1}, {0, 8, 9}, {0, 9, 9}, {-5, 3, 4}, {1, 3, 2}, {400, 0, 0}};
    for (const auto& c : cases) {
        T().goods.stock[GOOD_BEER] = c.beer;
        T().unrest = c.before;
        T().TavernDailyUpdate();
        EXPECT_EQ(T().unrest, c.after) << c.beer << " " << int(c.before);
    }
}

TEST_F(TavernTest, BurglarComesWithBeggarsAndKontors) {
    // Before and after are values of the burglar field. With two kontors in the town he goes even
    // when bound, whereas with three a bound one outlasts an unlucky day. 2900 beggars without
    // guards bring him on day 10, but six guards leave it to the day.
    const struct {
        const char* name;
        uint32_t kontors;
        int32_t beggars;
        uint8_t guards;
        uint8_t day;
        uint8_t before;
        uint8_t after;
    } cases[] = {
        {"two kontors never", 2, 5000, 0, 10, 255, 0},
        {"two kontors drop a bound one", 2, 5000, 0, 10, 1, 0},
        {"many beggars", 3, 2900, 0, 10, 0, 255},
        // g = 29 leaves it to the day: 15 x 29/30 has the fraction 0.5, 1 x 29/30 none below it.
        {"a guard makes it chance: lucky day", 3, 2900, 6, 15, 0, 255},
        {"a guard makes it chance: other day", 3, 2900, 6, 1, 255, 0},
        {"2800 beggars, lucky day", 3, 2800, 0, 15, 0, 255},
        {"few beggars, lucky day", 3, 0, 0, 31, 0, 255},
        {"few beggars, other day", 3, 0, 0, 15, 255, 0},
        {"bound burglar stays", 3, 0, 0, 15, 1, 1},
    };
    for (const auto& c : cases) {
        // SetUp and TearDown are called by hand to give each case a new world, since the kontors
        // of one case would otherwise count in the next.
        SetUp();
        Kontors(c.kontors);
        T().classes[CLASS_BEGGARS] = c.beggars;
        T().guardUnits[0] = c.guards;
        g_World.day = c.day;
        T().burglar = c.before;
        T().TavernDailyUpdate();
        EXPECT_EQ(T().burglar, c.after) << c.name;
        TearDown();
    }
    // The fixture's own TearDown still runs after the test, so it needs a world to take down.
    SetUp();
}

TEST_F(TavernTest, BurglarForTheLocalPlayer) {
    // A free burglar asks for a kontor of the local player: two kontors include his, one does not.
    // A burglar bound to him asks for none, and one bound to merchant 2 stays out of reach.
    const struct {
        uint32_t kontors;
        uint8_t burglar;
        bool available;
    } cases[] = {{2, 255, true}, {1, 255, false}, {0, 1, true}, {3, 2, false}, {3, 0, false}};
    for (const auto& c : cases) {
        SetUp();
        Kontors(c.kontors);
        T().burglar = c.burglar;
        EXPECT_EQ(T().IsBurglarAvailable(), c.available) << int(c.burglar) << " " << c.kontors;
        TearDown();
    }
    SetUp();
    T().burglar = 255;
    EXPECT_TRUE(T().BindBurglar(2));
    EXPECT_EQ(T().burglar, 2);
    // Binding again for the same merchant succeeds and changes nothing; merchant 1 is then refused
    // because 2 holds him.
    EXPECT_TRUE(T().BindBurglar(2));
    EXPECT_FALSE(T().BindBurglar(1));
    EXPECT_EQ(T().burglar, 2);
}

TEST_F(TavernTest, TavernPersonAndSurplusTraderOfTheDay) {
    CTown& t = T();
    t.tavernPerson = 255;
    t.personStamp = 0;
    t.buildingFlags |= TB_MARKET_OPEN;
    // Poor 2000 has its low bits clear: the trader comes when town index + day is a multiple of 4.
    const struct {
        uint8_t day;
        uint8_t before;
        uint8_t after;
    } cases[] = {{3, 0, 255}, {7, 255, 255}, {4, 255, 0}, {5, 0, 0}, {4, 2, 2}};
    // Town 1 plus day 3 or 7 gives 4 or 8 and brings the trader; day 4 gives 5 and sends a free
    // one away, but not one bound to merchant 2.
    for (const auto& c : cases) {
        g_World.day = c.day;
        t.surplusTrader = c.before;
        t.TavernDailyUpdate();
        EXPECT_EQ(t.surplusTrader, c.after) << int(c.day) << " " << int(c.before);
    }
    EXPECT_EQ(t.tavernPerson, 0);
    t.buildingFlags &= ~TB_MARKET_OPEN;
    // Day 3 would bring the trader, so only the closed market keeps the field at 0.
    g_World.day = 3;
    t.surplusTrader = 0;
    t.TavernDailyUpdate();
    EXPECT_EQ(t.surplusTrader, 0);

    t.tavernPerson = 2; // bound to a merchant: stays
    t.TavernDailyUpdate();
    EXPECT_EQ(t.tavernPerson, 2);
    EXPECT_FALSE(t.IsTavernPersonFreeForPlayer());
    t.tavernPerson = 1;
    EXPECT_TRUE(t.IsTavernPersonFreeForPlayer());
    t.tavernPerson = 255;
    EXPECT_TRUE(t.IsTavernPersonFreeForPlayer());
}

TEST_F(TavernTest, WeaponsDealerPrices) {
    // The price falls as the stock grows: a sale counts the stock less half the batch, a purchase
    // the stock plus half. For the carbines 15 * 350 * 10 / 1000 is cut to 52, giving 438. Half of
    // the batch of 500 would be 250, but at most half of the 40 in stock counts, giving 280 - 40 =
    // 240. The crossbows give 216 - 120 = 96.
    const struct {
        const char* name;
        bool selling;
        uint32_t weapon;
        int32_t population;
        int32_t stock;
        int32_t batch;
        int32_t price;
    } cases[] = {
        {"small town, sale at the floor", true, 0, 400, 100, 10, 70},
        {"sale needs ten in stock", true, 0, 3000, 9, 10, 0},
        {"carbine sale", true, 3, 1000, 20, 10, 490 - (20 - 5) * 350 * 10 / 1000},
        {"a large batch counts half of the stock at most", true, 1, 1000, 40, 500,
         280 - (40 - 20) * 200 * 10 / 1000},
        {"crossbow purchase", false, 2, 1000, 100, 50, 216 - (100 + 25) * 96 * 10 / 1000},
        {"purchase in a small town", false, 0, 499, 0, 10, 180 - 5 * 80 / 50},
        {"purchase at the floor", false, 1, 500, 5000, 10, 48},
    };
    for (const auto& c : cases) {
        T().population = c.population;
        T().goods.stock[GOOD_SWORD + c.weapon] = c.stock;
        // The batch goes in and the price comes out through the same variable.
        int32_t n = c.batch;
        if (c.selling)
            T().GetWeaponsSalePrice(c.weapon, n);
        else
            T().GetWeaponsBuyPrice(c.weapon, n);
        EXPECT_EQ(n, c.price) << c.name;
    }
}

TEST_F(TavernTest, DealerOfferAndSale) {
    CTown& t = T();
    t.population = 1000;
    const int32_t stocks[4] = {127, 5, 0, 60};
    for (uint32_t i = 0; i < 4; ++i)
        t.goods.stock[GOOD_SWORD + i] = stocks[i];
    const int32_t amounts[4] = {2, 0, 1, 3};
    int32_t stock[4], buying[4], selling[4];
    t.GetWeaponsDealerOffer(3, stock, buying, selling, amounts);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(stock[i], stocks[i] / 10) << i;
        // The offer prices the whole tens in stock as one sale, 120 swords out of 127, and the
        // wanted tens as one purchase, 20 swords for an amount of 2.
        int32_t sale = stocks[i] / 10 * 10, buy = amounts[i] * 10;
        t.GetWeaponsSalePrice(i, sale);
        EXPECT_EQ(selling[i], sale) << i;
        if (buy > 0) t.GetWeaponsBuyPrice(i, buy);
        EXPECT_EQ(buying[i], buy) << i;
    }
    EXPECT_EQ(buying[1], 0);
    // With 1 instead of 3 as the first argument the 60 carbines are priced as a lot of 50, so this
    // argument can limit the lot.
    t.GetWeaponsDealerOffer(1, stock, buying, selling, amounts);
    int32_t sale50 = 50;
    t.GetWeaponsSalePrice(3, sale50);
    EXPECT_EQ(selling[3], sale50);

    // Only whole tens both asked for and in stock are handed over: 25 asked of 17 gives 10. A
    // stock below ten or a negative request takes nothing.
    const struct {
        int32_t stock, asked, taken;
    } takes[] = {{17, 25, 10}, {100, 30, 30}, {5, 10, 0}, {40, -3, 0}};
    for (const auto& c : takes) {
        t.goods.stock[GOOD_BOW] = c.stock;
        int32_t n = c.asked;
        t.TakeWeapons(1, n);
        EXPECT_EQ(n, c.taken) << c.stock << " " << c.asked;
        EXPECT_EQ(t.goods.stock[GOOD_BOW], c.stock - c.taken);
    }
}

TEST_F(TavernTest, DealerAvailability) {
    // The stock is asked only of a free dealer, in a town with smiths and no siege; ten swords are
    // enough there, nine are not. Being bound to the player or to a rival settles the answer
    // before the stock does.
    const struct {
        const char* name;
        uint16_t smiths;
        int32_t swords;
        uint8_t dealer;
        bool besieged;
        bool available;
    } cases[] = {
        {"free dealer with stock", 5, 10, 255, false, true},
        {"no stock", 5, 9, 255, false, false},
        {"no stock but our dealer", 5, 0, 1, false, true},
        {"dealing with another", 5, 100, 2, false, false},
        {"no smith: stock not asked", 0, 0, 255, false, true},
        {"siege: stock not asked", 5, 0, 255, true, true},
    };
    for (const auto& c : cases) {
        T().slots[BUSINESS_WEAPONSMITH].workers = c.smiths;
        for (uint32_t i = 0; i < 4; ++i)
            T().goods.stock[GOOD_SWORD + i] = i == 0 ? c.swords : 0;
        T().weaponsDealer = c.dealer;
        T().flags = c.besieged ? static_cast<uint32_t>(TOWN_BESIEGED_LAND) : 0u;
        EXPECT_EQ(T().IsWeaponsDealerAvailable(), c.available) << c.name;
    }
}

TEST_F(TavernTest, SurplusOffers) {
    CTown& t = T();
    for (int g = 0; g < kGoodCount; ++g) {
        t.thresholds[g][1] = 10000;
        t.goods.stock[g] = 0;
    }
    SurplusOffer offer;
    EXPECT_FALSE(t.HasTraderWithSurplus());
    EXPECT_FALSE(t.FindSurplusGood(offer));
    // Salt is no surplus good however much there is.
    t.goods.stock[GOOD_SALT] = 900000;
    t.goods.stock[GOOD_WINE] = 50000 + 200 * 30 + 150; // 6150 above the margin
    // Only 1 above the margin, so the wine with its larger excess must be chosen.
    t.goods.stock[GOOD_CLOTH] = 50001;
    EXPECT_TRUE(t.HasTraderWithSurplus());
    ASSERT_TRUE(t.FindSurplusGood(offer));
    EXPECT_EQ(offer.good, GOOD_WINE);
    EXPECT_EQ(offer.sellerIsTown, 1);
    EXPECT_EQ(offer.seller, 1);
    // The town gives at most 30000 units: 150 barrels of wine.
    EXPECT_EQ(offer.amount, 150);
    EXPECT_EQ(offer.buyer, 1);
    EXPECT_EQ(offer.link, 0xFFFF);
    const int32_t units = 150 * 200;
    // The price is midway between what selling these units to the town brings and what buying them
    // there costs, halved in whole numbers.
    EXPECT_EQ(offer.price,
              (g_priceTable.GetSaleRevenue(GOOD_WINE, t, units) + GetPurchasePrice(GOOD_WINE, t, units)) / 2);

    // A foreign trader's ship in port sells instead, limited by its hold.
    g_World.merchants[2].aiKind = 4;
    g_World.merchants[2].homeTown = 3;
    uint16_t ship;
    CShip* s = g_FleetManager.CreateShip(ship, 1, SHIPKIND_IN_PORT);
    // The size has to be set before the hold is compared below; the amount is that hold in barrels
    // of 200 units.
    t.InitShipSize(*s, 0);
    s->owner = 2;
    ASSERT_TRUE(t.FindSurplusGood(offer));
    EXPECT_EQ(offer.sellerIsTown, 0);
    EXPECT_EQ(offer.seller, 2);
    EXPECT_EQ(offer.amount, s->capacity / 200);

    t.surplusTrader = 2;
    EXPECT_FALSE(t.HasTraderWithSurplus());
    t.surplusTrader = 1;
    EXPECT_TRUE(t.HasTraderWithSurplus());
}

TEST_F(TavernTest, DeliveryOrderOfThePlayer) {
    CTown& t = T();
    ScheduledEvent order;
    uint16_t slot = 7;
    EXPECT_FALSE(t.HasDeliveryOrderForPlayer());
    t.GetDeliveryOrderForPlayer(order, slot);
    EXPECT_EQ(slot, 0xFFFF);
    // Without an order of his own the player gets a prepared event due in a year: 365 * 256 =
    // 93440.
    EXPECT_EQ(order.due, g_World.tick + 93440);
    EXPECT_EQ(order.U8(8), 1);
    EXPECT_EQ(order.U8(22), 1);

    uint16_t other, mine;
    ASSERT_NE(g_EventQueue.Schedule(g_World.tick + 500, EREIGNIS_LIEFERUNG, &other), nullptr);
    // Byte 22 holds the merchant an order belongs to, so this one, though listed in the town, does
    // not count for the local player.
    g_EventQueue.GetEvent(other)->SetU8(22, 2);
    ASSERT_NE(g_EventQueue.Schedule(g_World.tick + 900, EREIGNIS_LIEFERUNG, &mine), nullptr);
    g_EventQueue.GetEvent(mine)->SetU8(22, 1);
    g_EventQueue.GetEvent(mine)->SetU16(18, 12);
    t.deliveryOrders[0] = other;
    EXPECT_FALSE(t.HasDeliveryOrderForPlayer());
    t.deliveryOrders[1] = mine;
    EXPECT_TRUE(t.HasDeliveryOrderForPlayer());
    t.GetDeliveryOrderForPlayer(order, slot);
    EXPECT_EQ(slot, mine);
    EXPECT_EQ(order.U16(18), 12);
    // A slot past the queue is no order.
    t.deliveryOrders[1] = 0xFFFE;
    EXPECT_FALSE(t.HasDeliveryOrderForPlayer());
}

TEST_F(TavernTest, CaptainChain) {
    CTown& t = T();
    CFleetManager& fm = g_FleetManager;
    EXPECT_EQ(t.FindCaptainFor(0), 0xFFFF);
    EXPECT_EQ(t.FindPirateForPlayer(), 0xFFFF);
    // New captains go to the front of the chain, so it reads p, b, a.
    const uint16_t a = t.AddNewCaptain(0);
    const uint16_t b = t.AddNewCaptain(0);
    const uint16_t p = t.AddNewCaptain(1);
    ASSERT_NE(a, 0xFFFF);
    EXPECT_EQ(t.captainHead, p);
    EXPECT_EQ(fm.pirates[p].next, b);
    EXPECT_EQ(fm.pirates[b].next, a);
    fm.pirates[a].merchant = fm.pirates[b].merchant = 255;
    fm.pirates[p].merchant = 255;
    // Activity 100 takes p out of the captains for hire: FindCaptainFor passes over him although
    // he is free and at the head, while FindPirateForPlayer picks him.
    fm.pirates[p].activity = 100;
    fm.pirates[a].activity = fm.pirates[b].activity = 0;
    EXPECT_GT(fm.pirates[a].wage, 0);

    // Bound to him first, else the first free one.
    EXPECT_EQ(t.FindCaptainFor(2), b);
    fm.pirates[a].merchant = 2;
    EXPECT_EQ(t.FindCaptainFor(2), a);
    EXPECT_EQ(t.FindCaptainFor(0), b);
    fm.pirates[b].merchant = 0;
    EXPECT_EQ(t.FindCaptainFor(1), 0xFFFF);
    EXPECT_EQ(t.FindPirateForPlayer(), p);
    fm.pirates[p].merchant = 0;
    EXPECT_EQ(t.FindPirateForPlayer(), 0xFFFF);

    // Moving a whole chain to another town, one member at a time.
    CTown& u = g_World.towns[2];
    // AddCaptain takes r by reference and leaves the next member of the old chain in it, which is
    // what ends the loop. The old town's own head is not touched and must be cleared afterwards.
    // Adding at the front turns p, b, a into a, b, p.
    uint16_t r = t.captainHead;
    while (r != 0xFFFF)
        u.AddCaptain(r);
    t.captainHead = 0xFFFF;
    EXPECT_EQ(u.captainHead, a);
    EXPECT_EQ(fm.pirates[a].next, b);
    EXPECT_EQ(fm.pirates[b].next, p);
    EXPECT_EQ(fm.pirates[p].next, 0xFFFF);
    uint16_t none = 0xFFFF;
    u.AddCaptain(none);
    EXPECT_EQ(u.captainHead, a);

    // Now b hangs in the chain of u, so t cannot remove him. Taking him from the middle of u's
    // chain joins a to p and clears his own link.
    EXPECT_FALSE(t.RemoveCaptain(b));
    EXPECT_TRUE(u.RemoveCaptain(b));
    EXPECT_EQ(fm.pirates[a].next, p);
    EXPECT_EQ(fm.pirates[b].next, 0xFFFF);
    EXPECT_TRUE(u.RemoveCaptain(a));
    EXPECT_EQ(u.captainHead, p);
}

} // namespace
