// The data tools' drawing kit: the light's fixed steps, straight pixels read back, and the same
// drawing written as the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DrawKit.h"
#include "support/TempDir.h"

namespace {

double Brightness(const Rgb& c) {
    return c.r + c.g + c.b;
}

TEST(DrawKitTest, FacesTowardsTheLightAreLighterByFixedSteps) {
    const Rgb base = Palette::Brick;
    EXPECT_GT(Brightness(Lit(base, 1)), Brightness(Lit(base, 0.5)));
    EXPECT_GT(Brightness(Lit(base, 0.5)), Brightness(base));
    EXPECT_LT(Brightness(Lit(base, -0.5)), Brightness(base));
    EXPECT_LT(Brightness(Lit(base, -1)), Brightness(Lit(base, -0.5)));
    // Beyond full light nothing changes.
    EXPECT_DOUBLE_EQ(Brightness(Lit(base, 3)), Brightness(Lit(base, 1)));
    EXPECT_LT(Brightness(Darker(base)), Brightness(base));
}

void DrawHouse(Picture& p) {
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, 4, 10, 20, 14);
    FillLit(cr, Palette::Plaster, 0.5);
    Outline(cr, Palette::Plaster);
    cairo_move_to(cr, 2, 11);
    cairo_line_to(cr, 14, 2);
    cairo_line_to(cr, 26, 11);
    cairo_close_path(cr);
    FillLit(cr, Palette::RoofTile, -0.5);
    Outline(cr, Palette::RoofTile);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DrawKitTest, PixelsReadBackStraightAndDrawingsWriteTheSameBytes) {
    TempDir dir;
    Picture a(32, 32), b(32, 32);
    DrawHouse(a);
    DrawHouse(b);
    // Untouched corners stay transparent; the wall's middle is opaque plaster-like.
    EXPECT_EQ(a.PixelAt(0, 31), 0u);
    const uint32_t wall = a.PixelAt(14, 18);
    EXPECT_EQ(wall >> 24, 0xFFu);
    EXPECT_GT((wall >> 16) & 0xFF, 150u);
    // Half-covered pixels come back unpremultiplied: their colour is not darkened by coverage.
    const uint32_t edge = a.PixelAt(4, 24);
    if ((edge >> 24) != 0 && (edge >> 24) != 0xFF) {
        EXPECT_GT((edge >> 16) & 0xFF, 40u);
    }
    EXPECT_EQ(a.PixelAt(-1, 0), 0u);
    EXPECT_EQ(a.PixelAt(32, 0), 0u);

    ASSERT_TRUE(a.WritePng("out/a/house.png"));
    ASSERT_TRUE(b.WritePng("out/b/house.png"));
    const std::string bytes = ReadFile("out/a/house.png");
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, ReadFile("out/b/house.png"));

    ContactSheet sheet;
    sheet.Add("house", a);
    EXPECT_TRUE(sheet.Write("out/sheet.png"));
    EXPECT_TRUE(std::filesystem::exists("out/sheet.png"));
}

} // namespace
