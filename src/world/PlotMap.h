#pragma once
// The town-square plot map of a town: a grid of one-byte cells and a few site tables.
// Cell byte: bit 7 inside the wall, bit 6 a scratch mark of searches, bit 5 free ground (then
// bits 0..4 are fit bits of footprint classes 0..4), else the low six bits are a ground code.
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;

struct PlotSite {
    uint8_t x = 255;
    uint8_t y = 255;
};

// One node of a road path search: a cell index and the index of its parent node (-1: start).
struct PlotPathNode {
    int32_t cell = 0;
    int32_t parent = -1;
};

inline constexpr uint8_t kPlotInside = 0x80;
inline constexpr uint8_t kPlotMark = 0x40;
inline constexpr uint8_t kPlotFree = 0x20;
inline constexpr uint8_t kPlotCodeBuilt = 11;
inline constexpr uint8_t kPlotCodeNewRoad = 2;
inline constexpr uint8_t kHouseTurned = 224; // orientation byte of the 3 x 2 house footprint

// One piece of a traced wall path: a wall piece (kind 54) or a gate (55, 56) with its shape.
struct WallPiece {
    uint8_t x;
    uint8_t y;
    uint8_t kind;
    uint8_t variant;
};
static_assert(sizeof(WallPiece) == 4);

// The pieces of a traced wall stage in path order, with the number of gates among them.
class WallPieceList {
public:
    WallPieceList() = default;
    ~WallPieceList() = default;
    void Clear();
    // Clears and makes room for n pieces; false when that cannot be had.
    bool Allocate(uint32_t n);
    // Appends a piece; false (nothing added) when the room is used up.
    bool Add(uint8_t x, uint8_t y, uint8_t kind, uint8_t variant);
    uint32_t Capacity() const { return static_cast<uint32_t>(pieces.size()); }

    std::vector<WallPiece> pieces; // room for Capacity() pieces, the first `count` used
    uint32_t count = 0;
    uint32_t gateCount = 0;
};

class CPlotMap {
public:
    CPlotMap();

