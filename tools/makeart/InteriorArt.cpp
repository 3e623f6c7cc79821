// The interiors of the buildings that hang over the town view: one painting per building set,
// the small animation strips inside them, the window's panel, chains and frame, the decoration
// around the person films, the trading office's lock and row buttons, the demolish and auction
// buttons of the building menus, and the faces of the merchants' families.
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
    Figure(cr, 200, 400, Rgb{0.30, 0.20, 0.45});
}

void Kontor(cairo_t* cr) {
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
    Rect(cr, 30, 420, 80, 50, Palette::Timber, 0.4);
    Rect(cr, 34, 410, 72, 12, Rgb{0.75, 0.60, 0.20}, 0.8);
    for (int i = 0; i < 3; ++i)
        Sack(cr, 320 + i * 28, 480 - i * 6);
    Barrel(cr, 390, 420, 1.0);
    // The candle's holder on the desk.
    Rect(cr, 243, 306, 14, 14, Rgb{0.75, 0.60, 0.20}, 0.8);
}

void BathHouse(cairo_t* cr) {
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
    Tub(cr, 120, 300);
    Tub(cr, 300, 300);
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
    Steam(cr, 120, 290, 0.1, 0.35);
    Steam(cr, 300, 290, 0.6, 0.35);
}

// The other buildings' interiors, each with its own cue, for the sets the later screens use.
void OtherInterior(cairo_t* cr, int set) {
    switch (set) {
    case 0: // tavern: counter, mugs and a barrel on the wall
        Room(cr, Palette::Plaster, Palette::Wood, true, false);
        Window(cr, 60, 70, 80, 100, false);
        Rect(cr, 60, 300, 300, 60, Palette::Wood, 0.4);
        for (int i = 0; i < 6; ++i)
            Rect(cr, 80 + i * 45, 284, 16, 18, Rgb{0.80, 0.70, 0.40}, 0.7);
        Barrel(cr, 330, 250, 1.4);
        Figure(cr, 210, 300, Palette::Timber);
        break;
    case 2: // shipyard: the ribs of a hull on the stocks
        Room(cr, Palette::Wood, Palette::Sand, true, false);
        for (int i = 0; i < 7; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, 80 + i * 44, 260, 60, 0, kPi);
            SetColour(cr, Palette::Timber);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
        }
        Rect(cr, 20, 318, 385, 12, Palette::Timber, 0.6);
        break;
    case 3: // church: tall pointed windows and the altar
        Room(cr, Palette::Sandstone, Palette::Cobble, false, false);
        for (int i = 0; i < 3; ++i)
            Window(cr, 80 + i * 110, 50, 50, 200, true);
        Rect(cr, 160, 280, 105, 50, Palette::Sandstone, 0.8);
        Rect(cr, 205, 230, 15, 50, Rgb{0.85, 0.70, 0.25}, 0.8);
        break;
    case 4: // lender: stone columns and a counter with coins
        Room(cr, Palette::Sandstone, Palette::Cobble, false, false);
        for (int i = 0; i < 4; ++i)
            Rect(cr, 60 + i * 95, 40, 26, 290, Palette::Sandstone, 0.7);
        Rect(cr, 90, 310, 250, 50, Palette::Wood, 0.4);
        for (int i = 0; i < 5; ++i) {
            cairo_new_path(cr);
            Ellipse(cr, 140 + i * 35, 306, 12, 5);
            FillLit(cr, Rgb{0.90, 0.75, 0.25}, 0.8);
            Outline(cr, Rgb{0.70, 0.55, 0.10});
        }
        break;
    case 6: // guild: the coat of arms over a long table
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
        Rect(cr, 60, 330, 305, 20, Palette::Wood, 0.7);
        break;
    case 7: // town hall: banners and the council's table
        Room(cr, Palette::Brick, Palette::Cobble, false, true);
        for (int i = 0; i < 4; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, 70 + i * 85, 40);
            cairo_line_to(cr, 110 + i * 85, 40);
            cairo_line_to(cr, 110 + i * 85, 180);
            cairo_line_to(cr, 90 + i * 85, 160);
            cairo_line_to(cr, 70 + i * 85, 180);
            cairo_close_path(cr);
            FillLit(cr, i % 2 ? Palette::Town : Palette::Snow, 0.6);
            Outline(cr, Palette::Town);
        }
        Rect(cr, 50, 320, 325, 24, Palette::Wood, 0.7);
        break;
    case 9: // smithy: forge with its glow
        Room(cr, Palette::Brick, Palette::Cobble, false, true);
        Rect(cr, 150, 160, 130, 170, Palette::Brick, 0.2);
        cairo_new_path(cr);
        cairo_rectangle(cr, 180, 250, 70, 50);
        SetColour(cr, Rgb{1.0, 0.55, 0.10});
        cairo_fill(cr);
        Rect(cr, 300, 330, 60, 30, Rgb{0.25, 0.25, 0.28}, 0.6);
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

// A strip of equally sized frames side by side.
Picture Strip(int frames, int w, int h, const std::function<void(cairo_t*, int)>& draw) {
    Picture p(w * frames, h);
    for (int i = 0; i < frames; ++i) {
        cairo_save(p.cr());
        cairo_translate(p.cr(), i * w, 0);
        cairo_rectangle(p.cr(), 0, 0, w, h);
        cairo_clip(p.cr());
        draw(p.cr(), i);
        cairo_restore(p.cr());
    }
    return p;
}

