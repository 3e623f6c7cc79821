#pragma once
// Small plot maps for the plot-map tests: a grid of one ground byte, cell access by (x, y), and
// the fit bits of every free cell computed from scratch.
#include "world/PlotMap.h"

#include <algorithm>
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

// The plan mirrored across the screen (u and v swapped about the grid's centre): a cell keeps its
// row and its half-cell column is reflected about the centre's. The one column the grid lacks
// on the far side is filled from its neighbour; every site is mirrored with its cell.
inline CPlotMap TransposedPlotMap(const CPlotMap& plan) {
    CPlotMap out = plan;
    auto mirrored = [&](int32_t x, int32_t y) { return plan.width - x - (y & 1); };
    for (int32_t x = 0; x < plan.width; ++x)
        for (int32_t y = 0; y < plan.height; ++y) {
            const int32_t from = std::min(mirrored(x, y), plan.width - 1);
            out.cells[static_cast<size_t>(out.CellIndex(x, y))] =
                plan.cells[static_cast<size_t>(plan.CellIndex(from, y))];
        }
    auto site = [&](PlotSite& s) {
        if (s.x >= plan.width || s.y >= plan.height) return;
        s.x = static_cast<uint8_t>(mirrored(s.x, s.y));
    };
    for (PlotSite* list : {out.wallStageStart, out.siteMarkers})
        for (int i = 0; i < 4; ++i)
            site(list[i]);
    for (PlotSite& s : out.stallSites)
        site(s);
    for (PlotSite& s : out.decorSites)
        site(s);
    for (PlotSite* s : {&out.marketSquare, &out.kontorSite, &out.otherKontorSite, &out.bathSearchStart,
                        &out.shipyardSite, &out.repairDockSite})
        site(*s);
    return out;
}

// Whether the plan's water lies beyond its up-right edge: the cell at (u, v) = (31, 0) from the
// grid's centre is water (ground code 6) and the one at (0, 31) is not.
inline bool PlanWaterLiesUpRight(const CPlotMap& plan) {
    auto water = [&](int32_t u, int32_t v) {
        const int32_t column = plan.width + u - v, row = plan.height / 2 - u - v;
        const int32_t x = (column - (row & 1)) / 2;
        if (column < 0 || !plan.IsInGrid(x, row)) return false;
        const uint8_t c = plan.cells[static_cast<size_t>(plan.CellIndex(x, row))];
        return !(c & kPlotFree) && (c & 0x3F) == 6;
    };
    return water(31, 0) && !water(0, 31);
}
