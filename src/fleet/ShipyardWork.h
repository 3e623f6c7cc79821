#pragma once
// The shipyard's day-by-day work on the hulls in a town's three yard chains: the ships under
// construction, the ships under repair or extension, and the convoys parked for repair.
// The operations are CFleetManager members (ShipyardWork.cpp); the town's day calls
// BuildProgress and RepairProgress with W x 100 condition points (W = repair dock workers).
#include "fleet/FleetManager.h"
#include "world/Shipyard.h"

// Morale of a crew whose ship lies in the yard rises by this much a day, up to the top.
constexpr int16_t YARD_MORALE_STEP = 256;
constexpr int16_t YARD_MORALE_TOP = 1792;
