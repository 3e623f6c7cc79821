#pragma once
// Handlers of the political commands: guild membership, moving home, bribes, candidacy, the
// Lord Mayor's treasury, council business and votes, the Hanseatic diet, Alderman tasks,
// accusations and the purchase of news about a region's towns.
#include <cstdint>

#include "commands/GameCommand.h"

class CEventQueue;

// The setting the debug window sends with command 70 to install a Lord Mayor whatever his
// career stage. Only the host's debug window may post it.
constexpr uint32_t MAYOR_OVERRIDE_VALUE = 0x4D61796Fu;

// ---- Searches of the event queue the political commands rely on ----
// The voter bit of a human merchant: 1 shifted by the number of human merchants before him;
// 0 for a computer merchant, an unknown index or an ordinal beyond the eight bits.
uint8_t GetHumanVoterBit(uint32_t merchant);
// The slot of the first Alderman election or diet due today, or 0xFFFF; the walk stops at the
// first event due after today.
uint16_t FindTodaysVote(const CEventQueue& queue);
// The town's council meeting due by the end of today (0xFFFF none) and whether the merchant
// may still vote in it (a human whose voter bit is still set).
uint16_t FindCouncilMeetingToday(const CEventQueue& queue, uint32_t town, uint32_t merchant, bool& mayVote);
// Moves a proposed tick to a day start on which the town holds no Alderman election, diet or
// council meeting.
uint32_t FindFreeMeetingDay(const CEventQueue& queue, uint32_t tick, uint32_t town);
// The slot of the merchant's open Alderman task, or 0xFFFF.
uint16_t FindAldermanTaskOfMerchant(const CEventQueue& queue, uint32_t merchant);

// ---- Handlers ----
void ExecuteJoinGuild(GameCommand& command);          // 55
void ExecuteBathHouseVisit(GameCommand& command);     // 57
void ExecuteAldermanDelivery(GameCommand& command);   // 59
void ExecuteMoveHomeTown(GameCommand& command);       // 62
void ExecuteCastVote(GameCommand& command);           // 63
void ExecuteAcceptBribe(GameCommand& command);        // 66
void ExecuteRefuseBribe(GameCommand& command);        // 67
void ExecuteShipToTownService(GameCommand& command);  // 68
void ExecuteElectionCandidate(GameCommand& command);  // 69
void ExecuteInstallMayor(GameCommand& command);       // 70
void ExecuteTownTreasury(GameCommand& command);       // 71
void ExecuteCouncilMatter(GameCommand& command);      // 72
void ExecuteCouncilVote(GameCommand& command);        // 73
void ExecuteCallDiet(GameCommand& command);           // 74
void ExecuteTakeAldermanTask(GameCommand& command);   // 75
void ExecuteBuyRegionKnowledge(GameCommand& command); // 76
void ExecuteAccusationValues(GameCommand& command);   // 128
void ExecuteAccuse(GameCommand& command);             // 129
void ExecuteDietReason(GameCommand& command);         // 132

// ---- Builders ----
GameCommand MakeBathHouseVisitCommand(uint32_t merchant, uint32_t tick);
GameCommand MakeAldermanDeliveryCommand(uint16_t taskSlot, uint16_t units, uint8_t town, uint8_t merchant,
                                        uint8_t material);
GameCommand MakeMoveHomeTownCommand(uint32_t merchant, uint32_t town, int32_t cost);
GameCommand MakeCastVoteCommand(uint32_t merchant, uint32_t choice);
GameCommand MakeAcceptBribeCommand(uint32_t seat, uint32_t merchant, int32_t bribe, uint32_t town);
GameCommand MakeRefuseBribeCommand(uint32_t seat, uint32_t merchant, uint32_t town);
GameCommand MakeShipToTownServiceCommand(uint32_t town, uint32_t ship, uint32_t serviceValue);

// What a town asks of a ship guarding its harbour, from the average strength of the armed
// ships afloat and the town's population.
struct OutriggerTerms {
    int32_t required = 20;  // strength asked for
    int32_t threshold = 67; // the weakest ship the town takes
    uint16_t weeklyPay = 0;
};
OutriggerTerms ComputeOutriggerTerms(int32_t averageStrength, int32_t population);
// The average weapon strength of every merchant's armed ships.
int32_t AverageArmedStrength();
GameCommand MakeElectionCandidateCommand(uint32_t merchant, uint32_t option);
GameCommand MakeInstallMayorCommand(uint32_t merchant, uint32_t town, uint32_t overrideValue = 0);
GameCommand MakeTownTreasuryCommand(uint32_t merchant, uint32_t town, bool payIn, int32_t amount);
GameCommand MakeCouncilMatterCommand(uint32_t tick, uint32_t value, uint8_t town, uint8_t kind, uint8_t b14,
                                     uint8_t b15, uint8_t b16);
GameCommand MakeCouncilVoteCommand(uint32_t merchant, uint32_t town, uint32_t vote);
GameCommand MakeCallDietCommand(uint32_t tick, uint32_t reasonSlot, uint32_t topic);
GameCommand MakeTakeAldermanTaskCommand(uint32_t merchant, uint32_t taskSlot);
GameCommand MakeBuyRegionKnowledgeCommand(uint32_t merchant, uint32_t tavernTown, int32_t price,
                                          uint32_t town);
GameCommand MakeAccusationValuesCommand(uint32_t slot, uint16_t a, uint16_t b);
GameCommand MakeAccuseCommand(uint32_t accused, uint8_t offence, uint32_t delay, uint8_t town);
GameCommand MakeDietReasonCommand(uint32_t tick, const uint8_t bytes8to11[4], const uint8_t bytes12to17[6]);
