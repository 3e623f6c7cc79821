#pragma once
// Captains and pirates in the taverns: the update that keeps enough of both in the world
// (type 8), a captain's farewell (39), his poaching by another merchant (40) and his stay in a
// tavern once freed (41).
#include <cstdint>

class CEventQueue;

uint32_t HandleCaptainUpdate(CEventQueue& queue, uint16_t slot);
uint32_t HandleCaptainFarewell(CEventQueue& queue, uint16_t slot);
uint32_t HandleCaptainPoaching(CEventQueue& queue, uint16_t slot);
uint32_t HandleCaptainFreed(CEventQueue& queue, uint16_t slot);

// A captain's demand for changing employer: by his skills and the ship's level.
int32_t CaptainDemand(uint32_t skillSum, uint32_t shipLevel);
