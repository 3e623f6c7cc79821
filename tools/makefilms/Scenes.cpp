/*
 * Draws short animated scenes with cairo and lists them in a table by name. Each scene function
 * paints one complete frame from the time t, with steps laid out between 0 and 1, and a number
 * that picks a variant where the scene has one. Nothing is remembered between frames, so a picture
 * depends on just those two values and the drawing target. A scene paints from back to front,
 * usually sky, distant buildings, ground or sea and then people, because later shapes cover
 * earlier ones. The small helpers at the top draw the props, and Span turns t into the eased
 * progress of one step.
 */
#include "Scenes.h"

#include <algorithm>
#include <cmath>

#include "DrawKit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The scenes also place shapes with literal coordinates of up to about 400 by 250, and those do
// not follow W and H if the film size changes.
constexpr double W = kFilmWidth;
constexpr double H = kFilmHeight;
constexpr Rgb kSkyDay{0.55, 0.72, 0.86};
constexpr Rgb kSkyLow{0.86, 0.86, 0.78};
constexpr Rgb kSkyDusk{0.22, 0.20, 0.38};
constexpr Rgb kSkyGlow{0.90, 0.52, 0.30};
constexpr Rgb kSkyNight{0.06, 0.07, 0.16};
constexpr Rgb kSkyStorm{0.30, 0.32, 0.36};
constexpr Rgb kGold{0.95, 0.78, 0.22};
constexpr Rgb kSkin{0.90, 0.72, 0.58};
constexpr Rgb kFlame{1.0, 0.55, 0.10};
constexpr Rgb kFlameCore{1.0, 0.88, 0.35};

// Smoothstep: the input is clamped first, because outside 0..1 the cubic would leave the range and
// send shapes past their end positions. The slope is zero at both ends, so movements start and
// stop gently. For example, 0.25 gives 0.0625 * 2.5 = 0.156.
double Ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Progress of a step that runs from a to b of the film.
double Span(double t, double a, double b) {
    // Gives 0 before a and 1 after b, so a scene can ask for a step at any time without testing
    // whether it has begun or ended. For a = 0.1 and b = 0.6, t = 0.3 is 0.4 of the way and eases
    // to 0.352. a and b must differ, since their difference is the divisor.
    return Ease((t - a) / (b - a));
}

void Sky(cairo_t* cr, const Rgb& top, const Rgb& low, double horizon) {
    // The gradient runs from the top edge to the horizon. The rectangle covers the whole frame,
    // and below the horizon cairo goes on with the last colour, so no strip is left unpainted if
    // the ground starts a little lower.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, low.r, low.g, low.b);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so this releases just the one
    // taken by the create call. Without it, every frame would leak a pattern.
    cairo_pattern_destroy(p);
}

void Ground(cairo_t* cr, double y, const Rgb& c) {
    cairo_rectangle(cr, 0, y, W, H - y);
    FillLit(cr, c, 0.0);
    // Drops whatever path is left after the fill, so the rectangle can't become part of the next
    // shape that is stroked or filled.
    cairo_new_path(cr);
}

// Cobbles in rows, for the town's streets and squares.
void Cobbles(cairo_t* cr, double y) {
    Ground(cr, y, Palette::Cobble);
    SetColour(cr, Darker(Palette::Cobble, 0.25), 0.6);
    cairo_set_line_width(cr, 0.8);
    // Rows get further apart and stones larger toward the viewer, which gives the depth. The step
    // uses n before it is raised, so rows lie at y + 6, y + 14, y + 23, y + 33 and so on until the
    // bottom edge.
    for (double row = y + 6, n = 0; row < H; row += 8 + n, n += 1) {
        // Odd rows start 7 units in and even rows at 0, so the joints are staggered as in laid
        // stone.
        for (double x = std::fmod(n * 7, 14); x < W; x += 14 + n * 2) {
            // With y growing downward, the angles from pi to 2 pi trace the upper half of the
            // circle. Each arc is stroked by itself, as arcs added to one path would be joined by
            // straight lines.
            cairo_arc(cr, x, row, 3 + n * 0.6, kPi, 2 * kPi);
            cairo_stroke(cr);
        }
    }
}

// Paints an opaque body of water from y down to the bottom edge, so it hides whatever was drawn
// there before. Scenes use this order to cut off coasts and house fronts at the waterline.
void Sea(cairo_t* cr, double y, double t, const Rgb& base = Palette::Sea) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, H);
    const Rgb top = Mix(base, Palette::Shallows, 0.4);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, base.r * 0.7, base.g * 0.7, base.b * 0.7);
    cairo_rectangle(cr, 0, y, W, H - y);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    SetColour(cr, Rgb{0.85, 0.93, 0.95}, 0.55);
    cairo_set_line_width(cr, 1.2);
    for (int row = 0; row < 6; ++row) {
        // The quadratic term spreads the rows with nearness: they lie 8, 18, 36, 62, 96 and 138
        // units below the horizon. Rows past the bottom edge simply fall outside the picture.
        const double wy = y + 8 + row * row * 4.0 + row * 6;
        // The crests repeat every 40 units, so wrapping the shift at 40 replaces each crest with
        // its neighbour and no jump shows. Nearer rows run faster, and the 37 per row keeps the
        // crests from lining up. The two 40s and the start at -40 below must change together.
        const double shift = std::fmod(t * 60 * (1 + row * 0.3) + row * 37, 40);
        for (double x = -40 + shift; x < W; x += 40) {
            cairo_move_to(cr, x, wy);
            cairo_curve_to(cr, x + 5, wy - 3, x + 10, wy - 3, x + 15, wy);
        }
        // One stroke draws the whole row. The move_to before each crest keeps neighbouring crests
        // from being connected.
        cairo_stroke(cr);
    }
}

void Sun(cairo_t* cr, double x, double y, double r, const Rgb& c) {
    // The halo reaches 2.5 radii. Its middle stop at 0.4 falls exactly on the rim of the disc (0.4
    // * 2.5 r = r), so the steep part of the fade is hidden under the disc and the faint part lies
    // outside.
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r * 2.5);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_arc(cr, x, y, r * 2.5, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    SetColour(cr, Mix(c, Rgb{1, 1, 1}, 0.5));
    cairo_fill(cr);
}

