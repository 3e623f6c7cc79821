// The front end's two paintings: the main menu's harbour of the towns at evening, its eight
// entries on plaques along the quay (the picture, the highlighted plaques stacked in entry
// order, and the hit map that names the entry under every pixel by its low byte, 0 to 7 or
// 255 for none), and the new-game page, whose left half shows the home town from its harbour.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "DrawKit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 800;
constexpr int kH = 600;

void Box(cairo_t* cr, double x, double y, double w, double h, const Rgb& c, double facing) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    FillLit(cr, c, facing);
    Outline(cr, c);
}

// A gabled town house seen from the water: its front, a stepped or plain gable, windows.
void House(cairo_t* cr, double x, double base, double w, double h, const Rgb& wall, bool stepped,
           const Rgb& haze, double hazeAmount) {
    const Rgb c = Mix(wall, haze, hazeAmount);
    cairo_new_path(cr);
    cairo_move_to(cr, x, base);
    cairo_line_to(cr, x, base - h);
    if (stepped) {
        const int steps = 4;
        for (int s = 0; s < steps; ++s) {
            const double sx = x + w * s / (2.0 * steps), sy = base - h - w * 0.6 * s / steps;
            cairo_line_to(cr, sx, sy - w * 0.6 / steps);
            cairo_line_to(cr, sx + w / (2.0 * steps), sy - w * 0.6 / steps);
        }
        for (int s = steps - 1; s >= 0; --s) {
            const double sx = x + w - w * s / (2.0 * steps), sy = base - h - w * 0.6 * s / steps;
            cairo_line_to(cr, sx - w / (2.0 * steps), sy - w * 0.6 / steps);
            cairo_line_to(cr, sx, sy - w * 0.6 / steps);
        }
    } else {
        cairo_line_to(cr, x + w / 2, base - h - w * 0.55);
    }
    cairo_line_to(cr, x + w, base - h);
    cairo_line_to(cr, x + w, base);
    cairo_close_path(cr);
    FillLit(cr, c, 0.4);
    Outline(cr, c);
    // Windows lit warm in the evening, a few of them.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            const double wx = x + w * (0.22 + 0.38 * col), wy = base - h + 6 + row * (h / 3.2);
            if (wy + 7 > base - 2) continue;
            cairo_rectangle(cr, wx, wy, w * 0.18, 7);
            const bool lit = (int(x) / 7 + row + col) % 3 == 0;
            SetColour(cr, lit ? Rgb{1.0, 0.82, 0.40} : Darker(c, 0.5), lit ? 0.95 : 0.8);
            cairo_fill(cr);
        }
}

// A brick church tower with its green copper spire.
void Tower(cairo_t* cr, double x, double base, double w, double h, double spire, const Rgb& haze, double hz) {
    const Rgb brick = Mix(Palette::Brick, haze, hz), copper = Mix(Palette::Copper, haze, hz);
    Box(cr, x, base - h, w, h, brick, 0.3);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        const double ax = x + w * 0.3, ay = base - h + 14 + i * h / 4;
        cairo_move_to(cr, ax, ay + 16);
        cairo_line_to(cr, ax, ay + 5);
        cairo_arc(cr, ax + w * 0.2, ay + 5, w * 0.2, kPi, 2 * kPi);
        cairo_line_to(cr, ax + w * 0.4, ay + 16);
        cairo_close_path(cr);
        SetColour(cr, Darker(brick, 0.5));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x - 2, base - h);
    cairo_line_to(cr, x + w / 2, base - h - spire);
    cairo_line_to(cr, x + w + 2, base - h);
    cairo_close_path(cr);
    FillLit(cr, copper, 0.5);
    Outline(cr, copper);
    SetColour(cr, Mix(Rgb{0.85, 0.70, 0.25}, haze, hz));
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, x + w / 2, base - h - spire);
    cairo_line_to(cr, x + w / 2, base - h - spire - 10);
    cairo_move_to(cr, x + w / 2 - 4, base - h - spire - 6);
    cairo_line_to(cr, x + w / 2 + 4, base - h - spire - 6);
    cairo_stroke(cr);
}

