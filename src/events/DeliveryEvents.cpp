// Money on a calendar: a town's delivery orders, the quarterly dividends and share offers of
// the companies, and the citizens' loan requests in the towns' banks.
#include <algorithm>

#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

using namespace world_events;

namespace {

constexpr uint8_t kNoMerchant = 255;
constexpr int16_t kReliabilityMax = 29999;
constexpr uint32_t kShareOpenOffer = 255;

// Adds in 64 bits before clamping. Expenses are booked by passing a negative b.
int32_t AddCapped(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, MERCHANT_CASH_CAP));
}

uint16_t NameWord(const CMerchant& m) {
    return static_cast<uint16_t>(m.firstName * 256 + m.familyName);
}

// The first quarter start of the due tick's year at or after it; next year's first when the
// year has none left.
uint32_t NextQuarterStart(uint32_t due) {
    const uint32_t year = due / TICKS_PER_YEAR;
    for (uint32_t month : {0u, 3u, 6u, 9u}) {
        const uint32_t q = (year * DAYS_PER_YEAR + g_MonthStart[month]) * TICKS_PER_DAY;
        // A due tick exactly on a quarter start returns itself. HandleShareEvent relies on this to
        // recognise the quarter day.
        if (q >= due) return q;
    }
    return (year + 1) * TICKS_PER_YEAR;
}

// The bank's test: a slot is free when its term or amount is 0. A drawn request may well name
// standing 0 and first name 0, and a taken loan leaves the whole entry zeroed.
bool LoanSlotEmpty(const LoanEntry& e) {
    return e.term == 0 || e.amount == 0;
}

// Joins the two arrays into one numbering: 0 to 2 are bank offers, and from 3 on loan requests, so
// slot 4 is loanRequests[1]. There is no range check; the slot must be below
// TOWN_LOAN_REQUEST_SLOTS.
LoanEntry& LoanSlot(CTown& t, uint32_t slot) {
    return slot < 3 ? t.bankOffers[slot] : t.loanRequests[slot - 3];
}

// Draws a request and sends it as a command; the town's slot is not written here. The caller must
// make sure that only one session draws.
void IssueLoanRequest(uint32_t town, uint32_t slot) {
    const CTown& t = g_World.towns[town];
    // An empty name list counts as one name, which keeps the remainder below from dividing by
    // zero.
    const uint32_t males = std::max<uint32_t>(g_NameLists.maleCount, 1);
    const uint32_t families = std::max<uint32_t>(g_NameLists.familyCount, 1);
    const uint8_t first = static_cast<uint8_t>(crt::rand() % males);
    const uint8_t family = static_cast<uint8_t>(crt::rand() % families);
    int32_t amount =
        std::min(std::max(t.classes[CLASS_RICH], 0) + std::max(t.classes[CLASS_WEALTHY], 0) / 2, 2000);
    int32_t term;
    switch (slot) {
    case 0:
        // With the base capped at 2000, slot 0 asks for 2000 to 5023, slot 1 for 4000 to 10047 and
        // slot 2 for 8000 to 20095. The remaining slots reach 24479, so every amount fits the
        // command's 16 bits.
        amount += 2000 + crt::rand() % 1024;
        term = 6 + crt::rand() % 4;
        break;
    case 1:
        amount = amount * 2 + 4000 + crt::rand() % 2048;
        term = 12 + crt::rand() % 8;
        break;
    case 2:
        amount = amount * 4 + 8000 + crt::rand() % 4096;
        term = 24 + crt::rand() % 16;
        break;
    default:
        // The mask adds either 0 or 4096, nothing in between; the spread comes from the next draw.
        amount += (crt::rand() & 4096) + 2000;
        amount += crt::rand() % 16384;
        term = 6 + crt::rand() % 32;
        break;
    }
    // One class per 5000, shifted by -2 to +2 and held within 0 to 7. An amount of 20000 gives 4
    // and ends between 2 and 6.
    const int32_t cls = std::clamp(amount / 5000 + crt::rand() % 5 - 2, 0, 7);
    g_Session.SendCommand(MakeBankLoanRequestCommand(
        static_cast<uint8_t>(town), static_cast<uint8_t>(slot), static_cast<uint8_t>(cls), first, family,
        static_cast<uint8_t>(term), static_cast<uint16_t>(amount)));
}

} // namespace

