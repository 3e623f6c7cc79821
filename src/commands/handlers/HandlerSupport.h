#pragma once
// Lookups and saturating sums the command handlers share. Every index a command carries came
// from one machine's screen, so each lookup answers null for anything outside its table.
#include <cstdint>

#include "fleet/FleetManager.h"

class CKontor;
class CMerchant;
class CTown;
struct ScheduledEvent;

namespace handlers {

inline CFleetManager& Fleet() {
    return g_FleetManager;
}

CMerchant* MerchantAt(uint32_t index);
CTown* TownAt(uint32_t index);
bool IsTown(uint32_t town);
// A ship record in use; null for an index past the array or a record without a ship.
CShip* LiveShipAt(uint32_t index);
// The event in the slot when it is of that type, else null.
ScheduledEvent* EventOfType(uint32_t slot, uint16_t type);

// The building at cell (x, y) that a merchant may act on: searched among the kontor's
// businesses, then its houses, then the town's own buildings, where only one the merchant owns
// counts. `link` is the chain word that names the entry; null when there is none.
struct BuildingHit {
    uint16_t* link = nullptr;
    uint16_t entry = 0xFFFF;
};
BuildingHit FindMerchantBuildingAt(CTown& town, CKontor& kontor, uint32_t merchant, uint32_t x, uint32_t y);

// Money and stocks saturate rather than wrap, so no command can turn a fortune into a debt.
int32_t Clamp32(int64_t v);
void AddTo(int32_t& field, int64_t v);

// Visits the ships of a convoy in list order, at most as many as the ship array holds.
template <typename F> void ForEachConvoyMember(const CConvoy& c, F f) {
    CFleetManager& fm = Fleet();
    uint32_t guard = 0;
    for (uint16_t s = c.firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next)
        f(fm.ships[s]);
}

} // namespace handlers
