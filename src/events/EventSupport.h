#pragma once
// What the event handlers share: the deciding machine, its generator and its commands, and the
// walks over merchants' ships and kontors. Handlers run inside the lockstep on every machine;
// whatever is drawn by chance is drawn on the host alone and reaches the others as a command.
#include <cstdint>

#include "commands/GameCommand.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace events {

// The host (local player id 0) takes the decisions made once for all machines.
bool IsHost();
// The run-time generator of the deciding machine (0..32767).
uint32_t HostRand();
// Posts a command through the session; every machine runs it at a later step.
void Send(const GameCommand& command);
// Commands one step may still send: 52 less those already waiting in the outgoing block.
int32_t CommandBudget();

inline CMerchant* MerchantAt(uint32_t index) {
    return index < g_World.merchantCount ? &g_World.merchants[index] : nullptr;
}
inline bool IsHuman(const CMerchant& m) {
    return m.aiKind == 0;
}
// Ordinal of a human merchant among the humans, in index order; -1 for a computer merchant.
int32_t HumanOrdinal(uint32_t merchant);

// Visits the merchant's ships in chain order, at most once round the ship array.
template <class F> void ForEachShipOf(const CMerchant& m, F f) {
    CFleetManager& fm = g_FleetManager;
    uint32_t steps = 0;
    for (uint16_t s = m.firstShip; s < fm.shipCapacity && steps++ < fm.shipCapacity;) {
        const uint16_t next = fm.ships[s].nextOfOwner;
        f(s, fm.ships[s]);
        s = next;
    }
}
// Visits the merchant's kontors, at most once round the kontor array.
template <class F> void ForEachKontorOf(const CMerchant& m, F f) {
    CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint16_t k = m.kontorHead; k < w.kontorCapacity && steps++ < w.kontorCapacity;) {
        const uint16_t next = w.kontors[k].nextOfMerchant;
        f(w.kontors[k]);
        k = next;
    }
}
// Visits the kontors of a town in chain order.
template <class F> void ForEachKontorIn(uint16_t head, F f) {
    CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint16_t k = head; k < w.kontorCapacity && steps++ < w.kontorCapacity;) {
        const uint16_t next = w.kontors[k].nextInTown;
        f(w.kontors[k]);
        k = next;
    }
}
// Visits the production slots of a chain.
template <class F> void ForEachSlot(uint16_t head, F f) {
    CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint16_t s = head; s < w.productionSlotCapacity && steps++ < w.productionSlotCapacity;) {
        const uint16_t next = w.productionSlots[s].next;
        f(w.productionSlots[s]);
        s = next;
    }
}

// The start of the day after the tick's day.
inline uint32_t NextDayStart(uint32_t tick) {
    return (tick | 0xFFu) + 1;
}

} // namespace events