// ---- Delivery order (type 17) ----

uint32_t HandleDeliveryEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U8(8);
    CTown* t = TownAt(town);
    uint32_t left = e->U16(18);
    if (!t || left == 0) return 0;
    // Removes the order from the town's list once it starts to run. On later days the slot is no
    // longer found there.
    for (uint16_t& s : t->deliveryOrders)
        if (s == slot) s = INDEX_NONE;
    const uint32_t good = e->U8(9);
    const bool paying = e->U8(23) != 0;
    // The merchant's side is settled once, on the first run. Byte 22 is then set to no merchant,
    // and the following runs only add goods.
    if (CMerchant* m = MerchantAt(e->U8(22))) {
        const uint32_t merchant = e->U8(22);
        const uint32_t shortfall = e->U16(16);
        if (shortfall > 0) {
            if (paying) {
                PlayerMessage letter = Letter(BRIEFSINN_LIEFERUNG_KO, static_cast<uint8_t>(town));
                letter.SetU16(8, static_cast<uint16_t>(left));
                letter.SetU16(10, static_cast<uint16_t>(good));
                letter.SetU16(12, static_cast<uint16_t>(e->U8(10) * 256 + e->U8(11)));
                letter.SetU16(14, NameWord(*m));
                g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
                // Checked before subtracting, so the lowest value reached is -30065, still within
                // 16 bits.
                if (m->standingAdjust >= -kReliabilityMax)
                    m->standingAdjust = static_cast<int16_t>(m->standingAdjust - 66);
            } else if (m->standingAdjust <= kReliabilityMax) {
                // The gain follows the share delivered: 10 ordered with 4 missing gives 6 * 61 /
                // 10 = 36. The comparison keeps the unsigned difference from wrapping when nothing
                // was delivered.
                const int32_t gain =
                    left > shortfall ? static_cast<int32_t>((left - shortfall) * 61 / left) : 0;
                m->standingAdjust = static_cast<int16_t>(std::min(m->standingAdjust + gain, 32767));
            }
            e->SetU16(16, 0);
        } else {
            if (m->standingAdjust < 30000) m->standingAdjust = static_cast<int16_t>(m->standingAdjust + 61);
            if (paying) {
                // The whole order is paid at once, unit price times count, although the goods
                // reach the town's stock one unit a day.
                const int64_t money = int64_t{e->U16(20)} * left;
                m->cash = AddCapped(m->cash, money);
                m->totalPaymentsReceived = AddCapped(m->totalPaymentsReceived, money);
                PlayerMessage letter = Letter(BRIEFSINN_LIEFERUNG_OK, static_cast<uint8_t>(town));
                letter.SetU16(8, e->U16(20));
                letter.SetU16(10, static_cast<uint16_t>(good));
                letter.SetU16(12, static_cast<uint16_t>(left));
                letter.SetU16(14, NameWord(*m));
                g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
            }
        }
        e->SetU8(22, kNoMerchant);
    }
    // Each run adds one sale unit and puts the event off by a day. An order of 3 therefore takes
    // three runs, and the third returns 0.
    if (good < static_cast<uint32_t>(kGoodCount)) t->goods.stock[good] += GetSaleUnit(good);
    e->due += TICKS_PER_DAY;
    --left;
    e->SetU16(18, static_cast<uint16_t>(left));
    return left > 0 ? 1 : 0;
}

// ---- Company shares (type 24) ----

