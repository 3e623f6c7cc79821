// The sea chart family: the navigation map's chart with coasts and shallows, the small sea
// map, the ships in sixteen headings, the town buttons, the harbour, event and missing-good
// icons, the flag and the arrows, the weather cells and the ambient animations of the chart.
// The chart's land and water come from the flat chart of the data set (maps/seekarte.png,
// written by makechart), so the picture keeps to the navigation grid.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DrawKit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Every mask and distance field below is a flat array of this width and height, indexed y *
// kChartW + x. ReadWaterMask refuses a source image of any other size, so the size here and in the
// flat chart must change together.
constexpr int kChartW = 2400;
constexpr int kChartH = 1800;
// The sea map: the chart at 9.23077 x 7.92952 map pixels to one; where the hub's side column
// is too short for it (800 x 600), at 10 x 11.25.
constexpr int kSeaMapW = 260;
constexpr int kSeaMapH = 227;
constexpr int kShortSeaMapW = 240;
constexpr int kShortSeaMapH = 160;

// Ship atlases: 52 x 56 frames, four to a row of 256, 16 headings.
constexpr int kShipW = 52;
constexpr int kShipH = 56;

// Water the navigation cannot use but the chart shows: the passage of the expedition exit in
// the west and three rivers (their boxes are where the map tests expeditions and rivers).
struct Stroke {
    double width;
    std::vector<std::pair<double, double>> points;
};
// Width and points are in chart pixels, since AddStrokesToMask draws them without any scaling. The
// passage starts near the lower edge and leaves the chart at x = 0.
const Stroke kPassage{26,
                      {{150, 1790}, {100, 1730}, {93, 1640}, {95, 1560}, {93, 1484}, {60, 1460}, {0, 1452}}};
const Stroke kRivers[3] = {
    {7, {{446, 1530}, {500, 1560}, {540, 1620}, {600, 1650}, {655, 1688}}},
    {6, {{2300, 150}, {2290, 230}, {2310, 320}, {2296, 400}, {2300, 450}}},
    {6, {{1500, 1268}, {1530, 1320}, {1545, 1380}, {1570, 1440}}},
};

std::filesystem::path SourceChart() {
#ifdef KORVADINE_DATA_DIR
    // The build may fix the data folder. Without it the path is relative, so the tool then has to
    // be started from the folder that holds data.
    return std::filesystem::path(KORVADINE_DATA_DIR) / "maps" / "seekarte.png";
#else
    return "data/maps/seekarte.png";
#endif
}

// Water mask of the flat chart: 1 where its pixel is sea blue.
bool ReadWaterMask(std::vector<uint8_t>& mask) {
    // On failure cairo hands back an error surface, not null. That is why the status is asked
    // first and why the failure branch can still call destroy.
    cairo_surface_t* src = cairo_image_surface_create_from_png(SourceChart().c_str());
    if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(src) != kChartW ||
        cairo_image_surface_get_height(src) != kChartH) {
        std::fprintf(stderr, "makeart: cannot read the flat chart %s\n", SourceChart().c_str());
        cairo_surface_destroy(src);
        return false;
    }
    // Cairo wants a flush before its pixels are read directly, so that pending drawing has reached
    // memory.
    cairo_surface_flush(src);
    const unsigned char* data = cairo_image_surface_get_data(src);
    const int stride = cairo_image_surface_get_stride(src);
    mask.assign(size_t(kChartW) * kChartH, 0);
    for (int y = 0; y < kChartH; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < kChartW; ++x) {
            const uint32_t p = row[x];
            // Pixels are read as whole 32-bit words, so the shifts find red and blue whatever the
            // byte order. Blue must lead red by more than 20: with r = 40, b = 60 still counts as
            // land and b = 61 as water. Green plays no part.
            const int r = (p >> 16) & 255, b = p & 255;
            mask[size_t(y) * kChartW + x] = b > r + 20 ? 1 : 0;
        }
    }
    cairo_surface_destroy(src);
    return true;
}

// Leaves an open path for the caller to stroke. The first point is read unconditionally, so a
// Stroke needs at least one.
void StrokePath(cairo_t* cr, const Stroke& s) {
    cairo_move_to(cr, s.points[0].first, s.points[0].second);
    for (size_t i = 1; i < s.points.size(); ++i)
        cairo_line_to(cr, s.points[i].first, s.points[i].second);
}

// Paints the extra water strokes into the mask.
void AddStrokesToMask(std::vector<uint8_t>& mask) {
    // The strokes go onto a picture of their own, as big as the chart, so that cairo does the
    // round caps and joins. Their colour is irrelevant: just the alpha is read back.
    Picture strokes(kChartW, kChartH);
    cairo_t* cr = strokes.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 1, 1, 1);
    auto draw = [cr](const Stroke& s) {
        cairo_set_line_width(cr, s.width);
        StrokePath(cr, s);
        cairo_stroke(cr);
    };
    draw(kPassage);
    for (const Stroke& r : kRivers)
        draw(r);
    cairo_surface_flush(strokes.surface());
    const unsigned char* data = cairo_image_surface_get_data(strokes.surface());
    const int stride = cairo_image_surface_get_stride(strokes.surface());
    for (int y = 0; y < kChartH; ++y) {
        // Alpha above 127 means the stroke covers about half of the pixel or more. The loop sets
        // ones and never clears any, so sea that is already in the mask stays sea.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < kChartW; ++x)
            if ((row[x] >> 24) > 127) mask[size_t(y) * kChartW + x] = 1;
    }
}

// Rounds the coast: the flat chart's water follows the navigation grid's cells of three and a
// half pixels, which would show as steps; a box blur and a threshold smooth them.
void SmoothMask(std::vector<uint8_t>& mask, int radius) {
    // The blur is split into a pass along the rows and one down the columns, which gives the same
    // sums as a full square window at far less cost. The row sums need their own buffer because
    // the second pass overwrites the mask while it still needs them.
    std::vector<uint16_t> rows(mask.size());
    for (int y = 0; y < kChartH; ++y) {
        int sum = 0;
        const uint8_t* m = &mask[size_t(y) * kChartW];
        // The window is slid, not summed anew for each pixel: moving one step right adds the pixel
        // entering at x + radius + 1 and takes off the one leaving at x - radius. Clamped indices
        // repeat the border pixel, so the first sum and the later steps must clamp alike or the
        // sum would drift.
        for (int x = -radius; x <= radius; ++x)
            sum += m[std::clamp(x, 0, kChartW - 1)];
        for (int x = 0; x < kChartW; ++x) {
            rows[size_t(y) * kChartW + x] = uint16_t(sum);
            sum += m[std::min(x + radius + 1, kChartW - 1)] - m[std::max(x - radius, 0)];
        }
    }
    // Area of the window, the largest sum possible. For radius 3 it is 7 * 7 = 49, and the test
    // sum * 2 >= n makes a pixel water from 25 water pixels upward. A lone step of the coast is
    // outvoted by its surroundings, while a straight coast stays where it is.
    const int n = (2 * radius + 1) * (2 * radius + 1);
    for (int x = 0; x < kChartW; ++x) {
        int sum = 0;
        for (int y = -radius; y <= radius; ++y)
            sum += rows[size_t(std::clamp(y, 0, kChartH - 1)) * kChartW + x];
        for (int y = 0; y < kChartH; ++y) {
            mask[size_t(y) * kChartW + x] = sum * 2 >= n ? 1 : 0;
            sum += rows[size_t(std::min(y + radius + 1, kChartH - 1)) * kChartW + x] -
                   rows[size_t(std::max(y - radius, 0)) * kChartW + x];
        }
    }
}