// The harbour's treadwheel crane on the quay.
void Crane(cairo_t* cr, double x, double base, double s, const Rgb& haze, double hz) {
    const Rgb wood = Mix(Palette::Timber, haze, hz);
    Box(cr, x, base - 70 * s, 40 * s, 70 * s, Mix(Palette::Wood, haze, hz), 0.4);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 6 * s, base - 70 * s);
    cairo_line_to(cr, x + 20 * s, base - 96 * s);
    cairo_line_to(cr, x + 46 * s, base - 70 * s);
    cairo_close_path(cr);
    FillLit(cr, Mix(Palette::RoofTile, haze, hz), 0.5);
    Outline(cr, wood);
    SetColour(cr, wood);
    cairo_set_line_width(cr, 4 * s);
    cairo_move_to(cr, x + 30 * s, base - 84 * s);
    cairo_line_to(cr, x + 86 * s, base - 104 * s);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, x + 86 * s, base - 104 * s);
    cairo_line_to(cr, x + 86 * s, base - 50 * s);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x + 80 * s, base - 50 * s, 12 * s, 10 * s);
    FillLit(cr, Mix(Palette::Sand, haze, hz), 0.5);
    Outline(cr, wood);
}

// A cog at anchor, broadside on: round hull of lapped strakes, castles fore and aft, one mast
// with its square sail in the town's red and white.
void Cog(cairo_t* cr, double x, double water, double s, bool sailSet, const Rgb& haze, double hz) {
    const Rgb hull = Mix(Palette::Wood, haze, hz), dark = Mix(Palette::Timber, haze, hz);
    cairo_save(cr);
    cairo_translate(cr, x, water);
    cairo_scale(cr, s, s);
    // Mast and sail.
    Box(cr, -3, -150, 6, 150, dark, 0.4);
    if (sailSet) {
        cairo_new_path(cr);
        cairo_move_to(cr, -46, -136);
        cairo_curve_to(cr, -40, -100, -40, -70, -46, -50);
        cairo_line_to(cr, 46, -50);
        cairo_curve_to(cr, 52, -70, 52, -100, 46, -136);
        cairo_close_path(cr);
        FillLit(cr, Mix(Palette::Sail, haze, hz), 0.6);
        Outline(cr, dark);
        for (int stripe = 0; stripe < 3; ++stripe) {
            cairo_new_path(cr);
            const double sx = -40 + stripe * 32;
            cairo_rectangle(cr, sx, -132, 14, 80);
            SetColour(cr, Mix(Palette::Town, haze, hz), 0.85);
            cairo_fill(cr);
        }
    } else {
        Box(cr, -40, -140, 80, 8, Mix(Palette::Sail, haze, hz), 0.5);
    }
    SetColour(cr, dark, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 0, -150);
    cairo_line_to(cr, -92, -16);
    cairo_move_to(cr, 0, -150);
    cairo_line_to(cr, 96, -18);
    cairo_stroke(cr);
    // Hull.
    cairo_new_path(cr);
    cairo_move_to(cr, -100, -34);
    cairo_curve_to(cr, -92, 0, -60, 10, 0, 10);
    cairo_curve_to(cr, 60, 10, 96, 0, 106, -38);
    cairo_line_to(cr, -100, -34);
    cairo_close_path(cr);
    FillLit(cr, hull, 0.4);
    Outline(cr, dark);
    SetColour(cr, dark);
    cairo_set_line_width(cr, 1.2);
    for (int k = 1; k < 4; ++k) {
        cairo_move_to(cr, -98 + k * 4, -34 + k * 10);
        cairo_curve_to(cr, -60, -26 + k * 10, 60, -26 + k * 10, 104 - k * 5, -36 + k * 10);
    }
    cairo_stroke(cr);
    // Castles.
    Box(cr, -104, -60, 40, 26, hull, 0.5);
    Box(cr, 72, -58, 36, 22, hull, 0.5);
    for (double cx : {-104.0, 72.0})
        for (int m = 0; m < 4; ++m)
            Box(cr, cx + 2 + m * 10, cx < 0 ? -66 : -64, 5, 6, dark, 0.3);
    // The flag at the masthead.
    cairo_new_path(cr);
    cairo_move_to(cr, 3, -150);
    cairo_line_to(cr, 28, -144);
    cairo_line_to(cr, 3, -138);
    cairo_close_path(cr);
    SetColour(cr, Mix(Palette::Town, haze, hz));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
}