// Four overlapping puffs centred at -0.9, -0.3, 0.3 and 0.9 times s from x, the middle two larger
// and higher. They are filled one by one, so with alpha below 1 the overlaps come out denser than
// the rims.
void Cloud(cairo_t* cr, double x, double y, double s, const Rgb& c, double alpha) {
    SetColour(cr, c, alpha);
    for (int i = 0; i < 4; ++i) {
        cairo_arc(cr, x + (i - 1.5) * s * 0.6, y - (i == 1 || i == 2 ? s * 0.25 : 0),
                  s * (i == 1 || i == 2 ? 0.55 : 0.4), 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// A house front: walls, a steep tiled roof, windows and a door; `timbered` draws the
// half-timbering of the plastered houses, else brick.
void House(cairo_t* cr, double x, double base, double w, double h, bool timbered,
           const Rgb& roof = Palette::RoofTile) {
    // x is the left wall and base the ground line. Heights are subtracted from base because y
    // grows downward.
    const Rgb wall = timbered ? Palette::Plaster : Palette::Brick;
    SoftShadow(cr, x + w * 0.6, base, w * 0.5, 5, 0.25);
    cairo_rectangle(cr, x, base - h, w, h);
    FillLit(cr, wall, 0.3);
    Outline(cr, wall);
    if (timbered) {
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2);
        // Frame, middle rail and two corner braces go into one path and are stroked together. The
        // frame is inset by 1, half the line width, so that its stroke stays inside the wall.
        cairo_rectangle(cr, x + 1, base - h + 1, w - 2, h - 2);
        cairo_move_to(cr, x, base - h * 0.5);
        cairo_line_to(cr, x + w, base - h * 0.5);
        cairo_move_to(cr, x + 2, base - h * 0.5);
        cairo_line_to(cr, x + w * 0.3, base - h);
        cairo_move_to(cr, x + w - 2, base - h * 0.5);
        cairo_line_to(cr, x + w * 0.7, base - h);
        cairo_stroke(cr);
    }
    // The eaves overhang the walls by 3 on each side, and the ridge stands 0.75 w above them. The
    // roof therefore grows with the width and not with h: a house 60 wide and 70 high on base 200
    // has its eaves at 130 and its ridge at 85.
    cairo_move_to(cr, x - 3, base - h);
    cairo_line_to(cr, x + w / 2, base - h - w * 0.75);
    cairo_line_to(cr, x + w + 3, base - h);
    cairo_close_path(cr);
    FillLit(cr, roof, 0.4);
    Outline(cr, roof);
    const Rgb glass{0.20, 0.24, 0.30};
    for (int i = 0; i < 2; ++i) {
        // The windows span 0.15 to 0.35 and 0.65 to 0.85 of the width, so they mirror each other
        // about the middle and leave room for the door between 0.38 and 0.62.
        cairo_rectangle(cr, x + w * (0.15 + i * 0.5), base - h * 0.85, w * 0.2, h * 0.2);
        SetColour(cr, glass);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, x + w * 0.38, base - h * 0.38, w * 0.24, h * 0.38);
    SetColour(cr, Palette::Timber);
    cairo_fill(cr);
}

// The town hall: a brick front under a stepped gable with an arcade at the ground.
void TownHall(cairo_t* cr, double x, double base, double w, double h) {
    // The outline is one closed path: up the left wall, up the gable steps to the middle, down the
    // mirrored steps and down the right wall.
    SoftShadow(cr, x + w * 0.6, base, w * 0.5, 6, 0.3);
    cairo_move_to(cr, x, base);
    cairo_line_to(cr, x, base - h);
    const int steps = 5;
    for (int i = 0; i < steps; ++i) {
        // Each step is w / 10 wide and 0.12 h high, so five of them end exactly at the centre. The
        // gable adds 0.6 h above the walls: a hall 180 wide and 100 high on base 190 reaches up to
        // y = 30.
        const double sx = x + w * i / (2.0 * steps), sy = base - h - h * 0.12 * i;
        cairo_line_to(cr, sx, sy - h * 0.12);
        cairo_line_to(cr, sx + w / (2.0 * steps), sy - h * 0.12);
    }
    // Runs backwards so that the path carries on from the centre outward. Counting upward would
    // jump to the outer wall and make the outline cross itself.
    for (int i = steps - 1; i >= 0; --i) {
        const double sx = x + w - w * i / (2.0 * steps), sy = base - h - h * 0.12 * i;
        cairo_line_to(cr, sx - w / (2.0 * steps), sy - h * 0.12);
        cairo_line_to(cr, sx, sy - h * 0.12);
    }
    cairo_line_to(cr, x + w, base - h);
    cairo_line_to(cr, x + w, base);
    cairo_close_path(cr);
    FillLit(cr, Palette::Brick, 0.3);
    Outline(cr, Palette::Brick);
    for (int i = 0; i < 4; ++i) {
        // Four bays start at 0.08, 0.31, 0.54 and 0.77 of the width, each 0.16 wide, so the last
        // one ends at 0.93. Each bay holds an arch at the ground and a window above it.
        const double ax = x + w * (0.08 + i * 0.23), aw = w * 0.16;
        cairo_move_to(cr, ax, base);
        cairo_line_to(cr, ax, base - h * 0.25);
        // The arc starts at the top of the left jamb just drawn and ends above the right one, so
        // jambs and arch form one unbroken outline.
        cairo_arc(cr, ax + aw / 2, base - h * 0.25, aw / 2, kPi, 2 * kPi);
        cairo_line_to(cr, ax + aw, base);
        cairo_close_path(cr);
        SetColour(cr, Rgb{0.15, 0.10, 0.08});
        cairo_fill(cr);
        cairo_rectangle(cr, ax + aw * 0.15, base - h * 0.75, aw * 0.7, h * 0.25);
        cairo_move_to(cr, ax + aw * 0.15, base - h * 0.75);
        SetColour(cr, Rgb{0.85, 0.85, 0.70});
        cairo_fill(cr);
    }
}

// The church: a nave and a tall tower under a green spire.
void Church(cairo_t* cr, double x, double base, double s) {
    // All measures are multiples of s, and x is the left side of the tower. The nave goes first
    // and the tower afterwards, as the tower overlaps it by 2 s and has to cover its edge. The
    // spire's tip is 170 s above base.
    SoftShadow(cr, x + 40 * s, base, 50 * s, 6, 0.3);
    cairo_rectangle(cr, x + 30 * s, base - 60 * s, 70 * s, 60 * s);
    FillLit(cr, Palette::Brick, 0.2);
    Outline(cr, Palette::Brick);
    cairo_move_to(cr, x + 28 * s, base - 60 * s);
    cairo_line_to(cr, x + 65 * s, base - 90 * s);
    cairo_line_to(cr, x + 102 * s, base - 60 * s);
    cairo_close_path(cr);
    FillLit(cr, Palette::RoofTile, 0.4);
    Outline(cr, Palette::RoofTile);
    for (int i = 0; i < 3; ++i) {
        const double wx = x + (42 + i * 20) * s;
        cairo_move_to(cr, wx, base - 15 * s);
        cairo_line_to(cr, wx, base - 40 * s);
        cairo_arc(cr, wx + 4 * s, base - 40 * s, 4 * s, kPi, 2 * kPi);
        cairo_line_to(cr, wx + 8 * s, base - 15 * s);
        cairo_close_path(cr);
        SetColour(cr, Rgb{0.25, 0.30, 0.45});
        cairo_fill(cr);
    }
    cairo_rectangle(cr, x, base - 110 * s, 32 * s, 110 * s);
    FillLit(cr, Palette::Brick, 0.4);
    Outline(cr, Palette::Brick);
    cairo_move_to(cr, x - 2 * s, base - 110 * s);
    cairo_line_to(cr, x + 16 * s, base - 170 * s);
    cairo_line_to(cr, x + 34 * s, base - 110 * s);
    cairo_close_path(cr);
    FillLit(cr, Palette::Copper, 0.4);
    Outline(cr, Palette::Copper);
    cairo_move_to(cr, x + 9 * s, base);
    cairo_line_to(cr, x + 9 * s, base - 22 * s);
    cairo_arc(cr, x + 16 * s, base - 22 * s, 7 * s, kPi, 2 * kPi);
    cairo_line_to(cr, x + 23 * s, base);
    cairo_close_path(cr);
    SetColour(cr, Palette::Timber);
    cairo_fill(cr);
}

// A bell in the tower's opening, swinging by `angle`.
void Bell(cairo_t* cr, double x, double y, double s, double angle) {
    // The origin is moved to the crown of the bell before the rotation, so it swings around its
    // hanging point and not around a corner of the frame. It is filled and outlined before the
    // restore, inside the rotated space.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -4 * s, 10 * s);
    cairo_curve_to(cr, -4 * s, 2 * s, -3 * s, 0, 0, 0);
    cairo_curve_to(cr, 3 * s, 0, 4 * s, 2 * s, 4 * s, 10 * s);
    cairo_close_path(cr);
    FillLit(cr, kGold, 0.3);
    Outline(cr, kGold);
    cairo_restore(cr);
}

// A cog from the side, its waterline at (x, y): hull, castles, masts and square sails with the
// owner's colour in a band; `list` leans it (radians).
void Ship(cairo_t* cr, double x, double y, double length, int masts, const Rgb& sail, const Rgb& band,
          double list = 0, bool tornSail = false) {
    cairo_save(cr);
    // From here on the ship is drawn around (0, 0) on its waterline, so `list` turns hull, castles
    // and rigging as one piece. A positive angle pushes the bow, on the right, down, and a
    // negative one lifts it.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, list);
    // l is half the length and d the height of the deck above the water. At length 100 the deck
    // lies 18 above the waterline and the bottom of the hull 12.6 below it.
    const double l = length / 2, d = length * 0.18;
    cairo_move_to(cr, -l, -d);
    cairo_line_to(cr, l, -d);
    cairo_curve_to(cr, l * 0.95, -d * 0.2, l * 0.8, d * 0.6, l * 0.55, d * 0.7);
    cairo_line_to(cr, -l * 0.6, d * 0.7);
    cairo_curve_to(cr, -l * 0.85, d * 0.5, -l * 0.98, 0, -l, -d);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.2);
    Outline(cr, Palette::Wood);
    SetColour(cr, Darker(Palette::Wood, 0.3), 0.8);
    cairo_set_line_width(cr, 0.8);
    // Two plank seams, at half the deck height and at the waterline, each shortened to stay within
    // the curved ends.
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, -l * (1 - i * 0.08), -d + i * d * 0.5);
        cairo_line_to(cr, l * (0.97 - i * 0.12), -d + i * d * 0.5);
    }
    cairo_stroke(cr);
    // Stern and fore castles.
    cairo_rectangle(cr, -l, -d - length * 0.09, length * 0.22, length * 0.09);
    FillLit(cr, Darker(Palette::Wood, 0.1), 0.3);
    Outline(cr, Palette::Wood);
    cairo_rectangle(cr, l - length * 0.16, -d - length * 0.06, length * 0.16, length * 0.06);
    FillLit(cr, Darker(Palette::Wood, 0.1), 0.3);
    Outline(cr, Palette::Wood);
    for (int m = 0; m < masts; ++m) {
        // A single mast stands amidships. With two, the taller mainmast moves forward and the
        // lower one stands aft. Any mast after the second would get the same place as the second,
        // so the count should stay at 1 or 2.
        const double mx = masts == 1 ? 0 : (m == 0 ? length * 0.12 : -length * 0.18);
        const double mh = length * (m == 0 ? 0.85 : 0.65);
        cairo_rectangle(cr, mx - 1.2, -d - mh, 2.4, mh);
        SetColour(cr, Palette::Timber);
        cairo_fill(cr);
        // The yard hangs at 0.92 of the mast height and the sail is 0.6 of that height long. At
        // length 100 the mainmast is 85 high, with a sail 42 wide and 51 long.
        const double sw = length * (m == 0 ? 0.42 : 0.32), sh = mh * 0.6, top = -d - mh * 0.92;
        cairo_move_to(cr, mx - sw / 2, top);
        cairo_line_to(cr, mx + sw / 2, top);
        if (tornSail) {
            // The ragged lower edge ends at four uneven heights between 0.45 and 0.8 of the sail.
            cairo_line_to(cr, mx + sw / 2, top + sh * 0.5);
            cairo_line_to(cr, mx + sw * 0.1, top + sh * 0.8);
            cairo_line_to(cr, mx - sw * 0.2, top + sh * 0.45);
            cairo_line_to(cr, mx - sw / 2, top + sh * 0.7);
        } else {
            // Both side edges bend to the right, the leading one out to 0.62 sw and the trailing
            // one in to 0.38 sw, so the canvas looks filled by a wind from astern.
            cairo_curve_to(cr, mx + sw * 0.62, top + sh * 0.5, mx + sw * 0.62, top + sh * 0.5, mx + sw / 2,
                           top + sh);
            cairo_line_to(cr, mx - sw / 2, top + sh);
            cairo_curve_to(cr, mx - sw * 0.38, top + sh * 0.5, mx - sw * 0.38, top + sh * 0.5, mx - sw / 2,
                           top);
        }
        cairo_close_path(cr);
        FillLit(cr, sail, 0.3);
        Outline(cr, sail, 0.8);
        // The band is a plain rectangle across 38 to 60 percent of the sail. A torn sail ends at
        // 50 percent on its right side, so there the band would hang in the air.
        if (!tornSail) {
            cairo_rectangle(cr, mx - sw / 2 + 2, top + sh * 0.38, sw - 2, sh * 0.22);
            SetColour(cr, band, 0.9);
            cairo_fill(cr);
        }
        // The owner's pennant at the masthead.
        cairo_move_to(cr, mx, -d - mh);
        cairo_line_to(cr, mx - length * 0.12, -d - mh + 3);
        cairo_line_to(cr, mx, -d - mh + 6);
        cairo_close_path(cr);
        SetColour(cr, band);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A townsman seen from the front, his feet at (x, y), `h` tall; `arms` raises the arms (0..1).
void Figure(cairo_t* cr, double x, double y, double h, const Rgb& clothes, double arms = 0,
            double stride = 0) {
    // All proportions come from h: hips at about 0.4, shoulders at 0.78 and the head as a circle
    // resting on them. Legs are drawn before the coat and the head last, so that each part covers
    // the joint beneath it.
    const double head = h * 0.13;
    SoftShadow(cr, x, y, h * 0.22, h * 0.05, 0.3);
    // The cap is part of the context's state and is not put back at the end, so later strokes have
    // round ends too until something sets another cap.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, Darker(clothes, 0.4));
    cairo_set_line_width(cr, h * 0.09);
    cairo_move_to(cr, x - h * 0.06, y - h * 0.4);
    // `stride` spreads the feet when positive and draws them together when negative. At -1 each
    // foot passes the middle by 0.02 h, so a sine fed in here looks like walking.
    cairo_line_to(cr, x - h * 0.08 - stride * h * 0.1, y);
    cairo_move_to(cr, x + h * 0.06, y - h * 0.4);
    cairo_line_to(cr, x + h * 0.08 + stride * h * 0.1, y);
    cairo_stroke(cr);
    cairo_move_to(cr, x - h * 0.16, y - h * 0.38);
    cairo_line_to(cr, x - h * 0.12, y - h * 0.78);
    cairo_line_to(cr, x + h * 0.12, y - h * 0.78);
    cairo_line_to(cr, x + h * 0.16, y - h * 0.38);
    cairo_close_path(cr);
    FillLit(cr, clothes, 0.2);
    Outline(cr, clothes, 0.8);
    SetColour(cr, clothes);
    cairo_set_line_width(cr, h * 0.07);
    // Hands hang at 0.45 h, below the shoulders at 0.74 h, and a full lift brings them to 0.9 h.
    const double lift = arms * h * 0.45;
    cairo_move_to(cr, x - h * 0.12, y - h * 0.74);
    cairo_line_to(cr, x - h * 0.22, y - h * 0.45 - lift);
    cairo_move_to(cr, x + h * 0.12, y - h * 0.74);
    cairo_line_to(cr, x + h * 0.22, y - h * 0.45 - lift);
    cairo_stroke(cr);
    cairo_arc(cr, x, y - h * 0.78 - head, head, 0, 2 * kPi);
    FillLit(cr, kSkin, 0.3);
    Outline(cr, kSkin, 0.6);
}

void Flag(cairo_t* cr, double x, double y, double pole, const Rgb& c, double phase) {
    cairo_rectangle(cr, x - 1, y - pole, 2, pole);
    SetColour(cr, Palette::Timber);
    cairo_fill(cr);
    // (x, y) is the foot of the pole and the cloth hangs from its top. Cloth size follows the
    // pole, so a longer pole carries a bigger flag.
    const double fw = pole * 0.5, fh = pole * 0.3, top = y - pole;
    cairo_move_to(cr, x, top);
    cairo_curve_to(cr, x + fw * 0.3, top - 3 * std::sin(phase), x + fw * 0.7, top + 3 * std::sin(phase),
                   x + fw, top + 1);
    cairo_line_to(cr, x + fw, top + fh + 1);
    // The lower edge is traced from right to left with the same offsets as the upper one at the
    // same places, so the cloth ripples without changing its height.
    cairo_curve_to(cr, x + fw * 0.7, top + fh + 3 * std::sin(phase), x + fw * 0.3,
                   top + fh - 3 * std::sin(phase), x, top + fh);
    cairo_close_path(cr);
    FillLit(cr, c, 0.3);
    Outline(cr, c, 0.8);
}

void FlameTongue(cairo_t* cr, double x, double base, double h, double phase) {
    // Just the tip sways, by up to 0.15 h to either side, while the base stays put. Callers give
    // neighbouring tongues different phases so that they don't move in step.
    const double sway = std::sin(phase) * h * 0.15;
    const double w = h * 0.3;
    cairo_move_to(cr, x - w, base);
    cairo_curve_to(cr, x - w, base - h * 0.5, x + sway - w * 0.2, base - h * 0.6, x + sway, base - h);
    cairo_curve_to(cr, x + sway + w * 0.2, base - h * 0.6, x + w, base - h * 0.5, x + w, base);
    cairo_close_path(cr);
    // The gradient is tied to this tongue's own base and tip, so the colours run from bright core
    // to thin red at any height.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, base, 0, base - h);
    cairo_pattern_add_color_stop_rgba(p, 0, kFlameCore.r, kFlameCore.g, kFlameCore.b, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.6, kFlame.r, kFlame.g, kFlame.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.8, 0.15, 0.05, 0.6);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Smoke(cairo_t* cr, double x, double y, double t, double size, double alpha) {
    for (int i = 0; i < 5; ++i) {
        // Each of the five puffs lives through k from 0 to 1 and starts again, a fifth of a cycle
        // apart, so the column looks continuous. A puff rises, drifts right and swells from 0.4 to
        // 1.4 times `size`. Its opacity reaches zero as k nears 1, which hides the jump back.
        const double k = std::fmod(t * 1.5 + i * 0.2, 1.0);
        SetColour(cr, Rgb{0.25, 0.24, 0.24}, alpha * (1 - k));
        cairo_arc(cr, x + k * size * 1.5 + std::sin(i * 2.1) * 4, y - k * size * 3, size * (0.4 + k), 0,
                  2 * kPi);
        cairo_fill(cr);
    }
}

void Burst(cairo_t* cr, double x, double y, double r, const Rgb& c, double fade) {
    // `fade` is the opacity of the rays, so there is nothing to draw from zero downward.
    if (fade <= 0) return;
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 16; ++i) {
        // Sixteen rays, 22.5 degrees apart, leave the inner 40 percent of the radius empty.
        const double a = i * kPi / 8;
        SetColour(cr, c, fade);
        cairo_move_to(cr, x + std::cos(a) * r * 0.4, y + std::sin(a) * r * 0.4);
        cairo_line_to(cr, x + std::cos(a) * r, y + std::sin(a) * r);
        cairo_stroke(cr);
    }
}

void Barrel(cairo_t* cr, double x, double base, double s, bool empty) {
    cairo_move_to(cr, x - 7 * s, base);
    cairo_curve_to(cr, x - 9 * s, base - 8 * s, x - 9 * s, base - 12 * s, x - 7 * s, base - 20 * s);
    cairo_line_to(cr, x + 7 * s, base - 20 * s);
    cairo_curve_to(cr, x + 9 * s, base - 12 * s, x + 9 * s, base - 8 * s, x + 7 * s, base);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
    SetColour(cr, Rgb{0.3, 0.3, 0.32});
    cairo_set_line_width(cr, 1.2);
    // Iron hoops at a quarter and three quarters of the height. They are a little wider than the
    // lid, since the staves bulge there.
    for (double k : {0.25, 0.75}) {
        cairo_move_to(cr, x - 8.5 * s, base - 20 * s * k);
        cairo_line_to(cr, x + 8.5 * s, base - 20 * s * k);
    }
    cairo_stroke(cr);
    cairo_save(cr);
    // cairo has no ellipse call, so a unit circle is drawn in a scaled space. The path keeps its
    // shape after the restore, and the paint is applied in normal space. The same steps are used
    // for other flattened shapes below.
    cairo_translate(cr, x, base - 20 * s);
    cairo_scale(cr, 7 * s, 2 * s);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    // A dark opening stands for an empty barrel, a straw-coloured one for a full barrel.
    SetColour(cr, empty ? Rgb{0.12, 0.08, 0.05} : Rgb{0.85, 0.75, 0.45});
    cairo_fill(cr);
}

void Coins(cairo_t* cr, double x, double base, int count) {
    // Stacks from the bottom up, each coin 3 units higher and partly covering the one below. A
    // count of zero draws nothing.
    for (int i = 0; i < count; ++i) {
        cairo_save(cr);
        cairo_translate(cr, x, base - i * 3);
        cairo_scale(cr, 8, 2.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        // The restore has to come before Outline, or the pen would be stretched 8 to 2.5 along
        // with the coin.
        cairo_restore(cr);
        FillLit(cr, kGold, 0.4);
        Outline(cr, kGold, 0.6);
    }
}

// ---- The scenes --------------------------------------------------------------------------------

// A trading office with its hoist beam: a crate goes up, coins pile, the owner's flag rises.
void Promotion(cairo_t* cr, double t, int) {
    Sky(cr, kSkyDay, kSkyLow, 190);
    Sun(cr, 60, 50, 14, Rgb{1.0, 0.92, 0.6});
    Cloud(cr, 300, 40 + t * 3, 26, Rgb{1, 1, 1}, 0.8);
    House(cr, 10, 200, 60, 70, true);
    // The office: tall, narrow, with the hoist beam in its gable.
    const double ox = 140, ow = 110, oh = 120;
    House(cr, ox, 200, ow, oh, false, Palette::Slate);
    // The beam sits at the middle of the gable, 70 above the eaves, where the roof is 82.5 high.
    // Its arm ends just past the rope, which hangs 26 to the right of the middle.
    cairo_rectangle(cr, ox + ow / 2 - 2, 200 - oh - 70, 4, 30);
    cairo_rectangle(cr, ox + ow / 2 - 2, 200 - oh - 70, 30, 4);
    SetColour(cr, Palette::Timber);
    cairo_fill(cr);
    // This is the lower edge of the crate, going from 190 up to 80. The rope below ends at the
    // crate's top, crateY - 16, so it shortens by itself as the load rises.
    const double crateY = 190 - Span(t, 0.05, 0.6) * 110;
    SetColour(cr, Rgb{0.2, 0.15, 0.1});
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, ox + ow / 2 + 26, 200 - oh - 66);
    cairo_line_to(cr, ox + ow / 2 + 26, crateY - 16);
    cairo_stroke(cr);
    cairo_rectangle(cr, ox + ow / 2 + 18, crateY - 16, 16, 16);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
    House(cr, 300, 200, 70, 80, true);
    // The paving comes after the houses to cover the parts of their shadows below the ground line,
    // and before everything that stands on it.
    Cobbles(cr, 200);
    Barrel(cr, 120, 215, 1, false);
    Barrel(cr, 100, 222, 1, false);
    // The cast cuts off the fraction, so whole coins appear one after the other: 2 at first, 7 at
    // t = 0.6 and 12 from t = 0.9.
    Coins(cr, 280, 230, static_cast<int>(2 + Span(t, 0.3, 0.9) * 10));
    Coins(cr, 300, 235, static_cast<int>(1 + Span(t, 0.4, 1.0) * 7));
    Figure(cr, 255, 238, 44, Rgb{0.15, 0.12, 0.25}, Span(t, 0.6, 0.8));
    // The foot climbs by 20 while the pole also grows by 20, so the top of the flag rises by 40,
    // from y = 46 to y = 6.
    Flag(cr, ox + ow - 6, 200 - oh - 8 - Span(t, 0.5, 0.9) * 20, 26 + Span(t, 0.5, 0.9) * 20,
         Palette::Player[0], t * 20);
}

// The town hall with the people cheering and the owner's banner unrolling down its front;
// variant 1 is the Hanse's Alderman with the League's cogs in the sky's flags.
void Council(cairo_t* cr, double t, int variant) {
    Sky(cr, variant ? kSkyDusk : kSkyDay, variant ? kSkyGlow : kSkyLow, 190);
    House(cr, 5, 190, 60, 80, true);
    House(cr, 330, 190, 65, 85, true);
    TownHall(cr, 110, 190, 180, 100);
    // One progress value drives the cloth, the emblem's place and its size, so they stay together.
    // The cloth is 6 high at the start and 66 when fully unrolled.
    const double roll = Span(t, 0.1, 0.6);
    cairo_rectangle(cr, 178, 100, 44, 6 + roll * 60);
    FillLit(cr, variant ? Palette::Town : Palette::Player[0], 0.3);
    Outline(cr, Palette::Player[0]);
    // The emblem's centre keeps 14 above the lower edge of the cloth. Its radius and opacity grow
    // with `roll`: halfway it has radius 4.5 at y = 122.
    cairo_arc(cr, 200, 100 + 6 + roll * 60 - 14, 9 * roll, 0, 2 * kPi);
    SetColour(cr, kGold, roll);
    cairo_fill(cr);
    Cobbles(cr, 190);
    for (int i = 0; i < 9; ++i) {
        // Ranges from 0 to 1, with a different phase for each person so that the crowd doesn't
        // move in unison. The Span factor below holds all arms down until t = 0.4.
        const double cheer = 0.5 + 0.5 * std::sin(t * 18 + i * 1.7);
        const Rgb c =
            i % 3 == 0 ? Rgb{0.45, 0.30, 0.18} : (i % 3 == 1 ? Rgb{0.20, 0.25, 0.45} : Rgb{0.50, 0.15, 0.15});
        Figure(cr, 40 + i * 40 + (i % 2) * 8, 232 + (i % 2) * 10, 36, c, Span(t, 0.4, 0.6) * cheer);
    }
    if (variant) {
        Burst(cr, 80, 60, 26 * Span(t, 0.5, 0.7), kGold, 1 - Span(t, 0.75, 1.0));
        // This burst fades just to 0.4, so it is still visible in the last frame, while the first
        // one has gone by then.
        Burst(cr, 320, 50, 30 * Span(t, 0.6, 0.8), Rgb{1, 0.4, 0.3}, 1 - Span(t, 0.85, 1.0) * 0.6);
    }
}

// A cog sailing toward a coast that rises from the horizon: a village of huts under palms.
void Discovery(cairo_t* cr, double t, int variant) {
    Sky(cr, kSkyDay, Rgb{0.95, 0.88, 0.70}, 140);
    Sun(cr, 330, 60, 16, Rgb{1.0, 0.85, 0.4});
    // Scales every height of the coast and of what grows on it, so land, palms and huts come up
    // together out of the line at y = 142.
    const double rise = Span(t, 0.1, 0.7);
    cairo_move_to(cr, 230, 142);
    cairo_curve_to(cr, 270, 142 - 20 * rise, 330, 142 - 28 * rise, 400, 142 - 24 * rise);
    cairo_line_to(cr, 400, 142);
    cairo_close_path(cr);
    FillLit(cr, Palette::Meadow, 0.3);
    Outline(cr, Palette::Meadow);
    for (int i = 0; i < 3; ++i) {
        const double px = 290 + i * 35, py = 142 - 20 * rise;
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, px, py + 4);
        cairo_curve_to(cr, px + 2, py - 10 * rise, px + 4, py - 20 * rise, px + 3, py - 30 * rise);
        cairo_stroke(cr);
        SetColour(cr, Rgb{0.15, 0.45, 0.15}, rise);
        // Five fronds fan out over the upper half circle, 45 degrees apart. The extra 5 at the end
        // of each curve makes the tips droop.
        for (int f = 0; f < 5; ++f) {
            const double a = kPi + f * kPi / 4;
            cairo_move_to(cr, px + 3, py - 30 * rise);
            cairo_curve_to(cr, px + 3 + std::cos(a) * 8, py - 30 * rise + std::sin(a) * 8 - 4,
                           px + 3 + std::cos(a) * 14, py - 30 * rise + std::sin(a) * 14,
                           px + 3 + std::cos(a) * 16, py - 30 * rise + std::sin(a) * 16 + 5);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    }
    if (variant == 1) {
        for (int i = 0; i < 2; ++i) {
            const double hx = 318 + i * 34, hy = 138 - 20 * rise;
            cairo_move_to(cr, hx - 8, hy);
            cairo_line_to(cr, hx, hy - 12 * rise);
            cairo_line_to(cr, hx + 8, hy);
            cairo_close_path(cr);
            FillLit(cr, Palette::Sand, 0.3);
            Outline(cr, Palette::Sand);
        }
    }
    // The sea starts 2 above the foot of the land and is painted after it, so it covers the
    // straight lower edge. The ship follows, since it has to float on top.
    Sea(cr, 140, t);
    Ship(cr, 40 + Span(t, 0.0, 1.0) * 150, 180 + std::sin(t * 12) * 2, 100, 1, Palette::Sail,
         Palette::Player[0], std::sin(t * 10) * 0.04);
}

// A square at dusk hung with garlands and lanterns, people dancing around a long table.
void Feast(cairo_t* cr, double t, int) {
    Sky(cr, kSkyDusk, kSkyGlow, 180);
    House(cr, 0, 180, 70, 90, true);
    TownHall(cr, 120, 180, 150, 90);
    House(cr, 320, 180, 80, 95, true);
    for (int g = 0; g < 2; ++g) {
        // Two garlands, the second 20 lower. Adding g to the colour index shifts its colours by
        // one, so equal colours don't hang below each other.
        const double y0 = 120 + g * 20;
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 0, y0);
        cairo_curve_to(cr, 130, y0 + 30, 270, y0 + 30, 400, y0);
        cairo_stroke(cr);
        for (int i = 0; i < 14; ++i) {
            const double u = (i + 0.5) / 14, x = u * 400;
            const double y = y0 + 40 * u * (1 - u) * 1.0;
            cairo_move_to(cr, x - 5, y);
            cairo_line_to(cr, x + 5, y);
            cairo_line_to(cr, x, y + 9);
            cairo_close_path(cr);
            SetColour(cr, Palette::Player[(i + g) % 6]);
            cairo_fill(cr);
        }
    }
    Cobbles(cr, 180);
    cairo_rectangle(cr, 120, 200, 160, 8);
    FillLit(cr, Palette::Wood, 0.4);
    Outline(cr, Palette::Wood);
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, 140 + i * 30, 198, 4, 0, 2 * kPi);
        SetColour(cr, i % 2 ? kGold : Rgb{0.6, 0.2, 0.15});
        cairo_fill(cr);
    }
    for (int i = 0; i < 6; ++i) {
        // The six dancers are 60 degrees apart and go round once between t = 0 and t = 1. The
        // circle is 150 wide to each side but 8 deep, which makes it look seen from a low
        // viewpoint.
        const double a = t * 2 * kPi + i * kPi / 3;
        const double x = 200 + std::cos(a) * 150, y = 236 + std::sin(a) * 8;
        // The index reaches 7 for i = 5, so Palette::Player needs at least eight entries.
        Figure(cr, x, y, 34, Palette::Player[(i + 2) % 8], 0.6 + 0.4 * std::sin(t * 20 + i),
               std::sin(t * 30 + i));
    }
}