// Chamfer distance (in pixels) of every water pixel to the nearest land, capped.
std::vector<uint8_t> DistanceToLand(const std::vector<uint8_t>& water, bool ofWater) {
    // With ofWater true, water pixels get their distance to land; with false, land pixels get
    // their distance to water. The pixels measured start at 255 and the others at 0, and the two
    // sweeps below lower the 255s.
    std::vector<uint8_t> d(water.size());
    for (size_t i = 0; i < water.size(); ++i)
        d[i] = (water[i] != 0) == ofWater ? 255 : 0;
    auto at = [&](int x, int y) -> uint8_t& { return d[size_t(y) * kChartW + x]; };
    for (int y = 0; y < kChartH; ++y)
        for (int x = 0; x < kChartW; ++x) {
            // The first sweep carries distances right and down, so each pixel can rely on its left
            // and upper neighbours being done. A row 0, 255, 255 becomes 0, 1, 2. Sums are made in
            // int, so 255 + 1 is 256 and loses to the 255 in v instead of wrapping to 0.
            int v = at(x, y);
            if (x > 0) v = std::min(v, at(x - 1, y) + 1);
            if (y > 0) v = std::min(v, at(x, y - 1) + 1);
            at(x, y) = uint8_t(v);
        }
    // The second sweep runs backwards to bring in the distances from the right and from below.
    // Both are needed, and in opposite directions. Steps go along rows and columns, so a diagonal
    // neighbour counts as 2. Where no opposite pixel is near enough, 255 remains.
    for (int y = kChartH - 1; y >= 0; --y)
        for (int x = kChartW - 1; x >= 0; --x) {
            int v = at(x, y);
            if (x + 1 < kChartW) v = std::min(v, at(x + 1, y) + 1);
            if (y + 1 < kChartH) v = std::min(v, at(x, y + 1) + 1);
            at(x, y) = uint8_t(v);
        }
    return d;
}

