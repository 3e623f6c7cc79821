#pragma once
// Town politics on the event queue: the yearly Lord Mayor election of each town (type 2), the
// League's Alderman election (type 32) and the Hanseatic diet (type 33). Votes are counted one
// a tick over the day, so the screens see the count rise.
#include <cstdint>

#include "events/PlayerMessage.h"

class CEventQueue;

uint32_t HandleMayorElection(CEventQueue& queue, uint16_t slot);
uint32_t HandleAldermanElection(CEventQueue& queue, uint16_t slot);
uint32_t HandleHanseDiet(CEventQueue& queue, uint16_t slot);

// The weight of a human merchant's vote by his rank in his home town; 0 when he may not vote.
uint32_t VoteWeight(uint8_t rank);
// The fine of a diet topic 3..5, at most the treasury; 0 for other topics.
int32_t DietFine(uint32_t topic, int32_t treasury);

// The letter every merchant gets with a diet's result.
constexpr uint8_t kDietResultLetter = BRIEFSINN_HANSETAG;
