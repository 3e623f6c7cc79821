#pragma once
// The executor's dispatch: one handler per game command type 0..192. Each family of commands
// lives in its own file and adds its handlers to the table in CommandExecutor.cpp.
#include <cstdint>

#include "commands/GameCommand.h"

// A handler may change the parameter words of the record it runs (several reuse it to call
// another handler); nobody reads the record afterwards.
using CommandHandler = void (*)(GameCommand& command);

// The handler of a type, or null for a type without one (and for every type above 192).
CommandHandler GetCommandHandler(uint32_t type);
