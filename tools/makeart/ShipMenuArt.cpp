// The ship panel family: the four ship types seen from the side (alone, in a convoy with its
// pennant, and on a strip of sea as the panel's picture), the frame over the picture, the
// pirate flag, the deck plan with its weapon kinds and shot icons, and the panel's small icons
// (status, speed, crew, captain, load, goods, morale, markers). Each ship type has its own
// silhouette: the snaikka low with one mast and oars, the crayer with two masts, the cog tall
// with square castles and one great sail, the hulk longest with a hull curved up at both ends.
#include <algorithm>
#include <cmath>
#include <string>

#include "DrawKit.h"

namespace {

// Paints the panel's pictures with cairo, writes them as PNG files under gfx/shipmenu and adds
// each finished one to the contact sheet. The family object at the end carries MakeShipMenu, which
// runs the five makers in turn and stops at the first that reports failure. Each maker opens its
// own Picture and passes its cairo context to the drawing helpers. That context is the state they
// share: a colour, a line width or an unfinished path left by one helper is still there for the
// next, so the order of drawing calls matters.
constexpr double kPi = 3.14159265358979323846;
constexpr int kIcon = 16;
constexpr int kShipW = 200;
constexpr int kShipH = 110;
constexpr int kBackW = 240;
constexpr int kBackH = 96;

// File name stems, indexed by the same type number as kLooks; the two tables have to keep the same
// order.
const char* const kTypeFiles[4] = {"schnigge", "kraier", "kogge", "holk"};

// Proportions of one ship type. DrawSideShip turns them into pixels: the length first, then the
// freeboard from the length, then the sheer from the freeboard, so a change of scale resizes the
// whole ship.
struct SideLook {
    double scale;  // length against the hulk's
    double height; // freeboard against the length
    int masts;
    bool foreCastle, sternCastle;
    double sheer; // how far bow and stern curve up
    bool oars;
};
// The row number is the ship type, and DrawSideShip also tests it directly: 2 gets the straight
// stem and crenellations, 3 the curved castles, 0 the taller mast. Reordering the rows would give
// those features to the wrong ship.
const SideLook kLooks[4] = {
    {0.62, 0.09, 1, false, false, 0.15, true},
    {0.76, 0.12, 2, false, true, 0.25, false},
    {0.86, 0.17, 1, true, true, 0.35, false},
    {1.00, 0.15, 2, true, true, 0.80, false},
};

// Strokes the whole current path, not just this segment, so a shape still pending gets an outline
// too. The stroke empties the path, but the colour and width stay set for whatever is drawn next.
void Line(cairo_t* cr, double x1, double y1, double x2, double y2, const Rgb& c, double w = 1.0) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    SetColour(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

// One ship from the starboard side, bow to the right, its waterline at `water`, centred on cx.
void DrawSideShip(cairo_t* cr, int type, double cx, double water, double fullLength, bool pennant) {
    // The type indexes the table unchecked and must be 0 to 3.
    const SideLook& s = kLooks[type];
    // fullLength is the length a hulk would have, not this ship's. With 150, the cog gets L = 150
    // * 0.86 = 129, H = 129 * 0.17 = 21.9 and a rise of 21.9 * 0.35 = 7.7 pixels.
    const double L = fullLength * s.scale;
    const double H = L * s.height;
    const double x0 = cx - L / 2, x1 = cx + L / 2;
    const double rise = H * s.sheer;
    // Saves colour, line width and the like for the caller. The current path is not part of
    // cairo's saved state, so every shape below has to finish its own.
    cairo_save(cr);
    // Hull: keel below the water, stem and sternpost raised by the sheer.
    cairo_move_to(cr, x0 + L * 0.06, water + H * 0.45);
    // The outline runs along the keel to the bow, up the stem, back along the deck to the stern
    // and down the sternpost.
    cairo_line_to(cr, x1 - L * 0.12, water + H * 0.45);
    if (type == 2) {
        cairo_line_to(cr, x1 - L * 0.02, water - H - rise); // the cog's straight stem
    } else {
        cairo_curve_to(cr, x1 - L * 0.02, water + H * 0.3, x1, water - H * 0.5, x1 + L * 0.02,
                       water - H - rise);
    }
    // The deck line goes from bow to stern. Both control points lie at 0.95 H, below the two ends,
    // so the deck sags amidships and the ends stand up by the sheer; the stern end gets only 0.9
    // of the rise.
    cairo_curve_to(cr, cx + L * 0.2, water - H * 0.95, cx - L * 0.2, water - H * 0.95, x0 + L * 0.02,
                   water - H - rise * 0.9);
    if (type == 2)
        cairo_line_to(cr, x0 + L * 0.06, water + H * 0.45); // straight sternpost
    else
        cairo_curve_to(cr, x0, water - H * 0.4, x0 + L * 0.02, water + H * 0.3, x0 + L * 0.06,
                       water + H * 0.45);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.2);
    Outline(cr, Palette::Wood, 1.2);
    // Planks.
    for (int k = 1; k <= 3; ++k) {
        // The three seams fall at 0.62 H and 0.29 H above the waterline and 0.04 H below it.
        const double y = water - H * 0.95 + k * H * 0.33;
        Line(cr, x0 + L * 0.06, y, x1 - L * 0.06, y, Darker(Palette::Wood, 0.25), 0.8);
    }
    if (s.oars)
        for (int k = 0; k < 6; ++k) {
            // Six oars enter the hull from 0.20 L to 0.75 L counted from the stern; their blades
            // trail 0.05 L aft and reach below the waterline.
            const double ox = x0 + L * (0.2 + k * 0.11);
            Line(cr, ox, water - H * 0.4, ox - L * 0.05, water + H * 0.7, Palette::Timber, 1.2);
        }
    const Rgb castle = Darker(Palette::Wood, 0.1);
    if (s.sternCastle) {
        const double w = L * (type == 3 ? 0.2 : 0.16);
        // The top is measured from the raised stern end of the deck, with the same 0.9 of the rise
        // as the hull curve, so the castle stays 0.55 H above it whatever the sheer. Its foot at
        // 0.85 H lies inside the hull and leaves no gap.
        const double top = water - H - rise * 0.9 - H * 0.55;
        if (type == 3) {
            cairo_move_to(cr, x0 + L * 0.03, water - H * 0.85);
            cairo_curve_to(cr, x0 + L * 0.01, top, x0 + w * 0.3, top, x0 + w, top + 2);
            cairo_line_to(cr, x0 + w, water - H * 0.85);
            cairo_close_path(cr);
        } else {
            cairo_rectangle(cr, x0 + L * 0.03, top, w, water - H * 0.85 - top);
        }
        FillLit(cr, castle, 0.4);
        Outline(cr, castle);
        if (type == 2) // crenellations
            for (double bx = x0 + L * 0.03; bx < x0 + L * 0.03 + w - 3; bx += 6) {
                cairo_rectangle(cr, bx, top - 3, 3, 3);
                FillLit(cr, castle, 0.4);
                Outline(cr, castle, 0.6);
            }
    }
    if (s.foreCastle) {
        const double w = L * (type == 3 ? 0.16 : 0.13);
        // Uses the full rise, because the hull's bow end is raised by all of it, and stands a
        // little lower above the deck than the stern castle.
        const double top = water - H - rise - H * 0.45;
        if (type == 3) {
            cairo_move_to(cr, x1 - w, water - H * 0.85);
            cairo_line_to(cr, x1 - w, top + 2);
            cairo_curve_to(cr, x1 - w * 0.3, top, x1, top + 2, x1 + L * 0.01, water - H * 0.85);
            cairo_close_path(cr);
        } else {
            cairo_rectangle(cr, x1 - w - L * 0.01, top, w, water - H * 0.85 - top);
        }
        FillLit(cr, castle, 0.4);
        Outline(cr, castle);
        if (type == 2)
            for (double bx = x1 - w - L * 0.01; bx < x1 - L * 0.01 - 3; bx += 6) {
                cairo_rectangle(cr, bx, top - 3, 3, 3);
                FillLit(cr, castle, 0.4);
                Outline(cr, castle, 0.6);
            }
    }
    // Masts and square sails; the crayer's and hulk's second mast is shorter.
    const double deck = water - H * 0.9;
    for (int m = 0; m < s.masts; ++m) {
        const bool main = m == 0;
        // A single mast stands almost amidships. With two, the main mast moves forward by 0.08 L
        // and the second stands 0.24 L aft, which leaves room for both sails.
        const double mx = s.masts == 1 ? cx + L * 0.02 : (main ? cx + L * 0.08 : cx - L * 0.24);
        // The masthead sets how large a ship fits its picture. For the hulk of 150 pixels with its
        // waterline at 85.8, the foot is at 65.55 and the mast 63 high, so the tip ends 2.55
        // pixels below the top edge.
        const double mh = L * (main ? 0.42 : 0.3) * (type == 0 ? 1.2 : 1.0);
        Line(cr, mx, deck, mx, deck - mh, Palette::Timber, type >= 2 ? 2.6 : 2.0);
        const double sw = L * (main ? (type == 2 ? 0.46 : 0.36) : 0.24);
        const double sTop = deck - mh * 0.92, sBottom = deck - mh * (type == 0 ? 0.2 : 0.28);
        cairo_move_to(cr, mx - sw / 2, sTop);
        cairo_line_to(cr, mx + sw / 2, sTop);
        // Both side edges bulge towards the bow, the right one outwards and the left one inwards,
        // so the sail looks filled from astern.
        cairo_curve_to(cr, mx + sw / 2 + sw * 0.12, (sTop + sBottom) / 2, mx + sw / 2 + sw * 0.1, sBottom,
                       mx + sw / 2, sBottom);
        cairo_line_to(cr, mx - sw / 2, sBottom);
        cairo_curve_to(cr, mx - sw / 2 + sw * 0.1, (sTop + sBottom) / 2, mx - sw / 2 + sw * 0.05, sTop,
                       mx - sw / 2, sTop);
        cairo_close_path(cr);
        FillLit(cr, Palette::Sail, 0.5);
        Outline(cr, Palette::Sail, 1.0);
        Line(cr, mx - sw / 2 - 2, sTop, mx + sw / 2 + 2, sTop, Palette::Timber, 1.6); // yard
        // A red cross on the cog's and the hulk's main sail: a Hanseatic trader.
        if (main && type >= 2) {
            Line(cr, mx, sTop + 4, mx, sBottom - 4, Palette::Town, 3.0);
            Line(cr, mx - sw * 0.3, (sTop + sBottom) / 2, mx + sw * 0.3, (sTop + sBottom) / 2, Palette::Town,
                 3.0);
        }
        if (main && pennant) {
            // The convoy's long blue pennant streams from the masthead.
            const double py = deck - mh;
            // The pennant's offsets are plain pixels, so it is 40 long on each ship type and does
            // not shrink with the hull. It runs aft from the masthead.
            cairo_move_to(cr, mx, py);
            cairo_curve_to(cr, mx - 12, py + 2, mx - 24, py - 4, mx - 40, py + 3);
            cairo_line_to(cr, mx, py + 7);
            cairo_close_path(cr);
            FillLit(cr, Palette::Player[1], 0.5);
            Outline(cr, Palette::Player[1], 0.8);
        }
    }
    // The bowsprit of the larger ships.
    if (type >= 1)
        Line(cr, x1, water - H - rise * 0.8, x1 + L * 0.1, water - H - rise - L * 0.06, Palette::Timber, 1.6);
    cairo_restore(cr);
}

// Fills the whole w by h area, so it has to come before the ship. The hull's part below the
// waterline is then painted over the sea and stays visible.
void DrawSea(cairo_t* cr, double w, double h, double water) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, water);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.62, 0.76, 0.86);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.88, 0.90, 0.86);
    cairo_rectangle(cr, 0, 0, w, water);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    // The context holds its own reference to the pattern once it is the source; this gives back
    // the one from creating it, which would otherwise leak.
    cairo_pattern_destroy(sky);
    cairo_rectangle(cr, 0, water, w, h - water);
    FillLit(cr, Palette::Sea, 0.2);
    // FillLit leaves the sea rectangle in the path, and without this the wave stroke below would
    // outline it.
    cairo_new_path(cr);
    for (double y = water + 4; y < h; y += 6)
        for (double x = std::fmod(y * 7, 23); x < w; x += 23) {
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 3, y - 2, x + 6, y - 2, x + 9, y);
        }
    SetColour(cr, Palette::Shallows, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// ---- Icons: one idea each, on a 16 pixel cell ----

using IconDraw = void (*)(cairo_t* cr);

void Ball(cairo_t* cr, double r) {
    cairo_arc(cr, 8, 8, r, 0, 2 * kPi);
    FillLit(cr, {0.22, 0.22, 0.24}, 0.6);
    Outline(cr, {0.22, 0.22, 0.24});
}
void IconSpeed(cairo_t* cr) {
    for (int k = 0; k < 3; ++k)
        Line(cr, 2 + k * 2, 4 + k * 4, 11 + k * 2, 4 + k * 4, Palette::Ink, 1.6);
    cairo_move_to(cr, 11, 2);
    cairo_line_to(cr, 15, 8);
    cairo_line_to(cr, 11, 14);
    SetColour(cr, Palette::Ink);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}
void IconBig(cairo_t* cr) {
    Ball(cr, 5.5);
}
void IconSmall(cairo_t* cr) {
    Ball(cr, 3.5);
}
void IconCrew(cairo_t* cr) {
    cairo_arc(cr, 8, 5, 3, 0, 2 * kPi);
    FillLit(cr, {0.93, 0.76, 0.60}, 0.4);
    Outline(cr, {0.6, 0.45, 0.35});
    cairo_move_to(cr, 2, 15);
    cairo_curve_to(cr, 2, 9, 14, 9, 14, 15);
    cairo_close_path(cr);
    FillLit(cr, {0.20, 0.30, 0.55}, 0.3);
    Outline(cr, {0.20, 0.30, 0.55});
    Line(cr, 4, 11, 12, 11, Palette::Snow, 1.0);
}
void IconSunk(cairo_t* cr) {
    cairo_move_to(cr, 3, 4);
    cairo_line_to(cr, 13, 10);
    cairo_line_to(cr, 10, 13);
    cairo_line_to(cr, 2, 7);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.2);
    Outline(cr, Palette::Wood);
    // Drawn after the hull and slightly transparent, so the lower part of the wreck shows dimly
    // through the water.
    cairo_rectangle(cr, 0, 11, 16, 5);
    SetColour(cr, Palette::Sea, 0.85);
    cairo_fill(cr);
}
void IconSailing(cairo_t* cr) {
    Line(cr, 8, 1, 8, 13, Palette::Timber, 1.4);
    cairo_move_to(cr, 3, 2);
    cairo_line_to(cr, 13, 2);
    cairo_curve_to(cr, 15, 6, 14, 9, 13, 10);
    cairo_line_to(cr, 3, 10);
    cairo_curve_to(cr, 4, 7, 4, 5, 3, 2);
    FillLit(cr, Palette::Sail, 0.5);
    Outline(cr, Palette::Ink, 0.8);
    cairo_move_to(cr, 2, 12);
    cairo_line_to(cr, 14, 12);
    cairo_line_to(cr, 12, 15);
    cairo_line_to(cr, 4, 15);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.2);
    Outline(cr, Palette::Wood);
}
void IconAnchor(cairo_t* cr) {
    SetColour(cr, Palette::Ink);
    cairo_set_line_width(cr, 1.8);
    cairo_arc(cr, 8, 3, 1.8, 0, 2 * kPi);
    cairo_stroke(cr);
    Line(cr, 8, 5, 8, 14, Palette::Ink, 1.8);
    Line(cr, 5, 7, 11, 7, Palette::Ink, 1.6);
    // Angles grow clockwise on screen because y points down, so the arc from 27 to 153 degrees
    // passes through the bottom and forms the arms. Its stroke uses the ink and the width of 1.6
    // left by the last Line.
    cairo_arc(cr, 8, 9, 5.5, 0.15 * kPi, 0.85 * kPi);
    cairo_stroke(cr);
}
void IconRepair(cairo_t* cr) {
    Line(cr, 3, 14, 10, 7, Palette::Wood, 2.4);
    cairo_rectangle(cr, 8, 2, 7, 4);
    FillLit(cr, {0.5, 0.5, 0.55}, 0.4);
    Outline(cr, {0.3, 0.3, 0.35});
}
void IconWeapons(cairo_t* cr) {
    cairo_move_to(cr, 2, 6);
    cairo_line_to(cr, 14, 4);
    cairo_line_to(cr, 14, 9);
    cairo_line_to(cr, 2, 9);
    cairo_close_path(cr);
    FillLit(cr, {0.25, 0.25, 0.28}, 0.6);
    Outline(cr, {0.25, 0.25, 0.28});
    cairo_arc(cr, 6, 12, 3, 0, 2 * kPi);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
}
// Fits the barrel to the box at x, y. The control points lie 0.05 w outside it, yet the curve only
// just touches the box sides: halfway down, 0.25 * 0.85 + 0.75 * 1.05 = 1.0 of the width.
void Barrel(cairo_t* cr, double x, double y, double w, double h) {
    cairo_move_to(cr, x + w * 0.15, y);
    cairo_line_to(cr, x + w * 0.85, y);
    cairo_curve_to(cr, x + w * 1.05, y + h * 0.3, x + w * 1.05, y + h * 0.7, x + w * 0.85, y + h);
    cairo_line_to(cr, x + w * 0.15, y + h);
    cairo_curve_to(cr, x - w * 0.05, y + h * 0.7, x - w * 0.05, y + h * 0.3, x + w * 0.15, y);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
    Line(cr, x + 1, y + h * 0.3, x + w - 1, y + h * 0.3, Palette::Ink, 0.9);
    Line(cr, x + 1, y + h * 0.7, x + w - 1, y + h * 0.7, Palette::Ink, 0.9);
}
void IconLoad(cairo_t* cr) {
    Barrel(cr, 2, 1, 12, 14);
}
void IconBarrel(cairo_t* cr) {
    Barrel(cr, 4, 3, 8, 11);
}
void IconLoads(cairo_t* cr) {
    cairo_rectangle(cr, 1, 5, 14, 10);
    FillLit(cr, Palette::Sandstone, 0.3);
    Outline(cr, Palette::Wood);
    Line(cr, 1, 5, 15, 15, Palette::Wood, 1.0);
    Line(cr, 15, 5, 1, 15, Palette::Wood, 1.0);
}
void Coin(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    FillLit(cr, {0.90, 0.72, 0.20}, 0.6);
    Outline(cr, {0.70, 0.52, 0.10});
}
void IconValue(cairo_t* cr) {
    Coin(cr, 8, 8, 6);
}
void IconCaptain(cairo_t* cr) {
    cairo_move_to(cr, 1, 11);
    cairo_curve_to(cr, 4, 2, 12, 2, 15, 11);
    cairo_close_path(cr);
    FillLit(cr, {0.12, 0.12, 0.16}, 0.4);
    Outline(cr, {0.12, 0.12, 0.16});
    Line(cr, 1, 11, 15, 11, {0.85, 0.70, 0.20}, 1.6);
}
// The mood must be 0 to 4, as it indexes the colours, from red for the worst to green for the
// best.
void Face(cairo_t* cr, int mood) {
    const Rgb colours[5] = {
        {0.80, 0.20, 0.15}, {0.90, 0.50, 0.15}, {0.90, 0.80, 0.25}, {0.55, 0.75, 0.25}, {0.20, 0.65, 0.25}};
    cairo_arc(cr, 8, 8, 6.5, 0, 2 * kPi);
    FillLit(cr, colours[mood], 0.5);
    Outline(cr, colours[mood]);
    // No new sub-path is begun between the eyes, so cairo joins them with a line. It runs along
    // the same height there and back and encloses no area, so the fill shows two separate dots.
    cairo_arc(cr, 5.5, 6.5, 1, 0, 2 * kPi);
    cairo_arc(cr, 10.5, 6.5, 1, 0, 2 * kPi);
    SetColour(cr, Palette::Ink);
    cairo_fill(cr);
    // Moves the middle of the mouth against its corners. Mood 0 gives -3: corners at 11.4 and
    // control points at 7.5, a frown. Mood 4 gives +3: 9.6 and 13.5, a smile. Mood 2 gives a
    // straight line.
    const double bend = (mood - 2) * 1.5;
    cairo_move_to(cr, 4.5, 10.5 - bend * 0.3);
    cairo_curve_to(cr, 6.5, 10.5 + bend, 9.5, 10.5 + bend, 11.5, 10.5 - bend * 0.3);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}
