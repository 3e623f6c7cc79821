// The front end's pictures: the main menu's full-screen picture with its eight entries, the
// highlighted look of each entry, the hit map that names the entry under every pixel (its
// low byte: 0 to 7, 255 for none), the background of the options and other front-end
// screens, their arrow and slider buttons and the message box. Same output every run.
#include <stb_truetype.h>

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Picture = Canvas;

struct Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool Open(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !data.empty() &&
               stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0));
    }
};

int TextWidth(const Face& face, float pixels, const char* text) {
    const float scale = stbtt_ScaleForPixelHeight(&face.info, pixels);
    float x = 0.0f;
    for (const char* p = text; *p; ++p) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face.info, static_cast<unsigned char>(*p), &advance, &bearing);
        x += float(advance) * scale;
    }
    return int(std::lround(x));
}

// The text with its pen starting at (x, baseline).
void DrawText(Picture& picture, const Face& face, float pixels, const char* text, int x, int baseline,
              uint32_t colour) {
    const float scale = stbtt_ScaleForPixelHeight(&face.info, pixels);
    float pen = float(x);
    for (const char* p = text; *p; ++p) {
        const int codepoint = static_cast<unsigned char>(*p);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* bitmap =
            stbtt_GetCodepointBitmap(&face.info, scale, scale, codepoint, &w, &h, &xoff, &yoff);
        if (bitmap) {
            for (int gy = 0; gy < h; ++gy)
                for (int gx = 0; gx < w; ++gx)
                    picture.Blend(int(pen) + xoff + gx, baseline + yoff + gy, colour,
                                  bitmap[gy * w + gx] / 255.0f);
            stbtt_FreeBitmap(bitmap, nullptr);
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face.info, codepoint, &advance, &bearing);
        pen += float(advance) * scale;
    }
}

// The eight entries: where the game draws each highlight and the entry's caption. Each
// entry reaches down to the next one's top; the last is 38 pixels tall.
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

// One entry's plaque with its caption, drawn into `picture` with its top-left at (x, y).
void DrawPlaque(Picture& picture, const Face& face, int entry, int x, int y, bool lit) {
    const int h = EntryHeight(entry);
    picture.BlendRect(x + 2, y + 2, kEntryWidth - 4, h - 4, lit ? 0xE0F0C878u : 0xC0503418u);
    picture.Frame(x + 2, y + 2, kEntryWidth - 4, h - 4, lit ? 0xFFFFF0C0u : 0xFFB08850u);
    const float size = h >= 30 ? 19.0f : 16.0f;
    const int width = TextWidth(face, size, kEntries[entry].caption);
    const int baseline = y + h / 2 + int(size * 0.35f);
    DrawText(picture, face, size, kEntries[entry].caption, x + (kEntryWidth - width) / 2, baseline,
             lit ? 0xFF401000u : 0xFFF0E0C0u);
}

bool MakeMainMenu(const fs::path& data, const Face& face, const Face& title) {
    // The picture: evening sky over the sea, the entries down its left side.
    Picture picture(800, 600, 0xFF000000u);
    for (int y = 0; y < 600; ++y) {
        const float t = float(y) / 599.0f;
        const uint32_t r = uint32_t(40 + 150 * (1.0f - t) * (y < 330 ? 1.0f : 0.2f));
        const uint32_t g = uint32_t(60 + 90 * (1.0f - t));
        const uint32_t b = uint32_t(y < 330 ? 120 + 60 * t : 110 - 40 * t);
        picture.Fill(0, y, 800, 1, 0xFF000000u | (r << 16) | (g << 8) | b);
    }
    for (int x = 0; x < 800; x += 3)
        picture.BlendRect(x, 330 + (x * 7) % 23, 2, 1, 0x60FFFFFFu);
    const char* name = "Korvadine 3";
    DrawText(picture, title, 54.0f, name, 760 - TextWidth(title, 54.0f, name), 110, 0xFFF8E8C0u);
    for (int e = 0; e < 8; ++e)
        DrawPlaque(picture, face, e, kEntries[e].x, kEntries[e].y, false);
    if (!WritePng(data / "gfx" / "mainmenu.png", picture)) return false;

    // The highlights, stacked one under the other in entry order.
    int sheetHeight = 0;
    for (int e = 0; e < 8; ++e)
        sheetHeight += EntryHeight(e);
    Picture highlights(kEntryWidth, sheetHeight, 0u);
    for (int e = 0, y = 0; e < 8; y += EntryHeight(e), ++e) {
        highlights.Paste(picture, kEntries[e].x, kEntries[e].y, kEntryWidth, EntryHeight(e), 0, y);
        DrawPlaque(highlights, face, e, 0, y, true);
    }
    if (!WritePng(data / "gfx" / "mainmenu_lit.png", highlights)) return false;

    // The hit map: every pixel of an entry's plaque holds its index in all three channels.
    Picture hits(800, 600, 0xFFFFFFFFu);
    for (int e = 0; e < 8; ++e) {
        const uint32_t v = uint32_t(e);
        hits.Fill(kEntries[e].x, kEntries[e].y, kEntryWidth, EntryHeight(e),
                  0xFF000000u | (v << 16) | (v << 8) | v);
    }
    return WritePng(data / "gfx" / "mainmenu_hits.png", hits);
}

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

bool MakeMenuPictures(const fs::path& data, const fs::path& fontFolder) {
    Face face, title;
    if (!face.Open(fontFolder / "DejaVuSerif-Bold.ttf") || !title.Open(fontFolder / "DejaVuSerif-Bold.ttf")) {
        std::fprintf(stderr, "makedata: cannot open the menu font in %s\n", fontFolder.c_str());
        return false;
    }
    return MakeMainMenu(data, face, title) && MakeFrontEndBackground(data) && MakeMenuButtons(data) &&
           MakeMessageBox(data);
}
