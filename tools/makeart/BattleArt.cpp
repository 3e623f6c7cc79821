// The short effects of the battle and siege views, each a creature animation of the
// single-shot figure whose class block names its kind (and a sub-key where the spawner picks
// by one): splashes, muzzle flashes, impacts and dust, smoke, fire, a gun bursting, a tower
// blowing up, floating wreckage, and the two halves of a sinking ship for every ship type and
// eight headings: the hull going down (drawn over the water) and the rings, foam and bubbles
// it leaves (drawn in the water layer).
//
// Kinds whose effect is drawn additively (bit 4: fire, the burst gun, the blown tower) are
// drawn in bright colours only: dark pixels add nothing. Smoke is drawn light; the view greys
// it by its level.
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
const Rgb kFoam{0.93, 0.96, 0.97};
const Rgb kSpray{0.80, 0.90, 0.94};
const Rgb kDeepWater{0.07, 0.20, 0.26};
const Rgb kSmoke{0.92, 0.92, 0.90};
const Rgb kDust{0.62, 0.54, 0.42};
const Rgb kFlame{1.0, 0.62, 0.16};
const Rgb kGlow{1.0, 0.90, 0.55};

// Hull length and beam on the screen by ship type (snaikka, crayer, cog, hulk), as the ship
// figures draw them, and their height to the mast top.
const double kLength[4] = {30, 38, 46, 56};
const double kBeam[4] = {10, 12, 15, 17};
const double kMastTop[4] = {27, 30, 37, 41};

void Circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, std::max(r, 0.1), 0, 2 * kPi);
}

// An ellipse in the view's angle: rx across, squashed vertically like the ground.
void FlatEllipse(cairo_t* cr, double x, double y, double rx, double ry, double turn = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, 11.0 / 17.0);
    cairo_rotate(cr, turn);
    cairo_scale(cr, std::max(rx, 0.1), std::max(ry, 0.1));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// A soft round blob: full colour in the middle, clear at the rim.
void Blob(cairo_t* cr, double x, double y, double r, const Rgb& c, double alpha) {
    if (r <= 0.2 || alpha <= 0) return;
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.6, c.r, c.g, c.b, alpha * 0.75);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The screen vector of a heading angle a (0 north, clockwise).
void Heading(double a, double& fx, double& fy) {
    fx = std::sin(a);
    fy = -std::cos(a) * 11.0 / 17.0;
}

FigureFile Effect(const std::string& name, uint32_t kind, int frames, int w, int h, int ax, int ay) {
    return EffectFile(name, kind, frames, w, h, ax, ay);
}

// ---- water ----

// A column of water thrown up by a ball (kind 0) or by a splinter (kind 2, small).
void DrawSplash(cairo_t* cr, const Pose& p, double size, uint32_t seed) {
    const double t = p.T();
    const double rise = std::sin(std::min(t * 1.6, 1.0) * kPi) * 26 * size;
    const double fall = t;
    // The ring of foam where it went in, widening.
    FlatEllipse(cr, 0, 0, 3 * size + 8 * size * t, 3 * size + 8 * size * t);
    SetColour(cr, kFoam, 0.8 * (1 - t));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The column: a tapering spout.
    if (t < 0.7) {
        const double w = 3.2 * size * (1 - t * 0.6);
        cairo_move_to(cr, -w, 0);
        cairo_curve_to(cr, -w * 0.6, -rise * 0.5, -w * 0.3, -rise * 0.9, 0, -rise);
        cairo_curve_to(cr, w * 0.3, -rise * 0.9, w * 0.6, -rise * 0.5, w, 0);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -rise, 0, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, kFoam.r, kFoam.g, kFoam.b, 0.95);
        cairo_pattern_add_color_stop_rgba(g, 1, kSpray.r, kSpray.g, kSpray.b, 0.8);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Drops flying out and falling back.
    ArtRandom rnd(seed);
    for (int i = 0; i < 10; ++i) {
        const double a = (rnd.Unit() - 0.5) * 2.4, v = (0.6 + rnd.Unit() * 0.6) * size;
        const double x = std::sin(a) * 14 * v * fall;
        const double y = -(28 * v * fall - 30 * v * fall * fall) - 2;
        if (y > 1) continue;
        Circle(cr, x, y, 0.9 * size);
    }
    SetColour(cr, kFoam, 0.9 * (1 - t * 0.5));
    cairo_fill(cr);
}

