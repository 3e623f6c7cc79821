#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <strings.h>
#include <zip.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "2DLib/GraphicsBinding.h"
#include "Archiver.h"
#include "support/TempDir.h"

namespace {

const char* const kLibrary = KORVADINE_GAME_DIR "/rynblit.dll";
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// The glyph order of the program's fonts.
const char* GlyphOrder() {
    static std::string order = [] {
        std::string s;
        for (int c = 0x20; c <= 0x7E; ++c)
            s += static_cast<char>(c);
        s += "\xB0\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9\xE2\xEA\xEE\xF4\xFB";
        return s;
    }();
    return order.c_str();
}

int Channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// Colours compared channel by channel, allowing the rounding of the blend arithmetic.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2, bool alpha = false) {
    for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8) {
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08x is not near 0x%08x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class RynTest : public testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_NE(LoadGraphicsLibrary(kLibrary), nullptr);
        ASSERT_EQ(ryn_InitHardware(), 1);
        const RynDisplayMode mode{kWidth, kHeight, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
        ryn_SetScreenDimensions(0, 0, kWidth, kHeight, 1.0f, 1000.0f);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
    }
    void TearDown() override {
        ryn_CleanUp();
        UnloadGraphicsLibrary();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static uint32_t Pixel(int32_t target, int32_t x, int32_t y) {
        RynLockInfo info{};
        if (!ryn_LockTexture(target, &info)) return 0xDEADBEEF;
        const uint32_t p = info.pixels[y * (info.pitch / 4) + x];
        ryn_UnlockTexture(target);
        return p;
    }
    static uint32_t Back(int32_t x, int32_t y) { return Pixel(RYN_BACK_BUFFER, x, y) & 0x00FFFFFF; }

    static void Clear(uint32_t colour) {
        ryn_SetClipRect(0, 0, kWidth, kHeight);
        const int32_t mode = ryn_Set2dClippingMode(RYN_CLIP_RECT);
        const uint32_t previous = ryn_SetConstantColor(colour);
        ryn_FillSolidRect(0, 0, kWidth, kHeight);
        ryn_SetConstantColor(previous);
        ryn_Set2dClippingMode(mode);
    }

    // A memory texture holding the given pixels.
    static uint32_t MakeTexture(int32_t w, int32_t h, const std::vector<uint32_t>& pixels,
                                uint32_t flags = 3) {
        const uint32_t texture = ryn_CreateMemoryTexture(w, h, flags);
        RynLockInfo info{};
        if (!texture || !ryn_LockTexture(static_cast<int32_t>(texture), &info)) return 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                info.pixels[y * (info.pitch / 4) + x] = pixels[size_t(y * w + x)];
        ryn_UnlockTexture(static_cast<int32_t>(texture));
        return texture;
    }

    // Writes ARGB pixels as a PNG file.
    static void WritePng(const std::string& file, int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
        std::vector<uint8_t> rgba;
        for (uint32_t p : argb) {
            rgba.push_back(static_cast<uint8_t>(p >> 16));
            rgba.push_back(static_cast<uint8_t>(p >> 8));
            rgba.push_back(static_cast<uint8_t>(p));
            rgba.push_back(static_cast<uint8_t>(p >> 24));
        }
        ASSERT_NE(stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4), 0);
    }

    TempDir dir;
    bool videoUp = false;
};

} // namespace

TEST_F(RynTest, FillSolidRectFillsExactlyItsRectangle) {
    Clear(0xFF000000);
    ryn_SetConstantColor(0xFF336699);
    EXPECT_EQ(ryn_FillSolidRect(10, 5, 4, 3), 1);
    EXPECT_EQ(Back(10, 5), 0x336699u);
    EXPECT_EQ(Back(13, 7), 0x336699u);
    EXPECT_EQ(Back(14, 7), 0u);
    EXPECT_EQ(Back(13, 8), 0u);
    EXPECT_EQ(Back(9, 5), 0u);
    // Half transparent: mixed with what is there.
    ryn_SetConstantColor(0x80FFFFFF);
    ryn_FillSolidRect(0, 0, 2, 2);
    EXPECT_TRUE(Near(Back(1, 1), 0x808080));
    // Fully transparent draws nothing; off-screen parts are cut.
    ryn_SetConstantColor(0x00FFFFFF);
    ryn_FillSolidRect(20, 20, 5, 5);
    EXPECT_EQ(Back(22, 22), 0u);
    ryn_SetConstantColor(0xFFFF0000);
    EXPECT_EQ(ryn_FillSolidRect(-10, -10, 12, 12), 1);
    EXPECT_EQ(Back(0, 0), 0xFF0000u);
    EXPECT_EQ(ryn_FillSolidRect(kWidth - 1, kHeight - 1, 1000000, 1000000), 1);
    EXPECT_EQ(Back(kWidth - 1, kHeight - 1), 0xFF0000u);
}

TEST_F(RynTest, SetConstantColorReturnsThePreviousColour) {
    EXPECT_EQ(ryn_SetConstantColor(0xFF123456), 0xFFFFFFFFu);
    EXPECT_EQ(ryn_SetConstantColor(0xFF000000), 0xFF123456u);
    EXPECT_EQ(ryn_GetConstantColor(), 0xFF000000u);
}

TEST_F(RynTest, DrawLineSetsThePixelsBetweenItsEnds) {
    Clear(0xFF000000);
    ryn_SetConstantColor(0xFF00FF00);
    ryn_DrawLine(2.0f, 3.0f, 12.0f, 3.0f);
    for (int x = 2; x <= 12; ++x)
        EXPECT_EQ(Back(x, 3), 0x00FF00u) << x;
    EXPECT_EQ(Back(1, 3), 0u);
    EXPECT_EQ(Back(13, 3), 0u);
    ryn_DrawLine(20.0f, 10.0f, 30.0f, 20.0f);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(Back(20 + i, 10 + i), 0x00FF00u) << i;
    EXPECT_EQ(Back(21, 10), 0u);
    // Ends far outside the screen are cut, not walked pixel by pixel.
    ryn_DrawLine(-5.0e6f, 40.0f, 5.0e6f, 40.0f);
    for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(Back(x, 40), 0x00FF00u) << x;
    ryn_DrawLine(-5.0e6f, -5.0e6f, 5.0e6f, 5.0e6f);
    EXPECT_EQ(Back(45, 45), 0x00FF00u);
    EXPECT_EQ(Back(46, 45), 0u);
    // Ends that a float cannot place to the pixel are refused.
    EXPECT_EQ(ryn_DrawLine(0.0f, 0.0f, 1.0e9f, 0.0f), 0);
    EXPECT_EQ(ryn_DrawLine(0.0f, 0.0f, NAN, 0.0f), 0);
}

TEST_F(RynTest, ClipRegionsAddAndSubtractRectangles) {
    Clear(0xFF000000);
    const uint32_t clipper = ryn_GetRectClipper();
    ASSERT_NE(clipper, 0u);
    ryn_SetActiveClipper(clipper);
    ryn_AddClipRect_4i(0, 0, 20, 20);
    const RynRect second{10, 10, 30, 30};
    ryn_AddClipRect_r(&second);
    ryn_SubClipRect_4i(4, 4, 8, 8);
    ryn_Set2dClippingMode(RYN_CLIP_REGION);
    // Half alpha over the whole screen: overlapping rectangles must not blend twice.
    ryn_SetConstantColor(0x80FFFFFF);
    ryn_FillSolidRect(0, 0, kWidth, kHeight);
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {{0, 0, true},  {19, 19, true}, {15, 15, true},  {29, 29, true}, {5, 5, false},
                 {7, 7, false}, {8, 8, true},   {30, 30, false}, {25, 5, false}, {5, 25, false}};
    for (const Case& c : cases) {
        const uint32_t expected = c.inside ? 0x808080 : 0;
        EXPECT_TRUE(Near(Back(c.x, c.y), expected)) << c.x << "," << c.y;
    }
    EXPECT_EQ(ryn_IsRectInClippingRegion_4i(40, 40, 50, 50), 0);
    EXPECT_EQ(ryn_IsRectInClippingRegion_4i(5, 5, 7, 7), 0);
    const RynRect touching{25, 25, 40, 40};
    EXPECT_NE(ryn_IsRectInClippingRegion(&touching), 0);
    // The clip rectangle still limits the region.
    ryn_SetClipRect(0, 0, 10, 10);
    EXPECT_EQ(ryn_IsRectInClippingRegion_4i(15, 15, 20, 20), 0);
    ryn_SetClipRect(0, 0, kWidth, kHeight);
    // An emptied region lets nothing through.
    ryn_ResetClipper();
    ryn_SetConstantColor(0xFFFF0000);
    ryn_FillSolidRect(0, 0, kWidth, kHeight);
    EXPECT_TRUE(Near(Back(0, 0), 0x808080));
    // Mode 1 ignores the region and clips to the rectangle.
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(40, 40, 42, 42);
    ryn_FillSolidRect(0, 0, kWidth, kHeight);
    EXPECT_EQ(Back(41, 41), 0xFF0000u);
    EXPECT_EQ(Back(42, 41), 0u);
    EXPECT_EQ(ryn_FreeRectClipper(clipper), 1);
}

TEST_F(RynTest, TheLayerModeClipsDrawingIntoATextureToo) {
    const uint32_t texture = ryn_CreateMemoryTexture(32, 32, 0);
    ASSERT_NE(texture, 0u);
    const uint32_t clipper = ryn_GetRectClipper();
    ryn_SetActiveClipper(clipper);
    ryn_AddClipRect_4i(4, 4, 12, 12);
    ryn_AddClipRect_4i(20, 0, 32, 8);
    ryn_SetClipRect(0, 0, 28, 32);
    ryn_SetRenderDest(static_cast<int32_t>(texture));
    ryn_SetConstantColor(0xFF00FF00);
    // The region mode leaves a texture whole; the layer mode holds it to the region within the
    // clip rectangle.
    ryn_Set2dClippingMode(RYN_CLIP_REGION);
    ryn_FillSolidRect(0, 0, 32, 32);
    EXPECT_EQ(Pixel(int32_t(texture), 0, 31), 0xFF00FF00u);
    ryn_SetConstantColor(0xFFFF0000);
    EXPECT_EQ(ryn_Set2dClippingMode(RYN_CLIP_LAYER), RYN_CLIP_REGION);
    ryn_FillSolidRect(0, 0, 32, 32);
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {{4, 4, true},  {11, 11, true}, {12, 11, false}, {3, 4, false}, {20, 7, true},
                 {27, 0, true}, {28, 0, false}, {20, 8, false},  {0, 31, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(int32_t(texture), c.x, c.y), c.inside ? 0xFFFF0000u : 0xFF00FF00u)
            << c.x << "," << c.y;
    // The buffers clip in the layer mode as in the region mode.
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    Clear(0xFF000000);
    ryn_Set2dClippingMode(RYN_CLIP_LAYER);
    ryn_FillSolidRect(0, 0, kWidth, kHeight);
    EXPECT_EQ(Back(5, 5), 0xFF0000u);
    EXPECT_EQ(Back(13, 5), 0u);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kWidth, kHeight);
    ryn_FreeClipper(clipper);
    ryn_FreeMemoryTexture(texture);
}

TEST_F(RynTest, BltRcCopiesTheRegionToTheFrontBuffer) {
    Clear(0xFF0000FF);
    const uint32_t clipper = ryn_GetRectClipper();
    ryn_SetActiveClipper(clipper);
    ryn_AddClipRect_4i(10, 10, 20, 20);
    ryn_Set2dClippingMode(RYN_CLIP_REGION);
    ryn_SetRenderSource(RYN_BACK_BUFFER);
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    EXPECT_EQ(ryn_Blt_RC(0), 1);
    EXPECT_EQ(ryn_SwapBuffer(2), 1);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 10, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 19, 19) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 20, 19) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 5, 5) & 0xFFFFFF, 0u);
    // In mode 1 the clip rectangle decides.
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetClipRect(0, 0, kWidth, kHeight);
    ryn_Blt_RC(0);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 5, 5) & 0xFFFFFF, 0x0000FFu);
    ryn_FreeClipper(clipper);
}

