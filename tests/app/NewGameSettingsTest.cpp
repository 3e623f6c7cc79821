/*
 * Checks the life of a new game's settings: defaults, reading with correction, arrow stepping,
 * saving and the goal texts. Tests that read go through a real configuration file, which the
 * fixture writes and NewGameSettings then parses. The game speed is the one value shared with a
 * GameSettings record: it supplies the fallback when reading and receives the result of reading
 * and saving. The stepping and text tests work on plain NewGameSettings objects and touch no file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Profile.h"
#include "app/ConfigFile.h"
#include "app/NewGameSettings.h"
#include "commands/GameSettings.h"
#include "support/TempDir.h"

namespace {

class NewGameSettingsTest : public testing::Test {
protected:
    // Googletest builds a new fixture for each test, so the record is reset once per test and not
    // between ReadWith calls. A speed set by one read is therefore seen by the next read in the
    // same test.
    void SetUp() override { record.Reset(); }

    // Reads a fresh set from a file holding the lines of SPIELEINST (and OPTIONS).
    NewGameSettings ReadWith(const std::string& spieleinst, const std::string& options = "") {
        // Each line passed in must end in a newline, otherwise the [OPTIONS] header would be
        // joined to the last SPIELEINST line. The file is replaced on each call, so no key
        // survives from an earlier case.
        TempDir::Write("Q9.CFG", "[SPIELEINST]\n" + spieleinst + "[OPTIONS]\n" + options);
        NewGameSettings s;
        s.Read(record, kConfigFile);
        return s;
    }

    TempDir dir;
    GameSettings record;
};

} // namespace

TEST_F(NewGameSettingsTest, MissingKeysGiveDefaults) {
    // Speed has no fixed default: without a ZEIT key the record's value is taken. A 3 set here
    // shows that it came from the record.
    record.gameSpeed = 3;
    const NewGameSettings s = ReadWith("");
    EXPECT_EQ(s.surname, kDefaultSurname);
    EXPECT_EQ(s.firstName, kDefaultFirstName);
    EXPECT_EQ(s.homeTown, 9);
    EXPECT_EQ(s.sex, 0);
    EXPECT_EQ(s.startYear, 1345);
    EXPECT_EQ(s.difficulty, 0);
    EXPECT_EQ(s.objective, 0);
    EXPECT_EQ(s.duration, 0);
    EXPECT_EQ(s.gameSpeed, 3);
    EXPECT_EQ(s.production, 1);
    for (int32_t i = 0; i < kDetailCount; ++i)
        EXPECT_EQ(s.details[i], DifficultyPresets[0][i]);
}

TEST_F(NewGameSettingsTest, ReadingCorrectsEachValue) {
    struct Case {
        const char* lines;
        int32_t year, difficulty, objective, duration;
    };
    // Years within 1300 to 1400 round down to a multiple of five (1399 gives 1395), while years
    // outside give 1350, not the 1345 of a missing key. A difficulty out of range becomes 2,
    // though a missing one is 0. Objectives 1, 7 and 9 fall back to 0, which also forces the
    // duration to 0. For other objectives the duration is clamped to a top that depends on the
    // objective: 14 for 2, 13 for 4, 2 for 6.
    const Case cases[] = {
        {"STARTJAHR=1399\n", 1395, 0, 0, 0},
        {"STARTJAHR=1312\n", 1310, 0, 0, 0},
        {"STARTJAHR=1401\n", 1350, 0, 0, 0},
        {"STARTJAHR=1299\n", 1350, 0, 0, 0},
        {"SCHWIERIGKEIT=7\n", 1345, 2, 0, 0},
        {"SCHWIERIGKEIT=-1\n", 1345, 2, 0, 0},
        {"SCHWIERIGKEIT=4\n", 1345, 4, 0, 0},
        {"ZIEL=1\nLAUFZEIT=5\n", 1345, 0, 0, 0},
        {"ZIEL=7\n", 1345, 0, 0, 0},
        {"ZIEL=9\n", 1345, 0, 0, 0},
        {"ZIEL=2\nLAUFZEIT=20\n", 1345, 0, 2, 14},
        {"ZIEL=4\nLAUFZEIT=13\n", 1345, 0, 4, 13},
        {"ZIEL=4\nLAUFZEIT=14\n", 1345, 0, 4, 13},
        {"ZIEL=6\nLAUFZEIT=5\n", 1345, 0, 6, 2},
        {"ZIEL=0\nLAUFZEIT=5\n", 1345, 0, 0, 0},
        {"ZIEL=3\nLAUFZEIT=-3\n", 1345, 0, 3, 0},
    };
    for (const Case& c : cases) {
        const NewGameSettings s = ReadWith(c.lines);
        EXPECT_EQ(s.startYear, c.year) << c.lines;
        EXPECT_EQ(s.difficulty, c.difficulty) << c.lines;
        EXPECT_EQ(s.objective, c.objective) << c.lines;
        EXPECT_EQ(s.duration, c.duration) << c.lines;
    }
}

TEST_F(NewGameSettingsTest, GameSpeedComesFromOptionsAndSetsTheRecord) {
    record.gameSpeed = 2;
    // The three reads depend on their order. 6 is out of range, so the record's 2 stays; 5 is
    // accepted and stored in the record; -1 is then rejected and yields that stored 5, no longer
    // 2.
    EXPECT_EQ(ReadWith("", "ZEIT=6\n").gameSpeed, 2);
    EXPECT_EQ(ReadWith("", "ZEIT=5\n").gameSpeed, 5);
    EXPECT_EQ(record.gameSpeed, 5u);
    EXPECT_EQ(ReadWith("", "ZEIT=-1\n").gameSpeed, 5);
}

TEST_F(NewGameSettingsTest, DetailsFieldsAreCorrected) {
    struct Case {
        const char* text;
        int32_t expected[kDetailCount];
    };
    // Fields run from 1 to 3, except the last, which stops at 2. Too small, empty, non-numeric and
    // absent fields become 1, too large ones the field's top, and fields past the eighth are
    // ignored. So "0|9" gives 1, 3 and then six ones.
    const Case cases[] = {
        {"3|3|3|3|3|3|3|3", {3, 3, 3, 3, 3, 3, 3, 2}},
        {"0|9", {1, 3, 1, 1, 1, 1, 1, 1}},
        {"2|x|2||-4|1|2|1", {2, 1, 2, 1, 1, 1, 2, 1}},
        {"1|2|3|1|2|3|1|2|7|7", {1, 2, 3, 1, 2, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        const NewGameSettings s = ReadWith(std::string("DETAILS=") + c.text + "\n");
        for (int32_t i = 0; i < kDetailCount; ++i)
            EXPECT_EQ(s.details[i], c.expected[i]) << c.text << " field " << i;
    }
}

TEST_F(NewGameSettingsTest, MissingDetailsKeepThePresentValues) {
    const NewGameSettings s = ReadWith("SCHWIERIGKEIT=3\n");
    for (int32_t i = 0; i < kDetailCount; ++i)
        EXPECT_EQ(s.details[i], DifficultyPresets[0][i]);
    // Reading a difficulty does not copy its preset: the level is 3 but the details are still
    // those of level 0, and the caption marks the mismatch with an asterisk.
    EXPECT_EQ(s.DetailsCaption(), "Details (*)");
    // Unlike the other keys, an absent DETAILS leaves what the object already holds, so a changed
    // field outlives the read.
    NewGameSettings kept;
    kept.details[2] = 3;
    TempDir::Write("Q9.CFG", "[SPIELEINST]\nNAME=A\n");
    kept.Read(record, kConfigFile);
    EXPECT_EQ(kept.details[2], 3);
}

TEST_F(NewGameSettingsTest, LongNamesAreCut) {
    // Names are cut to 16 characters. The quotes around a value are dropped while the space inside
    // it stays.
    const NewGameSettings s = ReadWith("NAME=Abcdefghijklmnopqrstuvwxyz\nVORNAME=\"Hans Peter\"\n");
    EXPECT_EQ(s.surname, "Abcdefghijklmnop");
    EXPECT_EQ(s.firstName, "Hans Peter");
}

TEST_F(NewGameSettingsTest, SaveWritesEveryKeyAndReadsBack) {
    NewGameSettings s;
    s.surname = "Berg";
    s.firstName = "Greta";
    s.homeTown = 4;
    s.sex = 1;
    s.startYear = 1380;
    s.difficulty = 3;
    s.objective = 4;
    s.duration = 11;
    s.gameSpeed = 5;
    s.production = 0;
    const int32_t details[kDetailCount] = {2, 3, 1, 2, 3, 1, 2, 1};
    std::copy(details, details + kDetailCount, s.details);
    // Starts at a value no speed can have, so the later check proves that Save wrote through the
    // pointer.
    int32_t optionsSpeed = -1;
    ASSERT_TRUE(s.Save(record, &optionsSpeed, kConfigFile));
    EXPECT_EQ(optionsSpeed, 5);
    EXPECT_EQ(record.gameSpeed, 5u);

    char text[64];
    GetPrivateProfileStringA("SPIELEINST", "DETAILS", "", text, sizeof text, kConfigFile);
    EXPECT_STREQ(text, "2|3|1|2|3|1|2|1");
    EXPECT_EQ(static_cast<int32_t>(GetPrivateProfileIntA("OPTIONS", "ZEIT", -1, kConfigFile)), 5);

    // Without this reset the record would still hold 5 from Save, and the speed check below would
    // pass even if ZEIT were not read from the file.
    record.Reset();
    NewGameSettings back;
    back.Read(record, kConfigFile);
    EXPECT_EQ(back.surname, "Berg");
    EXPECT_EQ(back.firstName, "Greta");
    EXPECT_EQ(back.homeTown, 4);
    EXPECT_EQ(back.sex, 1);
    EXPECT_EQ(back.startYear, 1380);
    EXPECT_EQ(back.difficulty, 3);
    EXPECT_EQ(back.objective, 4);
    EXPECT_EQ(back.duration, 11);
    EXPECT_EQ(back.gameSpeed, 5);
    EXPECT_EQ(back.production, 0);
    for (int32_t i = 0; i < kDetailCount; ++i)
        EXPECT_EQ(back.details[i], details[i]);
}

TEST_F(NewGameSettingsTest, FailedSaveIsReportedAndStillSetsTheSpeed) {
    // A directory under the configuration file's name makes the write fail, whatever the user's
    // rights.
    ASSERT_EQ(::mkdir("Q9.CFG", 0755), 0);
    NewGameSettings s;
    s.gameSpeed = 3;
    int32_t optionsSpeed = 0;
    EXPECT_FALSE(s.Save(record, &optionsSpeed, kConfigFile));
    EXPECT_EQ(optionsSpeed, 3);
    EXPECT_EQ(record.gameSpeed, 3u);
}

TEST_F(NewGameSettingsTest, SpeedAndYearStepping) {
    struct Case {
        int32_t from;
        int32_t slower;
        int32_t faster;
    };
    // The speeds form the order 5, 0, 1, 2, 3, 4 from slowest to fastest, and both ends hold.
    // Hence slower from 0 gives 5, and faster from 5 gives 0.
    const Case cases[] = {{0, 5, 1}, {5, 5, 0}, {1, 0, 2}, {4, 3, 4}, {3, 2, 4}};
    for (const Case& c : cases) {
        NewGameSettings s;
        s.gameSpeed = c.from;
        s.SlowerSpeed();
        EXPECT_EQ(s.gameSpeed, c.slower) << c.from;
        s.gameSpeed = c.from;
        s.FasterSpeed();
        EXPECT_EQ(s.gameSpeed, c.faster) << c.from;
    }
    NewGameSettings s;
    s.startYear = 1300;
    s.EarlierYear();
    EXPECT_EQ(s.startYear, 1300);
    // The first step goes from 1395 to 1400 and the second must change nothing.
    s.startYear = 1395;
    s.LaterYear();
    s.LaterYear();
    EXPECT_EQ(s.startYear, 1400);
}

TEST_F(NewGameSettingsTest, DifficultyStepsCopyPresetsAndStopAtTheEnds) {
    NewGameSettings s;
    // Differs from the level 0 preset, so a copy made by the refused step would show.
    s.details[0] = 3;
    s.Easier();
    EXPECT_EQ(s.details[0], 3); // no step below 0, nothing copied
    for (int32_t level = 1; level < kDifficultyCount; ++level) {
        s.Harder();
        ASSERT_EQ(s.difficulty, level);
        EXPECT_TRUE(s.DetailsMatchPreset());
        EXPECT_EQ(s.DetailsCaption(), "Details");
    }
    s.Harder();
    EXPECT_EQ(s.difficulty, 4);
    s.Easier();
    EXPECT_EQ(s.difficulty, 3);
    EXPECT_EQ(s.details[4], 3);
}

// The visible objectives are 0 and 2 to 6. Objective 6 counts its duration on a scale of its own,
// so the value used before is put aside on entering it and brought back on leaving.
TEST_F(NewGameSettingsTest, ObjectiveSteppingSkipsHiddenObjectivesAndKeepsTheDuration) {
    NewGameSettings s;
    s.objective = 0;
    s.duration = 0;
    s.NextObjective();
    EXPECT_EQ(s.objective, 2);
    s.duration = 14;
    s.NextObjective();
    EXPECT_EQ(s.objective, 3);
    EXPECT_EQ(s.duration, 14);
    s.NextObjective();
    EXPECT_EQ(s.objective, 4);
    // Objective 4 ends at 13, so the 14 carried over from objective 3 is lowered.
    EXPECT_EQ(s.duration, 13);
    s.duration = 9;
    // Two steps lead through 5 to 6, where the duration restarts at 0 and the 9 moves to
    // rememberedDuration.
    s.NextObjective();
    s.NextObjective();
    EXPECT_EQ(s.objective, 6);
    EXPECT_EQ(s.duration, 0);
    EXPECT_EQ(s.rememberedDuration, 9);
    s.NextObjective();
    EXPECT_EQ(s.objective, 6);
    s.LongerDuration();
    s.LongerDuration();
    s.LongerDuration();
    EXPECT_EQ(s.duration, 2);
    s.PreviousObjective();
    EXPECT_EQ(s.objective, 5);
    EXPECT_EQ(s.duration, 9);
    s.PreviousObjective();
    s.PreviousObjective();
    s.PreviousObjective();
    EXPECT_EQ(s.objective, 2);
    // Going down from 2 skips 1 as well, and objective 0 holds the duration at 0, so lengthening
    // it has no effect.
    s.PreviousObjective();
    EXPECT_EQ(s.objective, 0);
    EXPECT_EQ(s.duration, 0);
    s.LongerDuration();
    EXPECT_EQ(s.duration, 0);
    s.PreviousObjective();
    EXPECT_EQ(s.objective, 0);
}

TEST_F(NewGameSettingsTest, NearestPresetPrefersTheLowerLevelOnATie) {
    struct Case {
        int32_t details[kDetailCount];
        int32_t level;
    };
    // The number beside each row is the sum of its details, which is compared with the sums of the
    // presets.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 2}, 0}, // 9
        {{2, 2, 2, 2, 2, 1, 1, 2}, 1}, // 14: 12 and 16 equally near
        {{3, 3, 3, 3, 3, 2, 2, 2}, 3}, // 21: 19 and 23 equally near
        {{3, 3, 3, 3, 3, 3, 3, 2}, 4}, // 23
        {{1, 1, 1, 1, 1, 1, 1, 1}, 0}, // 8
        {{2, 2, 2, 2, 2, 2, 2, 2}, 2}, // 16
    };
    for (const Case& c : cases) {
        NewGameSettings s;
        std::copy(c.details, c.details + kDetailCount, s.details);
        EXPECT_EQ(s.NearestPreset(), c.level);
    }
}

TEST_F(NewGameSettingsTest, GoalAndDurationTexts) {
    EXPECT_EQ(GetGoalText(2, 4), "Lord Mayor after 5 years");
    EXPECT_EQ(GetGoalText(6, 17), "Hanse population of 100.000 inhabitants");
    EXPECT_EQ(GetGoalText(0, 14), "none no time limit");
    EXPECT_EQ(GetGoalText(5, 13), "Balance of wealth after 50 years");
    // Goal values 0 to 14 are durations and 16 to 18 are populations; 15 and 19 belong to neither
    // and give an empty text, as does an unknown objective.
    EXPECT_EQ(GetGoalText(2, 15), "");
    EXPECT_EQ(GetGoalText(2, 19), "");
    EXPECT_EQ(GetGoalText(9, 4), "");
    EXPECT_EQ(GetGoalText(-1, 4), "");

    EXPECT_EQ(GetDurationText(0), "1 year");
    EXPECT_EQ(GetDurationText(10), "15 years");
    EXPECT_EQ(GetDurationText(14), "endless");
    EXPECT_EQ(GetDurationText(15), "");
    EXPECT_EQ(GetDurationText(16), "70.000 inhabitants");
    EXPECT_EQ(GetDurationText(18), "200.000 inhabitants");
    EXPECT_EQ(GetDurationText(19), "");
    EXPECT_EQ(GetDurationValueText(6, 0), "70,000 inhabitants");
    EXPECT_EQ(GetDurationValueText(7, 3), "1.000 load");
    EXPECT_EQ(GetDurationValueText(0, 0), "");

    NewGameSettings s;
    // With objective 0 the goal value is 14, "no time limit", although the duration itself is 0.
    EXPECT_EQ(s.GoalValue(), 14);
    s.objective = 6;
    s.duration = 1;
    // Objective 6 adds 16 to its duration to reach the population texts: 16 + 1 = 17, the 100.000
    // inhabitants above. Objective 3 passes its duration through unchanged.
    EXPECT_EQ(s.GoalValue(), 17);
    s.objective = 3;
    s.duration = 7;
    EXPECT_EQ(s.GoalValue(), 7);
}
