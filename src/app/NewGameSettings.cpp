/*
 * Loads, corrects, steps and stores the choices for a new game, and turns them into texts. Read
 * takes the values from the configuration file and brings year, level, objective, duration and
 * speed into range; the arrow methods then move them one step at a time within limits, and Save
 * writes them back. What duration means depends on objective: an index into the year texts for
 * objectives 1 to 5, a target index for 6 and 7, so a change of objective has to clamp it again
 * through GetObjectiveCap. GoalValue packs the pair into one number, which GetDurationText and
 * GetGoalText put into words.
 */
#include "app/NewGameSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Profile.h"
#include "app/ConfigFile.h"
#include "commands/GameSettings.h"

const int32_t DifficultyPresets[kDifficultyCount][kDetailCount] = {{1, 1, 1, 1, 1, 1, 1, 2},
                                                                   {1, 1, 1, 1, 2, 2, 2, 2},
                                                                   {2, 2, 2, 2, 2, 2, 2, 2},
                                                                   {2, 2, 2, 2, 3, 3, 3, 2},
                                                                   {3, 3, 3, 3, 3, 3, 3, 2}};
// Sums of the preset rows above: row 1 is 4 x 1 + 4 x 2 = 12. A change to a preset needs the same
// change here, because NearestPreset compares only these sums.
const int32_t g_PresetSums[kDifficultyCount] = {9, 12, 16, 19, 23};

const char* const g_DifficultyNames[kDifficultyCount] = {"Shopkeeper", "Trader", "Merchant", "Councillor",
                                                         "Korvadine"};
const char* const g_ObjectiveNames[kObjectiveCount] = {"none",
                                                       "Councillor",
                                                       "Lord Mayor",
                                                       "Alderman",
                                                       "Balance of points",
                                                       "Balance of wealth",
                                                       "Hanse population",
                                                       "Capacity"};
const char* const g_GameSpeedNames[kGameSpeedCount] = {"very slow", "slow",      "normal",
                                                       "fast",      "very fast", "slowdown"};
// Index 5 has the longest day, so the speed values do not run in order of speed; SlowerSpeed and
// FasterSpeed treat 5 as lying below 0.
const int32_t g_GameSpeedDaySeconds[kGameSpeedCount] = {120, 90, 60, 30, 20, 900};
const char* const g_DetailLabels[kDetailCount] = {
    "Difficulty level of trade", "Difficulty level of reputation",
    "Needs of the citizens",     "Difficulty level of sea battle",
    "Pirates activity",          "Activity of the Prince",
    "Starting capital",          "Number of ships"};

