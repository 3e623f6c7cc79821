#pragma once
// The pictures the data tool draws: 32-bit pixels (0xAARRGGBB) with clipped drawing and
// source-over blending, written out as PNG files.
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void Set(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) At(x, y) = colour;
    }
    void Fill(int x0, int y0, int w, int h, uint32_t colour);
    // Source-over blend of a colour with an extra coverage 0..1.
    void Blend(int x, int y, uint32_t colour, float coverage);
    void BlendRect(int x0, int y0, int w, int h, uint32_t colour);
    void Frame(int x0, int y0, int w, int h, uint32_t colour);
    void Disc(int cx, int cy, int r, uint32_t colour);
    // Copies a block of another picture to (x, y).
    void Paste(const Canvas& from, int sx, int sy, int w, int h, int x, int y);
};

// Creates the folder; false, with a message, when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Canvas& canvas);

// Even-odd inside test of a polygon.
bool InsidePolygon(const std::vector<std::pair<float, float>>& poly, float x, float y);
// A filled disc with 4 x 4 samples a pixel.
void FillCircle(Canvas& canvas, float cx, float cy, float r, uint32_t colour);
