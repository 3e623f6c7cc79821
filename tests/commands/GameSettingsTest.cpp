/*
 * Pins the byte layout of the stored settings record and the rules applied when one is read.
 * Encode and Decode must mirror each other, while ReadStored also corrects what it reads. None of
 * the tests needs a running game.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "commands/ByteStream.h"
#include "commands/GameSettings.h"

namespace {

TEST(GameSettingsTest, FieldsSitAtTheirOffsetsAndRoundTrip) {
    GameSettings s;
    s.startYear = 0x01020304;
    s.gameSpeed = 3;
    s.goalValue = 9;
    s.gameKind = GAMEKIND_CAMPAIGN;
    s.production = 1;
    s.saveDay = 17;
    s.saveMonth = 12;
    s.saveYear = 0x0547;
    s.homeTown = 33;
    s.options[7] = 0x77;
    s.SetHomeTownName("Danzig");
    s.sexAndStage = 0x86;
    uint8_t raw[GAME_SETTINGS_SIZE];
    s.Encode(raw);
    // Numbers go out lowest byte first: 0x01020304 starts with 0x04 and ends with 0x01. The
    // offsets are spelled out because a shift made alike in Encode and Decode would still pass the
    // round trip below.
    EXPECT_EQ(raw[0], 0x04);
    EXPECT_EQ(raw[3], 0x01);
    EXPECT_EQ(raw[4], 3);
    EXPECT_EQ(raw[8], 9);
    EXPECT_EQ(raw[10], 1); // detail 8 by default
    EXPECT_EQ(raw[11], 12);
    EXPECT_EQ(raw[12], 1);
    EXPECT_EQ(raw[13], GAMEKIND_CAMPAIGN);
    EXPECT_EQ(raw[23], 1); // detail 3 by default
    EXPECT_EQ(raw[25], 1);
    EXPECT_EQ(raw[26], 17);
    EXPECT_EQ(raw[27], 12);
    EXPECT_EQ(raw[28], 0x47);
    EXPECT_EQ(raw[29], 0x05);
    EXPECT_EQ(raw[30], 33);
    EXPECT_EQ(raw[38], 0x77);
    EXPECT_EQ(std::memcmp(raw + 39, "Danzig", 7), 0);
    EXPECT_EQ(raw[59], 0x86);

    GameSettings back;
    back.Decode(raw);
    uint8_t again[GAME_SETTINGS_SIZE];
    back.Encode(again);
    EXPECT_EQ(std::memcmp(raw, again, sizeof raw), 0);
    ByteWriter out;
    back.Write(out);
    EXPECT_EQ(out.Size(), GAME_SETTINGS_SIZE);
}

TEST(GameSettingsTest, ReadingCapsTheGoalUnlessUnlimitedAndClearsTheTail) {
    struct Case {
        uint8_t kind, value, expected;
    };
    // The cap is 14 for every kind tried here but 6: kind 5 with 15 comes back as 14, kind 6 keeps
    // its 20.
    for (Case c : {Case{0, 20, 14}, Case{5, 15, 14}, Case{6, 20, 20}, Case{3, 14, 14}, Case{3, 2, 2}}) {
        GameSettings s;
        s.goalKind = c.kind;
        s.goalValue = c.value;
        std::memset(s.reserved, 0xAA, sizeof s.reserved);
        uint8_t raw[GAME_SETTINGS_SIZE];
        s.Encode(raw);
        GameSettings r;
        r.ReadStored(raw, 133);
        EXPECT_EQ(r.goalValue, c.expected) << int(c.kind) << " " << int(c.value);
        for (uint8_t b : r.reserved)
            EXPECT_EQ(b, 0);
    }
}

TEST(GameSettingsTest, NamesAreCutToNineteenCharacters) {
    GameSettings s;
    // The name starts at byte 39 and sexAndStage sits at byte 59, so 19 letters and the closing
    // zero fill the room between.
    s.SetHomeTownName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(std::strlen(s.homeTownName), 19u);
}

TEST(GameSettingsTest, SaveFoldersByKind) {
    EXPECT_STREQ(GetSaveFolder(GAMEKIND_HOTSEAT), "Save\\Mehr");
    EXPECT_STREQ(GetSaveFolder(GAMEKIND_NETWORK_B), "Save\\Mehr");
    EXPECT_STREQ(GetSaveFolder(GAMEKIND_SINGLE), "Save\\Ein");
    EXPECT_STREQ(GetSaveFolder(GAMEKIND_MISSION), "MISSAV");
    EXPECT_STREQ(GetSaveFolder(GAMEKIND_CAMPAIGN), "Save\\Kam");
    EXPECT_EQ(GetSaveFolder(6), nullptr);
}

} // namespace
