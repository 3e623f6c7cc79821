#pragma once
// The game session: what the simulation reads of it, and the queue of outgoing commands.
#include <cstdint>
#include <vector>

#include "commands/GameCommand.h"

class CSession {
public:
    void Reset() { *this = CSession{}; }
    uint32_t GetTimeMode() const { return timeMode; }
    // Queues the command for the next lockstep step, at which every machine executes it.
    void SendCommand(const GameCommand& command) { outgoing.push_back(command); }

    uint32_t timeMode = 0;
    uint8_t localPlayerId = 0;
    uint16_t localMerchantIndex = 0xFFFF;
    std::vector<GameCommand> outgoing;
};

extern CSession g_Session;