uint32_t HandleShareEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t company = e->U8(16);
    const uint32_t holder = e->U8(17);
    const uint32_t held = e->U8(18);
    CMerchant* c = MerchantAt(company);
    if (!c || held == 0) return 0;
    // Taken from due before it is moved, since the end of the method uses it to keep the next run
    // from passing the quarter day.
    const uint32_t q = NextQuarterStart(e->due);
    if (e->due == q) {
        const int64_t growth = int64_t{c->companyValue} - static_cast<int32_t>(e->U32(12));
        // The baseline is renewed after a loss too, so growth is measured from the last quarter
        // only. A fall from 100000 to 90000 pays nothing, and the climb back pays on 10000.
        e->SetU32(12, static_cast<uint32_t>(c->companyValue));
        if (growth >= 1) {
            // Pays out a quarter of the growth, split by the percentage held: 20 percent of a
            // growth of 40000 gives 2000.
            const int64_t d = int64_t{held} * growth / 400;
            c->totalMiscExpenses = AddCapped(c->totalMiscExpenses, d);
            CMerchant* h = holder == kShareOpenOffer ? nullptr : MerchantAt(holder);
            if (c->cash < d) {
                // Only positive cash goes towards the dividend. With 500 in cash and 2000 due, the
                // debt is 1500 and cash drops to 0; with -300 in cash, the debt is the full 2000
                // and cash stays at -300.
                const int64_t debt = d - std::max(c->cash, 0);
                c->cash = std::min(c->cash, 0);
                uint16_t loanSlot = EVENT_NONE;
                if (ScheduledEvent* loan = queue.Schedule(g_World.tick + 5120, EREIGNIS_KREDITE, &loanSlot)) {
                    loan->SetU32(8, static_cast<uint32_t>(std::min<int64_t>(debt, INT32_MAX)));
                    loan->SetU32(12, g_World.tick & ~0xFFu);
                    loan->SetU8(16, kNoMerchant);
                    loan->SetU8(17, static_cast<uint8_t>(company));
                    loan->SetU8(20, c->homeTown);
                }
                // Schedule may have touched the queue's storage, so e is fetched again by slot
                // before its due tick is changed below.
                e = queue.GetEvent(slot);
                if (c->aiKind == 0) {
                    PlayerMessage letter = Letter(BRIEFSINN_DIVIDENDENIX, c->homeTown);
                    letter.SetU16(8, static_cast<uint16_t>(d));
                    letter.SetU16(10, static_cast<uint16_t>(debt));
                    g_MessageQueue.Post(static_cast<int32_t>(company), letter);
                }
                // The test stops the byte from wrapping: the highest result is 253 + 2 = 255.
                if (c->personByteA < 254) c->personByteA = static_cast<uint8_t>(c->personByteA + 2);
            } else {
                c->cash = AddCapped(c->cash, -d);
                if (c->aiKind == 0) {
                    PlayerMessage letter = Letter(BRIEFSINN_ZAHLEDIVIDENDE, c->homeTown);
                    DividendPaidLetter payload;
                    payload.holderNames = h ? NameWord(*h) : DividendPaidLetter::kLender;
                    payload.growth = static_cast<uint32_t>(growth);
                    payload.held = static_cast<uint8_t>(held);
                    payload.WriteTo(letter);
                    g_MessageQueue.Post(static_cast<int32_t>(company), letter);
                }
            }
            // The holder gets the full dividend even when the company had to borrow for it. An
            // open offer has no holder, so nobody is credited.
            if (h) {
                h->cash = AddCapped(h->cash, d);
                h->totalPaymentsReceived = AddCapped(h->totalPaymentsReceived, d);
                if (h->aiKind == 0) {
                    PlayerMessage letter = Letter(BRIEFSINN_DIVIDENDE, h->homeTown);
                    letter.SetU16(8, static_cast<uint16_t>(company));
                    letter.SetU16(10, static_cast<uint16_t>(held));
                    letter.SetU32(12, static_cast<uint32_t>(growth));
                    g_MessageQueue.Post(static_cast<int32_t>(holder), letter);
                }
            }
        }
        // Moves past the quarter start, so the next run does not pay again. Adding the slot number
        // keeps share events from all falling on one tick.
        e->due += 256 + slot;
        return 1;
    }
    const uint32_t lastChange = e->U32(8);
    const int64_t value = c->companyValue;
    if (holder == kShareOpenOffer) {
        // A waiting time of 21 to 42 days made from stored values and the slot number, without a
        // random draw. Until it has passed, the offered share stays as it is.
        const uint32_t wait = ((e->next % 4) + (slot % 16) + (lastChange % 4) + 21) * TICKS_PER_DAY;
        if (e->due > lastChange + wait) {
            uint32_t offered = held;
            if (value > 100) {
                const int64_t townFigure = g_World.townCount ? (g_World.towns[0].goods.stock[0] % 16) + 1 : 1;
                // Offers move in steps of 5 percent and shrink as the company grows. With 40 held,
                // a value of 800000 and a town figure of 4, this is 5 * (8 - 2) = 30. The result
                // is at least 5, but never more than is held.
                int64_t p = 5 * (int64_t{held} / 5 - townFigure * (value / 16) / 100000);
                if (p < 5) p = 5;
                offered = static_cast<uint32_t>(std::min<int64_t>(p, held));
            }
            e->SetU8(19, static_cast<uint8_t>(offered));
        }
        e->due += 7 * TICKS_PER_DAY + lastChange % 32;
    } else {
        uint32_t offered = 0;
        if (value > 100) {
            // A holder offers more the further the value has fallen below the last quarter's
            // baseline. With 50 held and value and baseline both 80000, the quotient is 1, so the
            // tick factor of 0 to 3 leads to an offer of 0, 5, 10 or 15. The ceiling is 25.
            const int64_t h = (int64_t{held} / 5) * (static_cast<int32_t>(e->U32(12)) / 8) / value *
                              ((g_World.tick + company) % 4);
            if (h > 0) offered = static_cast<uint32_t>(std::min<int64_t>({int64_t{held}, 5 * h, 25}));
        }
        e->SetU8(19, static_cast<uint8_t>(offered));
        e->due += (lastChange % 8) * TICKS_PER_DAY + 768;
    }
    // Lands the event exactly on the quarter start, as the dividend branch runs only when due
    // equals that tick.
    if (e->due > q) e->due = q;
    return 1;
}

