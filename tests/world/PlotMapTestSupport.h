#pragma once
// Small plot maps for the plot-map tests: a grid of one ground byte, cell access by (x, y), and
// the fit bits of every free cell computed from scratch.
#include "world/PlotMap.h"

#include <cstdint>

inline CPlotMap MakePlotMap(int32_t width, int32_t height, uint8_t ground) {
    CPlotMap map;
    map.width = width;
    map.height = height;
    map.cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), ground);
    return map;
}

inline uint8_t& PlotCellAt(CPlotMap& map, int32_t x, int32_t y) {
    return map.cells[static_cast<size_t>(x) * static_cast<size_t>(map.height) + static_cast<size_t>(y)];
}

inline void ComputeAllFitBits(CPlotMap& map) {
    for (int32_t x = 0; x < map.width; ++x)
        for (int32_t y = 0; y < map.height; ++y) {
            uint8_t& c = PlotCellAt(map, x, y);
            if (!(c & kPlotFree)) continue;
            c &= 0xE0;
            for (uint32_t k = 0; k <= 4; ++k)
                if (map.FitsFootprint(x, y, k)) c |= static_cast<uint8_t>(1u << k);
        }
}
