/*
 * Tells the event handlers who decides, how many more commands the outgoing block takes and where
 * a human merchant stands among the humans; all answers come from the shared session and world.
 */
#include "events/EventSupport.h"

#include <mutex>

#include "Rand.h"
#include "commands/CommandBlock.h"
#include "commands/Session.h"

namespace events {

bool IsHost() {
    return g_Session.localPlayerId == 0;
}

uint32_t HostRand() {
    return static_cast<uint32_t>(crt::rand());
}

void Send(const GameCommand& command) {
    g_Session.SendCommand(command);
}

int32_t CommandBudget() {
    uint32_t waiting;
    {
        std::lock_guard<std::mutex> lock(g_Session.outgoingLock);
        waiting = g_Session.outgoing.count;
    }
    // The signed subtraction gives a negative budget, not a huge one, when more than
    // BLOCK_COMMANDS are waiting.
    return static_cast<int32_t>(BLOCK_COMMANDS) - static_cast<int32_t>(waiting);
}

int32_t HumanOrdinal(uint32_t merchant) {
    if (merchant >= g_World.merchantCount || g_World.merchants[merchant].aiKind != 0) return -1;
    int32_t n = 0;
    for (uint32_t i = 0; i < merchant; ++i)
        n += g_World.merchants[i].aiKind == 0;
    // Kinds 0, 3, 0 give merchant 2 the ordinal 1.
    return n;
}

} // namespace events
