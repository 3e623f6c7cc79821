// The guild's and the expedition's pictures: the notice boards the auctions are pinned on, the
// hooks that hang one board below the other, the auction book with the ship sketches of its
// left page, the two sea charts of the exploration (the whole chart and the Mediterranean
// enlarged) with their markers, and the expedition window's parchment and carved frame.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DrawKit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both charts are the exploration map's size; the enlarged one shows the whole chart's
// rectangle from (186, 16) at 100/53 times the size.
constexpr int kChartW = 400;
constexpr int kChartH = 150;
constexpr double kZoomX = 186, kZoomY = 16, kZoom = 100.0 / 53.0;

// The notice boards: the big one of the auction list, the small one of an item or a result.
constexpr int kBoardW = 350;
constexpr int kBigBoardH = 84;
constexpr int kSmallBoardH = 56;
constexpr int kHookW = 8, kHookH = 20;
constexpr int kBookW = 260, kBookH = 140;
constexpr int kSketchW = 76, kSketchH = 56;

void Box(cairo_t* cr, double x, double y, double w, double h, const Rgb& c, double facing) {
    cairo_rectangle(cr, x, y, w, h);
    FillLit(cr, c, facing);
    Outline(cr, c);
}

void Nail(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 2.2, 0, 2 * kPi);
    FillLit(cr, Palette::Cobble, 0.8);
    Outline(cr, Rgb{0.25, 0.25, 0.27});
}

// A planked board in a timber frame with a sheet of parchment nailed on it; the texts stand on
// the sheet from 13 pixels in.
void Board(cairo_t* cr, double top, double h) {
    Box(cr, 0.5, top + 0.5, kBoardW - 1, h - 1, Palette::Timber, 0.4);
    Box(cr, 4.5, top + 4.5, kBoardW - 9, h - 9, Palette::Wood, 0.6);
    SetColour(cr, Darker(Palette::Wood, 0.3), 0.7);
    cairo_set_line_width(cr, 1);
    for (double y = top + 4.5 + 12; y < top + h - 6; y += 12) {
        cairo_move_to(cr, 5, y);
        cairo_line_to(cr, kBoardW - 5, y);
    }
    cairo_stroke(cr);
    // The sheet, its lower right corner curling up.
    const double l = 10.5, t = top + 7.5, r = kBoardW - 10.5, b = top + h - 7.5;
    cairo_move_to(cr, l, t);
    cairo_line_to(cr, r, t);
    cairo_line_to(cr, r, b - 8);
    cairo_line_to(cr, r - 8, b);
    cairo_line_to(cr, l, b);
    cairo_close_path(cr);
    FillLit(cr, Palette::Parchment, 0.7);
    Outline(cr, Darker(Palette::Parchment, 0.3));
    cairo_move_to(cr, r, b - 8);
    cairo_line_to(cr, r - 7, b - 7);
    cairo_line_to(cr, r - 8, b);
    cairo_close_path(cr);
    FillLit(cr, Palette::Parchment, -0.5);
    Outline(cr, Darker(Palette::Parchment, 0.3));
    Nail(cr, l + 5, t + 5);
    Nail(cr, r - 5, t + 5);
    Nail(cr, l + 5, b - 5);
}

// An iron hook with a ring at each end, hanging straight down.
void Hook(cairo_t* cr) {
    const Rgb iron{0.32, 0.32, 0.35};
    cairo_set_line_width(cr, 1.6);
    SetColour(cr, iron);
    cairo_new_path(cr);
    cairo_arc(cr, 4, 3.5, 2.5, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_move_to(cr, 4, 6);
    cairo_line_to(cr, 4, 14);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 4, 16.5, 2.5, -kPi / 2, kPi);
    cairo_stroke(cr);
    SetColour(cr, Rgb{0.70, 0.70, 0.74}, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, 3.2, 7);
    cairo_line_to(cr, 3.2, 12);
    cairo_stroke(cr);
}

