// The money commands. Each checks every index and every amount it carries before it changes
// anything: an amount came from the screen of one machine and is only taken within what the
// action allows and what the payer holds.
#include "commands/handlers/LoanCommands.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "commands/handlers/HandlerSupport.h"
#include "2DLib/FormatPositional.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "world/Town.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

using handlers::EventOfType;
using handlers::MerchantAt;
using handlers::TownAt;

namespace {
constexpr uint32_t kBankRequestSlots = 6;
constexpr uint32_t kLevelMax = 4;
constexpr uint32_t kAuctionStageFirstBid = 4;
constexpr uint32_t kAuctionStageLastBid = 6;
// The top bit of a sealed bid is not part of the amount; both the sent and the stored bid are
// masked before they are compared.
constexpr uint32_t kHotseatBidMask = 0x7FFFFFFFu;
// An owner may have at most this many per cent of his company in other hands.
constexpr uint32_t kOutsideSharesMax = 45;
constexpr int32_t kSnaikkaDebt = 15000;
constexpr int32_t kCrayerDebt = 20000;
constexpr size_t kImpoundTextMax = 2048;
constexpr uint8_t kCitizenNone = 255;

// Ship and building auctions share one event layout, so the handlers take either here and look at
// the type again where buildings have a rule of their own.
ScheduledEvent* AuctionEvent(uint32_t slot) {
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    return e && (e->type == EREIGNIS_VERSTEIGERUNG || e->type == EREIGNIS_HAUS_VERSTEIGERUNG) ? e : nullptr;
}
// The six loan requests of a town's bank: the three offers, then the three requests.
LoanEntry* BankRequest(CTown& town, uint32_t slot) {
    // Slot 1 is bankOffers[1] and slot 4 is loanRequests[1]; from 6 on the answer is null.
    if (slot < 3) return &town.bankOffers[slot];
    if (slot < kBankRequestSlots) return &town.loanRequests[slot - 3];
    return nullptr;
}

// Walks the active list in time order, at most capacity steps.
template <class Visit> void ForEachEvent(Visit visit) {
    // The guard ends the walk even if the links form a ring.
    uint32_t guard = 0;
    for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE && guard++ < g_EventQueue.GetCapacity();) {
        ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (!e) break;
        // The successor is read before the visit, so the walk goes on from the old order whatever
        // the visitor does to this event. A visitor returns false to stop early.
        const uint16_t next = e->next;
        if (!visit(s, *e)) return;
        s = next;
    }
}

// Holder 255 names the shares the bank has for sale; other holders are merchant indices. The first
// match in list order is taken, and TradeShares adds to an existing record rather than making a
// second one.
ScheduledEvent* FindShareEvent(uint32_t company, uint32_t holder) {
    ScheduledEvent* found = nullptr;
    ForEachEvent([&](uint16_t, ScheduledEvent& e) {
        if (e.type == EREIGNIS_ANTEILE && e.U8(SHARE_COMPANY) == company && e.U8(SHARE_HOLDER) == holder) {
            found = &e;
            return false;
        }
        return true;
    });
    return found;
}

// The holding is itself an event, due on the next tick. Nothing is recorded when the queue gives
// no slot.
void NewShareEvent(uint32_t stamp, uint32_t basis, uint8_t company, uint8_t holder, uint8_t percent) {
    if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_ANTEILE)) {
        e->SetU32(SHARE_STAMP, stamp);
        e->SetU32(SHARE_BASIS, basis);
        e->SetU8(SHARE_COMPANY, company);
        e->SetU8(SHARE_HOLDER, holder);
        e->SetU8(SHARE_PERCENT, percent);
        e->SetU8(SHARE_OFFERED, 0);
    }
}

// What a company's shares fetch per cent, as the bank shows it: a buyer pays at least this,
// a seller is paid at most this (one more for a holding in another's company).
int64_t ShareUnitPrice(const CMerchant& company) {
    // A company worth 25000 gives 250 per cent point; at 199 or less the price stays at its floor
    // of 1.
    return company.companyValue > 100 ? company.companyValue / 100 : 1;
}
// What the bank asks when it sells. A value of 25000 gives 6 * (50 + 1) = 306, against the 250 of
// ShareUnitPrice; the division comes first, so the price moves in steps of 6.
int64_t OfferUnitPrice(const CMerchant& company) {
    return company.companyValue > 500 ? 6 * (company.companyValue / 500 + 1) : 6;
}

// Texts of the impounding letter.
const char* const kCitizenClassTitles[4] = {"the rich citizen", "the wealthy citizen", "the citizen",
                                            "the beggar"};
// The row is the citizen's class group, in the order of kCitizenClassTitles. ExecuteImpound takes
// two neighbouring columns of the row, wrapping from the last to the first.
const uint8_t kImpoundGoods[4][3] = {
    {GOOD_GRAIN, GOOD_FISH, GOOD_TIMBER},
    {GOOD_BEER, GOOD_MEAT, GOOD_WOOL},
    {GOOD_WINE, GOOD_SKINS, GOOD_CLOTH},
    {GOOD_SPICES, GOOD_SKINS, GOOD_HONEY},
};

