/*
 * Answers questions about scheduled events by walking the queue's active list and reading the
 * parameters of the records it meets. The shared walker visits events in due order, so a query can
 * stop once it has its answer or has passed the days it cares about. The share queries go over the
 * list again to add up holdings before they fill in an entry. Event pointers returned from here
 * point into the queue's slot array and do not survive its growth or clearing; results returned by
 * value do.
 */
#include "events/EventQueries.h"

#include <cstring>

#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/SessionLink.h"
#include "world/Town.h"

using namespace events;

namespace {

// Both horizons are whole days of 256 ticks: 29 * 256 = 7424 here and 30 * 256 = 7680 for council
// meetings.
constexpr uint32_t kTopicHorizon = 7424;
constexpr uint32_t kMeetingHorizon = 7680;
// Found in the holder byte (offset 17) of a share event, this marks an open offer, which must be
// left out when holdings are added up.
constexpr uint8_t kOpenOffer = 255;

// Calls f until it returns false. The link is read after f returns, so f must not unlink or free
// the slot it is given. An index at or beyond the capacity ends the list, which also covers an
// empty queue, and the step count stops a list that loops.
template <class F> void ForEachActive(const CEventQueue& q, F f) {
    uint32_t steps = 0;
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && steps++ < q.GetCapacity(); s = q.GetEvent(s)->next)
        if (!f(s, *q.GetEvent(s))) return;
}

// A day is a block of 256 ticks, so clearing the low eight bits compares day starts: at tick 1000
// the day runs from 768 to 1023.
bool DueToday(const ScheduledEvent& e) {
    return (e.due & ~0xFFu) == (g_World.tick & ~0xFFu);
}

// The first test keeps the unsigned subtraction from wrapping for overdue events. The upper end is
// exclusive: with 7680 ticks, an event due 7679 ahead counts and one due 7680 ahead does not.
bool DueWithin(const ScheduledEvent& e, uint32_t ticks) {
    return e.due >= g_World.tick && e.due - g_World.tick < ticks;
}

int32_t CompanyValue(uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    return m ? m->companyValue : 0;
}

// What others hold of the company.
uint32_t HeldByOthers(const CEventQueue& q, uint32_t company) {
    uint32_t n = 0;
    ForEachActive(q, [&](uint16_t, const ScheduledEvent& e) {
        if (e.type == EREIGNIS_ANTEILE && e.U8(16) == company && e.U8(17) != kOpenOffer &&
            e.U8(17) != company)
            n += e.U8(18);
        return true;
    });
    // The sum is not capped, so callers compare it with 100 before subtracting.
    return n;
}

// The offset picks the party byte to match: 16 is the lender, 17 the borrower.
std::vector<ScheduledEvent> CopyLoans(const CEventQueue& q, uint32_t merchant, uint32_t offset) {
    std::vector<ScheduledEvent> out;
    ForEachActive(q, [&](uint16_t s, const ScheduledEvent& e) {
        if (e.type == EREIGNIS_KREDITE && e.U8(offset) == merchant) {
            ScheduledEvent copy = e;
            copy.next = s;
            out.push_back(copy);
        }
        return true;
    });
    return out;
}

} // namespace

// Scans by slot, not by due tick, so with several elections the lowest slot wins. Freed slots
// cannot match, because freeing sets their type to EVENT_FREE.
const ScheduledEvent* FindAldermanElection(const CEventQueue& queue) {
    for (uint32_t s = 0; s < queue.GetCapacity(); ++s)
        if (queue.GetEvent(s)->type == EREIGNIS_AELDERMANNWAHL) return queue.GetEvent(s);
    return nullptr;
}

const ScheduledEvent* FindHanseDiet(const CEventQueue& queue) {
    const ScheduledEvent* found = nullptr;
    ForEachActive(queue, [&](uint16_t, const ScheduledEvent& e) {
        if (e.type == EREIGNIS_HANSETAG) found = &e;
        return found == nullptr;
    });
    return found;
}

bool HasVotedToday(const CEventQueue& queue, uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    const int32_t ordinal = HumanOrdinal(merchant);
    if (!m || ordinal < 0 || ordinal >= 16 || m->GetHomeTownRank() < 4) return false;
    bool voted = false;
    ForEachActive(queue, [&](uint16_t, const ScheduledEvent& e) {
        // The list is sorted by due tick, so the first event past today's last tick ends the
        // search. Overdue events of earlier days are skipped by the next test.
        if (e.due > (g_World.tick | 0xFFu)) return false;
        if (!DueToday(e)) return true;
        if (e.type == EREIGNIS_AELDERMANNWAHL) {
            // A set bit is a vote still to be cast: with mask 0b101, ordinal 1 has voted while 0
            // and 2 have not. This mask has eight bits, the diet's has sixteen.
            voted = ordinal < 8 && !(e.U8(20) & (1u << ordinal));
            return false;
        }
        if (e.type == EREIGNIS_HANSETAG) {
            voted = !(e.U16(22) & (1u << ordinal));
            return false;
        }
        return true;
    });
    return voted;
}