TEST_F(RynTest, BlendModesMixSourceAndDestination) {
    struct Case {
        const char* name;
        uint32_t blend; // global blend mode
        uint32_t textureBlend;
        uint32_t dst, src, constant, expected;
    } cases[] = {
        {"opaque copy", 0, 0, 0x204060, 0xFF112233, 0xFFFFFFFF, 0x112233},
        {"half alpha", 0, 0, 0x000000, 0x80FFFFFF, 0xFFFFFFFF, 0x808080},
        {"transparent", 0, 0, 0x204060, 0x00FFFFFF, 0xFFFFFFFF, 0x204060},
        {"tinted", 0, 0, 0x000000, 0xFFFFFFFF, 0xFF00FF00, 0x00FF00},
        {"faded", 0, 0, 0x000000, 0xFFFFFFFF, 0x80FFFFFF, 0x808080},
        {"multiply", RYN_BLEND_MULTIPLY, 0, 0x80FF40, 0xFF8080FF, 0xFFFFFFFF, 0x408040},
        {"texture multiply", 0, RYN_BLEND_MULTIPLY, 0x80FF40, 0xFF8080FF, 0xFFFFFFFF, 0x408040},
        {"add", RYN_BLEND_ADD, 0, 0x80F010, 0xFF80F010, 0xFFFFFFFF, 0xFFFF20},
        {"half add", RYN_BLEND_ADD, 0, 0x101010, 0x80FFFFFF, 0xFFFFFFFF, 0x909090},
        {"psx", RYN_BLEND_PSX, 0, 0x000000, 0xFFFFFFFF, 0xFFFFFFFF, 0x7F7F7F},
        {"mid grey keeps", RYN_BLEND_MODULATE2X, 0, 0x4080C0, 0xFF808080, 0xFFFFFFFF, 0x4080C0},
        {"lighter lights", RYN_BLEND_MODULATE2X, 0, 0x406080, 0xFFC0A0FF, 0xFFFFFFFF, 0x6078FF},
        {"darker shades", 0, RYN_BLEND_MODULATE2X, 0x406080, 0xFF400000, 0xFFFFFFFF, 0x200000},
        {"half light", RYN_BLEND_MODULATE2X, 0, 0x406080, 0x80FFFFFF, 0xFFFFFFFF, 0x6090C0},
        {"flags form", RYN_BLEND_MODULATE2X << 24, 0, 0x406080, 0xFF404040, 0xFFFFFFFF, 0x203040},
        {"normal overrides texture", RYN_BLEND_NORMAL, RYN_BLEND_ADD, 0x808080, 0xFF101010, 0xFFFFFFFF,
         0x101010},
    };
    for (const Case& c : cases) {
        Clear(0xFF000000 | c.dst);
        const uint32_t texture =
            MakeTexture(2, 2, std::vector<uint32_t>(4, c.src), 3 | (c.textureBlend << 24));
        ASSERT_NE(texture, 0u) << c.name;
        ryn_SetRenderSource(static_cast<int32_t>(texture));
        const uint32_t previousBlend = ryn_SetBlendMode(c.blend);
        ryn_SetConstantColor(c.constant);
        EXPECT_EQ(ryn_DrawBitmapRect(0, 0, 5, 5, 2, 2), 1) << c.name;
        EXPECT_TRUE(Near(Back(5, 5), c.expected)) << c.name;
        EXPECT_TRUE(Near(Back(6, 6), c.expected)) << c.name;
        EXPECT_EQ(Back(7, 7), c.dst) << c.name;
        ryn_SetBlendMode(previousBlend);
        ryn_SetConstantColor(0xFFFFFFFF);
        ryn_FreeMemoryTexture(texture);
    }
}

TEST_F(RynTest, WideBlitsMatchThePixelFormula) {
    // Long rows go through the vector loops; every pixel must still follow the formula.
    std::vector<uint32_t> src(kWidth);
    for (int32_t x = 0; x < kWidth; ++x)
        src[size_t(x)] = (uint32_t(x * 4) << 24) | 0x00C08040u;
    const uint32_t texture = MakeTexture(kWidth, 1, src);
    Clear(0xFF204080);
    ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(0, 0, 0, 0, kWidth, 1);
    for (int32_t x = 0; x < kWidth; ++x) {
        const int a = x * 4;
        auto mix = [a](int s, int d) { return (s * a + d * (255 - a)) / 255; };
        const uint32_t expected =
            (uint32_t(mix(0xC0, 0x20)) << 16) | (uint32_t(mix(0x80, 0x40)) << 8) | uint32_t(mix(0x40, 0x80));
        EXPECT_TRUE(Near(Back(x, 0), expected)) << x;
    }
}

TEST_F(RynTest, LargeDrawsGiveTheSamePixelsAsRowByRowDraws) {
    // Large areas are drawn in bands on several threads; the pixels must not depend on it.
    const int32_t w = 1024, h = 600;
    const RynDisplayMode mode{w, h, 32};
    ASSERT_EQ(ryn_SwitchScreenMode(&mode), 1);
    ryn_SetClipRect(0, 0, w, h);
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels[size_t(y * w + x)] = uint32_t((x * 7 + y * 13) & 0xFF) << 24 | uint32_t(x * y);
    const uint32_t texture = MakeTexture(w, h, pixels);
    ASSERT_NE(texture, 0u);
    ryn_SetRenderSource(static_cast<int32_t>(texture));
    for (int32_t target : {RYN_BACK_BUFFER, RYN_FRONT_BUFFER}) {
        ryn_SetRenderDest(target);
        ryn_SetConstantColor(0xFF405060);
        ryn_FillSolidRect(0, 0, w, h);
        ryn_SetConstantColor(0xC0FFE0FF);
        if (target == RYN_BACK_BUFFER)
            ryn_DrawBitmapRect(0, 0, 0, 0, w, h);
        else
            for (int32_t y = 0; y < h; ++y)
                ryn_DrawBitmapRect(0, y, 0, y, w, 1);
    }
    RynLockInfo back{}, front{};
    ASSERT_EQ(ryn_LockTexture(RYN_BACK_BUFFER, &back), 1);
    ASSERT_EQ(ryn_LockTexture(RYN_FRONT_BUFFER, &front), 1);
    int32_t differences = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i)
        differences += back.pixels[i] != front.pixels[i];
    EXPECT_EQ(differences, 0);
    // A whole-screen copy to the front buffer matches too.
    ryn_SetRenderSource(RYN_BACK_BUFFER);
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_FillSolidRect(0, 0, w, h);
    ryn_Blt_RC(0);
    differences = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i)
        differences += back.pixels[i] != front.pixels[i];
    EXPECT_EQ(differences, 0);
}

TEST_F(RynTest, ManySmallSpritesGiveThePixelsOfOneByOneDraws) {
    // Sprites drawn into the back buffer wait and are drawn together in bands on several
    // threads; the same draws into the front buffer are made one by one as they come. Among
    // them: every blend mode and colour, a clip region, fills, and changes to the sprites'
    // own pictures (drawn into, filled) between their draws.
    const int32_t w = 1024, h = 600;
    const RynDisplayMode mode{w, h, 32};
    ASSERT_EQ(ryn_SwitchScreenMode(&mode), 1);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<uint32_t> textures;
    for (int32_t t = 0; t < 6; ++t) {
        const int32_t tw = 8 + 11 * t, th = 12 + 9 * t;
        std::vector<uint32_t> pixels(size_t(tw) * th);
        for (int32_t y = 0; y < th; ++y)
            for (int32_t x = 0; x < tw; ++x) {
                // Runs of opaque, empty and half-seen pixels, as the town's pictures have.
                const uint32_t a = (x / 5 + y / 3 + t) % 3 == 0   ? 0xFF
                                   : (x / 5 + y / 3 + t) % 3 == 1 ? 0
                                                                  : next() & 0xFF;
                pixels[size_t(y * tw + x)] = a << 24 | (next() & 0xFFFFFF);
            }
        textures.push_back(MakeTexture(tw, th, pixels));
        ASSERT_NE(textures.back(), 0u);
    }
    struct Op {
        int32_t kind; // 0 sprite, 1 fill, 2 a fill into a sprite's picture, 3 a sprite into another
        uint32_t texture, colour, blend;
        int32_t x, y, sx, sy, sw, sh;
        bool region;
    };
    std::vector<Op> ops;
    for (int32_t k = 0; k < 6000; ++k) {
        Op o{};
        const uint32_t r = next() % 1000;
        o.kind = r < 990 ? 0 : r < 994 ? 1 : r < 997 ? 2 : 3;
        o.texture = textures[next() % textures.size()];
        o.colour = (next() % 4 == 0 ? 0xFFFFFFFFu : (next() | 0x40000000u));
        o.blend = next() % 5;
        o.x = int32_t(next() % (w + 80)) - 40;
        o.y = int32_t(next() % (h + 80)) - 40;
        o.sx = int32_t(next() % 6);
        o.sy = int32_t(next() % 6);
        o.sw = 4 + int32_t(next() % 70);
        o.sh = 4 + int32_t(next() % 70);
        o.region = next() % 3 == 0;
        ops.push_back(o);
    }
    const uint32_t clipper = ryn_CreateClipper();
    ASSERT_NE(clipper, 0u);
    ryn_SetActiveClipper(clipper);
    ryn_AddClipRect_4i(30, 20, 500, 300);
    ryn_AddClipRect_4i(400, 250, 1000, 590);
    ryn_SubClipRect_4i(100, 100, 160, 400);
    std::vector<std::vector<uint32_t>> originals;
    for (uint32_t t : textures) {
        RynTextureInfo info{};
        ASSERT_EQ(ryn_GetTextureInfo(t, &info), 1);
        std::vector<uint32_t> p;
        for (int32_t y = 0; y < info.height; ++y)
            for (int32_t x = 0; x < info.width; ++x)
                p.push_back(Pixel(static_cast<int32_t>(t), x, y));
        originals.push_back(p);
    }
    for (int32_t target : {RYN_BACK_BUFFER, RYN_FRONT_BUFFER}) {
        // The pictures as they were at the start.
        for (size_t t = 0; t < textures.size(); ++t) {
            RynLockInfo info{};
            ASSERT_EQ(ryn_LockTexture(static_cast<int32_t>(textures[t]), &info), 1);
            for (int32_t y = 0; y < info.height; ++y)
                for (int32_t x = 0; x < info.width; ++x)
                    info.pixels[y * (info.pitch / 4) + x] = originals[t][size_t(y * info.width + x)];
            ryn_UnlockTexture(static_cast<int32_t>(textures[t]));
        }
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, w, h);
        ryn_SetBlendMode(RYN_BLEND_TEXTURE);
        ryn_SetRenderDest(target);
        ryn_SetConstantColor(0xFF304050);
        ryn_FillSolidRect(0, 0, w, h);
        for (const Op& o : ops) {
            ryn_Set2dClippingMode(o.region ? RYN_CLIP_REGION : RYN_CLIP_RECT);
            ryn_SetBlendMode(o.blend);
            ryn_SetConstantColor(o.colour);
            switch (o.kind) {
            case 0:
                ryn_SetRenderDest(target);
                ryn_SetRenderSource(static_cast<int32_t>(o.texture));
                ryn_DrawBitmapRect(o.sx, o.sy, o.x, o.y, o.sw, o.sh);
                break;
            case 1:
                ryn_SetRenderDest(target);
                ryn_FillSolidRect(o.x, o.y, o.sw, o.sh);
                break;
            case 2:
                ryn_SetRenderDest(static_cast<int32_t>(o.texture));
                ryn_FillSolidRect(o.sx, o.sy, 5, 5);
                break;
            default:
                ryn_SetRenderDest(static_cast<int32_t>(o.texture));
                ryn_SetRenderSource(static_cast<int32_t>(textures[(o.sx + 1) % textures.size()]));
                ryn_DrawBitmapRect(0, 0, o.sy, o.sx, 9, 9);
                break;
            }
        }
    }
    ryn_SetBlendMode(RYN_BLEND_TEXTURE);
    RynLockInfo back{}, front{};
    ASSERT_EQ(ryn_LockTexture(RYN_BACK_BUFFER, &back), 1);
    ASSERT_EQ(ryn_LockTexture(RYN_FRONT_BUFFER, &front), 1);
    int32_t differences = 0, background = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        differences += back.pixels[i] != front.pixels[i];
        background += (back.pixels[i] & 0xFFFFFF) == 0x304050;
    }
    EXPECT_EQ(differences, 0);
    EXPECT_LT(background, w * h / 4) << "the sprites cover the screen";
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    ryn_UnlockTexture(RYN_FRONT_BUFFER);
    ryn_FreeClipper(clipper);
}

