/*
 * Resets the shared game singletons, then fills g_World with values worked out from town, good and
 * merchant indices. WorldBytes saves g_World as it stands at the call, so a test builds first and
 * then compares bytes.
 */
#pragma once
// A small world with towns, merchants and kontors, and clean save singletons.
#include <cstdint>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "seabattle/BattleTable.h"
#include "world/NameLists.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

inline void BuildSaveWorld(uint32_t towns = 4, uint32_t merchants = 3) {
    // 1300 years of 365 days at 256 ticks, then 40 days and 9 ticks: the clock stands within a
    // day.
    ResetWorldSingletons(1300u * 93440u + 40u * 256u + 9u);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    g_EventQueue.Clear();
    // A battle left by an earlier game names ships this world does not have.
    g_BattleTable.Reset();
    g_NameLists.Reset();
    if (!g_World.CreateTowns(towns)) return;
    for (uint32_t t = 0; t < towns; ++t) {
        CTown& town = g_World.towns[t];
        town.letter = g_World.townLetters[t] = static_cast<uint8_t>(t + 3);
        town.population = 1000 * static_cast<int32_t>(t + 1);
        town.classes[2] = town.population;
        // Stock differs by good and town, so a mixed-up cell shows: good 5 in town 2 holds 502.
        for (uint32_t g = 0; g < 24; ++g)
            town.goods.stock[g] = static_cast<int32_t>(100 * g + t);
        town.ComputeThresholds(false);
        // Symmetric, zero to itself: towns 1 and 2 lie 4 apart.
        for (uint32_t u = 0; u < towns; ++u)
            g_World.distances[t * towns + u] = static_cast<uint8_t>(t == u ? 0 : 1 + t + u);
    }
    for (uint32_t m = 0; m < merchants; ++m) {
        uint16_t index = g_World.AddMerchant(static_cast<uint8_t>(m % towns), m == 0 ? 0 : 1, 2, 3);
        if (index == INDEX_NONE) return;
        g_World.merchants[index].cash = 5000 + 100 * static_cast<int32_t>(m);
        CKontor* k = g_World.GetOrCreateKontor(index, m % towns, true);
        if (k) k->goods.stock[m % 24] = 4000;
    }
    // Reached only when every merchant was added; a failure above returns early without a word.
    g_Session.localMerchantIndex = 0;
}

inline std::vector<uint8_t> WorldBytes() {
    ByteWriter out;
    g_World.Save(out);
    return out.Data();
}
