/*
 * Drives trade offers between two merchants and checks the goods, cash and ships on both sides. An
 * offer takes what it promises from the sender when it is recorded, so stock and cash drop before
 * the receiver has answered. Accepting hands the held item to the receiver and the price to the
 * sender, and a cancel then just removes the record; without an acceptance the same cancel gives
 * the item back. World, fleet and event queue are globals, so tests that loop over cases call
 * SetUp and TearDown themselves to start each case afresh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/GameCommand.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/TradeOffer.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

constexpr uint8_t kTown = 0;

// Both merchants start with different sums of cash, so a payment booked to the wrong side shows up
// in the checks.
class TradeOfferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons(5000);
        g_EventQueue.Clear();
        g_FleetManager.Reset(0, 0);
        ASSERT_TRUE(g_World.CreateTowns(2));
        sender = g_World.AddMerchant(0, 0, 0, 0);
        receiver = g_World.AddMerchant(1, 0, 0, 0);
        ASSERT_LT(receiver, g_World.merchantCount);
        S().cash = 50000;
        R().cash = 40000;
    }
    // Looped tests call this themselves and the framework calls it once more at the end, so it has
    // to work on a world whose offers are already freed.
    void TearDown() override {
        FreeTradeOffers(g_World.offers);
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
    }

    CMerchant& S() { return g_World.merchants[sender]; }
    CMerchant& R() { return g_World.merchants[receiver]; }
    // Creates the kontor when the merchant has none in the town. A test that needs it absent has
    // to look it up with false as the last argument instead.
    CKontor* Kontor(uint16_t merchant, uint8_t town = kTown) {
        return g_World.GetOrCreateKontor(merchant, town, true);
    }
    // A ship of the merchant lying in the town, first in its chain.
    uint16_t GiveShip(uint16_t merchant, uint8_t town = kTown) {
        uint16_t index = SHIP_NONE;
        CShip* ship = g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->owner = static_cast<uint8_t>(merchant);
        ship->capacity = 20000;
        ship->type = 2;
        std::strcpy(ship->name, "Maria");
        // The old head is saved in the new ship before it is overwritten, or the rest of the chain
        // would be lost. Ships given as A, then B are therefore walked as B, A.
        ship->nextOfOwner = g_World.merchants[merchant].firstShip;
        g_World.merchants[merchant].firstShip = index;
        ++g_World.merchants[merchant].shipCount;
        ++g_World.merchants[merchant].activeShips;
        return index;
    }
    // Passes the offer through its packed byte form, so packing is tested along with recording.
    // Returns null when the world turns the offer down. Item and count depend on the kind: a good
    // and its number of loads or barrels, a ship index, or the two halves of a sum of money.
    TradeOffer* Offer(uint32_t key, uint8_t kind, uint16_t item, uint16_t count, int32_t price) {
        TradeOffer o;
        o.key = key;
        o.price = price;
        o.sender = static_cast<uint8_t>(sender);
        o.receiver = static_cast<uint8_t>(receiver);
        o.town = kTown;
        o.kind = kind;
        o.item = item;
        o.count = count;
        uint8_t data[TRADE_OFFER_DATA_SIZE];
        PackTradeOfferData(o, data);
        return g_World.AddTradeOffer(data, g_World.offers);
    }
    // The amount is split over two 16-bit fields, low half in the item and high half in the count:
    // 0x12345 becomes item 0x2345 and count 1.
    TradeOffer* MoneyOffer(uint32_t key, uint32_t amount, int32_t price) {
        return Offer(key, OFFER_MONEY, static_cast<uint16_t>(amount), static_cast<uint16_t>(amount >> 16),
                     price);
    }
    // The command answers and also ends the offer, so after a decline or a failed acceptance the
    // held item is back with the sender.
    void Answer(uint32_t key, bool decline) {
        GameCommand c = MakeTradeOfferAnswerCommand(key, sender, receiver, decline);
        c.Execute();
    }
    // Walks the list itself instead of reading the ship's state, because an offered ship must be
    // unlinked as well as marked. SHIP_NONE ends the list.
    bool InPortList(uint16_t ship) {
        for (uint16_t s = g_FleetManager.portShipsHead; s != SHIP_NONE; s = g_FleetManager.ships[s].next)
            if (s == ship) return true;
        return false;
    }

    uint16_t sender = 0;
    uint16_t receiver = 0;
};

// Grain moves in loads of 2000 units. Seven loads are 14000: a kontor holding 10000 gives five and
// the ship the other two, going from 6000 to 2000. With 3000 and 2500 each place gives one load,
// so five requested become two offered.
TEST_F(TradeOfferTest, GoodsComeFromKontorThenShipsAndOnlyWhatWasFoundIsOffered) {
    struct Case {
        int32_t kontorStock;
        int32_t shipCargo;
        uint16_t requested;
        uint16_t offered; // 0: no offer at all
        int32_t kontorAfter;
        int32_t shipAfter;
    };
    // A ship that gave goods is left with whole loads: 2500 less 2000 leaves 500, which becomes 0,
    // and 5000 less 4000 leaves 1000, also 0. The kontor keeps its odd 1000, and a ship that gave
    // nothing keeps its 1800.
    const Case cases[] = {
        {10000, 6000, 7, 7, 0, 2000}, // the kontor cannot cover it: whole loads, the ship the rest
        {20000, 6000, 7, 7, 6000, 6000},
        {3000, 2500, 5, 2, 1000, 0}, // a ship short of the rest gives whole loads; it keeps whole loads
        {1500, 1800, 2, 0, 1500, 1800},
        {0, 5000, 2, 2, 0, 0}, // what stays aboard the covering ship counts in whole loads // less than a
                               // load anywhere: nothing to offer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kontorStock);
        SetUp();
        CKontor* k = Kontor(sender);
        const uint16_t ship = GiveShip(sender);
        k->goods.stock[GOOD_GRAIN] = c.kontorStock;
        g_FleetManager.ships[ship].cargo[GOOD_GRAIN] = c.shipCargo;
        TradeOffer* o = Offer(9, OFFER_GOODS, GOOD_GRAIN, c.requested, 1000);
        if (c.offered == 0) {
            EXPECT_EQ(o, nullptr);
            EXPECT_EQ(g_World.offers, nullptr);
            EXPECT_EQ(CountLetters(BRIEFSINN_SPIELERANGEBOTAN), 0u);
        } else {
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->count, c.offered);
            EXPECT_EQ(g_World.offers, o);
            EXPECT_EQ(CountLetters(BRIEFSINN_SPIELERANGEBOTVON), 1u);
            EXPECT_EQ(CountLetters(BRIEFSINN_SPIELERANGEBOTAN), 1u);
        }
        EXPECT_EQ(k->goods.stock[GOOD_GRAIN], c.kontorAfter);
        EXPECT_EQ(g_FleetManager.ships[ship].cargo[GOOD_GRAIN], c.shipAfter);
        TearDown();
    }
}

TEST_F(TradeOfferTest, AcceptedGoodsReachTheReceiversKontorAndThePriceIsPaid) {
    Kontor(sender)->goods.stock[GOOD_WINE] = 1000; // wine comes in barrels of 200
    CKontor* target = Kontor(receiver);
    ASSERT_NE(Offer(4, OFFER_GOODS, GOOD_WINE, 5, 3000), nullptr);
    // The offer's end is scheduled five ticks ahead, naming it.
    const ScheduledEvent* e = g_EventQueue.GetEvent(g_EventQueue.GetHead());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, EREIGNIS_SPIELERANGEBOT);
    EXPECT_EQ(e->due, g_World.tick + 5);
    // The event carries both merchants besides the key, because a key identifies an offer only
    // between the same sender and receiver.
    EXPECT_EQ(e->U32(8), 4u);
    EXPECT_EQ(e->U32(16), sender);
    EXPECT_EQ(e->U32(20), receiver);

    Answer(4, false);
    EXPECT_EQ(g_World.offers, nullptr);
    EXPECT_EQ(target->goods.stock[GOOD_WINE], 1000);
    EXPECT_EQ(Kontor(sender)->goods.stock[GOOD_WINE], 0);
    EXPECT_EQ(R().cash, 37000);
    EXPECT_EQ(S().cash, 53000);
    EXPECT_EQ(R().totalPurchases, 3000);
    EXPECT_EQ(S().totalSales, 3000);
    // The average is kept per unit, not per barrel: 3000 paid for 5 * 200 = 1000 units gives 3.
    EXPECT_FLOAT_EQ(target->averagePrice[GOOD_WINE], 3.0f);
}

// The second case is one short of the price of 3000, so it pins the exact limit of what the
// receiver can pay.
TEST_F(TradeOfferTest, RefusedAcceptanceChangesNothingAndTheGoodsGoBack) {
    struct Case {
        const char* why;
        bool receiverKontor;
        int32_t receiverCash;
    };
    // Without a kontor in the town the goods would be lost: the receiver must not pay for them.
    for (Case c : {Case{"no kontor", false, 40000}, Case{"cash short", true, 2999}}) {
        SCOPED_TRACE(c.why);
        SetUp();
        Kontor(sender)->goods.stock[GOOD_TIMBER] = 8000;
        if (c.receiverKontor) Kontor(receiver);
        R().cash = c.receiverCash;
        ASSERT_NE(Offer(4, OFFER_GOODS, GOOD_TIMBER, 4, 3000), nullptr);
        EXPECT_EQ(Kontor(sender)->goods.stock[GOOD_TIMBER], 0);
        // Called directly, since the answering command would also end the offer and hide the state
        // right after the refusal.
        EXPECT_NE(g_World.AcceptTradeOffer(4, sender, receiver), OFFER_ACCEPTED);
        EXPECT_EQ(R().cash, c.receiverCash);
        EXPECT_EQ(S().cash, 50000);
        // This lookup creates nothing, so it shows that the refused acceptance did not build a
        // kontor for the receiver.
        EXPECT_EQ(g_World.GetOrCreateKontor(receiver, kTown, false) != nullptr, c.receiverKontor);
        // The answering command ends the offer, and the goods return to the sender.
        Answer(4, false);
        EXPECT_EQ(g_World.offers, nullptr);
        EXPECT_EQ(Kontor(sender)->goods.stock[GOOD_TIMBER], 8000);
        if (c.receiverKontor) {
            EXPECT_EQ(Kontor(receiver)->goods.stock[GOOD_TIMBER], 0);
        }
        TearDown();
    }
}

TEST_F(TradeOfferTest, CancelledGoodsGoToTheFirstShipWithRoomWhenThereIsNoKontor) {
    const uint16_t second = GiveShip(sender);
    const uint16_t first = GiveShip(sender); // first in the chain
    g_FleetManager.ships[first].cargo[GOOD_GRAIN] = 6000;
    ASSERT_NE(Offer(2, OFFER_GOODS, GOOD_GRAIN, 3, 500), nullptr);
    EXPECT_EQ(g_FleetManager.ships[first].cargo[GOOD_GRAIN], 0);
    // The first ship has filled up meanwhile: the second takes the goods back.
    g_FleetManager.ships[first].cargo[GOOD_TIMBER] = 16000;
    // The first ship has 4000 of its 20000 free, less than the 6000 coming back. The goods are not
    // split, so all of them go to the second ship.
    Answer(2, true);
    EXPECT_EQ(g_FleetManager.ships[first].cargo[GOOD_GRAIN], 0);
    EXPECT_EQ(g_FleetManager.ships[second].cargo[GOOD_GRAIN], 6000);
    EXPECT_EQ(g_World.offers, nullptr);

    // With room on both ships the first in the chain takes the goods. Key 2 can be used again
    // because its earlier offer is gone.
    g_FleetManager.ships[second].cargo[GOOD_GRAIN] = 0;
    g_FleetManager.ships[first].cargo[GOOD_TIMBER] = 0;
    g_FleetManager.ships[first].cargo[GOOD_GRAIN] = 6000;
    ASSERT_NE(Offer(2, OFFER_GOODS, GOOD_GRAIN, 3, 500), nullptr);
    Answer(2, true);
    EXPECT_EQ(g_FleetManager.ships[first].cargo[GOOD_GRAIN], 6000);
}

// The amount held is cut to the sender's cash: 70000 offered out of 50000 holds 50000 and leaves
// 0. A merchant in debt holds 0 and stays at -10, yet the offer is recorded.
TEST_F(TradeOfferTest, MoneyOfferHoldsAtMostTheCashAndAnAcceptedOfferGivesNothingBack) {
    struct Case {
        int32_t cash;
        uint32_t amount;
        uint32_t held;
        int32_t cashAfter;
    };
    for (Case c : {Case{50000, 20000, 20000, 30000}, Case{50000, 70000, 50000, 0}, Case{-10, 5000, 0, -10},
                   Case{100000, 0x12345, 0x12345, 100000 - 0x12345}}) {
        SCOPED_TRACE(c.amount);
        SetUp();
        S().cash = c.cash;
        TradeOffer* o = MoneyOffer(7, c.amount, 100);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->MoneyAmount(), c.held);
        EXPECT_EQ(S().cash, c.cashAfter);
        // Refused: the money goes back.
        Answer(7, true);
        // What goes back is the amount held, not the amount asked for; otherwise the second case
        // would end at 70000 instead of 50000.
        EXPECT_EQ(S().cash, c.cashAfter + static_cast<int32_t>(c.held));
        EXPECT_EQ(R().cash, 40000);
        TearDown();
    }
    SetUp();
    ASSERT_NE(MoneyOffer(7, 20000, 100), nullptr);
    EXPECT_EQ(g_World.AcceptTradeOffer(7, sender, receiver), OFFER_ACCEPTED);
    EXPECT_EQ(R().cash, 40000 - 100 + 20000);
    EXPECT_EQ(S().cash, 30000 + 100);
    EXPECT_EQ(R().totalMiscIncome, 20000);
    EXPECT_EQ(R().totalMiscExpenses, 100);
    EXPECT_EQ(S().totalMiscExpenses, 20000);
    EXPECT_EQ(S().totalMiscIncome, 100);
    // After an acceptance the cancel must not refund: the sender would end at 50100 while the
    // receiver kept the 20000.
    g_World.CancelTradeOffer(g_World.offers, 7, sender, receiver);
    EXPECT_EQ(S().cash, 30100);
    EXPECT_EQ(R().cash, 59900);
}

TEST_F(TradeOfferTest, ShipChangesOwnerOnlyWhenItWasFreeToOffer) {
    const uint16_t other = GiveShip(sender);
    // Given last, this ship heads the sender's chain, so the transfer has to move the head on to
    // the other ship.
    const uint16_t ship = GiveShip(sender);
    const uint16_t own = GiveShip(receiver);
    ASSERT_NE(Offer(3, OFFER_SHIP, ship, 0, 9000), nullptr);
    EXPECT_EQ(g_FleetManager.ships[ship].state, SHIP_OFFERED);
    EXPECT_FALSE(InPortList(ship));

    ASSERT_EQ(g_World.AcceptTradeOffer(3, sender, receiver), OFFER_ACCEPTED);
    g_World.CancelTradeOffer(g_World.offers, 3, sender, receiver);
    const CShip& s = g_FleetManager.ships[ship];
    EXPECT_EQ(s.owner, receiver);
    EXPECT_EQ(s.state, SHIP_IDLE);
    EXPECT_TRUE(InPortList(ship));
    EXPECT_TRUE(s.changeMarks & SHIPCHG_OWNER);
    // The ship is put in front of the receiver's own one and taken out of the sender's chain; both
    // heads, both links and both counts have to change together.
    EXPECT_EQ(R().firstShip, ship);
    EXPECT_EQ(s.nextOfOwner, own);
    EXPECT_EQ(S().firstShip, other);
    EXPECT_EQ(g_FleetManager.ships[other].nextOfOwner, SHIP_NONE);
    EXPECT_EQ(R().shipCount, 2);
    EXPECT_EQ(S().shipCount, 1);
    EXPECT_EQ(R().cash, 31000);
    EXPECT_EQ(S().cash, 59000);
    EXPECT_EQ(R().totalMiscExpenses, 9000);

    // A ship at sea, or somebody else's, is not the sender's to offer: nobody pays for it.
    g_FleetManager.UnlinkFromPortList(other);
    g_FleetManager.ships[other].state = SHIP_AT_SEA;
    for (uint16_t item : {other, own}) {
        // The offer is recorded all the same, but with SHIP_NONE as its item, so it is the
        // acceptance that fails, before any cash moves.
        TradeOffer* o = Offer(5, OFFER_SHIP, item, 0, 100);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->item, SHIP_NONE);
        EXPECT_EQ(g_World.AcceptTradeOffer(5, sender, receiver), OFFER_ITEM_GONE);
        // Removing the offer frees key 5 for the next pass.
        g_World.CancelTradeOffer(g_World.offers, 5, sender, receiver);
    }
    EXPECT_EQ(g_FleetManager.ships[other].state, SHIP_AT_SEA);
    EXPECT_EQ(g_FleetManager.ships[own].owner, receiver);
    EXPECT_EQ(R().cash, 31000);
}

// Taking the offer back has to undo both marks of an offered ship, its state and its absence from
// the port list.
TEST_F(TradeOfferTest, CancelledShipReturnsToThePort) {
    const uint16_t ship = GiveShip(sender);
    ASSERT_NE(Offer(3, OFFER_SHIP, ship, 0, 9000), nullptr);
    Answer(3, true);
    EXPECT_EQ(g_FleetManager.ships[ship].state, SHIP_IDLE);
    EXPECT_EQ(g_FleetManager.ships[ship].owner, sender);
    EXPECT_TRUE(InPortList(ship));
    EXPECT_EQ(S().cash, 50000);
}

// A taken key is replaced by the next lower one, here 10 by 9. The direction counts too: the same
// key with sender and receiver swapped finds nothing.
TEST_F(TradeOfferTest, KeysStayUniqueBetweenTheSameMerchants) {
    ASSERT_NE(MoneyOffer(10, 1, 0), nullptr);
    TradeOffer* second = MoneyOffer(10, 1, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->key, 9u);
    EXPECT_TRUE(g_World.HasTradeOffer(g_World.offers, 10, sender, receiver));
    EXPECT_TRUE(g_World.HasTradeOffer(g_World.offers, 9, sender, receiver));
    EXPECT_FALSE(g_World.HasTradeOffer(g_World.offers, 9, receiver, sender));
    // Key 1 taken: a second one would need key 0, so it is dropped and its money stays.
    ASSERT_NE(MoneyOffer(1, 5, 0), nullptr);
    const int32_t cash = S().cash;
    EXPECT_EQ(MoneyOffer(1, 5, 0), nullptr);
    EXPECT_EQ(S().cash, cash);
}

// The grain is in stock, so only the bad field can be what stops an offer. The closing checks on
// cash and stock show that nothing was taken from the sender before the refusal.
TEST_F(TradeOfferTest, BadOffersAreNotRecorded) {
    Kontor(sender)->goods.stock[GOOD_GRAIN] = 8000;
    EXPECT_EQ(Offer(1, OFFER_GOODS, GOOD_GRAIN, 1, -500), nullptr); // would take from the sender
    EXPECT_EQ(Offer(1, OFFER_GOODS, 24, 1, 5), nullptr);
    EXPECT_EQ(Offer(1, 3, 0, 1, 5), nullptr);
    // Built by hand because Offer fills in the fixture's receiver; 200 names no merchant in a
    // world of two.
    TradeOffer o;
    o.key = 1;
    o.sender = static_cast<uint8_t>(sender);
    o.receiver = 200;
    o.kind = OFFER_MONEY;
    o.item = 100;
    uint8_t data[TRADE_OFFER_DATA_SIZE];
    PackTradeOfferData(o, data);
    EXPECT_EQ(g_World.AddTradeOffer(data, g_World.offers), nullptr);
    EXPECT_EQ(g_World.offers, nullptr);
    EXPECT_EQ(S().cash, 50000);
    EXPECT_EQ(Kontor(sender)->goods.stock[GOOD_GRAIN], 8000);
    EXPECT_EQ(g_World.AcceptTradeOffer(1, sender, receiver), OFFER_NOT_FOUND);
}

// Quantities are told in each good's own measure: 600 of wine are 3 barrels of 200 and 4000 of
// timber 2 loads of 2000. The ship's capacity of 20000 reads as 10 loads.
TEST_F(TradeOfferTest, DescriptionNamesItemAndPrice) {
    Kontor(sender)->goods.stock[GOOD_WINE] = 600;
    Kontor(sender)->goods.stock[GOOD_TIMBER] = 4000;
    const uint16_t ship = GiveShip(sender);
    ASSERT_NE(Offer(1, OFFER_GOODS, GOOD_WINE, 3, 250), nullptr);
    ASSERT_NE(Offer(2, OFFER_GOODS, GOOD_TIMBER, 2, 80), nullptr);
    ASSERT_NE(Offer(3, OFFER_SHIP, ship, 0, 9000), nullptr);
    ASSERT_NE(MoneyOffer(4, 1234, 7), nullptr);
    struct Case {
        uint32_t key;
        const char* text;
    };
    for (Case c : {Case{1, "3 \\B wine\nFor which I demand 250\\C.\n"},
                   Case{2, "2 \\L timber\nFor which I demand 80\\C.\n"},
                   Case{3, "the Maria, a cog with 10\\L loading capacity.\nFor which I demand 9000\\C.\n"},
                   Case{4, "1234\\C.\nFor which I demand 7\\C.\n"}}) {
        char buffer[256];
        const uint32_t n =
            g_World.DescribeTradeOffer(g_World.offers, c.key, sender, receiver, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(n, std::strlen(c.text) + 2);
    }
    char small[8];
    // Eight bytes hold 7 characters and the terminating zero. The result is the length written
    // plus two here as well, 7 + 2 = 9, while a key without an offer gives 0.
    EXPECT_EQ(g_World.DescribeTradeOffer(g_World.offers, 1, sender, receiver, small, sizeof small), 9u);
    EXPECT_STREQ(small, "3 \\B wi");
    EXPECT_EQ(g_World.DescribeTradeOffer(g_World.offers, 5, sender, receiver, small, sizeof small), 0u);
}

} // namespace
