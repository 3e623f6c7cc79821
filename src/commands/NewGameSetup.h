#pragma once
// A new game, alone, in hotseat or over the network, is built from the game settings and a
// world map entirely by commands, so that every machine builds the same world. The random
// values the set-up draws travel inside the commands: only the starting machine draws them.
#include <cstdint>
#include <functional>
#include <vector>

#include "commands/GameCommand.h"

class CMapDefinition;
struct GameSettings;

constexpr uint32_t SETUP_EARLIEST_YEAR = 1250;
constexpr uint32_t SETUP_LEAD_DAYS_TICKS = 17920; // 70 days before the players take over
constexpr uint32_t SETUP_EXPEDITION_LEVELS = 6;
constexpr uint32_t SETUP_EXPEDITION_ENTRIES = 30;
constexpr uint32_t SETUP_MAX_TOWN_ATTACKS = 5;

// The expedition goal table: level and second byte of each entry, then an end entry (level 6).
struct ExpeditionGoalEntry {
    uint8_t level;
    uint8_t second;
};
extern const ExpeditionGoalEntry g_ExpeditionGoalTable[SETUP_EXPEDITION_ENTRIES + 1];

// The first tick of a game starting in `startYear`: the first of March, at the earliest of 1250.
uint32_t GetSetUpStartTick(uint32_t startYear);
// The tick the world runs to before the players take over.
uint32_t GetSetUpHandOverTick(uint32_t startYear);

// The set-up commands in the order they are issued (types below 193 and the session messages),
// drawing from the run-time generator. `network` adds the closing state check.
void BuildSetUpCommands(const CMapDefinition& map, const GameSettings& settings, bool network,
                        std::vector<GameCommand>& out);

// Issues the set-up: in a local game the game commands are executed at once, in a network game
// posted; session messages are always posted.
void SetUpWorldFromMap(const CMapDefinition& map, const GameSettings& settings);

// The starting machine's part: only on the host and with a map. Stops taking clients, seeds
// the generator from `seedMs`, sets the world up and, in a network game, asks every machine
// for its player's merchant. False when this machine may not start the game.
bool StartNetworkGame(const CMapDefinition* map, const GameSettings& settings, uint32_t seedMs);

// A local game begins: this machine hosts it alone, sets the world up from the map, lets
// `postPlayer` post the player's merchant (and the time flow), and runs the lockstep step in
// which the world plays its lead days and the player's merchant is made. The new-game screen
// starts every single-player game so, and the tests their standard game.
bool StartLocalGame(const CMapDefinition* map, const GameSettings& settings, uint32_t seedMs, uint32_t nowMs,
                    const std::function<void()>& postPlayer);

// The name commands of one name (type 170 first name, 171 surname): 12 characters in the first
// piece, 11 in each later one, a zero byte after the last character.
void BuildNamePieces(uint32_t type, uint16_t merchant, const char* name, std::vector<GameCommand>& out);

// Session message 193: one hotseat-player event for every human merchant.
void StartHotseatEvents();

// A new single-player game: price level, the local merchant's reputation factor, town attacks.
void ApplyNewGameSettings(const GameSettings* settings);

// After a save was loaded: the shared exploration from the residents' maps and the mission
// catalogue of the loaded game, without scheduling again what the save holds.
void AfterGameLoaded();
// The game is left: the missions go.
void AfterGameLeft();
