// The guilds' auctions of ships and buildings. An auction event carries up to three items; it
// is announced, waits for its town's turn (one auction runs in a town at a time), then sells
// its items one after the other: computer merchants bid one per tick, human merchants by
// command or, in hotseat games, through a standing maximum bid.
#include <algorithm>
#include <cstdio>
#include <string>

#include "commands/Session.h"
#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "events/LetterNotices.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/SessionLink.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
// Items join an announced auction that starts within three days of the end of today, or a
// waiting one due within 50 days.
constexpr uint32_t kAnnouncedWindow = 769;
constexpr uint32_t kWaitingWindow = 12800;
// A new auction looks for six free days among the next 400; every auction holds six days.
constexpr uint32_t kPlanDays = 400;
// A start on day 394 still has its six days, 394 to 399, inside the planning array, so the search
// never reads past its end.
constexpr uint32_t kPlanLastStart = 395;
constexpr uint32_t kHeldDays = 6;
// Equals 380 days of 256 ticks. An auction starting later than that doesn't count in the planning.
constexpr uint32_t kHoldHorizon = 97280;
// The delay field is 16 bits wide: at most 255 days ahead.
constexpr uint32_t kLongestDelay = 0xFF00;
// As a delay, 3584 ticks are 14 days of 256 ticks.
constexpr uint16_t kGuildShipAnnouncement = 3584;
constexpr uint32_t kGuildShipStart = 8192;
constexpr uint32_t kStartAfterDelay = 512;
constexpr uint32_t kStartWhenWaiting = 512;
constexpr uint16_t kSilentTicksPerCall = 16;
constexpr uint32_t kNextItemDelay = 25;
constexpr uint8_t kInterruptionAuction = 1;
// Stands for no leader, and MerchantAt turns it into null as long as there are at most 255
// merchants.
constexpr uint8_t kNoBidder = 255;
// A building's item word keeps the entry number in the low 15 bits. The inside-wall flag shares
// the word, so the number must be masked out before it is used as an entry.
constexpr uint16_t kEntryMask = 0x7FFF;
// Building types up to this one are looked up in the owner's business chain, higher ones in his
// house chain.
constexpr uint32_t kLastBusinessType = 20;

bool IsAuction(const ScheduledEvent* e) {
    return e && (e->type == EREIGNIS_VERSTEIGERUNG || e->type == EREIGNIS_HAUS_VERSTEIGERUNG);
}

// Gives the first tick of the following day: 1000 becomes 1024, and 1024, already a day start,
// becomes 1280. The result is therefore later than the tick passed in, and an event moved this way
// can't run twice on one tick.
uint32_t NextDayStart(uint32_t tick) {
    return (tick | 255u) + 1;
}

// Returns null for every number outside the merchant table, which is how guild ownership and a
// missing bidder are recognised further down.
CMerchant* MerchantAt(uint32_t m) {
    return m < g_World.merchantCount ? &g_World.merchants[m] : nullptr;
}

uint16_t Item(const ScheduledEvent& e, uint32_t k) {
    return e.U16(AUCTION_EVENT_ITEMS + 2 * k);
}
void SetItem(ScheduledEvent& e, uint32_t k, uint16_t item) {
    e.SetU16(AUCTION_EVENT_ITEMS + 2 * k, item);
}

// Moves the items up over empty slots, keeping their order.
void CompactItems(ScheduledEvent& e) {
    // The write position never passes the read position, so no item is overwritten before it has
    // been read: none, 7, 9 becomes 7, 9, none.
    uint32_t to = 0;
    for (uint32_t k = 0; k < AUCTION_ITEM_SLOTS; ++k) {
        const uint16_t item = Item(e, k);
        if (item != AUCTION_ITEM_NONE) SetItem(e, to++, item);
    }
    while (to < AUCTION_ITEM_SLOTS)
        SetItem(e, to++, AUCTION_ITEM_NONE);
}

// Keeps the rule that the item being sold is in slot 0; an empty slot 0 afterwards means that the
// auction has nothing left.
void DropFirstItem(ScheduledEvent& e) {
    SetItem(e, 0, AUCTION_ITEM_NONE);
    CompactItems(e);
}

// Walks the active list in time order, at most capacity steps; the visitor returns false to stop.
template <class Queue, class Visit> void ForEachActive(Queue& q, Visit visit) {
    uint32_t guard = 0;
    // The step count ends the walk even if damaged links form a loop, and an index at or above the
    // capacity marks the end of the list.
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && guard++ < q.GetCapacity();) {
        auto* e = q.GetEvent(s);
        // Read before the visit, so the walk goes on correctly even if the visitor changes this
        // event's link. A visitor must not call Schedule, since that can move the slot array under
        // the reference.
        const uint16_t next = e->next;
        if (!visit(s, *e)) return;
        s = next;
    }
}

// A merchant may offer an item in his home town and where he keeps a kontor.
bool IsKontorTown(uint32_t merchant, uint32_t town) {
    const CMerchant* m = MerchantAt(merchant);
    if (!m || town >= g_World.townCount) return false;
    // The mask has one bit for each of the first 32 towns. Shifting by 32 or more would be
    // undefined, so higher towns are answered by the home town or a kontor lookup.
    if (town < 32) return (m->GetTownMask() >> town) & 1u;
    return town == m->homeTown || g_World.GetOrCreateKontor(merchant, town, false) != nullptr;
}

