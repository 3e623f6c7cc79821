#pragma once
// A small world and a clean session for the session's tests.
#include <vector>

#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

// Every command waiting in the session's outgoing block and its chain, in order.
inline std::vector<GameCommand> Outgoing(CSession& session = g_Session) {
    std::vector<GameCommand> out;
    for (const CommandBlock* b = &session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            out.push_back(b->commands[i]);
    return out;
}

inline void ClearOutgoing(CSession& session = g_Session) {
    session.outgoing.FreeChain();
    session.outgoing.Init();
}

// Runs every waiting command in order, forgets them and returns them.
inline std::vector<GameCommand> RunPosted() {
    std::vector<GameCommand> posted = Outgoing();
    for (GameCommand c : posted)
        c.Execute();
    ClearOutgoing();
    return posted;
}

// Three towns and `merchants` merchants (kind 0 = human); the session is a local game's host.
inline void BuildSessionWorld(uint32_t merchants = 3, uint32_t startTick = 1300u * 93440u + 40u * 256u) {
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_World.Reset(startTick);
    g_World.knowledge.Clear();
    for (auto& days : g_World.knowledge.ring)
        for (uint32_t& flagsOfDay : days)
            flagsOfDay = 0;
    for (TradingCentre& c : g_World.tradingCentres)
        c = TradingCentre{};
    if (!g_World.CreateTowns(3)) return;
    for (uint32_t t = 0; t < 3; ++t) {
        g_World.townLetters[t] = static_cast<uint8_t>(10 + t);
        g_World.towns[t].letter = static_cast<uint8_t>(10 + t);
        g_World.towns[t].population = 1500 * (t + 1);
        g_World.towns[t].ComputeThresholds(false);
        for (uint32_t u = 0; u < 3; ++u)
            g_World.distances[t * 3 + u] = static_cast<uint8_t>(t == u ? 0 : 5 + t + u);
    }
    for (uint32_t m = 0; m < merchants; ++m)
        g_World.AddMerchant(static_cast<uint8_t>(m % 3), 0, 0, 0);
    if (merchants > 0) g_World.GetOrCreateKontor(0, 1, true);
    g_Session.Host(1, false, "", false);
}

inline std::vector<uint8_t> WorldBytes() {
    ByteWriter out;
    g_World.Save(out);
    return out.Data();
}