const char* Text(const char* s) {
    return s ? s : "";
}
std::string TownName(uint32_t town) {
    return town < NAME_TOWN_SLOTS ? Text(g_NameLists.townNameOf[town]) : "";
}
std::string Format(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    FormatPositionalV(out, format, args);
    va_end(args);
    return out;
}

// `units` counts sale units, not pieces, and stays 0 when nothing of the good was handed over.
struct ImpoundedGoods {
    uint8_t good = 0;
    int32_t units = 0;
};

// The seized ship: a snaikka or crayer docking in the town, at the head of the lender's chain.
CShip* SeizeShip(uint16_t& index, uint32_t lender, uint8_t town, uint8_t type) {
    // `index` is filled in by CreateShip and is needed below for the owner chain. The lender must
    // already be a valid merchant index, since the merchant array is read here without a test.
    CFleetManager& fm = g_FleetManager;
    CShip* s = fm.CreateShip(index, town, SHIPKIND_IN_PORT);
    if (!s) return nullptr;
    fm.AssignShipName(*s);
    if (const CTown* t = TownAt(town)) t->InitShipSize(*s, type);
    s->type = type;
    s->ApplyWeaponSlotLayout();
    CMerchant& m = g_World.merchants[lender];
    s->owner = static_cast<uint8_t>(lender);
    // The old head is saved in the ship before the merchant's head is overwritten; the other way
    // round the rest of his ships would drop off the chain.
    s->nextOfOwner = m.firstShip;
    m.firstShip = index;
    m.activeShips = static_cast<uint16_t>(m.activeShips + 1);
    s->SetFlags(SHIPCHG_OWNER);
    s->baseTown = town;
    const uint32_t tick = g_World.tick;
    // Condition and morale come from the tick and the ship index instead of a random draw, so
    // equal world states give equal ships. With a maximum of 3200 and tick % 32 = 16 the condition
    // is 1600.
    s->condition = (s->maxCondition / 32) * static_cast<int32_t>(tick % 32);
    s->state = SHIP_ENTERING;
    s->crew = g_ShipMinCrew[type & 3];
    // For tick % 256 = 200 and ship 40 this gives 990; the sum is capped at 1792.
    s->morale = static_cast<int16_t>(std::min<uint32_t>(tick % 256 + index + 750, 1792));
    s->RecalcLoad();
    return s;
}
} // namespace

// Looks through the slots by number, not along the active list. Bidder, town and item together
// identify a bid; the auction slot stored with it is not compared.
uint16_t FindHotseatBid(const CEventQueue& queue, uint32_t bidder, uint32_t town, uint32_t item) {
    for (uint16_t s = 0; s < queue.GetCapacity(); ++s) {
        const ScheduledEvent* e = queue.GetEvent(s);
        if (e && e->type == EREIGNIS_HOTSEATGEBOT && e->U8(16) == bidder && e->U8(17) == town &&
            e->U16(14) == item)
            return s;
    }
    return EVENT_NONE;
}

