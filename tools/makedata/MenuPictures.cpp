// The front end's interface pictures: the background of the options and other front-end
// screens, their arrow and slider buttons and the message box (the main menu is painted by
// tools/makeart). Same output every run.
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

using Picture = Canvas;

// Where the frame's wood holds the screens' titles: from this x to the frame's right side, down
// to this row.
constexpr int kTitleBoardLeft = 520, kTitleBoardBottom = 50;

// A parchment-coloured page with a dark wooden frame, for the options and other screens.
bool MakeFrontEndBackground(const fs::path& data) {
    Picture page(800, 600, 0xFF3A2614u);
    for (int y = 16; y < 584; ++y)
        for (int x = 16; x < 784; ++x) {
            const int grain = ((x * 13 + y * 7) % 17) - 8;
            const uint32_t r = uint32_t(226 + grain / 2), g = uint32_t(206 + grain / 2),
                           b = uint32_t(160 + grain);
            page.Set(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
    page.Frame(16, 16, 768, 568, 0xFF6A4A28u);
    page.Frame(20, 20, 760, 560, 0xFF9A7A50u);
    // The titles stand at the top right, in white: the frame's wood reaches down there to hold
    // them, clear of its lines (the load and save screens' titles are the lowest).
    page.Fill(kTitleBoardLeft, 16, 784 - kTitleBoardLeft, kTitleBoardBottom - 16, 0xFF3A2614u);
    return WritePng(data / "gfx" / "frontend_bg.png", page);
}

// Arrow buttons (24 x 24: left normal, pressed, hover, disabled, then right) on the first
// row; slider minus and plus buttons (16 x 16, the same four states) on the second.
bool MakeMenuButtons(const fs::path& data) {
    Picture sheet(192, 40, 0u);
    const uint32_t faces[4] = {0xFF7A4A20u, 0xFF5A3010u, 0xFFA86A30u, 0xFF8A8070u};
    for (int side = 0; side < 2; ++side)
        for (int state = 0; state < 4; ++state) {
            const int x0 = (side * 4 + state) * 24;
            sheet.BlendRect(x0 + 1, 1, 22, 22, faces[state]);
            sheet.Frame(x0 + 1, 1, 22, 22, 0xFF2A1808u);
            for (int row = 0; row < 12; ++row) {
                const int half = row < 6 ? row : 11 - row;
                for (int i = 0; i <= half; ++i) {
                    const int x = side == 0 ? x0 + 8 + 6 - half + i : x0 + 9 + i;
                    sheet.Set(x, 6 + row, state == 3 ? 0xFFB0A898u : 0xFFF8E8C0u);
                }
            }
        }
    for (int kind = 0; kind < 2; ++kind)
        for (int state = 0; state < 4; ++state) {
            const int x0 = (kind * 4 + state) * 16;
            sheet.BlendRect(x0, 24, 16, 16, faces[state]);
            sheet.Frame(x0, 24, 16, 16, 0xFF2A1808u);
            sheet.Fill(x0 + 4, 31, 8, 2, 0xFFF8E8C0u);
            if (kind == 1) sheet.Fill(x0 + 7, 28, 2, 8, 0xFFF8E8C0u);
        }
    return WritePng(data / "gfx" / "menu_buttons.png", sheet);
}

bool MakeMessageBox(const fs::path& data) {
    Picture box(420, 180, 0xF0402818u);
    box.Frame(0, 0, 420, 180, 0xFFB08850u);
    box.Frame(3, 3, 414, 174, 0xFF805830u);
    return WritePng(data / "gfx" / "messagebox.png", box);
}

} // namespace

bool MakeMenuPictures(const fs::path& data) {
    return MakeFrontEndBackground(data) && MakeMenuButtons(data) && MakeMessageBox(data);
}