namespace {

// Indexed by duration 0 to 14, so the index is one less than the years only up to 9 (10 years); 10
// is 15 years and 14 has no limit.
const char* const kDurationTexts[15] = {"1 year",   "2 years",  "3 years",  "4 years",  "5 years",
                                        "6 years",  "7 years",  "8 years",  "9 years",  "10 years",
                                        "15 years", "20 years", "30 years", "50 years", "endless"};
const char* const kGoalDurationTexts[15] = {
    "after 1 year",   "after 2 years",  "after 3 years",  "after 4 years",  "after 5 years",
    "after 6 years",  "after 7 years",  "after 8 years",  "after 9 years",  "after 10 years",
    "after 15 years", "after 20 years", "after 30 years", "after 50 years", "no time limit"};
const char* const kPopulationPoint[3] = {"70.000 inhabitants", "100.000 inhabitants", "200.000 inhabitants"};
const char* const kPopulationComma[3] = {"70,000 inhabitants", "100,000 inhabitants", "200,000 inhabitants"};
const char* const kCapacityTexts[5] = {"200 load", "300 load", "500 load", "1.000 load", "2.000 load"};

constexpr int32_t kObjectiveNone = 0;
constexpr int32_t kObjectivePopulation = 6;
// NextObjective stops here, so the arrows never reach objective 7, and Read turns a stored 7 into
// none.
constexpr int32_t kLastOfferedObjective = 6;

int32_t ReadInt(const char* section, const char* key, int32_t defaultValue, const char* file) {
    // The cast to signed keeps a negative entry negative, so that the < 0 tests in Read can catch
    // it.
    return static_cast<int32_t>(GetPrivateProfileIntA(section, key, defaultValue, file));
}

std::string ReadName(const char* key, const char* defaultValue, const char* file) {
    char buffer[4096];
    GetPrivateProfileStringA(kNewGameSection, key, defaultValue, buffer, sizeof buffer, file);
    std::string name(buffer);
    // The name fields hold no more than this; the screen also checks the width.
    if (name.size() > static_cast<size_t>(kNameMaxChars)) name.resize(kNameMaxChars);
    return name;
}

// Fields separated by '|'; a missing or non-numeric field reads 0.
void ParseDetails(const char* text, int32_t out[kDetailCount]) {
    // Each field ends up as 1 to 3, the last one as 1 or 2. "2|x|5" gives 2, 1, 3 and then 1 for
    // the five missing fields, because a 0 is raised to 1 below.
    const char* p = text;
    for (int32_t i = 0; i < kDetailCount; ++i) {
        int32_t value = 0;
        if (p) {
            char* end = nullptr;
            const long parsed = std::strtol(p, &end, 10);
            // A number beyond 1000 either way counts as unreadable and ends as 1, not as the upper
            // limit.
            if (end != p && parsed >= -1000 && parsed <= 1000) value = static_cast<int32_t>(parsed);
            const char* bar = std::strchr(p, '|');
            // A null p marks the end of the text; the remaining passes then skip the parsing and
            // store the lowest value.
            p = bar ? bar + 1 : nullptr;
        }
        if (value < 1) value = 1;
        if (value > 2) value = (i == kDetailCount - 1) ? 2 : 3;
        out[i] = value;
    }
}

} // namespace

// Objectives 1 to 3 may run endlessly (14), 4 and 5 end at 50 years (13), and 6 and 7 count
// targets from 0. For no objective the cap is 0, which forces the duration to 0.
int32_t GetObjectiveCap(int32_t objective) {
    switch (objective) {
    case 1:
    case 2:
    case 3:
        return 14;
    case 4:
    case 5:
        return 13;
    case 6:
        return 2;
    case 7:
        return 4;
    default:
        return 0;
    }
}

void NewGameSettings::Read(GameSettings& record, const char* file) {
    surname = ReadName("NAME", kDefaultSurname, file);
    firstName = ReadName("VORNAME", kDefaultFirstName, file);
    homeTown = ReadInt(kNewGameSection, "STADT", 9, file);

    startYear = ReadInt(kNewGameSection, "STARTJAHR", 1345, file);
    // A missing year gives 1345, but one outside 1300 to 1400 gives 1350. The division below then
    // rounds down to a step of five, so 1347 becomes 1345 and the year arrows stay on multiples of
    // five.
    if (startYear < kEarliestStartYear || startYear > kLatestStartYear) startYear = 1350;
    startYear = startYear / 5 * 5;

    difficulty = ReadInt(kNewGameSection, "SCHWIERIGKEIT", 0, file);
    // A missing level is 0, while an invalid one becomes the middle level, 2.
    if (difficulty < 0 || difficulty >= kDifficultyCount) difficulty = 2;

    objective = ReadInt(kNewGameSection, "ZIEL", 0, file);
    if (objective < 0 || objective >= kObjectiveCount || objective == 1 || objective == 7)
        objective = kObjectiveNone;

    duration = ReadInt(kNewGameSection, "LAUFZEIT", 0, file);
    // The cap depends on the corrected objective, so the objective has to be settled first. A
    // stored duration of 14 with objective 4 becomes 13.
    const int32_t cap = GetObjectiveCap(objective);
    if (duration > cap) duration = cap;
    if (duration < 0) duration = 0;

    // The speed already in the record serves both as the default and as the replacement for an
    // invalid entry, so the record must hold a valid speed before this call.
    const int32_t recordSpeed = static_cast<int32_t>(record.gameSpeed);
    gameSpeed = ReadInt(kOptionsSection, "ZEIT", recordSpeed, file);
    if (gameSpeed < 0 || gameSpeed >= kGameSpeedCount) gameSpeed = recordSpeed;

    production = static_cast<uint8_t>(ReadInt(kNewGameSection, "PRODUKTION", 1, file));
    sex = ReadInt(kNewGameSection, "GESCHLECHT", 0, file);

    char text[4096];
    GetPrivateProfileStringA(kNewGameSection, "DETAILS", "", text, sizeof text, file);
    // Without stored text the details keep the values they already hold; they are not reset to the
    // preset of the level read above.
    if (text[0] != '\0') ParseDetails(text, details);

    record.gameSpeed = static_cast<uint32_t>(gameSpeed);
}