// Bytes 0 to 3 are company, per cent, seller and buyer, bytes 4 to 7 the price, low byte first.
// Exactly one of seller and buyer must be a merchant; the other side is then the bank, and two
// merchants cannot trade directly. Returns true when the trade was carried out, and a refusal
// changes nothing.
bool TradeShares(const uint8_t trade[16]) {
    const uint8_t company = trade[0];
    uint32_t percent = trade[1];
    const uint8_t seller = trade[2];
    const uint8_t buyer = trade[3];
    const int64_t price = static_cast<int32_t>(trade[4] | (trade[5] << 8) | (trade[6] << 16) |
                                               (static_cast<uint32_t>(trade[7]) << 24));
    CMerchant* c = MerchantAt(company);
    CMerchant* s = MerchantAt(seller);
    CMerchant* y = MerchantAt(buyer);
    if (!c || percent == 0 || price < 0) return false;
    const uint32_t now = g_World.tick;

    // A merchant buys from the bank's stock, which is the share event with holder 255.
    if (y && !s) {
        ScheduledEvent* offer = FindShareEvent(company, 255);
        if (!offer || offer->U8(SHARE_PERCENT) == 0 || percent > offer->U8(SHARE_PERCENT)) return false;
        // For a company worth 25000, ten per cent cost at least 10 * 306 = 3060. A higher price is
        // accepted and paid in full.
        if (y->cash < price || price < static_cast<int64_t>(percent) * OfferUnitPrice(*c)) return false;
        offer->SetU8(SHARE_PERCENT, static_cast<uint8_t>(offer->U8(SHARE_PERCENT) - percent));
        // The offered part shrinks with the shares but stops at 0, as the byte would otherwise
        // wrap.
        offer->SetU8(SHARE_OFFERED, static_cast<uint8_t>(offer->U8(SHARE_OFFERED) > percent
                                                             ? offer->U8(SHARE_OFFERED) - percent
                                                             : 0));
        offer->SetU32(SHARE_STAMP, now);
        const uint32_t basis = offer->U32(SHARE_BASIS);
        y->cash -= static_cast<int32_t>(price);
        y->totalMiscExpenses += static_cast<int32_t>(price);
        // A company buying its own shares gets no holding record: they just leave the bank's
        // stock. The sum over share events therefore remains the part in other hands.
        if (buyer == company) return true;
        if (ScheduledEvent* holding = FindShareEvent(company, buyer)) {
            // The buyer's existing holding grows, held at 100.
            holding->SetU8(SHARE_PERCENT, static_cast<uint8_t>(
                                              std::min<uint32_t>(holding->U8(SHARE_PERCENT) + percent, 100)));
            holding->SetU8(SHARE_OFFERED, 0);
        } else {
            NewShareEvent(0, basis, company, buyer, static_cast<uint8_t>(percent));
        }
        return true;
    }
    // A merchant sells to the bank, either shares of his own company or a holding in another's.
    if (s && !y) {
        uint32_t basis = 0;
        ScheduledEvent* holding = nullptr;
        int64_t unit = ShareUnitPrice(*c);
        if (seller == company) {
            uint32_t outside = 0;
            // Adds up the holdings of other merchants and the bank's unsold stock, since both are
            // share events of this company.
            ForEachEvent([&](uint16_t, ScheduledEvent& e) {
                if (e.type == EREIGNIS_ANTEILE && e.U8(SHARE_COMPANY) == company)
                    outside += e.U8(SHARE_PERCENT);
                return true;
            });
            // With 45 or more outside nothing can be sold. With 40 outside a sale of 10 is cut to
            // 5.
            if (outside > kOutsideSharesMax - 1) return false;
            percent = std::min(percent, kOutsideSharesMax - outside);
            basis = c->companyValue > 0 ? static_cast<uint32_t>(c->companyValue) : 0;
        } else {
            holding = FindShareEvent(company, seller);
            if (!holding || holding->U8(SHARE_PERCENT) == 0) return false;
            // A holder cannot sell more than he has; a larger request is cut to the holding rather
            // than refused.
            percent = std::min<uint32_t>(percent, holding->U8(SHARE_PERCENT));
            basis = holding->U32(SHARE_BASIS);
            unit += 1;
        }
        // The limit uses the per cent after the cut. If 10 were asked for 2500 at a unit of 250
        // and the sale was cut to 5, the limit is 1250 and the trade is refused.
        if (price > static_cast<int64_t>(percent) * unit) return false;
        if (holding) {
            holding->SetU8(SHARE_PERCENT, static_cast<uint8_t>(holding->U8(SHARE_PERCENT) - percent));
            holding->SetU8(SHARE_OFFERED, static_cast<uint8_t>(holding->U8(SHARE_OFFERED) > percent
                                                                   ? holding->U8(SHARE_OFFERED) - percent
                                                                   : 0));
            holding->SetU32(SHARE_STAMP, now);
        }
        s->cash += static_cast<int32_t>(price);
        s->totalMiscIncome += static_cast<int32_t>(price);
        // The sold shares join the bank's stock, where the purchase branch finds them. A new stock
        // record takes over the basis worked out above.
        if (ScheduledEvent* offer = FindShareEvent(company, 255)) {
            offer->SetU8(SHARE_PERCENT,
                         static_cast<uint8_t>(std::min<uint32_t>(offer->U8(SHARE_PERCENT) + percent, 100)));
        } else {
            NewShareEvent(now, basis, company, 255, static_cast<uint8_t>(percent));
        }
        return true;
    }
    return false;
}

// A loan out of one of the town's six bank slots: a bank offer goes to a merchant with fewer
// than three bank loans, on the terms the bank offers him now; a citizen's request is lent by a
// merchant on the request's sum and term, at the rate of the sent level. The default mark is a
// local draw, so only its range is checked.
static bool CheckBankSlotLoan(const GameCommand& c, const CTown& t, uint32_t slot, uint32_t level,
                              LoanRecord& out) {
    // `out` is written only when the answer is true, so a caller must not use it after a refusal.
    const uint8_t lender = c.GetByte(16);
    const uint8_t borrower = c.GetByte(17);
    LoanRecord records[3];
    bool changed = false;
    if (slot < 3) {
        if (lender != kCitizenNone || !MerchantAt(borrower)) return false;
        uint32_t taken = 0;
        // Of the borrower's loans only those with lender 255 count here; loans from other
        // merchants do not use up the three.
        for (const ScheduledEvent& loan : CopyLoansTaken(g_EventQueue, borrower))
            if (loan.U8(LOAN_LENDER) == kCitizenNone) ++taken;
        if (taken >= 3) return false;
        const int32_t n = t.ListBankOffers(borrower, records, changed);
        // The town lists its offers afresh for this borrower, and the command must match one in
        // slot, sum and weeks. The high four bits of `kind` hold the slot.
        for (int32_t i = 0; i < n; ++i)
            if (records[i].kind >> 4 == slot && records[i].amount == c.GetU16(12) &&
                records[i].term == c.GetByte(14)) {
                out = records[i];
                return true;
            }
        return false;
    }
    if (borrower != kCitizenNone || !MerchantAt(lender)) return false;
    const int32_t n = t.ListLoanRequests(lender, level, records, changed);
    // The sum is not compared here, because ExecuteGrantLoan has already matched it against the
    // request.
    for (int32_t i = 0; i < n; ++i)
        if (records[i].kind >> 4 == slot && records[i].term == c.GetByte(14)) {
            out = records[i];
            const uint8_t mark = c.GetByte(15);
            // Marks from 51 to 128 are kept and others become 0. The mark lowers what an
            // impounding brings in, so 0 leaves the whole sum to be seized.
            out.risk = mark >= 51 && mark <= 128 ? mark : 0;
            return true;
        }
    return false;
}