// The step limit equals the building count, so a chain that runs in a circle still ends with
// false.
bool ChainHolds(const CTown& t, uint16_t head, uint32_t entry) {
    uint32_t steps = 0;
    for (uint16_t e = head; e < t.buildingCount && steps++ < t.buildingCount; e = t.buildings[e].next)
        if (e == entry) return true;
    return false;
}

// The tick from which an auction holds its six days.
uint32_t AuctionStart(const ScheduledEvent& e) {
    // While an auction is announced, its price field holds the delay in ticks and no price.
    // Announced with due 1001 and delay 3584, it counts as starting at 1001 + 3584 + 512 = 5097.
    switch (e.U8(AUCTION_EVENT_STATE)) {
    case AUCTION_NEW_GUILD_SHIP:
        return e.due + kGuildShipStart;
    case AUCTION_ANNOUNCED:
        return e.due + e.U16(AUCTION_EVENT_PRICE) + kStartAfterDelay;
    case AUCTION_WAITING:
        return e.due + kStartWhenWaiting;
    default:
        return e.due;
    }
}

// The delay of a new auction: the first run of six days that no other auction holds.
uint16_t PlanAuctionDelay(const CEventQueue& q, uint32_t now, uint32_t item) {
    bool held[kPlanDays] = {};
    ForEachActive(q, [&](uint16_t, const ScheduledEvent& e) {
        if (!IsAuction(&e)) return true;
        // The subtraction is unsigned: a start that already lies behind the current tick wraps to
        // a huge value and is dropped by the horizon test below.
        const uint32_t ahead = AuctionStart(e) - now;
        if (ahead >= kHoldHorizon) return true;
        const uint32_t first = ahead / TICKS_PER_DAY;
        for (uint32_t d = first; d < first + kHeldDays && d < kPlanDays; ++d)
            held[d] = true;
        return true;
    });
    // The search begins 14 to 20 days ahead, spread by the low bits of tick and item number. Both
    // are game state, so machines with the same state choose the same day.
    uint32_t d = (now & 3) + (item & 3) + 14;
    while (d < kPlanLastStart) {
        uint32_t highest = 0;
        bool found = false;
        for (uint32_t k = d; k < d + kHeldDays; ++k)
            if (held[k]) highest = k, found = true;
        if (!found) break;
        // Resumes behind the last held day of the window. With days 16 to 21 held, a search from
        // 14 sees 19 as the highest and goes to 20, sees 21 there and settles on 22.
        d = highest + 1;
    }
    // Later days are cut to 255 days, because the product must fit the event's 16-bit field: day
    // 300 would be 76800.
    return static_cast<uint16_t>(std::min(d * TICKS_PER_DAY, kLongestDelay));
}

// Puts the item into an auction of its kind in the town that starts soon, else into a new one.
bool PlaceItem(CEventQueue& q, uint16_t type, uint32_t town, uint16_t item) {
    const uint32_t now = g_World.tick;
    ScheduledEvent* target = nullptr;
    uint32_t freeSlot = 0;
    // Finds the first auction in time order with the same kind, town and state, a due tick below
    // the limit and an empty item slot, and leaves it in target. A full auction is passed over.
    auto find = [&](uint8_t state, uint32_t before) {
        ForEachActive(q, [&](uint16_t, ScheduledEvent& e) {
            if (e.type != type || e.U8(AUCTION_EVENT_TOWN) != town || e.U8(AUCTION_EVENT_STATE) != state ||
                e.due >= before)
                return true;
            for (uint32_t k = 0; k < AUCTION_ITEM_SLOTS; ++k) {
                if (Item(e, k) != AUCTION_ITEM_NONE) continue;
                target = &e;
                freeSlot = k;
                return false;
            }
            return true;
        });
    };
    // The limit is tested against the event's due tick. At tick 1000 it is 1023 + 769 = 1792, so
    // due must lie before the start of the fourth day after today. In hotseat games an announced
    // auction is not joined.
    if (!SessionIsHotseat()) find(AUCTION_ANNOUNCED, (now | 255u) + kAnnouncedWindow);
    if (!target) find(AUCTION_WAITING, now + kWaitingWindow);
    // Joining changes nothing but the item slot; the auction's date and state stay as they are.
    if (target) {
        SetItem(*target, freeSlot, item);
        return true;
    }

    // Planned before the event is scheduled, so that the new auction doesn't hold days against
    // itself.
    const uint16_t delay = PlanAuctionDelay(q, now, item);
    // Due on the next tick, when the announced state turns the delay into the real date. Schedule
    // may move the slot array, so event pointers obtained earlier are no longer valid after it.
    ScheduledEvent* e = q.Schedule(now + 1, type);
    if (!e) return false;
    SetItem(*e, 0, item);
    SetItem(*e, 1, AUCTION_ITEM_NONE);
    SetItem(*e, 2, AUCTION_ITEM_NONE);
    e->SetU16(AUCTION_EVENT_PRICE, delay);
    e->SetU8(AUCTION_EVENT_STATE, AUCTION_ANNOUNCED);
    e->SetU8(AUCTION_EVENT_TOWN, static_cast<uint8_t>(town));
    e->SetU8(AUCTION_EVENT_BIDDERS, 0);
    e->SetU8(AUCTION_EVENT_LEADER, kNoBidder);
    return true;
}

