#pragma once
// Handlers of the construction commands: ordering buildings on a town's square, the town's own
// wall pieces and construction queue, demolitions, and the founding of a kontor.
#include <cstdint>

#include "commands/GameCommand.h"

// The builder byte of an order the town gives itself.
constexpr uint8_t TOWN_BUILDER = 255;

// The building type that a plot-map cell code stands for: the highest type up to 53 with that
// code; -1 when no type has it. Code 44 (the kontor) answers type 0.
int32_t BuildingTypeForCellCode(uint8_t code);

void ExecuteConstruct(GameCommand& command);               // 33 and 34
void ExecutePlaceBuildingOnFreePlot(GameCommand& command); // 35
void ExecuteStartNextConstruction(GameCommand& command);   // 36
void ExecuteSupplyConstruction(GameCommand& command);      // 37
void ExecuteDemolishBuilding(GameCommand& command);        // 38
void ExecuteBuildKontor(GameCommand& command);             // 93

GameCommand MakeConstructCommand(bool byCellCode, uint8_t merchant, uint8_t town, uint8_t x, uint8_t y,
                                 uint8_t typeOrCode, uint8_t extra);
// 35: the town plans wall stage `stage` (0..3).
GameCommand MakePlanWallStageCommand(uint32_t stage, uint32_t town);
// 36: the next planned wall piece, or the next gate with `gate`, paid with the builder's materials.
GameCommand MakeNextWallPieceCommand(uint32_t builder, uint32_t town, bool gate);
// 37: road works in the town at the merchant's cost.
GameCommand MakeRoadWorksCommand(uint32_t town, uint32_t merchant);
GameCommand MakeDemolishCommand(uint32_t town, uint32_t merchant, uint32_t x, uint32_t y);
GameCommand MakeBuildKontorCommand(uint32_t merchant, uint32_t town);
