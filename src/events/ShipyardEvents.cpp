// The shipyards' week (their load and the quality levels they reach with experience) and the
// ships ordered for a merchant in any of a set of towns.
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

using namespace world_events;

namespace {

constexpr uint32_t kWorkUnit = 2800;
// Column n is the experience, in units of kWorkUnit, that must be exceeded to reach level n; row 0
// reaches level 2 above 300 * 2800 = 840000.
constexpr uint32_t kLevelThresholds[4][4] = {
    {0, 100, 300, 1050},
    {0, 100, 600, 900},
    {0, 200, 400, 800},
    {300, 500, 600, 1200},
};
constexpr int32_t kOrderCashNeeded = 32999;

} // namespace

uint32_t HandleShipyardWeekEvent(CEventQueue&, uint16_t) {
    CFleetManager& fm = g_FleetManager;
    for (uint32_t i = 0; i < g_World.townCount; ++i) {
        CTown& t = g_World.towns[i];
        int64_t capacity = 0;
        uint32_t guard = 0;
        // The guard ends the walk after about as many steps as there are ships, even if the chain
        // loops.
        for (uint16_t s = t.constructionChain; s < fm.GetShipCount() && guard++ <= fm.GetShipCount();
             s = fm.ships[s].next)
            capacity += fm.ships[s].capacity;
        const int32_t week = t.periodWork;
        t.periodWork = 0;
        t.experience += static_cast<uint32_t>(week > 0 ? week : 0);
        // A week keeps 25/26 of the old skill and adds 1/26 of the load, so a steady load of 52
        // settles at 52.
        t.skill = static_cast<float>((capacity / 2000 + week / 19600) / 26) + t.skill * 0.96153843f;
        for (uint32_t j = 0; j < 4; ++j) {
            const int32_t level = t.buildLevel[j];
            // Each row rises at most one level a week, since only its next threshold is tested.
            if (level >= 3) continue;
            if (t.experience <= uint64_t{kWorkUnit} * kLevelThresholds[j][level + 1]) continue;
            t.buildLevel[j] = static_cast<int8_t>(level + 1);
            if (j == 3 && level == -1 && t.flags == 0 && (t.buildingFlags & TB_SHIPYARD_DONE))
                g_MessageQueue.Post(MESSAGE_TO_ALL, Letter(BRIEFSINN_HOLKERLAUBT, static_cast<uint8_t>(i)));
        }
    }
    return 1;
}

// Returning 0 ends the order, whether a town took it or the merchant lacks the cash; 1 keeps it
// for another day.
uint32_t HandleOrderedShipEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t merchant = e->U8(10);
    CMerchant* m = MerchantAt(merchant);
    if (!m || m->cash <= kOrderCashNeeded || g_World.townCount == 0) return 0;
    e->SetU8(19, static_cast<uint8_t>(e->U8(19) + e->U8(18) + 1));
    const uint32_t type = e->U8(8);
    const uint32_t mask = e->U32(12);
    const uint32_t start = m->homeTown < g_World.townCount ? m->homeTown : 0;
    for (uint32_t k = 0; k < g_World.townCount; ++k) {
        const uint32_t town = (start + k) % g_World.townCount;
        // The mask has one bit per town for 32 towns; a larger index would shift out of range.
        if (town < 32 && (mask & (1u << town)) && g_World.towns[town].OrderShip(merchant, type, 0)) return 0;
    }
    e = queue.GetEvent(slot);
    const int16_t tries = static_cast<int16_t>(e->U16(16));
    e->SetU16(16, static_cast<uint16_t>(tries - 1));
    // The next try comes the next day rather than again at once.
    e->due += TICKS_PER_DAY;
    // A counter of 3 allows three attempts in all: 3 and 2 keep the event, 1 ends it.
    return tries > 1 ? 1 : 0;
}
