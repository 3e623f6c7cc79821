/*
 * Shades and draws shapes on cairo contexts, holds finished pictures in memory and gathers them
 * into a labelled sheet. The colour helpers feed the path helpers, which paint whatever path or
 * context the caller has set up, so a shape is built first, then filled, then outlined. Pictures
 * hand out pixels with straight alpha while cairo stores them premultiplied, so the contact sheet
 * converts them back before pasting. A process-wide list of picture families is filled by
 * constructors, and the noise depends on its arguments alone.
 */
#include "DrawKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Facing 0 leaves the base as it is; facing 1 moves it 36 % towards the warm white, so a red of
// 0.55 becomes 0.55 + 0.45 * 0.36 = 0.712.
Rgb Lit(const Rgb& base, double facing) {
    // Half a step of light is a fixed 18 % towards white or black.
    const double step = std::clamp(facing, -1.0, 1.0) * 0.36;
    if (step >= 0) return Mix(base, Rgb{1, 1, 0.95}, step);
    return Mix(base, Rgb{0.05, 0.04, 0.06}, -step);
}

Rgb Darker(const Rgb& base, double amount) {
    return Mix(base, Rgb{0.04, 0.03, 0.03}, amount);
}

void SetColour(cairo_t* cr, const Rgb& c, double alpha) {
    cairo_set_source_rgba(cr, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(alpha));
}

void FillLit(cairo_t* cr, const Rgb& base, double facing) {
    double x1, y1, x2, y2;
    // The extents come from the current path, so the path must be complete before the call.
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    const Rgb top = Lit(base, facing + 0.15);
    const Rgb bottom = Lit(base, facing - 0.15);
    cairo_pattern_t* p = cairo_pattern_create_linear(x1, y1, x2, y2);
    cairo_pattern_add_color_stop_rgb(p, 0, Clamp01(top.r), Clamp01(top.g), Clamp01(top.b));
    cairo_pattern_add_color_stop_rgb(p, 1, Clamp01(bottom.r), Clamp01(bottom.g), Clamp01(bottom.b));
    cairo_set_source(cr, p);
    // Keeping the path lets Outline stroke the same shape straight afterwards.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void Outline(cairo_t* cr, const Rgb& base, double width) {
    SetColour(cr, Darker(base, 0.55));
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void SoftShadow(cairo_t* cr, double x, double y, double rx, double ry, double alpha) {
    // A zero radius would give cairo a matrix it cannot invert and leave the context in an error
    // state.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, x + rx * 0.25, y + ry * 0.25);
    // Scaling after the move keeps the offset in the caller's units and turns the unit circle and
    // its gradient into the ellipse.
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

Picture::Picture(int width, int height) : m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    m_cr = cairo_create(m_surface);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GOOD);
}

Picture::Picture(Picture&& other) noexcept
    : m_surface(other.m_surface), m_cr(other.m_cr), m_width(other.m_width), m_height(other.m_height) {
    // With the pointers cleared, the moved-from picture's destructor releases nothing and its
    // PixelAt returns 0.
    other.m_surface = nullptr;
    other.m_cr = nullptr;
}

Picture::~Picture() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

uint32_t Picture::PixelAt(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    // Cairo may hold back drawing, so it must be flushed before the memory is read directly.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    const uint32_t a = p >> 24;
    if (a == 0) return 0;
    // Undoes the premultiplying with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) /
    // 128 = 128. Alpha 0 has already returned, so the division is defined.
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
}