// The icon table holds plain functions that take only the context, so each mood needs a wrapper of
// its own to fix the argument.
void IconMood0(cairo_t* cr) {
    Face(cr, 0);
}
void IconMood1(cairo_t* cr) {
    Face(cr, 1);
}
void IconMood2(cairo_t* cr) {
    Face(cr, 2);
}
void IconMood3(cairo_t* cr) {
    Face(cr, 3);
}
void IconMood4(cairo_t* cr) {
    Face(cr, 4);
}
void IconPay(cairo_t* cr) {
    Coin(cr, 6, 10, 4.5);
    Coin(cr, 10, 7, 4.5);
}
void IconCompass(cairo_t* cr) {
    cairo_arc(cr, 8, 8, 6.5, 0, 2 * kPi);
    FillLit(cr, Palette::Parchment, 0.4);
    Outline(cr, Palette::Ink);
    cairo_move_to(cr, 8, 2);
    cairo_line_to(cr, 10, 8);
    cairo_line_to(cr, 8, 14);
    cairo_line_to(cr, 6, 8);
    cairo_close_path(cr);
    FillLit(cr, Palette::Town, 0.4);
    Outline(cr, Palette::Town, 0.6);
}
void IconSword(cairo_t* cr) {
    Line(cr, 3, 13, 13, 3, {0.7, 0.72, 0.76}, 2.0);
    Line(cr, 3, 9, 7, 13, Palette::Wood, 2.0);
}
void IconScales(cairo_t* cr) {
    Line(cr, 8, 2, 8, 14, Palette::Ink, 1.4);
    Line(cr, 2, 5, 14, 5, Palette::Ink, 1.4);
    Line(cr, 5, 14, 11, 14, Palette::Ink, 1.4);
    for (double x : {2.0, 14.0}) {
        // Half a circle from 0 to 180 degrees is the lower half on screen, which makes a bowl; the
        // fill closes it along the top.
        cairo_arc(cr, x, 9, 2.5, 0, kPi);
        FillLit(cr, {0.90, 0.72, 0.20}, 0.4);
        Outline(cr, {0.70, 0.52, 0.10});
    }
}
void IconCutlass(cairo_t* cr) {
    cairo_move_to(cr, 4, 12);
    cairo_curve_to(cr, 8, 10, 12, 6, 14, 1);
    cairo_curve_to(cr, 13, 7, 9, 12, 5, 14);
    cairo_close_path(cr);
    FillLit(cr, {0.72, 0.74, 0.78}, 0.6);
    Outline(cr, {0.4, 0.4, 0.45});
    Line(cr, 2, 11, 6, 15, Palette::Wood, 2.0);
}
void IconStore(cairo_t* cr) {
    cairo_rectangle(cr, 1, 3, 14, 12);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
    for (double y : {7.0, 11.0})
        Line(cr, 1, y, 15, y, Darker(Palette::Wood), 1.0);
}
void IconAutoTrade(cairo_t* cr) {
    SetColour(cr, {0.15, 0.50, 0.20});
    cairo_set_line_width(cr, 2.0);
    // The ring runs from 36 to 306 degrees and stays open at the upper right, where the arrowhead
    // then covers its end.
    cairo_arc(cr, 8, 8, 5.5, 0.2 * kPi, 1.7 * kPi);
    cairo_stroke(cr);
    cairo_move_to(cr, 13, 1);
    cairo_line_to(cr, 14, 7);
    cairo_line_to(cr, 9, 5);
    cairo_close_path(cr);
    cairo_fill(cr);
}
// Markers are white so the menu can tint them with the convoy's colour.
void Flag(cairo_t* cr, bool star) {
    Line(cr, 3, 1, 3, 15, Palette::Ink, 1.4);
    cairo_move_to(cr, 4, 2);
    cairo_line_to(cr, 14, 5);
    cairo_line_to(cr, 4, 9);
    cairo_close_path(cr);
    SetColour(cr, {1, 1, 1});
    cairo_fill_preserve(cr);
    SetColour(cr, {0.3, 0.3, 0.3});
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // The extra mark that tells the two markers apart is a white bar under the cloth. Its outline
    // reuses the line width set for the cloth.
    if (star) {
        cairo_rectangle(cr, 4, 10, 10, 5);
        SetColour(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        SetColour(cr, {0.3, 0.3, 0.3});
        cairo_stroke(cr);
    }
}
void IconLeader(cairo_t* cr) {
    Flag(cr, true);
}
void IconMember(cairo_t* cr) {
    Flag(cr, false);
}
// Also used on the pirate flag and in the list of leader needs, so a change here alters three
// pictures.
void IconSkull(cairo_t* cr) {
    cairo_arc(cr, 8, 7, 5.5, 0, 2 * kPi);
    FillLit(cr, Palette::Snow, 0.4);
    Outline(cr, Palette::Ink);
    cairo_arc(cr, 6, 7, 1.4, 0, 2 * kPi);
    cairo_arc(cr, 10, 7, 1.4, 0, 2 * kPi);
    SetColour(cr, Palette::Ink);
    cairo_fill(cr);
    Line(cr, 3, 14, 13, 12, Palette::Ink, 1.4);
    Line(cr, 3, 12, 13, 14, Palette::Ink, 1.4);
}
void IconLaidUp(cairo_t* cr) {
    SetColour(cr, {0.35, 0.35, 0.38});
    cairo_set_line_width(cr, 1.8);
    for (int k = 0; k < 3; ++k) {
        cairo_save(cr);
        cairo_translate(cr, 4 + k * 4, 4 + k * 4);
        cairo_scale(cr, 1.0, 0.6);
        cairo_arc(cr, 0, 0, 3, 0, 2 * kPi);
        // Restoring before the stroke matters: the flattened ellipse is already in the path and
        // stays there, while the pen gets back its round shape. Stroked inside the scale, the link
        // would have thinner lines at top and bottom.
        cairo_restore(cr);
        cairo_stroke(cr);
    }
}
void IconAuction(cairo_t* cr) {
    Line(cr, 3, 14, 9, 8, Palette::Wood, 2.2);
    cairo_save(cr);
    cairo_translate(cr, 10.5, 5.5);
    cairo_rotate(cr, kPi / 4);
    cairo_rectangle(cr, -5, -2.5, 10, 5);
    // Only the rotation is undone; the turned rectangle stays in the path, so fill and outline
    // work in the cell's upright coordinates.
    cairo_restore(cr);
    FillLit(cr, Palette::Wood, 0.4);
    Outline(cr, Palette::Wood);
}
void IconOffered(cairo_t* cr) {
    cairo_move_to(cr, 1, 12);
    cairo_curve_to(cr, 5, 9, 11, 9, 15, 12);
    cairo_line_to(cr, 15, 15);
    cairo_line_to(cr, 1, 15);
    cairo_close_path(cr);
    FillLit(cr, {0.93, 0.76, 0.60}, 0.3);
    Outline(cr, {0.6, 0.45, 0.35});
    Coin(cr, 8, 6, 4);
}
void IconBuild(cairo_t* cr) {
    Line(cr, 1, 14, 15, 10, Palette::Wood, 1.6);
    // The four ribs stand 3 pixels apart, and each foot is one pixel higher than the last to
    // follow the slope of the keel.
    for (int k = 0; k < 4; ++k)
        Line(cr, 4 + k * 3, 13 - k, 4 + k * 3, 5 - k * 0.5, Palette::Timber, 1.4);
}
void IconUpgrade(cairo_t* cr) {
    cairo_move_to(cr, 8, 1);
    cairo_line_to(cr, 14, 8);
    cairo_line_to(cr, 10, 8);
    cairo_line_to(cr, 10, 15);
    cairo_line_to(cr, 6, 15);
    cairo_line_to(cr, 6, 8);
    cairo_line_to(cr, 2, 8);
    cairo_close_path(cr);
    FillLit(cr, {0.2, 0.6, 0.25}, 0.4);
    Outline(cr, {0.1, 0.4, 0.15});
}
// The corners are taken crosswise, so the two long sides cross in the middle and a single path
// gives both triangles.
void IconHourglass(cairo_t* cr) {
    cairo_move_to(cr, 3, 1);
    cairo_line_to(cr, 13, 1);
    cairo_line_to(cr, 3, 15);
    cairo_line_to(cr, 13, 15);
    cairo_close_path(cr);
    FillLit(cr, Palette::Sand, 0.4);
    Outline(cr, Palette::Wood);
}

// In the order of the icon atlas, 16 to a row.
const IconDraw kIcons[] = {
    IconSpeed,  IconBig,     IconSmall,   IconCrew,    IconSunk,      IconSailing, IconAnchor,
    IconRepair, IconWeapons, IconLoad,    IconBarrel,  IconLoads,     IconValue,   IconCaptain,
    IconMood0,  IconMood1,   IconMood2,   IconMood3,   IconMood4,     IconPay,     IconCompass,
    IconSword,  IconScales,  IconCutlass, IconStore,   IconAutoTrade, IconLeader,  IconMember,
    IconSkull,  IconLaidUp,  IconAuction, IconOffered, IconBuild,     IconUpgrade, IconHourglass,
};
// Follows the table, so a new icon needs no count changed here. The 35 entries use three rows of
// 16 with 13 cells to spare; a 49th icon would land on the load bar.
constexpr int kIconCount = sizeof kIcons / sizeof kIcons[0];

bool MakeIcons(const std::filesystem::path& dir, ContactSheet& sheet) {
    // 256 x 64 pixels: three rows of icons, then 16 pixels for the load bar.
    Picture atlas(16 * kIcon, 3 * kIcon + 16);
    for (int i = 0; i < kIconCount; ++i) {
        cairo_t* cr = atlas.cr();
        cairo_save(cr);
        // Moves the cell's corner to the origin, so icons draw in 0 to 16: icon 20 goes to column
        // 4 of row 1, at (64, 16). Nothing clips the cell, so strokes that leave it would fall on
        // the neighbour.
        cairo_translate(cr, (i % 16) * kIcon, (i / 16) * kIcon);
        kIcons[i](cr);
        cairo_restore(cr);
    }
    // The load bar's empty frame: 120 x 12 at the bottom row.
    cairo_t* cr = atlas.cr();
    // The half pixels centre the one-pixel outline on whole pixels. With the stroke, the frame
    // covers exactly 120 x 12 from (0, 50).
    cairo_rectangle(cr, 0.5, 3 * kIcon + 2.5, 119, 11);
    SetColour(cr, Palette::Parchment);
    cairo_fill_preserve(cr);
    SetColour(cr, Palette::Ink);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    sheet.Add("icons", atlas);
    return atlas.WritePng(dir / "icons.png");
}

// Weapon kinds 0..5 from above: growing barrels, the catapults with their arm.
void WeaponIcon(cairo_t* cr, int kind, double x, double y, bool flip) {
    cairo_save(cr);
    // Puts the origin in the centre of a 14 pixel cell, so the flip below mirrors the weapon
    // within its own cell.
    cairo_translate(cr, x + 7, y + 7);
    // Unflipped weapons point up; mirrored ones point down, for the opposite side of the deck.
    if (flip) cairo_scale(cr, 1, -1);
    if (kind <= 1) { // catapult and great catapult: a frame and an arm
        cairo_rectangle(cr, -4, -2, 8, 7);
        FillLit(cr, Palette::Wood, 0.3);
        Outline(cr, Palette::Wood);
        Line(cr, 0, 4, kind == 0 ? 0 : 3, -6, Palette::Timber, 1.6);
    } else { // bombards and cannons: barrels growing with the kind
        // Kinds 2 to 5 get lengths of 6, 7.6, 9.2 and 10.8 and widths of 2.5, 3.1, 3.7 and 4.3.
        // Kinds 4 and 5 also change from brown to dark grey.
        const double len = 6 + (kind - 2) * 1.6;
        const double w = 2.5 + (kind - 2) * 0.6;
        cairo_rectangle(cr, -w / 2, -len / 2 - 1, w, len);
        FillLit(cr, kind >= 4 ? Rgb{0.25, 0.25, 0.28} : Rgb{0.55, 0.38, 0.18}, 0.5);
        Outline(cr, {0.15, 0.15, 0.15});
        cairo_rectangle(cr, -3.5, len / 2 - 2, 7, 4);
        FillLit(cr, Palette::Wood, 0.3);
        Outline(cr, Palette::Wood);
    }
    cairo_restore(cr);
}

bool MakeDeck(const std::filesystem::path& dir, ContactSheet& sheet) {
    // The hull takes the upper part down to y = 56; the shot and weapon icons lie in the strip
    // from y = 64.
    Picture deck(240, 88);
    cairo_t* cr = deck.cr();
    // The deck plan from above, bow to the right.
    cairo_move_to(cr, 6, 10);
    cairo_line_to(cr, 190, 8);
    cairo_curve_to(cr, 225, 12, 236, 26, 238, 32);
    cairo_curve_to(cr, 236, 38, 225, 52, 190, 56);
    cairo_line_to(cr, 6, 54);
    cairo_curve_to(cr, 2, 44, 2, 20, 6, 10);
    cairo_close_path(cr);
    FillLit(cr, Mix(Palette::Wood, Palette::Sand, 0.45), 0.4);
    Outline(cr, Palette::Wood, 1.4);
    for (double y = 16; y < 52; y += 6)
        Line(cr, 10, y, 200, y, Darker(Palette::Wood, 0.15), 0.6);
    // Shot kinds: round shot, chain, grape, fire.
    // FillLit keeps its path: each shape starts afresh, or the next cell's fill paints over it.
    for (int k = 0; k < 4; ++k) {
        const double cx = k * 24 + 12, cy = 64 + 12;
        cairo_new_path(cr);
        cairo_rectangle(cr, k * 24 + 1, 65, 22, 22);
        SetColour(cr, Palette::Parchment);
        cairo_fill(cr);
        if (k == 0) {
            cairo_arc(cr, cx, cy, 6, 0, 2 * kPi);
            FillLit(cr, {0.2, 0.2, 0.22}, 0.6);
        } else if (k == 1) {
            cairo_arc(cr, cx - 5, cy, 4, 0, 2 * kPi);
            cairo_arc(cr, cx + 5, cy, 4, 0, 2 * kPi);
            FillLit(cr, {0.2, 0.2, 0.22}, 0.6);
            // Both balls are still in the path after FillLit, so this stroke draws their rims
            // together with the link between them.
            Line(cr, cx - 5, cy, cx + 5, cy, {0.2, 0.2, 0.22}, 1.4);
        } else if (k == 2) {
            for (int g = 0; g < 5; ++g) {
                // Five balls in rows of three: g = 0 to 2 go into the upper row, 3 and 4 into the
                // lower one, 6 pixels further down.
                cairo_arc(cr, cx - 5 + (g % 3) * 5, cy - 3 + (g / 3) * 6, 2.2, 0, 2 * kPi);
                FillLit(cr, {0.2, 0.2, 0.22}, 0.6);
                cairo_new_path(cr);
            }
        } else {
            cairo_arc(cr, cx, cy + 2, 5, 0, 2 * kPi);
            FillLit(cr, {0.2, 0.2, 0.22}, 0.6);
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy - 9);
            cairo_curve_to(cr, cx + 5, cy - 4, cx + 2, cy - 2, cx, cy - 2);
            cairo_curve_to(cr, cx - 2, cy - 2, cx - 5, cy - 4, cx, cy - 9);
            FillLit(cr, {0.95, 0.45, 0.10}, 0.6);
        }
    }
    cairo_new_path(cr);
    // The fifth cell of the shot row, at 4 * 24 + 1 = 97, with the same 22 pixel size as the
    // others, so it fits over any of them.
    cairo_rectangle(cr, 97, 65, 22, 22); // the highlight cell
    SetColour(cr, {1.0, 0.9, 0.4}, 0.55);
    cairo_fill(cr);
    for (int k = 0; k < 6; ++k) {
        WeaponIcon(cr, k, 120 + k * 14, 64, false);
        WeaponIcon(cr, k, 120 + k * 14, 78, true);
    }
    // An empty slot: a small ring.
    cairo_arc(cr, 211, 71, 3, 0, 2 * kPi);
    SetColour(cr, Palette::Ink, 0.5);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    sheet.Add("deck", deck);
    return deck.WritePng(dir / "deck.png");
}

