// The interiors of the buildings that hang over the town view: one painting per building set,
// the small animation strips inside them, the window's panel, chains and frame, the decoration
// around the person films, the trading office's lock and row buttons, the demolish and auction
// buttons of the building menus, and the faces of the merchants' families.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DrawKit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 425;
constexpr int kH = 510;
// Where the back wall of every room ends and the floor begins.
constexpr double kFloorY = 330;

void Rect(cairo_t* cr, double x, double y, double w, double h, const Rgb& c, double facing = 0.5) {
    cairo_rectangle(cr, x, y, w, h);
    FillLit(cr, c, facing);
    Outline(cr, c);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// The room every interior shares: a back wall, two side walls in perspective, a plank or stone
// floor and ceiling beams.
void Room(cairo_t* cr, const Rgb& wall, const Rgb& floor, bool planks, bool brick) {
    // Back wall.
    cairo_rectangle(cr, 0, 0, kW, kFloorY);
    FillLit(cr, wall, 0.6);
    cairo_new_path(cr);
    if (brick) {
        SetColour(cr, Darker(wall, 0.25), 0.6);
        cairo_set_line_width(cr, 1);
        for (int row = 0; row * 14 < kFloorY; ++row) {
            const double y = row * 14 + 0.5;
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, kW, y);
            for (int c = 0; c * 30 < kW + 30; ++c) {
                const double x = c * 30 + (row % 2 ? 15 : 0) + 0.5;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x, y + 14);
            }
        }
        cairo_stroke(cr);
    }
    // Side walls.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 40, 30);
    cairo_line_to(cr, 40, kFloorY);
    cairo_line_to(cr, 0, kFloorY + 40);
    cairo_close_path(cr);
    FillLit(cr, wall, 0.2);
    cairo_new_path(cr);
    cairo_move_to(cr, kW, 0);
    cairo_line_to(cr, kW - 40, 30);
    cairo_line_to(cr, kW - 40, kFloorY);
    cairo_line_to(cr, kW, kFloorY + 40);
    cairo_close_path(cr);
    FillLit(cr, wall, -0.6);
    cairo_new_path(cr);
    // Floor.
    cairo_move_to(cr, 40, kFloorY);
    cairo_line_to(cr, kW - 40, kFloorY);
    cairo_line_to(cr, kW, kFloorY + 40);
    cairo_line_to(cr, kW, kH);
    cairo_line_to(cr, 0, kH);
    cairo_line_to(cr, 0, kFloorY + 40);
    cairo_close_path(cr);
    FillLit(cr, floor, 0.3);
    cairo_new_path(cr);
    SetColour(cr, Darker(floor, 0.3), 0.7);
    cairo_set_line_width(cr, 1);
    if (planks) {
        for (int i = -8; i <= 8; ++i) {
            cairo_move_to(cr, kW / 2.0 + i * 22, kFloorY);
            cairo_line_to(cr, kW / 2.0 + i * 60, kH);
        }
    } else {
        for (int i = 0; i < 8; ++i) {
            const double y = kFloorY + 8 + i * i * 3.2;
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, kW, y);
        }
        for (int i = -8; i <= 8; ++i) {
            cairo_move_to(cr, kW / 2.0 + i * 30, kFloorY);
            cairo_line_to(cr, kW / 2.0 + i * 70, kH);
        }
    }
    cairo_stroke(cr);
    // Ceiling beams.
    for (int i = 0; i < 3; ++i)
        Rect(cr, 0, 8 + i * 3, kW, 10, Palette::Timber, 0.4);
}

void Window(cairo_t* cr, double x, double y, double w, double h, bool arched) {
    cairo_new_path(cr);
    if (arched) {
        cairo_move_to(cr, x, y + h);
        cairo_line_to(cr, x, y + w / 2);
        cairo_arc(cr, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
        cairo_line_to(cr, x + w, y + h);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, x, y, w, h);
    }
    cairo_pattern_t* sky = cairo_pattern_create_linear(x, y, x, y + h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.62, 0.78, 0.90);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.86, 0.92, 0.95);
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Leading of the panes.
    SetColour(cr, Palette::Ink, 0.6);
    cairo_set_line_width(cr, 1);
    for (double px = x + 10; px < x + w - 4; px += 10) {
        cairo_move_to(cr, px, y + 6);
        cairo_line_to(cr, px, y + h);
    }
    for (double py = y + h - 12; py > y + 6; py -= 12) {
        cairo_move_to(cr, x, py);
        cairo_line_to(cr, x + w, py);
    }
    cairo_stroke(cr);
}

void Barrel(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - 12 * s, y);
    cairo_curve_to(cr, x - 16 * s, y - 14 * s, x - 16 * s, y - 26 * s, x - 12 * s, y - 40 * s);
    cairo_line_to(cr, x + 12 * s, y - 40 * s);
    cairo_curve_to(cr, x + 16 * s, y - 26 * s, x + 16 * s, y - 14 * s, x + 12 * s, y);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.5);
    Outline(cr, Palette::Wood);
    SetColour(cr, Rgb{0.25, 0.25, 0.27});
    cairo_set_line_width(cr, 2 * s);
    for (double f : {0.2, 0.8}) {
        cairo_move_to(cr, x - 14.5 * s, y - 40 * s * f);
        cairo_line_to(cr, x + 14.5 * s, y - 40 * s * f);
    }
    cairo_stroke(cr);
}

void Crate(cairo_t* cr, double x, double y, double w, double h, const Rgb& goods) {
    Rect(cr, x, y, w, h, Palette::Wood, 0.6);
    cairo_new_path(cr);
    for (int i = 0; i < 5; ++i)
        Ellipse(cr, x + w * (0.15 + 0.17 * i), y - 3, w * 0.1, 5);
    FillLit(cr, goods, 0.7);
    Outline(cr, goods);
}

void Sack(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - 14, y);
    cairo_curve_to(cr, x - 20, y - 20, x - 10, y - 34, x - 4, y - 36);
    cairo_line_to(cr, x + 4, y - 36);
    cairo_curve_to(cr, x + 10, y - 34, x + 20, y - 20, x + 14, y);
    cairo_close_path(cr);
    FillLit(cr, Palette::Sand, 0.5);
    Outline(cr, Palette::Sand);
}

// A standing figure of the town, seen from the front.
void Figure(cairo_t* cr, double x, double y, const Rgb& coat, double arm = 0) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - 12, y);
    cairo_line_to(cr, x - 9, y - 40);
    cairo_line_to(cr, x + 9, y - 40);
    cairo_line_to(cr, x + 12, y);
    cairo_close_path(cr);
    FillLit(cr, coat, 0.5);
    Outline(cr, coat);
    // Arm, raised by `arm` (radians).
    cairo_save(cr);
    cairo_translate(cr, x + 8, y - 36);
    cairo_rotate(cr, -arm);
    cairo_rectangle(cr, 0, -2, 16, 5);
    FillLit(cr, coat, 0.3);
    Outline(cr, coat);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_arc(cr, x, y - 48, 8, 0, 2 * kPi);
    FillLit(cr, Rgb{0.92, 0.74, 0.60}, 0.7);
    Outline(cr, Rgb{0.92, 0.74, 0.60});
    Rect(cr, x - 9, y - 58, 18, 5, Darker(coat, 0.4));
}

void Steam(cairo_t* cr, double x, double y, double phase, double alpha) {
    for (int i = 0; i < 4; ++i) {
        const double t = std::fmod(phase + i * 0.25, 1.0);
        cairo_new_path(cr);
        cairo_arc(cr, x + std::sin(t * 2 * kPi + i) * 10, y - t * 50, 8 + t * 10, 0, 2 * kPi);
        SetColour(cr, Rgb{1, 1, 1}, alpha * (1 - t));
        cairo_fill(cr);
    }
}

void Tub(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    Ellipse(cr, x, y, 55, 14);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 55, y);
    cairo_curve_to(cr, x - 55, y + 38, x + 55, y + 38, x + 55, y);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.4);
    Outline(cr, Palette::Wood);
    cairo_new_path(cr);
    Ellipse(cr, x, y, 52, 12);
    FillLit(cr, Palette::Shallows, 0.8);
    Outline(cr, Palette::Sea);
    SetColour(cr, Rgb{0.25, 0.25, 0.27});
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x - 53, y + 12);
    cairo_curve_to(cr, x - 30, y + 26, x + 30, y + 26, x + 53, y + 12);
    cairo_stroke(cr);
}

void Stall(cairo_t* cr, double x, double y, const Rgb& stripe, const Rgb& goods) {
    // Table.
    Rect(cr, x, y, 110, 12, Palette::Wood, 0.7);
    Rect(cr, x + 4, y + 12, 8, 40, Palette::Timber);
    Rect(cr, x + 98, y + 12, 8, 40, Palette::Timber);
    // Striped awning on two poles.
    Rect(cr, x + 2, y - 80, 5, 80, Palette::Timber);
    Rect(cr, x + 103, y - 80, 5, 80, Palette::Timber);
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, x - 6 + i * 20.3, y - 92);
        cairo_line_to(cr, x - 6 + (i + 1) * 20.3, y - 92);
        cairo_line_to(cr, x - 6 + (i + 1) * 20.3, y - 72);
        cairo_line_to(cr, x - 6 + i * 20.3 + 10, y - 66);
        cairo_line_to(cr, x - 6 + i * 20.3, y - 72);
        cairo_close_path(cr);
        FillLit(cr, i % 2 ? Palette::Sail : stripe, 0.6);
        Outline(cr, stripe);
    }
    for (int i = 0; i < 4; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, x + 20 + i * 23, y - 6, 8, 0, 2 * kPi);
        FillLit(cr, goods, 0.8);
        Outline(cr, goods);
    }
}

void Hush(cairo_t* cr, double top, const Rgb& tone, double strength, double fade);

void MarketHall(cairo_t* cr) {
    Room(cr, Palette::Brick, Palette::Cobble, false, true);
    // The open arcades of the hall, showing the square outside.
    for (int i = 0; i < 3; ++i) {
        const double x = 70 + i * 100;
        cairo_new_path(cr);
        cairo_move_to(cr, x, 250);
        cairo_line_to(cr, x, 110);
        cairo_arc(cr, x + 40, 110, 40, kPi, 2 * kPi);
        cairo_line_to(cr, x + 80, 250);
        cairo_close_path(cr);
        SetColour(cr, Rgb{0.70, 0.84, 0.92});
        cairo_fill_preserve(cr);
        SetColour(cr, Palette::Sandstone);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        // Roofs of the houses across the square.
        cairo_new_path(cr);
        cairo_move_to(cr, x + 4, 250);
        cairo_line_to(cr, x + 4, 200);
        cairo_line_to(cr, x + 28, 176);
        cairo_line_to(cr, x + 52, 200);
        cairo_line_to(cr, x + 52, 250);
        cairo_close_path(cr);
        FillLit(cr, i % 2 ? Palette::Plaster : Palette::Brick, 0.4);
    }
    Stall(cr, 50, 300, Palette::Town, Rgb{0.85, 0.55, 0.15});
    Stall(cr, 265, 300, Rgb{0.15, 0.40, 0.20}, Rgb{0.75, 0.15, 0.15});
    for (int i = 0; i < 4; ++i)
        Barrel(cr, 60 + i * 34, 470, 1.1);
    Crate(cr, 250, 420, 60, 40, Rgb{0.55, 0.75, 0.25});
    Crate(cr, 320, 430, 60, 40, Rgb{0.85, 0.70, 0.30});
    Sack(cr, 210, 480);
    Sack(cr, 380, 490);
    // The stock of goods fills the panel from row 50 down with its table: the arcades, the
    // stalls and the barrels recede behind it; the trader stays clear.
    Hush(cr, 50, Palette::Brick, 0.8, 24);
    Figure(cr, 200, 400, Rgb{0.30, 0.20, 0.45});
}

// The people of the rooms, at the scale of the tavern's half figures and lit like the rooms.
// A person is drawn about his waist's centre; `full` adds the robe down to the feet.
enum Headwear { kBareHead, kCoif, kBeret, kFurHat, kHood, kFeltHat, kTonsure };
struct Look {
    Rgb coat;
    Rgb hair{0.36, 0.24, 0.14};
    Headwear head = kBareHead;
    bool beard = false;
    bool fur = false;   // the fur collar of the rich
    bool apron = false; // the crafts' apron over the coat
    Rgb apronColour{0.45, 0.32, 0.20};
    bool chain = false; // a gold chain of office
    bool bare = false;  // bathing: bare shoulders
};
enum Tool { kNoTool, kQuill, kCoin, kHammer, kMallet, kAdze, kCup, kBell, kBucket, kSaw, kTongs };
// What a person does in one frame: his head's nod (pixels down), the mouth, and his hands,
// the right one (on the viewer's right) holding `tool` tilted by `tilt`.
struct Act {
    double nod = 0;
    bool speaks = false;
    double rx = 24, ry = -10;
    double lx = -24, ly = -10;
    Tool tool = kNoTool;
    Tool leftTool = kNoTool;
    double tilt = 0;
};
enum Parts { kWhole, kBody, kHands };

constexpr Rgb kFolkSkin{0.92, 0.74, 0.60};
constexpr Rgb kFur{0.62, 0.50, 0.34};
constexpr Rgb kGold{0.90, 0.74, 0.25};
constexpr Rgb kIron{0.32, 0.32, 0.36};

