/*
 * Sends loan, auction, share and impounding commands through Run in a world of four merchants and
 * four towns, then looks at what they left behind. Loans, auctions, hotseat bids and share
 * holdings are all events in g_EventQueue, known by their slot, with their fields at named offsets
 * in the event. Money moves between merchants' cash, and 255 stands for a side that is no
 * merchant. A command that must be refused is checked by comparing the state bytes from before and
 * after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetTestSupport.h"
#include "world/Town.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/WorldTestSupport.h"
#include "support/SimulationBytes.h"
#include "support/CommandFixture.h"

namespace {
class LoanCommandsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(4, 4);
        // Tick 17 of day 100, a day being 256 ticks. The odd 17 matters: the loan stamp must drop
        // it, and the condition of a seized ship is worked out from it.
        g_World.tick = 100 * 256 + 17;
        g_World.dayOfYear = 100;
        g_MessageQueue.Reset();
        for (uint32_t m = 0; m < 4; ++m)
            M(m).cash = 100000;
    }
    // Compared around refused commands, so that a change in a field the test does not name is
    // caught too.
    static std::vector<uint8_t> StateBytes() { return SimulationBytes(false); }
    // A loan of a citizen of town 1 whose lender is merchant 2.
    uint16_t CitizenLoan(uint32_t sum, uint8_t repaidShare = 0) {
        const uint16_t s = AddEvent(EREIGNIS_KREDITE, g_World.tick + 5000);
        Ev(s).SetU32(LOAN_SUM, sum);
        // Only the lowest byte of the stamp. The grant test reads all four bytes, where the upper
        // three carry the tick of the loan.
        Ev(s).SetU8(LOAN_STAMP, repaidShare);
        Ev(s).SetU8(LOAN_LENDER, 2);
        Ev(s).SetU8(LOAN_BORROWER, 255);
        Ev(s).SetU8(LOAN_KIND, 0);
        Ev(s).SetU8(LOAN_TOWN, 1);
        Ev(s).SetU8(LOAN_CITIZEN_CLASS, 2); // class 1: beer, meat, wool
        return s;
    }
    TempDir dir;
};

TEST_F(LoanCommandsTest, GrantLoanMovesMoneyAndSchedulesTheLoan) {
    const uint8_t citizen[3] = {4, 5, 6};
    struct Case {
        const char* name;
        uint8_t lender, borrower, town, slot, level;
        uint16_t lent;
        int32_t lenderCash;
        uint16_t requestAmount;
        bool granted;
        bool reputation;
    };
    // Slots below 6 name a citizen's request, 15 is a loan without one. The refused rows each
    // spoil one condition: 4999 in cash is one short of the 5000 lent. In the bank's row the cash
    // of 0 belongs to merchant 1, who takes no part, so it must not stop the loan.
    const Case cases[] = {
        {"merchant to merchant, level 1", 1, 0, 1, 15, 1, 5000, 100000, 0, true, true},
        {"level 7 counts as 4: no reputation", 1, 0, 1, 15, 7, 5000, 100000, 0, true, false},
        {"merchant to citizen grants a request", 1, 255, 1, 4, 0, 3000, 100000, 3000, true, true},
        {"request asked for another sum", 1, 255, 1, 4, 0, 2000, 100000, 3000, false, false},
        {"request already granted", 1, 255, 1, 4, 0, 3000, 100000, 0, false, false},
        {"bank to merchant", 255, 0, 2, 15, 0, 50000, 0, 0, true, false},
        {"lender short of cash", 1, 0, 1, 15, 1, 5000, 4999, 0, false, false},
        {"lender in debt", 1, 0, 1, 15, 1, 5000, -10, 0, false, false},
        {"town out of range", 1, 0, 4, 15, 1, 5000, 100000, 0, false, false},
        {"lending to oneself", 1, 1, 1, 15, 1, 5000, 100000, 0, false, false},
        {"nothing lent", 1, 0, 1, 15, 1, 0, 100000, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_EventQueue.Clear();
        M(0).cash = 1000;
        M(1).cash = c.lenderCash;
        // Cleared for each row, since the gain is later compared with zero. The row with town 4 is
        // meant for the command, not for this setup, so the remainder turns it into town 0 here.
        M(1).reputationParts[c.town % 4] = ReputationParts{};
        g_World.towns[1].loanRequests[1] = LoanEntry{2, 4, 5, 8, c.requestAmount};
        const std::vector<uint8_t> before = StateBytes();
        // The sender names a repayment of 700 above the sum lent, 5700 for 5000, and a mark of 3.
        // A loan without a request keeps both; a request keeps neither and is booked at computed
        // terms.
        Run(MakeLoanCommand(c.lent + 700, 0, citizen, c.lent, 8, 3, c.lender, c.borrower, c.town, c.slot,
                            c.level));
        if (!c.granted) {
            EXPECT_EQ(StateBytes(), before);
            continue;
        }
        ASSERT_NE(g_EventQueue.GetHead(), EVENT_NONE);
        const ScheduledEvent& e = Ev(g_EventQueue.GetHead());
        EXPECT_EQ(e.type, EREIGNIS_KREDITE);
        // 1792 ticks are seven days of 256, so eight weeks fall due 14336 ticks from now.
        EXPECT_EQ(e.due, g_World.tick + 8 * 1792);
        // A citizen's request is booked at the rate of the sent level, whatever sum the sender
        // wrote, and a default mark outside 51..128 is none.
        LoanRecord terms;
        terms.amount = c.lent;
        terms.term = 8;
        // Slot and level share one byte, the slot in the upper four bits: slot 4 with level 0
        // gives 64.
        terms.kind = static_cast<uint8_t>(c.slot * 16 + c.level);
        ComputeLoanTerms(terms);
        const bool request = c.slot < 6;
        EXPECT_EQ(e.U32(LOAN_SUM), request ? terms.repayment : c.lent + 700u);
        // Tick 25617 loses its low byte and becomes 25600. An ordinary loan then stores 25603, a
        // granted request 25600.
        EXPECT_EQ(e.U32(LOAN_STAMP), (g_World.tick & ~0xFFu) | (request ? 0u : 3u));
        EXPECT_EQ(e.U8(LOAN_LENDER), c.lender);
        EXPECT_EQ(e.U8(LOAN_BORROWER), c.borrower);
        EXPECT_EQ(e.U8(LOAN_WEEKS), 8);
        EXPECT_EQ(e.U8(LOAN_TOWN), c.town);
        EXPECT_EQ(e.U8(LOAN_CITIZEN_FIRST), 5);
        if (c.borrower == 0) {
            EXPECT_EQ(M(0).cash, 1000 + c.lent);
        }
        if (c.lender == 1) {
            EXPECT_EQ(M(1).cash, c.lenderCash - c.lent);
        }
        if (c.slot == 4) {
            // Granting sets the request's amount to 0, the very state from which the row "request
            // already granted" starts, so the same request cannot be paid out twice.
            EXPECT_EQ(g_World.towns[1].loanRequests[1].amount, 0);
        }
        // The town needs no remainder here: the row with town 4 has already left the loop as
        // refused.
        const float gain = M(1).reputationParts[c.town].decaying;
        if (c.reputation)
            EXPECT_GT(gain, 0.0f);
        else
            EXPECT_EQ(gain, 0.0f);
    }
}

TEST_F(LoanCommandsTest, RepayLoanOnlyByItsBorrowerWithTheMoney) {
    struct Case {
        const char* name;
        uint32_t payer;
        int32_t cash;
        bool repaid;
    };
    const Case cases[] = {
        {"the borrower", 0, 9000, true},
        {"another merchant", 1, 9000, false},
        {"a citizen index", 255, 9000, false},
        {"the borrower without the money", 0, 7999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_EventQueue.Clear();
        const uint16_t s = AddEvent(EREIGNIS_KREDITE, g_World.tick + 100);
        Ev(s).SetU32(LOAN_SUM, 8000);
        Ev(s).SetU8(LOAN_LENDER, 2);
        // Merchant 1 tries to pay a loan of merchant 0. In the other rows the payer is the
        // borrower on record, even 255: that row shows that matching the borrower field is not
        // enough, the payer must be a merchant as well.
        Ev(s).SetU8(LOAN_BORROWER, static_cast<uint8_t>(c.payer == 1 ? 0 : c.payer));
        M(0).cash = M(1).cash = c.cash;
        M(2).cash = 100;
        const std::vector<uint8_t> before = StateBytes();
        Run(MakeRepayLoanCommand(c.payer, s));
        if (!c.repaid) {
            EXPECT_EQ(StateBytes(), before);
            continue;
        }
        EXPECT_EQ(M(0).cash, c.cash - 8000);
        EXPECT_EQ(M(2).cash, 8100);
        // The event still sits in its slot after repayment, with both sides set to 255. Code that
        // walks the loans must therefore expect entries that bind no merchant.
        EXPECT_EQ(Ev(s).U8(LOAN_BORROWER), 255);
        EXPECT_EQ(Ev(s).U8(LOAN_LENDER), 255);
    }
    // A slot that holds no loan.
    const uint16_t other = AddEvent(EREIGNIS_ANTEILE, g_World.tick + 100);
    const std::vector<uint8_t> before = StateBytes();
    Run(MakeRepayLoanCommand(0, other));
    // The capacity is the first number past the last slot, so the command must check the range
    // before it looks at the event.
    Run(MakeRepayLoanCommand(0, g_EventQueue.GetCapacity()));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(LoanCommandsTest, BidsMustBeatTheHighestBidWithCashInHand) {
    struct Case {
        const char* name;
        uint8_t state;
        uint32_t bidder;
        uint32_t bid;
        int32_t cash;
        bool taken;
    };
    // The standing bid is 12000 by merchant 3, and states 4 and 5 take bids. The price is stored
    // in 16 bits: 70000 would end up as 4464, so it is refused although the bidder has 100000 in
    // cash.
    const Case cases[] = {
        {"a higher bid", 5, 1, 12001, 20000, true},
        {"equal to the highest bid", 5, 1, 12000, 20000, false},
        {"already the highest bidder", 5, 3, 13000, 20000, false},
        {"before the bidding", 3, 1, 13000, 20000, false},
        {"after the bidding", 7, 1, 13000, 20000, false},
        {"more than the cash", 4, 1, 13000, 12999, false},
        {"in debt", 4, 1, 13000, -1, false},
        {"beyond the price field", 4, 1, 70000, 100000, false},
        {"unknown bidder", 4, 4, 13000, 20000, false},
    };
    // A building auction takes bids only from merchants with a trading office in its town.
    {
        g_EventQueue.Clear();
        const uint16_t s = AddEvent(EREIGNIS_HAUS_VERSTEIGERUNG, g_World.tick + 1);
        Ev(s).SetU16(AUCTION_PRICE, 12000);
        Ev(s).SetU8(AUCTION_STATE, 5);
        Ev(s).SetU8(AUCTION_TOWN, 2);
        Ev(s).SetU8(AUCTION_LEADER, 3);
        M(1).cash = 20000;
        Run(MakeAuctionBidCommand(1, s, 13000));
        EXPECT_EQ(Ev(s).U8(AUCTION_LEADER), 3);
        // The office is all that changes between the two bids of 13000, so it alone decides that
        // the second is taken.
        ASSERT_NE(g_World.GetOrCreateKontor(1, 2, true), nullptr);
        Run(MakeAuctionBidCommand(1, s, 13000));
        EXPECT_EQ(Ev(s).U8(AUCTION_LEADER), 1);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_EventQueue.Clear();
        const uint16_t s = AddEvent(EREIGNIS_VERSTEIGERUNG, g_World.tick + 1);
        Ev(s).SetU16(AUCTION_PRICE, 12000);
        // Not zero, so that the reset by a taken bid shows. Such a bid also puts state 5 back to
        // 4, which opens the count anew for the other bidders.
        Ev(s).SetU16(AUCTION_TICKS, 9);
        Ev(s).SetU8(AUCTION_STATE, c.state);
        Ev(s).SetU8(AUCTION_LEADER, 3);
        M(1).cash = c.cash;
        const std::vector<uint8_t> before = StateBytes();
        Run(MakeAuctionBidCommand(c.bidder, s, c.bid));
        if (!c.taken) {
            EXPECT_EQ(StateBytes(), before);
            continue;
        }
        EXPECT_EQ(Ev(s).U16(AUCTION_PRICE), c.bid);
        EXPECT_EQ(Ev(s).U8(AUCTION_LEADER), c.bidder);
        EXPECT_EQ(Ev(s).U8(AUCTION_STATE), 4);
        EXPECT_EQ(Ev(s).U16(AUCTION_TICKS), 0);
    }
}

TEST_F(LoanCommandsTest, TakingPartSetsTheHumanOrdinalBit) {
    // With merchant 1 run by the computer, merchant 2 is the second human and gets bit 1, mask
    // 0x02. A bit taken from the merchant's index would give 0x04.
    M(1).aiKind = 1; // a computer merchant between the humans
    const uint16_t s = AddEvent(EREIGNIS_HAUS_VERSTEIGERUNG, g_World.tick + 1);
    Ev(s).SetU8(AUCTION_TOWN, 2);
    // Only the members of the town's guild may enter their names.
    Run(MakeAuctionJoinCommand(2, s, true));
    EXPECT_EQ(Ev(s).U8(AUCTION_BIDDERS), 0);
    // Merchant 1 becomes a resident too, so that his refusal further down can only come from his
    // being a computer merchant.
    for (uint32_t m : {0u, 1u, 2u})
        M(m).residenceMask |= 1u << 2;
    Run(MakeAuctionJoinCommand(2, s, true)); // the second human: bit 1
    EXPECT_EQ(Ev(s).U8(AUCTION_BIDDERS), 0x02);
    Run(MakeAuctionJoinCommand(0, s, true));
    EXPECT_EQ(Ev(s).U8(AUCTION_BIDDERS), 0x03);
    // Leaving clears the merchant's own bit and no other: 0x03 becomes 0x01.
    Run(MakeAuctionJoinCommand(2, s, false));
    EXPECT_EQ(Ev(s).U8(AUCTION_BIDDERS), 0x01);
    const std::vector<uint8_t> before = StateBytes();
    Run(MakeAuctionJoinCommand(1, s, true)); // computer merchants bid by themselves
    Run(MakeAuctionJoinCommand(9, s, true));
    Run(MakeAuctionJoinCommand(0, s + 1, true));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(LoanCommandsTest, HotseatBidIsMadeOnceThenRaised) {
    const uint16_t a = AddEvent(EREIGNIS_VERSTEIGERUNG, g_World.tick + 1);
    Ev(a).SetU8(AUCTION_TOWN, 2);
    // The list has three 16-bit entries, here item 7 and two fillers of 0xFFFF. As the filler does
    // stand in the list, a bid on item 0xFFFF would find a match there; it is tried below and must
    // be refused.
    Ev(a).SetU16(AUCTION_ITEMS, 7);
    Ev(a).SetU16(AUCTION_ITEMS + 2, 0xFFFF);
    Ev(a).SetU16(AUCTION_ITEMS + 4, 0xFFFF);
    Run(MakeHotseatBidCommand(0x80000000u | 15000, a, 7, 1));
    // The bid is an event of its own, found by merchant 1, town 2 and item 7. The top bit sent
    // with the sum is not stored: the word at offset 8 reads 15000. Offset 12 holds the slot of
    // the auction.
    const uint16_t bidSlot = FindHotseatBid(g_EventQueue, 1, 2, 7);
    ASSERT_NE(bidSlot, EVENT_NONE);
    EXPECT_EQ(Ev(bidSlot).due, g_World.tick + 1);
    EXPECT_EQ(Ev(bidSlot).U32(8), 15000u);
    EXPECT_EQ(Ev(bidSlot).U16(12), a);
    Run(MakeHotseatBidCommand(17000, a, 7, 1));
    EXPECT_EQ(Ev(bidSlot).U32(8), 17000u);
    // The auction and one bid: raising 15000 to 17000 rewrites the same event. A second event for
    // the same merchant and item would leave two bids standing.
    EXPECT_EQ(g_EventQueue.CountActive(), 2u);
    const std::vector<uint8_t> before = StateBytes();
    Run(MakeHotseatBidCommand(200000, a, 7, 1));    // more than he has
    Run(MakeHotseatBidCommand(100, bidSlot, 7, 1)); // not an auction
    Run(MakeHotseatBidCommand(100, a, 7, 9));
    Run(MakeHotseatBidCommand(16000, a, 7, 1)); // a standing bid is never lowered
    Run(MakeHotseatBidCommand(0, a, 7, 2));     // nothing offered
    Run(MakeHotseatBidCommand(500, a, 8, 2));   // not an item of the auction
    Run(MakeHotseatBidCommand(500, a, 0xFFFF, 2));
    EXPECT_EQ(StateBytes(), before);
    // A building goes only to a bidder with a trading office in the town.
    Ev(a).type = EREIGNIS_HAUS_VERSTEIGERUNG;
    Run(MakeHotseatBidCommand(500, a, 7, 2));
    EXPECT_EQ(FindHotseatBid(g_EventQueue, 2, 2, 7), EVENT_NONE);
    ASSERT_NE(g_World.GetOrCreateKontor(2, 2, true), nullptr);
    Run(MakeHotseatBidCommand(500, a, 7, 2));
    EXPECT_NE(FindHotseatBid(g_EventQueue, 2, 2, 7), EVENT_NONE);
}

TEST_F(LoanCommandsTest, GuildShipAuctionNeedsTheLeadTime) {
    const uint32_t now = g_World.tick;
    Run(MakeScheduleShipAuctionCommand(now + SHIP_AUCTION_LEAD - 1, 2));
    // A tick already past. In unsigned 32-bit arithmetic, now - 1 less now is 4294967295, which
    // would look like ample lead time if only the difference were checked.
    Run(MakeScheduleShipAuctionCommand(now - 1, 2));
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
    // The second argument may exceed the number of towns and is brought into range by the
    // remainder: 7 becomes town 3. The auction starts in state 0 with no item in its first entry.
    Run(MakeScheduleShipAuctionCommand(now + SHIP_AUCTION_LEAD, 7));
    ASSERT_EQ(g_EventQueue.CountActive(), 1u);
    const ScheduledEvent& e = Ev(g_EventQueue.GetHead());
    EXPECT_EQ(e.type, EREIGNIS_VERSTEIGERUNG);
    EXPECT_EQ(e.due, now + SHIP_AUCTION_LEAD);
    EXPECT_EQ(e.U8(AUCTION_STATE), 0);
    EXPECT_EQ(e.U8(AUCTION_TOWN), 7 % 4);
    EXPECT_EQ(e.U16(AUCTION_ITEMS), 0xFFFF);
}

TEST_F(LoanCommandsTest, SharesAreFloatedBoughtAndSold) {
    M(0).companyValue = 100000; // 1000 a per cent; 1206 on offer
    // Floating 50 per cent is cut to 45.
    Run(MakeTradeSharesCommand(0, 50, 0, 255, 45 * 1000));
    uint16_t offer = EVENT_NONE;
    // The command hands back no slot, so the offer is looked up by its type; it is the only share
    // event so far.
    for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
        if (Ev(s).type == EREIGNIS_ANTEILE) offer = s;
    ASSERT_NE(offer, EVENT_NONE);
    EXPECT_EQ(Ev(offer).U8(SHARE_PERCENT), 45);
    EXPECT_EQ(Ev(offer).U8(SHARE_HOLDER), 255);
    EXPECT_EQ(M(0).cash, 100000 + 45000);
    EXPECT_EQ(M(0).totalMiscIncome, 45000) << "share income is booked";

    // Nothing more may go outside.
    std::vector<uint8_t> before = StateBytes();
    // All 45 per cent are out already, so even one more is refused.
    Run(MakeTradeSharesCommand(0, 1, 0, 255, 0));
    EXPECT_EQ(StateBytes(), before);

    // Merchant 1 buys 10 per cent: a holding of his own.
    Run(MakeTradeSharesCommand(0, 10, 255, 1, 10 * 1206));
    EXPECT_EQ(M(1).cash, 100000 - 12060);
    EXPECT_EQ(M(1).totalMiscExpenses, 12060) << "share spending is booked";
    EXPECT_EQ(Ev(offer).U8(SHARE_PERCENT), 35);
    EXPECT_EQ(g_EventQueue.CountActive(), 2u);

    // The owner buys some of his own offer back: he pays, no holding comes of it.
    Run(MakeTradeSharesCommand(0, 5, 255, 0, 5 * 1206));
    EXPECT_EQ(Ev(offer).U8(SHARE_PERCENT), 30);
    EXPECT_EQ(g_EventQueue.CountActive(), 2u);

    struct Refused {
        const char* name;
        uint8_t percent, seller, buyer;
        uint32_t price;
    };
    // The prices and amounts lie just past their limits: 6029 where 6030 is asked, 31 per cent
    // where 30 are on offer, 5006 where 5005 is paid. Merchant 2 has 100000 in cash, so lack of
    // money is never the reason.
    const Refused refused[] = {
        {"buying below the offer price", 5, 255, 2, 5 * 1206 - 1},
        {"buying more than is offered", 31, 255, 2, 31 * 1206},
        {"selling above the share price", 5, 1, 255, 5 * 1001 + 1},
        {"selling without a holding", 5, 2, 255, 10},
        {"both sides merchants", 5, 1, 2, 10},
        {"no side a merchant", 5, 255, 255, 10},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        before = StateBytes();
        Run(MakeTradeSharesCommand(0, r.percent, r.seller, r.buyer, r.price));
        EXPECT_EQ(StateBytes(), before);
    }

    // Merchant 1 sells more than he holds: cut to his 10 per cent.
    Run(MakeTradeSharesCommand(0, 12, 1, 255, 10 * 1001));
    EXPECT_EQ(M(1).cash, 100000 - 12060 + 10010);
    EXPECT_EQ(M(1).totalMiscIncome, 10010);
    EXPECT_EQ(Ev(offer).U8(SHARE_PERCENT), 40);
}

TEST_F(LoanCommandsTest, ImpoundingSeizesAShipAboveItsDebtLimits) {
    struct Case {
        const char* name;
        uint32_t sum;
        int shipType; // -1 none
    };
    // The limits are exclusive: a debt of exactly 15000 is still settled in goods and cash, and
    // one more brings a ship.
    const Case cases[] = {
        {"15000 seizes no ship", 15000, -1},
        {"15001 seizes a snaikka", 15001, 0},
        {"20001 seizes a crayer", 20001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_EventQueue.Clear();
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        // The fleet was just emptied, so the merchant's list must be cut as well, or it would
        // still lead to the ship seized in the row before.
        M(2).firstShip = SHIP_NONE;
        M(2).cash = 0;
        g_World.GetOrCreateKontor(2, 1, true);
        CKontor* k = g_World.GetOrCreateKontor(2, 1, false);
        ASSERT_NE(k, nullptr);
        // The office outlives the row, so its stock is emptied; what lies there afterwards was
        // brought by the command.
        for (int32_t& s : k->goods.stock)
            s = 0;
        const uint16_t loan = CitizenLoan(c.sum);
        // The last argument chooses between seizing, false, and waiving the debt, true.
        Run(MakeImpoundCommand(loan, 0xFFFF, false));
        EXPECT_EQ(Ev(loan).U8(LOAN_LENDER), 255);
        ASSERT_EQ(CountLetters(BRIEFSINN_KIPFAENDUNG), 1u);
        EXPECT_EQ(g_MessageQueue.posted.back().recipient, 2);
        if (c.shipType < 0) {
            EXPECT_EQ(M(2).firstShip, SHIP_NONE);
            // Day 100 in town 1: n = 2, so wool then beer.
            const int32_t wool = k->goods.stock[GOOD_WOOL];
            const int32_t beer = k->goods.stock[GOOD_BEER];
            EXPECT_GT(wool, 0);
            EXPECT_EQ(wool % GetSaleUnit(GOOD_WOOL), 0);
            EXPECT_EQ(beer % GetSaleUnit(GOOD_BEER), 0);
            // Goods come in whole sale units and seldom match the debt exactly. The merchant's
            // cash started at 0, so what he has now is the rest, and both together make 15000 but
            // for rounding.
            const float value = wool * GetBasePrice(GOOD_WOOL) + beer * GetBasePrice(GOOD_BEER);
            // What the goods did not cover is paid in cash, so the lender gets the whole debt.
            EXPECT_NEAR(value + static_cast<float>(M(2).cash), 15000.0f, 2.0f);
            uint32_t length = 0;
            const uint8_t* text = g_MessageQueue.GetLetterText(M(2).letterListHead, &length);
            ASSERT_NE(text, nullptr);
            const std::string body(reinterpret_cast<const char*>(text));
            EXPECT_NE(body.find("Impounding by the wealthy citizen"), std::string::npos) << body;
            EXPECT_NE(body.find("\\L wool\n"), std::string::npos) << body;
            EXPECT_NE(body.find("\n\\lThe Lender of "), std::string::npos) << body;
            continue;
        }
        const uint16_t ship = M(2).firstShip;
        // Stops the test here if no ship was seized, before the index is used to fetch one.
        ASSERT_LT(ship, g_FleetManager.GetShipCount());
        const CShip& s = *g_FleetManager.GetShip(ship);
        EXPECT_EQ(s.type, c.shipType);
        EXPECT_EQ(s.owner, 2);
        EXPECT_EQ(s.state, SHIP_ENTERING);
        EXPECT_EQ(s.currentTown, 1);
        // The division comes first and drops its remainder. Tick 25617 leaves 17 when divided by
        // 32, so the ship has 17 times a 32nd of its full condition.
        EXPECT_EQ(s.condition, (s.maxCondition / 32) * static_cast<int32_t>(g_World.tick % 32));
        EXPECT_EQ(s.crew, g_ShipMinCrew[c.shipType]);
        EXPECT_EQ(k->goods.stock[GOOD_WOOL], 0); // the goods are aboard instead
    }
}

TEST_F(LoanCommandsTest, ImpoundingIsRefusedOrWaivedWithoutSeizure) {
    // Well above the sums that seize a ship, so a command wrongly carried out would show clearly
    // in the state.
    const uint16_t loan = CitizenLoan(30000);
    struct Refused {
        const char* name;
        uint32_t field;
        uint8_t value;
    };
    const Refused refused[] = {
        {"kind not 0", LOAN_KIND, 1},
        {"a merchant borrower", LOAN_BORROWER, 3},
        {"a citizen lender", LOAN_LENDER, 255},
        {"a town out of range", LOAN_TOWN, 9},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // All rows share one loan. The spoilt field is put back after each, so that the next row
        // has a single fault and the waiver at the end finds a valid loan.
        const uint8_t old = Ev(loan).U8(r.field);
        Ev(loan).SetU8(r.field, r.value);
        const std::vector<uint8_t> before = StateBytes();
        Run(MakeImpoundCommand(loan, 0xFFFF, false));
        EXPECT_EQ(StateBytes(), before);
        Ev(loan).SetU8(r.field, old);
    }
    // Waiving: reputation, no ship, no money, the lender lets go.
    M(2).cash = 0;
    Run(MakeImpoundCommand(loan, 0xFFFF, true));
    EXPECT_EQ(M(2).cash, 0);
    EXPECT_EQ(M(2).firstShip, SHIP_NONE);
    EXPECT_GT(M(2).reputationParts[1].decaying, 0.0f);
    EXPECT_EQ(Ev(loan).U8(LOAN_LENDER), 255);
}

TEST_F(LoanCommandsTest, ReplacingABankruptTraderLetsGoOfHisLoans) {
    // Only computer merchants are replaced; merchant 0, a human, is tried at the end and must stay
    // as he is.
    M(1).aiKind = 1;
    const uint16_t lent = AddEvent(EREIGNIS_KREDITE, g_World.tick + 9);
    Ev(lent).SetU8(LOAN_LENDER, 1);
    Ev(lent).SetU8(LOAN_BORROWER, 0);
    const uint16_t owed = AddEvent(EREIGNIS_KREDITE, g_World.tick + 9);
    Ev(owed).SetU8(LOAN_LENDER, 255);
    Ev(owed).SetU8(LOAN_BORROWER, 1);
    M(1).cash = -60000;
    Run(MakeReplaceBankruptCommand(1));
    // The two loans end differently. Merchant 0 still owes the one he took, now to no merchant,
    // while the trader's own debt loses its borrower and has 255 put in the low byte of its stamp.
    EXPECT_EQ(Ev(lent).U8(LOAN_LENDER), 255);
    EXPECT_EQ(Ev(lent).U8(LOAN_BORROWER), 0);
    EXPECT_EQ(Ev(owed).U8(LOAN_BORROWER), 255);
    EXPECT_EQ(Ev(owed).U8(LOAN_STAMP), 255);
    EXPECT_EQ(M(1).cash, 1000000);

    const std::vector<uint8_t> before = StateBytes();
    Run(MakeReplaceBankruptCommand(0)); // a human merchant stays
    // Merchants are numbered 0 to 3, so 4 is the first index past the last.
    Run(MakeReplaceBankruptCommand(4));
    EXPECT_EQ(StateBytes(), before);
}
} // namespace