TEST_F(RynTest, AFrameOfOverlappingSpritesDrawnTogetherGivesThePixelsOfOneByOneDraws) {
    // A frame's sprites wait until something reads the back buffer and are then drawn
    // together, by bands of rows that the drawing threads share out; each pixel must still
    // see its draws in the order they were asked for. The same draws into the front buffer
    // are made one by one as they come. The sprites overlap each other many times over, some
    // tinted, some in another blend, some through a clip region.
    const int32_t w = 1024, h = 600;
    const RynDisplayMode mode{w, h, 32};
    ASSERT_EQ(ryn_SwitchScreenMode(&mode), 1);
    uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<uint32_t> textures;
    for (int32_t t = 0; t < 4; ++t) {
        const int32_t tw = 40 + 37 * t, th = 30 + 23 * t;
        std::vector<uint32_t> pixels(size_t(tw) * th);
        for (int32_t y = 0; y < th; ++y)
            for (int32_t x = 0; x < tw; ++x) {
                // An opaque middle, a soft edge and an empty ground, as the town's pictures.
                const int32_t dx = 2 * x - tw, dy = 2 * y - th, r = dx * dx + dy * dy, edge = tw * th / 2;
                const uint32_t a = r < edge ? 0xFF : r < edge + 4 * tw ? next() & 0xFF : 0;
                pixels[size_t(y * tw + x)] = a << 24 | (next() & 0xFFFFFF);
            }
        textures.push_back(MakeTexture(tw, th, pixels));
        ASSERT_NE(textures.back(), 0u);
    }
    struct Draw {
        uint32_t texture, colour, blend;
        int32_t x, y;
        bool region;
    };
    std::vector<Draw> draws;
    for (int32_t k = 0; k < 3000; ++k) {
        Draw d{};
        d.texture = textures[next() % textures.size()];
        d.colour = next() % 5 == 0 ? (next() | 0x40000000u) : 0xFFFFFFFFu;
        d.blend = next() % 6 == 0 ? RYN_BLEND_ADD : RYN_BLEND_TEXTURE;
        d.x = int32_t(next() % (w + 100)) - 100;
        d.y = int32_t(next() % (h + 100)) - 100;
        d.region = next() % 4 == 0;
        draws.push_back(d);
    }
    const uint32_t clipper = ryn_CreateClipper();
    ASSERT_NE(clipper, 0u);
    ryn_SetActiveClipper(clipper);
    ryn_AddClipRect_4i(0, 0, 700, 350);
    ryn_AddClipRect_4i(300, 200, 1024, 600);
    ryn_SubClipRect_4i(100, 50, 180, 500);
    for (int32_t target : {RYN_BACK_BUFFER, RYN_FRONT_BUFFER}) {
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, w, h);
        ryn_SetBlendMode(RYN_BLEND_TEXTURE);
        ryn_SetRenderDest(target);
        ryn_SetConstantColor(0xFF304050);
        ryn_FillSolidRect(0, 0, w, h);
        for (const Draw& d : draws) {
            ryn_Set2dClippingMode(d.region ? RYN_CLIP_REGION : RYN_CLIP_RECT);
            ryn_SetBlendMode(d.blend);
            ryn_SetConstantColor(d.colour);
            ryn_SetRenderSource(static_cast<int32_t>(d.texture));
            ryn_DrawBitmapRect(0, 0, d.x, d.y, 200, 200);
        }
    }
    ryn_SetBlendMode(RYN_BLEND_TEXTURE);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    RynLockInfo back{}, front{};
    ASSERT_EQ(ryn_LockTexture(RYN_BACK_BUFFER, &back), 1);
    ASSERT_EQ(ryn_LockTexture(RYN_FRONT_BUFFER, &front), 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(back.pixels[y * (back.pitch / 4) + x], front.pixels[y * (front.pitch / 4) + x])
                << x << "," << y;
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    ryn_UnlockTexture(RYN_FRONT_BUFFER);
    ryn_FreeClipper(clipper);
}

TEST_F(RynTest, OpaqueAndEmptyRunsOfASpriteGiveThePixelsOfTheBlend) {
    // A sprite of opaque, empty and soft runs of every length, drawn whole (runs of four
    // pixels are copied or skipped) and one pixel at a time (every pixel blended), plain and
    // tinted, must give the same pixels.
    std::vector<uint32_t> sprite(kWidth);
    const uint8_t alphas[] = {255, 0, 128, 255, 255, 0, 1, 254};
    for (int32_t x = 0, run = 0; x < kWidth; ++run)
        for (int32_t k = 0; k <= run % 6 && x < kWidth; ++k, ++x)
            sprite[size_t(x)] = uint32_t(alphas[run % 8]) << 24 | uint32_t(x * 0x030507);
    // One soft pixel keeps the sprite among the blended ones.
    sprite[3] = 0x80FFFFFFu;
    const uint32_t texture = MakeTexture(kWidth, 1, sprite);
    ryn_SetRenderSource(static_cast<int32_t>(texture));
    for (uint32_t tint : {0xFFFFFFFFu, 0x80FFC0A0u}) {
        SCOPED_TRACE(tint);
        ryn_SetConstantColor(0xFF204080);
        ryn_FillSolidRect(0, 0, kWidth, 2);
        ryn_SetConstantColor(tint);
        ryn_DrawBitmapRect(0, 0, 0, 0, kWidth, 1);
        for (int32_t x = 0; x < kWidth; ++x)
            ryn_DrawBitmapRect(x, 0, x, 1, 1, 1);
        for (int32_t x = 0; x < kWidth; ++x)
            EXPECT_EQ(Back(x, 0), Back(x, 1)) << x;
    }
}

