// The town view's pictures and scene files: ground tiles, water and shore, trees, every
// building look in five styles with its winter looks, each written as a sprite PNG with its
// LET file (the strips the view draws cell by cell), the "files.lst" of the LET folder, and
// the town maps of the twenty town-square plans with their spawn and node files.
//
// Geometry: a tile is a 34 x 22 diamond (TileSize "34 21 0", DownVector "17 11 0"). A sprite
// of a footprint of W tiles along its south-west edge and H along its south-east edge is
// 17 (W + H) wide; its south corner lies at x = 17 W on the sprite's bottom line. It is cut
// into W + H - 1 strips: the left halves of the south-west tiles, the whole anchor tile, the
// right halves of the south-east tiles, each ending at its own tile's bottom corner.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DrawKit.h"
#include "TownPlanFrame.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHalfW = 17;
constexpr int kHalfH = 11;
constexpr int kStyles = 5;

// ---- Output: LET files ----

struct LetClip {
    int32_t blockType = 0;
    std::vector<int32_t> header;
    int32_t offX = 0, offY = 0;
    struct Frame {
        int32_t x, y, w, h;
    };
    std::vector<Frame> frames;
    std::string texture; // empty: the look's own
};

struct LetFile {
    uint16_t index = 0;
    uint32_t type = 0;
    int32_t w = 1, h = 1; // footprint
    int32_t spriteW = 34, spriteH = 22;
    std::vector<int32_t> params{0};
    std::string texture;
    std::vector<LetClip> blocks;
};

void Put32(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
    Put32(out, static_cast<int32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

// Strip i of a W x H sprite: its source x, width and height (it starts at the sprite top).
void StripOf(int w, int h, int spriteH, int i, int& x, int& width, int& height) {
    (void)h;
    if (i < w - 1) {
        x = kHalfW * i;
        width = kHalfW;
        height = spriteH - kHalfH * (w - 1 - i);
    } else if (i == w - 1) {
        x = kHalfW * i;
        width = 2 * kHalfW;
        height = spriteH;
    } else {
        const int m = i - w + 1;
        x = kHalfW * (i + 1);
        width = kHalfW;
        height = spriteH - kHalfH * m;
    }
}

std::vector<uint8_t> LetBytes(const LetFile& let) {
    std::vector<uint8_t> out;
    out.push_back(0);
    out.push_back('R');
    out.push_back(static_cast<uint8_t>(let.index));
    out.push_back(static_cast<uint8_t>(let.index >> 8));
    Put32(out, static_cast<int32_t>(let.type));
    Put32(out, 0); // no colour key: the sprites carry alpha
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, let.spriteW);
    Put32(out, let.spriteH);
    Put32(out, let.w);
    Put32(out, let.h);
    Put32(out, static_cast<int32_t>(let.params.size()));
    for (int32_t p : let.params)
        Put32(out, p);
    for (int i = 0; i < let.w + let.h - 1; ++i) {
        int x, width, height;
        StripOf(let.w, let.h, let.spriteH, i, x, width, height);
        Put32(out, x);
        Put32(out, 0);
        Put32(out, width);
        Put32(out, height);
    }
    PutName(out, let.texture);
    Put32(out, static_cast<int32_t>(let.blocks.size()));
    for (const LetClip& c : let.blocks) {
        Put32(out, c.blockType);
        Put32(out, static_cast<int32_t>(c.header.size()));
        for (int32_t v : c.header)
            Put32(out, v);
        Put32(out, c.offX);
        Put32(out, c.offY);
        Put32(out, static_cast<int32_t>(c.frames.size()));
        for (const LetClip::Frame& f : c.frames) {
            Put32(out, f.x);
            Put32(out, f.y);
            Put32(out, f.w);
            Put32(out, f.h);
        }
        if (c.texture.empty()) {
            Put32(out, 0);
        } else {
            PutName(out, c.texture);
            Put32(out, 0);
        }
    }
    return out;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(f);
}

// ---- Drawing in footprint coordinates ----

// A point of a footprint: gx tiles towards the east corner, gy towards the west corner, z
// pixels up, for a sprite whose south corner is at (17 W, base).
struct Iso {
    int w, h;
    double base;
    double X(double gx, double gy) const { return kHalfW * (w + gx - gy); }
    double Y(double gx, double gy, double z) const { return base - kHalfH * (gx + gy) - z; }
    void Move(cairo_t* cr, double gx, double gy, double z) const {
        cairo_move_to(cr, X(gx, gy), Y(gx, gy, z));
    }
    void Line(cairo_t* cr, double gx, double gy, double z) const {
        cairo_line_to(cr, X(gx, gy), Y(gx, gy, z));
    }
};

void Face(cairo_t* cr, const Iso& p, std::initializer_list<std::array<double, 3>> pts, const Rgb& colour,
          double facing) {
    bool first = true;
    for (const auto& q : pts) {
        if (first)
            p.Move(cr, q[0], q[1], q[2]);
        else
            p.Line(cr, q[0], q[1], q[2]);
        first = false;
    }
    cairo_close_path(cr);
    FillLit(cr, colour, facing);
    Outline(cr, colour);
}

// A box from (x0, y0) to (x1, y1) in footprint tiles, z0..z1 pixels: its two front walls and
// its top.
void Box(cairo_t* cr, const Iso& p, double x0, double y0, double x1, double y1, double z0, double z1,
         const Rgb& wall, const Rgb* top = nullptr) {
    // South-west wall (faces the light side-on), then the south-east wall (away from it).
    Face(cr, p, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}, wall, 0.2);
    Face(cr, p, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, wall, -0.6);
    if (top) Face(cr, p, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, *top, 0.5);
}

// The light layer of the buildings lit at night (shipyard, tavern, harbour): while one of
// them is drawn, its panes and lanterns are drawn again, glowing, into this mask, which the
// view adds over the darkened town.
cairo_t* g_lightMask = nullptr;

void LightFace(const Iso& p, std::initializer_list<std::array<double, 3>> pts) {
    if (!g_lightMask) return;
    bool first = true;
    for (const auto& q : pts) {
        if (first)
            p.Move(g_lightMask, q[0], q[1], q[2]);
        else
            p.Line(g_lightMask, q[0], q[1], q[2]);
        first = false;
    }
    cairo_close_path(g_lightMask);
    cairo_set_source_rgba(g_lightMask, 1.0, 0.78, 0.38, 1.0);
    cairo_fill(g_lightMask);
}

// A lantern's glow round (x, y) in sprite pixels.
void LightGlow(double x, double y, double radius) {
    if (!g_lightMask) return;
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.85, 0.45, 1.0);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, 1.0, 0.7, 0.3, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.6, 0.2, 0.0);
    cairo_set_source(g_lightMask, glow);
    cairo_arc(g_lightMask, x, y, radius, 0, 2 * M_PI);
    cairo_fill(g_lightMask);
    cairo_pattern_destroy(glow);
}

// Windows: small dark panes along the two front walls.
void Windows(cairo_t* cr, const Iso& p, double x0, double y0, double x1, double y1, double z0, double z1,
             int rows, const Rgb& frame) {
    const double storey = (z1 - z0) / rows;
    for (int r = 0; r < rows; ++r) {
        const double wz0 = z0 + storey * r + storey * 0.35, wz1 = wz0 + storey * 0.4;
        for (double gy = y0 + 0.3; gy + 0.25 < y1; gy += 0.6) {
            Face(cr, p, {{x0, gy, wz0}, {x0, gy + 0.22, wz0}, {x0, gy + 0.22, wz1}, {x0, gy, wz1}},
                 Rgb{0.12, 0.10, 0.10}, 0.0);
            LightFace(p, {{x0, gy, wz0}, {x0, gy + 0.22, wz0}, {x0, gy + 0.22, wz1}, {x0, gy, wz1}});
            (void)frame;
        }
        for (double gx = x0 + 0.3; gx + 0.25 < x1; gx += 0.6) {
            Face(cr, p, {{gx, y0, wz0}, {gx + 0.22, y0, wz0}, {gx + 0.22, y0, wz1}, {gx, y0, wz1}},
                 Rgb{0.10, 0.08, 0.08}, -0.4);
            LightFace(p, {{gx, y0, wz0}, {gx + 0.22, y0, wz0}, {gx + 0.22, y0, wz1}, {gx, y0, wz1}});
        }
    }
}

// Half-timbering: dark beams over the plaster of the two front walls.
void Timbers(cairo_t* cr, const Iso& p, double x0, double y0, double x1, double y1, double z0, double z1) {
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 1.2);
    const double mid = (z0 + z1) / 2;
    for (double z : {z0 + 1, mid, z1 - 1}) {
        p.Move(cr, x0, y1, z);
        p.Line(cr, x0, y0, z);
        p.Line(cr, x1, y0, z);
    }
    for (double gy = y0; gy <= y1 + 1e-6; gy += (y1 - y0) / 3) {
        p.Move(cr, x0, gy, z0);
        p.Line(cr, x0, gy, z1);
    }
    for (double gx = x0; gx <= x1 + 1e-6; gx += (x1 - x0) / 3) {
        p.Move(cr, gx, y0, z0);
        p.Line(cr, gx, y0, z1);
    }
    p.Move(cr, x0, y0, z0);
    p.Line(cr, x0, (y0 + y1) / 2, mid);
    p.Move(cr, x0, y0, z0);
    p.Line(cr, (x0 + x1) / 2, y0, mid);
    cairo_stroke(cr);
}

// A gable roof over a box; the ridge runs along gx (alongX) or gy. Snow 0..1 whitens it.
void GableRoof(cairo_t* cr, const Iso& p, double x0, double y0, double x1, double y1, double z, double rise,
               bool alongX, const Rgb& roof, const Rgb& gableWall, double snow) {
    const Rgb r = Mix(roof, Palette::Snow, snow);
    const double o = 0.12; // eaves
    if (alongX) {
        const double ym = (y0 + y1) / 2;
        // Back slope (faces north-west, towards the light), gable end, front slope.
        Face(cr, p,
             {{x0 - o, y1 + o, z}, {x1 + o, y1 + o, z}, {x1 + o, ym, z + rise}, {x0 - o, ym, z + rise}}, r,
             0.8);
        Face(cr, p, {{x0, y0, z}, {x0, y1, z}, {x0, ym, z + rise}}, gableWall, 0.2);
        Face(cr, p,
             {{x0 - o, y0 - o, z}, {x1 + o, y0 - o, z}, {x1 + o, ym, z + rise}, {x0 - o, ym, z + rise}}, r,
             -0.5);
    } else {
        const double xm = (x0 + x1) / 2;
        Face(cr, p,
             {{x1 + o, y0 - o, z}, {x1 + o, y1 + o, z}, {xm, y1 + o, z + rise}, {xm, y0 - o, z + rise}}, r,
             0.3);
        Face(cr, p, {{x0, y0, z}, {x1, y0, z}, {xm, y0, z + rise}}, gableWall, -0.6);
        Face(cr, p,
             {{x0 - o, y0 - o, z}, {x0 - o, y1 + o, z}, {xm, y1 + o, z + rise}, {xm, y0 - o, z + rise}}, r,
             0.6);
    }
}

// A pyramid roof or spire over a square base.
void Spire(cairo_t* cr, const Iso& p, double x0, double y0, double x1, double y1, double z, double rise,
           const Rgb& colour) {
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    Face(cr, p, {{x0, y0, z}, {x0, y1, z}, {xm, ym, z + rise}}, colour, 0.5);
    Face(cr, p, {{x0, y0, z}, {x1, y0, z}, {xm, ym, z + rise}}, colour, -0.5);
}

// A stepped gable facing south-west at x0, for brick buildings.
void SteppedGable(cairo_t* cr, const Iso& p, double x0, double y0, double y1, double z, double rise,
                  const Rgb& brick) {
    const int steps = 4;
    const double span = y1 - y0;
    for (int s = 0; s < steps; ++s) {
        const double inset = span * s / (2.0 * steps + 1);
        const double z0 = z + rise * s / steps, z1 = z + rise * (s + 1) / steps;
        Face(cr, p, {{x0, y0 + inset, z0}, {x0, y1 - inset, z0}, {x0, y1 - inset, z1}, {x0, y0 + inset, z1}},
             brick, 0.25);
    }
}

// Crenellations along the two front top edges.
void Crenels(cairo_t* cr, const Iso& p, double x0, double y0, double x1, double y1, double z, const Rgb& c) {
    for (double gy = y0; gy < y1 - 0.05; gy += 0.4)
        Face(cr, p, {{x0, gy, z}, {x0, gy + 0.2, z}, {x0, gy + 0.2, z + 4}, {x0, gy, z + 4}}, c, 0.2);
    for (double gx = x0; gx < x1 - 0.05; gx += 0.4)
        Face(cr, p, {{gx, y0, z}, {gx + 0.2, y0, z}, {gx + 0.2, y0, z + 4}, {gx, y0, z + 4}}, c, -0.6);
}

// The ground under a building: a diamond of its footprint in the given colour.
void Plot(cairo_t* cr, const Iso& p, const Rgb& c) {
    Face(cr, p, {{0, 0, 0}, {double(p.h), 0, 0}, {double(p.h), double(p.w), 0}, {0, double(p.w), 0}}, c, 0.3);
}

// ---- Styles ----

struct Style {
    Rgb roof;
    Rgb wall;
    Rgb brick;
    Rgb plaster;
};

Style StyleOf(int s) {
    switch (s) {
    case 0:
        return {Mix(Palette::RoofTile, Rgb{0.6, 0.3, 0.1}, 0.3), Palette::Brick, Palette::Brick,
                Palette::Plaster};
    case 1:
        return {Palette::Slate, Mix(Palette::Brick, Rgb{0.5, 0.5, 0.5}, 0.3), Palette::Brick,
                Mix(Palette::Plaster, Rgb{1, 1, 1}, 0.2)};
    case 3:
        return {Mix(Palette::RoofTile, Palette::Slate, 0.5), Mix(Palette::Brick, Palette::Sandstone, 0.4),
                Mix(Palette::Brick, Palette::Sandstone, 0.3), Mix(Palette::Plaster, Palette::Sandstone, 0.5)};
    case 4:
        return {Mix(Palette::RoofTile, Rgb{0.2, 0.1, 0.1}, 0.4), Mix(Palette::Brick, Rgb{0.7, 0.4, 0.2}, 0.3),
                Mix(Palette::Brick, Rgb{0.3, 0.1, 0.1}, 0.2), Mix(Palette::Plaster, Rgb{0.9, 0.8, 0.5}, 0.4)};
    default:
        return {Palette::RoofTile, Palette::Brick, Palette::Brick, Palette::Plaster};
    }
}

// ---- Construction sites and fire ----

// The placed buildings (the others are ground and scenery, which are never built).
bool IsBuildingType(uint32_t t) {
    switch (t) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 11:
    case 21:
    case 22:
    case 27:
    case 41:
    case 42:
    case 44:
    case 45:
    case 46:
    case 47:
    case 51:
    case 80:
    case 81:
        return true;
    default:
        return t >= 83 && t <= 105;
    }
}

// A packed fire anchor: x in the high, y in the low 16 bits.
int32_t Anchor(double x, double y) {
    return static_cast<int32_t>((static_cast<uint32_t>(std::lround(x)) << 16) |
                                (static_cast<uint32_t>(std::lround(y)) & 0xFFFF));
}

// The site of a building: bare earth, a timber scaffold at the corners, a stack of beams and
// a heap of stones. Its frame set carries the four places where flames stand when it burns.
struct SiteWriter {
    fs::path out;
    bool ok = true;
};
SiteWriter& Sites() {
    static SiteWriter s;
    return s;
}

LetClip SiteClip(const std::string& name, int w, int h, int spriteW, int spriteH) {
    const std::string tex = "iso/gfx/" + name + "_site.png";
    Picture pic(spriteW, spriteH);
    cairo_t* cr = pic.cr();
    Iso p{w, h, double(spriteH)};
    Plot(cr, p, Mix(Palette::Sand, Palette::Timber, 0.35));
    const double i = 0.25, x1 = p.h - 0.25, y1 = p.w - 0.25;
    // Poles at the corners, tied by beams at two heights.
    const double pole = 10 + 3 * std::min(w, h);
    const double corners[4][2] = {{i, i}, {x1, i}, {x1, y1}, {i, y1}};
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 1.4);
    for (const auto& c : corners) {
        p.Move(cr, c[0], c[1], 0);
        p.Line(cr, c[0], c[1], pole);
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.9);
    for (double z : {pole * 0.5, pole}) {
        p.Move(cr, i, i, z);
        p.Line(cr, x1, i, z);
        p.Line(cr, x1, y1, z);
        p.Line(cr, i, y1, z);
        cairo_close_path(cr);
    }
    cairo_stroke(cr);
    // The first course of the walls.
    Box(cr, p, i + 0.1, i + 0.1, x1 - 0.1, y1 - 0.1, 0, 4, Mix(Palette::Brick, Palette::Cobble, 0.5));
    // Beams and stones waiting near the front corner.
    Box(cr, p, x1 - 0.7, y1 - 0.35, x1 - 0.1, y1 - 0.1, 4, 7, Palette::Wood, &Palette::Wood);
    for (int k = 0; k < 3; ++k) {
        const double gx = i + 0.3 + 0.18 * k, gy = y1 - 0.4;
        cairo_arc(cr, p.X(gx, gy), p.Y(gx, gy, 6), 2.2, 0, 2 * M_PI);
        FillLit(cr, Palette::Cobble, 0.2);
    }
    Sites().ok = pic.WritePng(Sites().out / tex) && Sites().ok;
    LetClip c;
    c.blockType = 1;
    c.header = {Anchor(p.X(p.h * 0.3, p.w * 0.5), p.Y(p.h * 0.3, p.w * 0.5, 12)),
                Anchor(p.X(p.h * 0.7, p.w * 0.5), p.Y(p.h * 0.7, p.w * 0.5, 12)),
                Anchor(p.X(p.h * 0.5, p.w * 0.3), p.Y(p.h * 0.5, p.w * 0.3, 22)),
                Anchor(p.X(p.h * 0.5, p.w * 0.7), p.Y(p.h * 0.5, p.w * 0.7, 18))};
    c.frames.push_back({0, 0, spriteW, spriteH});
    c.texture = tex;
    return c;
}

// Flames: nine frames of each of two sizes, the first three the fire catching hold.
constexpr int kFireFrames = 9;
constexpr int kFireIgnition = 3;
const char* const kFireTexture = "iso/gfx/fire.png";

void DrawFlame(cairo_t* cr, double cx, double bottom, double width, double height, double sway) {
    cairo_move_to(cr, cx - width / 2, bottom);
    cairo_curve_to(cr, cx - width / 2, bottom - height * 0.5, cx + sway - width * 0.2, bottom - height * 0.7,
                   cx + sway, bottom - height);
    cairo_curve_to(cr, cx + sway + width * 0.2, bottom - height * 0.6, cx + width / 2, bottom - height * 0.4,
                   cx + width / 2, bottom);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, bottom, 0, bottom - height);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.95, 0.55, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.35, 1.0, 0.62, 0.12, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 0.8, 0.85, 0.18, 0.05, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.5, 0.05, 0.02, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Row 0: the large flames (clip A), row 1 the small ones (clip B).
void MakeFireTexture(const fs::path& out, bool& ok) {
    const int cellW = 24, cellH = 34;
    Picture pic(cellW * kFireFrames, cellH * 2);
    cairo_t* cr = pic.cr();
    ArtRandom rnd(4711);
    for (int row = 0; row < 2; ++row)
        for (int f = 0; f < kFireFrames; ++f) {
            const double grow = f < kFireIgnition ? 0.4 + 0.2 * f : 1.0;
            const double scale = row == 0 ? 1.0 : 0.72;
            const double cx = f * cellW + cellW / 2.0, bottom = row * cellH + cellH - 1;
            const double hgt = (cellH - 4) * scale * grow * (0.82 + 0.18 * rnd.Unit());
            DrawFlame(cr, cx, bottom, (cellW - 6) * scale * grow, hgt, (rnd.Unit() - 0.5) * 6);
            DrawFlame(cr, cx - 4 * scale, bottom, 8 * scale * grow, hgt * 0.6, (rnd.Unit() - 0.5) * 4);
            DrawFlame(cr, cx + 4 * scale, bottom, 8 * scale * grow, hgt * 0.7, (rnd.Unit() - 0.5) * 4);
        }
    ok = pic.WritePng(out / kFireTexture) && ok;
}

std::vector<LetClip> FireClips() {
    std::vector<LetClip> clips;
    for (int row = 0; row < 2; ++row) {
        LetClip c;
        c.blockType = 3 + row;
        c.header = {row == 0 ? 90 : 110, kFireIgnition};
        for (int f = 0; f < kFireFrames; ++f)
            c.frames.push_back({f * 24, row * 34, 24, 34});
        c.texture = kFireTexture;
        clips.push_back(c);
    }
    return clips;
}

// ---- The family ----

struct Maker {
    fs::path out;
    ContactSheet* sheet = nullptr;
    uint16_t nextIndex = 1;
    std::vector<std::string> lets;
    bool ok = true;
    bool sheetAll = false;
    // The light masks the view looks for beside every texture a LET names for its look, its
    // winter looks and its site ("fogmaps/" in the texture's folder), and those written.
    std::vector<std::string> masksWanted;
    std::vector<std::string> masksWritten;

    void WantMasks(const LetFile& let) {
        masksWanted.push_back(let.texture);
        for (const LetClip& c : let.blocks)
            if ((c.blockType == 1 || c.blockType == 2) && !c.texture.empty())
                masksWanted.push_back(c.texture);
    }
    static std::string MaskOf(const std::string& texture) {
        const size_t slash = texture.rfind('/');
        return slash == std::string::npos
                   ? "fogmaps/" + texture
                   : texture.substr(0, slash + 1) + "fogmaps/" + texture.substr(slash + 1);
    }
    // Masks for the textures that light nothing at night: clear pictures of their size.
    void WriteDarkMasks() {
        std::sort(masksWanted.begin(), masksWanted.end());
        masksWanted.erase(std::unique(masksWanted.begin(), masksWanted.end()), masksWanted.end());
        std::sort(masksWritten.begin(), masksWritten.end());
        for (const std::string& tex : masksWanted) {
            if (std::binary_search(masksWritten.begin(), masksWritten.end(), tex)) continue;
            cairo_surface_t* s = cairo_image_surface_create_from_png((out / tex).c_str());
            const bool read = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
            const int w = read ? cairo_image_surface_get_width(s) : 0,
                      h = read ? cairo_image_surface_get_height(s) : 0;
            cairo_surface_destroy(s);
            if (!read) {
                std::fprintf(stderr, "makeart: cannot read %s for its mask\n", tex.c_str());
                ok = false;
                continue;
            }
            Picture mask(w, h);
            ok = mask.WritePng(out / MaskOf(tex)) && ok;
        }
    }

