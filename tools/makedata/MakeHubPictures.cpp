// The in-game screen's pictures: the wooden frame around the town view (top bar per screen
// width, top right, the two right-hand bars, the bottom-right fillers, the map borders), the
// top-bar and battle button icons, the news flash, the money purse and the day clock, and the
// fast-forward overview's markers and status box (its charts are drawn with the sea chart by
// makeart). Same output every run.
//
// The sizes here are the ones the layout files (screengame.ini, accelMap.ini) name.

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Picture = Canvas;
using Polygon = std::vector<std::pair<float, float>>;

// Frame geometry: the top bar's height, the vertical bar's width, the side column's width and
// the map area below the top right piece.
constexpr int kTopHeight = 36;
constexpr int kBarWidth = 24;
constexpr int kColumnWidth = 256;
constexpr int kRightWidth = kBarWidth + kColumnWidth;
constexpr int kBorder = 8;
constexpr int kMapInnerHeight = 160;
constexpr int kMapHeight = kMapInnerHeight + 2 * kBorder;
constexpr int kButtonBarHeight = 36;
constexpr int kBaseHeight = 600;

uint32_t Argb(int a, int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// A small hash for grain, the same on every machine.
int Noise(int x, int y, int salt) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xFF);
}

// Oak planks: the grain runs along x when `along` is true, else along y.
uint32_t Wood(int x, int y, bool along, int salt = 0) {
    const int u = along ? x : y, v = along ? y : x;
    const double ring = std::sin(v * 0.9 + std::sin(u * 0.021 + salt) * 2.3) * 0.5 + 0.5;
    const int grain = Noise(u / 3, v, salt) % 9 - 4;
    const int shade = int(ring * 18.0) + grain;
    return Argb(255, 104 + shade, 66 + shade * 3 / 4, 34 + shade / 2);
}

// Paper of the text insets.
uint32_t Paper(int x, int y) {
    const int grain = Noise(x, y, 7) % 11 - 5;
    const int wave = int(4.0 * std::sin(x * 0.07) * std::sin(y * 0.31));
    return Argb(255, 230 + grain + wave, 212 + grain + wave, 166 + grain + wave);
}

void WoodPanel(Picture& p, int x0, int y0, int w, int h, bool along, int salt) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x0 + x, y0 + y, Wood(x0 + x, y0 + y, along, salt));
}

// Light top and left edges, dark bottom and right edges: a raised rim.
void Bevel(Picture& p, int x0, int y0, int w, int h, int depth, bool raised = true) {
    const uint32_t light = Argb(90, 255, 230, 180), dark = Argb(120, 20, 10, 0);
    for (int d = 0; d < depth; ++d) {
        p.BlendRect(x0 + d, y0 + d, w - 2 * d, 1, raised ? light : dark);
        p.BlendRect(x0 + d, y0 + d + 1, 1, h - 2 * d - 1, raised ? light : dark);
        p.BlendRect(x0 + d, y0 + h - 1 - d, w - 2 * d, 1, raised ? dark : light);
        p.BlendRect(x0 + w - 1 - d, y0 + d + 1, 1, h - 2 * d - 2, raised ? dark : light);
    }
}

// A sunk strip of paper for the texts drawn on the bar.
void PaperInset(Picture& p, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x0 + x, y0 + y, Paper(x0 + x, y0 + y));
    Bevel(p, x0 - 1, y0 - 1, w + 2, h + 2, 2, false);
}

// A polygon moved by (ox, oy), with 4 x 4 samples a pixel.
void FillPolygon(Picture& p, const Polygon& poly, float ox, float oy, uint32_t colour) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto [x, y] : poly) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y)
        for (int x = int(std::floor(x0)); x <= int(std::ceil(x1)); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += InsidePolygon(poly, x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f);
            if (hits) p.Blend(int(ox) + x, int(oy) + y, colour, hits / 16.0f);
        }
}