TEST_F(RynTest, PicturesDrawnByTheirRunsGiveThePixelsOfThePlainBlend) {
    // A picture's rows are drawn by runs of one kind each: opaque runs copied, the empty
    // stretches between runs left out, only the rest blended. Drawn whole, in pieces and
    // under clip rectangles whose edges fall inside runs, in every blend, into the back buffer
    // and into a texture, before and after its pixels are written again in several ways, it
    // must give the pixels of the plain blend of every pixel (the masked draw, which blends
    // each pixel of its row as it comes). The picture is made in memory, loaded from a file
    // (kept packed: its margins are empty), and made opaque.
    constexpr int32_t w = 120, h = 14, screenW = 320, screenH = 120;
    const RynDisplayMode mode{screenW, screenH, 32};
    ASSERT_EQ(ryn_SwitchScreenMode(&mode), 1);
    std::vector<uint32_t> sprite(size_t(w * h), 0);
    auto put = [&sprite](int32_t y, int32_t x, int32_t n, uint32_t alpha) {
        for (int32_t k = x; k < x + n && k < w; ++k)
            sprite[size_t(y * w + k)] =
                alpha << 24 | ((0x203040u + uint32_t(k * 0x010305 + y * 0x070000)) & 0xFFFFFF);
    };
    uint32_t seed = 99;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    put(0, 30, 60, 255); // row 1 stays empty
    for (int32_t x = 24, n = 13; n <= 19; x += 2 * n, ++n)
        put(2, x, n, 255); // opaque and empty stretches about the length of a run of their own
    put(3, 25, 2, 0x40);
    put(3, 27, 40, 255);
    put(3, 67, 3, 0xC0);
    for (int32_t x = 25; x < 95; x += 6)
        put(4, x, 3, 255); // opaque and empty by turns: no soft pixel
    for (int32_t x = 25; x < 95; ++x) {
        const uint32_t alphas[] = {0, 1, 128, 254, 255};
        put(5, x, 1, alphas[next(5)]);
    }
    put(6, 20, 40, 0); // empty pixels that keep a colour, then opaque ones
    put(6, 60, 30, 255);
    put(7, 30, 16, 255);
    put(7, 62, 1, 0x80);
    put(7, 63, 15, 255);
    for (int32_t y = 8; y < h; ++y)
        for (int32_t x = 20 + int32_t(next(8)); x < 100;) {
            const uint32_t alphas[] = {0xFF, 0x80, 0x01, 0xFE, 0xFF};
            const int32_t n = 1 + int32_t(next(24));
            put(y, x, n, alphas[next(5)]);
            x += n + int32_t(next(20));
        }
    std::vector<uint32_t> opaque = sprite;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    WritePng("runs.png", w, h, sprite);
    struct Picture {
        const char* name;
        uint32_t tested, reference; // written alike; the reference is only ever drawn masked
    } pictures[] = {{"made", MakeTexture(w, h, sprite), MakeTexture(w, h, sprite)},
                    {"loaded", ryn_LoadMemoryTexture("runs.png", 3), MakeTexture(w, h, sprite)},
                    {"opaque", MakeTexture(w, h, opaque), MakeTexture(w, h, opaque)}};
    const uint32_t mask = MakeTexture(w, h, std::vector<uint32_t>(size_t(w * h), 0xFF000000u));
    const uint32_t stamp =
        MakeTexture(3, 2, {0x80FF0000u, 0xFF00FF00u, 0x00000000u, 0x00000000u, 0xFFFFFFFFu, 0x400000FFu});
    const uint32_t into = ryn_CreateMemoryTexture(w, h, 3);
    ASSERT_NE(mask, 0u);
    ASSERT_NE(stamp, 0u);
    ASSERT_NE(into, 0u);
    for (const Picture& p : pictures) {
        ASSERT_NE(p.tested, 0u) << p.name;
        ASSERT_NE(p.reference, 0u) << p.name;
    }
    const struct Piece {
        int32_t x, y, w, h;
    } pieces[] = {{0, 0, w, h}, {29, 0, 33, h}, {46, 2, 17, 9}, {0, 5, w, 1}, {62, 0, 1, h}};
    const struct Blend {
        uint32_t mode, tint;
    } blends[] = {{RYN_BLEND_TEXTURE, 0xFFFFFFFF},    {RYN_BLEND_NORMAL, 0x80FFC0A0},
                  {RYN_BLEND_ADD, 0xFFFFFFFF},        {RYN_BLEND_MULTIPLY, 0xFFA0A0A0},
                  {RYN_BLEND_MODULATE2X, 0xFFFFFFFF}, {RYN_BLEND_PSX, 0xFFFFFFFF}};
    // The pixels of w x h at (x, y) of a target.
    auto read = [](int32_t target, int32_t x, int32_t y) {
        RynLockInfo info{};
        std::vector<uint32_t> out;
        if (!ryn_LockTexture(target, &info)) return out;
        for (int32_t r = y; r < y + h; ++r)
            out.insert(out.end(), info.pixels + r * (info.pitch / 4) + x,
                       info.pixels + r * (info.pitch / 4) + x + w);
        ryn_UnlockTexture(target);
        return out;
    };
    // Draws a piece of a picture at (x, y) of the destination, as it is or masked, and gives
    // what the destination then holds there.
    auto drawn = [&](int32_t target, uint32_t texture, bool masked, const Piece& pc, const Blend& b,
                     bool clipped) {
        const int32_t x = target == RYN_BACK_BUFFER ? 40 : 0, y = target == RYN_BACK_BUFFER ? 30 : 0;
        ryn_SetRenderDest(target);
        ryn_Set2dClippingMode(target == RYN_BACK_BUFFER ? RYN_CLIP_RECT : RYN_CLIP_LAYER);
        ryn_SetClipRect(0, 0, screenW, screenH);
        if (target == RYN_BACK_BUFFER) {
            ryn_SetBlendMode(RYN_BLEND_NORMAL);
            ryn_SetConstantColor(0xFF406080u);
            ryn_FillSolidRect(x, y, w, h);
        } else {
            // Half seen through, so that the blends' alpha shows too.
            RynLockInfo info{};
            if (ryn_LockTexture(target, &info)) {
                std::fill(info.pixels, info.pixels + h * (info.pitch / 4), 0xC0305070u);
                ryn_UnlockTexture(target);
            }
        }
        if (clipped) ryn_SetClipRect(x + 27, y + 3, x + 71, y + 12);
        ryn_SetBlendMode(b.mode);
        ryn_SetConstantColor(b.tint);
        ryn_SetRenderSource(static_cast<int32_t>(texture));
        if (masked)
            ryn_DrawBitmapRectWithAlphaMask(pc.x, pc.y, x + pc.x, y + pc.y, pc.w, pc.h, mask, pc.x, pc.y);
        else
            ryn_DrawBitmapRect(pc.x, pc.y, x + pc.x, y + pc.y, pc.w, pc.h);
        ryn_SetBlendMode(RYN_BLEND_TEXTURE);
        ryn_SetConstantColor(0xFFFFFFFF);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, screenW, screenH);
        return read(target, x, y);
    };
    // Ways the pictures are written again after their runs were made; each applies to both.
    enum class Write { None, OpaqueFill, SoftFill, Sprite, EmptyFromTheBackBuffer, Lock };
    auto write = [&](uint32_t texture, Write how) {
        ryn_SetRenderDest(static_cast<int32_t>(texture));
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        switch (how) {
        case Write::None:
            break;
        case Write::OpaqueFill:
            ryn_SetConstantColor(0xFF10E010u);
            ryn_FillSolidRect(35, 2, 30, 3);
            break;
        case Write::SoftFill:
            ryn_SetConstantColor(0x8000FFFFu);
            ryn_FillSolidRect(20, 6, 50, 4);
            break;
        case Write::Sprite:
            ryn_SetRenderSource(static_cast<int32_t>(stamp));
            ryn_DrawBitmapRect(0, 0, 50, 8, 3, 2);
            ryn_DrawBitmapRect(0, 0, 88, 0, 3, 2);
            break;
        case Write::EmptyFromTheBackBuffer: {
            // Pixels of no alpha copied in: long empty stretches in the middle of runs.
            RynLockInfo info{};
            ASSERT_EQ(ryn_LockTexture(RYN_BACK_BUFFER, &info), 1);
            for (int32_t y = 100; y < 106; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    info.pixels[y * (info.pitch / 4) + x] = x % 13 == 0 ? 0x80FFFFFFu : 0x00102030u;
            ryn_UnlockTexture(RYN_BACK_BUFFER);
            ryn_SetRenderSource(RYN_BACK_BUFFER);
            ryn_DrawBitmapRect(0, 100, 28, 0, 40, 6);
            break;
        }
        case Write::Lock: {
            RynLockInfo info{};
            ASSERT_EQ(ryn_LockTexture(static_cast<int32_t>(texture), &info), 1);
            for (int32_t x = 0; x < w; x += 7)
                info.pixels[9 * (info.pitch / 4) + x] = x % 2 ? 0xFF000000u | uint32_t(x) : 0x60FFFFFFu;
            ryn_UnlockTexture(static_cast<int32_t>(texture));
            break;
        }
        }
        ryn_SetConstantColor(0xFFFFFFFF);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
    };
    for (Write how : {Write::None, Write::OpaqueFill, Write::SoftFill, Write::Sprite,
                      Write::EmptyFromTheBackBuffer, Write::Lock}) {
        for (const Picture& p : pictures) {
            write(p.tested, how);
            write(p.reference, how);
            for (int32_t target : {RYN_BACK_BUFFER, static_cast<int32_t>(into)})
                for (const Piece& pc : pieces)
                    for (const Blend& b : blends)
                        for (bool clipped : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                         << p.name << " written " << static_cast<int>(how) << " into "
                                         << target << " piece " << pc.x << "," << pc.y << " " << pc.w << "x"
                                         << pc.h << " blend " << b.mode << (clipped ? " clipped" : ""));
                            const std::vector<uint32_t> got = drawn(target, p.tested, false, pc, b, clipped);
                            const std::vector<uint32_t> plain =
                                drawn(target, p.reference, true, pc, b, clipped);
                            ASSERT_EQ(got.size(), plain.size());
                            for (size_t i = 0; i < got.size(); ++i)
                                ASSERT_EQ(got[i], plain[i]) << "at " << i % w << "," << i / w;
                        }
        }
    }
    // Stretched to twice its size it draws each of its pixels as a block of four: as the
    // plain blend of the same picture made twice as large.
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const uint32_t source = p.reference;
        std::vector<uint32_t> pixels(size_t(w * h));
        {
            RynLockInfo info{};
            ASSERT_EQ(ryn_LockTexture(static_cast<int32_t>(source), &info), 1);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    pixels[size_t(y * w + x)] = info.pixels[y * (info.pitch / 4) + x];
            ryn_UnlockTexture(static_cast<int32_t>(source));
        }
        std::vector<uint32_t> big(size_t(4 * w * h));
        for (int32_t y = 0; y < 2 * h; ++y)
            for (int32_t x = 0; x < 2 * w; ++x)
                big[size_t(y * 2 * w + x)] = pixels[size_t(y / 2 * w + x / 2)];
        const uint32_t large = MakeTexture(2 * w, 2 * h, big);
        const uint32_t largeMask = MakeTexture(2 * w, 2 * h, std::vector<uint32_t>(big.size(), 0xFF000000u));
        ASSERT_NE(large, 0u);
        ASSERT_NE(largeMask, 0u);
        for (int32_t k = 0; k < 2; ++k) {
            ryn_SetRenderDest(RYN_BACK_BUFFER);
            ryn_SetConstantColor(0xFF406080u);
            ryn_FillSolidRect(0, 40 * k, 2 * w, 2 * h);
            ryn_SetConstantColor(0xFFFFFFFF);
            if (k == 0) {
                ryn_SetRenderSource(static_cast<int32_t>(p.tested));
                ryn_StretchBitmapRect(0, 0, w, h, 0, 0, 2 * w, 2 * h);
            } else {
                ryn_SetRenderSource(static_cast<int32_t>(large));
                ryn_DrawBitmapRectWithAlphaMask(0, 0, 0, 40, 2 * w, 2 * h, largeMask, 0, 0);
            }
        }
        RynLockInfo info{};
        ASSERT_EQ(ryn_LockTexture(RYN_BACK_BUFFER, &info), 1);
        for (int32_t y = 0; y < 2 * h; ++y)
            for (int32_t x = 0; x < 2 * w; ++x)
                ASSERT_EQ(info.pixels[y * (info.pitch / 4) + x], info.pixels[(y + 40) * (info.pitch / 4) + x])
                    << x << "," << y;
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        ryn_FreeMemoryTexture(large);
        ryn_FreeMemoryTexture(largeMask);
    }
    // What a lock reads of the loaded picture is still the file's pixels as written since.
    EXPECT_EQ(read(static_cast<int32_t>(pictures[1].tested), 0, 0),
              read(static_cast<int32_t>(pictures[1].reference), 0, 0));
}

TEST_F(RynTest, AMostlyEmptyPictureDrawsThePixelsOfTheSamePictureMadeInMemory) {
    // A picture loaded from a file may keep only its pixels that are not empty; drawn whole,
    // in pieces that start and end inside its runs, clipped, in every blend, tinted, into the
    // back buffer and into a texture, it must give the pixels of the same picture made in
    // memory, and a lock must read its pixels as the file gives them.
    constexpr int32_t w = 48, h = 12;
    std::vector<uint32_t> sprite(size_t(w * h), 0);
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const uint32_t alphas[] = {0xFF, 0x80, 0x01, 0x00, 0xFE};
    for (int32_t y = 0; y < h; ++y) {
        if (y == 4) continue; // an empty row
        for (int32_t x = int32_t(next(6)); x < w;) {
            const int32_t solid = y == 9 ? w : 1 + int32_t(next(5));
            for (int32_t k = 0; k < solid && x < w; ++k, ++x)
                sprite[size_t(y * w + x)] = alphas[next(5)] << 24 | (0x10305070u + uint32_t(x * 0x010203));
            x += 1 + int32_t(next(14)); // empty stretches short and long
        }
    }
    WritePng("sparse.png", w, h, sprite);
    const uint32_t loaded = ryn_LoadMemoryTexture("sparse.png", 3);
    const uint32_t made = MakeTexture(w, h, sprite);
    ASSERT_NE(loaded, 0u);
    ASSERT_NE(made, 0u);
    struct Piece {
        int32_t x, y, w, h;
    } pieces[] = {{0, 0, w, h}, {5, 1, 17, 9}, {13, 0, 1, h}, {0, 3, w, 1}, {31, 6, 17, 6}};
    struct Blend {
        uint32_t mode, tint;
    } blends[] = {{RYN_BLEND_TEXTURE, 0xFFFFFFFF},
                  {RYN_BLEND_NORMAL, 0x80FFC0A0},
                  {RYN_BLEND_ADD, 0xFFFFFFFF},
                  {RYN_BLEND_MULTIPLY, 0xFFA0A0A0},
                  {RYN_BLEND_PSX, 0xFFFFFFFF}};
    const uint32_t into[2] = {ryn_CreateMemoryTexture(w, h, 3), ryn_CreateMemoryTexture(w, h, 3)};
    for (const Blend& b : blends)
        for (const Piece& p : pieces)
            for (bool clipped : {false, true}) {
                SCOPED_TRACE(testing::Message() << "blend " << b.mode << " piece " << p.x << "," << p.y << " "
                                                << p.w << "x" << p.h << (clipped ? " clipped" : ""));
                Clear(0xFF406080);
                const uint32_t previous = ryn_SetBlendMode(b.mode);
                ryn_SetConstantColor(b.tint);
                // Rows 0-11 from the file, rows 20-31 from memory; the clip cuts through runs.
                ryn_SetClipRect(clipped ? 7 : 0, 0, clipped ? 29 : kWidth, kHeight);
                for (int32_t k = 0; k < 2; ++k) {
                    ryn_SetRenderSource(static_cast<int32_t>(k == 0 ? loaded : made));
                    ryn_SetRenderDest(RYN_BACK_BUFFER);
                    ryn_DrawBitmapRect(p.x, p.y, p.x + 3, p.y + 20 * k, p.w, p.h);
                    ryn_SetRenderDest(static_cast<int32_t>(into[k]));
                    ryn_SetConstantColor(0xFFFFFFFF);
                    ryn_SetBlendMode(RYN_BLEND_NORMAL);
                    ryn_SetConstantColor(0xFF300000);
                    ryn_FillSolidRect(0, 0, w, h);
                    ryn_SetBlendMode(b.mode);
                    ryn_SetConstantColor(b.tint);
                    ryn_DrawBitmapRect(p.x, p.y, p.x, p.y, p.w, p.h);
                }
                ryn_SetRenderDest(RYN_BACK_BUFFER);
                ryn_SetClipRect(0, 0, kWidth, kHeight);
                ryn_SetBlendMode(previous);
                ryn_SetConstantColor(0xFFFFFFFF);
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < kWidth; ++x)
                        ASSERT_EQ(Back(x, y), Back(x, y + 20)) << x << "," << y;
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        ASSERT_EQ(Pixel(static_cast<int32_t>(into[0]), x, y),
                                  Pixel(static_cast<int32_t>(into[1]), x, y))
                            << x << "," << y;
            }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(Pixel(static_cast<int32_t>(loaded), x, y), sprite[size_t(y * w + x)]) << x << "," << y;
}