// 41: A sum to repay; byte 8 kind; bytes 9..11 the citizen; u16 at 12 sum lent; byte 14 weeks;
// byte 15 repaid share; 16 lender; 17 borrower; 18 town; 19 request slot (high) and level (low).
void ExecuteGrantLoan(GameCommand& c) {
    // Slots 0 to 5 name an entry of the town's bank, whose terms replace the sent ones. A higher
    // slot number means a loan without such an entry, and then repayment, interest and mark are
    // taken from the command.
    const int32_t sumToRepay = static_cast<int32_t>(c.params[0]);
    const int32_t sumLent = c.GetU16(12);
    const uint8_t lender = c.GetByte(16);
    const uint8_t borrower = c.GetByte(17);
    const uint8_t town = c.GetByte(18);
    const uint32_t slot = c.GetByte(19) >> 4;
    const uint32_t level = std::min<uint32_t>(c.GetByte(19) & 0x0F, kLevelMax);
    CTown* t = TownAt(town);
    CMerchant* from = MerchantAt(lender);
    CMerchant* to = MerchantAt(borrower);
    // No offer repays less than it lends, such a loan would be a gift; only the bank's rescue
    // loan to a computer trader repays its seven eighths.
    const bool rescue = !from && to && to->aiKind != 0 && slot >= kBankRequestSlots;
    const int32_t least = rescue ? RescueLoanRepayment(sumLent) : sumLent;
    if (!t || sumToRepay < least || sumLent == 0) return;
    // A merchant who lends must hold the whole sum and cannot be his own borrower. Without a
    // merchant as lender no purse is checked.
    if (from && (from->cash < sumLent || lender == borrower)) return;
    LoanEntry* request = slot < kBankRequestSlots ? BankRequest(*t, slot) : nullptr;
    // A request is granted once, and for the sum it asked.
    if (request && slot >= 3 && request->amount != sumLent) return;
    // The sender's record says only which slot it takes: the terms are the town's.
    LoanRecord terms;
    if (request && !CheckBankSlotLoan(c, *t, slot, level, terms)) return;
    // For a sent repayment the test against `least` above is the lower bound; for a bank slot the
    // figure comes from the town's list.
    const uint32_t repayment = request ? terms.repayment : static_cast<uint32_t>(sumToRepay);
    const uint8_t interest = request ? terms.rate : c.GetByte(8);
    const uint8_t mark = request ? terms.risk : c.GetByte(15);

    // The loan is booked before any money moves, so a queue without room leaves cash and request
    // as they were. The event falls due after the given number of weeks.
    ScheduledEvent* e =
        g_EventQueue.Schedule(g_World.tick + c.GetByte(14) * TICKS_PER_WEEK, EREIGNIS_KREDITE);
    if (!e) return;
    e->SetU32(LOAN_SUM, repayment);
    // The low eight bits of the stamp give way to the mark: tick 0x1234 with mark 0x40 is stored
    // as 0x1240. ExecuteImpound reads the mark back.
    e->SetU32(LOAN_STAMP, (g_World.tick & ~0xFFu) | mark);
    e->SetU8(LOAN_LENDER, lender);
    e->SetU8(LOAN_BORROWER, borrower);
    e->SetU8(LOAN_KIND, interest);
    e->SetU8(LOAN_WEEKS, c.GetByte(14));
    e->SetU8(LOAN_TOWN, town);
    e->SetU8(LOAN_CITIZEN_CLASS, c.GetByte(9));
    e->SetU8(LOAN_CITIZEN_FIRST, c.GetByte(10));
    e->SetU8(LOAN_CITIZEN_FAMILY, c.GetByte(11));
    // The used slot is emptied. For a citizen's request this bars a second grant, as the amount 0
    // cannot match a sum lent that is not 0.
    if (request) *request = LoanEntry{0, 0, 0, 0, 0};
    if (to) to->cash += sumLent;
    if (from) from->PayForReputation(town, level, sumLent);
}