bool NewGameSettings::Save(GameSettings& record, int32_t* optionsSpeed, const char* file) {
    struct Entry {
        const char* section;
        const char* key;
        std::string value;
    };
    auto number = [](int32_t v) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", v);
        return std::string(text);
    };
    char detailText[128];
    // Writes the form that ParseDetails reads. The eight placeholders are tied to kDetailCount;
    // eight numbers of at most 11 characters, seven bars and the end mark need 96 bytes.
    std::snprintf(detailText, sizeof detailText, "%i|%i|%i|%i|%i|%i|%i|%i", details[0], details[1],
                  details[2], details[3], details[4], details[5], details[6], details[7]);
    const Entry entries[] = {
        {kNewGameSection, "VORNAME", firstName},
        {kNewGameSection, "NAME", surname},
        {kNewGameSection, "STARTJAHR", number(startYear)},
        {kNewGameSection, "GESCHLECHT", number(sex)},
        {kNewGameSection, "SCHWIERIGKEIT", number(difficulty)},
        {kNewGameSection, "ZIEL", number(objective)},
        {kOptionsSection, "ZEIT", number(gameSpeed)},
        {kNewGameSection, "LAUFZEIT", number(duration)},
        {kNewGameSection, "STADT", number(homeTown)},
        {kNewGameSection, "PRODUKTION", number(production)},
        {kNewGameSection, "DETAILS", detailText},
    };
    bool ok = true;
    for (const Entry& e : entries) {
        // The loop ends at the first failure, so ok tells whether all entries were written;
        // entries before the failed one stay in the file.
        ok = WritePrivateProfileStringA(e.section, e.key, e.value.c_str(), file) != FALSE;
        if (!ok) {
            std::fprintf(stderr, "The new-game settings could not be written to %s (at %s).\n", file, e.key);
            break;
        }
    }
    // A call with null section, key and value flushes the cached file. Its result does not enter
    // the return value.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
    // The chosen speed takes effect for this run even when the file could not be written.
    record.gameSpeed = static_cast<uint32_t>(gameSpeed);
    if (optionsSpeed) *optionsSpeed = gameSpeed;
    return ok;
}

void NewGameSettings::EarlierYear() {
    if (startYear - 5 >= kEarliestStartYear) startYear -= 5;
}

void NewGameSettings::LaterYear() {
    if (startYear + 5 <= kLatestStartYear) startYear += 5;
}

// A step to another level replaces all eight details with its preset, so values set by hand are
// lost. At the lowest level nothing happens and they survive.
void NewGameSettings::Easier() {
    if (difficulty <= 0) return;
    --difficulty;
    for (int32_t i = 0; i < kDetailCount; ++i)
        details[i] = DifficultyPresets[difficulty][i];
}

void NewGameSettings::Harder() {
    if (difficulty >= kDifficultyCount - 1) return;
    ++difficulty;
    for (int32_t i = 0; i < kDetailCount; ++i)
        details[i] = DifficultyPresets[difficulty][i];
}

// Steps over objective 1, so 2 leads to 0. Coming back from 6 to 5 restores the duration that
// NextObjective put aside: 12 at objective 5 becomes 0 at 6 and 12 again on return.
void NewGameSettings::PreviousObjective() {
    if (objective <= kObjectiveNone) return;
    --objective;
    if (objective == 1) objective = kObjectiveNone;
    if (objective == kObjectiveNone || objective == kObjectivePopulation)
        duration = 0;
    else if (objective == 5)
        duration = rememberedDuration < 0 ? 0 : rememberedDuration;
    const int32_t cap = GetObjectiveCap(objective);
    if (duration > cap) duration = cap;
}