// Gives an opaque pixel in cairo's 32-bit layout. With full alpha, premultiplied and plain colour
// are the same, so no scaling is needed. Channels are clamped before rounding: 0.5 becomes 128,
// and 1.2 becomes 255 without spilling into the next channel.
uint32_t Pack(const Rgb& c) {
    auto ch = [](double v) { return uint32_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Smooth value noise for the land and sea tints, `cell` pixels a step.
double Noise(int x, int y, int cell, uint32_t seed) {
    return ValueNoise(seed, double(x) / cell, double(y) / cell);
}

bool MakeChart(const std::filesystem::path& out, ContactSheet& sheet) {
    std::vector<uint8_t> water;
    if (!ReadWaterMask(water)) return false;
    // The order matters. The strokes come after the smoothing, so they keep the shape cairo gave
    // them, and before the distances, so that rivers and passage get a coast line and shallows
    // too.
    SmoothMask(water, 3);
    AddStrokesToMask(water);
    const std::vector<uint8_t> seaDist = DistanceToLand(water, true);
    const std::vector<uint8_t> landDist = DistanceToLand(water, false);

    Picture chart(kChartW, kChartH);
    cairo_surface_flush(chart.surface());
    unsigned char* data = cairo_image_surface_get_data(chart.surface());
    const int stride = cairo_image_surface_get_stride(chart.surface());
    const Rgb deep = Mix(Palette::Sea, Rgb{0.10, 0.22, 0.36}, 0.35);
    const Rgb meadow = Palette::Meadow;
    const Rgb upland = Mix(Palette::Meadow, Palette::Sand, 0.45);
    for (int y = 0; y < kChartH; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < kChartW; ++x) {
            const size_t i = size_t(y) * kChartW + x;
            // Broad patches of 64 pixels with finer ones of 16 on top. The weights sum to 1, so n
            // keeps the range of Noise. Water and land both use it.
            const double n = Noise(x, y, 64, 7) * 0.6 + Noise(x, y, 16, 11) * 0.4;
            Rgb c;
            if (water[i]) {
                // The nearest water to land has distance 1, so the coast line is two pixels wide.
                // A straight upright river six pixels wide reads 1, 2, 3, 3, 2, 1 across and keeps
                // two pixels of open water between its banks.
                const int d = seaDist[i];
                if (d <= 2) {
                    c = Mix(Palette::Ink, Palette::Shallows, 0.35); // the coast line
                } else {
                    // Two ramps follow each other. From d = 2 to 30 the shallows pass into the sea
                    // colour, with t = 0.5 at d = 16; from 30 to 150 the sea passes into the deep
                    // colour, half way at d = 90. Past 150 nothing changes, so the cap of 255 in
                    // the distances does not show.
                    const double t = std::clamp((d - 2) / 28.0, 0.0, 1.0);
                    c = Mix(Palette::Shallows,
                            Mix(Palette::Sea, deep, std::clamp((d - 30) / 120.0, 0.0, 1.0)), t);
                    c = Lit(c, (n - 0.5) * 0.25);
                }
            } else {
                // From the water inland: one dark pixel, four of sand for the beach, then the
                // meadow.
                const int d = landDist[i];
                if (d <= 1) {
                    c = Mix(Palette::Ink, Palette::Sand, 0.3);
                } else if (d <= 5) {
                    c = Palette::Sand;
                } else {
                    // The stretch and shift leave pure meadow below n of about 0.15 and pure
                    // upland above about 0.92, so both appear as patches and not just as a blend.
                    c = Mix(meadow, upland, std::clamp(n * 1.3 - 0.2, 0.0, 1.0));
                    c = Lit(c, (Noise(x, y, 9, 3) - 0.5) * 0.3);
                }
            }
            row[x] = Pack(c);
        }
    }
    // The pixels were written behind cairo's back. It has to be told before it draws the grid on
    // them or uses the surface as a source.
    cairo_surface_mark_dirty(chart.surface());
    // A fine grid of latitude lines, as on old sea charts.
    cairo_t* cr = chart.cr();
    // The lines run both ways, every 300 pixels from 150 on. The extra 0.5 centres a line one
    // pixel wide on a pixel; on whole coordinates it would smear over two. The grid is drawn
    // before any shrinking, so the smaller charts carry it as well.
    SetColour(cr, Palette::Ink, 0.12);
    cairo_set_line_width(cr, 1);
    for (int x = 150; x < kChartW; x += 300) {
        cairo_move_to(cr, x + 0.5, 0);
        cairo_line_to(cr, x + 0.5, kChartH);
    }
    for (int y = 150; y < kChartH; y += 300) {
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, kChartW, y + 0.5);
    }
    cairo_stroke(cr);
    if (!chart.WritePng(out / "maps" / "seekarte.png")) return false;

    // The whole chart shrunk to a size.
    const auto shrunk = [&chart](int w, int h) {
        // Width and height are scaled separately, so the whole chart fills the target even where
        // the proportions differ, as at 260 x 227. The scale must be set before the source
        // surface, because cairo fixes a source to the matrix in force at that moment.
        auto p = std::make_unique<Picture>(w, h);
        cairo_t* c = p->cr();
        cairo_scale(c, double(w) / kChartW, double(h) / kChartH);
        cairo_set_source_surface(c, chart.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
        cairo_paint(c);
        // Back to plain pixels, so that whoever draws on the result, such as the sea map's border,
        // does not draw in chart units.
        cairo_identity_matrix(c);
        return p;
    };
    // The sea map: the whole chart at its sizes.
    for (const auto& [w, h, file] : {std::tuple{kSeaMapW, kSeaMapH, "seamap.png"},
                                     std::tuple{kShortSeaMapW, kShortSeaMapH, "seamap_800.png"}}) {
        const std::unique_ptr<Picture> small = shrunk(w, h);
        cairo_rectangle(small->cr(), 0.5, 0.5, w - 1, h - 1);
        Outline(small->cr(), Palette::Parchment);
        if (!small->WritePng(out / "gfx" / "maps" / file)) return false;
        // The contact sheet gets the larger size alone; the shorter map is written but not shown
        // there.
        if (w == kSeaMapW) sheet.Add("sea map", *small);
    }
    // The fast-forward overview's charts, one for each of its layouts: the same sea as the
    // navigation map shows, so that its ships and towns are met again there.
    struct Overview {
        int w, h;
        const char* name;
    };
    for (const Overview& o :
         {Overview{800, 600, "overview_800.png"}, Overview{1024, 768, "overview_1024.png"},
          Overview{1920, 1200, "overview_wide.png"}}) {
        // The widest layout is 16:10 while the chart is 4:3, so there the chart is stretched
        // sideways. Towns and ships placed on it need separate factors: 1920 / 2400 = 0.8 across
        // and 1200 / 1800 = 0.67 down.
        const std::unique_ptr<Picture> overview = shrunk(o.w, o.h);
        if (!overview->WritePng(out / "gfx" / "hub" / o.name)) return false;
        if (o.w != 800) continue;
        Picture preview(o.w / 2, o.h / 2);
        preview.Paste(*overview, 0, 0, 0.5);
        sheet.Add("fast-forward overview (half size)", preview);
    }
    Picture preview(600, 450);
    preview.Paste(chart, 0, 0, 0.25);
    sheet.Add("chart (quarter size)", preview);
    return true;
}

// ---- Ships ----

struct ShipLook {
    // In pixels of the atlas frame, as DrawShip applies no scale. Two ships differ in size on the
    // map just through these numbers.
    double length, beam;
    int masts;
    bool foreCastle, sternCastle;
    double sail; // sail width as a share of the beam
};
// 0 snaikka, 1 crayer, 2 cog, 3 hulk.
const ShipLook kShips[4] = {
    {24, 8, 1, false, false, 1.9},
    {30, 10, 2, false, true, 1.7},
    {36, 13, 1, false, true, 2.0},
    {44, 15, 2, true, true, 1.9},
};
// Runs parallel to kShips: the same index gives a ship's look and the name of its atlas, so both
// lists have to keep one order.
const char* const kShipFiles[4] = {"schnigge", "kraier", "kogge", "holk"};

// The hull outline with the bow at (0, -length / 2).
void HullPath(cairo_t* cr, double l, double b) {
    // Four curves, mirrored left and right, meet at the bow, at the widest points and at the
    // stern. The widest points lie behind the middle, at 0.35 of the half length: a hull of 36 x
    // 13 has its bow at y = -18 and its full 6.5 to either side at y = 6.3.
    const double h = l / 2, w = b / 2;
    cairo_move_to(cr, 0, -h);
    cairo_curve_to(cr, w * 0.9, -h * 0.6, w, -h * 0.1, w, h * 0.35);
    cairo_curve_to(cr, w, h * 0.8, w * 0.6, h, 0, h);
    cairo_curve_to(cr, -w * 0.6, h, -w, h * 0.8, -w, h * 0.35);
    cairo_curve_to(cr, -w, -h * 0.1, -w * 0.9, -h * 0.6, 0, -h);
    cairo_close_path(cr);
}

// One ship seen from above, centred on (cx, cy), bow toward the bearing (radians clockwise
// from north).
void DrawShip(cairo_t* cr, const ShipLook& s, double cx, double cy, double bearing) {
    // The shadow is laid down before the rotation, so it falls to the lower right at every
    // heading. Being round, it needs no turning with the hull.
    SoftShadow(cr, cx + 2, cy + 2, s.beam * 0.7, s.beam * 0.7, 0.25);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Cairo's y axis points down, so a positive angle turns clockwise and pi / 2 points the bow to
    // the right. From here on, smaller y is toward the bow.
    cairo_rotate(cr, bearing);
    HullPath(cr, s.length, s.beam);
    FillLit(cr, Palette::Wood, 0.0);
    Outline(cr, Palette::Wood);
    // A second, smaller hull on top of the first forms the deck and leaves the darker wood around
    // it as the ship's side.
    HullPath(cr, s.length - 5, s.beam - 4);
    FillLit(cr, Mix(Palette::Wood, Palette::Sand, 0.45), 0.3);
    // FillLit keeps its path, which is what lets Outline follow it elsewhere. Here no outline
    // follows, so the deck's path is dropped, or the stroke for the planks would trace it as well.
    cairo_new_path(cr);
    SetColour(cr, Darker(Palette::Wood, 0.2), 0.7);
    cairo_set_line_width(cr, 0.6);
    // Planks lie across the deck every three pixels, clear of bow and stern. A hull of 24 gets
    // them at y = -6, -3, 0, 3 and 6.
    for (double y = -s.length / 2 + 6; y < s.length / 2 - 3; y += 3) {
        cairo_move_to(cr, -s.beam / 2 + 2.5, y);
        cairo_line_to(cr, s.beam / 2 - 2.5, y);
    }
    cairo_stroke(cr);
    const Rgb castle = Darker(Palette::Wood, 0.15);
    if (s.sternCastle) {
        // The castles have fixed depths in pixels and take just their width from the beam, so on a
        // shortened hull they look larger in proportion.
        cairo_rectangle(cr, -s.beam / 2 + 1.5, s.length / 2 - 8, s.beam - 3, 6);
        FillLit(cr, castle, 0.2);
        Outline(cr, castle);
    }
    if (s.foreCastle) {
        cairo_move_to(cr, 0, -s.length / 2 + 2);
        cairo_line_to(cr, s.beam / 2 - 2, -s.length / 2 + 9);
        cairo_line_to(cr, -s.beam / 2 + 2, -s.length / 2 + 9);
        cairo_close_path(cr);
        FillLit(cr, castle, 0.2);
        Outline(cr, castle);
    }
    // Square sails across the hull, bellied forward by the wind.
    for (int m = 0; m < s.masts; ++m) {
        // A single mast stands slightly ahead of the middle. With two, the main mast moves forward
        // to a fifth of the length and the second stands aft with a sail of 0.8 the width. With no
        // masts the loop is skipped and the ship has no sail.
        const double y = s.masts == 1 ? -s.length * 0.05 : (m == 0 ? -s.length * 0.2 : s.length * 0.12);
        // Half the sail's width, since the outline is drawn from -w to w. For a beam of 13 and a
        // share of 2.0 it is 13, so the sail spans 26 pixels, twice the hull.
        const double w = s.beam * s.sail * (m == 0 || s.masts == 1 ? 1.0 : 0.8) / 2;
        cairo_move_to(cr, -w, y + 1.5);
        cairo_curve_to(cr, -w * 0.5, y - 3.5, w * 0.5, y - 3.5, w, y + 1.5);
        cairo_line_to(cr, w, y + 3.5);
        cairo_curve_to(cr, w * 0.5, y - 1, -w * 0.5, y - 1, -w, y + 3.5);
        cairo_close_path(cr);
        FillLit(cr, Palette::Sail, 0.3);
        Outline(cr, Palette::Sail, 0.8);
        cairo_arc(cr, 0, y + 1.5, 1.2, 0, 2 * kPi);
        SetColour(cr, Palette::Timber);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

double HeadingBearing(int h) {
    // Frame 5 points north and each further frame turns 22.5 degrees clockwise: frame 9 is east,
    // 13 south, 1 west, and frame 0 lies at -112.5 degrees. Code that picks a frame from a course
    // has to use the same offset of 5.
    return (h - 5) * kPi / 8;
}

bool MakeShips(const std::filesystem::path& out, ContactSheet& sheet) {
    for (int t = 0; t < 4; ++t) {
        Picture atlas(256, kShipH * 4);
        for (int h = 0; h < 16; ++h) {
            // Frames fill the atlas row by row. Heading 6 sits in column 2 of row 1, with its
            // centre at (130, 84).
            const double cx = (h % 4) * kShipW + kShipW / 2.0;
            const double cy = (h / 4) * kShipH + kShipH / 2.0;
            DrawShip(atlas.cr(), kShips[t], cx, cy, HeadingBearing(h));
        }
        if (!atlas.WritePng(out / "gfx" / "seamap" / (std::string(kShipFiles[t]) + ".png"))) return false;
        sheet.Add(kShipFiles[t], atlas);
    }
    return true;
}

// ---- Icons ----

// A picture strip of `count` frames of w x h, each drawn by the function.
template <typename F> Picture Strip(int count, int w, int h, F draw) {
    Picture p(w * count, h);
    for (int i = 0; i < count; ++i) {
        // Save and restore keep a frame's clip, origin, colour and line settings from reaching the
        // next frame. Cairo does not count the path among these, so draw must leave none behind:
        // it would join the next frame's rectangle and widen its clip.
        cairo_save(p.cr());
        cairo_rectangle(p.cr(), i * w, 0, w, h);
        cairo_clip(p.cr());
        // Each frame is drawn with its own upper left corner as the origin, so draw needs the
        // index just to vary the picture, not to place it.
        cairo_translate(p.cr(), i * w, 0);
        draw(p.cr(), i);
        cairo_restore(p.cr());
    }
    return p;
}

// The round ground shared by the event icons, the goods and the battle sign. In a frame of 20 a
// radius of 8.5 about (10, 10) leaves 1.5 pixels for the outline.
void Badge(cairo_t* cr, double cx, double cy, double r, const Rgb& ground) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    FillLit(cr, ground, 0.2);
    Outline(cr, ground);
}

// Town buttons: three styles (other town, home town, kontor town) of three states.
void TownButton(cairo_t* cr, int frame) {
    // The three states of a style lie side by side: frame 5 is style 1 in state 2, the gold ground
    // darkened.
    const int style = frame / 3, state = frame % 3;
    const Rgb grounds[3] = {Palette::Town, Rgb{0.85, 0.68, 0.18}, Palette::Player[1]};
    Rgb g = grounds[style];
    if (state == 1) g = Lit(g, 0.6);
    if (state == 2) g = Darker(g, 0.3);
    // State 2 moves shield and gable one pixel right and down while the shadow stays, which reads
    // as a pressed button.
    const double o = state == 2 ? 1 : 0;
    SoftShadow(cr, 13, 14, 10, 8, 0.3);
    cairo_move_to(cr, 4 + o, 5 + o);
    cairo_line_to(cr, 22 + o, 5 + o);
    cairo_line_to(cr, 22 + o, 13 + o);
    cairo_curve_to(cr, 22 + o, 19 + o, 17 + o, 22 + o, 13 + o, 24 + o);
    cairo_curve_to(cr, 9 + o, 22 + o, 4 + o, 19 + o, 4 + o, 13 + o);
    cairo_close_path(cr);
    FillLit(cr, g, 0.2);
    Outline(cr, g);
    // A stepped gable: every town is a town of brick.
    SetColour(cr, Palette::Parchment);
    cairo_move_to(cr, 8 + o, 18 + o);
    // Climbs the left side in treads of two pixels and risers of three: (8, 18), (10, 18), (10,
    // 15), (12, 15), (12, 12), (14, 12). The comma joins both calls into one statement, as the
    // loop has no braces. The second loop goes down the right side in the same way after the peak
    // at (13, 8).
    for (double step : {8.0, 10.0, 12.0})
        cairo_line_to(cr, step + o, 18 - (step - 8) * 1.5 + o),
            cairo_line_to(cr, step + 2 + o, 18 - (step - 8) * 1.5 + o);
    cairo_line_to(cr, 13 + o, 8 + o);
    for (double step : {14.0, 16.0, 18.0})
        cairo_line_to(cr, step + o, 9 + (step - 14) * 1.5 + o),
            cairo_line_to(cr, step + o, 12 + (step - 14) * 1.5 + o);
    cairo_line_to(cr, 18 + o, 18 + o);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Harbour icon of a ship type: a plaque with the ship lying at a pier.
void HarbourIcon(cairo_t* cr, int type) {
    cairo_rectangle(cr, 1.5, 3.5, 52, 19);
    FillLit(cr, Palette::Parchment, 0.2);
    Outline(cr, Palette::Parchment);
    cairo_rectangle(cr, 18, 17, 20, 3);
    FillLit(cr, Palette::Wood, 0.0);
    // The pier's path is still there after FillLit and must not run into the ship's drawing.
    cairo_new_path(cr);
    const ShipLook& s = kShips[type];
    // A copy is shrunk so that the table stays as it is for the atlases. The longest hull comes
    // down from 44 to about 24 pixels and lies with its bow to the right above the pier.
    ShipLook small = s;
    small.length = s.length * 0.55;
    small.beam = s.beam * 0.6;
    DrawShip(cr, small, 28, 12, kPi / 2);
}

void EventIcon(cairo_t* cr, int frame) {
    const Rgb red{0.78, 0.12, 0.10}, dark{0.15, 0.12, 0.10};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The case numbers are the frame positions in the events strip, so a new icon belongs at the
    // end, together with a larger count in MakeIcons.
    switch (frame) {
    case 0:
    case 1: { // a convoy: three hulls in line, competitor white, fellow player red
        Badge(cr, 10, 10, 8.5, frame == 0 ? Rgb{0.92, 0.92, 0.9} : Palette::Player[0]);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, 5 + i * 5, 10 + (i % 2), 2, 0, 2 * kPi);
            SetColour(cr, Palette::Wood);
            cairo_fill(cr);
        }
        break;
    }
    case 2:
    case 3:
    case 4: { // a foreign ship at anchor: an anchor on white (competitor) or red (fellow)
        // Frames 2 and 3 come out alike; frame 4 alone has the red ground.
        Badge(cr, 10, 10, 8.5, frame == 4 ? Palette::Player[0] : Rgb{0.92, 0.92, 0.9});
        SetColour(cr, dark);
        cairo_set_line_width(cr, 1.6);
        cairo_move_to(cr, 10, 4.5);
        cairo_line_to(cr, 10, 15);
        cairo_move_to(cr, 7, 7);
        cairo_line_to(cr, 13, 7);
        cairo_stroke(cr);
        // Angles grow clockwise on the screen, so 0.2 to 0.8 pi is the lower part of the circle.
        // Its lowest point, 11 + 4 = 15, meets the end of the shank.
        cairo_arc(cr, 10, 11, 4, 0.2 * kPi, 0.8 * kPi);
        cairo_stroke(cr);
        break;
    }
    case 5: { // weapons needed: a sword
        Badge(cr, 10, 10, 8.5, Palette::Slate);
        SetColour(cr, Palette::Snow);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 5, 15);
        cairo_line_to(cr, 15, 5);
        cairo_stroke(cr);
        SetColour(cr, Palette::Timber);
        cairo_move_to(cr, 5, 11);
        cairo_line_to(cr, 9, 15);
        cairo_stroke(cr);
        break;
    }
    case 6: { // famine: an empty bowl
        Badge(cr, 10, 10, 8.5, Palette::Sandstone);
        // The arc from 0 to pi is the lower half of the circle, and closing it draws the straight
        // rim.
        cairo_arc(cr, 10, 9, 6, 0, kPi);
        cairo_close_path(cr);
        FillLit(cr, Palette::Wood, 0);
        Outline(cr, Palette::Wood);
        break;
    }
    case 7: // the size of a missing-good icon
        Badge(cr, 10, 10, 8.5, Palette::Parchment);
        break;
    case 8: { // siege: a tower with a ladder
        Badge(cr, 10, 10, 8.5, Palette::Slate);
        cairo_rectangle(cr, 7, 5, 6, 11);
        FillLit(cr, Palette::Brick, 0.1);
        Outline(cr, Palette::Brick);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 4, 16);
        cairo_line_to(cr, 9, 6);
        cairo_stroke(cr);
        break;
    }
    case 9: { // pirates: a black flag
        Badge(cr, 10, 10, 8.5, Palette::Pirate);
        SetColour(cr, Palette::Snow);
        cairo_arc(cr, 10, 8, 3, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.4);
        cairo_move_to(cr, 6, 12);
        cairo_line_to(cr, 14, 16);
        cairo_move_to(cr, 14, 12);
        cairo_line_to(cr, 6, 16);
        cairo_stroke(cr);
        break;
    }
    case 10: { // plague: green-black spots
        Badge(cr, 10, 10, 8.5, Rgb{0.45, 0.55, 0.25});
        SetColour(cr, dark);
        for (auto [x, y] : {std::pair{7.0, 7.0}, {13.0, 8.0}, {9.0, 13.0}, {13.5, 13.0}}) {
            cairo_arc(cr, x, y, 1.6, 0, 2 * kPi);
            cairo_fill(cr);
        }
        break;
    }
    case 11: { // fire: a flame
        Badge(cr, 10, 10, 8.5, dark);
        cairo_move_to(cr, 10, 3);
        cairo_curve_to(cr, 16, 9, 15, 17, 10, 17);
        cairo_curve_to(cr, 5, 17, 4, 10, 8, 7);
        cairo_curve_to(cr, 8, 10, 9, 11, 10, 11);
        cairo_curve_to(cr, 10, 8, 9, 6, 10, 3);
        FillLit(cr, Rgb{0.95, 0.55, 0.10}, 0.4);
        cairo_new_path(cr);
        break;
    }
    case 12: { // blockade: a chain across a harbour mouth
        Badge(cr, 10, 10, 8.5, Palette::Sea);
        SetColour(cr, dark);
        cairo_set_line_width(cr, 1.4);
        // Each ring is stroked on its own. In one path cairo would join the end of a ring to the
        // start of the next with a line.
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, 5.5 + i * 4.5, 10, 2.2, 0, 2 * kPi);
            cairo_stroke(cr);
        }
        break;
    }
    case 13: { // boycott: a crossed-out sack
        Badge(cr, 10, 10, 8.5, Palette::Parchment);
        cairo_arc(cr, 10, 11, 4.5, 0, 2 * kPi);
        FillLit(cr, Palette::Sand, 0.2);
        Outline(cr, Palette::Sand);
        SetColour(cr, red);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 4, 4);
        cairo_line_to(cr, 16, 16);
        cairo_stroke(cr);
        break;
    }
    case 14: { // frozen: a snow crystal
        Badge(cr, 10, 10, 8.5, Rgb{0.55, 0.72, 0.88});
        SetColour(cr, Palette::Snow);
        cairo_set_line_width(cr, 1.4);
        // Three lines through the centre, 60 degrees apart, make the six arms.
        for (int i = 0; i < 3; ++i) {
            const double a = i * kPi / 3;
            cairo_move_to(cr, 10 - 6 * std::cos(a), 10 - 6 * std::sin(a));
            cairo_line_to(cr, 10 + 6 * std::cos(a), 10 + 6 * std::sin(a));
        }
        cairo_stroke(cr);
        break;
    }
    default:
        break;
    }
}