void Limb(cairo_t* cr, double sx, double sy, double hx, double hy, double out, const Rgb& sleeve) {
    const double ex = (sx + hx) / 2 + out, ey = (sy + hy) / 2 + 6;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, ex, ey);
        cairo_line_to(cr, hx, hy);
        SetColour(cr, pass ? Lit(sleeve, out < 0 ? 0.5 : 0.1) : Darker(sleeve, 0.45));
        cairo_set_line_width(cr, pass ? 10 : 12.5);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void HeldTool(cairo_t* cr, Tool tool, double x, double y, double tilt) {
    if (tool == kNoTool) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    switch (tool) {
    case kQuill:
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 2);
        cairo_curve_to(cr, 6, -8, 14, -18, 20, -24);
        cairo_curve_to(cr, 14, -14, 8, -6, 2, 4);
        cairo_close_path(cr);
        FillLit(cr, Palette::Snow, 0.8);
        Outline(cr, Rgb{0.70, 0.70, 0.72});
        break;
    case kCoin:
        cairo_new_path(cr);
        Ellipse(cr, 0, -6, 5, 5);
        FillLit(cr, kGold, 0.9);
        Outline(cr, Rgb{0.60, 0.45, 0.10});
        break;
    case kHammer:
    case kMallet:
    case kAdze: {
        const double len = tool == kAdze ? 34 : 28;
        Rect(cr, -2, -len, 4, len + 6, Palette::Wood, 0.6);
        if (tool == kHammer) Rect(cr, -8, -len - 6, 16, 8, kIron, 0.7);
        if (tool == kMallet) Rect(cr, -10, -len - 10, 20, 12, Palette::Wood, 0.4);
        if (tool == kAdze) {
            cairo_new_path(cr);
            cairo_move_to(cr, -2, -len);
            cairo_curve_to(cr, 6, -len - 2, 14, -len + 4, 16, -len + 12);
            cairo_line_to(cr, 10, -len + 10);
            cairo_curve_to(cr, 8, -len + 5, 4, -len + 3, -2, -len + 4);
            cairo_close_path(cr);
            FillLit(cr, Rgb{0.70, 0.72, 0.76}, 0.8);
            Outline(cr, kIron);
        }
        break;
    }
    case kCup:
        cairo_new_path(cr);
        cairo_move_to(cr, -6, -20);
        cairo_line_to(cr, 6, -20);
        cairo_line_to(cr, 3, -10);
        cairo_line_to(cr, 1, -4);
        cairo_line_to(cr, 4, 0);
        cairo_line_to(cr, -4, 0);
        cairo_line_to(cr, -1, -4);
        cairo_line_to(cr, -3, -10);
        cairo_close_path(cr);
        FillLit(cr, kGold, 0.8);
        Outline(cr, Rgb{0.60, 0.45, 0.10});
        break;
    case kBell:
        Rect(cr, -1.5, 0, 3, 6, Palette::Wood, 0.6);
        cairo_new_path(cr);
        cairo_move_to(cr, -4, 6);
        cairo_curve_to(cr, -4, 12, -8, 18, -9, 20);
        cairo_line_to(cr, 9, 20);
        cairo_curve_to(cr, 8, 18, 4, 12, 4, 6);
        cairo_close_path(cr);
        FillLit(cr, kGold, 0.8);
        Outline(cr, Rgb{0.60, 0.45, 0.10});
        break;
    case kBucket:
        cairo_new_path(cr);
        cairo_move_to(cr, -12, 4);
        cairo_line_to(cr, 12, 4);
        cairo_line_to(cr, 9, 26);
        cairo_line_to(cr, -9, 26);
        cairo_close_path(cr);
        FillLit(cr, Palette::Wood, 0.5);
        Outline(cr, Palette::Wood);
        SetColour(cr, kIron);
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, 0, 4, 11, kPi, 2 * kPi);
        cairo_stroke(cr);
        break;
    case kSaw:
        cairo_new_path(cr);
        cairo_move_to(cr, -4, -2);
        cairo_line_to(cr, -52, 10);
        cairo_line_to(cr, -52, 16);
        cairo_line_to(cr, -4, 8);
        cairo_close_path(cr);
        FillLit(cr, Rgb{0.72, 0.74, 0.78}, 0.8);
        Outline(cr, kIron);
        Rect(cr, -4, -4, 8, 14, Palette::Wood, 0.6);
        break;
    case kTongs:
        SetColour(cr, kIron);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 30, 12);
        cairo_move_to(cr, 0, 3);
        cairo_line_to(cr, 30, 15);
        cairo_stroke(cr);
        break;
    default:
        break;
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

void Townsman(cairo_t* cr, double x, double y, double s, const Look& look, const Act& act, bool full = false,
              Parts parts = kWhole) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    const Rgb coat = look.bare ? kFolkSkin : look.coat;
    if (parts != kHands) {
        if (full) {
            SoftShadow(cr, 6, 98, 40, 7);
            cairo_new_path(cr);
            cairo_move_to(cr, -34, -2);
            cairo_line_to(cr, -40, 94);
            cairo_line_to(cr, 40, 94);
            cairo_line_to(cr, 34, -2);
            cairo_close_path(cr);
            FillLit(cr, Darker(coat, 0.1), 0.3);
            Outline(cr, coat);
            for (int side : {-1, 1}) {
                cairo_new_path(cr);
                Ellipse(cr, side * 15, 96, 11, 4.5);
                FillLit(cr, Rgb{0.22, 0.15, 0.10}, 0.4);
            }
            if (look.apron) {
                cairo_new_path(cr);
                cairo_move_to(cr, -22, -2);
                cairo_line_to(cr, -26, 84);
                cairo_line_to(cr, 26, 84);
                cairo_line_to(cr, 22, -2);
                cairo_close_path(cr);
                FillLit(cr, look.apronColour, 0.5);
                Outline(cr, look.apronColour);
            }
        }
        // Torso.
        cairo_new_path(cr);
        cairo_move_to(cr, -34, 0);
        cairo_curve_to(cr, -36, -28, -32, -54, -16, -58);
        cairo_line_to(cr, 16, -58);
        cairo_curve_to(cr, 32, -54, 36, -28, 34, 0);
        cairo_close_path(cr);
        FillLit(cr, coat, 0.4);
        Outline(cr, coat);
        if (look.apron) {
            cairo_new_path(cr);
            cairo_rectangle(cr, -17, -40, 34, 41);
            FillLit(cr, look.apronColour, 0.5);
            Outline(cr, look.apronColour);
        }
        if (!look.bare && !look.apron) {
            // The coat's opening and belt.
            SetColour(cr, Darker(coat, 0.4));
            cairo_set_line_width(cr, 1.2);
            cairo_move_to(cr, 0, -54);
            cairo_line_to(cr, 0, 0);
            cairo_stroke(cr);
            Rect(cr, -33, -12, 66, 5, Darker(coat, 0.5), 0.3);
        }
        if (look.fur) {
            cairo_new_path(cr);
            Ellipse(cr, 0, -56, 27, 8);
            FillLit(cr, kFur, 0.6);
            Outline(cr, kFur);
        }
        if (look.chain) {
            SetColour(cr, kGold);
            cairo_set_line_width(cr, 2.5);
            cairo_move_to(cr, -20, -55);
            cairo_curve_to(cr, -16, -36, 16, -36, 20, -55);
            cairo_stroke(cr);
            cairo_new_path(cr);
            Ellipse(cr, 0, -38, 5, 5);
            FillLit(cr, kGold, 0.9);
            Outline(cr, Rgb{0.60, 0.45, 0.10});
        }
        // Arms.
        Limb(cr, -26, -50, act.lx, act.ly, -9, coat);
        Limb(cr, 26, -50, act.rx, act.ry, 9, coat);
    }
    if (parts != kBody) {
        for (int side : {-1, 1}) {
            const double hx = side < 0 ? act.lx : act.rx, hy = side < 0 ? act.ly : act.ry;
            if (side > 0) HeldTool(cr, act.tool, hx, hy, act.tilt);
            if (side < 0) HeldTool(cr, act.leftTool, hx, hy, 0);
            cairo_new_path(cr);
            Ellipse(cr, hx, hy, 6, 5.5);
            FillLit(cr, kFolkSkin, 0.6);
            Outline(cr, kFolkSkin);
        }
    }
    if (parts == kHands) {
        cairo_restore(cr);
        return;
    }
    // Neck and head.
    const double hy = -80 + act.nod;
    if (look.head == kHood) {
        cairo_new_path(cr);
        Ellipse(cr, 0, hy + 2, 21, 23);
        FillLit(cr, Darker(coat, 0.15), 0.4);
        Outline(cr, coat);
    }
    if (look.head == kCoif) {
        cairo_new_path(cr);
        Ellipse(cr, 0, hy, 18, 22);
        FillLit(cr, Palette::Sail, 0.7);
        Outline(cr, Rgb{0.70, 0.68, 0.62});
    }
    Rect(cr, -5, -66, 10, 10, Darker(kFolkSkin, 0.1), 0.3);
    cairo_new_path(cr);
    Ellipse(cr, 0, hy, look.head == kCoif ? 12.5 : 14, look.head == kCoif ? 16 : 17);
    FillLit(cr, kFolkSkin, 0.7);
    Outline(cr, kFolkSkin);
    if (look.beard) {
        cairo_new_path(cr);
        cairo_move_to(cr, -13, hy + 2);
        cairo_curve_to(cr, -12, hy + 20, 12, hy + 20, 13, hy + 2);
        cairo_curve_to(cr, 8, hy + 10, -8, hy + 10, -13, hy + 2);
        cairo_close_path(cr);
        FillLit(cr, look.hair, 0.5);
    }
    SetColour(cr, Palette::Ink);
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, side * 5, hy - 2, 1.6, 0, 2 * kPi);
        cairo_fill(cr);
    }
    if (act.speaks) {
        cairo_new_path(cr);
        Ellipse(cr, 0, hy + 8, 3.5, 2.8);
        SetColour(cr, Rgb{0.35, 0.12, 0.10});
        cairo_fill(cr);
    } else {
        SetColour(cr, Rgb{0.55, 0.25, 0.20});
        cairo_set_line_width(cr, 1.3);
        cairo_move_to(cr, -4, hy + 8);
        cairo_line_to(cr, 4, hy + 8);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    switch (look.head) {
    case kBareHead:
        cairo_arc(cr, 0, hy - 4, 14.5, kPi, 2 * kPi);
        FillLit(cr, look.hair, 0.5);
        break;
    case kBeret:
        cairo_arc(cr, 0, hy - 4, 14.5, kPi, 2 * kPi);
        FillLit(cr, look.hair, 0.5);
        cairo_new_path(cr);
        Ellipse(cr, 0, hy - 15, 18, 6.5);
        FillLit(cr, Darker(coat, 0.45), 0.6);
        Outline(cr, Darker(coat, 0.45));
        break;
    case kFurHat:
        cairo_new_path(cr);
        cairo_move_to(cr, -16, hy - 8);
        cairo_line_to(cr, -15, hy - 28);
        cairo_curve_to(cr, -8, hy - 32, 8, hy - 32, 15, hy - 28);
        cairo_line_to(cr, 16, hy - 8);
        cairo_close_path(cr);
        FillLit(cr, kFur, 0.6);
        Outline(cr, kFur);
        break;
    case kFeltHat:
        Ellipse(cr, 0, hy - 12, 22, 5);
        FillLit(cr, Rgb{0.30, 0.24, 0.16}, 0.6);
        cairo_new_path(cr);
        cairo_arc(cr, 0, hy - 13, 11, kPi, 2 * kPi);
        FillLit(cr, Rgb{0.30, 0.24, 0.16}, 0.5);
        Outline(cr, Rgb{0.30, 0.24, 0.16});
        break;
    case kHood:
        cairo_arc(cr, 0, hy - 2, 17, kPi * 1.02, kPi * 1.98);
        cairo_line_to(cr, 0, hy - 30);
        cairo_close_path(cr);
        FillLit(cr, Darker(coat, 0.15), 0.6);
        Outline(cr, coat);
        break;
    case kTonsure:
        cairo_arc(cr, 0, hy - 6, 14, kPi * 1.05, kPi * 1.95);
        cairo_set_line_width(cr, 4);
        SetColour(cr, look.hair);
        cairo_stroke(cr);
        break;
    default:
        break;
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// One of the congregation, kneeling and seen from behind, the head bowed by `bow` (0 to 1).
void Kneeler(cairo_t* cr, double x, double y, double s, const Rgb& coat, const Rgb& hair, Headwear head,
             double bow) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_new_path(cr);
    cairo_move_to(cr, -28, 0);
    cairo_curve_to(cr, -30, -22, -26, -40, -12, -44);
    cairo_line_to(cr, 12, -44);
    cairo_curve_to(cr, 26, -40, 30, -22, 28, 0);
    cairo_close_path(cr);
    FillLit(cr, coat, 0.4);
    Outline(cr, coat);
    const double hy = -56 + bow * 8;
    cairo_new_path(cr);
    if (head == kCoif) {
        Ellipse(cr, 0, hy, 15, 17);
        FillLit(cr, Palette::Sail, 0.7);
        Outline(cr, Rgb{0.70, 0.68, 0.62});
    } else if (head == kHood) {
        Ellipse(cr, 0, hy, 16, 18);
        FillLit(cr, Darker(coat, 0.15), 0.5);
        Outline(cr, coat);
    } else {
        Rect(cr, -4, hy + 10, 8, 8, kFolkSkin, 0.3);
        cairo_new_path(cr);
        Ellipse(cr, 0, hy, 13, 15);
        FillLit(cr, hair, 0.5);
        Outline(cr, hair);
        // The ears either side of the bowed head.
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            Ellipse(cr, side * 13, hy + 2, 2.5, 4);
            FillLit(cr, kFolkSkin, 0.5);
        }
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// Half of a wave that rises from 0 and falls back to 0 over a strip that plays once, so that
// its first frame is the person at rest as the painting shows him.
double Once(int frame, int frames) {
    return std::sin(kPi * frame / frames);
}
double Cycle(int frame, int frames, double offset = 0) {
    return std::sin(2 * kPi * frame / frames + offset);
}

// A bale of cloth in sackcloth, corded crosswise, with a merchant's mark.
void Bale(cairo_t* cr, double x, double y, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + 4, y);
    cairo_line_to(cr, x + w - 4, y);
    cairo_curve_to(cr, x + w + 2, y + 2, x + w + 2, y + h - 2, x + w - 4, y + h);
    cairo_line_to(cr, x + 4, y + h);
    cairo_curve_to(cr, x - 2, y + h - 2, x - 2, y + 2, x + 4, y);
    cairo_close_path(cr);
    FillLit(cr, Rgb{0.72, 0.62, 0.44}, 0.5);
    Outline(cr, Rgb{0.72, 0.62, 0.44});
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x + w * 0.3, y);
    cairo_line_to(cr, x + w * 0.3, y + h);
    cairo_move_to(cr, x + w * 0.7, y);
    cairo_line_to(cr, x + w * 0.7, y + h);
    cairo_move_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_stroke(cr);
    // The owner's mark in ink.
    SetColour(cr, Palette::Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, x + w / 2, y + h * 0.15);
    cairo_line_to(cr, x + w / 2, y + h * 0.42);
    cairo_move_to(cr, x + w / 2 - 5, y + h * 0.22);
    cairo_line_to(cr, x + w / 2 + 5, y + h * 0.22);
    cairo_stroke(cr);
}

// A candle standing at (x, base) whose flame, `flame` pixels tall and more, flickers by frame;
// an unlit one has its wick only.
void Candle(cairo_t* cr, double x, double base, double flame, int frame, bool lit = true) {
    Rect(cr, x - 3, base, 6, 20, Palette::Sail, 0.8);
    cairo_new_path(cr);
    if (!lit) {
        SetColour(cr, Palette::Ink);
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, x, base);
        cairo_line_to(cr, x, base - 4);
        cairo_stroke(cr);
        return;
    }
    const double h = flame + (frame % 3) * 2, lean = (frame % 2 ? 1.5 : -1.5);
    cairo_move_to(cr, x, base);
    cairo_curve_to(cr, x - 6, base - 4, x + lean, base - h, x + lean, base - h);
    cairo_curve_to(cr, x + lean, base - h, x + 6, base - 4, x, base);
    SetColour(cr, Rgb{1.0, 0.80, 0.25});
    cairo_fill(cr);
}

// Which of a room's people moves in the frame being drawn: the animation's number in the
// room's set and its frame; -1 paints the room at rest.
struct Moving {
    int anim = -1;
    int frame = 0;
    bool Is(int a) const { return anim == a; }
};