    // Draws one look (and its winter looks) and writes its LET. draw(cr, iso, snow 0..1).
    using Draw = std::function<void(cairo_t*, const Iso&, double)>;
    uint16_t Make(const std::string& name, uint32_t type, int w, int h, int height,
                  std::vector<int32_t> params, const Draw& draw, bool winter = true, bool onSheet = true,
                  std::vector<LetClip> extra = {}) {
        LetFile let;
        let.index = nextIndex++;
        let.type = type;
        let.w = w;
        let.h = h;
        let.spriteW = kHalfW * (w + h);
        let.spriteH = kHalfH * (w + h) + height;
        let.params = std::move(params);
        let.texture = "iso/gfx/" + name + ".png";
        const int variants = winter ? 3 : 1;
        // Every building's panes and lanterns light its mask, in each season.
        const bool lit = type == 1 || type == 2 || type == 21 || IsBuildingType(type);
        for (int v = 0; v < variants; ++v) {
            Picture pic(let.spriteW, let.spriteH);
            Iso iso{w, h, double(let.spriteH)};
            std::optional<Picture> mask;
            if (lit) {
                mask.emplace(let.spriteW, let.spriteH);
                g_lightMask = mask->cr();
            }
            draw(pic.cr(), iso, v == 0 ? 0.0 : v == 1 ? 0.45 : 0.9);
            g_lightMask = nullptr;
            std::string tex = v == 0 ? let.texture : "iso/gfx/" + name + "_w" + std::to_string(v) + ".png";
            if (mask) {
                ok = mask->WritePng(out / MaskOf(tex)) && ok;
                masksWritten.push_back(tex);
                if (v == 0 && onSheet && sheet) sheet->Add(name + " (night)", *mask);
            }
            ok = pic.WritePng(out / tex) && ok;
            if (v == 0 && onSheet && sheet) sheet->Add(name, pic);
            if (v > 0) {
                // Winter looks: variants 1 and 2 light snow, 3 and 4 deep snow.
                LetClip c;
                c.blockType = 2;
                c.header = {v == 1 ? 1 : 3};
                c.frames.push_back({0, 0, let.spriteW, let.spriteH});
                c.texture = tex;
                let.blocks.push_back(c);
            }
        }
        if (IsBuildingType(type)) let.blocks.push_back(SiteClip(name, w, h, let.spriteW, let.spriteH));
        for (LetClip& c : extra)
            let.blocks.push_back(c);
        const std::string file = "iso/let/" + name + ".let";
        WantMasks(let);
        ok = WriteBytes(out / file, LetBytes(let)) && ok;
        lets.push_back(name + ".let");
        return let.index;
    }
};

// Smoke puffs for the chimneys of public buildings: one clip of six frames in its own strip.
std::string MakeSmokeTexture(Maker& m) {
    const std::string name = "iso/gfx/smoke.png";
    Picture pic(6 * 12, 16);
    cairo_t* cr = pic.cr();
    for (int f = 0; f < 6; ++f) {
        const double cx = f * 12 + 6, cy = 12 - f * 1.5;
        cairo_arc(cr, cx, cy, 2 + f * 0.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.8, 0.8, 0.82, 0.6 - f * 0.08);
        cairo_fill(cr);
    }
    m.ok = pic.WritePng(m.out / name) && m.ok;
    return name;
}

LetClip SmokeClip(const std::string& texture, int x, int y) {
    LetClip c;
    c.blockType = 3;
    c.header = {140, 0};
    c.offX = x;
    c.offY = y;
    for (int f = 0; f < 6; ++f)
        c.frames.push_back({f * 12, 0, 12, 16});
    c.texture = texture;
    return c;
}

// ---- Ground ----

void DrawTile(cairo_t* cr, const Rgb& c, ArtRandom& rnd, double speckle) {
    cairo_move_to(cr, 0, 11);
    cairo_line_to(cr, 17, 0);
    cairo_line_to(cr, 34, 11);
    cairo_line_to(cr, 17, 22);
    cairo_close_path(cr);
    SetColour(cr, c);
    cairo_fill(cr);
    for (int i = 0; i < 14 && speckle > 0; ++i) {
        const double x = 4 + rnd.Unit() * 26, y = 4 + rnd.Unit() * 14;
        if (std::fabs(x - 17) / 17 + std::fabs(y - 11) / 11 > 0.85) continue;
        SetColour(cr, rnd.Unit() < 0.5 ? Lit(c, speckle) : Lit(c, -speckle));
        cairo_rectangle(cr, x, y, 1.5, 1);
        cairo_fill(cr);
    }
}

struct GroundSet {
    uint16_t meadow[2]{};
    uint16_t dirt = 0, road = 0, cobbles = 0, wallBase = 0;
    uint16_t water[4]{};
    uint16_t shore[16]{};
    uint16_t quay = 0;
    uint16_t trees[3]{};
    uint16_t field = 0;
};

// A flat tile: its pictures (and winter looks) drawn by fill.
uint16_t FlatTile(Maker& m, const std::string& name, uint32_t type, std::vector<int32_t> params,
                  const std::function<void(cairo_t*, double)>& fill, bool winter = true) {
    return m.Make(
        name, type, 1, 1, 0, std::move(params), [&](cairo_t* cr, const Iso&, double snow) { fill(cr, snow); },
        winter);
}

GroundSet MakeGround(Maker& m) {
    GroundSet g;
    ArtRandom rnd(7);
    for (int i = 0; i < 2; ++i)
        g.meadow[i] = FlatTile(m, "meadow" + std::to_string(i), 40, {1}, [&, i](cairo_t* cr, double snow) {
            ArtRandom r(11 + i);
            DrawTile(cr, Mix(Mix(Palette::Meadow, Rgb{0.5, 0.5, 0.2}, 0.15 * i), Palette::Snow, snow), r,
                     0.4);
        });
    g.dirt = FlatTile(m, "ground", 16, {1}, [&](cairo_t* cr, double snow) {
        ArtRandom r(21);
        DrawTile(cr, Mix(Mix(Palette::Meadow, Palette::Sand, 0.55), Palette::Snow, snow), r, 0.3);
    });
    g.road = FlatTile(m, "dirtroad", 16, {1}, [&](cairo_t* cr, double snow) {
        ArtRandom r(22);
        DrawTile(cr, Mix(Rgb{0.55, 0.45, 0.32}, Palette::Snow, snow * 0.8), r, 0.35);
    });
    g.cobbles = FlatTile(m, "cobbles", 16, {1}, [&](cairo_t* cr, double snow) {
        ArtRandom r(23);
        DrawTile(cr, Mix(Palette::Cobble, Palette::Snow, snow * 0.7), r, 0.6);
        SetColour(cr, Darker(Palette::Cobble, 0.3), 0.6);
        cairo_set_line_width(cr, 0.6);
        for (int k = 1; k < 4; ++k) {
            cairo_move_to(cr, 17 - 4.25 * k, 11 - 2.75 * (4 - k));
            cairo_line_to(cr, 34 - 4.25 * (4 - k), 11 + 2.75 * k - 2.75 * 0);
        }
        cairo_stroke(cr);
    });
    g.wallBase = FlatTile(m, "wallbase", 24, {1}, [&](cairo_t* cr, double snow) {
        ArtRandom r(24);
        DrawTile(cr, Mix(Darker(Palette::Cobble, 0.2), Palette::Snow, snow * 0.7), r, 0.4);
    });
    for (int i = 0; i < 4; ++i)
        g.water[i] = FlatTile(
            m, "water" + std::to_string(i), 14, {0},
            [&, i](cairo_t* cr, double) {
                ArtRandom r(31 + i);
                DrawTile(cr, Palette::Sea, r, 0.0);
                SetColour(cr, Palette::Shallows, 0.7);
                cairo_set_line_width(cr, 0.8);
                for (int k = 0; k < 2; ++k) {
                    const double x = 8 + r.Unit() * 14, y = 7 + r.Unit() * 8;
                    cairo_move_to(cr, x, y);
                    cairo_curve_to(cr, x + 2, y - 1.5, x + 4, y - 1.5, x + 6, y);
                }
                cairo_stroke(cr);
            },
            false);
    // Shore: group 0 is paving; group k has water along the diagonal sides of mask k
    // (1 north-east, 2 south-east, 4 south-west, 8 north-west).
    for (int mask = 0; mask < 16; ++mask)
        g.shore[mask] =
            FlatTile(m, "shore" + std::to_string(mask), 23, {1, mask}, [&, mask](cairo_t* cr, double snow) {
                ArtRandom r(40 + mask);
                DrawTile(cr,
                         Mix(mask ? Palette::Sand : Mix(Palette::Cobble, Palette::Sand, 0.3), Palette::Snow,
                             snow * 0.7),
                         r, 0.4);
                // Corners of the diamond: N (17,0), E (34,11), S (17,22), W (0,11).
                const double cx[4][4] = {{17, 0, 34, 11}, {34, 11, 17, 22}, {17, 22, 0, 11}, {0, 11, 17, 0}};
                for (int side = 0; side < 4; ++side) {
                    if (!(mask & (1 << side))) continue;
                    const double ax = cx[side][0], ay = cx[side][1], bx = cx[side][2], by = cx[side][3];
                    cairo_move_to(cr, ax, ay);
                    cairo_line_to(cr, bx, by);
                    cairo_line_to(cr, 17 + (bx - 17) * 0.45, 11 + (by - 11) * 0.45);
                    cairo_line_to(cr, 17 + (ax - 17) * 0.45, 11 + (ay - 11) * 0.45);
                    cairo_close_path(cr);
                    SetColour(cr, Palette::Shallows);
                    cairo_fill(cr);
                }
            });
    const auto drawQuay = [](cairo_t* cr, const Iso& p, double snow) {
        Box(cr, p, 0, 0, 1, 1, 0, 6, Palette::Wood);
        const Rgb top = Mix(Palette::Wood, Palette::Snow, snow);
        Face(cr, p, {{0, 0, 6}, {1, 0, 6}, {1, 1, 6}, {0, 1, 6}}, top, 0.5);
    };
    // The quay's timbers wet from the harbour: the same quay with its faces glistening and
    // light caught along the plank edges, one look per winter variant (0, light and deep
    // snow). The view cross-fades it over the quay in a slow pulse.
    std::vector<LetClip> quayGlint;
    {
        const int spriteW = kHalfW * 2, spriteH = kHalfH * 2 + 6;
        const int variants[3] = {0, 1, 3};
        for (int v = 0; v < 3; ++v) {
            Picture pic(spriteW, spriteH);
            cairo_t* cr = pic.cr();
            const Iso p{1, 1, double(spriteH)};
            const double snow = v == 0 ? 0.0 : v == 1 ? 0.45 : 0.9;
            const Rgb wet = Mix(Palette::Wood, Rgb{0.78, 0.86, 0.92}, 0.35);
            Box(cr, p, 0, 0, 1, 1, 0, 6, wet);
            Face(cr, p, {{0, 0, 6}, {1, 0, 6}, {1, 1, 6}, {0, 1, 6}}, Mix(wet, Palette::Snow, snow), 0.7);
            // Glints on the plank edges of the two walls, where the water laps.
            cairo_set_line_width(cr, 1.0);
            cairo_set_source_rgba(cr, 0.95, 0.97, 1.0, 0.75);
            for (int k = 1; k <= 2; ++k) {
                p.Move(cr, 0, 0.08, k * 2.0);
                p.Line(cr, 0, 0.92, k * 2.0);
                p.Move(cr, 0.08, 0, k * 2.0);
                p.Line(cr, 0.92, 0, k * 2.0);
            }
            cairo_stroke(cr);
            const std::string tex =
                "iso/gfx/quay_glint" + std::string(v == 0 ? "" : "_w" + std::to_string(variants[v])) + ".png";
            m.ok = pic.WritePng(m.out / tex) && m.ok;
            LetClip c;
            c.blockType = 3;
            c.header = {variants[v]};
            c.frames.push_back({0, 0, spriteW, spriteH});
            c.texture = tex;
            quayGlint.push_back(c);
        }
    }
    g.quay = m.Make("quay", 26, 1, 1, 6, {1}, drawQuay, true, true, quayGlint);
    for (int i = 0; i < 3; ++i)
        g.trees[i] = m.Make("tree" + std::to_string(i), 60, 1, 1, 30 + 6 * i, {1},
                            [i](cairo_t* cr, const Iso& p, double snow) {
                                const double x = p.X(0.5, 0.5), y = p.Y(0.5, 0.5, 0);
                                SoftShadow(cr, x + 4, y - 2, 9, 4);
                                cairo_rectangle(cr, x - 1.5, y - 12, 3, 12);
                                SetColour(cr, Palette::Timber);
                                cairo_fill(cr);
                                const Rgb leaf = Mix(i == 2 ? Rgb{0.18, 0.34, 0.20} : Rgb{0.25, 0.42, 0.18},
                                                     Palette::Snow, snow * 0.8);
                                const double r = 8 + 2 * i;
                                cairo_arc(cr, x, y - 14 - r * 0.8, r, 0, 2 * M_PI);
                                FillLit(cr, leaf, 0.2);
                                Outline(cr, leaf);
                                cairo_arc(cr, x - r * 0.35, y - 16 - r, r * 0.45, 0, 2 * M_PI);
                                SetColour(cr, Lit(leaf, 0.8), 0.8);
                                cairo_fill(cr);
                            });
    g.field = FlatTile(m, "field", 61, {1}, [&](cairo_t* cr, double snow) {
        ArtRandom r(61);
        DrawTile(cr, Mix(Rgb{0.62, 0.56, 0.30}, Palette::Snow, snow), r, 0.2);
        SetColour(cr, Rgb{0.45, 0.36, 0.20}, 0.6);
        cairo_set_line_width(cr, 0.7);
        for (int k = 1; k < 5; ++k) {
            cairo_move_to(cr, 17 - 3.4 * k, 11 - 2.2 * (5 - k) + 2.2 * 0);
            cairo_line_to(cr, 34 - 3.4 * (5 - k), 11 + 2.2 * k);
        }
        cairo_stroke(cr);
    });
    return g;
}

// The obstacles of a sea battle, cell by cell: rocks breaking the water in a ring of surf
// (damaging, type 18) and sandbanks showing pale under the shallow water (slowing, type 19).
// They come last so that the index of every town object stays as it was.
void MakeBattleGround(Maker& m) {
    for (int i = 0; i < 4; ++i)
        FlatTile(
            m, "rocks" + std::to_string(i), 18, {0, 0},
            [i](cairo_t* cr, double) {
                ArtRandom r(181 + i);
                DrawTile(cr, Palette::Sea, r, 0.0);
                // Surf round the stones, then two or three stones lit from the north-west.
                const int stones = 2 + i % 2;
                double sx[3], sy[3], sr[3];
                for (int k = 0; k < stones; ++k) {
                    sx[k] = 10 + r.Unit() * 14;
                    sy[k] = 8 + r.Unit() * 7;
                    sr[k] = 3.2 + r.Unit() * 2.8;
                }
                for (int k = 0; k < stones; ++k) {
                    cairo_save(cr);
                    cairo_translate(cr, sx[k], sy[k] + 1);
                    cairo_scale(cr, 1, 0.6);
                    cairo_arc(cr, 0, 0, sr[k] + 2.2, 0, 2 * M_PI);
                    cairo_restore(cr);
                    SetColour(cr, Rgb{0.88, 0.93, 0.94}, 0.75);
                    cairo_fill(cr);
                }
                for (int k = 0; k < stones; ++k) {
                    const double x = sx[k], y = sy[k], rr = sr[k];
                    cairo_move_to(cr, x - rr, y + 1);
                    cairo_curve_to(cr, x - rr, y - rr * 0.9, x - rr * 0.2, y - rr * 1.2, x + rr * 0.3,
                                   y - rr);
                    cairo_curve_to(cr, x + rr, y - rr * 0.6, x + rr, y, x + rr, y + 1);
                    cairo_close_path(cr);
                    FillLit(cr, Rgb{0.42, 0.40, 0.38}, 0.5);
                    Outline(cr, Rgb{0.30, 0.29, 0.28}, 0.6);
                }
            },
            false);
    for (int i = 0; i < 3; ++i)
        FlatTile(
            m, "shoal" + std::to_string(i), 19, {0},
            [i](cairo_t* cr, double) {
                ArtRandom r(191 + i);
                DrawTile(cr, Mix(Palette::Shallows, Palette::Sand, 0.45), r, 0.15);
                // Ripples over the bank.
                SetColour(cr, Palette::Shallows, 0.8);
                cairo_set_line_width(cr, 0.7);
                for (int k = 0; k < 3; ++k) {
                    const double x = 7 + r.Unit() * 16, y = 6 + r.Unit() * 10;
                    cairo_move_to(cr, x, y);
                    cairo_curve_to(cr, x + 2, y - 1.2, x + 4, y - 1.2, x + 6, y);
                }
                cairo_stroke(cr);
            },
            false);
}

// ---- Buildings ----

// Plain buildings: a body, a roof and one cue that tells the kind apart.
enum class Cue {
    None,
    Arcade,  // market hall: open arcades with stalls
    Slipway, // shipyard: hull on the stocks
    Dock,    // repair dock: slipway with a crane
    Sign,    // tavern: hanging sign and lantern
    Columns, // lender: stone front with columns
    Arms,    // guild: ornate gable with a coat of arms
    Forge,   // weapons smith: forge chimney with glow
    Dome,    // bath: dome and steam
    Battle,  // armoury: crenellated stone
    Barn,    // overland office: barn with a wagon door
    Cross,   // hospital
    Coin,    // mint
    Book,    // school
    Hoist,   // kontor: hoist beam in the gable
    Doors,   // warehouse: long, low, loading doors
    Fields,  // farms: fields around a small house
    Barrels, // brewery
    Hives,   // apiary
    Loom,    // weaving mill
    Logs,    // sawmill, workshop
    Kiln,    // brickworks, pottery, pitch
    Nets,    // fisherman
    Vines,   // vineyard
    Antlers, // hunting lodge
    Salt,    // saltworks
    Furnace, // iron smelter
    Pen,     // sheep and cattle
};

struct BodySpec {
    double wallH = 20;
    double roofRise = 12;
    bool ridgeAlongX = true;
    Rgb wall = Palette::Brick;
    Rgb roof = Palette::RoofTile;
    bool timber = false;
    double inset = 0.15;
};

void Body(cairo_t* cr, const Iso& p, const BodySpec& b, double x0, double y0, double x1, double y1,
          double snow) {
    SoftShadow(cr, p.X((x0 + x1) / 2 + 0.3, y0), p.Y((x0 + x1) / 2, y0, 0),
               kHalfW * (x1 - x0 + y1 - y0) * 0.5, kHalfH * 1.2);
    Box(cr, p, x0, y0, x1, y1, 0, b.wallH, b.wall);
    if (b.timber) Timbers(cr, p, x0, y0, x1, y1, 0, b.wallH);
    Windows(cr, p, x0, y0, x1, y1, 0, b.wallH, b.wallH > 26 ? 2 : 1, Palette::Timber);
    GableRoof(cr, p, x0, y0, x1, y1, b.wallH, b.roofRise, b.ridgeAlongX, b.roof, b.wall, snow);
}

