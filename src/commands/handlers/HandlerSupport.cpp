#include "commands/handlers/HandlerSupport.h"

#include <algorithm>

#include "events/EventQueue.h"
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

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void AddTo(int32_t& field, int64_t v) {
    field = Clamp32(static_cast<int64_t>(field) + v);
}

} // namespace handlers
