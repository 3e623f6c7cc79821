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

    // The poor fund in steps of the league's size, 0..5, as the church screen shows it.
    uint32_t GetPoorFundLevel(uint32_t leagueLevel) const;
    // 5 all built, 4 resting after a level or being built, 3 funded, else the funding stage 0..2.
    uint32_t GetExtensionState(const CTown& town, uint32_t leagueLevel) const;
    // Highest the poor fund may hold with the league level.
    static int32_t GetPoorFundCap(uint32_t leagueLevel);
    // The gifts of a merchant to this church (`town` is the church's town). A gift that cannot
    // be made (bad merchant, amount not positive, no cash) is refused and changes nothing;
    // the two money gifts answer whether they were made.
    bool DonateToPoorFund(uint32_t merchant, uint32_t town, int32_t amount);
    bool ContributeToExtension(uint32_t merchant, uint32_t town, int32_t amount);
    // Food for the poor: amounts of grain, beer, fish, meat and wine in display units, taken
    // from the merchant's kontor in the town and then from his ships lying there. True when
    // every amount could be taken.
    bool DonateFood(uint32_t merchant, uint32_t town, uint8_t occasion, const uint16_t amounts[5]);
};
static_assert(sizeof(TownChurch) == 16);
