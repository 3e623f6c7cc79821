// Bitmap fonts made from glyph images, and the built-in glyphs used when a font has none.
#include "RynCore.h"

#include <algorithm>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

using namespace ryn;

namespace {

// Turns a glyph image into a table of glyphs indexed by byte value, and draws or measures text
// through it. The create functions end in CreateFont, which stores the font under a new handle;
// drawing and measuring then use whichever font is current. One built-in image, filled once by
// InitBuiltInFont, serves fonts whose own image shows nothing and text drawn with no known font
// selected. InitBuiltInFont has to run before a font copies the built-in glyphs.
constexpr int32_t kBuiltInCellWidth = 8;
constexpr int32_t kBuiltInCellHeight = 10;

Surface g_builtInImage;
Font g_builtInFont;

// Letters of code page 1252 that the built-in glyphs show as their base letter.
struct Accent {
    uint8_t code;
    char base;
};
// Each entry reuses a finished glyph, so 0xE4 draws the very pixels of 'a'. Higher codes not
// listed have no built-in glyph.
constexpr Accent kAccents[] = {
    {0xB0, 'o'}, {0xE4, 'a'}, {0xF6, 'o'}, {0xFC, 'u'}, {0xC4, 'A'}, {0xD6, 'O'}, {0xDC, 'U'}, {0xDF, 'B'},
    {0xE1, 'a'}, {0xE9, 'e'}, {0xED, 'i'}, {0xF3, 'o'}, {0xFA, 'u'}, {0xE0, 'a'}, {0xE8, 'e'}, {0xEC, 'i'},
    {0xF2, 'o'}, {0xF9, 'u'}, {0xE2, 'a'}, {0xEA, 'e'}, {0xEE, 'i'}, {0xF4, 'o'}, {0xFB, 'u'}, {0xA7, 'S'},
    {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC5, 'A'}, {0xC6, 'A'}, {0xC7, 'C'}, {0xC8, 'E'},
    {0xC9, 'E'}, {0xCA, 'E'}, {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'}, {0xD0, 'D'},
    {0xD1, 'N'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD8, 'O'}, {0xD9, 'U'}, {0xDA, 'U'},
    {0xDB, 'U'}, {0xDD, 'Y'}, {0xDE, 'P'}, {0xE3, 'a'}, {0xE5, 'a'}, {0xE6, 'a'}, {0xE7, 'c'}, {0xEB, 'e'},
    {0xEF, 'i'}, {0xF0, 'd'}, {0xF1, 'n'}, {0xF5, 'o'}, {0xF8, 'o'}, {0xFD, 'y'}, {0xFE, 'p'}, {0xFF, 'y'}};

const Surface* ImageOf(const Font& font) {
    return font.builtIn ? &g_builtInImage : Texture(font.texture);
}

// Glyph extents inside one cell: the first and last column holding a visible pixel.
bool Columns(const Surface& image, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t& left,
             int32_t& right) {
    // Both results are columns of the whole image, not of the cell. A cell at x0 = 16 with pixels
    // in columns 18 to 22 gives 18 and 22, a width of 5. A blank cell leaves these start values,
    // which callers must not use.
    left = INT32_MAX;
    right = -1;
    for (int32_t y = y0; y < y0 + h; ++y) {
        const uint32_t* row = image.Row(y);
        for (int32_t x = x0; x < x0 + w; ++x) {
            if (row[x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right >= 0;
}

bool HasVisiblePixel(const Surface& image) {
    for (uint32_t p : image.pixels)
        if (p >> 24) return true;
    return false;
}

// The built-in glyphs in place of a font's own, with the font's spacing and blank width.
void UseBuiltInGlyphs(Font& font, int32_t spacing, int32_t spaceWidth) {
    font.builtIn = true;
    for (int32_t c = 0; c < 256; ++c) {
        Glyph g = g_builtInFont.glyphs[c];
        // The advance is worked out afresh from the width: 5 wide with spacing 2 gives 7, and with
        // spacing -8 it is held at 0 so the pen cannot move back.
        if (g.present) g.advance = std::max(0, g.width + spacing);
        font.glyphs[c] = g;
    }
    // Set after the loop, which writes this entry too. A spaceWidth of 0 stands for the default of
    // 4, so spacing 1 then gives 5.
    Glyph& space = font.glyphs[' '];
    space.present = true;
    space.width = 0;
    space.advance = std::max(0, (spaceWidth > 0 ? spaceWidth : 4) + spacing);
}

enum class FontType { Fixed, Proportional };

// The k-th byte of order names the character in the k-th cell, counted row by row from the top
// left. A byte that appears twice keeps its last cell. Unusable arguments return 0 before a handle
// is used up.
uint32_t CreateFont(const char* order, uint32_t texture, int32_t cellWidth, int32_t cellHeight,
                    int32_t spacing, int32_t spaceWidth, FontType type, int32_t advance) {
    Library& lib = Lib();
    const Surface* image = Texture(texture);
    if (!order || !image || cellWidth <= 0 || cellHeight <= 0 || cellWidth > 1024 || cellHeight > 1024)
        return 0;
    spacing = std::clamp(spacing, -64, 64);
    spaceWidth = std::clamp(spaceWidth, 0, 255);
    Font font;
    font.texture = texture;
    font.cellWidth = cellWidth;
    font.cellHeight = cellHeight;
    if (!HasVisiblePixel(*image)) {
        UseBuiltInGlyphs(font, spacing, spaceWidth);
    } else {
        // An image 64 wide with cells 16 by 20 has 4 columns, so k = 5 lies at x = 16, y = 20. The
        // minimum of 1 prevents a division by zero when the image is narrower than a cell.
        const int32_t columns = std::max(1, image->width / cellWidth);
        const size_t count = strnlen(order, 256);
        for (size_t k = 0; k < count; ++k) {
            const uint8_t c = static_cast<uint8_t>(order[k]);
            const int32_t x = static_cast<int32_t>(k % static_cast<size_t>(columns)) * cellWidth;
            const int32_t y = static_cast<int32_t>(k / static_cast<size_t>(columns)) * cellHeight;
            // Cells run left to right and downwards, so once one sticks out of the image, no later
            // one fits either.
            if (x + cellWidth > image->width || y + cellHeight > image->height) break;
            Glyph g;
            g.present = true;
            g.y = y;
            if (type == FontType::Fixed) {
                g.x = x;
                g.width = cellWidth;
                g.advance = advance;
            } else if (c == ' ') {
                g.x = x;
                g.width = 0;
                g.advance = std::max(0, spaceWidth + spacing);
            } else {
                int32_t left = 0, right = 0;
                if (Columns(*image, x, y, cellWidth, cellHeight, left, right)) {
                    g.x = left;
                    g.width = right - left + 1;
                } else {
                    g.x = x;
                    g.width = 0;
                }
                g.advance = std::max(0, g.width + spacing);
            }
            font.glyphs[c] = g;
        }
    }
    const uint32_t handle = lib.nextFont++;
    lib.fonts[handle] = font;
    return handle;
}

// Sums advances and skips absent characters just as DrawLines does; otherwise right and centred
// lines would be misplaced. The cast keeps bytes above 0x7F from becoming negative indexes where
// char is signed.
int32_t LineWidth(const Font& font, const char* text, size_t length) {
    int32_t width = 0;
    for (size_t i = 0; i < length; ++i) {
        const Glyph& g = font.glyphs[static_cast<uint8_t>(text[i])];
        if (g.present) width += g.advance;
    }
    return width;
}

// Returns the widest line's advance, but at least 1, so that empty text still differs from the 0
// of a failure. A null clip means no clipping rectangle.
int32_t DrawLines(int32_t x, int32_t y, const char* text, const RynRect* clip) {
    Library& lib = Lib();
    const Font* font = CurrentFont();
    if (!text || !font) return 0;
    const Surface* imageConst = ImageOf(*font);
    if (!imageConst) return 0;
    Surface& image = const_cast<Surface&>(*imageConst);
    const uint32_t blend = EffectiveBlend(&image);
    // The built-in glyphs sit in the middle of the font's own cell height.
    const int32_t glyphHeight = font->builtIn ? kBuiltInCellHeight : font->cellHeight;
    // A font cell 24 high puts the built-in glyph 7 pixels down; a cell 6 high gives -2, so the
    // glyph starts above y.
    const int32_t yShift = font->builtIn ? (font->cellHeight - kBuiltInCellHeight) / 2 : 0;
    int32_t widest = 0;
    while (true) {
        const char* end = std::strchr(text, '\n');
        const size_t length = end ? static_cast<size_t>(end - text) : std::strlen(text);
        const int32_t width = LineWidth(*font, text, length);
        widest = std::max(widest, width);
        int32_t pen = x;
        if (lib.textMode == RYN_TEXT_RIGHT)
            pen = x - width;
        else if (lib.textMode == RYN_TEXT_CENTRE)
            pen = x - width / 2;
        for (size_t i = 0; i < length; ++i) {
            const Glyph& g = font->glyphs[static_cast<uint8_t>(text[i])];
            if (!g.present) continue;
            if (g.width > 0)
                DrawRect(image, g.x, g.y, pen, y + yShift, g.width, glyphHeight, blend, lib.constantColour,
                         clip);
            pen += g.advance;
        }
        if (!end) break;
        text = end + 1;
        y += font->cellHeight;
    }
    return std::max(widest, 1);
}

} // namespace

namespace ryn {

// Later calls find pixels in the image and leave at once. Drawing comes before the glyph table,
// because the widths are measured from the drawn pixels.
void InitBuiltInFont() {
    if (!g_builtInImage.pixels.empty()) return;
    // The stb glyphs are drawn as small rectangles; each lands in its own cell.
    const int32_t cells = 95;
    // The cells hold characters 0x20 to 0x7E in one row, 760 by 10 pixels. 'A' (0x41) is cell 33
    // and starts at column 264.
    g_builtInImage.Allocate(cells * kBuiltInCellWidth, kBuiltInCellHeight, 0);
    g_builtInImage.flags = 3;
    static char vertices[64 * 1024];
    for (int32_t k = 0; k < cells; ++k) {
        char text[2] = {static_cast<char>(0x20 + k), 0};
        unsigned char colour[4] = {255, 255, 255, 255};
        // Each quad is four vertices of 16 bytes that begin with x and y as floats, so quad 2
        // starts at byte 128. Corners 0 and 2 are opposite, which is enough to fill the rectangle.
        const int quads = stb_easy_font_print(0, 0, text, colour, vertices, sizeof vertices);
        for (int q = 0; q < quads; ++q) {
            float corner[4][2];
            for (int v = 0; v < 4; ++v)
                std::memcpy(corner[v], vertices + (q * 4 + v) * 16, sizeof corner[v]);
            const int32_t x0 = static_cast<int32_t>(corner[0][0]), y0 = static_cast<int32_t>(corner[0][1]);
            const int32_t x1 = static_cast<int32_t>(corner[2][0]), y1 = static_cast<int32_t>(corner[2][1]);
            for (int32_t y = std::max(0, y0); y < std::min(kBuiltInCellHeight, y1); ++y)
                for (int32_t x = std::max(0, x0); x < std::min(kBuiltInCellWidth, x1); ++x)
                    g_builtInImage.Row(y)[k * kBuiltInCellWidth + x] = 0xFFFFFFFFu;
        }
    }
    Font& font = g_builtInFont;
    font = Font();
    font.builtIn = true;
    font.cellWidth = kBuiltInCellWidth;
    font.cellHeight = kBuiltInCellHeight;
    for (int32_t k = 0; k < cells; ++k) {
        Glyph g;
        g.present = true;
        int32_t left = 0, right = 0;
        if (Columns(g_builtInImage, k * kBuiltInCellWidth, 0, kBuiltInCellWidth, kBuiltInCellHeight, left,
                    right)) {
            g.x = left;
            g.width = right - left + 1;
        } else {
            g.x = k * kBuiltInCellWidth;
        }
        g.advance = g.width + 1;
        font.glyphs[0x20 + k] = g;
    }
    font.glyphs[' '].advance = 4;
    // This must come last: the whole base glyph is copied, advance included.
    for (const Accent& a : kAccents)
        font.glyphs[a.code] = font.glyphs[static_cast<uint8_t>(a.base)];
}

// An unknown or freed handle is no error: the built-in font takes its place, so the result is
// never null. A pointer to a library font is good until that font is freed.
const Font* CurrentFont() {
    Library& lib = Lib();
    auto it = lib.fonts.find(lib.currentFont);
    if (it != lib.fonts.end()) return &it->second;
    InitBuiltInFont();
    return &g_builtInFont;
}

} // namespace ryn

uint32_t ryn_SetFont_impl(uint32_t font) {
    Library& lib = Lib();
    const uint32_t previous = lib.currentFont;
    lib.currentFont = font;
    return previous;
}

// The glyph texture is left alone, since a font keeps its handle and does not own it. Freeing the
// current font deselects it.
int32_t ryn_FreeFont_impl(uint32_t font) {
    Library& lib = Lib();
    if (!lib.fonts.erase(font)) return 0;
    if (lib.currentFont == font) lib.currentFont = 0;
    return 1;
}

int32_t ryn_SetTextMode_impl(int32_t mode) {
    Library& lib = Lib();
    const int32_t previous = lib.textMode;
    lib.textMode = mode;
    return previous;
}

int32_t ryn_DrawText_impl(int32_t x, int32_t y, const char* text) {
    return DrawLines(x, y, text, nullptr);
}

// Without a rectangle nothing is drawn, because DrawLines would take null as a request to draw
// unclipped.
int32_t ryn_DrawText_Rect_impl(int32_t x, int32_t y, const RynRect* clip, const char* text) {
    if (!clip) return 0;
    return DrawLines(x, y, text, clip);
}

// Splits lines as DrawLines does, but empty text measures 0 here, where drawing it returns 1.
int32_t ryn_StrLen_impl(const char* text) {
    const Font* font = CurrentFont();
    if (!text || !font) return 0;
    int32_t widest = 0;
    while (true) {
        const char* end = std::strchr(text, '\n');
        const size_t length = end ? static_cast<size_t>(end - text) : std::strlen(text);
        widest = std::max(widest, LineWidth(*font, text, length));
        if (!end) return widest;
        text = end + 1;
    }
}

int32_t ryn_GetCharInfo_impl(int32_t character, RynCharInfo* info) {
    const Font* font = CurrentFont();
    if (!font || !info || character < 0 || character > 255) return 0;
    const Glyph& g = font->glyphs[character];
    if (!g.present) return 0;
    *info = RynCharInfo{g.x, g.y, g.width, font->cellHeight, g.advance};
    return 1;
}

// Changes one font's own table, never the shared fallback font. A character that had no glyph
// gains one.
int32_t ryn_SetCharInfo_impl(int32_t character, const RynCharInfo* info) {
    Library& lib = Lib();
    auto it = lib.fonts.find(lib.currentFont);
    if (it == lib.fonts.end() || !info || character < 0 || character > 255) return 0;
    Font& font = it->second;
    const Surface* image = ImageOf(font);
    // The smaller height is taken because a font with cells 24 high may use the built-in image,
    // which is 10 high: y = 0 then passes and y = 1 does not.
    if (!image || info->x < 0 || info->y < 0 || info->width < 0 || info->x + info->width > image->width ||
        info->y + std::min(font.cellHeight, image->height) > image->height)
        return 0;
    Glyph& g = font.glyphs[character];
    g.present = true;
    g.x = info->x;
    g.y = info->y;
    g.width = info->width;
    g.advance = std::max(0, info->advance);
    return 1;
}

int32_t ryn_DrawHardwareText_impl(float, float, const char*) {
    return 0;
}
int32_t ryn_SetHardwareTextScale_impl(float) {
    return 0;
}

// The advance applies to the font's own image. If that is blank, the built-in glyphs get spacing 0
// and a blank of 4 instead.
uint32_t ryn_MemoryFont_CreateFixed_impl(const char* glyphOrder, uint32_t texture, int32_t cellWidth,
                                         int32_t cellHeight, int32_t advance) {
    return CreateFont(glyphOrder, texture, cellWidth, cellHeight, 0, 0, FontType::Fixed,
                      std::clamp(advance, 0, 1024));
}

uint32_t ryn_MemoryFont_CreateKerning_impl(const char* glyphOrder, uint32_t texture, int32_t cellWidth,
                                           int32_t cellHeight, int32_t spacing, int32_t spaceWidth) {
    // Our font images carry no kerning pairs: kerning fonts are spaced like proportional ones.
    return CreateFont(glyphOrder, texture, cellWidth, cellHeight, spacing, spaceWidth, FontType::Proportional,
                      0);
}

uint32_t ryn_MemoryFont_CreateProportional_impl(const char* glyphOrder, uint32_t texture, int32_t cellWidth,
                                                int32_t cellHeight, int32_t spacing, int32_t spaceWidth) {
    return CreateFont(glyphOrder, texture, cellWidth, cellHeight, spacing, spaceWidth, FontType::Proportional,
                      0);
}
