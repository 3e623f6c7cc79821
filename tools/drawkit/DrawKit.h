#pragma once
// The data tools' shared drawing kit: cairo pictures in the game's one palette, lit from the
// north-west, with the helpers every family of generated pictures uses (lit faces, outlines,
// soft shadows, contact sheets). Output is the same bytes for the same inputs: no time, no
// randomness but the caller's own seeded generator.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// One table for every picture.
namespace Palette {
inline constexpr Rgb Brick{0.55, 0.27, 0.18};
inline constexpr Rgb RoofTile{0.48, 0.16, 0.12};
inline constexpr Rgb Slate{0.36, 0.42, 0.50};
inline constexpr Rgb Plaster{0.90, 0.85, 0.72};
inline constexpr Rgb Timber{0.30, 0.20, 0.12};
inline constexpr Rgb Copper{0.36, 0.62, 0.52};
inline constexpr Rgb Sandstone{0.80, 0.70, 0.50};
inline constexpr Rgb Cobble{0.58, 0.56, 0.52};
inline constexpr Rgb Meadow{0.42, 0.46, 0.26};
inline constexpr Rgb Sea{0.16, 0.38, 0.44};
inline constexpr Rgb Shallows{0.34, 0.58, 0.60};
inline constexpr Rgb Sand{0.82, 0.74, 0.54};
inline constexpr Rgb Wood{0.52, 0.36, 0.20};
inline constexpr Rgb Sail{0.92, 0.89, 0.80};
inline constexpr Rgb Parchment{0.93, 0.87, 0.72};
inline constexpr Rgb Ink{0.28, 0.18, 0.10};
inline constexpr Rgb Snow{0.95, 0.96, 0.98};
// Flags and markers of the up to eight players, then the towns' own and the pirates'.
inline constexpr Rgb Player[8] = {{0.85, 0.10, 0.10}, {0.10, 0.30, 0.85}, {0.95, 0.80, 0.10},
                                  {0.10, 0.65, 0.20}, {0.60, 0.15, 0.70}, {0.95, 0.50, 0.05},
                                  {0.05, 0.70, 0.75}, {0.95, 0.95, 0.95}};
inline constexpr Rgb Town{0.70, 0.10, 0.12};
inline constexpr Rgb Pirate{0.08, 0.08, 0.08};
} // namespace Palette

// The colour a face takes under the north-west light: facing 1 looks straight at the light,
// -1 away from it; each step of 0.5 is one fixed shade.
Rgb Lit(const Rgb& base, double facing);
Rgb Mix(const Rgb& a, const Rgb& b, double t);
Rgb Darker(const Rgb& base, double amount = 0.35);
void SetColour(cairo_t* cr, const Rgb& colour, double alpha = 1.0);

// Fills the current path with the base colour lit by `facing`, a gentle linear gradient from
// the lit upper left to the lower right over the path's extents; keeps the path.
void FillLit(cairo_t* cr, const Rgb& base, double facing);
// Strokes the current path one pixel wide in a darker shade of the base; clears the path.
void Outline(cairo_t* cr, const Rgb& base, double width = 1.0);
// A soft shadow of an ellipse to the south-east of (x, y).
void SoftShadow(cairo_t* cr, double x, double y, double rx, double ry, double alpha = 0.35);

// A picture: an ARGB32 surface with its drawing context.
class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture(Picture&& other) noexcept;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Straight (not premultiplied) 0xAARRGGBB pixel.
    uint32_t PixelAt(int x, int y) const;
    // Draws another picture at (x, y), optionally scaled.
    void Paste(const Picture& from, double x, double y, double scale = 1.0);
    // Writes a PNG, creating the folder; false with a message when it cannot.
    bool WritePng(const std::filesystem::path& path) const;

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// Every picture of a family side by side at twice the size, each with its label, for looking
// at the family before committing a change to it.
class ContactSheet {
public:
    void Add(const std::string& label, const Picture& picture);
    bool Write(const std::filesystem::path& path) const;

private:
    struct Entry {
        std::string label;
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
    };
    std::vector<Entry> m_entries;
};

// A family of generated pictures: writes its files below the output folder (paths as the game
// reads them, e.g. "maps/seekarte.png") and adds what it drew to its contact sheet. Families
// register themselves with a static ArtFamily object in their own file of tools/makeart.
using ArtMaker = bool (*)(const std::filesystem::path& out, ContactSheet& sheet);
struct ArtFamily {
    ArtFamily(const char* name, ArtMaker make);
};
struct RegisteredArt {
    const char* name;
    ArtMaker make;
};
std::vector<RegisteredArt>& ArtFamilies();

// Smooth value noise of a seed in [0, 1] at a point: random values at the whole-numbered
// points, blended smoothly between them.
double ValueNoise(uint32_t seed, double x, double y);

// A small seeded generator for the tools' own variation.
class ArtRandom {
public:
    explicit ArtRandom(uint32_t seed) : m_state(seed ? seed : 1) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // A value in [0, 1).
    double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }

private:
    uint32_t m_state;
};
