// The towns' offers to buy goods they lack, renewed every week or so.
#include <algorithm>

#include "events/EventQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "world/Goods.h"
#include "world/Town.h"
#include "world/World.h"

using namespace world_events;

namespace {

// The order is a priority, since a town's search stops at the first good that qualifies, and the
// index is also the bit number in the mask kept in coreWord.
constexpr uint8_t kOfferGoods[8] = {0, 3, 2, 11, 14, 1, 7, 8};
// Which of the eight offer goods a town may ask for, one bit per good. The town record keeps no
// such mask and nothing narrows it, so every town may ask for all eight.
constexpr uint8_t kOfferMaskAll = 0xFF;
constexpr uint32_t kOfferRecords = 7;
constexpr uint32_t kProbes = 23;

} // namespace

uint32_t HandleTownOffersEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    for (LeagueSlot& r : g_World.leagueSlots)
        r = LeagueSlot{};
    uint32_t cursor = e->U32(8);
    const uint32_t step = e->U32(12);
    uint32_t filled = 0;
    for (uint32_t probe = 0; probe < kProbes && filled < kOfferRecords; ++probe) {
        // Cursors run from 0 to 52, and one past the last town still uses up a probe. With step 7,
        // cursor 50 goes on to 57 % 53 = 4.
        cursor = (cursor + step) % 53;
        if (cursor >= g_World.townCount) continue;
        const CTown& t = g_World.towns[cursor];
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t d = kOfferGoods[k];
            if (!(kOfferMaskAll & (1u << k))) continue;
            if (t.goods.stock[d] > 0 || t.incoming[d] > 0) continue;
            const int32_t threshold = t.thresholds[d][0];
            const bool barrel = GetSaleUnit(d) == kBarrelUnits;
            // A barrel good qualifies from a threshold of 10001, the others only from 20001.
            if (threshold < 20001 && !(barrel && threshold > 10000)) continue;
            LeagueSlot& r = g_World.leagueSlots[filled];
            r.a = static_cast<uint8_t>(cursor);
            r.b = static_cast<uint8_t>(d);
            r.c = static_cast<uint8_t>((t.famineDays & 3u) < ((g_World.dayOfYear + cursor) & 3u));
            const int32_t unit = barrel ? kBarrelUnits : kLoadUnits;
            // The sum lies between 180 and 220, which makes the price 1.8 to 2.2 times the base
            // price of one unit. coreWord still holds the mask of the previous run here, because
            // it is rewritten only after the offers are made.
            const int32_t f =
                static_cast<int32_t>((t.coreWord & 15u) + (static_cast<uint32_t>(t.population) & 15u) +
                                     (d & 3u) + (t.index & 7u) + 180);
            float price = static_cast<float>(f * unit) * GetBasePrice(d) * 0.01f;
            int64_t amount = static_cast<int64_t>(threshold * 1.5);
            // Records 4 to 6 ask for four times the threshold instead of one and a half, at
            // 170/220 of the price.
            if (filled >= 4) {
                amount = int64_t{threshold} * 4;
                price = price * 170 / 220;
            }
            r.f = static_cast<uint32_t>(std::max(1.0f, price));
            r.d = static_cast<uint8_t>(std::min<int64_t>(amount / unit, 250));
            // Offers run for 9 to 15 days: good 3, cursor 10 and probe 2 give 1 + 2 + 9 = 12.
            r.e = g_World.tick + (((d + cursor) & 3u) + (probe & 3u) + 9) * TICKS_PER_DAY;
            ++filled;
            break;
        }
    }
    e->SetU32(8, cursor);
    for (uint32_t i = 0; i < g_World.townCount; ++i) {
        CTown& t = g_World.towns[i];
        uint16_t missing = 0;
        for (uint32_t k = 0; k < 8; ++k)
            if (t.goods.stock[kOfferGoods[k]] <= 0) missing = static_cast<uint16_t>(missing | (1u << k));
        // With only goods 3 and 11 missing, bits 1 and 3 are set and the mask is 10.
        t.coreWord = missing;
    }
    const uint32_t first = g_World.townCount ? static_cast<uint32_t>(g_World.towns[0].population) & 3u : 0u;
    e->due += TICKS_PER_WEEK + first * TICKS_PER_DAY;
    return 1;
}
