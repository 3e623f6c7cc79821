#pragma once
// The periodic control step (type 3): every ten days the world's chance happenings are decided
// on the host and sent as commands; letter expiry and the captains' ageing run everywhere.
#include <cstdint>

class CEventQueue;

uint32_t HandleControlStep(CEventQueue& queue, uint16_t slot);
// The host's share-out of the tavern roles among the towns (command 121); the host only.
void RunTownRoleStep();

// Parameter offsets of the control event.
constexpr uint32_t kControlPhase = 8;
constexpr uint32_t kControlAccusationCursor = 12;
constexpr uint32_t kControlCaptainCounter = 16;
// Captains older than this (50 years) take their leave.
constexpr uint32_t kCaptainRetirementAge = 4672000;

// Amounts of one burglary in trade units, each within a byte and the kontor's stock: `k` is the
// draw 4..26, `total` the kontor's stock of goods 0..19.
uint8_t BurglaryUnits(uint32_t k, int64_t total, int32_t stock, bool loadGood);
