// Builds the game's sea chart and its navigation data from data/chart/chart.txt.
//
// How the chart is made: chart.txt holds coastline polygons of the North Sea and the Baltic
// (and the lands around them) as longitude/latitude points typed from general geographic
// knowledge, a few water lines (rivers, fjords, sounds) with a width in cells, the
// piecewise-linear projection of longitude to grid column and latitude to grid row, and the
// 40 town slots with the water point where ships lie. The projection is bent so that the
// fixed wall segments of the navigation fall on land: a cell is land when its centre lies
// inside a land polygon; the water lines are then carved out, each town gets a harbour basin
// of water under its harbour box, and finally every wall cell is painted as land (spits and
// banks the coarse grid cannot show). Water not connected to a town becomes land.
//
// Navigation points: water cells on a lattice with some sea room around them, plus every
// town's anchor cell; where the points do not see each other along the water, points are
// added along a cell path that joins them. The pair table holds the shortest paths (Floyd-
// Warshall over straight, wall-free sight lines between points; lengths in cells).
//
// Output (committed under data/, the build does not run this tool):
//   navigation/seegrid.dat, navigation/navpoints.dat, navigation/navpairs.dat,
//   maps/seekarte.png (2400 x 1800 map pixels), scripts/StadtDaten.ini, scripts/scrollmaps.ini
// Usage: makechart DATA_FOLDER
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fleet/SeaNavigation.h"
#include "world/TownMapInfo.h"

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 472;
constexpr int kPictureWidth = 2400;
constexpr int kPictureHeight = 1800;
constexpr int kLattice = 22;
constexpr int32_t kUnreachable = 0x3FFFFFFF;
constexpr int HARBOUR_HALF = 11;

struct Pt {
    double x, y;
};
struct Water {
    double width;
    std::vector<Pt> points;
};
struct Town {
    int slot;
    std::string name;
    double lon, lat;
    int region, seaSide, onRiver, overland;
};

std::vector<std::pair<double, double>> g_lonMap, g_latMap;

double Interp(const std::vector<std::pair<double, double>>& table, double v) {
    if (v <= table.front().first) {
        const auto& a = table[0];
        const auto& b = table[1];
        return a.second + (v - a.first) * (b.second - a.second) / (b.first - a.first);
    }
    for (size_t i = 1; i < table.size(); ++i) {
        if (v <= table[i].first || i + 1 == table.size()) {
            const auto& a = table[i - 1];
            const auto& b = table[i];
            return a.second + (v - a.first) * (b.second - a.second) / (b.first - a.first);
        }
    }
    return table.back().second;
}
// Longitude/latitude to grid coordinates (cells, fractional).
Pt Project(double lon, double lat) {
    return {Interp(g_lonMap, lon), Interp(g_latMap, -lat)};
}

bool Inside(const std::vector<Pt>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y)) {
            const double cx = poly[j].x + (y - poly[j].y) * (poly[i].x - poly[j].x) / (poly[i].y - poly[j].y);
            if (x < cx) in = !in;
        }
    }
    return in;
}

