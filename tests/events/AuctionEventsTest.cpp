/*
 * Runs ship and building auctions through the real command handlers and the event queue, then
 * checks who owns the item, what was paid and which letters went out. A command or a hand-made
 * event puts an auction into the queue; the fixture dispatches event after event with the clock
 * following, and a callback after each run can place a bid or note the state. World, fleet, queue
 * and letters are globals that the tests change in place, so the world has to be set up before any
 * ship or auction is made. The later tests write the event fields themselves to reach states such
 * as two auctions on one day or a building lost in mid-auction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/handlers/AuctionCommands.h"
#include "commands/handlers/LoanCommands.h"
#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetTestSupport.h"
#include "support/CommandFixture.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {

constexpr uint8_t kTown = 2;
constexpr uint8_t kSeller = 1;
constexpr uint8_t kBuyer = 2;

// Everything takes place around one seller, one buyer and one town. No merchant is a computer
// player unless a test makes him one, so an auction without a bid from the test ends unsold.
class AuctionEventsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(4, 4);
        g_RouteStore.Free();
        g_MessageQueue.Reset();
        // Nine ticks into a day of 256, so the clock does not start on a day boundary.
        g_World.tick = 300 * 256 + 9;
        // The tests measure every gain and cost against this sum of 100000, except where a
        // merchant is given other cash.
        for (uint32_t m = 0; m < 4; ++m)
            M(m).cash = 100000;
        g_World.GetOrCreateKontor(kSeller, kTown, true);
        // The guild takes ships of its members only.
        M(kSeller).residenceMask |= 1u << kTown;
        g_World.towns[kTown].flags &= ~static_cast<uint32_t>(TOWN_RIVER);
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    // A ship of the merchant lying in the town, in his chain of ships.
    uint16_t OwnShip(uint8_t owner) {
        const uint16_t ship = MakePortShip(owner, kTown, false);
        CShip& s = g_FleetManager.ships[ship];
        // Full condition keeps the start price free of any deduction for damage; the sale test
        // relies on this for its 17100.
        s.maxCondition = s.condition = 56000;
        // The ship goes in at the head of the owner's chain. Its link must take the old head
        // before the head is overwritten, or the ships already there would be lost from the chain.
        s.nextOfOwner = M(owner).firstShip;
        M(owner).firstShip = ship;
        return ship;
    }
    static uint16_t OnlyAuction() {
        // The list ends at the first index outside the capacity. If several auctions are queued,
        // the earliest in queue order is returned.
        for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity(); s = Ev(s).next)
            if (Ev(s).type == EREIGNIS_VERSTEIGERUNG || Ev(s).type == EREIGNIS_HAUS_VERSTEIGERUNG) return s;
        return EVENT_NONE;
    }
    // Runs the queue event by event, the clock following, until it is empty; `step` looks at
    // the world after every run.
    template <class Step> void RunQueue(Step step) {
        // The limit of 5000 runs turns an auction that keeps rescheduling itself into a failed
        // test instead of an endless loop.
        for (uint32_t n = 0; n < 5000; ++n) {
            const uint16_t head = g_EventQueue.GetHead();
            if (head >= g_EventQueue.GetCapacity()) return;
            // The clock moves up to the head event's due tick and stays put if that tick has
            // already passed, so time never goes back between runs.
            g_World.tick = std::max(g_World.tick, Ev(head).due);
            g_EventQueue.Dispatch(g_World.tick);
            step();
        }
        FAIL() << "the auction never ended";
    }
    void RunQueue() {
        RunQueue([] {});
    }
    // The letters of a type posted to the merchant.
    static std::vector<PlayerMessage> LettersTo(int32_t merchant, uint8_t type) {
        // Collects copies in the order of posting, so a test can check both the number of letters
        // and their contents.
        std::vector<PlayerMessage> out;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.recipient == merchant && p.letter.type == type) out.push_back(p.letter);
        return out;
    }
    // A human bid of one step above the price as soon as the first item is called.
    void BidWhenCalled(uint8_t bidder, uint32_t& paid) {
        // Makes sure of a single bid, since the callback goes on running until the queue is empty.
        // The price comes back through a reference because gtest's ASSERT macros need a function
        // returning void.
        bool done = false;
        RunQueue([&] {
            const uint16_t a = OnlyAuction();
            if (done || a == EVENT_NONE || Ev(a).U8(AUCTION_EVENT_STATE) != AUCTION_BIDDING) return;
            // The lowest bid that counts is the current price plus the current step: at 10000 with
            // a step of 600 that is 10600.
            paid = Ev(a).U16(AUCTION_EVENT_PRICE) + Ev(a).U16(AUCTION_EVENT_STEP);
            Run(MakeAuctionBidCommand(bidder, a, paid));
            // A failure here leaves only the callback, not the test, and the flag stays unset; the
            // check after the run then fails as well.
            ASSERT_EQ(Ev(a).U8(AUCTION_EVENT_LEADER), bidder);
            done = true;
        });
        ASSERT_TRUE(done);
    }
    TempDir dir;
};

// The step stays flat at the low end and then climbs: from 10000 to 30000 it rises by 800, from
// 30000 to 60000 by 1200, which is 4 for every 100 in both rows.
TEST_F(AuctionEventsTest, BidStepsGrowWithThePrice) {
    const struct {
        uint32_t price;
        uint16_t step;
    } cases[] = {{0, 100}, {2500, 100}, {4999, 200}, {10000, 600}, {30000, 1400}, {60000, 2600}};
    for (const auto& c : cases)
        EXPECT_EQ(GetAuctionBidStep(c.price), c.step) << c.price;
}

// The start price is seven tenths of the ship's value, cut down to a full hundred. Additions for
// the level and deductions for damage come before the factor: 24450 - 3000 = 21450, times 0.7 is
// 15015, giving 15000; 12074 + 2700 = 14774, times 0.7 is about 10341, giving 10300.
TEST_F(AuctionEventsTest, ShipStartPricesByTypeLevelAndHull) {
    const struct {
        uint8_t type, level;
        int32_t loads, max, condition;
        int32_t price;
    } cases[] = {
        {1, 0, 20, 56000, 56000, 17100}, // 24450 x 0.7 = 17115
        {1, 0, 20, 56000, 28000, 15000}, // less 3000 for the damage
        {0, 1, 18, 2800, 2800, 10300},   // f = 21: 12074 + 2700
        {0, 0, 23, 2800, 2800, 8900},    // f = 23: 12784
        {2, 0, 48, 2800, 2800, 15600},   // f = 48: 22346
        {3, 2, 50, 2800, 2800, 38200},   // f = 70: 36644 + 18000
        {0, 0, 10, 900000, 0, 0},        // a wreck is worth nothing
    };
    for (const auto& c : cases) {
        const uint16_t ship = MakePortShip(kSeller, kTown, false);
        CShip& s = g_FleetManager.ships[ship];
        s.type = c.type;
        s.level = c.level;
        // Capacity is stored at 2000 units a load, so 20 loads become 40000.
        s.capacity = c.loads * 2000;
        s.maxCondition = c.max;
        s.condition = c.condition;
        EXPECT_EQ(GetShipAuctionPrice(ship), c.price) << int(c.type) << " " << int(c.level) << " " << c.loads;
    }
    // An index just past the last ship gives -1, which keeps "no such ship" apart from the price 0
    // of a wreck.
    EXPECT_EQ(GetShipAuctionPrice(g_FleetManager.shipCapacity), -1);
}

TEST_F(AuctionEventsTest, AShipSoldToAnotherMerchantMovesMoneyAndLetters) {
    const uint16_t ship = OwnShip(kSeller);
    // An arbitrary number that must turn up again in the seller's letter.
    g_FleetManager.ships[ship].nameIndex = 7;
    Run(MakeShipToAuctionCommand(ship));
    const uint16_t a = OnlyAuction();
    ASSERT_NE(a, EVENT_NONE);
    uint32_t paid = 0;
    BidWhenCalled(kBuyer, paid);
    ASSERT_EQ(paid, 17100u + GetAuctionBidStep(17100));

    const CShip& s = g_FleetManager.ships[ship];
    EXPECT_EQ(s.owner, kBuyer);
    EXPECT_EQ(s.state, SHIP_IDLE);
    EXPECT_EQ(M(kBuyer).firstShip, ship);
    EXPECT_EQ(M(kSeller).firstShip, SHIP_NONE);
    // The fee is a tenth in whole coins and is borne by the seller alone. At a price of 18005 it
    // would be 1800, leaving him 16205, while the buyer pays the full 18005.
    const uint32_t fee = paid / 10;
    EXPECT_EQ(M(kSeller).cash, 100000 + static_cast<int32_t>(paid - fee));
    EXPECT_EQ(M(kBuyer).cash, 100000 - static_cast<int32_t>(paid));

    const std::vector<PlayerMessage> sold = LettersTo(kSeller, BRIEFSINN_VERSTEIGERT);
    ASSERT_EQ(sold.size(), 1u);
    EXPECT_EQ(sold[0].subject, kTown);
    EXPECT_EQ(sold[0].U8(8), M(kBuyer).firstName);
    EXPECT_EQ(sold[0].U8(9), M(kBuyer).familyName);
    EXPECT_EQ(sold[0].U16(10), 7);
    EXPECT_EQ(sold[0].U16(12), paid - fee);
    EXPECT_EQ(sold[0].U16(14), fee);
    const std::vector<PlayerMessage> bought = LettersTo(kBuyer, BRIEFSINN_ERSTEIGERT);
    ASSERT_EQ(bought.size(), 1u);
    // The names stand in the opposite order to the seller's letter: family name in byte 8, first
    // name in byte 9. Field 12 carries the ship's type here, not a sum of money.
    EXPECT_EQ(bought[0].U8(8), M(kSeller).familyName);
    EXPECT_EQ(bought[0].U8(9), M(kSeller).firstName);
    EXPECT_EQ(bought[0].U16(12), s.type);
    EXPECT_EQ(bought[0].U16(14), paid / 10);
    // The auction has closed and left its town.
    EXPECT_EQ(OnlyAuction(), EVENT_NONE);
    EXPECT_EQ(g_World.towns[kTown].auctionEvent, EVENT_NONE);
}

TEST_F(AuctionEventsTest, BuyingBackOnesOwnShipCostsTheFee) {
    const uint16_t ship = OwnShip(kSeller);
    Run(MakeShipToAuctionCommand(ship));
    uint32_t paid = 0;
    BidWhenCalled(kSeller, paid);
    EXPECT_EQ(g_FleetManager.ships[ship].owner, kSeller);
    // The seller pays the price to himself, so only the fee is missing afterwards. He gets one
    // letter of a separate kind in place of the usual pair for seller and buyer.
    EXPECT_EQ(M(kSeller).cash, 100000 - static_cast<int32_t>(paid / 10));
    EXPECT_EQ(LettersTo(kSeller, BRIEFSINN_VERSTEIGERT_ID).size(), 1u);
    EXPECT_TRUE(LettersTo(kSeller, BRIEFSINN_ERSTEIGERT).empty());
}

TEST_F(AuctionEventsTest, AnUnsoldShipStaysWithItsSeller) {
    const uint16_t ship = OwnShip(kSeller);
    g_FleetManager.ships[ship].nameIndex = 4;
    Run(MakeShipToAuctionCommand(ship));
    // Nobody bids, so the auction runs out by itself; no fee is taken and the ship returns to the
    // idle state.
    RunQueue();
    const CShip& s = g_FleetManager.ships[ship];
    EXPECT_EQ(s.owner, kSeller);
    EXPECT_EQ(s.state, SHIP_IDLE);
    EXPECT_EQ(M(kSeller).cash, 100000);
    const std::vector<PlayerMessage> keep = LettersTo(kSeller, BRIEFSINN_VERSTEIGERT_NO);
    ASSERT_EQ(keep.size(), 1u);
    // The name index fills both fields of this letter, where a sale would put the proceeds in the
    // second.
    EXPECT_EQ(keep[0].U16(10), 4);
    EXPECT_EQ(keep[0].U16(12), 4);
    // The ship may be offered again.
    Run(MakeShipToAuctionCommand(ship));
    // This is the state of a ship that is up for auction, so reaching it again shows that the
    // failed sale left nothing behind to block a new offer.
    EXPECT_EQ(g_FleetManager.ships[ship].state, SHIP_BOUGHT);
}

TEST_F(AuctionEventsTest, TheGuildScreenHearsOfTheAuction) {
    // Turns each notice into a line of text so that one comparison covers content and order. The
    // price is left out of the record, and a buyer of 255 stands for nobody.
    struct RecordingView : CViewNotify {
        void AuctionViewReset() override { seen.push_back("reset"); }
        void AuctionResult(uint8_t buyer, uint16_t item, uint32_t, uint8_t town, bool building) override {
            seen.push_back("result " + std::to_string(buyer) + " " + std::to_string(item) + " " +
                           std::to_string(town) + (building ? " building" : " ship"));
        }
        void AuctionClosed(uint8_t town) override { seen.push_back("closed " + std::to_string(town)); }
        std::vector<std::string> seen;
    } view;
    SetViewNotify(&view);
    const uint16_t ship = OwnShip(kSeller);
    Run(MakeShipToAuctionCommand(ship));
    RunQueue();
    // The view lives on the stack, so the global pointer must be cleared before it goes out of
    // scope.
    SetViewNotify(nullptr);
    const std::string result = "result 255 " + std::to_string(ship) + " " + std::to_string(kTown) + " ship";
    EXPECT_EQ(view.seen, (std::vector<std::string>{"reset", result, "closed " + std::to_string(kTown)}));
}

TEST_F(AuctionEventsTest, AGuildShipGoesToAComputerMerchant) {
    CMerchant& ai = M(0);
    ai.aiKind = 1;
    // A large target against a fleet of zero makes the merchant want ships, and the cash and
    // trading office let him bid in this town.
    ai.aiTargetCapacity = 100000;
    ai.fleetCapacity = 0;
    ai.cash = 1000000;
    g_World.GetOrCreateKontor(0, kTown, true);
    Run(MakeScheduleShipAuctionCommand(g_World.tick + SHIP_AUCTION_LEAD, kTown));
    uint16_t ship = SHIP_NONE;
    int64_t offer = 0, needed = 0;
    RunQueue([&] {
        const uint16_t a = OnlyAuction();
        if (a == EVENT_NONE) return;
        // The event starts without a ship and gets one later, so the index is noted the first time
        // the item field is filled. It must be kept because the event is gone once the auction
        // ends.
        if (ship == SHIP_NONE && Ev(a).U16(8) != AUCTION_ITEM_NONE) ship = Ev(a).U16(8);
        if (Ev(a).U8(AUCTION_EVENT_STATE) == AUCTION_BIDDING && Ev(a).U8(AUCTION_EVENT_LEADER) == 255) {
            const CShip& s = g_FleetManager.ships[ship];
            // Refreshed after every run while there is no leader, so the values left at the end
            // are those from just before the merchant's bid. The offer is what he would pay at
            // most, the other value what the next bid costs.
            offer = ai.AIGetShipBid(g_World.towns[kTown].GetShipValue(s), s.type, kTown);
            needed = Ev(a).U16(AUCTION_EVENT_PRICE) + Ev(a).U16(AUCTION_EVENT_STEP);
        }
    });
    ASSERT_NE(ship, SHIP_NONE);
    ASSERT_GE(offer, needed);
    const CShip& s = g_FleetManager.ships[ship];
    EXPECT_EQ(s.owner, 0);
    EXPECT_EQ(s.state, SHIP_IDLE);
    EXPECT_EQ(s.currentTown, kTown);
    EXPECT_EQ(ai.firstShip, ship);
    // The only computer merchant bids once: the price is one step above the start.
    EXPECT_EQ(ai.cash, 1000000 - needed);
    EXPECT_EQ(LettersTo(0, BRIEFSINN_ERSTEIGERT).size(), 1u);
    // The guild is the seller, so no merchant gets the letter about a sale.
    EXPECT_TRUE(LettersTo(kSeller, BRIEFSINN_VERSTEIGERT).empty());
}

TEST_F(AuctionEventsTest, AnUnsoldGuildShipLeavesTheGameWithoutALetter) {
    Run(MakeScheduleShipAuctionCommand(g_World.tick + SHIP_AUCTION_LEAD, 7));
    uint16_t ship = SHIP_NONE;
    RunQueue([&] {
        const uint16_t a = OnlyAuction();
        if (a != EVENT_NONE && ship == SHIP_NONE && Ev(a).U16(8) != AUCTION_ITEM_NONE) ship = Ev(a).U16(8);
    });
    ASSERT_NE(ship, SHIP_NONE);
    // States from this value upward mark a ship that is no longer in the game. An unsold guild
    // ship has no owner to go back to, unlike a merchant's.
    EXPECT_GE(g_FleetManager.ships[ship].state, SHIP_SHORT_FORM);
    EXPECT_TRUE(g_MessageQueue.posted.empty());
}

TEST_F(AuctionEventsTest, ABuildingPassesToTheHighestBidder) {
    CTown& t = g_World.towns[kTown];
    CKontor* k = g_World.GetOrCreateKontor(kSeller, kTown, false);
    const uint16_t farm = t.AllocBuildingEntry();
    // The fifth value links to the next business, so the farm is put at the head of the seller's
    // chain by this line and the next. The pair 10, 12 is how the offer command finds the
    // building, and 9 is the type expected in the letter.
    t.buildings[farm] = BuildingEntry{10, 12, kSeller, 9, k->firstBusiness, 0, 0};
    k->firstBusiness = farm;
    Run(MakeHouseAuctionOfferCommand(kTown, kSeller, 10, 12));
    // The lookup returns the start price of a building at auction, so a positive value also proves
    // that the offer was accepted.
    const int32_t start = g_EventQueue.FindHouseAuction(kTown, farm);
    ASSERT_GT(start, 0);
    // A bid for a building needs a trading office in its town.
    ASSERT_NE(g_World.GetOrCreateKontor(kBuyer, kTown, true), nullptr);
    uint32_t paid = 0;
    BidWhenCalled(kBuyer, paid);
    EXPECT_EQ(paid, static_cast<uint32_t>(start) + GetAuctionBidStep(start));

    EXPECT_EQ(t.buildings[farm].owner, kBuyer);
    k = g_World.GetOrCreateKontor(kSeller, kTown, false);
    const CKontor* bk = g_World.GetOrCreateKontor(kBuyer, kTown, false);
    ASSERT_NE(bk, nullptr);
    // The farm was the seller's only business, so his chain is empty again, and the building has
    // to appear in the buyer's chain as well as under his name.
    EXPECT_EQ(k->firstBusiness, 0xFFFF);
    EXPECT_EQ(bk->firstBusiness, farm);
    EXPECT_EQ(M(kSeller).cash, 100000 + static_cast<int32_t>(paid - paid / 10));
    EXPECT_EQ(M(kBuyer).cash, 100000 - static_cast<int32_t>(paid));

    const std::vector<PlayerMessage> sold = LettersTo(kSeller, BRIEFSINN_HANSETAG_GRUND);
    ASSERT_EQ(sold.size(), 1u);
    // Both building letters name their recipient first, at byte 8, and the other party at byte 10.
    EXPECT_EQ(sold[0].U8(8), M(kSeller).firstName);
    EXPECT_EQ(sold[0].U8(10), M(kBuyer).firstName);
    EXPECT_EQ(sold[0].U8(13), 9);
    // The price is given in hundreds here, unlike in the ship letters: 12345 would appear as 123.
    EXPECT_EQ(sold[0].U16(14), paid / 100);
    const std::vector<PlayerMessage> bought = LettersTo(kBuyer, BRIEFSINN_HAUSERSTEIGERT);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].U8(8), M(kBuyer).firstName);
    EXPECT_EQ(bought[0].U8(10), M(kSeller).firstName);
    EXPECT_FALSE(g_EventQueue.HasHouseAtAuction(kBuyer));
}

TEST_F(AuctionEventsTest, AnUnsoldBuildingIsKept) {
    CTown& t = g_World.towns[kTown];
    CKontor* k = g_World.GetOrCreateKontor(kSeller, kTown, false);
    const uint16_t house = t.AllocBuildingEntry();
    t.buildings[house] = BuildingEntry{10, 12, kSeller, 22, k->firstHouse, 0, 0};
    k->firstHouse = house;
    // This command takes the index of the building entry, where the offer command in the previous
    // test takes its position.
    Run(MakeScheduleHouseAuctionCommand(kTown, house));
    RunQueue();
    EXPECT_EQ(t.buildings[house].owner, kSeller);
    EXPECT_EQ(k->firstHouse, house);
    EXPECT_EQ(M(kSeller).cash, 100000);
    const std::vector<PlayerMessage> kept = LettersTo(kSeller, BRIEFSINN_HAUSVERSTEIGERT_NO);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].U8(13), 22);
}

TEST_F(AuctionEventsTest, ASecondAuctionInTheTownWaitsForTheFirst) {
    // Clears the nine odd ticks: 76809 becomes 76800, so the auctions fall due at 77056 and the
    // second one is put off by a full day to 77312.
    const uint32_t day = g_World.tick & ~255u;
    // Builds an auction by hand with one item in the first of its three places, not yet begun and
    // without a leader.
    auto waiting = [&](uint16_t item) {
        const uint16_t s = AddEvent(EREIGNIS_VERSTEIGERUNG, day + 256);
        Ev(s).SetU16(8, item);
        Ev(s).SetU16(10, AUCTION_ITEM_NONE);
        Ev(s).SetU16(12, AUCTION_ITEM_NONE);
        Ev(s).SetU8(AUCTION_EVENT_STATE, AUCTION_WAITING);
        Ev(s).SetU8(AUCTION_EVENT_TOWN, kTown);
        Ev(s).SetU8(AUCTION_EVENT_LEADER, 255);
        return s;
    };
    const uint16_t first = waiting(OwnShip(kSeller));
    const uint16_t second = waiting(OwnShip(kSeller));
    g_World.tick = day + 256;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.towns[kTown].auctionEvent, first);
    EXPECT_EQ(Ev(first).U8(AUCTION_EVENT_STATE), AUCTION_ITEM_BEGINS);
    EXPECT_EQ(Ev(second).U8(AUCTION_EVENT_STATE), AUCTION_WAITING);
    EXPECT_EQ(Ev(second).due, day + 512);

    // A slot left behind by an event that no longer runs does not hold the town.
    g_EventQueue.Clear();
    const uint16_t lone = waiting(OwnShip(kSeller));
    g_World.towns[kTown].auctionEvent = static_cast<uint16_t>(lone + 1);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.towns[kTown].auctionEvent, lone);
}

TEST_F(AuctionEventsTest, AHotseatMaximumBidsStepByStep) {
    const uint16_t ship = OwnShip(kSeller);
    // Due one tick later than the bids, so each dispatch below runs the bid event and leaves the
    // auction itself alone.
    const uint16_t a = AddEvent(EREIGNIS_VERSTEIGERUNG, g_World.tick + 1);
    Ev(a).SetU16(8, ship);
    Ev(a).SetU16(10, AUCTION_ITEM_NONE);
    Ev(a).SetU16(12, AUCTION_ITEM_NONE);
    Ev(a).SetU16(AUCTION_EVENT_PRICE, 10000);
    Ev(a).SetU16(AUCTION_EVENT_STEP, 600);
    Ev(a).SetU16(AUCTION_EVENT_TICKS, 9);
    Ev(a).SetU8(AUCTION_EVENT_STATE, 5);
    Ev(a).SetU8(AUCTION_EVENT_TOWN, kTown);
    Ev(a).SetU8(AUCTION_EVENT_LEADER, 255);
    // The next bid costs 10000 + 600. A maximum of 10600 just covers it and raises the price;
    // 10599 falls short by one and the bid event is dropped. A leader does not outbid himself, and
    // a bid for an item not yet called waits, so both keep their event and leave the price
    // unchanged.
    struct Case {
        const char* name;
        uint32_t maximum;
        uint16_t item;
        uint8_t leader;
        bool kept;
        uint16_t price;
        uint8_t newLeader;
    };
    const Case cases[] = {
        {"raises by one step", 10600, ship, 255, true, 10600, kBuyer},
        {"below the next step", 10599, ship, 255, false, 10000, 255},
        {"already leading", 20000, ship, kBuyer, true, 10000, kBuyer},
        {"another item is on", 20000, static_cast<uint16_t>(ship + 1), 255, true, 10000, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ev(a).SetU16(AUCTION_EVENT_PRICE, 10000);
        Ev(a).SetU8(AUCTION_EVENT_LEADER, c.leader);
        Ev(a).SetU8(AUCTION_EVENT_STATE, 5);
        uint16_t h = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HOTSEATGEBOT, &h);
        // The bid event holds the maximum in field 8, the slot of the auction in 12, the item
        // meant in 14, and then bidder and town.
        e->SetU32(8, c.maximum);
        e->SetU16(12, a);
        e->SetU16(14, c.item);
        e->SetU8(16, kBuyer);
        e->SetU8(17, kTown);
        g_EventQueue.Dispatch(g_World.tick);
        EXPECT_EQ(Ev(h).type == EREIGNIS_HOTSEATGEBOT, c.kept);
        EXPECT_EQ(Ev(a).U16(AUCTION_EVENT_PRICE), c.price);
        EXPECT_EQ(Ev(a).U8(AUCTION_EVENT_LEADER), c.newLeader);
        if (c.kept) {
            // A kept bid must be put off to a later tick, or the same dispatch would find it due
            // again.
            EXPECT_GT(Ev(h).due, g_World.tick);
        }
        if (c.price != 10000) {
            EXPECT_EQ(Ev(a).U8(AUCTION_EVENT_STATE), AUCTION_BIDDING);
        }
        // Clears away a kept bid so that it cannot raise the price in the next case.
        g_EventQueue.RemoveEventsOfType(EREIGNIS_HOTSEATGEBOT);
    }
}

TEST_F(AuctionEventsTest, ABurntBuildingLeavesItsAuction) {
    const uint16_t s = AddEvent(EREIGNIS_HAUS_VERSTEIGERUNG, g_World.tick + 1);
    // The item carries a flag bit next to the building's number, and the removal must still match
    // it when given the plain 5.
    Ev(s).SetU16(8, 5 | AUCTION_ITEM_INSIDE);
    Ev(s).SetU16(10, 7);
    Ev(s).SetU16(12, AUCTION_ITEM_NONE);
    Ev(s).SetU8(AUCTION_EVENT_STATE, AUCTION_BIDDING);
    Ev(s).SetU8(AUCTION_EVENT_TOWN, kTown);
    Ev(s).SetU8(AUCTION_EVENT_LEADER, 3);
    g_World.towns[kTown].auctionEvent = s;
    g_EventQueue.RemoveHouseFromAuction(kTown, 5);
    // The second item moves up into the first place and its old place is emptied. The bid of
    // merchant 3 was for the burnt building, so it must not carry over to the next one.
    EXPECT_EQ(Ev(s).U16(8), 7);
    EXPECT_EQ(Ev(s).U16(10), AUCTION_ITEM_NONE);
    EXPECT_EQ(Ev(s).U8(AUCTION_EVENT_STATE), AUCTION_ITEM_BEGINS); // the next one is called afresh
    EXPECT_EQ(Ev(s).U8(AUCTION_EVENT_LEADER), 255);
    g_EventQueue.RemoveHouseFromAuction(1, 7); // another town's building
    EXPECT_EQ(Ev(s).U16(8), 7);
    // With the last item gone the auction has nothing left to sell, so its event is freed and the
    // town is open for another.
    g_EventQueue.RemoveHouseFromAuction(kTown, 7);
    EXPECT_EQ(Ev(s).type, EVENT_FREE);
    EXPECT_EQ(g_World.towns[kTown].auctionEvent, EVENT_NONE);
}

} // namespace