TEST_F(RynTest, ALockedPictureDrawsWhatTheLockLeftInIt) {
    // A mostly empty picture read through a lock draws as before; one written through a lock
    // draws the change, while still locked, after the unlock, and after nested locks, and
    // keeps it across a long unused stretch.
    constexpr int32_t w = 40, h = 6;
    std::vector<uint32_t> sprite(size_t(w * h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 3 * y; x < 3 * y + 4; ++x)
            sprite[size_t(y * w + x)] = 0xFF000000u | uint32_t(0x102030 * (x + 1));
    WritePng("locked.png", w, h, sprite);
    struct Case {
        const char* name;
        int32_t locks;   // nested locks
        bool write;      // a pixel written through the lock
        bool drawLocked; // drawn between the write and the unlock
    } cases[] = {{"read", 1, false, false},
                 {"read twice", 2, false, false},
                 {"written", 1, true, false},
                 {"written and drawn while locked", 1, true, true},
                 {"written under two locks", 2, true, true}};
    int32_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t texture = ryn_LoadMemoryTexture("locked.png", 3);
        ASSERT_NE(texture, 0u);
        std::vector<uint32_t> expected = sprite;
        RynLockInfo info{};
        for (int32_t k = 0; k < c.locks; ++k)
            ASSERT_EQ(ryn_LockTexture(static_cast<int32_t>(texture), &info), 1);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(info.pixels[y * (info.pitch / 4) + x], sprite[size_t(y * w + x)]) << x << "," << y;
        if (c.write) {
            info.pixels[2 * (info.pitch / 4) + 30] = 0xFF00FF00u; // an empty stretch of a row
            expected[size_t(2 * w + 30)] = 0xFF00FF00u;
        }
        Clear(0xFF0000FF);
        ryn_SetRenderSource(static_cast<int32_t>(texture));
        if (c.drawLocked) {
            ryn_DrawBitmapRect(0, 0, 0, row, w, h);
            EXPECT_EQ(Back(30, row + 2), 0x00FF00u);
        }
        for (int32_t k = 0; k < c.locks; ++k)
            ryn_UnlockTexture(static_cast<int32_t>(texture));
        for (int32_t pass = 0; pass < 2; ++pass) {
            // Once right after the unlock, once after the picture could give its memory back.
            if (pass == 1)
                for (int32_t frame = 0; frame < 4000; ++frame)
                    ryn_SwapBuffer(2);
            Clear(0xFF0000FF);
            ryn_SetRenderSource(static_cast<int32_t>(texture));
            ryn_DrawBitmapRect(0, 0, 0, row, w, h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t e = expected[size_t(y * w + x)];
                    ASSERT_EQ(Back(x, row + y), e ? e & 0x00FFFFFFu : 0x0000FFu)
                        << x << "," << y << " pass " << pass;
                }
        }
        ryn_FreeTexture(texture);
        row += h;
    }
}