// The shipyard: a hull on the slipway slides down into the harbour with a splash.
void Launch(cairo_t* cr, double t, int type) {
    Sky(cr, kSkyDay, kSkyLow, 150);
    Cloud(cr, 100 + t * 20, 40, 22, Rgb{1, 1, 1}, 0.85);
    // The water goes down first and the bank over it, so the slipway seems to run out into the
    // harbour.
    Sea(cr, 160, t);
    // The slipway from the left bank into the water.
    cairo_move_to(cr, 0, 120);
    cairo_line_to(cr, 180, 175);
    cairo_line_to(cr, 180, 250);
    cairo_line_to(cr, 0, 250);
    cairo_close_path(cr);
    FillLit(cr, Palette::Sand, 0.2);
    Outline(cr, Palette::Sand);
    SetColour(cr, Palette::Wood);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 0, 116);
    cairo_line_to(cr, 200, 178);
    cairo_stroke(cr);
    // A crane of timber beside it.
    cairo_rectangle(cr, 20, 40, 6, 80);
    cairo_rectangle(cr, 20, 40, 60, 5);
    SetColour(cr, Palette::Timber);
    cairo_fill(cr);
    // Both tables are indexed by ship type and must keep the same number of entries. The clamp
    // makes a type outside 0..3 use the nearest one. The last type alone has a second mast.
    const double lengths[4] = {70, 85, 105, 125};
    const int masts[4] = {1, 1, 1, 2};
    const double len = lengths[std::clamp(type, 0, 3)];
    // The hull runs down the slip along with `slide`, from (70, 132) to (270, 177), and then
    // settles 5 deeper between t = 0.6 and 0.75.
    const double slide = Span(t, 0.15, 0.65);
    const double x = 70 + slide * 200;
    const double y = 132 + slide * 45 + Span(t, 0.6, 0.75) * 5;
    // 0.31 radians is close to the slope of the rail, 62 down over 200 across. The hull keeps that
    // angle until t = 0.5 and is level at 0.7, as the water takes its weight.
    const double tilt = 0.31 * (1 - Span(t, 0.5, 0.7));
    Ship(cr, x, y, len, masts[std::clamp(type, 0, 3)], Palette::Sail, Palette::Player[0], tilt);
    // The product of a rising and a falling step makes a pulse: nothing until t = 0.5, full from
    // 0.62 to 0.7 and gone again at 0.95.
    const double splash = Span(t, 0.5, 0.62) * (1 - Span(t, 0.7, 0.95));
    if (splash > 0) {
        SetColour(cr, Rgb{0.92, 0.97, 1.0}, 0.85 * splash);
        for (int i = 0; i < 7; ++i) {
            cairo_arc(cr, 230 + i * 12 - 36, 178 - std::fabs(std::sin(i * 1.3)) * 22 * splash, 5 + i % 3, 0,
                      2 * kPi);
            cairo_fill(cr);
        }
    }
    // The workers raise their arms once t passes 0.6, when the hull is nearly down.
    for (int i = 0; i < 3; ++i)
        Figure(cr, 30 + i * 28, 228, 34, Rgb{0.45, 0.32, 0.20},
               Span(t, 0.6, 0.7) * (0.6 + 0.4 * std::sin(t * 25 + i)));
}

