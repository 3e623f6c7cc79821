// Overland trade: a wagon loads at the merchant's kontor, waits a day at the gate, travels,
// may lose part of its load to robbers, and unloads into his kontor at the other town. A
// besieged town turns it back.
#include <algorithm>

#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// Goods run from 0 to 23; a wagon with 24 or more makes the trip without loading or unloading.
constexpr uint32_t kNoGoods = 24;
constexpr uint8_t kArrivalInterruption = 41;

struct LandRoute {
    uint8_t a, b, factor;
};
constexpr LandRoute kLandRoutes[] = {{3, 4, 32},   {9, 10, 52},  {11, 13, 12}, {12, 14, 16},
                                     {28, 31, 48}, {36, 37, 24}, {38, 39, 36}};

// Ticks for a trip in either direction, matched by the towns' letters: 3 and 4 give 16 * 32 = 512.
// A pair without a route, or a missing town, takes 16.
uint32_t TravelTicks(uint32_t a, uint32_t b) {
    const CTown* ta = TownAt(a);
    const CTown* tb = TownAt(b);
    if (ta && tb)
        for (const LandRoute& r : kLandRoutes)
            if ((r.a == ta->letter && r.b == tb->letter) || (r.b == ta->letter && r.a == tb->letter))
                return 16u * r.factor;
    return 16;
}

bool Besieged(uint32_t town) {
    const CTown* t = TownAt(town);
    return t && (t->flags & TOWN_BESIEGED_LAND);
}

void WagonLetter(uint8_t type, uint32_t merchant, uint32_t subject, uint32_t a, uint32_t b) {
    PlayerMessage letter = Letter(type, static_cast<uint8_t>(subject));
    letter.SetU16(8, static_cast<uint16_t>(a));
    letter.SetU16(10, static_cast<uint16_t>(b));
    g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
}

} // namespace