// The town across the water: wall, gables, the crane, two churches and the town hall.
void Skyline(cairo_t* cr, double left, double right, double base, double scale, const Rgb& haze, double hz) {
    const Rgb walls[4] = {Palette::Brick, Palette::Plaster, Mix(Palette::Brick, Palette::RoofTile, 0.5),
                          Palette::Sandstone};
    // Town wall along the quay.
    Box(cr, left, base - 18 * scale, right - left, 18 * scale, Mix(Palette::Brick, haze, hz + 0.1), 0.3);
    double x = left + 4;
    int k = 0;
    while (x < right - 10) {
        const double w = (22 + (k * 7) % 12) * scale, h = (34 + (k * 11) % 26) * scale;
        House(cr, x, base - 16 * scale, w, h, walls[k % 4], k % 3 != 1, haze, hz);
        x += w + 2 * scale;
        ++k;
    }
}

void HarbourWater(cairo_t* cr, double top, double sunX) {
    cairo_pattern_t* sea = cairo_pattern_create_linear(0, top, 0, kH);
    cairo_pattern_add_color_stop_rgb(sea, 0, 0.46, 0.58, 0.60);
    cairo_pattern_add_color_stop_rgb(sea, 0.3, Palette::Shallows.r, Palette::Shallows.g, Palette::Shallows.b);
    cairo_pattern_add_color_stop_rgb(sea, 1, Palette::Sea.r * 0.8, Palette::Sea.g * 0.8,
                                     Palette::Sea.b * 0.8);
    cairo_rectangle(cr, 0, top, kW, kH - top);
    cairo_set_source(cr, sea);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);
    // The evening sun's glitter and the ripples.
    ArtRandom rnd(1350);
    for (int i = 0; i < 420; ++i) {
        const double y = top + 4 + std::pow(rnd.Unit(), 1.6) * (kH - top - 4);
        const double spread = 30 + (y - top) * 0.5;
        const bool glitter = rnd.Unit() < 0.45;
        const double x = glitter ? sunX + (rnd.Unit() - 0.5) * spread * 2 : rnd.Unit() * kW;
        const double len = 6 + (y - top) * 0.06 + rnd.Unit() * 8;
        SetColour(cr, glitter ? Rgb{1.0, 0.88, 0.60} : Rgb{0.80, 0.90, 0.90}, glitter ? 0.55 : 0.25);
        cairo_set_line_width(cr, 1 + (y - top) / 200);
        cairo_move_to(cr, x - len / 2, y);
        cairo_line_to(cr, x + len / 2, y);
        cairo_stroke(cr);
    }
}

void EveningSky(cairo_t* cr, double horizon, double sunX, double sunY) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.30, 0.40, 0.60);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.78, 0.70, 0.66);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.80, 0.55);
    cairo_rectangle(cr, 0, 0, kW, horizon);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    cairo_pattern_t* sun = cairo_pattern_create_radial(sunX, sunY, 8, sunX, sunY, 160);
    cairo_pattern_add_color_stop_rgba(sun, 0, 1.0, 0.95, 0.75, 1.0);
    cairo_pattern_add_color_stop_rgba(sun, 0.12, 1.0, 0.85, 0.50, 0.8);
    cairo_pattern_add_color_stop_rgba(sun, 1, 1.0, 0.70, 0.40, 0.0);
    cairo_rectangle(cr, 0, 0, kW, horizon);
    cairo_set_source(cr, sun);
    cairo_fill(cr);
    cairo_pattern_destroy(sun);
    // A few long clouds lit from below.
    for (int c = 0; c < 4; ++c) {
        cairo_new_path(cr);
        const double cy = 60 + c * 42, cx = 120 + c * 170;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 110 - c * 10, 9);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColour(cr, Rgb{0.98, 0.86, 0.74}, 0.35);
        cairo_fill(cr);
    }
}

