// Generates the project's own interface data into a data folder: the six interface fonts
// rendered from DejaVu into glyph images of the graphics library's font format, their
// "scripts/fonts.ini", and simple images (cursors, buttons, parchment, frame, amount symbols,
// decorative initials). The output is the same from run to run, so it can be committed.
//
// Usage: makedata DATA_FOLDER [FONT_FOLDER]
#include <stb_truetype.h>

#include "2DLib/GlyphOrder.h"
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Image = Canvas;

// A small fixed generator for the parchment's grain.
uint32_t g_seed = 12345;
uint32_t NextRandom() {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 16) & 0x7FFF;
}

// Fills a polygon with 4x4 samples per pixel, offset by (ox, oy).
void FillPolygon(Image& image, const std::vector<std::pair<float, float>>& poly, int ox, int oy, int w, int h,
                 uint32_t colour) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += InsidePolygon(poly, x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f);
            if (hits) image.Blend(ox + x, oy + y, colour, hits / 16.0f);
        }
}

struct TrueType {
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

// Draws one code point's coverage in a colour with its pen at (x, baseline).
void DrawGlyph(Image& image, const TrueType& font, float scale, int codepoint, int x, int baseline,
               uint32_t colour, int clipX0 = 0, int clipX1 = 1 << 30) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmap(&font.info, scale, scale, codepoint, &w, &h, &xoff, &yoff);
    if (!bitmap) return;
    for (int y = 0; y < h; ++y)
        for (int gx = 0; gx < w; ++gx) {
            // The bitmap starts at the glyph's left bearing from the pen, not at the pen.
            const int px = x + xoff + gx;
            if (px < clipX0 || px >= clipX1) continue;
            image.Blend(px, baseline + yoff + y, colour, bitmap[y * w + gx] / 255.0f);
        }
    stbtt_FreeBitmap(bitmap, nullptr);
}

// Draws a glyph of an interface font with its inked box at the left of its cell. At these
// small sizes a narrow glyph such as '.' or '|' falls between pixels and fades to a faint
// smear, so the glyph is placed at the quarter-pixel offset that keeps its ink sharpest
// (within the cell), and its coverage is stretched until its strongest pixel is fully inked.
void DrawCellGlyph(Image& image, const TrueType& font, float scale, int codepoint, int cellX, int cellWidth,
                   int baseline, int cellHeight, uint32_t colour) {
    float bestScore = -1.0f, bestX = 0.0f, bestY = 0.0f;
    for (int qy = 0; qy < 4; ++qy)
        for (int qx = 0; qx < 4; ++qx) {
            const float sx = qx / 4.0f, sy = qy / 4.0f;
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&font.info, scale, scale, sx, sy,
                                                                     codepoint, &w, &h, &xoff, &yoff);
            if (!bitmap) continue;
            if (w <= cellWidth && baseline + yoff >= 0 && baseline + yoff + h <= cellHeight) {
                float score = 0.0f;
                for (int i = 0; i < w * h; ++i) {
                    const float c = bitmap[i] / 255.0f;
                    score += c * c;
                }
                if (score > bestScore + 1e-4f) {
                    bestScore = score;
                    bestX = sx;
                    bestY = sy;
                }
            }
            stbtt_FreeBitmap(bitmap, nullptr);
        }
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&font.info, scale, scale, bestX, bestY,
                                                             codepoint, &w, &h, &xoff, &yoff);
    if (!bitmap) return;
    int strongest = 0;
    for (int i = 0; i < w * h; ++i)
        strongest = std::max(strongest, int(bitmap[i]));
    const float gain = strongest > 0 ? 255.0f / float(strongest) : 1.0f;
    for (int y = 0; y < h; ++y)
        for (int gx = 0; gx < std::min(w, cellWidth); ++gx)
            image.Blend(cellX + gx, baseline + yoff + y, colour, bitmap[y * w + gx] * gain / 255.0f);
    stbtt_FreeBitmap(bitmap, nullptr);
}

struct FontSpec {
    const char* file;
    float pixels;
    const char* purpose;
};

// The six interface fonts: 0 headings, 1 rows and body text, 2 small print, 3 headlines,
// 4 buttons, 5 large captions.
const FontSpec kFonts[6] = {
    {"DejaVuSerif-Bold.ttf", 15.0f, "headings"}, {"DejaVuSerif.ttf", 13.0f, "rows and body text"},
    {"DejaVuSans.ttf", 11.0f, "small print"},    {"DejaVuSerif-Bold.ttf", 20.0f, "headlines"},
    {"DejaVuSans-Bold.ttf", 12.0f, "buttons"},   {"DejaVuSans.ttf", 16.0f, "large captions"}};