void DrawCue(cairo_t* cr, const Iso& p, Cue cue, const BodySpec& b, double x0, double y0, double x1,
             double y1, double snow) {
    const double H = b.wallH;
    switch (cue) {
    case Cue::Arcade:
        for (double gx = x0 + 0.25; gx < x1 - 0.2; gx += 0.7)
            Face(cr, p,
                 {{gx, y0, 0},
                  {gx + 0.4, y0, 0},
                  {gx + 0.4, y0, H * 0.55},
                  {gx + 0.2, y0, H * 0.7},
                  {gx, y0, H * 0.55}},
                 Rgb{0.15, 0.12, 0.10}, -0.2);
        for (double gy = y0 + 0.25; gy < y1 - 0.2; gy += 0.7)
            Face(cr, p,
                 {{x0, gy, 0},
                  {x0, gy + 0.4, 0},
                  {x0, gy + 0.4, H * 0.55},
                  {x0, gy + 0.2, H * 0.7},
                  {x0, gy, H * 0.55}},
                 Rgb{0.18, 0.14, 0.12}, 0.1);
        // Stalls with awnings before the arcades.
        for (int k = 0; k < 3; ++k) {
            const double gx = x0 - 0.05 - 0.0, gy = y0 + 0.4 + k * 0.9;
            Face(cr, p, {{gx - 0.45, gy, 7}, {gx, gy, 9}, {gx, gy + 0.55, 9}, {gx - 0.45, gy + 0.55, 7}},
                 k % 2 ? Rgb{0.75, 0.2, 0.15} : Rgb{0.9, 0.85, 0.7}, 0.4);
        }
        break;
    case Cue::Sign: {
        const double x = p.X(x0, y0 + 0.3), y = p.Y(x0, y0 + 0.3, H * 0.75);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 8, y + 4);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_rectangle(cr, x - 11, y + 4, 6, 7);
        FillLit(cr, Rgb{0.8, 0.6, 0.2}, 0.3);
        Outline(cr, Palette::Timber);
        cairo_arc(cr, p.X(x0, y0 + 1.2), p.Y(x0, y0 + 1.2, H * 0.5), 2, 0, 2 * M_PI);
        SetColour(cr, Rgb{1.0, 0.85, 0.3});
        cairo_fill(cr);
        LightGlow(p.X(x0, y0 + 1.2), p.Y(x0, y0 + 1.2, H * 0.5), 9);
        LightGlow(x - 8, y + 7, 6);
        break;
    }
    case Cue::Columns:
        for (double gy = y0 + 0.15; gy < y1; gy += 0.45)
            Face(cr, p,
                 {{x0 - 0.15, gy, 0},
                  {x0 - 0.15, gy + 0.15, 0},
                  {x0 - 0.15, gy + 0.15, H},
                  {x0 - 0.15, gy, H}},
                 Rgb{0.92, 0.88, 0.78}, 0.6);
        Face(cr, p, {{x0 - 0.2, y0, H}, {x0 - 0.2, y1, H}, {x0 - 0.2, y1, H + 3}, {x0 - 0.2, y0, H + 3}},
             Palette::Sandstone, 0.4);
        break;
    case Cue::Arms: {
        const double gy = (y0 + y1) / 2;
        SteppedGable(cr, p, x0, y0, y1, H, b.roofRise + 6, b.wall);
        const double x = p.X(x0, gy), y = p.Y(x0, gy, H + 3);
        cairo_move_to(cr, x - 4, y - 6);
        cairo_line_to(cr, x + 4, y - 6);
        cairo_line_to(cr, x + 4, y);
        cairo_curve_to(cr, x + 4, y + 3, x, y + 5, x, y + 5);
        cairo_curve_to(cr, x, y + 5, x - 4, y + 3, x - 4, y);
        cairo_close_path(cr);
        FillLit(cr, Rgb{0.85, 0.7, 0.15}, 0.3);
        Outline(cr, Rgb{0.5, 0.1, 0.1});
        break;
    }
    case Cue::Forge: {
        Box(cr, p, x1 - 0.6, y1 - 0.6, x1 - 0.2, y1 - 0.2, H, H + b.roofRise + 14, Palette::Brick);
        cairo_arc(cr, p.X(x0, y0 + 0.6), p.Y(x0, y0 + 0.6, 6), 4, 0, 2 * M_PI);
        SetColour(cr, Rgb{1.0, 0.45, 0.1}, 0.9);
        cairo_fill(cr);
        break;
    }
    case Cue::Dome: {
        const double gx = (x0 + x1) / 2, gy = (y0 + y1) / 2;
        const double x = p.X(gx, gy), y = p.Y(gx, gy, H + b.roofRise * 0.4);
        const Rgb dome = Mix(Palette::Copper, Palette::Snow, snow * 0.6);
        cairo_arc(cr, x, y, 13, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        FillLit(cr, dome, 0.3);
        Outline(cr, dome);
        for (int k = 0; k < 3; ++k) {
            cairo_arc(cr, x + 4 + k * 2, y - 17 - k * 5, 3 + k, 0, 2 * M_PI);
            SetColour(cr, Rgb{0.95, 0.95, 0.95}, 0.55 - k * 0.12);
            cairo_fill(cr);
        }
        break;
    }
    case Cue::Battle:
        Crenels(cr, p, x0, y0, x1, y1, H, b.wall);
        break;
    case Cue::Barn:
        Face(cr, p, {{x0, y0 + 0.5, 0}, {x0, y1 - 0.5, 0}, {x0, y1 - 0.5, H * 0.8}, {x0, y0 + 0.5, H * 0.8}},
             Rgb{0.35, 0.22, 0.12}, 0.0);
        break;
    case Cue::Cross: {
        const double x = p.X(x0, (y0 + y1) / 2), y = p.Y(x0, (y0 + y1) / 2, H * 0.6);
        SetColour(cr, Rgb{0.8, 0.1, 0.1});
        cairo_rectangle(cr, x - 1.5, y - 5, 3, 10);
        cairo_rectangle(cr, x - 4, y - 2, 8, 3);
        cairo_fill(cr);
        break;
    }
    case Cue::Coin: {
        const double x = p.X(x0, (y0 + y1) / 2), y = p.Y(x0, (y0 + y1) / 2, H * 0.6);
        cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
        FillLit(cr, Rgb{0.95, 0.8, 0.2}, 0.4);
        Outline(cr, Rgb{0.6, 0.45, 0.1});
        for (double gy = y0 + 0.15; gy < y1; gy += 0.6)
            Face(cr, p,
                 {{x0 - 0.1, gy, 0},
                  {x0 - 0.1, gy + 0.12, 0},
                  {x0 - 0.1, gy + 0.12, H * 0.45},
                  {x0 - 0.1, gy, H * 0.45}},
                 Rgb{0.92, 0.88, 0.78}, 0.6);
        break;
    }
    case Cue::Book: {
        const double gx = (x0 + x1) / 2, gy = (y0 + y1) / 2;
        Box(cr, p, gx - 0.25, gy - 0.25, gx + 0.25, gy + 0.25, H + b.roofRise * 0.5, H + b.roofRise + 8,
            b.wall);
        Spire(cr, p, gx - 0.3, gy - 0.3, gx + 0.3, gy + 0.3, H + b.roofRise + 8, 8, b.roof);
        break;
    }
    case Cue::Hoist: {
        SteppedGable(cr, p, x0, y0, y1, H, b.roofRise + 8, b.wall);
        const double gy = (y0 + y1) / 2;
        const double x = p.X(x0, gy), y = p.Y(x0, gy, H + b.roofRise * 0.6);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 9, y + 5);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, x - 8, y + 5);
        cairo_line_to(cr, x - 8, y + 16);
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
        cairo_rectangle(cr, x - 10, y + 16, 4, 3);
        SetColour(cr, Palette::Wood);
        cairo_fill(cr);
        break;
    }
    case Cue::Doors:
        for (double gx = x0 + 0.3; gx < x1 - 0.3; gx += 0.9)
            Face(cr, p, {{gx, y0, 0}, {gx + 0.45, y0, 0}, {gx + 0.45, y0, H * 0.75}, {gx, y0, H * 0.75}},
                 Rgb{0.38, 0.25, 0.14}, -0.3);
        break;
    case Cue::Barrels:
    case Cue::Salt:
    case Cue::Logs:
    case Cue::Nets:
    case Cue::Hives:
    case Cue::Antlers:
    case Cue::Loom: {
        // Product stacks before the house.
        Rgb c = cue == Cue::Barrels ? Palette::Wood
                : cue == Cue::Salt  ? Rgb{0.95, 0.95, 0.92}
                : cue == Cue::Logs  ? Rgb{0.6, 0.45, 0.25}
                : cue == Cue::Nets  ? Rgb{0.5, 0.5, 0.45}
                : cue == Cue::Hives ? Rgb{0.85, 0.65, 0.25}
                : cue == Cue::Loom  ? Rgb{0.75, 0.7, 0.85}
                                    : Rgb{0.5, 0.35, 0.2};
        for (int k = 0; k < 3; ++k) {
            const double gx = x0 - 0.6 + 0.0, gy = y0 + 0.3 + k * 0.6;
            const double x = p.X(gx, gy), y = p.Y(gx, gy, 0);
            if (cue == Cue::Barrels || cue == Cue::Hives) {
                cairo_arc(cr, x, y - 4, 3.5, 0, 2 * M_PI);
            } else if (cue == Cue::Logs) {
                cairo_rectangle(cr, x - 6, y - 5, 12, 4);
            } else if (cue == Cue::Salt) {
                cairo_move_to(cr, x - 5, y);
                cairo_line_to(cr, x, y - 7);
                cairo_line_to(cr, x + 5, y);
                cairo_close_path(cr);
            } else if (cue == Cue::Nets) {
                cairo_rectangle(cr, x - 1, y - 12, 1.5, 12);
                cairo_rectangle(cr, x - 6, y - 10, 10, 6);
            } else if (cue == Cue::Antlers) {
                cairo_move_to(cr, x, y - 10);
                cairo_line_to(cr, x - 5, y - 16);
                cairo_move_to(cr, x, y - 10);
                cairo_line_to(cr, x + 5, y - 16);
                SetColour(cr, Rgb{0.9, 0.85, 0.7});
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                continue;
            } else {
                cairo_rectangle(cr, x - 5, y - 8, 10, 7);
            }
            FillLit(cr, c, 0.3);
            Outline(cr, c);
        }
        break;
    }
    case Cue::Kiln:
    case Cue::Furnace: {
        const double gx = x1 - 0.9, gy = y0 - 0.0;
        const Rgb k = cue == Cue::Kiln ? Mix(Palette::Brick, Rgb{0.8, 0.5, 0.3}, 0.3) : Rgb{0.35, 0.32, 0.3};
        const double x = p.X(gx, gy + 0.3), y = p.Y(gx, gy + 0.3, 0);
        cairo_move_to(cr, x - 8, y);
        cairo_line_to(cr, x - 5, y - 22);
        cairo_line_to(cr, x + 5, y - 22);
        cairo_line_to(cr, x + 8, y);
        cairo_close_path(cr);
        FillLit(cr, k, 0.2);
        Outline(cr, k);
        cairo_arc(cr, x, y - 4, 3, 0, 2 * M_PI);
        SetColour(cr, Rgb{1.0, 0.5, 0.1}, 0.9);
        cairo_fill(cr);
        break;
    }
    case Cue::Fields:
    case Cue::Vines:
    case Cue::Pen: {
        // The fields take the back part of the plot; the farmhouse stands in front.
        for (double gx = 0.1; gx < p.h - 0.1; gx += 0.5) {
            const double px0 = gx, px1 = gx + 0.4;
            Rgb c = cue == Cue::Vines ? Rgb{0.3, 0.45, 0.2}
                    : cue == Cue::Pen ? Rgb{0.45, 0.55, 0.25}
                                      : Rgb{0.78, 0.66, 0.3};
            c = Mix(c, Palette::Snow, snow * 0.8);
            Face(cr, p,
                 {{px0, p.w * 0.55, 0}, {px1, p.w * 0.55, 0}, {px1, p.w - 0.1, 0}, {px0, p.w - 0.1, 0}}, c,
                 0.4);
        }
        if (cue == Cue::Pen) {
            SetColour(cr, Palette::Wood);
            cairo_set_line_width(cr, 1);
            p.Move(cr, 0.1, p.w * 0.5, 3);
            p.Line(cr, p.h - 0.1, p.w * 0.5, 3);
            cairo_stroke(cr);
            for (int k = 0; k < 4; ++k) {
                const double x = p.X(0.6 + k * 0.9, p.w * 0.75), y = p.Y(0.6 + k * 0.9, p.w * 0.75, 0);
                cairo_arc(cr, x, y - 3, 2.5, 0, 2 * M_PI);
                SetColour(cr, k % 2 ? Rgb{0.95, 0.95, 0.9} : Rgb{0.45, 0.3, 0.2});
                cairo_fill(cr);
            }
        }
        break;
    }
    default:
        break;
    }
}

// The shipyard and the repair dock: a timber yard on the shore, its shed at the far end and a
// slipway (with a hull on the stocks, or the dock's crane) running down to the water. In a
// point (s, d), s runs along the shore and d towards the water: the first look has its water
// beyond the up-left edge (d = gy), the turned one beyond the up-right edge (d = gx), so the
// same yard is laid out the other way round under the same light.
void DrawYard(cairo_t* cr, const Iso& p, const BodySpec& body, Cue cue, bool turned, double snow) {
    const double shore = turned ? p.w : p.h, depth = turned ? p.h : p.w;
    auto gx = [&](double s, double d) { return turned ? d : s; };
    auto gy = [&](double s, double d) { return turned ? s : d; };
    auto X = [&](double s, double d) { return p.X(gx(s, d), gy(s, d)); };
    auto Y = [&](double s, double d, double z) { return p.Y(gx(s, d), gy(s, d), z); };
    auto move = [&](double s, double d, double z) { p.Move(cr, gx(s, d), gy(s, d), z); };
    auto line = [&](double s, double d, double z) { p.Line(cr, gx(s, d), gy(s, d), z); };
    Plot(cr, p, Mix(Palette::Wood, Palette::Snow, snow * 0.5));
    BodySpec b = body;
    if (turned) b.ridgeAlongX = !b.ridgeAlongX;
    const double s0 = shore * 0.55, d0 = depth * 0.5, s1 = shore - 0.1, d1 = depth - 0.1;
    Body(cr, p, b, gx(s0, d0), gy(s0, d0), gx(s1, d1), gy(s1, d1), snow);
    if (cue == Cue::Slipway) {
        const double gs = shore * 0.25, dm = depth * 0.45;
        cairo_move_to(cr, X(gs - 0.6, 0.2), Y(gs - 0.6, 0.2, 10));
        cairo_curve_to(cr, X(gs - 0.9, dm), Y(gs - 0.9, dm, 2), X(gs, depth * 0.8), Y(gs, depth * 0.8, 4),
                       X(gs + 0.3, depth * 0.85), Y(gs + 0.3, depth * 0.85, 14));
        cairo_line_to(cr, X(gs + 0.6, 0.3), Y(gs + 0.6, 0.3, 16));
        cairo_close_path(cr);
        FillLit(cr, Palette::Wood, turned ? -0.2 : 0.1);
        Outline(cr, Palette::Wood);
        for (double k = 0.3; k < depth * 0.8; k += 0.5) {
            move(gs - 0.6, k, 10);
            line(gs + 0.6, k, 16);
        }
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    } else {
        move(shore * 0.3, depth * 0.3, 0);
        line(shore * 0.3, depth * 0.3, 40);
        line(shore * 0.1, depth * 0.1, 36);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// Draws a building: the body within its footprint, inset a little, and its cue.
Maker::Draw Building(BodySpec b, Cue cue, double bodyX0 = 0, double bodyY0 = 0, double bodyX1 = -1,
                     double bodyY1 = -1) {
    return [=](cairo_t* cr, const Iso& p, double snow) {
        const double x0 = bodyX0 + b.inset, y0 = bodyY0 + b.inset;
        const double x1 = (bodyX1 < 0 ? p.h : bodyX1) - b.inset, y1 = (bodyY1 < 0 ? p.w : bodyY1) - b.inset;
        if (cue == Cue::Fields || cue == Cue::Vines || cue == Cue::Pen)
            DrawCue(cr, p, cue, b, x0, y0, x1, y1, snow);
        if (cue == Cue::Slipway || cue == Cue::Dock) {
            DrawYard(cr, p, b, cue, false, snow);
            return;
        }
        const bool small = cue == Cue::Fields || cue == Cue::Vines || cue == Cue::Pen;
        const double bx1 = small ? x0 + (x1 - x0) * 0.55 : x1;
        const double by1 = small ? y0 + (y1 - y0) * 0.5 : y1;
        Body(cr, p, b, x0, y0, bx1, by1, snow);
        if (!small) DrawCue(cr, p, cue, b, x0, y0, bx1, by1, snow);
    };
}

// The fields of a grain or hemp farm as they grow: bare furrows, shoots, green, tall, ripe and
// (grain) stubble; one frame of the sprite's size each, transparent but for the field rows.
LetClip FieldClip(const fs::path& out, bool& ok, const std::string& name, bool hemp, int w, int h,
                  int spriteH) {
    const int spriteW = kHalfW * (w + h);
    const int frames = 6;
    const std::string tex = "iso/gfx/" + name + "_fields.png";
    Picture pic(spriteW * frames, spriteH);
    cairo_t* cr = pic.cr();
    const Rgb earth{0.45, 0.33, 0.2};
    const Rgb grain[frames] = {
        earth, {0.5, 0.5, 0.25}, {0.4, 0.58, 0.22}, {0.5, 0.62, 0.2}, {0.86, 0.72, 0.3}, {0.78, 0.7, 0.48}};
    const Rgb hempColours[frames] = {
        earth, {0.42, 0.5, 0.24}, {0.3, 0.52, 0.2}, {0.24, 0.46, 0.18}, {0.2, 0.4, 0.16}, {0.32, 0.44, 0.2}};
    for (int f = 0; f < frames; ++f) {
        cairo_save(cr);
        cairo_translate(cr, f * spriteW, 0);
        Iso p{w, h, double(spriteH)};
        const Rgb c = hemp ? hempColours[f] : grain[f];
        const double tall = hemp ? f * 2.0 : (f >= 2 && f <= 4 ? f - 1.0 : 0.0);
        for (double gx = 0.1; gx < p.h - 0.1; gx += 0.5) {
            const double px0 = gx, px1 = gx + 0.4;
            Face(cr, p,
                 {{px0, p.w * 0.55, 0}, {px1, p.w * 0.55, 0}, {px1, p.w - 0.1, 0}, {px0, p.w - 0.1, 0}}, c,
                 0.4);
            // The plants stand as short strokes along the row.
            if (f > 0) {
                SetColour(cr, Darker(c, 0.2));
                cairo_set_line_width(cr, 0.8);
                for (double gy = p.w * 0.58; gy < p.w - 0.12; gy += 0.12) {
                    const double gxm = (px0 + px1) / 2;
                    p.Move(cr, gxm, gy, 0);
                    p.Line(cr, gxm, gy, 1 + tall);
                }
                cairo_stroke(cr);
            }
        }
        cairo_restore(cr);
    }
    ok = pic.WritePng(out / tex) && ok;
    LetClip clip;
    clip.blockType = 3;
    clip.header = {1000, 0};
    for (int f = 0; f < frames; ++f)
        clip.frames.push_back({f * spriteW, 0, spriteW, spriteH});
    clip.texture = tex;
    return clip;
}

// ---- The workers and machines of the scripted workshops ----

// A labourer a few pixels tall standing at (x, y) (his feet), in a brown smock: `step` swings
// his legs, `arm` (-1..1) his working arm, `tool` what he holds in it.
enum class Tool { None, Seeds, Scythe, Sheaf, Rod, Shovel };
// A straight stroke of a tool's shaft.
void Shaft(cairo_t* cr, const Rgb& colour, double width, double x0, double y0, double x1, double y1) {
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}
void Labourer(cairo_t* cr, double x, double y, int step, double arm, Tool tool, const Rgb& smock) {
    SoftShadow(cr, x, y, 4, 1.5, 0.3);
    const double swing = (step % 2 == 0 ? 1.5 : -1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, x - 1, y - 5);
    cairo_line_to(cr, x - 1 - swing, y);
    cairo_move_to(cr, x + 1, y - 5);
    cairo_line_to(cr, x + 1 + swing, y);
    cairo_stroke(cr);
    cairo_rectangle(cr, x - 2.5, y - 11, 5, 6.5);
    FillLit(cr, smock, 0.3);
    Outline(cr, smock, 0.8);
    const Rgb skin{0.88, 0.70, 0.55};
    cairo_arc(cr, x, y - 13, 2, 0, 2 * M_PI);
    FillLit(cr, skin, 0.4);
    Outline(cr, skin, 0.6);
    // The arm reaches forward (to the right on screen) and up or down by `arm`.
    const double hx = x + 4, hy = y - 8 - arm * 3;
    SetColour(cr, smock);
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, x + 1.5, y - 10);
    cairo_line_to(cr, hx, hy);
    cairo_stroke(cr);
    switch (tool) {
    case Tool::Seeds:
        // Seeds scattered in a fan before the hand.
        SetColour(cr, Rgb{0.86, 0.76, 0.42});
        for (int k = 0; k < 4; ++k) {
            cairo_arc(cr, hx + 1 + k * 1.5, hy + 2 + (k % 2) * 2 + arm, 0.6, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        break;
    case Tool::Scythe:
        Shaft(cr, Palette::Wood, 1, hx - 2, hy - 4, hx + 2, hy + 6);
        SetColour(cr, Rgb{0.78, 0.80, 0.84});
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, hx + 2, hy + 6);
        cairo_curve_to(cr, hx + 4 + arm * 2, hy + 4, hx + 7, hy + 5, hx + 8 + arm * 2, hy + 7);
        cairo_stroke(cr);
        break;
    case Tool::Sheaf:
        cairo_rectangle(cr, hx - 1, hy - 4, 3, 6);
        FillLit(cr, Rgb{0.86, 0.72, 0.30}, 0.4);
        Outline(cr, Rgb{0.86, 0.72, 0.30}, 0.6);
        break;
    case Tool::Rod:
        Shaft(cr, Rgb{0.25, 0.25, 0.27}, 1.2, hx - 1, hy - 1, hx + 8, hy + 3 + arm * 2);
        break;
    case Tool::Shovel:
        Shaft(cr, Palette::Wood, 1, hx - 1, hy - 3, hx + 3, hy + 5);
        cairo_rectangle(cr, hx + 2, hy + 4, 3, 3);
        SetColour(cr, Rgb{0.30, 0.30, 0.32});
        cairo_fill(cr);
        break;
    case Tool::None:
        break;
    }
}

// The frames of a building's scripted clips, each clip a row of frames of one size in one
// texture: `paint(cr, clip, frame)` draws a frame with its top left at (0, 0).
struct WorkClip {
    int32_t blockType;
    std::vector<int32_t> header;
    int frames;
};
std::vector<LetClip> WorkClips(Maker& m, const std::string& name, int offX, int offY, int fw, int fh,
                               const std::vector<WorkClip>& clips,
                               const std::function<void(cairo_t*, int, int)>& paint) {
    const std::string tex = "iso/gfx/" + name + "_work.png";
    int most = 1;
    for (const WorkClip& c : clips)
        most = std::max(most, c.frames);
    Picture pic(fw * most, fh * int(clips.size()));
    std::vector<LetClip> out;
    for (size_t i = 0; i < clips.size(); ++i) {
        LetClip c;
        c.blockType = clips[i].blockType;
        c.header = clips[i].header;
        c.offX = offX;
        c.offY = offY;
        c.texture = tex;
        for (int f = 0; f < clips[i].frames; ++f) {
            cairo_save(pic.cr());
            cairo_translate(pic.cr(), f * fw, int(i) * fh);
            cairo_rectangle(pic.cr(), 0, 0, fw, fh);
            cairo_clip(pic.cr());
            paint(pic.cr(), int(i), f);
            cairo_restore(pic.cr());
            c.frames.push_back({f * fw, int(i) * fh, fw, fh});
        }
        out.push_back(c);
    }
    m.ok = pic.WritePng(m.out / tex) && m.ok;
    if (m.sheet) m.sheet->Add(name + "_work", pic);
    return out;
}

// Header of a clip of a grouped channel (kind 7, or 9 with repeats): frame time, no
// ping-pong, the wait and the start chance, the rest after it, its group and the next.
std::vector<int32_t> GroupHeader(int32_t ms, int32_t group, int32_t next, bool repeats, int32_t rest = 400) {
    std::vector<int32_t> h{ms, 0, 300, 1, rest, group, next};
    if (repeats) h.insert(h.end(), {1, 0});
    return h;
}

// The workers of the grain farm (block 4 sowing: in, sowing, out; block 5 harvest: in,
// reaping, binding) or of the hemp farm (block 4: walking the rows, cutting), walking over
// the field rows of the farm's south-east half.
std::vector<LetClip> FarmWorkers(Maker& m, const std::string& name, bool hemp, int w, int h, int spriteH) {
    const Iso p{w, h, double(spriteH)};
    // The field's box in sprite pixels (the rows of FieldClip), the figures a little taller.
    const double gx0 = 0.3, gx1 = p.h - 0.3, gy0 = p.w * 0.6, gy1 = p.w - 0.2;
    const int left = int(std::min(p.X(gx0, gy1), p.X(gx1, gy1))) - 4;
    const int right = int(std::max(p.X(gx0, gy0), p.X(gx1, gy0))) + 12;
    const int top = int(p.Y(gx1, gy1, 0)) - 20;
    const int bottom = int(p.Y(gx0, gy0, 0)) + 3;
    const int fw = right - left, fh = bottom - top;
    std::vector<WorkClip> clips;
    if (hemp) {
        clips = {{4, GroupHeader(160, 0, 1, true), 6}, {4, GroupHeader(160, 1, 0, true, 2000), 6}};
    } else {
        clips = {{4, GroupHeader(160, 0, 1, true), 6}, {4, GroupHeader(160, 1, 2, true), 8},
                 {4, GroupHeader(160, 2, 0, true), 6}, {5, GroupHeader(160, 0, 1, true), 6},
                 {5, GroupHeader(160, 1, 2, true), 8}, {5, GroupHeader(160, 2, 0, true), 6}};
    }
    const Rgb smock = hemp ? Rgb{0.45, 0.38, 0.25} : Rgb{0.55, 0.40, 0.24};
    return WorkClips(m, name, left, top, fw, fh, clips, [&](cairo_t* cr, int clip, int f) {
        const int n = clips[size_t(clip)].frames;
        const double t = n > 1 ? double(f) / (n - 1) : 0;
        // Walking in along the nearest row, working across the field, walking out again.
        const int kind = hemp ? (clip == 0 ? 0 : 1) : clip % 3;
        double gx, gy;
        if (kind == 0) {
            gx = gx0 + 0.2;
            gy = gy0 + (gy1 - gy0) * t * 0.5;
        } else if (kind == 1) {
            gx = gx0 + (gx1 - gx0) * t;
            gy = gy0 + (gy1 - gy0) * 0.5;
        } else {
            gx = gx1 - 0.2;
            gy = gy0 + (gy1 - gy0) * (0.5 + t * 0.5);
        }
        const bool harvest = !hemp && clip >= 3;
        const Tool tool = hemp      ? (kind == 1 ? Tool::Scythe : Tool::None)
                          : harvest ? (kind == 1   ? Tool::Scythe
                                       : kind == 2 ? Tool::Sheaf
                                                   : Tool::None)
                                    : (kind == 1 ? Tool::Seeds : Tool::None);
        Labourer(cr, p.X(gx, gy) - left, p.Y(gx, gy, 0) - top, f, std::sin(f * 1.6), tool, smock);
    });
}

// The fisherman's house: track A the nets on their poles lifting in the wind, track B the
// boat at the jetty rocking; both drawn while the fisher works.
std::vector<LetClip> FishermanTracks(Maker& m, int w, int h, int spriteH) {
    const Iso p{w, h, double(spriteH)};
    const int left = int(p.X(p.h - 0.2, 0.2)) - 20, top = int(p.Y(p.h - 0.2, 0.2, 0)) - 30;
    const std::vector<WorkClip> clips = {{3, {180, 0}, 6}, {4, {260, 1}, 4}};
    return WorkClips(m, "fisherman", left, top, 40, 40, clips, [](cairo_t* cr, int clip, int f) {
        if (clip == 0) {
            // Two poles and a net between them, billowing.
            Shaft(cr, Palette::Wood, 1.2, 6, 26, 6, 8);
            Shaft(cr, Palette::Wood, 1.2, 26, 30, 26, 12);
            const double belly = 3 + 3 * std::sin(f * M_PI / 3);
            cairo_move_to(cr, 6, 9);
            cairo_curve_to(cr, 14, 10 + belly, 18, 12 + belly, 26, 13);
            cairo_line_to(cr, 26, 22);
            cairo_curve_to(cr, 18, 21 + belly, 14, 19 + belly, 6, 18);
            cairo_close_path(cr);
            SetColour(cr, Rgb{0.30, 0.28, 0.22}, 0.55);
            cairo_fill_preserve(cr);
            SetColour(cr, Rgb{0.22, 0.20, 0.16});
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
        } else {
            // A small boat rocking by the jetty.
            const double dy = f % 2 ? 1 : 0, tilt = (f - 1.5) * 0.05;
            cairo_save(cr);
            cairo_translate(cr, 22, 32 + dy);
            cairo_rotate(cr, tilt);
            cairo_move_to(cr, -12, -3);
            cairo_line_to(cr, 12, -3);
            cairo_line_to(cr, 8, 3);
            cairo_line_to(cr, -8, 3);
            cairo_close_path(cr);
            FillLit(cr, Palette::Wood, 0.2);
            Outline(cr, Palette::Wood);
            cairo_restore(cr);
            SetColour(cr, Palette::Shallows, 0.7);
            cairo_set_line_width(cr, 0.8);
            cairo_move_to(cr, 8, 36 + dy);
            cairo_line_to(cr, 36, 36 + dy);
            cairo_stroke(cr);
        }
    });
}

// The iron smelter: block 3 the furnace's mouth burning (clip 0) and pouring (clip 1), block
// 4 the smelter stoking, fetching ore and tapping (clip 5), block 5 the glow over the stack.
std::vector<LetClip> SmelterClips(Maker& m, int w, int h, int spriteH) {
    const Iso p{w, h, double(spriteH)};
    const int left = int(p.X(p.h * 0.5, p.w * 0.1)) - 10, top = int(p.Y(p.h * 0.5, p.w * 0.1, 0)) - 40;
    std::vector<WorkClip> clips = {{3, {140, 0}, 4}, {3, {140, 0}, 6}};
    for (int k = 0; k < 6; ++k)
        clips.push_back({4, {180, 0, 300, 1, 300, k, k == 5 ? 0 : k + 1}, 6});
    clips.push_back({5, {200, 0}, 6});
    return WorkClips(m, "ironsmelter", left, top, 44, 44, clips, [](cairo_t* cr, int clip, int f) {
        const Rgb fire{1.0, 0.55, 0.15};
        if (clip <= 1) {
            // The furnace mouth, low at the wall.
            cairo_rectangle(cr, 4, 26, 10, 8);
            SetColour(cr, Rgb{0.15, 0.1, 0.08});
            cairo_fill(cr);
            cairo_rectangle(cr, 5, 28 + (f % 2), 8, 6 - (f % 2));
            SetColour(cr, Mix(fire, Rgb{1, 0.9, 0.5}, 0.3 * (f % 3)));
            cairo_fill(cr);
            if (clip == 1) {
                // The iron runs out into the mould.
                SetColour(cr, Rgb{1.0, 0.75, 0.3});
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, 13, 33);
                cairo_line_to(cr, 13 + 3 * f, 38);
                cairo_stroke(cr);
            }
        } else if (clip <= 7) {
            const int k = clip - 2;
            const double x = 18 + (k == 1 || k == 2 ? f * 2.0 : 0) - (k == 3 ? f : 0);
            const Tool tool = k == 5 ? Tool::Rod : k == 0 || k == 4 ? Tool::Shovel : Tool::None;
            Labourer(cr, x, 40, f, std::sin(f * 1.3), tool, Rgb{0.32, 0.26, 0.22});
        } else {
            // The glow above the stack, pulsing.
            const double a = 0.25 + 0.12 * std::sin(f * M_PI / 3);
            cairo_pattern_t* glow = cairo_pattern_create_radial(22, 10, 0, 22, 10, 12);
            cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.6, 0.2, a + 0.3);
            cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.4, 0.1, 0);
            cairo_set_source(cr, glow);
            cairo_arc(cr, 22, 10, 12, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        }
    });
}

