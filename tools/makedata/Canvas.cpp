/*
 * Drawing works on a pixel grid in two ways: Fill, Disc and Paste overwrite pixels through Set,
 * while BlendRect, Frame and FillCircle mix colours in through Blend. Both clip to the canvas, so
 * shapes may hang over its edges. WritePng turns the finished pixels into a file.
 */
#include "Canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

void Canvas::Fill(int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Set(x, y, colour);
}

void Canvas::Blend(int x, int y, uint32_t colour, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f) return;
    // The colour's own alpha and the coverage multiply, so an opaque colour at coverage 0.5 gives
    // a = 0.5.
    const float a = float(colour >> 24) / 255.0f * std::min(coverage, 1.0f);
    uint32_t& d = At(x, y);
    const float da = float(d >> 24) / 255.0f;
    const float oa = a + da * (1.0f - a);
    auto channel = [&](int shift) {
        const float s = float((colour >> shift) & 0xFF);
        const float t = float((d >> shift) & 0xFF);
        // Dividing by oa keeps stored colours unpremultiplied: half-covered red over an empty
        // pixel stays full red with alpha 128. The test avoids 0 / 0.
        const float v = oa > 0.0f ? (s * a + t * da * (1.0f - a)) / oa : 0.0f;
        return uint32_t(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    d = (uint32_t(std::lround(oa * 255.0f)) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

void Canvas::BlendRect(int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Blend(x, y, colour, 1.0f);
}

void Canvas::Frame(int x0, int y0, int w, int h, uint32_t colour) {
    BlendRect(x0, y0, w, 1, colour);
    BlendRect(x0, y0 + h - 1, w, 1, colour);
    // The sides leave out the corner rows, so a translucent colour is not blended twice there.
    BlendRect(x0, y0 + 1, 1, h - 2, colour);
    BlendRect(x0 + w - 1, y0 + 1, 1, h - 2, colour);
}

void Canvas::Disc(int cx, int cy, int r, uint32_t colour) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) Set(cx + x, cy + y, colour);
}

void Canvas::Paste(const Canvas& from, int sx, int sy, int w, int h, int x, int y) {
    // Set clips only the destination; the source block must lie inside `from`.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            Set(x + i, y + j, from.pixels[size_t(sy + j) * size_t(from.width) + size_t(sx + i)]);
}

bool WritePng(const std::filesystem::path& path, const Canvas& canvas) {
    std::vector<uint8_t> rgba(canvas.pixels.size() * 4);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const uint32_t p = canvas.pixels[i];
        // PNG rows want bytes in R, G, B, A order: 0xFF2850B4 becomes 28 50 B4 FF.
        rgba[i * 4 + 0] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!stbi_write_png(path.c_str(), canvas.width, canvas.height, 4, rgba.data(), canvas.width * 4)) {
        std::fprintf(stderr, "makedata: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool InsidePolygon(const std::vector<std::pair<float, float>>& poly, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto [xi, yi] = poly[i];
        const auto [xj, yj] = poly[j];
        // Comparing yi and yj with the same strict test skips horizontal edges, so the division
        // never meets zero, and counts a shared corner consistently.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

void FillCircle(Canvas& canvas, float cx, float cy, float r, uint32_t colour) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float dx = x + (sx + 0.5f) / 4.0f - cx, dy = y + (sy + 0.5f) / 4.0f - cy;
                    hits += dx * dx + dy * dy <= r * r;
                }
            // Partial hits smooth the rim: 8 of 16 samples blend at half strength.
            if (hits) canvas.Blend(x, y, colour, hits / 16.0f);
        }
}