// The church: bells swinging, the couple in front of the door, petals falling.
void Wedding(cairo_t* cr, double t, int) {
    Sky(cr, kSkyDay, kSkyLow, 200);
    Sun(cr, 350, 40, 12, Rgb{1.0, 0.95, 0.7});
    House(cr, 5, 205, 55, 70, true);
    Church(cr, 110, 205, 1.15);
    House(cr, 300, 205, 80, 80, true);
    // The bell hangs on the middle of the tower: 110 + 16 * 1.15 = 128.4. Moving or scaling the
    // church means working out this position again. It is drawn after the church, or the tower
    // would hide it.
    Bell(cr, 128.4, 98, 1.4, std::sin(t * 14) * 0.5);
    Cobbles(cr, 205);
    // Shared by both, so the bride stays 20 to the right of the groom all the way.
    const double walk = Span(t, 0.05, 0.6);
    Figure(cr, 125 + walk * 80, 238, 44, Rgb{0.12, 0.12, 0.20});
    // The bride in white with a long veil.
    const double bx = 145 + walk * 80;
    cairo_move_to(cr, bx - 12, 238);
    cairo_line_to(cr, bx - 5, 205);
    cairo_line_to(cr, bx + 5, 205);
    cairo_line_to(cr, bx + 12, 238);
    cairo_close_path(cr);
    FillLit(cr, Palette::Snow, 0.2);
    Outline(cr, Palette::Snow);
    cairo_arc(cr, bx, 199, 5.5, 0, 2 * kPi);
    FillLit(cr, kSkin, 0.3);
    Outline(cr, kSkin, 0.6);
    // The veil is an open line and is stroked, not filled, so it trails behind her as a
    // translucent band.
    cairo_move_to(cr, bx - 5, 196);
    cairo_curve_to(cr, bx - 16, 210, bx - 20, 225, bx - 22, 236);
    cairo_line_to(cr, bx - 12, 236);
    SetColour(cr, Palette::Snow, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i)
        Figure(cr, 280 + (i % 2) * 40 + i * 8, 232 + (i % 2) * 8, 34, Palette::Player[(i + 3) % 8], 0.8);
    // Built anew with the same seed for each frame, so that a petal keeps its column, speed and
    // phase and just t moves it. A generator kept between frames would make the petals jump about.
    // Changing the number or order of the draws below changes the whole pattern.
    ArtRandom random(7);
    for (int i = 0; i < 30; ++i) {
        const double px = random.Unit() * 400, speed = 40 + random.Unit() * 60, ph = random.Unit();
        // The fall wraps at 250, so a petal that leaves at the bottom comes in again at the top.
        // With ph = 0.5 and speed 50, it is at 125 + 150 = 275 at t = 1, which becomes 25.
        const double py = std::fmod(ph * 250 + t * speed * 3, 250);
        SetColour(cr, i % 2 ? Rgb{0.95, 0.55, 0.65} : Rgb{1, 1, 1}, 0.85);
        cairo_arc(cr, px + std::sin(t * 8 + i) * 6, py, 2.2, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// Evening in the harbour: the owner's cog under full sail while fireworks burst.
void Victory(cairo_t* cr, double t, int) {
    Sky(cr, kSkyNight, kSkyDusk, 150);
    for (int i = 0; i < 5; ++i)
        House(cr, 10 + i * 80, 140, 50, 50 + (i % 2) * 15, i % 2 == 0);
    Church(cr, 170, 140, 0.6);
    // Covers the feet of the houses and church, so that they stand on the waterline.
    Sea(cr, 140, t, Rgb{0.10, 0.20, 0.32});
    Ship(cr, 200, 200 + std::sin(t * 10) * 2, 130, 2, Palette::Sail, Palette::Player[0]);
    const Rgb colours[4] = {kGold, Rgb{1, 0.35, 0.3}, Rgb{0.4, 0.9, 1}, Rgb{0.6, 1, 0.4}};
    for (int i = 0; i < 6; ++i) {
        // k is the age of a burst, with 1 marking full size. Starts are 0.14 apart, so several are
        // in the sky at once, and a burst whose start hasn't come yet is skipped.
        const double start = i * 0.14, k = (t - start) / 0.3;
        if (k <= 0) continue;
        const double x = 40 + (i * 67) % 330, y = 30 + (i * 23) % 60;
        // The radius grows from 10 to 36 and stops, then the light fades to 0.3 and stays there.
        // The first burst at t = 0.6 has k = 2, so it is at radius 36 and already at its lowest
        // opacity.
        Burst(cr, x, y, 10 + std::min(k, 1.0) * 26, colours[i % 4], 1 - std::clamp((k - 1) * 0.8, 0.0, 0.7));
    }
    // A laurel wreath settles over the scene.
    const double wreath = Span(t, 0.6, 0.95);
    if (wreath > 0) {
        SetColour(cr, Rgb{0.25, 0.55, 0.2}, wreath);
        for (int i = 0; i < 14; ++i) {
            // Fourteen leaves take thirteen equal steps from 27 to 153 degrees. `side` mirrors
            // each of them about the middle at x = 200.
            const double a = kPi * 0.15 + i * kPi * 0.7 / 13;
            for (int side : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, 200 + side * std::cos(a) * 32, 110 - std::sin(a) * 32 + 30);
                // The order matters: the leaf is moved to its place, turned there and then
                // flattened along its own axis. Scaling before turning would skew it.
                cairo_rotate(cr, side * a);
                cairo_scale(cr, 5, 2.5);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
                cairo_fill(cr);
            }
        }
    }
}

// A grey storm: rain slants down and a ship with torn sails sinks by the stern.
void Defeat(cairo_t* cr, double t, int) {
    Sky(cr, kSkyStorm, Rgb{0.45, 0.46, 0.48}, 150);
    Cloud(cr, 80, 40, 40, Rgb{0.22, 0.22, 0.25}, 0.9);
    Cloud(cr, 300, 30, 50, Rgb{0.18, 0.18, 0.22}, 0.9);
    // Three times over the film, at t = 0, 1/3 and 2/3, the remainder falls below 0.06. Each flash
    // lasts 0.02 of the film.
    if (std::fmod(t * 3, 1.0) < 0.06) {
        SetColour(cr, Rgb{1, 1, 0.8}, 0.9);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 260, 50);
        cairo_line_to(cr, 250, 90);
        cairo_line_to(cr, 262, 95);
        cairo_line_to(cr, 245, 140);
        cairo_stroke(cr);
    }
    const double sink = Span(t, 0.1, 0.95);
    // The ship is painted before the sea, unlike in the other scenes with ships. The opaque water
    // then hides whatever has gone below y = 160, and that is how it sinks. The list goes from
    // -0.1 to -0.45, which lifts the bow and lowers the stern.
    Ship(cr, 200, 165 + sink * 55, 130, 2, Rgb{0.7, 0.68, 0.62}, Rgb{0.4, 0.4, 0.4}, -0.1 - sink * 0.35,
         true);
    Sea(cr, 160, t, Rgb{0.14, 0.24, 0.28});
    SetColour(cr, Rgb{0.75, 0.8, 0.85}, 0.5);
    cairo_set_line_width(cr, 1);
    // The fixed seed gives every frame the same drops, so the rain moves with t alone.
    ArtRandom random(3);
    for (int i = 0; i < 70; ++i) {
        // Columns reach to 440, beyond the right edge, because a drop is shifted left by a quarter
        // of its height. Otherwise the lower right corner would stay dry.
        const double x = random.Unit() * 440, y0 = random.Unit() * 250;
        const double y = std::fmod(y0 + t * 900, 260);
        cairo_move_to(cr, x - y * 0.25, y);
        cairo_line_to(cr, x - y * 0.25 - 4, y + 12);
    }
    // All streaks share one stroke, so crossing ones don't add up to a brighter spot.
    cairo_stroke(cr);
}

// An empty market: bare stalls, open empty barrels, thin people with bowls, a dry field.
void Famine(cairo_t* cr, double t, int) {
    Sky(cr, Rgb{0.62, 0.60, 0.55}, Rgb{0.80, 0.74, 0.60}, 180);
    Sun(cr, 200, 60, 18, Rgb{0.95, 0.75, 0.45});
    cairo_rectangle(cr, 0, 150, 400, 30);
    FillLit(cr, Rgb{0.62, 0.55, 0.36}, 0.1);
    // Keeps the field's rectangle out of the path of the stubble that is stroked next.
    cairo_new_path(cr);
    SetColour(cr, Rgb{0.45, 0.38, 0.22});
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 40; ++i) {
        cairo_move_to(cr, i * 10 + 3, 178);
        // The remainders by 3 and 4 vary lean and height, so the stalks look uneven without random
        // numbers.
        cairo_line_to(cr, i * 10 + 5 + (i % 3), 160 + (i % 4) * 3);
    }
    cairo_stroke(cr);
    Cobbles(cr, 180);
    // The stall: posts, a ragged awning and an empty board.
    cairo_rectangle(cr, 120, 150, 4, 60);
    cairo_rectangle(cr, 276, 150, 4, 60);
    SetColour(cr, Palette::Timber);
    cairo_fill(cr);
    cairo_move_to(cr, 112, 150);
    for (int i = 0; i <= 8; ++i)
        cairo_line_to(cr, 112 + i * 22, 150 + (i % 2 ? 10 : 16));
    cairo_line_to(cr, 288, 140);
    cairo_line_to(cr, 112, 140);
    cairo_close_path(cr);
    FillLit(cr, Rgb{0.6, 0.55, 0.45}, 0.2);
    Outline(cr, Rgb{0.6, 0.55, 0.45});
    cairo_rectangle(cr, 120, 190, 160, 6);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
    Barrel(cr, 60, 225, 1.2, true);
    Barrel(cr, 330, 222, 1.1, true);
    for (int i = 0; i < 3; ++i) {
        const double x = 160 + i * 40 - Span(t, 0, 1) * 10;
        Figure(cr, x, 238, 42, Rgb{0.42, 0.38, 0.32}, 0.25, std::sin(t * 6 + i) * 0.3);
        // The lower half of a flattened circle makes a bowl with a flat rim. Its place matches the
        // raised right hand, which for this height and arm value is at about x + 9 and y = 214.
        cairo_save(cr);
        cairo_translate(cr, x + 9, 211);
        cairo_scale(cr, 5, 2);
        cairo_arc(cr, 0, 0, 1, 0, kPi);
        cairo_restore(cr);
        SetColour(cr, Palette::Wood);
        cairo_fill(cr);
    }
}