void Ring(Picture& p, float cx, float cy, float r, float thickness, uint32_t colour) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float dx = x + (sx + 0.5f) / 4.0f - cx, dy = y + (sy + 0.5f) / 4.0f - cy;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    hits += d <= r && d >= r - thickness;
                }
            if (hits) p.Blend(x, y, colour, hits / 16.0f);
        }
}

// A thick line as a polygon.
void Line(Picture& p, float x0, float y0, float x1, float y1, float width, uint32_t colour) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0.0f) return;
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    FillPolygon(p, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, 0, 0,
                colour);
}

void Rivet(Picture& p, int cx, int cy) {
    FillCircle(p, cx + 0.5f, cy + 0.5f, 2.6f, Argb(255, 70, 50, 20));
    FillCircle(p, cx + 0.5f, cy + 0.5f, 2.0f, Argb(255, 200, 160, 70));
    p.Blend(cx, cy - 1, Argb(255, 255, 240, 190), 0.8f);
}

// ---- frame pieces ------------------------------------------------------------------------

// The top bar left of the side column: planks with a paper band for the counters.
Picture TopLeft(int width) {
    Picture p(width, kTopHeight);
    WoodPanel(p, 0, 0, width, kTopHeight, true, 1);
    PaperInset(p, 10, 9, width - 20, kTopHeight - 18);
    Bevel(p, 0, 0, width, kTopHeight, 2);
    Rivet(p, 5, kTopHeight / 2);
    Rivet(p, width - 5, kTopHeight / 2);
    return p;
}

// The top right: the frame's corner over the side column, with paper for money and date.
Picture TopRight() {
    Picture p(kRightWidth, kTopHeight);
    WoodPanel(p, 0, 0, kRightWidth, kTopHeight, true, 2);
    PaperInset(p, 6, 7, kRightWidth - 12, kTopHeight - 14);
    Bevel(p, 0, 0, kRightWidth, kTopHeight, 2);
    return p;
}

Picture VerticalBar() {
    const int h = kBaseHeight - kTopHeight;
    Picture p(kBarWidth, h);
    WoodPanel(p, 0, 0, kBarWidth, h, false, 3);
    Bevel(p, 0, 0, kBarWidth, h, 2);
    // A groove down the middle, and rivets along it.
    p.BlendRect(kBarWidth / 2 - 1, 4, 1, h - 8, Argb(110, 20, 10, 0));
    p.BlendRect(kBarWidth / 2, 4, 1, h - 8, Argb(70, 255, 230, 180));
    for (int y = 60; y < h - 8; y += 64)
        Rivet(p, kBarWidth / 2, y);
    return p;
}

// The rail that carries the side column's buttons.
Picture HorizontalBar() {
    Picture p(kColumnWidth, kButtonBarHeight);
    WoodPanel(p, 0, 0, kColumnWidth, kButtonBarHeight, true, 4);
    Bevel(p, 0, 0, kColumnWidth, kButtonBarHeight, 2);
    p.BlendRect(2, kButtonBarHeight - 4, kColumnWidth - 4, 2, Argb(90, 20, 10, 0));
    return p;
}

