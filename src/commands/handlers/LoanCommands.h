#pragma once
// Handlers of the money commands between merchants and the towns' citizens: loans and their
// repayment, the impounding of a defaulting citizen, company shares, auction bids and the
// placing of ships and houses at auction, and the replacement of a bankrupt computer merchant.
#include <cstdint>

#include "commands/GameCommand.h"

class CEventQueue;

// Loan event fields (record offsets) as command 41 writes them.
constexpr uint32_t LOAN_SUM = 8;     // u32 the sum to be repaid
constexpr uint32_t LOAN_STAMP = 12;  // u32 the grant tick; its low byte the repaid share in 256ths
constexpr uint32_t LOAN_LENDER = 16; // a merchant; anything else a citizen of the town
constexpr uint32_t LOAN_BORROWER = 17;
constexpr uint32_t LOAN_KIND = 18;
constexpr uint32_t LOAN_WEEKS = 19;
constexpr uint32_t LOAN_TOWN = 20;
constexpr uint32_t LOAN_CITIZEN_CLASS = 21;
constexpr uint32_t LOAN_CITIZEN_FIRST = 22;
constexpr uint32_t LOAN_CITIZEN_FAMILY = 23;

// Auction event fields (types 10 and 54).
constexpr uint32_t AUCTION_ITEMS = 8; // three u16 items, 0xFFFF empty
constexpr uint32_t AUCTION_PRICE = 14;
constexpr uint32_t AUCTION_TICKS = 18;
constexpr uint32_t AUCTION_STATE = 20;
constexpr uint32_t AUCTION_TOWN = 21;
constexpr uint32_t AUCTION_BIDDERS = 22;
constexpr uint32_t AUCTION_LEADER = 23;
// A scheduled guild ship auction must lie at least this far ahead.
constexpr uint32_t SHIP_AUCTION_LEAD = 10240;

// Share event fields (type 24).
constexpr uint32_t SHARE_STAMP = 8;
constexpr uint32_t SHARE_BASIS = 12;
constexpr uint32_t SHARE_COMPANY = 16;
constexpr uint32_t SHARE_HOLDER = 17; // 255: the company's open offer
constexpr uint32_t SHARE_PERCENT = 18;
constexpr uint32_t SHARE_OFFERED = 19;

// The slot of the hotseat bid of the bidder for the item in the town, or 0xFFFF.
uint16_t FindHotseatBid(const CEventQueue& queue, uint32_t bidder, uint32_t town, uint32_t item);
// Command 43's trade: bytes company, per cent, seller, buyer, u32 price. False when refused
// (nothing changed).
bool TradeShares(const uint8_t trade[16]);

// ---- Handlers ----
void ExecuteGrantLoan(GameCommand& command);           // 41
void ExecuteRepayLoan(GameCommand& command);           // 42
void ExecuteTradeShares(GameCommand& command);         // 43
void ExecuteAuctionBid(GameCommand& command);          // 51
void ExecuteAuctionJoin(GameCommand& command);         // 52
void ExecuteHotseatBid(GameCommand& command);          // 53
void ExecuteScheduleShipAuction(GameCommand& command); // 56
void ExecuteReplaceBankrupt(GameCommand& command);     // 101
void ExecuteImpound(GameCommand& command);             // 119

// What the bank's rescue loan to a computer trader repays: seven eighths of the sum lent.
inline int32_t RescueLoanRepayment(int32_t sumLent) {
    return (sumLent / 8) * 7;
}

// ---- Builders (41, 55, 40 and 101 have theirs in GameCommand.h) ----
// 41 with every field: the citizen's class and name indices, the repaid share and the bank
// request slot (below 6 empties that request) with the lender's level.
GameCommand MakeLoanCommand(int32_t sumToRepay, uint8_t kind, const uint8_t citizen[3], uint16_t sumLent,
                            uint8_t weeks, uint8_t repaidShare, uint8_t lender, uint8_t borrower,
                            uint8_t town, uint8_t requestSlot, uint8_t level);
GameCommand MakeRepayLoanCommand(uint32_t borrower, uint32_t loanSlot);
GameCommand MakeTradeSharesCommand(uint8_t company, uint8_t percent, uint8_t seller, uint8_t buyer,
                                   uint32_t price);
GameCommand MakeAuctionBidCommand(uint32_t bidder, uint32_t auctionSlot, uint32_t bid);
GameCommand MakeAuctionJoinCommand(uint32_t merchant, uint32_t auctionSlot, bool join);
GameCommand MakeHotseatBidCommand(uint32_t bid, uint16_t auctionSlot, uint16_t item, uint8_t bidder);
GameCommand MakeScheduleShipAuctionCommand(uint32_t tick, uint32_t town);
GameCommand MakeImpoundCommand(uint32_t loanSlot, uint32_t letter, bool waive);
