/*
 * Runs recurring events for merchants: a merchant's periodic step, a computer merchant's new
 * kontor, his new ship, and the pace of business building. Each handler finds its event by slot,
 * works on g_World and returns 1 to stay queued; only the merchant step can return 0, when there
 * is no such merchant. The first three move the due tick on by a delay that depends on the
 * outcome. Ship orders and building steps are started by the host alone, while delays and figures
 * are computed outside that check.
 */
#include "events/MerchantEvents.h"

#include <algorithm>

#include "commands/handlers/BuildingCommands.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"

using namespace events;

namespace {

// At 256 ticks a day the delays here are 31 days for a human's step, 21 without a winner, 36 with
// one, and 93 between business reckonings.
constexpr uint32_t kHumanStepDelay = 7936;
constexpr int32_t kExpansionCash = 40000;
constexpr uint32_t kNoWinnerDelay = 5376;
constexpr uint32_t kWinnerDelay = 9216;
constexpr uint32_t kGrownTown = 0x100;
constexpr uint32_t kBusinessStepInterval = 23808;

uint32_t KontorCount(const CMerchant& m) {
    uint32_t n = 0;
    ForEachKontorOf(m, [&](const CKontor&) { ++n; });
    return n;
}

// The rating of a town for a computer merchant's new kontor; 0 leaves it out.
int32_t RateKontorTown(const CTown& t) {
    if (!(t.buildingFlags & kGrownTown)) return 0;
    // The staffing test below divides in whole numbers, so the bar is about 70 per cent: of 100
    // places, 69 workers give 9 < 10 and rule the town out, 70 pass.
    uint32_t staffing = 0, workers = 0, kontors = 0;
    ForEachKontorIn(t.kontorChainHead, [&](const CKontor& k) {
        ++kontors;
        const CMerchant* owner = MerchantAt(k.owner);
        // A human's kontor still counts in the divisor of the rating, but its workplaces do not.
        if (!owner || owner->aiKind == 0) return;
        ForEachSlot(k.productionHead, [&](const ProductionSlot& s) {
            staffing += s.placesAll;
            workers += s.workers;
        });
    });
    // The merchants there have not filled the places they have.
    if (staffing > 0 && workers / 7 < staffing / 10) return 0;
    int32_t rating = 0;
    for (uint32_t b = 3; b < kBusinessTypeCount; ++b)
        if (t.slots[b].baseValue >= 1001) rating += 1000;
    // Four qualifying businesses shared by three kontors rate 4000 / 3 = 1333.
    return kontors ? rating / static_cast<int32_t>(kontors) : rating;
}

} // namespace

uint32_t HandleMerchantStep(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint16_t index = e->U16(kStepMerchant);
    CMerchant* m = MerchantAt(index);
    if (!m) return 0;
    uint32_t delay = kHumanStepDelay;
    if (m->aiKind != 0) {
        if (m->aiKind & 8) m->AIBalanceReputationFactor();
        CMerchant::AIStepCounters counters;
        counters.stock = e->U8(kStepStockCounter);
        counters.ships = e->U8(kStepShipCounter);
        counters.build = e->U8(kStepBuildCounter);
        delay = m->AIPeriodicStep(index, counters);
        // The step may have scheduled events and so moved the slot array.
        e = queue.GetEvent(slot);
        e->SetU8(kStepStockCounter, counters.stock);
        e->SetU8(kStepShipCounter, counters.ships);
        e->SetU8(kStepBuildCounter, counters.build);
    }
    const uint32_t now = g_World.tick;
    e->due += delay;
    // A late event or a zero delay must not leave the step due at once again.
    if (e->due <= now) e->due = now + 1;
    return 1;
}

uint32_t HandleNewKontor(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    int32_t best = kExpansionCash;
    int32_t winner = -1;
    for (uint32_t i = w.merchantCount; i-- > 0;) {
        const CMerchant& m = w.merchants[i];
        // The rating never exceeds the cash, so a merchant with less than the best cannot win.
        if (m.aiKind == 0 || (m.aiKind & 4) || m.cash < best) continue;
        const uint32_t kontors = KontorCount(m);
        const int32_t rating =
            kontors == 0 ? m.cash : (kontors > 5 ? 0 : m.cash / static_cast<int32_t>(kontors));
        // Strictly greater: exactly 40000 does not qualify, and on a tie the higher index, seen
        // first, stays.
        if (rating > best) {
            best = rating;
            winner = static_cast<int32_t>(i);
        }
    }
    uint32_t delay = kNoWinnerDelay;
    if (winner >= 0) {
        delay = kWinnerDelay;
        int32_t bestRating = 0;
        int32_t town = -1;
        for (uint32_t t = 0; t < w.townCount; ++t) {
            const int32_t r = RateKontorTown(w.towns[t]);
            if (r > bestRating) {
                bestRating = r;
                town = static_cast<int32_t>(t);
            }
        }
        if (town >= 0) {
            w.GetOrCreateKontor(static_cast<uint32_t>(winner), static_cast<uint32_t>(town), true);
            // Spreads the next expansion by town and merchant: town 5 and winner 10 give 135 * 72
            // = 9720 ticks.
            delay = (static_cast<uint32_t>(town) + static_cast<uint32_t>(winner) + 120) * 72;
        }
    }
    // The event is looked up only now, since creating a kontor might move the slot array.
    queue.GetEvent(slot)->due += delay;
    return 1;
}

