#pragma once
// The exploration map as a texture for the guild screen.
#include <cstdint>

#include "world/ExplorationMask.h"

class CMerchant;

// Grey, the fog value as alpha; 0 when the graphics library cannot give one.
uint32_t BuildExplorationImage(const ExplorationMask& mask, int16_t* kind, int32_t* centres);
// The merchant's exploration map: his own explored points, and the shared ones while he is
// resident somewhere.
uint32_t BuildExplorationMap(const CMerchant& merchant, int16_t* kind, int32_t* centres);