// A narrow street in a sickly green haze, crosses on the doors, a cart of the dead passing.
void Plague(cairo_t* cr, double t, int) {
    Sky(cr, Rgb{0.20, 0.24, 0.20}, Rgb{0.42, 0.48, 0.36}, 180);
    for (int i = 0; i < 5; ++i) {
        const double x = i * 82;
        House(cr, x, 190, 70, 95 + (i % 2) * 15, i % 2 == 1, Palette::RoofTile);
        SetColour(cr, Rgb{0.85, 0.85, 0.80});
        cairo_set_line_width(cr, 2.5);
        // The cross is centred on the door, which spans x + 26.6 to x + 43.4. It keeps one height
        // for both house sizes and fits the lower door, which is 36 high.
        cairo_move_to(cr, x + 35, 190 - 36);
        cairo_line_to(cr, x + 35, 190 - 12);
        cairo_move_to(cr, x + 29, 190 - 28);
        cairo_line_to(cr, x + 41, 190 - 28);
        cairo_stroke(cr);
    }
    Cobbles(cr, 190);
    // Moves at a steady pace without easing. At t = 0 the cart is just outside the left edge, and
    // wheels, load and the figure in front all take their place from cx.
    const double cx = -60 + t * 420;
    cairo_rectangle(cr, cx, 205, 60, 16);
    FillLit(cr, Palette::Wood, 0.2);
    Outline(cr, Palette::Wood);
    for (int w = 0; w < 2; ++w) {
        cairo_arc(cr, cx + 10 + w * 40, 224, 8, 0, 2 * kPi);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, cx + 6, 198, 48, 8);
    SetColour(cr, Rgb{0.8, 0.78, 0.7});
    cairo_fill(cr);
    Figure(cr, cx + 75, 236, 42, Rgb{0.12, 0.12, 0.12}, 0.3, std::sin(t * 30));
    // The haze is painted last, so it tints the street, cart and figure alike. At an opacity of
    // 0.18 the picture shows through, and overlapping veils get thicker.
    for (int i = 0; i < 4; ++i) {
        const double k = std::fmod(t + i * 0.25, 1.0);
        SetColour(cr, Rgb{0.55, 0.75, 0.35}, 0.18);
        cairo_save(cr);
        cairo_translate(cr, std::fmod(i * 120 + t * 80, 480) - 40, 150 + i * 20);
        cairo_scale(cr, 90 + k * 20, 18);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_fill(cr);
    }
}