// A candle standing at (x, base) whose flame, `flame` pixels tall and more, flickers by frame.
void Candle(cairo_t* cr, double x, double base, double flame, int frame) {
    Rect(cr, x - 3, base, 6, 20, Palette::Sail, 0.8);
    cairo_new_path(cr);
    const double h = flame + (frame % 3) * 2, lean = (frame % 2 ? 1.5 : -1.5);
    cairo_move_to(cr, x, base);
    cairo_curve_to(cr, x - 6, base - 4, x + lean, base - h, x + lean, base - h);
    cairo_curve_to(cr, x + lean, base - h, x + 6, base - 4, x, base);
    SetColour(cr, Rgb{1.0, 0.80, 0.25});
    cairo_fill(cr);
}

struct AnimSpec {
    int set, x, y, w, h, frames;
    std::function<void(cairo_t*, int)> draw;
};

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
    // Trading office: the candle flickers, the quill writes.
    a.push_back({1, 240, 276, 20, 32, 6, [](cairo_t* cr, int i) { Candle(cr, 10, 12, 9, i); }});
    a.push_back({1, 190, 290, 40, 30, 8, [](cairo_t* cr, int i) {
                     const double x = 8 + (i % 4) * 5, y = 22 - (i / 4) * 2;
                     SetColour(cr, Palette::Snow);
                     cairo_set_line_width(cr, 2);
                     cairo_move_to(cr, x, y);
                     cairo_line_to(cr, x + 16, y - 18);
                     cairo_stroke(cr);
                     SetColour(cr, Palette::Ink);
                     cairo_set_line_width(cr, 1);
                     cairo_move_to(cr, 4, 26);
                     cairo_line_to(cr, x, 26);
                     cairo_stroke(cr);
                 }});
    // Bath house: steam over both tubs, two bathers, the water's ripples.
    for (int t = 0; t < 2; ++t)
        a.push_back({8, 70 + t * 180, 200, 100, 100, 8,
                     [](cairo_t* cr, int i) { Steam(cr, 50, 95, i / 8.0, 0.55); }});
    for (int t = 0; t < 2; ++t)
        a.push_back({8, 90 + t * 180, 250, 60, 50, 6, [t](cairo_t* cr, int i) {
                         const double bob = std::sin(i * 2 * kPi / 6) * 3;
                         cairo_new_path(cr);
                         cairo_arc(cr, 30, 26 + bob, 11, 0, 2 * kPi);
                         FillLit(cr, Rgb{0.92, 0.74, 0.60}, 0.7);
                         Outline(cr, Rgb{0.92, 0.74, 0.60});
                         Rect(cr, 19, 14 + bob, 22, 6, t ? Palette::Town : Palette::Timber);
                     }});
    a.push_back({8, 70, 290, 100, 24, 6, [](cairo_t* cr, int i) {
                     SetColour(cr, Palette::Snow, 0.7);
                     cairo_set_line_width(cr, 1.5);
                     for (int r = 0; r < 3; ++r) {
                         cairo_new_path(cr);
                         Ellipse(cr, 50, 12, 10 + r * 12 + i * 2, 3 + r * 2 + i * 0.5);
                         cairo_stroke(cr);
                     }
                 }});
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
    // Guild: the candle on the long table, two pairs of masters at it (one speaks, the other
    // answers; one raises his cup, the other joins the toast), the lamp over the table and the
    // coat of arms' gilt catching the light.
    a.push_back({6, 200, 296, 24, 36, 6, [](cairo_t* cr, int i) { Candle(cr, 12, 16, 10, i); }});
    const Rgb masters[4] = {Rgb{0.20, 0.14, 0.30}, Rgb{0.12, 0.22, 0.28}, Rgb{0.30, 0.12, 0.12},
                            Rgb{0.16, 0.16, 0.18}};
    const int masterX[4] = {70, 130, 250, 310};
    for (int m = 0; m < 4; ++m)
        a.push_back({6, masterX[m], 262, 50, 70, 6, [m, masters](cairo_t* cr, int i) {
                         const double arm = 0.2 + std::sin(i * kPi / 5) * (m % 2 ? 0.9 : 1.2);
                         Figure(cr, 25, 68, masters[m], arm);
                         // A fur collar over the dark coat.
                         Rect(cr, 15, 26, 20, 4, Rgb{0.62, 0.50, 0.34}, 0.6);
                         if (m >= 2) {
                             // The cup in the raised hand.
                             const double hx = 25 + 8 + std::cos(arm) * 16, hy = 68 - 36 - std::sin(arm) * 16;
                             Rect(cr, hx - 3, hy - 7, 6, 8, Rgb{0.85, 0.70, 0.25}, 0.8);
                         }
                     }});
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
        if (set == 5)
            MarketHall(p.cr());
        else if (set == 1)
            Kontor(p.cr());
        else if (set == 8)
            BathHouse(p.cr());
        else
            OtherInterior(p.cr(), set);
        char name[32];
        std::snprintf(name, sizeof name, "interior_%02d", set);
        if (!p.WritePng(dir / (std::string(name) + ".png"))) return false;
        sheet.Add(name, p);
    }
    int index = 0;
    for (const AnimSpec& a : Animations()) {
        const Picture strip = Strip(a.frames, a.w, a.h, a.draw);
        char name[32];
        std::snprintf(name, sizeof name, "anim_%02d_%d", a.set, index++);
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
