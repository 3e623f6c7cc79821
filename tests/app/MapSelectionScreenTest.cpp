/*
 * Drives the map selection list inside the new-game screen with real packed files in the maps
 * folder. The tests write map files, call Prepare to fill the list, send mouse events straight to
 * the screen and then poll GetModalResult, which reports -1 while open, -2 for Back and -3 for a
 * chosen map. That poll also brings the Load button's enabled state up to date, so it has to come
 * between a selection and a check of the button. A chosen map shows up as the name held by the
 * new-game screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrontEndTestSupport.h"
#include "app/MapSelectionScreen.h"
#include "commands/Compressor.h"
#include "commands/SaveGame.h"

namespace {

class MapSelectionScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // An ASSERT in the base SetUp leaves just that function, so without this check newGame
        // would be used after a failed setup.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(newGame->Load("./scripts/options.ini", 0));
        screen = &newGame->GetMapSelectScreen();
        // The lists expected below hold just the files a test writes itself; this one would add a
        // row.
        std::filesystem::remove("maps/Standard24.gmf");
    }
    // A packed map file whose head holds the town count and, when given, a commentary block.
    static void WriteMap(const std::string& name, uint32_t towns, const char* commentary,
                         uint16_t claimed = 0) {
        // Head layout: four bytes of town count, the marker FE AF, a 16-bit length with the low
        // byte first, then the text and its terminator. "Islands of the north" has 20 characters,
        // so its length is stored as 21, bytes 15 00.
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &towns, 4);
        if (commentary) {
            const uint16_t length = claimed ? claimed : static_cast<uint16_t>(std::strlen(commentary) + 1);
            bytes.push_back(0xFE);
            bytes.push_back(0xAF);
            bytes.push_back(static_cast<uint8_t>(length));
            bytes.push_back(static_cast<uint8_t>(length >> 8));
            for (const char* p = commentary; *p; ++p)
                bytes.push_back(static_cast<uint8_t>(*p));
            bytes.push_back(0);
        }
        ASSERT_TRUE(WritePackedFile("maps/" + name + ".gmf", bytes));
    }
    // Display position of the middle of a list row.
    int32_t RowY(int32_t row) const { return screen->GetListTop() + row * screen->GetRowHeight() + 1; }
    void PressRow(int32_t row) { screen->HandleMouse(screen->GetListLeft() + 5, RowY(row), kMouseLeftUp); }

    CMapSelectScreen* screen = nullptr;
};

} // namespace

TEST_F(MapSelectionScreenTest, FilesAreListedAfterTheStandardMapInNameOrder) {
    for (const char* name : {"b", "A", "c"})
        WriteMap(name, 3, nullptr);
    screen->Prepare();
    // The count covers files alone, while names and paths also carry the standard map at row 0,
    // hence 3 against 4.
    EXPECT_EQ(screen->GetCount(), 3);
    EXPECT_EQ(screen->GetNames(), (std::vector<std::string>{"Standard Map", "A", "b", "c"}));
    ASSERT_EQ(screen->GetPaths().size(), 4u);
    EXPECT_TRUE(screen->GetPaths()[0].empty());
    EXPECT_NE(screen->GetPaths()[2].find("b.gmf"), std::string::npos);
}

TEST_F(MapSelectionScreenTest, AnEmptyOrMissingFolderListsOnlyTheStandardMap) {
    std::filesystem::remove_all("maps");
    screen->Prepare();
    EXPECT_EQ(screen->GetCount(), 0);
    EXPECT_EQ(screen->GetNames(), std::vector<std::string>{"Standard Map"});
}

TEST_F(MapSelectionScreenTest, MapInformationFromTheFileHead) {
    WriteMap("WithText", 17, "Islands of the north");
    WriteMap("NoBlock", 9, nullptr);
    // The block claims 4000 bytes but holds 6; the text must end at its terminator, not at the
    // claimed length.
    WriteMap("Overlong", 5, "Short", 4000);
    TempDir::Write("maps/Broken.gmf", "\x05\x00\x00");
    const struct {
        const char* file;
        int32_t towns;
        const char* commentary;
    } cases[] = {
        {"maps/WithText.gmf", 17, "Islands of the north"},
        {"maps/NoBlock.gmf", 9, ""},
        {"maps/Overlong.gmf", 5, "Short"},
        {"maps/Broken.gmf", 0, ""},
        {"maps/Absent.gmf", 0, ""},
    };
    for (const auto& c : cases) {
        const MapFileInfo info = ReadMapFileInfo(c.file);
        EXPECT_EQ(info.towns, c.towns) << c.file;
        EXPECT_EQ(info.commentary, c.commentary) << c.file;
    }
}

TEST_F(MapSelectionScreenTest, ASecondPressWithinHalfASecondChoosesTheSelectedRow) {
    WriteMap("A", 3, "x");
    WriteMap("B", 4, "y");
    screen->Prepare();
    EXPECT_EQ(screen->GetModalResult(), -1);
    EXPECT_FALSE(screen->GetLoadButton().IsEnabled());

    // A quick double press on a row not yet selected only selects it.
    g_FrameClock.frameTime = 200000;
    PressRow(1);
    g_FrameClock.frameTime = 200100;
    EXPECT_EQ(screen->GetSelectedRow(), 1);
    EXPECT_EQ(screen->GetChosenRow(), -1);
    EXPECT_EQ(screen->GetModalResult(), -1);
    EXPECT_TRUE(screen->GetLoadButton().IsEnabled());
    EXPECT_EQ(screen->GetTowns(), 3);

    // Too slow: still only selected.
    g_FrameClock.frameTime = 201000;
    // This press restarts the interval: the next one at 201400 comes 400 ms after it, though 1400
    // ms after the first.
    PressRow(1);
    EXPECT_EQ(screen->GetChosenRow(), -1);
    // Within 500 ms of the last press: chosen.
    g_FrameClock.frameTime = 201400;
    PressRow(1);
    EXPECT_EQ(screen->GetChosenRow(), 1);
    EXPECT_EQ(screen->GetModalResult(), -3);
    EXPECT_EQ(newGame->GetMapName(), "A");
    EXPECT_EQ(newGame->GetProduction(), 1);
    // Once the choice is reported the list is empty, so it needs another Prepare before further
    // use.
    EXPECT_EQ(screen->GetCount(), 0);
}

TEST_F(MapSelectionScreenTest, APressOutsideTheListClearsTheSelection) {
    WriteMap("A", 3, nullptr);
    screen->Prepare();
    PressRow(1);
    screen->GetModalResult();
    ASSERT_TRUE(screen->GetLoadButton().IsEnabled());
    // On the Load button the selection stays; anywhere else outside the list it goes.
    CImageButton& load = screen->GetLoadButton();
    // If this release cleared the selection, Load would have no row left to act on.
    screen->HandleMouse(load.GetX() + 2, load.GetY() + 2, kMouseLeftUp);
    EXPECT_EQ(screen->GetSelectedRow(), 1);
    screen->HandleMouse(5, 5, kMouseLeftUp);
    EXPECT_EQ(screen->GetSelectedRow(), -1);
    screen->GetModalResult();
    EXPECT_FALSE(screen->GetLoadButton().IsEnabled());
    // Below the last row in use is outside too.
    screen->HandleMouse(screen->GetListLeft() + 5, RowY(5), kMouseMove);
    // One file gives rows 0 and 1, so row 5 lies below the list's end.
    EXPECT_EQ(screen->GetHoverRow(), -1);
    screen->HandleMouse(screen->GetListLeft() + 5, RowY(1), kMouseMove);
    EXPECT_EQ(screen->GetHoverRow(), 1);
}

TEST_F(MapSelectionScreenTest, ChoosingTheStandardMapSetsAnEmptyNameAndBackChangesNothing) {
    WriteMap("A", 3, nullptr);
    // A name set beforehand tells "left alone" after Back from "set to empty" after the standard
    // map.
    newGame->SetMapName("Old");
    screen->Prepare();
    PressRow(1);
    Click(screen->GetBackButton());
    EXPECT_EQ(screen->GetModalResult(), -2);
    EXPECT_EQ(newGame->GetMapName(), "Old");

    screen->Prepare();
    PressRow(0);
    // Polled so that the selection enables Load before it is clicked.
    screen->GetModalResult();
    Click(screen->GetLoadButton());
    EXPECT_EQ(screen->GetModalResult(), -3);
    EXPECT_EQ(newGame->GetMapName(), "");
}
