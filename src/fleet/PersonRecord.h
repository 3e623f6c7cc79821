#pragma once
// One person of the fleet's person pool: a sea captain (for hire, serving a merchant, or a
// pirate), a merchant's child or a kontor's administrator.
#include <cstdint>

class ByteWriter;
class ByteReader;

// Activity above this marks an active pirate.
constexpr uint8_t PERSON_PIRATE_ACTIVITY = 32;
constexpr uint32_t PERSON_SAVE_SIZE = 16;
constexpr uint32_t PERSON_SAVE_SIZE_OLD = 20; // format versions below 120
constexpr uint32_t PERSON_VERSION_SHORT = 120;

struct PersonRecord {
    uint16_t next;
    uint8_t firstName;
    uint8_t familyName;
    uint32_t birthTick;
    uint8_t activity;
    uint8_t skillA;
    uint8_t skillB; // also an administrator's trading skill
    uint8_t skillC;
    uint16_t wage;
    uint8_t leaving;
    uint8_t merchant;

    // Draws the person from game values only, so every machine gets the same record.
    void Init(uint16_t seed, bool forHire);
    bool IsActive() const { return activity > PERSON_PIRATE_ACTIVITY; }
    uint16_t SetBaseWage();
    uint16_t ComputeWage();

    static uint32_t GetSaveSize() { return PERSON_SAVE_SIZE; }
    void Save(ByteWriter& out) const;
    // Reads the layout of the version; false when the input is short (the record is then
    // unspecified: callers load into a staging copy).
    bool Load(ByteReader& in, uint32_t version);
};
static_assert(sizeof(PersonRecord) == 16);
