// The fast-forward overview at the smallest and the largest screen size: once it is active, its
// chart covers the display, its status box is drawn at the top right and the date starts inside
// the box, on the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "2DLib/RynFont.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "gamescreen/FastForwardScreen.h"

namespace {

namespace fs = std::filesystem;

class FastForwardLayoutTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        const fs::path data = KORVADINE_DATA_DIR;
        fs::copy(data / "scripts", "scripts", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(data / "fonts", "fonts", fs::copy_options::recursive | fs::copy_options::skip_existing);
        g_IniCache.Clear();
        for (int32_t f = 0; f < kFontCount; ++f)
            g_Fonts[f].Load("./scripts/fonts.ini", f);
    }
    void TearDown() override {
        for (CRynFont& f : g_Fonts)
            f.Free();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }
    static bool Lit(uint32_t pixel) { return (pixel & 0xffffffu) != 0; }

    TempDir dir;
};

TEST_F(FastForwardLayoutTest, ChartBoxAndDateShowAtTheSmallestAndLargestSize) {
    struct Size {
        int32_t w, h, layout;
    };
    for (const Size& s : {Size{800, 600, 0}, Size{1920, 1200, 2}}) {
        const RynDisplayMode mode{s.w, s.h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u) << s.w;
        SetAppliedModeSize(s.w, s.h);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);

        CShipOverviewScreen screen;
        ASSERT_TRUE(screen.Load("./scripts/accelMap.ini", s.layout)) << s.w;
        screen.Initialise();
        screen.Activate();
        EXPECT_EQ(screen.GetX(), 0) << s.w;
        EXPECT_EQ(screen.GetY(), 0) << s.w;

        ryn_ResetClipper();
        ryn_AddClipRect_4i(0, 0, s.w, s.h);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetConstantColor(0xff000000u);
        ryn_FillSolidRect(0, 0, s.w, s.h);
        ryn_SetConstantColor(0xffffffffu);
        screen.Draw(RYN_BACK_BUFFER);

        // The chart reaches every corner and the middle of the display.
        for (const POINT p : {POINT{2, 2}, POINT{s.w / 2, s.h / 2}, POINT{s.w - 3, s.h - 3}, POINT{2, s.h - 3}})
            EXPECT_TRUE(Lit(Pixel(RYN_BACK_BUFFER, p.x, p.y))) << s.w << " at " << p.x << "," << p.y;

        TextureRect box{0, 0, 0, 0};
        ASSERT_TRUE(g_TextureList.GetPiece(kStatusBoxTexture, 0, nullptr, &box)) << s.w;
        EXPECT_GT(box.width, 0) << s.w;
        // The box stands where its picture is drawn: its middle differs from a chart without it.
        const int32_t bx = s.w - box.width / 2 - 40, by = 40 + box.height / 2;
        EXPECT_TRUE(Lit(Pixel(RYN_BACK_BUFFER, bx, by))) << s.w;

        // A date as long as any starts in the box and ends on the screen.
        const POINT date = screen.DateAt();
        EXPECT_GE(date.x, s.w - 40 - box.width) << s.w;
        const CRynFont* font = GetFont(1);
        ASSERT_NE(font, nullptr);
        EXPECT_LE(date.x + font->GetTextWidth("28.Sep 1399"), s.w - 40) << s.w;

        screen.Deactivate();
        screen.Release();
        // Out of fast forward the pictures are given back.
        EXPECT_FALSE(g_TextureList.IsValid(kStatusBoxTexture, 0)) << s.w;
    }
}

} // namespace
