#pragma once
// Small helpers shared by the construction files of a town: the chains of building entries, the
// materials a merchant holds in a town, and what the town view is handed.
#include <algorithm>
#include <cstdint>

#include "fleet/Ship.h"
#include "world/BuildingTypes.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/Town.h"
#include "world/World.h"

class CKontor;

namespace construction {

inline constexpr uint16_t kNoEntry = 0xFFFF;
inline constexpr uint8_t kTownOwner = 255;
inline constexpr uint32_t kFirstDefenceType = 48;
inline constexpr uint8_t kWallPieceType = 54;
inline constexpr uint8_t kFirstHouseType = 21;
inline constexpr uint8_t kLastHouseType = 29;
inline constexpr uint8_t kWarehouseType = 30;
inline constexpr uint8_t kFisheryType = 5;
inline constexpr uint8_t kMonumentType = 45;
inline constexpr uint8_t kOrientationTurned = 224;
inline constexpr uint8_t kOrientationPlain = 32;

// Calls f(index, entry) along a chain; f returns false to stop. The walk takes at most as many
// steps as there are entries, so a looping chain in a damaged record ends.
template <class T, class F> void ForEachInChain(T& town, uint32_t head, F&& f) {
    uint32_t steps = 0;
    for (uint32_t e = head; e < town.buildingCount && steps < town.buildingCount; ++steps) {
        auto& b = town.buildings[e];
        const uint32_t next = b.next;
        if (!f(static_cast<uint16_t>(e), b)) return;
        e = next;
    }
}

inline void PushOnChain(CTown& town, uint16_t& head, uint16_t entry) {
    town.buildings[entry].next = head;
    head = entry;
}

// Internal units of material m that a building type needs in this town: a fisherman's house
// where no whales are hunted needs half its hemp.
inline int32_t MaterialNeed(const CTown& town, uint32_t type, uint32_t m) {
    int32_t n = kBuildingTypes[type].material[m];
    if (type == kFisheryType && m == MAT_HEMP && town.whaling == 0) n /= 2;
    return n;
}
// The money of a type; 60 per cent for a fisherman's house where no whales are hunted.
inline int32_t BuildingMoney(const CTown& town, uint32_t type) {
    const int32_t money = kBuildingTypes[type].money;
    return type == kFisheryType && town.whaling == 0 ? money * 60 / 100 : money;
}

// Calls f(ship) for every ship of the merchant lying in the town with a state below 4 other
// than 2; with `anyBelowFour` the kontor's rule instead, which takes state 2 as well.
template <class F>
void ForEachShipOfMerchantInTown(uint32_t merchant, uint32_t town, F&& f, bool anyBelowFour = false) {
    if (merchant >= g_World.merchantCount) return;
    ForEachShipOfMerchant(g_World.merchants[merchant].firstShip, [&](uint16_t, CShip& ship) {
        if (ship.currentTown == town && ship.state < 4 && (anyBelowFour || ship.state != 2)) f(ship);
        return true;
    });
}

// Whether the town's stock holds every material of the type in full.
bool TownHoldsMaterials(const CTown& town, uint32_t type);
// Internal units of a good on the merchant's ships lying in the town (state below 4 other than 2).
int32_t ShipMaterial(uint32_t merchant, uint32_t town, uint32_t good);
// Takes up to `need` internal units of the good from those ships; `need` keeps what is missing.
void TakeShipMaterial(uint32_t merchant, uint32_t town, uint32_t good, int32_t& need);
// Single precision base-price value of n internal units, cut toward zero.
int32_t BaseValue(uint32_t good, int32_t n);
// The materials of a defence piece paid by the town, partly given by the payer's kontor (which
// is paid their base value); the town books the whole cost as a construction expense.
void PayDefenceMaterials(CTown& town, uint32_t type, uint32_t payer, int32_t money);

// The town view shows this town.
bool IsShown(const CTown& town);
// The value the town scene takes with an entry.
int32_t SceneValue(const CTown& town, const BuildingEntry& e);
// The scene value of the shipyard or the repair dock: `low` (the dock's hands), with the turned
// orientation in bits 16..23 where the town's water turns its yards, which picks their look.
int32_t YardSceneValue(const CTown& town, int32_t low);
uint32_t SceneKind(const CTown& town, const BuildingEntry& e);
void ShowPlaced(const CTown& town, const BuildingEntry& e, uint32_t kind, int32_t value);
void ShowProgress(const CTown& town, const BuildingEntry& e, int32_t done, int32_t total);

} // namespace construction
