/*
 * Checks the layout arithmetic of the message box, the drawing of a bare dialog, and one full
 * round trip through Show. The layout tests call Prepare, which measures the text and places
 * lines, labels and picture, and then read the positions back without any input. The last test
 * builds its own window and renderer instead of using the fixture, and runs Show on the main
 * thread while a second thread clicks until an answer comes back.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "2DLib/QuorlenMessageBox.h"
#include "WidgetTestSupport.h"
#include "support/X11Driver.h"

namespace {

class QuorlenMessageBoxTest : public WidgetTest {
protected:
    Point3 Offset(CDrawable* child) {
        // Starts at -1 so that an offset left unwritten cannot pass for a real offset of 0.
        Point3 o{-1, -1, -1};
        box.GetChildOffset(child, o);
        return o;
    }
    CQuorlenMessageBox box;
};

} // namespace

TEST_F(QuorlenMessageBoxTest, SizesItselfToItsText) {
    const CRynFont* font = GetFont(1);
    ASSERT_NE(font, nullptr);
    const int32_t F = font->GetHeight();
    const int32_t M = std::max(font->GetTextWidth("Hi"), font->GetTextWidth("Hello there"));
    box.Prepare("Hi\nHello there", kMessageBoxOkCancel, 1, "", -1);
    EXPECT_EQ(box.GetLineCount(), 2);
    // A line is the widest text plus 10 and sits 20 in from either side, so 20 + (M + 10) + 20 = M
    // + 50. In height each line takes F + 10, with 20 above the first and 20 below the last.
    const int32_t W = M + 50;
    const int32_t H = 2 * (F + 10) + 40;
    EXPECT_EQ(box.GetWidth(), W);
    EXPECT_EQ(box.GetHeight(), H);
    EXPECT_EQ(box.GetX(), (800 - W) / 2);
    EXPECT_EQ(box.GetY(), (600 - H) / 2);
    EXPECT_EQ(Offset(&box.GetLine(0)), (Point3{20, 20, 0}));
    EXPECT_EQ(Offset(&box.GetLine(1)), (Point3{20, 20 + F + 10, 0}));
    EXPECT_EQ(box.GetLine(1).GetWidth(), M + 10);
    const int32_t w1 = font->GetTextWidth("Ok");
    const int32_t w2 = font->GetTextWidth("Abbruch");
    // The halves are divided separately as integers, and folding them into one division can shift
    // the result: W = 100 and w1 + w2 = 51 give 50 - 25 - 8 = 17, but (100 - 51) / 2 - 8 gives 16.
    const int32_t x = W / 2 - (w1 + w2) / 2 - 8;
    EXPECT_EQ(Offset(&box.GetLabel(0)), (Point3{x, H - F - 7, 0}));
    EXPECT_EQ(Offset(&box.GetLabel(1)), (Point3{x + w1 + 8, H - F - 7, 0}));
    EXPECT_EQ(box.FindChild(&box.GetLabel(2)), -1);
    EXPECT_FALSE(box.GetLabel(2).IsVisible());
}

TEST_F(QuorlenMessageBoxTest, TenLinesAtMostAndFontsAboveFiveFallBack) {
    // Eleven lines go in and ten are kept; font 9 is out of range and becomes font 0.
    box.Prepare("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11", kMessageBoxOk, 9, "", -1);
    EXPECT_EQ(box.GetLineCount(), 10);
    EXPECT_EQ(box.GetLine(0).GetFont(), 0);
    box.Prepare("", kMessageBoxOk, 1, "", -1);
    EXPECT_EQ(box.GetLineCount(), 1);
    EXPECT_EQ(box.GetWidth(), 60);
    // A trailing newline opens a second, empty line.
    box.Prepare("end\n", kMessageBoxOk, 1, "", -1);
    EXPECT_EQ(box.GetLineCount(), 2);
}

TEST_F(QuorlenMessageBoxTest, PictureWidensTheBox) {
    box.Prepare("Hi", kMessageBoxOk, 1, "./scripts/default.ini", 15100);
    Point3 pic;
    box.GetPicture().GetSize(pic);
    ASSERT_GT(pic.x, 0);
    const int32_t M = GetFont(1)->GetTextWidth("Hi");
    // The picture adds its own width plus 10, and sits 5 in from the left edge.
    EXPECT_EQ(box.GetWidth(), M + 50 + pic.x + 10);
    EXPECT_EQ(Offset(&box.GetPicture()).x, 5);
    // An unknown picture id on the same box must also drop the picture that the previous Prepare
    // attached.
    box.Prepare("Hi", kMessageBoxOk, 1, "./scripts/default.ini", 4711);
    EXPECT_EQ(box.FindChild(&box.GetPicture()), -1);
}

TEST_F(QuorlenMessageBoxTest, DialogWithoutFrameOrFillDrawsOnlyItsChildren) {
    CQuorlenDialog dialog;
    EXPECT_EQ(dialog.GetModalResult(), -1);
    EXPECT_FALSE(dialog.SetNumber(6));
    EXPECT_TRUE(dialog.SetNumber(-1));
    dialog.SetDecoration(0);
    dialog.SetBackground(0x00ffffffu);
    dialog.SetSize(100, 100, 1);
    dialog.SetPosition(Point3{10, 10, 0});
    TestDrawable child(0, 0, 10, 10, 0xff0000ffu);
    dialog.AddChild(&child, 20, 20, 0);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff00ff00u, 1.0f);
    dialog.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    // The corner still shows the clear colour, so nothing of the dialog itself was painted. The
    // child starts at 10 + 20 = 30 on both axes and covers 30 to 39, which puts 35, 35 inside it.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 10, 10), 0xff00ff00u);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 35, 35), 0xff0000ffu);
    dialog.SetDecoration(0x2121);
    dialog.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    // With a decoration set, the left edge at x = 10 and the right edge at x = 10 + 100 - 1 = 109
    // get different colours.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 10, 50), 0xffaaaaaau);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 109, 50), 0xff000000u);
}

// The message box in a real window on the X display, answered by a real click.
TEST(QuorlenMessageBoxX11, ClickedInARealWindow) {
    TempDir dir;
    X11Driver x11;
    // Skips before any global state is touched when no X display can be driven.
    if (!x11.Ok()) GTEST_SKIP() << x11.Why();
    // A plain TEST gets no fixture set-up, so the shared globals are reset by hand here and again
    // at the end.
    ResetScreenSystem();
    ResetDisplaySize();
    g_IniCache.Clear();
    g_FrameClock.ResetAll();
    g_FrameClock.Reset();
    namespace fs = std::filesystem;
    const fs::path data = KORVADINE_DATA_DIR;
    fs::create_directories("scripts");
    for (const char* folder : {"fonts", "gfx"})
        fs::create_directory_symlink(data / folder, folder);
    for (const char* file : {"default.ini", "fonts.ini"})
        fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
    // A start value that differs from the expected 2, so a result that was never assigned fails.
    int32_t result = -9;
    {
        // The inner scope destroys the window before the globals are reset below.
        CRenderWindow window;
        DisplaySettings settings;
        ASSERT_TRUE(window.CreateMainWindow(settings, 640, 480, "korvadine msgbox test"));
        ASSERT_NE(LoadGraphicsLibrary(kRendererModule), nullptr);
        ASSERT_NE(ryn_InitHardware(), 0);
        const RynDisplayMode mode{640, 480, 32};
        ASSERT_NE(ryn_InitScreen(settings.window, 0, "", &mode), 0u);
        SetAppliedModeSize(640, 480);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        g_ScreenList.Set3DMode(false);
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].Load("./scripts/fonts.ini", i));

        CQuorlenMessageBox box;
        // Show blocks, so the box is laid out beforehand with the same arguments to learn where
        // the second label will be. Changing the text, buttons or font here means changing them in
        // the Show call too, or the click misses.
        box.Prepare("Save the game?", kMessageBoxOkCancel, 1, "", -1);
        Point3 o;
        box.GetChildOffset(&box.GetLabel(1), o);
        const int32_t x = box.GetX() + o.x + box.GetLabel(1).GetWidth() / 2;
        const int32_t y = box.GetY() + o.y + box.GetLabel(1).GetHeight() / 2;
        const std::string find = "xdotool search --sync --name 'korvadine msgbox test' ";
        // Two moves, so that the window sees the pointer arrive even when it already rests on the
        // spot from a click that came before the window listened.
        const std::string click = "mousemove --window %1 " + std::to_string(x - 3) + " " + std::to_string(y) +
                                  " sleep 0.15 mousemove --window %1 " + std::to_string(x) + " " +
                                  std::to_string(y) +
                                  " sleep 0.3 mousedown 1 sleep 0.25 mouseup 1 >/dev/null 2>&1";
        // Written by the main thread and read by the clicker, hence atomic. It is captured by
        // reference, so the join must come before it goes out of scope.
        std::atomic<bool> done{false};
        std::thread clicker([find, click, &done] {
            // A click can arrive before the window is mapped or the box listens, so click
            // again until the box answers; a quit ends the box's loop rather than the run.
            for (int32_t attempt = 0; attempt < 20 && !done; ++attempt) {
                (void)std::system((find + click).c_str());
                // Waits up to 20 * 100 ms = 2 s for the answer before the next click, but stops
                // early once the box has returned.
                for (int32_t i = 0; i < 20 && !done; ++i)
                    SDL_Delay(100);
            }
            // After 20 unanswered attempts this lets Show return, so the test fails on the result
            // instead of hanging.
            if (!done) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        });
        result = box.Show("Save the game?", kMessageBoxOkCancel, 1, "", -1);
        // Must be set before the join, because the clicker leaves its loops early only when it
        // sees this flag.
        done = true;
        clicker.join();
        for (CRynFont& f : g_Fonts)
            f.Free();
        UnloadGraphicsLibrary();
    }
    EXPECT_EQ(result, 2);
    ResetScreenSystem();
    ResetDisplaySize();
    g_IniCache.Clear();
}