// The sawmill's six clips: 0 a log rolled in, 1 boards carried out (track A); 2 the saw
// starting, 3 coming to rest (its last frame the saw at rest), 4 cutting, 5 a pause (track
// B). Written as blocks 3, 4, 5, 8, 6 and 7.
std::vector<LetClip> SawmillClips(Maker& m, int w, int h, int spriteH) {
    const Iso p{w, h, double(spriteH)};
    const int left = int(p.X(p.h * 0.5, p.w * 0.2)) - 8, top = int(p.Y(p.h * 0.5, p.w * 0.2, 0)) - 34;
    const std::vector<WorkClip> clips = {{3, {150, 0}, 8}, {4, {150, 0}, 8}, {5, {120, 0}, 4},
                                         {8, {120, 0}, 4}, {6, {90, 0}, 6},  {7, {200, 0}, 4}};
    return WorkClips(m, "sawmill", left, top, 48, 40, clips, [](cairo_t* cr, int clip, int f) {
        if (clip <= 1) {
            const double x = clip == 0 ? 2 + f * 3.0 : 26 + f * 2.5;
            Labourer(cr, x + 6, 36, f, clip == 0 ? -0.5 : 0.8, Tool::None, Rgb{0.50, 0.36, 0.22});
            // The log before him, or the boards on his shoulder.
            if (clip == 0) {
                cairo_arc(cr, x + 14, 34, 3, 0, 2 * M_PI);
                FillLit(cr, Palette::Wood, 0.3);
                Outline(cr, Palette::Wood);
            } else {
                cairo_rectangle(cr, x + 1, 24, 14, 2);
                FillLit(cr, Mix(Palette::Wood, Palette::Sand, 0.4), 0.3);
                Outline(cr, Palette::Wood, 0.6);
            }
            return;
        }
        // The frame saw: two posts and a blade going up and down.
        Shaft(cr, Palette::Timber, 1.5, 20, 34, 20, 8);
        Shaft(cr, Palette::Timber, 1.5, 32, 34, 32, 8);
        double lift = 0;
        if (clip == 2)
            lift = f * 2.0; // starting
        else if (clip == 3)
            lift = (3 - f) * 2.0; // stopping, last frame at rest
        else if (clip == 4)
            lift = (f % 3) * 3.0;
        else
            lift = 1;
        cairo_rectangle(cr, 21, 10 + lift, 10, 14);
        SetColour(cr, Rgb{0.70, 0.72, 0.76});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_move_to(cr, 26, 10 + lift);
        cairo_line_to(cr, 26, 24 + lift);
        cairo_stroke(cr);
        if (clip == 4) {
            // Sawdust.
            SetColour(cr, Palette::Sand);
            for (int k = 0; k < 3; ++k) {
                cairo_arc(cr, 27 + k * 2 + f % 2, 33 - k, 0.7, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        }
    });
}

// The repair dock: block 3 a hull laid up in the dock, blocks 4 and 5 two carpenters at work
// on it, block 6 the scaffolding that grows with the dock's hands (one frame a stage), block
// 7 the crane swinging a beam over.
std::vector<LetClip> RepairDockClips(Maker& m, int w, int h, int spriteH) {
    const Iso p{w, h, double(spriteH)};
    const int left = int(p.X(p.h * 0.2, p.w * 0.8)) - 10, top = int(p.Y(p.h * 0.2, p.w * 0.8, 0)) - 50;
    const int fw = int(p.X(p.h * 0.8, p.w * 0.2)) + 10 - left, fh = 64;
    const std::vector<WorkClip> clips = {
        {3, {1}, 1}, {4, {200, 0}, 4}, {5, {240, 0}, 4}, {6, {1}, 8}, {7, {300, 1}, 5}};
    const Rgb smock{0.48, 0.36, 0.24};
    return WorkClips(m, "repairdock", left, top, fw, fh, clips, [&](cairo_t* cr, int clip, int f) {
        const double cx = fw * 0.5, base = fh - 12;
        switch (clip) {
        case 0:
            // The hull on its keel blocks, bow to the upper right.
            cairo_move_to(cr, cx - 30, base - 4);
            cairo_curve_to(cr, cx - 20, base + 8, cx + 20, base - 8, cx + 34, base - 22);
            cairo_line_to(cr, cx + 30, base - 32);
            cairo_curve_to(cr, cx + 10, base - 20, cx - 20, base - 14, cx - 34, base - 16);
            cairo_close_path(cr);
            FillLit(cr, Palette::Wood, 0.2);
            Outline(cr, Palette::Wood);
            break;
        case 1:
        case 2:
            Labourer(cr, clip == 1 ? cx - 14 : cx + 12, clip == 1 ? base + 4 : base - 8, 0,
                     f % 2 ? 1.0 : -0.6, Tool::Rod, smock);
            break;
        case 3:
            // f + 1 stages of scaffolding poles along the hull.
            SetColour(cr, Palette::Timber);
            cairo_set_line_width(cr, 1.2);
            for (int k = 0; k <= f; ++k) {
                const double x = cx - 28 + k * 8, y = base + 2 - k * 3.5;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x, y - 22);
                if (k > 0) {
                    cairo_move_to(cr, x - 8, y - 12 + 3.5);
                    cairo_line_to(cr, x, y - 12);
                }
            }
            cairo_stroke(cr);
            break;
        default: {
            // The crane's jib, swinging from its post at the right.
            const double px = fw - 12, py = 10, ang = 2.6 + f * 0.12;
            SetColour(cr, Palette::Timber);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, px, base);
            cairo_line_to(cr, px, py);
            cairo_line_to(cr, px + std::cos(ang) * 34, py + std::sin(ang) * 10);
            cairo_stroke(cr);
            SetColour(cr, Palette::Ink);
            cairo_set_line_width(cr, 0.6);
            cairo_move_to(cr, px + std::cos(ang) * 34, py + std::sin(ang) * 10);
            cairo_line_to(cr, px + std::cos(ang) * 34, py + std::sin(ang) * 10 + 16);
            cairo_stroke(cr);
            break;
        }
        }
    });
}

// The turned repair dock's clips, in the blocks and frames of the first look's: its hull lies
// along the slip towards the water beyond the up-right edge, bow to the water, so its planked
// side faces the viewer away from the light; the carpenters, the scaffolding along that side
// and the crane by the shed are placed on the dock's own ground.
std::vector<LetClip> TurnedRepairDockClips(Maker& m, int w, int h, int spriteH) {
    const Iso p{w, h, double(spriteH)};
    // s along the shore (gy), d towards the water (gx).
    const double shore = w, depth = h, sc = shore * 0.3, dA = depth * 0.2, dB = depth * 0.9;
    const double beam = 0.5, postS = shore * 0.3, postD = depth * 0.3;
    auto X = [&](double s, double d) { return p.X(d, s); };
    auto Y = [&](double s, double d, double z) { return p.Y(d, s, z); };
    // The frame holds the hull, the scaffolding and the crane's reach.
    const int left = int(X(sc + beam + 0.6, dA)) - 14, right = int(X(sc - beam - 0.6, dB)) + 14;
    const int top = int(Y(postS, postD + 0.2, 44)) - 30, bottom = int(Y(sc - beam - 0.6, dA, 0)) + 8;
    const int fw = std::max(right, int(X(postS - 1.6, postD)) + 6) - left, fh = bottom - top;
    const std::vector<WorkClip> clips = {
        {3, {1}, 1}, {4, {200, 0}, 4}, {5, {240, 0}, 4}, {6, {1}, 8}, {7, {300, 1}, 5}};
    const Rgb smock{0.48, 0.36, 0.24};
    return WorkClips(m, "repairdock1", left, top, fw, fh, clips, [=](cairo_t* cr, int clip, int f) {
        auto fx = [&](double s, double d) { return X(s, d) - left; };
        auto fy = [&](double s, double d, double z) { return Y(s, d, z) - top; };
        auto move = [&](double s, double d, double z) { cairo_move_to(cr, fx(s, d), fy(s, d, z)); };
        auto line = [&](double s, double d, double z) { cairo_line_to(cr, fx(s, d), fy(s, d, z)); };
        // The sheer rises a little towards the bow.
        auto sheer = [&](double d) { return 16 + 4 * (d - dA) / (dB - dA); };
        switch (clip) {
        case 0: {
            // The open hull: its inside and frames, then the near side with its strakes.
            move(sc - beam, dA, sheer(dA));
            line(sc - beam, dB - 0.5, sheer(dB - 0.5));
            line(sc, dB + 0.1, sheer(dB) + 2);
            line(sc + beam, dB - 0.5, sheer(dB - 0.5));
            line(sc + beam, dA, sheer(dA));
            cairo_close_path(cr);
            FillLit(cr, Darker(Palette::Wood, 0.35), 0.3);
            Outline(cr, Palette::Wood);
            SetColour(cr, Palette::Timber);
            cairo_set_line_width(cr, 0.8);
            for (double d = dA + 0.35; d < dB - 0.5; d += 0.45) {
                move(sc - beam, d, sheer(d));
                line(sc + beam, d, sheer(d));
            }
            cairo_stroke(cr);
            move(sc - beam, dA, sheer(dA));
            line(sc - beam, dB - 0.5, sheer(dB - 0.5));
            line(sc, dB + 0.1, sheer(dB) + 2);
            line(sc - 0.1, dB - 0.3, 4);
            line(sc - 0.2, dA + 0.5, 3);
            cairo_curve_to(cr, fx(sc - 0.4, dA + 0.1), fy(sc - 0.4, dA + 0.1, 4), fx(sc - beam, dA),
                           fy(sc - beam, dA, 10), fx(sc - beam, dA), fy(sc - beam, dA, sheer(dA)));
            cairo_close_path(cr);
            FillLit(cr, Palette::Wood, -0.3);
            Outline(cr, Palette::Wood);
            SetColour(cr, Darker(Palette::Wood, 0.3));
            cairo_set_line_width(cr, 0.6);
            for (double z : {7.0, 11.0}) {
                move(sc - beam + 0.1, dA + 0.3, z + 1);
                line(sc - 0.15, dB - 0.2, z + 3);
            }
            cairo_stroke(cr);
            break;
        }
        case 1:
        case 2: {
            // One carpenter by the stern, one by the bow, on the dock's floor.
            const double d = clip == 1 ? dA + 0.5 : dB - 0.9;
            Labourer(cr, fx(sc - beam - 0.45, d), fy(sc - beam - 0.45, d, 0), 0, f % 2 ? 1.0 : -0.6,
                     Tool::Rod, smock);
            break;
        }
        case 3:
            // f + 1 stages of scaffolding poles along the near side, with their ledgers.
            SetColour(cr, Palette::Timber);
            cairo_set_line_width(cr, 1.2);
            for (int k = 0; k <= f; ++k) {
                const double d = dA + 0.25 + k * (dB - dA - 0.6) / 7;
                move(sc - beam - 0.3, d, 0);
                line(sc - beam - 0.3, d, 24);
                if (k > 0) {
                    const double back = dA + 0.25 + (k - 1) * (dB - dA - 0.6) / 7;
                    move(sc - beam - 0.3, back, 12);
                    line(sc - beam - 0.3, d, 12);
                }
            }
            cairo_stroke(cr);
            break;
        default: {
            // The crane's jib swinging over the hull from its post by the shed.
            const double ang = 0.5 + f * 0.25, reach = 1.4;
            const double es = postS - std::cos(ang) * reach, ed = postD + std::sin(ang) * reach;
            SetColour(cr, Palette::Timber);
            cairo_set_line_width(cr, 2);
            move(postS, postD, 40);
            line(es, ed, 36);
            cairo_stroke(cr);
            SetColour(cr, Palette::Ink);
            cairo_set_line_width(cr, 0.6);
            move(es, ed, 36);
            line(es, ed, 20);
            cairo_stroke(cr);
            break;
        }
        }
    });
}

// The yards' timber sheds, in both their looks.
const BodySpec kShipyardBody{18, 10, true, Palette::Wood, Palette::RoofTile, false, 0.1};
const BodySpec kRepairDockBody{16, 10, true, Palette::Wood, Palette::RoofTile, false, 0.1};

struct PlainBuilding {
    uint32_t type;
    const char* name;
    int w, h; // footprint tiles (south-west, south-east edges)
    Cue cue;
    BodySpec body;
    bool smoke;
};