// The water where a ship went down: a dark patch the shape of its hull, foam boiling at its
// edge, rings spreading and bubbles coming up, all fading.
void DrawSinkWater(cairo_t* cr, const Pose& p, int type, double heading) {
    const double t = p.T(), L = kLength[type] / 2, B = kBeam[type] / 2;
    double fx, fy;
    Heading(heading, fx, fy);
    const double turn = std::atan2(-std::cos(heading), std::sin(heading));
    // The hull's shadow under the water, sinking away.
    if (t < 0.8) {
        FlatEllipse(cr, 0, 0, L * (1 - t * 0.4), B * (1 + t), turn);
        SetColour(cr, kDeepWater, 0.55 * (1 - t / 0.8));
        cairo_fill(cr);
    }
    // Rings spreading from the hull, one after another.
    for (int k = 0; k < 3; ++k) {
        const double s = t * 1.3 - k * 0.22;
        if (s <= 0 || s >= 1) continue;
        FlatEllipse(cr, 0, 0, L * 0.7 + s * (L + 22), B + s * (L + 22) * 0.9, turn * (1 - s));
        SetColour(cr, kFoam, 0.75 * (1 - s));
        cairo_set_line_width(cr, 1.4 - s * 0.6);
        cairo_stroke(cr);
    }
    // Boiling foam along the hull.
    ArtRandom rnd(500 + type * 13 + int(heading * 10));
    for (int i = 0; i < 18; ++i) {
        const double along = (rnd.Unit() - 0.5) * 2 * L * 0.9, across = (rnd.Unit() - 0.5) * 2 * B * 1.2;
        const double x = fx * along + std::cos(heading) * across,
                     y = fy * along + std::sin(heading) * across * 11 / 17;
        const double life = 0.3 + rnd.Unit() * 0.5, r = 1.2 + rnd.Unit() * 2.2;
        if (t > life) continue;
        Blob(cr, x, y, r * (1 + t * 1.5), kFoam, 0.85 * (1 - t / life));
    }
    // Bubbles rising late, where the hull lies deep.
    for (int i = 0; i < 10; ++i) {
        const double start = 0.2 + rnd.Unit() * 0.6, x = (rnd.Unit() - 0.5) * L, y = (rnd.Unit() - 0.5) * B;
        const double age = (t - start) * 8;
        if (age < 0 || age > 1) continue;
        Circle(cr, x, y, 0.6 + age * 1.6);
        SetColour(cr, kFoam, 0.9 * (1 - age));
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
    }
}

// The hull going down: it heels over and settles, slowly at first, its masts going under
// last, while the water closes over it in broken foam.
void DrawSinkingHull(cairo_t* cr, const Pose& p, int type, int dir8) {
    const double t = p.T(), L = kLength[type] / 2, B = kBeam[type] / 2;
    const double depth = std::pow(t, 1.6) * (kMastTop[type] + 12);
    const double heading = 2 * kPi * dir8 / 8;
    const double turn = std::atan2(-std::cos(heading), std::sin(heading));
    // What lies below the water is hidden: all above the waterline's middle and the hull's
    // footprint on the water stay visible.
    cairo_save(cr);
    cairo_rectangle(cr, -200, -300, 400, 300);
    FlatEllipse(cr, 0, 0, L * 1.05, B * 1.4, turn);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    cairo_push_group(cr);
    cairo_translate(cr, 0, depth);
    cairo_rotate(cr, 0.28 * std::min(t * 2.5, 1.0) * (dir8 < 4 ? 1 : -1));
    Pose ship{dir8 * 4, 32, 0, 0, 1};
    DrawShip(cr, ship, type, 2, t < 0.1 ? 2 : 0);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, t < 0.85 ? 1.0 : std::max(0.0, (1 - t) / 0.15));
    cairo_restore(cr);
    // The water closing round the hull: broken foam at the waterline, over the near side.
    const double foam = t < 0.8 ? 1.0 : std::max(0.0, (1 - t) / 0.2);
    ArtRandom rnd(700 + type * 8 + dir8 + p.frame * 31);
    for (int i = 0; i < 10; ++i) {
        const double a = rnd.Unit() * 2 * kPi, k = 0.8 + rnd.Unit() * 0.4;
        const double lx = std::cos(a) * L * k, ly = std::sin(a) * B * 1.3 * k;
        const double x = lx * std::cos(turn) - ly * std::sin(turn),
                     y = (lx * std::sin(turn) + ly * std::cos(turn)) * 11 / 17;
        Blob(cr, x, y, 1.5 + rnd.Unit() * 2, kFoam, 0.8 * foam);
    }
}