bool MakeFonts(const fs::path& data, const fs::path& fontFolder) {
    std::string ini = "; The six interface fonts, generated by tools/makedata from DejaVu.\n"
                      "; Params: cell width, cell height, gap between glyphs.\n";
    for (int f = 0; f < 6; ++f) {
        TrueType font;
        if (!font.Open(fontFolder / kFonts[f].file)) {
            std::fprintf(stderr, "makedata: cannot read %s\n", (fontFolder / kFonts[f].file).c_str());
            return false;
        }
        const float scale = stbtt_ScaleForPixelHeight(&font.info, kFonts[f].pixels);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
        const int baseline = int(std::ceil(ascent * scale));
        const int cellHeight = baseline + int(std::ceil(-descent * scale));
        int codes[kGlyphCount];
        for (int k = 0; k < kGlyphCount; ++k)
            codes[k] = static_cast<unsigned char>(kGlyphOrder[k]); // code page 1252 equals Unicode here
        int cellWidth = 1;
        for (int c : codes) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&font.info, c, scale, scale, &x0, &y0, &x1, &y1);
            cellWidth = std::max(cellWidth, x1 - x0);
        }
        Image image(cellWidth * kGlyphCount, cellHeight);
        for (int k = 0; k < kGlyphCount; ++k) {
            if (codes[k] == ' ') continue;
            // Glyphs stand at the left of their cells: the library measures their inked columns.
            DrawCellGlyph(image, font, scale, codes[k], k * cellWidth, cellWidth, baseline, cellHeight,
                          0xFFFFFFFF);
        }
        char name[32];
        std::snprintf(name, sizeof name, "font%d.png", f);
        if (!WritePng(data / "fonts" / name, image)) return false;
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font.info, ' ', &advance, &lsb);
        const int spaceWidth = std::clamp(int(std::lround(advance * scale)), 1, 50);
        char section[512];
        std::snprintf(section, sizeof section,
                      "\n; %s, %s %.0f px\n[Font%d]\nParams=%d %d 1\nFont=fonts\\%s\nSpaceWidth=%d\n"
                      "Type=proportional\n",
                      kFonts[f].purpose, kFonts[f].file, double(kFonts[f].pixels), f, cellWidth, cellHeight,
                      name, spaceWidth);
        ini += section;
    }
    std::error_code ec;
    fs::create_directories(data / "scripts", ec);
    std::ofstream out(data / "scripts" / "fonts.ini", std::ios::binary);
    out << ini;
    return bool(out);
}

// Cursor sheet, cells of 32 x 32: 0 the arrow, 1 to 4 the hourglass turning.
bool MakeCursors(const fs::path& data) {
    Image image(5 * 32, 32);
    const std::vector<std::pair<float, float>> arrow = {{1, 1},   {1, 22}, {6, 17},  {10, 26},
                                                        {13, 25}, {9, 16}, {16, 16}, {1, 1}};
    std::vector<std::pair<float, float>> outline;
    for (auto [x, y] : arrow)
        outline.push_back({x, y});
    FillPolygon(image, outline, 0, 0, 32, 32, 0xFF000000);
    std::vector<std::pair<float, float>> inner = {{2.5f, 4.5f},   {2.5f, 19.0f},  {6.4f, 15.0f},
                                                  {10.6f, 24.0f}, {11.6f, 23.6f}, {7.7f, 14.8f},
                                                  {13.0f, 14.8f}};
    FillPolygon(image, inner, 0, 0, 32, 32, 0xFFF4ECD8);
    for (int frame = 0; frame < 4; ++frame) {
        const int ox = 32 * (frame + 1);
        // Frame of the hourglass.
        image.BlendRect(ox + 8, 3, 16, 3, 0xFF5A3A1A);
        image.BlendRect(ox + 8, 26, 16, 3, 0xFF5A3A1A);
        std::vector<std::pair<float, float>> glass = {{10, 6},  {22, 6},  {17, 16},
                                                      {22, 26}, {10, 26}, {15, 16}};
        FillPolygon(image, glass, ox, 0, 32, 32, 0xFFDDE8F0);
        // The sand runs from the upper bulb into the lower one.
        const float top = 7.0f + frame * 2.0f;
        std::vector<std::pair<float, float>> upper = {
            {11 + (top - 7) / 2, top}, {21 - (top - 7) / 2, top}, {16, 15.5f}};
        FillPolygon(image, upper, ox, 0, 32, 32, 0xFFD8A040);
        const float level = 25.0f - frame * 2.0f;
        std::vector<std::pair<float, float>> lower = {
            {11, 25.5f}, {21, 25.5f}, {21 - (25 - level) / 2, level}, {11 + (25 - level) / 2, level}};
        FillPolygon(image, lower, ox, 0, 32, 32, 0xFFD8A040);
        image.BlendRect(ox + 15, 16, 2, int(level) - 16, 0xC0D8A040);
    }
    return WritePng(data / "gfx" / "cursors.png", image);
}