// A ship drawn in ink: hull length, masts and castles by type (0 snaikka .. 3 hulk).
void Sketch(cairo_t* cr, double ox, double oy, int type) {
    const double lengths[4] = {44, 54, 60, 66};
    const double len = lengths[type], cx = ox + kSketchW / 2.0, water = oy + 44;
    const double left = cx - len / 2, right = cx + len / 2;
    SetColour(cr, Palette::Ink);
    cairo_set_line_width(cr, 1.3);
    // Hull: the hulk's rises at both ends like a banana, the others have a straight keel.
    cairo_new_path(cr);
    const double rise = type == 3 ? 12 : type == 2 ? 8 : 5;
    cairo_move_to(cr, left, water - rise);
    cairo_curve_to(cr, left + len * 0.2, water + 6, right - len * 0.2, water + 6, right, water - rise);
    cairo_line_to(cr, left, water - rise);
    cairo_close_path(cr);
    cairo_save(cr);
    SetColour(cr, Mix(Palette::Wood, Palette::Parchment, 0.55));
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    cairo_stroke(cr);
    // Castles of the cog and the hulk.
    if (type >= 2) {
        const double h = type == 3 ? 7 : 5;
        cairo_rectangle(cr, left + 2, water - rise - h, len * 0.2, h);
        cairo_rectangle(cr, right - 2 - len * 0.16, water - rise - h + 1, len * 0.16, h - 1);
        cairo_stroke(cr);
    }
    // Masts with their square sails; the hulk carries two, the snaikka's is short.
    const int masts = type == 3 ? 2 : 1;
    for (int m = 0; m < masts; ++m) {
        const double mx = masts == 1 ? cx : cx - 10 + 22 * m;
        const double top = oy + (type == 0 ? 14 : 4) + (m == 1 ? 8 : 0);
        cairo_move_to(cr, mx, water - rise + 2);
        cairo_line_to(cr, mx, top);
        cairo_stroke(cr);
        const double sw = (type == 0 ? 16 : 22) - (m == 1 ? 6 : 0), sh = (water - rise - top) * 0.6;
        cairo_move_to(cr, mx - sw / 2, top + 3);
        cairo_line_to(cr, mx + sw / 2, top + 3);
        cairo_curve_to(cr, mx + sw / 2 + 3, top + 3 + sh / 2, mx + sw / 2 + 3, top + 3 + sh / 2, mx + sw / 2,
                       top + 3 + sh);
        cairo_line_to(cr, mx - sw / 2, top + 3 + sh);
        cairo_curve_to(cr, mx - sw / 2 + 3, top + 3 + sh / 2, mx - sw / 2 + 3, top + 3 + sh / 2, mx - sw / 2,
                       top + 3);
        cairo_close_path(cr);
        cairo_save(cr);
        SetColour(cr, Palette::Sail);
        cairo_fill_preserve(cr);
        cairo_restore(cr);
        cairo_stroke(cr);
    }
    // A few strokes of water.
    cairo_set_line_width(cr, 0.8);
    for (int k = 0; k < 3; ++k) {
        const double wx = ox + 6 + 24 * k;
        cairo_move_to(cr, wx, water + 7);
        cairo_curve_to(cr, wx + 4, water + 4, wx + 8, water + 10, wx + 12, water + 7);
    }
    cairo_stroke(cr);
}