// Below the side column where the screen is taller than 600: the bar goes on down beside a
// panel. The tall picture is plain planks that fill any height; the short one carries a ship's
// compass rose, which the hub lays over the planks only where it shows whole.
Picture BottomRight(int height, bool rose) {
    Picture p(kRightWidth, height);
    WoodPanel(p, 0, 0, kBarWidth, height, false, 3);
    Bevel(p, 0, 0, kBarWidth, height, 2);
    p.BlendRect(kBarWidth / 2 - 1, 0, 1, height - 4, Argb(110, 20, 10, 0));
    p.BlendRect(kBarWidth / 2, 0, 1, height - 4, Argb(70, 255, 230, 180));
    WoodPanel(p, kBarWidth, 0, kColumnWidth, height, true, 5);
    Bevel(p, kBarWidth, 0, kColumnWidth, height, 3);
    const float cx = kBarWidth + kColumnWidth / 2.0f, cy = height / 2.0f;
    const float r = std::min(kColumnWidth, height) * 0.36f;
    if (rose && r > 12.0f) {
        FillCircle(p, cx, cy, r, Argb(255, 226, 206, 160));
        Ring(p, cx, cy, r, 3.0f, Argb(255, 90, 60, 30));
        Ring(p, cx, cy, r * 0.7f, 1.2f, Argb(200, 90, 60, 30));
        for (int k = 0; k < 8; ++k) {
            const float a = k * 3.14159265f / 4.0f, len = (k % 2 == 0 ? 0.92f : 0.6f) * r;
            const float tx = cx + std::sin(a) * len, ty = cy - std::cos(a) * len;
            const float side = r * 0.11f;
            const float sx = std::cos(a) * side, sy = std::sin(a) * side;
            FillPolygon(p, {{cx + sx, cy + sy}, {tx, ty}, {cx - sx, cy - sy}}, 0, 0,
                        k == 0 ? Argb(255, 150, 30, 20) : Argb(255, 60, 40, 24));
        }
        FillCircle(p, cx, cy, r * 0.08f, Argb(255, 200, 160, 70));
    }
    return p;
}

// The map borders: planks framing the town map and the sea map.
Picture Border(int w, int h, bool along) {
    Picture p(w, h);
    WoodPanel(p, 0, 0, w, h, along, 6);
    Bevel(p, 0, 0, w, h, 1);
    return p;
}

// ---- buttons -----------------------------------------------------------------------------

constexpr int kButtonCount = 20;
constexpr int kStates = 4; // neutral, pressed, hover, disabled
constexpr int kIcon = 32;
constexpr int kTownSeaWidth = 24;
constexpr int kTownSeaHeight = 40;

const uint32_t kInk = Argb(255, 40, 26, 14);
const uint32_t kSail = Argb(255, 240, 232, 210);
const uint32_t kHull = Argb(255, 120, 70, 30);
const uint32_t kSea = Argb(255, 50, 100, 150);
const uint32_t kRed = Argb(255, 160, 36, 24);
const uint32_t kGold = Argb(255, 220, 176, 60);

void Cog(Picture& p, float x, float y, float s) {
    FillPolygon(p,
                {{x, y + 9 * s}, {x + 14 * s, y + 9 * s}, {x + 12 * s, y + 13 * s}, {x + 2 * s, y + 13 * s}},
                0, 0, kHull);
    Line(p, x + 7 * s, y, x + 7 * s, y + 9 * s, 1.2f * s, kInk);
    FillPolygon(p,
                {{x + 2.5f * s, y + 1 * s},
                 {x + 11.5f * s, y + 1 * s},
                 {x + 11 * s, y + 8 * s},
                 {x + 3 * s, y + 8 * s}},
                0, 0, kSail);
    p.BlendRect(int(x + 3 * s), int(y + 4 * s), int(8 * s), 1, kRed);
}

void Anchor(Picture& p, float cx, float top, float s) {
    Ring(p, cx, top + 1.5f * s, 1.6f * s, 0.9f * s, kInk);
    Line(p, cx, top + 3 * s, cx, top + 10 * s, 1.4f * s, kInk);
    Line(p, cx - 3 * s, top + 5 * s, cx + 3 * s, top + 5 * s, 1.2f * s, kInk);
    Line(p, cx - 4 * s, top + 8 * s, cx, top + 10.5f * s, 1.4f * s, kInk);
    Line(p, cx + 4 * s, top + 8 * s, cx, top + 10.5f * s, 1.4f * s, kInk);
}

void Waves(Picture& p, float x, float y, float w) {
    for (float dx = 0; dx < w; dx += 1.0f) {
        const float wy = y + std::sin(dx * 0.8f) * 1.2f;
        p.Blend(int(x + dx), int(wy), kSea, 1.0f);
        p.Blend(int(x + dx), int(wy) + 1, kSea, 0.6f);
    }
}