// A plain wash over the part of a room that a page's translucent panel covers, so that the
// panel's text stands on a calm ground: the detail below `top` fades into `tone`, over `fade`
// rows. The people and their furniture are painted after it and keep their detail.
void Hush(cairo_t* cr, double top, const Rgb& tone, double strength, double fade = 24) {
    cairo_pattern_t* wash = cairo_pattern_create_linear(0, top - fade, 0, top);
    cairo_pattern_add_color_stop_rgba(wash, 0, tone.r, tone.g, tone.b, 0);
    cairo_pattern_add_color_stop_rgba(wash, 1, tone.r, tone.g, tone.b, strength);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, top - fade, kW, kH - top + fade);
    cairo_set_source(cr, wash);
    cairo_fill(cr);
    cairo_pattern_destroy(wash);
}

// The trading office: the clerk at his desk among the bales, writing by candlelight.
void Kontor(cairo_t* cr, Moving m = {}) {
    Room(cr, Palette::Plaster, Palette::Wood, true, false);
    // Timber framing of the plastered wall.
    for (int i = 0; i < 6; ++i)
        Rect(cr, 40 + i * 69, 30, 8, kFloorY - 30, Palette::Timber, 0.3);
    Window(cr, 70, 60, 90, 110, false);
    // Shelves full of ledgers.
    for (int s = 0; s < 3; ++s) {
        Rect(cr, 230, 70 + s * 55, 150, 6, Palette::Wood, 0.7);
        for (int b = 0; b < 11; ++b) {
            const Rgb bind = b % 3 == 0 ? Palette::Town : b % 3 == 1 ? Palette::Timber : Palette::Copper;
            Rect(cr, 234 + b * 13, 70 + s * 55 - 34 - (b % 2) * 4, 11, 34 + (b % 2) * 4, bind, 0.4);
        }
    }
    // The pages' panels reach up to row 50: the window and the shelves recede behind them.
    Hush(cr, 50, Palette::Plaster, 0.85);
    // Bales stacked against the wall and by the shelves.
    Bale(cr, 48, 282, 74, 46);
    Bale(cr, 58, 242, 60, 40);
    Bale(cr, 330, 292, 62, 42);
    // The clerk: he writes in the ledger; looking up, he lifts the quill to his chin.
    const Look clerk{Rgb{0.16, 0.26, 0.24}, Rgb{0.40, 0.28, 0.16}, kBeret};
    Act a;
    a.nod = 3;
    a.rx = 22;
    a.ry = -14;
    a.lx = -26;
    a.ly = -12;
    a.tool = kQuill;
    a.tilt = 0.2;
    int flicker = 0;
    if (m.Is(0)) {
        const double up = Once(m.frame, 6);
        a.nod = 3 - 7 * up;
        a.rx = 22 + 4 * up;
        a.ry = -14 - 40 * up;
        a.tilt = 0.2 - 0.6 * up;
        flicker = m.frame;
    } else if (m.Is(1)) {
        a.rx = 22 + 5 * Cycle(m.frame, 4);
        a.ry = -14 + 2 * Once(m.frame, 8);
        a.tilt = 0.2 + (m.frame % 2) * 0.15;
        a.nod = 3 + Once(m.frame, 8);
        flicker = m.frame;
    }
    Townsman(cr, 202, 334, 0.72, clerk, a, false, kBody);
    // The merchant's desk with the open ledger, the scales and a chest of coin.
    Rect(cr, 110, 330, 210, 20, Palette::Wood, 0.8);
    Rect(cr, 120, 350, 190, 70, Palette::Wood, 0.2);
    cairo_new_path(cr);
    cairo_move_to(cr, 160, 326);
    cairo_line_to(cr, 214, 318);
    cairo_line_to(cr, 268, 326);
    cairo_line_to(cr, 214, 332);
    cairo_close_path(cr);
    FillLit(cr, Palette::Parchment, 0.9);
    Outline(cr, Palette::Ink);
    Townsman(cr, 202, 334, 0.72, clerk, a, false, kHands);
    Rect(cr, 30, 420, 80, 50, Palette::Timber, 0.4);
    Rect(cr, 34, 410, 72, 12, Rgb{0.75, 0.60, 0.20}, 0.8);
    for (int i = 0; i < 3; ++i)
        Sack(cr, 320 + i * 28, 480 - i * 6);
    Barrel(cr, 390, 420, 1.0);
    // The candle on its holder at the desk's end.
    Rect(cr, 243, 306, 14, 14, Rgb{0.75, 0.60, 0.20}, 0.8);
    Candle(cr, 250, 288, 9, flicker);
}

// The lender at his counting table: stacks of coin, the ledger and the scales before him.
void Bank(cairo_t* cr, Moving m = {}) {
    Room(cr, Palette::Sandstone, Palette::Cobble, false, false);
    for (int i = 0; i < 4; ++i)
        Rect(cr, 60 + i * 95, 40, 26, 290, Palette::Sandstone, 0.7);
    // An iron-bound chest behind him.
    Rect(cr, 300, 262, 70, 44, Palette::Timber, 0.4);
    Rect(cr, 300, 276, 70, 5, kIron, 0.6);
    const Look lender{Rgb{0.42, 0.10, 0.12}, Rgb{0.62, 0.60, 0.58}, kFurHat, true, true};
    Act a;
    a.nod = 3;
    a.rx = 30;
    a.ry = -14;
    a.lx = -28;
    a.ly = -14;
    a.tool = kCoin;
    if (m.Is(0)) {
        // He counts: the hand goes from the stack to the heap and back.
        a.rx = 30 + 14 * Cycle(m.frame, 8);
        a.ry = -14 - 6 * std::fabs(Cycle(m.frame, 8));
        a.nod = 3 + Once(m.frame, 8);
    } else if (m.Is(1)) {
        // He looks up and names his terms, the left hand open.
        const double up = Once(m.frame, 6);
        a.nod = 3 - 6 * up;
        a.speaks = m.frame % 2 == 1;
        a.lx = -28 - 6 * up;
        a.ly = -14 - 30 * up;
    }
    Townsman(cr, 212, 312, 0.8, lender, a, false, kBody);
    Rect(cr, 90, 310, 250, 50, Palette::Wood, 0.4);
    // The ledger open at his left, the stacks of coin at his right and before him.
    cairo_new_path(cr);
    cairo_move_to(cr, 110, 306);
    cairo_line_to(cr, 150, 300);
    cairo_line_to(cr, 190, 306);
    cairo_line_to(cr, 150, 312);
    cairo_close_path(cr);
    FillLit(cr, Palette::Parchment, 0.9);
    Outline(cr, Palette::Ink);
    for (int st = 0; st < 4; ++st) {
        const double sx = 240 + st * 22, n = 2 + (st * 3) % 4;
        for (int c = 0; c < n; ++c) {
            cairo_new_path(cr);
            Ellipse(cr, sx, 306 - c * 3, 9, 3.5);
            FillLit(cr, kGold, 0.8);
            Outline(cr, Rgb{0.70, 0.55, 0.10});
        }
    }
    // The scales at the table's end.
    Rect(cr, 318, 270, 3, 36, Palette::Timber, 0.6);
    SetColour(cr, Palette::Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 304, 272);
    cairo_line_to(cr, 336, 272);
    cairo_stroke(cr);
    for (int sgn : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, 319 + sgn * 15, 284, 7, 0, kPi);
        FillLit(cr, kGold, 0.7);
        Outline(cr, Rgb{0.55, 0.40, 0.10});
    }
    Townsman(cr, 212, 312, 0.8, lender, a, false, kHands);
}

// The bath house: the attendant with her bucket between the tubs; the councillors who are
// present bathe in the steam.
void BathHouse(cairo_t* cr, Moving m = {}) {
    Room(cr, Rgb{0.78, 0.82, 0.80}, Rgb{0.70, 0.66, 0.60}, false, false);
    // Tiles of the bath's walls.
    SetColour(cr, Rgb{0.55, 0.65, 0.66}, 0.7);
    cairo_set_line_width(cr, 1);
    for (int y = 40; y < kFloorY; y += 20) {
        cairo_move_to(cr, 40, y + 0.5);
        cairo_line_to(cr, kW - 40, y + 0.5);
    }
    for (int x = 40; x < kW - 40; x += 20) {
        cairo_move_to(cr, x + 0.5, 40);
        cairo_line_to(cr, x + 0.5, kFloorY);
    }
    cairo_stroke(cr);
    // The dome above the basin.
    cairo_new_path(cr);
    cairo_arc(cr, kW / 2.0, 170, 130, kPi, 2 * kPi);
    cairo_close_path(cr);
    FillLit(cr, Palette::Copper, 0.6);
    Outline(cr, Palette::Copper, 2);
    Window(cr, kW / 2.0 - 25, 70, 50, 90, true);
    const double tubX[2] = {120, 300};
    for (int t = 0; t < 2; ++t) {
        Tub(cr, tubX[t], 300);
        // A bather: a councillor up to his shoulders in the water.
        const bool in = m.Is(2) ? t == 0 : (m.Is(3) || m.Is(4)) && t == 1;
        if (in) {
            const Look bather{Rgb{},     t ? Rgb{0.58, 0.56, 0.54} : Rgb{0.40, 0.26, 0.14},
                              kBareHead, t == 1,
                              false,     false,
                              Rgb{},     false,
                              true};
            Steam(cr, tubX[t], 290, m.frame / 6.0 + t * 0.5, 0.35);
            Act a;
            a.nod = 2 * Cycle(m.frame, 6);
            a.lx = -44;
            a.ly = -16;
            a.rx = 44;
            a.ry = -16;
            if (m.Is(2)) a.speaks = m.frame % 2 == 1;
            if (m.Is(4)) {
                // He pours water over his head.
                const double up = Once(m.frame, 6);
                a.rx = 44 - 30 * up;
                a.ry = -16 - 76 * up;
            }
            // Up to his chest in the water, his hands on the rim.
            cairo_save(cr);
            cairo_rectangle(cr, tubX[t] - 60, 200, 120, 102);
            cairo_clip(cr);
            Townsman(cr, tubX[t], 322, 0.7, bather, a, false, kBody);
            cairo_restore(cr);
            cairo_new_path(cr);
            Ellipse(cr, tubX[t], 302, 42, 5);
            SetColour(cr, Palette::Shallows, 0.75);
            cairo_fill(cr);
            Townsman(cr, tubX[t], 322, 0.7, bather, a, false, kHands);
        } else {
            Steam(cr, tubX[t], 290, t * 0.5, 0.35);
        }
    }
    // Towels on a line and the stove that heats the water.
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 40, 200);
    cairo_line_to(cr, 120, 210);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i)
        Rect(cr, 50 + i * 24, 203 + i * 3, 18, 30, Palette::Sail, 0.7);
    Rect(cr, 340, 380, 60, 90, Palette::Brick, 0.3);
    cairo_new_path(cr);
    cairo_rectangle(cr, 355, 430, 30, 24);
    SetColour(cr, Rgb{0.95, 0.55, 0.10});
    cairo_fill(cr);
    // The attendant: a woman in coif and apron; at work she lifts the bucket to pour.
    const Look attendant{Rgb{0.30, 0.40, 0.55}, Rgb{}, kCoif, false, false, true, Palette::Sail};
    Act a;
    a.rx = 34;
    a.ry = -6;
    a.lx = -26;
    a.ly = -20;
    a.tool = kBucket;
    if (m.Is(1)) {
        const double up = std::fabs(Cycle(m.frame, 6));
        a.rx = 34 + 6 * up;
        a.ry = -6 - 34 * up;
        a.tilt = -0.6 * up;
        a.nod = 2 * up;
    }
    Townsman(cr, 212, 400, 0.62, attendant, a, true);
}

// The town hall: the mayor with his chain and four councillors at the long table under the
// banners.
constexpr double kCouncilX[5] = {86, 149, 212, 275, 338};

void TownHall(cairo_t* cr, Moving m = {}) {
    Room(cr, Palette::Brick, Palette::Cobble, false, true);
    for (int i = 0; i < 4; ++i) {
        cairo_new_path(cr);
        // Short enough to end above the info page's panel.
        cairo_move_to(cr, 70 + i * 85, 40);
        cairo_line_to(cr, 110 + i * 85, 40);
        cairo_line_to(cr, 110 + i * 85, 120);
        cairo_line_to(cr, 90 + i * 85, 104);
        cairo_line_to(cr, 70 + i * 85, 120);
        cairo_close_path(cr);
        FillLit(cr, i % 2 ? Palette::Town : Palette::Snow, 0.6);
        Outline(cr, Palette::Town);
    }
    // The info page's panel starts at row 168, over the banners' tails.
    Hush(cr, 150, Palette::Brick, 0.75);
    // The chairs' high backs behind the council.
    for (int p = 0; p < 5; ++p)
        Rect(cr, kCouncilX[p] - 20, 228 - (p == 2 ? 12 : 0), 40, 100, Palette::Timber, 0.4);
    const Look looks[5] = {
        {Rgb{0.45, 0.10, 0.12}, Rgb{0.40, 0.28, 0.16}, kBeret, false, true},
        {Rgb{0.14, 0.14, 0.18}, Rgb{0.60, 0.58, 0.55}, kBareHead, true, true},
        {Rgb{0.50, 0.08, 0.10}, Rgb{0.55, 0.52, 0.50}, kFurHat, true, true, false, Rgb{}, true},
        {Rgb{0.14, 0.20, 0.32}, Rgb{0.30, 0.20, 0.12}, kBeret, false, true},
        {Rgb{0.30, 0.12, 0.20}, Rgb{0.70, 0.60, 0.40}, kFeltHat, true, false},
    };
    // Animations 0, 1, 3 are the councillors at the sides, 2 the one who writes, 4 the mayor's
    // bell.
    const int animOf[5] = {0, 1, 4, 2, 3};
    Act acts[5];
    for (int p = 0; p < 5; ++p) {
        Act& a = acts[p];
        a.nod = 1;
        a.rx = 22;
        a.ry = -12;
        a.lx = -22;
        a.ly = -12;
        if (p == 3) a.tool = kQuill;
        if (p == 2) a.tool = kBell;
        if (!m.Is(animOf[p])) continue;
        const double up = Once(m.frame, 6);
        switch (p) {
        case 0: // he speaks and points
            a.speaks = m.frame % 2 == 1;
            a.rx = 22 + 8 * up;
            a.ry = -12 - 44 * up;
            break;
        case 1: // he nods and answers with an open hand
            a.nod = 1 + 5 * up;
            a.speaks = m.frame == 3;
            a.lx = -22 - 8 * up;
            a.ly = -12 - 26 * up;
            break;
        case 2: // the mayor rings his bell
            a.rx = 22 + 6 * up;
            a.ry = -12 - 50 * up;
            a.tilt = (m.frame % 2 ? 0.4 : -0.4) * up;
            break;
        case 3: // he writes
            a.rx = 22 - 8 * std::fabs(Cycle(m.frame, 3));
            a.nod = 1 + 2 * up;
            break;
        default: // he raises his hand for the vote
            a.rx = 22 + 4 * up;
            a.ry = -12 - 62 * up;
            break;
        }
    }
    for (int p = 0; p < 5; ++p)
        Townsman(cr, kCouncilX[p], 322, 0.6, looks[p], acts[p], false, kBody);
    // The long table under its red cloth, with papers and the inkwell.
    Rect(cr, 50, 320, 325, 24, Palette::Wood, 0.7);
    cairo_new_path(cr);
    cairo_rectangle(cr, 50, 326, 325, 30);
    FillLit(cr, Palette::Town, 0.4);
    Outline(cr, Palette::Town);
    for (int p : {0, 3, 4}) {
        cairo_new_path(cr);
        cairo_move_to(cr, kCouncilX[p] - 16, 320);
        cairo_line_to(cr, kCouncilX[p] + 12, 316);
        cairo_line_to(cr, kCouncilX[p] + 18, 322);
        cairo_line_to(cr, kCouncilX[p] - 10, 325);
        cairo_close_path(cr);
        FillLit(cr, Palette::Parchment, 0.9);
        Outline(cr, Palette::Ink);
    }
    Rect(cr, 296, 312, 8, 8, Palette::Ink, 0.5);
    for (int p = 0; p < 5; ++p)
        Townsman(cr, kCouncilX[p], 322, 0.6, looks[p], acts[p], false, kHands);
}

