#pragma once
// A small world for the battle tests: the fleet test world with computer merchants 1 and 2 and
// ships made to order, and an empty battle table.
#include <cstdint>
#include <memory>
#include <vector>

#include "commands/ByteStream.h"
#include "fleet/FleetTestSupport.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"

inline void SetUpBattleWorld() {
    g_BattleTable.Reset();
    SetUpFleetWorld(6, 3);
    g_World.GetMerchant(1)->aiKind = 1;
    g_World.GetMerchant(2)->aiKind = 1;
    g_Session.localMerchantIndex = 0;
}

inline void TearDownBattleWorld() {
    g_BattleTable.Reset();
    g_FleetManager.Reset(0, 0);
}

// A ship at sea at map point (x, y) with `guns` weapons of `kind` spread over both broadsides.
inline uint16_t MakeBattleShip(uint8_t owner, uint8_t type, int16_t x, int16_t y, uint32_t guns = 4,
                               uint8_t kind = 2, uint16_t crew = 30) {
    uint16_t index = 0;
    CShip* s = g_FleetManager.CreateShip(index, 0, SHIPKIND_IN_PORT);
    s->owner = owner;
    s->type = type;
    s->capacity = 40000;
    s->maxCondition = 20000;
    s->condition = 20000;
    s->crew = crew;
    s->armedSailors = 10;
    s->captain = 0xFFFF;
    s->convoy = 0xFFFF;
    s->posX = static_cast<int32_t>(x) << 16;
    s->posY = static_cast<int32_t>(y) << 16;
    s->heading = 9;
    s->state = SHIP_AT_SEA;
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; ++i)
        s->weaponSlots[i] = SLOT_EMPTY;
    for (uint32_t i = 0; i < guns && i < SHIP_WEAPON_SLOTS; ++i)
        s->weaponSlots[(i % 2) * 2 + (i / 2) * 4 % 24] = kind;
    for (int32_t& c : s->cargo)
        c = 0;
    s->RecalcLoad();
    if (guns && s->weaponStrength == 0) s->weaponStrength = static_cast<int32_t>(20 * guns);
    if (!guns) s->weaponStrength = 0;
    return index;
}

// The ships (the first leading) sailing as convoy `slot` (below 16); the convoy table gets 16
// slots when it has none.
inline uint16_t MakeBattleConvoy(const std::vector<uint16_t>& ships, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    if (fm.convoyCapacity == 0) {
        fm.convoys = std::make_unique<CConvoy[]>(16);
        fm.convoyCapacity = 16;
        for (uint16_t i = 0; i < 16; ++i)
            fm.convoys[i] = CConvoy{};
    }
    CConvoy& cv = fm.convoys[slot];
    cv.owner = fm.ships[ships[0]].owner;
    cv.firstShip = ships[0];
    cv.leader = ships[0];
    cv.state = 15;
    for (size_t i = 0; i < ships.size(); ++i) {
        fm.ships[ships[i]].convoy = slot;
        fm.ships[ships[i]].next = i + 1 < ships.size() ? ships[i + 1] : 0xFFFF;
    }
    return slot;
}

inline std::vector<uint8_t> SaveBattleTable() {
    ByteWriter out;
    g_BattleTable.Save(out);
    return out.Data();
}

// A battle between two lone ships, started.
inline CSeaBattle* StartLoneBattle(uint16_t a, uint16_t b) {
    const uint8_t slot = g_BattleTable.CreateBattle();
    CSeaBattle* battle = g_BattleTable.GetBattle(slot);
    if (battle && !battle->Start(a, b, 0, 0)) return nullptr;
    return g_BattleTable.GetBattle(slot);
}