TEST_F(RynTest, ColourKeyAndAlphaMaskMakePixelsTransparent) {
    const uint32_t key = 0xFF00FF;
    WritePng("keyed.png", 4, 1, {0xFF000000 | key, 0xFF112233, 0xFF000000 | key, 0x40445566});
    const uint32_t previousKey = ryn_SetColorKey(key);
    const uint32_t keyed = ryn_LoadMemoryTexture("keyed.png", 7);
    ryn_SetColorKey(previousKey);
    const uint32_t masked = ryn_LoadMemoryTexture("keyed.png", 1 | RYN_TEX_ALPHAMASK | RYN_TEX_ALPHA);
    const uint32_t plain = ryn_LoadMemoryTexture("keyed.png", 1);
    ASSERT_NE(keyed, 0u);
    ASSERT_NE(masked, 0u);
    ASSERT_NE(plain, 0u);

    Clear(0xFF0000FF);
    ryn_SetRenderSource(static_cast<int32_t>(keyed));
    ryn_DrawBitmapRect(0, 0, 0, 0, 4, 1);
    EXPECT_EQ(Back(0, 0), 0x0000FFu);
    EXPECT_EQ(Back(1, 0), 0x112233u);
    EXPECT_EQ(Back(2, 0), 0x0000FFu);
    EXPECT_TRUE(Near(Back(3, 0), 0x1115D8));

    // One-bit alpha: below half is gone, the rest is solid.
    ryn_SetRenderSource(static_cast<int32_t>(masked));
    ryn_DrawBitmapRect(0, 0, 0, 1, 4, 1);
    EXPECT_EQ(Back(0, 1), key);
    EXPECT_EQ(Back(3, 1), 0x0000FFu);

    // Without alpha flags the image is opaque.
    ryn_SetRenderSource(static_cast<int32_t>(plain));
    ryn_DrawBitmapRect(0, 0, 0, 2, 4, 1);
    EXPECT_EQ(Back(3, 2), 0x445566u);

    RynTextureInfo info{};
    ASSERT_EQ(ryn_GetTextureInfo(keyed, &info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(ryn_GetTexture("KEYED.PNG"), keyed);
}

TEST_F(RynTest, PicturesKeepTheirPixelsAcrossLongUnusedStretches) {
    // A picture decodes when first drawn and may give its memory back when not drawn for
    // many frames: drawn again it shows the same pixels, its size is known all along, and a
    // picture changed after its load keeps the change. A picture decoded ahead on a hint and
    // then not drawn for a while lets that decode go and decodes again when drawn.
    const uint32_t key = 0x00FF00;
    WritePng("pattern.png", 4, 1, {0xFF102030, 0xFF00FF00, 0x80405060, 0x00000000});
    const uint32_t previousKey = ryn_SetColorKey(key);
    const uint32_t picture = ryn_LoadMemoryTexture("pattern.png", 7);
    const uint32_t ahead = ryn_LoadMemoryTexture("pattern.png", 7);
    ryn_SetColorKey(previousKey);
    ASSERT_NE(ahead, 0u);
    ASSERT_EQ(ryn_PrefetchTexture(ahead), 1);
    const uint32_t changed = ryn_LoadMemoryTexture("pattern.png", 3);
    ASSERT_NE(picture, 0u);
    ASSERT_NE(changed, 0u);
    RynTextureInfo info{};
    ASSERT_EQ(ryn_GetTextureInfo(picture, &info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 1);
    RynLockInfo lock{};
    ASSERT_EQ(ryn_LockTexture(static_cast<int32_t>(changed), &lock), 1);
    lock.pixels[0] = 0xFFABCDEF;
    ryn_UnlockTexture(static_cast<int32_t>(changed));
    auto draw = [](uint32_t texture, int32_t row) {
        ryn_SetRenderSource(static_cast<int32_t>(texture));
        ryn_DrawBitmapRect(0, 0, 0, row, 4, 1);
    };
    Clear(0xFF0000FF);
    draw(picture, 0);
    std::vector<uint32_t> first;
    for (int32_t x = 0; x < 4; ++x)
        first.push_back(Back(x, 0));
    EXPECT_EQ(first[1], 0x0000FFu); // the colour key of the load, not of the draw
    for (int32_t frame = 0; frame < 200; ++frame)
        ryn_SwapBuffer(2);
    draw(ahead, 3);
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(Back(x, 3), first[size_t(x)]) << x;
    ASSERT_EQ(ryn_PrefetchTexture(ahead), 1);
    for (int32_t frame = 0; frame < 8000; ++frame)
        ryn_SwapBuffer(2);
    ASSERT_EQ(ryn_GetTextureInfo(picture, &info), 1);
    EXPECT_EQ(info.width, 4);
    draw(picture, 1);
    draw(changed, 2);
    draw(ahead, 4);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(Back(x, 1), first[size_t(x)]) << x;
        EXPECT_EQ(Back(x, 4), first[size_t(x)]) << x;
    }
    EXPECT_EQ(Back(0, 2), 0xABCDEFu);
}

TEST_F(RynTest, TexturesLoadFromTheArchiveSetForTheLibrary) {
    // The library must read the program's containers, which it reaches only when the program
    // exports its archive layer (the library then binds to it instead of its own copy).
    if (!dlsym(RTLD_DEFAULT, "_Z19arc_CreateMemMappedjPKcPPKvPj")) // its C++ name
        GTEST_SKIP() << "the test program does not export its archive layer";
    WritePng("ball.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00));
    std::string png;
    {
        std::ifstream in("ball.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove("ball.png");
    int err = 0;
    zip_t* z = zip_open("data.cpr", ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    zip_source_t* source = zip_source_buffer(z, png.data(), png.size(), 0);
    ASSERT_GE(zip_file_add(z, "Bilder\\Ball.png", source, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    const uint32_t container = arc_CreateContainerEx("test", 1);
    ASSERT_NE(arc_AppendArchive(container, "data.cpr"), 0);

    EXPECT_EQ(ryn_SetArchive(container), 0u);
    const uint32_t texture = ryn_LoadMemoryTexture("bilder/ball.png", 3);
    EXPECT_NE(texture, 0u);
    // Container 0 is plain files, where there is no such file.
    EXPECT_EQ(ryn_SetArchive(0), container);
    EXPECT_EQ(ryn_LoadMemoryTexture("bilder/ball.png", 3), 0u);
    // The picture reads its pixels from the archive it was loaded from, whichever is set when
    // it is first drawn, and again after it gave its memory back for a long unused stretch.
    Clear(0xFF0000FF);
    ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(0, 0, 0, 0, 2, 2);
    EXPECT_EQ(Back(1, 1), 0x00FF00u);
    for (int32_t frame = 0; frame < 8000; ++frame)
        ryn_SwapBuffer(2);
    ryn_DrawBitmapRect(0, 0, 4, 0, 2, 2);
    EXPECT_EQ(Back(5, 1), 0x00FF00u);
    arc_ReleaseContainer(container);
}

TEST_F(RynTest, BadImagesAreRefused) {
    TempDir::Write("empty.png", "");
    TempDir::Write("garbage.png", "\x89PNG\r\n\x1a\n this is no image");
    WritePng("good.png", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    std::string truncated;
    {
        std::ifstream in("good.png", std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TempDir::Write("truncated.png", truncated.substr(0, truncated.size() / 2));
    for (const char* name : {"missing.png", "empty.png", "garbage.png", "truncated.png", ""})
        EXPECT_EQ(ryn_LoadMemoryTexture(name, 3), 0u) << name;
    EXPECT_EQ(ryn_LoadTextureFromMem(truncated.data(), static_cast<uint32_t>(truncated.size() / 2), 3), 0u);
    EXPECT_NE(ryn_LoadTextureFromMem(truncated.data(), static_cast<uint32_t>(truncated.size()), 3), 0u);
    EXPECT_EQ(ryn_CreateMemoryTexture(0, 10, 3), 0u);
    EXPECT_EQ(ryn_CreateMemoryTexture(100000, 100000, 3), 0u);
    const RynDisplayMode huge{1 << 20, 1 << 20, 32};
    EXPECT_EQ(ryn_SwitchScreenMode(&huge), 0);
    EXPECT_EQ(ryn_SwitchScreenMode(nullptr), 0);
}

// The pictures the library decodes must be the pixels stb gives for the same file, whichever
// decoder the library was built with: every picture of the game, and each kind stb writes,
// decoded at once from memory and as the program loads its pictures (decoded when first
// needed, row by row, perhaps packed).
TEST_F(RynTest, PicturesDecodeToThePixelsOfTheReferenceDecoder) {
    std::vector<std::pair<std::string, std::string>> files;
    const int32_t w = 37, h = 5; // odd sizes leave partial filter bytes at each row's end
    std::vector<uint8_t> samples(size_t(w) * h * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 97 + (i >> 3) * 13);
    for (int comp = 1; comp <= 4; ++comp) {
        std::string png;
        const auto append = [](void* to, void* data, int size) {
            static_cast<std::string*>(to)->append(static_cast<const char*>(data), size_t(size));
        };
        ASSERT_NE(stbi_write_png_to_func(append, &png, w, h, comp, samples.data(), w * comp), 0);
        const std::string file = "written" + std::to_string(comp) + ".png";
        std::ofstream(file, std::ios::binary) << png;
        files.emplace_back(file, std::move(png));
    }
    const size_t written = files.size();
    int err = 0;
    zip_t* z = zip_open(KORVADINE_GAME_DIR "/q9arch0_eng.cpr", ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr) << "the game's archive is built with the program";
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0) continue;
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, zip_uint64_t(i), 0, &st), 0);
        std::string bytes(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(zip_fread(f, bytes.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        files.emplace_back(name, std::move(bytes));
    }
    zip_discard(z);
    ASSERT_GT(files.size(), 100u);
    // The game's pictures load through the archive when the test program exports its archive
    // layer (see TexturesLoadFromTheArchiveSetForTheLibrary), the written ones as plain files.
    const bool throughArchive = dlsym(RTLD_DEFAULT, "_Z19arc_CreateMemMappedjPKcPPKvPj") != nullptr;
    const uint32_t container = arc_CreateContainerEx("pictures", 1);
    ASSERT_NE(arc_AppendArchive(container, KORVADINE_GAME_DIR "/q9arch0_eng.cpr"), 0);

    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [name, bytes] = files[i];
        int sw = 0, sh = 0, comp = 0;
        stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &sw, &sh, &comp, 4);
        ASSERT_NE(rgba, nullptr) << name;
        uint32_t textures[2] = {
            ryn_LoadTextureFromMem(bytes.data(), static_cast<uint32_t>(bytes.size()), 1 | RYN_TEX_ALPHA), 0};
        if (i < written || throughArchive) {
            ryn_SetArchive(i < written ? 0 : container);
            textures[1] = ryn_LoadMemoryTexture(name.c_str(), 1 | RYN_TEX_ALPHA);
            ryn_SetArchive(0);
            ASSERT_NE(textures[1], 0u) << name;
        }
        for (int32_t k = 0; k < 2; ++k) {
            if (k == 1 && !(i < written || throughArchive)) continue;
            const uint32_t texture = textures[k];
            RynLockInfo info{};
            ASSERT_NE(texture, 0u) << name;
            ASSERT_TRUE(ryn_LockTexture(static_cast<int32_t>(texture), &info)) << name;
            ASSERT_EQ(info.width, sw) << name;
            ASSERT_EQ(info.height, sh) << name;
            size_t differing = 0;
            for (int32_t y = 0; y < sh; ++y)
                for (int32_t x = 0; x < sw; ++x) {
                    const stbi_uc* p = rgba + (size_t(y) * sw + x) * 4;
                    const uint32_t expected =
                        (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                    differing += info.pixels[y * (info.pitch / 4) + x] != expected;
                }
            EXPECT_EQ(differing, 0u) << name << (k == 1 ? " (loaded)" : " (from memory)");
            ryn_UnlockTexture(static_cast<int32_t>(texture));
            ryn_FreeTexture(texture);
        }
        stbi_image_free(rgba);
    }
    arc_ReleaseContainer(container);
}

TEST_F(RynTest, StretchScalesBySampling) {
    const uint32_t texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    Clear(0xFF000000);
    ryn_SetRenderSource(static_cast<int32_t>(texture));
    EXPECT_EQ(ryn_StretchBitmapRect(0, 0, 2, 2, 10, 10, 4, 4), 1);
    EXPECT_EQ(Back(10, 10), 0xFF0000u);
    EXPECT_EQ(Back(11, 11), 0xFF0000u);
    EXPECT_EQ(Back(12, 10), 0x00FF00u);
    EXPECT_EQ(Back(13, 11), 0x00FF00u);
    EXPECT_EQ(Back(10, 13), 0x0000FFu);
    EXPECT_EQ(Back(13, 13), 0xFFFFFFu);
    EXPECT_EQ(Back(14, 14), 0u);
}

// A filtered texture stretched larger mixes its neighbouring pixels smoothly; the mix depends
// on the place in the whole stretch only, so a stretch drawn in clipped pieces (a layer
// drawn again in strips) gives the pixels of the whole one.
TEST_F(RynTest, AFilteredStretchBlendsNeighboursAndDrawsAlikeInPieces) {
    const std::vector<uint32_t> pixels{0xFF000000, 0xFFFF8000, 0xFF0000FF, 0xFFFFFFFF};
    const uint32_t filtered = MakeTexture(2, 2, pixels, 1 | RYN_TEX_FILTER);
    const uint32_t plain = MakeTexture(2, 2, pixels, 1);
    ASSERT_NE(filtered, 0u);
    auto stretch = [](uint32_t texture, const RynRect& clip) {
        Clear(0xFF204060);
        ryn_SetRenderSource(static_cast<int32_t>(texture));
        ryn_SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        const int32_t mode = ryn_Set2dClippingMode(RYN_CLIP_RECT);
        EXPECT_EQ(ryn_StretchBitmapRect(0, 0, 2, 2, 8, 4, 32, 16), 1);
        ryn_Set2dClippingMode(mode);
        ryn_SetClipRect(0, 0, kWidth, kHeight);
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                out.push_back(Back(x, y));
        return out;
    };
    const std::vector<uint32_t> whole = stretch(filtered, RynRect{0, 0, kWidth, kHeight});
    auto at = [&](int32_t x, int32_t y) { return whole[size_t(y * kWidth + x)]; };
    // The corners keep their pixels, the ground around is untouched.
    EXPECT_EQ(at(8, 4), 0x000000u);
    EXPECT_EQ(at(39, 4), 0xFF8000u);
    EXPECT_EQ(at(8, 19), 0x0000FFu);
    EXPECT_EQ(at(39, 19), 0xFFFFFFu);
    EXPECT_EQ(at(7, 4), 0x204060u);
    EXPECT_EQ(at(40, 19), 0x204060u);
    // Across the top row the red rises step by step, never falling, through many levels.
    uint32_t red = 0;
    int32_t levels = 0;
    for (int32_t x = 8; x < 40; ++x) {
        const uint32_t r = at(x, 4) >> 16;
        EXPECT_GE(r, red) << x;
        levels += r != red;
        red = r;
    }
    EXPECT_GE(levels, 12);
    // Inside, each pixel is the four corners mixed by where its centre falls.
    for (const auto& [x, y] : {std::pair{24, 12}, {13, 17}, {35, 6}, {20, 9}}) {
        const double fx = std::clamp((x - 8 + 0.5) * 2 / 32 - 0.5, 0.0, 1.0);
        const double fy = std::clamp((y - 4 + 0.5) * 2 / 16 - 0.5, 0.0, 1.0);
        uint32_t expected = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            auto c = [&](size_t i) { return double((pixels[i] >> shift) & 0xFF); };
            const double top = c(0) + (c(1) - c(0)) * fx, bottom = c(2) + (c(3) - c(2)) * fx;
            expected |= uint32_t(std::lround(top + (bottom - top) * fy)) << shift;
        }
        EXPECT_TRUE(Near(at(x, y), expected, 3)) << x << "," << y;
    }
    // Unfiltered, the same stretch shows four flat blocks.
    EXPECT_EQ(stretch(plain, RynRect{0, 0, kWidth, kHeight})[size_t(4 * kWidth + 22)], 0x000000u);
    // Drawn in two overlapping strips and a corner, the filtered stretch gives the same pixels.
    const RynRect pieces[] = {{0, 0, 21, kHeight}, {17, 0, kWidth, 11}, {17, 11, kWidth, kHeight}};
    std::vector<uint32_t> pieced(whole.size(), 0);
    for (const RynRect& p : pieces) {
        const std::vector<uint32_t> part = stretch(filtered, p);
        for (int32_t y = p.top; y < p.bottom; ++y)
            for (int32_t x = p.left; x < p.right; ++x)
                pieced[size_t(y * kWidth + x)] = part[size_t(y * kWidth + x)];
    }
    EXPECT_EQ(pieced, whole);
    ryn_FreeMemoryTexture(filtered);
    ryn_FreeMemoryTexture(plain);
}

// A region of many pieces, as a frame's redraw region: a picture drawn through it, low or tall,
// meeting one band of rows or several, gives the pixels of drawing it through each piece alone.
TEST_F(RynTest, APictureDrawnThroughARegionOfManyPiecesDrawsAsThroughEachPieceAlone) {
    constexpr int32_t w = 64, h = 320;
    struct Piece {
        int32_t left, top, right, bottom;
    };
    std::vector<Piece> pieces;
    // A grid of small cells with gaps, and tall strips reaching over several bands of rows.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 7; ++x)
            pieces.push_back({x * 8, y * 31, x * 8 + 6, y * 31 + 20});
    for (int32_t k = 0; k < 3; ++k)
        pieces.push_back({58, k * 100, 63, k * 100 + 97});
    const struct {
        int32_t x, y, w, h;
    } draws[] = {{0, 0, 64, 200},  {3, 1, 10, 3},     {5, 60, 30, 10}, {20, 50, 12, 150},
                 {50, 0, 14, 200}, {-4, 250, 30, 90}, {0, 63, 64, 2}};
    std::vector<uint32_t> pixels(size_t(64 * 200));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 5 == 0 ? 0x40000000u : 0xFF000000u) | uint32_t(i * 2246822519u >> 8);
    const uint32_t picture = MakeTexture(64, 200, pixels);
    const uint32_t target = MakeTexture(w, h, std::vector<uint32_t>(size_t(w * h), 0xFF204060u));
    ASSERT_NE(picture, 0u);
    ASSERT_NE(target, 0u);
    const uint32_t region = ryn_CreateClipper();
    ASSERT_NE(region, 0u);
    auto clear = [&] {
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetConstantColor(0xFF204060u);
        ryn_FillSolidRect(0, 0, w, h);
        ryn_SetConstantColor(0xFFFFFFFFu);
    };
    auto shot = [&] {
        RynLockInfo info{};
        std::vector<uint32_t> out;
        if (!ryn_LockTexture(static_cast<int32_t>(target), &info)) return out;
        for (int32_t y = 0; y < h; ++y)
            out.insert(out.end(), info.pixels + y * (info.pitch / 4), info.pixels + y * (info.pitch / 4) + w);
        ryn_UnlockTexture(static_cast<int32_t>(target));
        return out;
    };
    ryn_SetRenderDest(static_cast<int32_t>(target));
    ryn_SetRenderSource(static_cast<int32_t>(picture));
    ryn_SetActiveClipper(region);
    for (const auto& d : draws) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << " " << d.w << "x" << d.h);
        clear();
        ryn_ResetClipper();
        for (const Piece& p : pieces)
            ryn_AddClipRect_4i(p.left, p.top, p.right, p.bottom);
        ryn_Set2dClippingMode(RYN_CLIP_LAYER);
        ryn_SetClipRect(0, 0, w, h);
        ryn_DrawBitmapRect(0, 0, d.x, d.y, d.w, d.h);
        const std::vector<uint32_t> throughRegion = shot();
        clear();
        for (const Piece& p : pieces) {
            ryn_ResetClipper();
            ryn_AddClipRect_4i(p.left, p.top, p.right, p.bottom);
            ryn_Set2dClippingMode(RYN_CLIP_LAYER);
            ryn_DrawBitmapRect(0, 0, d.x, d.y, d.w, d.h);
        }
        EXPECT_EQ(throughRegion, shot());
    }
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetActiveClipper(0);
    ryn_FreeClipper(region);
}

// A frame starts with an opaque fill of what it redraws, and the scene then copies opaque
// pictures over much of it: however the frame goes on (copies over part of the fill, soft
// sprites over the fill and the copies, a sprite into a texture, a read of the buffer, a draw
// from it, a stretch, a soft fill, text, under a region of several pieces), the buffer ends
// as when the fill was made at once.
TEST_F(RynTest, ADrawAfterAClearOfTheBackBufferGivesThePixelsOfTheClearMadeAtOnce) {
    enum class Then {
        Copy,
        CopyThenSoftSprite,
        SoftSprite,
        IntoATexture,
        Lock,
        FromTheBackBuffer,
        Stretch,
        SoftFill,
        Text,
        TintedCopy
    };
    const Then cases[] = {Then::Copy, Then::CopyThenSoftSprite, Then::SoftSprite, Then::IntoATexture,
                          Then::Lock, Then::FromTheBackBuffer,  Then::Stretch,    Then::SoftFill,
                          Then::Text, Then::TintedCopy};
    std::vector<uint32_t> opaquePixels(size_t(20 * 12)), softPixels(size_t(10 * 6));
    for (size_t i = 0; i < opaquePixels.size(); ++i)
        opaquePixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    for (size_t i = 0; i < softPixels.size(); ++i)
        softPixels[i] = (i % 3 == 0 ? 0x00000000u : i % 3 == 1 ? 0x80000000u : 0xFF000000u) | 0x00C06020u;
    const uint32_t opaque = MakeTexture(20, 12, opaquePixels);
    const uint32_t soft = MakeTexture(10, 6, softPixels);
    const uint32_t texture = MakeTexture(8, 8, std::vector<uint32_t>(64, 0xFF304050u));
    ASSERT_NE(opaque, 0u);
    ASSERT_NE(soft, 0u);
    ASSERT_NE(texture, 0u);
    const uint32_t region = ryn_CreateClipper();
    ASSERT_NE(region, 0u);
    auto frame = [&](Then then, bool fillAtOnce) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, kWidth, kHeight);
        ryn_SetConstantColor(0xFF8090A0u);
        ryn_FillSolidRect(0, 0, kWidth, kHeight); // what the frame before left
        ryn_SetActiveClipper(region);
        ryn_ResetClipper();
        ryn_AddClipRect_4i(2, 2, 30, 20);
        ryn_AddClipRect_4i(26, 10, 60, 40);
        ryn_Set2dClippingMode(RYN_CLIP_REGION);
        ryn_SetConstantColor(0xFF000000u);
        ryn_FillSolidRect(0, 0, kWidth, kHeight);
        if (fillAtOnce) {
            RynLockInfo info{};
            if (ryn_LockTexture(RYN_BACK_BUFFER, &info)) ryn_UnlockTexture(RYN_BACK_BUFFER);
        }
        ryn_SetConstantColor(0xFFFFFFFFu);
        ryn_SetRenderSource(static_cast<int32_t>(opaque));
        if (then != Then::SoftSprite && then != Then::TintedCopy) ryn_DrawBitmapRect(0, 0, 10, 6, 20, 12);
        switch (then) {
        case Then::Copy:
            ryn_DrawBitmapRect(0, 0, 40, 30, 20, 12);
            break;
        case Then::CopyThenSoftSprite:
        case Then::SoftSprite:
            ryn_SetRenderSource(static_cast<int32_t>(soft));
            ryn_DrawBitmapRect(0, 0, 24, 14, 10, 6);
            ryn_DrawBitmapRect(0, 0, 4, 4, 10, 6);
            break;
        case Then::IntoATexture:
            ryn_SetRenderDest(static_cast<int32_t>(texture));
            ryn_Set2dClippingMode(RYN_CLIP_RECT);
            ryn_SetConstantColor(0xFF304050u);
            ryn_FillSolidRect(0, 0, 8, 8);
            ryn_SetConstantColor(0xFFFFFFFFu);
            ryn_Set2dClippingMode(RYN_CLIP_REGION);
            ryn_SetRenderSource(static_cast<int32_t>(soft));
            ryn_DrawBitmapRect(0, 0, 0, 0, 8, 6);
            ryn_SetRenderDest(RYN_BACK_BUFFER);
            ryn_SetRenderSource(static_cast<int32_t>(texture));
            ryn_DrawBitmapRect(0, 0, 28, 24, 8, 8);
            break;
        case Then::Lock: {
            RynLockInfo info{};
            if (ryn_LockTexture(RYN_BACK_BUFFER, &info)) {
                info.pixels[3 * (info.pitch / 4) + 3] ^= 0x00FFFFFFu;
                ryn_UnlockTexture(RYN_BACK_BUFFER);
            }
            break;
        }
        case Then::FromTheBackBuffer:
            ryn_SetRenderSource(RYN_BACK_BUFFER);
            ryn_DrawBitmapRect(0, 0, 30, 20, 20, 16);
            break;
        case Then::Stretch:
            ryn_StretchBitmapRect(0, 0, 20, 12, 20, 18, 30, 20);
            break;
        case Then::SoftFill:
            ryn_SetConstantColor(0x80FF0000u);
            ryn_FillSolidRect(5, 5, 40, 30);
            break;
        case Then::Text:
            ryn_SetConstantColor(0xFFFFFF00u);
            ryn_DrawText(4, 12, "Hanse");
            break;
        case Then::TintedCopy:
            ryn_SetConstantColor(0xFF80FF80u);
            ryn_DrawBitmapRect(0, 0, 10, 6, 20, 12);
            break;
        }
        ryn_SetConstantColor(0xFFFFFFFFu);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                out.push_back(Pixel(RYN_BACK_BUFFER, x, y));
        return out;
    };
    for (const Then then : cases) {
        SCOPED_TRACE(static_cast<int>(then));
        const std::vector<uint32_t> atOnce = frame(then, true);
        EXPECT_EQ(frame(then, false), atOnce);
    }
    ryn_SetActiveClipper(0);
    ryn_FreeClipper(region);
}

// Handles are looked up through a small table that many handles share a place in: a freed
// texture is gone at once, and a texture sharing the place of one just drawn draws itself.
TEST_F(RynTest, EveryHandleFindsItsOwnTextureAndAFreedOneNone) {
    const uint32_t first = MakeTexture(1, 1, {0xFF102030u});
    ASSERT_NE(first, 0u);
    ryn_SetRenderSource(static_cast<int32_t>(first));
    ryn_DrawBitmapRect(0, 0, 0, 0, 1, 1);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 0, 0), 0xFF102030u);
    // More handles than the table holds, so that later ones fall on the places of earlier ones.
    std::vector<uint32_t> made{first};
    for (int32_t i = 1; i <= 4200; ++i) {
        const uint32_t t = ryn_CreateMemoryTexture(1, 1, 3);
        ASSERT_NE(t, 0u);
        made.push_back(t);
    }
    const uint32_t late = MakeTexture(2, 1, {0xFF405060u, 0xFF708090u});
    ASSERT_NE(late, 0u);
    ryn_SetRenderSource(static_cast<int32_t>(late));
    ryn_DrawBitmapRect(0, 0, 0, 0, 2, 1);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 1, 0), 0xFF708090u);
    RynTextureInfo info{};
    ASSERT_EQ(ryn_GetTextureInfo(first, &info), 1);
    EXPECT_EQ(info.width, 1);
    ASSERT_EQ(ryn_GetTextureInfo(late, &info), 1);
    EXPECT_EQ(info.width, 2);
    ASSERT_EQ(ryn_FreeTexture(late), 1);
    EXPECT_EQ(ryn_GetTextureInfo(late, &info), 0);
    EXPECT_EQ(ryn_FreeTexture(late), 0);
    for (const uint32_t t : made)
        ryn_FreeTexture(t);
    EXPECT_EQ(ryn_GetTextureInfo(first, &info), 0);
    ASSERT_EQ(ryn_FreeAllTextures(), 1);
    // After freeing everything, a new texture is found as itself, never as one before it.
    const uint32_t again = MakeTexture(3, 1, {0xFFA0B0C0u, 0xFFA0B0C0u, 0xFFA0B0C0u});
    ASSERT_NE(again, 0u);
    ASSERT_EQ(ryn_GetTextureInfo(again, &info), 1);
    EXPECT_EQ(info.width, 3);
}