double SegmentDistance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutI32(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(u >> (8 * i)));
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: makechart DATA_FOLDER [DEBUG_PNG]\n");
        return 2;
    }
    const std::string data = argv[1];
    std::ifstream in(data + "/chart/chart.txt");
    if (!in) {
        std::fprintf(stderr, "makechart: cannot read %s/chart/chart.txt\n", data.c_str());
        return 1;
    }

    std::vector<std::vector<Pt>> lands; // in lon/lat until projected
    std::vector<Water> waters;
    std::vector<Town> towns;
    std::string line;
    std::vector<Pt>* current = nullptr;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream s(line);
        std::string word;
        if (!(s >> word)) continue;
        if (word == "lon" || word == "lat") {
            double v, c;
            s >> v >> c;
            (word == "lon" ? g_lonMap : g_latMap).push_back({word == "lon" ? v : -v, c});
        } else if (word == "land") {
            lands.emplace_back();
            current = &lands.back();
        } else if (word == "water") {
            double w;
            s >> w;
            waters.push_back({w, {}});
            current = &waters.back().points;
        } else if (word == "end") {
            current = nullptr;
        } else if (word == "town") {
            Town t;
            s >> t.slot >> t.name >> t.lon >> t.lat >> t.region >> t.seaSide >> t.onRiver >> t.overland;
            towns.push_back(t);
        } else if (current) {
            double lon = std::stod(word), lat;
            s >> lat;
            current->push_back({lon, lat});
        }
    }
    std::sort(g_latMap.begin(), g_latMap.end());
    std::sort(g_lonMap.begin(), g_lonMap.end());
    if (g_lonMap.size() < 2 || g_latMap.size() < 2 || towns.empty()) {
        std::fprintf(stderr, "makechart: chart.txt needs its projection and towns\n");
        return 1;
    }
    for (auto& poly : lands)
        for (Pt& p : poly)
            p = Project(p.x, p.y);
    for (auto& w : waters)
        for (Pt& p : w.points)
            p = Project(p.x, p.y);

    // Land and water.
    std::vector<uint8_t> grid(size_t(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (const auto& poly : lands)
                if (Inside(poly, x + 0.5, y + 0.5)) {
                    grid[size_t(y) * kWidth + x] = 1;
                    break;
                }
    for (const Water& w : waters)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (size_t k = 1; k < w.points.size(); ++k)
                    if (SegmentDistance({x + 0.5, y + 0.5}, w.points[k - 1], w.points[k]) <= w.width / 2) {
                        grid[size_t(y) * kWidth + x] = 0;
                        break;
                    }

    // Towns: anchors and harbour basins.
    struct Placed {
        int ax, ay; // anchor, map units
        int sx, sy; // harbour box corner
        int cx, cy; // anchor cell
    };
    std::vector<Placed> placed(towns.size());
    for (size_t i = 0; i < towns.size(); ++i) {
        const Pt c = Project(towns[i].lon, towns[i].lat);
        Placed& p = placed[i];
        p.cx = int(c.x);
        p.cy = int(c.y);
        p.ax = CellToMap(p.cx);
        p.ay = CellToMap(p.cy);
        p.sx = p.ax - HARBOUR_HALF;
        p.sy = p.ay - HARBOUR_HALF;
        for (int my = p.sy + 1; my < p.sy + 22; ++my)
            for (int mx = p.sx + 1; mx < p.sx + 22; ++mx) {
                const int x = MapToCell(mx), y = MapToCell(my);
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) grid[size_t(y) * kWidth + x] = 0;
            }
    }

    // Walls on land.
    int painted = 0;
    auto paint = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        uint8_t& c = grid[size_t(y) * kWidth + x];
        if (c == 0) ++painted;
        c = 1;
    };
    for (const NavWall& w : g_NavVerticalWalls)
        for (int y = w.from; y <= w.to; ++y)
            paint(w.at, y);
    for (const NavWall& w : g_NavHorizontalWalls)
        for (int x = w.from; x <= w.to; ++x)
            paint(x, w.at);
    std::printf("wall cells painted over water: %d\n", painted);

    // Water not joined to a town becomes land.
    std::vector<uint8_t> reached(grid.size(), 0);
    std::deque<int> queue;
    for (const Placed& p : placed) {
        const size_t k = size_t(p.cy) * kWidth + p.cx;
        if (grid[k] == 0 && !reached[k]) {
            reached[k] = 1;
            queue.push_back(int(k));
        }
    }
    while (!queue.empty()) {
        const int k = queue.front();
        queue.pop_front();
        const int x = k % kWidth, y = k / kWidth;
        const int nx[4] = {x + 1, x - 1, x, x};
        const int ny[4] = {y, y, y + 1, y - 1};
        for (int d = 0; d < 4; ++d) {
            if (nx[d] < 0 || ny[d] < 0 || nx[d] >= kWidth || ny[d] >= kHeight) continue;
            const size_t n = size_t(ny[d]) * kWidth + nx[d];
            if (grid[n] == 0 && !reached[n]) {
                reached[n] = 1;
                queue.push_back(int(n));
            }
        }
    }
    for (size_t k = 0; k < grid.size(); ++k)
        if (grid[k] == 0 && !reached[k]) grid[k] = 1;

    CSeaNavigation nav;
    {
        std::vector<uint8_t> g, pts, pairs;
        PutU16(g, kWidth);
        PutU16(g, kHeight);
        g.insert(g.end(), grid.begin(), grid.end());
        PutU16(pts, 0);
        PutU16(pts, 0);
        nav.LoadFromBytes(g, pts, pairs);
    }
    int failures = 0;
    for (size_t i = 0; i < towns.size(); ++i) {
        const Placed& p = placed[i];
        for (int my = p.sy + 1; my < p.sy + 22; ++my)
            for (int mx = p.sx + 1; mx < p.sx + 22; ++mx)
                if (!nav.IsWater(mx - NAV_MAP_ORIGIN, my - NAV_MAP_ORIGIN)) {
                    std::fprintf(stderr, "harbour of %s not all water at %d,%d\n", towns[i].name.c_str(), mx,
                                 my);
                    ++failures;
                    my = p.sy + 22;
                    break;
                }
    }

    // Navigation points.
    std::vector<NavCell> points;
    std::map<int, int> pointAt;
    auto addPoint = [&](int x, int y) {
        const int k = y * kWidth + x;
        if (pointAt.count(k)) return pointAt[k];
        pointAt[k] = int(points.size());
        points.push_back({int16_t(x), int16_t(y)});
        return int(points.size()) - 1;
    };
    auto roomy = [&](int x, int y, int r) {
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                if (!nav.IsWaterCell(x + i, y + j)) return false;
        return true;
    };
    for (const Placed& p : placed)
        addPoint(p.cx, p.cy);
    for (int y = kLattice / 2; y < kHeight; y += kLattice)
        for (int x = kLattice / 2; x < kWidth; x += kLattice) {
            // The lattice point itself or a roomy cell near it.
            bool done = false;
            for (int r = 0; r <= kLattice / 3 && !done; ++r)
                for (int j = -r; j <= r && !done; ++j)
                    for (int i = -r; i <= r && !done; ++i)
                        if (std::max(std::abs(i), std::abs(j)) == r && roomy(x + i, y + j, 3)) {
                            addPoint(x + i, y + j);
                            done = true;
                        }
        }

    auto sees = [&](int a, int b) { return nav.IsLineClear(points[size_t(a)], points[size_t(b)]); };
    // Join the points into one sight graph, adding points along cell paths where needed.
    for (int round = 0; round < 200; ++round) {
        const int n = int(points.size());
        std::vector<int> comp(size_t(n), -1);
        int comps = 0;
        for (int s = 0; s < n; ++s) {
            if (comp[size_t(s)] >= 0) continue;
            std::vector<int> stack{s};
            comp[size_t(s)] = comps;
            while (!stack.empty()) {
                const int a = stack.back();
                stack.pop_back();
                for (int b = 0; b < n; ++b)
                    if (comp[size_t(b)] < 0 && sees(a, b)) {
                        comp[size_t(b)] = comps;
                        stack.push_back(b);
                    }
            }
            ++comps;
        }
        if (comps == 1) break;
        // Walk from a point outside component 0 to the nearest cell of component 0.
        int start = 0;
        while (comp[size_t(start)] == 0)
            ++start;
        // A path that keeps a cell of water on every side where it can, so that routes along
        // it do not graze the coast; through narrow water any water will do.
        std::vector<int> from;
        int goal = -1;
        const int s0 = points[size_t(start)].y * kWidth + points[size_t(start)].x;
        for (int room = 1; room >= 0 && goal < 0; --room) {
            from.assign(grid.size(), -2);
            std::deque<int> q;
            from[size_t(s0)] = -1;
            q.push_back(s0);
            while (!q.empty() && goal < 0) {
                const int k = q.front();
                q.pop_front();
                const int x = k % kWidth, y = k / kWidth;
                for (int j = -1; j <= 1 && goal < 0; ++j)
                    for (int i = -1; i <= 1 && goal < 0; ++i) {
                        const int nx = x + i, ny = y + j;
                        if (!nav.IsWaterCell(nx, ny)) continue;
                        const int nk = ny * kWidth + nx;
                        if (from[size_t(nk)] != -2) continue;
                        if (!nav.IsLineClear({int16_t(x), int16_t(y)}, {int16_t(nx), int16_t(ny)})) continue;
                        auto it = pointAt.find(nk);
                        const bool target = it != pointAt.end() && comp[size_t(it->second)] == 0;
                        if (room && !target && !roomy(nx, ny, room)) continue;
                        from[size_t(nk)] = k;
                        if (target) goal = nk;
                        q.push_back(nk);
                    }
            }
        }
        if (goal < 0) {
            std::fprintf(stderr, "navigation point %d (%d,%d) cannot be joined\n", start,
                         points[size_t(start)].x, points[size_t(start)].y);
            return 1;
        }
        std::vector<int> path;
        for (int k = goal; k != -1; k = from[size_t(k)])
            path.push_back(k);
        std::reverse(path.begin(), path.end());
        NavCell last = points[size_t(start)];
        for (size_t k = 1; k < path.size(); ++k) {
            const NavCell c{int16_t(path[k] % kWidth), int16_t(path[k] / kWidth)};
            if (!nav.IsLineClear(last, c)) {
                const NavCell prev{int16_t(path[k - 1] % kWidth), int16_t(path[k - 1] / kWidth)};
                addPoint(prev.x, prev.y);
                last = prev;
            }
        }
    }

    // Shortest paths.
    const int n = int(points.size());
    std::vector<int32_t> dist(size_t(n) * n, kUnreachable);
    std::vector<int16_t> next(size_t(n) * n, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            next[size_t(i) * n + j] = int16_t(j);
            if (i == j) {
                dist[size_t(i) * n + j] = 0;
            } else if (sees(i, j)) {
                const double dx = points[size_t(i)].x - points[size_t(j)].x,
                             dy = points[size_t(i)].y - points[size_t(j)].y;
                dist[size_t(i) * n + j] = int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
            }
        }
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) {
            const int32_t ik = dist[size_t(i) * n + k];
            if (ik >= kUnreachable) continue;
            for (int j = 0; j < n; ++j) {
                const int32_t kj = dist[size_t(k) * n + j];
                if (kj >= kUnreachable) continue;
                if (ik + kj < dist[size_t(i) * n + j]) {
                    dist[size_t(i) * n + j] = ik + kj;
                    next[size_t(i) * n + j] = next[size_t(i) * n + k];
                }
            }
        }
    std::printf("navigation points: %d\n", n);

    std::vector<uint8_t> gridFile, pointFile, pairFile;
    PutU16(gridFile, kWidth);
    PutU16(gridFile, kHeight);
    gridFile.insert(gridFile.end(), grid.begin(), grid.end());
    PutU16(pointFile, uint32_t(n));
    PutU16(pointFile, 0);
    for (const NavCell& p : points) {
        PutU16(pointFile, uint16_t(p.x));
        PutU16(pointFile, uint16_t(p.y));
    }
    for (size_t k = 0; k < dist.size(); ++k) {
        PutI32(pairFile, dist[k]);
        PutU16(pairFile, uint16_t(next[k]));
    }
    bool ok = WriteFile(data + "/navigation/seegrid.dat", gridFile) &&
              WriteFile(data + "/navigation/navpoints.dat", pointFile) &&
              WriteFile(data + "/navigation/navpairs.dat", pairFile);

    // The chart picture: sea, land and a darker coast line, cell by cell.
    std::vector<uint8_t> rgb(size_t(kPictureWidth) * kPictureHeight * 3);
    auto cellAt = [&](int px, int py) {
        const int x = std::clamp(MapToCell(px), 0, kWidth - 1), y = std::clamp(MapToCell(py), 0, kHeight - 1);
        return grid[size_t(y) * kWidth + x];
    };
    for (int py = 0; py < kPictureHeight; ++py)
        for (int px = 0; px < kPictureWidth; ++px) {
            uint8_t* o = &rgb[(size_t(py) * kPictureWidth + px) * 3];
            const bool land = cellAt(px, py) != 0;
            bool coast = false;
            if (land)
                for (int d = -2; d <= 2 && !coast; d += 4)
                    coast = !cellAt(px + d, py) || !cellAt(px, py + d);
            const double shade = 0.92 + 0.08 * std::sin(px * 0.013) * std::cos(py * 0.011);
            if (coast) {
                o[0] = 96, o[1] = 84, o[2] = 58;
            } else if (land) {
                o[0] = uint8_t(196 * shade), o[1] = uint8_t(182 * shade), o[2] = uint8_t(132 * shade);
            } else {
                o[0] = uint8_t(70 * shade), o[1] = uint8_t(112 * shade), o[2] = uint8_t(150 * shade);
            }
        }
    ok = ok && stbi_write_png((data + "/maps/seekarte.png").c_str(), kPictureWidth, kPictureHeight, 3,
                              rgb.data(), kPictureWidth * 3) != 0;

    // With a second argument: the grid at twice its size with walls, points and anchors, to
    // check the chart by eye.
    if (argc == 3) {
        // MAKECHART_CROP="x0 y0 x1 y1" shows only that part of the grid, larger.
        int x0 = 0, y0 = 0, x1 = kWidth, y1 = kHeight;
        if (const char* crop = std::getenv("MAKECHART_CROP"))
            std::sscanf(crop, "%d %d %d %d", &x0, &y0, &x1, &y1);
        const int s = std::max(2, 1280 / std::max(1, x1 - x0));
        const int cw = x1 - x0, ch = y1 - y0;
        std::vector<uint8_t> dbg(size_t(cw * s) * ch * s * 3);
        auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
            x -= x0;
            y -= y0;
            if (x < 0 || y < 0 || x >= cw || y >= ch) return;
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i) {
                    uint8_t* o = &dbg[(size_t(y * s + j) * cw * s + size_t(x * s + i)) * 3];
                    o[0] = r, o[1] = g, o[2] = b;
                }
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (grid[size_t(y) * kWidth + x])
                    put(x, y, 190, 180, 130);
                else
                    put(x, y, 80, 120, 160);
        for (const NavWall& w : g_NavVerticalWalls)
            for (int y = w.from; y <= w.to; ++y)
                put(w.at, y, 200, 40, 40);
        for (const NavWall& w : g_NavHorizontalWalls)
            for (int x = w.from; x <= w.to; ++x)
                put(x, w.at, 200, 40, 40);
        for (const NavCell& p : points)
            put(p.x, p.y, 255, 255, 0);
        for (const Placed& p : placed) {
            for (int d = -2; d <= 2; ++d) {
                put(std::clamp(p.cx + d, 0, kWidth - 1), p.cy, 0, 0, 0);
                put(p.cx, std::clamp(p.cy + d, 0, kHeight - 1), 0, 0, 0);
            }
        }
        stbi_write_png(argv[2], cw * s, ch * s, 3, dbg.data(), cw * s * 3);
    }

    // Town names on the chart: beside the town button, to its right where nothing stands in the
    // way, else to its left (right-aligned), else a little raised, so that neighbouring towns'
    // names and buttons keep clear of each other. The width is a generous guess at the chart
    // font's letters.
    struct Label {
        int x, y;
        char align;
        int left, top, right, bottom;
    };
    std::vector<Label> labels(towns.size());
    {
        auto overlaps = [](int l, int t, int r, int b, int l2, int t2, int r2, int b2) {
            return l < r2 && l2 < r && t < b2 && t2 < b;
        };
        auto blocked = [&](size_t i, int l, int t, int r, int b) {
            if (l < 0 || r > 2400) return true;
            for (size_t j = 0; j < towns.size(); ++j) {
                if (j == i) continue;
                if (overlaps(l, t, r, b, placed[j].sx, placed[j].sy, placed[j].sx + 22, placed[j].sy + 22))
                    return true;
                if (j < i &&
                    overlaps(l, t, r, b, labels[j].left, labels[j].top, labels[j].right, labels[j].bottom))
                    return true;
            }
            return false;
        };
        for (size_t i = 0; i < towns.size(); ++i) {
            const Placed& p = placed[i];
            const int w = 13 * int(towns[i].name.size()) + 4;
            // Level with the button first, then a little raised (below it lies the harbour icon).
            std::vector<Label> places;
            for (const int top : {p.sy + 2, p.sy - 12}) {
                places.push_back({p.sx + 26, top, 'L', p.sx + 26, top, p.sx + 26 + w, top + 22});
                places.push_back({p.sx - 4, top, 'R', p.sx - 4 - w, top, p.sx - 4, top + 22});
            }
            labels[i] = places[p.sx > 2000 ? 1 : 0];
            for (const Label& l : places)
                if (!blocked(i, l.left, l.top, l.right, l.bottom)) {
                    labels[i] = l;
                    break;
                }
        }
    }

    // Town data.
    std::ofstream ini(data + "/scripts/StadtDaten.ini", std::ios::binary);
    ini << "; Map data of the 40 town slots, written by tools/makechart from data/chart/chart.txt.\r\n";
    for (size_t i = 0; i < towns.size(); ++i) {
        const Town& t = towns[i];
        const Placed& p = placed[i];
        ini << "\r\n[Stadt" << t.slot << "]\r\n; " << t.name << "\r\n";
        ini << "StadtSymbolXPos=" << p.sx << "\r\nStadtSymbolYPos=" << p.sy << "\r\n";
        ini << "NamenXPos=" << labels[i].x << "\r\nNamenYPos=" << labels[i].y << "\r\n";
        // The chart's icons around the town button: the two event icons and the harbour's
        // foreign ships above it, the own ships' harbour icon below it.
        ini << "EreignisSymbolXPos=" << p.sx << "\r\nEreignisSymbolYPos=" << p.sy - 46 << "\r\n";
        ini << "SchiffAufLandXPos=" << p.sx - 14 << "\r\nSchiffAufLandYPos=" << p.sy + 26 << "\r\n";
        ini << "AnfahrtXPos=" << p.ax << "\r\nAnfahrtYPos=" << p.ay << "\r\n";
        // The town's own title: one of the town pieces of musik\Streams (tools/makesounds).
        ini << "NameDerStadtMusik=musik\\Streams\\stadt" << (t.slot % 4 + 1) << ".wav\r\n";
        ini << "SituationDerStadtAmFluss=" << (t.onRiver ? 1 : 0) << "\r\n";
        if (t.overland >= 0) ini << "LandwegNach=" << t.overland << "\r\n";
        ini << "AmFluss=" << t.onRiver << "\r\nRegion=" << t.region << "\r\n";
        ini << "AusrichtungDesMeeres=" << t.seaSide << "\r\n";
        ini << "LautstaerkeDerMusik=45\r\nNameLinksOderRechtsBuendig=" << labels[i].align << "\r\n";
    }
    ok = ok && bool(ini);
    // The navigation map window's own keys follow the navigation keys in the same file and
    // are kept as they are.
    std::string kept;
    {
        std::ifstream old(data + "/scripts/scrollmaps.ini", std::ios::binary);
        std::stringstream text;
        text << old.rdbuf();
        const std::string all = text.str();
        const size_t at = all.find("; ---- The navigation map window");
        if (at != std::string::npos) kept = all.substr(at);
    }
    std::ofstream scroll(data + "/scripts/scrollmaps.ini", std::ios::binary);
    scroll << "; The navigation data files of the sea chart (tools/makechart).\r\n[Navmap0]\r\n"
              "Navigationsmatrix=navigation\\seegrid.dat\r\nNavigationsvektor=navigation\\navpoints.dat\r\n"
              "Navpointmatrix=navigation\\navpairs.dat\r\n"
              "; Found by tools/makemissions at build time\r\nTownroutes=navigation\\townroutes.dat\r\n"
           << kept;
    ok = ok && bool(scroll);
    if (!ok) {
        std::fprintf(stderr, "makechart: cannot write the output files\n");
        return 1;
    }
    return failures ? 1 : 0;
}
