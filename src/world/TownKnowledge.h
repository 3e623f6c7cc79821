#pragma once
// What each human player knows of each town: a ring of the last 16 days of every town's
// flag word and, per player slot, the age of that player's news of each town.
#include <cstddef>
#include <cstdint>
#include <memory>

class ByteWriter;
class ByteReader;

constexpr uint32_t KNOWLEDGE_TOWNS = 40;
constexpr uint32_t KNOWLEDGE_DAYS = 16;
constexpr uint32_t KNOWLEDGE_SLOTS = 8;
constexpr uint8_t KNOWLEDGE_AGE_UNKNOWN = 15;

class CTownKnowledge {
public:
    CTownKnowledge() = default;

    void Clear();
    void Reset();
    size_t GetSaveSize();
    void Save(ByteWriter& out) const;
    // False on a truncated block; the knowledge is then unchanged.
    bool Load(ByteReader& in);
    void DailyUpdate(uint32_t tick);
    uint32_t GetStoredFlags(uint32_t town, uint32_t daySlot) const;
    void RefreshPlayerKnowledge(uint32_t town, uint32_t merchant);
    // The age of the slot's news of the town; 15 when the slot keeps no player.
    uint8_t GetAge(uint32_t slot, uint32_t town) const;
    // The local player's view, for display only (it differs between machines): the town's
    // flags as remembered, and the age of the news; 15 when the local player has no slot.
    uint32_t GetKnownTownFlags(uint32_t town) const;
    uint8_t GetInfoAge(uint32_t town) const;

    uint32_t ring[KNOWLEDGE_TOWNS][KNOWLEDGE_DAYS] = {};
    uint8_t players[KNOWLEDGE_SLOTS] = {255, 255, 255, 255, 255, 255, 255, 255};
    std::unique_ptr<uint8_t[]> ages[KNOWLEDGE_SLOTS];

private:
    static void Spread(uint8_t* age);
    // The slot of the local player with its age array; KNOWLEDGE_SLOTS when there is none.
    uint32_t FindLocalSlot() const;
};