// The town burns: flames grow from the roofs, smoke rolls, people run with buckets.
void Fire(cairo_t* cr, double t, int) {
    Sky(cr, kSkyNight, Rgb{0.55, 0.22, 0.10}, 190);
    for (int i = 0; i < 5; ++i)
        House(cr, i * 80 + 5, 190, 66, 80 + (i % 3) * 12, i % 2 == 0);
    const double grow = Span(t, 0.0, 0.5);
    for (int i = 0; i < 5; ++i) {
        // A height 30 above the eaves, repeating the house heights from the loop above, so the two
        // must change together. For i = 1 the eaves are at 98, so this is 68; the flames stand at
        // 93, just above the eaves, and the smoke starts at 48, near the ridge.
        const double roof = 190 - 80 - (i % 3) * 12 - 30;
        Smoke(cr, i * 80 + 38, roof - 20, t + i * 0.3, 12, 0.5);
        for (int f = 0; f < 3; ++f)
            FlameTongue(cr, i * 80 + 20 + f * 15, roof + 25, (25 + 20 * grow) * (0.7 + 0.3 * std::sin(i + f)),
                        t * 40 + i * 2 + f);
    }
    Cobbles(cr, 190);
    // A flickering orange wash over the whole frame, its opacity between 0.03 and 0.13. The
    // runners come after it and keep their own colours.
    cairo_rectangle(cr, 0, 0, W, H);
    SetColour(cr, Rgb{1, 0.4, 0.1}, 0.08 + 0.05 * std::sin(t * 50));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // Wraps over 460, from -30 to 430, so a runner leaves and returns outside the picture. The
        // 140 between them keeps them apart.
        const double x = std::fmod(i * 140 + t * 300, 460) - 30;
        Figure(cr, x, 232 + i * 4, 38, Rgb{0.45, 0.32, 0.2}, 0.5, std::sin(t * 40 + i));
        cairo_rectangle(cr, x + 8, 205, 7, 8);
        SetColour(cr, Palette::Wood);
        cairo_fill(cr);
    }
}

