/*
 * Drives the letter settings parchment through its whole cycle: reading the configuration file,
 * taking over the merchant's record on opening, changing levels and toggles by clicks, and
 * closing. Edits stay in the parchment while it is open. Closing posts two commands and writes the
 * file, and the record changes only when the lockstep runs the commands. A test that needs
 * particular values therefore sets the record before it opens the parchment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FleetParchmentSupport.h"
#include "Profile.h"
#include "app/ConfigFile.h"
#include "gamescreen/LetterSettingsParchment.h"

namespace {

class LetterSettingsParchmentTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a half-built world.
        if (HasFatalFailure()) return;
        merchant = g_World.GetMerchant(0);
        parchment = std::make_unique<CLetterSettingsParchment>();
    }
    void TearDown() override {
        parchment.reset();
        FleetParchmentTest::TearDown();
    }
    static std::string ReadKey(const char* key) {
        char buffer[128] = {};
        GetPrivateProfileStringA(kLetterSettingsSection, key, "<none>", buffer, sizeof buffer, kConfigFile);
        return buffer;
    }
    // Call this after filling the merchant's record, because opening takes the levels and the mask
    // from there. It returns void because ASSERT macros need that.
    void LoadAndOpen() {
        ASSERT_TRUE(parchment->Load("./scripts/sidemenu.ini", 0));
        parchment->Open();
        ASSERT_TRUE(parchment->IsOpen());
    }
    CMerchant* merchant = nullptr;
    std::unique_ptr<CLetterSettingsParchment> parchment;
};

TEST_F(LetterSettingsParchmentTest, ConfigurationFileValuesAndDefaults) {
    struct Case {
        const char* options; // nullptr: no file at all
        const char* sound;
        int32_t expected[8];
        // 63 is 0x3F, the six lowest mask bits set: without a SOUND key, the notice and sound
        // toggles start switched on.
        int32_t expectedSound;
    } cases[] = {
        {nullptr, nullptr, {1, 1, 1, 1, 0, 0, 0, 0}, 63},
        {"5|0|3|0|7|8|9|10", "12", {5, 0, 3, 0, 7, 8, 9, 10}, 12},
        // A short value keeps the defaults for the missing fields.
        {"4|2", nullptr, {4, 2, 1, 1, 0, 0, 0, 0}, 63},
    };
    for (const Case& c : cases) {
        // Removed for each case, so that the first finds no file and the third does not inherit
        // the SOUND value 12 of the second.
        std::filesystem::remove("Q9.CFG");
        if (c.options) WritePrivateProfileStringA(kLetterSettingsSection, "OPTIONEN", c.options, kConfigFile);
        if (c.sound) WritePrivateProfileStringA(kLetterSettingsSection, "SOUND", c.sound, kConfigFile);
        CLetterSettingsParchment p;
        ASSERT_TRUE(p.Load("./scripts/sidemenu.ini", 0));
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_EQ(p.GetFileOptions()[k], c.expected[k]) << (c.options ? c.options : "none") << " " << k;
        EXPECT_EQ(p.GetFileSound(), c.expectedSound);
    }
    // Loading posts nothing.
    EXPECT_TRUE(Outgoing().empty());
}

// Levels run from 0, never delete, to 5, delete immediately. The minus button raises the number
// and the plus button lowers it, so each one is disabled at the opposite end.
TEST_F(LetterSettingsParchmentTest, LevelButtonsStopAtNeverAndImmediately) {
    merchant->letterOptions[0] = 4;
    merchant->letterOptions[1] = 1;
    merchant->letterOptions[2] = 0;
    LoadAndOpen();
    EXPECT_TRUE(parchment->GetMinus(0).IsEnabled());
    EXPECT_FALSE(parchment->GetPlus(2).IsEnabled());
    EXPECT_TRUE(parchment->GetMinus(2).IsEnabled());
    // "-" of kind 0 reaches 5 and disables itself; a further click does nothing.
    Click(parchment->GetMinus(0));
    parchment->Update();
    EXPECT_EQ(parchment->GetLevel(0), 5);
    EXPECT_FALSE(parchment->GetMinus(0).IsEnabled());
    EXPECT_TRUE(parchment->GetPlus(0).IsEnabled());
    Click(parchment->GetMinus(0));
    parchment->Update();
    EXPECT_EQ(parchment->GetLevel(0), 5);
    // "+" of kind 1 reaches 0 and disables itself; "-" stays.
    Click(parchment->GetPlus(1));
    parchment->Update();
    EXPECT_EQ(parchment->GetLevel(1), 0);
    EXPECT_FALSE(parchment->GetPlus(1).IsEnabled());
    EXPECT_TRUE(parchment->GetMinus(1).IsEnabled());
    EXPECT_STREQ(CLetterSettingsParchment::LevelText(0), "never delete");
    EXPECT_STREQ(CLetterSettingsParchment::LevelText(5), "delete immediately");
}

TEST_F(LetterSettingsParchmentTest, TogglesFlipTheirMaskBitsAndChecks) {
    merchant->letterOption9 = 0x3F;
    merchant->letterOptions[3] = 1;
    LoadAndOpen();
    struct Case {
        CQuorlenButton* button;
        uint8_t bit;
        // For kind k the notice toggle has bit 0x08 << k and check 2k, the sound toggle bit 0x01
        // << k and check 2k + 1. Sound toggle 1 thus has bit 0x02 and check 3.
        int32_t check;
    } cases[] = {
        {&parchment->GetNoticeToggle(0), 0x08, 0},
        {&parchment->GetSoundToggle(0), 0x01, 1},
        {&parchment->GetNoticeToggle(2), 0x20, 4},
        {&parchment->GetSoundToggle(1), 0x02, 3},
    };
    for (const Case& c : cases) {
        // Read anew for each case because the flips add up: 0x3F becomes 0x37, 0x36, 0x16 and
        // finally 0x14.
        const uint8_t before = parchment->GetMask();
        EXPECT_TRUE(parchment->IsCheckShown(c.check));
        Click(*c.button);
        parchment->Update();
        EXPECT_EQ(parchment->GetMask(), before ^ c.bit);
        EXPECT_FALSE(parchment->IsCheckShown(c.check));
    }
    // The event sound is no mask bit. It is kept in letterOptions[3] and has check 6.
    Click(parchment->GetEventToggle());
    parchment->Update();
    EXPECT_EQ(parchment->GetEventSound(), 0);
    EXPECT_FALSE(parchment->IsCheckShown(6));
    // The merchant record is untouched until the command runs.
    EXPECT_EQ(merchant->letterOption9, 0x3F);
    EXPECT_EQ(merchant->letterOptions[3], 1);
}

TEST_F(LetterSettingsParchmentTest, ClosingPostsBothCommandsAndWritesTheFile) {
    merchant->letterOptions[0] = 2;
    merchant->letterOptions[1] = 3;
    merchant->letterOptions[2] = 4;
    merchant->letterOptions[3] = 0;
    merchant->letterOptions[4] = 9;
    merchant->letterOption9 = 0x15;
    LoadAndOpen();
    // Nothing changed: both commands are still posted.
    Click(parchment->GetCloseButton());
    parchment->Update();
    EXPECT_FALSE(parchment->IsOpen());
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 2u);
    const GameCommand& options = posted[0];
    EXPECT_EQ(options.type, uint32_t(CMD_LETTER_OPTIONS));
    EXPECT_EQ(options.GetU16(4), 0);
    // Three levels, the event sound, four zeros and the mask. The 9 in letterOptions[4] is not
    // sent, although the file below keeps it as its fifth field.
    const uint8_t expected[9] = {2, 3, 4, 0, 0, 0, 0, 0, 0x15};
    for (uint32_t k = 0; k < 9; ++k)
        EXPECT_EQ(options.GetByte(6 + k), expected[k]) << k;
    for (uint32_t k = 15; k < 20; ++k)
        EXPECT_EQ(options.GetByte(k), 0) << k;
    EXPECT_EQ(posted[1].type, uint32_t(CMD_LETTERS_EXPIRE));
    EXPECT_EQ(posted[1].params[0], 0u);
    EXPECT_EQ(posted[1].params[1], 1u);
    EXPECT_EQ(ReadKey("OPTIONEN"), "2|3|4|0|9|0|0|0");
    // The mask is written in decimal: 0x15 is 21.
    EXPECT_EQ(ReadKey("SOUND"), "21");

    // Run through the lockstep, the commands set the merchant's record.
    ClearOutgoing();
    parchment->Open();
    // Minus takes level 0 from 2 to 3 and the event toggle turns 0 into 1. These are the two
    // values the record must show after the lockstep.
    Click(parchment->GetMinus(0));
    parchment->Update();
    Click(parchment->GetEventToggle());
    parchment->Update();
    parchment->Close();
    g_Session.Host(1, false, "", false);
    g_Session.localMerchantIndex = 0;
    g_Session.RunLockstep(0);
    g_Session.RunLockstep(0);
    EXPECT_EQ(merchant->letterOptions[0], 3);
    EXPECT_EQ(merchant->letterOptions[3], 1);
}

TEST_F(LetterSettingsParchmentTest, WithoutLocalMerchantNothingOpensPostsOrIsWritten) {
    ASSERT_TRUE(parchment->Load("./scripts/sidemenu.ini", 0));
    parchment->Open();
    ASSERT_TRUE(parchment->IsOpen());
    // No merchant has index 9. The change comes after opening, so that Close itself meets the
    // missing merchant, then Save, then a new Open.
    g_Session.localMerchantIndex = 9;
    parchment->Close();
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_FALSE(std::filesystem::exists("Q9.CFG"));
    EXPECT_FALSE(parchment->Save());
    parchment->Open();
    EXPECT_FALSE(parchment->IsOpen());
}

} // namespace
