// The small pictures of the in-game parchments, on one sheet: the auto-trade parchment's four
// action button faces (unload into the kontor, sell to the town, load from the kontor, buy from
// the town) and its goods-name button, the legend's town and kontor signs, the crew transfer's
// weapon, crew and three bonus icons, the citizens' trend arrows and the check mark. Same
// output every run.

#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kInk = 0xFF3A2410u;
constexpr uint32_t kWall = 0xFFB89C78u;
constexpr uint32_t kRoof = 0xFF903020u;
constexpr uint32_t kWood = 0xFF8A5A2Cu;
constexpr uint32_t kStone = 0xFF8C8C84u;
constexpr uint32_t kSell = 0xFF9A2A18u;
constexpr uint32_t kBuy = 0xFF2A6A1Au;
constexpr uint32_t kIron = 0xFF4C4C50u;
constexpr uint32_t kGold = 0xFFE0B030u;
constexpr uint32_t kSkin = 0xFFE0B090u;
constexpr uint32_t kCloth = 0xFF2F5FA0u;

constexpr int kActionW = 64;
constexpr int kFaceH = 20;
constexpr int kDragW = 96;

// Button face of a state (0 normal, 1 pressed, 2 hover): a light paper plate with a rim.
void Face(Canvas& s, int x0, int y0, int w, int h, int state, bool plain) {
    static const uint32_t fill[3] = {0xFFE6D2A4u, 0xFFC8AE7Cu, 0xFFF2E2BCu};
    if (plain) {
        // The goods-name button: no plate unless pressed or hovered, so the row reads as text.
        if (state == 0) return;
        s.Fill(x0, y0, w, h, state == 1 ? 0x60A08050u : 0x40FFF0C0u);
        return;
    }
    s.Fill(x0, y0, w, h, fill[state]);
    s.Frame(x0, y0, w, h, kInk);
    s.Fill(x0 + 1, y0 + 1, w - 2, 1, state == 1 ? 0x40000000u : 0x80FFFFFFu);
}

// A town: a church tower between two gabled houses, 20 x 16 from (x, y).
void Town(Canvas& s, int x, int y) {
    s.Fill(x + 1, y + 9, 6, 7, kWall);
    for (int i = 0; i < 4; ++i)
        s.Fill(x + 1 + i, y + 8 - i, 6 - 2 * i, 1, kRoof);
    s.Fill(x + 13, y + 9, 6, 7, kWall);
    for (int i = 0; i < 4; ++i)
        s.Fill(x + 13 + i, y + 8 - i, 6 - 2 * i, 1, kRoof);
    s.Fill(x + 8, y + 4, 4, 12, kStone);
    for (int i = 0; i < 4; ++i)
        s.Fill(x + 9 - i / 2, y + i, 2 + i, 1, kRoof);
    s.Fill(x + 9, y + 12, 2, 4, kInk);
}

// A kontor: a broad warehouse with a hoist beam and a large door, 20 x 16 from (x, y).
void Kontor(Canvas& s, int x, int y) {
    s.Fill(x + 2, y + 5, 16, 11, kWood);
    for (int i = 0; i < 5; ++i)
        s.Fill(x + 2 + 2 * i, y + 4 - i, 16 - 4 * i, 1, kRoof);
    s.Fill(x + 7, y + 9, 6, 7, kInk);
    s.Fill(x + 8, y + 6, 4, 2, kWall);
    s.Fill(x + 14, y + 3, 5, 1, kInk);
    s.Fill(x + 18, y + 3, 1, 4, kInk);
}

// An arrow 14 long at (x, y) (its middle line), pointing right or left.
void Arrow(Canvas& s, int x, int y, bool right, uint32_t colour) {
    s.Fill(x, y - 1, 14, 3, colour);
    for (int i = 0; i < 5; ++i) {
        const int tip = right ? x + 13 - i : x + i;
        s.Fill(tip, y - i, 1, 2 * i + 1, colour);
    }
}