// 42: A borrower, B loan slot.
void ExecuteRepayLoan(GameCommand& c) {
    // The borrower must be the one named in the loan, so a merchant cannot settle another's debt.
    // Repaying early costs the full sum.
    const uint32_t borrower = c.params[0];
    CMerchant* m = MerchantAt(borrower);
    ScheduledEvent* e = EventOfType(c.params[1], EREIGNIS_KREDITE);
    if (!m || !e || e->U8(LOAN_BORROWER) != borrower) return;
    const int32_t sum = static_cast<int32_t>(e->U32(LOAN_SUM));
    // The sum is stored unsigned; one that reads as negative would add to the borrower's cash and
    // is refused.
    if (sum < 0 || m->cash < sum) return;
    m->cash -= sum;
    // The event stays in the queue but names no borrower any more, so a repeated command fails the
    // test above and cannot pay twice.
    e->SetU8(LOAN_BORROWER, 255);
    // A merchant who lent gets his money and is struck out too. For a bank loan the sum simply
    // leaves the game and the lender byte stays.
    if (CMerchant* lender = MerchantAt(e->U8(LOAN_LENDER))) {
        lender->cash += sum;
        e->SetU8(LOAN_LENDER, 255);
    }
}

// 43: the 16 parameter bytes are the trade.
void ExecuteTradeShares(GameCommand& c) {
    // Byte 4 of the command is the first parameter byte, so trade[0] is the company. TradeShares
    // makes the checks, and its answer is not needed here.
    uint8_t trade[16];
    for (uint32_t i = 0; i < 16; ++i)
        trade[i] = c.GetByte(4 + i);
    TradeShares(trade);
}

// 51: A bidder, B auction slot, C bid.
void ExecuteAuctionBid(GameCommand& c) {
    const uint32_t bidder = c.params[0];
    const int64_t bid = static_cast<int32_t>(c.params[2]);
    ScheduledEvent* e = AuctionEvent(c.params[1]);
    CMerchant* m = MerchantAt(bidder);
    if (!e || !m) return;
    // Bids count in states 4 to 6, and the leading bidder cannot raise his own bid.
    const uint32_t state = e->U8(AUCTION_STATE);
    if (state < kAuctionStageFirstBid || state > kAuctionStageLastBid || e->U8(AUCTION_LEADER) == bidder)
        return;
    // The price is kept in 16 bits: a bid beyond them cannot be recorded.
    if (bid > 0xFFFF || m->cash < bid || bid <= e->U16(AUCTION_PRICE)) return;
    // Buildings go only to merchants with a trading office in the town, as the hall shows.
    if (e->type == EREIGNIS_HAUS_VERSTEIGERUNG &&
        !g_World.GetOrCreateKontor(bidder, e->U8(AUCTION_TOWN), false))
        return;
    // The bid is recorded but no cash is taken here. Returning to state 4 with the tick count at 0
    // starts the bidding stages over, so others get the full time to answer.
    e->SetU16(AUCTION_PRICE, static_cast<uint16_t>(bid));
    e->SetU8(AUCTION_LEADER, static_cast<uint8_t>(bidder));
    e->SetU8(AUCTION_STATE, kAuctionStageFirstBid);
    e->SetU16(AUCTION_TICKS, 0);
}

// 52: A merchant, B auction slot, C join (non-zero) or leave.
void ExecuteAuctionJoin(GameCommand& c) {
    // The bidders are kept as a bit mask, and a merchant for whom the bit comes back as 0 has no
    // place in it.
    const uint8_t bit = GetHumanVoterBit(c.params[0]);
    ScheduledEvent* e = AuctionEvent(c.params[1]);
    if (!e || bit == 0) return;
    // Only the members of the town's guild may enter their names.
    const CMerchant* m = MerchantAt(c.params[0]);
    if (!m || !m->IsResidentIn(e->U8(AUCTION_TOWN))) return;
    // With mask 0101 and bit 0010, joining gives 0111 and leaving gives 0101 again. Repeating
    // either order changes nothing.
    const uint8_t mask = e->U8(AUCTION_BIDDERS);
    e->SetU8(AUCTION_BIDDERS, static_cast<uint8_t>(c.params[2] ? mask | bit : mask & ~bit));
}

