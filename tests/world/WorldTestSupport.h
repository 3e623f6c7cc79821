#pragma once
// Puts every singleton the world touches back to a fresh state.
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "world/World.h"

inline void ResetWorldSingletons(uint32_t startTick = 0) {
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_World.Reset(startTick);
    g_World.knowledge.Clear();
    for (TradingCentre& c : g_World.tradingCentres)
        c = TradingCentre{};
}

inline size_t CountLetters(uint8_t type) {
    size_t n = 0;
    for (const PostedMessage& p : g_MessageQueue.posted)
        n += p.letter.type == type;
    return n;
}