// ---- The auction handler ----

// Whether the item is still there to be sold: a wrecked ship or a burnt building is not.
bool ItemOnOffer(const ScheduledEvent& e, uint16_t item) {
    // Must come before the building lookup, which masks the word and would treat the empty marker
    // as an entry number.
    if (item == AUCTION_ITEM_NONE) return false;
    if (e.type == EREIGNIS_VERSTEIGERUNG) {
        const CFleetManager& fm = g_FleetManager;
        return item < fm.shipCapacity && fm.ships[item].state == SHIP_BOUGHT;
    }
    const CTown* t = g_World.GetTown(e.U8(AUCTION_EVENT_TOWN));
    return t && t->GetBuildingEntry(item & kEntryMask) != nullptr;
}

// Can be -1 when the item no longer exists, so callers must not store it unchecked in the 16-bit
// price field.
int32_t ItemStartPrice(const ScheduledEvent& e, uint16_t item) {
    if (e.type == EREIGNIS_VERSTEIGERUNG) return GetShipAuctionPrice(item);
    return GetHouseAuctionPrice(e.U8(AUCTION_EVENT_TOWN), item & kEntryMask,
                                (item & AUCTION_ITEM_INSIDE) != 0);
}

// An auction given up before its end lets its ships go: back to their owners, or, for a guild
// ship, out of the game.
void ReleaseShips(const ScheduledEvent& e) {
    // Buildings need no release, since putting one up for auction doesn't change the building
    // itself.
    if (e.type != EREIGNIS_VERSTEIGERUNG) return;
    CFleetManager& fm = g_FleetManager;
    for (uint32_t k = 0; k < AUCTION_ITEM_SLOTS; ++k) {
        const uint16_t item = Item(e, k);
        // A ship whose state has changed since it was offered is left alone.
        if (item >= fm.shipCapacity || fm.ships[item].state != SHIP_BOUGHT) continue;
        CShip& s = fm.ships[item];
        if (s.owner < g_World.merchantCount) {
            s.state = SHIP_IDLE;
            s.stateCounter = 0;
            s.SetFlags(SHIPCHG_STATE);
        } else {
            fm.DeleteShip(item);
        }
    }
}

// State 0: the guild offers a ship of its own, built for the purpose.
uint32_t StartGuildShip(ScheduledEvent& e) {
    CWorld& w = g_World;
    if (w.townCount == 0) return 0;
    e.SetU16(AUCTION_EVENT_PRICE, kGuildShipAnnouncement);
    e.SetU8(AUCTION_EVENT_STATE, AUCTION_ANNOUNCED);
    // A town number out of range is replaced by one derived from the due tick; this is why
    // HandleAuctionEvent exempts this state from its town check.
    if (e.U8(AUCTION_EVENT_TOWN) >= w.townCount)
        e.SetU8(AUCTION_EVENT_TOWN, static_cast<uint8_t>((e.due & 0xFFFF) % w.townCount));
    const uint8_t town = e.U8(AUCTION_EVENT_TOWN);
    const CTown& t = w.towns[town];
    const uint32_t tick = w.tick;
    CFleetManager& fm = g_FleetManager;
    uint16_t index = SHIP_NONE;
    CShip* s = fm.CreateShip(index, town, SHIPKIND_IN_PORT);
    if (!s) return 0;
    // A river town's shipyard builds only the two small types.
    const uint32_t type = (t.flags & TOWN_RIVER) ? (tick & 1) : (tick & 3);
    // The size comes first: the condition below is computed from the ship's maximum condition.
    t.InitShipSize(*s, type);
    s->ApplyWeaponSlotLayout();
    s->RecalcLoad();
    // An owner outside the merchant table marks the guild's own ship. ReleaseShips and SellShip
    // delete such a ship when it finds no buyer.
    s->owner = MERCHANT_NONE;
    // The factor runs from 129/256 to 256/256, just over half to full condition. At tick 1000 it
    // is ((3 + 1000) & 127) + 129 = 236, so a maximum of 2800 gives 2581. The 64-bit product can't
    // overflow.
    s->condition = static_cast<int32_t>(static_cast<int64_t>(s->maxCondition) *
                                        ((((tick / 256) + tick) & 127) + 129) / 256);
    fm.AssignShipName(*s);
    s->state = SHIP_BOUGHT;
    s->SetFlags(SHIPCHG_STATE);
    SetItem(e, 0, index);
    SetItem(e, 1, AUCTION_ITEM_NONE);
    SetItem(e, 2, AUCTION_ITEM_NONE);
    e.due += 1;
    return 1;
}

std::string TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

