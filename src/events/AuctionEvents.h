#pragma once
// The guild auctions of ships (type 10) and buildings (type 54) as scheduled events, and the
// standing maximum bids of hotseat games (type 45). The queue operations that place items are
// members of CEventQueue; these are the event handlers and the record layout they share.
#include <cstddef>
#include <cstdint>

class CEventQueue;

// Auction event fields (record offsets).
constexpr size_t AUCTION_EVENT_ITEMS = 8;    // three u16: ship indices, or building entries
constexpr size_t AUCTION_EVENT_PRICE = 14;   // u16: the delay while announced, then the price
constexpr size_t AUCTION_EVENT_STEP = 16;    // u16: the bid increment
constexpr size_t AUCTION_EVENT_TICKS = 18;   // u16: ticks without a bid in the current state
constexpr size_t AUCTION_EVENT_STATE = 20;   // u8
constexpr size_t AUCTION_EVENT_TOWN = 21;    // u8
constexpr size_t AUCTION_EVENT_BIDDERS = 22; // u8: bit k for the k-th human merchant
constexpr size_t AUCTION_EVENT_LEADER = 23;  // u8: the high bidder, 255 none
constexpr uint16_t AUCTION_ITEM_NONE = 0xFFFF;
// A building item whose plot lies inside the town wall.
constexpr uint16_t AUCTION_ITEM_INSIDE = 0x8000;
constexpr uint32_t AUCTION_ITEM_SLOTS = 3;

enum AuctionState : uint8_t {
    AUCTION_NEW_GUILD_SHIP = 0,
    AUCTION_ANNOUNCED = 1,
    AUCTION_WAITING = 2,
    AUCTION_ITEM_BEGINS = 3,
    AUCTION_BIDDING = 4, // 4, 5 and 6: going once, twice, three times
    AUCTION_SALE = 7,
    AUCTION_CLOSED = 8,
};

// The first increment of an item's bidding for its start price.
uint16_t GetAuctionBidStep(uint32_t price);

// Handlers of types 10 and 54, and of type 45; non-zero keeps the event.
uint32_t HandleAuctionEvent(CEventQueue& queue, uint16_t slot);
uint32_t HandleHotseatBidEvent(CEventQueue& queue, uint16_t slot);
