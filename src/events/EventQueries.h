#pragma once
// What the screens ask of the event queue: the votes of the day, the council meetings, the
// diet topics, a merchant's loans and shares, and the guilds' auctions. Read-only, except that
// a second open offer of a merchant's own company is cancelled where it is found.
#include <cstdint>
#include <vector>

#include "events/ScheduledEvent.h"

class CEventQueue;

// ---- Elections and meetings ----
// The first Alderman election in the slot array, or null.
const ScheduledEvent* FindAldermanElection(const CEventQueue& queue);
// The first Hanseatic diet in the active list, or null.
const ScheduledEvent* FindHanseDiet(const CEventQueue& queue);
// Whether the merchant has cast his vote in today's Alderman election or diet: false when he
// may not vote (rank below 4) or when no vote is held today.
bool HasVotedToday(const CEventQueue& queue, uint32_t merchant);
// Up to eight diet reasons (type 48) not yet called, among those before the first event due
// more than 29 days ahead; their slots.
std::vector<uint16_t> ListDietTopics(const CEventQueue& queue);
// The OR of 1 << kind over the town's council meetings due within 30 days.
uint32_t GetCouncilMeetingMask(const CEventQueue& queue, uint32_t town);
// The slot of the town's council meeting due within 30 days, else 0xFFFF.
uint16_t FindCouncilMeeting(const CEventQueue& queue, uint32_t town);

// ---- Loans and shares ----
// Copies of the loans the merchant took (or granted), in list order, each copy's next field
// holding the event's slot.
std::vector<ScheduledEvent> CopyLoansTaken(const CEventQueue& queue, uint32_t merchant);
std::vector<ScheduledEvent> CopyLoansGranted(const CEventQueue& queue, uint32_t merchant);

struct ShareEntry {
    uint8_t company = 255;
    uint8_t percentOffered = 0;
    uint8_t holder = 255;
    uint8_t buyer = 255;
    uint32_t price = 0;
    uint32_t percentHeld = 0;
};
// The open offers of shares, priced for the merchant, with his part of each company.
std::vector<ShareEntry> CollectShareOffers(CEventQueue& queue, uint32_t merchant);
// The merchant's own company (first) and his holdings in others, with what he may offer.
std::vector<ShareEntry> CollectShareHolders(const CEventQueue& queue, uint32_t merchant);

// ---- Auctions ----
struct AuctionListing {
    uint32_t startTick = 0;
    uint8_t town = 255;
    uint16_t items[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t shipsOfType[4] = {};
    uint16_t slot = 0xFFFF;
};
// Up to three auctions of guild towns that are announced (not in hotseat games), waiting or
// running.
std::vector<AuctionListing> ListAuctions(const CEventQueue& queue);
// Whether the merchant takes part in the auction in the slot.
bool IsBidding(const CEventQueue& queue, uint16_t slot, uint32_t merchant);