// Writes three files for each type, alone, in a convoy and as the backdrop, then the frame and the
// flag. A failed write returns at once, so the pictures after it are not made.
bool MakeShipPictures(const std::filesystem::path& dir, ContactSheet& sheet) {
    for (int t = 0; t < 4; ++t) {
        for (int convoy = 0; convoy < 2; ++convoy) {
            Picture p(kShipW, kShipH);
            DrawSideShip(p.cr(), t, kShipW / 2.0, kShipH * 0.78, kShipW * 0.75, convoy != 0);
            const std::string name = std::string(kTypeFiles[t]) + (convoy ? "_convoy" : "");
            sheet.Add(name, p);
            if (!p.WritePng(dir / (name + ".png"))) return false;
        }
        Picture back(kBackW, kBackH);
        DrawSea(back.cr(), kBackW, kBackH, kBackH * 0.74);
        // The ship's waterline at 0.8 of the height lies below the horizon at 0.74, about 6
        // pixels, so the ship floats on the sea and not on its far edge.
        DrawSideShip(back.cr(), t, kBackW / 2.0, kBackH * 0.8, kBackW * 0.56, false);
        sheet.Add(std::string(kTypeFiles[t]) + "_back", back);
        if (!back.WritePng(dir / (std::string(kTypeFiles[t]) + "_back.png"))) return false;
    }
    // The frame over the picture: a dark wooden rim with the inside left clear.
    Picture mask(kBackW, kBackH);
    cairo_t* cr = mask.cr();
    // Both rectangles run in the same direction, so cairo's default winding rule would fill the
    // inner one as well. Even-odd counts it as a hole and leaves a rim 4 pixels wide.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, kBackW, kBackH);
    cairo_rectangle(cr, 4, 4, kBackW - 8, kBackH - 8);
    FillLit(cr, Darker(Palette::Wood, 0.1), 0.5);
    // Drops the two rectangles that FillLit keeps, or the ink stroke would trace them too.
    cairo_new_path(cr);
    cairo_rectangle(cr, 3.5, 3.5, kBackW - 7, kBackH - 7);
    SetColour(cr, Palette::Ink, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    sheet.Add("frame", mask);
    if (!mask.WritePng(dir / "mask.png")) return false;
    Picture flag(40, 28);
    cr = flag.cr();
    cairo_rectangle(cr, 1, 1, 38, 26);
    FillLit(cr, Palette::Pirate, 0.3);
    Outline(cr, Palette::Pirate);
    cairo_save(cr);
    // Centres the 16 pixel skull on the 40 x 28 flag: (40 - 16) / 2 = 12 and (28 - 16) / 2 = 6.
    cairo_translate(cr, 12, 6);
    IconSkull(cr);
    cairo_restore(cr);
    sheet.Add("pirate flag", flag);
    return flag.WritePng(dir / "pirate_flag.png");
}

// What a ship needs to lead a convoy, one row each with the panel's icon: twenty sailors, a
// captain, a fighting strength of 67, half its condition and no pirate flag. The refusal of the
// create-convoy window shows it under its text.
bool MakeLeaderNeeds(const std::filesystem::path& dir, ContactSheet& sheet) {
    // One row of the list: the function that draws its icon and the words beside it.
    struct Need {
        IconDraw icon;
        const char* text;
    };
    const Need needs[] = {
        {IconCrew, "at least 20 sailors"},
        {IconCaptain, "a captain on board"},
        {IconWeapons, "fighting strength of at least 67"},
        {IconRepair, "at least half its condition"},
        {IconSkull, "no pirate flag"},
    };
    constexpr int kRow = 20;
    // The height and the loop below both count on five rows; another need has to be added to both.
    Picture p(250, kRow * 5);
    cairo_t* cr = p.cr();
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 4, i * kRow + 2);
        needs[i].icon(cr);
        // The row is recognised by its icon function, so the strike follows the skull if the rows
        // are reordered. It is drawn before the restore, in the icon's own coordinates.
        if (needs[i].icon == IconSkull) // struck through: the ship must not sail as a pirate
            Line(cr, 1, 15, 15, 1, Palette::Town, 2.0);
        cairo_restore(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12);
        // Text is placed by its baseline, here 15 pixels down the 20 pixel row, to the right of
        // the icon.
        cairo_move_to(cr, 28, i * kRow + 15);
        SetColour(cr, Palette::Ink);
        cairo_show_text(cr, needs[i].text);
        // Showing text leaves a current point behind its last letter. The skull begins with an
        // arc, which cairo would join to that point by a stray line.
        cairo_new_path(cr);
    }
    sheet.Add("leader needs", p);
    return p.WritePng(dir / "leader_needs.png");
}

