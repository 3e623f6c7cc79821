#pragma once
// Handlers of the game set-up, lobby and state-check commands: a new game is built by these
// commands on every machine alike (reset, towns and their names, computer merchants, the
// players' merchants), and the state-check pass sends check values through the queue.
#include <cstdint>

#include "commands/GameCommand.h"

// Fixed values of the set-up.
constexpr uint32_t SETUP_EARLIEST_START_TICK = 4672000; // year 50, day 0
constexpr uint32_t SETUP_START_CAPITALS = 4;
extern const int32_t g_StartCapital[SETUP_START_CAPITALS];
constexpr uint32_t SETUP_TOWN_NAME_SLOTS = 40;
constexpr uint32_t SETUP_TOWN_NAME_LAST = 47; // names end at 47 characters
constexpr uint32_t SETUP_MAX_HANSE_MERCHANTS = 30;
constexpr uint32_t SETUP_COMPUTER_SHIPS = 4;
constexpr int32_t SETUP_HANSE_MERCHANT_VALUE = 480000;
// The highest ship count a player's merchant may start with and the player slots of a lobby.
constexpr uint32_t SETUP_MAX_PLAYER_SHIPS = 10;
constexpr uint32_t SETUP_PLAYER_SLOTS = 8;

// The world emptied for a game that starts at the tick, with no town knowledge of the last.
void ResetWorldRecords(uint32_t startTick);
void ExecuteResetGame(GameCommand& command);            // 183
void ExecuteAddTown(GameCommand& command);              // 175
void ExecuteTownNamePiece(GameCommand& command);        // 176
void ExecuteEndCondition(GameCommand& command);         // 172
void ExecuteProductionOrder(GameCommand& command);      // 174
void ExecutePopulateMerchants(GameCommand& command);    // 177
void ExecuteMerchantInTown(GameCommand& command);       // 178
void ExecuteCreateMerchants(GameCommand& command);      // 179
void ExecutePersonName(GameCommand& command);           // 182
void ExecuteNamePiece(GameCommand& command);            // 170, 171
void ExecutePrepareMerchants(GameCommand& command);     // 192
void ExecuteCreateOwnMerchants(GameCommand& command);   // 169
void ExecuteCreatePlayerMerchant(GameCommand& command); // 167
// Host of a network game still waiting for the players' merchants: when every player in the
// game now has one (the last came, or a player who owed one left), play begins.
void StartNetworkGameWhenReady();
void ExecuteTakeOverMerchant(GameCommand& command); // 168
void ExecuteStateCheck(GameCommand& command);       // 184
void ExecuteSyncFailure(GameCommand& command);      // 189
void ExecuteShipGroupList(GameCommand& command);    // 191

// Builders of the set-up commands whose layout is not in GameCommand.h.
GameCommand MakeResetGameCommand(uint32_t startTick, uint16_t fleetA, uint16_t fleetB, uint16_t eventSeed,
                                 uint16_t spare, uint8_t priceLevel);
GameCommand MakeStateCheckCommand(uint32_t mode, uint32_t sendDetails);
GameCommand MakeCreateOwnMerchantsCommand(uint8_t capitalIndex, uint8_t ships, uint8_t difficulty,
                                          uint8_t level);
// 167 as command 169 fills it on each machine; `day` (the birthday's day of year) is carried
// whole at bytes 18..19.
GameCommand MakeCreatePlayerMerchantCommand(uint32_t player, uint8_t difficulty, uint8_t homeTown,
                                            uint8_t capitalIndex, uint8_t ships, uint8_t sex, uint16_t day,
                                            uint16_t value, uint8_t level);
GameCommand MakeNamePieceCommand(uint32_t type, uint16_t merchant, uint16_t offset, const char* chars12);

// The checksum of command 187 over the merchants, from the last to the first.
uint32_t ComputeMerchantChecksum();
// The four words of the sync-check message 212 this machine would send.
void ComputeSyncCheckWords(uint32_t out[4]);