// Wreckage floating after a sinking, bobbing in place.
void DrawDebris(cairo_t* cr, const Pose& p, int variant) {
    const double bob = std::sin(2 * kPi * p.T()) * 0.8;
    FlatEllipse(cr, 0, 1, 9 + bob, 5);
    SetColour(cr, kFoam, 0.35);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_translate(cr, 0, bob);
    const Rgb wood = Palette::Wood;
    if (variant == 0) { // planks
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, -4 + i * 4, -1 + (i % 2) * 2);
            cairo_rotate(cr, -0.5 + i * 0.45);
            cairo_rectangle(cr, -5, -1, 10, 2.2);
            cairo_restore(cr);
            FillLit(cr, Mix(wood, Palette::Sand, 0.2 * i), 0.4);
            Outline(cr, wood, 0.5);
        }
    } else if (variant == 1) { // a barrel
        cairo_save(cr);
        cairo_scale(cr, 1, 0.8);
        Circle(cr, 0, -1, 3.8);
        cairo_restore(cr);
        FillLit(cr, wood, 0.5);
        Outline(cr, wood, 0.6);
        cairo_move_to(cr, -3.6, -1.5);
        cairo_line_to(cr, 3.6, -1.5);
        SetColour(cr, Rgb{0.25, 0.24, 0.24});
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
    } else { // a broken spar with a rag of sail
        cairo_move_to(cr, -7, 1);
        cairo_line_to(cr, 7, -2);
        SetColour(cr, Darker(wood, 0.2));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_move_to(cr, -2, 0);
        cairo_line_to(cr, 3, -1);
        cairo_line_to(cr, 2, 3);
        cairo_line_to(cr, -3, 3);
        cairo_close_path(cr);
        FillLit(cr, Palette::Sail, 0.3);
        Outline(cr, Palette::Sail, 0.5);
    }
}

// ---- smoke, dust, fire ----

void DrawSmoke(cairo_t* cr, const Pose& p, uint32_t seed) {
    const double t = p.T();
    ArtRandom rnd(seed);
    for (int i = 0; i < 6; ++i) {
        const double dx = (rnd.Unit() - 0.5) * 10, dy = -rnd.Unit() * 6, r0 = 3 + rnd.Unit() * 3;
        const double x = dx * (1 + t), y = dy - t * 22, r = r0 + t * 9;
        Blob(cr, x, y, r, Mix(kSmoke, Rgb{0.7, 0.7, 0.7}, rnd.Unit() * 0.5), 0.85 * (1 - t * t));
    }
}

// A hit: chips of wood flying out of a burst of dust.
void DrawImpact(cairo_t* cr, const Pose& p, uint32_t seed) {
    const double t = p.T();
    ArtRandom rnd(seed);
    for (int i = 0; i < 5; ++i) {
        const double a = rnd.Unit() * 2 * kPi, d = t * (6 + rnd.Unit() * 6);
        Blob(cr, std::cos(a) * d, std::sin(a) * d * 0.7 - t * 6, 4 + t * 10, kDust, 0.85 * (1 - t));
    }
    for (int i = 0; i < 8; ++i) {
        const double a = rnd.Unit() * 2 * kPi, v = 10 + rnd.Unit() * 12;
        const double x = std::cos(a) * v * t, y = std::sin(a) * v * t * 0.7 - 14 * t + 16 * t * t;
        if (t > 0.8) continue;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a + t * 6);
        cairo_rectangle(cr, -1.6, -0.5, 3.2, 1.0);
        cairo_restore(cr);
        SetColour(cr, Darker(Palette::Wood, 0.1));
        cairo_fill(cr);
    }
}

// A gun firing in its direction: a tongue of flame, then a ball of smoke rolling out.
void DrawMuzzle(cairo_t* cr, const Pose& p) {
    const double t = p.T();
    double fx, fy;
    Heading(p.Angle(), fx, fy);
    if (p.frame <= 1) {
        // A tongue of flame out of the muzzle, white-hot at its root.
        const double len = p.frame == 0 ? 18 : 12, w = p.frame == 0 ? 4.5 : 3.5;
        for (int layer = 0; layer < 2; ++layer) {
            const double k = layer == 0 ? 1.0 : 0.55;
            cairo_move_to(cr, -fy * w * k / 0.65, fx * w * k * 0.65);
            cairo_curve_to(cr, fx * len * 0.5 * k - fy * w * k, fy * len * 0.5 * k + fx * w * k, fx * len * k,
                           fy * len * k, fx * len * k, fy * len * k);
            cairo_curve_to(cr, fx * len * k, fy * len * k, fx * len * 0.5 * k + fy * w * k,
                           fy * len * 0.5 * k - fx * w * k, fy * w * k / 0.65, -fx * w * k * 0.65);
            cairo_close_path(cr);
            SetColour(cr, layer == 0 ? kFlame : kGlow, 0.95);
            cairo_fill(cr);
        }
        Blob(cr, 0, 0, 3.5, kGlow, 1.0);
    }
    for (int i = 0; i < 3; ++i) {
        const double d = 4 + i * 4 + t * 12, r = 3 + i + t * 7;
        Blob(cr, fx * d, fy * d - t * 5, r, kSmoke, 0.85 * (1 - t) * (t > 0.05 ? 1 : 0.5));
    }
}