// 53: A the bidder's maximum; u16 at 8 the auction slot; u16 at 12 the item; byte 16 the bidder.
void ExecuteHotseatBid(GameCommand& c) {
    const uint16_t auctionSlot = c.GetU16(8);
    const uint16_t item = c.GetU16(12);
    const uint8_t bidder = c.GetByte(16);
    // The top bit is dropped before the cash test, so the test sees the amount that will be
    // stored.
    const uint32_t bid = c.params[0] & kHotseatBidMask;
    ScheduledEvent* auction = AuctionEvent(auctionSlot);
    const CMerchant* m = MerchantAt(bidder);
    if (!auction || !m || bid == 0 || static_cast<int64_t>(bid) > m->cash) return;
    const uint8_t town = auction->U8(AUCTION_TOWN);
    // A sealed bid names one of the items on offer, and a building needs a trading office there.
    bool offered = false;
    // The auction's three item words lie two bytes apart. 0xFFFF marks an empty place, so it is
    // ruled out first or it would match one.
    for (uint32_t k = 0; k < 3; ++k)
        offered = offered || (item != 0xFFFF && auction->U16(AUCTION_ITEMS + 2 * k) == item);
    if (!offered) return;
    if (auction->type == EREIGNIS_HAUS_VERSTEIGERUNG && !g_World.GetOrCreateKontor(bidder, town, false))
        return;
    // A bidder has one bid per town and item. When none stands, the slot is EVENT_NONE and the
    // code counts on the queue answering null for it.
    const uint16_t slot = FindHotseatBid(g_EventQueue, bidder, town, item);
    if (ScheduledEvent* existing = g_EventQueue.GetEvent(slot)) {
        // A standing bid is only ever raised.
        if (bid > (existing->U32(8) & kHotseatBidMask)) existing->SetU32(8, bid);
        return;
    }
    // The bid is an event of its own, and its fields must stay where FindHotseatBid looks: item at
    // 14, bidder at 16, town at 17.
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_HOTSEATGEBOT);
    if (!e) return;
    e->SetU32(8, bid);
    e->SetU16(12, auctionSlot);
    e->SetU16(14, item);
    e->SetU8(16, bidder);
    e->SetU8(17, town);
}

// 56: A tick, B town value.
void ExecuteScheduleShipAuction(GameCommand& c) {
    // The test for a past tick must come before the subtraction, which is unsigned and would turn
    // a past tick into a huge lead.
    const uint32_t tick = c.params[0];
    const uint32_t towns = g_World.townCount;
    if (towns == 0 || tick < g_World.tick || tick - g_World.tick < SHIP_AUCTION_LEAD) return;
    ScheduledEvent* e = g_EventQueue.Schedule(tick, EREIGNIS_VERSTEIGERUNG);
    if (!e) return;
    // The auction starts with three empty places, and its state 0 lies below the first bidding
    // stage, so ExecuteAuctionBid refuses bids until the state has moved on.
    for (uint32_t i = 0; i < 3; ++i)
        e->SetU16(AUCTION_ITEMS + 2 * i, 0xFFFF);
    e->SetU8(AUCTION_STATE, 0);
    // The sent value is reduced to a town index: 50 among 24 towns gives town 2.
    e->SetU8(AUCTION_TOWN, static_cast<uint8_t>(c.params[1] % towns));
    e->SetU8(AUCTION_LEADER, 255);
}

// 101: A merchant.
void ExecuteReplaceBankrupt(GameCommand& c) {
    // A merchant whose aiKind is 0 is left alone, so the command cannot reset a player.
    CMerchant* m = MerchantAt(c.params[0]);
    if (!m || m->aiKind == 0) return;
    const uint8_t index = static_cast<uint8_t>(c.params[0]);
    // The trader's loans lose him on both sides before his record starts afresh.
    ForEachEvent([&](uint16_t, ScheduledEvent& e) {
        // Returning true keeps the walk going, because the trader may appear in several loans.
        if (e.type != EREIGNIS_KREDITE) return true;
        if (e.U8(LOAN_LENDER) == index) e.SetU8(LOAN_LENDER, 255);
        if (e.U8(LOAN_BORROWER) == index) {
            e.SetU8(LOAN_BORROWER, 255);
            // This byte holds the loan's mark. At 255 the formula in ExecuteImpound leaves 1/256
            // of the sum: 100 of 25600.
            e.SetU8(LOAN_STAMP, 255);
        }
        return true;
    });
    m->ReplaceBankruptTrader();
}