// Missing goods, by the good's index: a badge in a colour of the good with its kind of load.
void GoodIcon(cairo_t* cr, int good) {
    static const Rgb colours[24] = {
        {0.85, 0.72, 0.30}, {0.70, 0.25, 0.22}, {0.50, 0.62, 0.70}, {0.75, 0.55, 0.20}, {0.92, 0.92, 0.90},
        {0.90, 0.65, 0.15}, {0.75, 0.40, 0.15}, {0.50, 0.12, 0.25}, {0.45, 0.35, 0.60}, {0.55, 0.40, 0.28},
        {0.62, 0.60, 0.40}, {0.50, 0.34, 0.18}, {0.45, 0.47, 0.52}, {0.55, 0.32, 0.18}, {0.88, 0.86, 0.78},
        {0.15, 0.13, 0.12}, {0.38, 0.38, 0.42}, {0.62, 0.66, 0.40}, {0.72, 0.45, 0.30}, {0.66, 0.26, 0.18},
        {0.70, 0.72, 0.78}, {0.52, 0.36, 0.20}, {0.45, 0.35, 0.25}, {0.30, 0.30, 0.32}};
    Badge(cr, 10, 10, 8.5, Palette::Parchment);
    // Colour and kind come from two parallel tables, so a good has to hold the same place in both.
    // Good 7 takes the dark red colour and kind 1, the barrel.
    const Rgb c = colours[good % 24];
    // 0 sack, 1 barrel, 2 bundle, 3 bars, 4 weapon.
    static const int kinds[24] = {0, 2, 2, 1, 0, 1, 0, 1, 2, 2, 1, 3, 3, 2, 0, 1, 3, 0, 1, 3, 4, 4, 4, 4};
    // The cases just lay out a path; the fill and outline after the switch colour it. The bars are
    // two rectangles in one path and so are painted together.
    switch (kinds[good % 24]) {
    case 0:
        cairo_move_to(cr, 7, 6);
        cairo_curve_to(cr, 3, 16, 5, 16, 10, 16);
        cairo_curve_to(cr, 15, 16, 17, 16, 13, 6);
        cairo_close_path(cr);
        break;
    case 1:
        cairo_rectangle(cr, 6, 5, 8, 11);
        break;
    case 2:
        cairo_rectangle(cr, 4.5, 7, 11, 7);
        break;
    case 3:
        cairo_rectangle(cr, 4, 10, 12, 3);
        cairo_rectangle(cr, 6, 6.5, 8, 3);
        break;
    default:
        cairo_move_to(cr, 5, 15);
        cairo_line_to(cr, 15, 5);
        cairo_line_to(cr, 16, 6);
        cairo_line_to(cr, 6, 16);
        cairo_close_path(cr);
        break;
    }
    FillLit(cr, c, 0.2);
    Outline(cr, c);
}

