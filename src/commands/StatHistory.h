#pragma once
// The statistics history: every day a snapshot of every town and a record of every merchant,
// folded into weekly, monthly and yearly averages. Saved beside each save game (".kvs"),
// sent to joining players, and partly written into the last-won file.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <vector>

class ByteWriter;
class ByteReader;
class CMerchant;

constexpr uint32_t STAT_GOODS = 24;
constexpr uint32_t STAT_DAILY_KEPT = 32;
constexpr uint32_t STAT_WEEKLY_KEPT = 25;
constexpr uint32_t STAT_MONTHLY_KEPT = 25;
constexpr uint16_t STAT_RECORDED_MAX = 24;
constexpr uint32_t STAT_NODE_DAYS = 32;
constexpr uint32_t STAT_NODE_WEEKS = 24;
constexpr uint32_t STAT_NODE_MONTHS = 24;
constexpr uint32_t STAT_FILE_TAG = 0xAFFE000B;
constexpr uint32_t STAT_SEPARATOR = 0xAFFEAFFE;

// One town's entry of a snapshot; 516 bytes in files.
struct TownStatEntry {
    int32_t consumption[STAT_GOODS] = {};
    int32_t production[STAT_GOODS] = {};
    int32_t stock[STAT_GOODS] = {};
    int32_t valuesD[STAT_GOODS] = {};
    int32_t valuesE[STAT_GOODS] = {};
    uint32_t population[4] = {}; // rich, wealthy, poor, beggars
    uint16_t values[6] = {};
    uint32_t eventCounter = 0;
    uint32_t flags = 0;

    static constexpr size_t kSaveSize = 516;
    void Write(ByteWriter& out) const;
    void Read(ByteReader& in);
};

// The towns of one day, week, month or year.
struct TownStatSnapshot {
    std::vector<TownStatEntry> towns;

    // Today's figures of every town of the world; clears the towns' daily event counters.
    void Capture();
    // This snapshot becomes the average of the first k snapshots of the chain (fewer when
    // the chain is shorter), over the smallest town count among them.
    void Average(const std::deque<TownStatSnapshot>& chain, size_t k);
    size_t GetSaveSize() const { return 4 + TownStatEntry::kSaveSize * towns.size(); }
    void Write(ByteWriter& out) const;
    // False on a truncated snapshot or one of more towns than a world holds.
    bool Read(ByteReader& in);
};

// One merchant's figures of one period; 108 bytes in files.
struct MerchantStatRecord {
    float companyValue = 0;
    float cash = 0;
    int32_t counter1 = 0;
    int32_t counter2 = 0;
    float counter3 = 0;
    float counter4 = 0; // own sales
    float counter5 = 0; // own purchases
    int32_t counter6 = 0;
    int32_t counters7to13[7] = {};
    int32_t counter14 = 0; // automatic sales
    int32_t counter15 = 0; // automatic purchases
    int32_t counter16 = 0;
    float kontorGoods = 0;
    float kontorGoodsValue = 0;
    int32_t valueG = 0;
    uint16_t valueH = 0;
    uint16_t excessWarehouses = 0;
    uint16_t kontorStaff = 0;
    uint16_t kontorCount = 0;
    uint32_t kontorWorkers = 0;
    int32_t valueI = 0;
    float homeReputation = 0;
    float totalReputation = 0;

    static constexpr size_t kSaveSize = 108;
    void Clear() { *this = MerchantStatRecord{}; }
    // Takes the merchant's figures of the day and clears his daily counters.
    void Gather(CMerchant& merchant);
    void Add(const MerchantStatRecord& other);
    // Averages what is an average; counters stay sums over the period.
    void Divide(uint32_t n);
    void Write(ByteWriter& out) const;
    void Read(ByteReader& in);
};

// The history of one merchant.
struct CStatHistoryNode {
    uint16_t merchant = 0xFFFF;
    uint16_t dayPosition = 0;
    uint8_t weekPosition = 0;
    uint8_t monthPosition = 0;
    MerchantStatRecord daily[STAT_NODE_DAYS];
    MerchantStatRecord weekly[STAT_NODE_WEEKS];
    MerchantStatRecord monthly[STAT_NODE_MONTHS];
    std::deque<MerchantStatRecord> yearly; // newest first

    void Update(bool week, bool month, bool year, uint32_t monthLength);
    static size_t GetSaveSize(size_t yearlyCount) {
        return 8 + (STAT_NODE_DAYS + STAT_NODE_WEEKS + STAT_NODE_MONTHS + yearlyCount) *
                       MerchantStatRecord::kSaveSize;
    }
    size_t GetSaveSize() const { return GetSaveSize(yearly.size()); }
    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

class CStatHistory {
public:
    void Reset() { Clear(); }
    void Clear();

    // The daily roll-up, run by the world at tick 0 of every day.
    void DailyUpdate();
    CStatHistoryNode* GetOrAddNode(uint16_t merchant);
    CStatHistoryNode* FindNode(uint16_t merchant);
    void RemoveNode(uint16_t merchant);
    uint16_t CountYearSnapshots();

    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // A first word other than the file tag empties the history (true). False on a truncated
    // or hostile image, and then the history is unchanged.
    bool Load(ByteReader& in);

    uint16_t dayCounter = 0;
    uint16_t weeksRecorded = 0;
    uint16_t monthsRecorded = 0;
    uint16_t reserved = 0;
    uint16_t yearsRecorded = 0;
    std::deque<TownStatSnapshot> daily, weekly, monthly, yearly; // newest first
    std::list<CStatHistoryNode> nodes;
    uint8_t dayPassed = 0, weekPassed = 0, monthPassed = 0, yearPassed = 0;
};

// Length of the month before the given one (0..11); December before January.
uint32_t GetPreviousMonthLength(uint32_t month);

// The value factors of the 24 goods in the kontor-goods statistic.
extern const float g_StatGoodValueFactor[STAT_GOODS];

// "LastWon.eld": the ticks a won game took, the winner's merchant record and history node.
struct LastWonRecord {
    uint32_t ticksPlayed = 0;
    std::vector<uint8_t> merchantRecord; // as CMerchant::Save writes it
    bool hasNode = false;
    CStatHistoryNode node;
};
constexpr const char* LAST_WON_FILE = "LastWon.eld";
// Writes the file for the merchant; false when it could not be written (an old file stays).
bool WriteLastWon(uint16_t merchant);
bool ReadLastWon(LastWonRecord& out);

extern CStatHistory g_StatHistory;