// The main menu's painting, without its plaques.
void HarbourPainting(cairo_t* cr) {
    const double horizon = 300, sunX = 610, sunY = 250;
    const Rgb haze{0.86, 0.74, 0.64};
    EveningSky(cr, horizon, sunX, sunY);
    // The town across the harbour, the churches rising over its roofs.
    Tower(cr, 505, horizon - 40, 30, 120, 90, haze, 0.35);
    Tower(cr, 700, horizon - 36, 26, 104, 80, haze, 0.35);
    Tower(cr, 360, horizon - 30, 20, 70, 50, haze, 0.4);
    Skyline(cr, 300, 800, horizon, 1.0, haze, 0.3);
    Crane(cr, 420, horizon, 0.8, haze, 0.25);
    HarbourWater(cr, horizon, sunX);
    // Ships at anchor: a hulk far out, a cog coming in under sail, a cog at the quay.
    Cog(cr, 340, 338, 0.45, false, haze, 0.3);
    Cog(cr, 690, 372, 0.7, true, haze, 0.12);
    Cog(cr, 540, 500, 1.15, false, haze, 0.0);
    // The quay in the foreground, running down to the left, where the menu's plaques stand.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 330);
    cairo_line_to(cr, 250, 330);
    cairo_line_to(cr, 430, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Timber, 2);
    SetColour(cr, Darker(Palette::Wood, 0.35), 0.8);
    cairo_set_line_width(cr, 1);
    for (int p = 1; p < 20; ++p) {
        const double y = 330 + p * p * 0.75;
        if (y >= kH) break;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 250 + (y - 330) * 180 / 270, y);
    }
    cairo_stroke(cr);
    // Posts along its edge, bollards, barrels and bales of goods.
    for (int p = 0; p < 5; ++p) {
        const double t = p / 4.0, px = 250 + t * 180, py = 330 + t * 270;
        Box(cr, px - 5, py - 30 - t * 20, 10 + t * 8, 40 + t * 30, Palette::Timber, 0.3);
    }
    Box(cr, 24, 318, 44, 34, Rgb{0.72, 0.62, 0.44}, 0.5);
    Box(cr, 70, 326, 36, 28, Palette::Wood, 0.4);
    Box(cr, 300, 440, 52, 36, Rgb{0.72, 0.62, 0.44}, 0.5);
    Box(cr, 312, 412, 40, 28, Rgb{0.72, 0.62, 0.44}, 0.5);
    // Evening shade over the quay so that the plaques read on it.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 330, 0, kH);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0.10, 0.06, 0.04, 0.0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.10, 0.06, 0.04, 0.45);
    cairo_move_to(cr, 0, 330);
    cairo_line_to(cr, 250, 330);
    cairo_line_to(cr, 430, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

// The eight entries where the game draws each highlight; each reaches down to the next one's
// top, the last is 38 pixels tall.
struct MenuEntry {
    int x;
    int y;
    const char* caption;
};
constexpr MenuEntry kEntries[8] = {{235, 185, "Tutorial & Missions"},
                                   {208, 211, "Campaign"},
                                   {180, 239, "New Game"},
                                   {148, 268, "Multiplayer"},
                                   {115, 300, "Load Game"},
                                   {80, 334, "Options"},
                                   {41, 372, "Credits"},
                                   {0, 412, "Quit"}};
constexpr int kEntryWidth = 186;

int EntryHeight(int entry) {
    return entry < 7 ? kEntries[entry + 1].y - kEntries[entry].y : 38;
}

void SetArgb(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

// One entry's plaque: a dark wooden board with a light rim, or the lit board when highlighted.
void Plaque(cairo_t* cr, int entry, double x, double y, bool lit) {
    const int h = EntryHeight(entry);
    cairo_rectangle(cr, x + 2, y + 2, kEntryWidth - 4, h - 4);
    SetArgb(cr, lit ? 0xE0F0C878u : 0xC8503418u);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 2.5, y + 2.5, kEntryWidth - 5, h - 5);
    SetArgb(cr, lit ? 0xFFFFF0C0u : 0xFFB08850u);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const double size = h >= 30 ? 16.5 : 14.0;
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e, cap;
    cairo_text_extents(cr, kEntries[entry].caption, &e);
    cairo_text_extents(cr, "H", &cap);
    // Capitals centred on the plaque.
    cairo_move_to(cr, x + (kEntryWidth - e.width) / 2 - e.x_bearing,
                  std::round(y + h / 2.0 + cap.height / 2));
    SetArgb(cr, lit ? 0xFF401000u : 0xFFF0E0C0u);
    cairo_show_text(cr, kEntries[entry].caption);
    cairo_new_path(cr);
}

bool MakeMainMenu(const std::filesystem::path& out, ContactSheet& sheet) {
    Picture painting(kW, kH);
    HarbourPainting(painting.cr());
    Picture picture(kW, kH);
    picture.Paste(painting, 0, 0);
    cairo_t* cr = picture.cr();
    // The game's name in the evening sky.
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 48);
    const char* name = "Korvadine 3";
    cairo_text_extents_t e;
    cairo_text_extents(cr, name, &e);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, 760 - e.width - e.x_bearing + (pass ? 0 : 2), 110 + (pass ? 0 : 2));
        SetArgb(cr, pass ? 0xFFF8E8C0u : 0xA0302010u);
        cairo_show_text(cr, name);
    }
    cairo_new_path(cr);
    for (int entry = 0; entry < 8; ++entry)
        Plaque(cr, entry, kEntries[entry].x, kEntries[entry].y, false);
    if (!picture.WritePng(out / "gfx" / "mainmenu.png")) return false;
    sheet.Add("mainmenu", picture);
    // The highlights, stacked one under the other in entry order, each on its piece of the
    // painting.
    int height = 0;
    for (int entry = 0; entry < 8; ++entry)
        height += EntryHeight(entry);
    Picture lit(kEntryWidth, height);
    for (int entry = 0, y = 0; entry < 8; y += EntryHeight(entry), ++entry) {
        cairo_t* lc = lit.cr();
        cairo_save(lc);
        cairo_rectangle(lc, 0, y, kEntryWidth, EntryHeight(entry));
        cairo_clip(lc);
        cairo_set_source_surface(lc, picture.surface(), -kEntries[entry].x, y - kEntries[entry].y);
        cairo_paint(lc);
        cairo_restore(lc);
        Plaque(lc, entry, 0, y, true);
    }
    if (!lit.WritePng(out / "gfx" / "mainmenu_lit.png")) return false;
    sheet.Add("mainmenu_lit", lit);
    // The hit map: every pixel of an entry's plaque holds its index in all three channels,
    // every other pixel 255.
    Picture hits(kW, kH);
    cairo_t* hc = hits.cr();
    cairo_set_antialias(hc, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(hc, 1, 1, 1);
    cairo_paint(hc);
    for (int entry = 0; entry < 8; ++entry) {
        cairo_rectangle(hc, kEntries[entry].x, kEntries[entry].y, kEntryWidth, EntryHeight(entry));
        cairo_set_source_rgb(hc, entry / 255.0, entry / 255.0, entry / 255.0);
        cairo_fill(hc);
    }
    return hits.WritePng(out / "gfx" / "mainmenu_hits.png");
}

