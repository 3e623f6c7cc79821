#pragma once
// Handlers of the town commands: building materials, the shipyard's orders, the town guard,
// the smithy's weapon, the tavern records, the bank's loan requests, and the town events that
// the host or the debug window starts (plague, fire, town logic, frozen harbours, pepper).
#include <cstdint>

#include "commands/GameCommand.h"

constexpr uint32_t TOWN_LOAN_REQUEST_SLOTS = 6;
constexpr uint32_t TAVERN_SELLER_PAIRS = 8;
constexpr uint32_t TOWN_FLAG_HARBOUR_FROZEN = 0x4000000;
constexpr int32_t EXTRA_HEMP = 100000;
// The town logic event falls on this day of the year.
constexpr uint32_t TOWN_LOGIC_DAY = 59;
constexpr uint32_t TOWN_LOGIC_TOWNS = 8;

void ExecuteAddBuildingMaterials(GameCommand& command); // 39
void ExecuteOrderShip(GameCommand& command);            // 44
void ExecuteCancelShipyardJob(GameCommand& command);    // 47
void ExecuteDonateFood(GameCommand& command);           // 48
void ExecuteChurchExtension(GameCommand& command);      // 49
void ExecuteDonatePoorFund(GameCommand& command);       // 50
void ExecutePlaceWeather(GameCommand& command);         // 120
void ExecuteDisbandGuard(GameCommand& command);         // 64
void ExecuteFormGuard(GameCommand& command);            // 65
void ExecuteSmithyGood(GameCommand& command);           // 87
void ExecuteTavernSellers(GameCommand& command);        // 121
void ExecuteTavernVisitor(GameCommand& command);        // 122
void ExecuteBankLoanRequest(GameCommand& command);      // 123
void ExecuteStartPlague(GameCommand& command);          // 124
void ExecuteStartFire(GameCommand& command);            // 125
void ExecuteScheduleTownLogic(GameCommand& command);    // 126
void ExecuteFreezeHarbours(GameCommand& command);       // 127
void ExecutePepperEvent(GameCommand& command);          // 131

GameCommand MakeAddBuildingMaterialsCommand(uint8_t town, bool extraHemp, int32_t bricks, int32_t timber,
                                            int32_t ironGoods);
// A pay-anyway order skips the cash test: only the host may issue one.
// The record's pay-anyway byte (+16) is always 0: an ordered ship is paid for.
GameCommand MakeOrderShipCommand(uint8_t type, uint8_t merchant, uint32_t town);
GameCommand MakeCancelShipyardJobCommand(uint32_t merchant, uint32_t town, uint32_t ship);
// Five food amounts in display units: grain, beer, fish, meat, wine.
// 48: the five amounts (grain, beer, fish, meat, wine) in whole barrels or loads, 16 bits each.
GameCommand MakeDonateFoodCommand(uint8_t merchant, uint8_t town, uint8_t occasion,
                                  const uint16_t amounts[5]);
GameCommand MakeChurchGiftCommand(bool extension, uint32_t merchant, uint32_t town, int32_t money);
GameCommand MakePlaceWeatherCommand(uint8_t kind, uint16_t lifetime, uint16_t x, uint16_t y);
GameCommand MakeGuardUnitCommand(bool form, uint32_t unitType, uint32_t town);
GameCommand MakeSmithyGoodCommand(uint32_t town, uint32_t good);
// Up to eight (town, value) pairs; unused pairs name town 255.
GameCommand MakeTavernSellersCommand(const uint8_t towns[TAVERN_SELLER_PAIRS],
                                     const uint8_t values[TAVERN_SELLER_PAIRS]);
GameCommand MakeTavernVisitorCommand(uint32_t town, uint32_t otherTown, uint32_t value, uint16_t amount);
GameCommand MakeBankLoanRequestCommand(uint8_t town, uint8_t slot, uint8_t citizenClass, uint8_t firstName,
                                       uint8_t familyName, uint8_t weeks, uint16_t amount);
GameCommand MakeFreezeHarboursCommand(uint32_t townA, uint32_t townB, uint32_t townC, uint32_t endTick);
GameCommand MakePepperEventCommand(uint32_t tick, uint32_t value, uint8_t byte);