// The auction book lying open, its pages ruled, a ribbon between them.
void Book(cairo_t* cr) {
    const double mid = kBookW / 2.0;
    // Leather cover showing round the pages.
    cairo_move_to(cr, 2, 10);
    cairo_line_to(cr, mid, 16);
    cairo_line_to(cr, kBookW - 2, 10);
    cairo_line_to(cr, kBookW - 2, kBookH - 4);
    cairo_line_to(cr, mid, kBookH - 1);
    cairo_line_to(cr, 2, kBookH - 4);
    cairo_close_path(cr);
    FillLit(cr, Rgb{0.42, 0.16, 0.10}, 0.4);
    Outline(cr, Rgb{0.42, 0.16, 0.10});
    for (int side = 0; side < 2; ++side) {
        const double outer = side == 0 ? 8 : kBookW - 8;
        cairo_move_to(cr, mid, 10);
        cairo_curve_to(cr, (mid + outer) / 2, 2, (mid + outer) / 2, 2, outer, 5);
        cairo_line_to(cr, outer, kBookH - 10);
        cairo_curve_to(cr, (mid + outer) / 2, kBookH - 14, (mid + outer) / 2, kBookH - 14, mid, kBookH - 6);
        cairo_close_path(cr);
        FillLit(cr, Palette::Parchment, side == 0 ? 0.7 : 0.3);
        Outline(cr, Darker(Palette::Parchment, 0.35));
    }
    // Ruled lines on the right page, a heading flourish on the left.
    SetColour(cr, Palette::Ink, 0.45);
    cairo_set_line_width(cr, 0.8);
    for (double y = 24; y < kBookH - 22; y += 9) {
        cairo_move_to(cr, mid + 12, y + 1);
        cairo_line_to(cr, kBookW - 20, y);
    }
    cairo_stroke(cr);
    SetColour(cr, Palette::Town, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, 30, 96);
    cairo_curve_to(cr, 50, 86, 80, 106, 110, 94);
    cairo_stroke(cr);
    // Spine shadow and ribbon.
    cairo_pattern_t* shade = cairo_pattern_create_linear(mid - 8, 0, mid + 8, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.5, 0, 0, 0, 0.3);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0);
    cairo_rectangle(cr, mid - 8, 8, 16, kBookH - 14);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_move_to(cr, mid + 2, 12);
    cairo_line_to(cr, mid + 6, kBookH + 0);
    cairo_line_to(cr, mid + 2, kBookH - 4);
    cairo_line_to(cr, mid - 1, kBookH + 0);
    cairo_close_path(cr);
    FillLit(cr, Palette::Town, 0.5);
    Outline(cr, Palette::Town);
}

// ---- The charts ----

struct Pt {
    double x, y;
};

// Coasts in whole-chart pixels: the trading places of the Mediterranean and the villages of the
// western coast lie on them.
const std::vector<Pt> kEurope = {
    {236, 0},   {244, 12},  {249, 22},  {242, 27},  {236, 28},  {224, 29},  {216, 31},  {216, 40},  {214, 51},
    {218, 56},  {226, 61},  {232, 63},  {240, 57},  {246, 52},  {249, 46},  {254, 41},  {259, 36},  {266, 31},
    {273, 28},  {280, 26},  {286, 22},  {291, 25},  {294, 28},  {301, 35},  {310, 40},  {314, 46},  {315, 51},
    {318, 52},  {320, 46},  {326, 44},  {325, 41},  {318, 36},  {310, 30},  {302, 21},  {308, 21},  {316, 27},
    {323, 32},  {330, 40},  {334, 51},  {337, 57},  {338, 62},  {341, 62},  {344, 58},  {343, 55},  {340, 50},
    {341, 43},  {350, 44},  {356, 48},  {357, 53},  {362, 62},  {372, 64},  {384, 66},  {394, 73},  {400, 74},
    {400, 0}};
const std::vector<Pt> kAfrica = {{226, 74}, {232, 66}, {246, 66}, {261, 64}, {275, 63}, {289, 60}, {292, 64},
                                 {305, 72}, {320, 78}, {335, 80}, {345, 84}, {358, 88}, {371, 90}, {385, 88},
                                 {394, 80}, {400, 80}, {400, 150}, {200, 150}, {203, 112}, {212, 92}};
