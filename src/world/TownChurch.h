#pragma once
#include <cstdint>

class ByteReader;
class ByteWriter;
class CTown;

// The church of a town: the fund for the poor and the three-level extension.
struct TownChurch {
    int32_t poorFund;
    int32_t extensionFund;
    int32_t daysSinceLevel;        // 255 at construction, so the first level can be funded at once
    uint8_t materialsDelivered[3]; // whole units of timber (loads), iron goods (barrels), bricks (loads)
    uint8_t level;                 // extension levels completed, 0..3

    static constexpr uint32_t kSaveSize = 16;

    void Init();
    static uint32_t GetSaveSize() { return kSaveSize; }
    void Save(ByteWriter& out) const;
    bool Load(ByteReader& in, uint32_t version);

    // Money target of the current level with the world's league level.
    static int32_t GetLevelTarget(uint32_t level, uint32_t leagueLevel);
    // The day's spending of the poor fund and the taking of extension materials from the town's stock.
    // Returns true when a level was completed today (the church then goes back into the construction queue).
    bool DailyUpdate(CTown& town, uint32_t leagueLevel);
};
static_assert(sizeof(TownChurch) == 16);