// The guild's hall: the master under the coat of arms and four members at the long table.
constexpr double kMemberX[4] = {80, 142, 282, 344};

void Guild(cairo_t* cr, Moving m = {}) {
    Room(cr, Palette::Brick, Palette::Wood, true, true);
    cairo_new_path(cr);
    cairo_move_to(cr, 170, 60);
    cairo_line_to(cr, 255, 60);
    cairo_line_to(cr, 255, 150);
    cairo_curve_to(cr, 255, 190, 212, 210, 212, 210);
    cairo_curve_to(cr, 212, 210, 170, 190, 170, 150);
    cairo_close_path(cr);
    FillLit(cr, Palette::Town, 0.6);
    Outline(cr, Rgb{0.85, 0.70, 0.25}, 3);
    const Look master{Rgb{0.12, 0.16, 0.36}, Rgb{0.55, 0.52, 0.50}, kBeret, true, true, false, Rgb{}, true};
    Act rest;
    rest.rx = 24;
    rest.ry = -12;
    rest.lx = -24;
    rest.ly = -12;
    Townsman(cr, 212, 334, 0.66, master, rest, false, kBody);
    const Rgb coats[4] = {Rgb{0.20, 0.14, 0.30}, Rgb{0.12, 0.22, 0.28}, Rgb{0.30, 0.12, 0.12},
                          Rgb{0.16, 0.16, 0.18}};
    const Headwear heads[4] = {kBeret, kBareHead, kFurHat, kBeret};
    Act acts[4];
    for (int k = 0; k < 4; ++k) {
        Act& a = acts[k];
        a = rest;
        if (k >= 2) a.tool = kCup;
        if (!m.Is(k + 1)) continue;
        const double up = Once(m.frame, 6);
        if (k < 2) {
            // One speaks with a raised hand, the other answers.
            a.speaks = m.frame % 2 == 1;
            a.rx = 24 + 4 * up;
            a.ry = -12 - (k ? 24 : 40) * up;
            a.nod = k ? 4 * up : 0;
        } else {
            // A toast: the cup is raised.
            a.rx = 24 + 2 * up;
            a.ry = -12 - 52 * up;
            a.nod = -2 * up;
        }
    }
    for (int k = 0; k < 4; ++k)
        Townsman(cr, kMemberX[k], 334, 0.6, Look{coats[k], Rgb{0.38, 0.26, 0.16}, heads[k], k == 1, true},
                 acts[k], false, kBody);
    Rect(cr, 60, 330, 305, 20, Palette::Wood, 0.7);
    Townsman(cr, 212, 334, 0.66, master, rest, false, kHands);
    for (int k = 0; k < 4; ++k)
        Townsman(cr, kMemberX[k], 334, 0.6, Look{coats[k], Rgb{0.38, 0.26, 0.16}, heads[k], k == 1, true},
                 acts[k], false, kHands);
}

// The shipyard: a hull on the stocks of the slip, half planked; one shipwright drives
// trenails from the scaffold, one shapes a timber with the adze, one saws a plank, one caulks
// the seams, and the tar kettle smokes.
void Shipyard(cairo_t* cr, Moving m = {}) {
    Room(cr, Palette::Wood, Palette::Sand, true, false);
    // The open gable onto the harbour water behind the slip.
    cairo_new_path(cr);
    cairo_rectangle(cr, 60, 60, 305, 200);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 60, 0, 260);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.62, 0.78, 0.90);
    cairo_pattern_add_color_stop_rgb(sky, 0.7, 0.86, 0.92, 0.95);
    cairo_pattern_add_color_stop_rgb(sky, 0.71, Palette::Shallows.r, Palette::Shallows.g,
                                     Palette::Shallows.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, Palette::Sea.r, Palette::Sea.g, Palette::Sea.b);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    Rect(cr, 54, 54, 317, 8, Palette::Timber, 0.6);
    // The slipway's ways and the keel blocks.
    Rect(cr, 30, 300, 365, 14, Palette::Timber, 0.5);
    for (int b = 0; b < 7; ++b)
        Rect(cr, 60 + b * 48, 290, 18, 12, Palette::Timber, 0.3);
    // The hull: keel, stem and sternpost, the lower strakes planked, the ribs standing above.
    for (int i = 0; i < 9; ++i) {
        const double x = 88 + i * 31;
        cairo_new_path(cr);
        cairo_move_to(cr, x, 286);
        cairo_curve_to(cr, x - 4, 250, x - 6, 210, x - 2, 170 + std::fabs(i - 4) * 6);
        SetColour(cr, Darker(Palette::Wood, 0.2));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 58, 286);
    cairo_curve_to(cr, 52, 260, 54, 236, 66, 220);
    cairo_line_to(cr, 360, 220);
    cairo_curve_to(cr, 376, 232, 380, 260, 370, 286);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.5);
    Outline(cr, Palette::Timber);
    SetColour(cr, Palette::Timber);
    cairo_set_line_width(cr, 1.2);
    for (int s = 1; s < 5; ++s) {
        cairo_move_to(cr, 58, 220 + s * 13);
        cairo_line_to(cr, 370, 220 + s * 13);
    }
    cairo_stroke(cr);
    Rect(cr, 48, 282, 330, 8, Palette::Timber, 0.4);
    Rect(cr, 366, 130, 10, 158, Palette::Timber, 0.5);
    Rect(cr, 48, 150, 10, 138, Palette::Timber, 0.5);
    // The scaffold along the hull.
    Rect(cr, 84, 180, 5, 150, Palette::Timber, 0.6);
    Rect(cr, 160, 180, 5, 150, Palette::Timber, 0.6);
    Rect(cr, 78, 246, 94, 7, Palette::Wood, 0.7);
    const Look wright[4] = {
        {Rgb{0.48, 0.36, 0.22}, Rgb{0.40, 0.28, 0.16}, kFeltHat, true, false, true},
        {Rgb{0.40, 0.30, 0.20}, Rgb{0.50, 0.36, 0.18}, kBareHead, false, false, true},
        {Rgb{0.36, 0.40, 0.30}, Rgb{0.30, 0.22, 0.14}, kHood},
        {Rgb{0.52, 0.42, 0.28}, Rgb{0.60, 0.50, 0.30}, kBeret, true},
    };
    Act a[4];
    // On the scaffold, his mallet swung at the hull.
    a[0].rx = 30;
    a[0].ry = -44;
    a[0].tool = kMallet;
    a[0].tilt = 0.9;
    a[0].lx = -10;
    a[0].ly = -40;
    // With the adze over the timber on the trestles.
    a[1].rx = 20;
    a[1].ry = -20;
    a[1].lx = -4;
    a[1].ly = -18;
    a[1].tool = kAdze;
    a[1].tilt = 2.4;
    a[1].nod = 4;
    // At the sawhorse, the saw in the plank.
    a[2].rx = 30;
    a[2].ry = -10;
    a[2].lx = -30;
    a[2].ly = -6;
    a[2].tool = kSaw;
    a[2].nod = 5;
    // Caulking the seams: iron in the left hand, mallet in the right.
    a[3].rx = 26;
    a[3].ry = -40;
    a[3].lx = -24;
    a[3].ly = -46;
    a[3].tool = kMallet;
    a[3].tilt = -0.6;
    const int frames = 6;
    if (m.anim >= 0 && m.anim < 4) {
        const double swing = std::fabs(Cycle(m.frame, frames));
        Act& w = a[m.anim];
        switch (m.anim) {
        case 0:
            w.tilt = 0.9 - 1.6 * swing;
            w.ry = -44 - 16 * swing;
            break;
        case 1:
            w.tilt = 2.4 - 1.4 * swing;
            w.ry = -20 - 24 * swing;
            w.nod = 4 - 2 * swing;
            break;
        case 2:
            w.rx = 30 + 14 * Cycle(m.frame, frames);
            break;
        default:
            w.tilt = -0.6 + 1.2 * swing;
            w.ry = -40 - 12 * swing;
            break;
        }
    }
    Townsman(cr, 122, 200, 0.45, wright[0], a[0], true);
    Townsman(cr, 330, 290, 0.5, wright[3], a[3], true);
    // The caulking iron against the seam.
    Rect(cr, 330 - 24 * 0.5 - 14, 290 - 46 * 0.5 - 2, 14, 3, kIron, 0.6);
    // The tar kettle on its fire.
    cairo_new_path(cr);
    Ellipse(cr, 205, 392, 22, 6);
    FillLit(cr, Rgb{0.95, 0.50, 0.10}, 0.8);
    cairo_new_path(cr);
    cairo_move_to(cr, 188, 392);
    cairo_curve_to(cr, 188, 372, 222, 372, 222, 392);
    cairo_close_path(cr);
    FillLit(cr, Rgb{0.15, 0.15, 0.16}, 0.5);
    Outline(cr, Rgb{0.15, 0.15, 0.16});
    // The timber on its trestles before the man with the adze.
    Townsman(cr, 112, 392, 0.62, wright[1], a[1], true);
    Rect(cr, 60, 440, 110, 14, Palette::Wood, 0.7);
    Rect(cr, 66, 454, 6, 26, Palette::Timber);
    Rect(cr, 158, 454, 6, 26, Palette::Timber);
    // The sawyer's plank across his sawhorse.
    Townsman(cr, 318, 410, 0.6, wright[2], a[2], true);
    Rect(cr, 250, 440, 120, 9, Palette::Wood, 0.8);
    Rect(cr, 262, 449, 6, 36, Palette::Timber);
    Rect(cr, 352, 449, 6, 36, Palette::Timber);
    // Planks and a coil of rope on the floor.
    for (int p = 0; p < 3; ++p)
        Rect(cr, 20 + p * 4, 490 - p * 7, 150, 6, Palette::Wood, 0.6);
}

// The weapons smithy: the smith at the anvil, his hammer raised, the forge glowing behind him
// where the apprentice works the bellows.
void Smithy(cairo_t* cr) {
    Room(cr, Palette::Brick, Palette::Cobble, false, true);
    // The forge: hearth, hood and chimney.
    Rect(cr, 100, 30, 80, 150, Palette::Brick, 0.2);
    cairo_new_path(cr);
    cairo_move_to(cr, 70, 230);
    cairo_line_to(cr, 100, 176);
    cairo_line_to(cr, 180, 176);
    cairo_line_to(cr, 210, 230);
    cairo_close_path(cr);
    FillLit(cr, Palette::Brick, 0.4);
    Outline(cr, Palette::Brick);
    Rect(cr, 60, 260, 160, 72, Palette::Brick, 0.3);
    cairo_pattern_t* glow = cairo_pattern_create_radial(140, 262, 4, 140, 262, 90);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.85, 0.30, 0.95);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, 1.0, 0.50, 0.10, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.40, 0.05, 0);
    cairo_rectangle(cr, 40, 172, 220, 180);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_new_path(cr);
    Ellipse(cr, 140, 262, 50, 8);
    SetColour(cr, Rgb{1.0, 0.62, 0.12});
    cairo_fill(cr);
    // Weapons on the wall rack.
    Rect(cr, 290, 90, 100, 6, Palette::Wood, 0.7);
    for (int w = 0; w < 4; ++w) {
        Rect(cr, 302 + w * 24, 96, 4, 110 - (w % 2) * 30, Rgb{0.72, 0.74, 0.78}, 0.8);
        Rect(cr, 296 + w * 24, 110, 16, 4, kIron, 0.6);
    }
    // The apprentice at the bellows.
    const Look apprentice{Rgb{0.40, 0.32, 0.22}, Rgb{0.55, 0.40, 0.20}, kBareHead, false, false, true};
    Act pull;
    pull.rx = -22;
    pull.ry = -8;
    pull.lx = -34;
    pull.ly = -2;
    Townsman(cr, 262, 300, 0.5, apprentice, pull, true);
    cairo_new_path(cr);
    cairo_move_to(cr, 216, 306);
    cairo_line_to(cr, 250, 292);
    cairo_line_to(cr, 250, 318);
    cairo_close_path(cr);
    FillLit(cr, Palette::Wood, 0.5);
    Outline(cr, Palette::Timber);
    // The smith behind his anvil, the iron glowing in his tongs.
    const Look smith{Rgb{0.30, 0.26, 0.24}, Rgb{0.25, 0.18, 0.12}, kBareHead, true, false, true,
                     Rgb{0.38, 0.26, 0.16}};
    Act strike;
    strike.rx = 26;
    strike.ry = -104;
    strike.tool = kHammer;
    strike.tilt = -0.3;
    strike.lx = -30;
    strike.ly = -12;
    strike.leftTool = kTongs;
    Townsman(cr, 270, 400, 0.72, smith, strike, true);
    // The anvil on its block.
    Rect(cr, 232, 420, 64, 60, Palette::Wood, 0.4);
    cairo_new_path(cr);
    cairo_move_to(cr, 214, 392);
    cairo_line_to(cr, 300, 392);
    cairo_line_to(cr, 294, 404);
    cairo_line_to(cr, 276, 406);
    cairo_line_to(cr, 282, 420);
    cairo_line_to(cr, 246, 420);
    cairo_line_to(cr, 250, 406);
    cairo_curve_to(cr, 232, 404, 220, 400, 214, 392);
    cairo_close_path(cr);
    FillLit(cr, Rgb{0.25, 0.25, 0.28}, 0.6);
    Outline(cr, Rgb{0.25, 0.25, 0.28});
    Rect(cr, 254, 386, 30, 5, Rgb{1.0, 0.55, 0.12}, 0.9);
    // A tub of quenching water and a heap of charcoal.
    Rect(cr, 330, 440, 60, 40, Palette::Wood, 0.4);
    cairo_new_path(cr);
    Ellipse(cr, 360, 440, 30, 6);
    FillLit(cr, Palette::Sea, 0.6);
    cairo_new_path(cr);
    Ellipse(cr, 80, 470, 46, 18);
    FillLit(cr, Rgb{0.12, 0.12, 0.13}, 0.4);
}