// A texture kept from frame to frame and drawn again in parts (the town view's ground layer)
// finds the kind of its alpha from the changed parts only; drawing from it must still give
// the pixels a look at the whole texture gives, whether it was empty (soft pixels appear)
// or opaque, after one change or after more than the parts it keeps track of.
// However a texture's pixels change (filled over, drawn over from a picture, whole or
// stretched, plain or filtered, through a mask, by a line, copied from the back buffer, whose
// alpha is what blending left there), it draws as after a look at all of its pixels.
TEST_F(RynTest, ATextureChangedInPartsDrawsAsAfterALookAtAllOfIt) {
    enum class How { Fill, Sprite, Stretched, StretchedFiltered, Masked, Line, FromTheBackBuffer };
    const struct {
        uint32_t start;
        int32_t changes;
        How how;
    } cases[] = {{0x00000000u, 1, How::Fill},
                 {0x00000000u, 70, How::Fill},
                 {0xFF00A040u, 1, How::Fill},
                 {0xFF00A040u, 70, How::Fill},
                 {0xFF00A040u, 3, How::Sprite},
                 {0xFF00A040u, 70, How::Sprite},
                 {0xFF00A040u, 3, How::Stretched},
                 {0xFF00A040u, 1, How::FromTheBackBuffer},
                 {0x00000000u, 3, How::Sprite},
                 {0xFF00A040u, 3, How::StretchedFiltered},
                 {0x00000000u, 3, How::StretchedFiltered},
                 {0xFF00A040u, 3, How::Masked},
                 {0x00000000u, 3, How::Masked},
                 {0xFF00A040u, 3, How::Line},
                 {0x00000000u, 3, How::Line}};
    constexpr int32_t w = 16, h = 4;
    // Half see-through, half empty.
    const uint32_t sprite = MakeTexture(2, 1, {0x80FF0000u, 0x00000000u});
    const uint32_t filtered = MakeTexture(2, 1, {0x80FF0000u, 0x00000000u}, 3 | RYN_TEX_FILTER);
    const uint32_t mask = MakeTexture(2, 1, {0xFF000000u, 0x00000000u});
    ASSERT_NE(sprite, 0u);
    ASSERT_NE(filtered, 0u);
    ASSERT_NE(mask, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.start << std::dec << " " << c.changes << " "
                                        << static_cast<int>(c.how));
        const uint32_t texture = MakeTexture(w, h, std::vector<uint32_t>(size_t(w * h), c.start));
        ASSERT_NE(texture, 0u);
        auto drawAt = [&](int32_t y) {
            ryn_SetRenderDest(RYN_BACK_BUFFER);
            ryn_SetConstantColor(0xFF2040C0);
            ryn_FillSolidRect(0, y, w, h);
            ryn_SetConstantColor(0xFFFFFFFF);
            ryn_SetRenderSource(static_cast<int32_t>(texture));
            ryn_DrawBitmapRect(0, 0, 0, y, w, h);
        };
        drawAt(0); // the kind is known from here on
        if (c.how == How::FromTheBackBuffer) {
            RynLockInfo info{};
            ASSERT_TRUE(ryn_LockTexture(RYN_BACK_BUFFER, &info));
            info.pixels[2 * h * (info.pitch / 4)] = 0x00FF0000u;
            ryn_UnlockTexture(RYN_BACK_BUFFER);
        }
        ryn_SetRenderDest(static_cast<int32_t>(texture));
        ryn_SetConstantColor(c.how == How::Fill ? 0x80FF0000u : 0xFFFFFFFFu);
        for (int32_t k = 0; k < c.changes; ++k) {
            const int32_t x = 4 + k % 8, y = 1 + k % 2;
            switch (c.how) {
            case How::Fill:
                ryn_FillSolidRect(x, y, 2, 1);
                break;
            case How::Sprite:
                ryn_SetRenderSource(static_cast<int32_t>(sprite));
                ryn_DrawBitmapRect(0, 0, x, y, 2, 1);
                break;
            case How::Stretched:
                ryn_SetRenderSource(static_cast<int32_t>(sprite));
                ryn_StretchBitmapRect(0, 0, 2, 1, x, y, 4, 2);
                break;
            case How::StretchedFiltered:
                ryn_SetRenderSource(static_cast<int32_t>(filtered));
                ryn_StretchBitmapRect(0, 0, 2, 1, x, y, 4, 2);
                break;
            case How::Masked:
                ryn_SetRenderSource(static_cast<int32_t>(sprite));
                ryn_DrawBitmapRectWithAlphaMask(0, 0, x, y, 2, 1, mask, 0, 0);
                break;
            case How::Line:
                ryn_SetConstantColor(0x80FF0000u);
                ryn_DrawLine(float(x), float(y), float(x + 1), float(y));
                break;
            case How::FromTheBackBuffer:
                ryn_SetRenderSource(RYN_BACK_BUFFER);
                ryn_DrawBitmapRect(0, 2 * h, x, y, 2, 1);
                break;
            }
        }
        ryn_SetConstantColor(0xFFFFFFFF);
        drawAt(0);
        (void)Pixel(static_cast<int32_t>(texture), 0, 0); // locked: looked at whole next time
        drawAt(h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(Back(x, y), Back(x, y + h)) << x << "," << y;
        EXPECT_NE(Back(4, 1), c.start & 0xFFFFFFu) << "the change shows";
        ryn_FreeMemoryTexture(texture);
    }
    ryn_FreeMemoryTexture(mask);
    ryn_FreeMemoryTexture(filtered);
    ryn_FreeMemoryTexture(sprite);
}