std::vector<uint16_t> ListDietTopics(const CEventQueue& queue) {
    std::vector<uint16_t> out;
    ForEachActive(queue, [&](uint16_t s, const ScheduledEvent& e) {
        // A reason is taken whatever its due tick; it is an event of another type beyond the
        // horizon that ends the walk.
        if (e.type == EREIGNIS_HANSETAGGRUND) {
            if (e.U32(8) != 0) out.push_back(s);
        } else if (e.due > g_World.tick && e.due - g_World.tick > kTopicHorizon) {
            return false;
        }
        return out.size() < 8;
    });
    return out;
}

uint32_t GetCouncilMeetingMask(const CEventQueue& queue, uint32_t town) {
    uint32_t mask = 0;
    ForEachActive(queue, [&](uint16_t, const ScheduledEvent& e) {
        // Kinds from 32 up are dropped because shifting a 32-bit value that far is undefined.
        // Meetings of kinds 1 and 3 give 0b1010, which is 10.
        if (e.type == EREIGNIS_STADTRATSSITZUNG && e.U8(12) == town && DueWithin(e, kMeetingHorizon) &&
            e.U8(13) < 32)
            mask |= 1u << e.U8(13);
        return true;
    });
    return mask;
}

uint16_t FindCouncilMeeting(const CEventQueue& queue, uint32_t town) {
    uint16_t found = EVENT_NONE;
    ForEachActive(queue, [&](uint16_t s, const ScheduledEvent& e) {
        if (e.type == EREIGNIS_STADTRATSSITZUNG && e.U8(12) == town && DueWithin(e, kMeetingHorizon))
            found = s;
        return found == EVENT_NONE;
    });
    return found;
}

std::vector<ScheduledEvent> CopyLoansTaken(const CEventQueue& queue, uint32_t merchant) {
    return CopyLoans(queue, merchant, 17);
}

std::vector<ScheduledEvent> CopyLoansGranted(const CEventQueue& queue, uint32_t merchant) {
    return CopyLoans(queue, merchant, 16);
}

std::vector<ShareEntry> CollectShareOffers(CEventQueue& queue, uint32_t merchant) {
    std::vector<ShareEntry> out;
    if (!MerchantAt(merchant)) return out;
    bool ownSeen = false;
    // Walked by hand because a surplus offer is changed in place, which the const events of
    // ForEachActive do not allow. Cancelling leaves next alone, so the walk can go on from there.
    for (uint16_t s = queue.GetHead(), steps = 0; s < queue.GetCapacity() && steps < queue.GetCapacity();
         s = queue.GetEvent(s)->next, ++steps) {
        ScheduledEvent& e = *queue.GetEvent(s);
        const uint8_t company = e.U8(16);
        if (e.type != EREIGNIS_ANTEILE || e.U8(17) != kOpenOffer || e.U8(18) == 0 || !MerchantAt(company))
            continue;
        if (company == merchant) {
            // A company has one open offer; a second one is a leftover and goes.
            if (ownSeen) {
                e.SetU8(16, 255);
                e.SetU8(18, 0);
                continue;
            }
            ownSeen = true;
        }
        ShareEntry entry;
        entry.company = company;
        entry.percentOffered = e.U8(18);
        entry.buyer = static_cast<uint8_t>(merchant);
        const int32_t value = CompanyValue(company);
        // Ten percent of a company worth 1200 cost 10 * 6 * (1200 / 500 + 1) = 180. At a value of
        // 500 or less, negative included, they cost 60.
        entry.price = value > 500 ? entry.percentOffered * 6u * (static_cast<uint32_t>(value) / 500 + 1)
                                  : entry.percentOffered * 6u;
        uint32_t part = 0;
        if (company == merchant) {
            // The owner's part is what others do not hold: 30 percent held elsewhere leaves 70.
            // Shares merely on offer still count as his.
            const uint32_t others = HeldByOthers(queue, company);
            part = others < 100 ? 100 - others : 0;
        } else {
            ForEachActive(queue, [&](uint16_t, const ScheduledEvent& h) {
                if (h.type == EREIGNIS_ANTEILE && h.U8(16) == company && h.U8(17) == merchant)
                    part += h.U8(18);
                return true;
            });
        }
        entry.percentHeld = part > 100 ? 0 : part;
        out.push_back(entry);
    }
    return out;
}

