// What a frame leaves on the display: a screen that replaces another leaves nothing of it, the
// cursor no trail, and a shorter text nothing of the longer one before it, also where no
// picture lies under them.
#include <gtest/gtest.h>

#include <string>

#include "WidgetTestSupport.h"

namespace {

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kWhite = 0xffffffff;

// A text drawn straight onto the display, with nothing under it.
class BareText : public CDrawable {
public:
    BareText(int32_t x, int32_t y, int32_t w, int32_t h) {
        SetPosition(x, y, 0);
        SetSize(w, h, 0);
    }
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return true; }
    void Draw(int32_t dest, int32_t x, int32_t y, int32_t z) override {
        CDrawable::Draw(dest, x, y, z);
        const uint32_t previous = ryn_SetConstantColor(kWhite);
        GetFont(2)->DrawText(dest, x + GetX(), y + GetY(), text.c_str(), 1);
        ryn_SetConstantColor(previous);
    }
    std::string text;
};

class ScreenRedrawTest : public WidgetTest {
protected:
    void TearDown() override {
        g_ScreenList.Reset();
        WidgetTest::TearDown();
    }
    // Pixels in [x0, x1) x [y0, y1) that are not `colour`.
    static int32_t CountOther(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                n += (Pixel(RYN_BACK_BUFFER, x, y) | 0xff000000) != colour ? 1 : 0;
        return n;
    }
    static void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            g_ScreenList.Frame();
    }
    void NoCursor() {
        noCursor.SetVisible(false);
        g_ScreenList.SetCursor(0, &noCursor);
        g_ScreenList.SetCursor(1, &noCursor);
    }
    TestDrawable noCursor{0, 0, 1, 1};
};

TEST_F(ScreenRedrawTest, ScreenSwitchLeavesNothingOfThePreviousScreen) {
    NoCursor();
    // The first screen paints a square the second one leaves empty.
    TestScreen first, second;
    first.SetSize(800, 600, 0);
    second.SetSize(800, 600, 0);
    TestDrawable square(100, 100, 200, 150, kRed);
    TestDrawable corner(600, 400, 100, 100, kGreen);
    first.AddChild(&square);
    second.AddChild(&corner);
    g_ScreenList.PushScreen(&first);
    Frames(3);
    ASSERT_EQ(CountOther(100, 100, 300, 250, kRed), 0);
    // Replaced, as the session loop replaces the menus with the hub.
    g_ScreenList.RemoveScreen(&first);
    g_ScreenList.PushScreen(&second);
    Frames(1);
    EXPECT_EQ(CountOther(100, 100, 300, 250, kBlack), 0);
    EXPECT_EQ(CountOther(600, 400, 700, 500, kGreen), 0);
    Frames(2);
    EXPECT_EQ(CountOther(100, 100, 300, 250, kBlack), 0);
    g_ScreenList.RemoveScreen(&second);
}

TEST_F(ScreenRedrawTest, CursorLeavesNoTrail) {
    TestScreen screen;
    screen.SetSize(800, 600, 0);
    TestDrawable cursor(0, 0, 12, 12, kWhite);
    g_ScreenList.SetCursor(0, &cursor);
    g_ScreenList.SelectCursor(0);
    g_ScreenList.PushScreen(&screen);
    const POINT path[] = {{50, 50}, {52, 51}, {300, 200}, {305, 204}, {700, 500}};
    for (const POINT& at : path) {
        g_MousePos = at;
        Frames(1);
        EXPECT_EQ(CountOther(at.x, at.y, at.x + 12, at.y + 12, kWhite), 0) << at.x;
    }
    // Only the cursor where it is now is white.
    EXPECT_EQ(CountOther(0, 0, 690, 490, kBlack), 0);
    g_ScreenList.RemoveScreen(&screen);
}

TEST_F(ScreenRedrawTest, ShorterTextLeavesNothingOfTheLongerOne) {
    NoCursor();
    TestScreen screen;
    screen.SetSize(800, 600, 0);
    BareText money(200, 10, 160, 20);
    money.text = "1.000.000";
    screen.AddChild(&money);
    g_ScreenList.PushScreen(&screen);
    Frames(3);
    const int32_t longWidth = GetFont(2)->GetTextWidth(money.text);
    ASSERT_GT(CountOther(200, 10, 200 + longWidth, 30, kBlack), 0);
    money.text = "7";
    money.Invalidate();
    Frames(1);
    const int32_t shortWidth = GetFont(2)->GetTextWidth(money.text);
    EXPECT_GT(CountOther(200, 10, 200 + shortWidth, 30, kBlack), 0);
    EXPECT_EQ(CountOther(200 + shortWidth + 1, 10, 360, 30, kBlack), 0);
    // Drawn again and again over itself, the text stays as it is.
    std::vector<uint32_t> once;
    for (int32_t x = 200; x < 200 + shortWidth; ++x)
        once.push_back(Pixel(RYN_BACK_BUFFER, x, 18));
    for (int32_t i = 0; i < 5; ++i) {
        money.Invalidate();
        Frames(1);
    }
    for (int32_t x = 200; x < 200 + shortWidth; ++x)
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, x, 18), once[size_t(x - 200)]) << x;
    g_ScreenList.RemoveScreen(&screen);
}

} // namespace
