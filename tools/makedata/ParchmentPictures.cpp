// The in-game parchments' and side menus' pictures: the dialog background tiles and side
// pieces, its shadows and corner drawing, the wax seal, the caption plate, the parchment
// buttons, and the side-menu area (empty background, open parchment, shadow, separator and
// the strip's frames). Same output every run.

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Sheet = Canvas;

// Each channel is clamped before packing, so callers may add grain or subtract shading freely: a
// value of -14 becomes 0 rather than spilling into the neighbouring channel's bits.
uint32_t Argb(int a, int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Paper at (x, y) of a variant: a warm tone with a soft grain that differs by variant.
uint32_t Paper(int x, int y, int variant, int alpha = 255) {
    // The multiplication wraps in 32 bits and the shift keeps the top five, 0 to 31, which the
    // remainder folds to 0 to 12. Taking 6 away happens in unsigned arithmetic and turns negative
    // on conversion to int, giving -6 to 6. The result depends on position and variant alone, so
    // no generator state is needed for repeatable output.
    const int grain = ((x * 31 + y * 17 + variant * 53) * 2654435761u >> 27) % 13 - 6;
    const int wave = int(5.0 * std::sin((x + variant * 7) * 0.11) * std::sin((y + variant * 3) * 0.09));
    return Argb(alpha, 232 + grain + wave, 214 + grain + wave, 170 + grain + wave);
}

// Darkening toward an edge: 0 at `distance` >= 8, stronger closer to it.
int Burn(int distance) {
    // Falls in steps of 9: 72 on the edge itself, 9 at distance 7.
    return distance >= 8 ? 0 : (8 - distance) * 9;
}

// Green loses a third more than red and blue half more, so the paper browns instead of greying. An
// amount of 72 turns (232, 214, 170) into (160, 118, 62). Alpha is kept.
uint32_t Burnt(uint32_t c, int amount) {
    const int r = int((c >> 16) & 0xFF) - amount, g = int((c >> 8) & 0xFF) - amount - amount / 3,
              b = int(c & 0xFF) - amount - amount / 2;
    return Argb(int(c >> 24), r, g, b);
}

// Which sides of a tile are the parchment's outer edges.
struct Edges {
    bool top, bottom, left, right;
};

// The top and bottom edges are two runs of five codes each, whose first and last tiles are also
// the left and right corners: 4 and 9 are top left, 8 and 13 top right. The codes from 30 on fall
// through to the inner tiles without an edge.
Edges EdgesOfTile(int code) {
    if (code >= 4 && code <= 13) return {true, false, code == 4 || code == 9, code == 8 || code == 13};
    if (code >= 14 && code <= 16) return {false, false, true, false};
    if (code >= 17 && code <= 19) return {false, false, false, true};
    if (code >= 20 && code <= 29) return {false, true, code == 20 || code == 25, code == 24 || code == 29};
    return {false, false, false, false};
}

bool MakeDialogTiles(const fs::path& gfx) {
    const int t = 32;
    // A code's cell is column code % 8, row code / 8. Codes 0 to 3 are the side pieces, 4 to 38
    // the paper tiles, and the fortieth cell is not drawn.
    Sheet s(8 * t, 5 * t);
    // Side pieces of the bordered style: the rolled ends of a scroll, 16 x 32.
    for (int i = 0; i < 4; ++i) {
        const int x0 = (i % 8) * t;
        for (int y = 0; y < t; ++y)
            for (int x = 0; x < 16; ++x) {
                // Distance from the piece's middle, between columns 7 and 8; squaring it rounds
                // the roll. The shade is 0 at the centre and 52 at the outer columns.
                const double d = std::abs(x - 7.5) / 8.0;
                const int shade = int(60 * d * d);
                s.Set(x0 + x, y, Argb(255, 150 - shade, 110 - shade, 60 - shade));
            }
    }
    for (int code = 4; code < 39; ++code) {
        const int x0 = (code % 8) * t, y0 = (code / 8) * t;
        const Edges e = EdgesOfTile(code);
        for (int y = 0; y < t; ++y)
            for (int x = 0; x < t; ++x) {
                int burn = 0;
                int alpha = 255;
                // The outer rim is semi-transparent over four pixels.
                const auto rim = [&](int distance) {
                    burn = std::max(burn, Burn(distance));
                    if (distance < 4) alpha = std::min(alpha, 110 + distance * 36);
                };
                if (e.top) rim(y);
                if (e.bottom) rim(t - 1 - y);
                if (e.left) rim(x);
                if (e.right) rim(t - 1 - x);
                s.Set(x0 + x, y0 + y, Burnt(Paper(x0 + x, y0 + y, code, alpha), burn));
            }
    }
    return WritePng(gfx / "dialog_tiles.png", s);
}

bool MakeDialogDecor(const fs::path& gfx) {
    Sheet right(12, 512), bottom(512, 12);
    for (int i = 0; i < 12; ++i) {
        // Black fading away from the dialog, alpha 90 beside it down to 13 on the twelfth line.
        const uint32_t c = Argb(90 - i * 7, 0, 0, 0);
        right.Fill(i, 0, 1, 512, c);
        bottom.Fill(0, i, 512, 1, c);
    }
    Sheet drawing(48, 48);
    // A compass rose in brown ink.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double dx = x - 23.5, dy = y - 23.5, r = std::sqrt(dx * dx + dy * dy);
            const bool ring = std::abs(r - 16.0) < 0.8;
            // Each arm tapers outward: four pixels wide near the centre, two from 7.5 pixels out,
            // ending at 16.5, just past the ring.
            const bool star = (std::abs(dx) < 2.2 - std::abs(dy) / 10.0 && r < 20) ||
                              (std::abs(dy) < 2.2 - std::abs(dx) / 10.0 && r < 20);
            if (ring || star) drawing.Set(x, y, Argb(150, 90, 50, 20));
        }
    Sheet wax(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double dx = x - 23.5, dy = y - 23.5, r = std::sqrt(dx * dx + dy * dy);
            // The sine gives the rim seven lobes, its radius running from 19.5 to 22.5, which
            // still fits the 48-pixel sheet.
            const double blob = 21.0 + 1.5 * std::sin(std::atan2(dy, dx) * 7.0);
            if (r > blob) continue;
            // Brightest in the middle, with a pressed ring 40 darker around radius 15.
            const int light = int(30 * (1.0 - r / blob)) - (std::abs(r - 15.0) < 1.0 ? 40 : 0);
            wax.Set(x, y, Argb(255, 150 + light, 20 + light / 2, 20 + light / 2));
        }
    Sheet plate(292, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 292; ++x) {
            const int edge = std::min({x, 291 - x, y, 31 - y});
            if (edge < 2)
                plate.Set(x, y, Argb(255, 80, 50, 20));
            else
                plate.Set(x, y, Burnt(Paper(x, y, 99), Burn(edge - 2) / 2));
        }
    return WritePng(gfx / "dialog_shadow_right.png", right) &&
           WritePng(gfx / "dialog_shadow_bottom.png", bottom) &&
           WritePng(gfx / "dialog_drawing.png", drawing) && WritePng(gfx / "wax_seal.png", wax) &&
           WritePng(gfx / "caption_plate.png", plate);
}