void DrawFlames(cairo_t* cr, const Pose& p, double size, uint32_t seed) {
    ArtRandom rnd(seed);
    const double flick = p.frame;
    for (int i = 0; i < 7; ++i) {
        const double x = (rnd.Unit() - 0.5) * 14 * size, h = (10 + rnd.Unit() * 10) * size;
        const double sway = std::sin(flick * 1.3 + i * 2.1) * 2 * size;
        const double hh = h * (0.8 + 0.25 * std::sin(flick * 2.2 + i));
        const double w = (3 + rnd.Unit() * 2) * size;
        cairo_move_to(cr, x - w, 0);
        cairo_curve_to(cr, x - w, -hh * 0.5, x + sway - w * 0.3, -hh * 0.7, x + sway, -hh);
        cairo_curve_to(cr, x + sway + w * 0.3, -hh * 0.7, x + w, -hh * 0.5, x + w, 0);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -hh);
        cairo_pattern_add_color_stop_rgba(g, 0, kGlow.r, kGlow.g, kGlow.b, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 0.5, kFlame.r, kFlame.g, kFlame.b, 0.8);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.9, 0.25, 0.05, 0.0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    for (int i = 0; i < 4; ++i) {
        const double y = -std::fmod(flick * 4 + i * 7, 28) * size, x = std::sin(flick + i * 1.7) * 6 * size;
        Blob(cr, x, y - 6 * size, 1.2, kGlow, 0.9);
    }
}

// A gun bursting on deck: a white-hot flash and sparks.
void DrawBurst(cairo_t* cr, const Pose& p) {
    const double t = p.T();
    Blob(cr, 0, -6, 10 + t * 16, kFlame, 0.95 * (1 - t));
    Blob(cr, 0, -6, 9 * (1 - t), kGlow, 1.0);
    ArtRandom rnd(1717);
    for (int i = 0; i < 20; ++i) {
        const double a = rnd.Unit() * 2 * kPi, v = 14 + rnd.Unit() * 16;
        const double x = std::cos(a) * v * t, y = std::sin(a) * v * t * 0.8 - 6 - 20 * t + 22 * t * t;
        Circle(cr, x, y, 1.3);
        SetColour(cr, kGlow, 1 - t);
        cairo_fill(cr);
    }
}

// A tower blowing up: a fireball, glowing stones and embers thrown high.
void DrawTowerBlast(cairo_t* cr, const Pose& p) {
    const double t = p.T();
    const double ball = std::sin(std::min(t * 2, 1.0) * kPi * 0.5);
    Blob(cr, 0, -20 - t * 20, 10 + ball * 22, kFlame, 0.9 * (1 - t));
    Blob(cr, 0, -14 - t * 10, 12 * (1 - t), kGlow, 1.0);
    ArtRandom rnd(4848);
    for (int i = 0; i < 22; ++i) {
        const double a = -kPi * rnd.Unit(), v = 20 + rnd.Unit() * 30;
        const double x = std::cos(a) * v * t * 1.2, y = -12 + std::sin(a) * v * t * 1.6 + 60 * t * t;
        const double s = 1.2 + rnd.Unit() * 2.2;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a * 3 + t * 8);
        cairo_rectangle(cr, -s, -s * 0.6, 2 * s, 1.2 * s);
        cairo_restore(cr);
        SetColour(cr, Mix(kFlame, Palette::Brick, 0.5), 1 - t);
        cairo_fill(cr);
    }
}

bool Write(const fs::path& out, ContactSheet& sheet, FigureFile f, std::vector<std::string>& list) {
    return MakeFigureFile(out, sheet, f, list);
}