// The human merchants who entered their names are told that the auction begins.
void TellBidders(const ScheduledEvent& e, uint8_t town) {
    // Bits are numbered by human merchants, not by merchant index. With merchants 0 and 2 human
    // and 1 a computer, bit 1 belongs to merchant 2. Eight bits hold the first eight humans.
    const uint8_t mask = e.U8(AUCTION_EVENT_BIDDERS);
    uint32_t ordinal = 0;
    for (uint32_t m = 0; m < g_World.merchantCount && ordinal < 8; ++m) {
        if (g_World.merchants[m].aiKind != 0) continue;
        if (mask & (1u << ordinal)) {
            // In fast time an interruption is requested for each entered merchant; otherwise only
            // the merchant playing on this machine sees the news.
            if (g_Session.GetTimeMode() == TIME_FLOW_FAST) {
                g_Session.RequestInterruption(static_cast<uint16_t>(m), 0, 0, town, kInterruptionAuction,
                                              town);
            } else if (m == SessionLocalMerchant()) {
                char line[128];
                std::snprintf(line, sizeof line, "An auction begins in %s tomorrow.", TownName(town).c_str());
                ShowLetterNews({line}, false);
            }
        }
        // Counts humans who did not enter as well, or the following bits would be read for the
        // wrong merchants.
        ++ordinal;
    }
}

// Whether the town's running-auction slot names an auction of the town that is under way; a
// slot left behind by a lost event must not block the town's auctions for ever.
bool HoldsRunningAuction(const CEventQueue& q, const CTown& t) {
    // The slot may have been reused by an unrelated event, so type, town and state must all match.
    // A slot number beyond the capacity gives null, which IsAuction rejects.
    const ScheduledEvent* r = q.GetEvent(t.auctionEvent);
    return IsAuction(r) && r->U8(AUCTION_EVENT_TOWN) == t.index &&
           r->U8(AUCTION_EVENT_STATE) >= AUCTION_ITEM_BEGINS && r->U8(AUCTION_EVENT_STATE) <= AUCTION_CLOSED;
}

// State 2: the auction takes its town's turn, or waits for the next day.
uint32_t WaitForTown(CEventQueue& q, uint16_t slot) {
    ScheduledEvent& e = *q.GetEvent(slot);
    CompactItems(e);
    if (Item(e, 0) == AUCTION_ITEM_NONE) return 0;
    CTown* t = g_World.GetTown(e.U8(AUCTION_EVENT_TOWN));
    if (!t) {
        ReleaseShips(e);
        return 0;
    }
    // The first waiting auction to get here takes the turn and keeps it until CloseAuction clears
    // the town's slot.
    if (!HoldsRunningAuction(q, *t)) {
        t->auctionEvent = slot;
        TellBidders(e, t->index);
        e.SetU8(AUCTION_EVENT_STATE, AUCTION_ITEM_BEGINS);
        ViewNotify().AuctionViewReset();
    }
    // Applies in both cases: the auction that got the turn calls its first item at the next day
    // start, the other one tries again then.
    e.due = NextDayStart(e.due);
    return 1;
}

// State 3: the next item is called at its start price.
uint32_t BeginItem(ScheduledEvent& e) {
    e.SetU16(AUCTION_EVENT_TICKS, 0);
    e.due += 1;
    e.SetU8(AUCTION_EVENT_LEADER, kNoBidder);
    const uint16_t item = Item(e, 0);
    // A vanished item costs one tick. The next call tries the item that moved up, or finds the
    // auction closed when none is left.
    if (!ItemOnOffer(e, item)) {
        DropFirstItem(e);
        if (Item(e, 0) == AUCTION_ITEM_NONE) e.SetU8(AUCTION_EVENT_STATE, AUCTION_CLOSED);
        return 1;
    }
    // The field is 16 bits wide: a start price of 70000 is called at 65535, and -1 for a missing
    // item becomes 0.
    const uint16_t price = static_cast<uint16_t>(std::clamp<int32_t>(ItemStartPrice(e, item), 0, 0xFFFF));
    e.SetU16(AUCTION_EVENT_PRICE, price);
    e.SetU16(AUCTION_EVENT_STEP, GetAuctionBidStep(price));
    e.SetU8(AUCTION_EVENT_STATE, AUCTION_BIDDING);
    return 1;
}

// What the computer merchant m offers for the current item; 0 for a human.
int64_t ComputerOffer(const ScheduledEvent& e, uint32_t m, uint16_t item) {
    const CMerchant& merchant = g_World.merchants[m];
    const uint8_t town = e.U8(AUCTION_EVENT_TOWN);
    const CTown* t = g_World.GetTown(town);
    if (merchant.aiKind == 0 || !t) return 0;
    if (e.type == EREIGNIS_VERSTEIGERUNG) {
        const CFleetManager& fm = g_FleetManager;
        if (item >= fm.shipCapacity) return 0;
        const CShip& s = fm.ships[item];
        return merchant.AIGetShipBid(t->GetShipValue(s), s.type, town);
    }
    return merchant.AIGetBuildingBid(item & kEntryMask, town, m, ItemStartPrice(e, item));
}