// ---- Loan requests (type 25) ----

uint32_t HandleLoanUpdaterEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    uint32_t n = 0;
    for (uint32_t i = 0; i < g_World.townCount; ++i)
        for (uint32_t s = 0; s < TOWN_LOAN_REQUEST_SLOTS; ++s)
            n += !LoanSlotEmpty(LoanSlot(g_World.towns[i], s));
    int64_t k = g_Session.GetBlockBudgetLeft();
    // The more slots are filled, the longer the pause until the next run. Up to 60 filled slots
    // allow 120 - n new requests, beyond that 8 or 12, and the session's remaining budget limits
    // all three.
    if (n > 90) {
        e->due += n + 256;
        k = std::min<int64_t>(k, 12);
    } else if (n > 60) {
        e->due += n + 192;
        k = std::min<int64_t>(k, 8);
    } else {
        e->due += n + 144;
        k = std::min<int64_t>(k, 120 - int64_t{n});
    }
    if (g_World.merchantCount <= g_World.townCount) return 1;
    // Only player 0 draws requests; the others receive them as commands. They merely reset their
    // town cursor and wait for the next run.
    if (SessionLocalPlayerId() != 0) {
        e->SetU8(8, 0);
        return 1;
    }
    for (uint32_t issued = 0; issued < k;) {
        // Byte 8 keeps the last town served, so the next run continues with the town after it and
        // wraps at the end.
        uint32_t town = e->U8(8) + 1u;
        if (town >= g_World.townCount) town = 0;
        e->SetU8(8, static_cast<uint8_t>(town));
        CTown& t = g_World.towns[town];
        const uint32_t before = issued;
        // n is counted once per run and not raised by the requests sent here, so one mode holds
        // for the whole walk.
        if (n <= 60) {
            // While few slots are filled, a town gets at most one bank offer and one loan request
            // per turn, each in the first free slot of its group of three.
            for (uint32_t group = 0; group < 2 && issued < k; ++group)
                for (uint32_t s = group * 3; s < group * 3 + 3; ++s)
                    if (LoanSlotEmpty(LoanSlot(t, s))) {
                        IssueLoanRequest(town, s);
                        ++issued;
                        break;
                    }
        } else {
            // Picks one of the six slots evenly. If it is taken, the turn is spent without a
            // request, so crowded towns fill up more slowly.
            const uint32_t s = static_cast<uint32_t>(crt::rand() % 1536) / 256;
            if (LoanSlotEmpty(LoanSlot(t, s))) IssueLoanRequest(town, s);
            ++issued;
        }
        // A town with every slot filled still uses a turn, so the walk always ends.
        if (issued == before) ++issued;
    }
    return 1;
}