void Picture::Paste(const Picture& from, double x, double y, double scale) {
    cairo_save(m_cr);
    cairo_translate(m_cr, x, y);
    cairo_scale(m_cr, scale, scale);
    cairo_set_source_surface(m_cr, from.m_surface, 0, 0);
    // The filter belongs to the source pattern just set, so this has to follow
    // cairo_set_source_surface.
    cairo_pattern_set_filter(cairo_get_source(m_cr), scale == 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

bool Picture::WritePng(const std::filesystem::path& path) const {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    cairo_surface_flush(m_surface);
    // The error code decides, not the result of create_directories, which is also false when the
    // folder already exists.
    if (ec || cairo_surface_write_to_png(m_surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "drawkit: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Copies the pixels, so the picture may be destroyed before the sheet is written.
void ContactSheet::Add(const std::string& label, const Picture& picture) {
    Entry e;
    e.label = label;
    e.width = picture.Width();
    e.height = picture.Height();
    e.pixels.resize(size_t(e.width) * size_t(e.height));
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
            e.pixels[size_t(y) * size_t(e.width) + size_t(x)] = picture.PixelAt(x, y);
    m_entries.push_back(std::move(e));
}

bool ContactSheet::Write(const std::filesystem::path& path) const {
    if (m_entries.empty()) return true;
    // Rows of entries at twice the size, each cell at least 96 wide for its label.
    constexpr int kSheetWidth = 1600;
    constexpr int kLabel = 16;
    constexpr int kGap = 8;
    // Places are worked out in a first pass because the sheet's height must be known before its
    // surface is created.
    int x = kGap, y = kGap, rowHeight = 0, height = kGap;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    for (const Entry& e : m_entries) {
        const int w = std::max(e.width * 2, 96), h = e.height * 2 + kLabel;
        // Cells 96 wide advance by 104, so fifteen fit in a row and the sixteenth wraps. The
        // second test stops an oversized entry from opening an empty row.
        if (x + w + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += w + kGap;
        rowHeight = std::max(rowHeight, h);
        height = y + rowHeight + kGap;
    }
    Picture sheet(kSheetWidth, height);
    cairo_t* cr = sheet.cr();
    SetColour(cr, Palette::Parchment);
    cairo_paint(cr);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        Picture cell(e.width, e.height);
        unsigned char* data = cairo_image_surface_get_data(cell.surface());
        const int stride = cairo_image_surface_get_stride(cell.surface());
        for (int py = 0; py < e.height; ++py)
            for (int px = 0; px < e.width; ++px) {
                const uint32_t p = e.pixels[size_t(py) * size_t(e.width) + size_t(px)];
                const uint32_t a = p >> 24;
                // The reverse of PixelAt's conversion: 128 at alpha 128 is stored as (128 * 128 +
                // 127) / 255 = 64.
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                *reinterpret_cast<uint32_t*>(data + py * stride + px * 4) =
                    a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 | pre(p & 0xFF);
            }
        // Tells cairo that the pixels were changed behind its back, before the cell is used as a
        // source.
        cairo_surface_mark_dirty(cell.surface());
        sheet.Paste(cell, places[i].x, places[i].y + kLabel, 2.0);
        SetColour(cr, Palette::Ink);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_move_to(cr, places[i].x, places[i].y + 12);
        cairo_show_text(cr, e.label.c_str());
    }
    return sheet.WritePng(path);
}

std::vector<RegisteredArt>& ArtFamilies() {
    // Built on the first call, so static ArtFamily objects in other files can register whatever
    // order they are initialised in.
    static std::vector<RegisteredArt> families;
    return families;
}

double ValueNoise(uint32_t seed, double x, double y) {
    auto hash = [seed](int i, int j) {
        // Unsigned arithmetic wraps, so negative grid points hash as predictably as positive ones.
        uint32_t v = uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u ^ seed * 83492791u;
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        return (v & 0xFFFF) / 65535.0;
    };
    // Floor, unlike a plain cast, keeps the fractions in [0, 1) below zero: x = -0.25 gives i = -1
    // and fx = 0.75.
    const int i = int(std::floor(x)), j = int(std::floor(y));
    const double fx = x - i, fy = y - j;
    // The curve is flat at 0 and 1, so neighbouring cells join without a crease; fx = 0.25 gives
    // 0.15625.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = hash(i, j) + (hash(i + 1, j) - hash(i, j)) * sx;
    const double bottom = hash(i, j + 1) + (hash(i + 1, j + 1) - hash(i, j + 1)) * sx;
    return top + (bottom - top) * sy;
}

ArtFamily::ArtFamily(const char* name, ArtMaker make) {
    // Only the name's pointer is kept, so the text must outlive the list, as a string literal
    // does.
    ArtFamilies().push_back({name, make});
}