void Person(Picture& p, float cx, float top, float s, uint32_t colour) {
    FillCircle(p, cx, top + 3 * s, 2.6f * s, colour);
    FillPolygon(p,
                {{cx - 4.5f * s, top + 13 * s},
                 {cx - 3.5f * s, top + 7 * s},
                 {cx + 3.5f * s, top + 7 * s},
                 {cx + 4.5f * s, top + 13 * s}},
                0, 0, colour);
}

void House(Picture& p, float x, float y, float s) {
    FillPolygon(p, {{x, y + 7 * s}, {x + 7 * s, y}, {x + 14 * s, y + 7 * s}}, 0, 0, kRed);
    p.BlendRect(int(x + 2 * s), int(y + 7 * s), int(10 * s), int(8 * s), Argb(255, 220, 200, 160));
    p.BlendRect(int(x + 6 * s), int(y + 10 * s), int(3 * s), int(5 * s), kHull);
}

// The picture of each button, drawn on a 24 x 24 field at (ox, oy).
void DrawIcon(Picture& p, int button, float ox, float oy) {
    switch (button) {
    case 0: // own ship at anchor
        Cog(p, ox + 1, oy + 2, 1.0f);
        Anchor(p, ox + 19, oy + 8, 0.9f);
        break;
    case 1: // own ship at sea
        Cog(p, ox + 5, oy + 2, 1.0f);
        Waves(p, ox + 1, oy + 18, 22);
        break;
    case 2: // convoy at anchor
        Cog(p, ox + 0, oy + 5, 0.8f);
        Cog(p, ox + 7, oy + 1, 0.8f);
        Anchor(p, ox + 20, oy + 9, 0.8f);
        break;
    case 3: // convoy at sea
        Cog(p, ox + 1, oy + 4, 0.8f);
        Cog(p, ox + 11, oy + 1, 0.8f);
        Waves(p, ox + 1, oy + 19, 22);
        break;
    case 4: // fast forward
        FillPolygon(p, {{ox + 3, oy + 5}, {ox + 12, oy + 12}, {ox + 3, oy + 19}}, 0, 0, kInk);
        FillPolygon(p, {{ox + 12, oy + 5}, {ox + 21, oy + 12}, {ox + 12, oy + 19}}, 0, 0, kInk);
        break;
    case 5: { // options: a cog wheel
        const float cx = ox + 12, cy = oy + 12;
        for (int k = 0; k < 8; ++k) {
            const float a = k * 3.14159265f / 4.0f;
            Line(p, cx, cy, cx + std::cos(a) * 10.0f, cy + std::sin(a) * 10.0f, 3.2f, kInk);
        }
        FillCircle(p, cx, cy, 7.5f, kInk);
        FillCircle(p, cx, cy, 3.0f, Argb(255, 200, 170, 110));
        break;
    }
    case 6: // next player
        Person(p, ox + 8, oy + 4, 1.1f, kInk);
        FillPolygon(p, {{ox + 15, oy + 8}, {ox + 23, oy + 12}, {ox + 15, oy + 16}}, 0, 0, kRed);
        break;
    case 7: // messages: a sealed letter
        p.BlendRect(int(ox + 2), int(oy + 6), 20, 13, Argb(255, 240, 228, 196));
        p.Frame(int(ox + 2), int(oy + 6), 20, 13, kInk);
        Line(p, ox + 2.5f, oy + 6.5f, ox + 12, oy + 13, 1.0f, kInk);
        Line(p, ox + 21.5f, oy + 6.5f, ox + 12, oy + 13, 1.0f, kInk);
        FillCircle(p, ox + 12, oy + 14, 2.8f, kRed);
        break;
    case 8: // build: a hammer
        Line(p, ox + 6, oy + 20, ox + 15, oy + 9, 2.6f, kHull);
        FillPolygon(p, {{ox + 10, oy + 5}, {ox + 16, oy + 1}, {ox + 22, oy + 8}, {ox + 16, oy + 12}}, 0, 0,
                    Argb(255, 90, 90, 96));
        break;
    case 9: // leave the town: a gate with an arrow
        p.BlendRect(int(ox + 2), int(oy + 4), 12, 17, Argb(255, 150, 130, 110));
        FillCircle(p, ox + 8, oy + 13, 4.0f, kInk);
        p.BlendRect(int(ox + 4), int(oy + 13), 8, 8, kInk);
        Line(p, ox + 13, oy + 12, ox + 21, oy + 12, 2.2f, kRed);
        FillPolygon(p, {{ox + 19, oy + 8}, {ox + 24, oy + 12}, {ox + 19, oy + 16}}, 0, 0, kRed);
        break;
    case 11: // ship list: lines beside a small ship
        for (int r = 0; r < 4; ++r)
            p.BlendRect(int(ox + 11), int(oy + 4 + r * 5), 11, 2, kInk);
        Cog(p, ox + 0, oy + 6, 0.7f);
        break;
    case 12: // citizens
        Person(p, ox + 8, oy + 5, 1.0f, kHull);
        Person(p, ox + 16, oy + 3, 1.1f, kInk);
        break;
    case 13: // own buildings
        House(p, ox + 1, oy + 5, 1.0f);
        House(p, ox + 11, oy + 8, 0.8f);
        break;
    case 14: // select all ships
        p.Frame(int(ox + 1), int(oy + 3), 22, 18, kInk);
        Cog(p, ox + 3, oy + 6, 0.6f);
        Cog(p, ox + 12, oy + 6, 0.6f);
        break;
    case 15: // board: a grappling hook
        Line(p, ox + 12, oy + 2, ox + 12, oy + 18, 2.0f, kInk);
        Ring(p, ox + 12, oy + 15, 6.0f, 2.0f, kInk);
        Line(p, ox + 6, oy + 9, ox + 12, oy + 4, 1.6f, kInk);
        Line(p, ox + 18, oy + 9, ox + 12, oy + 4, 1.6f, kInk);
        break;
    case 16: // plunder: a chest
        p.BlendRect(int(ox + 3), int(oy + 9), 18, 11, kHull);
        FillPolygon(p, {{ox + 3, oy + 9}, {ox + 6, oy + 4}, {ox + 18, oy + 4}, {ox + 21, oy + 9}}, 0, 0,
                    Argb(255, 150, 90, 40));
        p.BlendRect(int(ox + 3), int(oy + 9), 18, 2, kGold);
        p.BlendRect(int(ox + 11), int(oy + 11), 3, 4, kGold);
        break;
    case 17: // flee: a sail running before an arrow
        FillPolygon(p, {{ox + 4, oy + 3}, {ox + 14, oy + 12}, {ox + 4, oy + 20}}, 0, 0, kSail);
        Line(p, ox + 4, oy + 2, ox + 4, oy + 21, 1.4f, kInk);
        Line(p, ox + 13, oy + 18, ox + 21, oy + 18, 2.0f, kRed);
        FillPolygon(p, {{ox + 19, oy + 14}, {ox + 24, oy + 18}, {ox + 19, oy + 22}}, 0, 0, kRed);
        break;
    case 18: // give up: a white flag
        Line(p, ox + 6, oy + 2, ox + 6, oy + 22, 1.6f, kInk);
        FillPolygon(p, {{ox + 7, oy + 3}, {ox + 21, oy + 5}, {ox + 20, oy + 13}, {ox + 7, oy + 12}}, 0, 0,
                    Argb(255, 250, 250, 246));
        break;
    case 19: // end the battle: crossed swords
        Line(p, ox + 4, oy + 4, ox + 20, oy + 20, 2.0f, Argb(255, 90, 90, 96));
        Line(p, ox + 20, oy + 4, ox + 4, oy + 20, 2.0f, Argb(255, 90, 90, 96));
        Line(p, ox + 4, oy + 15, ox + 9, oy + 20, 2.0f, kHull);
        Line(p, ox + 20, oy + 15, ox + 15, oy + 20, 2.0f, kHull);
        break;
    default:
        break;
    }
}

