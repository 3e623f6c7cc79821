#pragma once
// The root of the game state: the calendar and tick clock, and the arrays of towns,
// kontors, merchants and production slots that every other record addresses by index.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/TownKnowledge.h"
#include "world/TradingCentre.h"

class CTown;
class CKontor;
class CMerchant;
class CPrinceRelations;
struct ProductionSlot;
struct TradeOffer;
struct TownFoundingRecord;
class ByteWriter;
class ByteReader;

constexpr uint32_t TICKS_PER_DAY = 256;
constexpr uint32_t DAYS_PER_YEAR = 365;
constexpr uint32_t TICKS_PER_YEAR = TICKS_PER_DAY * DAYS_PER_YEAR; // 93440
constexpr uint32_t TICKS_PER_WEEK = TICKS_PER_DAY * 7;             // 1792
constexpr uint32_t MAX_TOWNS = 40;
constexpr int32_t MERCHANT_CASH_CAP = 999999999;
constexpr uint16_t INDEX_NONE = 0xFFFF;
constexpr uint8_t BYTE_NONE = 255;
// The sets of town plans a game can stand on: the data set's current plans, those every town
// shared (games saved before 142), and the towns' own plans as games saved at 142 had them.
enum : uint8_t { TOWN_PLANS_CURRENT = 0, TOWN_PLANS_SHARED = 1, TOWN_PLANS_142 = 2, TOWN_PLAN_SETS = 3 };
// 138: sea battles keep their running state (SAVE_VERSION_RUNNING_BATTLES).
// 139: a siege keeps whether its gate guns' list was made (SAVE_VERSION_SIEGE_GUN_LIST).
// 140: a merchant keeps his plunder total in its own field (SAVE_VERSION_PLUNDER_TOTAL).
// 141: both files of a save end in a checksum (SAVE_VERSION_CHECKSUM, commands/SaveGame.h).
// 142: the world keeps which plans its towns stand on (SAVE_VERSION_TOWN_PLANS); an older save
//      was made on the plans every town shared, and keeps them.
// 143: the field names one of three sets (SAVE_VERSION_TOWN_COASTS): a save of 142 that stood
//      on the towns' own plans stands on the set kept as they were then.
constexpr uint32_t SAVE_VERSION_TOWN_PLANS = 142;
constexpr uint32_t SAVE_VERSION_TOWN_COASTS = 143;
constexpr uint32_t SAVE_VERSION = 143;
// The feast rounds draw their town among this many first towns.
constexpr uint8_t kFeastTownDraws = 20;
constexpr uint32_t TRADING_CENTRES_USED = 15;
constexpr uint32_t TRADING_CENTRES_HELD = 16;

// Day of year at which month m begins, m = 0..12.
extern const uint16_t g_MonthStart[13];
extern const uint8_t g_MonthLength[12];

// One League-wide entry used by the church and the council.
struct LeagueSlot {
    uint8_t a = 255;
    uint8_t b = 255;
    uint8_t c = 0;
    uint8_t d = 0;
    uint32_t e = 0;
    uint32_t f = 0;
};

struct GameDate {
    uint8_t day = 1;   // 1..31
    uint8_t month = 1; // 1..12, January is 1
    uint16_t year = 0;
};

// Calendar conversions on absolute ticks (365-day years, no leap years).
GameDate GetDateFromTick(uint32_t tick);
uint32_t GetTickFromDate(uint8_t day, uint8_t month, uint16_t year);

class CWorld {
public:
    CWorld();
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Clears the game: frees every record and sets the clock to the start tick.
    void Reset(uint32_t startTickValue);

    // Accessors.
    uint32_t GetTownCount() const { return townCount; }
    CTown* GetTown(uint32_t index);
    CMerchant* GetMerchant(uint32_t index);
    uint16_t GetMerchantIndex(const CMerchant* merchant) const;
    CKontor* GetKontor(uint32_t index);
    uint16_t GetKontorIndex(const CKontor* kontor) const;
    ProductionSlot* GetProductionSlot(uint32_t index);
    uint8_t GetTownDistance(uint32_t a, uint32_t b) const;

    // Kontors, merchants and production slots.
    CKontor* GetOrCreateKontor(uint32_t merchantIndex, uint32_t townIndex, bool create);
    uint16_t AddMerchant(uint8_t homeTownIndex, uint16_t kind, uint8_t boldness, uint8_t caution);
    uint16_t AllocProductionSlot();
    void FreeProductionSlot(uint16_t index);
    // Caller frees with delete[]; null when memory runs out.
    uint16_t* ListKontorOwnersInTown(uint32_t townIndex);
    // Replaces the town array by `count` freshly constructed towns (indices set) and an
    // all-zero distance matrix; false (nothing changed) when count is above 40 or memory runs out.
    bool CreateTowns(uint32_t count);

    // Clock and dates.
    void AdvanceToTick(uint32_t target, uint32_t mode);
    void UpdateDate();
    void SetDate(uint32_t dayOfYearValue, uint32_t yearValue);
    // The day number of the town's most recent daily update.
    uint32_t GetTownUpdateDay(uint32_t townIndex, uint32_t dayNumber) const;

