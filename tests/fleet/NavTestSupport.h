#pragma once
// Small synthetic sea charts for the navigation tests: a grid drawn from text rows, navigation
// points, and a pair table computed like the chart tool does (shortest paths over clear sight
// lines), loaded into a CSeaNavigation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/Session.h"
#include "fleet/SeaNavigation.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

struct NavChart {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> cells; // 0 water
    std::vector<NavCell> points;

    // Rows of '.' (water) and '#' (land).
    static NavChart FromRows(const std::vector<std::string>& rows) {
        NavChart c;
        c.height = int32_t(rows.size());
        c.width = int32_t(rows[0].size());
        for (const std::string& r : rows)
            for (char ch : r)
                c.cells.push_back(ch == '#' ? 1 : 0);
        return c;
    }
    static NavChart Open(int32_t w, int32_t h) {
        NavChart c;
        c.width = w;
        c.height = h;
        c.cells.assign(size_t(w) * h, 0);
        return c;
    }
    void Land(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                cells[size_t(y) * width + x] = 1;
    }

    static void U16(std::vector<uint8_t>& o, uint32_t v) {
        o.push_back(uint8_t(v));
        o.push_back(uint8_t(v >> 8));
    }
    std::vector<uint8_t> GridFile() const {
        std::vector<uint8_t> o(4 + cells.size());
        o[0] = uint8_t(width);
        o[1] = uint8_t(width >> 8);
        o[2] = uint8_t(height);
        o[3] = uint8_t(height >> 8);
        std::copy(cells.begin(), cells.end(), o.begin() + 4);
        return o;
    }
    std::vector<uint8_t> PointFile() const {
        std::vector<uint8_t> o;
        U16(o, uint32_t(points.size()));
        U16(o, 0);
        for (const NavCell& p : points) {
            U16(o, uint16_t(p.x));
            U16(o, uint16_t(p.y));
        }
        return o;
    }
    // Shortest paths over clear sight lines, next hops kept consistent.
    std::vector<uint8_t> PairFile() const {
        const size_t n = points.size();
        const int32_t inf = 0x3FFFFFFF;
        std::vector<int32_t> d(n * n, inf);
        std::vector<int16_t> next(n * n);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) {
                next[i * n + j] = int16_t(j);
                if (i == j)
                    d[i * n + j] = 0;
                else if (IsSeaLineClear(cells.data(), width, height, points[i], points[j])) {
                    const double dx = points[i].x - points[j].x, dy = points[i].y - points[j].y;
                    d[i * n + j] = int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
                }
            }
        for (size_t k = 0; k < n; ++k)
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < n; ++j)
                    if (d[i * n + k] < inf && d[k * n + j] < inf &&
                        d[i * n + k] + d[k * n + j] < d[i * n + j]) {
                        d[i * n + j] = d[i * n + k] + d[k * n + j];
                        next[i * n + j] = next[i * n + k];
                    }
        std::vector<uint8_t> o;
        for (size_t k = 0; k < n * n; ++k) {
            const uint32_t v = uint32_t(d[k]);
            for (int b = 0; b < 4; ++b)
                o.push_back(uint8_t(v >> (8 * b)));
            U16(o, uint16_t(next[k]));
        }
        return o;
    }
    bool LoadInto(CSeaNavigation& nav) const {
        return nav.LoadFromBytes(GridFile(), PointFile(), PairFile());
    }
};

// Map point of the centre of a cell.
inline RoutePoint CellPoint(int32_t x, int32_t y) {
    return {int16_t(CellToMap(x)), int16_t(CellToMap(y))};
}

// A world of `count` towns whose letters are their indices, with anchors at the given cells
// and harbour boxes centred on them.
inline void SetTowns(const std::vector<NavCell>& anchors) {
    g_Session.Reset();
    g_World.Reset(0);
    ResetTownMapInfoTable();
    g_World.townCount = uint32_t(anchors.size());
    for (size_t t = 0; t < anchors.size(); ++t) {
        g_World.townLetters[t] = uint8_t(t);
        TownMapInfo& info = townMapInfoTable[t];
        const RoutePoint a = CellPoint(anchors[t].x, anchors[t].y);
        info.approachX = a.x;
        info.approachY = a.y;
        info.symbolX = a.x - 11;
        info.symbolY = a.y - 11;
    }
    // Unused slots far away, so their boxes hold nothing.
    for (size_t t = anchors.size(); t < TOWN_SLOTS; ++t) {
        townMapInfoTable[t].symbolX = -1000;
        townMapInfoTable[t].symbolY = -1000;
        townMapInfoTable[t].approachX = -1000;
        townMapInfoTable[t].approachY = -1000;
    }
}

inline void ResetNavWorld() {
    g_Session.Reset();
    g_World.Reset(0);
    ResetTownMapInfoTable();
    ResetSeaNavigation();
}
