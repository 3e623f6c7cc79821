/*
 * Checks how game paths become native ones, with components matched on disk regardless of case,
 * and how archive names are normalised and compared as plain text.
 */
#include <gtest/gtest.h>

#include "Path.h"
#include "support/TempDir.h"

TEST(PathTest, MatchesExistingComponentsWhateverTheirCase) {
    TempDir dir;
    TempDir::Write("save/mehr/Game.kvd", "x");
    // Separators are unified, and a leading "./" and a trailing separator are dropped.
    EXPECT_EQ(plat::NativePath("Save\\Mehr\\game.KVD"), "save/mehr/Game.kvd");
    EXPECT_EQ(plat::NativePath("./save/MEHR"), "save/mehr");
    EXPECT_EQ(plat::NativePath(".\\SAVE\\mehr\\"), "save/mehr");
}

TEST(PathTest, KeepsMissingComponentsAsWritten) {
    TempDir dir;
    TempDir::Write("save/x", "");
    // The existing folder is found, the new name below it is kept for creating it.
    EXPECT_EQ(plat::NativePath("SAVE\\AutoRoute\\r.rou"), "save/AutoRoute/r.rou");
    EXPECT_EQ(plat::NativePath("grabs"), "grabs");
    EXPECT_EQ(plat::NativePath(""), ".");
}

TEST(PathTest, AbsolutePathsStayAbsolute) {
    TempDir dir;
    TempDir::Write("Data/a.ini", "");
    EXPECT_EQ(plat::NativePath(dir.Path() + "/data/A.INI"), dir.Path() + "/Data/a.ini");
}

TEST(PathTest, ArchiveNamesUseBackslashesAndCompareLoosely) {
    EXPECT_EQ(plat::ArchiveName("./scripts/fonts.ini"), "scripts\\fonts.ini");
    EXPECT_EQ(plat::ArchiveName(".\\musik\\a.wav"), "musik\\a.wav");
    EXPECT_TRUE(plat::SameArchiveName("musik\\MenueSounds\\okbottun_menu.WAV", "./Musik/menuesounds/OKBOTTUN_menu.wav"));
    // A shared prefix is not enough, and a separator matches only another separator.
    EXPECT_FALSE(plat::SameArchiveName("scripts\\a.ini", "scripts\\ab.ini"));
    EXPECT_FALSE(plat::SameArchiveName("scripts\\a.ini", "scriptsXa.ini"));
}

TEST(PathTest, GameTextNamesBecomeUtf8FileNames) {
    TempDir dir;
    // "Lübeck" as the game writes it (code page 1252) and as the file system holds it.
    EXPECT_EQ(plat::NativePath("save\\L\xFC" "beck.kvd"), "save/L\xC3\xBC" "beck.kvd");
    EXPECT_EQ(plat::NativePath("\x80.txt"), "\xE2\x82\xAC.txt");
    // Valid UTF-8 passes unchanged; converting it again would turn these two bytes into four.
    EXPECT_EQ(plat::NativePath("already/L\xC3\xBC" "beck"), "already/L\xC3\xBC" "beck");
}