void MakeBuildings(Maker& m, const std::string& smoke) {
    const Rgb stone = Palette::Sandstone, brick = Palette::Brick, plaster = Palette::Plaster;
    const Rgb tile = Palette::RoofTile, slate = Palette::Slate;
    const PlainBuilding list[] = {
        {0, "markethall", 4, 3, Cue::Arcade, {22, 14, true, stone, tile, false, 0.2}, false},
        {1, "shipyard", 4, 6, Cue::Slipway, kShipyardBody, false},
        {2, "tavern", 2, 3, Cue::Sign, {22, 13, true, plaster, tile, true, 0.15}, true},
        {5, "lender", 2, 3, Cue::Columns, {26, 10, true, stone, slate, false, 0.2}, false},
        {7, "guildhall", 3, 4, Cue::Arms, {30, 14, true, brick, slate, false, 0.15}, true},
        {8, "weaponsmith", 2, 3, Cue::Forge, {18, 10, true, brick, tile, false, 0.15}, true},
        {9, "bathhouse", 4, 3, Cue::Dome, {18, 8, true, stone, tile, false, 0.25}, true},
        {11, "armoury", 4, 3, Cue::Battle, {26, 0.5, true, Mix(stone, brick, 0.4), slate, false, 0.2}, false},
        {27, "repairdock", 4, 6, Cue::Dock, kRepairDockBody, false},
        {45,
         "rivalkontor",
         4,
         3,
         Cue::Hoist,
         {34, 16, true, Mix(brick, Rgb{0.3, 0.3, 0.35}, 0.4), slate, false, 0.2},
         false},
        {51,
         "overland",
         2,
         3,
         Cue::Barn,
         {18, 16, true, Palette::Wood, Mix(tile, Palette::Wood, 0.4), false, 0.1},
         false},
        {83,
         "grainfarm",
         4,
         5,
         Cue::Fields,
         {16, 10, true, plaster, Rgb{0.75, 0.65, 0.35}, true, 0.1},
         false},
        {84, "hempfarm", 4, 5, Cue::Fields, {16, 10, true, plaster, tile, true, 0.1}, false},
        {85, "sheepfarm", 4, 5, Cue::Pen, {16, 10, true, plaster, tile, true, 0.1}, false},
        {86, "cattlefarm", 4, 5, Cue::Pen, {18, 12, true, Palette::Wood, tile, false, 0.1}, false},
        {87,
         "fisherman",
         2,
         3,
         Cue::Nets,
         {16, 12, true, Palette::Wood, Mix(tile, Palette::Wood, 0.5), false, 0.2},
         false},
        {88, "brewery", 4, 5, Cue::Barrels, {24, 12, true, brick, tile, false, 0.5}, true},
        {89, "apiary", 4, 5, Cue::Hives, {16, 10, true, plaster, tile, true, 0.6}, false},
        {90, "weavingmill", 4, 5, Cue::Loom, {24, 12, true, plaster, slate, true, 0.5}, true},
        {91, "workshop", 4, 5, Cue::Logs, {22, 12, true, brick, tile, false, 0.5}, true},
        {92, "vineyard", 4, 5, Cue::Vines, {16, 10, true, plaster, tile, false, 0.1}, false},
        {93,
         "huntinglodge",
         4,
         5,
         Cue::Antlers,
         {18, 14, true, Palette::Wood, Mix(tile, Palette::Wood, 0.5), false, 0.6},
         true},
        {94, "saltworks", 4, 5, Cue::Salt, {20, 10, true, Mix(stone, plaster, 0.5), slate, false, 0.6}, true},
        {96,
         "ironsmelter",
         4,
         5,
         Cue::Furnace,
         {22, 10, true, Rgb{0.4, 0.36, 0.33}, slate, false, 0.6},
         false},
        {97, "pitchmaker", 4, 5, Cue::Kiln, {18, 10, true, Palette::Wood, tile, false, 0.6}, true},
        {98, "brickworks", 4, 5, Cue::Kiln, {20, 10, true, brick, tile, false, 0.6}, true},
        {99, "pottery", 4, 5, Cue::Kiln, {20, 12, true, plaster, tile, true, 0.6}, true},
        {100, "sawmill", 4, 5, Cue::Logs, {20, 12, true, Palette::Wood, tile, false, 0.6}, false},
        {101, "hospital", 4, 3, Cue::Cross, {24, 14, true, plaster, tile, false, 0.2}, false},
        {103, "mint", 3, 4, Cue::Coin, {26, 12, true, stone, slate, false, 0.2}, false},
        {104, "school", 3, 4, Cue::Book, {22, 14, true, brick, tile, false, 0.2}, false},
    };
    for (const PlainBuilding& b : list) {
        std::vector<LetClip> extra;
        const int spriteH = kHalfH * (b.w + b.h) + 70;
        if (b.smoke) {
            // The chimney sits near the middle of the roof.
            Iso iso{b.w, b.h, double(spriteH)};
            const int x = int(iso.X(b.h * 0.5, b.w * 0.5)) - 6;
            const int y = int(iso.Y(b.h * 0.5, b.w * 0.5, b.body.wallH + b.body.roofRise + 4)) - 16;
            extra.push_back(SmokeClip(smoke, x, y));
        }
        std::vector<int32_t> params{1};
        std::vector<LetClip> work;
        if (b.type == 83 || b.type == 84) {
            // Snow flag, growth days, no alternative.
            params = {1, 2, 0};
            extra.push_back(FieldClip(m.out, m.ok, b.name, b.type == 84, b.w, b.h, spriteH));
            work = FarmWorkers(m, b.name, b.type == 84, b.w, b.h, spriteH);
        }
        if (b.type == 87) work = FishermanTracks(m, b.w, b.h, spriteH);
        if (b.type == 96) work = SmelterClips(m, b.w, b.h, spriteH);
        if (b.type == 100) work = SawmillClips(m, b.w, b.h, spriteH);
        if (b.type == 27) work = RepairDockClips(m, b.w, b.h, spriteH);
        extra.insert(extra.end(), work.begin(), work.end());
        m.Make(b.name, b.type, b.w, b.h, 70, params, Building(b.body, b.cue), true, true, extra);
    }
    // Production buildings with alternative looks (variant buildings): the look 0 and one
    // alternative with the house turned about.
    for (uint32_t type : {83u, 84u, 85u, 86u, 89u, 92u}) {
        BodySpec body{16, 10, false, plaster, Mix(tile, Palette::Wood, 0.3), true, 0.1};
        const Cue cue = type == 85 || type == 86 ? Cue::Pen
                        : type == 92             ? Cue::Vines
                        : type == 89             ? Cue::Hives
                                                 : Cue::Fields;
        std::vector<LetClip> extra;
        if (type == 83 || type == 84)
            extra.push_back(FieldClip(m.out, m.ok, "farm" + std::to_string(type) + "_alt", type == 84, 4, 5,
                                      kHalfH * 9 + 70));
        m.Make("farm" + std::to_string(type) + "_alt", type, 4, 5, 70,
               {1, type == 83 || type == 84 ? 2 : 0, 1}, Building(body, cue), true, false, extra);
    }
    // Warehouse: look 0 faces north-east (2 x 3), look 1 north-west (3 x 2).
    BodySpec store{16, 9, true, brick, tile, false, 0.1};
    m.Make("warehouse0", 102, 2, 3, 50, {1, 32}, Building(store, Cue::Doors));
    store.ridgeAlongX = false;
    m.Make("warehouse1", 102, 3, 2, 50, {1, 224}, Building(store, Cue::Doors));
    // Mine: a pithead with a wheel; look 0 faces south-east, look 1 south-west.
    for (int look = 0; look < 2; ++look)
        m.Make("mine" + std::to_string(look), 95, 2, 2, 50, {1, look ? 160 : 96},
               [look](cairo_t* cr, const Iso& p, double snow) {
                   Plot(cr, p, Mix(Rgb{0.4, 0.35, 0.3}, Palette::Snow, snow * 0.5));
                   Box(cr, p, 0.3, 0.3, 1.3, 1.3, 0, 14, Palette::Wood);
                   GableRoof(cr, p, 0.3, 0.3, 1.3, 1.3, 14, 8, look == 0, Palette::RoofTile, Palette::Wood,
                             snow);
                   const double gx = look ? 1.6 : 0.7, gy = look ? 0.7 : 1.6;
                   const double x = p.X(gx, gy), y = p.Y(gx, gy, 26);
                   cairo_arc(cr, x, y, 8, 0, 2 * M_PI);
                   SetColour(cr, Palette::Timber);
                   cairo_set_line_width(cr, 1.5);
                   cairo_stroke(cr);
                   cairo_move_to(cr, x - 8, y);
                   cairo_line_to(cr, x + 8, y);
                   cairo_move_to(cr, x, y - 8);
                   cairo_line_to(cr, x, y + 8);
                   cairo_stroke(cr);
               });
    // Well.
    m.Make("well", 82, 1, 1, 24, {1}, [](cairo_t* cr, const Iso& p, double snow) {
        const double x = p.X(0.5, 0.5), y = p.Y(0.5, 0.5, 0);
        cairo_arc(cr, x, y - 4, 8, 0, 2 * M_PI);
        FillLit(cr, Palette::Cobble, 0.2);
        Outline(cr, Palette::Cobble);
        cairo_arc(cr, x, y - 5, 5, 0, 2 * M_PI);
        SetColour(cr, Palette::Sea);
        cairo_fill(cr);
        cairo_rectangle(cr, x - 7, y - 20, 1.5, 14);
        cairo_rectangle(cr, x + 5.5, y - 20, 1.5, 14);
        SetColour(cr, Palette::Timber);
        cairo_fill(cr);
        cairo_move_to(cr, x - 10, y - 18);
        cairo_line_to(cr, x, y - 25);
        cairo_line_to(cr, x + 10, y - 18);
        cairo_close_path(cr);
        FillLit(cr, Mix(Palette::RoofTile, Palette::Snow, snow), 0.4);
        Outline(cr, Palette::RoofTile);
    });
    // Harbour master's house on the quay, and the trading quay with its crane and goods.
    m.Make("harbourmaster", 21, 2, 2, 60, {1}, [](cairo_t* cr, const Iso& p, double snow) {
        Plot(cr, p, Mix(Palette::Wood, Palette::Snow, snow * 0.5));
        BodySpec b{20, 10, true, Palette::Plaster, Palette::Slate, true, 0.3};
        Body(cr, p, b, 0.3, 0.3, 1.7, 1.7, snow);
        p.Move(cr, 1.0, 1.0, 30);
        p.Line(cr, 1.0, 1.0, 44);
        SetColour(cr, Palette::Timber);
        cairo_stroke(cr);
        cairo_rectangle(cr, p.X(1, 1), p.Y(1, 1, 44), 8, 5);
        SetColour(cr, Palette::Town);
        cairo_fill(cr);
        // Lanterns on posts at the harbour's corners on the quay.
        for (const auto& at : {std::array<double, 2>{0.1, 1.9}, std::array<double, 2>{1.9, 0.1}}) {
            p.Move(cr, at[0], at[1], 0);
            p.Line(cr, at[0], at[1], 12);
            SetColour(cr, Palette::Timber);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            cairo_rectangle(cr, p.X(at[0], at[1]) - 1.5, p.Y(at[0], at[1], 14) - 1, 3, 3);
            SetColour(cr, Rgb{0.95, 0.8, 0.35});
            cairo_fill(cr);
            LightGlow(p.X(at[0], at[1]), p.Y(at[0], at[1], 13), 10);
        }
    });
    m.Make("tradequay", 22, 2, 2, 60, {1}, [](cairo_t* cr, const Iso& p, double snow) {
        Plot(cr, p, Mix(Palette::Wood, Palette::Snow, snow * 0.5));
        for (int k = 0; k < 3; ++k) {
            const double gx = 0.4 + k * 0.5, gy = 0.5;
            Box(cr, p, gx, gy, gx + 0.35, gy + 0.35, 0, 7, k == 1 ? Rgb{0.5, 0.4, 0.3} : Palette::Wood,
                &Palette::Wood);
        }
        // A treadwheel crane.
        p.Move(cr, 1.5, 1.5, 0);
        p.Line(cr, 1.5, 1.5, 40);
        p.Line(cr, 0.6, 1.8, 34);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        p.Move(cr, 0.6, 1.8, 34);
        p.Line(cr, 0.6, 1.8, 18);
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
    });
}

// Houses: 3 kinds x 3 sub-variants (growth stages) x 2 orientations x 5 styles.
void MakeHouses(Maker& m) {
    const uint32_t types[3] = {42, 80, 81};
    const char* names[3] = {"poorhouse", "gabledhouse", "merchanthouse"};
    for (int style = 0; style < kStyles; ++style) {
        const Style st = StyleOf(style);
        for (int kind = 0; kind < 3; ++kind)
            for (int turned = 0; turned < 2; ++turned)
                for (int sub = 0; sub < 3; ++sub) {
                    BodySpec b;
                    b.inset = 0.2 - 0.03 * sub;
                    b.ridgeAlongX = !turned;
                    if (kind == 0) {
                        b.wall = st.plaster;
                        b.timber = true;
                        b.roof = Mix(st.roof, Palette::Wood, 0.3);
                        b.wallH = 14 + 2 * sub;
                        b.roofRise = 12;
                    } else if (kind == 1) {
                        b.wall = Mix(st.plaster, Rgb{0.95, 0.9, 0.8}, 0.3);
                        b.roof = st.roof;
                        b.wallH = 20 + 3 * sub;
                        b.roofRise = 15;
                    } else {
                        b.wall = st.brick;
                        b.roof = style == 1 ? Palette::Slate : Mix(st.roof, Palette::Slate, 0.5);
                        b.wallH = 28 + 4 * sub;
                        b.roofRise = 16;
                    }
                    const int w = turned ? 3 : 2, h = turned ? 2 : 3;
                    const std::string name = std::string(names[kind]) + "_s" + std::to_string(style) + "_" +
                                             (turned ? "nw" : "ne") + std::to_string(sub);
                    Maker::Draw draw = [b, kind, turned](cairo_t* cr, const Iso& p, double snow) {
                        const double x0 = b.inset, y0 = b.inset, x1 = p.h - b.inset, y1 = p.w - b.inset;
                        Body(cr, p, b, x0, y0, x1, y1, snow);
                        if (kind == 2 && !turned)
                            SteppedGable(cr, p, x0, y0, y1, b.wallH, b.roofRise + 4, b.wall);
                        if (kind == 1) {
                            // A dormer: the wealthy house's gabled cue.
                            const double gx = (x0 + x1) / 2;
                            Face(cr, p,
                                 {{gx - 0.2, y0, b.wallH}, {gx + 0.2, y0, b.wallH}, {gx, y0, b.wallH + 8}},
                                 b.wall, -0.4);
                        }
                    };
                    m.Make(name, types[kind], w, h, 70, {1, sub, turned ? 224 : 32, style}, draw, true,
                           style == 2 && sub == 2, FireClips());
                }
    }
}

// Town hall, church, chapel and kontor looks per style.
void MakeTownBuildings(Maker& m, const std::string& smoke) {
    for (int style = 0; style < kStyles; ++style) {
        const Style st = StyleOf(style);
        const bool sheet = style == 2;
        // Town hall: long brick hall with a stepped gable and an arcade.
        BodySpec hall{30, 16, true, st.brick, st.roof, false, 0.25};
        m.Make(
            "townhall_s" + std::to_string(style), 3, 6, 4, 90, {1, style},
            [hall](cairo_t* cr, const Iso& p, double snow) {
                const double x0 = hall.inset, y0 = hall.inset, x1 = p.h - hall.inset, y1 = p.w - hall.inset;
                Body(cr, p, hall, x0, y0, x1, y1, snow);
                SteppedGable(cr, p, x0, y0, y1, hall.wallH, hall.roofRise + 14, hall.wall);
                DrawCue(cr, p, Cue::Arcade, hall, x0, y0, x1, y1, snow);
                Box(cr, p, x1 - 1.0, y1 - 1.0, x1 - 0.4, y1 - 0.4, hall.wallH, hall.wallH + 30, hall.wall);
                Spire(cr, p, x1 - 1.05, y1 - 1.05, x1 - 0.35, y1 - 0.35, hall.wallH + 30, 14,
                      Mix(Palette::Copper, Palette::Snow, snow * 0.5));
            },
            true, sheet);
        // Church: nave and a tall tower with a green spire; the stages add nave length and tower.
        for (int stage = 0; stage < 4; ++stage) {
            const double towerH = 40 + 14 * stage;
            m.Make(
                "church_s" + std::to_string(style) + "_" + std::to_string(stage), 4, 6, 4, 150,
                {1, style, stage},
                [st, stage, towerH](cairo_t* cr, const Iso& p, double snow) {
                    BodySpec nave{26 + 2.0 * stage, 18, true, st.brick, st.roof, false, 0.3};
                    const double x0 = 0.3, y0 = 0.9, x1 = p.h - 0.3 - (3 - stage) * 0.4, y1 = p.w - 0.9;
                    Body(cr, p, nave, x0 + 1.2, y0, x1, y1, snow);
                    // The tower at the west end of the nave.
                    const double tx0 = 0.3, ty0 = (p.w - 1.4) / 2, tx1 = 1.6, ty1 = ty0 + 1.4;
                    Box(cr, p, tx0, ty0, tx1, ty1, 0, towerH, st.brick);
                    Windows(cr, p, tx0, ty0, tx1, ty1, towerH * 0.5, towerH, 1, Palette::Timber);
                    Spire(cr, p, tx0 - 0.05, ty0 - 0.05, tx1 + 0.05, ty1 + 0.05, towerH, 60 + 10 * stage,
                          Mix(Palette::Copper, Palette::Snow, snow * 0.4));
                },
                true, sheet && stage == 3);
        }
        // Chapel: small with a ridge turret.
        BodySpec chapel{18, 12, true, st.brick, st.roof, false, 0.3};
        m.Make(
            "chapel_s" + std::to_string(style), 105, 4, 3, 70, {1, style},
            [chapel](cairo_t* cr, const Iso& p, double snow) {
                const double x0 = 0.4, y0 = 0.5, x1 = p.h - 0.4, y1 = p.w - 0.5;
                Body(cr, p, chapel, x0, y0, x1, y1, snow);
                const double gx = (x0 + x1) / 2, gy = (y0 + y1) / 2;
                Box(cr, p, gx - 0.2, gy - 0.2, gx + 0.2, gy + 0.2, chapel.wallH + 6, chapel.wallH + 18,
                    Palette::Wood);
                Spire(cr, p, gx - 0.25, gy - 0.25, gx + 0.25, gy + 0.25, chapel.wallH + 18, 14,
                      Mix(Palette::Copper, Palette::Snow, snow * 0.4));
            },
            true, sheet);
    }
    // Kontor: five looks by the owner's standing, taller and richer as it grows.
    for (int look = 0; look < 5; ++look) {
        BodySpec b{30.0 + 4 * look,
                   16,
                   true,
                   Mix(Palette::Brick, Palette::Plaster, look == 1 ? 0.5 : 0.0),
                   look >= 3 ? Palette::Slate : Palette::RoofTile,
                   false,
                   0.2};
        std::vector<LetClip> extra;
        m.Make(
            "kontor" + std::to_string(look), 44, 4, 3, 90, {1, look},
            [b](cairo_t* cr, const Iso& p, double snow) {
                const double x0 = 0.3, y0 = 0.3, x1 = p.h - 0.3, y1 = p.w - 0.3;
                Body(cr, p, b, x0, y0, x1, y1, snow);
                DrawCue(cr, p, Cue::Hoist, b, x0, y0, x1, y1, snow);
                // The owner's flag.
                const double x = p.X(x1, y1), y = p.Y(x1, y1, b.wallH + b.roofRise);
                cairo_rectangle(cr, x, y - 16, 1.2, 16);
                SetColour(cr, Palette::Timber);
                cairo_fill(cr);
                cairo_rectangle(cr, x + 1.2, y - 16, 8, 5);
                SetColour(cr, Palette::Player[1]);
                cairo_fill(cr);
            },
            true, look == 2);
        (void)smoke;
    }
}

// The pitch a gate pours on a siege: a cauldron on the arch's parapet that tips, and the black
// stream falling down the outer face with its steam, six frames of 14 x 44 side by side.
constexpr int kPitchW = 14, kPitchH = 44, kPitchFrames = 6;

std::string MakePitchTexture(Maker& m) {
    const std::string name = "iso/gfx/pitch.png";
    Picture pic(kPitchW * kPitchFrames, kPitchH);
    cairo_t* cr = pic.cr();
    const Rgb iron{0.22, 0.22, 0.24}, pitch{0.08, 0.06, 0.05};
    for (int f = 0; f < kPitchFrames; ++f) {
        const double ox = f * kPitchW + kPitchW / 2.0;
        const double tip = f == 0 ? 0 : std::min(f, 2) * 0.45;
        // The stream, once the cauldron has tipped far enough.
        if (f >= 2) {
            const double len = std::min(8.0 + (f - 2) * 14.0, kPitchH - 8.0);
            cairo_move_to(cr, ox + 1.5, 7);
            cairo_curve_to(cr, ox + 3, 7 + len * 0.4, ox + 2, 7 + len * 0.7, ox + 2.5, 7 + len);
            cairo_line_to(cr, ox - 0.5, 7 + len);
            cairo_curve_to(cr, ox, 7 + len * 0.7, ox + 0.5, 7 + len * 0.4, ox - 0.5, 7);
            cairo_close_path(cr);
            SetColour(cr, pitch, 0.95);
            cairo_fill(cr);
            // Steam where it runs down the hot wall.
            for (int k = 0; k < f - 1; ++k) {
                cairo_arc(cr, ox - 3 + k * 2.5, 14 + k * 7, 1.6 + k * 0.3, 0, 2 * M_PI);
                SetColour(cr, Rgb{0.85, 0.85, 0.84}, 0.45);
                cairo_fill(cr);
            }
        }
        // The cauldron on its trunnion, tipping outwards.
        cairo_save(cr);
        cairo_translate(cr, ox, 5);
        cairo_rotate(cr, tip);
        cairo_move_to(cr, -4, -3);
        cairo_line_to(cr, 4, -3);
        cairo_curve_to(cr, 4, 2, 2, 4, 0, 4);
        cairo_curve_to(cr, -2, 4, -4, 2, -4, -3);
        cairo_close_path(cr);
        FillLit(cr, iron, 0.3);
        Outline(cr, Darker(iron, 0.5));
        // Its glowing pitch.
        cairo_rectangle(cr, -3, -3, 6, 1.2);
        SetColour(cr, Rgb{0.55, 0.25, 0.08});
        cairo_fill(cr);
        cairo_restore(cr);
    }
    m.ok = pic.WritePng(m.out / name) && m.ok;
    if (m.sheet) m.sheet->Add("gate_pitch", pic);
    return name;
}

// The pouring channel of a gate's arch: its clip (channel 0, looping while it pours) over the
// middle of the arch's outer face, south-east for a gate in a north-east wall, south-west for
// the other.
LetClip PitchClip(const std::string& texture, bool turned, double spriteH) {
    const Iso p{2, 2, spriteH};
    const double gx = turned ? 0.5 : 1.0, gy = turned ? 1.0 : 0.5;
    LetClip c;
    c.blockType = 3;
    c.header = {150, 0};
    c.offX = int(p.X(gx, gy)) - kPitchW / 2;
    c.offY = int(p.Y(gx, gy, 32)) - 6;
    for (int f = 0; f < kPitchFrames; ++f)
        c.frames.push_back({f * kPitchW, 0, kPitchW, kPitchH});
    c.texture = texture;
    return c;
}