// One button face: a brass-edged plate; pressed is darker and sunk, hover lighter, disabled
// grey with a faded picture.
void ButtonFace(Picture& p, int x0, int y0, int w, int h, int state) {
    const int lift = state == 2 ? 22 : state == 1 ? -18 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            if (edge == 0) {
                p.Set(x0 + x, y0 + y, Argb(255, 60, 40, 18));
                continue;
            }
            if (edge == 1) {
                p.Set(x0 + x, y0 + y, state == 3 ? Argb(255, 150, 140, 120) : kGold);
                continue;
            }
            const uint32_t paper = Paper(x0 + x, y0 + y);
            int r = int((paper >> 16) & 0xFF) + lift, g = int((paper >> 8) & 0xFF) + lift,
                b = int(paper & 0xFF) + lift;
            if (state == 3) r = g = b = (r + g + b) / 3 - 20;
            p.Set(x0 + x, y0 + y, Argb(255, r, g, b));
        }
    Bevel(p, x0 + 2, y0 + 2, w - 4, h - 4, 1, state != 1);
}

bool MakeButtons(const fs::path& hub) {
    // Rows: the four states; columns: the 20 buttons, 32 x 32 each but the town/sea switch,
    // which stands upright on the vertical bar.
    Picture sheet(kButtonCount * kIcon, kStates * kTownSeaHeight);
    for (int state = 0; state < kStates; ++state)
        for (int b = 0; b < kButtonCount; ++b) {
            const int x0 = b * kIcon, y0 = state * kTownSeaHeight;
            const int w = b == 10 ? kTownSeaWidth : kIcon, h = b == 10 ? kTownSeaHeight : kIcon;
            ButtonFace(sheet, x0, y0, w, h, state);
            Picture icon(24, 24);
            if (b == 10) {
                // Town or sea: a house above a wave.
                House(icon, 5, 0, 1.0f);
                Waves(icon, 1, 20, 22);
                Picture tall(24, 36);
                tall.Paste(icon, 0, 0, 24, 24, 0, 2);
                Anchor(tall, 12, 23, 0.9f);
                for (int y = 0; y < 36; ++y)
                    for (int x = 0; x < 20; ++x) {
                        const uint32_t c = tall.At(x + 2, y);
                        if (c >> 24) sheet.Blend(x0 + 2 + x, y0 + 2 + y, c, state == 3 ? 0.4f : 1.0f);
                    }
                continue;
            }
            DrawIcon(icon, b, 0, 0);
            const int shift = state == 1 ? 1 : 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    const uint32_t c = icon.At(x, y);
                    if (c >> 24)
                        sheet.Blend(x0 + 4 + x + shift, y0 + 4 + y + shift, c, state == 3 ? 0.4f : 1.0f);
                }
        }
    return WritePng(hub / "buttons.png", sheet);
}

