#pragma once
// The town-square plot map of a town: a grid of one-byte cells and a few site tables.
// Only what the town record needs so far: construction, reset, save and load, and the
// whole-map queries of the town's daily update.
#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;

struct PlotSite {
    uint8_t x = 255;
    uint8_t y = 255;
};

class CPlotMap {
public:
    CPlotMap();

    void Reset();
    void FreeGrid();
    uint32_t GetSaveSize() const { return static_cast<uint32_t>(cells.size()) + 100; }
    void Save(ByteWriter& out) const;
    // Reads a record of the given version; false (map unchanged) on a short or corrupt record.
    bool Load(ByteReader& in, uint32_t version);

    bool IsWallStageStartInside(uint32_t stage) const;
    // Road cells and paved road cells inside the wall.
    void CountRoads(uint16_t& roads, uint16_t& paved) const;
    bool HasGrid() const { return !cells.empty(); }
    // Whether cell (x, y) lies on the map and inside the town wall (bit 7).
    bool IsInsideWall(uint32_t x, uint32_t y) const;
    // Gives a building's footprint back to the ground. A map without a grid has nothing to give
    // back; on a grid the footprints are not known here, so the release is refused (false) and
    // the map is left as it was.
    bool ReleasePlot(uint32_t x, uint32_t y, uint32_t type, uint32_t variant);

    int32_t changed = 1;
    int32_t width = 0;
    int32_t height = 0;
    PlotSite wallStageStart[4];
    PlotSite siteMarkers[4];
    PlotSite stallSites[8];
    PlotSite decorSites[16];
    uint8_t decorVariant[16] = {};
    PlotSite marketSquare;
    PlotSite kontorSite;
    PlotSite otherKontorSite;
    PlotSite bathSearchStart;
    PlotSite shipyardSite;
    PlotSite repairDockSite;
    std::vector<uint8_t> cells; // cell (x, y) is byte x * height + y
};