// Interface pieces: four button states 128 x 32 (normal, pressed, hover, disabled), below
// them a check box empty and checked and a slider thumb, 16 x 16 each, and below those the
// four states of the dark command face, on which white and orange captions read.
bool MakeInterface(const fs::path& data) {
    Image image(128, 4 * 32 + 16 + 4 * 32);
    // Top and bottom colour of each state's gradient.
    const uint32_t tanFaces[4][2] = {{0xFFC9A86A, 0xFF9C7A40},
                                     {0xFF8E6C34, 0xFFB08C50},
                                     {0xFFE0C283, 0xFFB39050},
                                     {0xFFB8B0A0, 0xFF948C7C}};
    // The dark faces: hovered and pressed darker than normal so the orange caption stands out,
    // disabled pale so the grey caption does.
    const uint32_t darkFaces[4][2] = {{0xFF6A4626, 0xFF4A2E16},
                                      {0xFF1E1008, 0xFF36200F},
                                      {0xFF3E2412, 0xFF24140A},
                                      {0xFFCCC4B4, 0xFFB4AC9C}};
    auto drawFaces = [&](const uint32_t(&faces)[4][2], int top) {
        for (int s = 0; s < 4; ++s) {
            const int oy = top + s * 32;
            for (int y = 0; y < 32; ++y) {
                const float t = y / 31.0f;
                auto mix = [&](int shift) {
                    const float a = float((faces[s][0] >> shift) & 0xFF),
                                b = float((faces[s][1] >> shift) & 0xFF);
                    return uint32_t(std::lround(a + (b - a) * t)) << shift;
                };
                image.Fill(0, oy + y, 128, 1, 0xFF000000 | mix(16) | mix(8) | mix(0));
            }
            image.Frame(0, oy, 128, 32, 0xFF3A2410);
            image.Frame(1, oy + 1, 126, 30, s == 1 ? 0x80000000 : 0x80FFFFFF);
        }
    };
    drawFaces(tanFaces, 0);
    drawFaces(darkFaces, 4 * 32 + 16);
    const int y = 128;
    image.Fill(0, y, 16, 16, 0xFFF4ECD8);
    image.Frame(0, y, 16, 16, 0xFF3A2410);
    image.Fill(16, y, 16, 16, 0xFFF4ECD8);
    image.Frame(16, y, 16, 16, 0xFF3A2410);
    std::vector<std::pair<float, float>> tick = {{3, 8}, {6, 11}, {13, 3}, {14, 5}, {6, 14}, {2, 10}};
    FillPolygon(image, tick, 16, y, 16, 16, 0xFF2A5A1A);
    FillCircle(image, 40, y + 8, 7, 0xFF3A2410);
    FillCircle(image, 40, y + 8, 5.5f, 0xFFC9A86A);
    return WritePng(data / "gfx" / "interface.png", image);
}

// The game scroll bar's track, 16 wide as its thumb: a sunken groove of ink brown on the
// parchment, repeated down the bar.
bool MakeScrollTrack(const fs::path& data) {
    Image image(16, 64);
    image.Fill(0, 0, 16, 64, 0xFFD9C49A);
    image.Fill(4, 0, 8, 64, 0xFF8A6A3C);
    image.Fill(4, 0, 1, 64, 0xFF5A4024);
    image.Fill(11, 0, 1, 64, 0xFFB89868);
    image.Fill(0, 0, 1, 64, 0xFF3A2410);
    image.Fill(15, 0, 1, 64, 0xFF3A2410);
    return WritePng(data / "gfx" / "scroll_track.png", image);
}

// A parchment tile: warm paper with a soft grain and darker, uneven edges.
bool MakeParchment(const fs::path& data) {
    const int size = 256;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float grain = float(NextRandom() % 17) - 8.0f;
            const float wave = 6.0f * std::sin(x * 0.05f) * std::sin(y * 0.07f);
            const float r = 236.0f + grain + wave, g = 220.0f + grain + wave,
                        b = 178.0f + grain * 0.8f + wave;
            image.At(x, y) = 0xFF000000 | (uint32_t(std::clamp(r, 0.0f, 255.0f)) << 16) |
                             (uint32_t(std::clamp(g, 0.0f, 255.0f)) << 8) |
                             uint32_t(std::clamp(b, 0.0f, 255.0f));
        }
    return WritePng(data / "gfx" / "parchment.png", image);
}