// The news flash over the messages button: a golden glow that swells and fades in 6 frames.
bool MakeNewsFlash(const fs::path& hub) {
    Picture sheet(6 * kIcon, kIcon);
    for (int f = 0; f < 6; ++f) {
        const float strength = f < 3 ? (f + 1) / 3.0f : (6 - f) / 3.0f;
        for (int y = 0; y < kIcon; ++y)
            for (int x = 0; x < kIcon; ++x) {
                const int edge = std::min({x, y, kIcon - 1 - x, kIcon - 1 - y});
                if (edge > 3) continue;
                sheet.Set(f * kIcon + x, y, Argb(int(255 * strength * (4 - edge) / 4.0f), 255, 210, 60));
            }
        FillCircle(sheet, f * kIcon + 26.0f, 6.0f, 2.0f + 2.5f * strength, Argb(255, 200, 30, 20));
    }
    return WritePng(hub / "news_flash.png", sheet);
}

// The news lines' banner: a strip of parchment in five pieces (left cap, left joint, middle
// tile, right joint, right cap). A joint is where a line meets the wider or narrower line
// above it: a notch in the paper's upper edge.
bool MakeNewsBanner(const fs::path& hub) {
    constexpr int kH = 18, kCap = 8;
    Picture p(48, kH);
    const uint32_t ink = Argb(255, 60, 40, 18);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 48; ++x) {
            const int piece = x < 8 ? 0 : x < 16 ? 1 : x < 32 ? 2 : x < 40 ? 3 : 4;
            const int local = piece == 2 ? x - 16 : (x % 8);
            // The caps round off the ends; the outer column is the outline.
            if (piece == 0 || piece == 4) {
                const int in = piece == 0 ? local : kCap - 1 - local;
                const int dy = std::min(y, kH - 1 - y);
                if (in + dy < 3) continue;
                p.Set(x, y, in + dy == 3 || in == 0 ? ink : Paper(x, y));
                continue;
            }
            uint32_t c = Paper(local, y);
            if (y == kH - 1) c = ink;
            // The joints: the outline steps down to the line below's edge.
            if ((piece == 1 || piece == 3) && y < 2) c = ink;
            if (piece == 2 && y == 0) c = Argb(255, 120, 92, 50);
            p.Set(x, y, c);
        }
    return WritePng(hub / "news_banner.png", p);
}

