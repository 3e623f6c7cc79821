#pragma once
// The world of a new game: which of up to 40 towns take part, their order, groups, kinds of
// production and names. Built as the standard world or read from a world-map file
// ("maps/NAME.gmf"), and sent to joining players.
#include <cstdint>
#include <string>

constexpr uint32_t MAP_SLOTS = 40;
constexpr uint8_t MAP_FLAG_SELECTABLE = 0x40;
constexpr uint16_t MAP_EXTENSION_MARK = 0xAFFE;
// The standard distribution keeps its unfinished slots in one 32-bit word.
constexpr uint32_t MAP_STANDARD_MAX = 31;
constexpr uint32_t MAP_ITEMS = 21;
constexpr uint32_t MAP_TOWN_KINDS = 5;

class CMapDefinition {
public:
    // False when the file is missing or damaged; the definition is then unchanged.
    bool Load(const char* name);
    // False when the file could not be written; an earlier file of that name then stays.
    bool Save(const char* name) const;

    // The standard definition of n towns (at most 31). `kinds` gives the kind (0..4) of each
    // built-in town record; null takes kind 0 for all.
    void InitStandard(uint32_t n, const uint8_t* kinds = nullptr);

    // The name stored for the record of the slot at that position (slot 0 past the count).
    const std::string& GetTownName(uint32_t position) const;
    // The next or previous selectable position, wrapping around the count; the position
    // itself when no other is selectable.
    uint32_t NextSelectableTown(uint32_t position) const;
    uint32_t PrevSelectableTown(uint32_t position) const;

    // "maps/NAME.gmf".
    static std::string GetPath(const char* name);

    uint32_t count = 0;
    uint32_t productionA[MAP_SLOTS] = {};
    uint32_t productionB[MAP_SLOTS] = {};
    uint8_t flags[MAP_SLOTS] = {};
    uint8_t townRecord[MAP_SLOTS] = {};
    uint8_t group[MAP_SLOTS] = {};
    std::string names[MAP_SLOTS];
};