// Wall pieces (10 shapes x 5 styles), gates (3 parts x 2 orientations x 5 styles), guns, and
// the monuments and decorations.
void MakeDefences(Maker& m) {
    const std::string pitch = MakePitchTexture(m);
    const int shapes[10] = {0, 64, 128, 192, 32, 224, 33, 97, 161, 225};
    for (int style = 0; style < kStyles; ++style) {
        const Style st = StyleOf(style);
        for (int s = 0; s < 10; ++s) {
            const int code = shapes[s];
            m.Make(
                "wall_s" + std::to_string(style) + "_" + std::to_string(code), 46, 2, 2, 40, {1, code, style},
                [st, code](cairo_t* cr, const Iso& p, double snow) {
                    const Rgb top = Mix(st.brick, Palette::Snow, snow);
                    if (code == 32) {
                        Box(cr, p, 0, 0.6, 2, 1.4, 0, 22, st.brick, &top);
                        Crenels(cr, p, 0, 0.6, 2, 1.4, 22, st.brick);
                    } else if (code == 224) {
                        Box(cr, p, 0.6, 0, 1.4, 2, 0, 22, st.brick, &top);
                        Crenels(cr, p, 0.6, 0, 1.4, 2, 22, st.brick);
                    } else {
                        Box(cr, p, 0.2, 0.2, 1.8, 1.8, 0, 30, st.brick, &top);
                        Crenels(cr, p, 0.2, 0.2, 1.8, 1.8, 30, st.brick);
                    }
                },
                true, style == 2 && s >= 4 && s <= 6);
        }
        for (int turned = 0; turned < 2; ++turned)
            for (int part = 0; part < 3; ++part)
                m.Make(
                    "gate_s" + std::to_string(style) + "_" + (turned ? "nw" : "ne") + std::to_string(part),
                    47, 2, 2, 60, {1, part, turned ? 224 : 32, style, 0},
                    [st, part, turned](cairo_t* cr, const Iso& p, double snow) {
                        const Rgb top = Mix(st.brick, Palette::Snow, snow);
                        if (part == 1) {
                            // The arch between the two towers.
                            if (turned)
                                Box(cr, p, 0.5, 0, 1.5, 2, 20, 32, st.brick, &top);
                            else
                                Box(cr, p, 0, 0.5, 2, 1.5, 20, 32, st.brick, &top);
                            return;
                        }
                        Box(cr, p, 0.2, 0.2, 1.8, 1.8, 0, 40, st.brick, &top);
                        Crenels(cr, p, 0.2, 0.2, 1.8, 1.8, 40, st.brick);
                        Spire(cr, p, 0.15, 0.15, 1.85, 1.85, 44, 16, Mix(st.roof, Palette::Snow, snow));
                    },
                    true, style == 2 && !turned,
                    part == 1 ? std::vector<LetClip>{PitchClip(pitch, turned, kHalfH * 4 + 60)}
                              : std::vector<LetClip>{});
        // The gun's flag flies from the pole at its back corner: block 3 gives the pole's top.
        const Iso gunIso{2, 2, double(kHalfH * 4 + 30)};
        LetClip pole;
        pole.blockType = 3;
        pole.offX = int(gunIso.X(0.35, 0.35));
        pole.offY = int(gunIso.Y(0.35, 0.35, 34));
        pole.frames.push_back({pole.offX - 1, pole.offY, 3, 9});
        for (int kind = 0; kind < 2; ++kind)
            m.Make("gun_s" + std::to_string(style) + "_" + std::to_string(kind), 41, 2, 2, 30,
                   {1, style, kind},
                   [st, kind](cairo_t* cr, const Iso& p, double snow) {
                       const Rgb top = Mix(Palette::Cobble, Palette::Snow, snow);
                       Box(cr, p, 0.2, 0.2, 1.8, 1.8, 0, 8, st.brick, &top);
                       SetColour(cr, Palette::Timber);
                       cairo_set_line_width(cr, 1.5);
                       p.Move(cr, 0.35, 0.35, 8);
                       p.Line(cr, 0.35, 0.35, 35);
                       cairo_stroke(cr);
                       const double x = p.X(1, 1), y = p.Y(1, 1, 12);
                       cairo_save(cr);
                       cairo_translate(cr, x, y);
                       cairo_rotate(cr, -0.45);
                       cairo_rectangle(cr, -12, -2.5 - kind, 18, 5 + 2 * kind);
                       cairo_restore(cr);
                       FillLit(cr, kind ? Rgb{0.25, 0.25, 0.27} : Rgb{0.45, 0.35, 0.2}, 0.3);
                       Outline(cr, Rgb{0.2, 0.2, 0.2});
                   },
                   true, style == 2, {pole});
    }
    // Monuments (20) for the town's own (10) and the merchants' (55); decorations (6).
    for (int kind = 0; kind < 20; ++kind) {
        const auto draw = [kind](cairo_t* cr, const Iso& p, double snow) {
            const double x = p.X(1, 1), y = p.Y(1, 1, 0);
            const Rgb base =
                Mix(kind % 3 == 0 ? Palette::Sandstone : Palette::Cobble, Palette::Snow, snow * 0.5);
            Box(cr, p, 0.5, 0.5, 1.5, 1.5, 0, 6, base, &base);
            const double h = 18 + (kind % 5) * 5;
            if (kind % 4 == 0) {
                cairo_move_to(cr, x - 4, y - 6);
                cairo_line_to(cr, x, y - 6 - h);
                cairo_line_to(cr, x + 4, y - 6);
                cairo_close_path(cr);
                FillLit(cr, base, 0.3);
                Outline(cr, base);
            } else {
                const Rgb bronze = kind % 2 ? Palette::Copper : Rgb{0.55, 0.42, 0.2};
                cairo_rectangle(cr, x - 3, y - 6 - h * 0.7, 6, h * 0.7);
                FillLit(cr, bronze, 0.2);
                Outline(cr, bronze);
                cairo_arc(cr, x, y - 9 - h * 0.7, 3, 0, 2 * M_PI);
                FillLit(cr, bronze, 0.4);
                Outline(cr, bronze);
            }
        };
        m.Make("monument" + std::to_string(kind), 55, 2, 2, 50, {1, kind}, draw, true, kind < 4);
        m.Make("townmonument" + std::to_string(kind), 10, 2, 2, 50, {1, kind}, draw, true, false);
    }
    for (int kind = 0; kind < 16; ++kind)
        m.Make("decor" + std::to_string(kind), 6, 2, 2, 40, {1, kind},
               [kind](cairo_t* cr, const Iso& p, double snow) {
                   const double x = p.X(1, 1), y = p.Y(1, 1, 0);
                   if (kind % 2 == 0) {
                       // A linden tree with a bench.
                       cairo_rectangle(cr, x - 1.5, y - 12, 3, 12);
                       SetColour(cr, Palette::Timber);
                       cairo_fill(cr);
                       const Rgb leaf = Mix(Rgb{0.28, 0.45, 0.2}, Palette::Snow, snow * 0.8);
                       cairo_arc(cr, x, y - 22, 11, 0, 2 * M_PI);
                       FillLit(cr, leaf, 0.2);
                       Outline(cr, leaf);
                   } else {
                       // A market stand.
                       Box(cr, p, 0.6, 0.6, 1.4, 1.4, 0, 8, Palette::Wood, &Palette::Wood);
                       const Rgb awning = kind % 4 == 1 ? Rgb{0.8, 0.2, 0.15} : Rgb{0.2, 0.4, 0.7};
                       Face(cr, p, {{0.5, 0.5, 12}, {1.5, 0.5, 12}, {1.5, 1.5, 14}, {0.5, 1.5, 14}}, awning,
                            0.3);
                   }
               });
}

// ---- Town maps ----

using townplan::kPlanHalf;
using townplan::Plan;
using townplan::PlanFrame;
using townplan::ReadPlan;
using townplan::ReadPlanFrame;

constexpr int kMapCols = 80;
constexpr int kMapRows = 200;
constexpr int kOriginCol = 16;
constexpr int kOriginRow = 52; // even, so plan rows keep their stagger
// The cell one diagonal step away (direction 32, 96, 160, 224), or false off a map of the size.
bool StepIn(int& c, int& r, int dir, int cols, int rows) {
    const bool odd = r & 1;
    switch (dir) {
    case 32:
        c += odd;
        r -= 1;
        break;
    case 96:
        c += odd;
        r += 1;
        break;
    case 160:
        c -= !odd;
        r += 1;
        break;
    case 224:
        c -= !odd;
        r -= 1;
        break;
    default:
        return false;
    }
    return c >= 0 && r >= 0 && c < cols && r < rows;
}

bool Step(int& c, int& r, int dir) {
    return StepIn(c, r, dir, kMapCols, kMapRows);
}

// ---- Harbour routes ----

// The town view's tile geometry: 34 pixels wide, rows 11 pixels apart, odd rows half a tile on.
void TilePixel(int c, int r, int& x, int& y) {
    if (r & 1) {
        x = (c + 1) * 34;
        y = 21 + 22 * (r / 2);
    } else {
        x = 17 + 34 * c;
        y = 22 * (r / 2) + 10;
    }
}

// The tile whose centre lies nearest to the pixel (by the diamond's measure).
void PixelTile(int x, int y, int& c, int& r) {
    const int r0 = (y - 10) >= 0 ? (y - 10) / 11 : -1;
    long best = -1;
    c = r = 0;
    for (int rr = r0 - 1; rr <= r0 + 2; ++rr) {
        const int cx = (rr & 1) ? x / 34 - 1 : (x - 17) / 34;
        for (int cc = cx - 1; cc <= cx + 1; ++cc) {
            int px, py;
            TilePixel(cc, rr, px, py);
            const long d = 11L * std::abs(x - px) + 17L * std::abs(y - py);
            if (best < 0 || d < best) {
                best = d;
                c = cc;
                r = rr;
            }
        }
    }
}

using RoutePoint = std::array<int32_t, 2>;
using Route = std::vector<RoutePoint>;

// Harbour routes of a town map: up to eight berths a water tile off the town's quay, each
// with a way out to the open water and on past the map's edge, so that ships come in from
// beyond the picture. Points are view pixels; a route runs from the sea to its berth.
std::vector<Route> HarbourRoutes(const std::vector<uint8_t>& ground, const std::vector<uint8_t>& shore,
                                 uint8_t water, int cols, int rows, int marketX, int marketY) {
    const size_t cells = size_t(cols) * rows;
    // Steps to the nearest land, over the four diagonal neighbours.
    std::vector<uint8_t> dist(cells, 255);
    std::vector<int> queue;
    for (size_t i = 0; i < cells; ++i)
        if (ground[i] != water) {
            dist[i] = 0;
            queue.push_back(int(i));
        }
    const int dirs[4] = {32, 96, 160, 224};
    for (size_t q = 0; q < queue.size(); ++q) {
        const int i = queue[q];
        for (int d : dirs) {
            int c = i % cols, r = i / cols;
            if (!StepIn(c, r, d, cols, rows)) continue;
            const size_t j = size_t(r) * cols + c;
            if (dist[j] != 255) continue;
            dist[j] = uint8_t(std::min(dist[size_t(i)] + 1, 254));
            queue.push_back(int(j));
        }
    }
    const int W = cols * 34, H = (rows / 2) * 22;
    auto distAt = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= W || y >= H) return 255;
        int c, r;
        PixelTile(x, y, c, r);
        if (c < 0 || r < 0 || c >= cols || r >= rows) return 255;
        return dist[size_t(r) * cols + c];
    };
    // The shortest straight run from (x, y) that keeps `clear` tiles from land until a tile
    // `goal` away from it (goal 255: off the map); -1 when no direction gets there.
    auto run = [&](int x, int y, int clear, int goal, int& bestDx, int& bestDy) {
        int best = -1;
        for (int a = 0; a < 32; ++a) {
            const double angle = a * (2 * M_PI / 32);
            const int dx = int(std::lround(std::sin(angle) * 1024)),
                      dy = int(std::lround(-std::cos(angle) * 1024));
            for (int len = 8; len <= 1600; len += 8) {
                const int d = distAt(x + dx * len / 1024, y + dy * len / 1024);
                if (d >= goal) {
                    if (best < 0 || len < best) {
                        best = len;
                        bestDx = dx;
                        bestDy = dy;
                    }
                    break;
                }
                if (d < clear) break;
            }
        }
        return best;
    };
    struct Berth {
        RoutePoint at;
        Route route;
    };
    std::vector<Berth> berths;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (dist[size_t(r) * cols + c] != 2) continue;
            // Two steps from the town's own land.
            bool quay = false;
            for (int d1 : dirs)
                for (int d2 : dirs) {
                    int cc = c, rr = r;
                    if (!StepIn(cc, rr, d1, cols, rows) || !StepIn(cc, rr, d2, cols, rows)) continue;
                    quay = quay || shore[size_t(rr) * cols + cc];
                }
            if (!quay) continue;
            int bx, by;
            TilePixel(c, r, bx, by);
            int ox = 0, oy = 0, sx = 0, sy = 0;
            const int out = run(bx, by, 2, 6, ox, oy);
            if (out < 0) continue;
            const int ax = bx + ox * (out + 68) / 1024, ay = by + oy * (out + 68) / 1024;
            if (distAt(ax, ay) < 5) continue;
            const int away = run(ax, ay, 4, 255, sx, sy);
            if (away < 0) continue;
            const RoutePoint sea{ax + sx * (away + 120) / 1024, ay + sy * (away + 120) / 1024};
            berths.push_back(Berth{{bx, by}, {sea, {ax, ay}, {bx, by}}});
        }
    // The harbour lies before the town: the berths nearest its market first, each one clear of
    // those taken.
    auto fromMarket = [&](const RoutePoint& p) {
        const long dx = p[0] - marketX, dy = (p[1] - marketY) * 34L / 22;
        return dx * dx + dy * dy;
    };
    std::stable_sort(berths.begin(), berths.end(),
                     [&](const Berth& a, const Berth& b) { return fromMarket(a.at) < fromMarket(b.at); });
    std::vector<Route> routes;
    std::vector<RoutePoint> taken;
    for (const Berth& b : berths) {
        if (routes.size() >= 8) break;
        bool clear = true;
        for (const RoutePoint& t : taken) {
            const long dx = b.at[0] - t[0], dy = (b.at[1] - t[1]) * 34L / 22;
            clear = clear && dx * dx + dy * dy >= 110L * 110L;
        }
        if (!clear) continue;
        taken.push_back(b.at);
        routes.push_back(b.route);
    }
    return routes;
}

// The water before a town or nest as a sea battle shows it: the plan's ground at the origin,
// the open sea all round it, as large as the battle's area (4352 x 3842 battle units).
constexpr int kBattleCols = 128;
constexpr int kBattleRows = 228;

// ---- The animated layer's background pictures ----
// One soft picture of light and shade per map and season, a sixteenth of the scene's size
// (the view stretches it over the scene, filtered) and opaque: the view lays it over the
// ground so that mid grey keeps a tile as drawn, lighter parts light it and darker ones shade
// it; the town map shows the same picture toned down as its ground. Each part carries a
// little of its ground's own hue: lighter shallows along the shore, darker deep water, the
// land's broad light and shade; the winter pictures add frost (stage 1) or deep snow and
// shore ice (stage 3), the stages between falling back to them.
constexpr int kShadeScale = 16;

// How much a part of the scene lights each colour channel (1 keeps it).
struct Light {
    double r = 1, g = 1, b = 1;
    Light& operator*=(double k) {
        r *= k, g *= k, b *= k;
        return *this;
    }
    // Moves toward `to` by `t` (0..1).
    void Toward(const Light& to, double t) {
        t = std::clamp(t, 0.0, 1.0);
        r += (to.r - r) * t, g += (to.g - g) * t, b += (to.b - b) * t;
    }
};

// A light of `strength` times a colour's own hue (its channels over their mean).
Light Tint(const Rgb& c, double strength, double brightness = 1) {
    const double mean = (c.r + c.g + c.b) / 3;
    auto channel = [&](double v) { return brightness * (1 + strength * (v / mean - 1)); };
    return Light{channel(c.r), channel(c.g), channel(c.b)};
}

// Writes the picture of a scene `width` x `height` pixels whose light at a scene point
// `light` gives: each channel half the light, so that mid grey lights nothing.
bool WriteShading(Maker& m, const std::string& name, int width, int height,
                  const std::function<Light(double, double)>& light, bool onSheet) {
    const int tw = (width + kShadeScale - 1) / kShadeScale, th = (height + kShadeScale - 1) / kShadeScale;
    Picture pic(tw, th);
    cairo_surface_t* surface = pic.surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int v = 0; v < th; ++v)
        for (int u = 0; u < tw; ++u) {
            const Light l = light((u + 0.5) * width / tw, (v + 0.5) * height / th);
            auto channel = [](double c) { return uint32_t(std::lround(std::clamp(c / 2, 0.0, 1.0) * 255)); };
            const uint32_t px = 0xFF000000u | channel(l.r) << 16 | channel(l.g) << 8 | channel(l.b);
            std::memcpy(data + size_t(v) * size_t(stride) + size_t(u) * 4, &px, 4);
        }
    cairo_surface_mark_dirty(surface);
    m.ok = pic.WritePng(m.out / name) && m.ok;
    if (onSheet && m.sheet) m.sheet->Add(name.substr(name.rfind('/') + 1), pic);
    return m.ok;
}

// The pictures of one town or battle map (its bytes as written): plain, and with `winter`
// the frost and the deep-snow pictures.
void MakeSceneShading(Maker& m, const std::vector<uint8_t>& map, const GroundSet& g, int number, bool winter,
                      const std::string& folder = "iso/towns/") {
    auto get32 = [&](size_t at) {
        return at + 4 <= map.size() ? int32_t(uint32_t(map[at]) | uint32_t(map[at + 1]) << 8 |
                                              uint32_t(map[at + 2]) << 16 | uint32_t(map[at + 3]) << 24)
                                    : 0;
    };
    const int cols = get32(2), rows = get32(6);
    if (cols <= 0 || rows <= 0 || map.size() < 10 + size_t(cols) * size_t(rows) * 8) return;
    // Water cells and their distance (in steps to a neighbour) from the nearest land.
    std::vector<int> depth(size_t(cols) * size_t(rows), 0);
    std::vector<std::array<int, 2>> frontier;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const size_t i = size_t(r) * cols + c;
            const uint16_t let = uint16_t(map[10 + 4 * i] | map[11 + 4 * i] << 8);
            const bool water = std::find(std::begin(g.water), std::end(g.water), let) != std::end(g.water);
            depth[i] = water ? 99 : 0;
            if (!water) frontier.push_back({c, r});
        }
    for (size_t k = 0; k < frontier.size(); ++k) {
        const auto [c, r] = frontier[k];
        const int d = depth[size_t(r) * cols + c];
        // The cells two rows away, beside in the row, and the four diagonal ones of the
        // staggered rows (odd rows lie half a tile right).
        const int lo = r & 1 ? c : c - 1;
        const int next[8][2] = {{c, r - 2},  {c, r + 2},      {c - 1, r},  {c + 1, r},
                                {lo, r - 1}, {lo + 1, r - 1}, {lo, r + 1}, {lo + 1, r + 1}};
        for (const auto& q : next) {
            if (q[0] < 0 || q[1] < 0 || q[0] >= cols || q[1] >= rows) continue;
            int& nd = depth[size_t(q[1]) * cols + q[0]];
            if (nd > d + 1) {
                nd = d + 1;
                frontier.push_back({q[0], q[1]});
            }
        }
    }
    // The fields at a scene point, blended between the four nearest cell centres.
    auto sample = [&](double x, double y, double& water, double& d) {
        const double ry = (y - 10) / 11.0;
        const int r0 = int(std::floor(ry));
        water = d = 0;
        double wsum = 0;
        for (int k = 0; k < 2; ++k) {
            const int r = std::clamp(r0 + k, 0, rows - 1);
            const double wr = k ? ry - r0 : 1 - (ry - r0);
            const double cx = (x - 17 - 17 * (r & 1)) / 34.0;
            const int c0 = int(std::floor(cx));
            for (int l = 0; l < 2; ++l) {
                const int c = std::clamp(c0 + l, 0, cols - 1);
                const double wc = l ? cx - c0 : 1 - (cx - c0);
                const int dv = depth[size_t(r) * cols + c];
                water += wr * wc * (dv > 0 ? 1 : 0);
                d += wr * wc * std::min(dv, 9);
                wsum += wr * wc;
            }
        }
        if (wsum > 0) water /= wsum, d /= wsum;
    };
    const int width = cols * 34 + 17, height = rows / 2 * 22 + 11;
    const uint32_t seed = 4100u + uint32_t(number);
    for (int stage : winter ? std::vector<int>{0, 1, 3} : std::vector<int>{0}) {
        auto shade = [&, stage](double x, double y) {
            double water, d;
            sample(x, y, water, d);
            const double n = ValueNoise(seed, x / 170, y / 130), n2 = ValueNoise(seed + 7, x / 90, y / 70);
            const double shallow = std::clamp(1 - (d - 1) / 3, 0.0, 1.0);
            const double deep = std::clamp((d - 3) / 4, 0.0, 1.0);
            Light sea = Tint(Palette::Sea, 0.30);
            sea *= 1 - 0.20 * deep * (0.6 + 0.8 * n);
            sea.Toward(Tint(Palette::Shallows, 0.30, 1.18), 0.6 * shallow * (0.7 + 0.6 * n2));
            Light land = Tint(Palette::Meadow, 0.25);
            land *= n > 0.5 ? 1 + 0.24 * (n - 0.5) : 1 - 0.30 * (0.5 - n);
            const Light frost = Tint(Palette::Snow, 0.5, 1.30), snow = Tint(Palette::Snow, 0.5, 1.42);
            if (stage == 1) {
                land.Toward(frost, 0.35 * std::clamp((n2 - 0.3) * 2, 0.0, 1.0));
                sea.Toward(frost, 0.20 * shallow);
            } else if (stage == 3) {
                land.Toward(snow, 0.45 + 0.25 * n2);
                sea.Toward(Tint(Mix(Palette::Snow, Palette::Shallows, 0.2), 0.5, 1.40),
                           0.50 * std::clamp(1 - (d - 1) / 2, 0.0, 1.0));
            }
            return Light{sea.r * water + land.r * (1 - water), sea.g * water + land.g * (1 - water),
                         sea.b * water + land.b * (1 - water)};
        };
        const std::string name = folder + std::to_string(number) +
                                 (stage ? "_Winter_" + std::to_string(stage) : std::string()) + ".png";
        WriteShading(m, name, width, height, shade, number == 0 && folder == "iso/towns/");
    }
}