// A pirate ship with a black sail and flag closes on a trader; its guns smoke.
void Pirate(cairo_t* cr, double t, int) {
    Sky(cr, Rgb{0.45, 0.50, 0.58}, Rgb{0.75, 0.75, 0.72}, 150);
    Cloud(cr, 320, 40, 30, Rgb{0.5, 0.5, 0.55}, 0.8);
    Sea(cr, 150, t, Rgb{0.12, 0.30, 0.38});
    Ship(cr, 290 - Span(t, 0, 0.6) * 20, 200 + std::sin(t * 9) * 2, 110, 1, Palette::Sail, Palette::Player[1],
         std::sin(t * 8) * 0.05);
    // The final position is 120 while the trader drifts back to 270, so the gap closes. Sail
    // emblem, smoke and shots are all placed from px and travel with the ship.
    const double px = 40 + Span(t, 0, 0.5) * 80;
    Ship(cr, px, 196 + std::sin(t * 11) * 2, 120, 2, Rgb{0.12, 0.12, 0.12}, Rgb{0.2, 0.2, 0.2},
         std::sin(t * 9) * 0.05);
    // The skull on the black sail.
    cairo_arc(cr, px + 14, 122, 6, 0, 2 * kPi);
    SetColour(cr, Rgb{0.92, 0.9, 0.85});
    cairo_fill(cr);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, px + 6, 130);
    cairo_line_to(cr, px + 22, 138);
    cairo_move_to(cr, px + 22, 130);
    cairo_line_to(cr, px + 6, 138);
    cairo_stroke(cr);
    for (int shot = 0; shot < 3; ++shot) {
        // Shots start at 0.35, 0.53 and 0.71 and last 0.25 each, so one is still in the air when
        // the next is fired. Outside that time k lies beyond 0..1 and the shot is skipped.
        const double at = 0.35 + shot * 0.18, k = (t - at) / 0.25;
        if (k < 0 || k > 1) continue;
        SetColour(cr, Rgb{0.85, 0.85, 0.85}, 0.8 * (1 - k));
        cairo_arc(cr, px + 55 + k * 20, 190 - k * 20, 6 + k * 16, 0, 2 * kPi);
        cairo_fill(cr);
        SetColour(cr, Rgb{0.1, 0.1, 0.1});
        // px cancels out at k = 1: px + 60 + 220 - px = 280, so each ball ends at the trader
        // wherever the pirate is. The half sine lifts it by 20 midway.
        cairo_arc(cr, px + 60 + k * (180 - px + 40), 188 - std::sin(k * kPi) * 20, 2.5, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// The town wall with its gate towers; an army with pikes and tents lies before it, stones fly.
void Siege(cairo_t* cr, double t, int) {
    Sky(cr, Rgb{0.48, 0.55, 0.65}, Rgb{0.80, 0.76, 0.65}, 150);
    // House and church have their base at 110, below the top of the wall at 100, so the wall drawn
    // next hides their feet and they seem to stand behind it.
    House(cr, 200, 110, 40, 30, false);
    Church(cr, 260, 110, 0.5);
    // The wall with crenellations and the gate between two towers.
    cairo_rectangle(cr, 150, 100, 250, 50);
    FillLit(cr, Palette::Brick, 0.3);
    Outline(cr, Palette::Brick);
    for (double x = 150; x < 400; x += 12) {
        cairo_rectangle(cr, x, 93, 7, 7);
        FillLit(cr, Palette::Brick, 0.4);
        Outline(cr, Palette::Brick, 0.6);
    }
    for (double tx : {205.0, 275.0}) {
        cairo_rectangle(cr, tx, 75, 28, 75);
        FillLit(cr, Palette::Brick, 0.4);
        Outline(cr, Palette::Brick);
        cairo_move_to(cr, tx - 3, 75);
        cairo_line_to(cr, tx + 14, 52);
        cairo_line_to(cr, tx + 31, 75);
        cairo_close_path(cr);
        FillLit(cr, Palette::RoofTile, 0.4);
        Outline(cr, Palette::RoofTile);
    }
    cairo_move_to(cr, 236, 150);
    cairo_line_to(cr, 236, 122);
    // The arch has its centre at 254 and radius 18, which puts the gate from 236 to 272, between
    // the towers that end at 233 and begin at 275.
    cairo_arc(cr, 254, 122, 18, kPi, 2 * kPi);
    cairo_line_to(cr, 272, 150);
    cairo_close_path(cr);
    SetColour(cr, Rgb{0.15, 0.10, 0.08});
    cairo_fill(cr);
    Ground(cr, 150, Palette::Meadow);
    for (int i = 0; i < 3; ++i) {
        const double x = 20 + i * 45;
        cairo_move_to(cr, x, 175);
        cairo_line_to(cr, x + 18, 145);
        cairo_line_to(cr, x + 36, 175);
        cairo_close_path(cr);
        FillLit(cr, i % 2 ? Palette::Plaster : Rgb{0.75, 0.30, 0.25}, 0.3);
        Outline(cr, Palette::Plaster);
    }
    // The trebuchet throws a stone at the wall.
    const double throwK = std::fmod(t * 2, 1.0);
    cairo_save(cr);
    cairo_translate(cr, 70, 205);
    // The film holds two throws. In the first 30 percent of each, the beam turns from -0.9 to 0.7
    // radians about its pivot, which brings the long left end from low to high. Then it stays
    // there until the cycle restarts.
    cairo_rotate(cr, -0.9 + Span(throwK, 0.0, 0.3) * 1.6);
    cairo_rectangle(cr, -45, -2, 60, 4);
    SetColour(cr, Palette::Timber);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_move_to(cr, 55, 225);
    cairo_line_to(cr, 70, 205);
    cairo_line_to(cr, 85, 225);
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    if (throwK > 0.3) {
        // The flight takes the other 70 percent, rescaled to 0..1, so the stone appears as the
        // beam stops. It goes from (90, 170) over y = 40 at the midpoint to (240, 130) at the
        // wall.
        const double k = (throwK - 0.3) / 0.7;
        cairo_arc(cr, 90 + k * 150, 170 - std::sin(k * kPi) * 110 + k * -40, 4, 0, 2 * kPi);
        SetColour(cr, Rgb{0.35, 0.33, 0.3});
        cairo_fill(cr);
    }
    const Rgb livery = Palette::Player[1];
    for (int i = 0; i < 8; ++i) {
        // Every second soldier stands 16 lower, which makes two ranks. The small sway has a phase
        // per man, and the pike follows it because it is placed from x and y.
        const double x = 120 + i * 32 + std::sin(t * 4 + i) * 3, y = 215 + (i % 2) * 16;
        Figure(cr, x, y, 36, livery, 0, std::sin(t * 12 + i) * 0.4);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, x + 9, y - 12);
        cairo_line_to(cr, x + 9, y - 62);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 7, y - 62);
        cairo_line_to(cr, x + 9, y - 70);
        cairo_line_to(cr, x + 11, y - 62);
        SetColour(cr, Rgb{0.7, 0.72, 0.75});
        cairo_fill(cr);
    }
}