// The purse: set 0 swells when money comes in, set 1 shrinks when it goes out.
void Purse(Picture& p, float fill) {
    const float cx = 14.0f, cy = 17.0f + (1.0f - fill);
    const float r = 7.0f + 2.5f * fill;
    FillCircle(p, cx, cy, r, Argb(255, 130, 80, 36));
    FillCircle(p, cx - 2, cy - 2, r * 0.5f, Argb(80, 255, 230, 180));
    FillPolygon(p, {{cx - 4, cy - r + 1}, {cx + 4, cy - r + 1}, {cx + 6, cy - r - 5}, {cx - 6, cy - r - 5}},
                0, 0, Argb(255, 110, 66, 28));
    Line(p, cx - 5, cy - r + 1, cx + 5, cy - r + 1, 1.6f, kGold);
    if (fill > 0.6f) {
        FillCircle(p, cx + 7, cy + 5, 3.0f, kGold);
        FillCircle(p, cx + 7, cy + 5, 2.0f, Argb(255, 250, 214, 90));
    }
}

// The day clock: a sun and moon dial turning once a day.
void Clock(Picture& p, int frame, int frames) {
    const float cx = 14.0f, cy = 14.0f, r = 12.0f;
    FillCircle(p, cx, cy, r, Argb(255, 60, 40, 18));
    const float a = frame * 2.0f * 3.14159265f / float(frames);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy > (r - 1.5f) * (r - 1.5f)) continue;
            // The upper half is the sky: day blue to night blue with the time.
            const float day = 0.5f - 0.5f * std::cos(a);
            p.Set(x, y, Argb(255, int(20 + 110 * day), int(30 + 140 * day), int(70 + 150 * day)));
        }
    // The sun by day, the moon by night, on the dial's rim.
    const float sx = cx - std::sin(a) * 7.0f, sy = cy + std::cos(a) * 7.0f;
    FillCircle(p, sx, sy, 3.2f, Argb(255, 255, 214, 70));
    FillCircle(p, 2 * cx - sx, 2 * cy - sy, 2.6f, Argb(255, 230, 230, 220));
    p.BlendRect(3, 14, 22, 11, Argb(255, 40, 80, 50));
    Ring(p, cx, cy, r, 1.5f, kGold);
}