// The open sea's pictures (201 and on): the swell's broad light and dark bands, no shore.
void MakeSeaShading(Maker& m, int number) {
    const uint32_t seed = 4100u + uint32_t(number);
    WriteShading(
        m, "iso/towns/" + std::to_string(number) + ".png", 80 * 34 + 17, 100 * 22 + 11,
        [seed](double x, double y) {
            // Long swells running from the north-west.
            const double n = ValueNoise(seed, (x + y * 1.5) / 260, (y - x * 0.4) / 90);
            const double fine = ValueNoise(seed + 3, x / 60, y / 40);
            Light s = Tint(Palette::Sea, 0.30);
            if (n > 0.5)
                s.Toward(Tint(Palette::Shallows, 0.30, 1.20), 1.1 * (n - 0.5) * (0.7 + 0.6 * fine));
            else
                s *= 1 - 0.30 * (0.5 - n) * (0.7 + 0.6 * fine);
            return s;
        },
        true);
}

std::vector<uint8_t> BattleMapBytes(const Plan& plan, const GroundSet& g, int originCol, int originRow,
                                    uint32_t seed) {
    enum Ground : uint8_t { Land, Road, Cobbles, Water };
    const int cols = kBattleCols, rows = kBattleRows;
    std::vector<uint8_t> ground(size_t(cols) * rows, Water);
    std::vector<uint8_t> inside(ground.size(), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int px = c - originCol, py = r - originRow;
            if (px < 0 || py < 0 || px >= plan.width || py >= plan.height) continue;
            // The town's ground alone, the diamond of the plan: the open sea all round it.
            const int column = 2 * px + (py & 1);
            const int u = (column - py) / 2 - (plan.width - plan.height / 2) / 2;
            const int w = (plan.width + plan.height / 2 - column - py) / 2;
            if (std::abs(u) > kPlanHalf || std::abs(w) > kPlanHalf) continue;
            const uint8_t v = plan.cells[size_t(px) * plan.height + py];
            const uint8_t code = v & 0x3F;
            const size_t i = size_t(r) * cols + c;
            inside[i] = (v & 0x80) != 0;
            if (v & 0x20)
                ground[i] = Land;
            else if (code == 6 || code == 12 || code == 14 || code == 30)
                ground[i] = Water;
            else if (code == 0 || code == 1 || code == 3 || code == 4)
                ground[i] = v & 0x80 ? Cobbles : Road;
            else
                ground[i] = Land;
        }
    ArtRandom rnd(seed);
    std::vector<uint8_t> bytes;
    bytes.push_back(1);
    bytes.push_back(0);
    Put32(bytes, cols);
    Put32(bytes, rows);
    std::vector<uint16_t> let(ground.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const size_t i = size_t(r) * cols + c;
            switch (ground[i]) {
            case Water:
                let[i] = g.water[rnd.Next() % 4];
                continue;
            case Road:
                let[i] = g.road;
                break;
            case Cobbles:
                let[i] = g.cobbles;
                break;
            default:
                let[i] = inside[i] ? g.dirt : g.meadow[rnd.Next() % 2];
                break;
            }
            int mask = 0;
            const int dirs[4] = {32, 96, 160, 224};
            for (int d = 0; d < 4; ++d) {
                int nc = c, nr = r;
                if (StepIn(nc, nr, dirs[d], cols, rows) && ground[size_t(nr) * cols + nc] == Water)
                    mask |= 1 << d;
            }
            if (mask) let[i] = inside[i] ? g.quay : g.shore[mask];
        }
    for (int layer = 0; layer < 2; ++layer)
        for (size_t i = 0; i < let.size(); ++i) {
            const uint16_t v = layer == 0 ? let[i] : 0;
            bytes.push_back(uint8_t(v));
            bytes.push_back(uint8_t(v >> 8));
            bytes.push_back(v ? 0 : 255);
            bytes.push_back(0);
        }
    // The view starts over the water before the shore.
    Put32(bytes, originCol + plan.marketX / 2);
    Put32(bytes, std::max(originRow + plan.marketY - 40, 0));
    Put32(bytes, originCol);
    Put32(bytes, originRow);
    return bytes;
}

// The maps of the twenty plans in `plans`, written into `folder`; the nests' maps come with the
// first set only.
bool MakeTownMaps(Maker& m, const GroundSet& g, uint16_t surface, const fs::path& plans,
                  const std::string& folder, bool nests) {
    for (int n = 0; n < 20; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "stadtplatz%.2d.tow", n);
        Plan plan;
        if (!ReadPlan(plans / name, plan)) {
            std::fprintf(stderr, "makeart: cannot read the plan %s\n", name);
            return false;
        }
        PlanFrame frame;
        if (!ReadPlanFrame(plan, frame)) {
            std::fprintf(stderr, "makeart: the plan %s has no coast or no roads to its edges\n", name);
            return false;
        }
        // A coast on the right needs open sea beyond the plan: the plan moves to the map's left edge.
        const int originCol = frame.coastRight ? 0 : kOriginCol;
        enum Ground { Meadow, Dirt, Road, Cobbles, Water, GateGround };
        std::vector<uint8_t> ground(size_t(kMapCols) * kMapRows, Meadow);
        std::vector<uint16_t> build(size_t(kMapCols) * kMapRows, 0);
        // The frame's axes of a map cell (a and b, named u and v below), continued outside the
        // plan, and back.
        const int pcx = plan.width, pcy = plan.height / 2;
        auto uvOf = [&](int c, int r, int& u, int& v) {
            const int px = c - originCol, py = r - kOriginRow;
            const int column = 2 * px + (py & 1);
            u = (column - pcx + pcy - py) / 2;
            v = (pcx + pcy - column - py) / 2;
            if (frame.coastRight) std::swap(u, v);
        };
        auto cellOf = [&](int u, int v) {
            if (frame.coastRight) std::swap(u, v);
            const int column = pcx + u - v, row = pcy - u - v;
            return std::array<int, 2>{originCol + (column - (row & 1)) / 2, kOriginRow + row};
        };
        auto onMap = [](const std::array<int, 2>& c) {
            return c[0] >= 0 && c[1] >= 0 && c[0] < kMapCols && c[1] < kMapRows;
        };
        for (int r = 0; r < kMapRows; ++r)
            for (int c = 0; c < kMapCols; ++c) {
                const int px = c - originCol, py = r - kOriginRow;
                uint8_t& gcell = ground[size_t(r) * kMapCols + c];
                if (px >= 0 && py >= 0 && px < plan.width && py < plan.height) {
                    const uint8_t v = plan.cells[size_t(px) * plan.height + py];
                    const bool inside = v & 0x80;
                    const uint8_t code = v & 0x3F;
                    if (v & 0x20)
                        gcell = inside ? Dirt : Meadow;
                    else if (code == 6)
                        gcell = Water;
                    else if (code == 0 || code == 1 || code == 3)
                        gcell = inside ? Cobbles : Road;
                    else if (code == 4)
                        gcell = Cobbles;
                    else
                        gcell = inside ? Dirt : Meadow;
                    continue;
                }
                // Outside the plan: the sea beyond the plan's water side (north-west), land
                // elsewhere, with the cross road's left end going on down to the map's edge.
                int u, v;
                uvOf(c, r, u, v);
                gcell = v > frame.waterB ? Water : Meadow;
                if ((u == frame.leftRoadA || u == frame.leftRoadA + 1) && v <= frame.crossLaneB + 1)
                    gcell = Road;
            }
        // The road crosses a gate between its towers, the third and fourth of its six cells along
        // the wall: that passage is paved, so that walkers and soldiers pass once the gate opens,
        // and the towers stand on the wall's ground like the pieces beside them. The footprint:
        // two rows of six cells up-right from a site of the one kind (7), six rows of two from
        // the other's; a site the wall's trace meets walking down (9) lies four cells above that
        // gate's lowest cell, its anchor. Each gate is kept with the road that passes it.
        struct Gate {
            int road;     // 0 the main road, 1 the cross road's left, 2 its right end
            int u, v;     // the anchor, lowest cell of the footprint
            int stageKey; // distance from the plan's centre: larger for the outer rings
        };
        std::vector<Gate> gates;
        for (int py = 0; py < plan.height; ++py)
            for (int px = 0; px < plan.width; ++px) {
                const uint8_t v = plan.cells[size_t(px) * plan.height + py];
                const int code = v & 0x3F;
                if ((v & 0x20) || (code != 7 && code != 8 && code != 9)) continue;
                // A mirrored plan's trace walks its lines the other way round: the main road's
                // gate is met walking up-left, the left end's walking down-left along the grid's
                // up-right axis.
                const int mainGate = frame.coastRight ? 8 : 7;
                const bool alongCols = code == 7 || (code == 9 && frame.coastRight);
                const int rows = alongCols ? 2 : 6, cols = alongCols ? 6 : 2;
                int rc = originCol + px, rr = kOriginRow + py;
                if (code == 9)
                    for (int s = 0; s < 4; ++s)
                        Step(rc, rr, frame.Dir(96));
                {
                    int gu, gv;
                    uvOf(rc, rr, gu, gv);
                    gates.push_back(Gate{code == mainGate ? 0
                                         : code == 9      ? 1
                                                          : 2,
                                         gu, gv, code == mainGate ? -gv : std::abs(gu)});
                }
                for (int i = 0; i < rows; ++i) {
                    int c = rc, r = rr;
                    for (int j = 0; j < cols; ++j) {
                        const int along = alongCols ? j : i;
                        if (along == 2 || along == 3) ground[size_t(r) * kMapCols + c] = GateGround;
                        if (!Step(c, r, 32)) break;
                    }
                    if (!Step(rc, rr, 224)) break;
                }
            }
        // The three roads as the plans lay them out, each a list of stations from the map's edge
        // into town; a station holds the road's two lanes side by side, the right one first as
        // seen walking in. Stations stand at the edge, on both rows of each gate's passage from
        // the outer ring in, where the road turns, and on the market square before its monument.
        // Road 0 is the main road from the land, 1 and 2 the cross road's left and right ends.
        using Lane = std::array<int, 2>; // (u, v)
        using Station = std::array<Lane, 2>;
        std::vector<Station> roads[3];
        {
            int mu, mv;
            uvOf(originCol + plan.marketX, kOriginRow + plan.marketY, mu, mv);
            const int uR = frame.mainLaneA + 1, uL = frame.mainLaneA, v1 = frame.crossLaneB,
                      v2 = frame.crossLaneB + 1;
            auto roadAt = [&](const Lane& l) {
                const auto c = cellOf(l[0], l[1]);
                if (!onMap(c)) return false;
                const uint8_t g = ground[size_t(c[1]) * kMapCols + c[0]];
                return g == Road || g == Cobbles || g == GateGround;
            };
            // Outwards from a station while both lanes go on over road.
            auto edge = [&](Station s, int du, int dv) {
                for (;;) {
                    const Station next{Lane{s[0][0] + du, s[0][1] + dv}, Lane{s[1][0] + du, s[1][1] + dv}};
                    if (!roadAt(next[0]) || !roadAt(next[1])) return s;
                    s = next;
                }
            };
            std::vector<Gate> byRing = gates;
            std::stable_sort(byRing.begin(), byRing.end(),
                             [](const Gate& a, const Gate& b) { return a.stageKey > b.stageKey; });
            roads[0].push_back(edge(Station{Lane{uR, 0}, Lane{uL, 0}}, 0, -1));
            const int turnU = frame.leftRoadA;
            roads[1].push_back(edge(Station{Lane{turnU + 1, v1}, Lane{turnU, v1}}, 0, -1));
            roads[1].push_back(Station{Lane{turnU + 1, v1}, Lane{turnU, v2}});
            roads[2].push_back(edge(Station{Lane{0, v2}, Lane{0, v1}}, 1, 0));
            for (const Gate& g : byRing) {
                if (g.road == 0)
                    for (int v : {g.v, g.v + 1})
                        roads[0].push_back(Station{Lane{g.u + 3, v}, Lane{g.u + 2, v}});
                else if (g.road == 1)
                    for (int u : {g.u, g.u + 1})
                        roads[1].push_back(Station{Lane{u, g.v + 2}, Lane{u, g.v + 3}});
                else
                    for (int u : {g.u + 1, g.u})
                        roads[2].push_back(Station{Lane{u, g.v + 3}, Lane{u, g.v + 2}});
            }
            roads[1].push_back(Station{Lane{uR, v1}, Lane{uL, v2}});
            roads[2].push_back(Station{Lane{uR, v2}, Lane{uL, v1}});
            for (auto& road : roads)
                road.push_back(Station{Lane{uR, mv - 1}, Lane{uL, mv - 1}});
        }
        // Camp sites: where an army coming in on a road pitches its tents, on open land on both
        // sides of the road's outer end, off the town's ground.
        auto planByte = [&](int c, int r) {
            const int px = c - originCol, py = r - kOriginRow;
            if (px < 0 || py < 0 || px >= plan.width || py >= plan.height) return -1;
            return int(plan.cells[size_t(px) * plan.height + py]);
        };
        std::vector<std::array<int, 2>> campSites;
        for (int k = 0; k < 3; ++k) {
            const Station& end = roads[k].front();
            const Station& next = roads[k][1];
            const int du = next[0][0] > end[0][0] ? 1 : next[0][0] < end[0][0] ? -1 : 0;
            const int dv = next[0][1] > end[0][1] ? 1 : next[0][1] < end[0][1] ? -1 : 0;
            // Across the road: from its left lane towards its right one.
            const int au = end[0][0] - end[1][0], av = end[0][1] - end[1][1];
            for (int along : {2, 5, 8})
                for (int side : {0, 1}) {
                    const Lane& lane = end[side];
                    const int sign = side == 0 ? 1 : -1;
                    const auto c =
                        cellOf(lane[0] + along * du + 3 * sign * au, lane[1] + along * dv + 3 * sign * av);
                    // The last column's odd rows have their middle on the scene's right edge.
                    if (!onMap(c) || c[1] < 4 || (c[0] == kMapCols - 1 && (c[1] & 1)) ||
                        ground[size_t(c[1]) * kMapCols + c[0]] != Meadow)
                        continue;
                    const int v = planByte(c[0], c[1]);
                    if (v >= 0 && (v & 0xA0)) continue;
                    campSites.push_back(c);
                }
        }
        // The marker line starts on open ground a few steps before the wall and points across it
        // into the town (north-west, north-east where the plan is mirrored) (never through a gate) onto open
        // ground inside, the one nearest the middle of the plan's lower edge: beside the main road's gate, a
        // few cells along the wall, where a storming army has room to gather.
        const std::array<int, 2> lowerMiddle{originCol + plan.width / 2, kOriginRow + plan.height};
        // Inside the wall where no house can stand: streets and the plan's free ground.
        auto insideStreet = [&](int c, int r) {
            const int v = planByte(c, r);
            return v >= 0 && (v & 0x80) && ((v & 0x20) || ground[size_t(r) * kMapCols + c] == Cobbles);
        };
        auto openOutside = [&](int c, int r) {
            const int v = planByte(c, r), code = v & 0x3F;
            return v >= 0 && !(v & 0x80) && ground[size_t(r) * kMapCols + c] != Water &&
                   ((v & 0x20) || code == 0 || code == 1 || code == 3);
        };
        int markerA[2] = {lowerMiddle[0], lowerMiddle[1]};
        long bestMarker = -1;
        for (int r = 0; r < kMapRows; ++r)
            for (int c = 0; c < kMapCols; ++c) {
                if (!insideStreet(c, r)) continue;
                int on = c, onr = r;
                if (!Step(on, onr, frame.Dir(224)) || !insideStreet(on, onr)) continue;
                // Open on both sides too: no house beside it hangs over the cell.
                int lc = c, lr = r, rc = c, rr = r;
                if (!Step(lc, lr, frame.Dir(32)) || !insideStreet(lc, lr) || !Step(rc, rr, frame.Dir(160)) ||
                    !insideStreet(rc, rr))
                    continue;
                // Outwards: the wall (a few cells that are neither), then open ground outside.
                int oc = c, orow = r, band = 0;
                bool ok = false;
                for (int s = 0; s < 5 && Step(oc, orow, frame.Dir(96)); ++s) {
                    const int pv = planByte(oc, orow), pcode = pv & 0x3F;
                    const bool gateCell =
                        pv >= 0 && !(pv & 0x20) && (pcode == 3 || (pcode >= 7 && pcode <= 9) || pcode == 12);
                    if (ground[size_t(orow) * kMapCols + oc] == Water || gateCell || insideStreet(oc, orow))
                        break;
                    if (openOutside(oc, orow)) {
                        ok = band > 0;
                        break;
                    }
                    ++band;
                }
                if (!ok) continue;
                const long dc = 2L * (c - lowerMiddle[0]), dr = r - lowerMiddle[1];
                if (bestMarker < 0 || dc * dc + dr * dr < bestMarker) {
                    bestMarker = dc * dc + dr * dr;
                    markerA[0] = oc, markerA[1] = orow;
                }
            }
        if (bestMarker < 0) {
            for (int s = 0; s < 2; ++s)
                Step(markerA[0], markerA[1], frame.Dir(96));
            for (int s = 0; s < 3; ++s)
                Step(markerA[0], markerA[1], frame.Dir(32));
        }
        int markerB[2] = {markerA[0], markerA[1]};
        Step(markerB[0], markerB[1], frame.Dir(224));
        // Ground cells: LET index, part 0, no overhang.
        ArtRandom rnd(1000 + n);
        std::vector<uint16_t> let(size_t(kMapCols) * kMapRows);
        for (int r = 0; r < kMapRows; ++r)
            for (int c = 0; c < kMapCols; ++c) {
                const size_t i = size_t(r) * kMapCols + c;
                switch (ground[i]) {
                case Water:
                    let[i] = g.water[rnd.Next() % 4];
                    build[i] = surface;
                    break;
                case Dirt:
                    let[i] = g.dirt;
                    break;
                case Road:
                    let[i] = g.road;
                    break;
                case Cobbles:
                    let[i] = g.cobbles;
                    break;
                case GateGround:
                    let[i] = g.wallBase;
                    break;
                default:
                    let[i] = g.meadow[rnd.Next() % 2];
                    break;
                }
                if (ground[i] == Water) continue;
                // Land beside the water gets a shore edge towards it.
                int mask = 0;
                const int dirs[4] = {32, 96, 160, 224};
                for (int d = 0; d < 4; ++d) {
                    int nc = c, nr = r;
                    if (Step(nc, nr, dirs[d]) && ground[size_t(nr) * kMapCols + nc] == Water) mask |= 1 << d;
                }
                if (!mask) continue;
                // The town's waterfront is a wooden quay; elsewhere the land ends in a beach.
                const int px = c - originCol, py = r - kOriginRow;
                const bool town = px >= 0 && py >= 0 && px < plan.width && py < plan.height &&
                                  (plan.cells[size_t(px) * plan.height + py] & 0x80);
                let[i] = town ? g.quay : g.shore[mask];
            }
        // Trees in the countryside away from the town's ground and its roads.
        std::vector<uint8_t> over(size_t(kMapCols) * kMapRows, 0);
        for (int r = 2; r < kMapRows; ++r)
            for (int c = 0; c < kMapCols; ++c) {
                const size_t i = size_t(r) * kMapCols + c;
                int u, v;
                uvOf(c, r, u, v);
                const bool town = std::abs(u) <= kPlanHalf + 2 && std::abs(v) <= kPlanHalf + 2;
                bool byRoad = false;
                for (int d : {32, 96, 160, 224}) {
                    int nc = c, nr = r;
                    byRoad = byRoad || (Step(nc, nr, d) && ground[size_t(nr) * kMapCols + nc] == Road);
                }
                if (town || byRoad || ground[i] != Meadow || (let[i] != g.meadow[0] && let[i] != g.meadow[1]))
                    continue;
                bool campGround = false;
                for (const auto& site : campSites)
                    campGround = campGround || (std::abs(site[0] - c) <= 2 && std::abs(site[1] - r) <= 4);
                if (campGround) continue;
                if (rnd.Next() % 100 >= 18) continue;
                build[i] = g.trees[rnd.Next() % 3];
                // A tree reaches up to two rows pairs above its cell.
                for (int s = 1; s <= 2 && r - 2 * s >= 0; ++s) {
                    uint8_t& o = over[size_t(r - 2 * s) * kMapCols + c];
                    if (o < s) o = uint8_t(s);
                }
            }
        std::vector<uint8_t> bytes;
        bytes.push_back(1);
        bytes.push_back(0);
        Put32(bytes, kMapCols);
        Put32(bytes, kMapRows);
        for (int layer = 0; layer < 2; ++layer)
            for (size_t i = 0; i < let.size(); ++i) {
                const uint16_t v = layer == 0 ? let[i] : build[i];
                bytes.push_back(uint8_t(v));
                bytes.push_back(uint8_t(v >> 8));
                bytes.push_back(v ? 0 : 255);
                bytes.push_back(layer == 1 ? over[i] : 0);
            }
        Put32(bytes, originCol + plan.marketX);
        Put32(bytes, kOriginRow + plan.marketY);
        Put32(bytes, originCol);
        Put32(bytes, kOriginRow);
        char file[64];
        std::snprintf(file, sizeof file, "%s%d.twn", folder.c_str(), n);
        m.ok = WriteBytes(m.out / file, bytes) && m.ok;
        MakeSceneShading(m, bytes, g, n, true, folder);
        // Spawn points: forest animals among the trees, town animals in the streets inside the
        // walls, and the juggler's stand in the street nearest the market.
        std::vector<std::array<int, 2>> streets;
        for (int py = 0; py < plan.height; ++py)
            for (int px = 0; px < plan.width; ++px) {
                const uint8_t v = plan.cells[size_t(px) * plan.height + py];
                const uint8_t code = v & 0x3F;
                if (!(v & 0x80) || (v & 0x20) || (code != 0 && code != 1 && code != 3)) continue;
                // Away from the wall, where the gates' towers stand over the street.
                bool nearWall = false;
                for (int dy = -6; dy <= 6 && !nearWall; ++dy)
                    for (int dx = -3; dx <= 3 && !nearWall; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        nearWall = qx < 0 || qy < 0 || qx >= plan.width || qy >= plan.height ||
                                   !(plan.cells[size_t(qx) * plan.height + qy] & 0x80);
                    }
                if (!nearWall) streets.push_back({originCol + px, kOriginRow + py});
            }
        std::vector<std::array<int, 2>> townSpots;
        const size_t every = std::max<size_t>(1, streets.size() / 16);
        for (size_t i = 0; i < streets.size(); i += every)
            townSpots.push_back(streets[i]);
        if (townSpots.empty()) townSpots.push_back({originCol + plan.marketX, kOriginRow + plan.marketY});
        std::array<int, 2> stand = townSpots[0];
        long nearest = -1;
        for (const auto& cell : streets) {
            // Rows are half a tile apart: a row counts half a column.
            const long dc = cell[0] - (originCol + plan.marketX), dr = cell[1] - (kOriginRow + plan.marketY);
            const long d = 4 * dc * dc + dr * dr;
            if (nearest < 0 || d < nearest) nearest = d, stand = cell;
        }
        // The forest animals' places: open meadow beside a tree, off the town's ground, spread
        // over the countryside.
        std::vector<std::array<int, 2>> woods;
        for (int r = 2; r < kMapRows - 2; ++r)
            for (int c = 1; c < kMapCols - 1; ++c) {
                const size_t i = size_t(r) * kMapCols + c;
                int u, v;
                uvOf(c, r, u, v);
                if (ground[i] != Meadow || build[i] ||
                    (std::abs(u) <= kPlanHalf + 2 && std::abs(v) <= kPlanHalf + 2))
                    continue;
                bool tree = false;
                for (int d : {32, 96, 160, 224}) {
                    int nc = c, nr = r;
                    tree = tree || (Step(nc, nr, d) && build[size_t(nr) * kMapCols + nc] != 0 &&
                                    ground[size_t(nr) * kMapCols + nc] == Meadow);
                }
                if (tree) woods.push_back({c, r});
            }
        std::vector<std::array<int, 2>> forestSpots;
        const size_t step = std::max<size_t>(1, woods.size() / 8);
        for (size_t i = 0; i < woods.size(); i += step)
            forestSpots.push_back(woods[i]);
        std::vector<uint8_t> spn;
        Put32(spn, 0);
        Put32(spn, int32_t(forestSpots.size()));
        for (const auto& cell : forestSpots) {
            Put32(spn, cell[0]);
            Put32(spn, cell[1]);
        }
        Put32(spn, 1);
        Put32(spn, int32_t(townSpots.size()));
        for (const auto& cell : townSpots) {
            Put32(spn, cell[0]);
            Put32(spn, cell[1]);
        }
        Put32(spn, 2);
        Put32(spn, 1);
        Put32(spn, stand[0]);
        Put32(spn, stand[1]);
        std::snprintf(file, sizeof file, "%s%d.spn", folder.c_str(), n);
        m.ok = WriteBytes(m.out / file, spn) && m.ok;
        // Node paths: the harbour routes (kind 0), then the roads, the officials' walk and
        // the fishing paths.
        std::vector<uint8_t> nod;
        std::vector<uint8_t> planLand(ground.size(), 0);
        for (int r = 0; r < kMapRows; ++r)
            for (int c = 0; c < kMapCols; ++c) {
                const int px = c - originCol, py = r - kOriginRow;
                const size_t i = size_t(r) * kMapCols + c;
                planLand[i] = px >= 0 && py >= 0 && px < plan.width && py < plan.height && ground[i] != Water;
            }
        int marketX, marketY;
        TilePixel(originCol + plan.marketX, kOriginRow + plan.marketY, marketX, marketY);
        const std::vector<Route> harbour =
            HarbourRoutes(ground, planLand, Water, kMapCols, kMapRows, marketX, marketY);
        if (harbour.empty()) std::fprintf(stderr, "makeart: the town map %d has no harbour route\n", n);
        Put32(nod, 0);
        Put32(nod, int32_t(harbour.size()));
        for (const Route& route : harbour) {
            Put32(nod, int32_t(route.size()));
            for (const RoutePoint& p : route) {
                Put32(nod, p[0]);
                Put32(nod, p[1]);
            }
        }
        // Node paths, in scene pixels (the view's tile 34 x 21, rows half a tile apart).
        auto scene = [](int c, int r) {
            return std::array<int, 2>{r & 1 ? (c + 1) * 34 : 17 + 34 * c,
                                      r & 1 ? 21 + 22 * (r / 2) : 22 * (r / 2) + 10};
        };
        auto groundAt = [&](int c, int r) { return ground[size_t(r) * kMapCols + c]; };
        auto insideTown = [&](int c, int r) {
            const int px = c - originCol, py = r - kOriginRow;
            return px >= 0 && py >= 0 && px < plan.width && py < plan.height &&
                   (plan.cells[size_t(px) * plan.height + py] & 0x80) && groundAt(c, r) != Water &&
                   groundAt(c, r) != Meadow;
        };
        using NodePath = std::vector<std::array<int, 2>>;
        std::vector<NodePath> kinds[6];
        // Roads (kinds 1 and 2): the two edge lines of each road, the first through its right
        // lane, the second through its left one stored backwards, from the map's edge through
        // the gate of every ring to the market square. Each point lies 5 pixels above its lane's
        // middle: the road's middle line (the lines' midpoint) then runs just inside the upper
        // of the two lanes, and the engines' track 11 pixels below it just inside the lower.
        for (const auto& road : roads) {
            NodePath right, left;
            // The mirror turns the frame's right lane into the left one as seen walking in.
            const int rightLane = frame.coastRight ? 1 : 0;
            for (const Station& st : road) {
                const auto r = cellOf(st[rightLane][0], st[rightLane][1]),
                           l = cellOf(st[1 - rightLane][0], st[1 - rightLane][1]);
                auto pr = scene(r[0], r[1]), pl = scene(l[0], l[1]);
                pr[1] -= 5, pl[1] -= 5;
                right.push_back(pr);
                left.insert(left.begin(), pl);
            }
            kinds[1].push_back(right);
            kinds[2].push_back(left);
        }
        // The officials' path (kind 3): from the market square along its longest straight street.
        {
            const int mc = originCol + plan.marketX, mr = kOriginRow + plan.marketY;
            int best = 0, bestC = mc, bestR = mr;
            for (int d : {frame.Dir(96), frame.Dir(160), frame.Dir(32), frame.Dir(224)}) {
                int c = mc, r = mr, s = 0;
                for (; s < 5; ++s) {
                    int nc = c, nr = r;
                    if (!Step(nc, nr, d) || !insideTown(nc, nr)) break;
                    c = nc, r = nr;
                }
                if (s > best) best = s, bestC = c, bestR = r;
            }
            if (best >= 2) kinds[3].push_back({scene(mc, mr), scene(bestC, bestR)});
        }
        // Fishing paths (kind 4): from the water by the town's shore out to sea and along it.
        auto waterRun = [&](int c, int r, int d, int most) {
            int s = 0;
            for (; s < most; ++s)
                if (!Step(c, r, d) || groundAt(c, r) != Water) break;
            return s;
        };
        std::vector<std::array<int, 2>> starts;
        for (int r = 2; r < kMapRows - 2 && starts.size() < 12; ++r)
            for (int c = 1; c < kMapCols - 1 && starts.size() < 12; ++c) {
                if (groundAt(c, r) != Water) continue;
                const int px = c - originCol, py = r - kOriginRow;
                if (px < -4 || py < -8 || px > plan.width + 4 || py > plan.height + 8) continue;
                bool shore = false;
                for (int d : {32, 96, 160, 224}) {
                    int nc = c, nr = r;
                    shore = shore || (Step(nc, nr, d) && groundAt(nc, nr) != Water);
                }
                bool near = false;
                for (const auto& s : starts)
                    near = near || (std::abs(s[0] - c) < 4 && std::abs(s[1] - r) < 8);
                if (!shore || near) continue;
                int d1 = 0, run1 = 0;
                for (int d : {frame.Dir(224), frame.Dir(32), frame.Dir(160), frame.Dir(96)})
                    if (int run = waterRun(c, r, d, 7); run > run1) run1 = run, d1 = d;
                if (run1 < 3) continue;
                int ec = c, er = r;
                for (int s = 0; s < run1; ++s)
                    Step(ec, er, d1);
                NodePath path{scene(c, r), scene(ec, er)};
                const int turnL = (d1 + 192) & 255, turnR = (d1 + 64) & 255;
                const int runL = waterRun(ec, er, turnL, 4), runR = waterRun(ec, er, turnR, 4);
                const int d2 = runL >= runR ? turnL : turnR, run2 = std::max(runL, runR);
                if (run2 >= 2) {
                    for (int s = 0; s < run2; ++s)
                        Step(ec, er, d2);
                    path.push_back(scene(ec, er));
                }
                starts.push_back({c, r});
                kinds[4].push_back(path);
            }
        // The siege's places (kind 5): the camp sites, then the marker line.
        {
            NodePath sites;
            for (const auto& site : campSites)
                sites.push_back(scene(site[0], site[1]));
            kinds[5].push_back(sites);
            kinds[5].push_back({scene(markerA[0], markerA[1]), scene(markerB[0], markerB[1])});
        }
        for (int kind = 1; kind <= 5; ++kind) {
            if (kinds[kind].empty()) continue;
            Put32(nod, uint32_t(kind));
            Put32(nod, uint32_t(kinds[kind].size()));
            for (const NodePath& path : kinds[kind]) {
                Put32(nod, uint32_t(path.size()));
                for (const auto& pt : path) {
                    Put32(nod, uint32_t(pt[0]));
                    Put32(nod, uint32_t(pt[1]));
                }
            }
        }
        std::snprintf(file, sizeof file, "%s%d.nod", folder.c_str(), n);
        m.ok = WriteBytes(m.out / file, nod) && m.ok;
        // The battle before the town: map n with the flag 0x80, the plan at the town map's
        // origin so that towers stand where the town shows them.
        std::snprintf(file, sizeof file, "%s%d.twn", folder.c_str(), n | 0x80);
        const std::vector<uint8_t> battle = BattleMapBytes(plan, g, originCol, kOriginRow, 5000 + n);
        m.ok = WriteBytes(m.out / file, battle) && m.ok;
        MakeSceneShading(m, battle, g, n | 0x80, true, folder);
        // A pirates' nest lies on its own plan, at its own origin (maps 251 to 254).
        if (n == 0 && nests)
            for (int nest = 251; nest <= 254; ++nest) {
                std::snprintf(name, sizeof name, "stadtplatz%d.tow", nest);
                Plan nestPlan;
                if (!ReadPlan(plans / name, nestPlan)) {
                    std::fprintf(stderr, "makeart: cannot read the plan %s\n", name);
                    return false;
                }
                std::snprintf(file, sizeof file, "iso/towns/%d.twn", nest);
                const std::vector<uint8_t> nestMap = BattleMapBytes(nestPlan, g, 0, 0, 5000 + nest);
                m.ok = WriteBytes(m.out / file, nestMap) && m.ok;
                MakeSceneShading(m, nestMap, g, nest, false);
            }
    }
    return m.ok;
}

