#include "events/LoanEvents.h"

#include <algorithm>
#include <array>

#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "world/Goods.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"

using namespace events;

namespace {

constexpr uint32_t kSpices = 6;
constexpr int64_t kPepperDays = 40;
constexpr int64_t kPepperPortY = 1500;

// The letter of a loan with its amount and the day it was granted, as the reader takes them:
// four words, the amount, then year, month (1..12) and day.
PlayerMessage LoanLetter(uint8_t type, uint8_t town, uint32_t amount, uint32_t grantTick) {
    PlayerMessage l;
    l.type = type;
    l.subject = town;
    const GameDate d = GetDateFromTick(grantTick);
    l.SetU16(8, static_cast<uint16_t>(amount));
    l.SetU16(10, d.year);
    l.SetU16(12, d.month);
    l.SetU16(14, d.day);
    return l;
}

// The four towns nearest the south-west corner, searched from the last town; an equal
// distance does not displace a town found before.
std::array<int32_t, 4> SouthWestTowns() {
    CWorld& w = g_World;
    std::array<int32_t, 4> towns{-1, -1, -1, -1};
    std::array<int64_t, 4> dist{};
    for (uint32_t t = w.townCount; t-- > 0;) {
        const uint8_t letter = w.townLetters[t];
        if (letter >= TOWN_SLOTS) continue;
        const int64_t x = townMapInfoTable[letter].symbolX;
        const int64_t y = kPepperPortY - townMapInfoTable[letter].symbolY;
        const int64_t d = x * x + y * y;
        for (uint32_t i = 0; i < 4; ++i) {
            if (towns[i] >= 0 && dist[i] <= d) continue;
            for (uint32_t j = 3; j > i; --j) {
                towns[j] = towns[j - 1];
                dist[j] = dist[j - 1];
            }
            towns[i] = static_cast<int32_t>(t);
            dist[i] = d;
            break;
        }
    }
    return towns;
}

} // namespace

uint32_t HandlePepperShipment(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint8_t town = e->U8(16);
    if (town < w.townCount) {
        CTown& t = w.towns[town];
        // The shipment's arrival counts with the ships' in the town's daily record.
        t.arrivals = static_cast<uint16_t>(t.arrivals + 1);
        int32_t& stock = t.goods.stock[kSpices];
        stock = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(stock) + e->U32(12), INT32_MAX));
    }
    // The host sends the next shipment; the others hear of it through its command.
    if (!IsHost() || w.townCount == 0) return 0;
    int64_t figure = 0, stock = 0;
    for (uint32_t t = 0; t < w.townCount; ++t) {
        figure += w.towns[t].consumedToday[kSpices];
        stock += w.towns[t].goods.stock[kSpices];
    }
    const uint32_t amount =
        static_cast<uint32_t>(std::clamp<int64_t>(kPepperDays * figure - stock, 0, INT32_MAX));
    const uint32_t next = e->due + kLoanPause + (HostRand() & 1023);
    const std::array<int32_t, 4> nearest = SouthWestTowns();
    int32_t chosen = nearest[HostRand() & 3];
    if (chosen < 0) chosen = nearest[0];
    const uint8_t to = chosen < 0 ? 255 : static_cast<uint8_t>(chosen);
    if (!g_Session.IsNetworked()) {
        e->due = next;
        e->SetU32(8, next);
        e->SetU32(12, amount);
        e->SetU8(16, to);
        return 1;
    }
    Send(MakePepperEventCommand(next, amount, to));
    return 0;
}

uint32_t HandleLoan(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t amount = e->U32(kLoanAmount);
    const uint8_t lenderIndex = e->U8(kLoanLender);
    const uint8_t borrowerIndex = e->U8(kLoanBorrower);
    if (amount == 0 || (lenderIndex == 255 && borrowerIndex == 255)) return 0;
    CMerchant* lender = MerchantAt(lenderIndex);
    CMerchant* borrower = MerchantAt(borrowerIndex);
    const uint8_t town = e->U8(kLoanTown);

    if (e->U8(kLoanNotice) != 0) {
        if (borrower) {
            if (IsHuman(*borrower))
                g_MessageQueue.Post(borrowerIndex,
                                    LoanLetter(BRIEFSINN_SCHULDENREPAY, town, amount, e->U32(kLoanDue)));
        } else if (lender) {
            if ((e->U32(kLoanDue) & 0xFF) == 0) {
                // The citizen repays.
                if (IsHuman(*lender))
                    g_MessageQueue.Post(lenderIndex,
                                        LoanLetter(BRIEFSINN_RUECKZAHLUNG, town, amount, e->U32(kLoanDue)));
                lender->cash = static_cast<int32_t>(
                    std::min<int64_t>(static_cast<int64_t>(lender->cash) + amount, MERCHANT_CASH_CAP));
                return 0;
            }
            // The citizen defaults: the lender may have his goods impounded.
            if (IsHuman(*lender)) {
                PlayerMessage l;
                l.type = BRIEFSINN_KREDIT_PFAENDEN;
                l.subject = town;
                l.SetU16(8, static_cast<uint16_t>(amount));
                l.SetU16(10, slot);
                l.SetU8(12, static_cast<uint8_t>(((amount >> 10) & 0xC0) | e->U8(21)));
                l.SetU8(13, e->U8(23));
                l.SetU8(14, lender->firstName);
                l.SetU8(15, lender->familyName);
                g_MessageQueue.Post(lenderIndex, l);
            }
        } else {
            return 0;
        }
        e = queue.GetEvent(slot);
        e->SetU8(kLoanNotice, 0);
        e->due += kLoanPause;
        return 1;
    }

    if (!borrower) return 0;
    e->SetU8(kLoanCollecting, 0);
    int32_t owed = static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX));
    borrower->CollectDebt(owed, borrowerIndex, town);
    if (town != borrower->homeTown && static_cast<int64_t>(owed) * 10 > static_cast<int64_t>(amount) * 9)
        borrower->CollectDebt(owed, borrowerIndex, borrower->homeTown);
    owed = std::max(owed, 0);
    e = queue.GetEvent(slot);
    if (lender)
        lender->cash = static_cast<int32_t>(std::clamp<int64_t>(
            static_cast<int64_t>(lender->cash) + amount - owed, -MERCHANT_CASH_CAP, MERCHANT_CASH_CAP));
    // What is still owed stays due ten days on, to a lender or, for a player, to the bank; a
    // debt paid in full ends the loan at once, so the bank no longer lists it.
    if (owed > 0 && (lender || IsHuman(*borrower))) {
        e->SetU32(kLoanAmount, static_cast<uint32_t>(owed));
        e->due += kLoanPause;
        return 1;
    }
    return 0;
}