// The front end's parchment page, grain for grain as the other front-end screens have it.
void ParchmentPage(Picture& page) {
    cairo_surface_t* s = page.surface();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t px = 0xFF3A2614u;
            if (x >= 16 && y >= 16 && x < 784 && y < 584) {
                const int grain = ((x * 13 + y * 7) % 17) - 8;
                const uint32_t r = uint32_t(226 + grain / 2), g = uint32_t(206 + grain / 2),
                               b = uint32_t(160 + grain);
                px = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
            *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = px;
        }
    cairo_surface_mark_dirty(s);
    cairo_t* cr = page.cr();
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 16.5, 16.5, 767, 567);
    SetArgb(cr, 0xFF6A4A28u);
    cairo_stroke(cr);
    cairo_rectangle(cr, 20.5, 20.5, 759, 559);
    SetArgb(cr, 0xFF9A7A50u);
    cairo_stroke(cr);
    // The title ("Game settings") stands at the top right, in white: the frame's wood reaches
    // down there to hold it, clear of its lines and above the page's rows.
    cairo_rectangle(cr, 520, 16, 264, 14);
    SetArgb(cr, 0xFF3A2614u);
    cairo_fill(cr);
}

// The home town seen from its harbour in the morning: quay and crane, gabled houses, the town
// hall's stepped gable with its arcade, the church tower over all, cogs at the quay.
void HomeTownPainting(cairo_t* cr, double w, double h) {
    const double horizon = h * 0.56;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.52, 0.68, 0.86);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.88, 0.92, 0.94);
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    const Rgb haze{0.86, 0.90, 0.94};
    // The church behind the houses, and the town hall's stepped gable with its arcade.
    Tower(cr, w * 0.52, horizon - 16, 34, 130, 84, haze, 0.1);
    Skyline(cr, 0, w, horizon, 1.1, haze, 0.05);
    // The town hall on the quay: stepped brick gable over an arcade.
    const double hx = w * 0.18, hw = 84, hb = horizon - 17;
    House(cr, hx, hb, hw, 80, Palette::Brick, true, haze, 0.0);
    for (int a = 0; a < 3; ++a) {
        cairo_new_path(cr);
        const double ax = hx + 8 + a * 25;
        cairo_move_to(cr, ax, hb);
        cairo_line_to(cr, ax, hb - 16);
        cairo_arc(cr, ax + 9, hb - 16, 9, kPi, 2 * kPi);
        cairo_line_to(cr, ax + 18, hb);
        cairo_close_path(cr);
        SetColour(cr, Rgb{0.20, 0.12, 0.08});
        cairo_fill(cr);
    }
    Crane(cr, w * 0.6, horizon, 0.85, haze, 0.0);
    // The harbour water and its quay wall.
    cairo_pattern_t* sea = cairo_pattern_create_linear(0, horizon, 0, h);
    cairo_pattern_add_color_stop_rgb(sea, 0, Palette::Shallows.r, Palette::Shallows.g, Palette::Shallows.b);
    cairo_pattern_add_color_stop_rgb(sea, 1, Palette::Sea.r, Palette::Sea.g, Palette::Sea.b);
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    cairo_set_source(cr, sea);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);
    Box(cr, 0, horizon, w, 10, Palette::Timber, 0.5);
    ArtRandom rnd(1370);
    for (int i = 0; i < 160; ++i) {
        const double y = horizon + 14 + rnd.Unit() * (h - horizon - 14), x = rnd.Unit() * w;
        SetColour(cr, Rgb{0.80, 0.92, 0.92}, 0.3);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 8 + (y - horizon) * 0.05, y);
        cairo_stroke(cr);
    }
    // Reflections of the houses, broken by the ripples.
    for (int i = 0; i < 30; ++i) {
        const double x = rnd.Unit() * w;
        cairo_rectangle(cr, x, horizon + 12 + rnd.Unit() * 30, 10 + rnd.Unit() * 14, 2);
        SetColour(cr, Palette::Brick, 0.25);
        cairo_fill(cr);
    }
    Cog(cr, w * 0.30, horizon + 80, 0.6, false, haze, 0.0);
    Cog(cr, w * 0.78, horizon + 150, 0.8, true, haze, 0.0);
    // The flag of the home town flies from the crane's jib.
    cairo_new_path(cr);
    const double jibX = w * 0.6 + 86 * 0.85, jibY = horizon - 104 * 0.85;
    cairo_move_to(cr, jibX, jibY);
    cairo_line_to(cr, jibX + 18, jibY + 5);
    cairo_line_to(cr, jibX, jibY + 10);
    cairo_close_path(cr);
    SetColour(cr, Palette::Town);
    cairo_fill(cr);
}