// The shipyard's ship picture: a snaikka on the water as the base (240 x 110), and for the crayer,
// the cog and the hulk the middle of their picture (150 x 96 from (45, 14)), laid over the base.
// The four types grow in length, so each overlay covers the snaikka whole.
bool MakeYardShips(const std::filesystem::path& dir, ContactSheet& sheet) {
    // The cut-out is centred across, (240 - 150) / 2 = 45, and reaches the bottom edge, 14 + 96 =
    // 110.
    constexpr int kW = 240, kH = 110, kOx = 45, kOy = 14, kOw = 150, kOh = 96;
    // These are hulk lengths that DrawSideShip still multiplies by the type's scale, so the ships
    // come out about 64, 91, 115 and 148 pixels long.
    const double lengths[4] = {104, 120, 134, 148};
    // Each type gets the same sea, since DrawSea depends only on size and waterline. That is why
    // an overlay's water meets the base's waves without a seam.
    auto picture = [&](int type) {
        Picture p(kW, kH);
        DrawSea(p.cr(), kW, kH, kH * 0.74);
        DrawSideShip(p.cr(), type, kW / 2.0, kH * 0.8, lengths[type], false);
        return p;
    };
    // 450 x 208 pixels: the base at the top left, a gap of two pixels, then the three overlays
    // side by side from y = 112.
    Picture atlas(3 * kOw, kH + 2 + kOh);
    const Picture base = picture(0);
    atlas.Paste(base, 0, 0);
    for (int t = 1; t < 4; ++t) {
        const Picture full = picture(t);
        Picture crop(kOw, kOh);
        // The negative offset brings the point (45, 14) of the full picture to the corner of the
        // crop, whose size then limits the overlay to its own 150 x 96 cell.
        crop.Paste(full, -kOx, -kOy);
        atlas.Paste(crop, (t - 1) * kOw, kH + 2);
    }
    sheet.Add("yard ships", atlas);
    return atlas.WritePng(dir / "yard_ships.png");
}

bool MakeShipMenu(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "gfx" / "shipmenu";
    // The chain stops at the first maker that returns false, so later pictures are then missing
    // while those already written remain.
    return MakeShipPictures(dir, sheet) && MakeIcons(dir, sheet) && MakeDeck(dir, sheet) &&
           MakeLeaderNeeds(dir, sheet) && MakeYardShips(dir, sheet);
}

// Everything here is in an unnamed namespace, so this object is what ties the makers to the rest
// of the program; it is built during static initialisation and receives the family's name and its
// entry function.
const ArtFamily kShipMenuFamily("shipmenu", MakeShipMenu);

} // namespace
