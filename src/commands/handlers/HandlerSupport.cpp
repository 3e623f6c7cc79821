/*
 * Turns the raw indices of a command into records, answering null or an empty hit when the index
 * or its record does not qualify, so handlers can test the result before changing anything. The
 * building search walks index chains and hands back the link word itself, and the sums are made in
 * 64 bits before they are cut to 32.
 */
#include "commands/handlers/HandlerSupport.h"

#include <algorithm>

#include "events/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace handlers {

CMerchant* MerchantAt(uint32_t index) {
    return index < g_World.merchantCount && g_World.merchants ? &g_World.merchants[index] : nullptr;
}

CTown* TownAt(uint32_t index) {
    return index < g_World.townCount && g_World.towns ? &g_World.towns[index] : nullptr;
}

bool IsTown(uint32_t town) {
    return town < g_World.GetTownCount();
}

CShip* LiveShipAt(uint32_t index) {
    CFleetManager& fm = Fleet();
    if (index >= fm.GetShipCount()) return nullptr;
    CShip& s = fm.ships[index];
    return s.state < SHIP_SHORT_FORM ? &s : nullptr;
}

ScheduledEvent* EventOfType(uint32_t slot, uint16_t type) {
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    return e && e->type == type ? e : nullptr;
}

namespace {
// The hit's link is the word that led to the entry, the head or a predecessor's `next`, so a
// caller can unlink the building without a second walk. The step count ends a chain that loops.
BuildingHit FindInChain(CTown& town, uint16_t& head, uint32_t x, uint32_t y) {
    uint16_t* link = &head;
    uint32_t steps = 0;
    while (*link < town.buildingCount && steps++ < town.buildingCount) {
        BuildingEntry& b = town.buildings[*link];
        if (b.x == x && b.y == y) return {link, *link};
        link = &b.next;
    }
    return {};
}
} // namespace

BuildingHit FindMerchantBuildingAt(CTown& town, CKontor& kontor, uint32_t merchant, uint32_t x, uint32_t y) {
    BuildingHit hit = FindInChain(town, kontor.firstBusiness, x, y);
    if (!hit.link) hit = FindInChain(town, kontor.firstHouse, x, y);
    if (hit.link) return hit;
    hit = FindInChain(town, town.townBuildingsHead, x, y);
    if (hit.link && town.buildings[hit.entry].owner != merchant) return {};
    return hit;
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The field is widened before the addition: INT32_MAX plus 5 stays INT32_MAX.
void AddTo(int32_t& field, int64_t v) {
    field = Clamp32(static_cast<int64_t>(field) + v);
}

} // namespace handlers