// States 4 to 6: one merchant a tick is asked to bid; after 17 silent ticks the hammer moves on.
uint32_t CallForBids(ScheduledEvent& e) {
    if (e.U8(AUCTION_EVENT_STATE) == AUCTION_BIDDING) ViewNotify().AuctionViewChanged();
    const uint32_t merchants = g_World.merchantCount;
    // Even the first bid must top the start price by one step: called at 1000 with step 100, the
    // item needs an offer of 1100.
    const uint32_t needed = static_cast<uint32_t>(e.U16(AUCTION_EVENT_PRICE)) + e.U16(AUCTION_EVENT_STEP);
    // The due tick grows by one with each call, so the turn passes round all merchants in order,
    // the same way on every machine.
    const uint32_t m = merchants ? e.due % merchants : 0;
    e.due += 1;
    // The price is kept in 16 bits: no bid can go beyond them.
    if (merchants && m != e.U8(AUCTION_EVENT_LEADER) && needed <= 0xFFFF &&
        ComputerOffer(e, m, Item(e, 0)) >= static_cast<int64_t>(needed)) {
        e.SetU8(AUCTION_EVENT_LEADER, static_cast<uint8_t>(m));
        // The bidder pays the amount needed, not his whole offer.
        e.SetU16(AUCTION_EVENT_PRICE, static_cast<uint16_t>(needed));
        e.SetU16(AUCTION_EVENT_TICKS, 0);
        // A bid in the second or third call brings the auction back to the first, so the full
        // silence must pass again before the sale.
        e.SetU8(AUCTION_EVENT_STATE, AUCTION_BIDDING);
        ViewNotify().AuctionViewChanged();
        return 1;
    }
    const uint16_t ticks = static_cast<uint16_t>(e.U16(AUCTION_EVENT_TICKS) + 1);
    // The 17th silent tick moves the state on. Three such calls, 51 ticks without a bid, lead to
    // the sale.
    if (ticks > kSilentTicksPerCall) {
        e.SetU8(AUCTION_EVENT_STATE, static_cast<uint8_t>(e.U8(AUCTION_EVENT_STATE) + 1));
        e.SetU16(AUCTION_EVENT_TICKS, 0);
    } else {
        e.SetU16(AUCTION_EVENT_TICKS, ticks);
    }
    return 1;
}

// First name in the low byte, family name in the high byte: 3 and 5 give 1283.
uint16_t NameWord(const CMerchant& m) {
    return static_cast<uint16_t>(m.firstName | (m.familyName << 8));
}

PlayerMessage AuctionLetter(uint8_t type, uint8_t town) {
    PlayerMessage letter;
    letter.type = type;
    letter.subject = town;
    return letter;
}

// Settles one ship in three ways: unsold, bought back by its seller, or sold to another merchant.
// It does nothing when the ship is no longer in the state that auctioned ships are kept in.
void SellShip(uint16_t ship, uint8_t town, uint8_t leader, uint32_t price) {
    CFleetManager& fm = g_FleetManager;
    if (ship >= fm.shipCapacity || fm.ships[ship].state != SHIP_BOUGHT) return;
    CShip& s = fm.ships[ship];
    const uint8_t seller = s.owner;
    const CMerchant* sm = MerchantAt(seller);
    const CMerchant* buyer = MerchantAt(leader);
    // A tenth, rounded down, is withheld from the seller: a price of 12345 gives a fee of 1234 and
    // proceeds of 11111. The price comes from a 16-bit field, so all three fit the letters' words.
    const uint32_t fee = price / 10;
    const uint32_t proceeds = price - fee;
    if (!buyer) {
        if (sm) {
            PlayerMessage letter = AuctionLetter(BRIEFSINN_VERSTEIGERT_NO, town);
            letter.SetU16(8, NameWord(*sm));
            letter.SetU16(10, s.nameIndex);
            // The letter's text names the ship by its third word.
            letter.SetU16(12, s.nameIndex);
            g_MessageQueue.Post(seller, letter);
            // The unsold ship returns to the idle state, so its owner can use it or offer it
            // again.
            s.state = SHIP_IDLE;
            s.stateCounter = 0;
            s.SetFlags(SHIPCHG_STATE);
        } else {
            // Nobody wanted the guild's own ship: it leaves the game rather than lie in port.
            fm.DeleteShip(ship);
        }
        return;
    }
    // Computer sellers get no letter about a sale.
    if (sm && sm->aiKind == 0) {
        PlayerMessage letter =
            AuctionLetter(seller == leader ? BRIEFSINN_VERSTEIGERT_ID : BRIEFSINN_VERSTEIGERT, town);
        letter.SetU16(8, NameWord(*buyer));
        letter.SetU16(10, s.nameIndex);
        letter.SetU16(12, static_cast<uint16_t>(proceeds));
        letter.SetU16(14, static_cast<uint16_t>(fee));
        g_MessageQueue.Post(seller, letter);
    }
    // A seller who bids highest on his own ship gets the single letter above and no buyer's
    // letter.
    if (leader != seller) {
        const uint32_t tick = g_World.tick;
        PlayerMessage letter = AuctionLetter(BRIEFSINN_ERSTEIGERT, town);
        // The buyer's letter names the seller family name first; the guild signs with a made-up name.
        letter.SetU8(8, sm ? sm->familyName : static_cast<uint8_t>((tick + ship) & 63));
        letter.SetU8(9, sm ? sm->firstName : static_cast<uint8_t>(tick & 63));
        letter.SetU16(10, s.nameIndex);
        letter.SetU16(12, s.type);
        letter.SetU16(14, static_cast<uint16_t>(price / 10));
        g_MessageQueue.Post(leader, letter);
    }
    // Comes after the letters, which still describe the ship as it was sold. The buyer is charged
    // the full price while the seller's share is passed separately.
    fm.ChangeShipOwner(ship, leader, static_cast<int32_t>(proceeds), static_cast<int32_t>(price), town);
}