// Rows: normal, pressed, hover; columns: caption buttons 40, 56, 72, 120, 168 wide, close 24.
bool MakeParchmentButtons(const fs::path& gfx) {
    // The widths add up to the sheet's 480 pixels; changing one means changing the sheet too.
    const int widths[6] = {40, 56, 72, 120, 168, 24};
    Sheet s(480, 72);
    const int faces[3][3] = {{176, 130, 80}, {140, 98, 56}, {200, 152, 96}};
    for (int state = 0; state < 3; ++state) {
        int x0 = 0;
        for (int k = 0; k < 6; ++k) {
            const int w = widths[k], y0 = state * 24;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < w; ++x) {
                    const int edge = std::min({x, w - 1 - x, y, 23 - y});
                    // A dark outline, then a bevel lit in the upper half and shaded in the lower.
                    // The pressed face's blue, 56 - 70, relies on the clamp in Argb.
                    const int shade = edge == 0 ? -70 : edge == 1 ? (y < 12 ? 30 : -30) : 0;
                    s.Set(
                        x0 + x, y0 + y,
                        Argb(255, faces[state][0] + shade, faces[state][1] + shade, faces[state][2] + shade));
                }
            if (k == 5) // the close button's cross
                for (int i = 6; i < 18; ++i) {
                    // Each diagonal is two pixels thick; together they span columns 5 to 18,
                    // centred in the 24.
                    s.Set(x0 + i, y0 + i, Argb(255, 40, 20, 10));
                    s.Set(x0 + 23 - i, y0 + i, Argb(255, 40, 20, 10));
                    s.Set(x0 + i + 1, y0 + i, Argb(255, 40, 20, 10));
                    s.Set(x0 + 22 - i, y0 + i, Argb(255, 40, 20, 10));
                }
            x0 += w;
        }
    }
    return WritePng(gfx / "parchment_buttons.png", s);
}

