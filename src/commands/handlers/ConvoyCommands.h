#pragma once
// Handlers of the convoy commands: forming, joining, leaving and dissolving convoys, their
// sail orders, departure delays and repairs, and the expedition of a convoy beyond the map.
#include <cstdint>

#include "commands/GameCommand.h"

// Where an expedition leaves the sea map.
constexpr int32_t EXPEDITION_EXIT_X = 118;
constexpr int32_t EXPEDITION_EXIT_Y = 1600;
constexpr uint32_t EXPEDITION_WAYPOINTS = 4;

void ExecuteFormConvoy(GameCommand& command);         // 21
void ExecuteDissolveConvoy(GameCommand& command);     // 22
void ExecuteLeaveConvoy(GameCommand& command);        // 23
void ExecuteJoinConvoy(GameCommand& command);         // 24
void ExecuteSailConvoy(GameCommand& command);         // 28
void ExecuteRepairConvoy(GameCommand& command);       // 29
void ExecuteStartExpedition(GameCommand& command);    // 30
void ExecuteExpeditionWaypoint(GameCommand& command); // 31
void ExecuteConvoyDestination(GameCommand& command);  // 32

// Builders of the convoy commands.
GameCommand MakeFormConvoyCommand(uint32_t leader, bool stay, uint32_t days, uint8_t town);
GameCommand MakeDissolveConvoyCommand(uint32_t convoy);
GameCommand MakeLeaveConvoyCommand(uint32_t ship);
GameCommand MakeJoinConvoyCommand(uint32_t ship, uint32_t shipOfConvoy);
// The target words are those of the ship sail order (town, or a sea point x, y).
GameCommand MakeSailConvoyCommand(uint16_t convoy, uint16_t delay, uint32_t town, int32_t x, int32_t y);
GameCommand MakeRepairConvoyCommand(uint32_t convoy);
GameCommand MakeStartExpeditionCommand(int32_t money, uint16_t convoy, uint16_t stage, uint8_t countdown);
GameCommand MakeExpeditionWaypointCommand(uint16_t convoy, uint16_t slot, uint16_t x, uint16_t y,
                                          uint8_t value);
GameCommand MakeConvoyDestinationCommand(uint32_t convoy, uint32_t town, uint16_t days);

// Whether the index names a convoy record that is in use.
bool IsLiveConvoy(uint32_t convoy);
// Whether the index names a ship record that is in use.
bool IsLiveShip(uint32_t ship);