// The church: pews before the altar with its cross and candles. At prayer the congregation
// kneels in the pews and the pastor stands at the altar, the candles lit.
const double kPewY[2] = {318, 356};

void PewRow(cairo_t* cr, int row) {
    for (double x0 : {44.0, 232.0}) {
        Rect(cr, x0, kPewY[row], 150, 9, Palette::Wood, 0.6);
        Rect(cr, x0 + 4, kPewY[row] + 9, 5, 12, Palette::Timber);
        Rect(cr, x0 + 141, kPewY[row] + 9, 5, 12, Palette::Timber);
    }
}

void ChurchPews(cairo_t* cr) {
    PewRow(cr, 0);
    PewRow(cr, 1);
}

void Church(cairo_t* cr) {
    Room(cr, Palette::Sandstone, Palette::Cobble, false, false);
    for (int i = 0; i < 3; ++i)
        Window(cr, 80 + i * 110, 50, 50, 200, true);
    // The cross on the wall behind the altar.
    Rect(cr, 207, 168, 11, 76, kGold, 0.8);
    Rect(cr, 192, 186, 41, 10, kGold, 0.8);
    Rect(cr, 160, 280, 105, 50, Palette::Sandstone, 0.8);
    cairo_new_path(cr);
    cairo_rectangle(cr, 156, 276, 113, 8);
    FillLit(cr, Palette::Snow, 0.8);
    Outline(cr, Rgb{0.75, 0.75, 0.78});
    for (double x : {172.0, 253.0})
        Candle(cr, x, 256, 9, 0, false);
    ChurchPews(cr);
}

// The congregation at prayer, drawn over the empty pews.
void Congregation(cairo_t* cr, int frame) {
    const Rgb coats[6] = {Rgb{0.42, 0.34, 0.24}, Rgb{0.20, 0.24, 0.36}, Rgb{0.46, 0.16, 0.14},
                          Rgb{0.30, 0.36, 0.26}, Rgb{0.36, 0.30, 0.36}, Rgb{0.24, 0.20, 0.16}};
    const Rgb hair[3] = {Rgb{0.36, 0.24, 0.14}, Rgb{0.62, 0.50, 0.28}, Rgb{0.55, 0.54, 0.52}};
    int k = 0;
    for (int row = 0; row < 2; ++row) {
        for (double x0 : {44.0, 232.0})
            for (int p = 0; p < 4; ++p, ++k) {
                const Headwear head = k % 3 == 1 ? kCoif : k % 5 == 3 ? kHood : kBareHead;
                const double bow = 0.5 + 0.5 * Cycle(frame, 8, k * 0.9);
                Kneeler(cr, x0 + 22 + p * 36 + (row ? 8 : 0), kPewY[row] + 6, 0.52 + row * 0.02, coats[k % 6],
                        hair[k % 3], head, bow);
            }
        // Each row kneels behind its pew and before the pew of the row ahead.
        PewRow(cr, row);
    }
}

// The pastor at the altar, his hands raised and lowered in prayer; the candles burn.
void PastorAtAltar(cairo_t* cr, int frame, int frames) {
    const Look pastor{Rgb{0.08, 0.08, 0.09}, Rgb{0.30, 0.22, 0.14}, kTonsure};
    Act a;
    const double up = Once(frame, frames);
    a.lx = -22 - 14 * up;
    a.ly = -20 - 46 * up;
    a.rx = 22 + 14 * up;
    a.ry = -20 - 46 * up;
    a.nod = 2 - 3 * up;
    a.speaks = frame % 2 == 1;
    // He stands behind the altar: only what rises above its cloth is seen.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kW, 276);
    cairo_clip(cr);
    Townsman(cr, 212, 284, 0.6, pastor, a);
    // His white collar band.
    Rect(cr, 209, 249, 6, 6, Palette::Snow, 0.8);
    cairo_restore(cr);
    for (int c = 0; c < 2; ++c)
        Candle(cr, c ? 253.0 : 172.0, 256, 9, frame + c);
}

// The tavern's, the town gate's and the barn's rooms.
void OtherInterior(cairo_t* cr, int set) {
    switch (set) {
    case 0: // tavern: counter, mugs and a barrel on the wall
        Room(cr, Palette::Plaster, Palette::Wood, true, false);
        Window(cr, 60, 70, 80, 100, false);
        Rect(cr, 60, 300, 300, 60, Palette::Wood, 0.4);
        for (int i = 0; i < 6; ++i)
            Rect(cr, 80 + i * 45, 284, 16, 18, Rgb{0.80, 0.70, 0.40}, 0.7);
        Barrel(cr, 330, 190, 1.4);
        // The captain's page writes its lines from row 225 down, over the bar and the floor.
        Hush(cr, 225, Palette::Plaster, 0.75);
        Figure(cr, 210, 300, Palette::Timber);
        break;
    case 10: // town gate: the arch of the passage
        Room(cr, Palette::Brick, Palette::Cobble, false, true);
        cairo_new_path(cr);
        cairo_move_to(cr, 130, kFloorY);
        cairo_line_to(cr, 130, 170);
        cairo_arc(cr, 212, 170, 82, kPi, 2 * kPi);
        cairo_line_to(cr, 294, kFloorY);
        cairo_close_path(cr);
        SetColour(cr, Rgb{0.42, 0.46, 0.26});
        cairo_fill_preserve(cr);
        Outline(cr, Palette::Sandstone, 6);
        break;
    default: // barn: hay and crates
        Room(cr, Palette::Wood, Palette::Meadow, true, false);
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            Ellipse(cr, 100 + i * 110, 300, 50, 35);
            FillLit(cr, Rgb{0.85, 0.75, 0.35}, 0.6);
            Outline(cr, Rgb{0.65, 0.55, 0.20});
        }
        Crate(cr, 160, 400, 80, 50, Palette::Sand);
        break;
    }
}

// Strips wider than this wrap onto further rows, so that every strip fits a texture.
constexpr int kMaxStripWidth = 2048;

int StripColumns(int frames, int w) {
    return std::max(1, std::min(frames, kMaxStripWidth / w));
}

// A strip of equally sized frames side by side, row after row.
Picture Strip(int frames, int w, int h, const std::function<void(cairo_t*, int)>& draw) {
    const int columns = StripColumns(frames, w), rows = (frames + columns - 1) / columns;
    Picture p(w * columns, h * rows);
    for (int i = 0; i < frames; ++i) {
        cairo_save(p.cr());
        cairo_translate(p.cr(), (i % columns) * w, (i / columns) * h);
        cairo_rectangle(p.cr(), 0, 0, w, h);
        cairo_clip(p.cr());
        draw(p.cr(), i);
        cairo_restore(p.cr());
    }
    return p;
}

struct AnimSpec {
    int set, x, y, w, h, frames;
    std::function<void(cairo_t*, int)> draw;
};

// A person of a room at work: each frame is the room's painting with him in that frame's
// pose, cut to the animation's area, so that the strip starts where the painting stands and
// nothing jumps when it starts or stops.
AnimSpec Scene(int set, int anim, int x, int y, int w, int h, int frames, void (*paint)(cairo_t*, Moving)) {
    return {set, x, y, w, h, frames, [=](cairo_t* cr, int i) {
                cairo_translate(cr, -x, -y);
                paint(cr, Moving{anim, i});
            }};
}

// Grey smoke rising from the tar kettle.
void Smoke(cairo_t* cr, double x, double y, double phase) {
    for (int i = 0; i < 4; ++i) {
        const double t = std::fmod(phase + i * 0.25, 1.0);
        cairo_new_path(cr);
        cairo_arc(cr, x + std::sin(t * 2 * kPi + i) * 6, y - t * 70, 6 + t * 10, 0, 2 * kPi);
        SetColour(cr, Rgb{0.30, 0.28, 0.27}, 0.5 * (1 - t));
        cairo_fill(cr);
    }
}