// A frame in nine pieces of 16 x 16 (corners, edges, middle), laid out 3 x 3.
bool MakeFrame(const fs::path& data) {
    Image image(48, 48, 0);
    image.Fill(0, 0, 48, 48, 0xFF6A4A28);
    image.Frame(0, 0, 48, 48, 0xFF2A1808);
    image.Frame(3, 3, 42, 42, 0xFFC9A86A);
    image.Fill(6, 6, 36, 36, 0x00000000);
    image.Frame(5, 5, 38, 38, 0xFF2A1808);
    return WritePng(data / "gfx" / "frame.png", image);
}

// The amount symbols, 16 x 16 each: coin, barrel, load (a bale).
bool MakeSymbols(const fs::path& data) {
    Image image(48, 16);
    FillCircle(image, 8, 8, 7, 0xFF8A6A10);
    FillCircle(image, 8, 8, 5.5f, 0xFFE8C040);
    image.BlendRect(7, 4, 2, 8, 0xFF8A6A10);
    std::vector<std::pair<float, float>> barrel = {{3, 1}, {13, 1}, {15, 8}, {13, 15}, {3, 15}, {1, 8}};
    FillPolygon(image, barrel, 16, 0, 16, 16, 0xFF8A5A2A);
    image.BlendRect(16 + 2, 4, 12, 1, 0xFF3A2410);
    image.BlendRect(16 + 1, 8, 14, 1, 0xFF3A2410);
    image.BlendRect(16 + 2, 12, 12, 1, 0xFF3A2410);
    image.Fill(32 + 1, 3, 14, 11, 0xFFD8C8A0);
    image.Frame(32 + 1, 3, 14, 11, 0xFF5A4A2A);
    image.BlendRect(32 + 1, 8, 14, 1, 0xFF5A4A2A);
    image.BlendRect(32 + 7, 3, 1, 11, 0xFF5A4A2A);
    return WritePng(data / "gfx" / "symbols.png", image);
}

// Decorative initials A to Z, 40 x 40: a red square with a gold frame and the letter.
bool MakeInitials(const fs::path& data, const fs::path& fontFolder) {
    TrueType font;
    if (!font.Open(fontFolder / "DejaVuSerif-Bold.ttf")) return false;
    const float scale = stbtt_ScaleForPixelHeight(&font.info, 34.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        Image image(40, 40);
        image.Fill(0, 0, 40, 40, 0xFF7A1A14);
        image.Frame(0, 0, 40, 40, 0xFF3A0A08);
        image.Frame(2, 2, 36, 36, 0xFFD8B040);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&font.info, letter, scale, scale, &x0, &y0, &x1, &y1);
        const int x = (40 - (x1 - x0)) / 2 - x0;
        const int baseline = (40 - (y1 - y0)) / 2 - y0;
        DrawGlyph(image, font, scale, letter, x + 1, baseline + 1, 0xC0000000);
        DrawGlyph(image, font, scale, letter, x, baseline, 0xFFF0D890);
        char name[32];
        std::snprintf(name, sizeof name, "initial_%c.png", char(letter - 'A' + 'a'));
        if (!WritePng(data / "gfx" / "deco" / name, image)) return false;
    }
    return true;
}

} // namespace

// Pictures of single screens, each in its own file.
bool MakeHometownPictures(const fs::path& data);
bool MakeMenuPictures(const fs::path& data);
bool MakeParchmentPictures(const fs::path& data);
bool MakeTradePictures(const fs::path& data);
bool MakeParchmentIcons(const fs::path& data);
bool MakeHubPictures(const fs::path& data);
bool MakeTownSquares(const fs::path& data);

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: makedata DATA_FOLDER [FONT_FOLDER]\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path fonts = argc == 3 ? fs::path(argv[2]) : fs::path("/usr/share/fonts/truetype/dejavu");
    const bool ok = MakeFonts(data, fonts) && MakeCursors(data) && MakeInterface(data) &&
                    MakeParchment(data) && MakeFrame(data) && MakeSymbols(data) &&
                    MakeInitials(data, fonts) && MakeHometownPictures(data) && MakeMenuPictures(data) &&
                    MakeParchmentPictures(data) && MakeTradePictures(data) && MakeParchmentIcons(data) &&
                    MakeHubPictures(data) && MakeTownSquares(data) && MakeScrollTrack(data);
    return ok ? 0 : 1;
}
