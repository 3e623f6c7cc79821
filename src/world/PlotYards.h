#pragma once
// How a town's shipyard and repair dock stand on its square: plain, 6 up-right x 4 up-left cells
// facing north-west onto water beyond the plan's up-left edge, or turned, 4 up-right x 6 up-left
// facing north-east onto water beyond its up-right edge. The plot map's water cells say which;
// GetTypeFootprintClass gives a turned yard footprint class 10 (6 rows x 4 columns).
#include <cstdint>

#include "world/PlotMap.h"

inline constexpr uint8_t kYardPlain = 32;            // the orientation byte of a plain yard
inline constexpr uint8_t kYardTurned = kHouseTurned; // and of a turned one

// kYardTurned when the water along the middle of the plan's up-right edge outweighs that along
// its up-left edge, else kYardPlain (also for a map without grid or water).
uint8_t YardOrientation(const CPlotMap& map);