// The harbour water's moving surface (type 20), laid over every water cell of a town map:
// a sheet of frames side by side whose glints drift and glitter, one such sheet for cold
// water (November) and one with drifting floes (the thaw), and a single frame of ice for
// deep winter (one frame: it does not move). Made last so that no other index moves.
constexpr int kSurfaceFrames = 7;

void DiamondPath(cairo_t* cr, double ox) {
    cairo_move_to(cr, ox + 0, 11);
    cairo_line_to(cr, ox + 17, 0);
    cairo_line_to(cr, ox + 34, 11);
    cairo_line_to(cr, ox + 17, 22);
    cairo_close_path(cr);
}

// One sheet of wave frames; `floes` adds ice floes drifting across, `cold` greys the glints.
void DrawWaveSheet(cairo_t* cr, bool cold, bool floes) {
    for (int f = 0; f < kSurfaceFrames; ++f) {
        const double ox = f * 34.0, t = double(f) / kSurfaceFrames;
        cairo_save(cr);
        DiamondPath(cr, ox);
        cairo_clip(cr);
        ArtRandom r(501);
        for (int k = 0; k < 4; ++k) {
            // Each glint drifts with the wind to the east and swells and fades in a cycle.
            const double x0 = 4 + r.Unit() * 24, y0 = 5 + r.Unit() * 12, phase = r.Unit();
            const double x = ox + std::fmod(x0 + t * 12, 30) + 2,
                         y = y0 + std::sin((t + phase) * 2 * M_PI) * 1.2;
            const double a = 0.25 + 0.55 * (0.5 + 0.5 * std::sin((t + phase) * 2 * M_PI));
            const Rgb c = cold ? Rgb{0.78, 0.84, 0.88} : Rgb{0.80, 0.93, 0.95};
            SetColour(cr, c, a);
            cairo_set_line_width(cr, 0.9);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 1.5, y - 1.4, x + 3.5, y - 1.4, x + 5, y);
            cairo_stroke(cr);
        }
        if (floes) {
            // One small floe a cell: the thaw, not a frozen sheet.
            ArtRandom q(517);
            for (int k = 0; k < 1; ++k) {
                const double x0 = 6 + q.Unit() * 20, y0 = 7 + q.Unit() * 8, w = 2 + q.Unit() * 2;
                const double x = ox + std::fmod(x0 + t * 8, 28) + 3, y = y0 + t * 2;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1, 0.55);
                cairo_arc(cr, 0, 0, w, 0, 2 * M_PI);
                cairo_restore(cr);
                SetColour(cr, Rgb{0.88, 0.93, 0.96}, 0.9);
                cairo_fill_preserve(cr);
                SetColour(cr, Rgb{0.55, 0.66, 0.72}, 0.8);
                cairo_set_line_width(cr, 0.6);
                cairo_stroke(cr);
            }
        }
        cairo_restore(cr);
    }
}

void DrawIce(cairo_t* cr) {
    DiamondPath(cr, 0);
    SetColour(cr, Rgb{0.80, 0.88, 0.93});
    // The edge is stroked too, so that no seam of the dark water shows between two floes.
    cairo_set_line_width(cr, 1.0);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    ArtRandom r(533);
    SetColour(cr, Rgb{0.93, 0.97, 1.0}, 0.8);
    for (int k = 0; k < 5; ++k) {
        const double x = 8 + r.Unit() * 18, y = 6 + r.Unit() * 10;
        cairo_rectangle(cr, x, y, 2 + r.Unit() * 3, 1);
        cairo_fill(cr);
    }
    SetColour(cr, Rgb{0.58, 0.68, 0.76}, 0.7);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, 6, 11);
    cairo_line_to(cr, 14, 9);
    cairo_line_to(cr, 19, 13);
    cairo_line_to(cr, 27, 11);
    cairo_move_to(cr, 14, 9);
    cairo_line_to(cr, 15, 4);
    cairo_stroke(cr);
}

uint16_t MakeWaterSurface(Maker& m) {
    LetFile let;
    let.index = m.nextIndex++;
    let.type = 20;
    let.params = {0};
    let.texture = "iso/gfx/wavesurface.png";
    const std::string cold = "iso/gfx/wavesurface_w1.png", thaw = "iso/gfx/wavesurface_w2.png",
                      ice = "iso/gfx/wavesurface_w3.png";
    const struct {
        const std::string& name;
        bool cold, floes;
    } sheets[3] = {{let.texture, false, false}, {cold, true, false}, {thaw, true, true}};
    for (const auto& s : sheets) {
        Picture pic(34 * kSurfaceFrames, 22);
        DrawWaveSheet(pic.cr(), s.cold, s.floes);
        m.ok = pic.WritePng(m.out / s.name) && m.ok;
        if (&s == &sheets[0] && m.sheet) m.sheet->Add("wavesurface", pic);
    }
    Picture icePic(34, 22);
    DrawIce(icePic.cr());
    m.ok = icePic.WritePng(m.out / ice) && m.ok;
    LetClip offsets;
    offsets.blockType = 3;
    offsets.header = {180};
    for (int f = 0; f < kSurfaceFrames; ++f)
        offsets.frames.push_back({34 * f, 0, 34, 22});
    let.blocks.push_back(offsets);
    LetClip iceSet;
    iceSet.blockType = 4;
    iceSet.frames.push_back({0, 0, 34, 22});
    iceSet.texture = ice;
    let.blocks.push_back(iceSet);
    const std::string winter[3] = {cold, thaw, ice};
    for (int v = 1; v <= 3; ++v) {
        LetClip c;
        c.blockType = 2;
        c.header = {v};
        c.frames.push_back({0, 0, 34, 22});
        c.texture = winter[v - 1];
        let.blocks.push_back(c);
    }
    m.WantMasks(let);
    m.ok = WriteBytes(m.out / "iso/let/wavesurface.let", LetBytes(let)) && m.ok;
    m.lets.push_back("wavesurface.let");
    return let.index;
}

// The shipyard and the repair dock turned for a town whose water lies beyond the up-right edge:
// 6 up-left x 4 up-right, facing north-east. Made after every other look, so that the looks the
// town maps name keep their numbers.
void MakeTurnedYards(Maker& m) {
    m.Make("shipyard1", 1, 6, 4, 70, {1, 224}, [](cairo_t* cr, const Iso& p, double snow) {
        DrawYard(cr, p, kShipyardBody, Cue::Slipway, true, snow);
    });
    m.Make(
        "repairdock1", 27, 6, 4, 70, {1, 224},
        [](cairo_t* cr, const Iso& p, double snow) {
            DrawYard(cr, p, kRepairDockBody, Cue::Dock, true, snow);
        },
        true, true, TurnedRepairDockClips(m, 6, 4, kHalfH * (6 + 4) + 70));
}

// The fog over a town: four 256 x 256 sheets of soft cloud banks that tile seamlessly (every
// bank is drawn again one sheet over wherever it crosses an edge); the view stretches them
// fourfold and tints them with the weather's colour.
void MakeFogTextures(Maker& m) {
    for (int n = 0; n < 4; ++n) {
        Picture pic(256, 256);
        cairo_t* cr = pic.cr();
        SetColour(cr, Rgb{1, 1, 1}, 0.45);
        cairo_paint(cr);
        ArtRandom rnd(7100 + n);
        for (int k = 0; k < 40; ++k) {
            const double x = rnd.Unit() * 256, y = rnd.Unit() * 256, r = 18 + rnd.Unit() * 50;
            const double a = 0.12 + rnd.Unit() * 0.3;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const double cx = x + dx * 256, cy = y + dy * 256;
                    if (cx + r < 0 || cx - r > 256 || cy + r < 0 || cy - r > 256) continue;
                    cairo_pattern_t* bank = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
                    cairo_pattern_add_color_stop_rgba(bank, 0, 1, 1, 1, a);
                    cairo_pattern_add_color_stop_rgba(bank, 1, 1, 1, 1, 0);
                    cairo_set_source(cr, bank);
                    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
                    cairo_fill(cr);
                    cairo_pattern_destroy(bank);
                }
        }
        const std::string name = "iso/gfx/fog" + std::to_string(n) + ".png";
        m.ok = pic.WritePng(m.out / name) && m.ok;
        if (m.sheet) m.sheet->Add("fog" + std::to_string(n), pic);
    }
}

// A glint on the water: six 9 x 9 frames of a small star that flares and fades.
void MakeSparkleTexture(Maker& m) {
    Picture pic(9 * 6, 9);
    cairo_t* cr = pic.cr();
    const double sizes[6] = {1, 2.5, 4, 3, 2, 1};
    for (int f = 0; f < 6; ++f) {
        const double cx = f * 9 + 4.5, cy = 4.5, r = sizes[f];
        SetColour(cr, Rgb{1, 1, 1}, 0.9);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, cx - r, cy);
        cairo_line_to(cr, cx + r, cy);
        cairo_move_to(cr, cx, cy - r);
        cairo_line_to(cr, cx, cy + r);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 0.5 + r * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    m.ok = pic.WritePng(m.out / "iso/gfx/sparkle.png") && m.ok;
    if (m.sheet) m.sheet->Add("sparkle", pic);
}

bool MakeTownArt(const fs::path& out, ContactSheet& sheet) {
    Maker m;
    m.out = out;
    m.sheet = &sheet;
    Sites().out = out;
    Sites().ok = true;
    MakeFireTexture(out, m.ok);
    const std::string smoke = MakeSmokeTexture(m);
    const GroundSet g = MakeGround(m);
    MakeBuildings(m, smoke);
    MakeHouses(m);
    MakeTownBuildings(m, smoke);
    MakeDefences(m);
    MakeBattleGround(m);
    MakeFogTextures(m);
    MakeSparkleTexture(m);
    const uint16_t surface = MakeWaterSurface(m);
    MakeTurnedYards(m);
    std::vector<uint8_t> list;
    for (const std::string& name : m.lets) {
        list.insert(list.end(), name.begin(), name.end());
        list.push_back(0);
    }
    m.ok = WriteBytes(out / "iso/let/files.lst", list) && m.ok;
    m.WriteDarkMasks();
    const fs::path plans = fs::path(KORVADINE_DATA_DIR) / "iso/towns";
    m.ok = MakeTownMaps(m, g, surface, plans, "iso/towns/", true) && m.ok;
    // The plans every town shared before each had its own: games saved then keep their ground.
    m.ok = MakeTownMaps(m, g, surface, plans / "shared", "iso/towns/shared/", false) && m.ok;
    // The towns' own plans as games saved at version 142 had them.
    m.ok = MakeTownMaps(m, g, surface, plans / "v142", "iso/towns/v142/", false) && m.ok;
    MakeSeaShading(m, 201);
    MakeSeaShading(m, 202);
    return m.ok && Sites().ok;
}

const ArtFamily kTownArt("town", MakeTownArt);

} // namespace