    void Reset();
    void FreeGrid();
    void Resize(int32_t newWidth, int32_t newHeight);
    // Loads the town-square plan n ("iso/towns/stadtplatzNN.tow"), falling back to plan 00; an
    // unreadable plan leaves an empty map.
    void LoadTownSquare(uint32_t n);
    uint32_t GetSaveSize() const {
        return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) + 100;
    }
    void Save(ByteWriter& out) const;
    // Reads a record of the given version; false (map unchanged) on a short or corrupt record.
    bool Load(ByteReader& in, uint32_t version);

    bool IsWallStageStartInside(uint32_t stage) const;
    bool IsFieldFree(uint32_t x, uint32_t y) const;
    // Road cells and paved road cells inside the wall.
    void CountRoads(uint16_t& roads, uint16_t& paved) const;
    uint32_t GetFreePercent() const;
    void MarkInsideWall();
    void ClearMarks();
    bool HasGrid() const { return !cells.empty(); }
    bool IsInGrid(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y) < cells.size();
    }
    int32_t CellIndex(int32_t x, int32_t y) const { return x * height + y; }
    // Whether cell (x, y) lies on the map and inside the town wall (bit 7).
    bool IsInsideWall(uint32_t x, uint32_t y) const;

    // Build-cursor masks, indexed x + y * width; empty when there is none.
    std::vector<uint8_t> BuildPlacementMask(uint32_t type, uint32_t insideOnly);
    std::vector<uint8_t> BuildHousePlotMask();
    std::vector<uint8_t> BuildKontorSiteMask();
    uint32_t CanPlace(uint32_t type, uint32_t x, uint32_t y, uint32_t insideOnly) const;

    // Placement.
    bool FindPlot(uint32_t& x, uint32_t& y, uint32_t type, uint8_t orientation, uint32_t insideOnly) const;
    bool CanPlaceType(uint32_t x, uint32_t y, uint32_t type, uint8_t orientation) const;
    bool FitsFootprint(int32_t x, int32_t y, uint32_t footprintClass) const;
    void OccupyPlot(uint32_t x, uint32_t y, bool show, uint32_t type, uint8_t orientation);
    // Gives a building's footprint back to the ground; true once done (also on a map without grid).
    bool ReleasePlot(uint32_t x, uint32_t y, uint32_t type, uint32_t variant);
    void MarkBuiltCells(uint32_t x, uint32_t y);
    void MarkFootprintBuilt(uint32_t x, uint32_t y, uint32_t footprintClass);
    void MarkWallPieceCells(uint32_t x, uint32_t y);
    uint32_t PaveRoads(bool show);
    void FindLandingCell(uint32_t& x, uint32_t& y) const;
    void FindMineSite(uint32_t& x, uint32_t& y, uint32_t& variant) const;

    // Fit-bit upkeep.
    void ClearFitBits(int32_t x, int32_t y, uint32_t footprintClass);
    void SetFitBitsAround(int32_t x, int32_t y, uint32_t footprintClass);
    void RefreshLargeFitBits(int32_t x);
    // Claims a free class-4 field beside a new class-4 building; its cell index, or -1.
    int32_t ClaimAdjacentField(int32_t x, int32_t y);
    void RestoreWallCells(const std::vector<int32_t>& freed);

    // The town wall (PlotWall.cpp).
    // Traces the wall path of expansion stage 0..3 into pieces and gates; the list stays empty
    // when the stage's start cell is absent or no wall path cell.
    void TraceWallStage(uint32_t stage, WallPieceList& list);
    // Fit bits on the outer side of a new gate of kind 55 or 56 at (x, y).
    void SetGateFitBits(uint32_t x, uint32_t y, uint32_t kind);
    // Marks (bit 6) the ground outside the current wall, flooding from the outer margin nearest
    // the market square; false when no start was found.
    bool MarkOutsideFrom();

    // Road laying.
    // Breadth-first search from the start nodes [list, listEnd) with room up to bufferEnd; the
    // index of the node that touched a road, or -1.
    int32_t FindPathToRoad(PlotPathNode* list, PlotPathNode* listEnd, PlotPathNode* bufferEnd);
    void LayRoadCell(int32_t cell);
    void ConnectCellToRoad(int32_t cell, bool show);
    void ConnectFootprintToRoad(int32_t x, int32_t y, uint32_t footprintClass, bool show);
    void LayRoadsAlongFootprint(int32_t x, int32_t y, uint32_t footprintClass, bool show);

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

private:
    void MarkFootprintInMask(std::vector<uint8_t>& mask, int32_t x, int32_t y, uint32_t footprintClass) const;
    // Runs the square-ring walk from (x, y) until the visitor returns true; false when it never did.
    template <class Visit> bool WalkRings(int32_t x, int32_t y, Visit&& visit) const;
    // Sets code on the cell, keeping its inside bit; false when the cell is off the grid.
    bool SetCode(int32_t x, int32_t y, uint8_t code);
    void SetFootprintBuilt(int32_t x, int32_t y, uint32_t footprintClass);
    void RefitAround(int32_t x, int32_t y, uint32_t footprintClass);
    void ShowRoads(bool show) const;
};

// Rows and columns of a footprint class.
struct PlotFootprint {
    int32_t rows;
    int32_t cols;
};
PlotFootprint GetPlotFootprint(uint32_t footprintClass);
// The plot search's cell test (mask, value) of a type; false for types found nowhere or at a
// fixed site.
bool GetPlotSearchTest(uint32_t type, uint8_t orientation, uint32_t insideOnly, uint32_t& mask,
                       uint32_t& value);
// Footprint class of a building type (255 for an unknown type); houses 21..30 turned by orientation 224 use
// class 1.
uint32_t GetTypeFootprintClass(uint32_t type, uint8_t orientation);