bool MakeIcons(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "gfx" / "seamap";
    struct Item {
        const char* name;
        Picture picture;
    };
    std::vector<Item> items;
    // The count of each strip has to match its drawing function: 9 is three styles of three
    // states, 15 covers the event cases 0 to 14, and 24 is the length of the goods tables.
    items.push_back({"buttons", Strip(9, 26, 26, [](cairo_t* cr, int i) { TownButton(cr, i); })});
    items.push_back({"harbour", Strip(4, 55, 25, [](cairo_t* cr, int i) { HarbourIcon(cr, i); })});
    items.push_back({"events", Strip(15, 20, 20, [](cairo_t* cr, int i) { EventIcon(cr, i); })});
    items.push_back({"goods", Strip(24, 20, 20, [](cairo_t* cr, int i) { GoodIcon(cr, i); })});
    // The flag is white: the map tints it with the owner's colour.
    items.push_back({"flag", Strip(1, 18, 13, [](cairo_t* cr, int) {
                         cairo_rectangle(cr, 1.5, 0.5, 15, 11);
                         SetColour(cr, Rgb{1, 1, 1});
                         // The fill keeps the path so that the grey border can be stroked along
                         // the same rectangle.
                         cairo_fill_preserve(cr);
                         SetColour(cr, Rgb{0.55, 0.55, 0.55});
                         cairo_set_line_width(cr, 1);
                         cairo_stroke(cr);
                     })});
    items.push_back({"arrow", Strip(1, 14, 12, [](cairo_t* cr, int) {
                         cairo_move_to(cr, 1, 1);
                         cairo_line_to(cr, 13, 1);
                         cairo_line_to(cr, 7, 11);
                         cairo_close_path(cr);
                         SetColour(cr, Rgb{1, 1, 1});
                         cairo_fill_preserve(cr);
                         SetColour(cr, Rgb{0.3, 0.3, 0.3});
                         cairo_set_line_width(cr, 1);
                         cairo_stroke(cr);
                     })});
    items.push_back({"waypoint", Strip(8, 18, 18, [](cairo_t* cr, int i) {
                         // The dot grows from radius 3 to 7.9 over the eight frames while its
                         // alpha rises from 0.35 to 0.91. With its outline it still fits the frame
                         // of 18.
                         const double r = 3 + i * 0.7;
                         cairo_arc(cr, 9, 9, r, 0, 2 * kPi);
                         SetColour(cr, Palette::Player[1], 0.35 + i * 0.08);
                         cairo_fill_preserve(cr);
                         SetColour(cr, Palette::Ink);
                         cairo_set_line_width(cr, 1);
                         cairo_stroke(cr);
                     })});
    items.push_back({"battle", Strip(1, 32, 32, [](cairo_t* cr, int) {
                         Badge(cr, 16, 16, 13, Rgb{0.75, 0.15, 0.12});
                         SetColour(cr, Palette::Snow);
                         cairo_set_line_width(cr, 2.5);
                         cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                         cairo_move_to(cr, 9, 23);
                         cairo_line_to(cr, 23, 9);
                         cairo_move_to(cr, 9, 9);
                         cairo_line_to(cr, 23, 23);
                         cairo_stroke(cr);
                     })});
    items.push_back({"dragpoint", Strip(1, 20, 20, [](cairo_t* cr, int) {
                         cairo_arc(cr, 10, 10, 8, 0, 2 * kPi);
                         SetColour(cr, Rgb{1, 1, 1});
                         cairo_fill_preserve(cr);
                         SetColour(cr, Palette::Ink);
                         cairo_set_line_width(cr, 1.5);
                         cairo_stroke(cr);
                     })});
    // The name serves both as the file name and as the label on the contact sheet. The first
    // failed write ends the run, and strips written before it remain.
    for (const Item& item : items) {
        if (!item.picture.WritePng(dir / (std::string(item.name) + ".png"))) return false;
        sheet.Add(item.name, item.picture);
    }
    return true;
}

