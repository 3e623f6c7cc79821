#pragma once
// The settings of a game: chosen on the new-game screen, written at the head of every save
// game, sent to joining players. 76 bytes in files and messages, written field by field.
#include <cstddef>
#include <cstdint>

class ByteWriter;

constexpr size_t GAME_SETTINGS_SIZE = 76;
// Older saves hold a shorter record: before version 118 the first 40 bytes, up to 121 the first 60.
constexpr size_t GAME_SETTINGS_SIZE_V117 = 40;
constexpr size_t GAME_SETTINGS_SIZE_V121 = 60;
constexpr uint32_t GAME_SETTINGS_NAME_LENGTH = 20;
constexpr uint8_t GOAL_KIND_UNLIMITED = 6;
constexpr uint8_t GOAL_VALUE_MAX = 14;

enum GameKind : uint8_t {
    GAMEKIND_HOTSEAT = 0,
    GAMEKIND_NETWORK_A = 1,
    GAMEKIND_NETWORK_B = 2,
    GAMEKIND_SINGLE = 3,
    GAMEKIND_MISSION = 4,
    GAMEKIND_CAMPAIGN = 5,
    GAMEKIND_NONE = 0xFF,
};

struct GameSettings {
    uint32_t startYear = 1345;
    uint32_t gameSpeed = 0; // index into the session's speed table
    uint8_t goalValue = 0;
    uint8_t detail7 = 0;
    uint8_t detail8 = 1;
    uint8_t fixed11 = 12;
    uint8_t fixed12 = 1;
    uint8_t gameKind = GAMEKIND_SINGLE;
    uint8_t difficulty = 0;
    uint8_t goalKind = 0;
    uint8_t priceLevel = 0;
    uint8_t reputationLevel = 0;
    uint8_t detail4 = 0;
    uint8_t pirateLevel = 0;
    uint8_t byte20 = 0;
    uint8_t byte21 = 0;
    uint8_t detail6 = 0;
    uint8_t detail3 = 1;
    uint8_t byte24 = 0;
    uint8_t production = 0;
    // Filled when the game is saved.
    uint8_t saveDay = 0;
    uint8_t saveMonth = 0; // 1..12
    uint16_t saveYear = 0;
    uint8_t homeTown = 0;
    uint8_t options[8] = {};
    char homeTownName[GAME_SETTINGS_NAME_LENGTH] = {};
    uint8_t sexAndStage = 0; // bit 7 male, bits 0..6 career stage in the home town
    uint8_t reserved[16] = {};

    void Reset() { *this = GameSettings{}; }

    void Encode(uint8_t out[GAME_SETTINGS_SIZE]) const;
    void Decode(const uint8_t in[GAME_SETTINGS_SIZE]);
    void Write(ByteWriter& out) const;

    // Takes the record of a save of the given format version from `bytes` (which must hold
    // GetStoredSize(version) bytes): older, shorter records keep this record's later bytes,
    // then the fix-ups every reader applies (name of old saves, zeroed tail, goal cap).
    void ReadStored(const uint8_t* bytes, uint32_t version);
    static size_t GetStoredSize(uint32_t version);

    // Home town name as a terminated string (the stored field need not be terminated).
    void SetHomeTownName(const char* name);
};
// The record is a plain struct of exactly the stored size; files never see its memory layout.
static_assert(sizeof(GameSettings) == GAME_SETTINGS_SIZE);

// Save folder of a game kind ("Save\Kam" ...); null for a kind without one.
const char* GetSaveFolder(uint8_t gameKind);

// The option byte of the graphics details level.
inline constexpr int32_t kGameDetailsOption = 5;

extern GameSettings g_GameSettings;
