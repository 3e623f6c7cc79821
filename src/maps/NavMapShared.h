#pragma once
// What the navigation map's files share: the local merchant, safe access to ships, convoys
// and town sites, and the selection of the ship side menu.
#include <cstdint>
#include <vector>

#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaRoute.h"
#include "fleet/Ship.h"
#include "world/Merchant.h"
#include "world/TownMapInfo.h"
#include "world/Town.h"
#include "world/World.h"

namespace navmap {

// Morale counts in 256ths: below one whole point the crew is mutinous.
inline constexpr int16_t kWholeMorale = 256;

inline CShip* Ship(uint32_t index) {
    return index < 0xFFFF && IsLiveShip(index) ? g_FleetManager.GetShip(static_cast<uint16_t>(index))
                                               : nullptr;
}
inline CConvoy* Convoy(uint32_t index) {
    return index < 0xFFFF && IsLiveConvoy(index) ? g_FleetManager.GetConvoy(static_cast<uint16_t>(index))
                                                 : nullptr;
}
inline uint16_t LocalMerchant() {
    return g_Session.localMerchantIndex;
}
inline bool IsLocalMerchantValid() {
    return LocalMerchant() < g_World.merchantCount;
}
inline bool IsOwn(const CShip* s) {
    return s && s->owner == LocalMerchant() && IsLocalMerchantValid();
}
inline bool IsHumanMerchant(uint32_t merchant) {
    const CMerchant* m = merchant < g_World.merchantCount ? g_World.GetMerchant(merchant) : nullptr;
    return m && m->aiKind == 0;
}
inline bool AtSea(const CShip* s) {
    return s && (s->state == SHIP_AT_SEA || s->state == SHIP_MISSION_AT_SEA);
}
inline bool InTown(const CShip* s) {
    return s && s->currentTown < g_World.GetTownCount() && s->state < 4;
}
inline uint32_t TownCount() {
    return g_World.GetTownCount() < MAX_TOWNS ? g_World.GetTownCount() : MAX_TOWNS;
}
// The site record of a town index, null when it has none.
inline const TownMapInfo* Site(uint32_t town) {
    if (town >= TownCount()) return nullptr;
    const uint8_t letter = g_World.townLetters[town];
    return letter < TOWN_SLOTS ? &townMapInfoTable[letter] : nullptr;
}
// The hover value of the attack town, whose site the merchant record names directly.
inline constexpr uint8_t kAttackTownHover = 39;
// The site of the local merchant's attack town, null when he has none.
inline const TownMapInfo* AttackSite() {
    if (!IsLocalMerchantValid()) return nullptr;
    const uint8_t site = g_World.GetMerchant(LocalMerchant())->GetAttackTown();
    return site < TOWN_SLOTS ? &townMapInfoTable[site] : nullptr;
}
// Whether the point the town search left lies on the attack town: strictly inside the 22 x 22
// box at its symbol, or on its approach point.
inline bool OnAttackTown(const RoutePoint& p) {
    const TownMapInfo* a = AttackSite();
    if (!a) return false;
    if (p.x == a->approachX && p.y == a->approachY) return true;
    return p.x > a->symbolX && p.x < a->symbolX + 22 && p.y > a->symbolY && p.y < a->symbolY + 22;
}
// The site record of a hover value: a town's, or the attack town's for 39.
inline const TownMapInfo* HoverSite(uint32_t hover) {
    return hover == kAttackTownHover ? AttackSite() : Site(hover);
}
// The local merchant's ships, in his ship chain's order.
inline std::vector<uint16_t> OwnShips() {
    std::vector<uint16_t> out;
    if (!IsLocalMerchantValid()) return out;
    const CMerchant* m = g_World.GetMerchant(LocalMerchant());
    uint16_t i = m ? m->firstShip : SHIP_NONE;
    for (uint32_t guard = 0; i != SHIP_NONE && guard < 0x10000; ++guard) {
        const CShip* s = g_FleetManager.GetShip(i);
        if (!s) break;
        out.push_back(i);
        i = s->nextOfOwner;
    }
    return out;
}
// One step of a pulsing intensity: it moves by `step` and turns round at 255 and at 0. True
// when it came down to 0.
inline bool PulseStep(uint8_t& value, int8_t& step) {
    const int32_t next = value + step;
    if (next > 255 || next < 0) {
        value = next > 255 ? 255 : 0;
        step = static_cast<int8_t>(-step);
        return next < 0;
    }
    value = static_cast<uint8_t>(next);
    return false;
}

// The good the town lacks as the flags tell it, or -1. The flags carry a shortage as bit 17
// with the good's index in bits 18..22; an index of 31 or one beyond the goods means none.
inline int32_t MissingGood(uint32_t flags) {
    const uint32_t good = (flags >> 18) & 31;
    return (flags & 0x20000) && good < 24 ? static_cast<int32_t>(good) : -1;
}
inline bool HasKontor(uint32_t town) {
    return IsLocalMerchantValid() && g_World.GetOrCreateKontor(LocalMerchant(), town, false) != nullptr;
}

} // namespace navmap
