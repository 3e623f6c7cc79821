#pragma once
// The values a player chooses before a new game, their texts, the stepping rules of the
// new-game screen's arrows, the difficulty presets, and their section "SPIELEINST" of the
// configuration file (the game speed lives in "OPTIONS" as "ZEIT").
#include <cstdint>
#include <string>

struct GameSettings;

inline constexpr const char* kNewGameSection = "SPIELEINST";
inline constexpr int32_t kDetailCount = 8;
inline constexpr int32_t kDifficultyCount = 5;
inline constexpr int32_t kObjectiveCount = 8;
inline constexpr int32_t kGameSpeedCount = 6;
inline constexpr int32_t kEarliestStartYear = 1300;
inline constexpr int32_t kLatestStartYear = 1400;
inline constexpr int32_t kNameMaxChars = 16;

// The defaults used when the names are missing from the file.
inline constexpr const char* kDefaultSurname = "Behrens";
inline constexpr const char* kDefaultFirstName = "Jakob";

// One row of eight detail values per level of difficulty.
extern const int32_t DifficultyPresets[kDifficultyCount][kDetailCount];
extern const int32_t g_PresetSums[kDifficultyCount];

extern const char* const g_DifficultyNames[kDifficultyCount];
extern const char* const g_ObjectiveNames[kObjectiveCount];
// By game speed value 0..5, and the seconds of a game day.
extern const char* const g_GameSpeedNames[kGameSpeedCount];
extern const int32_t g_GameSpeedDaySeconds[kGameSpeedCount];
extern const char* const g_DetailLabels[kDetailCount];

struct NewGameSettings {
    std::string surname = kDefaultSurname;
    std::string firstName = kDefaultFirstName;
    int32_t homeTown = 9;
    int32_t sex = 0;
    int32_t startYear = 1345;
    int32_t difficulty = 0;
    int32_t objective = 0;
    int32_t duration = 0;
    int32_t gameSpeed = 0;
    uint8_t production = 1;
    int32_t details[kDetailCount] = {1, 1, 1, 1, 1, 1, 1, 2};
    // The duration kept while the objective "Hanse population" is chosen; -1 until taken.
    int32_t rememberedDuration = -1;

    // Reads the section (and "ZEIT" of the options) with their corrections, and sets the game
    // speed of the record. Missing keys give the defaults; nothing is reported.
    void Read(GameSettings& record, const char* file);
    // Writes the keys in their order, stopping at the first failed write, and flushes. Then
    // sets the record's game speed and *optionsSpeed (when given) to the speed. False, with a
    // line on stderr, when a write failed.
    bool Save(GameSettings& record, int32_t* optionsSpeed, const char* file);

    // The arrows of the new-game screen.
    void EarlierYear();
    void LaterYear();
    void Easier();
    void Harder();
    void PreviousObjective();
    void NextObjective();
    void ShorterDuration();
    void LongerDuration();
    void SlowerSpeed();
    void FasterSpeed();
    // Keeps the duration the screen holds, once per run of the program.
    void RememberDurationOnce();

    // The level whose preset sum is nearest to the sum of the details (the lower on a tie).
    int32_t NearestPreset() const;
    bool DetailsMatchPreset() const;
    // "Details", with " (*)" when the details are not the current level's preset.
    std::string DetailsCaption() const;
    // The objective and duration as the record's goal value: 14, the duration, or 16 + target.
    uint8_t GoalValue() const;
};

// The highest duration or target the objective allows.
int32_t GetObjectiveCap(int32_t objective);
// The new-game screen's value line for the duration or target ("70,000 inhabitants").
std::string GetDurationValueText(int32_t objective, int32_t duration);
// By goal value: the duration texts, "endless", or the population targets ("70.000 ...").
std::string GetDurationText(uint32_t goalValue);
// The objective's name, a blank and the goal in words; empty for an unknown goal value.
std::string GetGoalText(int32_t objective, uint32_t goalValue);