// 119: A loan slot, B letter slot, C waive (non-zero).
void ExecuteImpound(GameCommand& c) {
    if (PlayerMessage* letter = g_MessageQueue.GetMessage(c.params[1])) {
        // The letter's loan slot is its answer: once answered it names no loan any more.
        if (letter->type == BRIEFSINN_KREDIT_PFAENDEN) letter->SetU16(10, 0xFFFF);
    }
    ScheduledEvent* e = EventOfType(c.params[0], EREIGNIS_KREDITE);
    // Kind 0 is required here; loans of another kind are left untouched, although the letter above
    // has been answered by then.
    if (!e || e->U8(LOAN_KIND) != 0) return;
    const uint32_t lender = e->U8(LOAN_LENDER);
    CMerchant* l = MerchantAt(lender);
    const uint8_t town = e->U8(LOAN_TOWN);
    // Impounding needs a merchant as lender, a valid town, and a borrower whose index lies outside
    // the merchants, that is a citizen.
    if (!l || e->U8(LOAN_BORROWER) < g_World.merchantCount || !TownAt(town)) return;
    const int32_t sum = static_cast<int32_t>(e->U32(LOAN_SUM));

    // Waiving earns reputation by the full sum and ends the lender's claim; impounding further
    // down costs the same amount of reputation.
    if (c.params[2] != 0) {
        l->AddTradeReputation(static_cast<float>(sum), town);
        e->SetU8(LOAN_LENDER, 255);
        return;
    }
    l->AddTradeReputation(-static_cast<float>(sum), town);
    // The mark is a loss in 256ths. A sum of 20000 with mark 128 leaves 10000, with mark 51 it
    // leaves 16015, and with mark 0 the whole. The product is made in 64 bits, since 256 times a
    // large sum does not fit in 32.
    int32_t debt = static_cast<int32_t>((static_cast<int64_t>(256 - e->U8(LOAN_STAMP)) * sum) >> 8);
    const uint8_t citizenClass = e->U8(LOAN_CITIZEN_CLASS);
    const uint8_t citizenFirst = e->U8(LOAN_CITIZEN_FIRST);
    const uint8_t citizenFamily = e->U8(LOAN_CITIZEN_FAMILY);
    // With the lender struck out, a second command for the same loan ends at the checks above and
    // cannot seize twice.
    e->SetU8(LOAN_LENDER, 255);

    uint16_t shipIndex = SHIP_NONE;
    CShip* ship = nullptr;
    // A debt of 15000 brings no ship, 20000 a snaikka with 5000 left over, and 20001 a crayer with
    // 1 left over. If no ship can be made, the debt stays whole for goods and cash.
    if (debt > kSnaikkaDebt) {
        const uint8_t type = debt <= kCrayerDebt ? 0 : 1;
        ship = SeizeShip(shipIndex, lender, town, type);
        if (ship) debt -= type == 0 ? kSnaikkaDebt : kCrayerDebt;
    }
    // This may be null. The goods go aboard the seized ship if there is one and into the kontor
    // otherwise, and with neither the whole debt is paid in cash.
    CKontor* kontor = g_World.GetOrCreateKontor(lender, town, false);

    // Two neighbouring class values share a row: 4 and 5 both give row 2. The remainder keeps a
    // stray byte inside the table.
    const uint32_t cls = (citizenClass / 2u) % 4;
    // Day and town pick the goods, so the choice needs no random draw: day 100 in town 5 gives 105
    // % 3 = 0.
    const uint32_t n = (g_World.dayOfYear + town) % 3;
    ImpoundedGoods goods[2];
    goods[0].good = kImpoundGoods[cls][n];
    goods[1].good = kImpoundGoods[cls][(n + 1) % 3];
    if (ship || kontor) {
        int32_t space = ship ? static_cast<int32_t>(ship->FreeCargoSpace(1)) : 0;
        for (uint32_t k = 0; k < 2; ++k) {
            const uint8_t good = goods[k].good;
            const int32_t unit = GetSaleUnit(good);
            const float base = GetBasePrice(good);
            const float unitPrice = base * static_cast<float>(unit);
            // A good without a price would mean a division by zero below, and a settled debt needs
            // no more goods.
            if (unitPrice <= 0.0f || debt <= 0) continue;
            // The first good covers half the debt, the second what is left. A debt of 1000 at 50 a
            // unit gives 10 units and leaves 500; the second good at 80 gives 6 units, and the
            // last 20 are paid in cash.
            const int32_t share = k == 0 ? debt / 2 : debt;
            int32_t units = static_cast<int32_t>(static_cast<float>(share) / unitPrice);
            // The hold limits the delivery in whole sale units: space for 35 pieces at 10 a unit
            // allows 3. What does not fit stays in the debt.
            if (ship) units = std::min(units, std::max(space, 0) / unit);
            const int32_t amount = units * unit;
            if (amount <= 0) continue;
            goods[k].units = units;
            if (ship) {
                ship->AddCargoAtUnitPrice(good, amount, base);
                space -= amount;
            } else if (k == 0) {
                kontor->AddStockAveraging(good, amount,
                                          static_cast<int32_t>(static_cast<float>(amount) * base));
            } else {
                kontor->goods.stock[good] += amount;
            }
            debt -= static_cast<int32_t>(static_cast<float>(amount) * base);
        }
        // The load is worked out again once both goods are aboard.
        if (ship) ship->RecalcLoad();
    }
    // Rounding, a full hold or the lack of a place for goods leaves a rest, which reaches the
    // lender as cash and is booked as income.
    if (debt > 0) {
        l->cash += debt;
        l->totalMiscIncome += debt;
    }

    const std::string townName = TownName(town);
    std::string text =
        Format("Honourable %s %s %s %s", l->GetRankAdjective(), l->GetCareerTitle(),
               Text(g_NameLists.GetFirstName(l->firstName)), Text(g_NameLists.GetFamilyName(l->familyName)));
    text += Format(",\n\nImpounding by %s %s %s in %s was carried out. ", kCitizenClassTitles[cls],
                   Text(g_NameLists.GetFirstName(citizenFirst)),
                   Text(g_NameLists.GetFamilyName(citizenFamily)), townName.c_str());
    if (ship) {
        // The name is read up to the size of its field, so it need not end in a zero.
        const std::string name(ship->name, strnlen(ship->name, SHIP_NAME_SIZE));
        text += Format(ship->type == 0
                           ? "Because of the impounding the snaikka %s with various goods aboard is now "
                             "your property. You will find the ship docked in the port of %s.\n"
                           : "In recompense for the unpaid loan you are to receive the crayer %s with "
                             "many goods aboard. You may collect the ship from the port of %s.",
                       name.c_str(), townName.c_str());
    } else {
        text +=
            Format("\nThe following goods were impounded and delivered to your trading office in %s:\n\\c",
                   townName.c_str());
        for (const ImpoundedGoods& g : goods)
            text += Format("%u\\%c %s\n", static_cast<uint32_t>(g.units), IsBarrelGood(g.good) ? 'B' : 'L',
                           g_goods[g.good].name);
    }
    text += Format("\n\\lThe Lender of %s", townName.c_str());
    // The text is cut to 2047 characters, which leaves room within the 2048 for the zero appended
    // below.
    if (text.size() > kImpoundTextMax - 1) text.resize(kImpoundTextMax - 1);

    PlayerMessage out;
    out.type = BRIEFSINN_KIPFAENDUNG;
    out.subject = town;
    LetterBlocks blocks;
    blocks.text.assign(text.begin(), text.end());
    blocks.text.push_back(0);
    g_MessageQueue.Post(static_cast<int32_t>(lender), out, &blocks);
}