// Letters about a building: the addressee's names, the other party's, the type in byte 5 and the
// price in hundreds.
PlayerMessage BuildingLetter(uint8_t type, uint8_t town, const CMerchant& to, const CMerchant* other,
                             uint8_t buildingType, uint32_t price) {
    PlayerMessage letter = AuctionLetter(type, town);
    letter.SetU8(8, to.firstName);
    letter.SetU8(9, to.familyName);
    letter.SetU8(10, other ? other->firstName : 0);
    letter.SetU8(11, other ? other->familyName : 0);
    letter.SetU8(13, buildingType);
    letter.SetU16(14, static_cast<uint16_t>(price / 100));
    return letter;
}

// The owner keeps an unsold building without any change, so that case needs only a letter.
void SellBuilding(uint16_t item, uint8_t town, uint8_t leader, uint32_t price) {
    CTown* t = g_World.GetTown(town);
    const uint32_t entry = item & kEntryMask;
    const BuildingEntry* b = t ? t->GetBuildingEntry(entry) : nullptr;
    if (!b) return;
    // Owner and type are copied before the building changes hands, because the letters and the
    // comparison with the buyer need the old owner.
    const uint8_t owner = b->owner;
    const uint8_t type = b->type;
    const CMerchant* om = MerchantAt(owner);
    const CMerchant* buyer = MerchantAt(leader);
    if (!buyer) {
        if (om)
            g_MessageQueue.Post(owner,
                                BuildingLetter(BRIEFSINN_HAUSVERSTEIGERT_NO, town, *om, nullptr, type, 0));
        return;
    }
    if (om) {
        const uint8_t kind = owner == leader ? BRIEFSINN_HAUSERSTEIGERT_ID : BRIEFSINN_HANSETAG_GRUND;
        g_MessageQueue.Post(owner, BuildingLetter(kind, town, *om, buyer, type, price));
    }
    if (owner != leader)
        g_MessageQueue.Post(leader, BuildingLetter(BRIEFSINN_HAUSERSTEIGERT, town, *buyer, om, type, price));
    // The seller's share is again the price less a tenth: 5000 brings him 4500.
    t->HandOverBuilding(entry, leader, static_cast<int32_t>(price), static_cast<int32_t>(price - price / 10));
}

// State 7: the item goes to the high bidder, or stays with its seller.
uint32_t SellItem(ScheduledEvent& e) {
    const uint16_t item = Item(e, 0);
    const uint8_t town = e.U8(AUCTION_EVENT_TOWN);
    const uint8_t leader = e.U8(AUCTION_EVENT_LEADER);
    const uint32_t price = e.U16(AUCTION_EVENT_PRICE);
    if (e.type == EREIGNIS_VERSTEIGERUNG)
        SellShip(item, town, leader, price);
    else
        SellBuilding(item, town, leader, price);
    // Every leader outside the merchant table is reported as no bidder. This uses the values
    // copied above, before the item is dropped.
    ViewNotify().AuctionResult(MerchantAt(leader) ? leader : kNoBidder, item, price, town,
                               e.type != EREIGNIS_VERSTEIGERUNG);
    ViewNotify().AuctionViewChanged();
    DropFirstItem(e);
    if (Item(e, 0) == AUCTION_ITEM_NONE) {
        e.SetU8(AUCTION_EVENT_STATE, AUCTION_CLOSED);
        // The town's turn is held until the last tick of the day: sold out at 1000, the auction
        // closes at 1023.
        e.due |= 255u;
    } else {
        e.SetU8(AUCTION_EVENT_STATE, AUCTION_ITEM_BEGINS);
        e.due += kNextItemDelay;
    }
    return 1;
}

// Clears the town's slot only if it names this event. Otherwise an auction dropped while waiting
// would take the turn from the one under way.
void CloseAuction(const ScheduledEvent& e, uint16_t slot) {
    CTown* t = g_World.GetTown(e.U8(AUCTION_EVENT_TOWN));
    if (t && t->auctionEvent == slot) {
        t->auctionEvent = EVENT_NONE;
        ViewNotify().AuctionClosed(t->index);
    }
}
} // namespace

// The step begins at 100 for each started 5000 and is raised until it reaches a twenty-fifth of
// the price. A price of 4000 gives 100, which is below 160, so it doubles to 200; 10000 gives 300,
// below 400, and so 600.
uint16_t GetAuctionBidStep(uint32_t price) {
    uint16_t step = static_cast<uint16_t>((price / 5000 + 1) * 100);
    uint32_t phase = 0;
    // For 16-bit prices one doubling is enough: 65535 starts at 1400 and ends at 2800. The guard
    // ends the loop for larger prices, where the 16-bit step could wrap and stay too small.
    for (uint32_t guard = 0; step < price / 25 && guard < 64; ++guard) {
        if (phase == 0) {
            step = static_cast<uint16_t>(step * 2);
            if (step < 20000) phase = 1;
        } else if (phase == 1) {
            step = static_cast<uint16_t>(step * 2 + step / 2);
            phase = 2;
        } else {
            step = static_cast<uint16_t>(step * 2);
            phase = 0;
        }
    }
    return step;
}