void ActionFaces(Canvas& s) {
    for (int state = 0; state < 3; ++state)
        for (int action = 0; action < 4; ++action) {
            const int x0 = action * kActionW, y0 = state * kFaceH;
            Face(s, x0, y0, kActionW, kFaceH, state, false);
            const int shift = state == 1 ? 1 : 0;
            const bool kontor = action == 0 || action == 2;
            // Unloading and selling point at the place; loading and buying come from it.
            const bool toward = action == 0 || action == 1;
            const int signX = x0 + 38 + shift, signY = y0 + 2 + shift;
            if (kontor)
                Kontor(s, signX, signY);
            else
                Town(s, signX, signY);
            Arrow(s, x0 + 8 + shift, y0 + 10 + shift, toward, toward ? kSell : kBuy);
        }
}

void DragFaces(Canvas& s, int y0) {
    for (int state = 0; state < 3; ++state)
        Face(s, state * kDragW, y0, kDragW, kFaceH, state, true);
}

void Icons(Canvas& s, int y0) {
    // Legend signs, 20 x 16 each.
    Town(s, 0, y0 + 2);
    Kontor(s, 20, y0 + 2);
    // Weapon: a crossed sword and a cannon barrel.
    for (int i = 0; i < 12; ++i)
        s.Fill(40 + 2 + i, y0 + 13 - i, 2, 1, kIron);
    s.Fill(40 + 3, y0 + 9, 5, 2, kWood);
    s.Disc(40 + 11, y0 + 12, 3, kIron);
    // Crew: a sailor's head and shoulders.
    s.Disc(56 + 8, y0 + 5, 3, kSkin);
    s.Fill(56 + 3, y0 + 10, 10, 6, kCloth);
    s.Fill(56 + 5, y0 + 1, 6, 2, kInk);
    // Bonus values: a star, a compass rose and a sword hilt on gold discs.
    for (int k = 0; k < 3; ++k) {
        const int cx = 72 + 16 * k + 8, cy = y0 + 8;
        s.Disc(cx, cy, 7, kInk);
        s.Disc(cx, cy, 6, kGold);
        if (k == 0) {
            s.Fill(cx - 4, cy, 9, 1, kInk);
            s.Fill(cx, cy - 4, 1, 9, kInk);
            s.Fill(cx - 2, cy - 2, 5, 5, kInk);
        } else if (k == 1) {
            s.Fill(cx - 5, cy, 11, 1, kInk);
            s.Fill(cx, cy - 5, 1, 11, kInk);
            s.Disc(cx, cy, 1, kSell);
        } else {
            s.Fill(cx, cy - 5, 1, 8, kIron);
            s.Fill(cx - 3, cy + 2, 7, 1, kInk);
            s.Fill(cx, cy + 3, 1, 2, kWood);
        }
    }
    // Trend arrows, 12 x 12: falling (red, down) and rising (green, up).
    for (int k = 0; k < 2; ++k) {
        const int x = 120 + 12 * k, top = y0 + 2;
        const uint32_t colour = k == 0 ? kSell : kBuy;
        s.Fill(x + 5, k == 0 ? top : top + 5, 2, 7, colour);
        for (int i = 0; i < 6; ++i) {
            const int y = k == 0 ? top + 11 - i : top + i;
            s.Fill(x + 6 - i, y, 2 * i, 1, colour);
        }
    }
    // Check mark, 16 x 16.
    for (int i = 0; i < 5; ++i)
        s.Fill(144 + 2 + i, y0 + 7 + i, 3, 2, kBuy);
    for (int i = 0; i < 9; ++i)
        s.Fill(144 + 6 + i, y0 + 11 - i, 3, 2, kBuy);
}

} // namespace

bool MakeParchmentIcons(const fs::path& data) {
    Canvas sheet(std::max(4 * kActionW, 3 * kDragW), 3 * kFaceH + kFaceH + 16);
    ActionFaces(sheet);
    DragFaces(sheet, 3 * kFaceH);
    Icons(sheet, 4 * kFaceH);
    return WritePng(data / "gfx" / "parchment_icons.png", sheet);
}