// ---- Weather and ambience ----

void Cloud(cairo_t* cr, double cx, double cy, double s, const Rgb& c, double alpha) {
    // Offsets and radii are shares of s. All puffs are filled as one path, so a translucent cloud
    // has an even tone; filled one by one, the overlaps would come out denser.
    const double puffs[5][3] = {
        {-0.5, 0.1, 0.45}, {0, -0.15, 0.55}, {0.5, 0.05, 0.45}, {-0.2, 0.3, 0.4}, {0.3, 0.3, 0.4}};
    for (const auto& p : puffs) {
        cairo_arc(cr, cx + p[0] * s, cy + p[1] * s, p[2] * s, 0, 2 * kPi);
        cairo_close_path(cr);
    }
    SetColour(cr, c, alpha);
    cairo_fill(cr);
}

bool MakeWeather(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "gfx" / "seamap";
    // A storm grows over 48 frames: a dark cloud with rain and a flash at its height.
    Picture storm = Strip(48, 64, 64, [](cairo_t* cr, int i) {
        // Starts at 1/48 and not at 0, so even the first frame shows a small cloud. At t = 1 the
        // size s is 28 and the puffs reach about 27 pixels to either side of x = 32, just inside
        // the frame.
        const double t = (i + 1) / 48.0;
        const double s = 8 + 20 * t;
        cairo_set_line_width(cr, 1);
        SetColour(cr, Rgb{0.75, 0.82, 0.9}, 0.6 * t);
        // The rain is drawn before the clouds so that they cover its upper ends. Spacing follows s
        // and length follows t, so it widens and lengthens with the storm.
        for (int k = 0; k < 7; ++k) {
            const double x = 32 - s * 0.8 + k * s * 0.27;
            cairo_move_to(cr, x, 34);
            cairo_line_to(cr, x - 4, 34 + 24 * t);
        }
        cairo_stroke(cr);
        Cloud(cr, 32, 26, s, Rgb{0.28, 0.30, 0.36}, 0.55 + 0.4 * t);
        Cloud(cr, 30, 22, s * 0.7, Rgb{0.45, 0.48, 0.55}, 0.5 * t);
        // Frame 6 would match the first test but t is still 0.15 there, so the lightning shows in
        // frames 18, 30 and 42, for one frame each.
        if (i % 12 == 6 && t > 0.3) {
            SetColour(cr, Rgb{1, 0.95, 0.6});
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, 34, 30);
            cairo_line_to(cr, 30, 40);
            cairo_line_to(cr, 34, 40);
            cairo_line_to(cr, 29, 52);
            cairo_stroke(cr);
        }
    });
    Picture shadow = Strip(1, 64, 64, [](cairo_t* cr, int) { SoftShadow(cr, 28, 28, 26, 16, 0.5); });
    // A calm: glassy rings on still water.
    Picture calm = Strip(30, 64, 64, [](cairo_t* cr, int i) {
        const double t = (i + 1) / 30.0;
        cairo_set_line_width(cr, 1.2);
        for (int k = 0; k < 3; ++k) {
            const double r = (6 + k * 8) * t + 2;
            // The flattening applies to the path alone. The matrix is restored before the stroke,
            // since a stroke under it would be thinner at the top and bottom of the ring than at
            // its sides. The path itself survives the restore.
            cairo_save(cr);
            cairo_translate(cr, 32, 32);
            cairo_scale(cr, 1, 0.55);
            cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
            cairo_restore(cr);
            SetColour(cr, Rgb{0.85, 0.92, 0.95}, 0.55 - k * 0.12);
            cairo_stroke(cr);
        }
    });
    // Ice: floes that grow over 15 frames.
    Picture ice = Strip(15, 64, 64, [](cairo_t* cr, int i) {
        // The generator starts from the same seed in every frame, so the floes of the last frame
        // come back in the same places and one more joins them: 2 in the first frame, 16 in the
        // last. Each floe draws three numbers, and this must not vary with the frame.
        ArtRandom r(17);
        const int floes = 2 + i;
        for (int k = 0; k < floes; ++k) {
            const double x = 12 + r.Unit() * 40, y = 14 + r.Unit() * 36, s = 3 + r.Unit() * 5;
            cairo_move_to(cr, x - s, y);
            cairo_line_to(cr, x - s * 0.3, y - s * 0.8);
            cairo_line_to(cr, x + s, y - s * 0.3);
            cairo_line_to(cr, x + s * 0.6, y + s * 0.7);
            cairo_close_path(cr);
            FillLit(cr, Palette::Snow, 0.2);
            Outline(cr, Rgb{0.6, 0.75, 0.9});
        }
    });
    // Holds pointers to the pictures above, which live until the function ends.
    struct Item {
        const char* name;
        const Picture* picture;
    } items[] = {{"storm", &storm}, {"stormshadow", &shadow}, {"calm", &calm}, {"iceberg", &ice}};
    for (const Item& item : items) {
        if (!item.picture->WritePng(dir / (std::string(item.name) + ".png"))) return false;
        sheet.Add(item.name, *item.picture);
    }

    // Ambient animations of the chart.
    Picture birds = Strip(8, 24, 16, [](cairo_t* cr, int i) { // a flock over the land
        // Eight steps of 45 degrees make one full beat, so the last frame leads back into the
        // first. The wing tips are 1.5 pixels up in frame 2 and as much down in frame 6.
        const double flap = std::sin(i * kPi / 4) * 3;
        SetColour(cr, Palette::Ink, 0.85);
        cairo_set_line_width(cr, 1.2);
        for (auto [x, y] : {std::pair{6.0, 8.0}, {14.0, 5.0}, {18.0, 11.0}}) {
            cairo_move_to(cr, x - 3, y - flap * 0.5);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x + 3, y - flap * 0.5);
        }
        cairo_stroke(cr);
    });
    Picture glint = Strip(6, 16, 8, [](cairo_t* cr, int i) { // light on a wave
        // The half step keeps the sine above 0 in all six frames, so none is blank. The light
        // swells and fades evenly, strongest in frames 2 and 3.
        const double a = std::sin((i + 0.5) * kPi / 6);
        SetColour(cr, Rgb{0.9, 0.96, 1}, 0.8 * a);
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, 2, 5);
        cairo_curve_to(cr, 5, 2, 8, 2, 14, 5);
        cairo_stroke(cr);
    });
    Picture whale = Strip(8, 32, 20, [](cairo_t* cr, int i) { // a whale surfaces and blows
        // Half a sine wave: the back widens from a radius of about 5.6 to nearly 12 in the middle
        // frames and sinks again.
        const double up = std::sin((i + 0.5) * kPi / 8);
        cairo_save(cr);
        cairo_translate(cr, 16, 13);
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, 4 + 8 * up, 0, 2 * kPi);
        cairo_restore(cr);
        FillLit(cr, Rgb{0.20, 0.24, 0.30}, 0.1);
        cairo_new_path(cr);
        // The spout shows in three frames as the whale is highest and begins to sink, growing from
        // radius 2 to 4.
        if (i >= 3 && i <= 5) {
            SetColour(cr, Palette::Snow, 0.8);
            cairo_arc(cr, 14, 5, 2 + (i - 3), 0, 2 * kPi);
            cairo_fill(cr);
        }
    });
    Picture gull = Strip(6, 20, 14, [](cairo_t* cr, int i) {
        const double flap = std::sin(i * kPi / 3) * 4;
        SetColour(cr, Palette::Snow);
        cairo_set_line_width(cr, 1.6);
        cairo_move_to(cr, 3, 7 - flap);
        cairo_curve_to(cr, 6, 5, 8, 6, 10, 8);
        cairo_curve_to(cr, 12, 6, 14, 5, 17, 7 - flap);
        cairo_stroke(cr);
    });
    Picture boat = Strip(16, 20, 20, [](cairo_t* cr, int i) { // a fishing boat, 8 headings x 2
        ShipLook b{12, 5, 1, false, false, 1.6};
        const int heading = i / 2;
        // Two frames to a heading, the second half a pixel lower so that the boat bobs. The
        // headings go in steps of 45 degrees from northeast and end at north, an order of their
        // own that differs from HeadingBearing.
        DrawShip(cr, b, 10, 10 + (i % 2) * 0.5, heading * kPi / 4 + kPi / 4);
    });
    Picture mill = Strip(4, 24, 24, [](cairo_t* cr, int i) { // a windmill by the coast
        cairo_rectangle(cr, 9, 10, 6, 12);
        FillLit(cr, Palette::Plaster, 0.2);
        Outline(cr, Palette::Plaster);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2);
        for (int k = 0; k < 2; ++k) {
            // The crossed sails look the same after a quarter turn, so four frames of 22.5 degrees
            // close the circle without a jump.
            const double a = i * kPi / 8 + k * kPi / 2;
            cairo_move_to(cr, 12 - 9 * std::cos(a), 11 - 9 * std::sin(a));
            cairo_line_to(cr, 12 + 9 * std::cos(a), 11 + 9 * std::sin(a));
        }
        cairo_stroke(cr);
    });
    Picture light = Strip(4, 16, 24, [](cairo_t* cr, int i) { // a lighthouse with its fire
        cairo_move_to(cr, 5, 23);
        cairo_line_to(cr, 6.5, 8);
        cairo_line_to(cr, 9.5, 8);
        cairo_line_to(cr, 11, 23);
        cairo_close_path(cr);
        FillLit(cr, Palette::Sandstone, 0.2);
        Outline(cr, Palette::Sandstone);
        // The fire alternates between two sizes and strengths, so frames 0 and 2 are equal, as are
        // 1 and 3.
        cairo_arc(cr, 8, 6, 2.5 + (i % 2), 0, 2 * kPi);
        SetColour(cr, Rgb{1, 0.85, 0.3}, i % 2 ? 0.95 : 0.6);
        cairo_fill(cr);
    });
    Picture target = Strip(8, 20, 20, [](cairo_t* cr, int i) { // the destination marker
        // The ring closes in from radius 9 to 2 around the fixed dot. The lower bound of 1 would
        // come into play only in a longer strip, where it keeps the radius from reaching 0.
        const double r = 9 - i;
        cairo_arc(cr, 10, 10, r > 1 ? r : 1, 0, 2 * kPi);
        SetColour(cr, Rgb{1, 1, 1}, 0.9);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_arc(cr, 10, 10, 1.5, 0, 2 * kPi);
        SetColour(cr, Palette::Player[0]);
        cairo_fill(cr);
    });
    Picture ferry = Strip(4, 20, 12, [](cairo_t* cr, int i) { // a river barge
        // No masts, so DrawShip leaves out the sail and its width has no effect. The barge moves
        // half a pixel to the right with each frame.
        ShipLook b{14, 5, 0, false, false, 1};
        DrawShip(cr, b, 10 + i * 0.5, 6, kPi / 2);
    });
    struct Anim {
        const char* name;
        const Picture* picture;
    } anims[] = {{"birds", &birds},      {"glint", &glint},   {"whale", &whale},
                 {"gull", &gull},        {"boat", &boat},     {"mill", &mill},
                 {"lighthouse", &light}, {"target", &target}, {"barge", &ferry}};
    for (const Anim& a : anims) {
        if (!a.picture->WritePng(dir / (std::string(a.name) + ".png"))) return false;
        sheet.Add(a.name, *a.picture);
    }
    return true;
}

// The steps run in this order, which is also their order on the contact sheet. A step that fails
// keeps the later ones from starting, and files already written stay.
bool MakeSea(const std::filesystem::path& out, ContactSheet& sheet) {
    return MakeChart(out, sheet) && MakeShips(out, sheet) && MakeIcons(out, sheet) && MakeWeather(out, sheet);
}

// The functions above are private to this namespace, so this object, which carries the family's
// name and MakeSea, is how the rest of the tool reaches them.
const ArtFamily kSeaFamily("sea", MakeSea);

} // namespace