std::vector<AnimSpec> Animations() {
    std::vector<AnimSpec> a;
    // Market hall: the hanging scales, a trader waving, a bird across the arches, a cat's tail.
    a.push_back({5, 170, 190, 70, 60, 8, [](cairo_t* cr, int i) {
                     const double swing = std::sin(i * 2 * kPi / 8) * 0.25;
                     cairo_translate(cr, 35, 2);
                     cairo_rotate(cr, swing);
                     SetColour(cr, Palette::Ink);
                     cairo_set_line_width(cr, 1.5);
                     cairo_move_to(cr, 0, 0);
                     cairo_line_to(cr, 0, 20);
                     cairo_move_to(cr, -24, 20);
                     cairo_line_to(cr, 24, 20);
                     cairo_move_to(cr, -24, 20);
                     cairo_line_to(cr, -24, 36);
                     cairo_move_to(cr, 24, 20);
                     cairo_line_to(cr, 24, 36);
                     cairo_stroke(cr);
                     for (int s : {-1, 1}) {
                         cairo_new_path(cr);
                         cairo_arc(cr, s * 24, 36, 10, 0, kPi);
                         FillLit(cr, Rgb{0.80, 0.62, 0.20}, 0.7);
                         Outline(cr, Rgb{0.55, 0.40, 0.10});
                     }
                 }});
    a.push_back({5, 170, 330, 60, 80, 8, [](cairo_t* cr, int i) {
                     Figure(cr, 30, 78, Rgb{0.30, 0.20, 0.45}, std::sin(i * 2 * kPi / 8) * 0.8 + 0.6);
                 }});
    a.push_back({5, 80, 100, 90, 40, 8, [](cairo_t* cr, int i) {
                     const double x = 8 + i * 10, flap = i % 2 ? 6 : -6;
                     SetColour(cr, Palette::Ink);
                     cairo_set_line_width(cr, 2);
                     cairo_move_to(cr, x - 8, 20 + flap);
                     cairo_line_to(cr, x, 20);
                     cairo_line_to(cr, x + 8, 20 + flap);
                     cairo_stroke(cr);
                 }});
    a.push_back({5, 330, 440, 40, 30, 6, [](cairo_t* cr, int i) {
                     cairo_new_path(cr);
                     Ellipse(cr, 14, 22, 12, 7);
                     FillLit(cr, Rgb{0.45, 0.40, 0.38}, 0.5);
                     SetColour(cr, Rgb{0.45, 0.40, 0.38});
                     cairo_set_line_width(cr, 3);
                     cairo_move_to(cr, 25, 22);
                     cairo_curve_to(cr, 32, 22, 34, 14 - i, 30 + i, 6);
                     cairo_stroke(cr);
                 }});
    // Trading office: the clerk looks up from the ledger, the clerk writes.
    a.push_back(Scene(1, 0, 165, 248, 100, 90, 6, Kontor));
    a.push_back(Scene(1, 1, 165, 248, 100, 90, 8, Kontor));
    // Bath house: steam over both tubs, the attendant pouring, the councillors who bathe: one
    // talks in the left tub, one leans back in the right and pours water over his head.
    a.push_back({8, 60, 180, 300, 125, 8, [](cairo_t* cr, int i) {
                     for (int t = 0; t < 2; ++t)
                         Steam(cr, 60 + t * 180, 110, i / 8.0 + t * 0.5, 0.55);
                 }});
    a.push_back(Scene(8, 1, 160, 330, 105, 160, 6, BathHouse));
    a.push_back(Scene(8, 2, 62, 218, 116, 100, 6, BathHouse));
    a.push_back(Scene(8, 3, 242, 218, 116, 100, 6, BathHouse));
    a.push_back(Scene(8, 4, 242, 218, 116, 100, 6, BathHouse));
    // Town gate: the torch beside the arch, the prince's banner over it, the guard in the
    // passage, and the besiegers before the walls, their camp burning beyond the arch.
    a.push_back({10, 96, 160, 24, 40, 6, [](cairo_t* cr, int i) {
                     Rect(cr, 9, 24, 6, 16, Palette::Timber, 0.6);
                     cairo_new_path(cr);
                     const double h = 14 + (i % 3) * 3, lean = (i % 2 ? 2.0 : -2.0);
                     cairo_move_to(cr, 12, 24);
                     cairo_curve_to(cr, 3, 18, 12 + lean, 24 - h, 12 + lean, 24 - h);
                     cairo_curve_to(cr, 12 + lean, 24 - h, 21, 18, 12, 24);
                     SetColour(cr, Rgb{1.0, 0.62, 0.12});
                     cairo_fill(cr);
                     cairo_new_path(cr);
                     Ellipse(cr, 12 + lean / 2, 20, 3, 5);
                     SetColour(cr, Rgb{1.0, 0.92, 0.45});
                     cairo_fill(cr);
                 }});
    a.push_back({10, 182, 56, 60, 44, 8, [](cairo_t* cr, int i) {
                     SetColour(cr, Palette::Ink);
                     cairo_set_line_width(cr, 2);
                     cairo_move_to(cr, 6, 2);
                     cairo_line_to(cr, 6, 44);
                     cairo_stroke(cr);
                     const double wave = std::sin(i * 2 * kPi / 8) * 4;
                     cairo_new_path(cr);
                     cairo_move_to(cr, 7, 4);
                     cairo_curve_to(cr, 22, 4 + wave, 38, 4 - wave, 54, 6 + wave);
                     cairo_line_to(cr, 54, 30 + wave);
                     cairo_curve_to(cr, 38, 28 - wave, 22, 28 + wave, 7, 28);
                     cairo_close_path(cr);
                     FillLit(cr, Rgb{0.15, 0.25, 0.60}, 0.6);
                     Outline(cr, Rgb{0.10, 0.15, 0.40});
                     // The prince's golden cross.
                     Rect(cr, 27, 10 + wave / 2, 4, 14, Rgb{0.95, 0.78, 0.20}, 0.8);
                     Rect(cr, 22, 15 + wave / 2, 14, 4, Rgb{0.95, 0.78, 0.20}, 0.8);
                 }});
    a.push_back({10, 300, 236, 60, 96, 6, [](cairo_t* cr, int i) {
                     const double nod = std::sin(i * 2 * kPi / 6) * 0.35;
                     Figure(cr, 26, 94, Rgb{0.45, 0.12, 0.10}, 0.2 + nod);
                     // His halberd.
                     SetColour(cr, Palette::Timber);
                     cairo_set_line_width(cr, 3);
                     cairo_move_to(cr, 46, 94);
                     cairo_line_to(cr, 46, 10);
                     cairo_stroke(cr);
                     cairo_new_path(cr);
                     cairo_move_to(cr, 46, 6);
                     cairo_line_to(cr, 56, 18);
                     cairo_line_to(cr, 46, 24);
                     cairo_close_path(cr);
                     FillLit(cr, Rgb{0.70, 0.72, 0.76}, 0.8);
                     Outline(cr, Rgb{0.35, 0.36, 0.40});
                 }});
    a.push_back({10, 140, 100, 144, 230, 8, [](cairo_t* cr, int i) {
                     // Seen through the arch only.
                     cairo_new_path(cr);
                     cairo_arc(cr, 72, 70, 80, kPi, 2 * kPi);
                     cairo_line_to(cr, 152, 230);
                     cairo_line_to(cr, -8, 230);
                     cairo_close_path(cr);
                     cairo_clip(cr);
                     // A red sky over the burning camp.
                     cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 230);
                     cairo_pattern_add_color_stop_rgb(sky, 0, 0.35, 0.08, 0.05);
                     cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.85, 0.35, 0.10);
                     cairo_pattern_add_color_stop_rgb(sky, 1, 0.30, 0.22, 0.12);
                     cairo_rectangle(cr, 0, 0, 144, 230);
                     cairo_set_source(cr, sky);
                     cairo_fill(cr);
                     cairo_pattern_destroy(sky);
                     // Tents, two of them on fire, smoke rising.
                     for (int t = 0; t < 3; ++t) {
                         const double tx = 20 + t * 50;
                         cairo_new_path(cr);
                         cairo_move_to(cr, tx - 18, 120);
                         cairo_line_to(cr, tx, 92);
                         cairo_line_to(cr, tx + 18, 120);
                         cairo_close_path(cr);
                         FillLit(cr, Palette::Sail, 0.4);
                         Outline(cr, Palette::Ink);
                     }
                     for (int f = 0; f < 2; ++f) {
                         const double fx = 20 + f * 100, h = 18 + ((i + f * 3) % 4) * 4;
                         cairo_new_path(cr);
                         cairo_move_to(cr, fx - 12, 112);
                         cairo_curve_to(cr, fx - 10, 100 - h / 2, fx + (i % 2 ? 3 : -3), 104 - h, fx,
                                        100 - h);
                         cairo_curve_to(cr, fx + 4, 104 - h, fx + 10, 100 - h / 2, fx + 12, 112);
                         cairo_close_path(cr);
                         SetColour(cr, Rgb{1.0, 0.55, 0.08});
                         cairo_fill(cr);
                         Steam(cr, fx, 80 - h / 2, i / 8.0 + f * 0.5, 0.5);
                     }
                     // The army marching on the gate: helmets and pikes, its banner ahead.
                     for (int s = 0; s < 7; ++s) {
                         const double sx = 8 + s * 19 + (i % 4) * 2, sy = 196 + (s % 2) * 6;
                         Rect(cr, sx - 5, sy - 16, 10, 22, Rgb{0.30, 0.30, 0.34}, 0.4);
                         cairo_new_path(cr);
                         cairo_arc(cr, sx, sy - 20, 5, kPi, 2 * kPi);
                         FillLit(cr, Rgb{0.70, 0.72, 0.76}, 0.8);
                         SetColour(cr, Palette::Timber);
                         cairo_set_line_width(cr, 1.5);
                         cairo_move_to(cr, sx + 6, sy + 6);
                         cairo_line_to(cr, sx + 10, sy - 48);
                         cairo_stroke(cr);
                     }
                     Rect(cr, 70 + (i % 4) * 2, 140, 20, 12, Rgb{0.15, 0.25, 0.60}, 0.6);
                     SetColour(cr, Palette::Timber);
                     cairo_set_line_width(cr, 1.5);
                     cairo_move_to(cr, 70 + (i % 4) * 2, 140);
                     cairo_line_to(cr, 70 + (i % 4) * 2, 190);
                     cairo_stroke(cr);
                 }});
    // Church: the poor before the altar, as many as the poor fund feeds, each holding out a
    // bowl that rises and sinks; ragged browns and greys, one kneeling in the middle.
    const Rgb rags[5] = {Rgb{0.42, 0.34, 0.24}, Rgb{0.46, 0.44, 0.40}, Rgb{0.36, 0.28, 0.20},
                         Rgb{0.50, 0.40, 0.28}, Rgb{0.38, 0.38, 0.34}};
    const int poorX[5] = {30, 345, 95, 280, 188};
    for (int b = 0; b < 5; ++b)
        a.push_back({3, poorX[b], 370, 50, 84, 6, [b, rags](cairo_t* cr, int i) {
                         const double lift = std::sin(i * 2 * kPi / 6 + b) * 0.35 + 0.45;
                         const double y = b == 4 ? 70 : 80;
                         SoftShadow(cr, 25, y + 1, 16, 3);
                         Figure(cr, 25, y, rags[b], lift);
                         // The patch on the coat and the bowl in the raised hand.
                         Rect(cr, 19, y - 22, 6, 6, Darker(rags[b], 0.25), 0.4);
                         const double hx = 25 + 8 + std::cos(lift) * 16, hy = y - 36 - std::sin(lift) * 16;
                         cairo_new_path(cr);
                         cairo_arc(cr, hx, hy, 5, 0, kPi);
                         cairo_close_path(cr);
                         FillLit(cr, Palette::Wood, 0.6);
                         Outline(cr, Palette::Wood);
                     }});
    // Church at prayer: the congregation kneeling in the pews, the pastor at the altar with
    // the candles lit.
    a.push_back({3, 40, 280, 350, 90, 8, [](cairo_t* cr, int i) {
                     cairo_translate(cr, -40, -280);
                     Congregation(cr, i);
                 }});
    a.push_back({3, 150, 196, 125, 84, 16, [](cairo_t* cr, int i) {
                     cairo_translate(cr, -150, -196);
                     PastorAtAltar(cr, i, 16);
                 }});
    // Guild: the candle on the long table, two pairs of members at it (one speaks, the other
    // answers; one raises his cup, the other joins the toast), the lamp over the table and the
    // coat of arms' gilt catching the light.
    a.push_back({6, 200, 296, 24, 36, 6, [](cairo_t* cr, int i) { Candle(cr, 12, 16, 10, i); }});
    for (int k = 0; k < 4; ++k)
        a.push_back(Scene(6, k + 1, static_cast<int>(kMemberX[k]) - 31, 250, 62, 88, 6, Guild));
    a.push_back({6, 192, 8, 40, 50, 8, [](cairo_t* cr, int i) {
                     const double swing = std::sin(i * 2 * kPi / 8) * 0.15;
                     cairo_translate(cr, 20, 0);
                     cairo_rotate(cr, swing);
                     SetColour(cr, Palette::Ink);
                     cairo_set_line_width(cr, 1.5);
                     cairo_move_to(cr, 0, 0);
                     cairo_line_to(cr, 0, 30);
                     cairo_stroke(cr);
                     cairo_new_path(cr);
                     cairo_move_to(cr, -10, 30);
                     cairo_line_to(cr, 10, 30);
                     cairo_line_to(cr, 6, 44);
                     cairo_line_to(cr, -6, 44);
                     cairo_close_path(cr);
                     FillLit(cr, Rgb{0.40, 0.40, 0.42}, 0.6);
                     Outline(cr, Rgb{0.40, 0.40, 0.42});
                     cairo_new_path(cr);
                     Ellipse(cr, 0, 40, 4, 3);
                     SetColour(cr, Rgb{1.0, 0.85, 0.35}, 0.6 + (i % 3) * 0.1);
                     cairo_fill(cr);
                 }});
    a.push_back({6, 170, 60, 86, 150, 8, [](cairo_t* cr, int i) {
                     // A glint running down the gilt rim of the shield.
                     const double t = i / 8.0;
                     cairo_new_path(cr);
                     cairo_arc(cr, 4 + t * 40, 4 + t * 120, 4, 0, 2 * kPi);
                     SetColour(cr, Rgb{1.0, 0.95, 0.70}, 0.7 * std::sin(t * kPi) + 0.1);
                     cairo_fill(cr);
                 }});
    // Lender: he counts his coin; he looks up and names his terms.
    a.push_back(Scene(4, 0, 150, 212, 125, 106, 8, Bank));
    a.push_back(Scene(4, 1, 150, 212, 125, 106, 6, Bank));
    // Town hall: a councillor speaks, his neighbour answers, one writes, one raises his hand,
    // and the mayor rings his bell.
    const int speakerOf[5] = {0, 1, 3, 4, 2};
    for (int k = 0; k < 5; ++k)
        a.push_back(Scene(7, k, static_cast<int>(kCouncilX[speakerOf[k]]) - 31, 240, 62, 96, 6, TownHall));
    // Shipyard: the mallet on the scaffold, the adze, the saw, the caulker's mallet, and the
    // tar kettle's smoke.
    a.push_back(Scene(2, 0, 90, 140, 80, 110, 6, Shipyard));
    a.push_back(Scene(2, 1, 50, 322, 125, 170, 6, Shipyard));
    a.push_back(Scene(2, 2, 240, 342, 140, 152, 6, Shipyard));
    a.push_back(Scene(2, 3, 296, 226, 84, 114, 6, Shipyard));
    a.push_back({2, 178, 300, 54, 90, 6, [](cairo_t* cr, int i) { Smoke(cr, 27, 84, i / 6.0); }});
    return a;
}

// Buttons of three states (normal, pressed, hover) with a small picture drawn on them.
Picture ButtonStates(int w, int h, const std::function<void(cairo_t*)>& icon) {
    return Strip(3, w, h, [&](cairo_t* cr, int state) {
        cairo_rectangle(cr, 1, 1, w - 2, h - 2);
        const Rgb face = state == 1   ? Darker(Palette::Parchment, 0.15)
                         : state == 2 ? Mix(Palette::Parchment, Rgb{1, 1, 1}, 0.4)
                                      : Palette::Parchment;
        FillLit(cr, face, state == 1 ? -0.5 : 0.6);
        Outline(cr, Palette::Ink);
        cairo_save(cr);
        if (state == 1) cairo_translate(cr, 1, 1);
        icon(cr);
        cairo_restore(cr);
    });
}

void Word(cairo_t* cr, const char* text, double x, double y, double size, const Rgb& colour) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y);
    SetColour(cr, colour);
    cairo_show_text(cr, text);
    cairo_new_path(cr);
}

void Padlock(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 4 * s, kPi, 2 * kPi);
    SetColour(cr, Rgb{0.35, 0.35, 0.38});
    cairo_set_line_width(cr, 1.8 * s);
    cairo_stroke(cr);
    Rect(cr, x - 6 * s, y, 12 * s, 9 * s, Rgb{0.85, 0.68, 0.20}, 0.7);
}

// The wedding draws brides from faces 0 to 14 and grooms from 15 to 28.
constexpr int kWomenFaces = 15;
constexpr int kFaces = 29;

Picture Face(int n) {
    Picture p(64, 80);
    cairo_t* cr = p.cr();
    ArtRandom rnd(static_cast<uint32_t>(n * 7919 + 17));
    const bool female = n < kWomenFaces;
    const Rgb skin = Mix(Rgb{0.95, 0.78, 0.64}, Rgb{0.80, 0.60, 0.45}, rnd.Unit() * 0.6);
    const Rgb hair = Mix(Rgb{0.25, 0.15, 0.08}, Rgb{0.85, 0.70, 0.40}, rnd.Unit());
    const Rgb cloth = Palette::Player[n % 8];
    cairo_rectangle(cr, 0, 0, 64, 80);
    FillLit(cr, Palette::Parchment, 0.4);
    cairo_new_path(cr);
    // Shoulders and clothes.
    cairo_move_to(cr, 4, 80);
    cairo_curve_to(cr, 8, 58, 56, 58, 60, 80);
    cairo_close_path(cr);
    FillLit(cr, Darker(cloth, 0.2), 0.4);
    // Hair behind, long for the women.
    cairo_new_path(cr);
    Ellipse(cr, 32, female ? 38 : 30, female ? 20 : 17, female ? 26 : 18);
    FillLit(cr, hair, 0.5);
    // Face.
    cairo_new_path(cr);
    Ellipse(cr, 32, 36, 14, 18);
    FillLit(cr, skin, 0.6);
    Outline(cr, skin);
    // Eyes and mouth.
    for (int s : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, 32 + s * 6, 33, 1.6, 0, 2 * kPi);
        SetColour(cr, Palette::Ink);
        cairo_fill(cr);
    }
    SetColour(cr, Rgb{0.65, 0.25, 0.22});
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 27, 45);
    cairo_curve_to(cr, 30, 47, 34, 47, 37, 45);
    cairo_stroke(cr);
    // A cap for the men, a bonnet for the women.
    cairo_new_path(cr);
    if (female) {
        cairo_arc(cr, 32, 26, 16, kPi, 2 * kPi);
        FillLit(cr, Palette::Sail, 0.7);
    } else {
        cairo_rectangle(cr, 16, 14, 32, 8);
        FillLit(cr, Darker(cloth, 0.4), 0.5);
        if (rnd.Unit() > 0.5) {
            cairo_new_path(cr);
            Ellipse(cr, 32, 52, 9, 5);
            FillLit(cr, hair, 0.3);
        }
    }
    return p;
}