bool MakePurseAndClock(const fs::path& hub) {
    for (int f = 0; f < 4; ++f) {
        Picture up(28, 28), down(28, 28);
        Purse(up, f / 3.0f);
        Purse(down, 1.0f - f / 3.0f);
        char name[32];
        std::snprintf(name, sizeof name, "purse_in_%d.png", f);
        if (!WritePng(hub / name, up)) return false;
        std::snprintf(name, sizeof name, "purse_out_%d.png", f);
        if (!WritePng(hub / name, down)) return false;
    }
    constexpr int kClockFrames = 16;
    for (int f = 0; f < kClockFrames; ++f) {
        Picture clock(28, 28);
        Clock(clock, f, kClockFrames);
        char name[32];
        std::snprintf(name, sizeof name, "clock_%02d.png", f);
        if (!WritePng(hub / name, clock)) return false;
    }
    return true;
}

// ---- fast-forward overview ---------------------------------------------------------------

// Town markers: plain, home town, kontor town. The small sheet has them 8 x 8 side by side
// (pieces 0, 1, 2); the wide one 12 x 12 with two spare looks between (pieces 0, 3, 6).
bool MakeOverviewMarkers(const fs::path& hub) {
    const uint32_t looks[3] = {Argb(255, 90, 60, 30), Argb(255, 200, 30, 20), Argb(255, 220, 176, 60)};
    Picture small(3 * 8, 8), wide(7 * 12, 12);
    for (int k = 0; k < 3; ++k) {
        FillCircle(small, k * 8 + 4.0f, 4.0f, 3.6f, Argb(255, 30, 20, 10));
        FillCircle(small, k * 8 + 4.0f, 4.0f, 2.6f, looks[k]);
    }
    for (int k = 0; k < 7; ++k) {
        const int look = k == 3 ? 1 : k == 6 ? 2 : 0;
        FillCircle(wide, k * 12 + 6.0f, 6.0f, 5.4f, Argb(255, 30, 20, 10));
        FillCircle(wide, k * 12 + 6.0f, 6.0f, 4.0f, looks[look]);
    }
    // The status box behind date and cash.
    Picture box(260, 35);
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 260; ++x)
            box.Set(x, y, Paper(x, y));
    Bevel(box, 0, 0, 260, 35, 2);
    box.Frame(0, 0, 260, 35, Argb(255, 60, 40, 18));
    return WritePng(hub / "overview_towns.png", small) && WritePng(hub / "overview_towns_wide.png", wide) &&
           WritePng(hub / "overview_status.png", box);
}

} // namespace

bool MakeHubPictures(const fs::path& data) {
    const fs::path hub = data / "gfx" / "hub";
    const bool frame = WritePng(hub / "top_left_800.png", TopLeft(800 - kRightWidth)) &&
                       WritePng(hub / "top_left_1024.png", TopLeft(1024 - kRightWidth)) &&
                       WritePng(hub / "top_left_wide.png", TopLeft(1920 - kRightWidth)) &&
                       WritePng(hub / "top_right.png", TopRight()) &&
                       WritePng(hub / "bar_vertical.png", VerticalBar()) &&
                       WritePng(hub / "bar_horizontal.png", HorizontalBar()) &&
                       WritePng(hub / "bottom_right_1024.png", BottomRight(768 - kBaseHeight, true)) &&
                       WritePng(hub / "bottom_right_wide.png", BottomRight(1200 - kBaseHeight, false)) &&
                       WritePng(hub / "border_top.png", Border(kColumnWidth, kBorder, true)) &&
                       WritePng(hub / "border_bottom.png", Border(kColumnWidth, kBorder, true)) &&
                       WritePng(hub / "border_left.png", Border(kBorder, kMapInnerHeight, false)) &&
                       WritePng(hub / "border_right.png", Border(kBorder, kMapInnerHeight, false));
    (void)kMapHeight;
    return frame && MakeButtons(hub) && MakeNewsFlash(hub) && MakeNewsBanner(hub) && MakePurseAndClock(hub) &&
           MakeOverviewMarkers(hub);
}