std::vector<ShareEntry> CollectShareHolders(const CEventQueue& queue, uint32_t merchant) {
    std::vector<ShareEntry> out;
    if (!MerchantAt(merchant)) return out;
    const uint32_t now = g_World.tick;
    ShareEntry own;
    own.company = static_cast<uint8_t>(merchant);
    own.holder = static_cast<uint8_t>(merchant);
    const uint32_t others = HeldByOthers(queue, merchant);
    own.percentHeld = others < 100 ? 100 - others : 0;
    bool recentOffer = false;
    ForEachActive(queue, [&](uint16_t, const ScheduledEvent& e) {
        // The word at 8 is measured against the current tick; an offer up to a week old blocks a
        // new one.
        if (e.type == EREIGNIS_ANTEILE && e.U8(16) == merchant && e.U8(17) == kOpenOffer)
            recentOffer = now - e.U32(8) <= TICKS_PER_WEEK;
        return true;
    });
    if (own.percentHeld > 55 && !recentOffer) {
        // A changing amount, the same on every machine: drawn from the bits of the tick.
        const float f = static_cast<float>(now / 1024) / 1987.0f;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        // The low four bits give up to 25 percent in steps of 5, capped so that the owner keeps
        // 55. With bits 14 and 70 percent held, 14 / 3 * 5 = 20 is cut to 15, and a company value
        // of 2350 makes the price 15 * 23 = 345.
        const uint32_t offerable = std::min<uint32_t>((bits & 15) / 3 * 5, own.percentHeld - 55);
        const int32_t value = CompanyValue(merchant);
        own.percentOffered = static_cast<uint8_t>(offerable);
        own.price = offerable * (value <= 100 ? 1u : static_cast<uint32_t>(value) / 100);
    }
    out.push_back(own);
    ForEachActive(queue, [&](uint16_t, const ScheduledEvent& e) {
        if (e.type != EREIGNIS_ANTEILE || e.U8(17) != merchant || e.U8(16) == merchant) return true;
        ShareEntry entry;
        entry.company = e.U8(16);
        entry.percentOffered = e.U8(19);
        entry.holder = static_cast<uint8_t>(merchant);
        entry.percentHeld = e.U8(18);
        // With no merchant behind the company there is no value to go by, so a percent costs a
        // flat 1000. Otherwise a value of 2350 with 10 percent offered gives (23 + 1) * 10 = 240.
        if (!MerchantAt(entry.company)) {
            entry.price = entry.percentOffered * 1000u;
        } else {
            const int32_t value = CompanyValue(entry.company);
            entry.price =
                ((value <= 100 ? 1u : static_cast<uint32_t>(value) / 100) + 1) * entry.percentOffered;
        }
        out.push_back(entry);
        return true;
    });
    return out;
}

std::vector<AuctionListing> ListAuctions(const CEventQueue& queue) {
    std::vector<AuctionListing> out;
    const bool hotseat = SessionIsHotseat();
    ForEachActive(queue, [&](uint16_t s, const ScheduledEvent& e) {
        if (e.type != EREIGNIS_VERSTEIGERUNG && e.type != EREIGNIS_HAUS_VERSTEIGERUNG) return true;
        const uint8_t town = e.U8(AUCTION_EVENT_TOWN);
        const uint8_t state = e.U8(AUCTION_EVENT_STATE);
        if (town >= g_World.townCount || !(g_World.towns[town].flags & 0xC0)) return true;
        if ((state == AUCTION_ANNOUNCED && hotseat) || state < AUCTION_ANNOUNCED || state > AUCTION_SALE)
            return true;
        AuctionListing l;
        l.town = town;
        l.slot = s;
        // While an auction is announced, its price field serves as a delay: due 1000 with 512 in
        // the field starts at 1768. A waiting one starts a day after its due tick, at 1256.
        l.startTick = state == AUCTION_ANNOUNCED ? e.due + e.U16(AUCTION_EVENT_PRICE) + 256
                      : state == AUCTION_WAITING ? e.due + 256
                                                 : e.due;
        // A building auction counts no ships: its first count says so.
        if (e.type == EREIGNIS_HAUS_VERSTEIGERUNG) l.shipsOfType[0] = 255;
        for (uint32_t i = 0; i < AUCTION_ITEM_SLOTS; ++i) {
            l.items[i] = e.U16(AUCTION_EVENT_ITEMS + 2 * i);
            if (e.type == EREIGNIS_VERSTEIGERUNG && l.items[i] < g_FleetManager.shipCapacity)
                ++l.shipsOfType[g_FleetManager.ships[l.items[i]].type & 3];
        }
        out.push_back(l);
        return out.size() < 3;
    });
    return out;
}

bool IsBidding(const CEventQueue& queue, uint16_t slot, uint32_t merchant) {
    const ScheduledEvent* e = queue.GetEvent(slot);
    const int32_t ordinal = HumanOrdinal(merchant);
    // The bidder mask is one byte, so human ordinals from 8 up have no bit in it.
    if (!e || (e->type != EREIGNIS_VERSTEIGERUNG && e->type != EREIGNIS_HAUS_VERSTEIGERUNG) || ordinal < 0 ||
        ordinal >= 8)
        return false;
    return (e->U8(AUCTION_EVENT_BIDDERS) & (1u << ordinal)) != 0;
}