// A harbour mouth closed by a chain and three war cogs in a line.
void Blockade(cairo_t* cr, double t, int) {
    Sky(cr, Rgb{0.50, 0.58, 0.68}, Rgb{0.82, 0.80, 0.72}, 140);
    for (int i = 0; i < 4; ++i)
        House(cr, 250 + i * 40, 140, 34, 40 + (i % 2) * 10, i % 2 == 0);
    cairo_rectangle(cr, 240, 100, 18, 40);
    FillLit(cr, Palette::Brick, 0.3);
    Outline(cr, Palette::Brick);
    Sea(cr, 140, t);
    SetColour(cr, Rgb{0.2, 0.2, 0.22});
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 249, 140);
    // The chain hangs from the tower to the left edge. It is drawn over the sea and before the
    // ships, so they pass in front of it.
    cairo_curve_to(cr, 200, 160 + std::sin(t * 6) * 2, 100, 160, 0, 150);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        // Each cog starts 0.15 after the one before and needs 0.4, so the last arrives at t = 0.7.
        // They come from x = -80, out of sight, and stop at 50, 130 and 210.
        const double arrive = Span(t, i * 0.15, 0.4 + i * 0.15);
        Ship(cr, -80 + arrive * (130 + i * 80), 190 + i * 14 + std::sin(t * 9 + i) * 2, 90, 1, Palette::Sail,
             Palette::Town, std::sin(t * 8 + i) * 0.04);
    }
}

// On a beach a chest's lid opens on gold that glows.
void Treasure(cairo_t* cr, double t, int) {
    Sky(cr, kSkyDay, Rgb{0.95, 0.90, 0.75}, 130);
    Sea(cr, 120, t);
    cairo_move_to(cr, 0, 160);
    cairo_curve_to(cr, 120, 140, 280, 150, 400, 135);
    cairo_line_to(cr, 400, 250);
    cairo_line_to(cr, 0, 250);
    cairo_close_path(cr);
    FillLit(cr, Palette::Sand, 0.3);
    Outline(cr, Palette::Sand);
    const double open = Span(t, 0.2, 0.6);
    const double glow = Span(t, 0.4, 0.9);
    // The glow is painted before the chest, so it shines out from behind it.
    if (glow > 0) {
        cairo_pattern_t* p = cairo_pattern_create_radial(200, 175, 0, 200, 175, 90);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.4, 0.8 * glow);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.4, 0);
        cairo_arc(cr, 200, 175, 90, 0, 2 * kPi);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_rectangle(cr, 160, 180, 80, 40);
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
    Coins(cr, 185, 182, 3);
    Coins(cr, 212, 182, 4);
    cairo_save(cr);
    cairo_translate(cr, 160, 180);
    // Squeezing the lid's height imitates its turning on the hinge at y = 180. The factor passes
    // zero at `open` of about 0.83 and ends at cos(1.9) = -0.32, which folds the lid to the other
    // side of the hinge line. The coins come earlier in the order, so the closed lid covers those
    // above the rim.
    cairo_scale(cr, 1, std::cos(open * 1.9));
    cairo_rectangle(cr, 0, -20, 80, 20);
    cairo_restore(cr);
    FillLit(cr, Darker(Palette::Wood, 0.1), 0.4);
    Outline(cr, Palette::Wood);
    cairo_rectangle(cr, 196, 192, 8, 10);
    SetColour(cr, kGold);
    cairo_fill(cr);
    Figure(cr, 290, 228, 46, Rgb{0.15, 0.12, 0.25}, Span(t, 0.5, 0.7));
}

// A letter unrolls on a desk by a candle, the quill beside it.
void Letter(cairo_t* cr, double t, int) {
    cairo_rectangle(cr, 0, 0, W, H);
    SetColour(cr, Rgb{0.16, 0.11, 0.08});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 150, W, 100);
    FillLit(cr, Palette::Wood, 0.1);
    cairo_new_path(cr);
    const double open = Span(t, 0.05, 0.6);
    // The sheet opens from its middle both ways, from 10 high to 210 high, and everything on it is
    // placed from `top` and `bottom`.
    const double top = 120 - open * 100, bottom = 130 + open * 100;
    cairo_rectangle(cr, 110, top, 180, bottom - top);
    FillLit(cr, Palette::Parchment, 0.3);
    Outline(cr, Palette::Parchment);
    SetColour(cr, Palette::Ink, 0.8);
    cairo_set_line_width(cr, 1.4);
    // Lines are written just where the sheet is open. While it is rolled up, the start at 136 is
    // already past the limit of 118 and none is drawn; fully open it holds 19.
    for (double y = top + 16; y < bottom - 12; y += 10) {
        cairo_move_to(cr, 125, y);
        // The sine of y gives lines of uneven length, between 40 and 100 percent of 150, as in
        // handwriting.
        cairo_line_to(cr, 125 + 150 * (0.7 + 0.3 * std::sin(y)), y);
    }
    cairo_stroke(cr);
    // The rolled ends are flat ellipses, 5 wider than the sheet on each side, and are painted
    // after the text so that they cover the sheet's edges.
    for (double y : {top, bottom}) {
        cairo_save(cr);
        cairo_translate(cr, 200, y);
        cairo_scale(cr, 95, 7);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        FillLit(cr, Palette::Parchment, 0.1);
        Outline(cr, Palette::Parchment);
    }
    cairo_arc(cr, 200, bottom - 22, 9 * open, 0, 2 * kPi);
    SetColour(cr, Palette::Town);
    cairo_fill(cr);
    cairo_rectangle(cr, 330, 160, 14, 40);
    FillLit(cr, Palette::Plaster, 0.3);
    Outline(cr, Palette::Plaster);
    FlameTongue(cr, 337, 160, 16 + std::sin(t * 30) * 2, t * 25);
    cairo_move_to(cr, 60, 220);
    cairo_curve_to(cr, 70, 180, 80, 150, 100, 130);
    cairo_curve_to(cr, 88, 160, 80, 190, 60, 220);
    SetColour(cr, Palette::Snow);
    cairo_fill(cr);
}

} // namespace

const std::vector<Scene>& Scenes() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Each row joins a distinct name to a drawing function and the number that picks
    // its variant. Several rows share a function: Council and Discovery take 0 or 1, and Launch
    // takes ship types 0 to 3. A new scene needs its function above and a row here.
    static const std::vector<Scene> scenes = {
        {"promotion", Promotion, 0, "fanfare"}, {"council", Council, 0, "fanfare"},
        {"alderman", Council, 1, "fanfare"},    {"discovery", Discovery, 0, "waves"},
        {"village", Discovery, 1, "waves"},     {"feast", Feast, 0, "bells"},
        {"launch0", Launch, 0, "launch"},       {"launch1", Launch, 1, "launch"},
        {"launch2", Launch, 2, "launch"},       {"launch3", Launch, 3, "launch"},
        {"wedding", Wedding, 0, "bells"},       {"victory", Victory, 0, "fanfare"},
        {"defeat", Defeat, 0, "storm"},         {"famine", Famine, 0, "drone"},
        {"plague", Plague, 0, "drone"},         {"fire", Fire, 0, "fire"},
        {"pirate", Pirate, 0, "drums"},         {"siege", Siege, 0, "drums"},
        {"blockade", Blockade, 0, "drums"},     {"treasure", Treasure, 0, "waves"},
        {"letter", Letter, 0, "bells"},
    };
    return scenes;
}