bool MakeSideMenuPictures(const fs::path& gfx) {
    Sheet background(256, 600), parchment(256, 600), shadow(256, 24), separator(224, 4);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 256; ++x) {
            const int plank = (x / 32) % 2 == 0 ? 0 : 8;
            const int grain = ((x * 7 + y * 3) % 11) - 5;
            background.Set(x, y, Argb(255, 70 + plank + grain, 46 + plank + grain, 26 + grain));
            // Burnt at the left and right sides but not at the top or bottom.
            const int edge = std::min({x, 255 - x});
            parchment.Set(x, y, Burnt(Paper(x, y, 7), Burn(edge)));
        }
    for (int y = 0; y < 24; ++y)
        shadow.Fill(0, y, 256, 1, Argb(160 - y * 6, 0, 0, 0));
    // A dark line directly above a light one reads as a groove; the rows above and below stay
    // undrawn.
    separator.Fill(0, 1, 224, 1, Argb(200, 90, 60, 30));
    separator.Fill(0, 2, 224, 1, Argb(120, 255, 240, 210));
    if (!WritePng(gfx / "sidemenu_background.png", background) ||
        !WritePng(gfx / "sidemenu_parchment.png", parchment) ||
        !WritePng(gfx / "sidemenu_shadow.png", shadow) ||
        !WritePng(gfx / "sidemenu_separator.png", separator))
        return false;
    // The strip: a wooden rod whose grooves move along as it turns.
    for (int frame = 0; frame < 8; ++frame) {
        Sheet strip(256, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 256; ++x) {
                const double round = std::sin((y + 0.5) / 16.0 * 3.14159265);
                // Grooves repeat every 16 pixels and shift left by 2 per frame, so eight frames
                // make one full period and frame 7 leads back into frame 0. The 256-pixel width
                // holds whole periods, so strips also join end to end.
                const bool groove = (x + frame * 2) % 16 < 2;
                const int light = int(70 * round) - (groove ? 30 : 0);
                strip.Set(x, y, Argb(255, 90 + light, 58 + light, 30 + light / 2));
            }
        char name[32];
        std::snprintf(name, sizeof name, "strip_%d.png", frame);
        if (!WritePng(gfx / "sidemenu" / name, strip)) return false;
    }
    return true;
}

} // namespace

bool MakeParchmentPictures(const fs::path& data) {
    const fs::path gfx = data / "gfx";
    // Stops at the first group that fails; pictures written before that stay on disk.
    return MakeDialogTiles(gfx) && MakeDialogDecor(gfx) && MakeParchmentButtons(gfx) &&
           MakeSideMenuPictures(gfx);
}
