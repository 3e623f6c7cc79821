#include "world/PlotMap.h"

#include "commands/ByteStream.h"

namespace {
// Largest grid a save may hold; town squares are far smaller.
constexpr uint32_t kMaxPlotCells = 1u << 20;

void PutSites(ByteWriter& out, const PlotSite* sites, int n) {
    for (int i = 0; i < n; ++i) {
        out.Put(sites[i].x);
        out.Put(sites[i].y);
    }
}

void GetSites(ByteReader& in, PlotSite* sites, int n) {
    for (int i = 0; i < n; ++i) {
        in.Get(sites[i].x);
        in.Get(sites[i].y);
    }
}
} // namespace

CPlotMap::CPlotMap() = default;

void CPlotMap::Reset() {
    changed = 1;
    for (PlotSite& s : wallStageStart)
        s = PlotSite{};
    for (PlotSite& s : siteMarkers)
        s = PlotSite{};
    for (PlotSite& s : stallSites)
        s = PlotSite{};
    for (PlotSite& s : decorSites)
        s = PlotSite{};
    marketSquare = kontorSite = otherKontorSite = bathSearchStart = shipyardSite = repairDockSite =
        PlotSite{};
    FreeGrid();
}

void CPlotMap::FreeGrid() {
    std::vector<uint8_t>().swap(cells);
}

void CPlotMap::Save(ByteWriter& out) const {
    out.Put(static_cast<uint32_t>(width));
    out.Put(static_cast<uint32_t>(height));
    PutSites(out, wallStageStart, 4);
    PutSites(out, siteMarkers, 4);
    PutSites(out, stallSites, 8);
    PutSites(out, decorSites, 16);
    out.PutBytes(decorVariant, 16);
    PutSites(out, &marketSquare, 1);
    PutSites(out, &kontorSite, 1);
    PutSites(out, &otherKontorSite, 1);
    PutSites(out, &bathSearchStart, 1);
    PutSites(out, &shipyardSite, 1);
    PutSites(out, &repairDockSite, 1);
    // The grid must match the stated size; a map without grid writes no cells.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (n == cells.size())
        out.PutBytes(cells.data(), cells.size());
    else
        out.PutZeros(n);
}

bool CPlotMap::Load(ByteReader& in, uint32_t version) {
    CPlotMap tmp;
    tmp.changed = 1;
    const uint32_t w = in.Read<uint32_t>();
    const uint32_t h = in.Read<uint32_t>();
    GetSites(in, tmp.wallStageStart, 4);
    GetSites(in, tmp.siteMarkers, 4);
    GetSites(in, tmp.stallSites, 8);
    if (version < 105) {
        // The older site block: its first pair is the shipyard, which also served the repair dock.
        GetSites(in, &tmp.shipyardSite, 1);
        tmp.repairDockSite = tmp.shipyardSite;
        in.Skip(10);
    }
    if (version >= 125) {
        GetSites(in, tmp.decorSites, 16);
        in.GetBytes(tmp.decorVariant, 16);
    } else {
        GetSites(in, tmp.decorSites, 8);
        if (version == 124) in.GetBytes(tmp.decorVariant, 8);
    }
    GetSites(in, &tmp.marketSquare, 1);
    GetSites(in, &tmp.kontorSite, 1);
    GetSites(in, &tmp.otherKontorSite, 1);
    GetSites(in, &tmp.bathSearchStart, 1);
    if (version > 104) {
        GetSites(in, &tmp.shipyardSite, 1);
        GetSites(in, &tmp.repairDockSite, 1);
    }
    if (!in.Ok()) return false;
    // A stored size is bounded before anything is allocated for it.
    if (w > 0xFFFF || h > 0xFFFF) return false;
    const uint64_t n = static_cast<uint64_t>(w) * h;
    if (n > kMaxPlotCells || n > in.Remaining()) return false;
    tmp.width = static_cast<int32_t>(w);
    tmp.height = static_cast<int32_t>(h);
    if (n > 0) {
        tmp.cells.resize(static_cast<size_t>(n));
        in.GetBytes(tmp.cells.data(), tmp.cells.size());
    }
    if (!in.Ok()) return false;
    *this = std::move(tmp);
    return true;
}

bool CPlotMap::IsWallStageStartInside(uint32_t stage) const {
    if (stage > 3) return false;
    return wallStageStart[stage].x < width && wallStageStart[stage].y < height;
}

void CPlotMap::CountRoads(uint16_t& roads, uint16_t& paved) const {
    uint32_t r = 0, p = 0;
    for (uint8_t c : cells) {
        if (!(c & 0x80)) continue;
        if (c < 132) ++r;
        if (c == 128 || c == 129) ++p;
    }
    roads = static_cast<uint16_t>(r);
    paved = static_cast<uint16_t>(p);
}

bool CPlotMap::IsInsideWall(uint32_t x, uint32_t y) const {
    if (x >= static_cast<uint32_t>(width) || y >= static_cast<uint32_t>(height)) return false;
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(height) + y;
    return i < cells.size() && (cells[i] & 0x80) != 0;
}

bool CPlotMap::ReleasePlot(uint32_t, uint32_t, uint32_t, uint32_t) {
    return !HasGrid();
}