const std::vector<Pt> kSicily = {{301, 55}, {312, 54}, {309, 60}, {304, 58}};
const std::vector<Pt> kWest = {{0, 0},   {99, 0},   {93, 8},   {88, 16},  {80, 19},  {73, 22},  {66, 25},
                               {61, 31}, {56, 36},  {45, 42},  {40, 45},  {38, 51},  {31, 53},  {32, 64},
                               {26, 68}, {19, 72},  {12, 77},  {5, 84},   {4, 96},   {5, 110},  {10, 126},
                               {17, 137}, {28, 140}, {40, 144}, {46, 150}, {0, 150}};
struct Isle {
    double x, y, rx, ry;
};
const Isle kIsles[] = {{286, 33, 1.6, 3.0}, {285, 42, 2.6, 5.2}, {352, 69, 6.5, 1.6}, {336, 54, 1.2, 1.6},
                       {146, 44, 1.6, 1.0}, {150, 47, 1.2, 0.8}, {206, 79, 1.5, 1.0}, {211, 81, 1.3, 0.9}};

Pt Place(const Pt& p, bool zoomed) {
    if (!zoomed) return p;
    return Pt{(p.x - kZoomX) * kZoom, (p.y - kZoomY) * kZoom};
}

void Coast(cairo_t* cr, const std::vector<Pt>& pts, bool zoomed) {
    cairo_new_path(cr);
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt p = Place(pts[i], zoomed);
        if (i == 0)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
}

void Isles(cairo_t* cr, bool zoomed) {
    cairo_new_path(cr);
    const double s = zoomed ? kZoom : 1.0;
    for (const Isle& i : kIsles) {
        const Pt c = Place(Pt{i.x, i.y}, zoomed);
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, c.x, c.y);
        cairo_scale(cr, i.rx * s, i.ry * s);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
    }
}

// Every land path of the chart, one after the other.
void Land(cairo_t* cr, bool zoomed, void (*paint)(cairo_t*)) {
    for (const std::vector<Pt>* c : {&kWest, &kEurope, &kAfrica, &kSicily}) {
        Coast(cr, *c, zoomed);
        paint(cr);
    }
    Isles(cr, zoomed);
    paint(cr);
}

// An old sea chart: blue-green sea, lighter shallows along the coasts, parchment land with an
// ink coastline, rhumb lines from a compass rose and a fine border.
Picture Chart(bool zoomed) {
    Picture p(kChartW, kChartH);
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, 0, 0, kChartW, kChartH);
    FillLit(cr, Mix(Palette::Sea, Palette::Shallows, 0.35), 0.5);
    cairo_new_path(cr);
    // Rhumb lines from the rose; the enlarged chart has its own rose in its open sea.
    const Pt rose = zoomed ? Pt{60, 120} : Pt{160, 92};
    SetColour(cr, Palette::Parchment, 0.22);
    cairo_set_line_width(cr, 0.7);
    for (int k = 0; k < 16; ++k) {
        const double a = k * kPi / 8;
        cairo_move_to(cr, rose.x, rose.y);
        cairo_line_to(cr, rose.x + 500 * std::cos(a), rose.y + 500 * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, zoomed ? 9 : 6);
    Land(cr, zoomed, [](cairo_t* c) {
        SetColour(c, Palette::Shallows, 0.55);
        cairo_stroke(c);
    });
    Land(cr, zoomed, [](cairo_t* c) {
        cairo_save(c);
        FillLit(c, Mix(Palette::Parchment, Palette::Sand, 0.45), 0.6);
        cairo_restore(c);
        cairo_set_line_width(c, 1);
        SetColour(c, Palette::Ink, 0.85);
        cairo_stroke(c);
    });
    // The rose itself: a four-pointed star with a ring.
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2 - kPi / 2;
        const double r = zoomed ? 16 : 12;
        cairo_move_to(cr, rose.x, rose.y);
        cairo_line_to(cr, rose.x + r * std::cos(a - 0.25) * 0.35, rose.y + r * std::sin(a - 0.25) * 0.35);
        cairo_line_to(cr, rose.x + r * std::cos(a), rose.y + r * std::sin(a));
        cairo_line_to(cr, rose.x + r * std::cos(a + 0.25) * 0.35, rose.y + r * std::sin(a + 0.25) * 0.35);
        cairo_close_path(cr);
        FillLit(cr, k == 0 ? Palette::Town : Palette::Parchment, 0.6);
        Outline(cr, Palette::Ink);
    }
    cairo_new_path(cr);
    cairo_arc(cr, rose.x, rose.y, zoomed ? 8 : 6, 0, 2 * kPi);
    SetColour(cr, Palette::Ink, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, 1.5, kChartW - 3, kChartH - 3);
    SetColour(cr, Palette::Ink, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return p;
}