uint32_t HandleNewShip(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    int64_t population = 0;
    for (uint32_t t = 0; t < w.townCount; ++t)
        population += w.towns[t].population;
    uint64_t ships = 0;
    uint32_t fewest = 1000;
    int32_t chosen = -1;
    for (uint32_t i = w.merchantCount; i-- > 0;) {
        const CMerchant& m = w.merchants[i];
        if (m.aiKind == 0 || (m.aiKind & 4)) {
            ships += m.activeShips;
            continue;
        }
        uint32_t n = 0;
        ForEachShipOf(m, [&](uint16_t, const CShip&) { ++n; });
        ships += n;
        if (n < fewest) {
            fewest = n;
            chosen = static_cast<int32_t>(i);
        }
    }
    uint32_t delay = kNoWinnerDelay;
    // One ship per 400 inhabitants is the ceiling: with 50 ships the population must exceed 20000.
    if (chosen >= 0 && static_cast<int64_t>(400 * ships) < population) {
        delay = kWinnerDelay;
        const CMerchant& m = w.merchants[chosen];
        if (IsHost() && m.homeTown < w.townCount) {
            const CTown& home = w.towns[m.homeTown];
            uint32_t type = (m.cash < kExpansionCash || (home.flags & TOWN_RIVER)) ? 1 : 3;
            // Falls back one type, 3 to 2 or 1 to 0, when the home town cannot build the first
            // choice; the search then starts at home and wraps round.
            if (!home.CanBuildShipType(type)) --type;
            for (uint32_t k = 0; k < w.townCount; ++k) {
                const uint32_t t = (m.homeTown + k) % w.townCount;
                if (!w.towns[t].CanBuildShipType(type)) continue;
                Send(MakeOrderShipCommand(static_cast<uint8_t>(type), static_cast<uint8_t>(chosen), t));
                break;
            }
        }
    }
    queue.GetEvent(slot)->due += delay;
    return 1;
}

uint32_t HandleNewBusiness(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    if (w.tick - e->U32(16) >= kBusinessStepInterval) {
        int64_t employment = 0;
        for (uint32_t i = 0; i < w.merchantCount; ++i) {
            const CMerchant& m = w.merchants[i];
            if (m.aiKind != 0) continue;
            int64_t n = std::max<int32_t>(m.fleetCrew, 0);
            ForEachKontorOf(m, [&](const CKontor& k) {
                ForEachSlot(k.productionHead, [&](const ProductionSlot& s) { n += s.workers; });
            });
            employment = std::max(employment, n);
        }
        int64_t population = 0;
        for (uint32_t t = 0; t < w.townCount; ++t)
            population += std::max<int32_t>(w.towns[t].population, 0);
        uint64_t interval = 110592000ull / static_cast<uint64_t>(1 + population);
        // 1024 stands for unchanged employment. From 999 to 1200 gives 1228, cutting an interval
        // of 4000 to 3335; from 1537 on the cut stops at a third, and a decline never lengthens
        // the interval.
        const uint64_t g = static_cast<uint64_t>(employment) * 1024 / (static_cast<uint64_t>(e->U32(8)) + 1) +
                           102ull * w.leagueLevel;
        if (g >= 1025) interval = g < 1537 ? interval * 1024 / g : interval * 2 / 3;
        interval = std::clamp<uint64_t>(interval, kMinBusinessInterval, 0xFFFFFFFFull);
        e->SetU32(8, static_cast<uint32_t>(std::min<int64_t>(employment, 0xFFFFFFFF)));
        e->SetU32(12, static_cast<uint32_t>(interval));
        e->SetU32(16, w.tick);
    }
    // A loaded event without an interval must still move on.
    if (e->U32(12) < kMinBusinessInterval) e->SetU32(12, kMinBusinessInterval);
    if (IsHost()) RunBusinessBuildingStep();
    return 1;
}
