/*
 * Turns a game settings record into a fixed 76-byte image and back, and picks the save folder for
 * a game kind. Encode and Decode walk the fields in the same order, so a change to one needs the
 * same change in the other. ReadStored uses both to lay a shorter old record over the current
 * values.
 */
#include "commands/GameSettings.h"

#include <cstring>

#include "commands/ByteStream.h"

void GameSettings::Encode(uint8_t out[GAME_SETTINGS_SIZE]) const {
    ByteWriter w;
    w.Put(startYear);
    w.Put(gameSpeed);
    for (uint8_t b : {goalValue, detail7,    detail8,         fixed11,    fixed12,     gameKind, difficulty,
                      goalKind,  priceLevel, reputationLevel, detail4,    pirateLevel, byte20,   byte21,
                      detail6,   detail3,    byte24,          production, saveDay,     saveMonth})
        w.Put(b);
    w.Put(saveYear);
    w.Put(homeTown);
    w.PutBytes(options, sizeof options);
    w.PutBytes(homeTownName, sizeof homeTownName);
    w.Put(sexAndStage);
    w.PutBytes(reserved, sizeof reserved);
    // The fields put above must add up to at least 76 bytes, since the copy takes that many
    // whatever was written.
    std::memcpy(out, w.Data().data(), GAME_SETTINGS_SIZE);
}

void GameSettings::Decode(const uint8_t in[GAME_SETTINGS_SIZE]) {
    ByteReader r(in, GAME_SETTINGS_SIZE);
    r.Get(startYear);
    r.Get(gameSpeed);
    for (uint8_t* b :
         {&goalValue, &detail7,    &detail8,         &fixed11,    &fixed12,     &gameKind, &difficulty,
          &goalKind,  &priceLevel, &reputationLevel, &detail4,    &pirateLevel, &byte20,   &byte21,
          &detail6,   &detail3,    &byte24,          &production, &saveDay,     &saveMonth})
        r.Get(*b);
    r.Get(saveYear);
    r.Get(homeTown);
    r.GetBytes(options, sizeof options);
    r.GetBytes(homeTownName, sizeof homeTownName);
    r.Get(sexAndStage);
    r.GetBytes(reserved, sizeof reserved);
}

void GameSettings::Write(ByteWriter& out) const {
    uint8_t raw[GAME_SETTINGS_SIZE];
    Encode(raw);
    out.PutBytes(raw, sizeof raw);
}

// Versions up to 117 give 40, 118 to 121 give 60, and 122 onwards 76.
size_t GameSettings::GetStoredSize(uint32_t version) {
    if (version < 118) return GAME_SETTINGS_SIZE_V117;
    if (version < 122) return GAME_SETTINGS_SIZE_V121;
    return GAME_SETTINGS_SIZE;
}

void GameSettings::ReadStored(const uint8_t* bytes, uint32_t version) {
    uint8_t raw[GAME_SETTINGS_SIZE];
    // Start from the current values, so that bytes the stored record lacks decode back unchanged.
    Encode(raw);
    std::memcpy(raw, bytes, GetStoredSize(version));
    Decode(raw);
    // The 40-byte record ends one byte into homeTownName, so the whole name is replaced.
    if (version < 118) SetHomeTownName("???");
    // This byte is the last of the 60-byte record, but its value is dropped for these versions.
    if (version < 122) sexAndStage = 0;
    std::memset(reserved, 0, sizeof reserved);
    if (goalKind != GOAL_KIND_UNLIMITED && goalValue > GOAL_VALUE_MAX) goalValue = GOAL_VALUE_MAX;
}

void GameSettings::SetHomeTownName(const char* name) {
    std::memset(homeTownName, 0, sizeof homeTownName);
    if (!name) return;
    // At most 19 characters are taken, so the last byte stays zero as terminator; a null name
    // leaves the field empty.
    size_t n = strnlen(name, sizeof homeTownName - 1);
    std::memcpy(homeTownName, name, n);
}

const char* GetSaveFolder(uint8_t gameKind) {
    switch (gameKind) {
    case GAMEKIND_HOTSEAT:
    case GAMEKIND_NETWORK_A:
    case GAMEKIND_NETWORK_B:
        return "Save\\Mehr";
    case GAMEKIND_SINGLE:
        return "Save\\Ein";
    case GAMEKIND_MISSION:
        return "MISSAV";
    case GAMEKIND_CAMPAIGN:
        return "Save\\Kam";
    default:
        return nullptr;
    }
}
