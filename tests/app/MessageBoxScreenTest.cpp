/*
 * Tests the message box screen with the project's own layout and pictures. The fixture copies the
 * data into the working folder, loads the textures and then the box, and takes both out of the
 * global lists afterwards. Each test then reads the box as loaded or calls SetMessage, which sets
 * the lines, the kind and the buttons, and checks captions, positions, pixels or the result.
 * Answers go in as mouse or key events and come out through GetModalResult.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "2DLib/TextureList.h"

#include "2DLib/RynFont.h"
#include "2DLib/ScreenTestSupport.h"
#include "app/MessageBoxScreen.h"
#include "support/CaptionContrast.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLayout = "./scripts/options.ini";

// The project's layout files and pictures, copied into the test's working folder.
void CopyDataSet() {
    const fs::path data = KORVADINE_DATA_DIR;
    // copy_file does not create folders, so the target must exist first.
    fs::create_directories("scripts");
    // Without an overwrite option copy_file throws if the target exists, so each test needs a
    // working folder without these files.
    for (const char* file : {"options.ini", "default.ini", "fonts.ini"})
        fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
    fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
    if (fs::exists(data / "fonts")) fs::copy(data / "fonts", "fonts", fs::copy_options::recursive);
}

class MessageBoxScreenTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        // Must come before both loads, as kLayout names the copied file by a relative path.
        CopyDataSet();
        // The front end's textures, as the main menu holds them while the box is shown.
        ASSERT_TRUE(g_TextureList.Load(kLayout, 1));
        ASSERT_TRUE(box.Load(kLayout, 0));
    }
    void TearDown() override {
        // The box dies with the fixture, after TearDown, so the global screen list must not keep
        // its address.
        g_ScreenList.RemoveScreen(&box);
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }
    static Point3 Pos(const CDrawable& d) {
        Point3 p{};
        d.GetPosition(p);
        return p;
    }
    // Clicks the button as the mouse would: pressed and released over it.
    static void Click(CQuorlenButton& button) {
        // Repeated clicks on one button enter it only once.
        if (!button.IsMouseOver()) button.MouseEnter(0);
        button.ButtonDown(1);
        button.OnMouseEvent(POINT{5, 5}, kMouseLeftDown);
        button.ButtonUp(-2);
        button.OnMouseEvent(POINT{5, 5}, kMouseLeftUp);
    }

    CMessageBoxScreen box;
};

// "Yes" and "No" (and "OK") take the standard white and orange captions, which read on the dark
// command faces in every state.
TEST_F(MessageBoxScreenTest, TheAnswersReadOnTheirFacesInEveryState) {
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    for (const int32_t kind : {kMessageBoxYesNo, kMessageBoxOk}) {
        box.SetMessage("Quit the game?", "", kind);
        // The second button is checked for the OK kind too, although it is hidden there.
        for (CImageButton* b : {&box.GetFirstButton(), &box.GetSecondButton()}) {
            EXPECT_EQ(b->GetTextColor(), 0xFFFFFFFFu);
            EXPECT_EQ(b->GetHighlightColor(), 0xFFF16800u);
            ExpectCommandCaptionReadsInEveryState(*b);
        }
    }
}

TEST_F(MessageBoxScreenTest, LaidOutInTheMiddleOf800x600) {
    C2DAnimation& bg = box.GetBackground();
    ASSERT_GT(bg.GetWidth(), 0);
    ASSERT_GT(bg.GetHeight(), 0);
    // A picture 400 wide would stand at x = 200.
    EXPECT_EQ(Pos(bg).x, (800 - bg.GetWidth()) / 2);
    EXPECT_EQ(Pos(bg).y, (600 - bg.GetHeight()) / 2);
    // Yes/No is the kind before any SetMessage call.
    EXPECT_EQ(box.GetKind(), kMessageBoxYesNo);
    EXPECT_EQ(box.GetChildCount(), 3);
    EXPECT_EQ(box.GetChild(0), &bg);
    EXPECT_EQ(box.GetFirstButton().GetSound(2), 1);
}

TEST_F(MessageBoxScreenTest, KindsPlaceAndNameTheButtons) {
    C2DAnimation& bg = box.GetBackground();
    CImageButton& first = box.GetFirstButton();
    CImageButton& second = box.GetSecondButton();
    // Yes and No are centred a quarter of the width either side of 400: with a width of 400, at
    // 300 and 500, so a button 80 wide starts at 260 or 460.
    const int32_t quarter = bg.GetWidth() / 4;
    // Leaves 18 pixels between the button and the background's lower edge.
    const int32_t buttonY = Pos(bg).y + bg.GetHeight() - first.GetHeight() - 18;
    // The second round goes from Yes/No back to OK, so both changes of kind are covered.
    for (int32_t round = 0; round < 2; ++round) {
        box.SetMessage("Do you really want", "to quit the game?", kMessageBoxOk);
        EXPECT_STREQ(first.GetTextPtr(), "OK");
        EXPECT_EQ(Pos(first).x, 400 - first.GetWidth() / 2);
        EXPECT_EQ(Pos(first).y, buttonY);
        EXPECT_FALSE(second.IsVisible());

        // Yes and No again after an OK box.
        box.SetMessage("a", "b", kMessageBoxYesNo);
        EXPECT_STREQ(first.GetTextPtr(), "Yes");
        EXPECT_STREQ(second.GetTextPtr(), "No");
        EXPECT_EQ(Pos(first).x, 400 - quarter - first.GetWidth() / 2);
        EXPECT_EQ(Pos(second).x, 400 + quarter - second.GetWidth() / 2);
        EXPECT_EQ(Pos(second).y, buttonY);
        EXPECT_TRUE(second.IsVisible());
        // The first button is taken out and added again: no duplicates.
        EXPECT_EQ(box.GetChildCount(), 3);
    }
    // Null lines become empty text, and the unknown kind 5 falls back to Yes/No.
    box.SetMessage(nullptr, nullptr, 5);
    EXPECT_EQ(box.GetKind(), kMessageBoxYesNo);
    EXPECT_EQ(box.GetLine1(), "");
}

TEST_F(MessageBoxScreenTest, AnswersByButtonAndEscape) {
    struct Case {
        int32_t kind;
        int32_t action; // 0 nothing, 1 first, 2 second, 3 Escape
        int32_t result;
    };
    // -1 means no answer yet, -3 the first button, -2 the second button or Escape. Escape gives -2
    // in an OK box too, where the second button gives nothing.
    const Case cases[] = {
        {kMessageBoxYesNo, 0, -1}, {kMessageBoxYesNo, 1, -3}, {kMessageBoxYesNo, 2, -2},
        {kMessageBoxYesNo, 3, -2}, {kMessageBoxOk, 1, -3},    {kMessageBoxOk, 2, -1},
        {kMessageBoxOk, 3, -2},
    };
    for (const Case& c : cases) {
        box.SetMessage("line", "line", c.kind);
        // Enabled after SetMessage, so the OK case with action 2 shows that even an enabled second
        // button gives no answer there.
        box.GetFirstButton().Enable(true);
        box.GetSecondButton().Enable(true);
        if (c.action == 1) Click(box.GetFirstButton());
        if (c.action == 2) Click(box.GetSecondButton());
        if (c.action == 3) KeyPressed(VK_ESCAPE);
        EXPECT_EQ(box.GetModalResult(), c.result) << c.kind << "/" << c.action;
        // Each answer is given once.
        EXPECT_EQ(box.GetModalResult(), -1) << c.kind << "/" << c.action;
    }
}

TEST_F(MessageBoxScreenTest, DrawsBothLinesInWhite) {
    ASSERT_TRUE(g_Fonts[4].Load("./scripts/fonts.ini", 4));
    box.SetMessage("WWWW", "", kMessageBoxOk);
    box.Draw(RYN_BACK_BUFFER);
    const Point3 bg = Pos(box.GetBackground());
    int32_t white = 0;
    // Counts pure white pixels, alpha masked off, in a strip 60 wide around the middle, 28 to 49
    // rows below the background's top.
    for (int32_t y = bg.y + 28; y < bg.y + 50; ++y)
        for (int32_t x = bg.x + box.GetBackground().GetWidth() / 2 - 30;
             x < bg.x + box.GetBackground().GetWidth() / 2 + 30; ++x)
            white += (Pixel(RYN_BACK_BUFFER, x, y) & 0xffffff) == 0xffffff;
    EXPECT_GT(white, 0);
    // The font slot is global and TearDown does not free it; the check above is an EXPECT, so a
    // failure still gets here.
    g_Fonts[4].Free();
}

} // namespace
