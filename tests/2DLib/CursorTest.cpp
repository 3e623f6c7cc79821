/*
 * Loads the start-up cursors into the global screen list and checks that cursor 0 becomes the
 * current one.
 */
#include <gtest/gtest.h>

#include "2DLib/ScreenList.h"
#include "TextureTestEnv.h"

class CursorTest : public TextureTestEnv {};

TEST_F(CursorTest, StartUpCursorsComeFromTheDefaultSettings) {
    ASSERT_TRUE(g_ScreenList.LoadCursors("./scripts/default.ini", 15000));
    EXPECT_NE(g_ScreenList.GetCursor(0), nullptr);
    EXPECT_NE(g_ScreenList.GetCursor(1), nullptr);
    EXPECT_EQ(g_ScreenList.GetCurrentCursor(), g_ScreenList.GetCursor(0));
}

TEST_F(CursorTest, AMissingCursorDefinitionFailsStartUp) {
    // The list exists but holds no textures, so no cursor can be made from it.
    TempDir::Write("scripts/none.ini", "[TEXLIST15000]\nCount=0\n");
    EXPECT_FALSE(g_ScreenList.LoadCursors("./scripts/none.ini", 15000));
}
