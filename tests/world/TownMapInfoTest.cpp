/*
 * Checks how a town's map record is read from its numbered section of scripts/StadtDaten.ini, and
 * how the table of all slots is filled. Most tests write a small ini file into a temporary
 * directory, load one record and compare its fields. The ini cache and the table are global, so
 * both are emptied before and after each test. The last test leaves the temporary directory for
 * the real data and must return to it.
 */
#include "world/TownMapInfo.h"

#include <gtest/gtest.h>

#include "2DLib/IniCache.h"
#include "support/TempDir.h"

namespace {

class TownMapInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_IniCache.Clear();
        ResetTownMapInfoTable();
    }
    void TearDown() override {
        g_IniCache.Clear();
        ResetTownMapInfoTable();
    }
    TempDir dir;
};

// Each coordinate has its own value, 101 to 110, so two swapped keys would show. Of the alignment
// word only the first letter is kept.
TEST_F(TownMapInfoTest, ReadsEveryKeyOfTheSection) {
    TempDir::Write(
        "scripts/StadtDaten.ini",
        "[Stadt3]\r\nStadtSymbolXPos=101\r\nStadtSymbolYPos=102\r\nNamenXPos=103\r\nNamenYPos=104\r\n"
        "EreignisSymbolXPos=105\r\nEreignisSymbolYPos=106\r\nSchiffAufLandXPos=107\r\n"
        "SchiffAufLandYPos=108\r\nAnfahrtXPos=109\r\nAnfahrtYPos=110\r\nNameDerStadtMusik=music\\x.ogg\r\n"
        "SituationDerStadtAmFluss=3\r\nLandwegNach=7\r\nAmFluss=1\r\nRegion=4\r\n"
        "AusrichtungDesMeeres=6\r\nLautstaerkeDerMusik=80\r\nNameLinksOderRechtsBuendig=Right\r\n");
    TownMapInfo info;
    ASSERT_TRUE(info.Load(3));
    EXPECT_EQ(info.symbolX, 101);
    EXPECT_EQ(info.symbolY, 102);
    EXPECT_EQ(info.nameX, 103);
    EXPECT_EQ(info.nameY, 104);
    EXPECT_EQ(info.eventSymbolX, 105);
    EXPECT_EQ(info.eventSymbolY, 106);
    EXPECT_EQ(info.landedShipX, 107);
    EXPECT_EQ(info.landedShipY, 108);
    EXPECT_EQ(info.approachX, 109);
    EXPECT_EQ(info.approachY, 110);
    EXPECT_EQ(info.musicName, "music\\x.ogg");
    EXPECT_EQ(info.riverSituation, 3);
    EXPECT_EQ(info.overlandTo, 7);
    EXPECT_EQ(info.onRiver, 1);
    EXPECT_EQ(info.region, 4);
    EXPECT_EQ(info.seaSide, 6);
    EXPECT_EQ(info.musicVolume, 80);
    EXPECT_EQ(info.nameAlign, 'R');
}

// Numbers too large for their field lose the high bits: 300 becomes 44 in eight bits and 70000
// becomes 4464 in sixteen. An empty string key still counts as present, so the load succeeds.
TEST_F(TownMapInfoTest, DefaultsAndOddValues) {
    TempDir::Write("scripts/StadtDaten.ini", "[Stadt0]\r\nAmFluss=2\r\nRegion=300\r\nAnfahrtXPos=abc\r\n"
                                             "SituationDerStadtAmFluss=70000\r\nNameDerStadtMusik=\r\n"
                                             "NameLinksOderRechtsBuendig=L\r\n");
    TownMapInfo info;
    EXPECT_TRUE(info.Load(0));          // both string keys present, one of them empty
    EXPECT_EQ(info.onRiver, 0);         // only 1 means on a river
    EXPECT_EQ(info.overlandTo, 255);    // no overland partner
    EXPECT_EQ(info.musicVolume, 45);    // default volume
    EXPECT_EQ(info.region, 300 & 0xFF); // cut to the field
    EXPECT_EQ(info.riverSituation, 70000 & 0xFFFF);
    EXPECT_EQ(info.approachX, 0); // not a number: the default
    EXPECT_EQ(info.musicName, "");
}

// A false result does not mean an untouched record: the numeric keys are still read, so the
// approach becomes 55 while both text fields keep their old values.
TEST_F(TownMapInfoTest, MissingStringKeysFailAndLeaveTheFields) {
    TempDir::Write("scripts/StadtDaten.ini", "[Stadt1]\r\nAnfahrtXPos=55\r\n");
    TownMapInfo info;
    info.nameAlign = 'X';
    info.musicName = "old";
    EXPECT_FALSE(info.Load(1));
    EXPECT_EQ(info.nameAlign, 'X');
    EXPECT_EQ(info.musicName, "old");
    EXPECT_EQ(info.approachX, 55);
}

// Numeric fields are overwritten even without a file: 9 goes back to 0 and the overland partner 3
// to 255, the value for none.
TEST_F(TownMapInfoTest, MissingFileGivesDefaults) {
    TownMapInfo info;
    info.symbolX = 9;
    info.overlandTo = 3;
    EXPECT_FALSE(info.Load(39));
    EXPECT_EQ(info.symbolX, 0);
    EXPECT_EQ(info.overlandTo, 255);
    EXPECT_EQ(info.musicVolume, 45);
    EXPECT_FALSE(LoadTownMapInfoTable());
}

TEST_F(TownMapInfoTest, TableLoadsEverySlotOfTheRealData) {
    std::filesystem::current_path(KORVADINE_DATA_DIR);
    // The cache is emptied after the change of directory, so nothing read under the previous one
    // can answer for the real file.
    g_IniCache.Clear();
    EXPECT_TRUE(LoadTownMapInfoTable());
    for (uint32_t slot = 0; slot < TOWN_SLOTS; ++slot) {
        const TownMapInfo& info = townMapInfoTable[slot];
        EXPECT_GT(info.approachX, 68) << slot;
        EXPECT_GT(info.approachY, 68) << slot;
        EXPECT_LT(info.approachX, 2400) << slot;
        EXPECT_LT(info.approachY, 1800) << slot;
        EXPECT_LT(info.region, 6) << slot;
        EXPECT_LT(info.seaSide, 8) << slot;
        EXPECT_FALSE(info.musicName.empty()) << slot;
    }
    // The current directory belongs to the whole process. The checks above do not end the test
    // when they fail, so this line is still reached.
    std::filesystem::current_path(dir.Path());
}

} // namespace