// The chart's markers side by side: a trading place (7 x 7), the chosen point (11 x 11) and
// an expedition's goal (a small flag, 11 x 11).
Picture Markers() {
    Picture p(7 + 11 + 11, 11);
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, 1, 1, 5, 5);
    FillLit(cr, Rgb{0.55, 0.35, 0.17}, 0.6);
    Outline(cr, Palette::Ink);
    cairo_new_path(cr);
    cairo_arc(cr, 7 + 5.5, 5.5, 4, 0, 2 * kPi);
    SetColour(cr, Rgb{1, 1, 1});
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_move_to(cr, 7 + 5.5, 0);
    cairo_line_to(cr, 7 + 5.5, 11);
    cairo_move_to(cr, 7, 5.5);
    cairo_line_to(cr, 18, 5.5);
    SetColour(cr, Rgb{1, 1, 1});
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double fx = 18;
    cairo_move_to(cr, fx + 2.5, 10.5);
    cairo_line_to(cr, fx + 2.5, 0.5);
    SetColour(cr, Rgb{0.1, 0.1, 0.1});
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, fx + 3, 1);
    cairo_line_to(cr, fx + 10, 3);
    cairo_line_to(cr, fx + 3, 6);
    cairo_close_path(cr);
    FillLit(cr, Rgb{0.12, 0.12, 0.12}, 0.5);
    Outline(cr, Rgb{0.12, 0.12, 0.12});
    return p;
}

// A parchment tile that repeats without seams: fibres wrap round the edges.
Picture ParchmentTile() {
    constexpr int kTile = 64;
    Picture p(kTile, kTile);
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, 0, 0, kTile, kTile);
    SetColour(cr, Palette::Parchment);
    cairo_fill(cr);
    ArtRandom random(1350);
    cairo_set_line_width(cr, 0.6);
    for (int k = 0; k < 40; ++k) {
        const double x = random.Unit() * kTile, y = random.Unit() * kTile, len = 4 + random.Unit() * 10;
        const double dark = random.Unit();
        SetColour(cr, dark < 0.5 ? Darker(Palette::Parchment, 0.15) : Mix(Palette::Parchment, Rgb{1, 1, 1}, 0.4),
                  0.6);
        for (int dx = -kTile; dx <= kTile; dx += kTile) {
            cairo_move_to(cr, x + dx, y);
            cairo_line_to(cr, x + dx + len, y + (random.Unit() - 0.5) * 2);
        }
        cairo_stroke(cr);
    }
    return p;
}