// ---- Builders ----
using command_detail::Make;

// The byte positions must match those ExecuteGrantLoan reads. A null `citizen` fills the three
// citizen bytes with 255.
GameCommand MakeLoanCommand(int32_t sumToRepay, uint8_t kind, const uint8_t citizen[3], uint16_t sumLent,
                            uint8_t weeks, uint8_t repaidShare, uint8_t lender, uint8_t borrower,
                            uint8_t town, uint8_t requestSlot, uint8_t level) {
    GameCommand c = Make(CMD_GRANT_LOAN, static_cast<uint32_t>(sumToRepay));
    c.SetByte(8, kind);
    for (uint32_t i = 0; i < 3; ++i)
        c.SetByte(9 + i, citizen ? citizen[i] : kCitizenNone);
    c.SetU16(12, sumLent);
    c.SetByte(14, weeks);
    c.SetByte(15, repaidShare);
    c.SetByte(16, lender);
    c.SetByte(17, borrower);
    c.SetByte(18, town);
    // Slot and level share a byte: slot 4 with level 2 becomes 0x42. Each has four bits, so a slot
    // above 15 would lose its upper part.
    c.SetByte(19, static_cast<uint8_t>((requestSlot << 4) | (level & 0x0F)));
    return c;
}
GameCommand MakeRepayLoanCommand(uint32_t borrower, uint32_t loanSlot) {
    return Make(CMD_REPAY_LOAN, borrower, loanSlot);
}
GameCommand MakeTradeSharesCommand(uint8_t company, uint8_t percent, uint8_t seller, uint8_t buyer,
                                   uint32_t price) {
    // The price goes in the second word, bytes 8 to 11, which become trade[4] to trade[7]. The
    // first word is filled byte by byte below.
    GameCommand c = Make(CMD_TRADE_SHARES, 0, price);
    c.SetByte(4, company);
    c.SetByte(5, percent);
    c.SetByte(6, seller);
    c.SetByte(7, buyer);
    return c;
}
GameCommand MakeAuctionBidCommand(uint32_t bidder, uint32_t auctionSlot, uint32_t bid) {
    return Make(CMD_AUCTION_BID, bidder, auctionSlot, bid);
}
GameCommand MakeAuctionJoinCommand(uint32_t merchant, uint32_t auctionSlot, bool join) {
    return Make(CMD_AUCTION_JOIN, merchant, auctionSlot, join ? 1 : 0);
}
// The slot sits in the second word and the item in the third, each in the lower two bytes; the
// upper halves stay unused.
GameCommand MakeHotseatBidCommand(uint32_t bid, uint16_t auctionSlot, uint16_t item, uint8_t bidder) {
    GameCommand c = Make(CMD_HOTSEAT_BID, bid);
    c.SetU16(8, auctionSlot);
    c.SetU16(12, item);
    c.SetByte(16, bidder);
    return c;
}
// `town` need not be a valid index, as the handler takes its remainder by the number of towns.
GameCommand MakeScheduleShipAuctionCommand(uint32_t tick, uint32_t town) {
    return Make(CMD_SCHEDULE_SHIP_AUCTION, tick, town);
}
GameCommand MakeImpoundCommand(uint32_t loanSlot, uint32_t letter, bool waive) {
    return Make(CMD_IMPOUND, loanSlot, letter, waive ? 1 : 0);
}
