#pragma once
// Handlers of the automatic trade route commands: creating a route, editing its stops and
// their orders, and starting and stopping a ship (or convoy) on it.
#include <cstdint>

#include "commands/GameCommand.h"

// The most stops one create command may ask for; the route editor builds longer rings stop by
// stop.
constexpr uint32_t ROUTE_CREATE_MAX_STOPS = 256;
// Positions of a good's order in a stop's order list.
constexpr uint32_t ROUTE_ORDER_POSITIONS = 24;

void ExecuteRouteStartStop(GameCommand& command); // 104
void ExecuteRouteGoodOrder(GameCommand& command); // 105
void ExecuteRouteStopEdit(GameCommand& command);  // 106
void ExecuteRouteMoveStop(GameCommand& command);  // 107
void ExecuteRouteCreate(GameCommand& command);    // 108
void ExecuteRouteStopFlags(GameCommand& command); // 109

GameCommand MakeRouteStartStopCommand(uint32_t ship, bool start);
GameCommand MakeRouteGoodOrderCommand(uint16_t stop, uint16_t merchant, uint16_t good, uint16_t position,
                                      int32_t priceLimit, int32_t amount);
GameCommand MakeRouteStopEditCommand(uint32_t stop, bool insert, uint32_t town, uint32_t ship);
GameCommand MakeRouteMoveStopCommand(uint32_t ship, uint32_t stop, uint32_t after, bool makeFirst);
GameCommand MakeRouteCreateCommand(uint32_t ship, uint32_t town, uint32_t stops);
GameCommand MakeRouteStopFlagsCommand(uint32_t stop, uint8_t flags);

// Makes a stop's order list a permutation of the goods again: every entry that is not a good
// or repeats an earlier one becomes the smallest good missing from the list.
void RepairRouteOrder(uint8_t order[ROUTE_ORDER_POSITIONS]);
