// GameCommand::Execute and the one table that maps command types to their handlers.
#include "commands/CommandExecutor.h"

#include <array>

#include "seabattle/BattleTable.h"

namespace {
constexpr uint32_t kHandlerCount = CMD_LAST_GAME_COMMAND + 1; // 193

struct HandlerEntry {
    uint32_t type;
    CommandHandler handler;
};

// Every type with a handler, listed once. Types that share a handler (25/26, 33/34, 45/46,
// 170/171) are listed with the same function, which reads the type to choose. The types
// 20, 115, 156..158, 161, 185..188 and 190 never get one: they only travel through the queue.
constexpr HandlerEntry kHandlerList[] = {
    {CMD_NOP_20, nullptr},
    {CMD_BATTLE_ADVANCE, ExecuteBattleAdvance},
    {CMD_BATTLE_COMMAND, ExecuteBattlePlayerControl},
};

constexpr std::array<CommandHandler, kHandlerCount> BuildTable() {
    std::array<CommandHandler, kHandlerCount> table{};
    for (const HandlerEntry& e : kHandlerList)
        if (e.type < kHandlerCount) table[e.type] = e.handler;
    return table;
}

constexpr std::array<CommandHandler, kHandlerCount> kHandlers = BuildTable();
} // namespace

CommandHandler GetCommandHandler(uint32_t type) {
    return type < kHandlerCount ? kHandlers[type] : nullptr;
}

void GameCommand::Execute() {
    // Session messages (193..212), the empty record and anything beyond are not game commands.
    if (type > CMD_LAST_GAME_COMMAND) return;
    if (CommandHandler handler = kHandlers[type]) handler(*this);
}