TEST_F(RynTest, DrawingIntoATextureStaysInsideIt) {
    const uint32_t target = ryn_CreateMemoryTexture(8, 8, 3);
    ASSERT_NE(target, 0u);
    const int32_t previous = ryn_SetRenderDest(static_cast<int32_t>(target));
    EXPECT_EQ(previous, RYN_BACK_BUFFER);
    ryn_SetConstantColor(0xFF010203);
    ryn_FillSolidRect(-5, -5, 100, 100);
    ryn_SetRenderDest(previous);
    EXPECT_EQ(Pixel(static_cast<int32_t>(target), 7, 7), 0xFF010203u);
    RynTextureInfo info{};
    ASSERT_EQ(ryn_GetTextureInfo(target, &info), 1);
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(ryn_FreeMemoryTexture(target), 1);
    EXPECT_EQ(ryn_FreeMemoryTexture(target), 0);
}

TEST_F(RynTest, TextDrawsInsideItsBoxInTheConstantColour) {
    Clear(0xFF000000);
    ryn_SetFont(0); // the built-in glyphs
    const int32_t width = ryn_StrLen("Hello");
    EXPECT_GT(width, 10);
    EXPECT_EQ(ryn_StrLen(""), 0);
    ryn_SetConstantColor(0xFFFFFF00);
    ryn_SetTextMode(RYN_TEXT_LEFT);
    EXPECT_NE(ryn_DrawText(5, 5, "Hello"), 0);
    int inside = 0, outside = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = Back(x, y);
            if (p == 0) continue;
            const bool inBox = x >= 5 && x < 5 + width && y >= 5 && y < 5 + 12;
            (inBox ? inside : outside) += 1;
            if (inBox) {
                EXPECT_EQ(p, 0xFFFF00u);
            }
        }
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);

    // Right-aligned text ends at x; the clip rectangle cuts it.
    Clear(0xFF000000);
    ryn_SetTextMode(RYN_TEXT_RIGHT);
    const RynRect clip{0, 0, 40, kHeight};
    ryn_DrawText_Rect(50, 20, &clip, "Hello");
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 40; x < kWidth; ++x)
            EXPECT_EQ(Back(x, y), 0u) << x << "," << y;
    bool drawn = false;
    for (int32_t y = 20; y < 32; ++y)
        for (int32_t x = 50 - width; x < 40; ++x)
            drawn |= Back(x, y) != 0;
    EXPECT_TRUE(drawn);
}

TEST_F(RynTest, FontsFromGlyphImagesMeasureTheirGlyphs) {
    // Cells of 6 x 8 in glyph order; 'A' (cell 33) is 3 pixels wide, 'B' (cell 34) 5.
    const int32_t cells = 118, cw = 6, ch = 8;
    std::vector<uint32_t> image(size_t(cells * cw * ch), 0);
    auto mark = [&](int cell, int x0, int x1) {
        for (int y = 0; y < ch; ++y)
            for (int x = x0; x <= x1; ++x)
                image[size_t(y * cells * cw + cell * cw + x)] = 0xFFFFFFFF;
    };
    mark('A' - 0x20, 1, 3);
    mark('B' - 0x20, 0, 4);
    WritePng("font.png", cells * cw, ch, image);
    const uint32_t texture = ryn_LoadMemoryTexture("font.png", 3);
    ASSERT_NE(texture, 0u);
    const uint32_t font = ryn_MemoryFont_CreateProportional(GlyphOrder(), texture, cw, ch, 1, 4);
    ASSERT_NE(font, 0u);
    ryn_SetFont(font);
    EXPECT_EQ(ryn_StrLen("A"), 4);
    EXPECT_EQ(ryn_StrLen("AB"), 10);
    EXPECT_EQ(ryn_StrLen("A B"), 15);
    RynCharInfo info{};
    ASSERT_EQ(ryn_GetCharInfo('A', &info), 1);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, ch);

    Clear(0xFF000000);
    ryn_SetConstantColor(0xFF00FFFF);
    ryn_SetTextMode(RYN_TEXT_CENTRE);
    ryn_DrawText(20, 10, "B");
    // Width 6 centred at 20: the glyph's 5 columns start at 17.
    EXPECT_EQ(Back(16, 10), 0u);
    EXPECT_EQ(Back(17, 10), 0x00FFFFu);
    EXPECT_EQ(Back(21, 17), 0x00FFFFu);
    EXPECT_EQ(Back(22, 10), 0u);

    const uint32_t fixed = ryn_MemoryFont_CreateFixed(GlyphOrder(), texture, cw, ch, cw);
    ryn_SetFont(fixed);
    EXPECT_EQ(ryn_StrLen("AB"), 12);
    EXPECT_EQ(ryn_FreeFont(font), 1);
    EXPECT_EQ(ryn_FreeFont(fixed), 1);
}

TEST_F(RynTest, AFontOverABlankImageStillShowsText) {
    const uint32_t blank = ryn_CreateMemoryTexture(118 * 10, 14, 3);
    const uint32_t font = ryn_MemoryFont_CreateProportional(GlyphOrder(), blank, 10, 14, 1, 4);
    ASSERT_NE(font, 0u);
    ryn_SetFont(font);
    EXPECT_GT(ryn_StrLen("L\xFC"
                         "beck"),
              10);
    Clear(0xFF000000);
    ryn_SetConstantColor(0xFFFFFFFF);
    ryn_SetTextMode(RYN_TEXT_LEFT);
    ryn_DrawText(2, 2, "Hanse");
    int lit = 0;
    for (int32_t y = 2; y < 16; ++y)
        for (int32_t x = 2; x < 40; ++x)
            lit += Back(x, y) != 0;
    EXPECT_GT(lit, 10);
}

TEST_F(RynTest, GrabScreenWritesTheFrontBufferAsPng) {
    Clear(0xFF204060);
    ryn_SetConstantColor(0xFFFF8000);
    ryn_FillSolidRect(3, 4, 2, 2);
    ryn_SetRenderSource(RYN_BACK_BUFFER);
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    ryn_Blt_RC(0);
    ASSERT_EQ(ryn_GrabScreen(2, 0), 1);
    ASSERT_EQ(ryn_GrabScreen(2, 0), 1);
    ASSERT_TRUE(std::filesystem::exists("grabs/grab0000.png"));
    ASSERT_TRUE(std::filesystem::exists("grabs/grab0001.png"));
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgba = stbi_load("grabs/grab0000.png", &w, &h, &comp, 4);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    auto at = [&](int x, int y) {
        const stbi_uc* p = rgba + (y * w + x) * 4;
        return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(at(0, 0), 0xFF204060u);
    EXPECT_EQ(at(3, 4), 0xFFFF8000u);
    EXPECT_EQ(at(4, 5), 0xFFFF8000u);
    stbi_image_free(rgba);
}

TEST_F(RynTest, ProjectionFollowsZoomAndScreen) {
    ryn_SetZoomFactor(400.0f, 300.0f, 1.0f);
    const float* p = ryn_GetProjectionData();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p[0], 400.0f);
    EXPECT_FLOAT_EQ(p[1], 300.0f);
    EXPECT_FLOAT_EQ(p[4], kWidth / 2.0f);
    EXPECT_FLOAT_EQ(p[5], kHeight / 2.0f);
}

TEST_F(RynTest, ObjectsAreLoadedPlacedAndDrawnInTheScenePass) {
    WritePng("ball.png", 2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    TempDir::Write("ball.obj", "rynobject 1\nradius 2\nposition 0 0 100\ntexture ball.png\n");
    TempDir::Write("bad.obj", "something else\n");
    EXPECT_EQ(ryn_LoadObject("bad.obj", 0), nullptr);
    RynObject* ball = ryn_LoadObject("ball.obj", 0);
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->radius, 2.0f);
    Clear(0xFF000000);
    ryn_SetZoomFactor(400.0f, 400.0f, 1.0f);
    ryn_ClearBuffer(RYN_CLEAR_DEPTH, 0, 1.0f);
    EXPECT_EQ(Back(kWidth / 2, kHeight / 2), 0u); // a depth clear leaves the picture
    ryn_Begin3D();
    EXPECT_EQ(ryn_DrawScene(0), 1);
    ryn_Finish3D();
    // 400 * 2 * 2 / 100 = 16 pixels across, centred on the screen.
    EXPECT_FLOAT_EQ(ball->camera[2], 100.0f);
    EXPECT_EQ(Back(kWidth / 2, kHeight / 2), 0xFF0000u);
    EXPECT_EQ(Back(kWidth / 2 - 8, kHeight / 2 - 8), 0xFF0000u);
    EXPECT_EQ(Back(kWidth / 2 + 8, kHeight / 2), 0u);
    // Hidden objects are not drawn.
    Clear(0xFF000000);
    ball->flags |= RYN_OBJECT_HIDDEN;
    ryn_Begin3D();
    ryn_DrawScene(0);
    ryn_Finish3D();
    EXPECT_EQ(Back(kWidth / 2, kHeight / 2), 0u);
    EXPECT_EQ(ryn_FreeObject(ball), 1);
    EXPECT_EQ(ryn_FreeObject(ball), 0);
}

TEST_F(RynTest, UnsupportedEntryPointsFailHarmlessly) {
    EXPECT_EQ(ryn_InitHardware_vid(), 0);
    EXPECT_EQ(ryn_2dPoly(nullptr, 3), 0);
    EXPECT_EQ(ryn_3dPoly_COLUV_indexed_dw(nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(ryn_LoadKvarnMesh("x.mesh", 0), 0u);
    EXPECT_EQ(ryn_AddPointLight(0, 0, 0, 1, 0), 0u);
    EXPECT_EQ(ryn_DrawHardwareText(0, 0, "x"), 0);
    EXPECT_EQ(ryn_CreateTextureStart(4, 4, 0), 0u);
}

TEST_F(RynTest, ScreenWithAWindowOnTheDummyDriverKeepsItsPixels) {
    ASSERT_TRUE(videoUp);
    SDL_Window* window = SDL_CreateWindow("ryn", 0, 0, kWidth, kHeight, 0);
    ASSERT_NE(window, nullptr);
    const RynDisplayMode mode{32, 24, 32};
    ASSERT_NE(ryn_InitScreen(window, 0, "", &mode), 0u);
    ryn_SetConstantColor(0xFF00FF00);
    ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_FillSolidRect(0, 0, 32, 24);
    EXPECT_EQ(ryn_SwapBuffer(2), 1);
    EXPECT_EQ(ryn_Flip(0), 1);
    EXPECT_EQ(Pixel(RYN_FRONT_BUFFER, 31, 23), 0xFF00FF00u);
    const RynDisplayMode larger{40, 30, 32};
    EXPECT_EQ(ryn_SwitchScreenMode(&larger), 1);
    RynTextureInfo info{};
    ASSERT_EQ(ryn_GetTextureInfo(static_cast<uint32_t>(RYN_BACK_BUFFER), &info), 1);
    EXPECT_EQ(info.width, 40);
    ryn_CleanUp();
    SDL_DestroyWindow(window);
}
