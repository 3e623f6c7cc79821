/*
 * Bounds-checked lookups and small builders shared by the world-event handlers. An index outside
 * the world's tables gives null, which the helpers here turn into false or an empty string, so
 * handlers may pass an unchecked index.
 */
#include "events/WorldEventSupport.h"

#include "commands/Session.h"
#include "events/SessionLink.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace world_events {

CTown* TownAt(uint32_t town) {
    return town < g_World.townCount ? &g_World.towns[town] : nullptr;
}

CMerchant* MerchantAt(uint32_t merchant) {
    return merchant < g_World.merchantCount ? &g_World.merchants[merchant] : nullptr;
}

bool IsHuman(uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    return m && m->aiKind == 0;
}

const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

PlayerMessage Letter(uint8_t type, uint8_t subject) {
    PlayerMessage letter;
    letter.type = type;
    letter.subject = subject;
    return letter;
}

uint32_t LocalMerchant() {
    return SessionLocalMerchant();
}

void AnnounceTownDisaster(uint32_t town, uint8_t interruptionKind, uint32_t video) {
    const uint32_t local = LocalMerchant();
    const CMerchant* own = MerchantAt(local);
    for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
        if (!IsHuman(i)) continue;
        // The home town tested is that of this machine's merchant, not of merchant i, so the
        // answer is the same for every human in the loop.
        if (own && own->homeTown == town)
            g_Session.RequestInterruption(static_cast<uint16_t>(i), 1, 0, static_cast<uint16_t>(town),
                                          interruptionKind, static_cast<uint16_t>(town));
        if (i == local) ViewNotify().EventVideo(video, town, 0);
    }
}

bool UnlinkFromChain(CTown& town, uint16_t& head, uint16_t entry) {
    // link points at the field holding the current index, so removing the head and removing a
    // later entry are the same write. With 4 -> 7 -> 9, unlinking 7 stores 9 in the record of
    // building 4. The step limit ends a chain that loops.
    uint16_t* link = &head;
    for (uint32_t steps = 0; *link < town.buildingCount && steps < town.buildingCount; ++steps) {
        if (*link == entry) {
            *link = town.buildings[entry].next;
            return true;
        }
        link = &town.buildings[*link].next;
    }
    return false;
}

} // namespace world_events