void NewGameSettings::NextObjective() {
    if (objective >= kLastOfferedObjective) return;
    ++objective;
    if (objective == 1) objective = 2;
    if (objective == 4 && duration > 13) duration = 13;
    if (objective == kObjectivePopulation) {
        // Must be taken before the reset, since from here on duration is an index into the three
        // population targets.
        rememberedDuration = duration;
        duration = 0;
    }
    const int32_t cap = GetObjectiveCap(objective);
    if (duration > cap) duration = cap;
}

void NewGameSettings::ShorterDuration() {
    if (duration > 0) --duration;
}

void NewGameSettings::LongerDuration() {
    if (duration < GetObjectiveCap(objective)) ++duration;
}

void NewGameSettings::SlowerSpeed() {
    // From slowest to fastest: 5, 0, 1, 2, 3, 4.
    if (gameSpeed == 5) return;
    // Normal steps go down by one, such as 3 to 2; only 0 wraps to 5, the slowest speed.
    gameSpeed = gameSpeed == 0 ? 5 : gameSpeed - 1;
}

void NewGameSettings::FasterSpeed() {
    if (gameSpeed == 5)
        gameSpeed = 0;
    else if (gameSpeed < 4)
        ++gameSpeed;
}

void NewGameSettings::RememberDurationOnce() {
    // A negative value means nothing has been kept yet. Once NextObjective has stored a duration,
    // this call changes nothing either.
    if (rememberedDuration < 0) rememberedDuration = duration;
}

int32_t NewGameSettings::NearestPreset() const {
    int32_t sum = 0;
    for (int32_t v : details)
        sum += v;
    int32_t best = 0;
    // The strict comparison keeps the lower level on a tie: a sum of 14 is 2 away from both 12 and
    // 16 and gives level 1.
    for (int32_t level = 1; level < kDifficultyCount; ++level)
        if (std::abs(g_PresetSums[level] - sum) < std::abs(g_PresetSums[best] - sum)) best = level;
    return best;
}

bool NewGameSettings::DetailsMatchPreset() const {
    // The level is used as a row index below, so an invalid one must be turned away first.
    if (difficulty < 0 || difficulty >= kDifficultyCount) return false;
    for (int32_t i = 0; i < kDetailCount; ++i)
        if (details[i] != DifficultyPresets[difficulty][i]) return false;
    return true;
}

std::string NewGameSettings::DetailsCaption() const {
    return DetailsMatchPreset() ? "Details" : "Details (*)";
}

// Durations use 0 to 14 and population targets 16 to 18, so the two can be told apart without the
// objective. No objective shares 14 with an endless game; population target 2 gives 18.
uint8_t NewGameSettings::GoalValue() const {
    if (objective == kObjectiveNone) return 14;
    if (objective == kObjectivePopulation) return static_cast<uint8_t>(16 + duration);
    return static_cast<uint8_t>(duration);
}

std::string GetDurationValueText(int32_t objective, int32_t duration) {
    if (objective >= 1 && objective <= 5 && duration >= 0 && duration <= 14) return kDurationTexts[duration];
    if (objective == 6 && duration >= 0 && duration <= 2) return kPopulationComma[duration];
    if (objective == 7 && duration >= 0 && duration <= 4) return kCapacityTexts[duration];
    return "";
}

std::string GetDurationText(uint32_t goalValue) {
    if (goalValue <= 14) return kDurationTexts[goalValue];
    if (goalValue >= 16 && goalValue <= 18) return kPopulationPoint[goalValue - 16];
    return "";
}

std::string GetGoalText(int32_t objective, uint32_t goalValue) {
    if (objective < 0 || objective >= kObjectiveCount) return "";
    const char* goal = nullptr;
    if (goalValue <= 14)
        goal = kGoalDurationTexts[goalValue];
    else if (goalValue >= 16 && goalValue <= 18)
        goal = kPopulationPoint[goalValue - 16];
    // Value 15 and values above 18 have no text.
    if (!goal) return "";
    std::string text = g_ObjectiveNames[objective];
    text += ' ';
    // Objective 2 with goal 4 reads "Lord Mayor after 5 years"; objective 6 with goal 17 reads
    // "Hanse population of 100.000 inhabitants".
    if (objective == 6 || objective == 7) text += "of ";
    text += goal;
    return text;
}