// Runs one state of the auction. A result of 1 goes with an event that has a new state or due
// tick, 0 with an auction that is finished or given up.
uint32_t HandleAuctionEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    if (!IsAuction(e)) return 0;
    const uint8_t state = e->U8(AUCTION_EVENT_STATE);
    if (state != AUCTION_NEW_GUILD_SHIP && e->U8(AUCTION_EVENT_TOWN) >= g_World.townCount) {
        ReleaseShips(*e);
        return 0;
    }
    switch (state) {
    case AUCTION_NEW_GUILD_SHIP:
        return StartGuildShip(*e);
    case AUCTION_ANNOUNCED:
        // The delay is used up here and the date rounded down to a day start: due 1001 with delay
        // 3584 gives 4585 and so 4352. Clearing the field afterwards frees it for the price.
        e->due = (e->due + e->U16(AUCTION_EVENT_PRICE)) & ~255u;
        e->SetU16(AUCTION_EVENT_PRICE, 0);
        e->SetU8(AUCTION_EVENT_STATE, AUCTION_WAITING);
        return 1;
    case AUCTION_WAITING:
        return WaitForTown(queue, slot);
    case AUCTION_ITEM_BEGINS:
        return BeginItem(*e);
    case AUCTION_BIDDING:
    case AUCTION_BIDDING + 1:
    case AUCTION_BIDDING + 2:
        return CallForBids(*e);
    case AUCTION_SALE:
        return SellItem(*e);
    case AUCTION_CLOSED:
        CloseAuction(*e, slot);
        return 0;
    default:
        // An unknown state ends the auction: the town's turn is given back first, then the ships
        // are let go.
        CloseAuction(*e, slot);
        ReleaseShips(*e);
        return 0;
    }
}

// Keeps a hotseat player's standing bid alive: word 12 names the auction's slot, word 14 the item,
// bytes 16 and 17 the bidder and town, and the 32-bit value at 8 his maximum.
uint32_t HandleHotseatBidEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent& h = *queue.GetEvent(slot);
    ScheduledEvent* a = queue.GetEvent(h.U16(12));
    const uint8_t bidder = h.U8(16);
    // The slot may meanwhile hold another event, so the auction is identified by type and town.
    // The standing bid ends with 0 when it is gone, overdue or past its sale.
    if (!IsAuction(a) || a->U8(AUCTION_EVENT_TOWN) != h.U8(17) || a->due < g_World.tick ||
        a->U8(AUCTION_EVENT_STATE) > AUCTION_SALE || bidder >= g_World.merchantCount)
        return 0;
    const uint8_t state = a->U8(AUCTION_EVENT_STATE);
    if (state <= AUCTION_ITEM_BEGINS) {
        // Bidding hasn't opened yet, so it looks again one tick after the auction's next step.
        h.due = a->due + 1;
        return 1;
    }
    // Another item is being sold; the bid waits in steps of three ticks for its own.
    if (Item(*a, 0) != h.U16(14)) {
        h.due += 3;
        return 1;
    }
    const uint32_t needed = static_cast<uint32_t>(a->U16(AUCTION_EVENT_PRICE)) + a->U16(AUCTION_EVENT_STEP);
    // The standing bid ends once the next amount exceeds the maximum. A bid already placed stays
    // in the auction.
    if (h.U32(8) < needed || needed > 0xFFFF) return 0;
    // The leader doesn't raise his own bid, and nothing is bid once the sale is due. With a
    // maximum of 2000, price 1500 and step 100, the new price is 1600.
    if (a->U8(AUCTION_EVENT_LEADER) != bidder && state != AUCTION_SALE) {
        a->SetU16(AUCTION_EVENT_PRICE, static_cast<uint16_t>(needed));
        a->SetU8(AUCTION_EVENT_LEADER, bidder);
        a->SetU8(AUCTION_EVENT_STATE, AUCTION_BIDDING);
        a->SetU16(AUCTION_EVENT_TICKS, 0);
    }
    h.due += 1;
    return 1;
}

// ---- Queue operations ----

bool CEventQueue::AuctionShip(uint32_t ship) {
    CFleetManager& fm = g_FleetManager;
    if (ship >= fm.shipCapacity) return false;
    CShip& s = fm.ships[ship];
    if (s.state >= SHIP_TO_SHIPYARD || s.convoy != SHIP_NONE || s.currentTown >= g_World.townCount)
        return false;
    if (!IsKontorTown(s.owner, s.currentTown)) return false;
    if (!PlaceItem(*this, EREIGNIS_VERSTEIGERUNG, s.currentTown, static_cast<uint16_t>(ship))) return false;
    // The ship is marked only after it has its place in an auction, so a failure leaves it
    // unchanged. BeginItem later skips a ship without this state.
    CShip& placed = fm.ships[ship];
    placed.state = SHIP_BOUGHT;
    placed.stateCounter = 0;
    placed.SetFlags(SHIPCHG_STATE);
    return true;
}

