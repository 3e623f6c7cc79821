// The life of the open water in the town view, as single-shot figures whose class block names
// their kind and sub-key (the size 1..3 the spawner asks for): waves (kind 80, drawn additively,
// so only their light crests and foam show) that rise, break and fade once, and the ice floes of
// a frozen harbour (kind 199, looping, in the water layer) that rock gently and glint. The
// names are appended to the creature folder's "files.lst" the figure family wrote (families run
// in name order).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DrawKit.h"
#include "FigureFile.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The ground's squash: a tile is 34 x 22.
constexpr double kSquash = 11.0 / 17.0;

FigureFile WaterEffect(const std::string& name, uint32_t kind, int sub, int frames, int w, int h) {
    FigureFile f = EffectFile(name, kind, frames, w, h, w / 2, h / 2);
    f.fps = 8;
    f.parameter = sub;
    return f;
}

// A wave of `size` tiles: a crest line along the north-east diagonal of the water that swells,
// curls over into foam and sinks back. Additive: dark pixels add nothing.
void DrawWave(cairo_t* cr, const Pose& p, int size, uint32_t seed) {
    const double t = p.T();
    const double len = 12.0 * size + 6;
    const double swell = std::sin(std::min(t * 1.4, 1.0) * kPi);
    const double fade = t < 0.6 ? 1.0 : 1.0 - (t - 0.6) / 0.4;
    ArtRandom rnd(seed);
    cairo_save(cr);
    cairo_scale(cr, 1, kSquash);
    cairo_rotate(cr, -0.55);
    // The swell's light back.
    cairo_move_to(cr, -len, 0);
    cairo_curve_to(cr, -len * 0.4, -4 - 3 * swell, len * 0.4, -4 - 3 * swell, len, 0);
    cairo_curve_to(cr, len * 0.4, 2, -len * 0.4, 2, -len, 0);
    cairo_close_path(cr);
    SetColour(cr, Lit(Palette::Shallows, 0.5), 0.9 * swell * fade);
    cairo_fill(cr);
    // The crest: a bright line that breaks into foam from the middle out.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.6 + 0.7 * size * swell);
    cairo_move_to(cr, -len * 0.8, -1);
    cairo_curve_to(cr, -len * 0.3, -3 - 2 * swell, len * 0.3, -3 - 2 * swell, len * 0.8, -1);
    SetColour(cr, Palette::Snow, swell * fade);
    cairo_stroke(cr);
    if (t > 0.3) {
        const double spread = (t - 0.3) / 0.7;
        for (int i = 0; i < 6 + 3 * size; ++i) {
            const double u = (rnd.Unit() * 2 - 1) * len * (0.3 + 0.6 * spread);
            const double v = -2 - rnd.Unit() * 3 + spread * 3;
            cairo_new_sub_path(cr);
            cairo_arc(cr, u, v, 0.6 + rnd.Unit() * 0.9, 0, 2 * kPi);
        }
        SetColour(cr, Palette::Snow, fade);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// An ice floe of `size` tiles: a flat, broken plate of white and pale blue ice with a darker
// edge where it sits in the water, rocking a little and catching the light in turn.
void DrawFloe(cairo_t* cr, const Pose& p, int size, uint32_t seed) {
    const double rock = std::sin(2 * kPi * p.T());
    const double r = 5.0 + 6.0 * size;
    ArtRandom rnd(seed);
    std::vector<std::pair<double, double>> rim;
    const int corners = 7 + size;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * kPi * i / corners + rnd.Unit() * 0.4;
        const double d = r * (0.7 + rnd.Unit() * 0.3);
        rim.push_back({std::cos(a) * d, std::sin(a) * d * kSquash});
    }
    auto path = [&](double dx, double dy) {
        cairo_move_to(cr, rim[0].first + dx, rim[0].second + dy);
        for (size_t i = 1; i < rim.size(); ++i)
            cairo_line_to(cr, rim[i].first + dx, rim[i].second + dy);
        cairo_close_path(cr);
    };
    // The water's dark ring round it, then the plate lifted by its thickness.
    path(0.5, 1.5);
    SetColour(cr, Darker(Palette::Sea, 0.3), 0.6);
    cairo_fill(cr);
    const double lift = 1.5 + 0.4 * rock;
    path(0, -lift);
    cairo_pattern_t* g = cairo_pattern_create_linear(-r, -r * kSquash - lift, r, r * kSquash - lift);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.97, 0.98, 1.0, 0.97);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.74, 0.84, 0.90, 0.97);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, Rgb{0.55, 0.68, 0.76}, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Cracks, and a glint that wanders over the plate.
    cairo_set_line_width(cr, 0.6);
    for (int i = 0; i < size + 1; ++i) {
        const double a = rnd.Unit() * 2 * kPi;
        cairo_move_to(cr, std::cos(a) * r * 0.2, std::sin(a) * r * 0.2 * kSquash - lift);
        cairo_line_to(cr, std::cos(a + 0.3) * r * 0.75, std::sin(a + 0.3) * r * 0.75 * kSquash - lift);
    }
    SetColour(cr, Rgb{0.60, 0.72, 0.80}, 0.7);
    cairo_stroke(cr);
    const double ga = 2 * kPi * p.T();
    cairo_arc(cr, std::cos(ga) * r * 0.4 - r * 0.2, std::sin(ga) * r * 0.25 * kSquash - lift - 1, 1.2, 0,
              2 * kPi);
    SetColour(cr, Palette::Snow, 0.5 + 0.4 * std::max(0.0, rock));
    cairo_fill(cr);
}

bool MakeWaterLife(const fs::path& out, ContactSheet& sheet) {
    std::vector<std::string> list;
    bool ok = true;
    for (int size = 1; size <= 3; ++size) {
        const int w = 30 * size + 24, h = 22 * size + 18;
        FigureFile wave = WaterEffect("wave" + std::to_string(size), 80, size, 12, w, h);
        wave.draw = [size](cairo_t* cr, const Pose& p) { DrawWave(cr, p, size, 800 + size); };
        ok = MakeFigureFile(out, sheet, wave, list) && ok;
    }
    for (int size = 1; size <= 3; ++size) {
        const int w = 28 * size + 16, h = 18 * size + 16;
        FigureFile floe = WaterEffect("floe" + std::to_string(size), 199, size, 8, w, h);
        floe.fps = 3;
        floe.draw = [size](cairo_t* cr, const Pose& p) { DrawFloe(cr, p, size, 1990 + size); };
        ok = MakeFigureFile(out, sheet, floe, list) && ok;
    }
    std::vector<char> names;
    for (const std::string& n : list) {
        names.insert(names.end(), n.begin(), n.end());
        names.push_back(0);
    }
    std::ofstream lst(out / "iso/lcr/files.lst", std::ios::binary | std::ios::app);
    lst.write(names.data(), static_cast<std::streamsize>(names.size()));
    return ok && bool(lst);
}

const ArtFamily kWaterLifeArt("waterlife", MakeWaterLife);

} // namespace
