#pragma once
// Handlers of the commands that put ships and buildings up at the guilds' auctions. The
// auctions themselves are scheduled events (events/AuctionEvents.h).
#include <cstdint>

#include "commands/GameCommand.h"

void ExecuteHouseToAuction(GameCommand& command);       // 40
void ExecuteShipToAuction(GameCommand& command);        // 54
void ExecuteScheduleHouseAuction(GameCommand& command); // 60

// ---- Builders (40 has its own in GameCommand.h) ----
// 54: A the ship.
GameCommand MakeShipToAuctionCommand(uint32_t ship);
// 60: byte 4 the town, u16 at 8 the building entry.
GameCommand MakeScheduleHouseAuctionCommand(uint8_t town, uint16_t entry);
