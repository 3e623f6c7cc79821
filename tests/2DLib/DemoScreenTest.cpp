// A whole small screen drawn by the real renderer and compared pixel by pixel with a checked-in
// picture, so that a change anywhere in the drawing path (fonts, widgets, blits, the frame)
// shows up. After an intended change, run the test once with KORVADINE_UPDATE_REFERENCES=1 to
// rewrite tests/fixtures/demo_screen.png, and look at the new picture before committing it.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenTextBox.h"
#include "WidgetTestSupport.h"

namespace {

const char* const kReference = KORVADINE_FIXTURES "/demo_screen.png";

struct Picture {
    int width = 0;
    int height = 0;
    stbi_uc* rgba = nullptr;
    explicit Picture(const std::string& path) {
        int comp = 0;
        rgba = stbi_load(path.c_str(), &width, &height, &comp, 4);
    }
    ~Picture() {
        if (rgba) stbi_image_free(rgba);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    uint32_t At(int x, int y) const {
        const stbi_uc* p = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

class DemoScreenTest : public WidgetTest {};

TEST_F(DemoScreenTest, OneFrameMatchesTheReferencePicture) {
    // Every drawable is drawn in full, and the clock stands still: nothing in the frame
    // depends on the time the test runs at.
    g_DisplaySettings.forceRedraw = 1;
    g_FrameClock.SetManualTime(100000);
    g_FrameClock.Reset();
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    WriteFile("scripts/demo.ini", "[SCREEN0]\nSize=320 200\nTTDelay=100000\n"
                                  "[TextBox1]\nDecoration=0 0 0 0\nSize=280 18\nBackground=0\n"
                                  "TextColor=0xFFF4ECD8\nFont=2\nHAlign=left\nVAlign=top\n"
                                  "Text=\"Harbour of Riga: 12.5 t, 3 ships; ok!\"\n");

    CScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/demo.ini", 0));
    CQuorlenTextBox label;
    ASSERT_TRUE(label.Load("./scripts/demo.ini", 1));
    CQuorlenTextBox field;
    ASSERT_TRUE(field.Load("./scripts/default.ini", 0));
    ASSERT_TRUE(field.SetText("L\xFC"
                              "beck, 1.250 Taler"));
    CQuorlenButton button;
    ASSERT_TRUE(button.Load("./scripts/default.ini", 0));
    button.SetText("Accept.");
    screen.AddChild(&label, 20, 16, 0);
    screen.AddChild(&field, 20, 60, 0);
    screen.AddChild(&button, 96, 130, 0);
    // The mouse stays away from the screen: no hover state, no tooltip; and no cursor is
    // drawn, whatever an earlier test loaded (the screen list keeps its cursors).
    g_MousePos = POINT{0, 0};
    TestDrawable noCursor(0, 0, 1, 1);
    noCursor.SetVisible(false);
    g_ScreenList.SetCursor(0, &noCursor);
    g_ScreenList.SetCursor(1, &noCursor);

    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xFF203040, 1.0f);
    g_ScreenList.PushScreen(&screen);
    g_ScreenList.Frame();
    g_ScreenList.RemoveScreen(&screen);
    ASSERT_EQ(ryn_GrabScreen(2, 0), 1);
    const std::string grab = "grabs/grab0000.png";
    ASSERT_TRUE(std::filesystem::exists(grab));

    const char* update = std::getenv("KORVADINE_UPDATE_REFERENCES");
    if (update && std::strcmp(update, "1") == 0) {
        std::filesystem::copy_file(grab, kReference, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference written: " << kReference;
    }

    const Picture actual(grab);
    const Picture expected(kReference);
    ASSERT_NE(actual.rgba, nullptr);
    ASSERT_NE(expected.rgba, nullptr)
        << "no reference " << kReference << "; run with KORVADINE_UPDATE_REFERENCES=1";
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int64_t differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.At(x, y) != expected.At(x, y)) {
                if (!differing++) firstX = x, firstY = y;
            }
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "): " << std::hex
                            << actual.At(std::max(firstX, 0), std::max(firstY, 0)) << " instead of "
                            << expected.At(std::max(firstX, 0), std::max(firstY, 0));

    // The picture holds the screen: the button's face and text in both boxes, the clear
    // colour around it (a blank or empty reference would not do).
    const int32_t sx = screen.GetX(), sy = screen.GetY();
    EXPECT_EQ(actual.At(5, 5), 0xFF203040u);
    EXPECT_NE(actual.At(sx + 96 + 64, sy + 130 + 2), 0xFF203040u);
    int labelInk = 0, fieldInk = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 200; ++x) {
            labelInk += actual.At(sx + 20 + x, sy + 16 + y) != 0xFF203040u;
            fieldInk += actual.At(sx + 20 + x, sy + 60 + y) != actual.At(sx + 20 + 199, sy + 60 + 10);
        }
    EXPECT_GT(labelInk, 50);
    EXPECT_GT(fieldInk, 50);
}

} // namespace