// The new-game page: the parchment with the home town painted in its left half, in a carved
// frame, clear of the labels and controls on the right.
constexpr double kTownX = 40, kTownY = 60, kTownW = 270, kTownH = 480;

bool MakeNewGamePage(const std::filesystem::path& out, ContactSheet& sheet) {
    Picture page(kW, kH);
    ParchmentPage(page);
    cairo_t* cr = page.cr();
    SoftShadow(cr, kTownX + kTownW / 2 + 6, kTownY + kTownH + 4, kTownW / 2, 10, 0.3);
    cairo_save(cr);
    cairo_rectangle(cr, kTownX, kTownY, kTownW, kTownH);
    cairo_clip(cr);
    cairo_translate(cr, kTownX, kTownY);
    HomeTownPainting(cr, kTownW, kTownH);
    cairo_restore(cr);
    for (int r = 0; r < 3; ++r) {
        cairo_rectangle(cr, kTownX - 1.5 - r * 2, kTownY - 1.5 - r * 2, kTownW + 3 + r * 4,
                        kTownH + 3 + r * 4);
        SetColour(cr, r == 1 ? Palette::Wood : Palette::Timber);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    if (!page.WritePng(out / "gfx" / "newgame.png")) return false;
    sheet.Add("newgame", page);
    return true;
}

bool MakeFrontEnd(const std::filesystem::path& out, ContactSheet& sheet) {
    return MakeMainMenu(out, sheet) && MakeNewGamePage(out, sheet);
}

} // namespace

const ArtFamily kFrontEndArt("frontend", MakeFrontEnd);