    // The world section of the save game.
    size_t GetSaveSize();
    void Save(ByteWriter& out);
    // False on a truncated or inconsistent section; the world is then unchanged.
    bool Load(ByteReader& in, uint32_t version);

    // Towns added at set-up or founded during play (TownSetup.cpp). False (nothing changed)
    // for an index or letter beyond the fixed tables or when memory runs out.
    bool AddTown(const TownFoundingRecord& record);

    // Distances and world sums (TownDistances.cpp).
    void RebuildDistances();
    // Extends the matrix by the newest town, or computes it whole when there is none.
    void BuildDistances();
    // Keeps the rows of the first `keptTowns` towns of the present matrix, computes the rest.
    void ExtendDistances(uint32_t keptTowns);
    uint8_t FindNearestTownExcept(uint32_t town, const uint8_t* excluded, uint32_t length, bool alternative,
                                  uint16_t ship);
    void SumStocks(int32_t stock[24], int32_t need[24]);
    void SumGoodsStatistics(int32_t produced[24], int32_t need[24], int32_t potential[24]);

    // Trade offers between merchants (TradeOffer.cpp).
    TradeOffer* AddTradeOffer(const uint8_t data[16], TradeOffer*& head);
    int32_t AcceptTradeOffer(uint32_t key, uint32_t sender, uint32_t receiver);
    void CancelTradeOffer(TradeOffer*& head, uint32_t key, uint32_t sender, uint32_t receiver);
    bool HasTradeOffer(const TradeOffer* head, uint32_t key, uint32_t sender, uint32_t receiver) const;
    uint32_t DescribeTradeOffer(const TradeOffer* head, uint32_t key, uint32_t sender, uint32_t receiver,
                                char* text, size_t size) const;

    // League affairs (LeagueAffairs.cpp).
    void AssignAldermanTask();
    uint32_t IsTaskStillOpen(uint16_t eventSlot) const;
    void ChooseSettlementSite(uint32_t& mask, uint8_t& site) const;
    uint32_t GetOverlandTravelFactor(uint32_t a, uint32_t b) const;
    uint32_t FindOverlandRouteState(uint32_t town, uint32_t& partner) const;
    // Builds the overland trade offices of the first towns holding letters 12 and 14, when both
    // have a plot for one; returns whether they were built.
    bool FindOverlandRouteTowns();
    // Places an overland trade office, finished on the next work step, in each town that has a
    // plot for one (both or neither when `both`); returns the number placed.
    uint32_t PlaceOverlandOffices(uint32_t a, uint32_t b, bool both);
    void ScheduleAIOfferInTown(uint32_t town);
    void DrawNextFeastTown();
    uint8_t DeclareWinner(uint32_t merchant);
    void GetAldermanNameIndices(uint8_t& first, uint8_t& family) const;
    void ResetMerchantsForMission(uint32_t strongRivals);

    // Fields, in the order of the record.
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    uint16_t dayOfYear = 0;
    uint16_t productionSlotCapacity = 0;
    uint16_t kontorCapacity = 0;
    uint16_t merchantCount = 0;
    uint32_t startTick = 0;
    uint32_t townCount = 0;
    uint32_t tick = 0;
    uint8_t townLetters[MAX_TOWNS] = {};
    uint8_t townRegions[MAX_TOWNS] = {};
    std::unique_ptr<CTown[]> towns;
    std::unique_ptr<uint8_t[]> distances;
    // One record per town, beside the town array.
    std::unique_ptr<CPrinceRelations[]> princeRelations;
    std::unique_ptr<ProductionSlot[]> productionSlots;
    std::unique_ptr<CKontor[]> kontors;
    std::unique_ptr<CMerchant[]> merchants;
    uint16_t productionSlotFreeHead = 0;
    uint16_t kontorFreeHead = 0;
    uint16_t merchantCapacity = 0;
    // The next computer merchants' feast: its town (drawn from the first kFeastTownDraws, 255
    // before the first draw) and the tick after which it may be held. Saved: the draw uses the
    // shared generator, so a loaded game must go on from the same feast.
    uint32_t feastStamp = 0;
    uint8_t feastTown = 255;
    uint8_t gameWon = 0;
    uint8_t startedWithDate = 0;
    uint8_t graceDays = 90;
    uint8_t leagueLevel = 0;
    uint8_t alderman = 255;
    uint8_t aldermanSeatTown = 0;
    uint8_t fairTown = 255;
    // The set of plans the towns' plot maps were laid out on, whose ground the town view draws
    // under them: a game keeps the set it was started on when the data set's plans change.
    uint8_t townPlanSet = TOWN_PLANS_CURRENT;
    LeagueSlot leagueSlots[7];
    TradeOffer* offers = nullptr;
    CTownKnowledge knowledge;
    TradingCentre tradingCentres[TRADING_CENTRES_HELD];

private:
    void DailyPass(bool weekly);
    void FreeOffers();
};

extern CWorld g_World;
