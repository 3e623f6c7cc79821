#pragma once
// Towns outside the League react to their state: once a year the town logic (type 31) picks
// for each listed town an action (type 30) and a topic for the Hanseatic diet.
#include <cstdint>

class CEventQueue;
class CTown;

uint32_t HandleTownLogic(CEventQueue& queue, uint16_t slot);
uint32_t HandleTownAction(CEventQueue& queue, uint16_t slot);

// The action a town's state calls for (0 a wanted good, 1 a value held back, 4 against the
// kontors), or -1; `subject` is the good for kind 0.
int32_t ChooseTownAction(uint32_t town, uint8_t& subject);

// The town logic waits until this day of the year.
constexpr uint32_t kTownLogicFirstDay = 59;
// Parameter offsets of a town action.
constexpr uint32_t kActionLatestEnd = 8;
constexpr uint32_t kActionEarliestEnd = 12;
constexpr uint32_t kActionKind = 16;
constexpr uint32_t kActionTown = 17;
constexpr uint32_t kActionSaved = 18;
constexpr uint32_t kActionPatience = 20;
constexpr uint32_t kActionRequests = 21;
constexpr uint32_t kActionMerchant = 22;
constexpr uint32_t kActionPoints = 23;
