/*
 * Checks how the [OPTIONS] section of Q9.CFG is read, written and first created, then how the
 * values take effect on the session and the display mode. Each test puts small files under bare
 * names in the fixture's folder, calls the real functions and compares values or file text. The
 * session and the ini cache are globals that outlive a test, so the fixture resets them around
 * each one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2DLib/DisplayModeTable.h"
#include "2DLib/IniCache.h"
#include "app/ConfigFile.h"
#include "commands/Session.h"
#include "support/TempDir.h"

namespace {

// Binary mode keeps the bytes exact for whole-file comparisons. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override { g_Session.Reset(); }
    void TearDown() override {
        g_Session.Reset();
        // The tests reuse the same file names, so entries cached from one must not reach the next.
        g_IniCache.Clear();
    }
    TempDir dir;
};

} // namespace

TEST_F(ConfigFileTest, MissingFileGivesDefaults) {
    OptionDefaults d;
    d.musicDefault = 64;
    d.gameSpeed = 2;
    const OptionValues v = ReadOptionsSection(d);
    // In OptionIndex order; 64 and 2 are the music and speed defaults set above.
    const int32_t expected[OPT_COUNT] = {1, 0, 3, 64, 80, 80, 1, 1, 2, 0, 0, 1, 3};
    for (int32_t i = 0; i < OPT_COUNT; ++i)
        EXPECT_EQ(v.value[i], expected[i]) << g_OptionKeys[i];

    d.noResCheck = true;
    EXPECT_EQ(ReadOptionsSection(d)[OPT_AUFLOESUNG], 0);
}

TEST_F(ConfigFileTest, OutOfRangeValuesAreReplacedNotClamped) {
    struct Case {
        const char* key;
        const char* text;
        OptionIndex option;
        int32_t expected;
    };
    // A value outside its range takes the default: ZEIT=6 gives the 4 set below, where clamping
    // would give 5. Text without a number reads as 0, which is in range for LSSOUND and so stays 0
    // instead of becoming 80.
    const Case cases[] = {
        {"SWAPSPEAKER", "7", OPT_SWAPSPEAKER, 1},
        {"WEATHER", "-1", OPT_WEATHER, 3},
        {"DETAILS", "9", OPT_DETAILS, 3},
        {"DETAILS", "0", OPT_DETAILS, 0},
        {"LSMUSIK", "300", OPT_LSMUSIK, 80},
        {"LSMUSIK", "255", OPT_LSMUSIK, 255},
        {"LSSOUND", "-5", OPT_LSSOUND, 80},
        {"LSVIDEO", "0", OPT_LSVIDEO, 0},
        {"VIDEOS", "2", OPT_VIDEOS, 1},
        {"TOOLTIPS", "0", OPT_TOOLTIPS, 0},
        {"ZEIT", "6", OPT_ZEIT, 4},
        {"ZEIT", "5", OPT_ZEIT, 5},
        {"ORLOGONLY", "3", OPT_ORLOGONLY, 1},
        {"AUTOSAVE", "6", OPT_AUTOSAVE, 3},
        {"AUTOSAVE", "0", OPT_AUTOSAVE, 0},
        {"LSSOUND", "abc", OPT_LSSOUND, 0},
        {"WEATHER", "99999999999", OPT_WEATHER, 3},
    };
    OptionDefaults d;
    d.gameSpeed = 4;
    for (const Case& c : cases) {
        TempDir::Write("Q9.CFG", std::string("[OPTIONS]\n") + c.key + "=" + c.text + "\n");
        EXPECT_EQ(ReadOptionsSection(d)[c.option], c.expected) << c.key << "=" << c.text;
    }
}

TEST_F(ConfigFileTest, WriteListsKeysInWriteOrderAndReadsBack) {
    TempDir::Write("Q9.CFG", "[SPIELEINST]\nNAME=Berg\n[OPTIONS]\nAUTOSAVE=1\nAUFLOESUNG=2\nEXTRA=5\n");
    OptionValues v;
    // Zeros and ones are valid for each option, so reading back replaces none of them.
    for (int32_t i = 0; i < OPT_COUNT; ++i)
        v.value[i] = i % 2;
    v[OPT_LSMUSIK] = 200;
    ASSERT_TRUE(WriteOptionsSection(v));

    const std::string text = ReadFile("Q9.CFG");
    EXPECT_NE(text.find("NAME=Berg"), std::string::npos);
    size_t last = text.find("[OPTIONS]");
    ASSERT_NE(last, std::string::npos);
    for (OptionIndex option : g_OptionWriteOrder) {
        // Each search starts at the previous key's position, so a key written too early is not
        // found and the order is proved.
        const size_t at = text.find(std::string(g_OptionKeys[option]) + "=", last);
        ASSERT_NE(at, std::string::npos) << g_OptionKeys[option];
        last = at;
    }
    // The section is rewritten whole, dropping unknown keys, while other sections survive.
    EXPECT_EQ(text.find("EXTRA"), std::string::npos);

    const OptionValues back = ReadOptionsSection(OptionDefaults{});
    for (int32_t i = 0; i < OPT_COUNT; ++i)
        EXPECT_EQ(back.value[i], v.value[i]) << g_OptionKeys[i];
}

TEST_F(ConfigFileTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    // A folder in the way of the file cannot be written over.
    ASSERT_EQ(::mkdir("Q9.CFG", 0755), 0);
    EXPECT_FALSE(WriteOptionsSection(OptionValues{}));
    // A folder does not count as an existing config file, which would give true.
    EXPECT_FALSE(CreateDefaultConfigFile(OptionDefaults{}));
}

TEST_F(ConfigFileTest, DefaultFileIsMadeOnceAndNotOverwritten) {
    OptionDefaults d;
    d.noResCheck = true;
    ASSERT_TRUE(CreateDefaultConfigFile(d));
    // Read without d, so the 0 has to come from the file.
    const OptionValues first = ReadOptionsSection(OptionDefaults{});
    EXPECT_EQ(first[OPT_AUFLOESUNG], 0);
    EXPECT_EQ(first[OPT_AUTOSAVE], 3);

    TempDir::Write("Q9.CFG", "[OPTIONS]\nLSSOUND=12\n");
    ASSERT_TRUE(CreateDefaultConfigFile(d));
    EXPECT_EQ(ReadFile("Q9.CFG"), "[OPTIONS]\nLSSOUND=12\n");
}

TEST_F(ConfigFileTest, MusicDefaultComesFromTheLayout) {
    TempDir::Write("layout.ini", "[Screen3]\nMusik=90\n");
    // The layout's number is scaled: 72 is four fifths of 90. A screen without a section gives 0.
    EXPECT_EQ(ReadMusicDefault("layout.ini", 3), 72);
    EXPECT_EQ(ReadMusicDefault("layout.ini", 4), 0);
}

TEST_F(ConfigFileTest, ApplySetsAutosaveAndClampChoosesTestedModes) {
    OptionValues v;
    v[OPT_AUTOSAVE] = 0;
    ApplyReadOptions(v);
    const uint32_t week = g_Session.GetAutosaveInterval();
    v[OPT_AUTOSAVE] = 1;
    ApplyReadOptions(v);
    EXPECT_LT(g_Session.GetAutosaveInterval(), week);

    TempDir::Write("registry.ini", "[SOFTWARE\\Orvanta\\Zolvarine 2]\n800x600x16=OK\n800x600x32=OK\n"
                                   "1920x1200x16=INAVAILABLE\n1920x1200x32=INAVAILABLE\n");
    CDisplayModeTable modes(VariantSize{1920, 1200});
    modes.ReadRegistry();
    v[OPT_AUFLOESUNG] = 1;
    v[OPT_FARBTIEFE] = 1;
    // The mode at index 1 is marked unavailable, so the resolution falls back to 0; 800x600 is OK
    // in both depths, so the depth stays.
    ClampDisplayOptions(v, modes);
    EXPECT_EQ(v[OPT_AUFLOESUNG], 0);
    EXPECT_EQ(v[OPT_FARBTIEFE], 1);
}
