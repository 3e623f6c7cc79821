#pragma once
// World-wide affairs of the League: the tasks the Alderman hands out, the overland routes
// between pairs of towns, the computer merchants' town feasts, the winner, the Alderman's
// names and the preparation of the merchants when play begins. The operations themselves are
// members of CWorld (LeagueAffairs.cpp); this header holds the records, tables and the
// commands that carry the decisions to every machine.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "commands/GameCommand.h"

// A town holds an overland trade office (`buildingFlags`).
constexpr uint32_t TB_OVERLAND_OFFICE = 0x8000;
constexpr uint8_t BUILDING_OVERLAND_OFFICE = 39;

enum AldermanTaskKind : uint8_t {
    TASK_FOUND_SETTLEMENT = 0,
    TASK_OVERLAND_ROUTE = 1,
    TASK_HUNT_PIRATE = 2,
    TASK_DESTROY_NEST = 3,
    TASK_TOWN_IN_NEED = 4,
    TASK_KIND_COUNT = 5,
};
// The kind byte of a task that is finished or no longer offered.
constexpr uint8_t TASK_STATE_CLOSED = 5;

// Event payload offsets (record offsets 8..23) of an Alderman task event.
constexpr size_t TASK_DEADLINE = 8;
constexpr size_t TASK_KIND = 12;
constexpr size_t TASK_HOLDER = 13;
constexpr size_t TASK_OFFERS = 14; // the offer counter of an open task
constexpr size_t TASK_DATA = 16;
// A nest task's progress: 0 approaching, 1 at the nest, 2 success, 3 failure.
constexpr size_t TASK_NEST_STATE = 18;

// The 16 bytes of a task: the parameters of the create command and the payload of its event.
struct AldermanTask {
    uint32_t deadline = 0;
    uint8_t kind = 0;
    uint8_t holder = 255;
    uint8_t state = 0;
    uint8_t spare = 0;
    uint8_t data[8] = {};

    void ToBytes(uint8_t out[16]) const;
    static AldermanTask FromBytes(const uint8_t in[16]);
    uint16_t DataU16(size_t offset) const {
        return offset + 1 < sizeof data ? static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8)) : 0;
    }
    uint32_t DataU32(size_t offset) const {
        return offset + 3 < sizeof data ? static_cast<uint32_t>(DataU16(offset) | (DataU16(offset + 2) << 16))
                                        : 0;
    }
    void SetDataU16(size_t offset, uint16_t v);
    void SetDataU32(size_t offset, uint32_t v);
};

struct OverlandPair {
    uint8_t letterA;
    uint8_t letterB;
    uint8_t duration;
    uint8_t multiplier;
};
constexpr size_t OVERLAND_PAIR_COUNT = 7;
extern const OverlandPair g_OverlandPairs[OVERLAND_PAIR_COUNT];
// The value of each site of the town data table for a settlement task.
extern const uint8_t g_SettlementSiteValue[40];

// The tick of the first day of the month `months` ahead of the world's month, `years` later.
uint32_t GetTaskDeadline(uint32_t months, uint32_t years);
// The tasks the Alderman could hand out now, in kind order (what AssignAldermanTask posts).
void PlanAldermanTasks(std::vector<AldermanTask>& out);
// The first town holding the letter, or 0xFFFF.
uint16_t FindTownByLetter(uint8_t letter);

GameCommand MakeCreateAldermanTaskCommand(const AldermanTask& task);
GameCommand MakeCloseAldermanTasksCommand();
GameCommand MakeTownFeastCommand(uint32_t merchant, uint32_t dueTick, uint32_t town, int32_t cost);

// Handlers of the commands above.
void ExecuteCreateAldermanTask(GameCommand& command);
void ExecuteCloseAldermanTasks(GameCommand& command);
// What the playing figures of a feast cost in a town of the population.
int32_t FeastCost(int32_t population);
void ExecuteTownFeast(GameCommand& command);