bool CEventQueue::AuctionHouse(uint32_t town, uint32_t entry) {
    CTown* t = g_World.GetTown(town);
    if (!t || entry > kEntryMask) return false;
    const BuildingEntry* b = t->GetBuildingEntry(entry);
    // A building already at auction is refused, so it can't be listed twice.
    if (!b || FindHouseAuction(town, entry) >= 0 || !IsKontorTown(b->owner, town)) return false;
    // Only a building that stands among its owner's businesses or houses can change hands.
    const CKontor* k = g_World.GetOrCreateKontor(b->owner, town, false);
    if (!k || !ChainHolds(*t, b->type <= kLastBusinessType ? k->firstBusiness : k->firstHouse, entry))
        return false;
    // Fixed at the time of the offer and carried in the item word, where ItemStartPrice reads it
    // later.
    const uint16_t inside = t->plotMap.IsInsideWall(b->x, b->y) ? AUCTION_ITEM_INSIDE : 0;
    return PlaceItem(*this, EREIGNIS_HAUS_VERSTEIGERUNG, town, static_cast<uint16_t>(entry | inside));
}

int32_t CEventQueue::FindShipAuction(uint32_t ship, uint32_t* tickOut) const {
    int32_t price = -1;
    ForEachActive(*this, [&](uint16_t, const ScheduledEvent& e) {
        if (e.type != EREIGNIS_VERSTEIGERUNG) return true;
        for (uint32_t k = 0; k < AUCTION_ITEM_SLOTS; ++k) {
            if (Item(e, k) != ship) continue;
            if (tickOut) {
                // The due tick is the next step, so the remaining wait is added: announced with
                // due 1001 and delay 3584 gives 4841. Once items are being called, due itself is
                // returned. Without a match tickOut is not written.
                uint32_t tick = e.due;
                if (e.U8(AUCTION_EVENT_STATE) == AUCTION_ANNOUNCED) tick += e.U16(AUCTION_EVENT_PRICE) + 256u;
                if (e.U8(AUCTION_EVENT_STATE) == AUCTION_WAITING) tick += 256u;
                *tickOut = tick;
            }
            price = GetShipAuctionPrice(ship);
            return false;
        }
        return true;
    });
    return price;
}

void CEventQueue::RemoveHouseFromAuction(uint32_t town, uint32_t entry) {
    uint16_t emptied = EVENT_NONE;
    ForEachActive(*this, [&](uint16_t s, ScheduledEvent& e) {
        if (e.type != EREIGNIS_HAUS_VERSTEIGERUNG || e.U8(AUCTION_EVENT_TOWN) != town) return true;
        for (uint32_t k = 0; k < AUCTION_ITEM_SLOTS; ++k) {
            const uint16_t item = Item(e, k);
            // The empty marker is tested first, since its masked bits could equal a valid entry
            // number.
            if (item == AUCTION_ITEM_NONE || (item & kEntryMask) != entry) continue;
            SetItem(e, k, AUCTION_ITEM_NONE);
            CompactItems(e);
            const uint8_t state = e.U8(AUCTION_EVENT_STATE);
            // The building under the hammer is gone: the next one is called afresh.
            if (k == 0 && state >= AUCTION_BIDDING && state <= AUCTION_SALE) {
                e.SetU8(AUCTION_EVENT_STATE, AUCTION_ITEM_BEGINS);
                e.SetU8(AUCTION_EVENT_LEADER, kNoBidder);
            }
            // Only noted here; the event is unlinked after the walk has ended.
            if (Item(e, 0) == AUCTION_ITEM_NONE) emptied = s;
            return false;
        }
        return true;
    });
    if (emptied == EVENT_NONE) return;
    // The town's turn must be given back while the event still holds its town, before the slot is
    // freed.
    CloseAuction(m_slots[emptied], emptied);
    // A slot that was not in the active list is not freed, so it can't enter the free list twice.
    if (Unlink(emptied)) FreeSlot(emptied);
}

int32_t GetShipAuctionPrice(uint32_t ship) {
    const CFleetManager& fm = g_FleetManager;
    if (ship >= fm.shipCapacity || fm.ships[ship].state >= SHIP_SHORT_FORM) return -1;
    const CShip& s = fm.ships[ship];
    const int64_t e = s.level;
    const int64_t loads = s.capacity / 2000;
    int64_t f, v;
    // Level and loads of 2000 capacity form a score that picks one of three base prices per type,
    // and each level adds a fixed sum. Type 0, level 1, capacity 20000: score 13, so 11414 + 2700
    // = 14114.
    switch (s.type & 3) {
    case 0:
        f = 3 * e + loads;
        v = (f <= 18 ? 11414 : f > 22 ? 12784 : 12074) + 2700 * e;
        break;
    case 1:
        f = loads + 5 * e;
        v = (f <= 30 ? 24450 : f > 33 ? 26290 : 25010) + 4500 * e;
        break;
    case 2:
        f = loads + 8 * e;
        v = (f < 48 ? 22296 : f > 51 ? 23446 : 22346) + 7200 * e;
        break;
    default:
        f = loads + 10 * e;
        v = (f <= 58 ? 34442 : f > 64 ? 36644 : 34679) + 9000 * e;
        break;
    }
    // Missing condition lowers the value by 300 for each 2800 points: 1400 missing points take off
    // 150, leaving 13964 in the example.
    v -= (static_cast<int64_t>(s.maxCondition) - s.condition) * 300 / 2800;
    if (v <= 0) return 0;
    // Seven tenths, rounded to the nearest whole, then cut down to hundreds: 13964 gives 9775 and
    // finally 9700.
    v = (v * 7 + 5) / 10;
    return static_cast<int32_t>(std::min<int64_t>(v / 100 * 100, INT32_MAX));
}