bool MakeBattleEffects(const fs::path& out, ContactSheet& sheet) {
    std::vector<std::string> list;
    bool ok = true;
    // Splashes: a ball (kind 0) and a splinter (kind 2) falling into the water.
    for (int v = 0; v < 2; ++v) {
        FigureFile f = Effect("splash" + std::to_string(v), 0, 12, 40, 52, 20, 44);
        f.draw = [v](cairo_t* cr, const Pose& p) { DrawSplash(cr, p, 1.0 + 0.15 * v, 100 + v); };
        ok = Write(out, sheet, f, list) && ok;
    }
    FigureFile small = Effect("splash_small", 2, 8, 24, 28, 12, 24);
    small.draw = [](cairo_t* cr, const Pose& p) { DrawSplash(cr, p, 0.5, 120); };
    ok = Write(out, sheet, small, list) && ok;
    // Hits and dust (kind 32), two variants.
    for (int v = 0; v < 2; ++v) {
        FigureFile f = Effect("impact" + std::to_string(v), 32, 10, 48, 44, 24, 30);
        f.draw = [v](cairo_t* cr, const Pose& p) { DrawImpact(cr, p, 320 + v); };
        ok = Write(out, sheet, f, list) && ok;
    }
    // Ships' guns (kind 33), in sixteen firing directions.
    FigureFile muzzle = Effect("muzzle", 33, 8, 56, 48, 28, 28);
    muzzle.dirs = 16;
    muzzle.fps = 12;
    muzzle.draw = DrawMuzzle;
    ok = Write(out, sheet, muzzle, list) && ok;
    // Smoke (kind 36), two variants.
    for (int v = 0; v < 2; ++v) {
        FigureFile f = Effect("smoke" + std::to_string(v), 36, 20, 48, 60, 24, 46);
        f.draw = [v](cairo_t* cr, const Pose& p) { DrawSmoke(cr, p, 360 + v); };
        ok = Write(out, sheet, f, list) && ok;
    }
    // A gun lost (kind 17) and a tower blown up (kind 48).
    FigureFile burst = Effect("gunburst", 17, 12, 56, 52, 28, 36);
    burst.draw = DrawBurst;
    ok = Write(out, sheet, burst, list) && ok;
    FigureFile blast = Effect("towerblast", 48, 20, 120, 110, 60, 80);
    blast.partWidth = 30;
    blast.draw = DrawTowerBlast;
    ok = Write(out, sheet, blast, list) && ok;
    // Fire (kind 176, looping), growing with its sub-key 1..3.
    for (int v = 1; v <= 3; ++v) {
        FigureFile f =
            Effect("fire" + std::to_string(v), 176, 8, 16 + 16 * v, 20 + 16 * v, 8 + 8 * v, 14 + 14 * v);
        f.parameter = v;
        f.draw = [v](cairo_t* cr, const Pose& p) { DrawFlames(cr, p, 0.5 + 0.35 * v, 1760 + v); };
        ok = Write(out, sheet, f, list) && ok;
    }
    // Wreckage (kind 192, looping in the water layer).
    for (int v = 0; v < 3; ++v) {
        FigureFile f = Effect("debris" + std::to_string(v), 192, 8, 28, 20, 14, 11);
        f.fps = 4;
        f.draw = [v](cairo_t* cr, const Pose& p) { DrawDebris(cr, p, v); };
        ok = Write(out, sheet, f, list) && ok;
    }
    // Sinking ships: the hull (kinds 4..7) and the water (kinds 64..67) for every ship type and
    // the eight headings (sub-keys 1..8, heading 0 north first, clockwise).
    static const char* kNames[4] = {"snigg", "crayer", "cog", "hulk"};
    for (int type = 0; type < 4; ++type)
        for (int d = 1; d <= 8; ++d) {
            const std::string suffix = std::string(kNames[type]) + "_" + std::to_string(d);
            FigureFile hull = Effect("sink_" + suffix, 4 + type, 36, 104, 100, 52, 72);
            hull.parameter = d;
            hull.partWidth = 26;
            hull.inSheet = d == 2 || (type == 2 && d == 5);
            hull.draw = [type, d](cairo_t* cr, const Pose& p) { DrawSinkingHull(cr, p, type, d - 1); };
            ok = Write(out, sheet, hull, list) && ok;
            FigureFile water = Effect("sinkwater_" + suffix, 64 + type, 36, 150, 84, 75, 42);
            water.parameter = d;
            water.inSheet = d == 2;
            const double heading = 2 * kPi * (d - 1) / 8;
            water.draw = [type, heading](cairo_t* cr, const Pose& p) { DrawSinkWater(cr, p, type, heading); };
            ok = Write(out, sheet, water, list) && ok;
        }
    // The figures' family writes "files.lst": it reads these names from here.
    std::ofstream names(out / "iso/lcr/battle.lst", std::ios::binary);
    for (const std::string& n : list)
        names << n << '\n';
    return ok && bool(names);
}

const ArtFamily kBattleArt("battle", MakeBattleEffects);

} // namespace