// Each call carries out the state in byte 21 and sets the next one. Loading (0) leads to the gate
// (1), the road (2), the arrival (3), a countdown (6) and the unloading (7); a besieged
// destination leads through 4 and 5, the way back. Paths that go on move due and return 1, while a
// finished or abandoned trip returns 0.
uint32_t HandleWagonTripEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    uint32_t a = e->U8(8);
    uint32_t b = e->U8(9);
    const uint32_t merchant = e->U8(10);
    const bool player = e->U8(11) & 1;
    // Byte 11 holds two values: 41 is a player's wagon (bit 0) that loses 20 percent. The share
    // must not exceed 100, because the subtraction on arrival is unsigned.
    const uint32_t robbed = e->U8(11) >> 1;
    const uint32_t good = e->U8(20);
    const uint8_t shown = ViewNotify().ShownTown();
    CMerchant* m = MerchantAt(merchant);
    if (!m) return 0;
    switch (e->U8(21)) {
    case 0: {
        CKontor* k = g_World.GetOrCreateKontor(merchant, a, false);
        if (!k || !TownAt(b)) return 0;
        if (good < kNoGoods) {
            const int32_t unit = ShipGoodUnit(good);
            int64_t needed = int64_t{e->U16(18)} * unit;
            // A short stock cuts the load to whole units, and a negative one cuts it to none. With
            // units of 200, a stock of 950 and 6 wanted, 4 leave and 150 remains.
            if (k->goods.stock[good] < needed) {
                const int32_t whole = std::max(k->goods.stock[good], 0) / unit;
                e->SetU16(18, static_cast<uint16_t>(whole));
                needed = int64_t{whole} * unit;
            }
            k->goods.stock[good] -= static_cast<int32_t>(needed);
            // The price travels with the event, so that unloading can blend it into the other
            // kontor's average.
            e->SetF32(12, k->averagePrice[good]);
        }
        const int32_t fee = e->U16(16);
        m->cash -= fee;
        m->totalMiscExpenses += fee;
        e->SetU8(21, 1);
        e->SetU8(22, 0);
        e->due += 1;
        if (player && shown == a) ViewNotify().WagonShown(slot);
        return 1;
    }
    case 1:
        if (!Besieged(a)) {
            // The counter climbs by one a tick from 0 to 255, so the wait at the gate takes 256
            // ticks.
            const uint8_t counter = e->U8(22);
            if (counter == 255) {
                e->SetU8(21, 2);
                if (shown == a) ViewNotify().WagonReleased(slot);
            } else {
                e->SetU8(22, static_cast<uint8_t>(counter + 1));
            }
        } else {
            if (player) WagonLetter(BRIEFSINN_WAGEN_UMKEHR, merchant, a, a, b);
            // Origin and destination become the same town, which later suppresses the arrival
            // letter. Byte 22 keeps its count, so a wagon turned back after 40 ticks counts down
            // from 40.
            e->SetU8(9, static_cast<uint8_t>(a));
            e->SetU8(21, 6);
        }
        e->due += 1;
        return 1;
    case 2:
    case 4:
        e->SetU8(22, 255);
        e->due += TravelTicks(a, b);
        e->SetU8(21, static_cast<uint8_t>(e->U8(21) + 1));
        return 1;
    case 3:
    case 5:
        if (!Besieged(b)) {
            if (robbed > 0) {
                const uint32_t amount = e->U16(18);
                // The loss is rounded down: 20 percent of 7 units is 1, so 6 arrive.
                e->SetU16(18, static_cast<uint16_t>(amount - robbed * amount / 100));
                if (player) WagonLetter(BRIEFSINN_WAGEN_UEBERFALLEN, merchant, b, a, b);
            }
            if (player && shown == b) ViewNotify().WagonShown(slot);
            e->SetU8(21, 6);
            e->SetU8(22, 255);
            e->due += 1;
            return 1;
        }
        // Both ends are besieged, so the trip ends here and its load, taken from stock at the
        // start, is gone.
        if (e->U8(21) == 5) {
            if (player) WagonLetter(BRIEFSINN_WAGEN_AUFGELOEST, merchant, b, a, b);
            return 0;
        }
        if (player) WagonLetter(BRIEFSINN_WAGEN_UMKEHR, merchant, b, a, b);
        // Swapping the towns lets the return use the same travel and arrival code, with b now the
        // home town.
        e->SetU8(8, static_cast<uint8_t>(b));
        e->SetU8(9, static_cast<uint8_t>(a));
        e->SetU8(21, 4);
        e->due += 65;
        return 1;
    case 6:
        if (e->U8(22) > 0) {
            e->SetU8(22, static_cast<uint8_t>(e->U8(22) - 1));
        } else {
            e->SetU8(21, 7);
            e->due += 3;
        }
        e->due += 1;
        return 1;
    case 7: {
        if (CKontor* k = g_World.GetOrCreateKontor(merchant, b, false); k && good < kNoGoods) {
            const int64_t added = int64_t{e->U16(18)} * ShipGoodUnit(good);
            const int64_t old = k->goods.stock[good];
            const int64_t now = old + added;
            if (now > 0) {
                // The average is weighted by quantity: 300 added at 4 to 100 held at 2 give 3.5. A
                // total of zero or less skips the division and resets both values.
                k->averagePrice[good] =
                    static_cast<float>((static_cast<double>(added) * e->F32(12) +
                                        static_cast<double>(k->averagePrice[good]) * old) /
                                       static_cast<double>(now));
                k->goods.stock[good] = static_cast<int32_t>(std::min<int64_t>(now, INT32_MAX));
            } else {
                k->averagePrice[good] = 0;
                k->goods.stock[good] = 0;
            }
        }
        if (b != a) {
            if (player) WagonLetter(BRIEFSINN_WAGEN_ANGEKOMMEN, merchant, b, a, b);
            if (m->aiKind != 0) return 0;
        }
        if (player) {
            // The last argument packs both towns: a = 3 and b = 4 give 1027.
            g_Session.RequestInterruption(static_cast<uint16_t>(merchant), 0, 0, static_cast<uint16_t>(b),
                                          kArrivalInterruption, static_cast<uint16_t>(a + 256 * b));
            if (shown == b) ViewNotify().WagonReleased(slot);
        }
        return 0;
    }
    default:
        return 0;
    }
}

void SpawnWagonsInTown(uint32_t town) {
    const CEventQueue& queue = g_EventQueue;
    const uint32_t now = g_World.tick;
    uint32_t steps = 0;
    for (uint16_t s = queue.GetHead(); s < queue.GetCapacity() && steps++ < queue.GetCapacity();
         s = queue.GetEvent(s)->next) {
        const ScheduledEvent* e = queue.GetEvent(s);
        if (e->type != EREIGNIS_GEBURTSTAG) {
            // The walk can stop early because wagons in state 1 or 6 move on one tick at a time;
            // this relies on the list being in order of due.
            if (e->due > now + 2) return;
            continue;
        }
        if (!(e->U8(11) & 1)) continue;
        const uint8_t state = e->U8(21);
        if ((state == 1 && e->U8(8) == town) || (state == 6 && e->U8(9) == town)) ViewNotify().WagonShown(s);
    }
}