// The expedition window's frame: four corners (12 x 12, 14 x 12, 12 x 15, 14 x 15), then
// 40-pixel pieces of the top (12 high) and bottom (15 high) edges and of the left (12 wide)
// and right (14 wide) edges, laid out in one row.
constexpr int kEdge = 40;
Picture Frame() {
    Picture p(12 + 14 + 12 + 14 + kEdge + kEdge + 12 + 14, kEdge);
    cairo_t* cr = p.cr();
    const Rgb wood = Palette::Timber;
    auto bar = [&](double x, double y, double w, double h, double facing, bool vertical) {
        cairo_rectangle(cr, x, y, w, h);
        FillLit(cr, wood, facing);
        cairo_new_path(cr);
        // A carved groove along the bar.
        SetColour(cr, Darker(wood, 0.4), 0.8);
        cairo_set_line_width(cr, 1);
        if (vertical) {
            cairo_move_to(cr, x + w / 2, y);
            cairo_line_to(cr, x + w / 2, y + h);
        } else {
            cairo_move_to(cr, x, y + h / 2);
            cairo_line_to(cr, x + w, y + h / 2);
        }
        cairo_stroke(cr);
        SetColour(cr, Lit(wood, 1.0), 0.6);
        if (vertical) {
            cairo_move_to(cr, x + 0.5, y);
            cairo_line_to(cr, x + 0.5, y + h);
        } else {
            cairo_move_to(cr, x, y + 0.5);
            cairo_line_to(cr, x + w, y + 0.5);
        }
        cairo_stroke(cr);
    };
    auto corner = [&](double x, double w, double h) {
        cairo_rectangle(cr, x, 0, w, h);
        FillLit(cr, wood, 0.3);
        Outline(cr, wood);
        cairo_new_path(cr);
        cairo_arc(cr, x + w / 2, h / 2, std::min(w, h) / 2 - 2, 0, 2 * kPi);
        FillLit(cr, Rgb{0.70, 0.55, 0.25}, 0.7);
        Outline(cr, Rgb{0.45, 0.32, 0.12});
    };
    double x = 0;
    corner(x, 12, 12);
    x += 12;
    corner(x, 14, 12);
    x += 14;
    corner(x, 12, 15);
    x += 12;
    corner(x, 14, 15);
    x += 14;
    bar(x, 0, kEdge, 12, 0.8, false);
    x += kEdge;
    bar(x, 0, kEdge, 15, -0.5, false);
    x += kEdge;
    bar(x, 0, 12, kEdge, 0.5, true);
    x += 12;
    bar(x, 0, 14, kEdge, -0.6, true);
    return p;
}

bool Write(const Picture& p, const std::filesystem::path& path, const char* label, ContactSheet& sheet) {
    if (!p.WritePng(path)) return false;
    sheet.Add(label, p);
    return true;
}

bool MakeGuildFamily(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path building = out / "gfx" / "building";
    Picture boards(kBoardW, kBigBoardH + kSmallBoardH);
    Board(boards.cr(), 0, kBigBoardH);
    Board(boards.cr(), kBigBoardH, kSmallBoardH);
    Picture hook(kHookW, kHookH);
    Hook(hook.cr());
    // The book, then below it the ship sketches of parts 1 to 5 (snaikka twice, crayer, cog,
    // hulk), three to a row.
    Picture book(kBookW, kBookH + 2 * kSketchH);
    Book(book.cr());
    const int sketchTypes[5] = {0, 0, 1, 2, 3};
    for (int k = 0; k < 5; ++k)
        Sketch(book.cr(), kSketchW * (k % 3), kBookH + kSketchH * (k / 3), sketchTypes[k]);
    const std::filesystem::path charts = out / "gfx" / "charts";
    return Write(boards, building / "guild_boards.png", "guild boards", sheet) &&
           Write(hook, building / "guild_hook.png", "guild hook", sheet) &&
           Write(book, building / "guild_book.png", "guild book", sheet) &&
           Write(Chart(false), charts / "exploration_whole.png", "chart whole", sheet) &&
           Write(Chart(true), charts / "exploration_zoomed.png", "chart zoomed", sheet) &&
           Write(Markers(), charts / "exploration_markers.png", "chart markers", sheet) &&
           Write(ParchmentTile(), charts / "expedition_parchment.png", "expedition parchment", sheet) &&
           Write(Frame(), charts / "expedition_frame.png", "expedition frame", sheet);
}

} // namespace

const ArtFamily kGuildArt("guild", MakeGuildFamily);