// A 24-bit bottom-up BMP of a picture, the form the building films are read in.
bool WriteBmp(const Picture& p, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const int w = p.Width(), h = p.Height();
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t size = 54u + static_cast<uint32_t>(stride * h);
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&header](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    header[26] = 1;
    header[28] = 24;
    put32(34, static_cast<uint32_t>(stride * h));
    bool ok = std::fwrite(header, 1, 54, f) == 54;
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    for (int y = h - 1; y >= 0 && ok; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t px = p.PixelAt(x, y);
            row[static_cast<size_t>(x * 3)] = static_cast<uint8_t>(px);
            row[static_cast<size_t>(x * 3 + 1)] = static_cast<uint8_t>(px >> 8);
            row[static_cast<size_t>(x * 3 + 2)] = static_cast<uint8_t>(px >> 16);
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return std::fclose(f) == 0 && ok;
}

// The people of the interiors, each told apart by one cue: a sailor's striped shirt and cap, a
// captain's coat and hat, a trader's fur collar and purse, an informer's hood, a burglar's mask, a
// pirate's eye patch and red scarf, a traveller's staff and cloak, a pastor's black robe and white
// collar.
enum Person { kSailor, kCaptain, kTrader, kInformer, kBurglar, kPirate, kTraveller, kPastor };

constexpr Rgb kSkin{0.92, 0.74, 0.60};
const Rgb kTavernWall = Mix(Palette::Plaster, Palette::Wood, 0.4);
constexpr Rgb kChurchWall{0.74, 0.68, 0.56};

// A half figure in a frame of the film's size: shoulders and chest to the bottom edge, the head
// above. Frames change only the head (`nod` pixels), the mouth and one hand (`hand` 0 down to 1
// raised).
void HalfFigure(cairo_t* cr, Person who, double nod, bool mouthOpen, double hand) {
    static const Rgb kCoats[8] = {{0.92, 0.90, 0.85}, {0.12, 0.18, 0.40}, {0.45, 0.12, 0.14},
                                  {0.30, 0.30, 0.28}, {0.16, 0.16, 0.16}, {0.40, 0.28, 0.18},
                                  {0.42, 0.40, 0.22}, {0.06, 0.06, 0.07}};
    const Rgb coat = kCoats[who];
    const double cx = 60, shoulder = 92;
    // Body.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 44, 150);
    cairo_curve_to(cr, cx - 44, shoulder + 10, cx - 30, shoulder, cx - 14, shoulder);
    cairo_line_to(cr, cx + 14, shoulder);
    cairo_curve_to(cr, cx + 30, shoulder, cx + 44, shoulder + 10, cx + 44, 150);
    cairo_close_path(cr);
    FillLit(cr, coat, 0.4);
    Outline(cr, coat);
    if (who == kSailor) {
        // Blue stripes across the white shirt.
        SetColour(cr, Rgb{0.15, 0.25, 0.60});
        cairo_set_line_width(cr, 4);
        for (double y = shoulder + 12; y < 150; y += 12) {
            cairo_move_to(cr, cx - 42, y);
            cairo_line_to(cr, cx + 42, y);
        }
        cairo_stroke(cr);
    }
    if (who == kCaptain) {
        // Coat lapels and brass buttons.
        SetColour(cr, Rgb{0.85, 0.70, 0.25});
        for (double y = shoulder + 16; y < 150; y += 14) {
            cairo_arc(cr, cx, y, 2.2, 0, 2 * kPi);
            cairo_fill(cr);
        }
    }
    if (who == kTrader) {
        // Fur collar over the shoulders.
        cairo_new_path(cr);
        Ellipse(cr, cx, shoulder + 4, 34, 9);
        FillLit(cr, Rgb{0.62, 0.50, 0.36}, 0.6);
        Outline(cr, Rgb{0.62, 0.50, 0.36});
    }
    if (who == kPirate) {
        // Red scarf at the neck.
        cairo_new_path(cr);
        Ellipse(cr, cx, shoulder + 2, 18, 6);
        FillLit(cr, Rgb{0.78, 0.10, 0.08}, 0.5);
        Outline(cr, Rgb{0.78, 0.10, 0.08});
    }
    if (who == kPastor) {
        // White collar band.
        cairo_rectangle(cr, cx - 6, shoulder, 12, 10);
        FillLit(cr, Palette::Snow, 0.8);
        Outline(cr, Rgb{0.80, 0.80, 0.82});
    }
    if (who == kTraveller) {
        // Cloak falling from the shoulders, and the staff at his side.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 46, 150);
        cairo_line_to(cr, cx - 30, shoulder + 2);
        cairo_line_to(cr, cx - 20, shoulder + 6);
        cairo_line_to(cr, cx - 30, 150);
        cairo_close_path(cr);
        FillLit(cr, Darker(coat, 0.3), 0.2);
        cairo_new_path(cr);
        cairo_rectangle(cr, cx + 40, 40, 5, 110);
        FillLit(cr, Palette::Wood, 0.6);
        Outline(cr, Palette::Wood);
    }
    // The hand that moves: raised from the chest towards the face.
    cairo_new_path(cr);
    const double hy = 146 - hand * 34;
    Ellipse(cr, cx + 24, hy, 7, 6);
    FillLit(cr, kSkin, 0.6);
    Outline(cr, kSkin);
    if (who == kTrader) {
        // The purse in the other hand.
        cairo_new_path(cr);
        Ellipse(cr, cx - 26, 138, 9, 8);
        FillLit(cr, Rgb{0.55, 0.42, 0.18}, 0.5);
        Outline(cr, Rgb{0.55, 0.42, 0.18});
    }
    // Head.
    const double hx = cx, hyc = 66 + nod;
    cairo_new_path(cr);
    cairo_rectangle(cr, hx - 6, hyc + 14, 12, 14);
    FillLit(cr, kSkin, 0.4);
    cairo_new_path(cr);
    Ellipse(cr, hx, hyc, 17, 21);
    FillLit(cr, kSkin, 0.7);
    Outline(cr, kSkin);
    // Eyes and mouth.
    SetColour(cr, Palette::Ink);
    cairo_new_path(cr);
    cairo_arc(cr, hx - 6, hyc - 3, 1.8, 0, 2 * kPi);
    cairo_fill(cr);
    if (who != kPirate) {
        cairo_arc(cr, hx + 6, hyc - 3, 1.8, 0, 2 * kPi);
        cairo_fill(cr);
    }
    if (mouthOpen) {
        Ellipse(cr, hx, hyc + 10, 4, 3);
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, 1.4);
        cairo_move_to(cr, hx - 5, hyc + 10);
        cairo_line_to(cr, hx + 5, hyc + 10);
        cairo_stroke(cr);
    }
    switch (who) {
    case kSailor: // knitted cap
        cairo_new_path(cr);
        cairo_arc(cr, hx, hyc - 10, 17, kPi, 2 * kPi);
        cairo_close_path(cr);
        FillLit(cr, Rgb{0.15, 0.25, 0.60}, 0.6);
        Outline(cr, Rgb{0.15, 0.25, 0.60});
        break;
    case kCaptain: // broad hat
        cairo_new_path(cr);
        Ellipse(cr, hx, hyc - 14, 30, 6);
        FillLit(cr, Rgb{0.10, 0.10, 0.14}, 0.6);
        cairo_new_path(cr);
        cairo_rectangle(cr, hx - 14, hyc - 32, 28, 18);
        FillLit(cr, Rgb{0.10, 0.10, 0.14}, 0.5);
        Outline(cr, Rgb{0.10, 0.10, 0.14});
        break;
    case kInformer: // hood drawn over the head
        cairo_new_path(cr);
        cairo_arc(cr, hx, hyc - 2, 23, kPi * 0.95, kPi * 2.05);
        cairo_line_to(cr, hx + 20, hyc + 22);
        cairo_line_to(cr, hx + 14, hyc + 2);
        cairo_arc_negative(cr, hx, hyc - 2, 15, 0, kPi);
        cairo_line_to(cr, hx - 20, hyc + 22);
        cairo_close_path(cr);
        FillLit(cr, Rgb{0.30, 0.30, 0.28}, 0.5);
        Outline(cr, Rgb{0.30, 0.30, 0.28});
        break;
    case kBurglar: // black mask across the eyes
        cairo_new_path(cr);
        cairo_rectangle(cr, hx - 17, hyc - 8, 34, 9);
        SetColour(cr, Rgb{0.05, 0.05, 0.05});
        cairo_fill(cr);
        SetColour(cr, Palette::Snow);
        cairo_arc(cr, hx - 6, hyc - 3, 1.6, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_arc(cr, hx + 6, hyc - 3, 1.6, 0, 2 * kPi);
        cairo_fill(cr);
        break;
    case kPirate: // eye patch and its band
        SetColour(cr, Rgb{0.05, 0.05, 0.05});
        cairo_new_path(cr);
        Ellipse(cr, hx + 6, hyc - 3, 5, 4);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, hx - 17, hyc - 10);
        cairo_line_to(cr, hx + 17, hyc + 1);
        cairo_stroke(cr);
        break;
    case kTraveller: // wide travelling hat
        cairo_new_path(cr);
        Ellipse(cr, hx, hyc - 15, 26, 5);
        FillLit(cr, Rgb{0.35, 0.28, 0.16}, 0.6);
        cairo_new_path(cr);
        cairo_arc(cr, hx, hyc - 16, 12, kPi, 2 * kPi);
        FillLit(cr, Rgb{0.35, 0.28, 0.16}, 0.5);
        break;
    case kPastor: // tonsure: the crown bare, a ring of dark hair
        cairo_new_path(cr);
        cairo_arc(cr, hx, hyc - 8, 17, kPi, 2 * kPi);
        cairo_set_line_width(cr, 4);
        SetColour(cr, Rgb{0.30, 0.22, 0.14});
        cairo_stroke(cr);
        break;
    default: // the trader's plain hair
        cairo_new_path(cr);
        cairo_arc(cr, hx, hyc - 10, 17, kPi, 2 * kPi);
        FillLit(cr, Rgb{0.40, 0.28, 0.16}, 0.5);
        break;
    }
    cairo_new_path(cr);
}

// The films: who, start or loop, and the film's folder and file pattern.
struct Film {
    const char* folder;
    const char* pattern; // with the frame number's four (or three) digits
    Person who;
    bool speaking; // loop films speak and gesture, start films nod once
};

const Film kFilms[19] = {
    {"Kneipe/Matrose_start", "Matrose_Start%04d.bmp", kSailor, false},
    {"Kneipe/Matrose_Loop", "Matrose_Loop%04d.bmp", kSailor, true},
    {"Kneipe/Informant_start", "Matrose_%03d.bmp", kInformer, false},
    {"Kneipe/Informant_Loop", "Matrose_Loop%03d.bmp", kInformer, true},
    {"Kneipe/Pirat_start", "Pirat_start%03d.bmp", kPirate, false},
    {"Kneipe/Pirat_loop", "Pirat_loop%03d.bmp", kPirate, true},
    {"Kirche/ohneAltar", "Priester_loop_ohneAltar%04d.bmp", kPastor, false},
    {"Kirche/Dank_ohneAltar", "Priester_Dank_ohneAltar%04d.bmp", kPastor, true},
    {"Kirche/mitAltar", "Priester_loop_mitAltar%04d.bmp", kPastor, false},
    {"Kirche/Dank_mitAltar", "Priester_Dank_mitAltar%04d.bmp", kPastor, true},
    {"Kneipe/Matrose_spuckt", "Matrose_spuckt%04d.bmp", kSailor, false},
    {"Kneipe/Kapitaen_Start", "Kapitaen_Start%04d.bmp", kCaptain, false},
    {"Kneipe/Kapitaen_Loop", "Kapitaen_Loop%04d.bmp", kCaptain, true},
    {"Kneipe/Waffenhaendler_Start", "Start%04d.bmp", kTrader, false},
    {"Kneipe/Waffenhaendler_Loop", "Loop%04d.bmp", kTrader, true},
    {"Kneipe/Einbrecher/Start", "Einbrecher_Start%04d.bmp", kBurglar, false},
    {"Kneipe/Einbrecher/Loop", "Einbrecher_Loop%04d.bmp", kBurglar, true},
    {"Kneipe/Reisender/Start", "Reisender_Start%04d.bmp", kTraveller, false},
    {"Kneipe/Reisender/Loop", "Reisender_Loop%04d.bmp", kTraveller, true},
};
constexpr int kFilmFrames = 6;

Picture FilmFrame(const Film& film, int frame) {
    Picture p(120, 150);
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, 0, 0, 120, 150);
    FillLit(cr, film.who == kPastor ? kChurchWall : kTavernWall, 0.3);
    cairo_new_path(cr);
    const double t = std::sin(frame * 2 * kPi / kFilmFrames);
    const double nod = film.speaking ? t * 1.5 : std::fabs(t) * 4;
    const double hand = film.speaking ? 0.5 + 0.5 * t : 0.0;
    HalfFigure(cr, film.who, nod, film.speaking && frame % 2 == 1, hand);
    return p;
}

// The portraits: the person's corner of the room, 280 x 152, with the person (frame 0 of his
// film) standing in the window where the film plays.
struct Portrait {
    const char* file;
    int film;   // whose first frame stands in the window
    int wx, wy; // the window's place in the portrait
};

const Portrait kPortraits[] = {
    {"portrait_informer.png", 2, 50, 13},   {"portrait_captain.png", 11, 0, 0},
    {"portrait_sailors.png", 0, 31, 0},     {"portrait_pirate.png", 4, 43, 8},
    {"portrait_trader.png", 13, 103, 0},    {"portrait_burglar.png", 15, 0, 0},
    {"portrait_traveller.png", 17, 0, 0},   {"portrait_pastor.png", 6, 0, 0},
    {"portrait_pastor_altar.png", 8, 0, 0},
};

Picture PortraitPicture(const Portrait& portrait) {
    Picture p(280, 152);
    cairo_t* cr = p.cr();
    const bool church = kFilms[portrait.film].who == kPastor;
    cairo_rectangle(cr, 0, 0, 280, 152);
    FillLit(cr, church ? kChurchWall : kTavernWall, 0.3);
    cairo_new_path(cr);
    if (church) {
        // An arched window beside the pastor; the altar with its cross when the church has one.
        Window(cr, 190, 20, 40, 70, true);
        if (portrait.film == 8) {
            Rect(cr, 150, 110, 110, 42, Palette::Sandstone, 0.6);
            Rect(cr, 200, 78, 6, 32, Rgb{0.80, 0.65, 0.25}, 0.7);
            Rect(cr, 190, 86, 26, 6, Rgb{0.80, 0.65, 0.25}, 0.7);
        }
    } else {
        // A tavern corner: a beam, a shelf of mugs and a table edge.
        Rect(cr, 0, 0, 280, 10, Palette::Timber, 0.7);
        Rect(cr, 150, 40, 120, 6, Palette::Wood, 0.7);
        for (int i = 0; i < 4; ++i)
            Rect(cr, 160 + i * 28, 24, 14, 16, Rgb{0.60, 0.55, 0.50}, 0.6);
        Rect(cr, 0, 132, 280, 20, Palette::Wood, 0.5);
    }
    const Picture person = FilmFrame(kFilms[portrait.film], 0);
    p.Paste(person, portrait.wx, portrait.wy);
    return p;
}

bool MakeInteriors(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "gfx" / "interiors";
    for (int set = 0; set < 12; ++set) {
        Picture p(kW, kH);
        switch (set) {
        case 1:
            Kontor(p.cr());
            break;
        case 2:
            Shipyard(p.cr());
            break;
        case 3:
            Church(p.cr());
            break;
        case 4:
            Bank(p.cr());
            break;
        case 5:
            MarketHall(p.cr());
            break;
        case 6:
            Guild(p.cr());
            break;
        case 7:
            TownHall(p.cr());
            break;
        case 8:
            BathHouse(p.cr());
            break;
        case 9:
            Smithy(p.cr());
            break;
        default:
            OtherInterior(p.cr(), set);
            break;
        }
        char name[32];
        std::snprintf(name, sizeof name, "interior_%02d", set);
        if (!p.WritePng(dir / (std::string(name) + ".png"))) return false;
        sheet.Add(name, p);
    }
    // Named by the set and the animation's number in it.
    int inSet[12] = {};
    for (const AnimSpec& a : Animations()) {
        const Picture strip = Strip(a.frames, a.w, a.h, a.draw);
        char name[32];
        std::snprintf(name, sizeof name, "anim_%02d_%d", a.set, inSet[a.set]++);
        if (!strip.WritePng(dir / (std::string(name) + ".png"))) return false;
        sheet.Add(name, strip);
    }
    // The faded panel under the menus' texts.
    Picture panel(kW, kH);
    cairo_rectangle(panel.cr(), 0, 0, kW, kH);
    FillLit(panel.cr(), Palette::Parchment, 0.5);
    if (!panel.WritePng(dir / "panel.png")) return false;
    Picture chain = Strip(1, 8, 16, [](cairo_t* cr, int) {
        cairo_new_path(cr);
        Ellipse(cr, 4, 8, 3, 7);
        SetColour(cr, Rgb{0.40, 0.40, 0.42});
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    });
    if (!chain.WritePng(dir / "chain.png")) return false;
    sheet.Add("chain", chain);
    // The carved frame: top 451 x 12, bottom 451 x 15, left 12 x 510, right 14 x 510 in one
    // picture, side by side below each other.
    Picture frame(451, 12 + 15 + 510);
    auto bar = [&frame](double x, double y, double w, double h, double facing) {
        cairo_rectangle(frame.cr(), x, y, w, h);
        FillLit(frame.cr(), Palette::Timber, facing);
        Outline(frame.cr(), Palette::Timber);
        cairo_new_path(frame.cr());
    };
    bar(0, 0, 451, 12, 0.8);
    bar(0, 12, 451, 15, -0.6);
    bar(0, 27, 12, 510, 0.5);
    bar(20, 27, 14, 510, -0.5);
    if (!frame.WritePng(dir / "frame.png")) return false;
    sheet.Add("frame", frame);
    Picture decoration(300, 160);
    auto deco = [&decoration](double x, double y, double w, double h) {
        cairo_rectangle(decoration.cr(), x, y, w, h);
        FillLit(decoration.cr(), Rgb{0.70, 0.55, 0.25}, 0.6);
        Outline(decoration.cr(), Rgb{0.45, 0.32, 0.12});
        cairo_new_path(decoration.cr());
    };
    deco(0, 0, 280, 8);
    deco(0, 10, 280, 8);
    deco(0, 20, 8, 140);
    deco(10, 20, 8, 140);
    if (!decoration.WritePng(dir / "decoration.png")) return false;
    sheet.Add("decoration", decoration);
    return true;
}

bool MakeBuildingWidgets(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "gfx" / "building";
    // The lock column's heading and the lock mark of a row.
    Picture lock(30, 16);
    Padlock(lock.cr(), 8, 6, 1.0);
    Padlock(lock.cr(), 23, 7, 0.7);
    if (!lock.WritePng(dir / "lock.png")) return false;
    sheet.Add("lock", lock);
    // The guild's tick beside an auction note the player is entered in.
    Picture tick(16, 16);
    cairo_t* tc = tick.cr();
    cairo_move_to(tc, 2.5, 8.5);
    cairo_line_to(tc, 6.5, 13);
    cairo_line_to(tc, 14, 2.5);
    cairo_set_line_width(tc, 3.2);
    cairo_set_line_cap(tc, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(tc, CAIRO_LINE_JOIN_ROUND);
    SetColour(tc, Rgb{0.10, 0.45, 0.15});
    cairo_stroke(tc);
    if (!tick.WritePng(dir / "tick.png")) return false;
    sheet.Add("tick", tick);
    // Demolish: a pick over broken bricks; auction: a gavel.
    const Picture demolish = ButtonStates(32, 28, [](cairo_t* cr) {
        Rect(cr, 6, 18, 9, 6, Palette::Brick);
        Rect(cr, 16, 20, 9, 4, Palette::Brick);
        SetColour(cr, Palette::Timber);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, 9, 5);
        cairo_line_to(cr, 24, 18);
        cairo_stroke(cr);
        SetColour(cr, Rgb{0.35, 0.35, 0.38});
        cairo_move_to(cr, 5, 10);
        cairo_curve_to(cr, 9, 3, 16, 2, 20, 4);
        cairo_stroke(cr);
    });
    const Picture auction = ButtonStates(32, 28, [](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 16, 12);
        cairo_rotate(cr, -0.6);
        Rect(cr, -8, -4, 16, 8, Palette::Wood, 0.7);
        Rect(cr, -1.5, 4, 3, 12, Palette::Timber);
        cairo_restore(cr);
        Rect(cr, 6, 22, 20, 3, Palette::Timber);
    });
    const Picture buy = ButtonStates(40, 20, [](cairo_t* cr) {
        Word(cr, "buy", 20, 14, 11, Rgb{0.10, 0.40, 0.15});
    });
    const Picture sell =
        ButtonStates(40, 20, [](cairo_t* cr) { Word(cr, "sell", 20, 14, 11, Palette::Town); });
    // The trading office's rows: the small step and lock buttons and the plain state face,
    // their captions drawn by the program.
    const Picture step = ButtonStates(18, 18, [](cairo_t*) {});
    const Picture plain = ButtonStates(40, 20, [](cairo_t*) {});
    struct Item {
        const char* name;
        const Picture* picture;
    };
    for (const Item& i : {Item{"demolish", &demolish}, Item{"auction", &auction}, Item{"buy", &buy},
                          Item{"sell", &sell}, Item{"step", &step}, Item{"plain", &plain}}) {
        if (!i.picture->WritePng(dir / (std::string(i.name) + ".png"))) return false;
        sheet.Add(i.name, *i.picture);
    }
    // Tally marks of the council chamber: one to four strokes, then a bundle of five struck
    // through; 20 x 16 each, side by side.
    Picture tally(5 * 20, 16);
    for (int n = 1; n <= 5; ++n) {
        cairo_t* cr = tally.cr();
        const double x0 = 20.0 * (n - 1) + 3;
        SetColour(cr, Palette::Ink);
        cairo_set_line_width(cr, 1.6);
        for (int k = 0; k < std::min(n, 4); ++k) {
            cairo_move_to(cr, x0 + 3.5 * k + 1, 2);
            cairo_line_to(cr, x0 + 3.5 * k, 14);
        }
        if (n == 5) {
            cairo_move_to(cr, x0 - 2, 12);
            cairo_line_to(cr, x0 + 14, 4);
        }
        cairo_stroke(cr);
    }
    if (!tally.WritePng(dir / "tally.png")) return false;
    sheet.Add("tally", tally);
    // Weapon strength as cannon balls: half, small, big, big with a half, big with a small.
    Picture balls(5 * 24, 16);
    auto ball = [&balls](double x, double y, double r, bool half) {
        cairo_t* cr = balls.cr();
        cairo_new_path(cr);
        if (half) {
            cairo_arc(cr, x, y, r, kPi / 2, 3 * kPi / 2);
            cairo_close_path(cr);
        } else {
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
        }
        FillLit(cr, Rgb{0.28, 0.28, 0.32}, 0.6);
        Outline(cr, Rgb{0.10, 0.10, 0.12});
        cairo_new_path(cr);
        cairo_arc(cr, x - r / 3, y - r / 3, r / 4, 0, 2 * kPi);
        SetColour(cr, Rgb{0.70, 0.70, 0.75});
        cairo_fill(cr);
    };
    ball(6, 9, 3.5, true);
    ball(24 + 6, 9, 3.5, false);
    ball(48 + 8, 8, 6.5, false);
    ball(72 + 8, 8, 6.5, false);
    ball(72 + 18, 10, 3.5, true);
    ball(96 + 8, 8, 6.5, false);
    ball(96 + 18, 10, 3.5, false);
    if (!balls.WritePng(dir / "strength.png")) return false;
    sheet.Add("strength", balls);
    // A ship's figures, 16 x 16 each: ships (a cog), condition (a carpenter's hammer), crew (a
    // sailor) and weapons (a cannon).
    Picture figures(4 * 16, 16);
    {
        cairo_t* cr = figures.cr();
        cairo_move_to(cr, 1, 10);
        cairo_line_to(cr, 15, 10);
        cairo_line_to(cr, 12, 15);
        cairo_line_to(cr, 4, 15);
        cairo_close_path(cr);
        FillLit(cr, Palette::Wood, 0.5);
        Outline(cr, Palette::Timber);
        cairo_new_path(cr);
        Rect(cr, 7.5, 1, 1, 9, Palette::Timber);
        cairo_rectangle(cr, 3, 2, 9, 6);
        FillLit(cr, Palette::Sail, 0.7);
        Outline(cr, Palette::Ink);
        cairo_new_path(cr);
        Rect(cr, 16 + 7, 6, 2.5, 9, Palette::Wood, 0.6);
        Rect(cr, 16 + 3, 2, 10, 4, Rgb{0.42, 0.42, 0.46}, 0.6);
        cairo_new_path(cr);
        cairo_arc(cr, 32 + 8, 5, 3.2, 0, 2 * kPi);
        FillLit(cr, Rgb{0.90, 0.72, 0.58}, 0.6);
        Outline(cr, Palette::Ink);
        cairo_new_path(cr);
        cairo_move_to(cr, 32 + 3, 15);
        cairo_curve_to(cr, 32 + 3, 9, 32 + 13, 9, 32 + 13, 15);
        cairo_close_path(cr);
        FillLit(cr, Rgb{0.20, 0.30, 0.55}, 0.6);
        Outline(cr, Palette::Ink);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, 48 + 8, 8);
        cairo_rotate(cr, -0.35);
        Rect(cr, -7, -2.5, 12, 5, Rgb{0.25, 0.25, 0.28}, 0.7);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_arc(cr, 48 + 7, 12, 3, 0, 2 * kPi);
        FillLit(cr, Palette::Wood, 0.5);
        Outline(cr, Palette::Timber);
        cairo_new_path(cr);
    }
    if (!figures.WritePng(dir / "figures.png")) return false;
    sheet.Add("figures", figures);
    // The faces of the families: the women first, then the men.
    Picture faces(64 * kFaces, 80);
    for (int n = 0; n < kFaces; ++n) {
        const Picture face = Face(n);
        faces.Paste(face, 64 * n, 0);
    }
    if (!faces.WritePng(out / "gfx" / "faces.png")) return false;
    sheet.Add("faces", faces);
    return true;
}

bool MakeFilms(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "images" / "Gebaeude_innen";
    for (int k = 0; k < 19; ++k) {
        const Film& film = kFilms[k];
        for (int frame = 0; frame < kFilmFrames; ++frame) {
            const Picture p = FilmFrame(film, frame);
            char name[96];
            std::snprintf(name, sizeof name, film.pattern, frame);
            if (!WriteBmp(p, dir / film.folder / name)) return false;
            if (frame == 0) sheet.Add(film.folder, p);
        }
    }
    for (const Portrait& portrait : kPortraits) {
        const Picture p = PortraitPicture(portrait);
        if (!p.WritePng(out / "gfx" / "interiors" / portrait.file)) return false;
        sheet.Add(portrait.file, p);
    }
    return true;
}

// The little lights that live beside two of the tavern's people: the informer's candle on the
// shelf and the ship's lantern on the wall behind the captain, four frames each.
void Glow(cairo_t* cr, double x, double y, double r, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.85, 0.45, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.70, 0.30, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void Flame(cairo_t* cr, double x, double y, double height, double lean) {
    cairo_move_to(cr, x - 2.2, y);
    cairo_curve_to(cr, x - 2.6, y - height * 0.5, x + lean - 0.5, y - height * 0.8, x + lean, y - height);
    cairo_curve_to(cr, x + lean + 0.5, y - height * 0.8, x + 2.6, y - height * 0.5, x + 2.2, y);
    cairo_close_path(cr);
    SetColour(cr, Rgb{1.0, 0.62, 0.15});
    cairo_fill_preserve(cr);
    SetColour(cr, Rgb{1.0, 0.95, 0.70}, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

bool MakeTavernOverlays(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "gfx" / "interiors";
    static const double kHeight[4] = {7.0, 8.5, 6.5, 8.0};
    static const double kLean[4] = {0.0, 1.2, -0.8, 0.5};
    const Picture candle = Strip(4, 16, 30, [](cairo_t* cr, int f) {
        Glow(cr, 8, 9, 8, 0.30 + 0.06 * (f % 2));
        Rect(cr, 5.5, 14, 5, 12, Palette::Plaster, 0.6);
        Rect(cr, 2, 26, 12, 3, Palette::Wood, 0.4);
        SetColour(cr, Palette::Ink);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 8, 14);
        cairo_line_to(cr, 8, 12.5);
        cairo_stroke(cr);
        Flame(cr, 8, 13, kHeight[f], kLean[f]);
    });
    if (!candle.WritePng(dir / "informer_candle.png")) return false;
    sheet.Add("informer_candle", candle);
    static const double kLight[4] = {0.55, 0.70, 0.62, 0.78};
    const Picture lantern = Strip(4, 24, 34, [](cairo_t* cr, int f) {
        Glow(cr, 12, 20, 12, kLight[f] * 0.45);
        // The hook and the ring it hangs from.
        SetColour(cr, Rgb{0.20, 0.20, 0.22});
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, 12, 4, 2.5, 0, 2 * kPi);
        cairo_stroke(cr);
        // Glass lit from inside, in an iron frame with a roof and a base.
        cairo_rectangle(cr, 6.5, 11, 11, 15);
        SetColour(cr, Rgb{1.0, 0.80, 0.40}, kLight[f]);
        cairo_fill(cr);
        Flame(cr, 12, 22, 5 + f % 2, kLean[f] * 0.5);
        SetColour(cr, Rgb{0.20, 0.20, 0.22});
        cairo_set_line_width(cr, 1.3);
        cairo_rectangle(cr, 6.5, 11, 11, 15);
        cairo_move_to(cr, 12, 11);
        cairo_line_to(cr, 12, 26);
        cairo_stroke(cr);
        cairo_move_to(cr, 4, 11);
        cairo_line_to(cr, 12, 6);
        cairo_line_to(cr, 20, 11);
        cairo_close_path(cr);
        FillLit(cr, Rgb{0.25, 0.25, 0.28}, 0.5);
        Outline(cr, Rgb{0.25, 0.25, 0.28});
        Rect(cr, 5, 26, 14, 3, Rgb{0.25, 0.25, 0.28}, 0.3);
    });
    if (!lantern.WritePng(dir / "captain_lantern.png")) return false;
    sheet.Add("captain_lantern", lantern);
    return true;
}

// The shipyard's arrows that step through the ships and the ship types.
bool MakeYardArrows(const std::filesystem::path& out, ContactSheet& sheet) {
    const std::filesystem::path dir = out / "gfx" / "building";
    for (const bool right : {false, true}) {
        const Picture arrow = ButtonStates(28, 28, [right](cairo_t* cr) {
            const double tip = right ? 21 : 7, back = right ? 9 : 19;
            cairo_move_to(cr, tip, 14);
            cairo_line_to(cr, back, 6);
            cairo_line_to(cr, back, 22);
            cairo_close_path(cr);
            FillLit(cr, Palette::Ink, 0.4);
            Outline(cr, Palette::Ink);
        });
        const char* name = right ? "arrow_right" : "arrow_left";
        if (!arrow.WritePng(dir / (std::string(name) + ".png"))) return false;
        sheet.Add(name, arrow);
    }
    return true;
}

bool MakeInteriorFamily(const std::filesystem::path& out, ContactSheet& sheet) {
    return MakeInteriors(out, sheet) && MakeBuildingWidgets(out, sheet) && MakeFilms(out, sheet) &&
           MakeTavernOverlays(out, sheet) && MakeYardArrows(out, sheet);
}

} // namespace

const ArtFamily kInteriorArt("interiors", MakeInteriorFamily);
